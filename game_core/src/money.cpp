/*
 * Divides and scales 64-bit integers under a chosen rounding mode and turns decimals into the
 * scaled integers of Money and Rate. divRound and mulDiv truncate first, then compareTwice and
 * stepsAway decide from the remainder whether the quotient moves one away from zero.
 */
#include "money.h"

#include <limits>

#include "det_math.h"
#include "errors.h"

namespace morvane {
namespace {

constexpr std::int64_t kFastLimit = 3037000499;  // the largest integer whose square fits in 63 bits

// Negates as unsigned, because the smallest signed value has no positive counterpart.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

unsigned __int128 magnitude(__int128 v) {
  return v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
               : static_cast<unsigned __int128>(v);
}

// Whether an inexact quotient steps one away from zero. `twiceRemVsDivisor` is the sign
// of 2|r| − |d|.
bool stepsAway(Rounding mode, int twiceRemVsDivisor, bool negative, bool qOdd) {
  switch (mode) {
    case Rounding::halfEven:
      return twiceRemVsDivisor > 0 || (twiceRemVsDivisor == 0 && qOdd);
    case Rounding::halfAwayFromZero:
      return twiceRemVsDivisor >= 0;
    case Rounding::floor:
      return negative;
    case Rounding::ceil:
      return !negative;
    case Rounding::towardZero:
      return false;
  }
  return false;
}

// Expects rem below divisor, so the subtraction cannot wrap.
template <typename U>
int compareTwice(U rem, U divisor) {
  // 2·rem − divisor without forming 2·rem, which could overflow.
  if (rem > divisor - rem) return 1;
  if (rem == divisor - rem) return 0;
  return -1;
}

}  // namespace

namespace detail {

std::int64_t divRound(std::int64_t n, std::int64_t d, Rounding mode) {
  // The smallest int64 divided by -1 would overflow, so wrapNeg handles this divisor; nothing
  // needs rounding.
  if (d == -1) return wrapNeg(n);
  const std::int64_t q = n / d;
  const std::int64_t r = n - q * d;
  if (r == 0) return q;
  // Taken from the operands because q may be 0: -1 / 4 truncates to 0, yet floor must give -1.
  const bool negative = (n < 0) != (d < 0);
  const int cmp = compareTwice(magnitude(r), magnitude(d));
  if (!stepsAway(mode, cmp, negative, (q & 1) != 0)) return q;
  return negative ? q - 1 : q + 1;
}

}  // namespace detail

std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c, Rounding mode) {
  if (c == 0) throw ArgumentError("division by zero");
  if (a >= -kFastLimit && a <= kFastLimit && b >= -kFastLimit && b <= kFastLimit) {
    return detail::divRound(a * b, c, mode);
  }
  const __int128 product = static_cast<__int128>(a) * b;
  __int128 q = product / c;
  const __int128 r = product - q * c;
  if (r != 0) {
    const bool negative = (product < 0) != (c < 0);
    const int cmp = compareTwice(magnitude(r), magnitude(static_cast<__int128>(c)));
    if (stepsAway(mode, cmp, negative, (q & 1) != 0)) q += negative ? -1 : 1;
  }
  // A quotient beyond 64 bits clamps to the nearest bound instead of wrapping in the cast.
  if (q > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (q < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

Rate Rate::percent(double p) {
  // One percent is 10000 units, so 12.5 becomes 125000.
  return Rate(DetMath::roundToInt(p * 10000));
}

Money Money::fromDouble(double x) {
  return Money(DetMath::roundToInt(x * 100));
}

}  // namespace morvane
