/*
 * Pins down the results of the project's own exp, ln, integer power and rounding functions. Some
 * tests demand exact bits, so that a change in the order of operations or in a constant shows up
 * at once. Others compare with the platform's functions within a small relative tolerance, or
 * check limits, infinities and NaN.
 */
#include "det_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace morvane {
namespace {

// Comparing bit patterns is stricter than comparing doubles, where +0 and −0 are equal.
std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

TEST(DetMath, ExpAndLnGiveTheirFixedBits) {
  // Both pinned results lie one last-place unit below the double nearest to the true value.
  // Putting std::exp or std::log in their place could therefore fail here even though it is more
  // accurate.
  EXPECT_EQ(bits(DetMath::exp(1.0)), 0x4005BF0A8B145768ULL);
  EXPECT_EQ(DetMath::exp(1.0), 2.7182818284590446);
  EXPECT_EQ(bits(DetMath::ln(10.0)), 0x40026BB1BBB55515ULL);
  EXPECT_EQ(DetMath::ln(10.0), 2.3025850929940455);
}

TEST(DetMath, ConstantsHaveTheirBitPatterns) {
  EXPECT_EQ(bits(DetMath::kLn2), 0x3FE62E42FEFA39EFULL);
  // The high part ends in 21 zero bits, so its product with a small integer such as a binary
  // exponent is exact. The low part carries the remainder.
  EXPECT_EQ(bits(DetMath::kLn2High), 0x3FE62E42FEE00000ULL);
  EXPECT_EQ(bits(DetMath::kLn2Low), 0x3DEA39EF35793C76ULL);
}

TEST(DetMath, ExpAtItsBounds) {
  EXPECT_EQ(DetMath::exp(0.0), 1.0);
  // The switch to infinity lies between 709.7 and 709.71, a little before a double would really
  // overflow, near 709.78.
  EXPECT_TRUE(std::isfinite(DetMath::exp(709.7)));
  EXPECT_GT(DetMath::exp(709.7), 1.6e308);
  EXPECT_TRUE(std::isinf(DetMath::exp(709.71)));
  // This is the smallest subnormal double; slightly further down the result is zero.
  EXPECT_EQ(bits(DetMath::exp(-745.0)), 0x0000000000000001ULL);
  EXPECT_EQ(DetMath::exp(-745.01), 0.0);
  EXPECT_TRUE(std::isnan(DetMath::exp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(DetMath, ExpReductionRoundsHalfAwayFromZero) {
  // x / ln 2 is exactly ±0.5 here: k must be +1 and −1, landing on √2 and √0.5.
  const double half = 0.5 * DetMath::kLn2;
  EXPECT_NEAR(DetMath::exp(half), 1.4142135623730951, 4e-16);
  EXPECT_NEAR(DetMath::exp(-half), 0.7071067811865476, 2e-16);
}

TEST(DetMath, LnSpecialValues) {
  EXPECT_EQ(DetMath::ln(1.0), 0.0);
  // Written as the same two-step sum, since the match has to be exact.
  EXPECT_EQ(DetMath::ln(2.0), (0 + DetMath::kLn2High) + DetMath::kLn2Low);
  EXPECT_EQ(DetMath::ln(0.5), (0 - DetMath::kLn2High) - DetMath::kLn2Low);
  EXPECT_EQ(DetMath::ln(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(DetMath::ln(-1.0)));
  EXPECT_TRUE(std::isnan(DetMath::ln(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(DetMath::ln(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
}

TEST(DetMath, StaysCloseToThePlatformAcrossItsRange) {
  // The range stays inside the bounds tested above, where results are neither infinite nor
  // subnormal.
  for (double x = -700; x < 700; x += 0.731) {
    const double want = std::exp(x);
    EXPECT_NEAR(DetMath::exp(x), want, std::fabs(want) * 1e-14) << x;
  }
  for (double x = 1e-300; x < 1e300; x *= 7.3) {
    const double want = std::log(x);
    EXPECT_NEAR(DetMath::ln(x), want, std::fabs(want) * 1e-14 + 1e-300) << x;
  }
}

TEST(DetMath, PowIntIncludingExtremeExponents) {
  EXPECT_EQ(DetMath::powInt(2, 10), 1024.0);
  EXPECT_EQ(DetMath::powInt(2, -2), 0.25);
  EXPECT_EQ(DetMath::powInt(3.5, 0), 1.0);
  // An exponent of zero gives 1 for every base tested, even NaN, as std::pow does.
  EXPECT_EQ(DetMath::powInt(std::numeric_limits<double>::quiet_NaN(), 0), 1.0);
  EXPECT_EQ(DetMath::powInt(1.5, 3), 3.375);
  EXPECT_EQ(DetMath::powInt(-2, 3), -8.0);
  EXPECT_NEAR(DetMath::powInt(1.01, 120), 3.300386894, 1e-9);
  // The smallest 64-bit integer has no positive counterpart, so simply negating the exponent would
  // overflow.
  const std::int64_t most = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(DetMath::powInt(1.0, most), 1.0);
  EXPECT_EQ(DetMath::powInt(2.0, most), 0.0);
  EXPECT_EQ(DetMath::powInt(0.5, std::numeric_limits<std::int64_t>::max()), 0.0);
}

TEST(DetMath, RoundingToIntegers) {
  EXPECT_EQ(DetMath::roundToInt(2.5), 3);
  EXPECT_EQ(DetMath::roundToInt(-2.5), -3);
  EXPECT_EQ(DetMath::truncToInt(-2.9), -2);
  // 9.3e18 exceeds the largest 64-bit integer, about 9.22e18, so the result stops at that limit.
  EXPECT_EQ(DetMath::roundToInt(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(DetMath::roundToInt(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace morvane
