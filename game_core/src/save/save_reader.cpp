/*
 * Reads canonical save text into the records in one forward pass, without a JSON tree for the
 * whole. MemberReader walks the keys of an object, record() follows the field descriptions, and
 * commands are first gathered as loose scalars because their kind is known late. Whatever does not
 * fit raises the scanner's Unexpected, which readCanonicalSave turns into an empty result so that
 * the caller takes the general reader. Refusing too much therefore costs only time, while
 * accepting something the general reader would read differently would change a loaded game.
 */
#include "save/save_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "errors.h"
#include "json_scan.h"
#include "json_stop.h"
#include "json_util.h"
#include "state/record_fields.h"

namespace morvane {
namespace {

[[noreturn]] void unexpected() {
  JsonScanner::unexpected();
}

void need(bool condition) {
  if (!condition) unexpected();
}

// The members of one object, taken in the sorted order the canonical writer gives them. A
// reader asks for each key it knows in that order; a key it does not know, or one out of
// order, is left over and refused at the closing brace.
class MemberReader {
 public:
  explicit MemberReader(JsonScanner& s) : s_(s) { s_.expect('{'); }

  // Whether the next member has this key; if so, the key is consumed up to its value.
  bool has(std::string_view key) {
    // The whole prefix is matched in one comparison: after a first member, the key state is sought
    // as ,"state": with its comma and colon. Those four extra bytes leave room for keys of up to
    // 44.
    char buf[48];
    std::size_t n = 0;
    if (key.size() + 4 > sizeof buf) unexpected();
    if (!first_) buf[n++] = ',';
    buf[n++] = '"';
    std::memcpy(buf + n, key.data(), key.size());
    n += key.size();
    buf[n++] = '"';
    buf[n++] = ':';
    // A mismatch must leave the scanner where it was, since the caller goes on to ask for the next
    // key.
    if (!s_.consume(std::string_view(buf, n))) return false;
    first_ = false;
    return true;
  }
  void require(std::string_view key) { need(has(key)); }
  void end() { s_.expect('}'); }

  // A member whose key comes from data: false at the closing brace, else the key is read.
  bool nextKey(std::string& key) {
    if (s_.consume('}')) return false;
    if (!first_) s_.expect(',');
    first_ = false;
    s_.readString(key);
    s_.expect(':');
    return true;
  }

  std::int64_t integer(std::string_view key) {
    require(key);
    return s_.readInt();
  }
  std::string text(std::string_view key) {
    require(key);
    return s_.readString();
  }
  std::optional<std::string> optionalText(std::string_view key) {
    if (!has(key)) return std::nullopt;
    return s_.readString();
  }

 private:
  JsonScanner& s_;
  bool first_ = true;
};

template <typename Read>
void readList(JsonScanner& s, Read read) {
  s.expect('[');
  // The loop reads an item before it looks for a comma, so an empty list has to be settled here.
  if (s.consume(']')) return;
  std::size_t count = 0;
  do {
    // A list may hold millions of values in a file made to be huge.
    if (++count % 4096 == 0) stopIfJsonReadingStopped();
    read();
  } while (s.consume(','));
  s.expect(']');
}

template <typename T, typename Read>
std::vector<T> listOf(JsonScanner& s, Read read) {
  std::vector<T> out;
  readList(s, [&] { out.push_back(read(s)); });
  return out;
}

std::vector<std::string> strings(JsonScanner& s) {
  return listOf<std::string>(s, [](JsonScanner& sc) { return sc.readString(); });
}

LocalizedText localized(JsonScanner& s) {
  // The value may be one plain string or an object of texts by language, whose entries keep the
  // order of the text.
  if (s.peek() == '"') return LocalizedText(s.readString());
  MemberReader m(s);
  LocalizedText::Entries entries;
  std::string language;
  while (m.nextKey(language)) {
    // The tree keeps one member per key; a repeated language is left to the general reader.
    for (const auto& [code, text] : entries)
      need(code != language);
    entries.emplace_back(language, s.readString());
  }
  return LocalizedText(std::move(entries));
}

// An object keyed by data, keys strictly ascending as canonical JSON writes them (so none
// repeats).
template <typename Read>
void keyedObject(JsonScanner& s, Read read) {
  MemberReader m(s);
  std::string key;
  std::string previous;
  bool first = true;
  while (m.nextKey(key)) {
    // At the first member previous holds no key yet, so that one is not compared. After "a" and
    // "b", a second "a" or "b" is refused.
    need(first || utf16Less(previous, key));
    first = false;
    read(key);
    previous = key;
  }
}

// Declared ahead because keyedValue and record call each other.
template <typename R>
R record(JsonScanner& s);

// A value of an object keyed by data.
template <typename V>
V keyedValue(JsonScanner& s) {
  if constexpr (std::is_same_v<V, Money>) {
    return Money(s.readInt());
  } else if constexpr (std::is_same_v<V, std::string>) {
    return s.readString();
  } else {
    return record<V>(s);
  }
}

// A JSON object kept as it was read: the general parser makes its tree.
Json keptTree(JsonScanner& s) {
  need(s.peek() == '{');
  // The scanner only finds where the value ends; its text is then parsed on its own. A parse error
  // is turned into Unexpected so that the general reader reports it over the whole text.
  const std::string_view text = s.skipValue();
  try {
    return parseJson(text);
  } catch (const CoreError&) {
    unexpected();
  }
}

// A described record, its members asked for in the order of their keys.
template <typename R>
R record(JsonScanner& s) {
  MemberReader m(s);
  R r;
  // Fields come in key order, the order MemberReader needs. A return inside the lambda ends the
  // work on one field, not on the record.
  record_fields::forEachFieldByKey<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    using P = record_fields::PlainOfT<M>;
    using V = record_fields::ValueOfT<M>;
    M& out = r.*f.member;
    if constexpr (record_fields::IsRecordList<P>::value) {
      using T = typename P::value_type;
      if (m.has(f.key)) out = listOf<T>(s, record<T>);
    } else if constexpr (record_fields::IsHeldList<P>::value) {
      using T = typename record_fields::IsHeldList<P>::Element;
      if (m.has(f.key)) {
        out = listOf<typename P::value_type>(
            s, [](JsonScanner& sc) { return std::make_shared<const T>(record<T>(sc)); });
      }
    } else if constexpr (std::is_same_v<P, std::vector<std::string>>) {
      if (m.has(f.key)) out = strings(s);
    } else if constexpr (std::is_same_v<P, std::vector<Money>>) {
      if (m.has(f.key)) out = listOf<Money>(s, [](JsonScanner& sc) { return Money(sc.readInt()); });
    } else if constexpr (std::is_same_v<P, std::vector<double>>) {
      if (m.has(f.key)) out = listOf<double>(s, [](JsonScanner& sc) { return sc.readNumber(); });
    } else if constexpr (record_fields::IsKeyed<P>::value) {
      using Value = typename record_fields::IsKeyed<P>::Value;
      // An absent required map is refused, while any other keeps its default.
      if (f.required) {
        m.require(f.key);
      } else if (!m.has(f.key)) {
        return;
      }
      P map;
      keyedObject(s, [&](const std::string& key) { map.emplace(key, keyedValue<Value>(s)); });
      out = std::move(map);
    } else if constexpr (record_fields::IsKeptTree<M>::value) {
      if (m.has(f.key)) out = M::element_type::make(keptTree(s));
    } else if constexpr (record_fields::Described<M>) {
      m.require(f.key);
      out = record<M>(s);
    } else {
      // V is the type inside an optional, or the member's own type, so one reader serves both
      // forms.
      const auto value = [&]() -> V {
        if constexpr (std::is_same_v<V, std::int64_t>) {
          return s.readInt();
        } else if constexpr (std::is_same_v<V, Money> || std::is_same_v<V, Rate>) {
          return V(s.readInt());
        } else if constexpr (std::is_same_v<V, double>) {
          return s.readNumber();
        } else if constexpr (std::is_same_v<V, bool>) {
          return s.readBool();
        } else if constexpr (std::is_same_v<V, std::string>) {
          return s.readString();
        } else if constexpr (std::is_same_v<V, LocalizedText>) {
          return localized(s);
        } else if constexpr (record_fields::Described<V>) {
          return record<V>(s);
        } else {
          static_assert(std::is_enum_v<V>, "a field of a kind records do not hold");
          const std::string name = s.readString();
          // The position in the name table is the enumerator's value, so the table must follow the
          // enumeration's order from 0. With three names, a match on the last gives 2.
          for (std::size_t i = 0; i < f.nameCount; ++i) {
            if (f.names[i] == name) return static_cast<V>(i);
          }
          unexpected();
        }
      };
      if constexpr (record_fields::IsOptional<M>::value || std::is_same_v<M, LocalizedText>) {
        if (m.has(f.key)) out = value();
      } else {
        if constexpr (record_fields::kIsScalar<M>) {
          // Only scalars can carry a fallback; one that is absent takes it rather than being
          // refused.
          if (f.hasFallback) {
            out = m.has(f.key) ? value() : f.fallback;
            return;
          }
        }
        m.require(f.key);
        out = value();
      }
    }
  });
  // A key that was unknown or out of order is still unread here, so the closing brace does not
  // match.
  m.end();
  return r;
}

GameState state(JsonScanner& s) {
  GameState g = record<GameState>(s);
  // An older layout goes through the migrations of the general reader.
  need(g.schemaVersion == GameState::kSchemaVersion);
  return g;
}

// ---- Commands

// One member of a command: commands hold only texts, integers and truth values.
struct Scalar {
  std::string key;
  std::string text;
  // A truth value is held here as 0 or 1, with kind telling it from a number.
  std::int64_t integer = 0;
  enum class Kind { text, integer, boolean } kind = Kind::text;
  // Set by findScalar; command() refuses a member that nobody asked for.
  bool used = false;
};

// Finding a member also marks it as used, so look up only keys whose values are then really read.
const Scalar* findScalar(std::vector<Scalar>& members, std::string_view key) {
  for (Scalar& m : members) {
    if (m.key == key) {
      m.used = true;
      return &m;
    }
  }
  return nullptr;
}

template <typename T>
void fieldFrom(const Scalar* member, T& out, FieldUse use) {
  if (member == nullptr) {
    need(use == FieldUse::optional);
    return;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    need(member->kind == Scalar::Kind::text);
    out = member->text;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    need(member->kind == Scalar::Kind::integer);
    out = member->integer;
  } else if constexpr (std::is_same_v<T, Money>) {
    need(member->kind == Scalar::Kind::integer);
    out = Money(member->integer);
  } else if constexpr (std::is_same_v<T, bool>) {
    need(member->kind == Scalar::Kind::boolean);
    out = member->integer != 0;
  } else {
    need(member->kind == Scalar::Kind::text);
    try {
      out = commandEnumFromName<T>(member->text);
    } catch (const CoreError&) {
      unexpected();
    }
  }
}

// Builds a default K and lets its eachField hand over each key with a reference to the field. A
// field passed without a FieldUse counts as required.
template <typename K>
CommandVariant kindFrom(std::vector<Scalar>& members) {
  K kind;
  K::eachField(kind, [&](std::string_view key, auto& field, FieldUse use = FieldUse::required) {
    fieldFrom(findScalar(members, key), field, use);
  });
  return kind;
}

using KindReader = CommandVariant (*)(std::vector<Scalar>&);

// Makes one reader per alternative of CommandVariant, in its order. command() indexes the table
// with a CommandKind number, so both orders must agree.
template <std::size_t... I>
constexpr std::array<KindReader, sizeof...(I)> kindReaders(std::index_sequence<I...>) {
  return {&kindFrom<std::variant_alternative_t<I, CommandVariant>>...};
}
constexpr auto kKindReaders = kindReaders(std::make_index_sequence<kCommandKindCount>{});

Command command(JsonScanner& s) {
  // Keys are sorted, so "type" may follow the fields it explains; everything is read before the
  // kind is chosen.
  std::vector<Scalar> members;
  {
    MemberReader m(s);
    std::string key;
    while (m.nextKey(key)) {
      Scalar value;
      value.key = key;
      const char c = s.peek();
      if (c == '"') {
        s.readString(value.text);
      } else if (c == 't' || c == 'f') {
        value.kind = Scalar::Kind::boolean;
        value.integer = s.readBool() ? 1 : 0;
      } else {
        value.kind = Scalar::Kind::integer;
        value.integer = s.readInt();
      }
      for (const Scalar& other : members)
        need(other.key != value.key);
      members.push_back(std::move(value));
    }
  }
  const Scalar* type = findScalar(members, "type");
  need(type != nullptr && type->kind == Scalar::Kind::text);
  // A command that names no player belongs to kPlayerId.
  std::string playerId = kPlayerId;
  if (const Scalar* player = findScalar(members, "playerId")) {
    need(player->kind == Scalar::Kind::text);
    playerId = player->text;
  }
  std::size_t index = 0;
  // Runs to kCommandKindCount when no tag matches, and the check after it keeps the table index in
  // range.
  while (index < kCommandKindCount && commandTag(static_cast<CommandKind>(index)) != type->text)
    ++index;
  need(index < kCommandKindCount);
  CommandVariant kind = kKindReaders[index](members);
  // Keys the general reader would pass over are left to it.
  for (const Scalar& m : members)
    need(m.used);
  return Command(std::move(playerId), std::move(kind));
}

SaveGame save(JsonScanner& s) {
  MemberReader m(s);
  SaveGame out;
  std::vector<Command> commands;
  // The calls follow the sorted key order: commands, format, savedAt, schemaVersion, state. A
  // missing command list reads as empty.
  if (m.has("commands")) {
    readList(s, [&] { commands.push_back(command(s)); });
  }
  need(m.text("format") == SaveCodec::kFormat);
  out.savedAt = m.optionalText("savedAt");
  // The number must be there but is not used; state() checks the state's own version.
  m.integer("schemaVersion");
  m.require("state");
  out.state = state(s);
  m.end();
  out.commands = std::move(commands);
  return out;
}

}  // namespace

std::optional<SaveGame> readCanonicalSave(std::string_view text) {
  try {
    JsonScanner s(text);
    SaveGame out = save(s);
    // Text left over after the closing brace makes the save non-canonical.
    if (!s.atEnd()) return std::nullopt;
    return out;
  } catch (const JsonScanner::Unexpected&) {
    return std::nullopt;
  }
}

}  // namespace morvane
