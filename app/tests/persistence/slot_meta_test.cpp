/*
 * Checks that a save slot's summary survives being written as JSON text and read back, that
 * reading refuses text which is not a complete summary, and that slots sort by the moment they
 * were saved. The tests lean on one another: a time string becomes a key of whole seconds and
 * nanoseconds, the writer's own time text must parse back to the same key, and the sort must
 * follow those moments rather than the text. A refusal is an empty optional, so good and refused
 * inputs share one table.
 */
#include "persistence/slot_meta.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace morvane {
namespace {

TEST(SlotMeta, SlotMeta_RoundTripsThroughItsTextWithKeysInOrder) {
  // The smallest 64-bit value is written as a subtraction because C++ reads the minus sign apart
  // from the digits, and 9223372036854775808 alone does not fit a long long.
  const SlotMeta meta{
      "custom", "custom", 17, -9223372036854775807LL - 1, "2030-12-31T23:59:59.999Z", "lost"};
  const std::string text = meta.toText();
  // Compared as text, so the order of the keys and the absence of spaces are pinned too.
  EXPECT_EQ(text, R"({"slotId":"custom","levelId":"custom","month":17,)"
                  R"("netWorth":-9223372036854775808,"savedAt":"2030-12-31T23:59:59.999Z",)"
                  R"("status":"lost"})");
  EXPECT_EQ(SlotMeta::read(text), meta);
}

TEST(SlotMeta, SlotMeta_ReadsNumbersCutTowardZeroAndRefusesWhatNoIntegerHolds) {
  struct Case {
    const char* month;
    std::optional<std::int64_t> read;
  };
  // Fractions are cut, not floored: -3.99 gives -3, where flooring would give -4. The largest
  // 64-bit value must come back exactly, which rules out a detour through double, since double
  // rounds it up to 9223372036854775808, one past the range.
  const Case cases[] = {
      {"3", 3},
      {"3.0", 3},
      {"3.99", 3},
      {"-3.99", -3},
      {"0.5", 0},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", -9223372036854775807LL - 1},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"9.3e18", std::nullopt},
      {"-9.3e18", std::nullopt},
      {"1e400", std::nullopt},
      {"\"3\"", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) {
    // The month goes in without quotes of its own, so each case also picks the JSON type. The
    // other fields are valid, which leaves the month as the one reason for a refusal.
    const std::string text = std::string(R"({"slotId":"a","levelId":"b","month":)") + c.month +
                             R"(,"netWorth":0,"savedAt":"t","status":"playing"})";
    const auto meta = SlotMeta::read(text);
    EXPECT_EQ(meta ? std::optional(meta->month) : std::nullopt, c.read) << c.month;
  }
}

TEST(SlotMeta, SlotMeta_ReadRefusesAnythingButACompleteSummary) {
  // First come texts that are no object, then one missing key at a time, then wrong types. The
  // byte 0xff never occurs in UTF-8; that case is an ordinary literal because a raw one would keep
  // the escape as four characters.
  const char* const cases[] = {
      "",
      "not json",
      "[]",
      "null",
      R"("text")",
      R"({"levelId":"b","month":1,"netWorth":0,"savedAt":"t","status":"playing"})",
      R"({"slotId":"a","month":1,"netWorth":0,"savedAt":"t","status":"playing"})",
      R"({"slotId":"a","levelId":"b","netWorth":0,"savedAt":"t","status":"playing"})",
      R"({"slotId":"a","levelId":"b","month":1,"savedAt":"t","status":"playing"})",
      R"({"slotId":"a","levelId":"b","month":1,"netWorth":0,"status":"playing"})",
      R"({"slotId":"a","levelId":"b","month":1,"netWorth":0,"savedAt":"t"})",
      R"({"slotId":1,"levelId":"b","month":1,"netWorth":0,"savedAt":"t","status":"playing"})",
      R"({"slotId":"a","levelId":"b","month":1,"netWorth":0,"savedAt":null,"status":"won"})",
      R"({"slotId":"a","levelId":"b","month":1,"netWorth":[],"savedAt":"t","status":"won"})",
      "{\"slotId\":\"\xff\",\"levelId\":\"b\",\"month\":1,\"netWorth\":0,\"savedAt\":\"t\","
      "\"status\":\"won\"}",
      R"({"slotId":"a","levelId":"b","month":1,"netWorth":0,"savedAt":"t","status":"won"} x)",
  };
  for (const char* text : cases)
    EXPECT_EQ(SlotMeta::read(text), std::nullopt) << text;
}

TEST(SlotMeta, ParseIsoTime_ReadsUtcTimesWithAnyFractionAndOffsets) {
  struct Case {
    const char* text;
    std::optional<TimeKey> key;
  };
  // Digits past the ninth are cut, so .1234567891 gives 123456789 ns. Offsets are taken off: 01:00
  // at +01:00 is midnight UTC, and so is 23:30 at -00:30. The leap day is 11016 days of 86400 s
  // plus 43200 s, which makes 951825600.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", TimeKey{0, 0}},
      {"1970-01-01T00:00:00.000Z", TimeKey{0, 0}},
      {"1970-01-01T00:00:01.5Z", TimeKey{1, 500000000}},
      {"1970-01-01T00:00:01.123456Z", TimeKey{1, 123456000}},
      {"1970-01-01T00:00:01.1234567891Z", TimeKey{1, 123456789}},
      {"2000-02-29T12:00:00Z", TimeKey{951825600, 0}},
      {"1969-12-31T23:59:59Z", TimeKey{-1, 0}},
      {"1970-01-01T01:00:00+01:00", TimeKey{0, 0}},
      {"1969-12-31T23:30:00-00:30", TimeKey{0, 0}},
      {"2024-01-01T00:00:00", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-01-01T24:00:00Z", std::nullopt},
      {"2024-01-01T00:00:00.Z", std::nullopt},
      {"2024-01-01 00:00:00Z", std::nullopt},
      {"2024-01-01T00:00:00Zjunk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseIsoTime(c.text), c.key) << c.text;
}

TEST(SlotMeta, IsoUtcText_WritesUtcWithMillisecondsWhateverTheZone) {
  const QDateTime utc(QDate(2031, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
  EXPECT_EQ(isoUtcText(utc), "2031-02-03T04:05:06.007Z");
  // The zone is 19800 s, or +05:30, so this value shows 09:35:06.007 on its own clock and must be
  // turned back to UTC when written.
  EXPECT_EQ(isoUtcText(utc.toTimeZone(QTimeZone(5 * 3600 + 1800))), "2031-02-03T04:05:06.007Z");
  EXPECT_EQ(parseIsoTime(isoUtcText(utc)), (TimeKey{utc.toSecsSinceEpoch(), 7000000}));
}

// Text order puts ".5Z" after ".123456Z" and "Z" after ".9Z"; time order must win.
TEST(SlotMeta, SortNewestFirst_OrdersByTimeNotByText) {
  const auto meta = [](const char* id, const char* savedAt) {
    return SlotMeta{id, "x", 1, 0, savedAt, "playing"};
  };
  // "offset" is 10:00:00.7 in UTC and so belongs between "nine" and "tenth". The two "same" slots
  // share one instant and go in with b first, so the expected a before b shows that ties follow
  // the id, not the input order. An unparsable time sorts last.
  std::vector<SlotMeta> slots = {
      meta("unreadable", "yesterday"),
      meta("whole", "2030-01-01T10:00:01Z"),
      meta("micro", "2030-01-01T10:00:00.123456Z"),
      meta("tenth", "2030-01-01T10:00:00.5Z"),
      meta("nine", "2030-01-01T10:00:00.9Z"),
      meta("offset", "2030-01-01T11:00:00.7+01:00"),
      meta("same-b", "2030-01-01T09:00:00.000Z"),
      meta("same-a", "2030-01-01T09:00:00Z"),
  };
  sortNewestFirst(slots);
  std::vector<std::string> ids;
  for (const auto& s : slots)
    ids.push_back(s.slotId);
  EXPECT_EQ(ids, (std::vector<std::string>{"whole", "nine", "offset", "tenth", "micro", "same-a",
                                           "same-b", "unreadable"}));
}

}  // namespace
}  // namespace morvane
