#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"

namespace morvane {

struct GeneratedFile {
  std::string name;
  std::string contents;
};

// How the generated code names the abstract catalogue and its files. The base
// class is hand-written: it includes "<filePrefix>_members.inc" in its class
// body, takes the locale name in its constructor and offers canonicalLocale().
struct CodeNames {
  std::string baseClass = "AppLocalizations";
  std::string baseHeader = "app_localizations.h";
  std::string filePrefix = "app_localizations";
};

// "fr" gives "Fr", the suffix of the language's class name.
std::string languageClassSuffix(std::string_view language);

// The member declarations of the abstract catalogue, and a header and a source
// file with the concrete class of each language.
std::vector<GeneratedFile> generateCode(const Catalogue& catalogue, const CodeNames& names);

}  // namespace morvane
