/*
 * Checks Markets against small hand-built game states: filling limit and stop orders, carrying
 * bonds from purchase to coupon, default, maturity or sale, and the yearly tax on capital gains. A
 * test builds its own player, calls an engine step for a given month, then compares lots,
 * holdings, cash, journal lines and the notes left in a TurnContext. Money is in hundredths of a
 * unit and rates are in parts per million, so both compare exactly. Tests that need other content
 * change a copy of the fixture catalog, and the shared one stays as it is.
 */
#include "engine/markets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "engine/engine_fixture.h"
#include "finance/valuation.h"
#include "rng.h"

namespace morvane {
namespace {

// Fixture content: brokerage 0.05 % (at least 2.50); "arbor" has 1,500,000 shares
// outstanding, "t50etf" is an ETF. Bonds pay every 6 months, recover 40 % on a default and
// cost 0.5 % to sell; "gov5" (60 months, term spread 0.5, never defaults) and the corporate
// "arbor3" (36 months, term spread 0.3, credit spread 2.0, 1 % a year).

using fixtures::catalog;

// One player in month 8, a policy rate of 5 %, credit stress of 1 and both securities at 100.00.
// The player's id is not set, so a test that names a random stream after the player, as "bonds:p1"
// does, relies on the default id.
GameState marketState(Money cash) {
  GameState s;
  s.seed = 7;
  s.month = 8;
  s.world.policyRatePct = 5.0;
  s.world.creditStress = 1.0;
  s.world.stocks["arbor"].price = Money(10000);
  s.world.stocks["t50etf"].price = Money(10000);
  PlayerState p;
  p.cash = cash;
  s.players.push_back(p);
  return s;
}

// The default expiry of 20 lies well past month 8, so an order that stays open in these tests does
// so because its price did not trigger.
TradeOrder order(std::int64_t id, OrderSide side, OrderKind kind, std::int64_t shares,
                 std::int64_t price, std::int64_t expires = 20) {
  return TradeOrder{id, "arbor", side, kind, shares, Money(price), 1, expires};
}

// Orders are filled by id and not by their place in the list. An order that finds nothing to sell
// is cancelled with a note and costs no brokerage.
TEST(MarketsOrders, TriggeredOrdersRunInIdOrderAtTheMarketPrice) {
  GameState s = marketState(Money(0));
  PlayerState& p = s.players[0];
  p.stockLots = {{1, "arbor", 10, Money(8000), 1}};
  // Listed out of id order: the sell of all 10 shares (id 5) runs first, so id 7 finds none.
  p.orders = {order(7, OrderSide::sell, OrderKind::limit, 5, 9000),
              order(5, OrderSide::sell, OrderKind::limit, 10, 9500)};
  TurnContext ctx;
  Markets::fillOrders(catalog(), s, p, 8, ctx);

  EXPECT_EQ(ctx.notes, (std::vector<std::string>{"orderFilled:arbor", "orderCancelled:arbor"}));
  EXPECT_TRUE(p.orders.empty());
  EXPECT_TRUE(p.stockLots.empty());
  // 10 shares bring 1,000.00. Brokerage of 0.05 % would be 0.50, so the minimum of 2.50 applies
  // and 997.50 arrives.
  EXPECT_EQ(p.cash, Money(100000 - 250));  // 100.00 a share, not the limit's 95.00
  // The brokerage lowers the gain as well: 10 × (100.00 - 80.00) - 2.50 = 197.50.
  EXPECT_EQ(p.stats.realizedGains, Money(10 * 2000 - 250));
}

// A limit sell triggers once the market is at or above its price, a stop sell once it is at or
// below. A triggered order leaves the list in any event: it sells its shares, sells the fewer
// shares held, or is cancelled when nothing is held or the proceeds do not cover the brokerage.
TEST(MarketsOrders, SellOrdersSellWhatIsHeldOrCancel) {
  struct Case {
    OrderKind kind;
    std::int64_t orderPrice;
    std::int64_t marketPrice;
    std::int64_t orderShares;
    std::int64_t held;
    std::string note;
    std::int64_t heldAfter;
  };
  const Case cases[] = {
      {OrderKind::limit, 9000, 10000, 50, 20, "orderFilled:arbor", 0},  // sells the 20 held
      {OrderKind::stop, 9000, 8500, 5, 20, "stopTriggered:arbor", 15},
      {OrderKind::stop, 9000, 9000, 5, 20, "stopTriggered:arbor", 15},  // at the stop level
      {OrderKind::limit, 9000, 10000, 5, 0, "orderCancelled:arbor", 0},
      // 1 share at 1.00 brings less than the 2.50 brokerage.
      {OrderKind::limit, 100, 100, 1, 20, "orderCancelled:arbor", 20},
      {OrderKind::stop, 9000, 9001, 5, 20, "", 20}};  // not triggered, stays open
  for (const Case& c : cases) {
    GameState s = marketState(Money(0));
    s.world.stocks["arbor"].price = Money(c.marketPrice);
    PlayerState& p = s.players[0];
    // With nothing held no lot is made at all, so that case covers a player without lots and not a
    // lot of zero shares.
    if (c.held > 0) p.stockLots = {{1, "arbor", c.held, Money(100), 1}};
    p.orders = {order(3, OrderSide::sell, c.kind, c.orderShares, c.orderPrice)};
    TurnContext ctx;
    Markets::fillOrders(catalog(), s, p, 8, ctx);

    const std::string label = c.note.empty() ? "untriggered" : c.note;
    EXPECT_EQ(Valuation::sharesOf(p, "arbor"), c.heldAfter) << label;
    // An empty note marks the case that must stay open: nothing is reported and the order remains
    // for a later month.
    if (c.note.empty()) {
      EXPECT_TRUE(ctx.notes.empty());
      EXPECT_EQ(p.orders.size(), 1u);
    } else {
      EXPECT_EQ(ctx.notes, std::vector<std::string>{c.note}) << label;
      EXPECT_TRUE(p.orders.empty()) << label;
    }
  }
}

// Unlike a sell, a buy is not cut down to what is possible. With 1,499,991 of the 1,500,000 shares
// held by another player 9 are free, which refuses an order for 10; with 1,499,990 held exactly 10
// are free and the order fills.
TEST(MarketsOrders, BuyOrdersNeedCashAndFreeShares) {
  struct Case {
    std::int64_t cash;
    std::int64_t othersHold;
    std::string note;
    bool filled;
  };
  // 10 shares at the market's 80.00 cost 800.00 + 2.50 brokerage.
  const Case cases[] = {{80250, 0, "orderFilled:arbor", true},
                        {80249, 0, "orderNoCash:arbor", false},
                        {10000000, 1499991, "orderNoShares:arbor", false},
                        {10000000, 1499990, "orderFilled:arbor", true}};
  for (const Case& c : cases) {
    GameState s = marketState(Money(c.cash));
    s.month = 8;
    s.world.stocks["arbor"].price = Money(8000);
    if (c.othersHold > 0) {
      PlayerState other;
      other.id = "p2";
      other.stockLots = {{99, "arbor", c.othersHold, Money(100), 1}};
      s.players.push_back(other);
    }
    // Taken only after the second player is added, because growing the list of players may move
    // its elements and leave an earlier reference dangling.
    PlayerState& p = s.players[0];
    p.orders = {order(3, OrderSide::buy, OrderKind::limit, 10, 9000)};
    TurnContext ctx;
    Markets::fillOrders(catalog(), s, p, 8, ctx);

    EXPECT_EQ(ctx.notes, std::vector<std::string>{c.note}) << c.cash;
    EXPECT_TRUE(p.orders.empty());
    if (c.filled) {
      ASSERT_EQ(p.stockLots.size(), 1u);
      // The lot records the market price of 80.00, neither the limit of 90.00 nor a price with the
      // brokerage spread over it. The brokerage shows in the cash alone.
      EXPECT_EQ(p.stockLots[0].costPerShare, Money(8000));
      EXPECT_EQ(p.stockLots[0].month, 8);
      EXPECT_EQ(p.cash, Money(c.cash - 80250));
    } else {
      EXPECT_TRUE(p.stockLots.empty());
      EXPECT_EQ(p.cash, Money(c.cash));
    }
  }
}

// Lots whose shares sum past the 64-bit range count as every share there is, as sharesOf
// counts them: a buy order finds none free, where a wrapped sum left all of them free.
TEST(MarketsOrders, HoldingsSummedPastTheRangeLeaveNoShareFree) {
  // Twice this value plus 2 is 2^64, which wraps to 0 in 64 bits, as if nobody held a share. The
  // three cases below reach that same total from one player's lots or from both players' together.
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    std::vector<std::int64_t> own;
    std::vector<std::int64_t> others;
  };
  const Case cases[] = {
      {"the player's own lots", {kMost, kMost, 2}, {}},
      {"another player's lots", {}, {kMost, kMost, 2}},
      {"the two together", {kMost}, {kMost, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = marketState(Money(10000000));
    s.world.stocks["arbor"].price = Money(8000);
    std::int64_t id = 10;
    if (!c.others.empty()) {
      PlayerState other;
      other.id = "p2";
      for (const std::int64_t shares : c.others)
        other.stockLots.push_back({++id, "arbor", shares, Money(100), 1});
      s.players.push_back(other);
    }
    PlayerState& p = s.players[0];
    for (const std::int64_t shares : c.own)
      p.stockLots.push_back({++id, "arbor", shares, Money(100), 1});
    p.orders = {order(3, OrderSide::buy, OrderKind::limit, 10, 9000)};
    TurnContext ctx;
    Markets::fillOrders(catalog(), s, p, 8, ctx);

    EXPECT_EQ(ctx.notes, std::vector<std::string>{"orderNoShares:arbor"});
    // A refused order must change neither the lots nor the cash.
    EXPECT_EQ(p.stockLots.size(), c.own.size());
    EXPECT_EQ(p.cash, Money(10000000));
  }
}

// fillOrders takes the month as an argument, so three calls on one state play months 7 to 9 while
// s.month stays at 8.
TEST(MarketsOrders, UntriggeredOrdersExpireAtTheEndOfTheirLastMonth) {
  GameState s = marketState(Money(0));
  PlayerState& p = s.players[0];
  // Placed in month 3 with 6 months to run: the last month is 8.
  p.orders = {order(4, OrderSide::buy, OrderKind::limit, 1, 5000, 8)};
  // The second order expires one month after the first, so each expiry shows up in a call of its
  // own.
  p.orders.push_back(TradeOrder{6, "gone", OrderSide::sell, OrderKind::stop, 1, Money(100), 3, 9});

  TurnContext month7;
  Markets::fillOrders(catalog(), s, p, 7, month7);
  EXPECT_TRUE(month7.notes.empty());
  EXPECT_EQ(p.orders.size(), 2u);

  // The order expires in the call for its last month, not in the one after. The market's 100.00 is
  // above the buy limit of 50.00, so the price does not trigger it first.
  TurnContext month8;
  Markets::fillOrders(catalog(), s, p, 8, month8);
  EXPECT_EQ(month8.notes, std::vector<std::string>{"orderExpired:arbor"});

  // A security that has left the world never triggers; it only expires.
  TurnContext month9;
  Markets::fillOrders(catalog(), s, p, 9, month9);
  EXPECT_EQ(month9.notes, std::vector<std::string>{"orderExpired:gone"});
  EXPECT_TRUE(p.orders.empty());
}

TEST(MarketsBonds, PurchaseFixesTheParCouponRate) {
  struct Case {
    const char* issue;
    double creditStress;
    std::int64_t rate;      // par rate of 6-month coupons at the yield
    std::int64_t maturity;  // bought in month 8
  };
  // The coupon rate compounds the yield monthly over one coupon interval and restates it per year.
  // At 5.5 %, (1 + 0.055 / 12)^6 - 1 is 2.7817 %, and twice that is 5.5634 %, held as 55634. At
  // 9.3 % the same steps give 4.7410 % and 9.4821 %.
  const Case cases[] = {{"gov5", 1.0, 55634, 67},     // yield 5.0 + 0.5
                        {"arbor3", 2.0, 94821, 43}};  // yield 5.0 + 0.3 + 2 × 2.0
  for (const Case& c : cases) {
    GameState s = marketState(Money(500000));
    s.world.creditStress = c.creditStress;
    s.nextId = 30;
    PlayerState& p = s.players[0];
    const BondIssueDef& issue = *catalog().bonds.issue(c.issue);
    Markets::buyBond(catalog(), s, p, issue, Money(100000));

    ASSERT_EQ(p.bonds.size(), 1u) << c.issue;
    const BondHolding& h = p.bonds[0];
    EXPECT_EQ(h.id, 30);
    EXPECT_EQ(h.bondId, c.issue);
    EXPECT_EQ(h.face, Money(100000));
    EXPECT_EQ(h.couponRate, Rate(c.rate)) << c.issue;
    EXPECT_EQ(h.termSpreadPct, issue.termSpreadPct);
    EXPECT_EQ(h.creditSpreadPct, issue.creditSpreadPct);
    EXPECT_EQ(h.couponMonths, 6);
    EXPECT_EQ(h.startMonth, 8);
    // The purchase month counts as the first month of the term, so 60 months from month 8 end in
    // month 67, and 36 months end in month 43.
    EXPECT_EQ(h.maturityMonth, c.maturity);
    // Buying costs the face and no fee: 5,000.00 - 1,000.00.
    EXPECT_EQ(p.cash, Money(400000));
    ASSERT_EQ(p.journal.size(), 1u);
    EXPECT_EQ(p.journal[0].category, "bondBuy");
    EXPECT_EQ(p.journal[0].label, issue.name);
  }
}

// A 12-month bond bought in month 5 runs through month 16 and pays in months 10 and 16. The list
// of everything booked also proves that the months between book nothing.
TEST(MarketsBonds, CouponsFallEveryIntervalAndTheFaceAtMaturity) {
  // A copy, so that the shortened term does not reach other tests through the shared catalog.
  Catalog c = *fixtures::fixtureCatalog();
  for (BondIssueDef& issue : c.bonds.issues)
    if (issue.id == "gov5") issue.months = 12;
  GameState s = marketState(Money(100000));
  s.month = 5;
  PlayerState& p = s.players[0];
  Markets::buyBond(c, s, p, *c.bonds.issue("gov5"), Money(100000));
  // Drops the purchase line, so that the loop collects only what the months book.
  p.journal.clear();

  std::vector<std::string> paid;
  // Each month adds its journal lines before its notes, which fixes the order expected below. The
  // journal is emptied after every month so that no line is collected twice.
  for (std::int64_t m = 5; m <= 16; ++m) {
    TurnContext ctx;
    Markets::processBonds(c, s, p, m, ctx);
    for (const CashFlow& f : p.journal)
      paid.push_back(std::to_string(m) + " " + f.category);
    for (const std::string& n : ctx.notes)
      paid.push_back(std::to_string(m) + " " + n);
    p.journal.clear();
  }
  EXPECT_EQ(paid, (std::vector<std::string>{"10 coupon", "16 coupon", "16 bondMaturity",
                                            "16 bondMatured:gov5"}));
  EXPECT_TRUE(p.bonds.empty());
  // 1,000.00 × 5.5634 % × 6 / 12 = 27.817, half to even 27.82 a coupon.
  EXPECT_EQ(p.stats.coupons, Money(2 * 2782));
  EXPECT_EQ(p.cash, Money(100000 + 2 * 2782));
}

// The quote is read off the holding a purchase books, and its coupons are those the months then
// pay, for a term that is not a whole number of coupon intervals too.
TEST(MarketsBonds, QuoteIsWhatThePurchaseBooksAndTheMonthsPay) {
  // Bought in month 5, the two terms end in months 16 and 19. Both pay in months 10 and 16 only,
  // since the last three months of the longer one do not fill a coupon interval.
  for (const std::int64_t months : {12, 15}) {
    SCOPED_TRACE(months);
    Catalog c = *fixtures::fixtureCatalog();
    for (BondIssueDef& issue : c.bonds.issues)
      if (issue.id == "gov5") issue.months = months;
    const BondIssueDef& issue = *c.bonds.issue("gov5");
    GameState s = marketState(Money(2000000));
    s.month = 5;
    const Money face(1500000);  // a coupon of 417.255 exactly: half to even, 417.26
    const BondQuote quote = Markets::bondQuote(c, s, issue, face);

    PlayerState& p = s.players[0];
    Markets::buyBond(c, s, p, issue, face);
    ASSERT_EQ(p.bonds.size(), 1u);
    // A copy, because the holding leaves p.bonds when it matures in the loop below, while its
    // maturity month is still needed there.
    const BondHolding h = p.bonds[0];
    EXPECT_EQ(quote.rate, h.couponRate);
    EXPECT_EQ(quote.coupon, h.coupon());
    EXPECT_EQ(quote.coupon, Money(41726));
    EXPECT_EQ(quote.maturityMonth, h.maturityMonth);

    p.journal.clear();
    Money paid;
    std::int64_t count = 0;
    for (std::int64_t m = 5; m <= h.maturityMonth; ++m) {
      TurnContext ctx;
      Markets::processBonds(c, s, p, m, ctx);
    }
    // The face repaid at maturity is in the journal too, so only the coupon lines are summed.
    for (const CashFlow& f : p.journal) {
      if (f.category != "coupon") continue;
      paid += f.amount;
      ++count;
    }
    EXPECT_EQ(count, quote.coupons);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(paid, quote.totalCoupons);
  }
}

// The quote carries the engine's own refusals, and a face too large for 64 bits of coupons in
// total saturates rather than wrapping to a negative sum.
TEST(MarketsBonds, QuoteRefusesAsTheEngineAndSaturatesItsTotal) {
  GameState s = marketState(Money(500000));
  s.unlocks = {"bonds"};
  const BondIssueDef& gov5 = *catalog().bonds.issue("gov5");
  EXPECT_TRUE(Markets::bondQuote(catalog(), s, gov5, Money(300000)).violations.empty());
  // 3,500.50 is within the cash of 5,000.00, which leaves the uneven face as the only ground for
  // refusal.
  const BondQuote uneven = Markets::bondQuote(catalog(), s, gov5, Money(350050));
  ASSERT_EQ(uneven.violations.size(), 1u);
  EXPECT_EQ(uneven.violations[0].code(), "bondStep");

  Catalog c = *fixtures::fixtureCatalog();
  for (BondIssueDef& issue : c.bonds.issues)
    if (issue.id == "gov5") issue.months = 600;
  // At about 2.78 % a coupon on this face is near 1.28 × 10^17 and fits in 64 bits. The 600 months
  // hold 100 coupons, together about 1.28 × 10^19, which is past the maximum of about 9.22 ×
  // 10^18.
  const Money huge(std::numeric_limits<std::int64_t>::max() / 2);
  const BondQuote quote = Markets::bondQuote(c, s, *c.bonds.issue("gov5"), huge);
  EXPECT_EQ(quote.coupons, 100);
  EXPECT_EQ(quote.coupon, Markets::newBond(c, s, *c.bonds.issue("gov5"), huge).coupon());
  EXPECT_TRUE(quote.coupon.isPositive());
  EXPECT_EQ(quote.totalCoupons, Money(std::numeric_limits<std::int64_t>::max()));
}

TEST(MarketsBonds, DefaultReturnsTheRecoveryAndBooksTheLoss) {
  Catalog c = *fixtures::fixtureCatalog();
  for (BondIssueDef& issue : c.bonds.issues)
    if (issue.id == "arbor3") issue.defaultChanceAnnual = 12;  // a monthly chance of 1
  GameState s = marketState(Money(0));
  PlayerState& p = s.players[0];
  // Due a coupon this month (month 8 is the 6th since month 3), which a default forfeits.
  p.bonds = {BondHolding{4, "arbor3", Money(100000), Rate(90000), 0.3, 2.0, 6, 3, 38}};
  TurnContext ctx;
  Markets::processBonds(c, s, p, 8, ctx);

  EXPECT_TRUE(p.bonds.empty());
  EXPECT_EQ(ctx.notes, std::vector<std::string>{"bondDefaulted:arbor3"});
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(p.journal[0].category, "bondDefault");
  EXPECT_EQ(p.journal[0].amount, Money(40000));
  // The 60 % that does not come back is a capital loss, short-term because the bond was held only
  // from month 3 to month 8.
  EXPECT_EQ(p.gainsShortTerm, Money(-60000));
  EXPECT_EQ(p.stats.coupons, Money(0));
}

TEST(MarketsBonds, OnlyHoldingsThatCanDefaultDrawFromTheStream) {
  // The first two draws of the month's stream; the chance sits between them, so whether the
  // corporate holding defaults tells which draw it got: it must get the first.
  Rng probe = Rng::stream(7, "bonds:p1", 8);
  const double first = probe.nextDouble();
  const double second = probe.nextDouble();
  // Two equal draws would leave no chance between them, and the outcome could no longer tell which
  // draw was used.
  ASSERT_NE(first, second);
  const double chance = (first + second) / 2;
  const bool defaults = first < chance;

  Catalog c = *fixtures::fixtureCatalog();
  // Multiplying by 12 undoes the division of the yearly chance into monthly ones.
  for (BondIssueDef& issue : c.bonds.issues)
    if (issue.id == "arbor3") issue.defaultChanceAnnual = chance * 12;
  GameState s = marketState(Money(0));
  PlayerState& p = s.players[0];
  // The bond that cannot default comes first, both in the list and by id. If it took a draw, the
  // corporate bond would get the second one, which lies on the other side of the chance, and the
  // outcome would flip.
  p.bonds = {BondHolding{2, "gov5", Money(100000), Rate(55634), 0.5, 0, 6, 1, 60},
             BondHolding{3, "arbor3", Money(100000), Rate(90000), 0.3, 2.0, 6, 1, 36}};
  TurnContext ctx;
  Markets::processBonds(c, s, p, 8, ctx);

  EXPECT_EQ(p.bonds.size(), defaults ? 1u : 2u);
  EXPECT_EQ(ctx.notes.size(), defaults ? 1u : 0u);
}

TEST(MarketsBonds, AHoldingWhoseIssueLeftTheContentPaysWithoutALabel) {
  GameState s = marketState(Money(0));
  PlayerState& p = s.players[0];
  // Six months from month 3 end in month 8, so the last coupon and the face fall due together. The
  // terms are kept in the holding, so a missing issue costs only the label: 1,000.00 × 6 % × 6 /
  // 12 = 30.00.
  p.bonds = {BondHolding{2, "retired", Money(100000), Rate(60000), 0.5, 3.0, 6, 3, 8}};
  TurnContext ctx;
  Markets::processBonds(catalog(), s, p, 8, ctx);

  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(3000), "coupon", std::nullopt, std::nullopt}));
  EXPECT_EQ(p.journal[1], (CashFlow{Money(100000), "bondMaturity", std::nullopt, std::nullopt}));
  EXPECT_EQ(ctx.notes, std::vector<std::string>{"bondMatured:retired"});
}

TEST(MarketsBonds, SaleFeeIsHalfAPercentHalfToEven) {
  struct Case {
    std::int64_t amount;
    std::int64_t fee;
  };
  // 0.5 % of 1.00 is 0.005, which goes to the even 0.00. Of 3.00 it is 0.015, up to 0.02, and of
  // 5.00 it is 0.025, down to 0.02.
  const Case cases[] = {{100000, 500}, {100, 0}, {300, 2}, {500, 2}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Markets::bondSaleFee(catalog(), Money(c.amount)), Money(c.fee)) << c.amount;
}

TEST(MarketsBonds, SaleBooksPriceLessFeeLessFaceByHoldingAge) {
  struct Case {
    std::int64_t soldIn;
    bool longTerm;
  };
  const Case cases[] = {{13, true}, {12, false}};  // bought in month 1, long-term from 12
  for (const Case& c : cases) {
    GameState s = marketState(Money(0));
    s.month = c.soldIn;
    PlayerState& p = s.players[0];
    // Two holdings of the same issue show that a sale removes the one holding given and not
    // everything of that issue.
    p.bonds = {BondHolding{2, "gov5", Money(100000), Rate(55634), 0.5, 0, 6, 1, 60},
               BondHolding{3, "gov5", Money(50000), Rate(55634), 0.5, 0, 6, 1, 60}};
    // Price and fee are worked out before the sale, because p.bonds[0] is the other holding
    // afterwards.
    const Money price = Valuation::bondPrice(s, p.bonds[0]);
    const Money fee = Markets::bondSaleFee(catalog(), price);
    Markets::sellBond(catalog(), s, p, p.bonds[0]);

    ASSERT_EQ(p.bonds.size(), 1u);
    EXPECT_EQ(p.bonds[0].id, 3);
    ASSERT_EQ(p.journal.size(), 2u);
    EXPECT_EQ(p.journal[0].category, "bondSell");
    EXPECT_EQ(p.journal[0].amount, price);
    EXPECT_EQ(p.journal[0].label, catalog().bonds.issue("gov5")->name);
    EXPECT_EQ(p.journal[1], (CashFlow{-fee, "fee", std::nullopt, "bondSale"}));
    EXPECT_EQ(p.stats.feesPaid, fee);
    // The gain is measured against the face, which is what a purchase costs, and the sale fee
    // reduces it.
    const Money gain = price - fee - Money(100000);
    EXPECT_EQ(c.longTerm ? p.gainsLongTerm : p.gainsShortTerm, gain);
    EXPECT_EQ(p.stats.realizedGains, gain);
  }
}

TEST(MarketsBonds, SaleAtFaceValueLosesTheFee) {
  GameState s = marketState(Money(0));
  s.world.policyRatePct = -0.5;  // a yield of 0 with gov5's term spread: worth its face
  PlayerState& p = s.players[0];
  // With no coupon to add and no yield to discount by, the price equals the face and the fee alone
  // makes the result: 0.5 % of 1,000.00 is 5.00.
  p.bonds = {BondHolding{2, "gov5", Money(100000), Rate(0), 0.5, 0, 6, 1, 60}};
  Markets::sellBond(catalog(), s, p, p.bonds[0]);
  EXPECT_EQ(p.journal[0].amount, Money(100000));
  EXPECT_EQ(p.stats.realizedGains, Money(-500));
  EXPECT_EQ(p.cash, Money(100000 - 500));
}

TEST(MarketsTax, YearlyTaxOffsetsLossesBetweenPeriodsAndResets) {
  Catalog c = *fixtures::fixtureCatalog();
  c.economy.capitalGains.shortTermPct = 15;
  c.economy.capitalGains.longTermPct = 10;
  struct Case {
    std::int64_t shortTerm;
    std::int64_t longTerm;
    std::int64_t tax;
  };
  // A loss in one period is set against the gain of the other, and the rest is taxed at the rate
  // of the period with the gain: 700.00 at 10 % in the second case, 300.00 at 15 % in the third.
  const Case cases[] = {{100000, 50000, 20000},  // 15 % of 1,000.00 + 10 % of 500.00
                        {-30000, 100000, 7000},  // the short-term loss reduces the long-term gain
                        {50000, -20000, 4500},   // the long-term loss reduces the short-term gain
                        {-100000, 50000, 0},     // a net loss: no tax
                        {0, 0, 0}};
  for (const Case& k : cases) {
    PlayerState p;
    p.cash = Money(100000);
    p.gainsShortTerm = Money(k.shortTerm);
    p.gainsLongTerm = Money(k.longTerm);
    TurnContext ctx;
    Markets::payCapitalGainsTax(c, p, ctx);

    EXPECT_EQ(p.cash, Money(100000 - k.tax)) << k.shortTerm << " " << k.longTerm;
    EXPECT_EQ(p.stats.capitalGainsTax, Money(k.tax));
    // Both sums return to zero even after a net loss, so a loss is not carried into the next year.
    EXPECT_EQ(p.gainsShortTerm, Money(0));
    EXPECT_EQ(p.gainsLongTerm, Money(0));
    if (k.tax > 0) {
      EXPECT_EQ(ctx.notes, std::vector<std::string>{"cgtPaid:" + std::to_string(k.tax)});
      ASSERT_EQ(p.journal.size(), 1u);
      EXPECT_EQ(p.journal[0],
                (CashFlow{Money(-k.tax), "capitalGainsTax", std::nullopt, std::nullopt}));
    } else {
      EXPECT_TRUE(ctx.notes.empty());
      EXPECT_TRUE(p.journal.empty());
    }
  }
}

}  // namespace
}  // namespace morvane
