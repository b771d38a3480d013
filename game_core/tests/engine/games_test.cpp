/*
 * Plays recorded JSON games through the engine and compares the end state with the values stored
 * beside the commands. replay() starts from the recorded level and seed and applies each command
 * to the state the one before it left. Every game runs twice, and both runs must encode to the
 * same save text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/fixture_catalog.h"
#include "engine/engine.h"
#include "save/save_codec.h"

namespace morvane {
namespace {

struct Replay {
  std::shared_ptr<const GameState> state;
  std::vector<Command> commands;
};

Replay replay(const GameEngine& engine, const Json& game) {
  Replay out{std::make_shared<const GameState>(
                 engine.newGame(readString(game, "level"), readInt(game, "seed"))),
             {}};
  for (const Json& c : game["commands"]) {
    const Command command = Command::fromJson(c);
    const CommandResult r = engine.apply(out.state, command);
    EXPECT_TRUE(r.accepted()) << command.toString();
    out.state = r.state;
    out.commands.push_back(command);
  }
  return out;
}

TEST(RecordedGames, EachGameEndsAsRecorded) {
  const GameEngine engine(fixtures::fixtureCatalog());
  const auto dir = std::filesystem::path(MORVANE_CORE_FIXTURES) / "games";
  int games = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++games;
    SCOPED_TRACE(entry.path().filename().string());
    const Json game = parseJson(fixtures::readFixtureFile(entry.path()));
    const Json& expect = game["expect"];
    const Replay first = replay(engine, game);
    const GameState& s = *first.state;
    EXPECT_EQ(nameOf(s.status), readString(expect, "status"));
    // A state without an end reason has to be recorded as an empty string.
    EXPECT_EQ(s.endReason.value_or(""), readString(expect, "endReason"));
    EXPECT_EQ(s.month, readInt(expect, "month"));
    EXPECT_EQ(s.stars, readInt(expect, "stars"));
    // The same level, seed and commands give the same save text.
    const std::string text = SaveCodec::encode(SaveGame{s, first.commands, std::nullopt});
    const Replay second = replay(engine, game);
    EXPECT_EQ(SaveCodec::encode(SaveGame{*second.state, second.commands, std::nullopt}), text);
  }
  // The loop above passes when it finds no recordings, so this lower bound catches an empty or
  // half-filled directory.
  EXPECT_GE(games, 3);
}

}  // namespace
}  // namespace morvane
