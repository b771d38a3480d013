/*
 * Checks which achievements a step of play unlocks. A step is four pointers: the state before, the
 * command, the state after and the career totals, with nullptr for what the step lacks. The tests
 * build a small catalog from JSON, set up the states by hand and compare the returned ids, which
 * come in catalog order without those already unlocked. The last tests cover the career values
 * that conditions read and the ids for Steam.
 */
#include "achievements/achievements.h"

#include <gtest/gtest.h>

#include "content/fixture_catalog.h"
#include "errors.h"

namespace morvane {
namespace {

using Ids = std::vector<std::string>;
using Unlocked = std::set<std::string, std::less<>>;

// A copy of the fixture catalog with the achievements given as JSON objects.
Catalog withAchievements(const std::vector<const char*>& defs) {
  // Works on a copy, so clearing the list leaves the shared fixture as it was. The fixture's
  // levels stay in the copy, and the hidden level is looked up there later.
  Catalog c = *fixtures::fixtureCatalog();
  c.achievements.clear();
  for (const char* d : defs)
    c.achievements.push_back(AchievementDef::fromJson(parseJson(d)));
  return c;
}

// The default player added here is the one whose cash a test sets through player().
GameState playing(const std::string& levelId) {
  GameState s;
  s.levelId = levelId;
  s.players.emplace_back();
  return s;
}

MonthReport reportOf(std::int64_t month, std::vector<std::string> notes,
                     std::vector<std::string> events = {}) {
  MonthReport r;
  r.month = month;
  r.notes = std::move(notes);
  r.events = std::move(events);
  return r;
}

TEST(Achievements, StepConditionsOfAnEndedMonth) {
  const Catalog c = withAchievements({
      R"({"id":"fd","title":"t","category":"c","tier":"bronze","when":{"note":"fdMatured"}})",
      R"({"id":"fdx","title":"t","category":"c","tier":"bronze","when":{"note":"fdMat"}})",
      R"({"id":"storm","title":"t","category":"c","tier":"bronze","when":{"event":"burnout"}})",
      R"({"id":"rich","title":"t","category":"c","tier":"bronze","when":{"all":[{"metric":"cash","op":">=","value":100}]}})",
  });
  // The state before already has the report of month 1, so the conditions must look at what month
  // 2 added.
  GameState before = playing("first_tarnel");
  before.addReport(reportOf(1, {}));
  GameState after = before;
  after.addReport(reportOf(2, {"fdMatured:12"}, {"burnout"}));
  after.player().cash = Money(10000);
  const Command end("p1", EndTurn{});
  // "fdx" stays locked: its note "fdMat" is just the start of "fdMatured". The part of a note
  // before the colon has to match as a whole, while the "12" after it plays no role.
  EXPECT_EQ(Achievements::check(c, {}, {&before, &end, &after, nullptr}),
            (Ids{"fd", "storm", "rich"}));
  EXPECT_EQ(Achievements::check(c, {"fd", "rich"}, {&before, &end, &after, nullptr}),
            (Ids{"storm"}));
  // Another command has no new report even though the list grew.
  const Command pay("p1", PayOverdue{Money(100)});
  // The note and event conditions need the command that ends the month; the cash condition looks
  // at the state after and so holds for a payment too.
  EXPECT_EQ(Achievements::check(c, {}, {&before, &pay, &after, nullptr}), (Ids{"rich"}));
}

TEST(Achievements, AFullReportListStillYieldsTheNewReport) {
  const Catalog c = withAchievements(
      {R"({"id":"fd","title":"t","category":"c","tier":"bronze","when":{"note":"fdMatured"}})"});
  GameState before = playing("first_tarnel");
  for (int m = 1; m <= 240; ++m)
    before.addReport(reportOf(m, {}));
  GameState after = before;
  // `before` still shares this list, so edit() makes a copy and the erase leaves `before` alone.
  // Since C++17 edit() runs ahead of its call's argument, so begin() already points into the copy;
  // an iterator taken earlier would belong to the other list.
  after.reports.edit().erase(after.reports.begin());
  // One report out and one in leaves both lists equally long, so comparing their lengths would
  // find nothing new. Month 241 must still be seen as the new report.
  after.addReport(reportOf(241, {"fdMatured:3"}));
  const Command end("p1", EndTurn{});
  EXPECT_EQ(Achievements::check(c, {}, {&before, &end, &after, nullptr}), (Ids{"fd"}));
}

TEST(Achievements, HiddenLevelsEarnOnlyCareerAchievements) {
  const Catalog c = withAchievements({
      R"({"id":"rich","title":"t","category":"c","tier":"bronze","when":{"all":[]}})",
      R"({"id":"veteran","title":"t","category":"c","tier":"bronze","when":{"career":{"stat":"gamesStarted","op":">=","value":2}}})",
  });
  const GameState secret = playing("tarnel_secret");
  // Without this the next check would prove little: "rich" has an empty list of goals, which holds
  // in any state, so the level alone must be what keeps it locked.
  ASSERT_TRUE(c.level("tarnel_secret").hidden);
  CareerStats career;
  career.gamesStarted = 2;
  EXPECT_EQ(Achievements::check(c, {}, {nullptr, nullptr, &secret, nullptr}), Ids{});
  // With a career and no state, no level stands in the way, and 2 games started meets the ">= 2".
  EXPECT_EQ(Achievements::check(c, {}, {nullptr, nullptr, nullptr, &career}), (Ids{"veteran"}));
  // A new game's first step: state conditions only.
  const GameState open = playing("first_tarnel");
  EXPECT_EQ(Achievements::check(c, {}, {nullptr, nullptr, &open, nullptr}), (Ids{"rich"}));
}

TEST(Achievements, CommandChoiceAndEndConditions) {
  const Catalog c = withAchievements({
      R"({"id":"ten","title":"t","category":"c","tier":"bronze","when":{"command":{"type":"buyStock","shares":10}}})",
      R"({"id":"tenReal","title":"t","category":"c","tier":"bronze","when":{"command":{"type":"buyStock","shares":10.0}}})",
      R"({"id":"gig","title":"t","category":"c","tier":"bronze","when":{"choice":{"event":"side_gig","option":"yes"}}})",
      R"({"id":"broke","title":"t","category":"c","tier":"bronze","when":{"ended":"bankrupt"}})",
  });
  GameState before = playing("first_tarnel");
  // Copied before the decision is added below, so the decision is in `before` and not in `after`,
  // as when a command has just resolved it.
  GameState after = before;
  const Command buy("p1", BuyStock{"arbor", 10});
  // The condition names no stock, so "arbor" is free to be anything. The shares must match in
  // number type as well: the command holds the integer 10, which meets 10 but not 10.0.
  EXPECT_EQ(Achievements::check(c, {}, {&before, &buy, &after, nullptr}), (Ids{"ten"}));

  PendingDecision d;
  d.id = "d7";
  d.eventId = "side_gig";
  before.decisions.push_back(d);
  const Command yes("p1", ResolveDecision{"d7", "yes"});
  const Command no("p1", ResolveDecision{"d7", "no"});
  // The command carries the decision's id "d7" and not its event. The event "side_gig" is found
  // through the decision in `before`, since `after` no longer has it.
  EXPECT_EQ(Achievements::check(c, {}, {&before, &yes, &after, nullptr}), (Ids{"gig"}));
  EXPECT_EQ(Achievements::check(c, {}, {&before, &no, &after, nullptr}), Ids{});

  // `before` is left in play, so the step from it to `after` is the one in which the game ends.
  after.status = GameStatus::lost;
  after.endReason = "bankrupt";
  const Command cover("p1", CoverShortfall{ShortfallMethod::defaultPayment});
  EXPECT_EQ(Achievements::check(c, {}, {&before, &cover, &after, nullptr}), (Ids{"broke"}));
  // Only the step that ends the game.
  EXPECT_EQ(Achievements::check(c, {}, {&after, &cover, &after, nullptr}), Ids{});
}

TEST(Achievements, CompletionCountsEveryOtherAchievement) {
  const Catalog c = withAchievements({
      R"({"id":"a","title":"t","category":"c","tier":"bronze","when":{"all":[]}})",
      R"({"id":"all","title":"t","category":"c","tier":"bronze","when":{"allAchievements":true}})",
      R"({"id":"b","title":"t","category":"c","tier":"bronze","when":{"career":{"stat":"monthsPlayed","op":">=","value":1}}})",
  });
  const GameState s = playing("first_tarnel");
  // "a" is unlocked by this very step and "b" was held before; together they complete the set, so
  // "all" comes in the same step and doesn't wait for another.
  EXPECT_EQ(Achievements::check(c, {"b"}, {nullptr, nullptr, &s, nullptr}), (Ids{"a", "all"}));
  // "b" needs career totals, which this step lacks, so it stays locked and holds "all" back.
  EXPECT_EQ(Achievements::check(c, {}, {nullptr, nullptr, &s, nullptr}), (Ids{"a"}));
}

TEST(Achievements, CareerValues) {
  const Catalog& c = *fixtures::fixtureCatalog();
  CareerStats career;
  career.monthsPlayed = 40;
  career.stars = {{"first_tarnel", 3}, {"tarnel_investor", 1}, {"nowhere", 2}};
  EXPECT_EQ(Achievements::careerValue(c, career, "monthsPlayed"), 40.0);
  // A level's stars are read straight from the career, and a level without an entry counts as 0.
  EXPECT_EQ(Achievements::careerValue(c, career, "level:nowhere"), 2.0);
  EXPECT_EQ(Achievements::careerValue(c, career, "level:absent"), 0.0);
  // An unknown chapter or stat gives 0 and no error, so a misspelt name in a condition shows up as
  // an achievement that is not reached.
  EXPECT_EQ(Achievements::careerValue(c, career, "chapter:nope"), 0.0);
  EXPECT_EQ(Achievements::careerValue(c, career, "threeStars"), 1.0);
  EXPECT_EQ(Achievements::careerValue(c, career, "whatever"), 0.0);
  const double won = Achievements::careerValue(c, career, "levelsWon");
  // Three entries have stars but two count as won, so this is not simply the size of the star map.
  EXPECT_EQ(won, 2.0);
  EXPECT_EQ(Achievements::careerValue(c, career, "campaignComplete"), 0.0);
  // An unknown operator such as "=>" is an error, unlike an unknown stat, which reads as 0.
  EXPECT_THROW(
      Achievements::check(withAchievements({R"({"id":"x","title":"t","category":"c","tier":"bronze",
                                         "when":{"career":{"stat":"levelsWon","op":"=>","value":1}}})"}),
                          {}, {nullptr, nullptr, nullptr, &career}),
      ArgumentError);
}

// Digits and underscores pass through unchanged behind the "ACH_" prefix. Ids that differ only in
// case would end up as the same Steam id.
TEST(StoreIds, SteamIdsUpperCaseLettersOnly) {
  EXPECT_EQ(StoreIds::steam("first_fd_2"), "ACH_FIRST_FD_2");
  EXPECT_EQ(StoreIds::steam("MixedCase"), "ACH_MIXEDCASE");
}

}  // namespace
}  // namespace morvane
