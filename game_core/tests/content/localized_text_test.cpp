#include "content/localized_text.h"

#include <gtest/gtest.h>

#include "errors.h"

namespace morvane {
namespace {

ContentTranslations germanAndFrench() {
  return ContentTranslations::fromStrings({
      {"de", R"({"Savings":"Ersparnisse","Bills":""})"},
      {"fr", R"({"Savings":"Épargne"})"},
  });
}

TEST(LocalizedText, ResolvesOwnEntryThenEnglishThenTranslation) {
  const auto tr = germanAndFrench();
  const LocalizedText plain = LocalizedText::fromJson(Json("Savings"));
  EXPECT_EQ(plain.resolve("de", tr), "Ersparnisse");
  EXPECT_EQ(plain.resolve("fr", tr), "Épargne");
  EXPECT_EQ(plain.resolve("ja", tr), "Savings");
  EXPECT_EQ(plain.resolve(), "Savings");

  const LocalizedText own =
      LocalizedText::fromJson(parseJson(R"({"en":"Savings","de":"Rücklage"})"));
  EXPECT_EQ(own.resolve("de", tr), "Rücklage");

  const LocalizedText germanOnly = LocalizedText::fromJson(parseJson(R"({"de":"Nur Deutsch"})"));
  EXPECT_EQ(germanOnly.resolve("fr", tr), "Nur Deutsch");
  EXPECT_EQ(germanOnly.resolve("en", tr), "Nur Deutsch");
  EXPECT_EQ(germanOnly.toString(), "Nur Deutsch");

  // An empty translation counts as missing.
  EXPECT_EQ(LocalizedText("Bills").resolve("de", tr), "Bills");
  EXPECT_EQ(LocalizedText::fromJson(Json()).resolve("de", tr), "");
  EXPECT_TRUE(LocalizedText::fromJson(Json()).isEmpty());
}

TEST(LocalizedText, FormatReplacesPlaceholdersInOrder) {
  const ContentTranslations none;
  const std::vector<std::pair<std::string, std::string>> values{{"company", "Alpha"},
                                                                {"sector", "banks"}};
  EXPECT_EQ(LocalizedText("{company} leads {sector}").format("en", values, none),
            "Alpha leads banks");
  EXPECT_EQ(LocalizedText("{company} and {company}").format("en", values, none), "Alpha and Alpha");
  EXPECT_EQ(LocalizedText("{missing} stays").format("en", values, none), "{missing} stays");
  // A later entry also replaces inside values inserted by earlier ones.
  EXPECT_EQ(LocalizedText("{a}").format("en", {{"a", "{b}"}, {"b", "x"}}, none), "x");
  EXPECT_EQ(LocalizedText("{b}{a}").format("en", {{"a", "{a}"}}, none), "{b}{a}");
}

TEST(LocalizedText, JsonFormRoundTrips) {
  const LocalizedText plain = LocalizedText::fromJson(Json("Hello"));
  EXPECT_EQ(canonicalJson(plain.toJson()), R"({"en":"Hello"})");
  const LocalizedText back = LocalizedText::fromJson(plain.toJson());
  EXPECT_EQ(back, plain);
  EXPECT_EQ(canonicalJson(LocalizedText().toJson()), "{}");
  const LocalizedText two = LocalizedText::fromJson(parseJson(R"({"fr":"Bonjour","en":"Hello"})"));
  EXPECT_EQ(two.texts().front().first, "fr");
  EXPECT_EQ(LocalizedText::fromJson(two.toJson()), two);
}

TEST(LocalizedText, RejectsWrongJsonTypes) {
  EXPECT_THROW(LocalizedText::fromJson(Json(5)), TypeError);
  EXPECT_THROW(LocalizedText::fromJson(Json::array()), TypeError);
  EXPECT_THROW(LocalizedText::fromJson(parseJson(R"({"en":3})")), TypeError);
}

TEST(ContentTranslations, RejectsFilesThatAreNotObjectsOfTexts) {
  EXPECT_THROW(ContentTranslations::fromStrings({{"de", "[1,2]"}}), TypeError);
  EXPECT_THROW(ContentTranslations::fromStrings({{"de", R"({"a":1})"}}), TypeError);
  EXPECT_THROW(ContentTranslations::fromStrings({{"de", "{"}}), FormatError);
  const auto tr = germanAndFrench();
  EXPECT_EQ(tr.lookup("es", "Savings"), nullptr);
  ASSERT_NE(tr.lookup("de", "Savings"), nullptr);
  EXPECT_EQ(*tr.lookup("de", "Savings"), "Ersparnisse");
  EXPECT_EQ(tr.lookup("de", "Bills"), nullptr);
}

}  // namespace
}  // namespace morvane
