#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"

namespace morvane {

enum class ParameterType { text, integer };

struct ParameterDeclaration {
  std::string name;
  ParameterType type = ParameterType::text;
  // Declared for the callers' sake; no language may use it.
  bool unused = false;
};

struct KeyDeclaration {
  std::string name;
  std::vector<ParameterDeclaration> parameters;
};

struct LanguageMessages {
  std::string code;
  std::map<std::string, Message, std::less<>> messages;
  // The texts as written in the file, by key.
  std::map<std::string, std::string, std::less<>> sources;
};

// All keys in the template's order, and every language's parsed texts.
struct Catalogue {
  std::vector<KeyDeclaration> keys;
  std::vector<LanguageMessages> languages;
};

// The contents of one message file; the language is the file's base name.
struct MessageSource {
  std::string language;
  std::string json;
};

struct CatalogueBuild {
  Catalogue catalogue;
  // Each problem names the file, the key where there is one, and what is wrong.
  std::vector<std::string> problems;
};

// The plural forms each language must supply in every plural selection, and
// those it may add.
struct PluralRulesOfLanguage {
  std::vector<PluralKeyword> required;
  std::vector<PluralKeyword> optional;
};

// Nullptr for a language without known rules.
const PluralRulesOfLanguage* pluralRulesOf(std::string_view language);

// Reads the template (which also declares every key and its parameters) and the
// other languages' files, and checks that all of them agree. The catalogue is
// usable only when no problem is reported.
CatalogueBuild buildCatalogue(const MessageSource& templateSource,
                              const std::vector<MessageSource>& translations);

}  // namespace morvane
