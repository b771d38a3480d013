/*
 * Assembles a long-played game by hand, filling the world, one player and the reports field by
 * field with values that are partly fixed and partly drawn from one seeded random stream. The
 * world takes its draws first, then the player's holdings, then the listings, so adding, removing
 * or moving a draw changes the values that come after it. Ids come from the state's own counter,
 * which is why the state exists before the holdings do, although the player joins it only once
 * filled. The save wraps that state with a synthetic command list, while the deep copy works on a
 * state from the caller.
 */
#include "late_game.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../game_core/tests/content/fixture_catalog.h"
#include "rng.h"

namespace morvane::bench {
namespace {

// Several literals below are written to fit 200, such as the deposits' 170 + i and 30 - i, so a
// new value here means adjusting them too.
constexpr std::int64_t kMonth = 200;
constexpr std::int64_t kSeed = 20240601;

// Uses up one draw and returns a reference into the list, which must therefore be non-empty and
// outlive the result.
template <typename T>
const T& pick(Rng& rng, const std::vector<T>& list) {
  return list[static_cast<std::size_t>(rng.nextInt(static_cast<std::int64_t>(list.size())))];
}

WorldState lateWorld(const Catalog& catalog, Rng& rng) {
  const std::string regime = catalog.economy.regimes.front().id;
  std::map<std::string, StockState, std::less<>> stocks;
  const auto addStock = [&](const std::string& id, Money start) {
    StockState s{start, 2.5, {}};
    // Each entry strays from the start price by -1000 to 999, independently of the entry before
    // it.
    for (int m = 0; m < 60; ++m)
      s.history.push_back(Money(start.value() + rng.nextInt(2000) - 1000));
    // The newest history entry doubles as the current price, so the two agree; funds, index and
    // gold follow the same rule.
    s.price = s.history.back();
    stocks.emplace(id, std::move(s));
  };
  for (const CompanyDef& c : catalog.companies)
    addStock(c.id, c.startPrice);
  for (const EtfDef& e : catalog.etfs)
    addStock(e.id, e.startPrice);
  std::map<std::string, FundState, std::less<>> funds;
  for (const FundDef& f : catalog.funds) {
    FundState s{f.startNav, {}};
    for (int m = 0; m < 60; ++m)
      s.history.push_back(f.startNav * rng.uniform(0.8, 1.6));
    s.nav = s.history.back();
    funds.emplace(f.id, std::move(s));
  }
  WorldState w(regime, regime, 6.25, 4.5, std::move(stocks), std::move(funds));
  w.regimeAge = 14;
  w.cpi = 2.0712;
  w.cpiAtYearStart = 2.01;
  for (int m = 0; m < 60; ++m) {
    w.indexHistory.push_back(1000.0 * rng.uniform(1.5, 2.5));
    w.goldHistory.push_back(1800.0 * rng.uniform(1.2, 1.9));
  }
  w.indexLevel = w.indexHistory.back();
  w.goldPrice = w.goldHistory.back();
  w.lastIndexReturn = 0.0123;
  w.housingIndex = 1.6;
  w.creditStress = 1.2;
  // A bare company id targets one company, while the "sector:" prefix marks a sector id.
  w.shocks = {PendingShock{catalog.companyIds().front(), -0.04},
              PendingShock{"sector:" + catalog.sectorIds().front(), 0.02}};
  return w;
}

}  // namespace

std::shared_ptr<const Catalog> benchCatalog() {
  return fixtures::fixtureCatalog();
}

GameState lateGameState(const Catalog& catalog) {
  Rng rng = Rng::stream(kSeed, "lateGame", kMonth);
  PlayerState p(LocalizedText("Maya"), LocalizedText("Senior analyst"), Money(85432100),
                Money(1250000), 3.5, 781, 72);
  GameState s(kSeed, catalog.levels.ids().front(), lateWorld(catalog, rng), {}, {});
  s.unlocks = LevelDef::defaultUnlocks();
  s.month = kMonth;

  // Companies come before ETFs, so securities[0], which the news items use, is the first company.
  const std::vector<std::string> securities = [&] {
    std::vector<std::string> ids = catalog.companyIds();
    ids.insert(ids.end(), catalog.etfIds().begin(), catalog.etfIds().end());
    return ids;
  }();
  const std::vector<std::string>& fundIds = catalog.fundIds();

  for (int i = 0; i < 8; ++i) {
    p.expenses.push_back(Expense{"exp" + std::to_string(i), LocalizedText("Expense"),
                                 Money(10000 + i * 1000), std::nullopt, true, "living"});
  }
  for (int i = 0; i < 3000; ++i) {
    // Braces evaluate their items left to right, so the id and the draws are taken in a fixed
    // order whatever the compiler; plain call arguments would not promise that.
    p.stockLots.push_back(StockLot{s.takeId(), pick(rng, securities), 1 + rng.nextInt(50),
                                   Money(5000 + rng.nextInt(20000)), 1 + rng.nextInt(kMonth)});
  }
  for (int i = 0; i < 1500; ++i) {
    p.fundLots.push_back(FundLot{s.takeId(), pick(rng, fundIds), 10000 + rng.nextInt(900000),
                                 Money(10000 + rng.nextInt(100000)), 1 + rng.nextInt(kMonth)});
  }
  for (int i = 0; i < 10; ++i) {
    p.sips.push_back(Sip{s.takeId(), pick(rng, fundIds), Money(25000), 20 + i, 150, 2});
  }
  for (int i = 0; i < 20; ++i) {
    // 170 + i and 30 - i add up to kMonth in each pass: 170 and 30 at first, 189 and 11 at the
    // end.
    p.fds.push_back(FixedDeposit{s.takeId(), Money(500000 + i * 10000), Rate(72500), 36, 170 + i,
                                 Money(12000), Money(350), 30 - i});
  }
  for (int i = 0; i < 10; ++i) {
    p.rds.push_back(RecurringDeposit{s.takeId(), Money(10000), Rate(65000), 24, 180 + i,
                                     Money(100000), Money(2100), 10, 0});
  }
  for (int i = 0; i < 5; ++i) {
    p.loans.push_back(Loan{s.takeId(), catalog.loanProducts.ids().front(),
                           catalog.loanProducts.values().front().name,
                           catalog.loanProducts.ids().front(), Money(5000000), Money(3200000),
                           Rate(95000), Money(64000), 80, 120 + i, Money(900000)});
  }
  p.card = CreditCard{Money(500000), Rate(360000),      -11,         Money(42000),
                      Money(0),      CardAutopay::full, Money(12345)};
  for (const std::string& id : catalog.insuranceIds())
    p.policies.push_back(InsurancePolicy{s.takeId(), id, Money(4500), 12});
  p.course = CourseEnrollment{catalog.courseIds().front(), 3};
  for (int i = 0; i < 10; ++i) {
    const std::string& type = pick(rng, catalog.propertyTypeIds());
    const Money price = catalog.propertyTypes.at(type).price;
    // Multiplying before dividing keeps the half in whole-number arithmetic: 101 gives 303 / 2 =
    // 151. The i % 3 flag is false for 0, 3, 6 and 9.
    p.properties.push_back(Property{s.takeId(), type, price, Money(price.value() * 3 / 2),
                                    Money(90000), 20 + i * 10, i % 3 != 0, std::nullopt});
  }
  for (const std::string& id : catalog.businessIds()) {
    p.businesses.push_back(OwnedBusiness{s.takeId(), id, Money(3000000), Money(120000),
                                         Money(95000), Money(3300000), 90});
  }
  for (int i = 0; i < 30; ++i) {
    p.bonds.push_back(BondHolding{s.takeId(), pick(rng, catalog.bondIds()), Money(1000000),
                                  Rate(75000), 0.5, 0.25, 6, 100 + i, 160 + i});
  }
  for (int i = 0; i < 20; ++i) {
    p.orders.push_back(TradeOrder{s.takeId(), pick(rng, securities),
                                  i % 2 ? OrderSide::sell : OrderSide::buy, OrderKind::limit, 10,
                                  Money(9500), kMonth - 2, kMonth + 3});
  }
  p.boardSeats = {BoardSeat{catalog.companyIds().front(), BoardRole::director, 150}};
  p.choices = {{"side_gig", "accept"}};
  p.pension = Money(0);
  p.stats.salaryEarned = Money(190000000);
  // Taken before the entries below are posted, which total -40,780, so it holds the cash from
  // before them.
  p.journalStartCash = p.cash;
  for (int i = 0; i < 40; ++i) {
    p.post(Money(-(1000 + i)), i % 2 ? "expense" : "fee", LocalizedText("Entry"),
           "ref:" + std::to_string(i));
  }
  // The player is moved from here, so anything added to p has to come earlier.
  s.players.push_back(std::move(p));

  for (int i = 0; i < 6; ++i) {
    const std::string& type = pick(rng, catalog.propertyTypeIds());
    Listing l{s.takeId(), type,       catalog.propertyTypes.at(type).price, Money(80000),
              kMonth - i, i % 2 == 1, i % 2 == 1 ? kMonth + 2 : 0,          {}};
    // Listing 1 is one of the odd ones, which carry the flag and month 202; its bid is 10,000
    // above the listed price.
    if (i == 1) l.bids["p1"] = Money(l.price.value() + 10000);
    s.world.listings.push_back(std::move(l));
  }
  s.decisions.push_back(PendingDecision{
      "d" + std::to_string(s.takeId()),
      "side_gig",
      Money(30000),
      {DecisionOption{"accept", LocalizedText("Yes"), std::nullopt},
       DecisionOption{"decline", LocalizedText("No"), LocalizedText("Rest matters")}}});
  for (int i = 0; i < 8; ++i)
    s.news.push_back(NewsItem{"company", "tpl" + std::to_string(i), securities[0], 1});

  // Runs from month -39 to 200 to reach 240 reports, more than the months played.
  for (std::int64_t m = kMonth - 239; m <= kMonth; ++m) {
    MonthReport r{m, {}, Money(80000000), Money(81000000), Money(150000000 + m), {}, {}};
    for (int i = 0; i < 15; ++i) {
      r.lines.push_back(ReportLine{"expense", Money(-(1000 + i)), LocalizedText("Line")});
    }
    r.notes.push_back("fdMatured:" + std::to_string(m));
    s.addReport(std::move(r));
    // Months below 1 are skipped, leaving one net-worth entry for each of the 200 months.
    if (m >= 1) s.netWorthHistory.push_back(Money(150000000 + m));
  }
  return s;
}

SaveGame lateGameSave(const Catalog& catalog) {
  // The time stamp is fixed rather than read from the clock, so it doesn't vary the save between
  // runs.
  SaveGame save{lateGameState(catalog), {}, "2031-04-05T10:11:12.000Z"};
  for (int i = 0; i < 2400; ++i) {
    // Every twelfth command ends a turn: 2,400 / 12 = 200, matching kMonth. As 0 is among those,
    // the share count i in the purchases is at least 1.
    if (i % 12 == 0) {
      save.commands.emplace_back("p1", EndTurn{});
    } else {
      save.commands.emplace_back("p1", BuyStock{catalog.companyIds().front(), i});
    }
  }
  return save;
}

// The clone still shares its long lists with the original. Each edit() is called only for its side
// effect of giving the copy its own list, so the unused results are intended. Another list that
// becomes shared needs its own edit() here, or the baseline leaves out the cost of copying it.
GameState deepCopy(const GameState& state) {
  GameState copy = state.clone();
  copy.reports.edit();
  copy.netWorthHistory.edit();
  copy.world.stocks.edit();
  copy.world.funds.edit();
  copy.world.indexHistory.edit();
  copy.world.goldHistory.edit();
  for (PlayerState& p : copy.players) {
    p.stockLots.edit();
    p.fundLots.edit();
  }
  return copy;
}

}  // namespace morvane::bench
