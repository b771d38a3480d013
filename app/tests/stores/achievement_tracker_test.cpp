/*
 * Plays short games on the session's own engine and hands each resulting state to the tracker's
 * afterStep, then compares what came out in three places: the saved progress, the toast queue and
 * the ids received by the recording platform. A call with a state alone stands for a new game; a
 * call with the earlier state and the command stands for a step within one.
 */
#include "stores/achievement_tracker.h"

#include <gtest/gtest.h>

#include <set>

#include "state/progress_notifier.h"
#include "state/session_fixture.h"
#include "stores/achievement_toasts.h"
#include "stores/recording_platform.h"

namespace morvane {
namespace {

using testing_support::RecordingPlatform;
using testing_support::SessionWorld;

constexpr const char* kLevel = "first_tarnel";

// Keeps the stored order, so a comparison with a list also checks the order in which achievements
// were recorded.
std::vector<std::string> keysOf(const Progress& progress) {
  std::vector<std::string> ids;
  for (const auto& [id, time] : progress.achievements)
    ids.push_back(id);
  return ids;
}

// A context whose progress already holds `unlocked`, with a recording store behind it.
struct Tracked {
  explicit Tracked(const std::vector<std::string>& unlocked = {})
      : world(progressOf(unlocked), platform) {}

  // Static because the constructor calls it before any member exists, and one test uses it without
  // building a Tracked.
  static Progress progressOf(const std::vector<std::string>& unlocked) {
    Progress progress;
    for (const std::string& id : unlocked)
      progress.achievements.emplace_back(id, "2024-01-01T00:00:00.000Z");
    return progress;
  }
  AchievementTracker& tracker() { return world.context->achievementTracker(); }
  const Progress& progress() { return world.context->progress().value(); }
  const std::vector<std::string>& toasts() { return world.context->achievementToasts().queue(); }

  // Must stay declared before world: members are initialised in declaration order, and the
  // constructor passes platform on to world.
  std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
  SessionWorld world;
};

TEST(AchievementTracker, CountsAGameForANewGameAndAMonthOnlyWhenTheMonthMoves) {
  Tracked t;
  const GameEngine& engine = t.world.context->engine();
  auto start = std::make_shared<const GameState>(engine.newGame(kLevel, 7));
  t.tracker().afterStep(*start);
  EXPECT_EQ(t.progress().gamesStarted, 1);
  EXPECT_EQ(t.progress().monthsPlayed, 0);

  // Changes the state without ending the month, so neither counter may move: games stay at 1 and
  // months at 0.
  const Command expense("p1", SetExpense{"fun", Money::units(100)});
  auto same = engine.apply(start, expense).state;
  t.tracker().afterStep(*same, start.get(), &expense);
  EXPECT_EQ(t.progress().gamesStarted, 1);
  EXPECT_EQ(t.progress().monthsPlayed, 0);

  const Command endTurn("p1", EndTurn{});
  auto next = engine.apply(same, endTurn).state;
  t.tracker().afterStep(*next, same.get(), &endTurn);
  EXPECT_EQ(t.progress().monthsPlayed, 1);
  EXPECT_EQ(t.progress().gamesStarted, 1);
  // Ending the first month earns its achievement: recorded, announced and mirrored.
  EXPECT_EQ(keysOf(t.progress()), (std::vector<std::string>{"first_payday"}));
  EXPECT_EQ(t.toasts(), (std::vector<std::string>{"first_payday"}));
  EXPECT_EQ(t.platform->unlocked, (std::vector<std::string>{"first_payday"}));
}

TEST(AchievementTracker, TheCareerPassSeesTheStepsIdsSoTheLastOneFollowsThem) {
  // Left to earn: one for this step, one for the career (the level's star is already won),
  // and the one for having every other.
  const Catalog& catalog = *testing_support::shippedCatalog();
  // Everything else in the catalog is unlocked beforehand, so "completionist" can be earned in
  // this very step only if the other two are counted first.
  const std::set<std::string> left{"first_rd", "welcome_to_tarnel", "completionist"};
  std::vector<std::string> unlocked;
  for (const AchievementDef& def : catalog.achievements)
    if (!left.contains(def.id)) unlocked.push_back(def.id);
  Progress progress = Tracked::progressOf(unlocked);
  // The star is put in by hand, so the career condition already holds before the step is played.
  progress.stars.emplace_back(kLevel, 1);
  auto platform = std::make_shared<RecordingPlatform>();
  SessionWorld world(progress, platform);
  const GameEngine& engine = world.context->engine();
  auto start = std::make_shared<const GameState>(engine.newGame(kLevel, 7));
  const Command openRd("p1", OpenRd{Money::units(400), 12});
  auto after = engine.apply(start, openRd).state;

  world.context->achievementTracker().afterStep(*after, start.get(), &openRd);
  // The order is part of the check: the step's own achievement, then the career one, then the one
  // that depends on both.
  const std::vector<std::string> earned{"first_rd", "welcome_to_tarnel", "completionist"};
  EXPECT_EQ(world.context->achievementToasts().queue(), earned);
  EXPECT_EQ(platform->unlocked, earned);
  const std::vector<std::string> keys = keysOf(world.context->progress().value());
  // The preset ids plus the three new ones add up to the whole catalog, so an id recorded twice
  // would show here.
  ASSERT_EQ(keys.size(), catalog.achievements.size());
  EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()), earned);
}

TEST(AchievementTracker, AnAchievementAlreadyUnlockedIsNeitherAnnouncedNorSentAgain) {
  Tracked t({"first_payday"});
  // A copy taken before the step, so that the last check can tell whether the stored time was
  // replaced by a newer one.
  const std::string firstTime = t.progress().achievements.front().second;
  const GameEngine& engine = t.world.context->engine();
  auto start = std::make_shared<const GameState>(engine.newGame(kLevel, 7));
  const Command endTurn("p1", EndTurn{});
  auto next = engine.apply(start, endTurn).state;
  t.tracker().afterStep(*next, start.get(), &endTurn);
  EXPECT_TRUE(t.toasts().empty());
  EXPECT_TRUE(t.platform->unlocked.empty());
  EXPECT_EQ(t.progress().achievements.front(),
            std::make_pair(std::string("first_payday"), firstTime));
}

TEST(AchievementTracker, StarsAlreadyRecordedEarnTheCareerAchievementOnTheNextStep) {
  Progress progress;
  progress.stars.emplace_back(kLevel, 2);
  auto platform = std::make_shared<RecordingPlatform>();
  SessionWorld world(progress, platform);
  // Another level than the one with the star, and no earlier state or command is passed on, so the
  // achievement has to come from the saved stars and not from the game being played.
  const GameState start = world.context->engine().newGame("rainy_day", 7);
  world.context->achievementTracker().afterStep(start);
  const std::vector<std::string>& toasts = world.context->achievementToasts().queue();
  // Looks for the one id instead of comparing the whole queue, so other toasts from the same step
  // do not matter.
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "welcome_to_tarnel"), toasts.end());
  EXPECT_EQ(world.context->progress().value().gamesStarted, 1);
}

}  // namespace
}  // namespace morvane
