/*
 * Converts events, their options, effects and amounts between JSON and typed definitions, in both
 * directions. Reading goes from the event down to its options and effects, and checks the effects
 * of the event and of every option before the event is returned. Writing builds fresh objects,
 * leaving out members that are empty or false. Only an effect starts from the JSON it was read
 * from, so that members without a typed field survive the round trip.
 */
#include "content/events.h"

#include <array>
#include <utility>

#include "content/levels.h"
#include "content/play_bounds.h"
#include "errors.h"

namespace morvane {
namespace {

using content_detail::putText;
using content_detail::readRecords;
using content_detail::readText;

// Searched from both sides, by value and by name, so the order of the rows does not matter.
constexpr std::array<std::pair<AmountMode, std::string_view>, 3> kAmountModeNames = {{
    {AmountMode::fixed, "fixed"},
    {AmountMode::expenseMonths, "expenseMonths"},
    {AmountMode::salaryMonths, "salaryMonths"},
}};

// Keeps the order of the list. The checks are left to the caller, which knows the event's id for
// the error message.
std::vector<EffectDef> readEffects(const Json& obj) {
  std::vector<EffectDef> out;
  for (const Json* e : readRecords(obj, "effects"))
    out.push_back(EffectDef::fromJson(*e));
  return out;
}

Json effectsToJson(const std::vector<EffectDef>& effects) {
  Json out = Json::array();
  for (const EffectDef& e : effects)
    out.push_back(e.toJson());
  return out;
}

// Effects that would fail when applied: a salary cut of 100 % or more leaves nothing to
// scale back when the change runs out, a layoff needs a non-empty range to draw from, and a
// loan needs at least one month to spread its instalments over.
void checkSalaryChanges(const std::string& eventId, const std::vector<EffectDef>& effects) {
  for (const EffectDef& e : effects) {
    // A change of -50 leaves a factor of 0.5 that can be divided out again; -100 leaves 0, which
    // cannot. The negated comparison refuses exactly -100 and NaN too.
    if (e.type == "salaryPct" && e.pct && !(*e.pct > -100)) {
      invalidContent("events.json", eventId, "pct", "a salary change must be above -100 %");
    }
    // A missing "months" counts as 2 here, so a monthsMax of 1 on its own is refused. The 2 has to
    // match the default used when the layoff is applied.
    if (e.type == "layoff" && e.monthsMax && *e.monthsMax < e.months.value_or(2)) {
      invalidContent("events.json", eventId, "monthsMax", "must not be below months");
    }
    // Stricter than the general range below, which starts at 0 for effects of other types.
    if (e.type == "loan" && e.months && *e.months < 1) {
      invalidContent("events.json", eventId, "months", "must be positive");
    }
    // Spans that a month counts down, and changes of the salary that play can carry.
    if (e.months) {
      requireRange("events.json", eventId, "months", static_cast<double>(*e.months), 0,
                   static_cast<double>(PlayBounds::kMaxMonths));
    }
    if (e.monthsMax) {
      requireRange("events.json", eventId, "monthsMax", static_cast<double>(*e.monthsMax), 0,
                   static_cast<double>(PlayBounds::kMaxMonths));
    }
    // For "salaryPct" the lower end is already covered by the stricter test above, so -100 as a
    // bound matters only for "job".
    if ((e.type == "salaryPct" || e.type == "job") && e.pct) {
      requireRange("events.json", eventId, "pct", *e.pct, -100, 1000);
    }
    if (e.ratePct) {
      requireRange("events.json", eventId, "ratePct", *e.ratePct, 0, 2 * PlayBounds::kMaxRatePct);
    }
  }
}

}  // namespace

std::string_view nameOf(AmountMode mode) {
  for (const auto& [value, name] : kAmountModeNames) {
    if (value == mode) return name;
  }
  // Reached only by a number cast to AmountMode that is not in the table; the three enumerators
  // return inside the loop.
  return "fixed";
}

AmountMode amountModeFromName(std::string_view name) {
  for (const auto& [value, n] : kAmountModeNames) {
    if (n == name) return value;
  }
  throw ArgumentError("No enum value with that name", "name", std::string(name));
}

AmountSpec AmountSpec::fromJson(const Json& obj) {
  AmountSpec a;
  // An absent mode means "fixed", while a mode that is present but unknown throws. Both limits are
  // read without a fallback.
  a.mode = amountModeFromName(readString(obj, "mode", "fixed"));
  a.min = readDouble(obj, "min");
  a.max = readDouble(obj, "max");
  return a;
}

Json AmountSpec::toJson() const {
  Json out = Json::object();
  out["mode"] = nameOf(mode);
  out["min"] = min;
  out["max"] = max;
  return out;
}

EffectDef EffectDef::fromJson(const Json& obj) {
  EffectDef e;
  e.type = readString(obj, "type");
  // Without the key the amount stays empty, which is different from an amount of zero. Callers
  // must test it before use.
  if (const Json* amount = field(obj, "amount")) e.amount = AmountSpec::fromJson(asMap(*amount));
  e.months = readIntOrNull(obj, "months");
  e.monthsMax = readIntOrNull(obj, "monthsMax");
  e.ratePct = readDoubleOrNull(obj, "ratePct");
  e.pct = readDoubleOrNull(obj, "pct");
  e.label = readText(obj, "label");
  // Keeps the whole object, including members with no typed field, as the starting point for
  // toJson.
  e.raw = obj;
  return e;
}

Json EffectDef::toJson() const {
  // An effect built in code has no raw object and starts from an empty one. Work is done on a
  // copy, so raw itself stays as it was.
  Json out = raw.is_object() ? raw : Json::object();
  // A member of raw that already reads as the typed field stays as written, so an effect
  // read from a file is written back unchanged.
  auto put = [&out](const char* key, bool present, const Json& value, auto readsSame) {
    // Points into out, so it must not be used after out is changed; both branches below finish
    // with it first.
    const Json* old = field(out, key);
    bool same = false;
    if (old && present) {
      // The old member may have a form the reader rejects, for example after raw was edited. That
      // counts as different, so the typed value replaces it instead of the write failing.
      try {
        same = readsSame(*old);
      } catch (const CoreError&) {
        same = false;
      }
    }
    if (same) return;
    if (present) {
      out[key] = value;
    } else if (old) {
      // The typed field was cleared after reading, so the old member must go, or it would come
      // back on the next read.
      out.erase(key);
    }
  };
  put("type", true, type, [&](const Json& v) { return v.is_string() && v == type; });
  // The comparison may dereference amount because put calls it only when the field is present.
  put("amount", amount.has_value(), amount ? amount->toJson() : Json(),
      [&](const Json& v) { return AmountSpec::fromJson(asMap(v)) == *amount; });
  // The returned lambda refers to the member itself, which outlives every put call in this
  // function.
  auto sameInt = [](const std::optional<std::int64_t>& x) {
    return [&x](const Json& v) { return v.is_number() && jsonToInt(v) == *x; };
  };
  // Compares by value, so a rate written as 5 still equals 5.0 and keeps its spelling in the
  // output.
  auto sameReal = [](const std::optional<double>& x) {
    return [&x](const Json& v) { return v.is_number() && v.get<double>() == *x; };
  };
  // The 0 is only a filler: put ignores the value when the field is absent.
  put("months", months.has_value(), months.value_or(0), sameInt(months));
  put("monthsMax", monthsMax.has_value(), monthsMax.value_or(0), sameInt(monthsMax));
  put("ratePct", ratePct.has_value(), ratePct.value_or(0), sameReal(ratePct));
  put("pct", pct.has_value(), pct.value_or(0), sameReal(pct));
  put("label", !label.isEmpty(), label.toJson(),
      [&](const Json& v) { return LocalizedText::fromJson(v) == label; });
  return out;
}

EventOptionDef EventOptionDef::fromJson(const Json& obj) {
  EventOptionDef o;
  o.id = readString(obj, "id");
  o.label = readText(obj, "label");
  o.lesson = readText(obj, "lesson");
  o.effects = readEffects(obj);
  return o;
}

// Starts from an empty object, so unlike an effect, an option keeps only the members named here.
Json EventOptionDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "label", label);
  putText(out, "lesson", lesson);
  if (!effects.empty()) out["effects"] = effectsToJson(effects);
  return out;
}

EventDef EventDef::fromJson(const Json& obj) {
  EventDef ev;
  ev.id = readString(obj, "id");
  ev.category = readString(obj, "category");
  ev.title = readText(obj, "title");
  ev.text = readText(obj, "text");
  ev.weight = readDouble(obj, "weight", 1.0);
  ev.positive = readBool(obj, "positive");
  ev.requiresEmployed = readBool(obj, "requiresEmployed");
  // The trailing underscore is needed because "requires" is a keyword since C++20; the JSON key
  // has none.
  ev.requires_ = readStringOrNull(obj, "requires");
  ev.insurable = readStringOrNull(obj, "insurable");
  if (const Json* amount = field(obj, "amount")) ev.amount = AmountSpec::fromJson(asMap(*amount));
  ev.effects = readEffects(obj);
  checkSalaryChanges(ev.id, ev.effects);
  for (const Json* o : readRecords(obj, "options")) {
    ev.options.push_back(EventOptionDef::fromJson(*o));
    // Checks the option just added. An error names the event, not the option, since only the
    // event's id is passed on.
    checkSalaryChanges(ev.id, ev.options.back().effects);
  }
  return ev;
}

Json EventDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["category"] = category;
  putText(out, "title", title);
  putText(out, "text", text);
  // Written even at the default of 1, unlike the flags below, which appear only when true.
  out["weight"] = weight;
  if (positive) out["positive"] = true;
  if (requiresEmployed) out["requiresEmployed"] = true;
  if (requires_) out["requires"] = *requires_;
  if (insurable) out["insurable"] = *insurable;
  if (amount) out["amount"] = amount->toJson();
  if (!effects.empty()) out["effects"] = effectsToJson(effects);
  if (!options.empty()) {
    Json list = Json::array();
    for (const EventOptionDef& o : options)
      list.push_back(o.toJson());
    out["options"] = std::move(list);
  }
  return out;
}

}  // namespace morvane
