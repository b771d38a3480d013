/*
 * Turns the progress record into JSON and back, and derives changed copies of it. Updates start
 * from a copy of the whole record, so the original stays as it was and a caller can compare the
 * two. Stars and achievements are searched from the front by id, and the updates look for an id
 * before appending it, which keeps ids unique and entries in the order they were added.
 */
#include "state/progress.h"

#include <algorithm>
#include <new>

#include "errors.h"
#include "persistence/json_fields.h"

namespace morvane {

namespace {

// An optional key: absent or null gives nullptr.
const Json* optionalField(const Json& object, std::string_view key) {
  // The pointer leads into the object itself, so it holds only while that object lives unchanged.
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Hands back the same reference it was given, so a caller can check a value and loop over it in
// one expression.
const Json& objectValue(const Json& value, std::string_view what) {
  if (!value.is_object()) throw TypeError("Expected an object for " + std::string(what));
  return value;
}

}  // namespace

std::int64_t Progress::starsOf(std::string_view levelId) const {
  for (const auto& [id, count] : stars)
    if (id == levelId) return count;
  return 0;
}

Progress Progress::withStars(std::string_view levelId, std::int64_t newStars) const {
  Progress next = *this;
  for (auto& [id, count] : next.stars) {
    if (id == levelId) {
      count = std::max(count, newStars);
      return next;
    }
  }
  // A first result is stored even when it is 0, and a negative one becomes 0: the level then has
  // an entry but does not count as completed. For a level already listed, 3 stars followed by 2
  // stay 3.
  next.stars.emplace_back(std::string(levelId), std::max<std::int64_t>(0, newStars));
  return next;
}

Progress Progress::withUnlocked(const std::vector<std::string>& ids,
                                const std::string& time) const {
  Progress next = *this;
  // The check runs on the growing copy, so an id given twice in one call is added once.
  for (const auto& id : ids)
    if (!next.isUnlocked(id)) next.achievements.emplace_back(id, time);
  return next;
}

bool Progress::isUnlocked(std::string_view achievementId) const {
  return std::any_of(achievements.begin(), achievements.end(),
                     [&](const auto& entry) { return entry.first == achievementId; });
}

CareerStats Progress::career() const {
  CareerStats out;
  for (const auto& [id, count] : stars)
    out.stars.emplace(id, count);
  out.monthsPlayed = monthsPlayed;
  out.gamesStarted = gamesStarted;
  return out;
}

Progress Progress::fromJson(const Json& value) {
  // Only the top-level keys may be null or missing; the record itself must be an object.
  const Json& object = objectValue(value, "progress.json");
  Progress p;
  if (const Json* stars = optionalField(object, "stars")) {
    for (const auto& [id, count] : objectValue(*stars, "\"stars\"").items())
      p.stars.emplace_back(id, wholeNumber(count, "stars of " + id));
  }
  if (const Json* achievements = optionalField(object, "achievements")) {
    for (const auto& [id, time] : objectValue(*achievements, "\"achievements\"").items())
      p.achievements.emplace_back(id, textValue(time, "the time of " + id));
  }
  if (const Json* months = optionalField(object, "monthsPlayed"))
    p.monthsPlayed = wholeNumber(*months, "monthsPlayed");
  if (const Json* games = optionalField(object, "gamesStarted"))
    p.gamesStarted = wholeNumber(*games, "gamesStarted");
  if (const Json* done = optionalField(object, "tutorialDone")) {
    if (!done->is_boolean()) throw TypeError("Expected true or false for tutorialDone");
    p.tutorialDone = done->get<bool>();
  }
  if (const Json* lessons = optionalField(object, "lessonsSeen")) {
    if (!lessons->is_array()) throw TypeError("Expected a list for lessonsSeen");
    // The set drops a lesson listed twice.
    for (const Json& lesson : *lessons)
      p.lessonsSeen.insert(textValue(lesson, "a lesson id"));
  }
  return p;
}

Json Progress::toJson() const {
  // All six keys are written even when empty or zero, so a fresh record still gives a full object.
  Json out = Json::object();
  Json starsJson = Json::object();
  for (const auto& [id, count] : stars)
    starsJson[id] = count;
  Json achievementsJson = Json::object();
  for (const auto& [id, time] : achievements)
    achievementsJson[id] = time;
  out["stars"] = std::move(starsJson);
  out["achievements"] = std::move(achievementsJson);
  out["monthsPlayed"] = monthsPlayed;
  out["gamesStarted"] = gamesStarted;
  out["tutorialDone"] = tutorialDone;
  out["lessonsSeen"] = Json(std::vector<std::string>(lessonsSeen.begin(), lessonsSeen.end()));
  return out;
}

std::string Progress::toText() const {
  return toJson().dump();
}

std::optional<Progress> Progress::read(std::string_view bytes) {
  return readRecord<Progress>(bytes);
}

bool isLevelUnlocked(const LevelDef& level, const Progress& progress) {
  // The requirement is read only when there is one; a single star on that level is enough.
  return !level.requires_ || progress.completed(*level.requires_);
}

}  // namespace morvane
