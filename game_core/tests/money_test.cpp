/*
 * Pins the integer arithmetic of mulDiv, Money and Rate to exact results. The mulDiv tests cover
 * rounding by mode and sign, the change from 64-bit to 128-bit products, saturation and the zero
 * divisor. The Money and Rate tests build on them: percentages and interest round and clamp, while
 * plain addition and subtraction wrap. The tests share only constants, so they can run in any
 * order.
 */
#include "money.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "errors.h"
#include "expect_error.h"
#include "int_limits.h"

namespace morvane {
namespace {

using testing_support::errorOf;

using testing_support::kMax;
using testing_support::kMin;
// The order must match the columns of want below, because one index m reads both; swapping two
// entries here alone would compare the wrong modes.
constexpr Rounding kModes[] = {Rounding::halfEven, Rounding::halfAwayFromZero, Rounding::floor,
                               Rounding::ceil, Rounding::towardZero};

TEST(MulDiv, RoundsEachModeOnHalvesAndSigns) {
  struct Case {
    std::int64_t a, b, c;
    std::int64_t want[5];  // halfEven, halfAwayFromZero, floor, ceil, towardZero
  };
  // 5·1/2 is 2.5, a tie: 2 to even, 3 away from zero, floor 2, ceil 3, and 2 toward zero. For -2.5
  // floor gives -3 and ceil -2, whichever operand carries the minus sign.
  const Case cases[] = {
      {5, 1, 2, {2, 3, 2, 3, 2}},         {-5, 1, 2, {-2, -3, -3, -2, -2}},
      {7, 1, 2, {4, 4, 3, 4, 3}},         {5, 1, -2, {-2, -3, -3, -2, -2}},
      {-5, -1, -2, {-2, -3, -3, -2, -2}}, {10, 1, 4, {2, 3, 2, 3, 2}},  // 2.5
      {11, 1, 4, {3, 3, 2, 3, 2}},                                      // 2.75
      {9, 1, 4, {2, 2, 2, 3, 2}},                                       // 2.25
      {-11, 1, 4, {-3, -3, -3, -2, -2}},  {6, 1, 3, {2, 2, 2, 2, 2}},   // exact
      {0, 7, 3, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int m = 0; m < 5; ++m) {
      EXPECT_EQ(mulDiv(c.a, c.b, c.c, kModes[m]), c.want[m])
          << c.a << "*" << c.b << "/" << c.c << " mode " << m;
    }
  }
}

TEST(MulDiv, WidePathAgreesWithFastPathOnTheSameQuotient) {
  // a·K × b / c·K is the same rational as a × b / c but forces the 128-bit product.
  const std::int64_t K = 3037000500LL;
  // A fixed start makes the same 5000 triples on every run, so a failure can be repeated.
  std::uint64_t x = 0x1234567;
  auto next = [&x](std::int64_t bound) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of a multiplier sequence modulo 2^64 repeat quickly, so they are shifted out.
    // The remainder runs from 0 to 2·bound, which becomes -bound to bound.
    return static_cast<std::int64_t>((x >> 20) % static_cast<std::uint64_t>(2 * bound + 1)) - bound;
  };
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t a = next(3000000000LL);
    const std::int64_t b = next(1000000);
    std::int64_t c = next(2000000000LL);
    if (c == 0) c = 3;
    for (Rounding mode : kModes) {
      // The bounds keep the scaled operands in 64 bits: 3,000,000,000 · K is about 9.11e18, below
      // the limit of about 9.22e18.
      ASSERT_EQ(mulDiv(a, b, c, mode), mulDiv(a * K, b, c * K, mode))
          << a << " " << b << " " << c << " mode " << static_cast<int>(mode);
    }
  }
}

TEST(MulDiv, PathBoundaryGivesTheSameValue) {
  // 3,037,000,499 is the last operand of the fast path, 3,037,000,500 the first wide one.
  EXPECT_EQ(mulDiv(3037000499LL, 2, 2), 3037000499LL);
  EXPECT_EQ(mulDiv(3037000500LL, 2, 2), 3037000500LL);
  EXPECT_EQ(mulDiv(3037000499LL, 3037000499LL, 3037000499LL), 3037000499LL);
  EXPECT_EQ(mulDiv(3037000500LL, 3037000500LL, 3037000500LL), 3037000500LL);
  EXPECT_EQ(mulDiv(3037000500LL, 1, 2, Rounding::halfEven), 1518500250LL);
  // The exact quotient is 1518500250.5; half to even keeps 1518500250, and half away from zero
  // goes to 1518500251.
  EXPECT_EQ(mulDiv(3037000501LL, 1, 2, Rounding::halfEven), 1518500250LL);
  EXPECT_EQ(mulDiv(3037000501LL, 1, 2, Rounding::halfAwayFromZero), 1518500251LL);
  EXPECT_EQ(mulDiv(-3037000501LL, 1, 2, Rounding::floor), -1518500251LL);
}

TEST(MulDiv, SaturatesAfterRounding) {
  const std::int64_t two62 = std::int64_t{1} << 62;
  // 2^62 · 4 / 2 is 2^63, one more than kMax, so it clamps. The negative twin below is exactly
  // kMin and fits.
  EXPECT_EQ(mulDiv(two62, 4, 2), kMax);
  EXPECT_EQ(mulDiv(-two62, 4, 2), kMin);
  EXPECT_EQ(mulDiv(kMax, kMax, 1), kMax);
  EXPECT_EQ(mulDiv(kMin, kMax, 1), kMin);
  EXPECT_EQ(mulDiv(kMin, -1, 1), kMax);
  EXPECT_EQ(mulDiv(kMin, 1, -1), kMax);
  EXPECT_EQ(mulDiv(kMax, 1, -1), -kMax);
  EXPECT_EQ(mulDiv(kMin, kMin, kMin), kMin);
  EXPECT_EQ(mulDiv(kMax, kMax, kMax), kMax);
}

TEST(MulDiv, ZeroDivisorIsAnArgumentError) {
  // A zero numerator does not excuse a zero divisor, and the check holds for operands too large
  // for a 64-bit product.
  for (auto [a, b] :
       std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 7}, {5, 5}, {kMax, kMax}}) {
    EXPECT_EQ(errorOf<ArgumentError>([&] { mulDiv(a, b, 0); }), "division by zero");
  }
}

TEST(Money, FromDoubleRoundsHalfAwayFromZeroAndClamps) {
  // 0.125 · 100 is exactly 12.5 in binary, so this is a true tie and not a rounding artefact.
  EXPECT_EQ(Money::fromDouble(0.125).value(), 13);
  EXPECT_EQ(Money::fromDouble(-0.125).value(), -13);
  EXPECT_EQ(Money::fromDouble(1.005).value(), 100);  // 1.005 × 100 is 100.49999999999999
  EXPECT_EQ(Money::fromDouble(12.34).value(), 1234);
  EXPECT_EQ(Money::fromDouble(1e300).value(), kMax);
  EXPECT_EQ(Money::fromDouble(-1e300).value(), kMin);
  EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::infinity()), ArgumentError);
  EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), ArgumentError);
}

TEST(Money, RateOperationsGoThroughMulDiv) {
  EXPECT_EQ(Money(1000000).percent(Rate(75000)).value(), 75000);
  // A rate counts millionths, so a year's interest is 5000 and a month's 416.67, rounded to 417.
  EXPECT_EQ(Money(100000).monthlyInterest(Rate(50000)).value(), 417);
  EXPECT_EQ(Money(250).percent(Rate(10000), Rounding::floor).value(), 2);
  EXPECT_EQ(Money(250).percent(Rate(10000), Rounding::ceil).value(), 3);
  EXPECT_EQ(Money(250).percent(Rate(10000)).value(), 2);  // 2.5 to even
  EXPECT_EQ(Money(1000).scale(1, 3).value(), 333);
  EXPECT_EQ(Money(kMax).percent(Rate(2000000)).value(), kMax);
}

TEST(Money, ArithmeticWrapsAndCompares) {
  EXPECT_EQ(Money::units(15).value(), 1500);
  // Addition wraps to the other end of the range, whereas mulDiv would stop at kMax. Negating kMin
  // returns kMin, since 2^63 has no positive 64-bit form.
  EXPECT_EQ((Money(kMax) + Money(1)).value(), kMin);
  EXPECT_EQ((Money(kMin) - Money(1)).value(), kMax);
  EXPECT_EQ((-Money(kMin)).value(), kMin);
  EXPECT_EQ(Money(-5).abs(), Money(5));
  EXPECT_EQ(Money(3).min(Money(-2)), Money(-2));
  EXPECT_EQ(Money(3).max(Money(-2)), Money(3));
  EXPECT_TRUE(Money(0).isZero());
  EXPECT_TRUE(Money(1).isPositive());
  EXPECT_TRUE(Money(-1).isNegative());
  EXPECT_LT(Money(-1), Money(0));
  EXPECT_EQ(Money::sum(std::vector<Money>{}), Money(0));
  EXPECT_EQ(Money::sum(std::vector<Money>{Money(1), Money(2), Money(-5)}), Money(-2));
}

TEST(Rate, PercentOfIntegersIsExactAndRealsRound) {
  // One percent is 10,000 millionths, so 75 becomes 750000.
  EXPECT_EQ(Rate::percent(75).value(), 750000);
  EXPECT_EQ(Rate::percent(-3).value(), -30000);
  EXPECT_EQ(Rate::percent(7.25).value(), 72500);
  EXPECT_EQ(Rate::percent(0.00005).value(), 1);  // 0.5 millionths away from zero
  EXPECT_EQ(Rate::percent(-0.00005).value(), -1);
  EXPECT_THROW(Rate::percent(std::numeric_limits<double>::infinity()), ArgumentError);
}

}  // namespace
}  // namespace morvane
