/*
 * Checks how Valuation turns a player's records, the world's prices and the content catalog into
 * balance sheet figures, monthly figures, offered rates and company stakes. Most of the larger
 * tests start from worldAtMonth10 and richPlayer, whose numbers are chosen so that totals can be
 * worked out by hand; changing one of those records moves the expected sums in several tests at
 * once. Valuation gets state and catalog as arguments, so a test changes its own copy and calls
 * again. Amounts are hundredths, fund units are ten-thousandths, and rates are ten-thousandths of
 * a percent.
 */
#include "finance/valuation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../int_limits.h"
#include "content/fixture_catalog.h"
#include "content/play_bounds.h"
#include "errors.h"
#include "finance/formulas.h"

namespace morvane {
namespace {

using testing_support::kMax;

LocalizedText text(const char* en) {
  return LocalizedText(std::string(en));
}

// A company that only its share count matters for.
CompanyDef company(const char* id, std::int64_t sharesOutstanding) {
  CompanyDef d;
  d.id = id;
  d.sharesOutstanding = sharesOutstanding;
  return d;
}

// Month 10 of a game over the fixture content: a few prices, every fund priced, policy rate
// 6 % and credit stress 2.
GameState worldAtMonth10() {
  // The number beside a stock's price is its yearly earnings per share in whole units, which may
  // be negative. CompanyFiguresComeFromContentAndWorld turns arbor's 7.25 into a monthly profit
  // and brightbank's -1.0 into none.
  WorldState w("expansion", "expansion", 6.0, 4.0,
               {{"arbor", StockState{Money(25000), 7.25, {}}},
                {"brightbank", StockState{Money(8000), -1.0, {}}},
                {"t50etf", StockState{Money(20000), 0.0, {}}}},
               {{"parkcash", FundState{10.0, {}}},
                {"steadybond", FundState{25.0, {}}},
                {"balance", FundState{18.4, {}}},
                {"index50", FundState{100.0, {}}}});
  // Bond yields scale their credit spread by this stress, so the expected bond prices depend on it
  // as well as on the policy rate.
  w.creditStress = 2.0;
  GameState s;
  s.month = 10;
  s.world = w;
  return s;
}

// A zero-coupon holding that matures this month: worth its face discounted by one month.
BondHolding maturingBond() {
  // The 0.5 is the term spread and the 0.25 the credit spread, both in percent on top of the
  // policy rate. The last number, month 10, is the maturity and matches the month of the fixture
  // world, which leaves one month to discount.
  return BondHolding{7, "gov5", Money(1000000), Rate(0), 0.5, 0.25, 6, 1, 10};
}

// A player with one of everything; the values in the comments are what the tests expect.
PlayerState richPlayer() {
  PlayerState p;
  p.cash = Money(500000);
  p.stockLots = {StockLot{1, "arbor", 10, Money(24000), 1},       // 10 × 250.00
                 StockLot{2, "t50etf", 2, Money(19000), 2},       // 2 × 200.00
                 StockLot{3, "arbor", 5, Money(26000), 3},        // 5 × 250.00
                 StockLot{4, "delisted", 100, Money(100), 3}};    // no world record: 0
  // Units are stored as whole ten-thousandths, so 25000 means 2.5 units. The Money in a lot is
  // what was paid for it and plays no part in its present value.
  p.fundLots = {FundLot{5, "parkcash", 25000, Money(2400), 1},    // 2.5 units × 10 = 25.00
                FundLot{6, "steadybond", 40000, Money(9000), 2},  // 4 units × 25 = 100.00
                FundLot{8, "index50", 12345, Money(12000), 2}};   // 1.2345 units × 100 = 123.45
  p.bonds = {maturingBond()};                                     // 9,942.00
  // Worth 100,000 + 1,000 + 50 = 101,050: the principal and both smaller amounts that the deposit
  // carries count.
  p.fds = {FixedDeposit{9, Money(100000), Rate(70000), 12, 1, Money(1000), Money(50), 9}};
  p.rds = {RecurringDeposit{10, Money(10000), Rate(65000), 12, 1, Money(30000), Money(300), 3, 0}};
  p.properties = {
      Property{11, "studio", Money(900000), Money(1000000), Money(45000), 2, true, std::nullopt},
      Property{12, "townhouse", Money(17000000), Money(18000000), Money(60000), 3, false,
               std::nullopt}};
  p.businesses = {OwnedBusiness{13, "laundromat", Money(4000000), Money(90000), Money(80000),
                                Money(4000000), 2},
                  OwnedBusiness{14, "food_cart", Money(1500000), Money(60000), Money(70000),
                                Money(1500000), 2}};
  // The first amount is the sum borrowed and the second what is still owed. Only the second is a
  // liability, while the 30,000 after the rate is the monthly instalment.
  p.loans = {Loan{15, "personal", text("Loan"), "personal", Money(2500000), Money(2000000),
                  Rate(110000), Money(30000), 60, 1, Money()},
             Loan{16, "consumer", text("Car"), std::nullopt, Money(600000), Money(500000),
                  Rate(120000), Money(12000), 40, 2, Money()}};
  p.overdue = Money(2500);
  // The balance of 15,000 counts as debt, but the card adds nothing to the monthly obligations.
  p.card =
      CreditCard{Money(200000), Rate(420000), 1, Money(15000), Money(), CardAutopay::full, Money()};
  p.expenses = {Expense{"rent", text("Rent"), Money(150000), std::nullopt, true, "living"},
                Expense{"food", text("Food"), Money(20000), std::nullopt, true, "living"}};
  p.policies = {InsurancePolicy{17, "health_basic", Money(4500), 1}};
  p.pension = Money(10000);
  return p;
}

TEST(Valuation, BalanceSheetValuesEveryHoldingAndDebt) {
  const GameState s = worldAtMonth10();
  const PlayerState p = richPlayer();

  // 250,000 + 40,000 + 125,000 from the three priced lots. The delisted lot has no price in the
  // world and adds zero instead of raising an error, unlike a held fund without a record.
  EXPECT_EQ(Valuation::stockValue(s, p), Money(415000));
  EXPECT_EQ(Valuation::stockValue(s, p, "arbor"), Money(375000));
  EXPECT_EQ(Valuation::stockValue(s, p, "delisted"), Money(0));
  EXPECT_EQ(Valuation::fundValue(s, p), Money(24845));
  EXPECT_EQ(Valuation::fundValue(s, p, "steadybond"), Money(10000));
  // The world prices this fund but the player holds no lot of it, so the value is zero.
  EXPECT_EQ(Valuation::fundValue(s, p, "balance"), Money(0));
  EXPECT_EQ(Valuation::bondValue(s, p), Money(994200));
  EXPECT_EQ(Valuation::investments(s, p), Money(415000 + 24845 + 994200));

  EXPECT_EQ(Valuation::fdValue(p), Money(101050));
  EXPECT_EQ(Valuation::rdValue(p), Money(30300));
  EXPECT_EQ(Valuation::deposits(p), Money(131350));
  // Properties count at their present value, the second amount of the record, not at the price
  // paid: 1,000,000 + 18,000,000.
  EXPECT_EQ(Valuation::propertyValue(p), Money(19000000));
  EXPECT_EQ(Valuation::businessValue(p), Money(5500000));
  // Cash 500,000, investments 1,434,045, deposits 131,350, properties 19,000,000 and businesses
  // 5,500,000.
  EXPECT_EQ(Valuation::assets(s, p), Money(26565395));

  EXPECT_EQ(Valuation::liabilities(p), Money(2000000 + 500000 + 2500 + 15000));
  EXPECT_EQ(Valuation::netWorth(s, p), Money(26565395 - 2517500));
}

// Each term stopped at the bound of money, the sums are exact and stop there too: the HUD, the
// slot's summary and the month's report show one net worth, however far beyond it a game goes.
TEST(Valuation, BalanceSheetSumsStopAtTheBoundOfMoney) {
  const GameState s = worldAtMonth10();
  constexpr std::int64_t kBound = PlayBounds::kMaxMoney;
  constexpr std::int64_t kHuge = 1000000000000000000;  // shares or units worth far beyond it
  struct Case {
    const char* name;
    std::int64_t cash;
    bool stocks;
    bool funds;
    std::int64_t overdue;
    std::int64_t investments;
    std::int64_t assets;
    std::int64_t netWorth;
  };
  // The third row shows why the sum must stay exact until the end. Cash, stocks and funds are
  // worth three bounds together, and taking off at most two bounds of debt still leaves the bound.
  // Stopping the assets at one bound first would leave zero or less.
  const Case cases[] = {
      {"cash and stocks", kBound, true, false, 0, kBound, kBound, kBound},
      {"stocks and funds", 0, true, true, 0, kBound, kBound, kBound},
      {"debts off the exact sum of the assets", kBound, true, true, 2 * kBound, kBound, kBound,
       kBound},
      {"debts below a negative cash", -kBound, false, false, kBound, 0, -kBound, -kBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerState p;
    p.cash = Money(c.cash);
    if (c.stocks) p.stockLots = {StockLot{1, "arbor", kHuge, Money(24000), 1}};
    if (c.funds) p.fundLots = {FundLot{2, "parkcash", kHuge, Money(1000), 1}};
    p.overdue = Money(c.overdue);
    // Investments leave out cash, so in the last row they are zero while the assets are the
    // negative bound.
    EXPECT_EQ(Valuation::investments(s, p), Money(c.investments));
    EXPECT_EQ(Valuation::assets(s, p), Money(c.assets));
    EXPECT_EQ(Valuation::netWorth(s, p), Money(c.netWorth));
  }
}

// A hostile save may hold thousands of records at the bound: each kind's sum stops there rather
// than wrapping past the 64-bit range, which turned about 9,300 loans into a fortune.
TEST(Valuation, ManyRecordsAtTheBoundStopTheirSumThere) {
  const GameState s = worldAtMonth10();
  constexpr std::int64_t kBound = PlayBounds::kMaxMoney;
  constexpr std::size_t kRecords = 9300;  // 9,300 × the bound is past 2^63
  const Money bound(kBound);
  // Each row pairs a way to fill an empty player with the one sum that must stop. The net worth is
  // checked as well, because it adds the same records and has to stop at the bound of the right
  // sign: positive for holdings, negative for debts.
  struct Case {
    const char* name;
    std::function<void(PlayerState&)> fill;
    std::function<Money(const PlayerState&)> sum;
    std::int64_t netWorth;
  };
  const Case cases[] = {
      {"bonds",
       [&](PlayerState& p) {
         // Matures in month 120, so one such bond is worth less than its face today. It takes many
         // of them for the sum to reach the bound.
         BondHolding b{7, "gov5", bound, Rate(0), 0.5, 0.25, 6, 1, 120};
         p.bonds.assign(kRecords, b);
       },
       [&](const PlayerState& p) { return Valuation::bondValue(s, p); }, kBound},
      {"fixed deposits",
       [&](PlayerState& p) {
         FixedDeposit d;
         d.principal = bound;
         p.fds.assign(kRecords, d);
       },
       [](const PlayerState& p) { return Valuation::deposits(p); }, kBound},
      {"recurring deposits",
       [&](PlayerState& p) {
         RecurringDeposit d;
         d.deposited = bound;
         p.rds.assign(kRecords, d);
       },
       [](const PlayerState& p) { return Valuation::deposits(p); }, kBound},
      {"fixed and recurring deposits together",
       [&](PlayerState& p) {
         FixedDeposit fd;
         fd.principal = bound;
         RecurringDeposit rd;
         rd.deposited = bound;
         // One record of each kind, so neither kind's own sum goes beyond the bound. Here it is
         // the addition of the two that has to stop.
         p.fds.assign(1, fd);
         p.rds.assign(1, rd);
       },
       [](const PlayerState& p) { return Valuation::deposits(p); }, kBound},
      {"properties",
       [&](PlayerState& p) {
         Property home;
         home.value = bound;
         p.properties.assign(kRecords, home);
       },
       [](const PlayerState& p) { return Valuation::propertyValue(p); }, kBound},
      {"businesses",
       [&](PlayerState& p) {
         OwnedBusiness shop;
         shop.value = bound;
         p.businesses.assign(kRecords, shop);
       },
       [](const PlayerState& p) { return Valuation::businessValue(p); }, kBound},
      {"loans",
       [&](PlayerState& p) {
         Loan loan;
         loan.outstanding = bound;
         p.loans.assign(kRecords, loan);
       },
       [](const PlayerState& p) { return Valuation::liabilities(p); }, -kBound},
      {"one loan, an overdue bill and a card",
       [&](PlayerState& p) {
         Loan loan;
         loan.outstanding = bound;
         p.loans.assign(1, loan);
         p.overdue = bound;
         // The card is optional, so it has to exist before its balance can be set.
         p.card = CreditCard{};
         p.card->balance = bound;
       },
       [](const PlayerState& p) { return Valuation::liabilities(p); }, -kBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerState p;
    c.fill(p);
    // Expected as a positive amount for the debt rows too: liabilities are a sum of what is owed,
    // and the sign changes only in the net worth.
    EXPECT_EQ(c.sum(p), bound);
    EXPECT_EQ(Valuation::netWorth(s, p), Money(c.netWorth));
  }
}

TEST(Valuation, EmptyPlayerIsWorthItsCash) {
  const GameState s = worldAtMonth10();
  PlayerState p;
  // Negative cash lowers the net worth directly and isn't counted as a liability, neither in the
  // amount nor in the number.
  p.cash = Money(-1234);
  EXPECT_EQ(Valuation::netWorth(s, p), Money(-1234));
  EXPECT_EQ(Valuation::liabilities(p), Money(0));
  EXPECT_EQ(Valuation::liabilityCount(p), 0);
}

TEST(Valuation, LiabilityCountIgnoresZeroCardBalanceAndZeroOverdue) {
  struct Case {
    int loans;
    std::int64_t overdue;
    std::optional<std::int64_t> cardBalance;
    std::int64_t count;
  };
  // Each loan counts once, and an overdue amount and a card balance add one each when they are
  // above zero. So {2, 500, 9} gives 4, while the negative amounts in {1, -5, -3} leave only the
  // loan.
  const Case cases[] = {
      {0, 0, std::nullopt, 0}, {0, 0, 0, 0},   {0, 0, 1, 1},   {0, 1, std::nullopt, 1},
      {2, 0, std::nullopt, 2}, {2, 500, 9, 4}, {1, -5, -3, 1},
  };
  for (const Case& c : cases) {
    PlayerState p;
    for (int i = 0; i < c.loans; ++i)
      p.loans.push_back(Loan{i + 1, "personal", text("L"), std::nullopt, Money(100), Money(100),
                             Rate(0), Money(10), 10, 1, Money()});
    p.overdue = Money(c.overdue);
    // Without a value the player gets no card at all, which is a different case from a card with a
    // balance of zero, though both count nothing.
    if (c.cardBalance)
      p.card = CreditCard{Money(1000), Rate(0),           1,      Money(*c.cardBalance),
                          Money(),     CardAutopay::full, Money()};
    EXPECT_EQ(Valuation::liabilityCount(p), c.count)
        << c.loans << " loans, overdue " << c.overdue << ", card " << c.cardBalance.value_or(-999);
  }
}

TEST(Valuation, FundValueRoundsOncePerFundOnTheSummedUnits) {
  GameState s = worldAtMonth10();
  // A low price puts one lot of half a unit exactly on a rounding tie, so rounding per lot and
  // rounding per fund give different results.
  s.world.funds["parkcash"].nav = 0.25;
  PlayerState p;
  // Half a unit each: 12.5 hundredths apiece would round to 13 + 13.
  p.fundLots = {FundLot{1, "parkcash", 5000, Money(13), 1},
                FundLot{2, "index50", 10000, Money(10000), 1},
                FundLot{3, "parkcash", 5000, Money(13), 2}};
  // The units are added first: 5,000 + 5,000 = 10,000, one whole unit at 0.25, or 25 hundredths.
  // The index50 lot between the two shows that lots of a fund needn't be next to each other.
  EXPECT_EQ(Valuation::fundValue(s, p, "parkcash"), Money(25));
  EXPECT_EQ(Valuation::fundValue(s, p), Money(25 + 10000));
  EXPECT_EQ(Valuation::unitsOf(p, "parkcash"), 10000);
  // The amount invested is the plain sum of what the lots cost, 13 + 13, and doesn't depend on the
  // price.
  EXPECT_EQ(Valuation::fundInvested(p, "parkcash"), Money(26));
}

TEST(Valuation, UnitsValueRoundsHalfAwayFromZero) {
  struct Case {
    std::int64_t units;
    double nav;
    std::int64_t value;
  };
  // The value in hundredths is units × price / 100. So 5,000 × 0.25 / 100 = 12.5 gives 13 and the
  // negative count gives -13, while 1 × 49 / 100 = 0.49 gives 0.
  const Case cases[] = {
      {5000, 0.25, 13},
      {10000, 0.25, 25},
      {1, 50.0, 1},
      {1, 49.0, 0},
      {12345, 100.0, 12345},
      {-5000, 0.25, -13},
      {0, 1e9, 0},
      {30000, 18.4, 5520},
      {3, 0.5, 0},
      {1234567, 10.0, 123457},
      // Worth beyond every amount stops at the bound.
      {1000000000000000000, 1e9, PlayBounds::kMaxMoney},
      {-1000000000000000000, 1e9, -PlayBounds::kMaxMoney},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Valuation::unitsValue(c.units, c.nav), Money(c.value)) << c.units << " @ " << c.nav;
}

TEST(Valuation, HeldFundWithoutWorldRecordIsAnError) {
  const GameState s = worldAtMonth10();
  PlayerState p;
  p.fundLots = {FundLot{1, "ghost", 10000, Money(1000), 1}};
  // A fund that is held must have a price, otherwise the total would silently leave out part of
  // the player's money. The error passes through netWorth too.
  EXPECT_THROW(Valuation::fundValue(s, p), StateError);
  EXPECT_THROW(Valuation::netWorth(s, p), StateError);
  // Only the named fund is looked up.
  EXPECT_EQ(Valuation::fundValue(s, p, "parkcash"), Money(0));
}

TEST(Valuation, FundLotsOfZeroUnitsAddNothing) {
  const GameState s = worldAtMonth10();
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p;
  p.cash = Money(100);
  // An old save may hold an empty lot, even of a fund the world no longer prices.
  p.fundLots = {FundLot{1, "ghost", 0, Money(500), 1}, FundLot{2, "parkcash", 0, Money(700), 1},
                FundLot{3, "parkcash", 10000, Money(1000), 2}};
  // Empty lots are skipped before the price lookup, so "ghost" raises no error here although the
  // world has no record of it. Only the third lot counts: one unit at 10.00.
  EXPECT_EQ(Valuation::fundValue(s, p), Money(1000));
  EXPECT_EQ(Valuation::netWorth(s, p), Money(1100));
  EXPECT_EQ(Valuation::liquidAssets(c, s, p), Money(1100));
  EXPECT_EQ(Valuation::unitsOf(p, "ghost"), 0);
  EXPECT_EQ(Valuation::fundInvested(p, "ghost"), Money(0));
  // The 700 paid for the empty parkcash lot is left out as well, so the cost covers the same lots
  // as the value.
  EXPECT_EQ(Valuation::fundInvested(p, "parkcash"), Money(1000));
  EXPECT_NO_THROW(Valuation::passiveIncome(c, s, p));
}

TEST(Valuation, BondPriceDiscountsAtPolicyPlusTermPlusStressedCreditSpread) {
  GameState s = worldAtMonth10();
  const BondHolding b = maturingBond();
  // 6.0 + 0.5 + 0.25 × 2.0 = 7.0 %: 10,000.00 / (1 + 7/1200).
  EXPECT_EQ(Valuation::bondPrice(s, b), Money(994200));
  // The state version only works out the yield; the discounting itself is the one in Finance,
  // called with the current month and 7.0 %.
  EXPECT_EQ(Valuation::bondPrice(s, b), Finance::bondPrice(b, 10, 7.0));
  // A lower stress gives a lower yield and so a higher price: 6.0 + 0.5 + 0.25 × 1.0 = 6.75 %, and
  // 1,000,000 / 1.005625 = 994,406.
  s.world.creditStress = 1.0;  // 6.75 %
  EXPECT_EQ(Valuation::bondPrice(s, b), Money(994406));
  s.month = 11;  // past maturity
  EXPECT_EQ(Valuation::bondPrice(s, b), Money(0));
}

TEST(Valuation, LiquidAssetsCountOnlyLiquidAndDebtFunds) {
  const GameState s = worldAtMonth10();
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p = richPlayer();
  // Cash, deposits, the bond, parkcash (liquid) and steadybond (debt); not index50.
  EXPECT_EQ(Valuation::liquidAssets(c, s, p), Money(500000 + 131350 + 994200 + 2500 + 10000));
  // A fund's kind comes from the catalog. This lot has a price in the world, yet being hybrid it
  // must leave the total unchanged.
  p.fundLots.push_back(FundLot{20, "balance", 10000, Money(1800), 5});  // hybrid
  EXPECT_EQ(Valuation::liquidAssets(c, s, p), Money(500000 + 131350 + 994200 + 2500 + 10000));
  // Brings parkcash to 30,000 ten-thousandths, three units at 10.00, so its part grows from 2,500
  // to 3,000.
  p.fundLots.push_back(FundLot{21, "parkcash", 5000, Money(500), 5});
  EXPECT_EQ(Valuation::liquidAssets(c, s, p), Money(500000 + 131350 + 994200 + 3000 + 10000));
}

TEST(Valuation, MonthlyFiguresSumTheirLists) {
  const Catalog& c = *fixtures::fixtureCatalog();
  const PlayerState p = richPlayer();
  EXPECT_EQ(Valuation::monthlyExpenses(p), Money(170000));
  EXPECT_EQ(Valuation::monthlyEmis(p), Money(42000));
  EXPECT_EQ(Valuation::monthlyPremiums(p), Money(4500));
  // Expenses, instalments and premiums: 170,000 + 42,000 + 4,500. The freedom ratio and the
  // emergency months divide by this sum.
  EXPECT_EQ(Valuation::monthlyObligations(p), Money(216500));
  EXPECT_EQ(Valuation::monthlyRent(p), Money(45000));  // the townhouse is empty
  // Studio: 10,000 units × 1.5 % / 12 = 12.5 → 13 units; townhouse: 180,000 × 2 % / 12 = 300.
  EXPECT_EQ(Valuation::monthlyPropertyCosts(c, p), Money(1300 + 30000));
}

TEST(Valuation, PropertyCostsAreWholeUnitsPerPropertyAndSkipUnknownTypes) {
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p;
  // 123.45 units × 1.5 % / 12 = 0.154… → 0; 1,000.00 units → 1.25 → 1.
  p.properties = {
      Property{1, "studio", Money(), Money(12345), Money(), 1, false, std::nullopt},
      Property{2, "studio", Money(), Money(100000), Money(), 1, false, std::nullopt},
      Property{3, "castle", Money(), Money(99999900), Money(500), 1, true, std::nullopt}};
  // Each property is rounded to whole units on its own before adding, so the first two give 0 and
  // 1. The castle has no type in the catalog and costs nothing, but its rent still counts below.
  EXPECT_EQ(Valuation::monthlyPropertyCosts(c, p), Money(100));
  EXPECT_EQ(Valuation::monthlyRent(p), Money(500));
}

TEST(Valuation, PassiveIncomeCombinesWithdrawalsPensionFeesRentAndHandsOffBusinesses) {
  const GameState s = worldAtMonth10();
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p = richPlayer();
  // 4 % a year on 15,653.95 invested or deposited: 52.1798… → 52.18; pension 100.00; rent
  // 450.00 less costs 313.00; the laundromat's 900.00. The food cart is worked in.
  const Money base(5218 + 10000 + 45000 - 31300 + 90000);
  EXPECT_EQ(Valuation::passiveIncome(c, s, p), base);

  // A business whose type the catalog doesn't know can't be shown to run without the player, so
  // its 50,000 must not appear.
  p.businesses.push_back(
      OwnedBusiness{30, "unknown_shop", Money(), Money(50000), Money(), Money(), 5});
  EXPECT_EQ(Valuation::passiveIncome(c, s, p), base);

  // A board seat pays its fee on top of the other income, so the base stays and only the fee is
  // added.
  p.boardSeats = {BoardSeat{"brightbank", BoardRole::director, 5}};
  EXPECT_EQ(Valuation::passiveIncome(c, s, p),
            base + Valuation::boardFee(c, s, "brightbank", BoardRole::director));

  EXPECT_DOUBLE_EQ(Valuation::freedomRatio(c, s, p),
                   static_cast<double>(Valuation::passiveIncome(c, s, p).value()) / 216500.0);
  // Liquid assets of 1,638,050, as worked out in the liquid assets test, over the monthly
  // obligations: a little more than seven and a half months.
  EXPECT_DOUBLE_EQ(Valuation::emergencyMonths(c, s, p), 1638050.0 / 216500.0);
}

TEST(Valuation, PassiveIncomeNeverGoesBelowZero) {
  const GameState s = worldAtMonth10();
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p;
  p.cash = Money(99999999);  // cash earns no passive income
  // The property stands empty, so it brings costs of 300.00 a month and no rent. The result would
  // be negative and stops at zero.
  p.properties = {
      Property{1, "townhouse", Money(), Money(18000000), Money(60000), 1, false, std::nullopt}};
  EXPECT_EQ(Valuation::passiveIncome(c, s, p), Money(0));
}

TEST(Valuation, RatiosWithoutObligationsAreFixed) {
  const GameState s = worldAtMonth10();
  const Catalog& c = *fixtures::fixtureCatalog();
  PlayerState p = richPlayer();
  // Removes the three lists that make up the monthly obligations. The overdue amount and the card
  // balance stay, which shows that they don't count as obligations.
  p.expenses.clear();
  p.loans.clear();
  p.policies.clear();
  // With nothing to divide by, the results are fixed: full freedom and 99 months.
  EXPECT_EQ(Valuation::freedomRatio(c, s, p), 1.0);
  EXPECT_EQ(Valuation::emergencyMonths(c, s, p), 99.0);
  // A negative total (a refund booked as an expense) counts as none.
  p.expenses = {Expense{"refund", text("Refund"), Money(-100), 1, false, "event"}};
  EXPECT_EQ(Valuation::freedomRatio(c, s, p), 1.0);
  EXPECT_EQ(Valuation::emergencyMonths(c, s, p), 99.0);
}

TEST(Valuation, CapitalGainsTaxSoFarNetsLossesAcrossTerms) {
  // A local copy of the fixture catalog, so that the tax rates can be set here.
  Catalog c = *fixtures::fixtureCatalog();
  c.economy.capitalGains.shortTermPct = 15;
  c.economy.capitalGains.longTermPct = 10;
  struct Case {
    std::int64_t shortTerm;
    std::int64_t longTerm;
    std::int64_t tax;
  };
  // A loss in one term is taken off the gain in the other before the rate applies, and what is
  // left is taxed at the rate of the term that still has a gain: 100,000 - 20,000 = 80,000 at 15 %
  // is 12,000.
  const Case cases[] = {
      {100000, -20000, 12000},  // 800.00 short-term at 15 %
      {100000, 50000, 20000},   // 150.00 + 50.00
      {-100000, 50000, 0},      // the short-term loss wipes out the long-term gain
      {-10000, 50000, 4000},    // 400.00 long-term at 10 %
      {0, 0, 0},
  };
  for (const Case& k : cases) {
    PlayerState p;
    p.gainsShortTerm = Money(k.shortTerm);
    p.gainsLongTerm = Money(k.longTerm);
    EXPECT_EQ(Valuation::capitalGainsTaxSoFar(c, p), Money(k.tax))
        << k.shortTerm << " / " << k.longTerm;
  }
}

TEST(Valuation, RoundPctRoundsToTwoDecimalsHalfAwayFromZero) {
  // 7.375 and 0.125 have exact binary forms, so these are true ties and not values that only look
  // like one in decimal.
  EXPECT_EQ(Valuation::roundPct(7.375), 7.38);
  EXPECT_EQ(Valuation::roundPct(-7.375), -7.38);
  EXPECT_EQ(Valuation::roundPct(3.5), 3.5);
  EXPECT_EQ(Valuation::roundPct(2.004), 2.0);
  EXPECT_EQ(Valuation::roundPct(0.125), 0.13);
}

TEST(Valuation, SavingsRateHasAFloor) {
  Catalog c = *fixtures::fixtureCatalog();
  // The savings rate is the policy rate less this spread, but at least the minimum set on the next
  // line, and it is rounded to two decimals.
  c.economy.savingsSpreadPct = 3.0;
  c.economy.minSavingsRatePct = 4.0;
  WorldState w;
  w.policyRatePct = 6.5;  // 3.5 is below the floor
  EXPECT_EQ(Valuation::savingsRate(c, w), Rate(40000));
  w.policyRatePct = 7.125;  // 4.125 → 4.13
  EXPECT_EQ(Valuation::savingsRate(c, w), Rate(41300));
  // A policy rate that isn't a number must raise an error and not come out as the floor or some
  // other rate.
  w.policyRatePct = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(Valuation::savingsRate(c, w), ArgumentError);
}

TEST(Valuation, DepositRatesFollowTheOfferedTenures) {
  Catalog c = *fixtures::fixtureCatalog();
  WorldState w;
  w.policyRatePct = 6.875;
  // fd: 12 → 0.5, 36 → 1.0; rd: 12 → 0.25, 24 → 0.5.
  EXPECT_EQ(Valuation::fdRate(c, w, 12), Rate(73800));  // 7.375 → 7.38
  EXPECT_EQ(Valuation::fdRate(c, w, 36), Rate(78800));  // 7.875 → 7.88
  // Fixed and recurring deposits have separate lists: 24 months is offered only for the recurring
  // kind and 36 only for the fixed one. A tenure that isn't listed has no rate, and the nearest
  // one is not used instead.
  EXPECT_EQ(Valuation::fdRate(c, w, 24), std::nullopt);
  EXPECT_EQ(Valuation::rdRate(c, w, 24), Rate(73800));
  EXPECT_EQ(Valuation::rdRate(c, w, 12), Rate(71300));  // 7.125 → 7.13
  EXPECT_EQ(Valuation::rdRate(c, w, 36), std::nullopt);
  EXPECT_EQ(Valuation::fdTenures(c), (std::vector<std::int64_t>{12, 36}));
  EXPECT_EQ(Valuation::rdTenures(c), (std::vector<std::int64_t>{12, 24}));

  // Two entries for one tenure: the rate takes the first, 6.875 + 2.0 = 8.875 → 8.88, while the
  // list of tenures keeps both.
  c.economy.fdTenures = {TenureSpread{6, 2.0}, TenureSpread{6, 3.0}};
  EXPECT_EQ(Valuation::fdRate(c, w, 6), Rate(88800));  // the first entry wins
  EXPECT_EQ(Valuation::fdTenures(c), (std::vector<std::int64_t>{6, 6}));
}

TEST(Valuation, LoanRateByScoreBandWithEmergencyPremiumBeforeRounding) {
  const Catalog& c = *fixtures::fixtureCatalog();
  const LoanProductDef& personal = c.loanProducts.at("personal");  // min 600; 5, 3.5, 2; +6
  WorldState w;
  w.policyRatePct = 6.125;
  struct Case {
    std::int64_t score;
    bool emergency;
    std::optional<std::int64_t> rate;
  };
  // The rate is the policy rate plus the spread of the score's band: 6.125 + 5 = 11.125 → 11.13
  // from 600, + 3.5 from 700 and + 2 from 750. An emergency adds 6 but doesn't lift the minimum
  // score, so 599 is refused either way.
  const Case cases[] = {
      {599, false, std::nullopt}, {599, true, std::nullopt}, {600, false, 111300},
      {699, false, 111300},       {700, false, 96300},       {750, false, 81300},
      {900, false, 81300},        {700, true, 156300},  // 15.625 → 15.63
  };
  for (const Case& k : cases) {
    const std::optional<Rate> r = Valuation::loanRate(w, personal, k.score, k.emergency);
    const std::optional<Rate> expected = k.rate ? std::optional<Rate>(Rate(*k.rate)) : std::nullopt;
    EXPECT_EQ(r, expected) << k.score << (k.emergency ? " emergency" : "");
  }
  // Leaving out the last argument must mean an ordinary loan.
  EXPECT_EQ(Valuation::loanRate(w, personal, 700), Valuation::loanRate(w, personal, 700, false));

  LoanProductDef lax = personal;
  lax.minScore = 500;  // above the minimum but below every band
  EXPECT_EQ(Valuation::loanRate(w, lax, 550), std::nullopt);
}

TEST(Valuation, SharesHeldAndAverageCost) {
  struct Case {
    std::vector<std::pair<std::int64_t, std::int64_t>> lots;  // shares, cost per share
    std::int64_t shares;
    std::int64_t average;
  };
  // The average is weighted by shares: (3 × 1,000 + 1 × 1,100) / 4 = 1,025. Ties go to the even
  // amount here, unlike fund values, which round away from zero. In the last row the share count
  // stops at kMax, yet the average stays 3, so it must divide by the full count; dividing by the
  // stopped one would give 6.
  const Case cases[] = {
      {{{3, 1000}, {1, 1100}}, 4, 1025},
      {{{2, 1}, {1, 2}}, 3, 1},  // 0.0133… → 0.01
      {{{1, 1}, {1, 2}}, 2, 2},  // 1.5 → 2, half to even
      {{{1, 1}, {3, 2}}, 4, 2},  // 1.75
      {{{1, 5}, {1, 6}}, 2, 6},  // 5.5 → 6
      {{{1, 3}, {1, 4}}, 2, 4},  // 3.5 → 4
      {{{1, 2}, {1, 3}}, 2, 2},  // 2.5 → 2
      {{}, 0, 0},
      // Lots whose cost together passes the 64-bit range, and counts summed beyond it.
      {{{1000000000000000, 1000000000000}, {1000000000000000, 3000000000000}},
       2000000000000000,
       2000000000000},
      {{{kMax, 3}, {kMax, 3}}, kMax, 3},
  };
  for (const Case& k : cases) {
    PlayerState p;
    std::int64_t id = 1;
    for (const auto& [shares, cost] : k.lots)
      p.stockLots.push_back(StockLot{id++, "arbor", shares, Money(cost), 1});
    // A lot of another security with a very different cost, which would spoil both results if the
    // id were ignored.
    p.stockLots.push_back(StockLot{id++, "Cobalt", 7, Money(99999), 1});
    EXPECT_EQ(Valuation::sharesOf(p, "arbor"), k.shares);
    EXPECT_EQ(Valuation::averageCost(p, "arbor"), Money(k.average)) << k.shares << " shares";
  }
  // No shares means no average, and zero is returned instead of dividing by zero.
  EXPECT_EQ(Valuation::averageCost(PlayerState{}, "arbor"), Money(0));
}

TEST(Valuation, CompanyFiguresComeFromContentAndWorld) {
  Catalog c = *fixtures::fixtureCatalog();
  GameState s = worldAtMonth10();
  EXPECT_EQ(Valuation::sharesOutstanding(c, "arbor"), 1500000);
  // The fund-like security has a price but no share count, and "nosuch" isn't known at all. Both
  // give zero, which the company value and the ownership below have to cope with.
  EXPECT_EQ(Valuation::sharesOutstanding(c, "t50etf"), 0);
  EXPECT_EQ(Valuation::sharesOutstanding(c, "nosuch"), 0);

  // 250.00 × 1,500,000 shares.
  EXPECT_EQ(Valuation::companyValue(c, s, "arbor"), Money(37500000000));
  EXPECT_EQ(Valuation::companyValue(c, s, "t50etf"), Money(0));
  // A missing price is an error here, whereas a missing share count only makes the value zero.
  EXPECT_THROW(Valuation::companyValue(c, s, "Cobalt"), StateError);
  // 7.25 × 1,500,000 / 12 = 906,250.00 a month; a loss-making company pays nothing.
  EXPECT_EQ(Valuation::ownerProfit(c, s, "arbor"), Money(90625000));
  EXPECT_EQ(Valuation::ownerProfit(c, s, "brightbank"), Money(0));
  EXPECT_THROW(Valuation::ownerProfit(c, s, "Cobalt"), StateError);

  PlayerState p;
  p.stockLots = {StockLot{1, "arbor", 1, Money(1), 1}, StockLot{2, "t50etf", 5, Money(1), 1}};
  EXPECT_DOUBLE_EQ(Valuation::ownershipPct(c, p, "arbor"), 100.0 / 1500000.0);
  // The player holds five of these, but with no shares outstanding the percentage is zero and
  // nothing is divided.
  EXPECT_EQ(Valuation::ownershipPct(c, p, "t50etf"), 0.0);
  // A company added to the catalog is followed by reindex before it is looked up.
  c.companies.put("tiny", company("tiny", 3));
  c.reindex();
  p.stockLots.push_back(StockLot{3, "tiny", 1, Money(1), 1});
  EXPECT_DOUBLE_EQ(Valuation::ownershipPct(c, p, "tiny"), 100.0 / 3.0);
}

TEST(Valuation, SharesAvailableCountEveryPlayerAndNeverGoNegative) {
  Catalog c = *fixtures::fixtureCatalog();
  c.companies.put("tiny", company("tiny", 100));
  c.reindex();
  GameState s = worldAtMonth10();
  PlayerState a;
  a.stockLots = {StockLot{1, "tiny", 30, Money(1), 1}, StockLot{2, "t50etf", 10, Money(1), 1},
                 StockLot{3, "tiny", 20, Money(1), 2}};
  PlayerState b;
  b.id = "p2";
  b.stockLots = {StockLot{4, "tiny", 25, Money(1), 1}};
  s.players = {a, b};
  // 100 issued less 30 + 20 of the first player and 25 of the second. Lots of other securities
  // don't count.
  EXPECT_EQ(Valuation::sharesAvailable(c, s, "tiny"), 25);
  // nullopt and not zero, so a security without a share count can be told from a company whose
  // shares are all held.
  EXPECT_EQ(Valuation::sharesAvailable(c, s, "t50etf"), std::nullopt);
  EXPECT_EQ(Valuation::sharesAvailable(c, s, "nosuch"), std::nullopt);
  EXPECT_EQ(Valuation::sharesAvailable(c, s, "arbor"), 1500000);
  // Together the players now hold 130 of 100 shares, and the result stops at zero instead of
  // becoming -30.
  s.players[1].stockLots.edit()[0].shares = 80;
  EXPECT_EQ(Valuation::sharesAvailable(c, s, "tiny"), 0);
}

// A catalog in which "big" has 1,000,000 shares, "odd" 999,999 and "three" 3, with a director
// stake of 20 %, an advisor stake of 50 % and a chair stake of 70 %.
Catalog boardCatalog() {
  Catalog c = *fixtures::fixtureCatalog();
  c.companies.put("big", company("big", 1000000));
  c.companies.put("odd", company("odd", 999999));
  c.companies.put("three", company("three", 3));
  c.reindex();
  c.economy.board.directorPct = 20;
  c.economy.board.advisorPct = 50;
  c.economy.board.chairPct = 70;
  return c;
}

TEST(Valuation, StakeForAndSharesForRoleMeetAtTheThreshold) {
  const Catalog c = boardCatalog();
  struct Case {
    const char* id;
    BoardRole role;
    std::int64_t needed;
  };
  // A stake is reached when shares × 100 ≥ outstanding × percent, and the shares needed are
  // rounded up. For "odd" as director that is 199,999.8, so 200,000. The owner needs all shares.
  const Case cases[] = {
      {"big", BoardRole::director, 200000}, {"odd", BoardRole::director, 200000},
      {"big", BoardRole::advisor, 500000},  {"odd", BoardRole::advisor, 500000},
      {"big", BoardRole::chair, 700000},    {"odd", BoardRole::chair, 700000},
      {"big", BoardRole::owner, 1000000},   {"odd", BoardRole::owner, 999999},
      {"three", BoardRole::director, 1},  // 1 × 100 ≥ 3 × 20
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.id) + " " + std::string(nameOf(k.role)));
    EXPECT_EQ(Valuation::sharesForRole(c, k.id, k.role), k.needed);
    // Ties the two functions together: the number returned is enough for the role, and one share
    // fewer isn't.
    EXPECT_TRUE(Valuation::stakeFor(c, k.id, k.needed, k.role));
    EXPECT_FALSE(Valuation::stakeFor(c, k.id, k.needed - 1, k.role));
  }
  // 999,999 × 20 % = 199,999.8: 199,999 shares fall short.
  EXPECT_FALSE(Valuation::stakeFor(c, "odd", 199999, BoardRole::director));
  // No shares outstanding: no role can be held, and none needs shares.
  for (BoardRole role : kBoardRoles) {
    // The comparison alone would accept any count here, since 5 × 100 ≥ 0 × 20 holds. The case
    // without shares outstanding therefore has to be refused separately.
    for (const std::int64_t shares : {std::int64_t{0}, std::int64_t{5}, std::int64_t{1000000000}})
      EXPECT_FALSE(Valuation::stakeFor(c, "t50etf", shares, role)) << shares;
    EXPECT_FALSE(Valuation::stakeFor(c, "nosuch", 1, role));
    EXPECT_EQ(Valuation::sharesForRole(c, "t50etf", role), 0);
  }
  // A share count whose × 100 would wrap in 64 bits still has the stake.
  EXPECT_TRUE(Valuation::stakeFor(c, "big", std::numeric_limits<std::int64_t>::max() / 10,
                                  BoardRole::owner));
}

TEST(Valuation, SeatsLostBySellingKeepSeatOrder) {
  const Catalog c = boardCatalog();
  PlayerState p;
  p.stockLots = {StockLot{1, "big", 200000, Money(100), 1}, StockLot{2, "other", 5, Money(100), 1},
                 StockLot{3, "big", 100000, Money(100), 2}};
  p.boardSeats = {BoardSeat{"big", BoardRole::director, 3}};
  using Roles = std::vector<BoardRole>;
  // (300,000 − 100,001) × 100 = 19,999,900 < 20,000,000.
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 100001), Roles{BoardRole::director});
  // Leaves 200,000 of 1,000,000 shares, exactly 20 %, and a stake right at the threshold keeps the
  // seat.
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 100000), Roles{});
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 0), Roles{});

  // Advisor seat listed first, director second: the order of the seats is kept.
  p.stockLots = {StockLot{1, "big", 550000, Money(100), 1}};
  p.boardSeats = {BoardSeat{"big", BoardRole::advisor, 3},
                  BoardSeat{"other", BoardRole::director, 3},
                  BoardSeat{"big", BoardRole::director, 4}};
  // Leaves 499,999 shares: one short of the advisor's half, but well above the director's 200,000.
  // The larger sale leaves 199,999 and costs both seats. The seat at "other" is never named,
  // because only the company being sold is checked.
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 50001), Roles{BoardRole::advisor});
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 350001),
            (Roles{BoardRole::advisor, BoardRole::director}));

  // The owner needs every share: selling one loses the seat.
  p.stockLots = {StockLot{1, "big", 1000000, Money(100), 1}};
  p.boardSeats = {BoardSeat{"big", BoardRole::owner, 5}};
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 0), Roles{});
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "big", 1), Roles{BoardRole::owner});

  // A seat on a security without shares outstanding goes with any sale.
  p.boardSeats = {BoardSeat{"other", BoardRole::chair, 5}};
  // "other" isn't in the catalog, so no stake can support the seat and it is reported even for a
  // sale of zero shares.
  EXPECT_EQ(Valuation::seatsLostBySelling(c, p, "other", 0), Roles{BoardRole::chair});
}

TEST(Valuation, BoardFeesAreAMonthOfTheRoleRateOnCompanyValue) {
  const Catalog& c = *fixtures::fixtureCatalog();  // director 0.2 %, advisor 0.3 %, chair 0.75 %
  const GameState s = worldAtMonth10();
  // brightbank: 80.00 × 4,000,000 = 320,000,000.00.
  EXPECT_EQ(Valuation::companyValue(c, s, "brightbank"), Money(32000000000));
  // 0.2 % of 32,000,000,000 is 64,000,000 a year, and a twelfth of that is 5,333,333.33, rounded
  // to whole hundredths.
  EXPECT_EQ(Valuation::boardFee(c, s, "brightbank", BoardRole::director), Money(5333333));
  EXPECT_EQ(Valuation::boardFee(c, s, "brightbank", BoardRole::advisor), Money(8000000));
  EXPECT_EQ(Valuation::boardFee(c, s, "brightbank", BoardRole::chair), Money(20000000));
  // The owner's role has no fee rate; what a company earns for its owner is the separate figure
  // from ownerProfit.
  EXPECT_EQ(Valuation::boardFee(c, s, "brightbank", BoardRole::owner), Money(0));

  PlayerState p;
  EXPECT_EQ(Valuation::boardFees(c, s, p), Money(0));
  p.boardSeats = {BoardSeat{"brightbank", BoardRole::director, 1},
                  BoardSeat{"arbor", BoardRole::chair, 2}, BoardSeat{"arbor", BoardRole::owner, 3}};
  // arbor: 37,500,000,000 × 7,500 / 12,000,000 = 23,437,500; the owner seat earns no fee.
  EXPECT_EQ(Valuation::boardFees(c, s, p), Money(5333333 + 23437500));
  // One seat at a company without a price makes the whole sum fail, so a partial total is never
  // returned.
  p.boardSeats.push_back(BoardSeat{"Cobalt", BoardRole::director, 4});  // no world record
  EXPECT_THROW(Valuation::boardFees(c, s, p), StateError);
}

}  // namespace
}  // namespace morvane
