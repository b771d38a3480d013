#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "money.h"

namespace morvane {

// Objects keep their keys in insertion order; integers are signed 64-bit when written.
using Json = nlohmann::ordered_json;

// Deeper than any file of the game nests by far. Whatever walks a tree does so by recursion,
// so a file made to nest without end must be refused before it is read into one.
inline constexpr int kMaxJsonDepth = 64;

// FormatError("Nested too deeply") when arrays and objects nest deeper than kMaxJsonDepth
// anywhere in the text. Brackets inside texts do not count.
void checkJsonDepth(std::string_view text);

// Parses a JSON text. Malformed text, and text nested deeper than kMaxJsonDepth, is a
// FormatError carrying the parser's message.
Json parseJson(std::string_view text);

// Empties a tree from its leaves up. The library's own teardown of an array moves every element
// aside first, which for a tree of millions of values costs the better part of a second.
void disposeJson(Json& tree) noexcept;

// Holds a tree that may be huge, and empties it that way when it goes.
class DisposedJson {
 public:
  explicit DisposedJson(Json& tree) : tree_(tree) {}
  ~DisposedJson() { disposeJson(tree_); }
  DisposedJson(const DisposedJson&) = delete;
  DisposedJson& operator=(const DisposedJson&) = delete;

 private:
  Json& tree_;
};

// Field readers. A field is missing when the key is absent or its value is null.
// Required readers raise FormatError("Missing int \"key\"") and the like; a present value
// of the wrong JSON type raises TypeError. Integers outside the signed 64-bit range clamp
// to its nearest bound, as reals do when truncated.
std::int64_t readInt(const Json& obj, std::string_view key);
std::int64_t readInt(const Json& obj, std::string_view key, std::int64_t fallback);
std::optional<std::int64_t> readIntOrNull(const Json& obj, std::string_view key);
double readDouble(const Json& obj, std::string_view key);
double readDouble(const Json& obj, std::string_view key, double fallback);
std::optional<double> readDoubleOrNull(const Json& obj, std::string_view key);
std::string readString(const Json& obj, std::string_view key);
std::string readString(const Json& obj, std::string_view key, std::string_view fallback);
std::optional<std::string> readStringOrNull(const Json& obj, std::string_view key);
bool readBool(const Json& obj, std::string_view key, bool fallback = false);
std::vector<std::string> readStringList(const Json& obj, std::string_view key);

inline Money readMoney(const Json& obj, std::string_view key) {
  return Money(readInt(obj, key));
}
inline Money readMoney(const Json& obj, std::string_view key, Money fallback) {
  return Money(readInt(obj, key, fallback.value()));
}
inline Rate readRate(const Json& obj, std::string_view key) {
  return Rate(readInt(obj, key));
}
inline Rate readRate(const Json& obj, std::string_view key, Rate fallback) {
  return Rate(readInt(obj, key, fallback.value()));
}

// The value as an object; anything else (null included) is a TypeError.
const Json& asMap(const Json& value);
// The elements of an array of objects; null gives an empty list.
std::vector<const Json*> asMapList(const Json& value);
// The value under key, or nullptr when the field is missing.
const Json* field(const Json& obj, std::string_view key);

// An integer JSON value as int64 (a real is truncated), clamped to the 64-bit range.
std::int64_t jsonToInt(const Json& value);

// Keys sorted by UTF-16 code units at every depth, no whitespace, reals in their
// shortest round-trip form. A non-finite real is an ArgumentError.
std::string canonicalJson(const Json& value);
void appendCanonicalJson(std::string& out, const Json& value);

// A JSON value as a person reads it in a message: {name: value, ...}, [a, b], texts
// without quotes, reals in their canonical form.
void describeJson(std::string& out, const Json& value);

// Ascending order of UTF-16 code units over two UTF-8 texts.
bool utf16Less(std::string_view a, std::string_view b);
// The shortest decimal that reads back to x, laid out as canonical JSON writes reals.
std::string formatReal(double x);

// The pieces of canonical JSON, appended to a text: a quoted text with only the escapes JSON
// requires, an integer, and a real as formatReal writes it (ArgumentError when not finite).
void appendJsonString(std::string& out, std::string_view text);
void appendInt(std::string& out, std::int64_t value);
void appendReal(std::string& out, double x);

}  // namespace morvane
