#include "plural_selection.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using F = PluralForm;

struct SelectionCase {
  const char* locale;
  int count;
  PluralFormSet supplied;
  PluralForm expected;
};

TEST(PluralSelection_ExactCountsComeBeforeTheRules, Table) {
  const PluralFormSet oneOther{F::one, F::other};
  const PluralFormSet withZero{F::zero, F::one, F::other};
  const PluralFormSet withTwo{F::one, F::two, F::other};
  const std::vector<SelectionCase> cases = {
      // 0 takes a zero form where there is one, else whatever the rules say.
      {"en", 0, withZero, F::zero},
      {"en", 0, oneOther, F::other},
      {"fr", 0, oneOther, F::one},
      // 1 is singular in every language, even where CLDR says otherwise.
      {"ja", 1, oneOther, F::one},
      {"ru", 1, {F::one, F::few, F::many, F::other}, F::one},
      // 2 takes a two form even in a language without that category.
      {"en", 2, withTwo, F::two},
      {"en", 2, oneOther, F::other},
  };
  for (const SelectionCase& c : cases) {
    EXPECT_EQ(selectPluralForm(c.locale, c.count, c.supplied), c.expected)
        << c.locale << " " << c.count;
  }
}

TEST(PluralSelection_NegativeCountsTakeTheOtherForm, EvenWhereTheirMagnitudeIsSingular) {
  const PluralFormSet arabic{F::zero, F::one, F::two, F::few, F::many, F::other};
  for (const char* locale : {"en", "fr", "ru", "hi", "ar"}) {
    EXPECT_EQ(selectPluralForm(locale, -1, arabic), F::other) << locale;
    EXPECT_EQ(selectPluralForm(locale, -3, arabic), F::other) << locale;
  }
}

TEST(PluralSelection_MissingCategoryFallsBackToNearestSuppliedForm, Table) {
  const std::vector<SelectionCase> cases = {
      // Slovenian puts 102 in "two": few stands in, then other.
      {"sl", 102, {F::one, F::two, F::few, F::other}, F::two},
      {"sl", 102, {F::one, F::few, F::other}, F::few},
      {"sl", 102, {F::one, F::other}, F::other},
      // Latvian puts 10 in "zero".
      {"lv", 10, {F::zero, F::one, F::other}, F::zero},
      {"lv", 10, {F::one, F::other}, F::other},
      // Spanish and French put a million in "many".
      {"es", 1000000, {F::one, F::other}, F::other},
      {"fr", 1000000, {F::one, F::many, F::other}, F::many},
      {"ru", 5, {F::one, F::other}, F::other},
      {"ru", 3, {F::one, F::few, F::many, F::other}, F::few},
      // A locale without rules of its own counts as "other".
      {"xx", 7, {F::one, F::few, F::other}, F::other},
  };
  for (const SelectionCase& c : cases) {
    EXPECT_EQ(selectPluralForm(c.locale, c.count, c.supplied), c.expected)
        << c.locale << " " << c.count;
  }
}

}  // namespace
}  // namespace morvane
