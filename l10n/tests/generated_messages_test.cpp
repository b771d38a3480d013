// The generator's code run end to end on a fixture catalogue whose texts name
// the form they were chosen from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plural_fixture_ar.h"
#include "plural_fixture_en.h"
#include "plural_fixture_fr.h"
#include "plural_fixture_hi.h"
#include "plural_fixture_ja.h"
#include "plural_fixture_ru.h"

namespace morvane {
namespace {

// The caller owns the returned object. Anything not matched above the last line becomes Russian,
// so a new language needs its own branch, and a mistyped code shows up as unexpected Russian
// forms.
std::unique_ptr<PluralFixture> fixtureFor(std::string_view language) {
  if (language == "ar") return std::make_unique<PluralFixtureAr>();
  if (language == "en") return std::make_unique<PluralFixtureEn>();
  if (language == "fr") return std::make_unique<PluralFixtureFr>();
  if (language == "hi") return std::make_unique<PluralFixtureHi>();
  if (language == "ja") return std::make_unique<PluralFixtureJa>();
  return std::make_unique<PluralFixtureRu>();
}

struct CountCase {
  const char* language;
  int count;
  const char* expected;
};

TEST(GeneratedMessages_PluralFormFollowsLanguageRules, EachLanguage) {
  // Each expected text names the chosen form, then the count. Arabic looks at the last two digits
  // for few and many, so 103 is few like 3, but two is for exactly 2 and 102 is other. Russian 21
  // is one and 22 is few, yet 11 is many. Negative counts skip these rules, so -21 is other.
  // Japanese makes no selection and gives the bare number.
  const std::vector<CountCase> cases = {
      {"en", 0, "other 0"},     {"en", 1, "one 1"},
      {"en", 2, "other 2"},     {"en", -1, "other -1"},
      {"fr", 0, "one 0"},       {"fr", 1, "one 1"},
      {"fr", 2, "other 2"},     {"fr", 1000000, "many 1000000"},
      {"ar", 0, "zero 0"},      {"ar", 1, "one 1"},
      {"ar", 2, "two 2"},       {"ar", 3, "few 3"},
      {"ar", 10, "few 10"},     {"ar", 11, "many 11"},
      {"ar", 99, "many 99"},    {"ar", 100, "other 100"},
      {"ar", 102, "other 102"}, {"ar", 103, "few 103"},
      {"ar", -2, "other -2"},   {"ru", 1, "one 1"},
      {"ru", 21, "one 21"},     {"ru", 22, "few 22"},
      {"ru", 25, "many 25"},    {"ru", 11, "many 11"},
      {"ru", 0, "many 0"},      {"ru", -21, "other -21"},
      {"hi", 0, "one 0"},       {"hi", 1, "one 1"},
      {"hi", 2, "other 2"},     {"ja", 0, "0"},
      {"ja", 1, "1"},           {"ja", 12, "12"},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(fixtureFor(c.language)->count(c.count), c.expected)
        << c.language << " count " << c.count;
  }
}

// Hindi's own rules count 0 as one, which count(0) shows. countWithZero also supplies a zero form,
// and that takes precedence for 0 alone.
TEST(GeneratedMessages_ZeroFormWinsForZeroWhereSupplied, Hindi) {
  const auto hindi = fixtureFor("hi");
  EXPECT_EQ(hindi->countWithZero(0), "zero 0");
  EXPECT_EQ(hindi->countWithZero(1), "one 1");
  EXPECT_EQ(hindi->count(0), "one 0");
}

// Counts that need different forms, such as 3 and 1, would expose a choice shared by both
// selections. The Japanese text puts the months first, so arguments are placed by name and not by
// position.
TEST(GeneratedMessages_EachSelectionChoosesByItsOwnCount, TwoSelections) {
  EXPECT_EQ(fixtureFor("en")->pair("Goal", 1, 18), "Goal: a star in 18 months");
  EXPECT_EQ(fixtureFor("en")->pair("Goal", 3, 1), "Goal: 3 stars in a month");
  EXPECT_EQ(fixtureFor("ar")->pair("x", 2, 0), "x: two stars in no months");
  EXPECT_EQ(fixtureFor("ru")->pair("x", 22, 5), "x: 22 few stars in 5 many months");
  EXPECT_EQ(fixtureFor("ja")->pair("x", 2, 18), "18か月以内に星2つ（x）");
}

TEST(GeneratedMessages_TextsKeepEveryCharacter, EscapesAndUnusedParameters) {
  EXPECT_EQ(fixtureFor("en")->symbols(),
            "\"Quoted\" \\ back?? \u00b7 \u00a0no-break \u22123 \u201ccurly\u201d \u300c\u300d");
  EXPECT_EQ(fixtureFor("en")->labelOnly("ignored"), "Fee: ");
  // The space before the French colon is a no-break space, which looks like an ordinary one when a
  // failure is printed.
  EXPECT_EQ(fixtureFor("fr")->labelOnly(""), "Fee\u00a0: ");
}

}  // namespace
}  // namespace morvane
