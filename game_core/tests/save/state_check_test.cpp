#include "save/state_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "../content/fixture_catalog.h"
#include "../expect_error.h"
#include "../found/input_checks.h"
#include "../state/sample_state.h"
#include "content/play_bounds.h"
#include "det_math.h"
#include "engine/engine.h"
#include "errors.h"
#include "finance/formulas.h"
#include "market/market.h"
#include "save/save_codec.h"
#include "state/amounts.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct Fault {
  const char* name;
  std::function<void(GameState&)> make;
  const char* message;  // after "Save cannot be played: "
};

// A decoded state must be one the engine can play: saves that found faults in the engine
// (a repeated id, a bond maturing in month 10^12, counters at the 64-bit limit, a price of 0,
// an index of 1e-300) are refused as bad files, so the loader falls back to a backup.
TEST(StateCheck, RefusesStatesTheEngineCouldNotPlay) {
  const Fault faults[] = {
      {"two loans with one id", [](GameState& s) { s.player().loans[1].id = 2; }, "id 2 repeats"},
      {"ids repeat across kinds", [](GameState& s) { s.world.listings.edit()[0].id = 3; },
       "id 3 repeats"},
      {"an id the counter will hand out again", [](GameState& s) { s.nextId = 20; },
       "id 20 is not below the next id 20"},
      {"two decisions with one id",
       [](GameState& s) { s.decisions.push_back(s.decisions.front()); }, "id d21 repeats"},
      {"a bond maturing in month 10^12",
       [](GameState& s) { s.player().bonds[0].maturityMonth = 1000000000000; },
       "bond 18: maturityMonth 1000000000000 is out of range"},
      {"a bond whose term walks too many months",
       [](GameState& s) { s.player().bonds[0].maturityMonth = 5 + 1201; },
       "bond 18: maturityMonth 1201 is out of range"},
      {"the month at the 64-bit limit", [](GameState& s) { s.month = kMax; },
       "state: month 9223372036854775807 is out of range"},
      {"months held at the limit", [](GameState& s) { s.player().fds[0].monthsHeld = kMax; },
       "deposit 1: monthsHeld 9223372036854775807 is out of range"},
      {"missed instalments at the limit", [](GameState& s) { s.player().rds[0].missed = kMax; },
       "deposit 11: missed 9223372036854775807 is out of range"},
      {"a loan with no month left", [](GameState& s) { s.player().loans[0].monthsLeft = 0; },
       "loan 2: monthsLeft 0 is out of range"},
      {"a stock priced at 0", [](GameState& s) { s.world.stocks["arbor"].price = Money(0); },
       "stock arbor: price 0 is out of range"},
      {"an index of 1e-300", [](GameState& s) { s.world.indexLevel = 1e-300; },
       "world: indexLevel 1e-300 is out of range"},
      {"a fund priced at 0", [](GameState& s) { s.world.funds["index50"].nav = 0; },
       "fund index50: nav 0.0 is out of range"},
      {"a lot of a fund the world does not price",
       [](GameState& s) { s.player().fundLots.edit()[0].fundId = "gone"; },
       "fund lot 4 names no fund"},
      {"a plan of a fund the world does not price",
       [](GameState& s) { s.player().sips[0].fundId = "gone"; }, "plan 10 names no fund"},
      {"a decision without options", [](GameState& s) { s.decisions.edit()[0].options.clear(); },
       "decision d21 offers no option"},
      {"a salary change of -100 %", [](GameState& s) { s.player().salaryChanges[0].pct = -100; },
       "player p1: a salary change of -100.0 %"},
  };
  const SaveGame good{samples::sampleState(), {}, std::nullopt};
  ASSERT_NO_THROW(SaveCodec::decode(SaveCodec::encode(good)));
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    SaveGame bad = good;
    f.make(bad.state);
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(SaveCodec::encode(bad)); }),
              std::string("Save cannot be played: ") + f.message);
  }
}

TEST(StateCheck, RefusesStatesNamingContentTheCatalogLacks) {
  const Catalog& catalog = *fixtures::fixtureCatalog();
  const Fault faults[] = {
      {"an unknown regime", [](GameState& s) { s.world.regimeId = "boom"; }, "no regime \"boom\""},
      {"an unknown property type", [](GameState& s) { s.player().properties[0].typeId = "castle"; },
       "property 14 names no type"},
      {"a listing of an unknown type",
       [](GameState& s) { s.world.listings.edit()[1].typeId = "castle"; },
       "listing 42 names no type"},
      {"an unknown business", [](GameState& s) { s.player().businesses[0].typeId = "mine"; },
       "business 17 names none"},
      {"an unknown course", [](GameState& s) { s.player().course->courseId = "law"; },
       "no course \"law\""},
      {"a decision of an unknown event",
       [](GameState& s) { s.decisions.edit()[0].eventId = "flood"; },
       "decision d21 names no event"},
      {"a decision offering an option its event lacks",
       [](GameState& s) { s.decisions.edit()[0].options[1].id = "maybe"; },
       "decision d21 offers an option its event lacks"},
      {"a company without earnings", [](GameState& s) { s.world.stocks["arbor"].eps = 0; },
       "stock arbor: eps"},
  };
  const SaveGame good{samples::sampleState(), {}, std::nullopt};
  ASSERT_NO_THROW(SaveCodec::decode(SaveCodec::encode(good), catalog));
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    SaveGame bad = good;
    f.make(bad.state);
    const std::string text = SaveCodec::encode(bad);
    EXPECT_NO_THROW(SaveCodec::decode(text));  // only the content can tell
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(text, catalog); }),
              std::string("Save cannot be played: ") + f.message);
  }
}

// Play holds prices, fund values, the price level, the housing index, gold and earnings to its
// bounds, and no amount of money comes near ten trillion: a save at a bound loads, one beyond
// it is refused, so the loader falls back to a backup instead of playing a price of 10^13.
TEST(StateCheck, HoldsASaveToTheBoundsOfPlay) {
  struct Bound {
    const char* name;
    std::function<void(GameState&, double)> set;
    double bound;
    double beyond;
    const char* message;  // after "Save cannot be played: "
  };
  const auto money = [](double v) { return Money(static_cast<std::int64_t>(v)); };
  const auto price = [&](GameState& s, double v) { s.world.stocks["arbor"].price = money(v); };
  const auto nav = [](GameState& s, double v) { s.world.funds["index50"].nav = v; };
  const auto housing = [](GameState& s, double v) { s.world.housingIndex = v; };
  const auto gold = [](GameState& s, double v) { s.world.goldPrice = v; };
  const auto cash = [&](GameState& s, double v) { s.player().cash = money(v); };
  const double maxMoney = static_cast<double>(StateCheck::kMaxMoney);
  const Bound bounds[] = {
      {"a share's price", price, static_cast<double>(PlayBounds::kMaxPrice),
       static_cast<double>(PlayBounds::kMaxPrice + 1),
       "stock arbor: price 1000000000001 is out of range"},
      {"a fund's value", nav, PlayBounds::kMaxNav, PlayBounds::kMaxNav + 1,
       "fund index50: nav 1000000001.0 is out of range"},
      {"a fund's value, low", nav, PlayBounds::kMinNav, PlayBounds::kMinNav / 2,
       "fund index50: nav 0.005 is out of range"},
      {"the price level", [](GameState& s, double v) { s.world.cpi = v; }, PlayBounds::kMaxLevel,
       PlayBounds::kMaxLevel + 1, "world: cpi 1000000001.0 is out of range"},
      {"the price level at the year's start",
       [](GameState& s, double v) { s.world.cpiAtYearStart = v; }, PlayBounds::kMaxLevel,
       PlayBounds::kMaxLevel + 1, "world: cpiAtYearStart 1000000001.0 is out of range"},
      {"the housing index", housing, PlayBounds::kMaxLevel, PlayBounds::kMaxLevel + 1,
       "world: housingIndex 1000000001.0 is out of range"},
      {"the housing index, low", housing, PlayBounds::kMinLevel, PlayBounds::kMinLevel / 2,
       "world: housingIndex 5e-7 is out of range"},
      {"gold", gold, PlayBounds::kMaxGold, PlayBounds::kMaxGold + 1,
       "world: goldPrice 1000000000001.0 is out of range"},
      {"gold below nothing", gold, 0, -1, "world: goldPrice -1.0 is out of range"},
      {"earnings", [](GameState& s, double v) { s.world.stocks["arbor"].eps = v; },
       PlayBounds::kMaxEps, PlayBounds::kMaxEps + 1,
       "stock arbor: eps 1000000000001.0 is out of range"},
      {"cash", cash, maxMoney, maxMoney + 1, "player p1: cash 1000000000000001 is out of range"},
      {"a debt in cash", cash, -maxMoney, -maxMoney - 1,
       "player p1: cash -1000000000000001 is out of range"},
      {"a lifetime total",
       [&](GameState& s, double v) { s.player().stats.salaryEarned = money(v); }, maxMoney,
       maxMoney + 1, "player p1: salaryEarned 1000000000000001 is out of range"},
      {"a journal entry",
       [&](GameState& s, double v) { s.player().journal.edit()[0].amount = money(v); }, maxMoney,
       maxMoney + 1, "player p1: journal 1000000000000001 is out of range"},
      {"a loan's balance",
       [&](GameState& s, double v) { s.player().loans[0].outstanding = money(v); }, maxMoney,
       maxMoney + 1, "loan 2: outstanding 1000000000000001 is out of range"},
      {"a card's balance", [&](GameState& s, double v) { s.player().card->balance = money(v); },
       -maxMoney, -maxMoney - 1, "card: balance -1000000000000001 is out of range"},
      {"a bid", [&](GameState& s, double v) { s.world.listings.edit()[2].bids["p1"] = money(v); },
       maxMoney, maxMoney + 1, "listing 43: bids 1000000000000001 is out of range"},
      {"a bond's face", [&](GameState& s, double v) { s.player().bonds[0].face = money(v); },
       maxMoney, maxMoney + 1, "bond 18: face 1000000000000001 is out of range"},
      {"a report's net worth",
       [&](GameState& s, double v) {
         auto report = std::make_shared<MonthReport>(*s.reports.back());
         report->netWorth = money(v);
         s.reports.edit().back() = report;
       },
       maxMoney, maxMoney + 1, "report of month 7: netWorth 1000000000000001 is out of range"},
      {"the net-worth history",
       [&](GameState& s, double v) { s.netWorthHistory.edit()[1] = money(v); }, -maxMoney,
       -maxMoney - 1, "state: netWorthHistory -1000000000000001 is out of range"},
  };
  const SaveGame good{samples::sampleState(), {}, std::nullopt};
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.name);
    SaveGame at = good;
    b.set(at.state, b.bound);
    EXPECT_NO_THROW(SaveCodec::decode(SaveCodec::encode(at)));
    SaveGame beyond = good;
    b.set(beyond.state, b.beyond);
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(SaveCodec::encode(beyond)); }),
              std::string("Save cannot be played: ") + b.message);
  }
}

// The market sets the index level from its companies' prices, and the news of the month that
// begins moves some of them after: a level those prices give loads; one far from them (an
// edited level, or prices edited under the old level) would carry the index, the ETFs and the
// index funds anywhere next month, and is refused.
TEST(StateCheck, TheIndexLevelMustAgreeWithItsPrices) {
  const auto catalog = fixtures::fixtureCatalog();
  const GameState base = samples::sampleState();
  const double derived = MarketEngine::indexLevelOf(*catalog, base.world);
  const auto decodes = [&](const GameState& s) {
    return errorOf<FormatError>([&] {
      SaveCodec::decode(SaveCodec::encode(SaveGame{s, {}, std::nullopt}), *catalog);
    });
  };
  // The level the prices give, also after the month's news moved every price by about as much
  // as news can.
  for (const double move : {1.0, 1.08, 1 / 1.08}) {
    GameState s = base;
    s.world.indexLevel = derived;
    for (const std::string& id : catalog->companyIds()) {
      if (!s.world.stocks.contains(id)) continue;
      Money& price = s.world.stocks[id].price;
      price = Money(DetMath::roundToInt(static_cast<double>(price.value()) * move));
    }
    EXPECT_EQ(decodes(s), "<no error>") << move;
  }
  for (const double level : {derived * 1.15, derived / 1.15, 1e-6, 1e15}) {
    GameState s = base;
    s.world.indexLevel = level;
    EXPECT_EQ(decodes(s), "Save cannot be played: world: indexLevel " + formatReal(level) +
                              " does not agree with its prices");
  }
  // A price raised a hundredfold under the level the old prices gave.
  GameState edited = base;
  edited.world.indexLevel = derived;
  edited.world.stocks["arbor"].price = Money(1255000);
  EXPECT_EQ(decodes(edited), "Save cannot be played: world: indexLevel " + formatReal(derived) +
                                 " does not agree with its prices");
  // A company the world does not yet hold counts at its start price, as the market counts it.
  GameState joined = base;
  joined.world.stocks.edit().erase("Cobalt");
  joined.world.indexLevel = MarketEngine::indexLevelOf(*catalog, joined.world);
  EXPECT_EQ(decodes(joined), "<no error>");
}

// Every state that play reaches passes, so a game's own saves always load.
TEST(StateCheck, PassesEveryStateOfPlay) {
  const GameEngine engine(fixtures::fixtureCatalog());
  for (const std::string& level : engine.catalog().levels.ids()) {
    auto s = std::make_shared<const GameState>(engine.newGame(level, 9));
    for (int month = 0; month < 80 && s->status == GameStatus::playing; ++month) {
      ASSERT_NO_THROW(StateCheck::playable(*s)) << level << " month " << s->month;
      ASSERT_NO_THROW(StateCheck::playableWith(*s, engine.catalog())) << level;
      while (!s->decisions.empty()) {
        const PendingDecision& d = s->decisions.front();
        s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
      }
      if (s->player().cash.isNegative()) {
        s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
      }
      s = engine.apply(s, Command("p1", EndTurn{})).state;
    }
  }
}

// A game at the edge of the bound, as a very long game or an edited save reaches it: the
// month's pay, the lifetime totals and the report stop at the bound, so the game's own next
// save loads.
TEST(StateCheck, PlayStopsMoneyAtTheBoundOfASave) {
  const GameEngine engine(fixtures::fixtureCatalog());
  GameState edge = engine.newGame("sandbox", 9);
  const Money bound(StateCheck::kMaxMoney);
  PlayerState& p = edge.player();
  p.cash = bound - Money(1);
  p.salary = bound - Money(1);
  p.stats.salaryEarned = bound - Money(1);
  ASSERT_NO_THROW(StateCheck::playable(edge));
  auto s = std::make_shared<const GameState>(std::move(edge));
  while (!s->decisions.empty()) {
    const PendingDecision& d = s->decisions.front();
    s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
  }
  const CommandResult month = engine.apply(s, Command("p1", EndTurn{}));
  ASSERT_TRUE(month.accepted());
  const GameState& next = *month.state;
  EXPECT_EQ(next.month, s->month + 1);
  EXPECT_EQ(next.player().cash, bound);
  EXPECT_EQ(next.player().stats.salaryEarned, bound);
  EXPECT_EQ(next.player().stats.taxPaid,
            s->player().stats.taxPaid +
                Finance::monthlyTax(p.salary, engine.catalog().economy.incomeTaxSlabs));
  ASSERT_NE(next.lastReport(), nullptr);
  EXPECT_EQ(next.lastReport()->cashEnd, bound);
  EXPECT_EQ(next.netWorthHistory.back(), bound);
  const std::string text = SaveCodec::encode(SaveGame{next, {}, std::nullopt});
  EXPECT_NO_THROW(SaveCodec::decode(text, engine.catalog()));
}

// A save with every amount at the bound, as an edited file may hold them, loads; a month later
// every amount is still within it, the totals the month adds to held at it, and the state the
// month began from, whose lists and reports the new one shares, is left as it was.
TEST(StateCheck, AMonthFromTheBoundInEveryAmountStaysWithinIt) {
  const GameEngine engine(fixtures::fixtureCatalog());
  const Money bound(StateCheck::kMaxMoney);
  GameState edge = samples::sampleState();
  edge.levelId = "sandbox";
  edge.decisions.clear();
  int amounts = 0;
  forEachAmount(edge, [&](Money& amount, const AmountRecord&, std::string_view) {
    amount = bound;
    ++amounts;
  });
  ASSERT_GT(amounts, 60);
  ASSERT_NO_THROW(StateCheck::playable(edge));
  const auto before = std::make_shared<const GameState>(std::move(edge));
  const std::string beforeText = SaveCodec::encode(SaveGame{*before, {}, std::nullopt});

  const CommandResult month = engine.apply(before, Command("p1", EndTurn{}));
  ASSERT_TRUE(month.accepted()) << month.violations.front().toString();
  const GameState& next = *month.state;
  EXPECT_EQ(next.month, before->month + 1);
  EXPECT_NO_THROW(StateCheck::amounts(next));
  EXPECT_EQ(next.player().stats.salaryEarned, bound);
  EXPECT_EQ(next.player().stats.interestEarned, bound);
  EXPECT_EQ(SaveCodec::encode(SaveGame{*before, {}, std::nullopt}), beforeText);
}

// Every number of a rich save set to extremes, one at a time: the save is refused as a bad
// file, or it decodes into a game whose next months play without an error, a runaway or a
// state that cannot be saved and loaded again.
TEST(StateCheck, EveryNumberOfASaveAtAnExtremeIsRefusedOrPlays) {
  const auto catalog = fixtures::fixtureCatalog();
  // On a level without goals, so that the months are played rather than won at once.
  GameState base = samples::sampleState();
  base.levelId = "sandbox";
  const Json doc = Json::parse(SaveCodec::encode(SaveGame{base, {}, std::nullopt}));
  std::vector<Json::json_pointer> numbers;
  found::numbersIn(doc["state"], Json::json_pointer("/state"), numbers);
  ASSERT_GT(numbers.size(), 200u);
  const std::vector<Json> integers = {
      0, -1, 1, std::int64_t{1} << 40, kMax, std::numeric_limits<std::int64_t>::min()};
  const std::vector<Json> reals = {0.0, -1.0, 1e-300, 1e300, -1e300, 0.5};
  int played = 0;
  for (const auto& at : numbers) {
    for (const Json& value : doc[at].is_number_float() ? reals : integers) {
      Json changed = doc;
      changed[at] = value;
      const std::string text = canonicalJson(changed);
      const std::string fault = found::checkSave(text, {catalog});
      ASSERT_EQ(fault, "") << at.to_string() << " = " << value.dump();
      played += raises<CoreError>([&] { SaveCodec::decode(text, *catalog); }) ? 0 : 1;
    }
  }
  EXPECT_GT(played, 100);  // many extremes are games still, not only refusals
}

}  // namespace
}  // namespace morvane
