#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace morvane {

// Rounding modes of mulDiv. The order is fixed: the division switches on the index.
enum class Rounding { halfEven, halfAwayFromZero, floor, ceil, towardZero };

// a × b / c, exact for any operands, rounded by the mode, saturated to the 64-bit range.
// c = 0 is an ArgumentError "division by zero".
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c,
                    Rounding mode = Rounding::halfEven);

namespace detail {
// The rounding division of the 64-bit path; d must not be zero.
std::int64_t divRound(std::int64_t n, std::int64_t d, Rounding mode);

// Two's-complement arithmetic that wraps instead of being undefined.
constexpr std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapNeg(std::int64_t a) {
  return static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(a));
}
}  // namespace detail

// A rate in millionths: 1 % = 10,000.
class Rate {
 public:
  constexpr Rate() = default;
  constexpr explicit Rate(std::int64_t millionths) : v_(millionths) {}
  constexpr std::int64_t value() const { return v_; }

  // p percent; an integer gives exactly p × 10,000, a real is rounded half away from zero.
  template <typename T>
  requires std::is_integral_v<T>
  static constexpr Rate percent(T p) {
    return Rate(detail::wrapMul(static_cast<std::int64_t>(p), 10000));
  }
  static Rate percent(double p);

  constexpr auto operator<=>(const Rate&) const = default;
  constexpr Rate operator+(Rate o) const { return Rate(detail::wrapAdd(v_, o.v_)); }
  constexpr Rate operator-(Rate o) const { return Rate(detail::wrapSub(v_, o.v_)); }
  constexpr Rate operator-() const { return Rate(detail::wrapNeg(v_)); }

 private:
  std::int64_t v_ = 0;
};

// An amount in hundredths of the currency unit. Plain wrapping arithmetic; only the
// rate operations go through mulDiv and so are exact and saturating.
class Money {
 public:
  constexpr Money() = default;
  constexpr explicit Money(std::int64_t minorUnits) : v_(minorUnits) {}
  constexpr std::int64_t value() const { return v_; }

  static constexpr Money units(std::int64_t n) { return Money(detail::wrapMul(n, 100)); }
  // x units; x × 100 is rounded half away from zero.
  static Money fromDouble(double x);
  template <typename Range>
  static constexpr Money sum(const Range& amounts) {
    Money total;
    for (const Money& m : amounts)
      total += m;
    return total;
  }

  constexpr auto operator<=>(const Money&) const = default;
  constexpr Money operator+(Money o) const { return Money(detail::wrapAdd(v_, o.v_)); }
  constexpr Money operator-(Money o) const { return Money(detail::wrapSub(v_, o.v_)); }
  constexpr Money operator-() const { return Money(detail::wrapNeg(v_)); }
  constexpr Money& operator+=(Money o) { return *this = *this + o; }
  constexpr Money& operator-=(Money o) { return *this = *this - o; }

  constexpr Money abs() const { return v_ >= 0 ? *this : -*this; }
  constexpr Money min(Money o) const { return o.v_ < v_ ? o : *this; }
  constexpr Money max(Money o) const { return o.v_ > v_ ? o : *this; }
  constexpr bool isZero() const { return v_ == 0; }
  constexpr bool isPositive() const { return v_ > 0; }
  constexpr bool isNegative() const { return v_ < 0; }

  Money percent(Rate rate, Rounding mode = Rounding::halfEven) const {
    return Money(mulDiv(v_, rate.value(), 1000000, mode));
  }
  // One twelfth of a year's simple interest at an annual rate.
  Money monthlyInterest(Rate annual) const {
    return Money(mulDiv(v_, annual.value(), 12000000, Rounding::halfEven));
  }
  // m × a / b.
  Money scale(std::int64_t a, std::int64_t b) const {
    return Money(mulDiv(v_, a, b, Rounding::halfEven));
  }

 private:
  std::int64_t v_ = 0;
};

}  // namespace morvane
