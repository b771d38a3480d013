/*
 * Turns achievement records from JSON into typed definitions and back, and answers which name and
 * how many points a tier has. Reading starts in AchievementDef::fromJson, which takes the plain
 * fields, looks the tier up by name in one constant table and hands the "when" member to
 * AchievementCondition::fromJson. That picks a condition type by the keys present. Writing goes
 * the other way, through std::visit and the ToJson overloads. Whether a condition holds is not
 * tested here: the result is data.
 */
#include "content/achievements.h"

#include <array>
#include <cmath>
#include <utility>

#include "errors.h"

namespace morvane {
namespace {

using content_detail::readText;

struct TierInfo {
  AchievementTier tier;
  std::string_view name;
  std::int64_t points;
};

// One row per tier. A tier without a row would read as the first one, bronze with 5 points,
// through the fallback in infoOf.
constexpr std::array<TierInfo, 4> kTiers = {{
    {AchievementTier::bronze, "bronze", 5},
    {AchievementTier::silver, "silver", 10},
    {AchievementTier::gold, "gold", 30},
    {AchievementTier::platinum, "platinum", 90},
}};

const TierInfo& infoOf(AchievementTier tier) {
  for (const TierInfo& info : kTiers) {
    if (info.tier == tier) return info;
  }
  return kTiers[0];
}

bool has(const Json& obj, const char* key) {
  return obj.contains(key);
}


std::vector<GoalDef> readGoals(const Json& list) {
  std::vector<GoalDef> goals;
  for (const Json* g : asMapList(list))
    goals.push_back(GoalDef::fromJson(*g));
  return goals;
}

// std::visit needs an overload for each alternative of the condition variant, so a new kind
// without one does not compile. Each overload writes the key that AchievementCondition::fromJson
// recognises.
struct ToJson {
  Json operator()(const StateCondition& c) const {
    Json all = Json::array();
    for (const GoalDef& g : c.all)
      all.push_back(g.toJson());
    return Json{{"all", std::move(all)}};
  }
  Json operator()(const NoteCondition& c) const { return Json{{"note", c.note}}; }
  Json operator()(const EventCondition& c) const { return Json{{"event", c.event}}; }
  Json operator()(const ChoiceCondition& c) const {
    return Json{{"choice", Json{{"event", c.event}, {"option", c.option}}}};
  }
  Json operator()(const CommandCondition& c) const {
    Json command = Json::object();
    command["type"] = c.type;
    // Fields that are not an object add nothing, which leaves just the type.
    if (c.fields.is_object()) {
      for (const auto& [name, value] : c.fields.items())
        command[name] = value;
    }
    return Json{{"command", std::move(command)}};
  }
  Json operator()(const EndCondition& c) const { return Json{{"ended", c.reason}}; }
  Json operator()(const CareerCondition& c) const {
    return Json{{"career", Json{{"stat", c.stat}, {"op", c.op}, {"value", c.value}}}};
  }
  Json operator()(const AllAchievementsCondition&) const { return Json{{"allAchievements", true}}; }
};

}  // namespace

std::string_view nameOf(AchievementTier tier) {
  return infoOf(tier).name;
}

AchievementTier achievementTierFromName(std::string_view name) {
  for (const TierInfo& info : kTiers) {
    if (info.name == name) return info.tier;
  }
  throw ArgumentError("No enum value with that name", "name", std::string(name));
}

std::int64_t points(AchievementTier tier) {
  return infoOf(tier).points;
}

AchievementCondition AchievementCondition::fromJson(const Json& value) {
  const Json& obj = asMap(value);
  // A key counts when present, even with null: the kinds below read it as required.
  if (has(obj, "all")) return {StateCondition{readGoals(obj["all"])}};
  // The goal's members sit directly in the condition object, so all of it is read as one goal.
  // toJson writes the result as {"all": [goal]}, not in this short form.
  if (has(obj, "metric")) return {StateCondition{{GoalDef::fromJson(obj)}}};
  if (has(obj, "note")) return {NoteCondition{readString(obj, "note")}};
  if (has(obj, "event")) return {EventCondition{readString(obj, "event")}};
  if (has(obj, "choice")) {
    const Json& choice = asMap(obj["choice"]);
    return {ChoiceCondition{readString(choice, "event"), readString(choice, "option")}};
  }
  if (has(obj, "command")) {
    const Json& command = asMap(obj["command"]);
    CommandCondition c;
    c.type = readString(command, "type");
    for (const auto& [name, member] : command.items()) {
      // The type has its own member: {"type": "buy", "amount": 5} gives type "buy" and fields
      // {"amount": 5}.
      if (name != "type") c.fields[name] = member;
    }
    return {std::move(c)};
  }
  if (has(obj, "ended")) return {EndCondition{readString(obj, "ended")}};
  if (has(obj, "career")) {
    const Json& career = asMap(obj["career"]);
    return {CareerCondition{readString(career, "stat"), readString(career, "op"),
                            readDouble(career, "value")}};
  }
  const auto all = obj.find("allAchievements");
  // False, null or a number falls through to the error below. The type test must come first,
  // because get<bool> is meant for a boolean value.
  if (all != obj.end() && all->is_boolean() && all->get<bool>()) {
    return {AllAchievementsCondition{}};
  }
  std::string message = "Unknown achievement condition ";
  describeJson(message, obj);
  throw FormatError(message);
}

Json AchievementCondition::toJson() const {
  return std::visit(ToJson{}, kind);
}

AchievementDef AchievementDef::fromJson(const Json& obj) {
  AchievementDef a;
  a.id = readString(obj, "id");
  a.title = readText(obj, "title");
  a.description = readText(obj, "description");
  a.category = readString(obj, "category");
  a.tier = achievementTierFromName(readString(obj, "tier"));
  a.hidden = readBool(obj, "hidden");
  const Json* when = field(obj, "when");
  // A missing "when" goes on as JSON null, so the condition reader decides what becomes of it.
  a.when = AchievementCondition::fromJson(when ? *when : Json());
  return a;
}

Json AchievementDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  if (!title.isEmpty()) out["title"] = title.toJson();
  if (!description.isEmpty()) out["description"] = description.toJson();
  out["category"] = category;
  out["tier"] = nameOf(tier);
  if (hidden) out["hidden"] = true;
  out["when"] = when.toJson();
  return out;
}

}  // namespace morvane
