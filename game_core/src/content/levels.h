#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

// Refuses content that a rule could not work with later, naming where it sits:
// FormatError "<file>: record \"<id>\", key \"<key>\": <problem>".
[[noreturn]] void invalidContent(std::string_view file, std::string_view recordId,
                                 std::string_view key, std::string_view problem);

// Refuses a number outside what a rule can compute with: a count of things a rule makes one
// by one, a span of months it walks, a share that must leave something over.
// FormatError "<file>: record "<id>", key "<key>": must be from <low> to <high>".
void requireRange(std::string_view file, std::string_view recordId, std::string_view key,
                  double value, double low, double high);

namespace content_detail {
// The content text under key; missing or null is the empty text.
LocalizedText readText(const Json& obj, std::string_view key);
// The elements of a list of records under key; missing or null is an empty list.
std::vector<const Json*> readRecords(const Json& obj, std::string_view key);
// The object under key; missing or null is a TypeError.
const Json& readObject(const Json& obj, std::string_view key);
// An object of regime id → JSON number, in member order; missing is a TypeError.
std::vector<std::pair<std::string, double>> readRealMap(const Json& obj, std::string_view key);
Json realMapToJson(const std::vector<std::pair<std::string, double>>& map);
// An amount in currency units: an integer when whole, else a real.
Json unitsJson(Money amount);
// The amount in currency units under key, a real rounded to the hundredth, as unitsJson writes.
Money readUnits(const Json& obj, std::string_view key);
// The amount in whole currency units under key: an integer.
Money readWholeUnits(const Json& obj, std::string_view key);
// The records under key, each read by T::fromJson.
template <typename T>
std::vector<T> readList(const Json& obj, std::string_view key) {
  const std::vector<const Json*> records = readRecords(obj, key);
  std::vector<T> out;
  out.reserve(records.size());
  for (const Json* e : records)
    out.push_back(T::fromJson(*e));
  return out;
}
// Writes the text under key unless it is empty.
void putText(Json& out, const char* key, const LocalizedText& text);
}  // namespace content_detail

// One goal of a level or of an achievement condition.
struct GoalDef {
  std::string metric;
  std::string op;
  double value = 0;
  // Only what the player has held at least this many months counts towards the metric (policies,
  // deposits, plans, lots, bonds, property, businesses), so a product bought for the check alone
  // does not meet the goal; 0 counts everything held.
  std::int64_t heldMonths = 0;

  static GoalDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const GoalDef&) const = default;
};

struct StartExpense {
  std::string id;
  LocalizedText label;
  Money amount;
  std::optional<std::int64_t> months;  // none: it never ends
  bool inflationIndexed = true;
  std::string category = "living";

  static StartExpense fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StartExpense&) const = default;
};

struct StartLoan {
  std::string kind = "consumer";
  LocalizedText label;
  Money principal;
  double ratePct = 0;
  std::int64_t tenureMonths = 0;
  std::int64_t monthsElapsed = 0;

  static StartLoan fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StartLoan&) const = default;
};

struct StartHolding {
  std::string kind;
  std::string id;
  Money amount;
  std::int64_t tenureMonths = 12;

  static StartHolding fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StartHolding&) const = default;
};

struct StartCard {
  Money balance;
  std::optional<Money> limit;  // none: the engine's limit offer
  bool autopayMinimum = false;

  static StartCard fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StartCard&) const = default;
};

// The player's situation in month 1.
struct StartProfile {
  std::optional<std::string> character;
  LocalizedText name;
  LocalizedText job;
  Money cash;
  Money salary;
  double raisePct = 3.0;
  std::optional<std::int64_t> creditScore;  // none: the economy's initial score
  std::vector<StartExpense> expenses;
  std::vector<StartLoan> loans;
  std::vector<StartHolding> holdings;
  std::optional<StartCard> card;

  static StartProfile fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StartProfile&) const = default;
};

struct ChoiceRef {
  std::string event;
  std::string option;

  static ChoiceRef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const ChoiceRef&) const = default;
};

struct ScriptedEventDef {
  std::int64_t month = 0;
  std::string event;
  std::optional<ChoiceRef> ifChoice;

  static ScriptedEventDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const ScriptedEventDef&) const = default;
};

// Its id is the member name under "difficulties" and is not kept here.
struct Difficulty {
  double eventRate = 0;
  double severity = 0;
  double positiveShare = 0.25;

  static Difficulty fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Difficulty&) const = default;
};

struct ChapterDef {
  std::string id;
  LocalizedText title;
  std::int64_t order = 0;

  static ChapterDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const ChapterDef&) const = default;
};

struct LevelDef {
  // The features open when a level names none.
  static const std::vector<std::string>& defaultUnlocks();

  std::string id;
  std::string chapter;
  std::int64_t order = 0;
  bool hidden = false;
  bool freePlay = false;
  LocalizedText title;
  LocalizedText story;
  LocalizedText lesson;
  StartProfile start;
  std::optional<std::int64_t> monthLimit;  // none: no limit
  std::string difficulty = "normal";
  std::optional<std::vector<std::string>> eventDeck;  // none: every event may be drawn
  std::vector<std::string> unlocks = defaultUnlocks();
  std::vector<GoalDef> goals;
  std::optional<std::int64_t> twoStarMonths;
  std::optional<std::int64_t> threeStarMonths;
  std::int64_t maxDefaults = 3;
  std::optional<std::int64_t> seed;  // none: a fresh seed
  std::optional<std::string> startRegime;
  std::optional<std::string> requires_;  // "requires" is a C++ keyword
  std::vector<ScriptedEventDef> scripted;
  bool fullLength = false;
  std::vector<GoalDef> twoStarGoals;
  std::vector<GoalDef> threeStarGoals;

  // `source` names the file (or the custom level) in the errors of refused content.
  static LevelDef fromJson(const Json& obj, std::string_view source = "levels.json");
  Json toJson() const;
  bool operator==(const LevelDef&) const = default;
};

struct RegionPreset {
  std::string id;
  LocalizedText name;
  std::string currency;
  // The region's own words for products ("emi", "fd", "sip", ...), in file order.
  std::vector<std::pair<std::string, LocalizedText>> terms;

  const LocalizedText* term(std::string_view key) const;

  static RegionPreset fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const RegionPreset&) const = default;
};

struct Currency {
  std::string id;
  std::optional<std::string> code;
  LocalizedText name;
  std::string symbol;
  bool symbolAfter = false;
  std::string grouping = "western";
  std::int64_t decimals = 2;
  double multiplier = 1.0;

  // Refuses a multiplier that is not positive and finite and decimals outside 0..6.
  static Currency fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Currency&) const = default;
};

struct GlossaryEntry {
  std::string id;
  LocalizedText term;
  LocalizedText text;
  std::optional<std::string> feature;

  static GlossaryEntry fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const GlossaryEntry&) const = default;
};

}  // namespace morvane
