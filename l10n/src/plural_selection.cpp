/*
 * Picks the plural form of a message for a count. Exact small counts and negative ones are settled
 * first, and the remaining ones go to ICU's cardinal rules for the locale, which are kept in a
 * cache shared by all threads. The category found is then reduced to a form the message supplies.
 */
#include "plural_selection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

namespace morvane {
namespace {

// Building ICU's rules parses locale data, so each locale's rules are built once.
const icu::PluralRules* rulesFor(std::string_view locale) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> cache;
  // Covers both lookup and insertion. The returned pointer stays valid after unlocking, because
  // entries are never erased or replaced.
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(locale);
  if (found == cache.end()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(std::string(locale).c_str()), status));
    // A failure is cached as null, so it is not tried again, and cldrCategory answers "other" for
    // that locale.
    if (U_FAILURE(status)) rules.reset();
    found = cache.emplace(std::string(locale), std::move(rules)).first;
  }
  return found->second.get();
}

PluralForm cldrCategory(std::string_view locale, int count) {
  const icu::PluralRules* rules = rulesFor(locale);
  if (rules == nullptr) return PluralForm::other;
  std::string keyword;
  rules->select(static_cast<int32_t>(count)).toUTF8String(keyword);
  if (keyword == "zero") return PluralForm::zero;
  if (keyword == "one") return PluralForm::one;
  if (keyword == "two") return PluralForm::two;
  if (keyword == "few") return PluralForm::few;
  if (keyword == "many") return PluralForm::many;
  return PluralForm::other;
}

}  // namespace

PluralForm selectPluralForm(std::string_view locale, int count, PluralFormSet supplied) {
  // Goes before the ICU rules so that a message can word "no files" specially even in English,
  // where the category of 0 is "other".
  if (count == 0 && supplied.contains(PluralForm::zero)) return PluralForm::zero;
  // Needs no check of the supplied set, since plural messages must supply "one".
  if (count == 1) return PluralForm::one;
  if (count == 2 && supplied.contains(PluralForm::two)) return PluralForm::two;
  // ICU judges the absolute value, which would give "-1" the singular.
  if (count < 0) return PluralForm::other;
  const auto orOther = [&](PluralForm form) {
    return supplied.contains(form) ? form : PluralForm::other;
  };
  switch (cldrCategory(locale, count)) {
    case PluralForm::zero:
      return orOther(PluralForm::zero);
    case PluralForm::one:
      // Also reached by counts other than 1: Russian puts 21 here, 22 under "few" and 25 under
      // "many".
      return PluralForm::one;
    case PluralForm::two:
      // Falls back in two steps. Arabic puts 2 in this category; a message with "few" but no "two"
      // shows "few", and one with neither shows "other".
      return supplied.contains(PluralForm::two) ? PluralForm::two : orOther(PluralForm::few);
    case PluralForm::few:
      return orOther(PluralForm::few);
    case PluralForm::many:
      return orOther(PluralForm::many);
    case PluralForm::other:
      return PluralForm::other;
  }
  return PluralForm::other;
}

}  // namespace morvane
