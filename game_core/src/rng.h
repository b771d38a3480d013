#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace morvane {

// 64-bit FNV-1a over the UTF-16 code units of a UTF-8 text.
std::uint64_t fnv1a64(std::string_view text);

// Fills the state of a new generator.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t state) : state_(state) {}
  std::uint64_t next();

 private:
  std::uint64_t state_;
};

// xoshiro256** with a kept spare normal value. A generator lives for one use of one
// rule; the order and number of draws are part of that rule.
class Rng {
 public:
  static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

  static Rng seeded(std::uint64_t seed);
  static Rng stream(std::int64_t seed, std::string_view label, std::int64_t k);
  // The seed that stream() hands to seeded().
  static std::uint64_t streamSeed(std::int64_t seed, std::string_view label, std::int64_t k);

  std::uint64_t nextU64();
  // Uniform in [0, n); n ≤ 0 is an ArgumentError "must be positive".
  std::int64_t nextInt(std::int64_t n);
  // Uniform in [0, 1) on a grid of 2^-53.
  double nextDouble();
  double uniform(double a, double b);
  double nextGaussian();
  std::size_t pickWeighted(std::span<const double> weights);
  template <typename T>
  const T& pick(const std::vector<T>& list) {
    return list[static_cast<std::size_t>(nextInt(static_cast<std::int64_t>(list.size())))];
  }

  std::uint64_t word(int i) const { return s_[i]; }

 private:
  std::uint64_t s_[4] = {0, 0, 0, 0};
  std::optional<double> spare_;
};

}  // namespace morvane
