/*
 * Pins down how a game state is built, looked up, copied and carried through JSON. Most tests
 * start from the sample state, change one thing in the state or its JSON, then check the value
 * read back or the kind and text of the error raised. The copy tests share one idea: clone() must
 * behave like a full, separate copy even where both states point at the same stored data. The last
 * tests cover how a state finds its level, either in the catalog or in the custom map it carries
 * itself.
 */
#include "state/game_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "../content/fixture_catalog.h"
#include "content/catalog.h"
#include "errors.h"
#include "expect_error.h"
#include "sample_state.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

// Turns a whole state into one string, so the copy tests can compare every field that is written
// to JSON in a single check.
std::string text(const GameState& s) {
  return canonicalJson(s.toJson());
}

// The four lists that start empty must still be written as arrays, while an unset end reason or
// custom level leaves no key at all. With no reports yet, lastReport() gives null, so callers have
// to test it.
TEST(GameState, ConstructorStartsAPlayingGameAtMonthOne) {
  const GameState s(42, "first_tarnel", samples::sampleWorld(), {PlayerState()}, {"funds"});
  EXPECT_EQ(s.schemaVersion, 5);
  EXPECT_EQ(s.month, 1);
  EXPECT_EQ(s.status, GameStatus::playing);
  EXPECT_EQ(s.stars, 0);
  EXPECT_EQ(s.nextId, 1);
  EXPECT_EQ(s.lastReport(), nullptr);
  const Json out = s.toJson();
  EXPECT_FALSE(out.contains("endReason"));
  EXPECT_FALSE(out.contains("customLevel"));
  for (const char* key : {"decisions", "news", "reports", "netWorthHistory", "unlocks"}) {
    EXPECT_TRUE(out.at(key).is_array()) << key;
  }
}

TEST(GameState, EndedGameWritesItsReasonAndStars) {
  GameState s = samples::sampleState();
  s.status = GameStatus::won;
  s.endReason = "goals";
  s.stars = 3;
  const GameState back = GameState::fromJson(s.toJson());
  EXPECT_EQ(back.status, GameStatus::won);
  EXPECT_EQ(back.endReason, "goals");
  EXPECT_EQ(back.stars, 3);
  EXPECT_EQ(s.toJson()["status"], "won");
}

// The counter belongs to the state and is copied with it. After ids 1 and 2 both states stand at
// 3, so each hands out 3 on its own: ids are unique within one state, not between a state and its
// copy.
TEST(GameState, TakeIdCountsOnPerCopy) {
  GameState s(1, "first_tarnel", WorldState(), {PlayerState()}, {});
  EXPECT_EQ(s.takeId(), 1);
  EXPECT_EQ(s.takeId(), 2);
  GameState copy = s.clone();
  EXPECT_EQ(copy.takeId(), 3);
  EXPECT_EQ(s.takeId(), 3);
  EXPECT_EQ(copy.takeId(), 4);
}

// Adding one to the largest signed integer is undefined in C++, so takeId() has to wrap
// explicitly. It still returns the maximum here, and only the stored next id moves to the minimum.
TEST(GameState, TakeIdWrapsAtTheTopOfTheRange) {
  GameState s;
  s.nextId = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(s.takeId(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(s.nextId, std::numeric_limits<std::int64_t>::min());
}

// A dot in a key does not make a hierarchy: holding the longer key does not grant the shorter one,
// nor the reverse. Case counts too.
TEST(GameState, IsUnlockedComparesWholeKeys) {
  GameState s;
  s.unlocks = {"funds", "stocks"};
  EXPECT_TRUE(s.isUnlocked("funds"));
  EXPECT_FALSE(s.isUnlocked("funds.sip"));
  EXPECT_FALSE(s.isUnlocked("Funds"));
  s.unlocks = {"funds.sip"};
  EXPECT_FALSE(s.isUnlocked("funds"));
}

// Addresses are compared because the lookups must return the stored player itself. If they
// returned a copy, changes made through the result would be lost.
TEST(GameState, PlayerLookups) {
  GameState s = samples::sampleState();
  PlayerState second = samples::samplePlayer();
  second.id = "p2";
  s.players.push_back(second);
  EXPECT_EQ(&s.player(), &s.players[0]);
  EXPECT_EQ(&s.playerById("p2"), &s.players[1]);
  EXPECT_EQ(errorOf<StateError>([&] { s.playerById("p3"); }), "Unknown player p3");
  s.players.clear();
  EXPECT_TRUE(raises<StateError>([&] { s.player(); }));
}

TEST(GameState, LastReportIsTheNewest) {
  GameState s = samples::sampleState();
  ASSERT_NE(s.lastReport(), nullptr);
  EXPECT_EQ(s.lastReport()->month, 7);
}

TEST(GameState, MissingListsReadEmptyAndRequiredKeysFail) {
  Json in = samples::sampleState().toJson();
  for (const char* key : {"unlocks", "players", "decisions", "news", "reports", "netWorthHistory"})
    in.erase(key);
  // An absent list is no error and reads as empty, unlike the keys erased below, which fail the
  // read.
  const GameState s = GameState::fromJson(in);
  EXPECT_TRUE(s.unlocks.empty() && s.players.empty() && s.decisions.empty() && s.news.empty() &&
              s.reports.empty() && s.netWorthHistory.empty());

  // The kind of error depends on the key: a missing object such as the world raises TypeError, a
  // missing integer raises FormatError, and an unknown status name raises ArgumentError.
  Json noWorld = samples::sampleState().toJson();
  noWorld.erase("world");
  EXPECT_TRUE(raises<TypeError>([&] { GameState::fromJson(noWorld); }));
  Json noNextId = samples::sampleState().toJson();
  noNextId.erase("nextId");
  EXPECT_EQ(errorOf<FormatError>([&] { GameState::fromJson(noNextId); }), "Missing int \"nextId\"");
  Json badStatus = samples::sampleState().toJson();
  badStatus["status"] = "paused";
  EXPECT_EQ(errorOf<ArgumentError>([&] { GameState::fromJson(badStatus); }),
            "No enum value with that name");
  // Keys are read in table order: the missing seed is reported before the missing world.
  Json both = noWorld;
  // This JSON already lacks the world, so two errors are possible and the one raised shows which
  // key is read first. Reordering the reads would change the error.
  both.erase("seed");
  EXPECT_EQ(errorOf<FormatError>([&] { GameState::fromJson(both); }), "Missing int \"seed\"");
}

TEST(GameState, IntegersReadExactlyTruncatedOrClamped) {
  Json in = samples::sampleState().toJson();
  in["seed"] = std::numeric_limits<std::int64_t>::min();
  // Fractions are cut toward zero, so -12.9 gives -12 and not -13. Numbers beyond the 64-bit range
  // stop at its nearest end instead of wrapping.
  in["netWorthHistory"] = Json::parse("[12.9, -12.9, 9223372036854775807, 1e300, -1e300]");
  const GameState s = GameState::fromJson(in);
  EXPECT_EQ(s.seed, std::numeric_limits<std::int64_t>::min());
  const std::vector<Money> want{Money(12), Money(-12),
                                Money(std::numeric_limits<std::int64_t>::max()),
                                Money(std::numeric_limits<std::int64_t>::max()),
                                Money(std::numeric_limits<std::int64_t>::min())};
  EXPECT_EQ(s.netWorthHistory, want);
  in["seed"] = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(GameState::fromJson(in).seed, std::numeric_limits<std::int64_t>::max());
}

// A field left out of clone() would show up here as a difference from the original. The default
// state covers the case where lists are empty and optional parts are unset.
TEST(GameState, CloneEqualsTheJsonRoundTrip) {
  for (const GameState& s : {samples::sampleState(), GameState()}) {
    const GameState viaJson = GameState::fromJson(s.toJson());
    EXPECT_EQ(text(s.clone()), text(s));
    EXPECT_EQ(text(s.clone()), text(viaJson));
    EXPECT_EQ(s.clone().toJson(), s.toJson());  // same key order as well
  }
}

// Each change must land in the copy only. Together they touch every list, map and record
// that a rule may change.
TEST(GameState, ChangingACopyNeverChangesTheOriginal) {
  using Change = std::function<void(GameState&)>;
  // The name in each entry is printed on failure, so it points at the part that leaked. Where a
  // list is changed through edit(), that call must give storage the original does not see. A new
  // list, map or record in the state needs an entry here, or sharing it by mistake would go
  // unnoticed.
  const std::pair<const char*, Change> changes[] = {
      {"scalars",
       [](GameState& s) {
         s.month = 99;
         s.status = GameStatus::lost;
         s.endReason = "bankrupt";
         s.takeId();
       }},
      {"unlocks", [](GameState& s) { s.unlocks.push_back("loans"); }},
      {"world scalars",
       [](GameState& s) {
         s.world.cpi = 2;
         s.world.regimeId = "x";
       }},
      {"index history", [](GameState& s) { s.world.indexHistory.push_back(1.0); }},
      {"stock price", [](GameState& s) { s.world.stocks["arbor"].price = Money(1); }},
      {"stock history", [](GameState& s) { s.world.stocks["arbor"].history.clear(); }},
      {"fund", [](GameState& s) { s.world.funds["parkcash"].history.push_back(3); }},
      {"new stock", [](GameState& s) { s.world.stocks["zed"] = StockState{}; }},
      {"shocks", [](GameState& s) { s.world.shocks.edit()[0].logReturn = 9; }},
      {"listing", [](GameState& s) { s.world.listings.edit()[2].bids["p1"] = Money(1); }},
      {"gold", [](GameState& s) { s.world.goldHistory.edit().pop_back(); }},
      {"cash", [](GameState& s) { s.player().post(Money(-1), "fee"); }},
      {"journal entry",
       [](GameState& s) { s.player().journal.edit()[0].label = LocalizedText("x"); }},
      {"expense", [](GameState& s) { s.player().expenses[0].amount = Money(1); }},
      {"stock lot", [](GameState& s) { s.player().stockLots.edit()[0].shares = 1; }},
      {"fund lot", [](GameState& s) { s.player().fundLots.clear(); }},
      {"sip", [](GameState& s) { s.player().sips[0].installments = 9; }},
      {"fd", [](GameState& s) { s.player().fds[0].pending = Money(9); }},
      {"rd", [](GameState& s) { s.player().rds[0].paid = 9; }},
      {"loan", [](GameState& s) { s.player().loans[0].outstanding = Money(9); }},
      {"stats", [](GameState& s) { s.player().stats.feesPaid = Money(99); }},
      {"card", [](GameState& s) { s.player().card->balance = Money(9); }},
      {"policy", [](GameState& s) { s.player().policies[0].premium = Money(9); }},
      {"course", [](GameState& s) { s.player().course.reset(); }},
      {"property", [](GameState& s) { s.player().properties[0].tenanted = false; }},
      {"business", [](GameState& s) { s.player().businesses[0].value = Money(9); }},
      {"bond", [](GameState& s) { s.player().bonds[0].face = Money(9); }},
      {"order", [](GameState& s) { s.player().orders.pop_back(); }},
      {"choices", [](GameState& s) { s.player().choices["x"] = "y"; }},
      {"salary changes", [](GameState& s) { s.player().salaryChanges[0].monthsLeft = 9; }},
      {"board seats", [](GameState& s) { s.player().boardSeats.clear(); }},
      {"decision", [](GameState& s) { s.decisions.edit()[0].options.pop_back(); }},
      {"news", [](GameState& s) { s.news.clear(); }},
      {"reports",
       [](GameState& s) {
         // Since C++17 the edit() call is evaluated before the argument, so begin() is taken from
         // the list as edit() left it. An iterator fetched earlier could belong to storage that
         // edit() has replaced.
         s.reports.edit().erase(s.reports.begin());
         s.addReport(MonthReport{});
       }},
      {"net worth", [](GameState& s) { s.netWorthHistory.edit()[0] = Money(0); }},
  };
  const GameState original = samples::sampleState();
  const std::string before = text(original);
  for (const auto& [what, change] : changes) {
    GameState copy = original.clone();
    change(copy);
    // This guards the check after it: a change that did nothing would leave the original equal as
    // well and prove nothing. The original is never rebuilt, so after a leak the later entries
    // fail too, and the first name reported is the one to look at.
    EXPECT_NE(text(copy), before) << what << " did not change the copy";
    EXPECT_EQ(text(original), before) << what << " reached the original";
  }
}

// Comparing pointers shows that cloning does not duplicate these objects. A finished report must
// therefore not be modified in place, since the change would appear in every state that shares it.
TEST(GameState, CopiesShareFinishedReportsAndTheCustomLevel) {
  GameState s = samples::sampleState();
  s.customLevel = CustomLevel::make(samples::sandboxLevelMap());
  const GameState copy = s.clone();
  EXPECT_EQ(copy.reports.back().get(), s.reports.back().get());
  EXPECT_EQ(copy.customLevel.get(), s.customLevel.get());
}

// The result refers to the catalog's own level, not a copy, so it must not be used after the
// catalog is gone.
TEST(LevelOfState, CatalogLevelByIdAndUnknownIdFails) {
  const auto catalog = fixtures::fixtureCatalog();
  GameState s = samples::sampleState();
  EXPECT_EQ(&LevelOfState::levelOf(*catalog, s), &catalog->level("first_tarnel"));
  s.levelId = "nowhere";
  EXPECT_EQ(errorOf<ArgumentError>([&] { LevelOfState::levelOf(*catalog, s); }),
            "Unknown level nowhere");
}

TEST(LevelOfState, CustomLevelIsParsedOnceAndSharedByCopies) {
  const auto catalog = fixtures::fixtureCatalog();
  GameState s = samples::sampleState();
  s.levelId = "custom";
  s.customLevel = CustomLevel::make(samples::sandboxLevelMap());
  const LevelDef& level = LevelOfState::levelOf(*catalog, s);
  EXPECT_EQ(level.title.resolve(), "My game");
  EXPECT_EQ(level.start.cash, Money::units(5000));
  const GameState copy = s.clone();
  // The same address means the parsed level is kept with the shared custom level, so asking
  // through a clone does not parse the map again.
  EXPECT_EQ(&LevelOfState::levelOf(*catalog, copy), &level);

  // Read back from its JSON the state has a new map, parsed anew into an equal level.
  const GameState reread = GameState::fromJson(s.toJson());
  const LevelDef& again = LevelOfState::levelOf(*catalog, reread);
  EXPECT_NE(&again, &level);
  EXPECT_EQ(again, level);
  EXPECT_EQ(reread.toJson()["customLevel"], samples::sandboxLevelMap());
}

TEST(LevelOfState, CustomMapThatIsNotALevelFails) {
  const auto catalog = fixtures::fixtureCatalog();
  GameState s = samples::sampleState();
  // Making the custom level succeeds even though the map has no id; the error only comes when the
  // level is asked for. The state still names a catalog level here, so a custom map takes
  // precedence over the level id.
  s.customLevel = CustomLevel::make(Json::parse(R"({"chapter": "free"})"));
  EXPECT_EQ(errorOf<FormatError>([&] { LevelOfState::levelOf(*catalog, s); }),
            "Missing string \"id\"");
}

}  // namespace
}  // namespace morvane
