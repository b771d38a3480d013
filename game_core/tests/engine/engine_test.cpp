/*
 * Plays whole games through GameEngine to check starting, commands, saving and custom levels. A
 * state is held by a shared pointer to const, and applying a command returns the state to go on
 * with, which is the same object when the command is refused. Later tests compare complete games
 * by their canonical JSON, so a difference in any saved field shows up. The last part feeds random
 * commands, drawn from the catalog and the current state, to the engine and then sends the result
 * through the save codec.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "content/fixture_catalog.h"
#include "engine/random_commands.h"
#include "errors.h"
#include "expect_error.h"
#include "finance/valuation.h"
#include "rng.h"
#include "save/save_codec.h"

namespace morvane {
namespace {

using StatePtr = std::shared_ptr<const GameState>;

struct EngineTest : ::testing::Test {
  GameEngine engine{fixtures::fixtureCatalog()};

  StatePtr start(std::string_view level, std::int64_t seed = 7) {
    return std::make_shared<const GameState>(engine.newGame(level, seed));
  }
  // Applies a command that the test expects to be accepted. A refusal is recorded as a failure
  // with its first violation, but the helper still returns a state, because a fatal assertion
  // cannot be used in a function that returns a value.
  StatePtr must(const StatePtr& s, const Command& c) {
    CommandResult r = engine.apply(s, c);
    EXPECT_TRUE(r.accepted()) << c.toString() << " refused: "
                              << (r.violations.empty() ? "" : r.violations[0].toString());
    return r.state;
  }
  // Ends months, covering any shortfall by default and taking the first option of every
  // decision, until the game is over or the month limit is passed.
  StatePtr playOut(StatePtr s, int maxMonths = 400) {
    // Open decisions and negative cash are dealt with before the month is ended, since a refused
    // EndTurn would fail the test. The status is read again after these steps because they can end
    // the game. One pass ends at most one month, so maxMonths limits the number of EndTurn
    // commands.
    for (int i = 0; i < maxMonths && s->status == GameStatus::playing; ++i) {
      while (!s->decisions.empty()) {
        const PendingDecision& d = s->decisions.front();
        s = must(s, Command("p1", ResolveDecision{d.id, d.options.front().id}));
      }
      if (s->status != GameStatus::playing) break;
      if (s->player().cash.isNegative()) {
        s = must(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment}));
        if (s->status != GameStatus::playing) break;
      }
      s = must(s, Command("p1", EndTurn{}));
    }
    return s;
  }
};

TEST_F(EngineTest, NewGameSetsUpTheLevel) {
  const StatePtr s = start("first_tarnel", 999);
  EXPECT_EQ(s->seed, 42);  // the level fixes its seed
  EXPECT_EQ(s->month, 1);
  EXPECT_EQ(s->status, GameStatus::playing);
  // A new game already holds a report and a net worth entry for month 1, before any month has been
  // ended.
  ASSERT_EQ(s->reports.size(), 1u);
  EXPECT_EQ(s->reports[0]->month, 1);
  EXPECT_EQ(s->netWorthHistory.size(), 1u);
  EXPECT_EQ(s->unlocks, (std::vector<std::string>{"bank.fd", "insurance"}));
  EXPECT_EQ(s->player().journalStartCash, Money::units(1500));

  const StatePtr sandbox = start("sandbox");
  EXPECT_EQ(sandbox->unlocks,
            (std::vector<std::string>{"bank.fd", "bank.rd", "bonds", "business", "card",
                                      "education", "etfs", "funds", "funds.sip", "insurance",
                                      "loans", "realEstate", "stocks"}));
  // Without a fixed seed the seed passed in is kept.
  EXPECT_EQ(start("sandbox", 123)->seed, 123);
}

TEST_F(EngineTest, StartHoldingsAndLoans) {
  const StatePtr s = start("tarnel_investor");
  const PlayerState& p = s->player();
  ASSERT_EQ(p.fds.size(), 1u);
  EXPECT_EQ(p.fds[0].startMonth, 1);
  ASSERT_EQ(p.fundLots.size(), 1u);
  // Month -11 is twelve months before month 1, so the lot counts as held for a year when the game
  // starts.
  EXPECT_EQ(p.fundLots[0].month, -11);
  EXPECT_GT(p.fundLots[0].units, 0);
  ASSERT_EQ(p.stockLots.size(), 1u);
  const Money price = p.stockLots[0].costPerShare;
  // The level gives an amount to invest, and the share count is that amount divided by the price
  // with the rest dropped. At a price of 30.00, for example, 1,000.00 would buy 33 shares. The
  // price is taken from the lot so that the test does not depend on a particular one.
  EXPECT_EQ(p.stockLots[0].shares, Money::units(1000).value() / price.value());
  EXPECT_EQ(p.stockLots[0].month, -11);

  const StatePtr debts = start("tarnel_debts");
  ASSERT_EQ(debts->player().loans.size(), 2u);
  EXPECT_EQ(debts->player().loans[0].startMonth, -11);
  EXPECT_EQ(debts->player().loans[1].startMonth, 1);
  EXPECT_EQ(debts->player().loans[1].principal, Money::units(9000));
  ASSERT_TRUE(debts->player().card.has_value());
  EXPECT_EQ(debts->player().card->limit, Money::units(2500));
}

TEST_F(EngineTest, RefusedCommandsReturnTheSameState) {
  const StatePtr s = start("first_tarnel");
  const Command buy("p1", BuyStock{"arbor", 1});  // stocks are locked in this level
  const CommandResult r = engine.apply(s, buy);
  EXPECT_FALSE(r.accepted());
  // The pointers are compared, not the contents: a refusal must hand back the very same object and
  // not an equal copy.
  EXPECT_EQ(r.state.get(), s.get());
  // Applying and validating must give the same reasons, so a caller can ask beforehand and trust
  // the answer.
  EXPECT_EQ(r.violations, engine.validate(*s, buy));
  EXPECT_EQ(engine.apply(s, Command("p2", EndTurn{})).violations.front().code(), "unknownPlayer");
  EXPECT_TRUE(engine.endTurnBlockers(*s).empty());
}

TEST_F(EngineTest, InlineCommands) {
  StatePtr s = start("sandbox");
  // Ids are handed out in order from nextId. The plan takes the first and the fund lot bought by
  // its first instalment takes the second, so the counter moves by 2.
  std::int64_t next = s->nextId;
  s = must(s, Command("p1", StartSip{"index50", Money::units(100)}));
  ASSERT_EQ(s->player().sips.size(), 1u);
  EXPECT_EQ(s->player().sips[0].id, next);
  EXPECT_EQ(s->player().sips[0].installments, 1);
  EXPECT_EQ(s->player().fundLots.back().id, next + 1);
  EXPECT_EQ(s->nextId, next + 2);

  const Money cash = s->player().cash;
  // The length is taken from those the catalog offers, so the command is not refused for its
  // tenure.
  const std::int64_t tenure = Valuation::rdTenures(engine.catalog()).front();
  s = must(s, Command("p1", OpenRd{Money::units(100), tenure}));
  // The first instalment is paid on opening, so the deposit starts with one payment made.
  EXPECT_EQ(s->player().cash, cash - Money::units(100));
  EXPECT_EQ(s->player().rds.back().paid, 1);
  EXPECT_EQ(s->player().rds.back().deposited, Money::units(100));

  s = must(s, Command("p1", PlaceOrder{"arbor", OrderSide::buy, OrderKind::limit, 1, Money(100)}));
  // The month in which the order is placed counts as the first, hence the -1: with an expiry of 3
  // months, an order from month 1 would last through month 3.
  EXPECT_EQ(s->player().orders.back().expiresMonth,
            s->month + engine.catalog().economy.orders.expiryMonths - 1);
  s = must(s, Command("p1", CancelOrder{s->player().orders.back().id}));
  EXPECT_TRUE(s->player().orders.empty());
}

TEST_F(EngineTest, AFixedSeedGameEndsAtItsMonthLimitTheSameWayEveryTime) {
  const StatePtr a = playOut(start("first_tarnel"));
  // The level fixes its own seed, so passing 5 must make no difference to the game.
  const StatePtr b = playOut(start("first_tarnel", 5));
  EXPECT_NE(a->status, GameStatus::playing);
  EXPECT_LE(a->month, 12);
  const MonthReport* last = a->lastReport();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(canonicalJson(a->toJson()), canonicalJson(b->toJson()));
  // The game may be won or lost before the limit, so these checks apply only when month 12 was
  // reached. There is then one net worth entry for each month, counting the one made at the start.
  if (a->month == 12) {
    EXPECT_EQ(last->notes.back(), "final");
    EXPECT_EQ(a->netWorthHistory.size(), 12u);
  }
}

TEST_F(EngineTest, SavingAndResumingGivesTheSameGame) {
  StatePtr straight = start("tarnel_investor");
  StatePtr resumed = straight;
  std::vector<Command> commands;
  // The counter counts commands, not months, as a shortfall or a decision uses up a pass. After
  // the twelfth command the game is saved and loaded, and from then on both copies receive the
  // same commands.
  for (int m = 0; m < 30 && straight->status == GameStatus::playing; ++m) {
    const Command c = straight->player().cash.isNegative()
                          ? Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})
                      : !straight->decisions.empty()
                          ? Command("p1", ResolveDecision{straight->decisions[0].id,
                                                          straight->decisions[0].options[0].id})
                          : Command("p1", EndTurn{});
    straight = must(straight, c);
    commands.push_back(c);
    if (m == 11) {
      const std::string text = SaveCodec::encode(SaveGame{*straight, commands, std::nullopt});
      SaveGame loaded = SaveCodec::decode(text, engine.catalog());
      // The loaded game is encoded again before its state is moved out below; afterwards it would
      // no longer be complete.
      EXPECT_EQ(SaveCodec::encode(loaded), text);
      resumed = std::make_shared<const GameState>(std::move(loaded.state));
    } else if (m > 11) {
      // The command was chosen from the other copy, so the ids it names must have survived the
      // save unchanged.
      resumed = must(resumed, c);
    }
  }
  EXPECT_EQ(canonicalJson(straight->toJson()), canonicalJson(resumed->toJson()));
}

// Ids drawn from the catalog and from the state, now and then a stray one, and amounts of
// every scale up to half the cash.
class CatalogDraws : public fixtures::CommandDraws {
 public:
  // Keeps references to the generator, catalog and state, so it must not outlive them;
  // randomCommand makes a new one for each command. The tenure and the role are drawn here, even
  // for commands that use neither, so they take two draws from the generator each time.
  CatalogDraws(Rng& r, const Catalog& c, const GameState& s)
      : r_(r),
        c_(c),
        s_(s),
        securities_(c.companyIds()),
        tenure_(kTenures[r.nextInt(8)]),
        role_(static_cast<BoardRole>(r.nextInt(4))) {
    for (const std::string& e : c.etfIds())
      securities_.push_back(e);
  }

  std::string content(Content kind) override {
    switch (kind) {
      case Content::security:
        return pick(securities_);
      case Content::fund:
        return pick(c_.fundIds());
      case Content::loanProduct: {
        std::vector<std::string> products;
        for (const LoanProductDef& l : c_.loanProducts)
          products.push_back(l.id);
        return pick(products);
      }
      case Content::policy:
        return pick(c_.insuranceIds());
      case Content::course:
        return pick(c_.courseIds());
      case Content::business:
        return pick(c_.businessIds());
      case Content::bond:
        return pick(c_.bondIds());
    }
    return "nope";
  }
  // One time in eight, or when there are no ids, it returns a number below 50, which may or may
  // not belong to a record.
  std::int64_t recordId(const std::vector<std::int64_t>& ids) override {
    if (ids.empty() || r_.nextInt(8) == 0) return r_.nextInt(50);
    return ids[static_cast<std::size_t>(r_.nextInt(static_cast<std::int64_t>(ids.size())))];
  }
  std::string expenseId(const std::vector<std::string>& ids) override { return pick(ids); }
  // The decision and the option can go wrong separately, each one time in six, so a pending
  // decision with options is answered validly in 25 of 36 draws.
  ResolveDecision decision(const std::vector<PendingDecision>& pending) override {
    if (pending.empty() || r_.nextInt(6) == 0) return ResolveDecision{"d", "x"};
    const PendingDecision& d = pending.front();
    const std::string option = d.options.empty() || r_.nextInt(6) == 0
                                   ? "nope"
                                   : d.options[static_cast<std::size_t>(r_.nextInt(
                                                   static_cast<std::int64_t>(d.options.size())))]
                                         .id;
    return ResolveDecision{d.id, option};
  }
  // A third of the draws stay between -1 and 3, so that negative, zero and very small counts come
  // up often; the others go up to 399.
  std::int64_t shares() override {
    return r_.nextInt(3) == 0 ? r_.nextInt(5) - 1 : r_.nextInt(400);
  }
  std::int64_t fundUnits() override { return shares() * 1000; }
  Money amount() override {
    switch (r_.nextInt(5)) {
      case 0:
        // Ranges from -2.00 to 7.99, which covers negative and zero amounts.
        return Money(r_.nextInt(1000) - 200);
      case 1:
        return Money::units(r_.nextInt(500));
      case 2:
        return Money::units(r_.nextInt(20000));
      case 3:
        // Follows the player's cash, so it is often affordable, and it is negative when the cash
        // is.
        return Money(s_.player().cash.value() / 2);
      default:
        return Money::units(r_.nextInt(200000));
    }
  }
  Money bondAmount() override { return amount(); }
  // One tenure a command, whatever it is for.
  std::int64_t tenure(CommandKind) override { return tenure_; }
  // Runs from -5 to 114, past both ends of a valid percentage.
  std::int64_t downPaymentPct() override { return r_.nextInt(120) - 5; }
  PrepayMode prepayMode() override {
    return r_.nextInt(2) ? PrepayMode::reduceEmi : PrepayMode::reduceTenure;
  }
  ShortfallMethod shortfallMethod() override { return static_cast<ShortfallMethod>(r_.nextInt(4)); }
  CardAutopayMode autopayMode() override {
    return r_.nextInt(2) ? CardAutopayMode::full : CardAutopayMode::minimum;
  }
  bool financed() override { return r_.nextInt(2) == 0; }
  OrderSide orderSide() override { return r_.nextInt(2) ? OrderSide::buy : OrderSide::sell; }
  OrderKind orderKind() override { return r_.nextInt(2) ? OrderKind::limit : OrderKind::stop; }
  BoardRole role() override { return role_; }

 private:
  // The constructor picks from these with a fixed bound of 8, so the bound must change with the
  // number of entries.
  static constexpr std::int64_t kTenures[] = {0, 3, 6, 12, 24, 36, 60, 240};

  std::string pick(const std::vector<std::string>& ids) {
    if (ids.empty() || r_.nextInt(8) == 0) return "nope";
    return ids[static_cast<std::size_t>(r_.nextInt(static_cast<std::int64_t>(ids.size())))];
  }

  Rng& r_;
  const Catalog& c_;
  const GameState& s_;
  std::vector<std::string> securities_;
  std::int64_t tenure_;
  BoardRole role_;
};

// A custom level is checked as the catalog checks its own levels, when the game starts and
// when its save is read, with the same messages: a level that names content the catalog lacks
// would start a game whose months cannot end.
TEST_F(EngineTest, CustomGameNamingMissingContentIsRefusedAtStartAndOnLoading) {
  const Json good = Json::parse(R"({"id": "custom", "chapter": "free", "order": 1,
      "difficulty": "normal", "start": {"cash": 5000, "salary": 4000},
      "scripted": [{"month": 2, "event": "bonus"}]})");
  // Each edit breaks one reference in the good map, and the message must name the key that holds
  // it. A bad event inside a condition is reported under "ifChoice", although it sits within
  // "scripted".
  const std::vector<std::pair<std::function<void(Json&)>, std::string>> cases = {
      {[](Json& m) { m["difficulty"] = "nightmare"; },
       R"(custom level: record "custom", key "difficulty": names no difficulty "nightmare")"},
      {[](Json& m) { m["scripted"][0]["event"] = "flood"; },
       R"(custom level: record "custom", key "scripted": names no event "flood")"},
      {[](Json& m) {
         m["scripted"][0]["ifChoice"] = {{"event", "flood"}, {"option", "a"}};
       },
       R"(custom level: record "custom", key "ifChoice": names no event "flood")"},
      {[](Json& m) { m["startRegime"] = "boom"; },
       R"(custom level: record "custom", key "startRegime": names no regime "boom")"},
      {[](Json& m) { m["chapter"] = "coast"; },
       R"(custom level: record "custom", key "chapter": names no chapter "coast")"},
  };
  // The good map plays past its scripted month.
  StatePtr played = std::make_shared<const GameState>(engine.newCustomGame(good, 3));
  played = playOut(played, 3);
  EXPECT_GE(played->month, 3);
  const std::string goodSave = SaveCodec::encode(SaveGame{*played, {}, std::nullopt});
  for (const auto& [edit, message] : cases) {
    SCOPED_TRACE(message);
    // Starts again from the good map, so the edits do not add up and one message belongs to one
    // edit.
    Json map = good;
    edit(map);
    EXPECT_EQ(testing_support::errorOf<FormatError>([&] { engine.newCustomGame(map, 3); }),
              message);
    // The same map in a save, as after a change of content.
    Json doc = Json::parse(goodSave);
    // Only the level inside a save that is otherwise good is replaced, so the error can come from
    // nothing else.
    doc["state"]["customLevel"] = map;
    const std::string text = canonicalJson(doc);
    EXPECT_EQ(
        testing_support::errorOf<FormatError>([&] { SaveCodec::decode(text, engine.catalog()); }),
        message);
  }
}

// The kind is drawn evenly from the command kinds, without regard to whether the state allows it,
// so many of the results are meant to be refused.
Command randomCommand(Rng& r, const Catalog& c, const GameState& s) {
  CatalogDraws draws(r, c, s);
  const auto kind = static_cast<CommandKind>(r.nextInt(kCommandKindCount));
  return Command("p1", fixtures::drawCommand(kind, s, draws));
}

TEST_F(EngineTest, RandomCommandsNeverBreakTheEngine) {
  const char* levels[] = {"sandbox", "first_tarnel", "tarnel_investor", "tarnel_debts"};
  // One generator with a fixed seed serves all the games, so a failure repeats, but a change in
  // the number of draws alters every game after it.
  Rng r = Rng::seeded(20261214);
  int accepted = 0;
  for (int game = 0; game < 240; ++game) {
    StatePtr s = start(levels[game % 4], game);
    for (int step = 0; step < 60 && s->status == GameStatus::playing; ++step) {
      // Lean towards ending months so that games move through the year.
      const Command c =
          r.nextInt(4) == 0 ? Command("p1", EndTurn{}) : randomCommand(r, engine.catalog(), *s);
      CommandResult result;
      ASSERT_NO_THROW(result = engine.apply(s, c))
          << "game " << game << " step " << step << ": " << c.toString();
      if (result.accepted()) ++accepted;
      s = result.state;
      // Negative cash is covered only about half the time, so commands are also tried while a
      // shortfall is open.
      if (s->player().cash.isNegative() && r.nextInt(2) == 0) {
        s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
      }
    }
    const std::string text = SaveCodec::encode(SaveGame{*s, {}, std::nullopt});
    SaveGame back;
    ASSERT_NO_THROW(back = SaveCodec::decode(text, engine.catalog())) << "game " << game;
    ASSERT_EQ(SaveCodec::encode(back), text) << "game " << game;
    // The loaded state must be usable as well as equal: checking a command on it may refuse but
    // must not throw, even when the game has ended.
    ASSERT_NO_THROW(engine.validate(back.state, Command("p1", EndTurn{})));
  }
  // Guards against a run in which nearly everything is refused and little is tested. There are at
  // most 240 × 60 = 14,400 commands in the count, so about one in seven has to be accepted.
  EXPECT_GT(accepted, 2000);
}

}  // namespace
}  // namespace morvane
