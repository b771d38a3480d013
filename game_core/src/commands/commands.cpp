/*
 * Turns commands into JSON and back, and rule violations into text. Both directions go through
 * each kind's eachField, so a kind's keys are written down once. Reading finds the tag in a table
 * built at compile time from CommandVariant and calls the reader at the same index; writing visits
 * the variant. Static assertions keep the enumeration, the variant and the tables in step.
 */
#include "commands/commands.h"

#include <array>

#include "errors.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

std::string_view nameOf(PrepayMode value) {
  return enumName(kPrepayModeNames, value);
}
std::string_view nameOf(ShortfallMethod value) {
  return enumName(kShortfallMethodNames, value);
}
std::string_view nameOf(CardAutopayMode value) {
  return enumName(kCardAutopayModeNames, value);
}

PrepayMode prepayModeFromName(std::string_view name) {
  return enumFromName<PrepayMode>(kPrepayModeNames, name);
}
ShortfallMethod shortfallMethodFromName(std::string_view name) {
  return enumFromName<ShortfallMethod>(kShortfallMethodNames, name);
}
CardAutopayMode cardAutopayModeFromName(std::string_view name) {
  return enumFromName<CardAutopayMode>(kCardAutopayModeNames, name);
}

// These specializations let readField pick the right name parser from the field's type alone. A
// command field of a new enumeration needs one too, or the program does not link.
template <>
PrepayMode commandEnumFromName<PrepayMode>(std::string_view name) {
  return prepayModeFromName(name);
}
template <>
ShortfallMethod commandEnumFromName<ShortfallMethod>(std::string_view name) {
  return shortfallMethodFromName(name);
}
template <>
CardAutopayMode commandEnumFromName<CardAutopayMode>(std::string_view name) {
  return cardAutopayModeFromName(name);
}
template <>
OrderSide commandEnumFromName<OrderSide>(std::string_view name) {
  return orderSideFromName(name);
}
template <>
OrderKind commandEnumFromName<OrderKind>(std::string_view name) {
  return orderKindFromName(name);
}
template <>
BoardRole commandEnumFromName<BoardRole>(std::string_view name) {
  return boardRoleFromName(name);
}

namespace {

// Adding a kind to the variant without raising the count stops the build here.
static_assert(std::variant_size_v<CommandVariant> == kCommandKindCount);

Json fieldJson(const std::string& v) {
  return v;
}
Json fieldJson(std::int64_t v) {
  return v;
}
// Money is written as its bare number.
Json fieldJson(Money v) {
  return v.value();
}
Json fieldJson(bool v) {
  return v;
}
// Enumerations are written by name, so reordering the enumerators does not change the JSON.
template <typename E>
requires std::is_enum_v<E> Json fieldJson(E v) {
  return nameOf(v);
}

// A field as fromJson reads it: required fields with the reader's format error, optional ones
// keeping the value they hold.
template <typename T>
void readField(const Json& obj, std::string_view key, T& out, FieldUse use) {
  const bool optional = use == FieldUse::optional;
  if constexpr (std::is_same_v<T, std::string>) {
    out = optional ? readString(obj, key, out) : readString(obj, key);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    out = optional ? readInt(obj, key, out) : readInt(obj, key);
  } else if constexpr (std::is_same_v<T, Money>) {
    out = optional ? readMoney(obj, key, out) : readMoney(obj, key);
  } else if constexpr (std::is_same_v<T, bool>) {
    // A truth value takes its present value when the key is missing, whatever `use` says.
    out = readBool(obj, key, out);
  } else {
    out =
        commandEnumFromName<T>(optional ? readString(obj, key, nameOf(out)) : readString(obj, key));
  }
}

template <typename K>
K kindFromJson(const Json& obj) {
  // Starts from the kind's defaults and overwrites them field by field. The lambda's default
  // argument lets eachField leave out the third argument for required fields.
  K kind;
  K::eachField(kind, [&](std::string_view key, auto& field, FieldUse use = FieldUse::required) {
    readField(obj, key, field, use);
  });
  return kind;
}

// Compares every kind's kKind with its position. The casts between index and CommandKind depend on
// this.
template <std::size_t... I>
constexpr bool kindsInOrder(std::index_sequence<I...>) {
  return ((static_cast<std::size_t>(std::variant_alternative_t<I, CommandVariant>::kKind) == I) &&
          ...);
}
static_assert(kindsInOrder(std::make_index_sequence<kCommandKindCount>{}),
              "each kind must sit at its own index of CommandVariant");

template <std::size_t... I>
constexpr std::array<std::string_view, kCommandKindCount> tagTable(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, CommandVariant>::kTag...};
}
constexpr auto kTags = tagTable(std::make_index_sequence<kCommandKindCount>{});

using Reader = CommandVariant (*)(const Json&);

// One reader per kind, at the kind's own index. The lambdas capture nothing, so they convert to
// plain function pointers.
template <std::size_t... I>
constexpr std::array<Reader, kCommandKindCount> readerTable(std::index_sequence<I...>) {
  return {[](const Json& obj) -> CommandVariant {
    return kindFromJson<std::variant_alternative_t<I, CommandVariant>>(obj);
  }...};
}
constexpr auto kReaders = readerTable(std::make_index_sequence<kCommandKindCount>{});

}  // namespace

std::string_view commandTag(CommandKind kind) {
  // The index is not checked, so the value must be one of the declared kinds.
  return kTags[static_cast<std::size_t>(kind)];
}

Json Command::fields() const {
  return std::visit(
      [](const auto& kind) {
        Json j = Json::object();
        std::decay_t<decltype(kind)>::eachField(
            kind, [&](std::string_view key, const auto& field, FieldUse = FieldUse::required) {
              j[std::string(key)] = fieldJson(field);
            });
        return j;
      },
      kind_);
}

Json Command::toJson() const {
  Json j = Json::object();
  j["type"] = type();
  j["playerId"] = playerId_;
  // Own fields are added last and would replace "type" or "playerId" under the same key, so no
  // kind may use those two names.
  Json own = fields();
  for (auto& [key, value] : own.items())
    j[key] = std::move(value);
  return j;
}

std::string Command::toString() const {
  return canonicalJson(toJson());
}

Command Command::fromJson(const Json& obj) {
  // The player is read first, so a "playerId" of the wrong type is reported before any problem
  // with the tag.
  std::string playerId = readString(obj, "playerId", kPlayerId);
  const std::string tag = readString(obj, "type");
  for (std::size_t i = 0; i < kCommandKindCount; ++i) {
    if (kTags[i] == tag) return Command(std::move(playerId), kReaders[i](obj));
  }
  throw FormatError("Unknown command type " + tag);
}

Violation::Violation(std::string code, Json params)
    : code_(std::move(code)), params_(std::move(params)) {
  // Null parameters become an empty object, so params() gives an object and toString prints the
  // code alone.
  if (params_.is_null()) params_ = Json::object();
}

std::string Violation::toString() const {
  if (params_.empty()) return code_;
  std::string out = code_;
  out += ' ';
  describeJson(out, params_);
  return out;
}

}  // namespace morvane
