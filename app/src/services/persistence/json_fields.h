#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "json_util.h"

namespace morvane {

// A JSON number as a whole number, a fraction cut toward zero. Unlike the core's readers,
// which clamp, a number that no 64-bit integer holds is refused: a file a player edited by
// hand must not turn 1e30 stars into a plausible count.
inline std::int64_t wholeNumber(const Json& value, std::string_view what) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw RangeError("Out of range: " + std::string(what));
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = std::trunc(value.get<double>());
    // 2^63 is exact in a double; the range is [-2^63, 2^63).
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d < -kLimit || d >= kLimit)
      throw RangeError("Out of range: " + std::string(what));
    return static_cast<std::int64_t>(d);
  }
  throw TypeError("Expected a number for " + std::string(what));
}

// A record read from a file's bytes with its fromJson, or none when the file does not hold one.
// Running out of memory is not a bad file, so it goes on.
template <typename Record>
std::optional<Record> readRecord(std::string_view bytes) {
  try {
    return Record::fromJson(parseJson(bytes));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

inline const std::string& textValue(const Json& value, std::string_view what) {
  if (!value.is_string()) throw TypeError("Expected a string for " + std::string(what));
  return value.get_ref<const std::string&>();
}

}  // namespace morvane
