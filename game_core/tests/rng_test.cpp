/*
 * Checks the label hash, the seeding and the draws of Rng. Most tests start two generators from
 * one seed and rebuild the result of one from simpler draws of the other, down to nextU64.
 * Comparing states afterwards shows whether a call consumed draws. The order of draws is therefore
 * part of what is tested: an extra or missing draw shifts all that follow.
 */
#include "rng.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "errors.h"

namespace morvane {
namespace {

constexpr std::uint64_t kOffset = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001B3ULL;

// Compares the four state words only; a Gaussian spare held by one generator does not show here.
bool sameState(const Rng& a, const Rng& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.word(i) != b.word(i)) return false;
  }
  return true;
}

TEST(Fnv1a64, HashesUtf16CodeUnits) {
  EXPECT_EQ(fnv1a64(""), 0xCBF29CE484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xAF63DC4C8601EC8CULL);
  // é is one code unit 0x00E9, not its two UTF-8 bytes.
  EXPECT_EQ(fnv1a64("\xC3\xA9"), (kOffset ^ 0xE9) * kPrime);
  // U+1F600 is the surrogate pair D83D DE00.
  EXPECT_EQ(fnv1a64("\xF0\x9F\x98\x80"), (((kOffset ^ 0xD83D) * kPrime) ^ 0xDE00) * kPrime);
}

TEST(Rng, SeededZeroGivesTheKnownOutputs) {
  Rng r = Rng::seeded(0);
  EXPECT_EQ(r.word(0), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(r.nextU64(), 0x99EC5F36CB75F2B4ULL);
  EXPECT_EQ(r.nextU64(), 0xBF6E1F784956452AULL);
  // This is the first output above, 0x99EC5F36CB75F2B4, scaled to the range below 1.
  EXPECT_EQ(Rng::seeded(0).nextDouble(), 0.6012629994179048);
}

TEST(Rng, StreamsAreSeededFromSeedLabelAndMonth) {
  const std::int64_t seed = 987654321;
  Rng market = Rng::stream(seed, "market", 0);
  // Month 0 adds nothing to the seed, because the month enters as a product with kGolden.
  Rng direct = Rng::seeded(static_cast<std::uint64_t>(seed) ^ fnv1a64("market"));
  EXPECT_TRUE(sameState(market, direct));

  Rng m3 = Rng::stream(seed, "events", 3);
  Rng m4 = Rng::stream(seed, "events", 4);
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 8; ++i) {
    seen.insert(m3.nextU64());
    seen.insert(m4.nextU64());
  }
  // All 16 values differ, so neighbouring months share none of their first eight outputs.
  EXPECT_EQ(seen.size(), 16u);

  Rng negative = Rng::stream(-1, "x", -7);
  // The seed -1 becomes all one bits. Casting -7 before multiplying keeps the product modulo 2^64,
  // where signed overflow would be undefined.
  Rng manual = Rng::seeded(~std::uint64_t{0} ^ fnv1a64("x") ^
                           (static_cast<std::uint64_t>(-7) * Rng::kGolden));
  EXPECT_TRUE(sameState(negative, manual));
}

TEST(Rng, NextIntIsInRangeAndDrawsEvenForOne) {
  Rng r = Rng::seeded(42);
  const Rng before = r;
  EXPECT_EQ(r.nextInt(1), 0);
  // A bound of 1 leaves only the answer 0, yet the state still moves on.
  EXPECT_FALSE(sameState(r, before));
  for (int i = 0; i < 1000; ++i) {
    const auto v = r.nextInt(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
  // The first draw maps the top 63 bits modulo n.
  Rng a = Rng::seeded(9);
  Rng b = Rng::seeded(9);
  // Dropping the lowest bit leaves 63 bits, so the cast to a signed integer cannot turn negative.
  EXPECT_EQ(a.nextInt(1000), static_cast<std::int64_t>((b.nextU64() >> 1) % 1000));
}

TEST(Rng, NextIntRejectsNonPositiveBounds) {
  for (std::int64_t n : {0LL, -5LL}) {
    Rng r = Rng::seeded(1);
    const Rng before = r;
    try {
      r.nextInt(n);
      FAIL() << "no error for " << n;
    } catch (const ArgumentError& e) {
      EXPECT_STREQ(e.what(), "must be positive");
      EXPECT_EQ(e.name(), "n");
      EXPECT_EQ(e.value(), std::to_string(n));
    }
    // The bound is checked before drawing, so a refused call leaves the sequence where it was.
    EXPECT_TRUE(sameState(r, before));
  }
  Rng r = Rng::seeded(1);
  EXPECT_THROW(r.pick(std::vector<int>{}), ArgumentError);
  EXPECT_THROW(r.pickWeighted(std::vector<double>{}), ArgumentError);
}

TEST(Rng, NextDoubleUsesTheTop53Bits) {
  Rng a = Rng::seeded(5);
  Rng b = Rng::seeded(5);
  for (int i = 0; i < 1000; ++i) {
    const double d = a.nextDouble();
    // The divisor is 2^53, so the largest result is 1 - 2^-53 and 1.0 is never reached.
    ASSERT_EQ(d, static_cast<double>(b.nextU64() >> 11) / 9007199254740992.0);
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  Rng u = Rng::seeded(5);
  Rng v = Rng::seeded(5);
  EXPECT_EQ(u.uniform(10, 20), 10 + (20 - 10) * v.nextDouble());
}

TEST(Rng, GaussianKeepsItsSpareAndDrawsNothingForIt) {
  Rng r = Rng::seeded(2024);
  Rng copy = r;
  const double first = r.nextGaussian();
  const Rng afterFirst = r;
  const double second = r.nextGaussian();
  EXPECT_TRUE(sameState(r, afterFirst));
  // Replay the polar method's accepted pair from a copy.
  double u, v, s;
  // Points outside the unit circle are drawn again, and so is s = 0, for which the method's factor
  // is undefined.
  do {
    u = 2 * copy.nextDouble() - 1;
    v = 2 * copy.nextDouble() - 1;
    s = u * u + v * v;
  } while (!(s < 1 && s != 0));
  EXPECT_TRUE(sameState(copy, afterFirst));
  // Both results are u and v times one common factor, so the ratios agree without computing it.
  EXPECT_DOUBLE_EQ(first / u, second / v);
  // A third call draws a fresh pair.
  r.nextGaussian();
  EXPECT_FALSE(sameState(r, afterFirst));
}

TEST(Rng, GaussianHasUnitSpread) {
  Rng r = Rng::seeded(77);
  double sum = 0, sumSq = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double g = r.nextGaussian();
    sum += g;
    sumSq += g * g;
  }
  // The standard error is about 0.007 for the mean and 0.01 for the mean square, so both
  // tolerances are several times wider.
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(sumSq / n, 1.0, 0.05);
}

TEST(Rng, PickWeighted) {
  {
    Rng a = Rng::seeded(3);
    Rng b = Rng::seeded(3);
    // With no positive total the weights are ignored and the index comes from a plain nextInt; -1
    // + 0.5 + 0.2 = -0.3 below takes the same route.
    EXPECT_EQ(a.pickWeighted(std::vector<double>{0, 0}), static_cast<std::size_t>(b.nextInt(2)));
  }
  {
    Rng a = Rng::seeded(3);
    Rng b = Rng::seeded(3);
    EXPECT_EQ(a.pickWeighted(std::vector<double>{-1, 0.5, 0.2}),
              static_cast<std::size_t>(b.nextInt(3)));
  }
  Rng r = Rng::seeded(11);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 4000; ++i)
    ++counts[r.pickWeighted(std::vector<double>{1, 0, 3})];
  EXPECT_EQ(counts[1], 0);
  // Index 2 holds 3 of the total weight 4, hence 0.75.
  EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.04);
  Rng p = Rng::seeded(11);
  Rng q = Rng::seeded(11);
  const std::vector<int> list{10, 20, 30};
  EXPECT_EQ(p.pick(list), list[static_cast<std::size_t>(q.nextInt(3))]);
}

}  // namespace
}  // namespace morvane
