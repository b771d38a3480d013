#pragma once

// Each saved record lists its fields once, in its static `fields()`: key, member, and what a
// save may hold there. The tree reader and writer, the fast reader and writer, the list of
// amounts of money and the bounds a save is held to are all walked from that list.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "money.h"

namespace morvane::record_fields {

// The bounds a save's counters and months are held to: far beyond any game, near enough that
// a month's arithmetic on them stays exact.
inline constexpr std::int64_t kMaxMonth = 10000000;
inline constexpr std::int64_t kMaxCount = 1000000000;
// Rates in millionths a year: within 1,000 %.
inline constexpr std::int64_t kMaxRate = 10000000;
// Months of a bond's term, of a deposit's tenure and of other spans that rules walk one month
// at a time.
inline constexpr std::int64_t kMaxTermMonths = 1200;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A list of records that describe their own fields.
template <typename T>
struct IsRecordList : std::false_type {};
template <typename T>
requires requires {
  T::fields();
}
struct IsRecordList<std::vector<T>> : std::true_type {};

// What a field holds once an optional is opened.
template <typename M>
struct ValueOf {
  using type = M;
};
template <typename T>
struct ValueOf<std::optional<T>> {
  using type = T;
};
template <typename M>
using ValueOfT = typename ValueOf<M>::type;

template <typename V>
inline constexpr bool kIsScalar = std::is_arithmetic_v<V> || std::is_enum_v<V> ||
                                  std::is_same_v<V, Money> || std::is_same_v<V, Rate>;

struct NoFallback {};

template <typename R, typename M>
struct Field {
  using Record = R;
  using Member = M;
  using Value = ValueOfT<M>;

  std::string_view key;
  M R::*member;
  // Missing from a save: refused, unless the field has a fallback (or is optional, or a text,
  // which is then empty).
  bool hasFallback = false;
  std::conditional_t<kIsScalar<M>, M, NoFallback> fallback{};
  // A count, month or rate a save may hold only within [low, high]; a real within
  // [realLow, realHigh], and finite.
  bool bounded = false;
  std::int64_t low = 0;
  std::int64_t high = 0;
  double realLow = 0;
  double realHigh = 0;
  // An enumeration is saved by name, the value indexing the names.
  const std::string_view* names = nullptr;
  std::size_t nameCount = 0;

  constexpr Field orElse(M value) const {
    Field f = *this;
    f.hasFallback = true;
    f.fallback = value;
    return f;
  }
  constexpr Field within(std::int64_t lo, std::int64_t hi) const
      requires(std::is_same_v<Value, std::int64_t> || std::is_same_v<Value, Rate>) {
    Field f = *this;
    f.bounded = true;
    f.low = lo;
    f.high = hi;
    return f;
  }
  constexpr Field withinReal(double lo, double hi) const requires std::is_same_v<Value, double> {
    Field f = *this;
    f.bounded = true;
    f.realLow = lo;
    f.realHigh = hi;
    return f;
  }
  std::string_view nameOf(Value v) const { return names[static_cast<std::size_t>(v)]; }
};

template <typename R, typename M>
constexpr Field<R, M> field(std::string_view key, M R::*member) {
  return Field<R, M>{key, member};
}

template <typename R, typename E, std::size_t N>
requires std::is_enum_v<E>
constexpr Field<R, E> field(std::string_view key, E R::*member,
                            const std::array<std::string_view, N>& names) {
  Field<R, E> f{key, member};
  f.names = names.data();
  f.nameCount = N;
  return f;
}

// A month a record was made in or ends in.
template <typename R, typename M>
constexpr Field<R, M> monthField(std::string_view key, M R::*member) {
  return field(key, member).within(-kMaxMonth, kMaxMonth);
}

// Instalments, missed payments, months left and other counters.
template <typename R, typename M>
constexpr Field<R, M> countField(std::string_view key, M R::*member) {
  return field(key, member).within(-kMaxCount, kMaxCount);
}

template <typename R>
constexpr Field<R, Rate> rateField(std::string_view key, Rate R::*member) {
  return field(key, member).within(-kMaxRate, kMaxRate);
}

// A truth value, false when a save leaves it out.
template <typename R>
constexpr Field<R, bool> flagField(std::string_view key, bool R::*member) {
  return field(key, member).orElse(false);
}

template <typename R>
inline constexpr auto kFieldsOf = R::fields();

template <typename R>
inline constexpr std::size_t kFieldCount =
    std::tuple_size_v<std::remove_const_t<decltype(kFieldsOf<R>)>>;

// The fields' places in the order of their keys, the order canonical JSON writes them in (the
// keys are ASCII, so bytes compare as UTF-16 code units do).
template <typename R>
constexpr std::array<std::size_t, kFieldCount<R>> sortedOrder() {
  constexpr std::size_t n = kFieldCount<R>;
  const auto keys = std::apply(
      [](const auto&... f) { return std::array<std::string_view, n>{f.key...}; }, kFieldsOf<R>);
  std::array<std::size_t, n> order{};
  for (std::size_t i = 0; i < n; ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (std::size_t i = 1; i < n; ++i) {
    if (!(keys[order[i - 1]] < keys[order[i]])) throw "a key repeats";
  }
  return order;
}

template <typename R>
inline constexpr auto kSortedOrder = sortedOrder<R>();

// Calls visit(field) for each field in the order they are listed.
template <typename R, typename Visit>
constexpr void forEachField(Visit&& visit) {
  std::apply([&](const auto&... f) { (visit(f), ...); }, kFieldsOf<R>);
}

// Calls visit(field) for each field in the order of their keys.
template <typename R, typename Visit>
constexpr void forEachFieldByKey(Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(std::get<kSortedOrder<R>[I]>(kFieldsOf<R>)), ...);
  }
  (std::make_index_sequence<kFieldCount<R>>{});
}

// Calls visit(amount, key) for each amount of money the record holds, amount a Money& (const
// for a const record).
template <typename Rec, typename Visit>
void forEachMoney(Rec& record, Visit&& visit) {
  using R = std::remove_const_t<Rec>;
  forEachField<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    if constexpr (std::is_same_v<M, Money>) {
      visit(record.*f.member, f.key);
    } else if constexpr (std::is_same_v<M, std::optional<Money>>) {
      if (auto& amount = record.*f.member) visit(*amount, f.key);
    }
  });
}

}  // namespace morvane::record_fields
