/*
 * Covers the player record: posting money, the employment and board seat checks, reading and
 * writing JSON, and undoing a salary change. The JSON tests start from a minimal player and add or
 * erase one key at a time, which separates required keys from those with defaults. The salary
 * tests rest on amounts held in hundredths, while changed salaries are rounded to whole units.
 */
#include "state/player_state.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"
#include "sample_state.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

// Leaves out the keys that have defaults, including the name. Each test parses its own copy, so
// edits do not carry over.
const char* kMinimalPlayer = R"({
  "id": "p1", "cash": 100, "salary": 5000, "raisePct": 3, "layoffMonthsLeft": 0,
  "creditScore": 700, "defaults": 0, "overdue": 0, "journalStartCash": 100,
  "stats": {"interestEarned": 0, "interestPaid": 0, "feesPaid": 0, "taxPaid": 0, "dividends": 0,
            "eventCosts": 0, "realizedGains": 0, "salaryEarned": 0}
})";

// A zero amount leaves no journal entry. Two equal postings stay two entries and are not merged,
// and the cash follows the journal: 1000 - 250 - 250 + 400 = 900.
TEST(PlayerState, PostAddsToCashAndJournalsEveryNonZeroMovement) {
  PlayerState p(LocalizedText("Maya"), LocalizedText("Clerk"), Money(1000), Money(5000), 3.0, 700,
                60);
  p.post(Money(0), "salary");
  EXPECT_EQ(p.cash, Money(1000));
  EXPECT_TRUE(p.journal.empty());

  p.post(Money(-250), "fee", std::nullopt, "brokerage");
  p.post(Money(-250), "fee", std::nullopt, "brokerage");
  p.post(Money(400), "salary", LocalizedText("Clerk"));
  EXPECT_EQ(p.cash, Money(900));
  ASSERT_EQ(p.journal.size(), 3u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(-250), "fee", std::nullopt, "brokerage"}));
  EXPECT_EQ(p.journal[1], p.journal[0]);
  EXPECT_EQ(p.journal[2], (CashFlow{Money(400), "salary", LocalizedText("Clerk"), std::nullopt}));
}

// Signed overflow is undefined in C++, so the addition has to wrap on purpose, as the state's id
// counter does.
TEST(PlayerState, PostWrapsInsteadOfOverflowing) {
  PlayerState p;
  p.cash = Money(std::numeric_limits<std::int64_t>::max());
  p.post(Money(1), "salary");
  EXPECT_EQ(p.cash, Money(std::numeric_limits<std::int64_t>::min()));
}

TEST(PlayerState, EmployedNeedsASalaryAndNoLayoff) {
  struct Case {
    std::int64_t salary;
    std::int64_t layoff;
    bool employed;
  };
  // A salary of 1 is enough, zero or less is not, and any remaining layoff month overrides even a
  // full salary.
  const Case cases[] = {{5000, 0, true}, {1, 0, true},     {0, 0, false},
                        {-5, 0, false},  {5000, 2, false}, {0, 2, false}};
  for (const Case& c : cases) {
    PlayerState p;
    p.salary = Money(c.salary);
    p.layoffMonthsLeft = c.layoff;
    EXPECT_EQ(p.employed(), c.employed) << c.salary << " " << c.layoff;
  }
}

TEST(PlayerState, HoldsSeatMatchesStockAndRole) {
  PlayerState p;
  p.boardSeats = {BoardSeat{"arbor", BoardRole::advisor, 3}};
  EXPECT_TRUE(p.holdsSeat("arbor", BoardRole::advisor));
  EXPECT_FALSE(p.holdsSeat("arbor", BoardRole::director));
  EXPECT_FALSE(p.holdsSeat("Cobalt", BoardRole::advisor));
}

TEST(PlayerState, MissingOptionalKeysReadAsDefaultsAndStayOutWhenEmpty) {
  const PlayerState p = PlayerState::fromJson(Json::parse(kMinimalPlayer));
  EXPECT_EQ(p.wellbeing, 60);
  EXPECT_EQ(p.pension, Money(0));
  EXPECT_EQ(p.gainsShortTerm, Money(0));
  EXPECT_EQ(p.gainsLongTerm, Money(0));
  EXPECT_TRUE(p.choices.empty());
  EXPECT_TRUE(p.name.isEmpty());
  EXPECT_FALSE(p.card.has_value());
  EXPECT_FALSE(p.course.has_value());

  const Json out = p.toJson();
  // Optional keys fall into two groups. These are left out again while empty, whereas those in the
  // next loop are written even when the input lacked them, so reading and writing a save can add
  // keys.
  for (const char* key : {"pension", "choices", "salaryChanges", "boardSeats", "card", "course",
                          "completedCourses"}) {
    EXPECT_FALSE(out.contains(key)) << key;
  }
  for (const char* key : {"wellbeing", "gainsShortTerm", "gainsLongTerm", "journal", "orders",
                          "expenses", "policies", "name", "jobTitle"}) {
    EXPECT_TRUE(out.contains(key)) << key;
  }
}

TEST(PlayerState, FullPlayerRoundTripsAndKeepsOptionalKeys) {
  const PlayerState p = samples::samplePlayer();
  const Json out = p.toJson();
  for (const char* key : {"pension", "choices", "salaryChanges", "boardSeats", "card", "course",
                          "completedCourses"}) {
    EXPECT_TRUE(out.contains(key)) << key;
  }
  EXPECT_EQ(PlayerState::fromJson(out), p);
  // The text is compared as well as the objects, which would catch a field that is written but
  // forgotten by the equality operator.
  EXPECT_EQ(canonicalJson(PlayerState::fromJson(out).toJson()), canonicalJson(out));
}

TEST(PlayerState, PlainTextNameReadsAsEnglishAndIsWrittenAsAnObject) {
  Json in = Json::parse(kMinimalPlayer);
  in["name"] = "Maya";
  const PlayerState p = PlayerState::fromJson(in);
  // German is asked for on purpose: the name has only an English text, so resolve() must fall back
  // to it.
  EXPECT_EQ(p.name.resolve("de"), "Maya");
  EXPECT_EQ(p.toJson()["name"], Json::parse(R"({"en":"Maya"})"));
}

TEST(PlayerState, RequiredKeysFailTheRead) {
  Json noStats = Json::parse(kMinimalPlayer);
  noStats.erase("stats");
  EXPECT_TRUE(raises<TypeError>([&] { PlayerState::fromJson(noStats); }));
  Json noStartCash = Json::parse(kMinimalPlayer);
  noStartCash.erase("journalStartCash");
  EXPECT_EQ(errorOf<FormatError>([&] { PlayerState::fromJson(noStartCash); }),
            "Missing int \"journalStartCash\"");
  Json badChoice = Json::parse(kMinimalPlayer);
  badChoice["choices"] = Json::parse(R"({"side_gig": 1})");
  EXPECT_TRUE(raises<TypeError>([&] { PlayerState::fromJson(badChoice); }));
  Json badSeat = Json::parse(kMinimalPlayer);
  badSeat["boardSeats"] = Json::parse(R"([{"stockId":"a","role":"king","month":1}])");
  EXPECT_EQ(errorOf<ArgumentError>([&] { PlayerState::fromJson(badSeat); }),
            "No enum value with that name");
  // A card of the wrong type fails the read and is not treated as having no card.
  Json cardList = Json::parse(kMinimalPlayer);
  cardList["card"] = Json::array();
  EXPECT_TRUE(raises<TypeError>([&] { PlayerState::fromJson(cardList); }));
}

TEST(SalaryChange, UndoTakesBackExactlyWhatTheChangeAdded) {
  struct Case {
    const char* name;
    Money salaryNow;
    SalaryChange change;
    Money expected;
  };
  // With a known amount the undo is exact: 135800 - 12344 = 123456. Dividing 1,358.00 by 1.1 and
  // rounding gives 1,235.00, which loses the odd 56 hundredths. In the third case 1,400.00 less
  // 123.44 is 1,276.56, and 10 % on that would give 1,404.00, not 1,400.00, so the amount no
  // longer fits and division is used.
  const Case cases[] = {
      // 1,234.56 raised 10 % is 1,358.00 in whole units; the change added 123.44.
      {"raise", Money(135800), SalaryChange{10.0, 0, Money(12344)}, Money(123456)},
      // Halved to 617.00: the change took 617.56 away.
      {"cut", Money(61700), SalaryChange{-50.0, 0, Money(-61756)}, Money(123456)},
      // A raise in between: the amount no longer tells what the change added, so the salary
      // is divided back, 1,400.00 / 1.1 in whole units.
      {"raise since", Money(140000), SalaryChange{10.0, 0, Money(12344)}, Money(127300)},
      // A change from an older save only knows its percentage: 1,358.00 / 1.1 in whole units.
      {"older save", Money(135800), SalaryChange{10.0, 0, std::nullopt}, Money(123500)},
      {"older save, cut", Money(61700), SalaryChange{-50.0, 0, std::nullopt}, Money(123400)},
  };
  for (const Case& c : cases) {
    PlayerState p;
    p.salary = c.salaryNow;
    p.salaryChanges = {c.change};
    undoSalaryChange(p, c.change);
    EXPECT_EQ(p.salary, c.expected) << c.name;
    // Undoing only corrects the salary. The entry stays in the list, so removing it is left to the
    // caller.
    EXPECT_EQ(p.salaryChanges.size(), 1u) << c.name;
  }
}

TEST(SalaryChange, AmountIsWrittenOnlyWhenKnownAndReadBack) {
  // A missing amount must stay unknown through a read and a write. Turning it into zero would
  // claim that the change had added nothing.
  const SalaryChange old = SalaryChange::fromJson(Json::parse(R"({"pct":-10,"monthsLeft":2})"));
  EXPECT_FALSE(old.amount.has_value());
  EXPECT_FALSE(old.toJson().contains("amount"));

  const SalaryChange exact{10.0, 3, Money(12344)};
  EXPECT_EQ(exact.toJson()["amount"], 12344);
  EXPECT_EQ(SalaryChange::fromJson(exact.toJson()), exact);
  EXPECT_TRUE(raises<TypeError>(
      [] { SalaryChange::fromJson(Json::parse(R"({"pct":1,"monthsLeft":1,"amount":"x"})")); }));
}

}  // namespace
}  // namespace morvane
