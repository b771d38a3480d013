/*
 * Checks how levels and their start data, goals and scripted events are read from JSON, along with
 * chapters, difficulties, region presets, currencies and glossary entries. Several level tests
 * start from minimalLevel and change one member, so a failure points at that member. Tables pair
 * an input with the expected error, and an empty text there means that the input is accepted.
 * LevelDef::fromJson applies the limits on start amounts and loans and names source, record and
 * key, while StartProfile and StartCard are also read directly to check plain conversion.
 */
#include "content/levels.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// Holds the few keys that the tests treat as enough for a level. It has neither a month limit nor
// goals, which is accepted as free play; a test that adds "monthLimit" must add goals as well.
Json minimalLevel() {
  return parseJson(R"({"id":"l1","chapter":"c1","order":1,
                       "start":{"cash":1500,"salary":3000}})");
}

TEST(LevelDef, MinimalLevelTakesTheDefaults) {
  const LevelDef l = LevelDef::fromJson(minimalLevel());
  EXPECT_EQ(l.id, "l1");
  EXPECT_EQ(l.difficulty, "normal");
  EXPECT_EQ(l.maxDefaults, 3);
  EXPECT_EQ(l.unlocks, LevelDef::defaultUnlocks());
  // The count and both ends pin the default list, since comparing it with defaultUnlocks() alone
  // would pass whatever that list held. Adding a default feature means updating these lines.
  ASSERT_EQ(l.unlocks.size(), 13u);
  EXPECT_EQ(l.unlocks.front(), "bank.fd");
  EXPECT_EQ(l.unlocks.back(), "bonds");
  EXPECT_TRUE(l.goals.empty());
  EXPECT_FALSE(l.monthLimit);
  EXPECT_FALSE(l.eventDeck);
  EXPECT_FALSE(l.seed);
  EXPECT_FALSE(l.hidden || l.freePlay || l.fullLength);
  // The JSON gives whole units and Money holds hundredths, so 1500 becomes 150000.
  EXPECT_EQ(l.start.cash, Money(150000));
  EXPECT_EQ(l.start.salary, Money(300000));
  EXPECT_DOUBLE_EQ(l.start.raisePct, 3.0);
  EXPECT_FALSE(l.start.card);
  EXPECT_TRUE(l.title.isEmpty());
}

TEST(LevelDef, UnlocksAndEventDeckTellMissingFromEmpty) {
  struct Case {
    const char* member;
    bool defaultUnlocks;
    bool hasDeck;
  };
  // An empty "unlocks" list opens nothing, while null counts as missing and brings the defaults.
  // For "eventDeck" the difference is between a deck that is present but empty and no deck at all,
  // so code that uses it must test has_value() and not just emptiness.
  const Case cases[] = {
      {R"("unlocks":[])", false, false},
      {R"("unlocks":null)", true, false},
      {R"("eventDeck":[])", true, true},
      {R"("eventDeck":null)", true, false},
  };
  for (const Case& c : cases) {
    const LevelDef l = LevelDef::fromJson(parseJson(
        std::string(R"({"id":"l","chapter":"c","order":1,"start":{"cash":0,"salary":0},)") +
        c.member + "}"));
    EXPECT_EQ(l.unlocks == LevelDef::defaultUnlocks(), c.defaultUnlocks) << c.member;
    // Reads as an implication: where the defaults are not expected, the list must be empty.
    EXPECT_TRUE(c.defaultUnlocks || l.unlocks.empty()) << c.member;
    EXPECT_EQ(l.eventDeck.has_value(), c.hasDeck) << c.member;
    if (l.eventDeck) {
      EXPECT_TRUE(l.eventDeck->empty());
    }
  }
}

TEST(LevelDef, AmountsInUnitsRoundHalfAwayFromZero) {
  struct Case {
    const char* cash;
    std::int64_t minor;
  };
  // The amount is multiplied by 100 as a double and then rounded. 2.675 gives exactly 267.5 and
  // goes up to 268, but 1.005 is stored slightly too low and gives 100.49999999999999, hence 100.
  // The negative case mirrors the first: -267.5 becomes -268, away from zero.
  const Case cases[] = {{"2.675", 268}, {"1.005", 100}, {"1500", 150000}, {"-2.675", -268}};
  for (const Case& c : cases) {
    const Json j = parseJson(std::string(R"({"cash":)") + c.cash + R"(,"salary":0})");
    // StartProfile read by itself accepts the negative cash in the last row. The limit of zero and
    // above belongs to LevelDef::fromJson, so reading this through a whole level would fail.
    EXPECT_EQ(StartProfile::fromJson(j).cash, Money(c.minor)) << c.cash;
  }
}

TEST(LevelDef, ReadsIntegersByTruncation) {
  Json j = minimalLevel();
  j["order"] = 2.9;
  // Truncation goes towards zero, so -3.7 gives -3 where rounding down would give -4.
  j["monthLimit"] = -3.7;
  // Needed because a level with a month limit and no goals is refused before its numbers could be
  // compared.
  j["goals"] = parseJson(R"([{"metric":"cash","op":">=","value":1}])");
  EXPECT_EQ(LevelDef::fromJson(j).order, 2);
  EXPECT_EQ(LevelDef::fromJson(j).monthLimit, -3);
}

TEST(LevelDef, RefusesGoalsThatCouldNotBeEvaluatedOrWon) {
  struct Case {
    const char* members;
    std::string message;  // empty: accepted
  };
  const std::string prefix = R"(levels.json: record "l1", key )";
  // Metric names must match exactly, so "networth" fails where "netWorth" passes. Star goals go
  // through the same check as the main goals, and the message names the list that holds the bad
  // one. Without a month limit an empty goal list is fine; with one, it is an error.
  const Case cases[] = {
      {R"("goals":[{"metric":"netWorth","op":">=","value":5}])", ""},
      {R"("monthLimit":12,"goals":[{"metric":"netWorth","op":"==","value":5}])", ""},
      {R"("goals":[])", ""},  // no month limit: free play without goals
      {R"("monthLimit":12)", prefix + R"("goals": a level with a month limit needs goals)"},
      {R"("goals":[{"metric":"networth","op":">=","value":5}])",
       prefix + R"("goals": names no metric "networth")"},
      {R"("goals":[{"metric":"cash","op":"=>","value":5}])",
       prefix + R"("goals": names no operator "=>")"},
      {R"("goals":[{"metric":"cash","op":">","value":5}],
          "threeStarGoals":[{"metric":"wellness","op":">","value":5}])",
       prefix + R"("threeStarGoals": names no metric "wellness")"},
      {R"("goals":[{"metric":"insurance.count","op":">=","value":1,"heldMonths":12}])", ""},
      {R"("goals":[{"metric":"insurance.count","op":">=","value":1,"heldMonths":-1}])",
       prefix + R"("heldMonths": must be from 0 to 1200)"},
  };
  for (const Case& c : cases) {
    const Json j = parseJson(std::string(R"({"id":"l1","chapter":"c1","order":1,)") +
                             R"("start":{"cash":0,"salary":0},)" + c.members + "}");
    if (c.message.empty()) {
      EXPECT_NO_THROW(LevelDef::fromJson(j)) << c.members;
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { LevelDef::fromJson(j); }), c.message) << c.members;
    }
  }
}

TEST(LevelDef, ReadErrorsNameTheKey) {
  Json noStart = minimalLevel();
  noStart.erase("start");
  // A missing object is a TypeError, while a missing string or number below is a FormatError that
  // names the key.
  EXPECT_THROW(LevelDef::fromJson(noStart), TypeError);
  Json startText = minimalLevel();
  startText["start"] = "rich";
  EXPECT_THROW(LevelDef::fromJson(startText), TypeError);

  Json noChapter = minimalLevel();
  noChapter.erase("chapter");
  EXPECT_EQ(errorOf<FormatError>([&] { LevelDef::fromJson(noChapter); }),
            "Missing string \"chapter\"");
  Json noSalary = minimalLevel();
  // The salary sits inside "start", yet the message gives only the inner key.
  noSalary["start"].erase("salary");
  EXPECT_EQ(errorOf<FormatError>([&] { LevelDef::fromJson(noSalary); }),
            "Missing number \"salary\"");

  // Both keys are optional, but a number in their place is refused and not taken as absent.
  for (const char* key : {"startRegime", "requires"}) {
    Json wrong = minimalLevel();
    wrong[key] = 5;
    EXPECT_THROW(LevelDef::fromJson(wrong), TypeError) << key;
  }
  Json deckOfNumbers = minimalLevel();
  deckOfNumbers["eventDeck"] = Json::array({1});
  EXPECT_THROW(LevelDef::fromJson(deckOfNumbers), TypeError);
  Json cardList = minimalLevel();
  // An empty list is not read as "no card": the value must be an object if it is there.
  cardList["start"]["card"] = Json::array();
  EXPECT_THROW(LevelDef::fromJson(cardList), TypeError);
}

TEST(LevelDef, StartCardAutopayIsMinimumOnlyForTheExactWord) {
  struct Case {
    const char* card;
    bool minimum;
  };
  // Any other word, a different case or a missing key turns the flag off without an error, so a
  // misspelt "minimum" in the content goes unnoticed by the reader.
  const Case cases[] = {
      {R"({"balance":10,"autopay":"minimum"})", true},
      {R"({"balance":10,"autopay":"Minimum"})", false},
      {R"({"balance":10,"autopay":"full"})", false},
      {R"({"balance":10})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartCard::fromJson(parseJson(c.card)).autopayMinimum, c.minimum) << c.card;
  }
  const StartCard card = StartCard::fromJson(parseJson(R"({"balance":10.5,"limit":null})"));
  EXPECT_EQ(card.balance, Money(1050));
  // A null limit stays empty and does not become a limit of zero.
  EXPECT_FALSE(card.limit);
}

TEST(LevelDef, StartRecordsTakeTheirDefaults) {
  // Each record gives only some of its keys, so what is checked below comes from the defaults.
  const StartProfile p = StartProfile::fromJson(parseJson(R"({
      "cash":0,"salary":0,
      "expenses":[{"id":"rent","amount":800}],
      "loans":[{"principal":5000,"ratePct":9.5,"tenureMonths":24}],
      "holdings":[{"kind":"fd","amount":1000}]})"));
  ASSERT_EQ(p.expenses.size(), 1u);
  EXPECT_TRUE(p.expenses[0].inflationIndexed);
  EXPECT_EQ(p.expenses[0].category, "living");
  // Empty, as opposed to zero, for an expense that names no number of months.
  EXPECT_FALSE(p.expenses[0].months);
  ASSERT_EQ(p.loans.size(), 1u);
  EXPECT_EQ(p.loans[0].kind, "consumer");
  EXPECT_EQ(p.loans[0].monthsElapsed, 0);
  ASSERT_EQ(p.holdings.size(), 1u);
  // A holding without an id is accepted and gets an empty one; reading raises no error for it.
  EXPECT_EQ(p.holdings[0].id, "");
  EXPECT_EQ(p.holdings[0].tenureMonths, 12);
  EXPECT_EQ(p.holdings[0].amount, Money(100000));
}

TEST(LevelDef, RefusesStartLoansNoRuleCanRepay) {
  struct Case {
    const char* loan;
    std::string message;  // empty: accepted
  };
  // The months elapsed must leave at least one month to pay: 11 of 12 leaves one, 12 of 12 none. A
  // tenure of 1 passes because the elapsed months default to 0. With a tenure of 0 no elapsed
  // value could fit, and the message is then the one about the tenure, so that rule comes first.
  const Case cases[] = {
      {R"({"principal":100,"ratePct":5,"tenureMonths":12,"monthsElapsed":11})", ""},
      {R"({"principal":100,"ratePct":5,"tenureMonths":1})", ""},
      {R"({"principal":100,"ratePct":5,"tenureMonths":0})",
       R"(levels.json: record "l1", key "tenureMonths": a start loan's tenure must be at least 1)"},
      {R"({"principal":100,"ratePct":5,"tenureMonths":12,"monthsElapsed":12})",
       R"(levels.json: record "l1", key "monthsElapsed": a start loan's months elapsed must be from 0 to its tenure minus 1)"},
      {R"({"principal":100,"ratePct":5,"tenureMonths":12,"monthsElapsed":-1})",
       R"(levels.json: record "l1", key "monthsElapsed": a start loan's months elapsed must be from 0 to its tenure minus 1)"},
  };
  for (const Case& c : cases) {
    Json j = minimalLevel();
    j["start"]["loans"] = Json::array({parseJson(c.loan)});
    if (c.message.empty()) {
      EXPECT_NO_THROW(LevelDef::fromJson(j)) << c.loan;
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { LevelDef::fromJson(j); }), c.message);
    }
  }
  // A custom level names itself instead of the content file.
  Json custom = minimalLevel();
  custom["id"] = "custom";
  // The level's own id appears as the record, and the second argument of fromJson takes the place
  // of the file name.
  custom["start"]["loans"] =
      Json::array({parseJson(R"({"principal":1,"ratePct":1,"tenureMonths":-2})")});
  EXPECT_EQ(
      errorOf<FormatError>([&] { LevelDef::fromJson(custom, "custom level"); }),
      R"(custom level: record "custom", key "tenureMonths": a start loan's tenure must be at least 1)");
}

// Every amount a level sets at the start has a sign and a size that the month's arithmetic
// carries exactly: a start loan of -10^11 at 36 % with 359 of 360 months gone, or of about
// 7.9 × 10^14 at 200 %, would leave the bounds of money before the first save.
TEST(LevelDef, RefusesStartAmountsOutsideTheirBounds) {
  // The bound is in whole units, so 10^10 here is 10^12 in Money's hundredths. One text serves all
  // the refused cases, since they share the same range.
  const std::string range = "must be from 0 to 10000000000";
  struct Case {
    const char* what;
    // Receives only the "start" object and changes it in place.
    std::function<void(Json&)> set;
    std::string key;  // empty: accepted
  };
  // Returns a list with a single loan, because "loans" holds a list.
  const auto loan = [](double principal, double rate, int tenure, int elapsed) {
    return Json::array({Json{{"principal", principal},
                             {"ratePct", rate},
                             {"tenureMonths", tenure},
                             {"monthsElapsed", elapsed}}});
  };
  // Both ends of the range belong to it: cash of exactly 10^10 passes and one unit more fails. The
  // largest loan also has 1199 of 1200 months gone, the last value that the tenure rule allows.
  // Expenses and holdings both report "amount", so the key alone does not tell which list was
  // wrong.
  const Case cases[] = {
      {"a negative loan", [&](Json& s) { s["loans"] = loan(-1e11, 36, 360, 359); }, "principal"},
      {"a loan beyond the bound", [&](Json& s) { s["loans"] = loan(7.9e14, 200, 360, 0); },
       "principal"},
      {"the largest loan", [&](Json& s) { s["loans"] = loan(1e10, 200, 1200, 1199); }, ""},
      {"negative cash", [](Json& s) { s["cash"] = -1; }, "cash"},
      {"cash beyond the bound", [](Json& s) { s["cash"] = 1e10 + 1; }, "cash"},
      {"cash at the bound", [](Json& s) { s["cash"] = 1e10; }, ""},
      {"a negative salary", [](Json& s) { s["salary"] = -5; }, "salary"},
      {"an expense beyond the bound",
       [](Json& s) {
         s["expenses"] = Json::array({Json{{"id", "rent"}, {"amount", 1e13}}});
       },
       "amount"},
      {"a negative holding",
       [](Json& s) {
         s["holdings"] = Json::array({Json{{"kind", "fd"}, {"amount", -100}}});
       },
       "amount"},
      {"a negative card balance",
       [](Json& s) {
         s["card"] = Json{{"balance", -1}};
       },
       "balance"},
      {"a card limit beyond the bound",
       [](Json& s) {
         s["card"] = Json{{"balance", 0}, {"limit", 1e12}};
       },
       "limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json j = minimalLevel();
    // Passes a reference into j, so the edit reaches the level that is read next.
    c.set(j["start"]);
    if (c.key.empty()) {
      EXPECT_NO_THROW(LevelDef::fromJson(j));
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { LevelDef::fromJson(j); }),
                R"(levels.json: record "l1", key ")" + c.key + R"(": )" + range);
    }
  }
}

TEST(LevelDef, FullLevelRoundTripsThroughItsJson) {
  // Sets values that differ from the defaults, such as a raise of 2.5 for 3, two defaults for
  // three and an expense that is not indexed. A field that toJson forgot would come back as its
  // default and break the comparison below. A new field of LevelDef should be added here with such
  // a value.
  const Json j = parseJson(R"({
    "id":"l2","chapter":"c1","order":2,"hidden":true,"freePlay":true,
    "title":"Saver","story":{"en":"Once","de":"Einst"},"lesson":"Save",
    "start":{"character":"ana","name":"Ana","job":"Clerk","cash":1234.56,"salary":3000,
             "raisePct":2.5,"creditScore":700,
             "expenses":[{"id":"rent","label":"Rent","amount":800,"months":6,
                          "inflationIndexed":false,"category":"housing"}],
             "loans":[{"kind":"student","label":"Student loan","principal":5000,"ratePct":4,
                       "tenureMonths":60,"monthsElapsed":10}],
             "holdings":[{"kind":"fund","id":"f1","amount":250.5,"tenureMonths":6}],
             "card":{"balance":200,"limit":1000,"autopay":"minimum"}},
    "monthLimit":24,"difficulty":"hard","eventDeck":["e1","e2"],"unlocks":["stocks"],
    "goals":[{"metric":"netWorth","op":">=","value":10000}],
    "twoStarMonths":18,"threeStarMonths":12,"maxDefaults":2,"seed":42,
    "startRegime":"recession","requires":"l1",
    "scripted":[{"month":3,"event":"e1"},
                {"month":5,"event":"e2","ifChoice":{"event":"e1","option":"a"}}],
    "fullLength":true,
    "twoStarGoals":[{"metric":"cash","op":">","value":1}],
    "threeStarGoals":[{"metric":"cash","op":">","value":2,"heldMonths":6}]})");
  const LevelDef l = LevelDef::fromJson(j);
  EXPECT_EQ(l.start.cash, Money(123456));
  EXPECT_EQ(l.requires_, "l1");
  ASSERT_EQ(l.scripted.size(), 2u);
  EXPECT_FALSE(l.scripted[0].ifChoice);
  // The second scripted event carries a condition, a reference to option "a" of event "e1"; the
  // first has none and must stay empty.
  EXPECT_EQ(l.scripted[1].ifChoice, (ChoiceRef{"e1", "a"}));
  EXPECT_EQ(l.start.card->limit, Money(100000));
  EXPECT_EQ(l.threeStarGoals.at(0).heldMonths, 6);

  const LevelDef back = LevelDef::fromJson(l.toJson());
  EXPECT_EQ(back, l);
  // The other half of the round trip: what was absent must stay absent. If a missing event deck
  // were written as an empty list, for example, the two levels would no longer be equal.
  EXPECT_EQ(LevelDef::fromJson(LevelDef::fromJson(minimalLevel()).toJson()),
            LevelDef::fromJson(minimalLevel()));
}

TEST(GoalDef, WritesValueAsAReal) {
  const GoalDef g = GoalDef::fromJson(parseJson(R"({"metric":"cash","op":"==","value":5})"));
  // The whole text is compared, so the order of the keys counts, the integer 5 must come out as
  // 5.0, and a "heldMonths" of 0 must not be written.
  EXPECT_EQ(g.toJson().dump(), R"({"metric":"cash","op":"==","value":5.0})");
  EXPECT_EQ(g.heldMonths, 0);  // a goal without the key counts everything held, as before
}

TEST(ChapterAndDifficulty, ReadTheirFields) {
  const ChapterDef c = ChapterDef::fromJson(parseJson(R"({"id":"c1","title":"Start","order":3})"));
  EXPECT_EQ(c.order, 3);
  EXPECT_EQ(c.title.toString(), "Start");
  const Difficulty d = Difficulty::fromJson(parseJson(R"({"eventRate":0.3,"severity":1.5})"));
  // The share of positive events has a default, while "severity" must be given, as the next check
  // shows.
  EXPECT_DOUBLE_EQ(d.positiveShare, 0.25);
  EXPECT_EQ(errorOf<FormatError>([] { Difficulty::fromJson(parseJson(R"({"eventRate":0.3})")); }),
            "Missing number \"severity\"");
  const ScriptedEventDef s =
      ScriptedEventDef::fromJson(parseJson(R"({"month":2,"event":"e","ifChoice":null})"));
  // A null condition means none, but a plain string is refused, since the condition has to be an
  // object.
  EXPECT_FALSE(s.ifChoice);
  EXPECT_THROW(ScriptedEventDef::fromJson(parseJson(R"({"month":2,"event":"e","ifChoice":"x"})")),
               TypeError);
}

TEST(RegionPreset, ReadsTermsAsContentTexts) {
  const RegionPreset r = RegionPreset::fromJson(parseJson(
      R"({"id":"in","name":"India","currency":"inr","terms":{"emi":"EMI","sip":{"en":"SIP","hi":"एसआईपी"}}})"));
  // term() returns a pointer that is null for an unknown key, as with "fd" below. ASSERT_NE ends
  // the test here, before the next line could go through a null pointer.
  ASSERT_NE(r.term("sip"), nullptr);
  EXPECT_EQ(r.term("sip")->resolve("hi"), "एसआईपी");
  EXPECT_EQ(r.term("emi")->toString(), "EMI");
  EXPECT_EQ(r.term("fd"), nullptr);
  EXPECT_EQ(RegionPreset::fromJson(r.toJson()), r);
  // Here "terms" is left out, and in the next check one term is a number; both end in a TypeError.
  EXPECT_THROW(RegionPreset::fromJson(parseJson(R"({"id":"x","currency":"usd"})")), TypeError);
  EXPECT_THROW(
      RegionPreset::fromJson(parseJson(R"({"id":"x","currency":"usd","terms":{"emi":3}})")),
      TypeError);
}

TEST(Currency, ReadsDefaultsAndRefusesUnusableScales) {
  // Only the id and the symbol are given, so everything checked below is a default. The code stays
  // empty and is not filled from the id.
  const Currency usd = Currency::fromJson(parseJson(R"({"id":"usd","symbol":"$"})"));
  EXPECT_FALSE(usd.code);
  EXPECT_FALSE(usd.symbolAfter);
  EXPECT_EQ(usd.grouping, "western");
  EXPECT_EQ(usd.decimals, 2);
  EXPECT_DOUBLE_EQ(usd.multiplier, 1.0);
  EXPECT_EQ(Currency::fromJson(usd.toJson()), usd);

  struct Case {
    const char* extra;
    std::string message;  // empty: accepted
  };
  const std::string decimals = R"(regions.json: record "c", key "decimals": must be from 0 to 6)";
  const std::string multiplier =
      R"(regions.json: record "c", key "multiplier": must be positive and finite)";
  // Zero and six decimals are both allowed, and the values next to them on either side are not. A
  // multiplier may be as small as 0.001 but not zero or negative.
  const Case cases[] = {
      {R"("decimals":0)", ""},
      {R"("decimals":6)", ""},
      {R"("decimals":7)", decimals},
      {R"("decimals":-1)", decimals},
      {R"("multiplier":0.001)", ""},
      {R"("multiplier":0)", multiplier},
      {R"("multiplier":-2)", multiplier},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"id":"c","symbol":"$",)") + c.extra + "}";
    if (c.message.empty()) {
      EXPECT_NO_THROW(Currency::fromJson(parseJson(text))) << text;
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { Currency::fromJson(parseJson(text)); }), c.message)
          << text;
    }
  }
  // JSON text has no way to write infinity or NaN, so they are set on the parsed value. NaN needs
  // its own check in the reader: each ordered comparison with it is false, so a test for "zero or
  // less" would let it through.
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    Json j = parseJson(R"({"id":"c","symbol":"$"})");
    j["multiplier"] = bad;
    EXPECT_EQ(errorOf<FormatError>([&] { Currency::fromJson(j); }), multiplier);
  }
  EXPECT_THROW(Currency::fromJson(parseJson(R"({"id":"c","symbol":"$","code":1})")), TypeError);
}

TEST(GlossaryEntry, FeatureIsOptional) {
  const GlossaryEntry g =
      GlossaryEntry::fromJson(parseJson(R"({"id":"emi","term":"EMI","text":"A payment"})"));
  // Without the key the feature is empty, and the last check makes sure that writing and reading
  // the entry keeps it so.
  EXPECT_FALSE(g.feature);
  const GlossaryEntry f =
      GlossaryEntry::fromJson(parseJson(R"({"id":"sip","feature":"funds.sip"})"));
  EXPECT_EQ(f.feature, "funds.sip");
  // This entry has neither a term nor a text; the missing term is read as an empty text, not as an
  // error.
  EXPECT_TRUE(f.term.isEmpty());
  EXPECT_EQ(GlossaryEntry::fromJson(g.toJson()), g);
}

}  // namespace
}  // namespace morvane
