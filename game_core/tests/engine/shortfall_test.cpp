#include "engine/shortfall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "engine/engine_fixture.h"
#include "finance/valuation.h"

namespace morvane {
namespace {

// Fixture terms: brokerage 0.05 % (at least 2.50); "personal" loan fee 1.5 %, emergency
// premium 6 % over the 3.5 % band of a 720 score; late fee 25, default penalty 60 points,
// credit score bounds 300..900; "balance" fund exit load 1 % for 12 months; deposit loans
// from the "fdLoan" product; the "sandbox" level allows 3 defaults.

using fixtures::addShares;
using fixtures::catalog;
using fixtures::units;

// The loans held here run ten more years at 9 %.
const fixtures::LoanTerms kHeldTerms{
    .rate = Rate::percent(9), .emi = units(100), .monthsLeft = 120};

GameState baseState(Money cash) {
  GameState s = fixtures::pricedState(cash);
  s.seed = 5;
  s.month = 20;
  s.nextId = 300;
  return s;
}

// Units in whole fund units; lots are dated long ago unless a month is given.
void addUnits(PlayerState& p, const std::string& id, std::int64_t wholeUnits,
              std::int64_t month = 1) {
  p.fundLots.push_back(FundLot{100 + static_cast<std::int64_t>(p.fundLots.size()), id,
                               wholeUnits * 10000, units(wholeUnits), month});
}

// The refs of the sales in journal order, fees left out.
std::vector<std::string> sales(const PlayerState& p) {
  std::vector<std::string> out;
  for (const CashFlow& f : p.journal) {
    if (f.category == "fee") continue;
    out.push_back(f.category + (f.ref ? " " + *f.ref : ""));
  }
  return out;
}

TEST(Shortfall, EmergencyLoanCoversTheShortfallAfterItsFeeInHundreds) {
  const Catalog twoPct = fixtures::withLoanFee("personal", 2);
  const Catalog noProduct = fixtures::withoutLoanProducts();

  struct Case {
    const Catalog* content;
    std::int64_t cash;
    std::int64_t amount;
  };
  const Case cases[] = {
      {&twoPct, -123456, 130000},     // 1,259.76 needed before rounding to hundreds
      {&catalog(), -100000, 110000},  // 1,015.23 needed
      {&catalog(), -98500, 100000},   // exactly 1,000.00 after a 1.5 % fee
      {&noProduct, -123456, 130000},  // no fee at all
      {&noProduct, -120000, 120000},  // already a whole hundred
      {&catalog(), 0, 0},
  };
  for (const Case& c : cases) {
    PlayerState p;
    p.cash = Money(c.cash);
    EXPECT_EQ(Shortfall::emergencyLoanAmount(*c.content, p), Money(c.amount)) << c.cash;
  }
  PlayerState flush;
  flush.cash = units(500);
  EXPECT_FALSE(Shortfall::emergencyLoanAmount(catalog(), flush).isPositive());
}

TEST(Shortfall, LiquidFundAloneCoversASmallShortfall) {
  GameState s = baseState(units(-50));
  PlayerState& p = s.players[0];
  addUnits(p, "parkcash", 1000);
  addUnits(p, "index50", 10);
  addShares(p, "arbor", 10);

  Shortfall::liquidate(catalog(), s, p);

  // 50,001 ten-thousandths at 10.00: the units that cover it, plus one.
  EXPECT_EQ(p.cash, Money());
  EXPECT_EQ(Valuation::unitsOf(p, "parkcash"), 10000000 - 50001);
  EXPECT_EQ(Valuation::unitsOf(p, "index50"), 100000);
  EXPECT_EQ(Valuation::sharesOf(p, "arbor"), 10);
  EXPECT_EQ(sales(p), std::vector<std::string>{"fundRedeem fund:parkcash"});
}

TEST(Shortfall, LiquidationSellsStageByStageAndStopsOnceCovered) {
  const auto holdEverything = [](PlayerState& p) {
    addUnits(p, "index50", 1);
    addUnits(p, "balance", 1);
    addUnits(p, "steadybond", 1);
    addUnits(p, "parkcash", 1);
    p.rds.push_back(fixtures::rdOf(10, units(50)));
    p.fds.push_back(fixtures::fdOf(11, units(500)));
    p.bonds.push_back(fixtures::gov5Of(13));
    p.bonds.push_back(fixtures::gov5Of(12));
    addShares(p, "brightbank", 1);
    addShares(p, "arbor", 1);
    addShares(p, "Cobalt", 1);
    addShares(p, "t50etf", 1);
    addShares(p, "goldtrack", 1);
  };

  // Too big to cover: every stage runs, in its order; ETFs before companies, ids sorted.
  GameState s = baseState(units(-100000));
  holdEverything(s.players[0]);
  Shortfall::liquidate(catalog(), s, s.players[0]);
  EXPECT_EQ(sales(s.players[0]),
            (std::vector<std::string>{
                "fundRedeem fund:parkcash", "fundRedeem fund:steadybond", "rdClose rd:10",
                "fdBreak fd:11", "bondSell", "bondSell", "fundRedeem fund:balance",
                "fundRedeem fund:index50", "stockSell stock:goldtrack", "stockSell stock:t50etf",
                "stockSell stock:Cobalt", "stockSell stock:arbor", "stockSell stock:brightbank"}));
  EXPECT_TRUE(s.players[0].stockLots.empty());
  EXPECT_TRUE(s.players[0].cash.isNegative());

  // Covered by the RD: nothing after it is touched.
  GameState t = baseState(units(-80));
  holdEverything(t.players[0]);
  Shortfall::liquidate(catalog(), t, t.players[0]);
  EXPECT_EQ(sales(t.players[0]),
            (std::vector<std::string>{"fundRedeem fund:parkcash", "fundRedeem fund:steadybond",
                                      "rdClose rd:10"}));
  EXPECT_FALSE(t.players[0].cash.isNegative());
  EXPECT_EQ(t.players[0].fds.size(), 1u);
  EXPECT_EQ(t.players[0].bonds.size(), 2u);
}

TEST(Shortfall, PledgedDepositsAreNeverBroken) {
  GameState s = baseState(units(-5000));
  PlayerState& p = s.players[0];
  p.fds.push_back(fixtures::fdOf(11, units(2000)));
  p.loans.push_back(fixtures::loanOf(12, "fdLoan", units(100), kHeldTerms));
  addShares(p, "t50etf", 2);

  Shortfall::liquidate(catalog(), s, p);

  EXPECT_EQ(p.fds.size(), 1u);
  EXPECT_EQ(sales(p), std::vector<std::string>{"stockSell stock:t50etf"});
  EXPECT_EQ(p.cash, Money(-500000 + 20000 - 250));  // both shares, less the minimum brokerage
}

TEST(Shortfall, SecuritiesSellTheFewestSharesWhoseProceedsCoverIt) {
  struct Case {
    const char* name;
    std::int64_t price;  // hundredths
    std::int64_t held;
    std::int64_t shortfall;  // hundredths
    std::int64_t sold;
  };
  const Case cases[] = {
      {"one share more than shortfall / price", 10000, 100, 25000, 3},
      {"then one at a time until the brokerage is covered too", 10000, 100, 29900, 4},
      {"a holding too small is sold whole", 10000, 2, 29900, 2},
      // 1,000,000.00 at 1.00 a share: the brokerage of 0.05 % needs 501 shares more.
      {"many shares more for the brokerage", 100, 5000000, 100000000, 1000501},
      {"the whole holding when even it falls short", 100, 1000200, 100000000, 1000200},
      // Beyond what 64-bit units can count: nothing is stepped through, the holding goes.
      {"a shortfall of trillions", 100, 3000000, 1800000000000000, 3000000},
      {"proceeds not above the brokerage: nothing sold", 250, 1, 100, 0},
      {"two shares clear it", 250, 2, 100, 2},
  };
  for (const Case& c : cases) {
    GameState s = baseState(Money(-c.shortfall));
    s.world.stocks["t50etf"].price = Money(c.price);
    addShares(s.players[0], "t50etf", c.held);
    Shortfall::liquidate(catalog(), s, s.players[0]);
    EXPECT_EQ(Valuation::sharesOf(s.players[0], "t50etf"), c.held - c.sold) << c.name;
  }
}

TEST(Shortfall, FundRedemptionRepeatsWhileTheExitLoadLeavesAShortfall) {
  GameState s = baseState(units(-100));
  PlayerState& p = s.players[0];
  addUnits(p, "balance", 100, s.month);  // young: 1 % exit load

  Shortfall::sellFundFor(catalog(), s, p, "balance");

  // 10,000.2 hundredths less 1 %, then 100.2 less 1 %, then the last hundredth.
  EXPECT_EQ(p.cash, Money());
  EXPECT_EQ(Valuation::unitsOf(p, "balance"), 1000000 - 50001 - 501 - 6);
  std::int64_t redemptions = 0;
  for (const CashFlow& f : p.journal)
    redemptions += f.category == "fundRedeem";
  EXPECT_EQ(redemptions, 3);
}

// The shortfall in ten-thousandths of a unit once wrapped in 64 bits past about 9.2 trillion
// hundredths; each pass then sold a sliver and wrote a line. Now a shortfall beyond the
// holding sells it in one pass, however large.
TEST(Shortfall, HugeShortfallSellsAFundHoldingInOnePass) {
  for (const std::int64_t shortfall :
       {std::int64_t{922337203685478}, std::int64_t{1800000000000000},
        std::numeric_limits<std::int64_t>::max()}) {
    GameState s = baseState(Money(-shortfall));
    PlayerState& p = s.players[0];
    addUnits(p, "balance", 1000, s.month);  // young, with an exit load
    Shortfall::sellFundFor(catalog(), s, p, "balance");
    EXPECT_EQ(Valuation::unitsOf(p, "balance"), 0) << shortfall;
    std::int64_t redemptions = 0;
    for (const CashFlow& f : p.journal)
      redemptions += f.category == "fundRedeem";
    EXPECT_EQ(redemptions, 1) << shortfall;
  }
}

TEST(Shortfall, EmergencyLoanAndCardBringCashBackToZeroOrMore) {
  const LevelDef& level = catalog().level("sandbox");

  GameState s = baseState(units(-1000));
  PlayerState& p = s.players[0];
  Shortfall::coverShortfall(catalog(), s, level, p, ShortfallMethod::loan);
  ASSERT_EQ(p.loans.size(), 1u);
  const Loan& loan = p.loans[0];
  EXPECT_EQ(loan.principal, units(1100));
  EXPECT_EQ(loan.monthsLeft, 12);
  EXPECT_EQ(loan.rate, Rate::percent(15.5));  // 6 + 3.5 + the 6 % emergency premium
  EXPECT_EQ(loan.label, catalog().loanProducts.at("personal").name);
  EXPECT_EQ(p.cash, units(100) - Money(1650));

  GameState c = baseState(units(-200));
  PlayerState& q = c.players[0];
  q.card = fixtures::cardOf(units(1000), units(300));
  Shortfall::coverShortfall(catalog(), c, level, q, ShortfallMethod::card);
  EXPECT_EQ(q.cash, Money());
  EXPECT_EQ(q.card->balance, units(500));
}

TEST(Shortfall, DefaultsTurnIntoOverdueThenRepossessionThenBankruptcy) {
  const LevelDef& level = catalog().level("sandbox");
  ASSERT_EQ(level.maxDefaults, 3);
  GameState s = baseState(units(-300));
  PlayerState& p = s.players[0];
  p.properties.push_back(fixtures::studioOf(9, units(60000), 12));
  p.loans.push_back(fixtures::loanOf(12, "home", units(40000), kHeldTerms));

  Shortfall::coverShortfall(catalog(), s, level, p, ShortfallMethod::defaultPayment);
  EXPECT_EQ(p.cash, Money());
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(p.journal[0].category, "unpaidBills");
  EXPECT_EQ(p.journal[0].amount, units(300));
  EXPECT_EQ(p.overdue, units(325));
  EXPECT_EQ(p.stats.feesPaid, units(25));
  EXPECT_EQ(p.defaults, 1);
  EXPECT_EQ(p.creditScore, 660);
  EXPECT_EQ(p.properties.size(), 1u);

  p.cash = units(-100);
  Shortfall::coverShortfall(catalog(), s, level, p, ShortfallMethod::defaultPayment);
  EXPECT_EQ(p.defaults, 2);
  EXPECT_TRUE(p.properties.empty());  // sold at 80 %: 48,000 against 40,000 owed
  EXPECT_TRUE(p.loans.empty());
  EXPECT_EQ(p.cash, units(8000));
  EXPECT_EQ(p.overdue, units(450));
  EXPECT_EQ(p.creditScore, 540);  // the default and the repossession each cost 60
  EXPECT_EQ(s.status, GameStatus::playing);

  p.cash = units(-1);
  p.creditScore = 320;
  Shortfall::coverShortfall(catalog(), s, level, p, ShortfallMethod::defaultPayment);
  EXPECT_EQ(p.creditScore, 300);
  EXPECT_EQ(s.status, GameStatus::lost);
  EXPECT_EQ(s.endReason, std::optional<std::string>("bankrupt"));
  EXPECT_EQ(s.stars, 0);
}

}  // namespace
}  // namespace morvane
