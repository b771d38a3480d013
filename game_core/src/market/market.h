#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "content/play_bounds.h"
#include "state/game_state.h"
#include "state/world_state.h"

namespace morvane {

// The financial world of a game: regimes, rates, inflation, share prices, the index, gold,
// ETFs, fund values and the monthly news. Stateless; every random draw comes from a stream
// named after its purpose and seeded with the month, and the order of draws is fixed by the
// sorted id lists of the catalog.
struct MarketEngine {
  static constexpr std::size_t kHistoryLength = PlayBounds::kHistoryLength;
  static constexpr std::int64_t kMinPrice = PlayBounds::kMinPrice;
  static constexpr double kMinNav = PlayBounds::kMinNav;

  // The world of a new game under the given start regime (StateError "No element" for an
  // unknown id).
  static WorldState initialWorld(const Catalog& catalog, std::string_view startRegimeId);

  // Prices gold and adds an entry for every ETF when they are missing; changes nothing else.
  static void ensureMarkets(const Catalog& catalog, WorldState& world);

  // Advances state.world by the month that is ending: regime, policy rate, inflation, shares,
  // index, gold, ETFs and funds, consuming the pending shocks of the month's news.
  static void step(const Catalog& catalog, GameState& state, std::int64_t month);

  // The gold and ETF part of step, given the index's total return of the month.
  static void stepGoldAndEtfs(const Catalog& catalog, GameState& state, std::int64_t month,
                              double indexTotalReturn);

  // Equally weighted index of price relatives, 1000 at the start prices (and with no
  // companies).
  static double indexLevelOf(const Catalog& catalog, const WorldState& world);

  // Each company's share of the index by its price relative; all 0 when the relatives sum
  // to exactly 0.
  static std::map<std::string, double, std::less<>> indexWeights(const Catalog& catalog,
                                                                 const WorldState& world);

  // Moves a security's current price at once by a log return, overwriting the last history
  // entry. An id the world does not hold is left alone.
  static void moveNow(WorldState& world, std::string_view securityId, double logReturn);

  // Appends to a history of reals, dropping the oldest once it held kHistoryLength entries.
  static void pushDouble(std::vector<double>& list, double value);

  // Opens the month that begins: draws the next regime, writes state.news (economy, up to two
  // companies, a sector, a tip) and moves prices at once, leaving follow-through shocks for
  // the month's step.
  static void publishNews(const Catalog& catalog, GameState& state, std::int64_t month);
};

// x rounded to four decimals, an exact half away from zero.
double round4(double x);

}  // namespace morvane
