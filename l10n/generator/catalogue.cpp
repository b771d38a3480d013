/*
 * Turns a template and its translations, all JSON objects of message texts, into a catalogue of
 * keys and parsed messages. Problems are collected in a list instead of ending the run at the
 * first. The template's plain names become the keys, and its names with a leading @ declare their
 * parameters. Template and translations then pass through one shared reading step, template first,
 * because translations are compared with the plural use recorded from it. The catalogue may be
 * partly filled when there are problems, so callers need to look at the list before using it.
 */
#include "catalogue.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

namespace morvane {
namespace {

using Json = nlohmann::ordered_json;
using K = PluralKeyword;

// A plural selection must give all the required forms and may add the optional ones. An empty
// required list marks a language whose texts make no plural selection at all.
struct LanguageRulesEntry {
  std::string_view code;
  PluralRulesOfLanguage rules;
};

const std::array<LanguageRulesEntry, 11>& languageTable() {
  // The array size must match the number of entries. Too small a size does not compile, and too
  // large a size leaves entries with an empty code that a lookup could match.
  static const std::array<LanguageRulesEntry, 11> table{{
      {"ar", {{K::zero, K::one, K::two, K::few, K::many, K::other}, {}}},
      {"de", {{K::one, K::other}, {}}},
      {"en", {{K::one, K::other}, {}}},
      {"es", {{K::one, K::other}, {}}},
      {"fr", {{K::one, K::many, K::other}, {}}},
      // A zero form lets a Hindi text tell 0 apart from 1, which CLDR puts together.
      {"hi", {{K::one, K::other}, {K::zero}}},
      {"ja", {{}, {}}},
      {"ko", {{}, {}}},
      {"ru", {{K::one, K::few, K::many, K::other}, {}}},
      {"ur", {{K::one, K::other}, {}}},
      {"zh", {{}, {}}},
  }};
  return table;
}

// Names the generated C++ would not compile with, or that the catalogue's own
// members already take.
const std::set<std::string, std::less<>>& reservedNames() {
  // clang-format off
  static const std::set<std::string, std::less<>> names{
      "alignas", "alignof", "and", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
      "catch", "char", "class", "compl", "concept", "const", "consteval", "constexpr",
      "constinit", "continue", "co_await", "co_return", "co_yield", "decltype", "default",
      "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false", "float",
      "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
      "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
      "register", "requires", "return", "short", "signed", "sizeof", "static", "struct",
      "switch", "template", "this", "throw", "true", "try", "typedef", "typeid", "typename",
      "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
      // Taken by the generated code and the catalogue itself.
      "text", "canonicalLocale", "delegate", "supportedLocales"};
  // clang-format on
  return names;
}

// Accepts a small ASCII letter followed by ASCII letters and digits. So itemCount passes, while
// ItemCount, item_count, 2nd and an empty name fail. Plain range comparisons keep the result
// independent of the locale.
bool isIdentifier(std::string_view name) {
  if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Goes through the fixed keyword list and not the argument, so two lists with the same forms print
// alike whatever their order, and a repeated form prints once. An empty list gives {}.
std::string formList(const std::vector<PluralKeyword>& keywords) {
  std::string list = "{";
  for (PluralKeyword keyword : kAllPluralKeywords) {
    if (std::find(keywords.begin(), keywords.end(), keyword) == keywords.end()) continue;
    // The opening brace already counts as one character, so a size above 1 means that a form has
    // been written.
    if (list.size() > 1) list += ", ";
    list += pluralKeywordName(keyword);
  }
  return list + "}";
}

// Code points that set or isolate text direction. The interface decides the
// direction; a mark inside a message would fight it.
bool isDirectionMark(char32_t c) {
  // The first range holds the embeddings and overrides, the second the isolates.
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The JSON reader has already rejected ill-formed UTF-8.
std::optional<char32_t> firstDirectionMark(std::string_view text) {
  // Decodes the text by hand, one code point at a time. The lead byte alone decides the length,
  // which works only because the input is well-formed.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shifted mask keeps the payload bits of the lead byte, for example 0x0F for three bytes.
    // The bytes E2 80 8F then give 0x2, 0x80 and finally 0x200F, a direction mark.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (isDirectionMark(c)) return c;
    // Steps over the whole character, so that a continuation byte is not taken for a lead byte.
    i += length;
  }
  return std::nullopt;
}

std::string codePointName(char32_t c) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string digits;
  // Four digits are enough, because the code points accepted by isDirectionMark all lie below
  // 0x10000. Leading zeros are kept: 0x61C becomes U+061C.
  for (int shift = 12; shift >= 0; shift -= 4)
    digits += kHex[(c >> shift) & 0xF];
  return "U+" + digits;
}

// Appends to a list owned by the caller, which must outlive the checker. The reading methods
// return nothing when their result can't be used, while checkMessage only reports and leaves it to
// the caller to keep the message.
class Checker {
 public:
  explicit Checker(std::vector<std::string>& problems) : problems_(problems) {}

  // With a key the line reads like "de.json: title: is missing". An empty key drops the middle
  // part, for problems of the whole file.
  void report(std::string_view file, std::string_view key, const std::string& what) {
    std::string line(file);
    if (!key.empty()) line += std::string(": ") + std::string(key);
    problems_.push_back(line + ": " + what);
  }

  // Reads a JSON object, reporting syntax errors and keys that appear twice in
  // one object (the JSON reader would silently keep the last).
  std::optional<Json> readObject(std::string_view file, const std::string& text) {
    // One set of names for each object that is open at the moment. The same name may therefore
    // occur in an outer and an inner object, but not twice in one of them.
    std::vector<std::set<std::string>> open;
    const auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
      if (event == Json::parse_event_t::object_start) {
        open.emplace_back();
      } else if (event == Json::parse_event_t::object_end) {
        open.pop_back();
      } else if (event == Json::parse_event_t::key && !open.empty()) {
        const auto& name = parsed.get_ref<const std::string&>();
        if (!open.back().insert(name).second) report(file, name, "appears twice");
      }
      // Returning true keeps the value in the result. A repeated key is therefore reported without
      // making the read fail.
      return true;
    };
    try {
      Json json = Json::parse(text, callback);
      if (!json.is_object()) {
        report(file, "", "is not a JSON object");
        return std::nullopt;
      }
      return json;
    } catch (const Json::parse_error& error) {
      report(file, "", std::string("is not valid JSON: ") + error.what());
      return std::nullopt;
    }
  }

  // Keeps going after most problems, so that one run reports as many as it can; only a wrong
  // container type ends it at once. After any problem the result is empty and the caller leaves
  // the key without parameters, so texts using them are then reported for undeclared parameters as
  // well.
  std::optional<std::vector<ParameterDeclaration>> readDeclaration(std::string_view file,
                                                                   std::string_view key,
                                                                   const Json& declaration) {
    if (!declaration.is_object()) {
      report(file, key, "the declaration is not an object");
      return std::nullopt;
    }
    std::vector<ParameterDeclaration> parameters;
    bool sound = true;
    for (const auto& [field, value] : declaration.items()) {
      if (field != "params" && field != "unused") {
        report(file, key, "unknown declaration field \"" + field + "\"");
        sound = false;
      }
    }
    if (const auto params = declaration.find("params"); params != declaration.end()) {
      if (!params->is_object()) {
        report(file, key, "\"params\" is not an object");
        return std::nullopt;
      }
      for (const auto& [name, type] : params->items()) {
        // A parameter with a bad name but a valid type is still added below, so "unused" can find
        // it and doesn't cause a second report.
        if (!isIdentifier(name) || reservedNames().count(name) != 0) {
          report(file, key, "parameter name \"" + name + "\" is not a usable identifier");
          sound = false;
        }
        if (type == "text") {
          parameters.push_back({name, ParameterType::text, false});
        } else if (type == "int") {
          parameters.push_back({name, ParameterType::integer, false});
        } else {
          report(
              file, key,
              "parameter " + name + " has type " + type.dump() + ", expected \"text\" or \"int\"");
          sound = false;
        }
      }
    }
    // Has to follow the parameters, because the names are looked up in the list just built. The
    // order of the two fields in the JSON doesn't matter.
    if (const auto unused = declaration.find("unused"); unused != declaration.end()) {
      if (!unused->is_array()) {
        report(file, key, "\"unused\" is not a list");
        return std::nullopt;
      }
      for (const Json& name : *unused) {
        const auto declared =
            std::find_if(parameters.begin(), parameters.end(), [&](const ParameterDeclaration& p) {
              // The type test comes first because get<std::string> throws for other JSON types. An
              // entry that isn't a string matches nothing and is reported below.
              return name.is_string() && p.name == name.get<std::string>();
            });
        if (declared == parameters.end()) {
          report(file, key, "\"unused\" names " + name.dump() + ", which is not a parameter");
          sound = false;
        } else {
          declared->unused = true;
        }
      }
    }
    if (!sound) return std::nullopt;
    return parameters;
  }

  // Every check that concerns one text of one language.
  void checkMessage(std::string_view file, std::string_view language,
                    const PluralRulesOfLanguage* rules, const KeyDeclaration& key,
                    const Message& message, std::optional<bool> templateSelects) {
    if (message.parts.empty()) report(file, key.name, "the text is empty");
    const MessageOutline outline = outlineOf(message);

    for (const std::string& name : outline.parameters) {
      const bool declared =
          std::any_of(key.parameters.begin(), key.parameters.end(),
                      [&](const ParameterDeclaration& p) { return p.name == name; });
      if (!declared) report(file, key.name, "uses undeclared parameter " + name);
    }
    // The declaration is shared by all languages, so a parameter must be used in each text of its
    // key or, if marked unused, in none of them.
    for (const ParameterDeclaration& parameter : key.parameters) {
      const bool used = std::find(outline.parameters.begin(), outline.parameters.end(),
                                  parameter.name) != outline.parameters.end();
      if (used && parameter.unused) {
        report(file, key.name, "uses parameter " + parameter.name + ", which is declared unused");
      } else if (!used && !parameter.unused) {
        report(file, key.name, "parameter " + parameter.name + " is unused");
      }
    }

    for (const PluralSelection* selection : outline.selections) {
      const auto declared = std::find_if(
          key.parameters.begin(), key.parameters.end(),
          [&](const ParameterDeclaration& p) { return p.name == selection->parameter; });
      // An undeclared name is passed over here, as the first loop has already reported it.
      if (declared != key.parameters.end() && declared->type != ParameterType::integer) {
        report(file, key.name,
               "selects a plural form by " + selection->parameter + ", which is not an int");
      }
      // The rules are null for a language missing from the table, which readLanguage reports once
      // for the whole file.
      if (rules != nullptr) checkForms(file, language, *rules, key.name, *selection);
    }

    const bool selects = !outline.selections.empty();
    // Languages without plural forms are exempt: a Japanese text rightly makes no selection where
    // the English template does. The reference is also absent for the template itself and for keys
    // whose template text could not be parsed.
    if (templateSelects && rules != nullptr && !rules->required.empty()) {
      if (*templateSelects && !selects) {
        report(file, key.name, "makes no plural selection, but the template does");
      } else if (!*templateSelects && selects) {
        report(file, key.name, "makes a plural selection, but the template does not");
      }
    }

    for (std::string_view literal : outline.literals) {
      if (const auto mark = firstDirectionMark(literal)) {
        report(file, key.name, "holds the direction mark " + codePointName(*mark));
        // One mark is enough for a report, so a text with several gives a single line.
        break;
      }
    }
  }

 private:
  void checkForms(std::string_view file, std::string_view language,
                  const PluralRulesOfLanguage& rules, std::string_view key,
                  const PluralSelection& selection) {
    // Without plural forms any selection is wrong, so the comparison of forms below would only add
    // a second message.
    if (rules.required.empty()) {
      report(file, key,
             std::string(language) +
                 " writes counts into one text and makes no plural "
                 "selection, but the text selects by " +
                 selection.parameter);
      return;
    }
    std::vector<PluralKeyword> given;
    for (const PluralFormText& form : selection.forms)
      given.push_back(form.keyword);
    const auto has = [](const std::vector<PluralKeyword>& set, PluralKeyword keyword) {
      return std::find(set.begin(), set.end(), keyword) != set.end();
    };
    // The given forms must include all required ones and nothing beyond required plus optional.
    // For Hindi, one and other pass with or without zero; other alone lacks one, and adding few is
    // refused.
    const bool matches = std::all_of(rules.required.begin(), rules.required.end(),
                                     [&](PluralKeyword keyword) { return has(given, keyword); }) &&
                         std::all_of(given.begin(), given.end(), [&](PluralKeyword keyword) {
                           return has(rules.required, keyword) || has(rules.optional, keyword);
                         });
    if (!matches) {
      std::string expected = formList(rules.required);
      if (!rules.optional.empty())
        expected += " (optionally with " + formList(rules.optional) + ")";
      report(file, key,
             "plural forms " + formList(given) + " by " + selection.parameter + " differ from " +
                 expected + " of " + std::string(language));
    }
  }

  std::vector<std::string>& problems_;
};

}  // namespace

// The code must match exactly, so "en" is found but "en-GB" is not. The pointer leads into a
// static table and stays valid; an unknown language gives null.
const PluralRulesOfLanguage* pluralRulesOf(std::string_view language) {
  for (const LanguageRulesEntry& entry : languageTable()) {
    if (entry.code == language) return &entry.rules;
  }
  return nullptr;
}

CatalogueBuild buildCatalogue(const MessageSource& templateSource,
                              const std::vector<MessageSource>& translations) {
  CatalogueBuild build;
  Checker checker(build.problems);
  const std::string templateFile = templateSource.language + ".json";

  const std::optional<Json> templateJson = checker.readObject(templateFile, templateSource.json);
  // Without a template there are no keys to compare with, so the translations are not read. The
  // result holds the problem and an empty catalogue.
  if (!templateJson) return build;

  // Keys in file order; declarations may stand anywhere in the file.
  std::map<std::string, const Json*, std::less<>> declarations;
  for (const auto& [name, value] : templateJson->items()) {
    // Searching backwards from position 0 can match only at the start, so this tests for a leading
    // @.
    if (name.rfind('@', 0) == 0) {
      // The pointer refers into templateJson, which must stay alive and unchanged until the
      // declarations have been read.
      declarations[name.substr(1)] = &value;
      continue;
    }
    if (!isIdentifier(name) || reservedNames().count(name) != 0) {
      checker.report(templateFile, name, "is not a usable member name");
      continue;
    }
    build.catalogue.keys.push_back({name, {}});
  }
  // Needs the complete key list, so it can't be merged into the loop above. The map is sorted, so
  // these problems come out in name order and not in file order.
  for (const auto& [name, declaration] : declarations) {
    // Structured bindings are copied by name: clang 14 cannot capture them.
    const auto key =
        std::find_if(build.catalogue.keys.begin(), build.catalogue.keys.end(),
                     [&name = name](const KeyDeclaration& k) { return k.name == name; });
    if (key == build.catalogue.keys.end()) {
      checker.report(templateFile, "@" + name, "declares parameters of a key that does not exist");
      continue;
    }
    if (auto parameters = checker.readDeclaration(templateFile, name, *declaration)) {
      key->parameters = std::move(*parameters);
    }
  }

  std::map<std::string, bool, std::less<>> templateSelects;
  std::set<std::string, std::less<>> seenLanguages;

  const auto readLanguage = [&](const MessageSource& source, const Json& json, bool isTemplate) {
    const std::string file = source.language + ".json";
    // The first source of a language wins. A later one is reported and dropped whole, including a
    // translation that uses the template's own language.
    if (!seenLanguages.insert(source.language).second) {
      checker.report(file, "", "the language is given twice");
      return;
    }
    const PluralRulesOfLanguage* rules = pluralRulesOf(source.language);
    if (rules == nullptr) checker.report(file, "", "no plural rules are known for this language");

    LanguageMessages language{source.language, {}, {}};
    for (const auto& [name, value] : json.items()) {
      if (name.rfind('@', 0) == 0) {
        if (!isTemplate) {
          checker.report(file, name, "declarations belong in " + templateFile + " only");
        }
        continue;
      }
      const auto key =
          std::find_if(build.catalogue.keys.begin(), build.catalogue.keys.end(),
                       [&name = name](const KeyDeclaration& k) { return k.name == name; });
      if (key == build.catalogue.keys.end()) {
        // In the template, a name without a key was already refused as a member name, so it is not
        // reported again.
        if (!isTemplate) checker.report(file, name, "is not a key of " + templateFile);
        continue;
      }
      if (!value.is_string()) {
        checker.report(file, name, "the text is not a string");
        continue;
      }
      try {
        Message message = parseMessage(value.get_ref<const std::string&>());
        std::optional<bool> reference;
        if (isTemplate) {
          // Recorded only once the text has parsed. For a broken template text the translations
          // find no entry, and their plural use is not compared.
          templateSelects[name] = !outlineOf(message).selections.empty();
        } else if (const auto found = templateSelects.find(name); found != templateSelects.end()) {
          reference = found->second;
        }
        checker.checkMessage(file, source.language, rules, *key, message, reference);
        // The message is kept even if checkMessage reported something. It is moved from here, so
        // the checks must come before this line.
        language.messages.emplace(name, std::move(message));
        language.sources.emplace(name, value.get<std::string>());
      } catch (const MessageSyntaxError& error) {
        // A text with a syntax error is reported and left out of both maps, and reading goes on
        // with the next name.
        checker.report(file, name, error.what());
      }
    }
    for (const KeyDeclaration& key : build.catalogue.keys) {
      // A text that was not a string or did not parse is absent from messages but present in the
      // JSON. It already has its own report, so only names absent from both count as missing.
      if (language.messages.count(key.name) == 0 && !json.contains(key.name)) {
        checker.report(file, key.name, "is missing");
      }
    }
    build.catalogue.languages.push_back(std::move(language));
  };

  // Fills templateSelects for the translations below and makes the template the first entry in the
  // catalogue's languages.
  readLanguage(templateSource, *templateJson, true);
  for (const MessageSource& source : translations) {
    // A translation that can't be read is skipped after its report, and the remaining ones are
    // still checked.
    if (const auto json = checker.readObject(source.language + ".json", source.json)) {
      readLanguage(source, *json, false);
    }
  }
  return build;
}

}  // namespace morvane
