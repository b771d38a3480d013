/*
 * Checks how a locale string picks a text class and what happens when none fits. Table rows go
 * through both lookupAppLocalizations and the shared AppLocalizations::delegate, so isSupported
 * has to agree with whether the lookup returns or throws. Other tests read the error text, the
 * order of supportedLocales and the locale that a directly built class reports. The closing tests
 * walk supportedLocales, so a language added to that list is covered by them without a new row.
 */
#include "app_localizations.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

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

struct LookupCase {
  const char* locale;
  // Held by reference because type_info objects can't be copied. The object that typeid names
  // lives until the program ends, so the reference stays valid.
  const std::type_info& language;
  // The lookup reports the bare language: "zh_Hant_TW" comes back as "zh", although a class built
  // directly with that locale keeps its script and region.
  const char* canonicalLocale;
};

TEST(AppLocalizations_LookupGoesByLanguageAlone, Table) {
  const std::vector<LookupCase> cases = {
      {"ar", typeid(AppLocalizationsAr), "ar"},
      {"de", typeid(AppLocalizationsDe), "de"},
      {"en", typeid(AppLocalizationsEn), "en"},
      {"es", typeid(AppLocalizationsEs), "es"},
      {"fr", typeid(AppLocalizationsFr), "fr"},
      {"hi", typeid(AppLocalizationsHi), "hi"},
      {"ja", typeid(AppLocalizationsJa), "ja"},
      {"ko", typeid(AppLocalizationsKo), "ko"},
      {"ru", typeid(AppLocalizationsRu), "ru"},
      {"ur", typeid(AppLocalizationsUr), "ur"},
      {"zh", typeid(AppLocalizationsZh), "zh"},
      {"en_US", typeid(AppLocalizationsEn), "en"},
      {"en_GB", typeid(AppLocalizationsEn), "en"},
      {"en-GB", typeid(AppLocalizationsEn), "en"},
      {"EN_gb", typeid(AppLocalizationsEn), "en"},
      {"zh_Hant", typeid(AppLocalizationsZh), "zh"},
      {"zh_Hant_TW", typeid(AppLocalizationsZh), "zh"},
      {"zh-Hant-TW", typeid(AppLocalizationsZh), "zh"},
      {"ar_EG", typeid(AppLocalizationsAr), "ar"},
      // Replaced language codes count as their current ones.
      {"cmn", typeid(AppLocalizationsZh), "zh"},
      {"arb", typeid(AppLocalizationsAr), "ar"},
  };
  for (const LookupCase& c : cases) {
    const auto localizations = lookupAppLocalizations(c.locale);
    // Stops the test on null because the next line dereferences the result. The EXPECT checks
    // after it let the remaining rows run.
    ASSERT_NE(localizations, nullptr) << c.locale;
    // typeid of the smart pointer would name the pointer type. A reference to the object gives its
    // dynamic type, so a row can tell one language class from another.
    const AppLocalizations& found = *localizations;
    EXPECT_EQ(typeid(found), c.language) << c.locale;
    EXPECT_EQ(found.canonicalLocale(), c.canonicalLocale) << c.locale;
    EXPECT_TRUE(AppLocalizations::delegate.isSupported(c.locale)) << c.locale;
  }
}

TEST(AppLocalizations_UnsupportedLocalesAreRefused, Table) {
  // "iw" is Hebrew under its current code "he", which has no class.
  for (const char* locale : {"pt", "pt_BR", "iw", "he", "", "und"}) {
    EXPECT_FALSE(AppLocalizations::delegate.isSupported(locale)) << locale;
    // An unsupported locale throws instead of falling back to another language, so a caller must
    // ask isSupported first or be ready to catch.
    EXPECT_THROW(lookupAppLocalizations(locale), UnsupportedLocaleError) << locale;
  }
  // Old codes are replaced and the region is dropped, so "in_ID" gives "id". None of the three
  // results is a supported language.
  EXPECT_EQ(normalizedLanguageCode("iw"), "he");
  EXPECT_EQ(normalizedLanguageCode("in_ID"), "id");
  EXPECT_EQ(normalizedLanguageCode("mo"), "ro");
}

// Gives the text of the thrown error, or "accepted" when the lookup succeeds, so a locale that is
// wrongly let through shows up as a text mismatch.
std::string lookupError(const char* locale) {
  try {
    lookupAppLocalizations(locale);
  } catch (const UnsupportedLocaleError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(AppLocalizations_UnsupportedLocaleErrorNamesTheLocale, Text) {
  EXPECT_EQ(lookupError("pt"),
            "AppLocalizations.delegate failed to load unsupported locale \"pt\". Please report "
            "this fault with a sample that shows it and the settings the message generator ran "
            "with.");
  // The locale is written as its parts joined by underscores.
  const std::string prefix = "AppLocalizations.delegate failed to load unsupported locale ";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"pt_BR", "\"pt_BR\". "},
      {"pt-BR", "\"pt_BR\". "},
      {"sr_Latn_RS", "\"sr_Latn_RS\". "},
  };
  for (const auto& [locale, quoted] : cases) {
    // rfind from position 0 can match only at the very start, so a result of 0 means the message
    // begins with the prefix and the quoted locale.
    EXPECT_EQ(lookupError(locale).rfind(prefix + quoted, 0), 0u) << lookupError(locale);
  }
}

TEST(AppLocalizations_SupportedLocalesAreTheElevenLanguages, InOrder) {
  const std::vector<std::string_view> expected = {"ar", "de", "en", "es", "fr", "hi",
                                                  "ja", "ko", "ru", "ur", "zh"};
  EXPECT_EQ(std::vector<std::string_view>(AppLocalizations::supportedLocales.begin(),
                                          AppLocalizations::supportedLocales.end()),
            expected);
  for (std::string_view code : AppLocalizations::supportedLocales) {
    // Ties the list to the classes: a code listed without a class that answers to exactly that
    // code fails here.
    EXPECT_EQ(AppLocalizations::delegate.load(code)->canonicalLocale(), code);
  }
}

TEST(AppLocalizations_DelegateNeverAsksForReload, AnyOldDelegate) {
  const AppLocalizationsDelegate other;
  EXPECT_FALSE(AppLocalizations::delegate.shouldReload(other));
  EXPECT_FALSE(AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

// Separators become underscores and each part gets its own case: "zh-hant-tw" turns into
// "zh_Hant_TW". Without an argument the class reports its own language.
TEST(AppLocalizations_ConstructorCanonicalisesItsLocale, Table) {
  EXPECT_EQ(AppLocalizationsEn().canonicalLocale(), "en");
  EXPECT_EQ(AppLocalizationsEn("en-GB").canonicalLocale(), "en_GB");
  EXPECT_EQ(AppLocalizationsZh("zh-hant-tw").canonicalLocale(), "zh_Hant_TW");
}

TEST(AppLocalizations_CountsAreAsciiDigitsInEveryLanguage, AllClasses) {
  for (std::string_view code : AppLocalizations::supportedLocales) {
    const auto localizations = lookupAppLocalizations(code);
    // 1234567 is long enough for a thousands separator. The digits are searched for as "1234567",
    // so "1,234,567" or the native digits of Arabic, Hindi or Urdu would not match.
    for (int count : {0, 7, 12, 1234567, -5}) {
      const std::string digits = std::to_string(count);
      EXPECT_NE(localizations->bondTerm(count).find(digits), std::string::npos)
          << code << " " << count;
      EXPECT_NE(localizations->prepayPreviewTenure(3, digits).find(digits), std::string::npos)
          << code << " " << count;
    }
  }
}

TEST(AppLocalizations_AppTitleIsTheSameEverywhere, AllClasses) {
  for (std::string_view code : AppLocalizations::supportedLocales) {
    EXPECT_EQ(lookupAppLocalizations(code)->appTitle(), "Morvane") << code;
  }
}

}  // namespace
}  // namespace morvane
