#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "json_util.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// What one turn wants to tell the player beyond money. Made fresh for every month, filled by
// its steps, copied into the month report and dropped.
struct TurnContext {
  // Bare keys ("laidOff") or a key, ":" and one argument ("loanClosed:12").
  std::vector<std::string> notes;
  // Ids of the events fired this turn, in firing order.
  std::vector<std::string> events;

  void note(std::string_view key) { notes.emplace_back(key); }
  void note(std::string_view key, std::string_view argument) {
    std::string n(key);
    n += ':';
    n += argument;
    notes.push_back(std::move(n));
  }
  void note(std::string_view key, std::int64_t argument) { note(key, std::to_string(argument)); }
};

// A credit score within the economy's bounds.
std::int64_t clampScore(const Catalog& catalog, std::int64_t score);

// Books a realised gain (negative for a loss) for capital-gains tax: short-term while the
// holding is younger than the economy's long-term threshold.
void realize(const Catalog& catalog, const GameState& state, PlayerState& player, Money gain,
             std::int64_t purchaseMonth);

// Posts a fee: a "fee" journal entry whose ref names it, counted in the player's fees paid.
// A fee of 0 posts nothing.
void payFee(PlayerState& player, Money fee, std::string_view name);

// The record with that id, or null.
template <typename Record>
Record* findById(std::vector<Record>& records, std::int64_t id) {
  for (Record& r : records) {
    if (r.id == id) return &r;
  }
  return nullptr;
}
template <typename Record>
const Record* findById(const std::vector<Record>& records, std::int64_t id) {
  for (const Record& r : records) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

// Removes the record with that id, if there is one.
template <typename Record>
void eraseId(std::vector<Record>& records, std::int64_t id) {
  std::erase_if(records, [id](const Record& r) { return r.id == id; });
}

// shares × price, exact, stopped at the bound of money: a lot bought long ago may be worth
// more than any amount once its price reaches the market's cap, and its sale or its worth
// then adds the bound, never a wrapped product.
Money tradeValue(std::int64_t shares, Money price);

// An amount as a violation's parameter: its hundredths.
Json moneyParam(Money amount);

// The amount in hundredths as whole units, times a factor, rounded to whole units (halves
// away from zero), back in hundredths: how salaries, premiums and rents are rescaled.
Money scaleToWholeUnits(Money amount, double factor);

// Ref texts of journal entries.
inline std::string ref(std::string_view kind, std::int64_t id) {
  return std::string(kind) + ":" + std::to_string(id);
}
inline std::string ref(std::string_view kind, std::string_view id) {
  return std::string(kind) + ":" + std::string(id);
}

}  // namespace morvane
