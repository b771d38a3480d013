#include "save/state_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <span>
#include <string>

#include "../content/fixture_catalog.h"
#include "../expect_error.h"
#include "../found/input_checks.h"
#include "../int_limits.h"
#include "../state/sample_state.h"
#include "content/play_bounds.h"
#include "det_math.h"
#include "engine/engine.h"
#include "errors.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "market/market.h"
#include "save/save_codec.h"
#include "state/amounts.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

using testing_support::kMax;

struct Fault {
  const char* name;
  std::function<void(GameState&)> make;
  const char* message;  // after "Save cannot be played: "
};

// Each fault made in `good` makes its save refused with the fault's message.
void expectEachRefused(const SaveGame& good, std::span<const Fault> faults) {
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    SaveGame bad = good;
    f.make(bad.state);
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(SaveCodec::encode(bad)); }),
              std::string("Save cannot be played: ") + f.message);
  }
}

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
  expectEachRefused(good, faults);
}

// A lot holds no more shares or units than a purchase can buy, and a list is no longer than
// play keeps: an edited save with 10^18 shares, negative counts, or a history of a million
// entries (every later save megabytes long) is refused.
TEST(StateCheck, RefusesHoldingsAndListsPlayCannotMake) {
  const Fault faults[] = {
      {"10^18 shares",
       [](GameState& s) { s.player().stockLots.edit()[0].shares = 1000000000000000000; },
       "stock lot 3: shares 1000000000000000000 is out of range"},
      {"more shares than hundredths in any amount",
       [](GameState& s) { s.player().stockLots.edit()[1].shares = StateCheck::kMaxLotShares + 1; },
       "stock lot 9: shares 1000000000000001 is out of range"},
      {"negative shares", [](GameState& s) { s.player().stockLots.edit()[0].shares = -40; },
       "stock lot 3: shares -40 is out of range"},
      {"negative units", [](GameState& s) { s.player().fundLots.edit()[0].units = -1; },
       "fund lot 4: units -1 is out of range"},
      {"units at the 64-bit limit",
       [](GameState& s) { s.player().fundLots.edit()[0].units = kMax; },
       "fund lot 4: units 9223372036854775807 is out of range"},
      {"an order for negative shares", [](GameState& s) { s.player().orders[0].shares = -10; },
       "order 19: shares -10 is out of range"},
      {"an index history of a million months",
       [](GameState& s) { s.world.indexHistory = std::vector<double>(1000000, 1000.0); },
       "world: indexHistory holds 1000000 entries, more than play keeps"},
      {"a gold history longer than kept",
       [](GameState& s) {
         s.world.goldHistory = std::vector<double>(MarketEngine::kHistoryLength + 1, 1.0);
       },
       "world: goldHistory holds 61 entries, more than play keeps"},
      {"a stock history longer than kept",
       [](GameState& s) { s.world.stocks["arbor"].history = std::vector<Money>(61, Money(100)); },
       "stock arbor: history holds 61 entries, more than play keeps"},
      {"more reports than kept",
       [](GameState& s) {
         s.month = 500;
         std::vector<std::shared_ptr<const MonthReport>> reports(241, s.reports.front());
         s.reports = std::move(reports);
       },
       "state: reports holds 241 entries, more than play keeps"},
      {"a net worth for every day",
       [](GameState& s) { s.netWorthHistory = std::vector<Money>(9, Money(1)); },
       "state: netWorthHistory holds 9 entries for month 7"},
  };
  const SaveGame good{samples::sampleState(), {}, std::nullopt};
  expectEachRefused(good, faults);
  // At the edges play can reach, the save loads, whatever the lots are worth at today's prices.
  SaveGame edge = good;
  edge.state.player().stockLots.edit()[1].shares = StateCheck::kMaxLotShares;
  edge.state.player().fundLots.edit()[0].units = StateCheck::kMaxUnits;
  edge.state.netWorthHistory = std::vector<Money>(8, Money(1));
  edge.state.world.indexHistory = std::vector<double>(MarketEngine::kHistoryLength, 1000.0);
  edge.state.player().stockLots.edit()[0].shares = 0;
  EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(SaveCodec::encode(edge)); }),
            "<no error>");
}

// Nothing may follow the document: the JSON parser stops at a NUL byte and would read the
// rest as if it were not there.
TEST(StateCheck, BytesAfterTheDocumentAreRefused) {
  const std::string text = SaveCodec::encode(SaveGame{samples::sampleState(), {}, std::nullopt});
  ASSERT_NO_THROW(SaveCodec::decode(text));
  for (const std::string& tail :
       {std::string("\0garbage}", 9), std::string("\0", 1), std::string(" x"), std::string("}")}) {
    SCOPED_TRACE(tail.size());
    EXPECT_TRUE(raises<FormatError>([&] { SaveCodec::decode(text + tail); }));
  }
  EXPECT_NO_THROW(SaveCodec::decode(text + " \n"));  // white space may end a text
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
// begins moves some of them after: a level those prices give is kept as it is. One far from
// them (an edited level, prices edited under the old level, or content whose start prices
// changed since the save) would carry the index, the ETFs and the index funds anywhere next
// month: the check refuses it, and loading with the content sets the level again from the
// prices, its history scaled alike, so that a content update costs no game.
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
    const SaveGame loaded =
        SaveCodec::decode(SaveCodec::encode(SaveGame{s, {}, std::nullopt}), *catalog);
    EXPECT_EQ(loaded.state.world.indexLevel, derived) << "kept as saved";
  }
  GameState edited = base;
  edited.world.indexLevel = derived;
  edited.world.stocks["arbor"].price = Money(1255000);
  for (const GameState& s : {[&] {
                               GameState far = base;
                               far.world.indexLevel = derived * 1.15;
                               return far;
                             }(),
                             [&] {
                               GameState far = base;
                               far.world.indexLevel = 1e15;
                               return far;
                             }(),
                             edited}) {
    SCOPED_TRACE(s.world.indexLevel);
    EXPECT_EQ(errorOf<FormatError>([&] { StateCheck::playableWith(s, *catalog); }),
              "Save cannot be played: world: indexLevel " + formatReal(s.world.indexLevel) +
                  " does not agree with its prices");
    const SaveGame loaded =
        SaveCodec::decode(SaveCodec::encode(SaveGame{s, {}, std::nullopt}), *catalog);
    const double level = MarketEngine::indexLevelOf(*catalog, s.world);
    EXPECT_EQ(loaded.state.world.indexLevel, level);
    ASSERT_EQ(loaded.state.world.indexHistory.size(), s.world.indexHistory.size());
    const double scale = level / s.world.indexLevel;
    for (std::size_t i = 0; i < s.world.indexHistory.size(); ++i)
      EXPECT_NEAR(loaded.state.world.indexHistory[i], s.world.indexHistory[i] * scale, 0.006);
    EXPECT_NO_THROW(StateCheck::playableWith(loaded.state, *catalog));
  }
  // A company the world does not yet hold counts at its start price, as the market counts it.
  GameState joined = base;
  joined.world.stocks.edit().erase("Cobalt");
  joined.world.indexLevel = MarketEngine::indexLevelOf(*catalog, joined.world);
  EXPECT_EQ(decodes(joined), "<no error>");
}

// Loading with the content repairs an index level that disagrees with its prices by scaling
// its history alike: whatever the repair makes of the history, the game it gives saves and
// loads again. An edited level at the lowest a save may hold scales every past level up by
// about 10^11: far past ones stop at the highest level play reaches (an infinity would fail
// the next save, a past level beyond the bound the next load), one below nothing at nothing.
TEST(StateCheck, RepairingTheIndexHistoryKeepsTheGameSaveable) {
  const auto catalog = fixtures::fixtureCatalog();
  GameState base = samples::sampleState();
  base.world.indexLevel = StateCheck::kMinIndexLevel;
  const double level = MarketEngine::indexLevelOf(*catalog, base.world);
  const double scale = level / StateCheck::kMinIndexLevel;
  ASSERT_GT(scale, 1e10);
  const double top = StateCheck::kMaxIndexLevel;
  struct Case {
    double past;
    double repaired;
  };
  const Case cases[] = {
      {1e300, top},
      {1e290, top},
      {top, top},
      {1e4, top},
      {1000, Valuation::roundPct(1000 * scale)},
      {0.5, Valuation::roundPct(0.5 * scale)},
      {0, 0},
      {-7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.past);
    GameState s = base;
    s.world.indexHistory = std::vector<double>{1000.0, c.past};
    std::optional<SaveGame> loaded;
    ASSERT_EQ(
        errorOf<CoreError>([&] {
          loaded = SaveCodec::decode(SaveCodec::encode(SaveGame{s, {}, std::nullopt}), *catalog);
        }),
        "<no error>");
    EXPECT_EQ(loaded->state.world.indexLevel, level);
    const std::vector<double>& history = loaded->state.world.indexHistory;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], Valuation::roundPct(1000 * scale)) << "an ordinary level keeps its shape";
    EXPECT_EQ(history[1], c.repaired);
    std::string again;
    ASSERT_EQ(errorOf<CoreError>([&] { again = SaveCodec::encode(*loaded); }), "<no error>");
    EXPECT_EQ(errorOf<CoreError>([&] { SaveCodec::decode(again, *catalog); }), "<no error>");
    EXPECT_EQ(SaveCodec::encode(SaveCodec::decode(again, *catalog)), again)
        << "nothing left to repair";
  }
}

// A content update that raises every company's start price by 12 % leaves every save of a
// played game loading and playing on, its index level on the new content's scale.
TEST(StateCheck, ASaveOutlivesAContentUpdateOfItsStartPrices) {
  const auto catalog = fixtures::fixtureCatalog();
  const GameEngine engine(catalog);
  auto s = std::make_shared<const GameState>(engine.newGame("sandbox", 9));
  for (int month = 0; month < 6; ++month) {
    while (!s->decisions.empty()) {
      const PendingDecision& d = s->decisions.front();
      s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
    }
    s = engine.apply(s, Command("p1", EndTurn{})).state;
  }
  const std::string text = SaveCodec::encode(SaveGame{*s, {}, std::nullopt});
  auto updated = std::make_shared<Catalog>(*catalog);
  for (const std::string& id : catalog->companyIds()) {
    CompanyDef company = catalog->companies.at(id);
    company.startPrice = Money(DetMath::roundToInt(company.startPrice.value() * 1.12));
    updated->companies.put(id, std::move(company));
  }
  ASSERT_TRUE(raises<FormatError>([&] { StateCheck::playableWith(*s, *updated); }))
      << "the update moves the index level out of agreement";
  SaveGame loaded = SaveCodec::decode(text, *updated);
  EXPECT_EQ(loaded.state.world.indexLevel, MarketEngine::indexLevelOf(*updated, s->world));
  EXPECT_NEAR(loaded.state.world.indexLevel, s->world.indexLevel / 1.12,
              s->world.indexLevel * 0.12);
  const GameEngine later(updated);
  auto next = std::make_shared<const GameState>(std::move(loaded.state));
  while (!next->decisions.empty()) {
    const PendingDecision& d = next->decisions.front();
    next = later.apply(next, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
  }
  const CommandResult month = later.apply(next, Command("p1", EndTurn{}));
  ASSERT_TRUE(month.accepted());
  EXPECT_LT(std::abs(month.state->world.lastIndexReturn), 0.3) << "no jump from the update";
  EXPECT_NO_THROW(
      SaveCodec::decode(SaveCodec::encode(SaveGame{*month.state, {}, std::nullopt}), *updated));
}

// A custom level with every amount at its bound starts a game whose saves load, month after
// month: no sum or product of bounded amounts wraps on the way.
TEST(StateCheck, ACustomLevelAtItsBoundsStartsAGameThatSaves) {
  const auto catalog = fixtures::fixtureCatalog();
  const GameEngine engine(catalog);
  const double most = static_cast<double>(PlayBounds::kMaxStartMoney) / 100;
  Json level = samples::sandboxLevelMap();
  Json& start = level["start"];
  start["cash"] = most;
  start["salary"] = most;
  start["expenses"] = Json::array({Json{{"id", "rent"}, {"amount", most}}});
  start["loans"] = Json::array(
      {Json{{"principal", most}, {"ratePct", 200}, {"tenureMonths", 1200}, {"monthsElapsed", 1199}},
       Json{{"principal", most}, {"ratePct", 200}, {"tenureMonths", 1200}, {"monthsElapsed", 0}}});
  start["card"] = Json{{"balance", most}, {"limit", most}};
  for (const std::string& fund : catalog->fundIds())
    start["holdings"].push_back(Json{{"kind", "fund"}, {"id", fund}, {"amount", most}});
  for (const std::string& company : catalog->companyIds())
    start["holdings"].push_back(Json{{"kind", "stock"}, {"id", company}, {"amount", most}});
  start["holdings"].push_back(Json{{"kind", "fd"}, {"amount", most}});
  auto s = std::make_shared<const GameState>(engine.newCustomGame(level, 9));
  const auto saveError = [&] {
    return errorOf<CoreError>([&] {
      SaveCodec::decode(SaveCodec::encode(SaveGame{*s, {}, std::nullopt}), *catalog);
    });
  };
  for (int month = 0; month < 4 && s->status == GameStatus::playing; ++month) {
    ASSERT_EQ(saveError(), "<no error>") << "month " << s->month;
    while (!s->decisions.empty()) {
      const PendingDecision& d = s->decisions.front();
      s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
    }
    if (s->player().cash.isNegative())
      s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
    if (s->status != GameStatus::playing) break;
    const CommandResult next = engine.apply(s, Command("p1", EndTurn{}));
    ASSERT_TRUE(next.accepted()) << next.violations.front().toString();
    s = next.state;
  }
  EXPECT_EQ(saveError(), "<no error>") << "month " << s->month;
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

// A lot bought at an ordinary price is worth more than any amount once the price reaches the
// market's cap, and a fund lot likewise at the highest value a fund keeps: what they are worth
// stops at the bound, never a wrapped product, and every month's save of the game loads again.
// The sandbox player's 1,001 shares of a company, and the most shares one command buys of an
// ETF, worth beyond the 64-bit range.
TEST(StateCheck, HoldingsPricedAtTheMarketsCapsSaveAndPlayOn) {
  const auto catalog = fixtures::fixtureCatalog();
  const GameEngine engine(catalog);
  const Money bound(StateCheck::kMaxMoney);
  struct Case {
    const char* stockId;
    std::int64_t shares;
    Money fundAmount;
  };
  for (const Case& c : {Case{"brightbank", 1001, Money(1000000000)},
                        Case{"t50etf", 1000000000, Money(10000000000)}}) {
    SCOPED_TRACE(c.stockId);
    GameState start = engine.newGame("sandbox", 9);
    start.player().cash = Money(StateCheck::kMaxMoney / 10);
    auto s = std::make_shared<const GameState>(std::move(start));
    for (const Command& buy : {Command("p1", BuyStock{c.stockId, c.shares}),
                               Command("p1", BuyFund{"index50", c.fundAmount})}) {
      const CommandResult bought = engine.apply(s, buy);
      ASSERT_TRUE(bought.accepted()) << bought.violations.front().toString();
      s = bought.state;
    }
    GameState capped = *s;
    capped.world.stocks[c.stockId].price = Money(PlayBounds::kMaxPrice);
    capped.world.funds["index50"].nav = PlayBounds::kMaxNav;
    capped.world.indexLevel = MarketEngine::indexLevelOf(*catalog, capped.world);
    s = std::make_shared<const GameState>(std::move(capped));

    for (int month = 0; month < 4 && s->status == GameStatus::playing; ++month) {
      SCOPED_TRACE(s->month);
      const std::string text = SaveCodec::encode(SaveGame{*s, {}, std::nullopt});
      std::optional<SaveGame> loaded;
      ASSERT_EQ(errorOf<CoreError>([&] { loaded = SaveCodec::decode(text, *catalog); }),
                "<no error>");
      EXPECT_EQ(SaveCodec::encode(*loaded), text);
      // Exact in 128 bits, then stopped at the bound.
      const PlayerState& p = s->player();
      const __int128 worth =
          static_cast<__int128>(c.shares) * s->world.stocks.at(c.stockId).price.value();
      EXPECT_EQ(Valuation::stockValue(*s, p, std::string_view(c.stockId)),
                worth > bound.value() ? bound : Money(static_cast<std::int64_t>(worth)));
      // The market pulls the prices back from the caps over the months; while a fund lot is
      // worth more than the bound, its worth is the bound.
      const double fundWorth = static_cast<double>(Valuation::unitsOf(p, "index50")) *
                               s->world.funds.at("index50").nav / 100;
      if (month == 0) {
        ASSERT_GT(fundWorth, 2 * static_cast<double>(bound.value()));
      }
      const Money funds = Valuation::fundValue(*s, p, std::string_view("index50"));
      EXPECT_TRUE(fundWorth > static_cast<double>(bound.value()) ? funds == bound : funds < bound)
          << funds.value();
      // The net worth counts them, stopped at the bound as its sum is.
      const Money worthAtLeast = Valuation::stockValue(*s, p) + funds - Valuation::liabilities(p);
      EXPECT_GE(Valuation::netWorth(*s, p), std::min(worthAtLeast, bound));
      EXPECT_LE(Valuation::netWorth(*s, p), bound);
      if (month > 0) {
        EXPECT_GT(s->netWorthHistory.back(), Money());
        EXPECT_LE(s->netWorthHistory.back(), bound);
      }
      while (!s->decisions.empty()) {
        const PendingDecision& d = s->decisions.front();
        s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
      }
      const CommandResult next = engine.apply(s, Command("p1", EndTurn{}));
      ASSERT_TRUE(next.accepted()) << next.violations.front().toString();
      s = next.state;
    }
    // Sold, the holding brings at most the bound, less the fee, never a wrapped amount.
    const Money cashBefore = s->player().cash;
    const CommandResult sold = engine.apply(s, Command("p1", SellStock{c.stockId, c.shares}));
    ASSERT_TRUE(sold.accepted()) << sold.violations.front().toString();
    EXPECT_GT(sold.state->player().cash, cashBefore);
    EXPECT_LE(sold.state->player().cash, bound);
    EXPECT_NO_THROW(
        SaveCodec::decode(SaveCodec::encode(SaveGame{*sold.state, {}, std::nullopt}), *catalog));
  }
}

// A sandbox game left to run for near a century: 1,001 shares bought in its twentieth year come
// to be worth more than any amount as their price climbs, and every save of the game loads
// again, before and for two years after.
TEST(StateCheck, ALongIdleGameKeepsLoadingAsALotOutgrowsTheBound) {
  const auto catalog = fixtures::fixtureCatalog();
  const GameEngine engine(catalog);
  auto s = std::make_shared<const GameState>(engine.newGame("sandbox", 9));
  const auto loadError = [&] {
    return errorOf<CoreError>([&] {
      SaveCodec::decode(SaveCodec::encode(SaveGame{*s, {}, std::nullopt}), *catalog);
    });
  };
  int monthsPast = 0;
  while (s->month < 1500 && monthsPast < 24) {
    ASSERT_EQ(s->status, GameStatus::playing);
    while (!s->decisions.empty()) {
      const PendingDecision& d = s->decisions.front();
      s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
    }
    if (s->player().cash.isNegative())
      s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
    if (s->month == 240) {
      const CommandResult bought = engine.apply(s, Command("p1", BuyStock{"Cobalt", 1001}));
      ASSERT_TRUE(bought.accepted()) << bought.violations.front().toString();
      s = bought.state;
    }
    s = engine.apply(s, Command("p1", EndTurn{})).state;
    const double worth = 1001.0 * static_cast<double>(s->world.stocks.at("Cobalt").price.value());
    if (monthsPast > 0 || worth > static_cast<double>(StateCheck::kMaxMoney)) ++monthsPast;
    if (monthsPast > 0 || s->month % 60 == 0) {
      ASSERT_EQ(loadError(), "<no error>") << "month " << s->month;
    }
  }
  EXPECT_EQ(monthsPast, 24) << "the lot outgrows the bound within the game";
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
