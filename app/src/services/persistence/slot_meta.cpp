/*
 * Turns slot summaries into meta.json text and back, parses ISO-8601 times strictly, and puts
 * summaries in order of saving. Writing goes from toText through toJson; reading hands the bytes
 * to readRecord, with fromJson as the parser that throws on a missing key. A summary keeps its
 * time as text, and sorting parses that text into TimeKey values, which compare as UTC instants
 * whatever offset or fraction length was written.
 */
#include "persistence/slot_meta.h"

#include <algorithm>
#include <new>
#include <utility>

#include "errors.h"
#include "finance/valuation.h"
#include "persistence/json_fields.h"
#include "state/game_state.h"

namespace morvane {

namespace {

const Json& required(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) throw TypeError("Missing \"" + std::string(key) + "\" in meta.json");
  return *it;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so that the leap day falls at the end of one: 2024-02-29 belongs
  // to year 2023 here.
  year -= month <= 2 ? 1 : 0;
  // Integer division cuts toward zero, so a negative year is shifted first to round down: January
  // of year 0 becomes year -1, which gives era -1 and yearOfEra 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // Months run from March as 0 to February as 11, and the fraction gives the days before each:
  // April gives 155 / 5 = 31, May 308 / 5 = 61.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years or 146097 days. For 1970-01-01, era 4 and dayOfEra 135080 add up to
  // 719468, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table, so callers must have checked that it is 1 to 12.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads forward through text it does not own. A failed take consumes nothing, so alternatives can
// be tried in turn; a failed digits may already have moved on.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool isDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  // Exactly n digits.
  std::optional<int> digits(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (!isDigit()) return std::nullopt;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return value;
  }
  // Has no bounds check: call it only after isDigit() returned true.
  int digit() { return text_[pos_++] - '0'; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

SlotMeta SlotMeta::of(std::string slotId, const GameState& state, std::string savedAt) {
  SlotMeta meta;
  meta.slotId = std::move(slotId);
  meta.levelId = state.levelId;
  meta.month = state.month;
  meta.netWorth = Valuation::netWorth(state, state.player()).value();
  meta.savedAt = std::move(savedAt);
  meta.status = std::string(nameOf(state.status));
  return meta;
}

SlotMeta SlotMeta::fromJson(const Json& value) {
  if (!value.is_object()) throw TypeError("meta.json is not an object");
  SlotMeta meta;
  meta.slotId = textValue(required(value, "slotId"), "slotId");
  meta.levelId = textValue(required(value, "levelId"), "levelId");
  meta.month = wholeNumber(required(value, "month"), "month");
  meta.netWorth = wholeNumber(required(value, "netWorth"), "netWorth");
  meta.savedAt = textValue(required(value, "savedAt"), "savedAt");
  meta.status = textValue(required(value, "status"), "status");
  return meta;
}

Json SlotMeta::toJson() const {
  Json out = Json::object();
  out["slotId"] = slotId;
  out["levelId"] = levelId;
  out["month"] = month;
  out["netWorth"] = netWorth;
  out["savedAt"] = savedAt;
  out["status"] = status;
  return out;
}

std::string SlotMeta::toText() const {
  return toJson().dump();
}

std::optional<SlotMeta> SlotMeta::read(std::string_view bytes) {
  return readRecord<SlotMeta>(bytes);
}

std::optional<TimeKey> parseIsoTime(std::string_view text) {
  Cursor in(text);
  const auto year = in.digits(4);
  if (!year || !in.take('-')) return std::nullopt;
  const auto month = in.digits(2);
  if (!month || !in.take('-')) return std::nullopt;
  const auto day = in.digits(2);
  if (!day || !in.take('T')) return std::nullopt;
  const auto hour = in.digits(2);
  if (!hour || !in.take(':')) return std::nullopt;
  const auto minute = in.digits(2);
  if (!minute || !in.take(':')) return std::nullopt;
  const auto second = in.digits(2);
  if (!second) return std::nullopt;
  // The month is tested before daysInMonth uses it. 2023-02-29 fails here, as does a leap second
  // written as 60.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59)
    return std::nullopt;

  std::int32_t nanoseconds = 0;
  if (in.take('.')) {
    if (!in.isDigit()) return std::nullopt;
    // The first digit counts hundreds of millions of nanoseconds, so ".25" gives 250000000.
    int place = 100000000;
    while (in.isDigit()) {
      const int d = in.digit();
      nanoseconds += d * place;  // digits past the ninth only add zero
      place /= 10;
    }
  }

  std::int64_t offsetSeconds = 0;
  if (!in.take('Z')) {
    int sign = 0;
    if (in.take('+'))
      sign = 1;
    else if (in.take('-'))
      sign = -1;
    else
      return std::nullopt;
    const auto offsetHours = in.digits(2);
    if (!offsetHours || !in.take(':')) return std::nullopt;
    const auto offsetMinutes = in.digits(2);
    if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
    offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
  }
  if (!in.atEnd()) return std::nullopt;

  const std::int64_t local =
      daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  // Local time runs ahead of UTC by the offset, hence the subtraction: 12:00+02:00 becomes 10:00Z.
  return TimeKey{local - offsetSeconds, nanoseconds};
}

std::string isoUtcText(const QDateTime& time) {
  return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

void sortNewestFirst(std::vector<SlotMeta>& slots) {
  struct Keyed {
    std::optional<TimeKey> key;
    SlotMeta meta;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(slots.size());
  // Each time is parsed once, before sorting. Braced initializers run left to right, so savedAt is
  // read before its summary is moved away.
  for (auto& meta : slots)
    keyed.push_back({parseIsoTime(meta.savedAt), std::move(meta)});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key.has_value() != b.key.has_value()) return a.key.has_value();
    // Both keys are present or both absent here; two absent ones compare equal, so neither is
    // dereferenced.
    if (a.key != b.key) return *a.key > *b.key;
    if (!a.key && a.meta.savedAt != b.meta.savedAt) return a.meta.savedAt > b.meta.savedAt;
    return a.meta.slotId < b.meta.slotId;
  });
  slots.clear();
  for (auto& entry : keyed)
    slots.push_back(std::move(entry.meta));
}

}  // namespace morvane
