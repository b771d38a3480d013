#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "state/game_state.h"

namespace morvane {

// The outcome of one command: the new state, or the very state given and why it was refused.
struct CommandResult {
  std::shared_ptr<const GameState> state;
  std::vector<Violation> violations;

  bool accepted() const { return violations.empty(); }
};

// The single entry point of the simulation: starts games and applies commands. It keeps no
// state between calls. The quote helpers that preview a choice are the groups' own pure
// functions (Trading, Lending, Realty, Shortfall, Valuation, Finance) over catalog().
class GameEngine {
 public:
  explicit GameEngine(std::shared_ptr<const Catalog> catalog);

  const Catalog& catalog() const { return *catalog_; }
  const std::shared_ptr<const Catalog>& catalogPtr() const { return catalog_; }

  // A new game of a catalog level; a level that fixes a seed ignores the one given.
  GameState newGame(std::string_view levelId, std::int64_t seed) const;
  // A new game of a custom level map, kept in the state so that a reloaded game finds it. The
  // map must read as a level and pass the catalog's checks of its levels (Catalog::checkLevel
  // with the source "custom level"): FormatError otherwise.
  GameState newCustomGame(const Json& levelMap, std::int64_t seed) const;

  // Validates, copies, carries the command out on the copy and checks the goals. A refused
  // command returns the state it was given, unchanged and uncopied.
  CommandResult apply(const std::shared_ptr<const GameState>& state, const Command& command) const;
  std::vector<Violation> validate(const GameState& state, const Command& command) const;
  // Why the month cannot end now: "gameOver", or "decisionPending" and "negativeCash".
  std::vector<Violation> endTurnBlockers(const GameState& state) const;

 private:
  GameState setUp(const LevelDef& level, std::int64_t seed,
                  std::shared_ptr<const CustomLevel> custom) const;
  void carryOut(GameState& state, const LevelDef& level, const Command& command) const;

  std::shared_ptr<const Catalog> catalog_;
};

}  // namespace morvane
