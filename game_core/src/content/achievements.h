#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/levels.h"
#include "content/localized_text.h"
#include "json_util.h"

namespace morvane {

enum class AchievementTier { bronze, silver, gold, platinum };

std::string_view nameOf(AchievementTier tier);
// An unknown name is ArgumentError "No enum value with that name".
AchievementTier achievementTierFromName(std::string_view name);
// 5, 10, 30 and 90.
std::int64_t points(AchievementTier tier);

// Every goal holds for the state after the step.
struct StateCondition {
  std::vector<GoalDef> all;
  bool operator==(const StateCondition&) const = default;
};
// The step's month report has this note, or one beginning with it and ":".
struct NoteCondition {
  std::string note;
  bool operator==(const NoteCondition&) const = default;
};
// The event is among the events of the step's month report.
struct EventCondition {
  std::string event;
  bool operator==(const EventCondition&) const = default;
};
// The step resolved a decision of this event with this option.
struct ChoiceCondition {
  std::string event;
  std::string option;
  bool operator==(const ChoiceCondition&) const = default;
};
// The step's command has this type tag and these members.
struct CommandCondition {
  std::string type;
  Json fields = Json::object();  // every member but "type", in file order
  bool operator==(const CommandCondition&) const = default;
};
// The step ended the game for this reason.
struct EndCondition {
  std::string reason;
  bool operator==(const EndCondition&) const = default;
};
// A career statistic compared with a value.
struct CareerCondition {
  std::string stat;
  std::string op;
  double value = 0;
  bool operator==(const CareerCondition&) const = default;
};
// Every other achievement is unlocked.
struct AllAchievementsCondition {
  bool operator==(const AllAchievementsCondition&) const = default;
};

struct AchievementCondition {
  std::variant<StateCondition, NoteCondition, EventCondition, ChoiceCondition, CommandCondition,
               EndCondition, CareerCondition, AllAchievementsCondition>
      kind;

  // The first recognised key decides the kind; an object that fits none is FormatError
  // "Unknown achievement condition {name: value, ...}".
  static AchievementCondition fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const AchievementCondition&) const = default;
};

struct AchievementDef {
  std::string id;
  LocalizedText title;
  LocalizedText description;
  std::string category;
  AchievementTier tier = AchievementTier::bronze;
  bool hidden = false;
  AchievementCondition when;

  static AchievementDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const AchievementDef&) const = default;
};

}  // namespace morvane
