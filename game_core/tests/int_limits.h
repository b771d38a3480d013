#pragma once

#include <cstdint>
#include <limits>

namespace morvane::testing_support {

// The ends of the 64-bit range, where amounts and counts overflow.
inline constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

}  // namespace morvane::testing_support
