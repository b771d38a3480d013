/*
 * Writes a save as canonical JSON by appending to one string, with no tree of the whole in
 * between. writeSave lays out the document, writeRecord follows the field descriptions down
 * through nested records, lists and maps, and writeCommand sorts a command's keys itself. Keys
 * have to come out in UTF-16 order and absent optionals have to be left out, or the text would
 * differ from SaveCodec::encodeTree and the canonical reader could refuse it.
 */
#include "save/save_writer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "json_util.h"
#include "state/record_fields.h"

namespace morvane {
namespace {

// Writes one object's members. Keys written with `key` are the records' own field names,
// plain ASCII given here in their sorted order; keys from data go through `textKey`.
class MemberWriter {
 public:
  // The braces follow the object's lifetime, so a nested writer must be gone before the outer one
  // writes its next member.
  explicit MemberWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~MemberWriter() { out_ += '}'; }
  // A copy would write a second closing brace.
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;

  // Returns the output right after the colon; the caller must append exactly one value before
  // asking for another key. The name goes out unescaped.
  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }
  std::string& textKey(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    appendJsonString(out_, name);
    out_ += ':';
    return out_;
  }

  void integer(std::string_view name, std::int64_t v) { appendInt(key(name), v); }
  void text(std::string_view name, std::string_view v) { appendJsonString(key(name), v); }

 private:
  std::string& out_;
  bool first_ = true;
};

// Keys from data in the order canonical JSON sorts them (UTF-16 code units). They nearly
// always come sorted already; otherwise they are sorted as the tree writer sorts them.
template <typename Entry>
void sortByKey(std::vector<Entry>& entries) {
  // Can differ from byte order once a key holds characters above U+FFFF: U+1F600 starts with the
  // unit 0xD83D and sorts before U+FF5E, though its UTF-8 bytes sort after.
  const auto less = [](const Entry& a, const Entry& b) { return utf16Less(a.first, b.first); };
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!less(entries[i - 1], entries[i])) {
      std::sort(entries.begin(), entries.end(), less);
      return;
    }
  }
}

void writeText(std::string& out, const LocalizedText& text) {
  // The tree keeps one member per language, the last entry's text at the first one's place.
  std::vector<std::pair<std::string_view, const std::string*>> entries;
  entries.reserve(text.texts().size());
  for (const auto& entry : text.texts()) {
    const std::string_view language = entry.first;
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const auto& e) { return e.first == language; });
    if (same == entries.end()) {
      entries.emplace_back(language, &entry.second);
    } else {
      // For en "a", fr "b", en "c" the list ends as en "c", fr "b".
      same->second = &entry.second;
    }
  }
  sortByKey(entries);
  MemberWriter m(out);
  for (const auto& [language, value] : entries)
    appendJsonString(m.textKey(language), *value);
}

template <typename List, typename Write>
void writeList(std::string& out, const List& list, Write write) {
  out += '[';
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    write(out, item);
  }
  out += ']';
}

void writeStrings(std::string& out, const std::vector<std::string>& list) {
  writeList(out, list, [](std::string& o, const std::string& s) { appendJsonString(o, s); });
}

void writeMoneys(std::string& out, const std::vector<Money>& list) {
  writeList(out, list, [](std::string& o, Money m) { appendInt(o, m.value()); });
}

void writeReals(std::string& out, const std::vector<double>& list) {
  writeList(out, list, [](std::string& o, double d) { appendReal(o, d); });
}

template <typename V>
void writeKeyedValue(std::string& out, const V& value);

template <typename V, typename Write>
void writeMap(std::string& out, const std::map<std::string, V, std::less<>>& map, Write write) {
  // Holds views and pointers into the map, not copies, so the map must stay unchanged until the
  // members are written.
  std::vector<std::pair<std::string_view, const V*>> entries;
  entries.reserve(map.size());
  for (const auto& [id, value] : map)
    entries.emplace_back(id, &value);
  sortByKey(entries);
  MemberWriter m(out);
  for (const auto& [id, value] : entries)
    write(m.textKey(id), *value);
}

// A described record, its members in the order of their keys; an absent optional, and a field
// written only when it holds something, are left out.
template <typename R>
void writeRecord(std::string& out, const R& r) {
  MemberWriter m(out);
  record_fields::forEachFieldByKey<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    if (!f.writtenFor(r)) return;
    const M& v = r.*f.member;
    // Takes a field's value, or what its optional holds, and picks the form by type at compile
    // time. The key is written in here, so an empty optional leaves no trace.
    const auto put = [&](const auto& value) {
      using V = record_fields::PlainOfT<std::remove_cvref_t<decltype(value)>>;
      const V& plain = value;
      std::string& o = m.key(f.key);
      if constexpr (std::is_same_v<V, Money> || std::is_same_v<V, Rate>) {
        appendInt(o, plain.value());
      } else if constexpr (std::is_same_v<V, std::int64_t>) {
        appendInt(o, plain);
      } else if constexpr (std::is_same_v<V, double>) {
        appendReal(o, plain);
      } else if constexpr (std::is_same_v<V, bool>) {
        o += plain ? "true" : "false";
      } else if constexpr (std::is_same_v<V, std::string>) {
        appendJsonString(o, plain);
      } else if constexpr (std::is_same_v<V, LocalizedText>) {
        writeText(o, plain);
      } else if constexpr (record_fields::Described<V>) {
        writeRecord(o, plain);
      } else if constexpr (record_fields::IsRecordList<V>::value) {
        writeList(o, plain, writeRecord<typename V::value_type>);
      } else if constexpr (record_fields::IsHeldList<V>::value) {
        // The pointers are followed without a test, so a held list must contain no null.
        writeList(o, plain, [](std::string& to, const auto& held) { writeRecord(to, *held); });
      } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        writeStrings(o, plain);
      } else if constexpr (std::is_same_v<V, std::vector<Money>>) {
        writeMoneys(o, plain);
      } else if constexpr (std::is_same_v<V, std::vector<double>>) {
        writeReals(o, plain);
      } else if constexpr (record_fields::IsKeyed<V>::value) {
        writeMap(o, plain, writeKeyedValue<typename record_fields::IsKeyed<V>::Value>);
      } else if constexpr (record_fields::IsKeptTree<V>::value) {
        appendCanonicalJson(o, plain->map());
      } else {
        // Whatever is left must be an enumeration; a field of a new kind stops the build here
        // until it gets a branch.
        static_assert(std::is_enum_v<V>, "a field of a kind records do not hold");
        appendJsonString(o, f.nameOf(plain));
      }
    };
    // A kept tree is passed as its holder, which the branch above follows itself, while an
    // optional is unwrapped first.
    if constexpr (record_fields::IsKeptTree<M>::value) {
      if (v) put(v);
    } else if constexpr (record_fields::IsOptional<M>::value) {
      if (v) put(*v);
    } else {
      put(v);
    }
  });
}

template <typename V>
void writeKeyedValue(std::string& out, const V& value) {
  if constexpr (std::is_same_v<V, Money>) {
    appendInt(out, value.value());
  } else if constexpr (std::is_same_v<V, std::string>) {
    appendJsonString(out, value);
  } else {
    writeRecord(out, value);
  }
}

// ---- Commands

void writeField(std::string& out, const std::string& v) {
  appendJsonString(out, v);
}
void writeField(std::string& out, std::int64_t v) {
  appendInt(out, v);
}
void writeField(std::string& out, Money v) {
  appendInt(out, v.value());
}
void writeField(std::string& out, bool v) {
  out += v ? "true" : "false";
}
// The constraint keeps this to enumerations. The name written must be the one commandEnumFromName
// turns back into the same value.
template <typename E>
requires std::is_enum_v<E>
void writeField(std::string& out, E v) {
  appendJsonString(out, nameOf(v));
}

void writeCommand(std::string& out, const Command& command) {
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        // "type", "playerId" and the kind's own fields, in sorted order.
        std::array<std::string_view, 8> keys{"type", "playerId"};
        // Eight places hold the two common keys and up to six of the kind's own; a kind with more
        // fields needs a larger array.
        std::size_t count = 2;
        K::eachField(kind, [&](std::string_view key, const auto&, FieldUse = FieldUse::required) {
          keys[count++] = key;
        });
        // Only the filled places are sorted, so the unused ones stay at the end.
        std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
        MemberWriter m(out);
        for (std::size_t i = 0; i < count; ++i) {
          const std::string_view key = keys[i];
          if (key == "type") {
            m.text(key, K::kTag);
          } else if (key == "playerId") {
            m.text(key, command.playerId());
          } else {
            // The fields differ in type and cannot simply be kept beside their keys, so they are
            // gone through again for each key and only the matching one is written.
            K::eachField(
                kind, [&](std::string_view name, const auto& field, FieldUse = FieldUse::required) {
                  if (name == key) writeField(m.key(key), field);
                });
          }
        }
      },
      command.variant());
}

}  // namespace

// The members stand in sorted key order, the order in which the reader asks for them. Text is
// appended to what out already holds, so callers pass an empty string. The last brace is written
// when m goes out of scope.
void writeSave(std::string& out, const SaveGame& save) {
  MemberWriter m(out);
  writeList(m.key("commands"), save.commands, writeCommand);
  m.text("format", SaveCodec::kFormat);
  if (save.savedAt) m.text("savedAt", *save.savedAt);
  m.integer("schemaVersion", SaveCodec::kSchemaVersion);
  writeRecord(m.key("state"), save.state);
}

}  // namespace morvane
