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
#include "state/shared.h"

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
// Fund units of a lot (ten-thousandths) and the id counter, far below the 64-bit limit: a
// purchase of the most a command may spend at the lowest value a fund keeps buys a tenth of it.
inline constexpr std::int64_t kMaxUnits = 1000000000000000000;
// Shares of a lot: no more than hundredths in the largest amount, as every lot was bought with
// an amount at a price of at least a hundredth. What the lot is worth later is not bounded by
// this: its price may rise to the market's cap, and play stops its worth at the bound of money.
inline constexpr std::int64_t kMaxLotShares = 1000000000000000;
// The widest span a finite real of a save may hold.
inline constexpr double kMaxReal = 1e300;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A record that lists its own fields.
template <typename T>
concept Described = requires {
  T::fields();
};

// What a member holds once a shared container is opened.
template <typename M>
struct PlainOf {
  using type = M;
};
template <typename C>
struct PlainOf<Shared<C>> {
  using type = C;
};
template <typename M>
using PlainOfT = typename PlainOf<M>::type;

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {
  using Element = T;
};

// A list of records that describe their own fields.
template <typename T>
struct IsRecordList : std::false_type {};
template <Described T>
struct IsRecordList<std::vector<T>> : std::true_type {};

// Finished records that states share, each held once.
template <typename T>
struct IsHeldList : std::false_type {};
template <Described T>
struct IsHeldList<std::vector<std::shared_ptr<const T>>> : std::true_type {
  using Element = T;
};

// An object keyed by data (ids, bidders, events), its values of one kind.
template <typename T>
struct IsKeyed : std::false_type {};
template <typename V>
struct IsKeyed<std::map<std::string, V, std::less<>>> : std::true_type {
  using Value = V;
};

// A JSON object kept as it was read, beside what is made of it (`T::make`, `map()`).
template <typename T>
struct IsKeptTree : std::false_type {};
template <typename T>
requires requires(const T& t) {
  T::make(t.map());
}
struct IsKeptTree<std::shared_ptr<const T>> : std::true_type {};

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

// What a bound applies to: the value, or each entry of a list.
template <typename M>
struct BoundOf {
  using type = ValueOfT<PlainOfT<M>>;
};
template <typename M>
requires IsList<PlainOfT<M>>::value struct BoundOf<M> {
  using type = typename IsList<PlainOfT<M>>::Element;
};
template <typename M>
using BoundOfT = typename BoundOf<M>::type;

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
  // A list holding more entries than play keeps is refused; 0: no limit.
  std::size_t maxLength = 0;
  // Written only when it holds something (not false, 0 or empty), and only while the flag is
  // set when there is one; read as its fallback (or empty) when missing.
  bool skipEmpty = false;
  bool R::*onlyWhile = nullptr;
  // A map keyed by data that a save must hold.
  bool required = false;

  constexpr Field orElse(M value) const {
    Field f = *this;
    f.hasFallback = true;
    f.fallback = value;
    return f;
  }
  constexpr Field within(std::int64_t lo, std::int64_t hi) const
      requires(std::is_same_v<BoundOfT<M>, std::int64_t> || std::is_same_v<BoundOfT<M>, Rate> ||
               std::is_same_v<BoundOfT<M>, Money>) {
    Field f = *this;
    f.bounded = true;
    f.low = lo;
    f.high = hi;
    return f;
  }
  constexpr Field withinReal(double lo, double hi) const requires std::is_same_v < BoundOfT<M>,
  double > {
    Field f = *this;
    f.bounded = true;
    f.realLow = lo;
    f.realHigh = hi;
    return f;
  }
  // Each entry finite.
  constexpr Field finite() const { return withinReal(-kMaxReal, kMaxReal); }
  constexpr Field atMost(std::size_t n) const {
    Field f = *this;
    f.maxLength = n;
    return f;
  }
  constexpr Field whenNotEmpty() const {
    Field f = *this;
    f.skipEmpty = true;
    return f;
  }
  constexpr Field onlyWhen(bool R::*flag) const {
    Field f = *this;
    f.onlyWhile = flag;
    return f;
  }
  constexpr Field mustBeThere() const {
    Field f = *this;
    f.required = true;
    return f;
  }
  std::string_view nameOf(Value v) const { return names[static_cast<std::size_t>(v)]; }

  // Whether the record holds this field in a save.
  bool writtenFor(const R& r) const {
    if (onlyWhile != nullptr && !(r.*onlyWhile)) return false;
    if (!skipEmpty) return true;
    const M& v = r.*member;
    if constexpr (std::is_same_v<M, bool>) {
      return v;
    } else if constexpr (std::is_same_v<M, Money>) {
      return !v.isZero();
    } else if constexpr (std::is_arithmetic_v<M>) {
      return v != M{};
    } else if constexpr (requires { v.empty(); }) {
      return !v.empty();
    } else {
      return true;
    }
  }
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

// Whether a record holds an amount of money anywhere, or a bound a save is held to anywhere,
// so that walks pass over lists that hold none.
template <typename T>
constexpr bool holdsMoney();
template <typename T>
constexpr bool holdsBounds();

template <typename M>
constexpr bool memberHoldsMoney() {
  using P = ValueOfT<PlainOfT<M>>;
  if constexpr (std::is_same_v<P, Money>) {
    return true;
  } else if constexpr (Described<P>) {
    return holdsMoney<P>();
  } else if constexpr (IsList<P>::value) {
    using E = typename IsList<P>::Element;
    if constexpr (IsHeldList<P>::value) {
      return holdsMoney<typename IsHeldList<P>::Element>();
    } else {
      return memberHoldsMoney<E>();
    }
  } else if constexpr (IsKeyed<P>::value) {
    return memberHoldsMoney<typename IsKeyed<P>::Value>();
  } else {
    return false;
  }
}

template <typename M>
constexpr bool memberHoldsBounds() {
  using P = ValueOfT<PlainOfT<M>>;
  if constexpr (Described<P>) {
    return holdsBounds<P>();
  } else if constexpr (IsHeldList<P>::value) {
    return holdsBounds<typename IsHeldList<P>::Element>();
  } else if constexpr (IsRecordList<P>::value) {
    return holdsBounds<typename P::value_type>();
  } else if constexpr (IsKeyed<P>::value) {
    return memberHoldsBounds<typename IsKeyed<P>::Value>();
  } else {
    return false;
  }
}

template <typename T>
constexpr bool holdsMoney() {
  return std::apply(
      [](const auto&... f) {
        return (memberHoldsMoney<typename std::remove_cvref_t<decltype(f)>::Member>() || ...);
      },
      kFieldsOf<T>);
}

template <typename T>
constexpr bool holdsBounds() {
  return std::apply(
      [](const auto&... f) {
        return ((f.bounded || f.maxLength != 0 ||
                 memberHoldsBounds<typename std::remove_cvref_t<decltype(f)>::Member>()) ||
                ...);
      },
      kFieldsOf<T>);
}

// A record's noun for messages, when it has one: "listing", "player".
template <typename T>
concept Named = requires {
  T::kNoun;
};

// What names one record of a kind beside its noun: its `kNamedBy` member, else its id; none
// for a record that is one of its kind.
template <typename T>
constexpr auto namingMember() {
  if constexpr (requires { T::kNamedBy; }) {
    return T::kNamedBy;
  } else if constexpr (requires { &T::id; }) {
    return &T::id;
  } else {
    return nullptr;
  }
}

}  // namespace morvane::record_fields
