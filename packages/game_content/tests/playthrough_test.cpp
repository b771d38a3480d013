#include <gtest/gtest.h>

#include "events/events.h"
#include "save/save_codec.h"
#include "support/playthrough.h"

namespace morvane::content {
namespace {

std::filesystem::path scriptDir() {
  return std::filesystem::path(MORVANE_PLAYTHROUGHS);
}

Script loadScript(const std::string& level) {
  return Script::fromJson(parseJson(readTextFile(scriptDir() / (level + ".json"))));
}

// Content that does not load leaves no level to play; the loading test reports why.
std::vector<std::string> shippedLevels() {
  std::vector<std::string> ids;
  try {
    for (const LevelDef& level : shippedCatalog()->levels) {
      if (!level.hidden) ids.push_back(level.id);
    }
  } catch (const std::exception&) {
  }
  return ids;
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
  ASSERT_TRUE(std::filesystem::exists(scriptDir() / (GetParam() + ".json")))
      << "no playthrough for " << GetParam();
  const Script script = loadScript(GetParam());
  ASSERT_EQ(script.level, GetParam());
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
INSTANTIATE_TEST_SUITE_P(Shipped, LevelPlaythrough, testing::ValuesIn(shippedLevels()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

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
    const PlayLog log = play(engine, loadScript(level), seedsFor(loadScript(level), *catalog)[0]);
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
