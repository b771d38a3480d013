#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "events/events.h"
#include "save/save_codec.h"
#include "support/playthrough.h"

namespace morvane::content {
namespace {

Script lessonScript(const std::string& level) {
  return loadScript(lessonScriptPath(level));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines)
    out += "\n  " + l;
  return out;
}

class LevelPlaythrough : public testing::TestWithParam<std::string> {};

// The level's script wins with at least its stars, on every seed it is played with, without a
// refused command.
TEST_P(LevelPlaythrough, ScriptWins) {
  ASSERT_TRUE(std::filesystem::exists(lessonScriptPath(GetParam())))
      << "no playthrough for " << GetParam();
  const Script script = lessonScript(GetParam());
  ASSERT_EQ(script.level, GetParam());
  ASSERT_FALSE(script.isHabit()) << "the lesson script carries a habit";
  const GameEngine engine(shippedCatalog());
  for (std::int64_t seed : seedsFor(script, *shippedCatalog())) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PlayLog log = play(engine, script, seed);
    EXPECT_TRUE(log.problems.empty()) << joined(log.problems);
    EXPECT_EQ(log.state->status, GameStatus::won) << "ended at month " << log.state->month << " ("
                                                  << log.state->endReason.value_or("-") << ")";
    EXPECT_GE(log.state->stars, script.minStars);
  }
}

// Only ending months never earns three stars; beyond the first chapter it does not even win.
TEST_P(LevelPlaythrough, IdlingFallsShort) {
  const Catalog& catalog = *shippedCatalog();
  const LevelDef& level = catalog.level(GetParam());
  const GameEngine engine(shippedCatalog());
  const Script idle = Script::idle(GetParam());
  for (std::int64_t seed : seedsFor(idle, catalog)) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PlayLog log = play(engine, idle, seed);
    EXPECT_LT(log.state->stars, 3);
    if (level.chapter != "first_steps" && level.chapter != "free") {
      EXPECT_NE(log.state->status, GameStatus::won) << "won at month " << log.state->month;
    }
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelPlaythrough);
INSTANTIATE_TEST_SUITE_P(Shipped, LevelPlaythrough, testing::ValuesIn(visibleLevelIds()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// A level teaches against a habit only when some script plays that habit.
TEST(Playthroughs, EveryLevelHasAHabitScript) {
  std::vector<std::string> missing;
  for (const std::string& level : visibleLevelIds()) {
    if (habitScriptPaths(level).empty()) missing.push_back(level);
  }
  EXPECT_TRUE(missing.empty()) << "no <level>.habit_<name>.json for:" << joined(missing);
}

// A stray or misspelt file would otherwise be silently skipped.
TEST(Playthroughs, EveryScriptFileBelongsToAVisibleLevel) {
  const std::vector<std::string> levels = visibleLevelIds();
  for (const auto& entry : std::filesystem::directory_iterator(playthroughDir())) {
    SCOPED_TRACE(entry.path().filename().string());
    const auto name = parseScriptFileName(entry.path());
    ASSERT_TRUE(name.has_value()) << "neither <level>.json nor <level>.habit_<name>.json";
    EXPECT_NE(std::find(levels.begin(), levels.end(), name->level), levels.end())
        << "no visible level " << name->level;
  }
}

TEST(Playthroughs, ScriptFileNamesSplitIntoLevelAndHabit) {
  struct Case {
    const char* file;
    std::optional<ScriptFileName> expected;
  };
  const Case cases[] = {
      {"first_loan.json", ScriptFileName{"first_loan", ""}},
      {"first_loan.habit_churn.json", ScriptFileName{"first_loan", "churn"}},
      {"first_loan.habit_.json", std::nullopt},
      {".habit_churn.json", std::nullopt},
      {"first_loan.habit_a.b.json", std::nullopt},
      {"first_loan.other.json", std::nullopt},
      {"first_loan.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto got = parseScriptFileName(c.file);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->level, c.expected->level);
      EXPECT_EQ(got->habit, c.expected->habit);
    }
  }
}

std::vector<std::string> habitScriptFiles() {
  std::vector<std::string> files;
  for (const std::string& level : visibleLevelIds()) {
    for (const auto& path : habitScriptPaths(level))
      files.push_back(path.filename().string());
  }
  return files;
}

class HabitPlaythrough : public testing::TestWithParam<std::string> {};

// The habit a level warns against never earns three stars, stays within the stars its script
// allows, and does not win at all where the lesson is the level's whole point; its commands
// are ones the game accepts, so the habit is really played.
TEST_P(HabitPlaythrough, FallsShort) {
  const auto path = playthroughDir() / GetParam();
  const auto name = parseScriptFileName(path);
  ASSERT_TRUE(name.has_value());
  const Script script = loadScript(path);
  ASSERT_EQ(script.level, name->level);
  ASSERT_TRUE(script.isHabit()) << "a habit script says what the player does wrong";
  ASSERT_TRUE(script.maxStars.has_value()) << "a habit script sets maxStars";
  ASSERT_GE(*script.maxStars, 0);
  ASSERT_LT(*script.maxStars, 3);
  const GameEngine engine(shippedCatalog());
  const std::vector<std::int64_t> seeds = seedsFor(script, *shippedCatalog());
  EXPECT_GE(seeds.size(), 3u) << "a habit is tried on several seeds";
  for (std::int64_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PlayLog log = play(engine, script, seed);
    EXPECT_TRUE(log.problems.empty()) << joined(log.problems);
    EXPECT_LE(log.state->stars, *script.maxStars) << "ended at month " << log.state->month;
    if (script.loses) {
      EXPECT_NE(log.state->status, GameStatus::won) << "won at month " << log.state->month;
    }
  }
}

std::string testNameOf(const std::string& file) {
  std::string name = std::filesystem::path(file).stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HabitPlaythrough);
INSTANTIATE_TEST_SUITE_P(Shipped, HabitPlaythrough, testing::ValuesIn(habitScriptFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return testNameOf(info.param);
                         });

// A new player on the first level who saves more than the lesson asks, beside its recurring
// deposit, still wins with three stars: an extra fixed deposit or a second recurring deposit
// is sensible saving, not a way round the lesson.
TEST(FirstLevel, ExtraSavingBesideTheRecurringDepositStillWins) {
  const GameEngine engine(shippedCatalog());
  const Json rd = parseJson(R"({"type": "openRd", "installment": 50000, "tenure": 12})");
  const Json secondRd = parseJson(R"({"type": "openRd", "installment": 10000, "tenure": 6})");
  const Json fd = parseJson(R"({"type": "openFd", "amount": 50000, "tenure": 6})");
  const struct {
    const char* what;
    std::vector<Json> month2;
  } cases[] = {{"a fixed deposit", {fd}},
               {"a second recurring deposit", {secondRd}},
               {"both", {fd, secondRd}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script script = lessonScript("first_tarnel");
    script.steps = {ScriptStep{1, 1, {}, {rd}, {}}, ScriptStep{2, 2, {}, c.month2, {}}};
    const PlayLog log = play(engine, script, seedsFor(script, *shippedCatalog()).front());
    EXPECT_TRUE(log.problems.empty()) << joined(log.problems);
    EXPECT_EQ(log.state->status, GameStatus::won) << "ended at month " << log.state->month;
    EXPECT_EQ(log.state->stars, 3) << "ended at month " << log.state->month;
  }
}

}  // namespace
}  // namespace morvane::content

namespace morvane::content {
namespace {

// Every event, and every option of a choice, happens without error to players who own what
// events can touch (property with tenants, businesses, a card, loans, funds), and leaves a
// state that saves and loads unchanged.
TEST(ShippedEvents, EveryEventAndOptionAppliesToRichStates) {
  const auto catalog = shippedCatalog();
  const GameEngine engine(catalog);
  for (const char* level :
       {"the_landlord", "open_for_business", "plastic", "financial_freedom", "sandbox"}) {
    const PlayLog log =
        play(engine, lessonScript(level), seedsFor(lessonScript(level), *catalog)[0]);
    const LevelDef& def = catalog->level(level);
    for (const EventDef& event : catalog->events) {
      SCOPED_TRACE(std::string(level) + " " + event.id);
      GameState state = log.state->clone();
      std::optional<PendingDecision> decision;
      ASSERT_NO_THROW(decision = EventEngine::trigger(*catalog, state, def, event, state.month));
      std::vector<GameState> outcomes;
      if (!decision) {
        outcomes.push_back(std::move(state));
      } else {
        for (const DecisionOption& option : decision->options) {
          GameState chosen = state.clone();
          ASSERT_NO_THROW(
              EventEngine::resolve(*catalog, chosen, def, chosen.decisions.back(), option.id))
              << option.id;
          EXPECT_EQ(chosen.decisions.size(), state.decisions.size() - 1) << option.id;
          outcomes.push_back(std::move(chosen));
        }
      }
      for (const GameState& outcome : outcomes) {
        const std::string text = SaveCodec::encode(SaveGame{outcome, {}, {}});
        EXPECT_EQ(SaveCodec::encode(SaveCodec::decode(text, *catalog)), text);
      }
    }
  }
}

}  // namespace
}  // namespace morvane::content
