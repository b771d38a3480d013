/*
 * Checks how achievement definitions are read from JSON. A condition is an object whose keys
 * decide which alternative of a variant it becomes, and a definition wraps one condition with its
 * id, category and tier. The tests fix which key wins when several are present, what each
 * alternative holds, and the error type and message for bad input. What is read is also written
 * and read again, and must come out equal.
 */
#include "content/achievements.h"

#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// Parses and reads in one step, so in the error tests a failure of either would surface from this
// call.
AchievementCondition condition(const char* json) {
  return AchievementCondition::fromJson(parseJson(json));
}

TEST(AchievementCondition, FirstRecognisedKeyDecidesTheKind) {
  struct Case {
    const char* json;
    std::size_t kind;  // index into the variant
  };
  // Apart from the last, these objects hold keys of two kinds, and the kind with the lower index
  // wins: note (1) over event (2), event over choice (3). The numbers are positions in the
  // variant, so reordering its alternatives changes them.
  const Case cases[] = {
      {R"({"all":[{"metric":"cash","op":">","value":1}],"note":"x"})", 0},
      {R"({"metric":"netWorth","op":">=","value":100000,"note":"x"})", 0},
      {R"({"note":"win","event":"flu"})", 1},
      {R"({"event":"flu","choice":{"event":"a","option":"b"}})", 2},
      {R"({"choice":{"event":"a","option":"b"},"command":{"type":"endTurn"}})", 3},
      {R"({"command":{"type":"endTurn"},"ended":"won"})", 4},
      {R"({"ended":"bankrupt","career":{"stat":"s","op":">","value":1}})", 5},
      {R"({"career":{"stat":"levelsWon","op":">=","value":3},"allAchievements":true})", 6},
      {R"({"allAchievements":true})", 7},
  };
  for (const Case& c : cases) {
    const AchievementCondition cond = condition(c.json);
    EXPECT_EQ(cond.kind.index(), c.kind) << c.json;
    // The key that lost is not kept in the condition, so the round trip compares what was read and
    // not the original text.
    EXPECT_EQ(AchievementCondition::fromJson(cond.toJson()), cond) << c.json;
  }
}

TEST(AchievementCondition, ReadsTheFieldsOfEachKind) {
  const auto one = std::get<StateCondition>(condition(R"({"metric":"netWorth","op":">=",
                                                           "value":100000})")
                                                .kind);
  // A metric written without "all" around it becomes a list of one goal, so both spellings end up
  // as the same kind.
  ASSERT_EQ(one.all.size(), 1u);
  EXPECT_EQ(one.all[0], (GoalDef{"netWorth", ">=", 100000}));
  EXPECT_TRUE(std::get<StateCondition>(condition(R"({"all":[]})").kind).all.empty());
  // The key's presence picks the kind even when its value is null, and null then reads as an empty
  // list of goals.
  EXPECT_TRUE(std::get<StateCondition>(condition(R"({"all":null})").kind).all.empty());

  const auto command = std::get<CommandCondition>(
      condition(R"({"command":{"type":"buyStock","stockId":"x"}})").kind);
  // The command's type is taken out of the object and the rest is kept as JSON, so the fields to
  // compare don't include "type".
  EXPECT_EQ(command.type, "buyStock");
  EXPECT_EQ(command.fields, parseJson(R"({"stockId":"x"})"));

  const auto choice =
      std::get<ChoiceCondition>(condition(R"({"choice":{"event":"offer","option":"yes"}})").kind);
  EXPECT_EQ(choice, (ChoiceCondition{"offer", "yes"}));
  const auto career = std::get<CareerCondition>(
      condition(R"({"career":{"stat":"levelsWon","op":">=","value":3}})").kind);
  // The 3 is written as an integer and held as a real number.
  EXPECT_EQ(career, (CareerCondition{"levelsWon", ">=", 3.0}));
  EXPECT_EQ(std::get<EndCondition>(condition(R"({"ended":"bankrupt"})").kind).reason, "bankrupt");
}

TEST(AchievementCondition, UnknownObjectsAreNamedInTheError) {
  struct Case {
    const char* json;
    const char* message;
  };
  // allAchievements counts only when it is true; false or "yes" is treated like an object with no
  // known key. The message prints the whole object, nested values included, with strings unquoted.
  const Case cases[] = {
      {R"({"allAchievements":false})", "Unknown achievement condition {allAchievements: false}"},
      {"{}", "Unknown achievement condition {}"},
      {R"({"allAchievements":"yes","x":1.5,"y":[1,"a"],"z":null,"w":{"k":"v"}})",
       "Unknown achievement condition {allAchievements: yes, x: 1.5, y: [1, a], z: null, "
       "w: {k: v}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf<FormatError>([&] { condition(c.json); }), c.message);
  }
}

TEST(AchievementCondition, PresentKeysWithMissingTextsFailByName) {
  // A null note still claims the object, so reading fails there and doesn't go on to the event
  // beside it.
  EXPECT_EQ(errorOf<FormatError>([] { condition(R"({"note":null,"event":"e"})"); }),
            "Missing string \"note\"");
  EXPECT_EQ(errorOf<FormatError>([] { condition(R"({"choice":{"event":"e"}})"); }),
            "Missing string \"option\"");
  EXPECT_EQ(errorOf<FormatError>([] { condition(R"({"career":{"stat":"s","op":">"}})"); }),
            "Missing number \"value\"");
  // A value of the wrong shape is a TypeError: text where an object is needed, or an object where
  // a list is.
  EXPECT_THROW(condition(R"({"command":"endTurn"})"), TypeError);
  EXPECT_THROW(condition(R"({"all":{"metric":"cash"}})"), TypeError);
}

TEST(AchievementDef, ReadsTierByNameAndRequiresWhen) {
  const AchievementDef a = AchievementDef::fromJson(parseJson(
      R"({"id":"first_win","title":"First win","category":"career","tier":"gold",
          "when":{"ended":"won"}})"));
  EXPECT_EQ(a.tier, AchievementTier::gold);
  // hidden and description are left out of the JSON and take their defaults.
  EXPECT_FALSE(a.hidden);
  EXPECT_TRUE(a.description.isEmpty());
  EXPECT_EQ(AchievementDef::fromJson(a.toJson()), a);

  // Tier names are matched with their case, so "Gold" is refused. The title is absent too, but
  // that is not what fails.
  EXPECT_EQ(errorOf<ArgumentError>([] {
              AchievementDef::fromJson(
                  parseJson(R"({"id":"a","category":"c","tier":"Gold","when":{"ended":"won"}})"));
            }),
            "No enum value with that name");
  // Leaving out "when" gives a TypeError, unlike a missing category, which is a FormatError naming
  // the key.
  EXPECT_THROW(AchievementDef::fromJson(parseJson(R"({"id":"a","category":"c","tier":"gold"})")),
               TypeError);
  // The empty condition would be an error by itself, so this message shows that the category is
  // checked before the condition is read.
  EXPECT_EQ(errorOf<FormatError>([] {
              AchievementDef::fromJson(parseJson(R"({"id":"a","tier":"gold","when":{}})"));
            }),
            "Missing string \"category\"");
}

TEST(AchievementTier, PointsFollowTheTiers) {
  struct Case {
    const char* name;
    AchievementTier tier;
    std::int64_t points;
  };
  const Case cases[] = {{"bronze", AchievementTier::bronze, 5},
                        {"silver", AchievementTier::silver, 10},
                        {"gold", AchievementTier::gold, 30},
                        {"platinum", AchievementTier::platinum, 90}};
  // Name and tier are checked in both directions, so reading a name and writing it again gives the
  // same text.
  for (const Case& c : cases) {
    EXPECT_EQ(achievementTierFromName(c.name), c.tier);
    EXPECT_EQ(nameOf(c.tier), c.name);
    EXPECT_EQ(points(c.tier), c.points);
  }
}

}  // namespace
}  // namespace morvane
