#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "content/achievements.h"
#include "content/companies.h"
#include "content/goal_vocabulary.h"
#include "content/localized_text.h"
#include "format/money_format.h"
#include "goals/goals.h"
#include "money.h"

namespace morvane {

class AppLocalizations;
class Terms;

// The player's words for what the engine answers in codes. Pure functions: they read only
// their arguments, never fail on a code they do not know, and log nothing. Numbers they write
// use Western digits, "." and no grouping in every language; money goes through the
// MoneyFormat, which brings its own grouping and direction isolates.

// Written in place of a number that is not a number.
inline constexpr std::string_view kNoNumberText = "\u2014";

// The refused rule in a sentence; a code without a message of its own (unknown ids, a game
// that is over, no game) gives the generic message. Amount parameters are whole currency
// units (0 when absent); a count, score or percentage that is missing or not a number gives
// the generic message rather than a sentence with a hole. A product is named as the region's
// bank names it.
std::string violationText(const AppLocalizations& l10n, const Terms& terms,
                          const Violation& violation, const MoneyFormat& money);

// A month report's note ("key" or "key:argument..."); none for notes the player is not shown
// (the level's "final" marker, unknown keys, a yearly review without a whole-number change).
// A product is named as the region's bank names it.
std::optional<std::string> noteText(const AppLocalizations& l10n, const Terms& terms,
                                    std::string_view note);

// The name of a report line's category; "emi" is "EMI" in every language, anything unknown
// "Other". A product is named as the region's bank names it.
std::string categoryLabel(const AppLocalizations& l10n, const Terms& terms,
                          std::string_view category);

// A goal metric's label, naming a product as the region's bank names it; a metric without one
// is shown by its key.
std::string metricLabel(const AppLocalizations& l10n, const Terms& terms,
                        std::string_view metricKey);
// A goal's label: its metric's, and how long what it counts must have been held, where it asks.
std::string goalLabel(const AppLocalizations& l10n, const Terms& terms, const GoalDef& goal);

// A metric's value in its unit: money (in hundredths) in whole currency units, months with
// one decimal or "∞" from 99 on, a ratio as a whole percentage, counts and scores whole.
std::string metricValue(MetricKind kind, const MoneyFormat& money, double value);

// The goal's target: its operator (">=" as "≥", "<=" as "≤"), a blank and the target value.
std::string goalText(const GoalStatus& status, const MoneyFormat& money);

// Whether the language's texts run right to left around numbers (Arabic and Urdu), so that a
// number, percentage or amount in them needs a left-to-right isolate to keep its sign beside it.
bool isolatesNumbers(std::string_view language);

// A number, percentage or amount set inside a sentence or a label: kept left to right where the
// language isolates numbers.
std::string ltrRun(const std::string& text, std::string_view language);

// A rate in millionths as a percentage with two decimals: Rate(75000) is "7.50%". Exact on the
// integer, ties away from zero, and a negative rate keeps its "-" ("-0.00%"). Kept left to right
// in the languages that need it (ltrRun), wherever it is placed.
std::string rateText(Rate rate, std::string_view language);
std::string rateText(std::int64_t millionths, std::string_view language);

// A fraction (1.0 = 100 %) as a percentage with `digits` decimals: 0.05 is "5.0%".
std::string pct(double fraction, int digits = 1);
// pct with one decimal and "+" above zero: "+10.0%", "0.0%", "-2.0%".
std::string signedPct(double fraction);

// The band of a company's monthly volatility in percent; a value that is not a number is
// "Very high".
std::string volatilityLabel(const AppLocalizations& l10n, double monthlyVolatilityPct);
std::string fundKindLabel(const AppLocalizations& l10n, FundKind kind);
std::string boardRoleLabel(const AppLocalizations& l10n, BoardRole role);

// Content texts in the language in use.
struct LocalizedTextX {
  // The text's own entry for the language, else the translation of its English text, else
  // the English text, else its first entry, else "".
  static std::string of(const LocalizedText& text, std::string_view language,
                        const ContentTranslations& translations);
};

// An achievement's description with "{amount}" set to the target of its condition's first money
// goal in the player's currency, so that a region other than Tarnel reads the same figure as the
// goal itself. A description without the placeholder, or a condition without a money goal, is
// returned as it is.
std::string withAchievementAmount(std::string description, const AchievementDef& achievement,
                                  const MoneyFormat& money);

// An interface message in all eleven languages, keyed ar, de, en, es, fr, hi, ja, ko, ru, ur,
// zh in that order: the shape of a content text, so it can travel inside a save.
LocalizedText::Entries inEveryLanguage(
    const std::function<std::string(const AppLocalizations&)>& message);

// The real number with exactly `digits` decimals (0 to 1074; no point for 0), rounded from its
// exact binary value with a tie going away from zero: 0.125 is "0.13" with two. A negative
// number keeps its "-" even when every digit is zero; -0.0 is not negative. Infinities are
// "∞" and "-∞", NaN kNoNumberText.
std::string fixedDecimals(double x, int digits);
// The real number rounded half away from zero to an integer: 2.5 is "3", -2.5 is "-3", -0.4
// is "0". Infinities and NaN as in fixedDecimals.
std::string wholeNumber(double x);

}  // namespace morvane
