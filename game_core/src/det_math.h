#pragma once

#include <cstdint>

namespace morvane {

// Exponentials, logarithms and integer powers computed with a fixed sequence of
// double operations, so that every IEEE 754 machine produces the same bits.
// The platform's own mathematical functions are never used for these.
struct DetMath {
  static constexpr double kLn2 = 0.6931471805599453;
  static constexpr double kLn2High = 0.6931471803691238;
  static constexpr double kLn2Low = 1.9082149292705877e-10;
  static constexpr double kExpUpperBound = 709.7;
  static constexpr double kExpLowerBound = -745.0;
  static constexpr double kSqrt2 = 1.4142135623730951;
  static constexpr double kSqrtHalf = 0.7071067811865476;

  static double exp(double x);
  static double ln(double x);
  static double powInt(double x, std::int64_t n);
  // v × 2^k in steps of at most 60 doublings or halvings.
  static double scaleByPowerOfTwo(std::int64_t k, double v);

  // The nearest integer, an exact half away from zero; a finite value beyond the
  // 64-bit range clamps to the nearest bound, a non-finite one is an ArgumentError.
  static std::int64_t roundToInt(double x);
  // Truncation toward zero with the same clamping and error.
  static std::int64_t truncToInt(double x);
};

}  // namespace morvane
