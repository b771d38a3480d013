#include <gtest/gtest.h>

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
