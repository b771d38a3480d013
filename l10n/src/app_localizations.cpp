/*
 * Finds the message class for a locale name and builds it. ICU reduces the name to a language code
 * with outdated codes replaced, and that code is looked up in a fixed table of creation functions.
 * The delegate's two questions, whether a locale is supported and what its catalogue is, go
 * through the same reduction but consult different lists, which must name the same languages. An
 * unknown language ends in an exception from the lookup and in false from isSupported.
 */
#include "app_localizations.h"

#include <unicode/locid.h>

#include "app_localizations_ar.h"
#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "app_localizations_es.h"
#include "app_localizations_fr.h"
#include "app_localizations_hi.h"
#include "app_localizations_ja.h"
#include "app_localizations_ko.h"
#include "app_localizations_ru.h"
#include "app_localizations_ur.h"
#include "app_localizations_zh.h"

namespace morvane {
namespace {

// Accepts both "_" and "-" between the parts.
icu::Locale parseLocale(std::string_view locale) {
  // ICU wants a terminated string, which a string_view does not promise, hence the copy.
  return icu::Locale(std::string(locale).c_str());
}

// Language, script and region as they stand, joined by underscores.
std::string localeParts(std::string_view locale) {
  const icu::Locale parsed = parseLocale(locale);
  std::string parts = parsed.getLanguage();
  for (const char* part : {parsed.getScript(), parsed.getCountry()}) {
    // ICU gives an empty string for an absent part, so "en-GB" becomes "en_GB" without a doubled
    // underscore for the script.
    if (*part != '\0') parts += std::string("_") + part;
  }
  return parts;
}

// Gives all language classes one function signature, so that the table can hold plain pointers to
// them.
template <typename Language>
std::unique_ptr<AppLocalizations> make(std::string_view code) {
  return std::make_unique<Language>(code);
}

struct LanguageClass {
  std::string_view code;
  std::unique_ptr<AppLocalizations> (*create)(std::string_view);
};

// Keep the codes in step with AppLocalizations::supportedLocales. A code found there but not here
// makes isSupported say yes and load throw; the reverse hides a working class.
constexpr std::array<LanguageClass, 11> kLanguageClasses{{
    {"ar", &make<AppLocalizationsAr>},
    {"de", &make<AppLocalizationsDe>},
    {"en", &make<AppLocalizationsEn>},
    {"es", &make<AppLocalizationsEs>},
    {"fr", &make<AppLocalizationsFr>},
    {"hi", &make<AppLocalizationsHi>},
    {"ja", &make<AppLocalizationsJa>},
    {"ko", &make<AppLocalizationsKo>},
    {"ru", &make<AppLocalizationsRu>},
    {"ur", &make<AppLocalizationsUr>},
    {"zh", &make<AppLocalizationsZh>},
}};

}  // namespace

const AppLocalizationsDelegate AppLocalizations::delegate{};

AppLocalizations::AppLocalizations(std::string_view locale)
    : canonicalLocale_(icu::Locale::createCanonical(std::string(locale).c_str()).getName()) {}

std::string normalizedLanguageCode(std::string_view locale) {
  // Canonicalising the bare language subtag applies CLDR's table of replaced
  // language codes without letting script or region change the outcome.
  icu::Locale language(parseLocale(locale).getLanguage());
  // ICU calls do nothing when handed a failed status, so it must start out as success.
  UErrorCode status = U_ZERO_ERROR;
  language.canonicalize(status);
  // If canonicalising fails, the code is used as parsed, without replacement.
  if (U_FAILURE(status)) return parseLocale(locale).getLanguage();
  return language.getLanguage();
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(std::string_view locale) {
  const std::string code = normalizedLanguageCode(locale);
  for (const LanguageClass& language : kLanguageClasses) {
    // The instance receives the table's code and not the requested locale: "en-GB" builds the
    // English class with "en".
    if (language.code == code) return language.create(language.code);
  }
  throw UnsupportedLocaleError(
      "AppLocalizations.delegate failed to load unsupported locale \"" + localeParts(locale) +
      "\". Please report this fault with a sample that shows it and the settings the message "
      "generator ran with.");
}

bool AppLocalizationsDelegate::isSupported(std::string_view locale) const {
  const std::string code = normalizedLanguageCode(locale);
  for (std::string_view supported : AppLocalizations::supportedLocales) {
    if (supported == code) return true;
  }
  return false;
}

// Throws UnsupportedLocaleError for a language without a class, so ask isSupported first where
// that can happen.
std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(std::string_view locale) const {
  return lookupAppLocalizations(locale);
}

}  // namespace morvane
