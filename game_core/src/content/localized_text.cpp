/*
 * Holds the translated texts of game content and picks the one to show. ContentTranslations maps a
 * language code to a shared entry whose table is either given ready-made or parsed from the kept
 * file text on the first question about that language. LocalizedText carries a text's own entries;
 * resolving it tries those first, then uses its English entry as the key into the translation
 * tables. Parsing has two stages: an in-place scan takes flat objects, and whatever it declines
 * goes to the general JSON parser, which decides the result or the error.
 */
#include "content/localized_text.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "errors.h"
#include "json_scan.h"

namespace morvane {

ContentTranslations::Table ContentTranslations::parseTableTree(std::string_view fileText,
                                                               std::vector<std::string>* skipped) {
  const Json doc = parseJson(fileText);
  if (!doc.is_object()) throw TypeError("A translation file must be a JSON object");
  Table table;
  table.reserve(doc.size());
  for (const auto& [english, translated] : doc.items()) {
    if (!translated.is_string()) {
      if (skipped) skipped->push_back(english);
      continue;
    }
    table.insert_or_assign(english, translated.get<std::string>());
  }
  return table;
}

namespace {

// A flat object of texts read in place; nothing for anything else (a repeated key too), which
// the general reader then reads.
std::optional<ContentTranslations::Table> scanTable(std::string_view fileText,
                                                    std::vector<std::string>& skipped) {
  try {
    JsonScanner s(fileText);
    ContentTranslations::Table table;
    table.reserve(fileText.size() / 64);
    s.skipSpace();
    s.expect('{');
    s.skipSpace();
    if (!s.consume('}')) {
      std::string english;
      std::string translated;
      do {
        s.skipSpace();
        s.readString(english);
        s.skipSpace();
        s.expect(':');
        s.skipSpace();
        // Catches a key whose earlier value was not a text, as in {"a": 1, "a": "x"}. Such a key
        // is not in the table, so try_emplace below would not notice the repeat.
        if (!skipped.empty() &&
            std::find(skipped.begin(), skipped.end(), english) != skipped.end()) {
          return std::nullopt;
        }
        if (s.peek() == '"') {
          s.readString(translated);
          if (!table.try_emplace(std::move(english), std::move(translated)).second) {
            return std::nullopt;
          }
        } else {
          if (table.contains(english)) return std::nullopt;
          // A value the parser would refuse makes the whole file its to judge.
          const std::string_view value = s.skipValue();
          // The parsed value is thrown away; only whether parsing succeeds matters. The scanner
          // finds where a value ends, and this confirms that the parser would accept it.
          try {
            parseJson(value);
          } catch (const CoreError&) {
            return std::nullopt;
          }
          skipped.push_back(english);
        }
        s.skipSpace();
      } while (s.consume(','));
      s.expect('}');
    }
    s.skipSpace();
    // Text after the closing brace is left for the general parser to judge.
    if (!s.atEnd()) return std::nullopt;
    return table;
  } catch (const JsonScanner::Unexpected&) {
    return std::nullopt;
  }
}

}  // namespace

ContentTranslations::Table ContentTranslations::parseTable(std::string_view fileText,
                                                           std::vector<std::string>* skipped) {
  // Keys are collected here first, so a scan that gives up halfway leaves nothing in the caller's
  // list and the second reading does not report them twice.
  std::vector<std::string> scanned;
  if (std::optional<Table> table = scanTable(fileText, scanned)) {
    if (skipped) skipped->insert(skipped->end(), scanned.begin(), scanned.end());
    return std::move(*table);
  }
  return parseTableTree(fileText, skipped);
}

// One language's entry. Copies of ContentTranslations point to the same entry, so a file read
// through one copy is read for all of them.
struct ContentTranslations::Language {
  // Set before the language is shared, read only after.
  bool unread = false;
  std::string file;  // until read
  std::once_flag reading;
  std::optional<Table> table;  // none: the file is not a JSON object of texts
  std::vector<std::string> skipped;
  std::string error;

  const Language& read() {
    if (unread) {
      // Threads that ask at the same time wait here until the first has filled the table. `unread`
      // stays true afterwards, so later calls still pass through the flag, which makes the
      // finished table visible to them. An exception other than CoreError leaves the flag unset
      // and the file in place, so the next call tries again.
      std::call_once(reading, [this] {
        try {
          table = parseTable(file, &skipped);
        } catch (const CoreError& e) {
          // A file that fails is reported as a whole, so keys noted before the error must not
          // appear beside it.
          skipped.clear();
          error = e.what();
        }
        // Swapping with a temporary frees the buffer, which clear() need not do.
        std::string().swap(file);
      });
    }
    return *this;
  }
};

// Parses at once, so a bad file throws here and not at the first lookup. When a language is listed
// twice, the later file replaces the earlier one.
ContentTranslations ContentTranslations::fromStrings(
    const std::vector<std::pair<std::string, std::string>>& files) {
  ContentTranslations out;
  for (const auto& [language, text] : files)
    out.add(language, parseTable(text));
  return out;
}

void ContentTranslations::add(std::string language, Table table) {
  auto entry = std::make_shared<Language>();
  entry->table = std::move(table);
  // Replaces the pointer in this object only; copies made earlier keep the entry they had.
  byLanguage_.insert_or_assign(std::move(language), std::move(entry));
}

void ContentTranslations::addFile(std::string language, std::string fileText) {
  auto entry = std::make_shared<Language>();
  entry->unread = true;
  entry->file = std::move(fileText);
  byLanguage_.insert_or_assign(std::move(language), std::move(entry));
}

// May parse the file although it is const: the map holds pointers, and the entry behind one stays
// modifiable.
const ContentTranslations::Language* ContentTranslations::ready(std::string_view language) const {
  const auto it = byLanguage_.find(language);
  return it == byLanguage_.end() ? nullptr : &it->second->read();
}

// The result points into the shared table, so it must not outlive the last copy that holds this
// language's entry.
const std::string* ContentTranslations::lookup(std::string_view language,
                                               std::string_view english) const {
  const Table* t = table(language);
  if (!t) return nullptr;
  const auto it = t->find(std::string(english));
  if (it == t->end() || it->second.empty()) return nullptr;
  return &it->second;
}

bool ContentTranslations::hasLanguage(std::string_view language) const {
  return table(language) != nullptr;
}

// Reads every file still unread, since a language counts only when its file gave a table.
std::vector<std::string> ContentTranslations::languages() const {
  std::vector<std::string> out;
  for (const auto& [language, entry] : byLanguage_) {
    if (entry->read().table) out.push_back(language);
  }
  return out;
}

const ContentTranslations::Table* ContentTranslations::table(std::string_view language) const {
  const Language* entry = ready(language);
  return entry && entry->table ? &*entry->table : nullptr;
}

std::vector<SkippedTranslation> ContentTranslations::skipped() const {
  std::vector<SkippedTranslation> out;
  for (const auto& [language, entry] : byLanguage_) {
    const Language& read = entry->read();
    if (!read.table) out.push_back(SkippedTranslation{language, "", read.error});
    for (const std::string& english : read.skipped)
      out.push_back(SkippedTranslation{language, english, "the translation is not a text"});
  }
  return out;
}

namespace {
const LocalizedText::Entries& emptyEntries() {
  static const LocalizedText::Entries empty;
  return empty;
}
}  // namespace

LocalizedText::LocalizedText(std::string english) {
  // Built in place: a braced list would copy the text once more.
  Entries entries;
  entries.reserve(1);
  entries.emplace_back("en", std::move(english));
  entries_ = std::make_shared<const Entries>(std::move(entries));
}

LocalizedText::LocalizedText(Entries texts) {
  // An empty list leaves the pointer null, the same state as a default-constructed text.
  if (!texts.empty()) entries_ = std::make_shared<const Entries>(std::move(texts));
}

const LocalizedText::Entries& LocalizedText::texts() const {
  return entries_ ? *entries_ : emptyEntries();
}

LocalizedText LocalizedText::fromJson(const Json& value) {
  if (value.is_null()) return LocalizedText();
  if (value.is_string()) return LocalizedText(value.get<std::string>());
  if (!value.is_object()) throw TypeError("A content text must be a string or an object");
  Entries entries;
  entries.reserve(value.size());
  for (const auto& [language, text] : value.items()) {
    if (!text.is_string()) {
      throw TypeError("The \"" + language + "\" text of a content text is not a string");
    }
    entries.emplace_back(language, text.get<std::string>());
  }
  return LocalizedText(std::move(entries));
}

Json LocalizedText::toJson() const {
  Json out = Json::object();
  for (const auto& [language, text] : texts())
    out[language] = text;
  return out;
}

const std::string* LocalizedText::entry(std::string_view language) const {
  for (const auto& [code, text] : texts()) {
    if (code == language) return &text;
  }
  return nullptr;
}

// With no English entry the tables cannot be asked, because English is their key, and the first
// entry is used: {"de": "Hallo"} asked for "fr" gives "Hallo".
std::string LocalizedText::resolve(std::string_view language,
                                   const ContentTranslations& translations) const {
  if (const std::string* own = entry(language)) return *own;
  const std::string* english = entry("en");
  if (!english) return texts().empty() ? std::string() : texts().front().second;
  if (const std::string* translated = translations.lookup(language, *english)) return *translated;
  return *english;
}

std::string LocalizedText::format(std::string_view language,
                                  const std::vector<std::pair<std::string, std::string>>& values,
                                  const ContentTranslations& translations) const {
  std::string text = resolve(language, translations);
  // Each pair works on the result of the one before, so order matters: "{a}" with a = "{b}" and
  // then b = "x" ends as "x".
  for (const auto& [name, value] : values) {
    const std::string placeholder = "{" + name + "}";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, from)) {
      out.append(text, from, at - from);
      out += value;
      // Continues behind the placeholder in the old text, so an inserted value is not searched in
      // the same pass. For "Hi {n}!" with n = "Bo", the match is at 3, "Hi " and "Bo" are
      // appended, and the search goes on from 6, leaving "!".
      from = at + placeholder.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

}  // namespace morvane
