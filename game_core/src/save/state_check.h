#pragma once

#include <cstdint>

#include "content/catalog.h"
#include "content/play_bounds.h"
#include "market/market.h"
#include "state/game_state.h"
#include "state/record_fields.h"

namespace morvane {

// Whether a state read from a save is one the engine can play: every record a rule looks up
// is there, no id repeats, and every counter, month and real lies where a month's arithmetic
// stays defined and finite, so that no month runs away, fails or produces a state that cannot
// be saved. The bounds hold for every state that play makes, so a game's own saves load. A fault
// is a FormatError "Save cannot be played: ..." naming it, which makes the app's loader try
// the next backup.
struct StateCheck {
  // Months of a bond's term, of a deposit's tenure and of other spans that rules walk one
  // month at a time.
  static constexpr std::int64_t kMaxTermMonths = record_fields::kMaxTermMonths;
  // Month numbers (the game's, and the months records were made or end in).
  static constexpr std::int64_t kMaxMonth = record_fields::kMaxMonth;
  // Counters: instalments, missed payments, months left, defaults, credit score, wellbeing.
  static constexpr std::int64_t kMaxCount = record_fields::kMaxCount;
  // Fund units of a lot and the id counter, far below the 64-bit limit.
  static constexpr std::int64_t kMaxUnits = record_fields::kMaxUnits;
  // Shares of a lot: what any amount buys at a hundredth a share. Not what the lot is worth,
  // which play stops at kMaxMoney wherever it is summed.
  static constexpr std::int64_t kMaxLotShares = record_fields::kMaxLotShares;
  // Amounts of money in hundredths, either sign: where play stops them.
  static constexpr std::int64_t kMaxMoney = PlayBounds::kMaxMoney;
  // How far, as a log return, the news of the month that begins may have moved a company's
  // price since the market set the index level from it (at most 0.06 for the company's own
  // item and 0.025 for its sector's).
  static constexpr double kNewsMove = 0.1;
  // The lowest and highest index levels content can reach.
  static constexpr double kMinIndexLevel = WorldState::kMinIndexLevel;
  static constexpr double kMaxIndexLevel = WorldState::kMaxIndexLevel;

  // What needs no content: the player "p1", ids, numbers, and the references within the state
  // that rules follow (fund lots and plans name funds the world prices); a custom game's level
  // map must read as a level.
  static void playable(const GameState& state);
  // Every amount of money within kMaxMoney, either sign; part of playable.
  static void amounts(const GameState& state);
  // What needs the content too: the level (or a custom level that passes the catalog's checks
  // of its levels), the regimes, property types, businesses, course and events the state
  // names, the earnings of the companies on the market, and an index level that its
  // companies' prices give.
  static void playableWith(const GameState& state, const Catalog& catalog);
  // Brings a state saved under other content to this one where only the content's numbers
  // moved: an index level that no longer agrees with its prices (the companies' start prices
  // changed) is set again from the prices, its history scaled alike and held within the levels
  // a save may hold. A level the prices give outside them is left for playableWith to refuse.
  // Whether anything changed. Before playableWith.
  static bool adoptContent(GameState& state, const Catalog& catalog);
};

}  // namespace morvane
