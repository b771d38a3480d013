#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/catalog.h"
#include "engine/shared.h"
#include "state/game_state.h"

namespace morvane {

// Shares at the end of a month: board seats and their pay, quarterly dividends, and the note
// of every seat that the month took away.
struct Board {
  // Each player's seats when the month began, by player id.
  using SeatsSnapshot = std::map<std::string, std::vector<BoardSeat>, std::less<>>;

  static SeatsSnapshot snapshotSeats(const GameState& state);

  // Drops the seats whose stake the holding no longer meets, then pays each remaining seat a
  // month of its fee, or the company's monthly profit to an owner.
  static void payBoard(const Catalog& catalog, GameState& state, PlayerState& player);

  // One quarter's dividends on every company held, doubled (by the economy's factor) for a
  // chair; an owner takes the monthly profit instead.
  static void payDividends(const Catalog& catalog, GameState& state, PlayerState& player);

  // Notes "boardSeatLost:<stock id>:<role>" for every seat of the snapshot that is gone.
  static void noteLostSeats(const GameState& state, const SeatsSnapshot& snapshot,
                            TurnContext& context);
};

}  // namespace morvane
