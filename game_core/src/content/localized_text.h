#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json_util.h"

namespace morvane {

// A translation left out on reading: a whole file (no `english`) or one entry of it.
struct SkippedTranslation {
  std::string language;
  std::string english;  // the entry's English text; empty for the whole file
  std::string reason;

  bool operator==(const SkippedTranslation&) const = default;
};

// Per-language tables of translations keyed by the English content text. Copies share the
// tables, which never change once read.
class ContentTranslations {
 public:
  using Table = std::unordered_map<std::string, std::string>;

  ContentTranslations() = default;
  // Language code → full JSON text of that language's file, in order. A file that is not a
  // JSON object raises TypeError (malformed JSON: FormatError); entries whose value is not a
  // text are left out, as parseTable leaves them.
  static ContentTranslations fromStrings(
      const std::vector<std::pair<std::string, std::string>>& files);
  // One file's table: every member whose value is a text. A member of another value is left
  // out, and its English key is added to `skipped` when one is given. The same errors as
  // fromStrings for a file that is no JSON object. Reads the text in place; parseTableTree
  // gives the same through the general JSON parser.
  static Table parseTable(std::string_view fileText, std::vector<std::string>* skipped = nullptr);
  static Table parseTableTree(std::string_view fileText,
                              std::vector<std::string>* skipped = nullptr);

  void add(std::string language, Table table);
  // Keeps a language's file unread until the first question about that language, from
  // whichever thread asks first: most runs use one language of many. A file that is not a JSON
  // object then costs its language, an entry that is not a text only itself; skipped() lists
  // both.
  void addFile(std::string language, std::string fileText);

  // The translation of an English text, or nullptr when there is none or it is "".
  const std::string* lookup(std::string_view language, std::string_view english) const;
  bool hasLanguage(std::string_view language) const;
  std::vector<std::string> languages() const;
  const Table* table(std::string_view language) const;
  // What reading the files left out, language by language, entries in file order. Reads every
  // file not read yet.
  std::vector<SkippedTranslation> skipped() const;

 private:
  struct Language;
  // The language, its file read; nullptr when there is no such language.
  const Language* ready(std::string_view language) const;

  std::map<std::string, std::shared_ptr<Language>, std::less<>> byLanguage_;
};

// A content text with its own translations. Immutable, so copies share one entry list.
class LocalizedText {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  LocalizedText() = default;
  explicit LocalizedText(std::string english);
  explicit LocalizedText(Entries texts);

  // A text is the single English entry, an object holds one entry per language, and null
  // is the empty text; any other JSON type is a TypeError.
  static LocalizedText fromJson(const Json& value);
  // Always the object form.
  Json toJson() const;

  const Entries& texts() const;
  bool isEmpty() const { return !entries_ || entries_->empty(); }
  const std::string* entry(std::string_view language) const;

  std::string resolve(std::string_view language = "en",
                      const ContentTranslations& translations = ContentTranslations()) const;
  // Resolves, then replaces every "{name}" by its value, entry by entry in order.
  std::string format(std::string_view language,
                     const std::vector<std::pair<std::string, std::string>>& values,
                     const ContentTranslations& translations) const;
  // The English text (or the fallbacks of resolve): one stable text for grouping.
  std::string toString() const { return resolve(); }

  friend bool operator==(const LocalizedText& a, const LocalizedText& b) {
    return a.texts() == b.texts();
  }

 private:
  std::shared_ptr<const Entries> entries_;
};

}  // namespace morvane
