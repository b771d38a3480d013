/*
 * Computes exp, ln and integer powers from basic double arithmetic, and turns doubles into 64-bit
 * integers without overflow. exp and ln both shrink the argument with powers of two, sum a short
 * fixed-length series on the small rest, and put the powers of two back. The order of operations
 * is part of the result: regrouping a sum can change its last bits.
 */
#include "det_math.h"

#include <cmath>
#include <limits>

#include "errors.h"

namespace morvane {
namespace {

// Exactly 2^63. The largest 64-bit integer, one less, has no double of its own, so the upper test
// must use >= while the lower bound is itself valid and uses <.
constexpr double kTwo63 = 9223372036854775808.0;

std::int64_t clampToInt64(double integral) {
  if (integral >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (integral < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(integral);
}

void requireFinite(double x) {
  if (!std::isfinite(x)) throw ArgumentError("Cannot convert a non-finite real to an integer");
}

// The shift is defined for 0 to 63 only; scaleByPowerOfTwo passes at most 60.
double powerOfTwo(std::int64_t step) {
  return static_cast<double>(std::uint64_t{1} << step);
}

}  // namespace

double DetMath::exp(double x) {
  if (std::isnan(x)) return x;
  if (x > kExpUpperBound) return std::numeric_limits<double>::infinity();
  if (x < kExpLowerBound) return 0.0;
  // Splits x into k × ln 2 + r with a small r. For x = 1, k is 1 and r about 0.3069; the series
  // gives about 1.3591, and doubling it gives 2.71828.
  const double k = static_cast<double>(roundToInt(x / kLn2));
  // The high part of ln 2 is subtracted first and the tiny low part after it, which keeps digits
  // of r that one rounded constant would lose.
  const double r = (x - kLn2High * k) - k * kLn2Low;
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i <= 20; ++i) {
    term = (term * r) / static_cast<double>(i);
    sum = sum + term;
  }
  return scaleByPowerOfTwo(static_cast<std::int64_t>(k), sum);
}

double DetMath::scaleByPowerOfTwo(std::int64_t k, double v) {
  while (k > 0) {
    const std::int64_t step = k < 60 ? k : 60;
    v = v * powerOfTwo(step);
    k -= step;
  }
  while (k < 0) {
    const std::int64_t step = -k < 60 ? -k : 60;
    v = v / powerOfTwo(step);
    k += step;
  }
  return v;
}

double DetMath::ln(double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  double f = 0;
  double g = x;
  // Brings g between √½ and √2 while f counts the halvings. For x = 8, g ends at 1 and f at 3, so
  // the series is zero and the result is 3 × ln 2.
  while (g >= kSqrt2) {
    g = g / 2;
    f = f + 1;
  }
  while (g < kSqrtHalf) {
    g = g * 2;
    f = f - 1;
  }
  const double h = (g - 1) / (g + 1);
  const double h2 = h * h;
  double sum = 0;
  double term = h;
  for (int i = 1; i <= 45; i += 2) {
    sum = sum + term / static_cast<double>(i);
    term = term * h2;
  }
  return (sum * 2 + f * kLn2High) + f * kLn2Low;
}

double DetMath::powInt(double x, std::int64_t n) {
  // The magnitude is taken as unsigned so that the most negative exponent still ends.
  const bool negative = n < 0;
  std::uint64_t e = negative ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
  double result = 1;
  // Squares x once per bit of the exponent: 3^5 multiplies in 3, skips 9, then multiplies in 81
  // for 243.
  while (e > 0) {
    if (e & 1) result = result * x;
    e >>= 1;
    x = x * x;
  }
  return negative ? 1 / result : result;
}

std::int64_t DetMath::roundToInt(double x) {
  requireFinite(x);
  return clampToInt64(std::round(x));
}

std::int64_t DetMath::truncToInt(double x) {
  requireFinite(x);
  return clampToInt64(std::trunc(x));
}

}  // namespace morvane
