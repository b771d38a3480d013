/*
 * Checks the goal metrics, the comparison of a value with its target, and the star count, against
 * a fixture catalog and a game state filled in by hand. A test sets up the player and the world,
 * then reads a metric straight from the registry or goes through Goals, which puts the target in
 * the metric's units and compares the two. Amounts in the state are in minor units, a hundred to
 * the whole unit that money goals are written in. The test framework makes a new state for each
 * test, but the steps inside one test build on each other, so their order matters.
 */
#include "goals/goals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/fixture_catalog.h"
#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

struct GoalsTest : ::testing::Test {
  const Catalog& catalog = *fixtures::fixtureCatalog();
  GameState state;

  // player() takes the front of the list, so a player has to exist before a test body runs.
  GoalsTest() {
    state.players.emplace_back();
    state.world.regimeId = "expansion";
  }
  PlayerState& player() { return state.players.front(); }
  // An unknown key fails the test and yields NaN, which equals no expected value, instead of
  // dereferencing null.
  double metric(std::string_view key) {
    const MetricDef* def = Metrics::find(key);
    EXPECT_NE(def, nullptr) << key;
    return def ? def->value(state, catalog, player()) : std::nan("");
  }
  // The cost is per share in minor units, and the lot counts as bought in month 1.
  void holdShares(const std::string& id, std::int64_t shares, std::int64_t cost) {
    player().stockLots.push_back(StockLot{state.takeId(), id, shares, Money(cost), 1});
  }
  // Replaces the whole stock entry, so everything but the price goes back to its default.
  void price(const std::string& id, std::int64_t minor) {
    StockState s;
    s.price = Money(minor);
    state.world.stocks[id] = s;
  }
};

TEST_F(GoalsTest, RegistryFollowsTheVocabularyInOrder) {
  const auto& registry = Metrics::registry();
  // Has to stop the test on a mismatch, since the loop indexes both lists by the same position.
  ASSERT_EQ(registry.size(), kMetricKeys.size());
  for (std::size_t i = 0; i < registry.size(); ++i) {
    EXPECT_EQ(registry[i].key, kMetricKeys[i].key);
    EXPECT_EQ(registry[i].kind, kMetricKeys[i].kind);
  }
  EXPECT_EQ(Metrics::find("nope"), nullptr);
}

TEST_F(GoalsTest, PlainMetricsOfAnEmptyPlayer) {
  player().cash = Money(500);
  EXPECT_EQ(metric("cash"), 500.0);
  EXPECT_EQ(metric("card.balance"), 0.0);
  EXPECT_EQ(metric("sip.maxInstallments"), 0.0);
  EXPECT_EQ(metric("freedom.ratio"), 1.0);
  // With nothing to divide by, the result is still a finite number, so a goal on it can be
  // compared as usual.
  EXPECT_EQ(metric("emergencyFund.months"), 99.0);
  EXPECT_EQ(metric("economy.recession"), 0.0);
  state.world.regimeId = "recession";
  EXPECT_EQ(metric("economy.recession"), 1.0);
  state.month = 17;
  EXPECT_EQ(metric("month"), 17.0);
}

// The three arbor lots count as one company. Goldtrack adds nothing to that count and shows up as
// gold instead: 4 shares at 5000 make 20000. The best gain compares price with cost per share:
// (1250 - 1000) / 1000 is 25 percent.
TEST_F(GoalsTest, StockMetricsCountCompaniesAndTheirBestGain) {
  price("arbor", 1250);
  price("brightbank", 800);
  price("goldtrack", 5000);
  holdShares("arbor", 3, 1000);
  holdShares("arbor", 1, 1000);
  holdShares("arbor", 2, 1000);
  holdShares("goldtrack", 4, 4000);
  EXPECT_EQ(metric("stocks.distinct"), 1.0);
  EXPECT_DOUBLE_EQ(metric("stocks.bestGainPct"), 25.0);
  EXPECT_EQ(metric("gold.value"), 20000.0);
  EXPECT_EQ(metric("etfs.value"), 0.0);

  player().stockLots.clear();
  holdShares("brightbank", 10, 1000);  // held at a loss
  // The price of 800 against a cost of 1000 is a loss of 20 percent, but the best gain does not go
  // below zero.
  EXPECT_EQ(metric("stocks.bestGainPct"), 0.0);
}

// A loan id on a property is not enough to make it mortgaged: the loan must still be among the
// player's loans. Loan 7 is not, so the first property counts in full; the second counts 10000000
// - 6000000 = 4000000.
TEST_F(GoalsTest, PropertyEquityFollowsTheLoansStillHeld) {
  Property owned;
  owned.id = 1;
  owned.typeId = "studio";
  owned.value = Money(10000000);
  owned.loanId = 7;  // repaid and removed
  Property mortgaged = owned;
  mortgaged.id = 2;
  mortgaged.loanId = 8;
  player().properties = {owned, mortgaged};
  Loan loan;
  loan.id = 8;
  loan.outstanding = Money(6000000);
  player().loans = {loan};
  EXPECT_EQ(metric("properties.unmortgaged"), 1.0);
  EXPECT_EQ(metric("properties.equity"), 10000000.0 + 4000000.0);
}

// Equality is exact, with no tolerance, and a NaN on either side leaves a goal unmet. An operator
// that is not known throws instead of counting as unmet.
TEST_F(GoalsTest, CompareOperators) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* op;
    double value, target;
    bool met;
  };
  const Case cases[] = {
      {">=", 5, 5, true},          {">=", 4.99, 5, false}, {"<=", 5, 5, true},
      {"<=", 6, 5, false},         {">", 5, 5, false},     {">", 6, 5, true},
      {"<", 4, 5, true},           {"<", 5, 5, false},     {"==", 5, 5, true},
      {"==", 5, 5.0000001, false}, {">=", nan, 5, false},  {"<=", 5, nan, false},
      {"==", nan, nan, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Goals::compare(c.op, c.value, c.target), c.met) << c.op << " " << c.value;
  }
  EXPECT_EQ(errorOf<ArgumentError>([] { Goals::compare("=>", 1, 1); }), "Unknown operator =>");
}

TEST_F(GoalsTest, MoneyTargetsAreInWholeUnits) {
  EXPECT_EQ(Goals::targetOf(GoalDef{"netWorth", ">=", 5}), 500.0);
  EXPECT_EQ(Goals::targetOf(GoalDef{"emergencyFund.months", ">=", 6}), 6.0);
  // An unknown metric has no kind to scale by, so its target stays as written; it is evaluateOne
  // that refuses such a goal.
  EXPECT_EQ(Goals::targetOf(GoalDef{"unknown.metric", ">=", 6}), 6.0);

  player().cash = Money(500);
  const GoalStatus s = Goals::evaluateOne(state, catalog, GoalDef{"netWorth", ">=", 5});
  EXPECT_TRUE(s.met);
  EXPECT_EQ(s.kind, MetricKind::money);
  EXPECT_EQ(s.value, 500.0);
  EXPECT_EQ(s.target, 500.0);
  EXPECT_TRUE(Goals::evaluateOne(state, catalog, GoalDef{"emergencyFund.months", ">=", 6}).met);
  EXPECT_THROW(Goals::evaluateOne(state, catalog, GoalDef{"unknown.metric", ">=", 6}), StateError);
}

TEST_F(GoalsTest, AllMetNeedsGoals) {
  LevelDef level;
  // A level without goals is not met, although "all of none" would usually be true.
  EXPECT_FALSE(Goals::allMet(state, catalog, level));
  EXPECT_TRUE(Goals::evaluate(state, catalog, level).empty());
  player().cash = Money(1000);
  // The cash target of 10 becomes 1000 and is met exactly; the count of defaults is no amount, so
  // its target is not scaled.
  level.goals = {GoalDef{"cash", ">=", 10}, GoalDef{"defaults.count", "==", 0}};
  EXPECT_TRUE(Goals::allMet(state, catalog, level));
  player().defaults = 1;
  EXPECT_FALSE(Goals::allMet(state, catalog, level));
}

// A level starts at one star. On a speed level the second and third stars are earned separately,
// each by its own month limit and its own goals; on a full-length level they come from goals
// alone, and the third needs the second.
TEST_F(GoalsTest, StarsCountSpeedOrBonusGoals) {
  LevelDef speed;
  speed.twoStarMonths = 12;
  speed.threeStarMonths = 9;
  // Both limits are inclusive: month 9 still earns three stars and month 12 still earns two.
  for (auto [month, stars] : {std::pair{9, 3}, {10, 2}, {12, 2}, {13, 1}}) {
    state.month = month;
    EXPECT_EQ(Goals::starsFor(state, catalog, speed), stars) << month;
  }
  LevelDef onlyThree;
  onlyThree.threeStarMonths = 9;
  state.month = 9;
  // The third star's limit is met but there is none for the second, so the count is 1 + 1, not 3.
  EXPECT_EQ(Goals::starsFor(state, catalog, onlyThree), 2);
  EXPECT_EQ(Goals::starsFor(state, catalog, LevelDef{}), 1);

  // A speed level's star goals hold back the star they belong to, and only that one.
  player().cash = Money(1000);
  speed.threeStarGoals = {GoalDef{"liabilities.total", "<=", 0}};
  EXPECT_EQ(Goals::starsFor(state, catalog, speed), 3);
  Loan owed;
  owed.id = 1;
  owed.outstanding = Money(50000);
  player().loans = {owed};
  EXPECT_EQ(Goals::starsFor(state, catalog, speed), 2);
  // The target is 10000 in minor units against 1000 in cash, so the second star is now withheld as
  // well.
  speed.twoStarGoals = {GoalDef{"cash", ">=", 100}};
  EXPECT_EQ(Goals::starsFor(state, catalog, speed), 1);
  speed.threeStarGoals.clear();
  EXPECT_EQ(Goals::starsFor(state, catalog, speed), 2);  // the months' third star alone
  player().loans.clear();

  LevelDef story;
  story.fullLength = true;
  player().cash = Money(1000);
  const GoalDef met{"cash", ">=", 10};
  const GoalDef unmet{"cash", ">=", 1000};
  story.threeStarGoals = {met};
  EXPECT_EQ(Goals::starsFor(state, catalog, story), 1);  // no two-star goals
  story.twoStarGoals = {met};
  EXPECT_EQ(Goals::starsFor(state, catalog, story), 3);
  // One unmet goal in a list is enough to lose its star.
  story.threeStarGoals = {met, unmet};
  EXPECT_EQ(Goals::starsFor(state, catalog, story), 2);
  story.twoStarGoals = {unmet, met};
  EXPECT_EQ(Goals::starsFor(state, catalog, story), 1);
}

// A goal with held months counts only what the player has held that long, whatever the metric:
// a policy or deposit bought for the check, or shares bought back after a sale, do not meet it.
TEST_F(GoalsTest, HeldMonthsCountOnlyWhatWasHeldThatLong) {
  // Ages are counted from this month: the policies are 10 and 1 months old, the deposit 6, and the
  // share lots below 11 and 2.
  state.month = 12;
  InsurancePolicy early;
  early.id = 1;
  early.policyId = "health";
  early.startMonth = 2;
  InsurancePolicy late = early;
  late.id = 2;
  late.startMonth = 11;
  player().policies = {early, late};
  FixedDeposit fd;
  fd.id = 3;
  fd.principal = Money(100000);
  fd.startMonth = 6;
  player().fds = {fd};
  price("arbor", 1000);
  // Built directly because holdShares fixes the month of purchase. Both lots are valued at the
  // price of 1000, not at cost, giving 10000 and 5000.
  player().stockLots.push_back(StockLot{4, "arbor", 10, Money(1000), 1});
  player().stockLots.push_back(StockLot{5, "arbor", 5, Money(900), 10});
  player().cash = Money(7000);
  struct Case {
    GoalDef goal;
    double value;
  };
  const Case cases[] = {
      {{"insurance.count", ">=", 1, 0}, 2},
      {{"insurance.count", ">=", 1, 1}, 2},   // bought last month: held one month
      {{"insurance.count", ">=", 1, 2}, 1},   // too young now
      {{"insurance.count", ">=", 1, 10}, 1},  // held since month 2: exactly ten months
      {{"insurance.count", ">=", 1, 11}, 0},
      {{"deposits.value", ">=", 1000, 6}, 100000},
      {{"deposits.value", ">=", 1000, 7}, 0},
      {{"stocks.value", ">=", 100, 3}, 10000},  // the lot bought back in month 10 is left out
      {{"stocks.value", ">=", 100, 0}, 15000},
      {{"cash", ">=", 70, 12}, 7000},  // cash has no age: always counted
  };
  for (const Case& c : cases) {
    const GoalStatus s = Goals::evaluateOne(state, catalog, c.goal);
    EXPECT_EQ(s.value, c.value) << c.goal.metric << " held " << c.goal.heldMonths;
    // Works for the whole table because every goal in it uses ">="; a case with another operator
    // would need its own expectation.
    EXPECT_EQ(s.met, c.value >= s.target) << c.goal.metric << " held " << c.goal.heldMonths;
  }
  // The state itself is not touched.
  EXPECT_EQ(player().policies.size(), 2u);
  EXPECT_EQ(player().stockLots.size(), 2u);
}

}  // namespace
}  // namespace morvane
