/*
 * Checks how events, with their amounts, effects and options, are read from JSON literals and
 * written back. A missing required key or a value outside its limits gives a FormatError, a wrong
 * JSON type a TypeError and an unknown amount mode an ArgumentError. EventDef::fromJson also
 * checks the effects, both the event's own and those inside its options, and names the event's id
 * in the message. An effect of unknown type still passes when EffectDef reads it alone.
 */
#include "content/events.h"

#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

TEST(EventDef, MinimalEventTakesTheDefaults) {
  const EventDef ev = EventDef::fromJson(parseJson(R"({"id":"flu","category":"health"})"));
  EXPECT_EQ(ev.id, "flu");
  EXPECT_EQ(ev.category, "health");
  EXPECT_DOUBLE_EQ(ev.weight, 1.0);
  EXPECT_FALSE(ev.positive || ev.requiresEmployed);
  // These three are optional values and must be empty, not merely hold an empty text or a zero
  // amount. The underscore in requires_ keeps the name clear of the C++20 keyword.
  EXPECT_FALSE(ev.requires_ || ev.insurable || ev.amount);
  EXPECT_TRUE(ev.effects.empty());
  EXPECT_TRUE(ev.options.empty());
  EXPECT_FALSE(ev.isChoice());
  EXPECT_TRUE(ev.title.isEmpty());
}

TEST(EventDef, IsAChoiceWithAtLeastOneOption) {
  struct Case {
    const char* options;
    bool choice;
  };
  // The number of options decides, so an empty list and null are both no choice, while a single
  // option already is one. The last row is used again below by its index, so new rows must not
  // shift it.
  const Case cases[] = {
      {"[]", false},
      {"null", false},
      {R"([{"id":"a"}])", true},
      {R"([{"id":"a","label":"Take it","lesson":"Think","effects":[{"type":"gain"}]},{"id":"b"}])",
       true},
  };
  for (const Case& c : cases) {
    const EventDef ev = EventDef::fromJson(
        parseJson(std::string(R"({"id":"e","category":"x","options":)") + c.options + "}"));
    EXPECT_EQ(ev.isChoice(), c.choice) << c.options;
  }
  // Gives the event an effect of its own next to those of its options, to show that the two lists
  // stay separate: one effect on the event, one on the first option and none on the second.
  const EventDef two = EventDef::fromJson(parseJson(std::string(R"({"id":"e","category":"x",
      "effects":[{"type":"cost"}],"options":)") + cases[3].options +
                                                    "}"));
  ASSERT_EQ(two.options.size(), 2u);
  EXPECT_EQ(two.options[0].label.toString(), "Take it");
  EXPECT_EQ(two.options[0].lesson.toString(), "Think");
  ASSERT_EQ(two.options[0].effects.size(), 1u);
  EXPECT_TRUE(two.options[1].effects.empty());
  EXPECT_EQ(two.effects.size(), 1u);
}

TEST(AmountSpec, ModeIsReadByName) {
  struct Case {
    const char* json;
    AmountMode mode;
  };
  // A missing mode and a null mode both mean fixed.
  const Case cases[] = {
      {R"({"min":1,"max":3})", AmountMode::fixed},
      {R"({"mode":null,"min":1,"max":3})", AmountMode::fixed},
      {R"({"mode":"salaryMonths","min":1,"max":3})", AmountMode::salaryMonths},
      {R"({"mode":"expenseMonths","min":0.5,"max":1.5})", AmountMode::expenseMonths},
  };
  for (const Case& c : cases) {
    const AmountSpec a = AmountSpec::fromJson(parseJson(c.json));
    EXPECT_EQ(a.mode, c.mode) << c.json;
    // Holds only if toJson writes each mode under a name that fromJson accepts.
    EXPECT_EQ(AmountSpec::fromJson(a.toJson()), a) << c.json;
  }
  // The name lookup itself fails here, so the error is an ArgumentError whose text names neither
  // the key nor the word "months".
  EXPECT_EQ(errorOf<ArgumentError>(
                [] { AmountSpec::fromJson(parseJson(R"({"mode":"months","min":1,"max":3})")); }),
            "No enum value with that name");
  EXPECT_EQ(errorOf<FormatError>([] { AmountSpec::fromJson(parseJson(R"({"min":1})")); }),
            "Missing number \"max\"");
}

TEST(EffectDef, KeepsTypeSpecificKeysOnlyInRaw) {
  const EffectDef w = EffectDef::fromJson(parseJson(R"({"type":"wellbeing","value":-5})"));
  EXPECT_EQ(w.type, "wellbeing");
  EXPECT_FALSE(w.months || w.monthsMax || w.ratePct || w.pct || w.amount);
  // "value" belongs to certain effect types and has no field of its own, so code that needs it has
  // to look it up in raw.
  EXPECT_EQ(w.raw.at("value"), -5);

  const EffectDef l = EffectDef::fromJson(parseJson(
      R"({"type":"layoff","months":2.9,"monthsMax":4,"ratePct":7,"pct":null,"label":"Out",
          "amount":{"mode":"salaryMonths","min":1,"max":2},"extra":[1,2]})"));
  // The 2.9 is truncated to 2, not rounded to 3. The null "pct" below reads as absent.
  EXPECT_EQ(l.months, 2);
  EXPECT_EQ(l.monthsMax, 4);
  EXPECT_EQ(l.ratePct, 7.0);
  EXPECT_FALSE(l.pct);
  EXPECT_EQ(l.label.toString(), "Out");
  ASSERT_TRUE(l.amount);
  EXPECT_EQ(l.amount->mode, AmountMode::salaryMonths);
  // Keys that the reader does not know are kept as they came, nested values included.
  EXPECT_EQ(l.raw.at("extra"), Json::array({1, 2}));

  // An unknown type is no reading error: it fails only when applied.
  EXPECT_NO_THROW(EffectDef::fromJson(parseJson(R"({"type":"teleport"})")));
  EXPECT_EQ(errorOf<FormatError>([] { EffectDef::fromJson(parseJson(R"({"value":1})")); }),
            "Missing string \"type\"");
  EXPECT_THROW(EffectDef::fromJson(parseJson(R"({"type":"cost","amount":5})")), TypeError);
}

TEST(EventDef, WrongJsonTypesFailAtReading) {
  // Each event has its id and category, so only the one wrong member can cause the error. An
  // optional member of the wrong type is refused, not dropped in favour of its default.
  const char* cases[] = {
      R"({"id":"e","category":"x","requires":3})",
      R"({"id":"e","category":"x","insurable":true})",
      R"({"id":"e","category":"x","weight":"heavy"})",
      R"({"id":"e","category":"x","effects":{"type":"cost"}})",
      R"({"id":"e","category":"x","effects":["cost"]})",
      R"({"id":"e","category":"x","title":7})",
  };
  for (const char* c : cases)
    EXPECT_THROW(EventDef::fromJson(parseJson(c)), TypeError) << c;
  EXPECT_EQ(errorOf<FormatError>([] { EventDef::fromJson(parseJson(R"({"id":"e"})")); }),
            "Missing string \"category\"");
}

TEST(EventDef, RefusesEffectsThatCannotBeApplied) {
  // At exactly -100 % no salary would be left, so the limit itself is refused while -99.5 passes.
  const std::string refused =
      R"(events.json: record "cut", key "pct": a salary change must be above -100 %)";
  const std::string badLayoff =
      R"(events.json: record "cut", key "monthsMax": must not be below months)";
  struct Case {
    const char* body;
    std::string message;  // empty: accepted
  };
  // The salary rule looks at "salaryPct" only, so a job with -100 passes. For -150 its message
  // wins over the general range of -100 to 1000, which shows up only at 1001. A layoff without
  // "months" is held to 2: a "monthsMax" of 2 passes and 1 fails. A loan's zero months lie within
  // 0 to 1200 but break its own stricter rule. In the 5000 case "monthsMax" is not below "months",
  // so only the upper limit can refuse it.
  const Case cases[] = {
      {R"("effects":[{"type":"salaryPct","pct":-99.5,"months":3}])", ""},
      {R"("effects":[{"type":"salaryPct"}])", ""},
      {R"("effects":[{"type":"job","pct":-100}])", ""},
      {R"("effects":[{"type":"salaryPct","pct":-100}])", refused},
      {R"("effects":[{"type":"salaryPct","pct":-150,"months":2}])", refused},
      {R"("options":[{"id":"a"},{"id":"b","effects":[{"type":"salaryPct","pct":-100}]}])", refused},
      {R"("effects":[{"type":"layoff","months":3,"monthsMax":3}])", ""},
      {R"("effects":[{"type":"layoff","monthsMax":2}])", ""},
      {R"("effects":[{"type":"layoff","months":3,"monthsMax":2}])", badLayoff},
      {R"("effects":[{"type":"layoff","monthsMax":1}])", badLayoff},
      {R"("effects":[{"type":"loan","months":1}])", ""},
      {R"("effects":[{"type":"loan"}])", ""},
      {R"("effects":[{"type":"loan","months":0}])",
       R"(events.json: record "cut", key "months": must be positive)"},
      // Spans a month counts down and changes play can carry.
      {R"("effects":[{"type":"expense","months":1200}])", ""},
      {R"("effects":[{"type":"expense","months":1e12}])",
       R"(events.json: record "cut", key "months": must be from 0 to 1200)"},
      {R"("effects":[{"type":"layoff","months":2,"monthsMax":5000}])",
       R"(events.json: record "cut", key "monthsMax": must be from 0 to 1200)"},
      {R"("effects":[{"type":"salaryPct","pct":1001,"months":1}])",
       R"(events.json: record "cut", key "pct": must be from -100 to 1000)"},
      {R"("effects":[{"type":"loan","ratePct":-3}])",
       R"(events.json: record "cut", key "ratePct": must be from 0 to 200)"},
  };
  for (const Case& c : cases) {
    // The id "cut" is fixed here because the expected messages name it as the record.
    const std::string text = std::string(R"({"id":"cut","category":"work",)") + c.body + "}";
    if (c.message.empty()) {
      EXPECT_NO_THROW(EventDef::fromJson(parseJson(text))) << text;
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { EventDef::fromJson(parseJson(text)); }), c.message)
          << text;
    }
  }
}

TEST(EventDef, RoundTripsThroughItsJson) {
  // The values differ from the defaults, such as 0.5 for a weight of 1 and true for both flags, so
  // a key that toJson left out would break the comparison below. The title is given by language
  // and the text as a plain string, which covers both forms.
  const EventDef ev = EventDef::fromJson(parseJson(R"({
      "id":"offer","category":"career","title":{"en":"An offer","de":"Ein Angebot"},
      "text":"Take it?","weight":0.5,"positive":true,"requiresEmployed":true,
      "requires":"property","insurable":"health",
      "amount":{"mode":"expenseMonths","min":1,"max":2},
      "effects":[{"type":"cost","pct":50}],
      "options":[{"id":"yes","label":"Yes","lesson":"Growth",
                  "effects":[{"type":"job","pct":20,"label":"Lead"},
                             {"type":"unlock","feature":"stocks"}]},
                 {"id":"no"}]})"));
  EXPECT_EQ(ev.requires_, "property");
  EXPECT_EQ(ev.insurable, "health");
  EXPECT_EQ(EventDef::fromJson(ev.toJson()), ev);
  // Keys specific to one effect type must survive writing too, even two levels down in an option's
  // effect.
  EXPECT_EQ(ev.options[0].effects[1].toJson().at("feature"), "stocks");
}

}  // namespace
}  // namespace morvane
