/*
 * Builds, reads and writes the root record of a game and answers lookups on it. JSON goes both
 * ways through the record helpers, driven by GameState::fields(). Player lookups return references
 * into the state's own vector, so they last only until that vector reallocates or the state goes
 * away. levelOf settles which level applies, parsing a custom map on first need.
 */
#include "state/game_state.h"

#include <algorithm>
#include <utility>

#include "content/catalog.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

std::string_view nameOf(GameStatus value) {
  return enumName(kGameStatusNames, value);
}
GameStatus gameStatusFromName(std::string_view name) {
  return enumFromName<GameStatus>(kGameStatusNames, name);
}

const LevelDef& CustomLevel::level() const {
  // parsed_ is set only after fromJson returns, so a map that throws leaves it null and the next
  // call parses again.
  if (!parsed_)
    parsed_ = std::make_unique<const LevelDef>(LevelDef::fromJson(map_, kCustomLevelSource));
  return *parsed_;
}

// Month 1, status playing and nextId 1 come from the member defaults.
GameState::GameState(std::int64_t seed, std::string levelId, WorldState world,
                     std::vector<PlayerState> players, std::vector<std::string> unlocks,
                     std::shared_ptr<const CustomLevel> customLevel)
    : seed(seed),
      levelId(std::move(levelId)),
      unlocks(std::move(unlocks)),
      world(std::move(world)),
      players(std::move(players)),
      customLevel(std::move(customLevel)) {}

GameState GameState::fromJson(const Json& obj) {
  return readRecord<GameState>(obj);
}

Json GameState::toJson() const {
  return recordToJson(*this);
}

std::int64_t GameState::takeId() {
  const std::int64_t id = nextId;
  // A new game hands out 1 and keeps 2 for the next call.
  nextId = detail::wrapAdd(nextId, 1);
  return id;
}

bool GameState::isUnlocked(std::string_view feature) const {
  return std::find(unlocks.begin(), unlocks.end(), feature) != unlocks.end();
}

PlayerState& GameState::player() {
  if (players.empty()) throw StateError("The game has no player");
  return players.front();
}

const PlayerState& GameState::player() const {
  if (players.empty()) throw StateError("The game has no player");
  return players.front();
}

PlayerState& GameState::playerById(std::string_view id) {
  for (PlayerState& p : players) {
    if (p.id == id) return p;
  }
  throw StateError("Unknown player " + std::string(id));
}

const PlayerState& GameState::playerById(std::string_view id) const {
  for (const PlayerState& p : players) {
    if (p.id == id) return p;
  }
  throw StateError("Unknown player " + std::string(id));
}

const LevelDef& LevelOfState::levelOf(const Catalog& catalog, const GameState& state) {
  // A custom level wins, and levelId is then not looked up in the catalog.
  if (state.customLevel) return state.customLevel->level();
  return catalog.level(state.levelId);
}

}  // namespace morvane
