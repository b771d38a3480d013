#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "support/battery.h"

namespace morvane::content {
namespace {

class Battery : public testing::TestWithParam<std::string> {};

// On the battery's seeds, no cheap degenerate strategy reaches three stars on more than a
// quarter of them unless the lesson script says it practises the lesson; where the script
// asks, the others do not win on half of them either; the lesson wins with its stars on each,
// and no strategy, declared gap or not, earns three stars more often than the lesson.
TEST_P(Battery, NoDegenerateStrategyBeatsTheLevel) {
  const GameEngine engine(shippedCatalog());
  const BatteryReport report = runBattery(engine, GetParam());
  EXPECT_GE(report.results.size(), 3u);
  EXPECT_EQ(report.seeds.size(), kBatterySeeds.size());
  EXPECT_TRUE(report.passes()) << batteryTable(report) << batterySummary(report);
}

// On the first level a player who saves in a recurring deposit every month, opening it again
// when it matures, never loses, and a larger installment never costs a star: from half the
// lesson's installment (the tutorial's suggestion, which earns three stars on every term) up to
// all that the pay leaves each month, on each term, also one that matures before the level ends.
// A short term just under the deposits goal earns fewer stars, not a loss.
TEST(FirstLevel, SavingMoreNeverCostsTheWinOrAStar) {
  const std::string level = "first_tarnel";
  const auto catalog = shippedCatalog();
  const GameEngine engine(catalog);
  const Script lesson = loadScript(lessonScriptPath(level));
  ASSERT_FALSE(lesson.steps.empty());
  ASSERT_FALSE(lesson.steps.front().mustDo.empty());
  const Json& opened = lesson.steps.front().mustDo.front();
  ASSERT_EQ(opened.at("type"), "openRd");
  const std::int64_t suggested = opened.at("installment").get<std::int64_t>();
  const Player lessonPlayer = playerOf(lesson);
  for (const TenureSpread& term : catalog->economy.rdTenures) {
    for (const std::int64_t seed : kBatterySeeds) {
      // What the pay leaves each month: a larger installment is missed and the deposit closed.
      Player idle;
      idle.maxMonths = 1;
      const PlayLog firstMonth = playAs(engine, level, idle, seed);
      ASSERT_NE(firstMonth.state->lastReport(), nullptr);
      const std::int64_t most =
          (firstMonth.state->lastReport()->cashEnd - firstMonth.state->lastReport()->cashStart)
              .value();
      ASSERT_GT(most, suggested);
      std::int64_t previous = 1;
      for (std::int64_t installment = suggested / 2; installment <= most; installment += 10000) {
        SCOPED_TRACE(std::to_string(installment / 100) + " a month for " +
                     std::to_string(term.months) + " months, seed " + std::to_string(seed));
        Player saver;
        saver.choose = lessonPlayer.choose;
        saver.move = [installment, months = term.months](Turn& turn) {
          if (turn.player().rds.empty())
            turn.trySend(Command("p1", OpenRd{Money(installment), months}));
        };
        const PlayLog log = playAs(engine, level, saver, seed);
        ASSERT_FALSE(log.commands.empty()) << "the bank refused the deposit";
        EXPECT_EQ(log.state->status, GameStatus::won) << "at month " << log.state->month;
        if (installment >= suggested) {
          EXPECT_EQ(log.state->stars, 3);
        }
        EXPECT_GE(log.state->stars, previous);
        previous = log.state->stars;
      }
    }
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Battery);
INSTANTIATE_TEST_SUITE_P(Shipped, Battery, testing::ValuesIn(visibleLevelIds()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// Every name a lesson script gives as practised belongs to a strategy of the battery that the
// level can play, so a misspelt name does not silently exempt nothing.
TEST(Battery, PractisedNamesNameStrategiesOfTheLevel) {
  const auto catalog = shippedCatalog();
  for (const std::string& id : visibleLevelIds()) {
    SCOPED_TRACE(id);
    const Script lesson = loadScript(lessonScriptPath(id));
    const std::vector<Strategy> strategies = strategiesFor(*catalog, catalog->level(id), lesson);
    std::vector<std::string> names = lesson.battery.practised;
    for (const BatteryGap& gap : lesson.battery.gaps) {
      names.insert(names.end(), gap.strategies.begin(), gap.strategies.end());
      EXPECT_FALSE(gap.why.empty()) << "a gap says why the goals cannot close it";
    }
    for (const std::string& name : names) {
      BatteryAllowance one{{name}, false, {}};
      EXPECT_TRUE(std::any_of(strategies.begin(), strategies.end(), [&](const Strategy& s) {
        return one.practises(s.name);
      })) << name;
    }
  }
}

TEST(Battery, PractisedNamesMatchWholeNamesOrPrefixes) {
  const BatteryAllowance allowance{
      {"deposits.60", "allIn.etf.*"}, false, {{{"allIn.bond.*"}, "why"}, {{"plan.token"}, "how"}}};
  EXPECT_TRUE(allowance.practises("deposits.60"));
  EXPECT_FALSE(allowance.practises("deposits.6"));
  EXPECT_TRUE(allowance.practises("allIn.etf.t20_etf"));
  EXPECT_FALSE(allowance.practises("allIn.stock.t20_etf"));
  EXPECT_EQ(allowance.gapFor("allIn.bond.gov_2y"), "why");
  EXPECT_EQ(allowance.gapFor("plan.token"), "how");
  EXPECT_EQ(allowance.gapFor("plan.largest"), "");
}

// The allowance counts seeds: three stars on more than a quarter of them (or, where the others
// must lose, a win on half or more) is too much; a practised strategy may do anything; a
// declared gap must still be one; a habit is held to its own word on losing.
TEST(Battery, AllowanceCountsSeeds) {
  const auto result = [](std::vector<std::int64_t> stars, bool practised, std::string gap = "",
                         std::optional<bool> habitLoses = std::nullopt) {
    StrategyResult r;
    r.strategy = "s";
    r.practised = practised;
    r.gap = std::move(gap);
    r.mustLose = habitLoses;
    for (std::int64_t s : stars) {
      r.outcomes.push_back(StrategyOutcome{1, s > 0 ? GameStatus::won : GameStatus::lost, s, 9});
    }
    return r;
  };
  EXPECT_FALSE(result({3, 3, 2, 1, 0, 0, 0, 0}, false).overAllowance(false));
  EXPECT_TRUE(result({3, 3, 3, 1, 0, 0, 0, 0}, false).overAllowance(false));
  EXPECT_TRUE(result({3, 3, 1, 1}, false).overAllowance(false));
  EXPECT_FALSE(result({3, 1, 1, 1}, false).overAllowance(false));
  EXPECT_FALSE(result({3, 3, 3, 3}, true).overAllowance(true));
  EXPECT_FALSE(result({2, 1, 0, 0}, false).overAllowance(false));
  EXPECT_FALSE(result({2, 0, 0, 0}, false).overAllowance(true));
  EXPECT_TRUE(result({2, 1, 1, 0}, false).overAllowance(true));
  // A habit that may win is not held to a level where the others must lose, and the other way.
  EXPECT_FALSE(result({2, 2, 1, 1}, false, "", false).overAllowance(true));
  EXPECT_TRUE(result({2, 2, 0, 0}, false, "", true).overAllowance(false));
  // A declared gap passes while the strategy beats the level and fails once it no longer does.
  EXPECT_FALSE(result({3, 3, 3, 1}, false, "no metric").overAllowance(false));
  EXPECT_TRUE(result({3, 1, 1, 1}, false, "no metric").overAllowance(false));
  // The lesson answering a decision otherwise must still win on three quarters of the seeds,
  // with any stars, where the others must lose or not.
  for (const bool mustLose : {false, true}) {
    StrategyResult variant = result({1, 1, 3, 2, 1, 1, 0, 0}, true);
    variant.lessonVariant = true;
    EXPECT_FALSE(variant.overAllowance(mustLose));
    variant.outcomes[5] = StrategyOutcome{1, GameStatus::lost, 0, 9};
    EXPECT_TRUE(variant.overAllowance(mustLose));
  }
}

// The lesson sets the bar: a strategy, gap or not, with more three-star seeds beats it, a seed
// where the lesson misses its stars fails the level, and so does a lesson that earns three stars
// on fewer than three quarters of the seeds.
TEST(Battery, TheLessonMustMatchEveryTrick) {
  const auto result = [](std::string name, std::vector<std::int64_t> stars) {
    StrategyResult r;
    r.strategy = std::move(name);
    for (std::size_t i = 0; i < stars.size(); ++i) {
      r.outcomes.push_back(StrategyOutcome{static_cast<std::int64_t>(i),
                                           stars[i] > 0 ? GameStatus::won : GameStatus::lost,
                                           stars[i], 9});
    }
    return r;
  };
  BatteryReport report;
  report.seeds = {0, 1, 2, 3};
  report.lessonMinStars = 2;
  report.lesson = result("lesson", {3, 3, 3, 2});
  report.lesson.lesson = true;
  report.results.push_back(result("even", {3, 0, 3, 3}));
  report.results.back().gap = "no metric";
  EXPECT_TRUE(report.passes());
  report.results.push_back(result("better", {3, 3, 3, 3}));
  report.results.back().gap = "no metric";
  ASSERT_EQ(report.betterThanTheLesson().size(), 1u);
  EXPECT_EQ(report.betterThanTheLesson()[0]->strategy, "better");
  EXPECT_FALSE(report.passes());
  report.results.pop_back();
  report.lesson.outcomes[3] = StrategyOutcome{3, GameStatus::won, 1, 9};
  EXPECT_EQ(report.lessonShortfalls(), std::vector<std::int64_t>{3});
  EXPECT_FALSE(report.passes());
  report.lesson.outcomes[3] = StrategyOutcome{3, GameStatus::won, 2, 9};
  ASSERT_TRUE(report.passes());
  report.lesson.outcomes[2] = StrategyOutcome{2, GameStatus::won, 2, 9};
  report.results.clear();
  EXPECT_TRUE(report.lessonThreeStarsRare());
  EXPECT_FALSE(report.passes());
  EXPECT_NE(batterySummary(report).find("three stars on too few seeds"), std::string::npos);
}

}  // namespace
}  // namespace morvane::content
