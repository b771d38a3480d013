/*
 * Turns the JSON records for levels, regions, currencies and glossary entries into structs and
 * back. Each fromJson reads its fields with the json_util helpers, filling in defaults for some
 * missing keys, and nested records are read by their own fromJson. Range and vocabulary checks for
 * a level run inside LevelDef::fromJson, once the parts they need are read; Currency checks its
 * own numbers. Refused values end in invalidContent, which throws, so no half-checked level or
 * currency is returned. The toJson methods leave out empty texts and unset optional values, which
 * read back as empty or unset.
 */
#include "content/levels.h"

#include "content/goal_vocabulary.h"
#include "content/play_bounds.h"

#include <cmath>

#include "errors.h"

namespace morvane {

namespace {

// A bound as content writers write it: 1200, not 1200.0.
std::string formatNumber(double v) {
  // The round trip through an integer tells whole values apart: 1200.0 comes back equal and prints
  // as "1200", while 0.5 becomes 0, differs, and goes to formatReal.
  const auto whole = static_cast<std::int64_t>(v);
  return static_cast<double>(whole) == v ? std::to_string(whole) : formatReal(v);
}

}  // namespace

void invalidContent(std::string_view file, std::string_view recordId, std::string_view key,
                    std::string_view problem) {
  // Built by appending because + does not join a std::string with a string_view. A loan with
  // tenure 0 in record "a1" gives: levels.json: record "a1", key "tenureMonths": a start loan's
  // tenure must be at least 1.
  std::string message(file);
  message += ": record \"";
  message += recordId;
  message += "\", key \"";
  message += key;
  message += "\": ";
  message += problem;
  throw FormatError(message);
}

void requireRange(std::string_view file, std::string_view recordId, std::string_view key,
                  double value, double low, double high) {
  // Both ends are allowed. The test asks for being inside, not outside, so NaN, which fails both
  // comparisons, is refused too.
  if (value >= low && value <= high) return;
  invalidContent(file, recordId, key,
                 "must be from " + formatNumber(low) + " to " + formatNumber(high));
}

namespace content_detail {

LocalizedText readText(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  return v ? LocalizedText::fromJson(*v) : LocalizedText();
}

// The result holds pointers that own nothing. readList uses them up while obj is still alive;
// other callers must likewise keep obj alive as long as they use the list.
std::vector<const Json*> readRecords(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  return v ? asMapList(*v) : std::vector<const Json*>();
}

// Hands back a reference instead of a copy, so obj must outlive its use.
const Json& readObject(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) throw TypeError("Expected an object for \"" + std::string(key) + "\"");
  return asMap(*v);
}

std::vector<std::pair<std::string, double>> readRealMap(const Json& obj, std::string_view key) {
  std::vector<std::pair<std::string, double>> out;
  for (const auto& [name, value] : readObject(obj, key).items()) {
    // Integers pass as well as reals, so 3 is stored as 3.0; a number written as text is refused,
    // and the error names the member, not the map's key.
    if (!value.is_number()) throw TypeError("Expected a number for \"" + name + "\"");
    out.emplace_back(name, value.get<double>());
  }
  return out;
}

Json realMapToJson(const std::vector<std::pair<std::string, double>>& map) {
  Json out = Json::object();
  for (const auto& [name, value] : map)
    out[name] = value;
  return out;
}

// Money counts hundredths: 1200 is written as the integer 12, and 1250 as the real 12.5. The
// remainder test also works for negative amounts, as -250 leaves -50 and becomes -2.5.
Json unitsJson(Money amount) {
  if (amount.value() % 100 == 0) return amount.value() / 100;
  return static_cast<double>(amount.value()) / 100.0;
}

Money readUnits(const Json& obj, std::string_view key) {
  return Money::fromDouble(readDouble(obj, key));
}

Money readWholeUnits(const Json& obj, std::string_view key) {
  return Money::units(readInt(obj, key));
}

// Leaving the key out loses nothing, since readText turns a missing key back into the empty text.
void putText(Json& out, const char* key, const LocalizedText& text) {
  if (!text.isEmpty()) out[key] = text.toJson();
}

}  // namespace content_detail

namespace {

using content_detail::putText;
using content_detail::readList;
using content_detail::readRecords;
using content_detail::readText;
using content_detail::readUnits;
using content_detail::unitsJson;

// "eventDeck" and "unlocks": missing or null is none, else an array of texts.
std::optional<std::vector<std::string>> readOptionalList(const Json& obj, std::string_view key) {
  // Testing for the key first keeps "not given" apart from "given but empty": only the former is
  // nullopt, and LevelDef treats the two differently.
  if (!field(obj, key)) return std::nullopt;
  return readStringList(obj, key);
}

// Keeps the order of the items. T needs a toJson method, which is why plain strings go through
// stringsToJson instead.
template <typename T>
Json listToJson(const std::vector<T>& items) {
  Json out = Json::array();
  for (const T& item : items)
    out.push_back(item.toJson());
  return out;
}

Json stringsToJson(const std::vector<std::string>& items) {
  Json out = Json::array();
  for (const std::string& s : items)
    out.push_back(s);
  return out;
}

// Assigns the value to the JSON directly, so it suits texts and numbers. Optional structs and
// Money need toJson or unitsJson, and their callers test them by hand.
template <typename T>
void putIf(Json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

// A start loan must leave at least one month to repay; the start's spans, rates and raise
// must lie where play can carry them.
void checkStart(const LevelDef& level, std::string_view source) {
  const StartProfile& start = level.start;
  // The lower bound varies by field: an expense may last 0 months, while a loan or holding needs
  // at least 1. The upper bound is shared.
  const auto months = [&](std::string_view key, std::int64_t v, std::int64_t low) {
    requireRange(source, level.id, key, static_cast<double>(v), static_cast<double>(low),
                 static_cast<double>(PlayBounds::kMaxMonths));
  };
  // Both the amount and the limit are divided by 100, so the error states its range in currency
  // units and not in hundredths. Negative amounts are refused.
  const auto amount = [&](std::string_view key, Money v) {
    requireRange(source, level.id, key, static_cast<double>(v.value()) / 100, 0,
                 static_cast<double>(PlayBounds::kMaxStartMoney) / 100);
  };
  amount("cash", start.cash);
  amount("salary", start.salary);
  // Expenses and holdings both report the key "amount"; the error names the level but not which
  // entry was at fault.
  for (const StartExpense& e : start.expenses)
    amount("amount", e.amount);
  for (const StartHolding& h : start.holdings)
    amount("amount", h.amount);
  if (start.card) {
    amount("balance", start.card->balance);
    if (start.card->limit) amount("limit", *start.card->limit);
  }
  for (const StartLoan& loan : start.loans) {
    amount("principal", loan.principal);
    // Comes before the elapsed check because with a tenure of 0 no elapsed value could pass, and
    // the error would then point at the wrong key.
    if (loan.tenureMonths < 1) {
      invalidContent(source, level.id, "tenureMonths", "a start loan's tenure must be at least 1");
    }
    // With a tenure of 12, elapsed may be 0 to 11; 12 would mean a loan already paid off.
    if (loan.monthsElapsed < 0 || loan.monthsElapsed >= loan.tenureMonths) {
      invalidContent(source, level.id, "monthsElapsed",
                     "a start loan's months elapsed must be from 0 to its tenure minus 1");
    }
    // The lower bound is already assured above; this call adds the upper one.
    months("tenureMonths", loan.tenureMonths, 1);
    // Loans may carry up to twice the general rate limit, and a rate of 0 is allowed.
    requireRange(source, level.id, "ratePct", loan.ratePct, 0, 2 * PlayBounds::kMaxRatePct);
  }
  // An expense without months never ends, so there is no span to check.
  for (const StartExpense& e : start.expenses) {
    if (e.months) months("months", *e.months, 0);
  }
  for (const StartHolding& h : start.holdings)
    months("tenureMonths", h.tenureMonths, 1);
  requireRange(source, level.id, "raisePct", start.raisePct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  if (start.creditScore) {
    requireRange(source, level.id, "creditScore", static_cast<double>(*start.creditScore), -1e6,
                 1e6);
  }
}

// Goals are evaluated after every move: a metric or operator the engine does not know would
// fail in the middle of play, and a month limit without goals could never be won.
void checkGoals(const LevelDef& level, std::string_view source) {
  // Pairs each list with its JSON key so that one loop checks all three and the error names the
  // list the bad goal sits in.
  const std::pair<const char*, const std::vector<GoalDef>*> lists[] = {
      {"goals", &level.goals},
      {"twoStarGoals", &level.twoStarGoals},
      {"threeStarGoals", &level.threeStarGoals}};
  for (const auto& [key, goals] : lists) {
    for (const GoalDef& g : *goals) {
      // Only the name matters here; the metric's unit is not compared with the goal's value.
      if (!findMetricKey(g.metric)) {
        invalidContent(source, level.id, key, "names no metric \"" + g.metric + "\"");
      }
      if (!isGoalOperator(g.op)) {
        invalidContent(source, level.id, key, "names no operator \"" + g.op + "\"");
      }
      requireRange(source, level.id, "heldMonths", static_cast<double>(g.heldMonths), 0,
                   PlayBounds::kMaxMonths);
    }
  }
  // Star goals do not count: a level with a month limit and only twoStarGoals is still refused. A
  // level with neither limit nor goals passes.
  if (level.monthLimit && level.goals.empty()) {
    invalidContent(source, level.id, "goals", "a level with a month limit needs goals");
  }
}

}  // namespace

// ---- GoalDef

GoalDef GoalDef::fromJson(const Json& obj) {
  GoalDef g;
  g.metric = readString(obj, "metric");
  g.op = readString(obj, "op");
  g.value = readDouble(obj, "value");
  g.heldMonths = readInt(obj, "heldMonths", 0);
  return g;
}

Json GoalDef::toJson() const {
  Json out = Json::object();
  out["metric"] = metric;
  out["op"] = op;
  out["value"] = value;
  // Zero is also what fromJson assumes for a missing key, so leaving it out reads back the same.
  if (heldMonths != 0) out["heldMonths"] = heldMonths;
  return out;
}

// ---- start profile

StartExpense StartExpense::fromJson(const Json& obj) {
  StartExpense e;
  e.id = readString(obj, "id");
  e.label = readText(obj, "label");
  e.amount = readUnits(obj, "amount");
  // Stays unset when the key is missing, which marks an expense without an end; 0 is a different,
  // real value.
  e.months = readIntOrNull(obj, "months");
  e.inflationIndexed = readBool(obj, "inflationIndexed", true);
  e.category = readString(obj, "category", "living");
  return e;
}

Json StartExpense::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "label", label);
  out["amount"] = unitsJson(amount);
  putIf(out, "months", months);
  out["inflationIndexed"] = inflationIndexed;
  out["category"] = category;
  return out;
}

StartLoan StartLoan::fromJson(const Json& obj) {
  StartLoan l;
  l.kind = readString(obj, "kind", "consumer");
  l.label = readText(obj, "label");
  l.principal = readUnits(obj, "principal");
  l.ratePct = readDouble(obj, "ratePct");
  // Tenure and elapsed months are taken as read here. Their ranges are checked by checkStart,
  // which runs only when the loan is part of a level.
  l.tenureMonths = readInt(obj, "tenureMonths");
  l.monthsElapsed = readInt(obj, "monthsElapsed", 0);
  return l;
}

Json StartLoan::toJson() const {
  Json out = Json::object();
  out["kind"] = kind;
  putText(out, "label", label);
  out["principal"] = unitsJson(principal);
  out["ratePct"] = ratePct;
  out["tenureMonths"] = tenureMonths;
  out["monthsElapsed"] = monthsElapsed;
  return out;
}

StartHolding StartHolding::fromJson(const Json& obj) {
  StartHolding h;
  h.kind = readString(obj, "kind");
  h.id = readString(obj, "id", "");
  h.amount = readUnits(obj, "amount");
  // Must match the default in the struct, or a holding built in code and one read without this key
  // would differ.
  h.tenureMonths = readInt(obj, "tenureMonths", 12);
  return h;
}

Json StartHolding::toJson() const {
  Json out = Json::object();
  out["kind"] = kind;
  out["id"] = id;
  out["amount"] = unitsJson(amount);
  out["tenureMonths"] = tenureMonths;
  return out;
}

StartCard StartCard::fromJson(const Json& obj) {
  StartCard c;
  c.balance = readUnits(obj, "balance");
  // The presence test keeps a missing limit unset, so it is not mistaken for a limit of 0.
  if (field(obj, "limit")) c.limit = readUnits(obj, "limit");
  // Only the exact text "minimum" turns this on; a missing key or any other text means paying in
  // full, and toJson then writes "full".
  c.autopayMinimum = readString(obj, "autopay", "full") == "minimum";
  return c;
}

Json StartCard::toJson() const {
  Json out = Json::object();
  out["balance"] = unitsJson(balance);
  if (limit) out["limit"] = unitsJson(*limit);
  out["autopay"] = autopayMinimum ? "minimum" : "full";
  return out;
}

StartProfile StartProfile::fromJson(const Json& obj) {
  StartProfile p;
  p.character = readStringOrNull(obj, "character");
  p.name = readText(obj, "name");
  p.job = readText(obj, "job");
  p.cash = readUnits(obj, "cash");
  p.salary = readUnits(obj, "salary");
  p.raisePct = readDouble(obj, "raisePct", 3.0);
  p.creditScore = readIntOrNull(obj, "creditScore");
  p.expenses = readList<StartExpense>(obj, "expenses");
  p.loans = readList<StartLoan>(obj, "loans");
  p.holdings = readList<StartHolding>(obj, "holdings");
  if (const Json* card = field(obj, "card")) p.card = StartCard::fromJson(asMap(*card));
  return p;
}

Json StartProfile::toJson() const {
  Json out = Json::object();
  putIf(out, "character", character);
  putText(out, "name", name);
  putText(out, "job", job);
  out["cash"] = unitsJson(cash);
  out["salary"] = unitsJson(salary);
  out["raisePct"] = raisePct;
  putIf(out, "creditScore", creditScore);
  // Empty lists are left out, as readList turns a missing key back into an empty list.
  if (!expenses.empty()) out["expenses"] = listToJson(expenses);
  if (!loans.empty()) out["loans"] = listToJson(loans);
  if (!holdings.empty()) out["holdings"] = listToJson(holdings);
  // A card with a zero balance is still written: having a card and having none are different
  // starts.
  if (card) out["card"] = card->toJson();
  return out;
}

// ---- scripted events, difficulties, chapters

ChoiceRef ChoiceRef::fromJson(const Json& obj) {
  ChoiceRef c;
  c.event = readString(obj, "event");
  c.option = readString(obj, "option");
  return c;
}

Json ChoiceRef::toJson() const {
  Json out = Json::object();
  out["event"] = event;
  out["option"] = option;
  return out;
}

ScriptedEventDef ScriptedEventDef::fromJson(const Json& obj) {
  ScriptedEventDef s;
  s.month = readInt(obj, "month");
  s.event = readString(obj, "event");
  // A missing or null "ifChoice" leaves the reference unset, and toJson then omits the key.
  if (const Json* ref = field(obj, "ifChoice")) s.ifChoice = ChoiceRef::fromJson(asMap(*ref));
  return s;
}

Json ScriptedEventDef::toJson() const {
  Json out = Json::object();
  out["month"] = month;
  out["event"] = event;
  if (ifChoice) out["ifChoice"] = ifChoice->toJson();
  return out;
}

Difficulty Difficulty::fromJson(const Json& obj) {
  Difficulty d;
  d.eventRate = readDouble(obj, "eventRate");
  d.severity = readDouble(obj, "severity");
  // The fallback repeats the struct's own default of 0.25, so change both together.
  d.positiveShare = readDouble(obj, "positiveShare", 0.25);
  return d;
}

Json Difficulty::toJson() const {
  Json out = Json::object();
  out["eventRate"] = eventRate;
  out["severity"] = severity;
  out["positiveShare"] = positiveShare;
  return out;
}

ChapterDef ChapterDef::fromJson(const Json& obj) {
  ChapterDef c;
  c.id = readString(obj, "id");
  c.title = readText(obj, "title");
  c.order = readInt(obj, "order");
  return c;
}

Json ChapterDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "title", title);
  out["order"] = order;
  return out;
}

// ---- LevelDef

const std::vector<std::string>& LevelDef::defaultUnlocks() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. New LevelDef objects and levels without "unlocks" copy from it.
  static const std::vector<std::string> kDefaults = {
      "bank.fd",   "bank.rd",   "loans",      "funds",    "funds.sip", "stocks", "card",
      "insurance", "education", "realEstate", "business", "etfs",      "bonds"};
  return kDefaults;
}

LevelDef LevelDef::fromJson(const Json& obj, std::string_view source) {
  LevelDef l;
  // Read first because the checks below name the level by its id in their errors.
  l.id = readString(obj, "id");
  l.chapter = readString(obj, "chapter");
  l.order = readInt(obj, "order");
  l.hidden = readBool(obj, "hidden");
  l.freePlay = readBool(obj, "freePlay");
  l.title = readText(obj, "title");
  l.story = readText(obj, "story");
  l.lesson = readText(obj, "lesson");
  l.start = StartProfile::fromJson(content_detail::readObject(obj, "start"));
  // Needs only the id and the start, so a bad start is refused before the remaining fields are
  // read.
  checkStart(l, source);
  l.monthLimit = readIntOrNull(obj, "monthLimit");
  l.difficulty = readString(obj, "difficulty", "normal");
  // Unset leaves the draw open to every event, while a given but empty list stays an empty deck.
  l.eventDeck = readOptionalList(obj, "eventDeck");
  // A given list replaces the defaults and is not merged with them: ["loans"] opens only loans,
  // and an empty list opens none of the defaults.
  l.unlocks = readOptionalList(obj, "unlocks").value_or(defaultUnlocks());
  l.goals = readList<GoalDef>(obj, "goals");
  l.twoStarMonths = readIntOrNull(obj, "twoStarMonths");
  l.threeStarMonths = readIntOrNull(obj, "threeStarMonths");
  l.maxDefaults = readInt(obj, "maxDefaults", 3);
  l.seed = readIntOrNull(obj, "seed");
  l.startRegime = readStringOrNull(obj, "startRegime");
  l.requires_ = readStringOrNull(obj, "requires");
  l.scripted = readList<ScriptedEventDef>(obj, "scripted");
  l.fullLength = readBool(obj, "fullLength");
  l.twoStarGoals = readList<GoalDef>(obj, "twoStarGoals");
  l.threeStarGoals = readList<GoalDef>(obj, "threeStarGoals");
  // Must stay after the month limit and all three goal lists are read; run earlier, it would pass
  // over lists that are still empty or miss the limit.
  checkGoals(l, source);
  return l;
}

Json LevelDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["chapter"] = chapter;
  out["order"] = order;
  if (hidden) out["hidden"] = true;
  if (freePlay) out["freePlay"] = true;
  putText(out, "title", title);
  putText(out, "story", story);
  putText(out, "lesson", lesson);
  out["start"] = start.toJson();
  putIf(out, "monthLimit", monthLimit);
  out["difficulty"] = difficulty;
  // Tests whether the deck is set, not whether it has entries, so an empty deck is written as []
  // and does not turn into "every event" when read back.
  if (eventDeck) out["eventDeck"] = stringsToJson(*eventDeck);
  // Written even when it equals the defaults, so a saved level keeps its features if the default
  // list changes later.
  out["unlocks"] = stringsToJson(unlocks);
  if (!goals.empty()) out["goals"] = listToJson(goals);
  putIf(out, "twoStarMonths", twoStarMonths);
  putIf(out, "threeStarMonths", threeStarMonths);
  out["maxDefaults"] = maxDefaults;
  putIf(out, "seed", seed);
  putIf(out, "startRegime", startRegime);
  putIf(out, "requires", requires_);
  if (!scripted.empty()) out["scripted"] = listToJson(scripted);
  if (fullLength) out["fullLength"] = true;
  if (!twoStarGoals.empty()) out["twoStarGoals"] = listToJson(twoStarGoals);
  if (!threeStarGoals.empty()) out["threeStarGoals"] = listToJson(threeStarGoals);
  return out;
}

// ---- regions, currencies, glossary

const LocalizedText* RegionPreset::term(std::string_view key) const {
  // Returns the first match by exact name, or null when the region has no such term. The pointer
  // refers into terms, so it is valid only while this preset lives and the list is not changed.
  for (const auto& [name, text] : terms) {
    if (name == key) return &text;
  }
  return nullptr;
}

RegionPreset RegionPreset::fromJson(const Json& obj) {
  RegionPreset r;
  r.id = readString(obj, "id");
  r.name = readText(obj, "name");
  r.currency = readString(obj, "currency");
  for (const auto& [key, value] : content_detail::readObject(obj, "terms").items()) {
    r.terms.emplace_back(key, LocalizedText::fromJson(value));
  }
  return r;
}

Json RegionPreset::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "name", name);
  out["currency"] = currency;
  Json t = Json::object();
  for (const auto& [key, text] : terms)
    t[key] = text.toJson();
  // Written even when empty, because fromJson refuses a region without a "terms" object.
  out["terms"] = std::move(t);
  return out;
}

Currency Currency::fromJson(const Json& obj) {
  Currency c;
  c.id = readString(obj, "id");
  c.code = readStringOrNull(obj, "code");
  c.name = readText(obj, "name");
  c.symbol = readString(obj, "symbol");
  c.symbolAfter = readBool(obj, "symbolAfter");
  c.grouping = readString(obj, "grouping", "western");
  c.decimals = readInt(obj, "decimals", 2);
  // Both 0 and 6 are accepted. The file name in the error is fixed here, unlike for levels, where
  // the caller passes it.
  if (c.decimals < 0 || c.decimals > 6) {
    invalidContent("regions.json", c.id, "decimals", "must be from 0 to 6");
  }
  c.multiplier = readDouble(obj, "multiplier", 1.0);
  // Display amounts divide by the multiplier when read back.
  if (!(c.multiplier > 0) || !std::isfinite(c.multiplier)) {
    // Reached for zero, negatives and NaN through the negated comparison, and for infinity through
    // isfinite. A plain "multiplier <= 0" test would let NaN pass.
    invalidContent("regions.json", c.id, "multiplier", "must be positive and finite");
  }
  return c;
}

Json Currency::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putIf(out, "code", code);
  putText(out, "name", name);
  out["symbol"] = symbol;
  out["symbolAfter"] = symbolAfter;
  out["grouping"] = grouping;
  out["decimals"] = decimals;
  out["multiplier"] = multiplier;
  return out;
}

GlossaryEntry GlossaryEntry::fromJson(const Json& obj) {
  GlossaryEntry g;
  g.id = readString(obj, "id");
  g.term = readText(obj, "term");
  g.text = readText(obj, "text");
  // Stays unset when the entry names no feature, and toJson then leaves the key out.
  g.feature = readStringOrNull(obj, "feature");
  return g;
}

Json GlossaryEntry::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "term", term);
  putText(out, "text", text);
  putIf(out, "feature", feature);
  return out;
}

}  // namespace morvane
