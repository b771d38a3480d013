/*
 * Turns game-state records into JSON trees and back by walking the field list that each record
 * type declares. readRecord and recordToJson visit the fields in listed order and pick the reader
 * or writer for each one at compile time, from the member's type. Nested records go through their
 * own fromJson and toJson, which may lead back into the same walk. The smaller helpers each handle
 * one kind of value, such as names of enumerations, lists, or objects keyed by data. Input that
 * cannot be read leaves by exception, so a caller gets a whole record or none.
 */
#pragma once

// Reading and writing helpers shared by the game-state records and the commands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/localized_text.h"
#include "errors.h"
#include "json_util.h"
#include "money.h"
#include "state/record_fields.h"

namespace morvane::record_json {

// Enumerations are numbered in declaration order, so a name table indexed by the value
// serves both directions.
template <typename E, std::size_t N>
std::string_view enumName(const std::array<std::string_view, N>& names, E value) {
  // The index is not checked against N, so the value must belong to the enumeration the table was
  // made for.
  return names[static_cast<std::size_t>(value)];
}

// E appears only in the return type, so callers have to name it, as readEnum does, while N comes
// from the table. The match is exact, case included: with the names "low" and "high", "high" gives
// the value 1 and "High" throws.
template <typename E, std::size_t N>
E enumFromName(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  throw ArgumentError("No enum value with that name", "name", std::string(name));
}

template <typename E, std::size_t N>
E readEnum(const Json& obj, std::string_view key, const std::array<std::string_view, N>& names) {
  return enumFromName<E>(names, readString(obj, key));
}

// A content text under key; missing or null is the empty text.
inline LocalizedText readText(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  return v ? LocalizedText::fromJson(*v) : LocalizedText();
}

// Keeps absence apart from an empty text, which readText does not: a missing or null key gives
// nullopt, and recordToJson then leaves the key out again.
inline std::optional<LocalizedText> readOptionalText(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) return std::nullopt;
  return LocalizedText::fromJson(*v);
}

// A list of records under key, each element an object read by T::fromJson; missing is empty.
template <typename T>
std::vector<T> readRecords(const Json& obj, std::string_view key) {
  std::vector<T> out;
  const Json* v = field(obj, key);
  if (!v) return out;
  const auto elems = asMapList(*v);
  out.reserve(elems.size());
  for (const Json* e : elems)
    out.push_back(T::fromJson(*e));
  return out;
}

// The required object under key; missing, null or another type is a TypeError.
inline const Json& readObject(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) throw TypeError("Expected an object for \"" + std::string(key) + "\"");
  return asMap(*v);
}

// A missing key comes back as a null pointer, which the list readers turn into an empty list. A
// value of another type throws, so it cannot pass for an empty list.
inline const Json* readArray(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (v && !v->is_array()) throw TypeError("Expected an array for \"" + std::string(key) + "\"");
  return v;
}

// Numbers only; reals are truncated toward zero and everything clamps to 64 bits.
inline std::vector<Money> readMoneyList(const Json& obj, std::string_view key) {
  std::vector<Money> out;
  const Json* v = readArray(obj, key);
  if (!v) return out;
  out.reserve(v->size());
  for (const Json& e : *v)
    out.emplace_back(jsonToInt(e));
  return out;
}

inline std::vector<double> readDoubleList(const Json& obj, std::string_view key) {
  std::vector<double> out;
  const Json* v = readArray(obj, key);
  if (!v) return out;
  out.reserve(v->size());
  for (const Json& e : *v) {
    // Checked before the conversion so that the error names the key. Whole numbers pass too: 3 is
    // read as 3.0.
    if (!e.is_number()) throw TypeError("Expected a number in \"" + std::string(key) + "\"");
    out.push_back(e.get<double>());
  }
  return out;
}

// An empty object with room for n keys, so a writer allocates once.
inline Json objectOfSize(std::size_t n) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(n);
  return j;
}

template <typename T>
Json recordsToJson(const std::vector<T>& records) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(records.size());
  for (const T& r : records)
    out.push_back(r.toJson());
  return out;
}

inline Json moneyListToJson(const std::vector<Money>& list) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(list.size());
  for (const Money m : list)
    out.push_back(m.value());
  return out;
}

inline Json doubleListToJson(const std::vector<double>& list) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(list.size());
  for (const double d : list)
    out.push_back(d);
  return out;
}

inline Json stringListToJson(const std::vector<std::string>& list) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(list.size());
  for (const std::string& s : list)
    out.push_back(s);
  return out;
}

// A value of an object keyed by data.
template <typename V>
V readKeyedValue(const Json& value, std::string_view key) {
  // The kinds accepted here are an amount, a text or a described record. keyedValueToJson has the
  // matching branches, so a new kind needs one in both. The key passed in is used only for the
  // error message.
  if constexpr (std::is_same_v<V, Money>) {
    return Money(jsonToInt(value));
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (!value.is_string()) throw TypeError("Expected a string in \"" + std::string(key) + "\"");
    return value.get<std::string>();
  } else {
    static_assert(record_fields::Described<V>, "a keyed value of a kind records do not hold");
    return V::fromJson(asMap(value));
  }
}

template <typename V>
Json keyedValueToJson(const V& value) {
  if constexpr (std::is_same_v<V, Money>) {
    return value.value();
  } else if constexpr (std::is_same_v<V, std::string>) {
    return value;
  } else {
    return value.toJson();
  }
}

// A record read from its described fields, in the order they are listed.
template <typename R>
R readRecord(const Json& obj) {
  // Starts from the record's own defaults: a branch below that finds nothing to assign, such as an
  // absent optional, leaves the member as it was made. The bounds and the longest length in the
  // field list are not consulted in this walk.
  R r;
  record_fields::forEachField<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    using P = record_fields::PlainOfT<M>;
    M& out = r.*f.member;
    if constexpr (std::is_same_v<M, std::int64_t>) {
      // The call without a fallback is needed where none was declared: the fallback member then
      // holds just its default of 0, and passing that on would hide a missing field.
      out = f.hasFallback ? readInt(obj, f.key, f.fallback) : readInt(obj, f.key);
    } else if constexpr (std::is_same_v<M, Money>) {
      out = f.hasFallback ? readMoney(obj, f.key, f.fallback) : readMoney(obj, f.key);
    } else if constexpr (std::is_same_v<M, Rate>) {
      out = f.hasFallback ? readRate(obj, f.key, f.fallback) : readRate(obj, f.key);
    } else if constexpr (std::is_same_v<M, double>) {
      out = f.hasFallback ? readDouble(obj, f.key, f.fallback) : readDouble(obj, f.key);
    } else if constexpr (std::is_same_v<M, bool>) {
      // The fallback is passed whether or not the field declared one; undeclared, it is false.
      out = readBool(obj, f.key, f.fallback);
    } else if constexpr (std::is_same_v<M, std::string>) {
      out = readString(obj, f.key);
    } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
      out = readStringOrNull(obj, f.key);
    } else if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) {
      out = readIntOrNull(obj, f.key);
    } else if constexpr (std::is_same_v<M, std::optional<Money>>) {
      // Assigned only when a number was read, so an absent amount stays absent and does not become
      // an amount of 0.
      if (const auto amount = readIntOrNull(obj, f.key)) out = Money(*amount);
    } else if constexpr (record_fields::Described<M>) {
      out = M::fromJson(readObject(obj, f.key));
    } else if constexpr (record_fields::IsOptional<M>::value &&
                         record_fields::Described<record_fields::ValueOfT<M>>) {
      if (const Json* v = field(obj, f.key)) out = record_fields::ValueOfT<M>::fromJson(asMap(*v));
    } else if constexpr (record_fields::IsRecordList<P>::value) {
      out = readRecords<typename P::value_type>(obj, f.key);
    } else if constexpr (record_fields::IsHeldList<P>::value) {
      using T = typename record_fields::IsHeldList<P>::Element;
      // Built as a plain list and moved in whole, so a member in a Shared container is given its
      // contents in one step. Each record becomes a const object behind its own shared pointer,
      // which lets states hold the same one without copying it.
      P list;
      if (const Json* v = field(obj, f.key)) {
        const auto elems = asMapList(*v);
        list.reserve(elems.size());
        for (const Json* e : elems)
          list.push_back(std::make_shared<const T>(T::fromJson(*e)));
      }
      out = std::move(list);
    } else if constexpr (std::is_same_v<P, std::vector<std::string>>) {
      out = readStringList(obj, f.key);
    } else if constexpr (std::is_same_v<P, std::vector<Money>>) {
      out = readMoneyList(obj, f.key);
    } else if constexpr (std::is_same_v<P, std::vector<double>>) {
      out = readDoubleList(obj, f.key);
    } else if constexpr (record_fields::IsKeyed<P>::value) {
      using V = typename record_fields::IsKeyed<P>::Value;
      // A field marked mustBeThere goes through readObject, which throws when the key is missing;
      // otherwise a missing key leaves the map empty.
      const Json* v = f.required ? &readObject(obj, f.key) : field(obj, f.key);
      P map;
      if (v) {
        // Should a key come twice, the later value wins. The name handed on for errors is the
        // field's key, not the key of the entry.
        for (const auto& [key, value] : asMap(*v).items())
          map.insert_or_assign(key, readKeyedValue<V>(value, f.key));
      }
      out = std::move(map);
    } else if constexpr (record_fields::IsKeptTree<M>::value) {
      // An absent object leaves the pointer null, which recordToJson checks before writing.
      if (const Json* v = field(obj, f.key)) out = M::element_type::make(asMap(*v));
    } else if constexpr (std::is_same_v<M, LocalizedText>) {
      out = readText(obj, f.key);
    } else if constexpr (std::is_same_v<M, std::optional<LocalizedText>>) {
      out = readOptionalText(obj, f.key);
    } else {
      // The last branch takes enumerations only, so a member type with no reader stops the build
      // here instead of being skipped at run time.
      static_assert(std::is_enum_v<M>, "a field of a kind records do not hold");
      const std::string name = readString(obj, f.key);
      // Searched by hand because the field holds its names as a pointer and a count, not as the
      // array that enumFromName takes.
      for (std::size_t i = 0; i < f.nameCount; ++i) {
        if (f.names[i] == name) {
          out = static_cast<M>(i);
          // Leaves the visitor for this field only; the walk goes on with the next one. The throw
          // below is reached when no name matched.
          return;
        }
      }
      throw ArgumentError("No enum value with that name", "name", name);
    }
  });
  return r;
}

// A record as a tree, its fields in the order they are listed; an absent optional, and a
// field written only when it holds something, are left out.
template <typename R>
Json recordToJson(const R& r) {
  // Room for every listed field, though some may be left out below.
  Json j = objectOfSize(record_fields::kFieldCount<R>);
  record_fields::forEachField<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    // Asked before the member is looked at: an amount of 0 marked whenNotEmpty adds no key, while
    // an unmarked one is written as 0.
    if (!f.writtenFor(r)) return;
    const M& v = r.*f.member;
    const auto put = [&](const auto& value) {
      using V = record_fields::PlainOfT<std::remove_cvref_t<decltype(value)>>;
      // Opens a Shared container by conversion to what it holds; for other members V is the
      // member's own type.
      const V& plain = value;
      // Nothing else is added to j until this slot is filled, so the reference cannot be moved
      // away by the object growing.
      Json& slot = j[std::string(f.key)];
      if constexpr (std::is_same_v<V, Money> || std::is_same_v<V, Rate>) {
        slot = plain.value();
      } else if constexpr (std::is_same_v<V, LocalizedText> || record_fields::Described<V>) {
        slot = plain.toJson();
      } else if constexpr (record_fields::IsRecordList<V>::value) {
        slot = recordsToJson(plain);
      } else if constexpr (record_fields::IsHeldList<V>::value) {
        Json list = Json::array();
        list.get_ref<Json::array_t&>().reserve(plain.size());
        // The pointers must not be null, as each one is followed; readRecord stores none that are.
        for (const auto& held : plain)
          list.push_back(held->toJson());
        slot = std::move(list);
      } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        slot = stringListToJson(plain);
      } else if constexpr (std::is_same_v<V, std::vector<Money>>) {
        slot = moneyListToJson(plain);
      } else if constexpr (std::is_same_v<V, std::vector<double>>) {
        slot = doubleListToJson(plain);
      } else if constexpr (record_fields::IsKeyed<V>::value) {
        Json map = objectOfSize(plain.size());
        // The map gives its keys in sorted order, so equal maps add their entries in the same
        // order whatever order they were filled in.
        for (const auto& [key, entry] : plain)
          map[key] = keyedValueToJson(entry);
        slot = std::move(map);
      } else if constexpr (std::is_enum_v<V>) {
        slot = f.nameOf(plain);
      } else {
        slot = plain;
      }
    };
    // Handled ahead of put because the object is written back as it was kept, through map(), not
    // rebuilt from what was made of it.
    if constexpr (record_fields::IsKeptTree<M>::value) {
      if (v) j[std::string(f.key)] = v->map();
    } else if constexpr (record_fields::IsOptional<M>::value) {
      // put gets the content and not the optional, so its choice by type needs no case for
      // optionals.
      if (v) put(*v);
    } else {
      put(v);
    }
  });
  return j;
}

}  // namespace morvane::record_json
