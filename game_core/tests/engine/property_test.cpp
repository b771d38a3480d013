/*
 * Checks Realty, which handles property, mortgages, listings, auctions, rent and small businesses,
 * against worked amounts and replayed random draws. Where an outcome is random, the test opens the
 * same stream as the engine, by seed, name and month, and repeats the draws in the same order; one
 * draw too many or too few shifts all that follow. Builder helpers make states, properties,
 * businesses and listings with fixed figures, and the journal is compared line by line because its
 * order is part of the result. Tests that need other chances or profits change a copy of the
 * catalog and reindex it.
 */
#include "engine/property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/fixture_catalog.h"
#include "det_math.h"
#include "engine/engine_fixture.h"
#include "errors.h"
#include "rng.h"

namespace morvane {
namespace {

// Fixture housing: volatility 1.2 %, drift 0.4 % in expansion and -0.6 % in recession, buying
// costs 6 %, selling costs 3 %, 20 % minimum down, 3 listings refreshed every 6 months, an
// auction every 4 months (entry fee 100, 3 rival bidders, minimum bid 60..80 %, rival bids
// 70..105 %), forfeit 10 %. "studio" costs 60,000 (yield 5.5 %, upkeep 1.0 + tax 0.5 %),
// "townhouse" 180,000. "home" loans: fee 0.5 %, 60..300 months, at least 10,000, property only.
// Businesses "food_cart" (15,000, mean 600, vol 30 %, 24 months) and "laundromat" (40,000,
// mean 900, vol 15 %, 36 months); profit factor 1.1 in expansion, 0.7 in recession. Credit:
// closing bonus 10, default penalty 60, inquiry penalty 5, bounds 300..900.

using fixtures::catalog;
using fixtures::units;

// The expected values are computed from streams opened with this seed, so the states under test
// must carry the same one.
constexpr std::int64_t kSeed = 424242;

// Money counts hundredths, while the housing and profit formulas work on doubles in whole units.
// The expected values convert in the same way, because they are compared exactly.
double inUnits(Money m) {
  return static_cast<double>(m.value()) / 100;
}

Money wholeUnits(double x) {
  return Money::units(DetMath::roundToInt(x));
}

// The salary and credit score are good enough for the fixture's home loan on a 60,000 studio, so a
// refusal in a test comes from what that test changed.
PlayerState makePlayer(std::string id, Money cash) {
  PlayerState p;
  p.id = std::move(id);
  p.cash = cash;
  p.salary = units(8000);
  p.creditScore = 760;
  return p;
}

// The first thing created gets id 100, which keeps new ids clear of the small ones the tests hand
// out. The housing index and the price level are left at their defaults, which the expected values
// take as 1.
GameState makeState(std::int64_t month = 10, Money cash = units(100000)) {
  GameState s;
  s.seed = kSeed;
  s.month = month;
  s.nextId = 100;
  s.world.regimeId = "expansion";
  s.world.policyRatePct = 6;
  s.players.push_back(makePlayer("p1", cash));
  return s;
}

// Value and purchase price start equal, so a sale shows a gain only if the test changes the value.
// The loan id is not checked against any loan, which lets tests build a property whose loan is
// already gone.
Property owned(std::int64_t id, std::string typeId, Money value, bool tenanted = false,
               std::optional<std::int64_t> loanId = std::nullopt) {
  Property p;
  p.id = id;
  p.typeId = std::move(typeId);
  p.purchasePrice = value;
  p.value = value;
  p.rent = units(300);
  p.boughtMonth = 2;
  p.tenanted = tenanted;
  p.loanId = loanId;
  return p;
}

// A studio's mortgage at 9 % with 200 months left.
Loan homeLoan(std::int64_t id, Money outstanding) {
  return fixtures::loanOf(
      id, "home", outstanding,
      {.rate = Rate::percent(9), .emi = units(400), .monthsLeft = 200, .label = "Studio flat"});
}

// The value starts as the purchase price and not as a multiple of the average profit, so a
// different value after a run shows that it was worked out again. Bought in month 3, a business
// closed in month 8 gives a short-term result.
OwnedBusiness business(std::int64_t id, std::string typeId, Money purchase, Money avg) {
  OwnedBusiness b;
  b.id = id;
  b.typeId = std::move(typeId);
  b.purchasePrice = purchase;
  b.avgProfit = avg;
  b.value = purchase;
  b.boughtMonth = 3;
  return b;
}

// For an auction the price field holds the minimum bid. The listing opens one month before it
// closes, as updateListings does it.
Listing auctionListing(std::int64_t id, std::string typeId, std::int64_t closes, Money minimum) {
  Listing l;
  l.id = id;
  l.typeId = std::move(typeId);
  l.price = minimum;
  l.rent = units(280);
  l.listedMonth = closes - 1;
  l.auction = true;
  l.closesMonth = closes;
  return l;
}

// Category and amount of every journal line, in order.
std::vector<std::pair<std::string, Money>> lines(const PlayerState& p) {
  std::vector<std::pair<std::string, Money>> out;
  for (const CashFlow& f : p.journal)
    out.emplace_back(f.category, f.amount);
  return out;
}

// Keeps the order of the violations, since the tests check the order in which problems are
// reported as well as which ones occur.
std::vector<std::string> codes(const std::vector<Violation>& vs) {
  std::vector<std::string> out;
  for (const Violation& v : vs)
    out.push_back(v.code());
  return out;
}

// ---- Quotes and helpers ----

TEST(Realty, RoundingHelpersFollowTheirWorkedValues) {
  // Halves round away from zero on both sides: 12,350 goes up to 12,400 and -12,350 goes down to
  // -12,400.
  EXPECT_EQ(Realty::roundToHundred(12349), units(12300));
  EXPECT_EQ(Realty::roundToHundred(12350), units(12400));
  EXPECT_EQ(Realty::roundToHundred(-12350), units(-12400));

  // Half a unit rounds away from zero.
  EXPECT_EQ(Realty::downPayment(units(101), 50), units(51));
  EXPECT_EQ(Realty::downPayment(units(60000), 20), units(12000));

  const PropertyTypeDef& studio = catalog().propertyTypes.at("studio");
  // 60,000 × 5.5 % / 12 is 275 a month. The last argument scales it, so 1.08 gives 297.
  EXPECT_EQ(Realty::rentFor(studio, units(60000), 1.0), units(275));
  EXPECT_EQ(Realty::rentFor(studio, units(60000), 1.08), units(297));

  // 10,000 at 1.0 % + 0.5 % a year is 12.5 units a month: 13.
  EXPECT_EQ(Realty::propertyCosts(catalog(), owned(1, "studio", units(10000))), units(13));
  // 300 a month on 180,000 is 2 % a year for upkeep and tax together, against 1.5 % for the
  // studio.
  EXPECT_EQ(Realty::propertyCosts(catalog(), owned(1, "townhouse", units(180000))), units(300));
}

TEST(Realty, PurchaseCashAddsCostsAndTheLoanFeeOnlyWhenFinanced) {
  struct Case {
    std::int64_t pct;
    Money expected;
  };
  // 60,000: costs 3,600; the fee is 0.5 % of the financed part.
  const Case cases[] = {
      {20, units(12000 + 3600 + 240)},
      {99, units(59400 + 3600 + 3)},
      {100, units(60000 + 3600)},
  };
  for (const Case& c : cases) {
    // With 20 % down, 48,000 is financed and the fee is 240. With 99 % down only 600 is financed
    // and the fee is 3. At 100 % there is no loan, hence no fee.
    EXPECT_EQ(Realty::purchaseCash(catalog(), units(60000), c.pct), c.expected) << c.pct;
  }

  const Catalog noHome = fixtures::withoutLoanProducts();
  // A full payment does not need the home loan product, so it works without one. Any financed part
  // needs its fee, and a missing product is then an impossible state.
  EXPECT_EQ(Realty::purchaseCash(noHome, units(60000), 100), units(63600));
  EXPECT_THROW(Realty::purchaseCash(noHome, units(60000), 50), StateError);
}

// A down payment outside 20 to 100 % ends the check at once: those cases also lack cash and
// salary, yet report a single problem. Otherwise missing cash comes first and the loan's own
// problems follow.
TEST(Realty, PurchaseProblemsListCashAndLoanViolationsInOrder) {
  struct Case {
    const char* name;
    Money cash;
    Money salary;
    std::int64_t pct;
    std::int64_t tenure;
    Money extra;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"fine", units(20000), units(8000), 20, 240, Money(), {}},
      {"below minimum percent", units(1), Money(), 19, 240, Money(), {"invalidDownPayment"}},
      {"above 100 percent", units(1), Money(), 101, 240, Money(), {"invalidDownPayment"}},
      // 15,840 needed; the entry fee counts on top.
      {"exact cash", units(15840), units(8000), 20, 240, Money(), {}},
      {"entry fee tips it", units(15840), units(8000), 20, 240, units(100), {"insufficientCash"}},
      {"loan problems follow",
       units(1000),
       Money(),
       20,
       400,
       Money(),
       {"insufficientCash", "invalidTenure", "notEmployed", "exceedsMaxAmount", "debtToIncome"}},
      // Cash-only purchases ask nothing of the loan.
      {"all cash", units(63600), Money(), 100, 400, Money(), {}},
  };
  for (const Case& c : cases) {
    GameState s = makeState();
    s.players[0].cash = c.cash;
    s.players[0].salary = c.salary;
    const std::vector<Violation> problems = Realty::purchaseProblems(
        catalog(), s, s.players[0], units(60000), c.pct, c.tenure, c.extra);
    EXPECT_EQ(codes(problems), c.expected) << c.name;
    if (!problems.empty() && problems[0].code() == "invalidDownPayment") {
      // The violation carries the minimum percentage, also when the given one is above 100.
      EXPECT_EQ(problems[0].params(), Json({{"minimum", 20}})) << c.name;
    }
  }
}

// The first player has a salary and would pass, so these refusals can only come from the player
// handed in. The second player's 50,000 covers the 15,840 needed, which is why no cash problem is
// listed.
TEST(Realty, PurchaseProblemsQuoteTheLoanOfTheGivenPlayer) {
  GameState s = makeState();
  PlayerState unemployed = makePlayer("p2", units(50000));
  unemployed.salary = Money();
  s.players.push_back(unemployed);
  EXPECT_EQ(codes(Realty::purchaseProblems(catalog(), s, s.players[1], units(60000), 20, 240)),
            (std::vector<std::string>{"notEmployed", "exceedsMaxAmount", "debtToIncome"}));
}

TEST(Realty, PropertySaleNetSubtractsCostsAndTheOwnLoanOnly) {
  PlayerState p = makePlayer("p1", Money());
  // Two loans on one player, so that subtracting the sum of all loans would show. The second one
  // exceeds what its property brings, and the net is then negative: 70,000 - 2,100 - 90,000 =
  // -22,100.
  p.loans = {homeLoan(5, units(40000)), homeLoan(6, units(90000))};
  EXPECT_EQ(Realty::propertySaleNet(catalog(), p, owned(1, "studio", units(70000), false, 5)),
            units(70000 - 2100 - 40000));
  EXPECT_EQ(Realty::propertySaleNet(catalog(), p, owned(2, "studio", units(70000), false, 6)),
            units(70000 - 2100 - 90000));
  // A loan already repaid and gone subtracts nothing.
  EXPECT_EQ(Realty::propertySaleNet(catalog(), p, owned(3, "studio", units(70000), false, 77)),
            units(67900));
}

TEST(Realty, BusinessPriceAndValueFollowThePriceLevelAndTheFloor) {
  GameState s = makeState();
  s.world.cpi = 1.234;
  // The price follows the price level and is rounded to hundreds: 40,000 × 1.234 = 49,360 becomes
  // 49,400, and 15,000 × 1.234 = 18,510 becomes 18,500.
  EXPECT_EQ(Realty::businessPrice(catalog(), s, catalog().businesses.at("laundromat")),
            units(49400));
  EXPECT_EQ(Realty::businessPrice(catalog(), s, catalog().businesses.at("food_cart")),
            units(18500));

  // 36 months of 900 beats 30 % of the price; a tiny average falls to the floor.
  EXPECT_EQ(Realty::businessValue(catalog(), business(1, "laundromat", units(40000), units(900))),
            units(32400));
  EXPECT_EQ(Realty::businessValue(catalog(), business(1, "laundromat", Money(3333335), units(1))),
            Money(1000000));  // 30 % of 33,333.35 = 10,000.0005, half-even
  // A negative average would give a negative value; the floor of 30 % of 40,000 holds it at
  // 12,000.
  EXPECT_EQ(Realty::businessValue(catalog(), business(1, "laundromat", units(40000), units(-50))),
            units(12000));
  EXPECT_THROW(Realty::businessValue(catalog(), business(1, "kiosk", units(1), units(1))),
               StateError);
}

// ---- Buying and selling ----

TEST(Realty, BuyingWithALoanTakesItUndisbursedBeforeThePropertyId) {
  // Cash of 20,000 covers the 15,840 due: 12,000 down, 3,600 closing costs and a loan fee of 240.
  GameState s = makeState(10, units(20000));
  Listing listing;
  listing.id = 40;
  listing.typeId = "studio";
  listing.price = units(60000);
  listing.rent = units(290);
  s.world.listings = {listing, auctionListing(41, "studio", 11, units(40000))};
  PlayerState& p = s.players[0];

  // The argument is an element of the very list the purchase takes it out of, so this also covers
  // a caller whose listing goes away during the call.
  Realty::buyProperty(catalog(), s, p, s.world.listings[0], units(60000), 20, 240);

  ASSERT_EQ(p.loans.size(), 1u);
  // The loan takes the first free id and the property the next, which lets the property refer to
  // its loan.
  EXPECT_EQ(p.loans[0].id, 100);
  EXPECT_EQ(p.loans[0].principal, units(48000));
  EXPECT_EQ(p.loans[0].label.toString(), "Studio flat");
  ASSERT_EQ(p.properties.size(), 1u);
  const Property& bought = p.properties[0];
  EXPECT_EQ(bought.id, 101);
  EXPECT_EQ(bought.loanId, std::optional<std::int64_t>(100));
  EXPECT_EQ(bought.value, units(60000));
  EXPECT_EQ(bought.purchasePrice, units(60000));
  EXPECT_EQ(bought.rent, units(290));
  EXPECT_EQ(bought.boughtMonth, 10);
  EXPECT_FALSE(bought.tenanted);

  // The 48,000 borrowed goes straight into the purchase: the journal shows no incoming loan, only
  // the down payment and the two fees.
  const std::vector<std::pair<std::string, Money>> expected = {
      {"propertyBuy", units(-12000)}, {"fee", units(-3600)}, {"fee", units(-240)}};
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(p.journal[1].ref, "closingCosts");
  EXPECT_EQ(p.journal[2].ref, "processingFee");
  EXPECT_EQ(p.cash, units(20000 - 15840));
  EXPECT_EQ(p.stats.feesPaid, units(3840));
  // Applying for the loan costs the inquiry penalty of 5 points, from 760.
  EXPECT_EQ(p.creditScore, 755);
  // Only the bought listing leaves.
  ASSERT_EQ(s.world.listings.size(), 1u);
  EXPECT_EQ(s.world.listings[0].id, 41);
}

TEST(Realty, BuyingOutrightTakesNoLoan) {
  GameState s = makeState(10, units(70000));
  Listing listing;
  listing.id = 40;
  listing.typeId = "studio";
  listing.rent = units(290);
  s.world.listings = {listing};
  PlayerState& p = s.players[0];

  // The listing's own price is never set here, so the 60,000 argument alone decides what is paid.
  // The same argument lets an auction win be bought at its bid.
  Realty::buyProperty(catalog(), s, p, listing, units(60000), 100, 240);

  EXPECT_TRUE(p.loans.empty());
  ASSERT_EQ(p.properties.size(), 1u);
  EXPECT_EQ(p.properties[0].id, 100);
  EXPECT_FALSE(p.properties[0].loanId.has_value());
  EXPECT_EQ(p.cash, units(70000 - 63600));
  // Without a loan there is no inquiry, so the score stays, and the property gets the first free
  // id.
  EXPECT_EQ(p.creditScore, 760);
  EXPECT_TRUE(s.world.listings.empty());
}

TEST(Realty, SellingRepaysTheMortgageAndBooksTheGain) {
  GameState s = makeState(20, units(1000));
  PlayerState& p = s.players[0];
  // Only loan 5 belongs to the house. The smaller loan 6 must survive the sale, although the
  // proceeds would cover it as well.
  p.loans = {homeLoan(5, units(40000)), homeLoan(6, units(1000))};
  Property house = owned(7, "studio", units(60000), true, 5);
  house.value = units(70000);
  p.properties = {house, owned(8, "studio", units(50000))};

  Realty::sellProperty(catalog(), s, p, p.properties[0]);

  const std::vector<std::pair<std::string, Money>> expected = {
      {"propertySell", units(70000)}, {"fee", units(-2100)}, {"prepay", units(-40000)}};
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(p.journal[1].ref, "sellingCosts");
  EXPECT_EQ(p.journal[2].ref, "loan:5");
  // 70,000 less 2,100 in costs and 40,000 for the loan leaves 27,900.
  EXPECT_EQ(p.cash, units(1000 + 27900));
  // The gain is 70,000 - 2,100 - 60,000 = 7,900. Repaying the mortgage is not a cost and does not
  // enter it.
  EXPECT_EQ(p.stats.realizedGains, units(7900));
  EXPECT_EQ(p.gainsLongTerm, units(7900));  // bought in month 2, sold in month 20
  EXPECT_EQ(p.stats.feesPaid, units(2100));
  EXPECT_EQ(p.stats.loansRepaid, 1);
  // A mortgage repaid in full earns the closing bonus of 10 points.
  EXPECT_EQ(p.creditScore, 770);
  ASSERT_EQ(p.loans.size(), 1u);
  EXPECT_EQ(p.loans[0].id, 6);
  ASSERT_EQ(p.properties.size(), 1u);
  EXPECT_EQ(p.properties[0].id, 8);
}

TEST(Realty, RepossessionTakesTheLowestMortgagedPropertyAndLeavesTheRestOverdue) {
  GameState s = makeState(6, units(-500));
  PlayerState& p = s.players[0];
  p.creditScore = 340;
  p.loans = {homeLoan(21, units(45000)), homeLoan(20, units(10000))};
  // Id 2 has no loan; id 3's loan is gone; id 9 and id 4 are mortgaged: 4 goes.
  p.properties = {owned(9, "studio", units(30000), false, 20), owned(2, "studio", units(99000)),
                  owned(3, "studio", units(99000), false, 77),
                  owned(4, "townhouse", units(50000), true, 21)};

  Realty::repossess(catalog(), s, p);

  // The townhouse worth 50,000 brings 40,000, four fifths of its value, and all of it goes to the
  // loan.
  const std::vector<std::pair<std::string, Money>> expected = {{"repossession", units(40000)},
                                                               {"prepay", units(-40000)}};
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(p.journal[0].label->toString(), "Townhouse");
  EXPECT_EQ(p.journal[1].ref, "loan:21");
  // The proceeds fall 5,000 short of the 45,000 owed. The loan is closed all the same, and the
  // shortfall moves to the overdue amount.
  EXPECT_EQ(p.overdue, units(5000));
  EXPECT_EQ(p.stats.realizedGains, units(-10000));
  EXPECT_EQ(p.gainsShortTerm, units(-10000));
  EXPECT_EQ(p.creditScore, 300);  // 340 - 60, clamped
  ASSERT_EQ(p.loans.size(), 1u);
  EXPECT_EQ(p.loans[0].id, 20);
  std::vector<std::int64_t> left;
  for (const Property& prop : p.properties)
    left.push_back(prop.id);
  // The remaining properties keep their order in the list; only the choice of the one to take goes
  // by id.
  EXPECT_EQ(left, (std::vector<std::int64_t>{9, 2, 3}));

  // Proceeds above the loan repay it whole; nothing becomes overdue.
  Realty::repossess(catalog(), s, p);
  EXPECT_EQ(p.journal.back().amount, units(-10000));
  EXPECT_EQ(p.overdue, units(5000));
  EXPECT_TRUE(p.loans.empty());

  // Unmortgaged properties are never taken.
  const GameState before = s;
  Realty::repossess(catalog(), s, s.players[0]);
  EXPECT_EQ(s.players[0], before.players[0]);
}

TEST(Realty, BusinessesAreBoughtAtTodaysPriceAndSoldLessTheBrokerFee) {
  GameState s = makeState(15, units(50000));
  s.world.cpi = 1.25;
  PlayerState& p = s.players[0];

  // Price and average profit both follow the price level: 40,000 × 1.25 = 50,000, which takes all
  // the cash, and 900 × 1.25 = 1,125. The value is 36 months of that profit, 40,500, so it starts
  // below the price.
  Realty::buyBusiness(catalog(), s, p, catalog().businesses.at("laundromat"));

  ASSERT_EQ(p.businesses.size(), 1u);
  // A copy, because the entry in the player's list is replaced below.
  const OwnedBusiness b = p.businesses[0];
  EXPECT_EQ(b.id, 100);
  EXPECT_EQ(b.purchasePrice, units(50000));
  EXPECT_EQ(b.avgProfit, units(1125));
  EXPECT_EQ(b.value, units(1125 * 36));
  EXPECT_EQ(b.boughtMonth, 15);
  EXPECT_EQ(p.cash, Money());
  EXPECT_EQ(lines(p), (std::vector<std::pair<std::string, Money>>{{"businessBuy", units(-50000)}}));

  // Sold below its price: the 10 % fee is still taken, half-even.
  OwnedBusiness held = b;
  held.value = Money(1000005);
  p.businesses[0] = held;
  p.journal.clear();
  Realty::sellBusiness(catalog(), s, p, held);
  const std::vector<std::pair<std::string, Money>> expected = {{"businessSell", Money(1000005)},
                                                               {"fee", units(-1000)}};
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(p.journal[1].ref, "brokerFee");
  EXPECT_EQ(p.stats.feesPaid, units(1000));
  // 10,000.05 less the fee of 1,000.00 is 9,000.05. Against the 50,000 paid this is a loss of
  // 40,999.95, short-term as both trades fall in month 15.
  EXPECT_EQ(p.stats.realizedGains, Money(900005) - units(50000));
  EXPECT_EQ(p.gainsShortTerm, Money(900005) - units(50000));
  EXPECT_TRUE(p.businesses.empty());
}

// ---- Housing market ----

TEST(Realty, StepHousingMovesTheIndexThenEachPropertyByIdWithItsOwnNoise) {
  // Property 9 stands before 4 in the list, and the second player holds the lowest id of all. The
  // draws go player by player and by id within each player: 4, 9, then 2.
  GameState s = makeState(7);
  s.world.housingIndex = 1.1;
  s.players[0].properties = {owned(9, "studio", units(61234)),
                             owned(4, "townhouse", units(180000))};
  PlayerState second = makePlayer("p2", Money());
  second.properties = {owned(2, "studio", units(55555))};
  s.players.push_back(second);

  Realty::stepHousing(catalog(), s, 7);

  Rng rng = Rng::stream(kSeed, "housing", 7);
  // Drift and noise in one monthly change. The same change goes into the index and into every
  // property, so a property differs from the market only by its own small draw.
  const double change = 0.4 / 100 + (1.2 / 100) * rng.nextGaussian();
  EXPECT_EQ(s.world.housingIndex, 1.1 * (change + 1));
  // Each call takes the next draw from the shared generator, so the order of the three calls below
  // is part of the expectation. The grouping of the sums matters too, because floating-point
  // results can differ with it.
  const auto next = [&](Money v) {
    const double g = rng.nextGaussian();
    return wholeUnits(inUnits(v) * ((g * 0.003 + change) + 1));
  };
  const Money v4 = next(units(180000));
  const Money v9 = next(units(61234));
  const Money v2 = next(units(55555));
  EXPECT_EQ(s.players[0].properties[1].value, v4);
  EXPECT_EQ(s.players[0].properties[0].value, v9);
  EXPECT_EQ(s.players[1].properties[0].value, v2);
  // Guards against a value that never moved, which could otherwise pass unnoticed if the expected
  // change were zero.
  EXPECT_NE(v4, units(180000));

  // A regime without a drift entry moves by noise alone.
  GameState calm = makeState(7);
  calm.world.regimeId = "boom";
  Realty::stepHousing(catalog(), calm, 7);
  Rng again = Rng::stream(kSeed, "housing", 7);
  EXPECT_EQ(calm.world.housingIndex, 1.0 * ((1.2 / 100) * again.nextGaussian() + 1));
}

struct ExpectedListing {
  std::string typeId;
  Money price;
  Money rent;
};

// The draws of one refresh: type index, price factor, rent factor per listing.
std::vector<ExpectedListing> expectedRefresh(Rng& rng, double index, std::int64_t count) {
  // The generator comes in by reference, so an auction expected in the same month goes on where
  // this refresh stopped. Every draw has a statement of its own, which fixes their order.
  const std::vector<std::string>& ids = catalog().propertyTypeIds();
  std::vector<ExpectedListing> out;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string& id = ids[static_cast<std::size_t>(rng.nextInt(2))];
    const PropertyTypeDef& type = catalog().propertyTypes.at(id);
    // The price is rounded to hundreds first, and the rent is then worked out from the rounded
    // price.
    const Money price = Realty::roundToHundred(inUnits(type.price) * index * rng.uniform(0.9, 1.1));
    const Money rent =
        wholeUnits(inUnits(price) * type.rentYieldPct / 100 / 12 * rng.uniform(0.92, 1.08));
    out.push_back({id, price, rent});
  }
  return out;
}

// Three draws: the type, the share of the market value asked as minimum bid, and the rent factor.
// The rent rests on the full market value, so a low minimum bid does not mean a low rent.
ExpectedListing expectedAuction(Rng& rng, double index) {
  const std::string& id = rng.pick(catalog().propertyTypeIds());
  const PropertyTypeDef& type = catalog().propertyTypes.at(id);
  const Money minimum =
      Realty::roundToHundred(rng.uniform(0.60, 0.80) * (inUnits(type.price) * index));
  const Money market = Money::fromDouble(inUnits(type.price) * index);
  const Money rent =
      wholeUnits(inUnits(market) * type.rentYieldPct / 100 / 12 * rng.uniform(0.92, 1.08));
  return {id, minimum, rent};
}

void expectListing(const Listing& l, const ExpectedListing& e, std::int64_t id, std::int64_t month,
                   bool auction) {
  EXPECT_EQ(l.id, id);
  EXPECT_EQ(l.typeId, e.typeId);
  EXPECT_EQ(l.price, e.price) << id;
  EXPECT_EQ(l.rent, e.rent) << id;
  EXPECT_EQ(l.listedMonth, month);
  EXPECT_EQ(l.auction, auction);
  // An auction opened this month closes in the next one. A regular listing has no closing month
  // and keeps 0.
  EXPECT_EQ(l.closesMonth, auction ? month + 1 : 0);
  EXPECT_TRUE(l.bids.empty());
}

TEST(Realty, UpdateListingsRefreshesOnItsRhythmAndKeepsAuctions) {
  GameState s = makeState(13);
  s.world.housingIndex = 1.05;
  Listing old;
  old.id = 3;
  old.typeId = "studio";
  // This auction closes in the very month of the refresh and must still be there afterwards:
  // updateListings does not remove auctions, which is left to resolveAuctions.
  Listing pending = auctionListing(4, "townhouse", 13, units(1000));
  s.world.listings = {old, pending};

  Realty::updateListings(catalog(), s, 13);  // (13 - 1) % 6 == 0, 13 % 4 != 0

  Rng rng = Rng::stream(kSeed, "listings", 13);
  const std::vector<ExpectedListing> fresh = expectedRefresh(rng, 1.05, 3);
  ASSERT_EQ(s.world.listings.size(), 4u);
  // The kept auction comes first and the three new listings follow it, with ids 100 to 102.
  EXPECT_EQ(s.world.listings[0], pending);
  for (std::size_t i = 0; i < 3; ++i)
    expectListing(s.world.listings[i + 1], fresh[i], 100 + static_cast<std::int64_t>(i), 13, false);
  EXPECT_EQ(s.nextId, 103);

  // Month 14 is neither a refresh nor an auction month: nothing changes.
  const WorldState before = s.world;
  Realty::updateListings(catalog(), s, 14);
  EXPECT_EQ(s.world, before);
}

TEST(Realty, UpdateListingsAddsAnAuctionAndRefreshesWhenNoRegularListingIsLeft) {
  // Month 12 is an auction month but not a refresh month.
  GameState s = makeState(12);
  Listing old;
  old.id = 3;
  old.typeId = "studio";
  s.world.listings = {old};
  Realty::updateListings(catalog(), s, 12);
  {
    // No refresh happens here, so the auction's draws are the first ones of the month's stream.
    Rng rng = Rng::stream(kSeed, "listings", 12);
    ASSERT_EQ(s.world.listings.size(), 2u);
    EXPECT_EQ(s.world.listings[0], old);
    expectListing(s.world.listings[1], expectedAuction(rng, 1.0), 100, 12, true);
  }

  // The same month with every regular listing bought: refresh first, then the auction; an
  // earlier auction stays on offer.
  GameState empty = makeState(12);
  empty.world.housingIndex = 0.9;
  const Listing earlier = auctionListing(5, "studio", 12, units(30000));
  empty.world.listings = {earlier};
  // The one listing left is an auction, which does not count as a regular listing, so the refresh
  // comes early.
  Realty::updateListings(catalog(), empty, 12);
  Rng rng = Rng::stream(kSeed, "listings", 12);
  const std::vector<ExpectedListing> fresh = expectedRefresh(rng, 0.9, 3);
  const ExpectedListing auction = expectedAuction(rng, 0.9);
  ASSERT_EQ(empty.world.listings.size(), 5u);
  EXPECT_EQ(empty.world.listings[0], earlier);
  for (std::size_t i = 0; i < 3; ++i)
    expectListing(empty.world.listings[i + 1], fresh[i], 100 + static_cast<std::int64_t>(i), 12,
                  false);
  expectListing(empty.world.listings[4], auction, 103, 12, true);
}

// The month the auctions tab promises is the one whose start opens the next auction.
TEST(Realty, NextAuctionMonthIsTheOneTheListingsOpenAnAuctionIn) {
  // With an auction every 4 months, month 3 leads to month 4, month 4 leads on to 8 and month 12
  // to 16: the current month never counts, even when it is an auction month itself.
  for (const std::int64_t month : {1, 3, 4, 5, 11, 12}) {
    SCOPED_TRACE(month);
    GameState s = makeState(month);
    std::optional<std::int64_t> opened;
    // Plays the following months until an auction appears. Ten months are more than two auction
    // intervals, so the search cannot end just short of one.
    for (std::int64_t m = month + 1; m <= month + 10 && !opened; ++m) {
      Realty::updateListings(catalog(), s, m);
      for (const Listing& l : s.world.listings)
        if (l.auction) opened = m;
    }
    EXPECT_EQ(Realty::nextAuctionMonth(catalog().housing, month), opened);
  }
  HousingDef never = catalog().housing;
  // An interval of zero means there are no auctions, reported as no month at all.
  never.auctionEveryMonths = 0;
  EXPECT_EQ(Realty::nextAuctionMonth(never, 12), std::nullopt);
}

// An auction's rent is set on the market value the auctions tab shows.
TEST(Realty, AnAuctionsRentFollowsTheMarketValue) {
  GameState s = makeState(12);
  s.world.housingIndex = 1.0537;
  Realty::updateListings(catalog(), s, 12);
  // The state starts without listings, so a refresh runs first, and the new auction is the last
  // entry.
  const Listing& auction = s.world.listings.get().back();
  ASSERT_TRUE(auction.auction);
  const PropertyTypeDef& type = catalog().propertyTypes.at(auction.typeId);
  const Money value = Realty::marketValue(type, s.world);
  EXPECT_EQ(value, Money::fromDouble(inUnits(type.price) * 1.0537));
  // The exact draw is left open. The rent only has to lie between the amounts for the lowest and
  // the highest rent factor on this market value.
  EXPECT_GE(auction.rent, Realty::rentFor(type, value, 0.92));
  EXPECT_LE(auction.rent, Realty::rentFor(type, value, 1.08));
}

TEST(Realty, UpdateListingsDoesNothingWithoutPropertyTypes) {
  Catalog none = catalog();
  none.propertyTypes = {};
  none.reindex();
  // Month 1 is a refresh month, as (1 - 1) % 6 is 0, so only the missing property types can keep
  // the list empty. The unchanged next id shows that no id was used up either.
  GameState s = makeState(1);
  Realty::updateListings(none, s, 1);
  EXPECT_TRUE(s.world.listings.empty());
  EXPECT_EQ(s.nextId, 100);
}

// ---- Auctions ----

// The rival price of the fixture's three bidders for a listing closing in `month`.
Money rivalPrice(std::int64_t listingId, std::int64_t month, Money typePrice, double index) {
  // The stream's name holds the listing's id, so each auction has rival bids of its own,
  // independent of other auctions closing in the same month.
  Rng rng = Rng::stream(kSeed, "auction:" + std::to_string(listingId), month);
  double best = 0;
  for (int i = 0; i < 3; ++i)
    best = std::max(best, inUnits(typePrice) * index * rng.uniform(0.70, 1.05));
  // Only the highest of the three bids is rounded to hundreds, and it is that rounded price a
  // player has to beat.
  return Realty::roundToHundred(best);
}

TEST(Realty, AuctionTieGoesToTheRivalAndOneHundredthMoreWins) {
  GameState s = makeState(9);
  s.world.housingIndex = 1.02;
  s.players.push_back(makePlayer("p2", units(100000)));
  const Money rival = rivalPrice(30, 9, units(60000), 1.02);
  Listing listing = auctionListing(30, "studio", 9, units(36000));
  // The first bid equals the rival price and loses, as a tie goes to the rival. The second is 0.01
  // higher and wins.
  listing.bids = {{"p1", rival}, {"p2", rival + Money(1)}};
  s.world.listings = {listing};
  TurnContext context;

  Realty::resolveAuctions(catalog(), s, 9, context);

  // The loser is told the rival price, in hundredths, and not the other player's winning bid.
  EXPECT_EQ(context.notes, (std::vector<std::string>{"auctionLost:" + std::to_string(rival.value()),
                                                     "auctionWon:studio"}));
  EXPECT_TRUE(s.world.listings.empty());
  EXPECT_TRUE(s.players[0].properties.empty());
  EXPECT_TRUE(s.players[0].journal.empty());
  ASSERT_EQ(s.players[1].properties.size(), 1u);
  const Property& won = s.players[1].properties[0];
  EXPECT_EQ(won.purchasePrice, rival + Money(1));
  EXPECT_EQ(won.rent, units(280));
  ASSERT_EQ(s.players[1].loans.size(), 1u);
  // A won auction is financed on fixed terms, 20 % down over 240 months, since a bid carries no
  // terms of its own.
  EXPECT_EQ(s.players[1].loans[0].monthsLeft, 240);
  EXPECT_EQ(s.players[1].loans[0].principal,
            rival + Money(1) - Realty::downPayment(rival + Money(1), 20));
}

TEST(Realty, AuctionWinThatCannotCompleteIsForfeited) {
  struct Case {
    const char* name;
    Money cash;
    std::size_t propertiesOwned;
  };
  const Case cases[] = {
      {"cash gone", units(500), 0},
      // Bought up to the cap after bidding: the win would make nine.
      {"at the property cap", units(100000), Realty::kMaxProperties},
  };
  for (const Case& c : cases) {
    GameState s = makeState(9, c.cash);
    PlayerState& p = s.players[0];
    for (std::size_t i = 0; i < c.propertiesOwned; ++i)
      p.properties.push_back(owned(static_cast<std::int64_t>(i + 1), "studio", units(1000)));
    Listing listing = auctionListing(30, "studio", 9, units(36000));
    listing.bids = {{"p1", units(99999)}};  // above any rival bid (at most 105 % of 60,000)
    s.world.listings = {listing};
    TurnContext context;

    Realty::resolveAuctions(catalog(), s, 9, context);

    // The winner is checked again when the auction closes, as cash and holdings may have changed
    // since the bid. A win that fails the check buys nothing and takes out no loan, and the
    // listing is gone all the same.
    EXPECT_EQ(context.notes, std::vector<std::string>{"auctionForfeit"}) << c.name;
    EXPECT_EQ(p.properties.size(), c.propertiesOwned) << c.name;
    EXPECT_TRUE(p.loans.empty()) << c.name;
    EXPECT_TRUE(s.world.listings.empty()) << c.name;
    // 10 % of 99,999.00.
    EXPECT_EQ(lines(p), (std::vector<std::pair<std::string, Money>>{{"fee", Money(-999990)}}))
        << c.name;
    // The charge of 9,999.90 is booked in full even in the first case, where the player holds only
    // 500.
    EXPECT_EQ(p.journal[0].ref, "auctionForfeit") << c.name;
    EXPECT_EQ(p.stats.feesPaid, Money(999990)) << c.name;
  }
}

TEST(Realty, AuctionsCloseOnlyInTheirMonthAndVanishWithoutBids) {
  GameState s = makeState(9);
  Listing regular;
  regular.id = 2;
  regular.typeId = "studio";
  const Listing later = auctionListing(6, "townhouse", 10, units(100000));
  // The list mixes an auction closing next month, one closing now without bids, and a regular
  // listing. Only the second may go, and the other two keep their order.
  s.world.listings = {later, auctionListing(5, "studio", 9, units(36000)), regular};
  TurnContext context;

  Realty::resolveAuctions(catalog(), s, 9, context);

  EXPECT_TRUE(context.notes.empty());
  ASSERT_EQ(s.world.listings.size(), 2u);
  EXPECT_EQ(s.world.listings[0], later);
  EXPECT_EQ(s.world.listings[1].id, 2);
  EXPECT_TRUE(s.players[0].journal.empty());
}

TEST(Realty, WithoutRivalBiddersAnyPassingBidWins) {
  Catalog quiet = catalog();
  // With no rivals there is no price to beat, so the result depends only on whether the purchase
  // can be completed.
  quiet.housing.auctionBidders = 0;
  GameState s = makeState(9);
  Listing listing = auctionListing(30, "townhouse", 9, units(10));
  listing.bids = {{"p1", Money(1)}};
  // A bid of one hundredth cannot pass the loan checks; a financed part of at least 10,000
  // passes them.
  s.world.listings = {listing};
  TurnContext lost;
  Realty::resolveAuctions(quiet, s, 9, lost);
  EXPECT_EQ(lost.notes, std::vector<std::string>{"auctionForfeit"});

  GameState ok = makeState(9);
  // 20 % down on 12,500 is 2,500, which leaves exactly 10,000 to finance, the smallest home loan
  // there is.
  listing.bids = {{"p1", units(12500)}};
  ok.world.listings = {listing};
  TurnContext won;
  Realty::resolveAuctions(quiet, ok, 9, won);
  EXPECT_EQ(won.notes, std::vector<std::string>{"auctionWon:townhouse"});
  ASSERT_EQ(ok.players[0].properties.size(), 1u);
  EXPECT_EQ(ok.players[0].properties[0].value, units(12500));
}

// ---- Rent ----

TEST(Realty, CollectRentDrawsOncePerPropertyInIdOrder) {
  GameState s = makeState(5, Money());
  PlayerState& p = s.players[0];
  // Listed out of id order: a let townhouse whose tenant surely leaves, then empty studios.
  p.properties = {owned(8, "studio", units(12000)), owned(2, "townhouse", units(12000), true),
                  owned(3, "studio", units(12000)), owned(5, "studio", units(12000))};
  // The month's stream gives one number to each property, let or empty, in the order of ids 2, 3,
  // 5, 8. The townhouse's draw must be skipped here even though its outcome is certain.
  Rng draws = Rng::stream(kSeed, "tenants", 5);
  draws.nextDouble();  // the townhouse's
  const double u3 = draws.nextDouble();
  const double u5 = draws.nextDouble();
  const double u8 = draws.nextDouble();
  // A chance between the draws separates the studios that find a tenant.
  std::vector<double> sorted = {u3, u5, u8};
  std::sort(sorted.begin(), sorted.end());
  // The middle draw serves as the chance. The test is strictly below it, so of the three studios
  // only the one with the lowest draw finds a tenant.
  const double chance = sorted[1];
  Catalog c = catalog();
  PropertyTypeDef studio = c.propertyTypes.at("studio");
  studio.findTenantChance = chance;
  c.propertyTypes.put("studio", studio);
  PropertyTypeDef townhouse = c.propertyTypes.at("townhouse");
  townhouse.vacancyChance = 1.0;
  c.propertyTypes.put("townhouse", townhouse);
  c.reindex();
  TurnContext context;

  Realty::collectRent(c, s, p, 5, context);

  std::vector<std::string> notes = {"tenantLeft:2"};
  for (const auto& [id, u] : std::vector<std::pair<int, double>>{{3, u3}, {5, u5}, {8, u8}}) {
    if (u < chance) notes.push_back("tenantFound:" + std::to_string(id));
  }
  EXPECT_EQ(context.notes, notes);
  // One tenant leaves and one is found. This makes sure that the chosen chance really separated
  // the studios.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(p.properties[0].tenanted, u8 < chance);
  EXPECT_FALSE(p.properties[1].tenanted);
  EXPECT_EQ(p.properties[2].tenanted, u3 < chance);
  EXPECT_EQ(p.properties[3].tenanted, u5 < chance);
  // The leaving tenant paid this month; a new one pays from next month; upkeep regardless.
  const std::vector<std::pair<std::string, Money>> expected = {{"rent", units(300)},
                                                               {"propertyCosts", units(-20)},
                                                               {"propertyCosts", units(-15)},
                                                               {"propertyCosts", units(-15)},
                                                               {"propertyCosts", units(-15)}};
  EXPECT_EQ(lines(p), expected);
}

TEST(Realty, ATenantWhoLeavesHasPaidTheMonthsRent) {
  Catalog c = catalog();
  PropertyTypeDef studio = c.propertyTypes.at("studio");
  studio.vacancyChance = 1.0;
  c.propertyTypes.put("studio", studio);
  c.reindex();
  GameState s = makeState(5, Money());
  PlayerState& p = s.players[0];
  Property let = owned(3, "studio", units(10000), true);
  let.rent = units(250);
  // The second studio is worth only 1.00, so its monthly upkeep rounds to zero, and its rent is
  // zero as well.
  Property free = owned(4, "studio", Money(100), true);
  free.rent = Money();
  p.properties = {let, free};
  TurnContext context;

  Realty::collectRent(c, s, p, 5, context);

  EXPECT_EQ(context.notes, (std::vector<std::string>{"tenantLeft:3", "tenantLeft:4"}));
  EXPECT_FALSE(p.properties[0].tenanted);
  // A zero rent and zero costs post nothing.
  const std::vector<std::pair<std::string, Money>> expected = {{"rent", units(250)},
                                                               {"propertyCosts", units(-13)}};
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(p.journal[0].label->toString(), "Studio flat");
}

// ---- Businesses ----

Catalog withFailure(double laundromat, double foodCart) {
  // The chances are yearly and are divided by 12 for the month: 12 closes a business for certain
  // and 0 never does.
  Catalog c = catalog();
  BusinessDef l = c.businesses.at("laundromat");
  l.failureChanceAnnual = laundromat;
  c.businesses.put("laundromat", l);
  BusinessDef f = c.businesses.at("food_cart");
  f.failureChanceAnnual = foodCart;
  c.businesses.put("food_cart", f);
  c.reindex();
  return c;
}

TEST(Realty, BusinessProfitsShareOneGeneratorSoTheSpareGaussianCarriesOver) {
  const Catalog c = withFailure(0, 0);
  struct Case {
    const char* regime;
    double factor;
  };
  for (const Case& rc : {Case{"expansion", 1.1}, Case{"boom", 1.0}, Case{"recession", 0.7}}) {
    GameState s = makeState(8, Money());
    s.world.regimeId = rc.regime;
    s.world.cpi = 1.2;
    PlayerState& p = s.players[0];
    // The food cart is listed first but has the higher id, so the laundromat must draw first.
    p.businesses = {business(12, "food_cart", units(15000), units(700)),
                    business(11, "laundromat", units(40000), units(1000))};
    TurnContext context;

    Realty::runBusinesses(c, s, p, 8, context);

    // Every business takes a closing draw, even at a chance of zero, and then a Gaussian one.
    // Gaussians are made in pairs, so the second business gets the spare of the first pair. A new
    // generator per business would lose that spare and give another profit.
    Rng rng = Rng::stream(kSeed, "business", 8);
    rng.nextDouble();
    const double g11 = rng.nextGaussian();
    rng.nextDouble();
    const double g12 = rng.nextGaussian();  // the spare of the first pair
    // Mean profit times price level times the regime's factor gives the expected month, and the
    // Gaussian scales it by the volatility. A regime without a factor, "boom" here, counts as 1.
    const Money profit11 = wholeUnits((900 * 1.2 * rc.factor) * (15.0 / 100 * g11 + 1));
    const Money profit12 = wholeUnits((600 * 1.2 * rc.factor) * (30.0 / 100 * g12 + 1));

    const OwnedBusiness& laundromat = p.businesses[1];
    EXPECT_EQ(laundromat.lastProfit, profit11) << rc.regime;
    // The average moves slowly: 85 % of the old one plus 15 % of this month's profit, rounded to
    // whole units.
    const Money avg11 = wholeUnits(1000 * 0.85 + inUnits(profit11) * 0.15);
    EXPECT_EQ(laundromat.avgProfit, avg11) << rc.regime;
    // The value is 36 months of the new average, but not less than 30 % of the 40,000 paid.
    EXPECT_EQ(laundromat.value, Money(avg11.value() * 36).max(units(12000))) << rc.regime;
    EXPECT_EQ(p.businesses[0].lastProfit, profit12) << rc.regime;
    ASSERT_EQ(p.journal.size(), 2u);
    EXPECT_EQ(p.journal[0].amount, profit11);
    EXPECT_EQ(p.journal[0].category, profit11.isNegative() ? "businessLoss" : "businessProfit");
    EXPECT_EQ(p.journal[1].amount, profit12);
    EXPECT_TRUE(context.notes.empty());
  }
}

// Without the economy's swing and the month's luck, a month's profit is the mean the business
// tab shows, rounded to whole units alike.
TEST(Realty, BusinessProfitMeanIsAMonthsProfitWithoutLuck) {
  Catalog c = withFailure(0, 0);
  for (const char* id : {"laundromat", "food_cart"}) {
    BusinessDef def = c.businesses.at(id);
    // Without volatility the Gaussian draw is multiplied by zero, so luck drops out while the
    // draws themselves still take place.
    def.profitVolPct = 0;
    c.businesses.put(id, def);
  }
  c.reindex();
  // The uneven price levels give fractions that need rounding: at 1.0025 the laundromat's mean is
  // 902.25 and becomes 902.
  for (const double cpi : {1.0, 1.2, 1.0025, 1.3333}) {
    SCOPED_TRACE(cpi);
    GameState s = makeState(8, Money());
    s.world.regimeId = "boom";  // no factor of its own
    s.world.cpi = cpi;
    PlayerState& p = s.players[0];
    p.businesses = {business(11, "laundromat", units(40000), units(900)),
                    business(12, "food_cart", units(15000), units(600))};
    TurnContext context;
    Realty::runBusinesses(c, s, p, 8, context);
    ASSERT_EQ(p.businesses.size(), 2u);
    EXPECT_EQ(p.businesses[0].lastProfit,
              Realty::businessProfitMean(c.businesses.at("laundromat"), s.world));
    EXPECT_EQ(p.businesses[1].lastProfit,
              Realty::businessProfitMean(c.businesses.at("food_cart"), s.world));
  }
  GameState s = makeState();
  s.world.cpi = 1.0025;  // 601.5 units: halves away from zero
  EXPECT_EQ(Realty::businessProfitMean(c.businesses.at("food_cart"), s.world), units(602));
}

TEST(Realty, RecessionDoublesTheChanceOfClosing) {
  // The only business takes the first number of the month's stream as its closing draw.
  const double u = Rng::stream(kSeed, "business", 8).nextDouble();
  // A monthly chance of 0.75 u stays below the draw; doubled it passes it.
  const Catalog c = withFailure(u * 12 * 0.75, 0);
  for (const char* regime : {"expansion", "recession"}) {
    GameState s = makeState(8, Money());
    s.world.regimeId = regime;
    PlayerState& p = s.players[0];
    p.businesses = {business(11, "laundromat", units(40000), units(900))};
    TurnContext context;
    Realty::runBusinesses(c, s, p, 8, context);
    EXPECT_EQ(p.businesses.empty(), std::string(regime) == "recession") << regime;
  }
}

TEST(Realty, AClosedBusinessPaysAFifthAndDrawsNoProfit) {
  // The laundromat surely closes; the food cart never does.
  const Catalog c = withFailure(12, 0);
  GameState s = makeState(8, Money());
  PlayerState& p = s.players[0];
  // The odd purchase price makes the payout need rounding.
  p.businesses = {business(11, "laundromat", Money(4000003), units(900)),
                  business(12, "food_cart", units(15000), units(600))};
  TurnContext context;

  Realty::runBusinesses(c, s, p, 8, context);

  EXPECT_EQ(context.notes, std::vector<std::string>{"businessClosed:laundromat"});
  ASSERT_EQ(p.businesses.size(), 1u);
  EXPECT_EQ(p.businesses[0].id, 12);
  // 20 % of 40,000.03 = 8,000.006, to the hundredth.
  EXPECT_EQ(p.journal[0].category, "businessClosed");
  EXPECT_EQ(p.journal[0].amount, Money(800001));
  // The loss is the payout less the full purchase price, short-term because the business was
  // bought in month 3.
  EXPECT_EQ(p.stats.realizedGains, Money(800001 - 4000003));
  EXPECT_EQ(p.gainsShortTerm, Money(800001 - 4000003));

  Rng rng = Rng::stream(kSeed, "business", 8);
  rng.nextDouble();  // the closing draw
  // The closed laundromat takes no Gaussian, so the food cart gets the first one of the pair and
  // not the spare.
  rng.nextDouble();  // the food cart's closing draw
  const double g = rng.nextGaussian();
  EXPECT_EQ(p.businesses[0].lastProfit, wholeUnits((600 * 1.0 * 1.1) * (30.0 / 100 * g + 1)));
}

TEST(Realty, ALossCannotPushValueBelowThirtyPercentOfThePrice) {
  Catalog c = withFailure(0, 0);
  BusinessDef l = c.businesses.at("laundromat");
  l.profitMean = units(-2000);  // a loss whatever the draw, within 6 deviations
  c.businesses.put("laundromat", l);
  c.reindex();
  GameState s = makeState(8, Money());
  PlayerState& p = s.players[0];
  p.businesses = {business(11, "laundromat", units(40000), units(500))};
  TurnContext context;

  Realty::runBusinesses(c, s, p, 8, context);

  const OwnedBusiness& b = p.businesses[0];
  EXPECT_TRUE(b.lastProfit.isNegative());
  EXPECT_LT(b.avgProfit, units(500));
  // Without luck the month loses 2,000 × 1.1 = 2,200, which pulls the average from 500 to 0.85 ×
  // 500 - 0.15 × 2,200 = 95. 36 months of that are 3,420, well below the floor of 30 % of 40,000.
  EXPECT_EQ(b.value, units(12000));
  EXPECT_EQ(p.journal[0].category, "businessLoss");
}

// A type that is not in the catalog is not skipped: the engine stops with a StateError, so a
// broken state cannot quietly lose rent or profit.
TEST(Realty, UnknownTypesAreImpossibleStates) {
  GameState s = makeState();
  PlayerState& p = s.players[0];
  p.properties = {owned(1, "castle", units(1000))};
  TurnContext context;
  EXPECT_THROW(Realty::collectRent(catalog(), s, p, 10, context), StateError);
  p.properties.clear();
  p.businesses = {business(1, "kiosk", units(1), units(1))};
  EXPECT_THROW(Realty::runBusinesses(catalog(), s, p, 10, context), StateError);
  // The auction has no bids, yet its type is still looked up when it closes.
  Listing auction = auctionListing(3, "castle", 10, units(1));
  s.world.listings = {auction};
  EXPECT_THROW(Realty::resolveAuctions(catalog(), s, 10, context), StateError);
}

}  // namespace
}  // namespace morvane
