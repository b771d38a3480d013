#pragma once

#include <QDateTime>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_util.h"

namespace morvane {

struct GameState;

// The summary of one save slot, read by the slot list without opening the save itself.
struct SlotMeta {
  std::string slotId;
  std::string levelId;
  std::int64_t month = 0;
  std::int64_t netWorth = 0;  // hundredths of the currency unit
  std::string savedAt;        // ISO-8601 in UTC
  std::string status;         // "playing", "won" or "lost"
  // Listed from a slot folder in which neither the summary nor any save reads: only the slot
  // id is known, and the status is empty. Never written.
  bool damaged = false;

  // The six keys in the order above. Raises TypeError for a value that is not an object, a
  // missing key or one of the wrong kind, RangeError for a number no integer can hold; a
  // fractional number is cut toward zero.
  static SlotMeta fromJson(const Json& value);
  // The summary of `state` saved in `slotId` at `savedAt`.
  static SlotMeta of(std::string slotId, const GameState& state, std::string savedAt);
  Json toJson() const;
  // The compact text of meta.json.
  std::string toText() const;
  // The bytes of a meta.json, or none when they are not one (never raises).
  static std::optional<SlotMeta> read(std::string_view bytes);

  bool operator==(const SlotMeta&) const = default;
};

// A point in time that orders correctly whatever the number of fraction digits.
struct TimeKey {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  std::int32_t nanoseconds = 0;
  auto operator<=>(const TimeKey&) const = default;
};

// Reads "YYYY-MM-DDTHH:MM:SS", optional "." and fraction digits, then "Z" or an offset
// "+HH:MM"/"-HH:MM"; none for anything else, including impossible dates.
std::optional<TimeKey> parseIsoTime(std::string_view text);

// The text that save times and unlock times carry: UTC with milliseconds and a "Z".
std::string isoUtcText(const QDateTime& time);

// Newest first by savedAt. Summaries whose time cannot be read come last; equal times are
// ordered by slot id so that the list does not shuffle between readings.
void sortNewestFirst(std::vector<SlotMeta>& slots);

}  // namespace morvane
