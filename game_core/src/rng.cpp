/*
 * Turns a seed, a text label and an index into a repeatable sequence of random values. The three
 * are folded into one 64-bit word, SplitMix64 spreads it over the four state words, and nextU64
 * advances those. The integer, real, normal and weighted draws rest on nextU64, so the number of
 * draws a caller makes shifts what later calls return.
 */
#include "rng.h"

#include <cmath>
#include <string>

#include "det_math.h"
#include "errors.h"

namespace morvane {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;
constexpr std::int64_t kMaxInt64 = 9223372036854775807LL;

}  // namespace

std::uint64_t fnv1a64(std::string_view text) {
  std::uint64_t h = kFnvOffset;
  auto mix = [&h](std::uint32_t unit) { h = (h ^ unit) * kFnvPrime; };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t len;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      cp = 0xFFFD;  // a stray byte stands for the replacement character
      len = 1;
    }
    if (len > 1) {
      // A sequence cut off by the end of the text counts as one replacement character and the rest
      // is consumed, so no byte past the end is read.
      if (i + len > text.size()) {
        cp = 0xFFFD;
        len = text.size() - i;
      } else {
        for (std::size_t k = 1; k < len; ++k) {
          cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
      }
    }
    // Code points above the 16-bit range are mixed in as two surrogates: U+1F600 leaves 0xF600,
    // which gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      mix(0xD800 + (cp >> 10));
      mix(0xDC00 + (cp & 0x3FF));
    } else {
      mix(cp);
    }
    i += len;
  }
  return h;
}

std::uint64_t SplitMix64::next() {
  state_ += Rng::kGolden;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

Rng Rng::seeded(std::uint64_t seed) {
  SplitMix64 sm(seed);
  Rng r;
  for (auto& w : r.s_)
    w = sm.next();
  return r;
}

std::uint64_t Rng::streamSeed(std::int64_t seed, std::string_view label, std::int64_t k) {
  return static_cast<std::uint64_t>(seed) ^ fnv1a64(label) ^
         (static_cast<std::uint64_t>(k) * kGolden);
}

Rng Rng::stream(std::int64_t seed, std::string_view label, std::int64_t k) {
  return seeded(streamSeed(seed, label, k));
}

std::uint64_t Rng::nextU64() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::int64_t Rng::nextInt(std::int64_t n) {
  if (n <= 0) throw ArgumentError("must be positive", "n", std::to_string(n));
  // The largest multiple of n within range; draws at or above it are repeated so that each
  // remainder is equally likely. For n = 10 the limit ends in 5800, and the last eight values,
  // ending in 5800 to 5807, are redrawn.
  const std::int64_t limit = kMaxInt64 - (kMaxInt64 % n);
  std::int64_t r;
  do {
    r = static_cast<std::int64_t>(nextU64() >> 1);
  } while (r >= limit);
  return r % n;
}

double Rng::nextDouble() {
  return static_cast<double>(nextU64() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::uniform(double a, double b) {
  return a + (b - a) * nextDouble();
}

double Rng::nextGaussian() {
  if (spare_) {
    const double v = *spare_;
    spare_.reset();
    return v;
  }
  double u, v, s;
  do {
    const double x = nextDouble();
    const double y = nextDouble();
    u = 2 * x - 1;
    v = 2 * y - 1;
    s = u * u + v * v;
  } while (!(s < 1 && s != 0));
  const double m = std::sqrt((DetMath::ln(s) * -2) / s);
  // The second value of the pair is kept, so the next call returns it without drawing.
  spare_ = v * m;
  return u * m;
}

std::size_t Rng::pickWeighted(std::span<const double> weights) {
  double total = 0;
  for (double w : weights)
    total = total + w;
  // With no positive total the choice is uniform; an empty list ends in nextInt's error.
  if (total <= 0)
    return static_cast<std::size_t>(nextInt(static_cast<std::int64_t>(weights.size())));
  double r = nextDouble() * total;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    r = r - weights[i];
    if (r < 0) return i;
  }
  // Rounding in the subtractions can leave r at zero or above after the last weight.
  return weights.size() - 1;
}

}  // namespace morvane
