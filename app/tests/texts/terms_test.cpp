#include "texts/terms.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_localizations.h"
#include "support/shipped_catalog.h"

namespace morvane {
namespace {

using testing_support::shippedTerms;

// A region of our own: an id and its terms as they would stand in the regions file.
RegionPreset region(Json terms) {
  return RegionPreset::fromJson(
      Json{{"id", "test"}, {"name", "Test"}, {"currency", "crown"}, {"terms", std::move(terms)}});
}

Terms englishTerms(const RegionPreset& preset, const ContentTranslations& translations = {}) {
  return Terms(preset, *lookupAppLocalizations("en"), "en", translations);
}

TEST(Terms, ShippedRegionsNameTheProductsInTheLanguageInUse) {
  struct Case {
    const char* region;
    const char* language;
    std::vector<std::string> expected;  // emi, fd, fdShort, rd, rdShort, sip, sipShort
  };
  const Case cases[] = {
      // No terms of its own: the messages, capitalised; the short plan is the long one.
      {"generic", "en", {"EMI", "Fixed Deposit", "FD", "Recurring Deposit", "RD", "SIP", "SIP"}},
      // Russian short names start small in the catalogue and are shown with a capital.
      {"generic",
       "ru",
       {"Платёж", "Срочный вклад", "Вклад", "Пополняемый вклад", "Пополняемый вклад", "Инвестплан",
        "Инвестплан"}},
      {"india",
       "en",
       {"EMI", "Fixed deposit", "FD", "Recurring deposit", "RD", "Systematic investment plan",
        "SIP"}},
      {"usa",
       "en",
       {"Monthly payment", "Certificate of deposit", "CD", "Automatic savings plan", "Auto-savings",
        "Automatic investment plan", "Auto-invest"}},
      // The region's English wording reaches other languages through the content translations.
      {"usa",
       "fr",
       {"Échéance mensuelle", "Certificat de dépôt", "CD", "Plan d'épargne automatique",
        "Plan d'épargne auto", "Plan d'investissement automatique", "Placement auto"}},
      {"europe",
       "de",
       {"Monatsrate", "Festgeld", "Festgeld", "Ratensparvertrag", "Sparvertrag", "Fondssparplan",
        "Sparplan"}},
      {"uk",
       "ru",
       {"Платёж по кредиту", "Срочный сберегательный счёт", "Срочный счёт",
        "Счёт регулярных накоплений", "Счёт регулярных накоплений",
        "Регулярный инвестиционный план", "Ежемесячное инвестирование"}},
      {"japan",
       "ja",
       {"毎月の返済額", "定期預金", "定期預金", "積立定期預金", "積立定期預金", "積立投資",
        "積立投資"}},
      {"india",
       "hi",
       {"EMI", "सावधि जमा", "FD", "आवर्ती जमा", "RD", "सिस्टमैटिक इन्वेस्टमेंट प्लान", "SIP"}},
  };
  for (const Case& c : cases) {
    const Terms terms = shippedTerms(c.region, c.language);
    const std::vector<std::string> got{terms.emi(),     terms.fd(),  terms.fdShort(), terms.rd(),
                                       terms.rdShort(), terms.sip(), terms.sipShort()};
    EXPECT_EQ(got, c.expected) << c.region << " " << c.language;
  }
}

TEST(Terms, EveryShippedRegionHasEveryTermInEveryLanguage) {
  const auto catalog = testing_support::shippedCatalog();
  ASSERT_FALSE(catalog->regions.empty());
  for (const std::string& id : catalog->regions.ids()) {
    for (const std::string_view language : AppLocalizations::supportedLocales) {
      const Terms terms = shippedTerms(id, language);
      for (const std::string& term : {terms.emi(), terms.fd(), terms.fdShort(), terms.rd(),
                                      terms.rdShort(), terms.sip(), terms.sipShort()}) {
        EXPECT_FALSE(term.empty()) << id << " " << language;
        EXPECT_EQ(Terms::capitalized(term), term) << id << " " << language;
      }
    }
  }
}

TEST(Terms, ARegionsOwnWordingWinsOverTheMessage) {
  ContentTranslations french;
  french.add("fr", {{"monthly payment", "mensualité"}});
  const RegionPreset preset = region(Json{
      {"emi", "monthly payment"},
      {"sip", "fund plan"},
      {"fd", Json{{"de", "Festgeld"}}},
      {"rd", ""},
  });

  const Terms english = englishTerms(preset, french);
  EXPECT_EQ(english.emi(), "Monthly payment");
  EXPECT_EQ(english.inText(english.emi()), "monthly payment");
  // A short plan name falls back to the region's long one, not to the message.
  EXPECT_EQ(english.sip(), "Fund plan");
  EXPECT_EQ(english.sipShort(), "Fund plan");
  // A text without an English entry resolves to the entry it has.
  EXPECT_EQ(english.fd(), "Festgeld");
  // A term that the region leaves empty stays empty.
  EXPECT_EQ(english.rd(), "");
  EXPECT_EQ(english.rdShort(), "RD");
  EXPECT_EQ(english.fdShort(), "FD");

  const Terms inFrench(preset, *lookupAppLocalizations("fr"), "fr", french);
  EXPECT_EQ(inFrench.emi(), "Mensualité");
  EXPECT_EQ(inFrench.inText(inFrench.emi()), "mensualité");
  EXPECT_EQ(inFrench.sip(), "Fund plan");
}

TEST(Terms, TermsInsideRunningText) {
  struct Case {
    const char* language;
    const char* term;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "Fixed Deposit", "fixed deposit"},
      {"en", "FD", "FD"},
      {"en", "EMI", "EMI"},
      {"en", "Auto-savings", "auto-savings"},
      {"en", "Certificate of deposit", "certificate of deposit"},
      // Single letters, words starting with a digit or a small letter, "X1" and acronyms stay.
      {"en", "Plan A", "plan A"},
      {"en", "X1 Plan", "X1 plan"},
      {"en", "3rd Plan", "3rd plan"},
      {"en", "iPlan", "iPlan"},
      {"en", "CDs", "CDs"},
      {"en", "", ""},
      // White space of any kind is kept as it is, and each run is judged alone.
      {"en", "  Fixed\tDeposit\n", "  fixed\tdeposit\n"},
      {"en", "Fixed\u00A0Deposit", "fixed\u00A0deposit"},
      {"es", "Depósito a plazo fijo", "depósito a plazo fijo"},
      {"fr", "Échéance mensuelle", "échéance mensuelle"},
      {"fr", "Plan d'épargne", "plan d'épargne"},
      {"fr", "ÉTAT", "ÉTAT"},
      {"ru", "Срочный депозит", "срочный депозит"},
      {"ru", "ОФЗ", "ОФЗ"},
      // German nouns keep their capitals; scripts without case are untouched anyway.
      {"de", "Fixed Deposit", "Fixed Deposit"},
      {"de", "Festgeld", "Festgeld"},
      {"ja", "Fixed Deposit", "Fixed Deposit"},
      {"hi", "Fixed Deposit", "Fixed Deposit"},
      // Bytes that are not UTF-8 pass through.
      {"en", "\xFF\xFE Deposit", "\xFF\xFE deposit"},
      {"en", "D\xFF", "D\xFF"},
  };
  const RegionPreset none = region(Json::object());
  for (const Case& c : cases) {
    const Terms terms(none, *lookupAppLocalizations(c.language), c.language, {});
    EXPECT_EQ(terms.inText(c.term), c.expected) << c.language << " [" << c.term << "]";
  }
}

// A lesson or the guide names a product as the bank of the region does, with an abbreviation the
// region uses after it, and never the same word twice; a region without names of its own leaves
// the heading to the glossary's term.
TEST(Terms, ProductNamesFollowTheRegion) {
  struct Case {
    const char* region;
    const char* language;
    const char* glossaryId;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"europe", "ru", "rd", "Депозит с регулярными взносами"},
      {"europe", "es", "fd", "Depósito a plazo"},
      {"europe", "de", "rd", "Ratensparvertrag"},
      {"india", "en", "fd", "Fixed deposit (FD)"},
      {"india", "hi", "sip", "सिस्टमैटिक इन्वेस्टमेंट प्लान (SIP)"},
      {"india", "en", "emi", "EMI"},
      {"generic", "en", "rd", std::nullopt},
      {"generic", "en", "emi", std::nullopt},
      {"generic", "hi", "sip", std::nullopt},
      // The short name is no abbreviation here: "定期預金（定期預金）" would say it twice.
      {"japan", "ja", "fd", "定期預金"},
      // The long name holds the abbreviation already.
      {"usa", "ja", "fd", "CD\uFF08定期預金\uFF09"},
      {"uk", "en", "emi", "Monthly repayment"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shippedTerms(c.region, c.language).productName(c.glossaryId), c.expected)
        << c.region << " " << c.language << " " << c.glossaryId;
  }
  EXPECT_EQ(shippedTerms("europe", "en").productName("stock"), std::nullopt);
  // Japanese and Chinese set the abbreviation in their own full-width parentheses.
  const RegionPreset abbreviated = region(Json{{"fd", "Fixed deposit"}, {"fdShort", "TD"}});
  const Terms japanese(abbreviated, *lookupAppLocalizations("ja"), "ja",
                       testing_support::shippedCatalog()->translations);
  EXPECT_EQ(japanese.productName("fd"), "定期預金\uFF08TD\uFF09");
}

// Content names a product through a placeholder: capitalised where it opens a sentence, in
// running-text form elsewhere, and any other braces stay as written.
TEST(Terms, FillSetsTheRegionsNamesIntoContent) {
  const Terms europe = shippedTerms("europe", "en");
  EXPECT_EQ(europe.fill("Open your first {rd}."), "Open your first regular savings deposit.");
  EXPECT_EQ(europe.fill("{fd} pays more. Keep your {sipShort} going! {emi} is due."),
            "Term deposit pays more. Keep your fund plan going! Monthly installment is due.");
  EXPECT_EQ(europe.fill("Earn {amount} with {unknown} and {rd"),
            "Earn {amount} with {unknown} and {rd");
  EXPECT_EQ(shippedTerms("india", "en").fill("Keep your {fd} and your {fdShort}."),
            "Keep your fixed deposit and your FD.");
  EXPECT_EQ(shippedTerms("europe", "de").fill("{rd} abschließen."),
            "Ratensparvertrag abschließen.");
  EXPECT_EQ(shippedTerms("europe", "ru").fill("Открой {rd}."),
            "Открой депозит с регулярными взносами.");
}

// In English the article before a product's name agrees with the name: "an" before a vowel's
// sound, none before a name that takes none, kept capital where it opens a sentence.
TEST(Terms, FillGivesEnglishNamesTheirArticle) {
  struct Case {
    const char* region;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"generic", "A {fd} pays more.", "A fixed deposit pays more."},
      {"europe", "A {fd} pays more.", "A term deposit pays more."},
      {"uk", "A {fd} pays more.", "Fixed-term savings pays more."},
      {"uk", "Priya has a {fd} growing.", "Priya has fixed-term savings growing."},
      {"uk", "Priya has an {fd} growing.", "Priya has fixed-term savings growing."},
      {"usa", "Open a {rd}. An {sip} too.",
       "Open an automatic savings plan. An automatic investment plan too."},
      {"japan", "A {rd} matured.", "Installment savings matured."},
      {"japan", "Start a {sipShort}.", "Start an accumulation plan."},
      {"usa", "Start a {sipShort}.", "Start auto-invest."},
      {"uk", "Keep a {sipShort} going.", "Keep monthly investing going."},
      // Capitals are read letter by letter unless a consonant and a vowel open them.
      {"generic", "a {fdShort}, a {rdShort}, an {sip}, a {emi}", "an FD, an RD, a SIP, an EMI"},
      {"usa", "Buy an {fdShort}.", "Buy a CD."},
      // Only a whole word "a" or "an" just before the name is an article.
      {"europe", "Data {fd} and Ca {rd}", "Data term deposit and Ca regular savings deposit"},
      {"uk", "The {fd} and your {rd}.", "The fixed-term savings and your regular saver."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shippedTerms(c.region, "en").fill(c.text), c.expected) << c.region << " " << c.text;
  // Other languages keep their articles as written.
  EXPECT_EQ(shippedTerms("uk", "fr").fill("Un {fd} rapporte plus."),
            "Un compte à terme rapporte plus.");
}

TEST(Terms, CapitalizedUpperCasesTheFirstCodePointOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"emi plan", "Emi plan"},
      {"EMI", "EMI"},
      {"échéance", "Échéance"},
      {"вклад", "Вклад"},
      {"ǆungla", "Ǆungla"},
      {"1st plan", "1st plan"},
      {"定期", "定期"},
      {"\xFFplan", "\xFFplan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Terms::capitalized(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace morvane
