/*
 * Checks how a text with entries per language is read from JSON, resolved for a language, filled
 * with values and written back, and how translation tables are read from JSON files. The two meet
 * in resolve, which looks at the text's own entry first and then uses the English text as the key
 * into the language's table. The last tests cover the table reader alone: what it refuses, what it
 * leaves out, and that its two parse functions agree on the same input.
 */
#include "content/localized_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "errors.h"

namespace morvane {
namespace {

// The German table holds an empty string for "Bills", so tests can tell an empty translation from
// a filled one. The French table has no "Bills" at all.
ContentTranslations germanAndFrench() {
  return ContentTranslations::fromStrings({
      {"de", R"({"Savings":"Ersparnisse","Bills":""})"},
      {"fr", R"({"Savings":"Épargne"})"},
  });
}

TEST(LocalizedText, ResolvesOwnEntryThenEnglishThenTranslation) {
  const auto tr = germanAndFrench();
  // A bare JSON string is taken as the English entry, which is also the key for the table lookups
  // below.
  const LocalizedText plain = LocalizedText::fromJson(Json("Savings"));
  EXPECT_EQ(plain.resolve("de", tr), "Ersparnisse");
  EXPECT_EQ(plain.resolve("fr", tr), "Épargne");
  // There is no Japanese table, so the English text comes back unchanged.
  EXPECT_EQ(plain.resolve("ja", tr), "Savings");
  EXPECT_EQ(plain.resolve(), "Savings");

  const LocalizedText own =
      LocalizedText::fromJson(parseJson(R"({"en":"Savings","de":"Rücklage"})"));
  // The table has "Ersparnisse" for the same English text, but the text's own German entry comes
  // first.
  EXPECT_EQ(own.resolve("de", tr), "Rücklage");

  // With neither a French nor an English entry, the text still shows what it has. Even a request
  // for English gets the German words rather than an empty string.
  const LocalizedText germanOnly = LocalizedText::fromJson(parseJson(R"({"de":"Nur Deutsch"})"));
  EXPECT_EQ(germanOnly.resolve("fr", tr), "Nur Deutsch");
  EXPECT_EQ(germanOnly.resolve("en", tr), "Nur Deutsch");
  EXPECT_EQ(germanOnly.toString(), "Nur Deutsch");

  // An empty translation counts as missing.
  EXPECT_EQ(LocalizedText("Bills").resolve("de", tr), "Bills");
  // JSON null reads as an empty text and is not an error, unlike the wrong types refused further
  // down.
  EXPECT_EQ(LocalizedText::fromJson(Json()).resolve("de", tr), "");
  EXPECT_TRUE(LocalizedText::fromJson(Json()).isEmpty());
}

TEST(LocalizedText, FormatReplacesPlaceholdersInOrder) {
  const ContentTranslations none;
  // The values are a list of pairs and not a map because their order decides the result, as the
  // chained case below shows.
  const std::vector<std::pair<std::string, std::string>> values{{"company", "Alpha"},
                                                                {"sector", "banks"}};
  EXPECT_EQ(LocalizedText("{company} leads {sector}").format("en", values, none),
            "Alpha leads banks");
  EXPECT_EQ(LocalizedText("{company} and {company}").format("en", values, none), "Alpha and Alpha");
  // A placeholder without a value stays in the output, braces included.
  EXPECT_EQ(LocalizedText("{missing} stays").format("en", values, none), "{missing} stays");
  // A later entry also replaces inside values inserted by earlier ones.
  EXPECT_EQ(LocalizedText("{a}").format("en", {{"a", "{b}"}, {"b", "x"}}, none), "x");
  // A value that contains its own placeholder is inserted once and not expanded again, otherwise
  // this call would never end. "{b}" has no value here and stays.
  EXPECT_EQ(LocalizedText("{b}{a}").format("en", {{"a", "{a}"}}, none), "{b}{a}");
}

TEST(LocalizedText, JsonFormRoundTrips) {
  const LocalizedText plain = LocalizedText::fromJson(Json("Hello"));
  // A text read from a bare string is written as an object, so the JSON differs from the input
  // while the text read back is equal.
  EXPECT_EQ(canonicalJson(plain.toJson()), R"({"en":"Hello"})");
  const LocalizedText back = LocalizedText::fromJson(plain.toJson());
  EXPECT_EQ(back, plain);
  EXPECT_EQ(canonicalJson(LocalizedText().toJson()), "{}");
  const LocalizedText two = LocalizedText::fromJson(parseJson(R"({"fr":"Bonjour","en":"Hello"})"));
  // Entries keep the order of the file, with French before English here, and are not sorted by
  // language.
  EXPECT_EQ(two.texts().front().first, "fr");
  EXPECT_EQ(LocalizedText::fromJson(two.toJson()), two);
}

TEST(LocalizedText, RejectsWrongJsonTypes) {
  EXPECT_THROW(LocalizedText::fromJson(Json(5)), TypeError);
  EXPECT_THROW(LocalizedText::fromJson(Json::array()), TypeError);
  EXPECT_THROW(LocalizedText::fromJson(parseJson(R"({"en":3})")), TypeError);
}

TEST(ContentTranslations, RejectsFilesThatAreNotObjectsAndSkipsEntriesThatAreNotTexts) {
  EXPECT_THROW(ContentTranslations::fromStrings({{"de", "[1,2]"}}), TypeError);
  // Broken JSON is a FormatError, while valid JSON of the wrong shape, as in the line above, is a
  // TypeError.
  EXPECT_THROW(ContentTranslations::fromStrings({{"de", "{"}}), FormatError);
  std::vector<std::string> skipped;
  // One bad entry does not spoil the table: its key goes to the skipped list in file order and the
  // other entries are kept.
  const auto table =
      ContentTranslations::parseTable(R"({"a":1,"b":"B","c":null,"d":{"e":"f"}})", &skipped);
  EXPECT_EQ(table, (ContentTranslations::Table{{"b", "B"}}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"a", "c", "d"}));
  const auto tr = germanAndFrench();
  EXPECT_EQ(tr.lookup("es", "Savings"), nullptr);
  // This has to be an ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(tr.lookup("de", "Savings"), nullptr);
  EXPECT_EQ(*tr.lookup("de", "Savings"), "Ersparnisse");
  // The empty German entry is reported as absent, which is why resolving "Bills" falls back to
  // English.
  EXPECT_EQ(tr.lookup("de", "Bills"), nullptr);
}

// The file is read in place; whatever the text, the table, the entries left out and the
// errors are those of the general parser's reading.
TEST(ContentTranslations, ReadsEveryFileAsTheGeneralParserDoes) {
  // Turns a reading into one string, so that success and failure compare alike. Table entries are
  // sorted first, which keeps the table's own iteration order out of the result, while skipped
  // keys stay in the order reported. For an error both the type name and the message count.
  const auto outcome = [](auto read, std::string_view text) {
    std::vector<std::string> skipped;
    try {
      const ContentTranslations::Table table = read(text, &skipped);
      const std::map<std::string, std::string> sorted(table.begin(), table.end());
      std::string out = "table";
      for (const auto& [english, translated] : sorted)
        out += " [" + english + "=" + translated + "]";
      for (const std::string& s : skipped)
        out += " skipped " + s;
      return out;
    } catch (const CoreError& e) {
      return std::string(typeid(e).name()) + " " + e.what();
    }
  };
  // The inputs cover the places where two readers could drift apart: repeated keys whose first or
  // last value is not a text, escapes and surrogate pairs, a lone surrogate, a raw control
  // character, broken UTF-8, trailing content, a byte order mark and empty input.
  const std::vector<std::string> files = {
      "{}",
      " \n{\n  \"Rent\": \"Miete\",\n  \"Bills\" : \"\"\n}\n",
      R"({"Caf\u00e9":"Caf\u00e9","Tab":"\t\"\\\/","Smile":"\ud83d\ude00"})",
      R"({"a":"x","a":"y"})",
      R"({"a":1,"a":"y"})",
      R"({"a":"y","a":[1]})",
      R"({"n":-0.5e3,"t":true,"o":{"p":[1,{"q":null}]}})",
      R"({"bad":[1 2]})",
      R"({"lone":"\udc00"})",
      "{\"ctl\":\"a\x01b\"}",
      "{\"utf\":\"\xc3\x28\"}",
      R"({"a":"b"} x)",
      R"({"a":"b",})",
      R"({"a" "b"})",
      "\xef\xbb\xbf{\"bom\":\"x\"}",
      R"(["x"])",
      "",
  };
  for (const std::string& text : files) {
    EXPECT_EQ(outcome(ContentTranslations::parseTable, text),
              outcome(ContentTranslations::parseTableTree, text))
        << text;
  }
}

}  // namespace
}  // namespace morvane
