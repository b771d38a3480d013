#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/fixture_catalog.h"
#include "errors.h"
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
  StatePtr must(const StatePtr& s, const Command& c) {
    CommandResult r = engine.apply(s, c);
    EXPECT_TRUE(r.accepted()) << c.toString() << " refused: "
                              << (r.violations.empty() ? "" : r.violations[0].toString());
    return r.state;
  }
  // Ends months, covering any shortfall by default and taking the first option of every
  // decision, until the game is over or the month limit is passed.
  StatePtr playOut(StatePtr s, int maxMonths = 400) {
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
  EXPECT_EQ(p.fundLots[0].month, -11);
  EXPECT_GT(p.fundLots[0].units, 0);
  ASSERT_EQ(p.stockLots.size(), 1u);
  const Money price = p.stockLots[0].costPerShare;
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
  EXPECT_EQ(r.state.get(), s.get());
  EXPECT_EQ(r.violations, engine.validate(*s, buy));
  EXPECT_EQ(engine.apply(s, Command("p2", EndTurn{})).violations.front().code(), "unknownPlayer");
  EXPECT_TRUE(engine.endTurnBlockers(*s).empty());
}

TEST_F(EngineTest, InlineCommands) {
  StatePtr s = start("sandbox");
  std::int64_t next = s->nextId;
  s = must(s, Command("p1", StartSip{"index50", Money::units(100)}));
  ASSERT_EQ(s->player().sips.size(), 1u);
  EXPECT_EQ(s->player().sips[0].id, next);
  EXPECT_EQ(s->player().sips[0].installments, 1);
  EXPECT_EQ(s->player().fundLots.back().id, next + 1);
  EXPECT_EQ(s->nextId, next + 2);

  const Money cash = s->player().cash;
  const std::int64_t tenure = Valuation::rdTenures(engine.catalog()).front();
  s = must(s, Command("p1", OpenRd{Money::units(100), tenure}));
  EXPECT_EQ(s->player().cash, cash - Money::units(100));
  EXPECT_EQ(s->player().rds.back().paid, 1);
  EXPECT_EQ(s->player().rds.back().deposited, Money::units(100));

  s = must(s, Command("p1", PlaceOrder{"arbor", OrderSide::buy, OrderKind::limit, 1, Money(100)}));
  EXPECT_EQ(s->player().orders.back().expiresMonth,
            s->month + engine.catalog().economy.orders.expiryMonths - 1);
  s = must(s, Command("p1", CancelOrder{s->player().orders.back().id}));
  EXPECT_TRUE(s->player().orders.empty());
}

TEST_F(EngineTest, AFixedSeedGameEndsAtItsMonthLimitTheSameWayEveryTime) {
  const StatePtr a = playOut(start("first_tarnel"));
  const StatePtr b = playOut(start("first_tarnel", 5));
  EXPECT_NE(a->status, GameStatus::playing);
  EXPECT_LE(a->month, 12);
  const MonthReport* last = a->lastReport();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(canonicalJson(a->toJson()), canonicalJson(b->toJson()));
  if (a->month == 12) {
    EXPECT_EQ(last->notes.back(), "final");
    EXPECT_EQ(a->netWorthHistory.size(), 12u);
  }
}

TEST_F(EngineTest, SavingAndResumingGivesTheSameGame) {
  StatePtr straight = start("tarnel_investor");
  StatePtr resumed = straight;
  std::vector<Command> commands;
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
      EXPECT_EQ(SaveCodec::encode(loaded), text);
      resumed = std::make_shared<const GameState>(std::move(loaded.state));
    } else if (m > 11) {
      resumed = must(resumed, c);
    }
  }
  EXPECT_EQ(canonicalJson(straight->toJson()), canonicalJson(resumed->toJson()));
}

// Commands of every kind with ids drawn from the catalog, from the state and at random.
Command randomCommand(Rng& r, const Catalog& c, const GameState& s) {
  const PlayerState& p = s.player();
  auto pickId = [&](const std::vector<std::string>& ids) -> std::string {
    if (ids.empty() || r.nextInt(8) == 0) return "nope";
    return ids[static_cast<std::size_t>(r.nextInt(static_cast<std::int64_t>(ids.size())))];
  };
  auto recordId = [&](auto const& list) -> std::int64_t {
    if (list.empty() || r.nextInt(8) == 0) return r.nextInt(50);
    return list[static_cast<std::size_t>(r.nextInt(static_cast<std::int64_t>(list.size())))].id;
  };
  auto amount = [&] {
    switch (r.nextInt(5)) {
      case 0:
        return Money(r.nextInt(1000) - 200);
      case 1:
        return Money::units(r.nextInt(500));
      case 2:
        return Money::units(r.nextInt(20000));
      case 3:
        return Money(p.cash.value() / 2);
      default:
        return Money::units(r.nextInt(200000));
    }
  };
  auto count = [&] { return r.nextInt(3) == 0 ? r.nextInt(5) - 1 : r.nextInt(400); };
  std::vector<std::string> securities = c.companyIds();
  for (const std::string& e : c.etfIds())
    securities.push_back(e);
  const std::vector<std::string> funds = c.fundIds();
  const std::int64_t tenures[] = {0, 3, 6, 12, 24, 36, 60, 240};
  const std::int64_t tenure = tenures[r.nextInt(8)];
  const BoardRole role = static_cast<BoardRole>(r.nextInt(4));
  switch (r.nextInt(36)) {
    case 0:
      return Command("p1", EndTurn{});
    case 1:
      return Command("p1", BuyStock{pickId(securities), count()});
    case 2:
      return Command("p1", SellStock{pickId(securities), count()});
    case 3:
      return Command("p1", BuyFund{pickId(funds), amount()});
    case 4:
      return Command("p1", RedeemFund{pickId(funds), count() * 1000});
    case 5:
      return Command("p1", StartSip{pickId(funds), amount()});
    case 6:
      return Command("p1", StopSip{recordId(p.sips)});
    case 7:
      return Command("p1", OpenFd{amount(), tenure});
    case 8:
      return Command("p1", BreakFd{recordId(p.fds)});
    case 9:
      return Command("p1", OpenRd{amount(), tenure});
    case 10:
      return Command("p1", CloseRd{recordId(p.rds)});
    case 11: {
      std::vector<std::string> products;
      for (const LoanProductDef& l : c.loanProducts)
        products.push_back(l.id);
      return Command("p1", TakeLoan{pickId(products), amount(), tenure});
    }
    case 12:
      return Command("p1",
                     PrepayLoan{recordId(p.loans), amount(),
                                r.nextInt(2) ? PrepayMode::reduceEmi : PrepayMode::reduceTenure});
    case 13:
      return Command("p1", PayOverdue{amount()});
    case 14:
      return Command("p1", CoverShortfall{static_cast<ShortfallMethod>(r.nextInt(4))});
    case 15: {
      if (s.decisions.empty() || r.nextInt(6) == 0) return Command("p1", ResolveDecision{"d", "x"});
      const PendingDecision& d = s.decisions.front();
      const std::string option = d.options.empty() || r.nextInt(6) == 0
                                     ? "nope"
                                     : d.options[static_cast<std::size_t>(r.nextInt(
                                                     static_cast<std::int64_t>(d.options.size())))]
                                           .id;
      return Command("p1", ResolveDecision{d.id, option});
    }
    case 16:
      return Command("p1", OpenCard{});
    case 17:
      return Command("p1", CloseCard{});
    case 18:
      return Command(
          "p1", SetCardAutopay{r.nextInt(2) ? CardAutopayMode::full : CardAutopayMode::minimum});
    case 19:
      return Command("p1", PayCard{amount()});
    case 20:
      return Command("p1", CashAdvance{amount()});
    case 21:
      return Command("p1", BuyInsurance{pickId(c.insuranceIds())});
    case 22:
      return Command("p1", CancelInsurance{pickId(c.insuranceIds())});
    case 23: {
      std::vector<std::string> expenses;
      for (const Expense& e : p.expenses)
        expenses.push_back(e.id);
      return Command("p1", SetExpense{pickId(expenses), amount()});
    }
    case 24:
      return Command("p1", EnrollCourse{pickId(c.courseIds()), r.nextInt(2) == 0, tenure});
    case 25:
      return Command("p1", BuyProperty{recordId(s.world.listings), r.nextInt(120) - 5, tenure});
    case 26:
      return Command("p1", SellProperty{recordId(p.properties)});
    case 27:
      return Command("p1", PlaceBid{recordId(s.world.listings), amount()});
    case 28:
      return Command("p1", BuyBusiness{pickId(c.businessIds())});
    case 29:
      return Command("p1", SellBusiness{recordId(p.businesses)});
    case 30:
      return Command("p1", BuyBond{pickId(c.bondIds()), amount()});
    case 31:
      return Command("p1", SellBond{recordId(p.bonds)});
    case 32:
      return Command(
          "p1", PlaceOrder{pickId(securities), r.nextInt(2) ? OrderSide::buy : OrderSide::sell,
                           r.nextInt(2) ? OrderKind::limit : OrderKind::stop, count(), amount()});
    case 33:
      return Command("p1", CancelOrder{recordId(p.orders)});
    case 34:
      return Command("p1", JoinBoard{pickId(securities), role});
    default:
      return Command("p1", LeaveBoard{pickId(securities), role});
  }
}

TEST_F(EngineTest, RandomCommandsNeverBreakTheEngine) {
  const char* levels[] = {"sandbox", "first_tarnel", "tarnel_investor", "tarnel_debts"};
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
      if (s->player().cash.isNegative() && r.nextInt(2) == 0) {
        s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
      }
    }
    const std::string text = SaveCodec::encode(SaveGame{*s, {}, std::nullopt});
    SaveGame back;
    ASSERT_NO_THROW(back = SaveCodec::decode(text, engine.catalog())) << "game " << game;
    ASSERT_EQ(SaveCodec::encode(back), text) << "game " << game;
    ASSERT_NO_THROW(engine.validate(back.state, Command("p1", EndTurn{})));
  }
  EXPECT_GT(accepted, 2000);
}

}  // namespace
}  // namespace morvane
