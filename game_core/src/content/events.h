#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"

namespace morvane {

// How a drawn amount becomes money: whole units at price level 1, or months of the
// player's expenses or salary.
enum class AmountMode { fixed, expenseMonths, salaryMonths };

std::string_view nameOf(AmountMode mode);
// An unknown name is ArgumentError "No enum value with that name".
AmountMode amountModeFromName(std::string_view name);

struct AmountSpec {
  AmountMode mode = AmountMode::fixed;
  double min = 0;
  double max = 0;

  static AmountSpec fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const AmountSpec&) const = default;
};

struct EffectDef {
  std::string type;
  std::optional<AmountSpec> amount;  // none: a share of the event's amount
  std::optional<std::int64_t> months;
  std::optional<std::int64_t> monthsMax;
  std::optional<double> ratePct;
  std::optional<double> pct;
  LocalizedText label;
  // The object as read, for the keys only some types use ("id", "feature", "value").
  Json raw = Json::object();

  static EffectDef fromJson(const Json& obj);
  // The object as read, with the typed fields written over it.
  Json toJson() const;
  bool operator==(const EffectDef&) const = default;
};

struct EventOptionDef {
  std::string id;
  LocalizedText label;
  LocalizedText lesson;
  std::vector<EffectDef> effects;

  static EventOptionDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const EventOptionDef&) const = default;
};

struct EventDef {
  std::string id;
  std::string category;
  LocalizedText title;
  LocalizedText text;
  double weight = 1.0;
  bool positive = false;
  bool requiresEmployed = false;
  std::optional<std::string> requires_;  // "requires" is a C++ keyword
  std::optional<std::string> insurable;
  std::optional<AmountSpec> amount;  // none: the amount is 0
  std::vector<EffectDef> effects;
  std::vector<EventOptionDef> options;

  bool isChoice() const { return !options.empty(); }

  // Refuses a "salaryPct" effect of -100 % or less, which the salary could never come
  // back from. Errors name events.json and the event id.
  static EventDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const EventDef&) const = default;
};

}  // namespace morvane
