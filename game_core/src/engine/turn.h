#pragma once

#include <cstdint>
#include <string_view>

#include "content/catalog.h"
#include "content/levels.h"
#include "engine/shared.h"
#include "state/game_state.h"

namespace morvane {

// The month pipeline: ending a month, opening the next, the month report, the goal check and
// the end of a game. Every operation changes the working state it is given in place.
struct Turn {
  // Runs `EndTurn`: closes the current month and, below the level's month limit, opens the
  // next one with its report and goal check; at the limit the level ends with a final report.
  // Expects a validated command (no pending decision, no negative cash).
  static void endTurn(const Catalog& catalog, GameState& state, const LevelDef& level);

  // Savings interest, interest on unpaid bills, card interest and the deposits' month.
  static void endOfMonthAccruals(const Catalog& catalog, GameState& state, PlayerState& player,
                                 TurnContext& context);

  // Opens `month` (already stored in the state) for the first player: the yearly review,
  // salary and bills, loans, card, deposits and plans, course, listings, credit score,
  // events, wellbeing and burnout. Payments may leave the cash below 0.
  static void beginMonth(const Catalog& catalog, GameState& state, const LevelDef& level,
                         std::int64_t month, TurnContext& context);

  // Writes the month report from the first player's journal and the context; a report that
  // is not final also extends the net-worth history.
  static void finishMonth(const Catalog& catalog, GameState& state, const TurnContext& context,
                          bool final = false);

  // Wins the level when every goal is met, unless the game is over, the level is decided by
  // its month limit alone, a decision is pending or some player's cash is below 0.
  static void checkGoals(const Catalog& catalog, GameState& state, const LevelDef& level);

  // Ends a game that is still playing, with its stars for a win; a second call does nothing.
  // Reasons: "goals", "monthLimit", "bankrupt".
  static void end(const Catalog& catalog, GameState& state, GameStatus status,
                  std::string_view reason);
};

}  // namespace morvane
