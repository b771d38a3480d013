/*
 * Checks the monthly market engine by recomputing its results independently and comparing them,
 * often exactly. Tests start from a private copy of the fixture catalog, adjust it, call reindex,
 * build a game with newGame and then run publishNews, step or one of the smaller helpers. The
 * quiet catalog zeroes random and drift terms so that a price move can be traced to a single
 * cause. Other helpers replay the same seeded generator streams, which means the order and number
 * of draws is part of what is tested. Within a month publishNews comes first, because it leaves
 * the next regime and the pending shocks that step consumes.
 */
#include "market/market.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/fixture_catalog.h"
#include "det_math.h"
#include "errors.h"
#include "rng.h"

namespace morvane {
namespace {

// Shared by newGame's default and the direct gaussians calls, so that the expected draws come from
// the same streams as the engine's.
constexpr std::int64_t kSeed = 20240611;

// Returns the catalog by value, so a test can change its copy without affecting the content other
// tests see.
Catalog fixture() {
  return *fixtures::fixtureCatalog();
}

// Sets only the seed and the opening world. A regime id the catalog does not have makes
// initialWorld throw StateError.
GameState newGame(const Catalog& c, std::int64_t seed = kSeed,
                  std::string_view regime = "expansion") {
  GameState s;
  s.seed = seed;
  s.world = MarketEngine::initialWorld(c, regime);
  return s;
}

// Works on a copy of the entry and puts it back under the same id. Tests that change definitions
// this way call reindex on the catalog before playing with it.
template <typename T, typename Fn>
void edit(IdMap<T>& map, std::string_view id, Fn fn) {
  T value = map.at(id);
  fn(value);
  map.put(std::string(id), value);
}

template <typename T, typename Fn>
void editAll(IdMap<T>& map, Fn fn) {
  // The id list is copied first because edit writes to the same map while the loop runs.
  for (const std::string& id : std::vector<std::string>(map.ids()))
    edit(map, id, fn);
}

// Content whose markets stand still until a test turns a term back on: every move then
// comes from the terms the test chose.
Catalog quietCatalog() {
  // Policy rates, inflation and the debt funds' yields are left alone, so cash-like funds, the cpi
  // and gold still move. At 4% inflation, quiet gold grows by a factor of exp(4/1200) a month.
  Catalog c = fixture();
  for (RegimeDef& r : c.economy.regimes) {
    r.marketDriftMonthlyPct = 0;
    r.marketVolMonthlyPct = 0;
    r.earningsGrowthAdjPct = 0;
  }
  c.economy.epsNoiseMonthlyPct = 0;
  c.economy.valuationReversion = 0;
  editAll(c.sectors, [](SectorDef& s) { s.volMonthlyPct = 0; });
  editAll(c.companies, [](CompanyDef& co) {
    // A beta of 0 cuts companies off from the market draw, so a test that turns market volatility
    // on must also set a beta to see it in a price.
    co.beta = 0;
    co.volMonthlyPct = 0;
    co.epsGrowthPct = 0;
    co.dividendYieldPct = 0;
  });
  editAll(c.funds, [](FundDef& f) {
    f.expenseRatioPct = 0;
    f.noiseMonthlyPct = 0;
  });
  editAll(c.etfs, [](EtfDef& e) { e.expenseRatioPct = 0; });
  c.gold.volMonthlyPct = 0;
  c.gold.realDriftMonthlyPct = 0;
  c.gold.reversion = 0;
  c.gold.regimeDriftAdjPct.clear();
  c.reindex();
  return c;
}

// Replays the first count normal values of one stream for one month. The position in the result is
// the draw number, so a caller needs to know how many draws the engine made before the one it
// wants.
std::vector<double> gaussians(std::int64_t seed, std::string_view label, std::int64_t month,
                              int count) {
  Rng rng = Rng::stream(seed, label, month);
  std::vector<double> out;
  for (int i = 0; i < count; ++i)
    out.push_back(rng.nextGaussian());
  return out;
}

// Repeats the engine's price rule: multiply by e to the log return, round to a whole unit, then
// hold at 10 or more. A price of 10000 with 0.1 gives 11051.7, stored as 11052; 12 with -0.5 gives
// 7.28, which becomes 10.
Money moved(Money price, double logReturn) {
  const std::int64_t p =
      DetMath::roundToInt(static_cast<double>(price.value()) * DetMath::exp(logReturn));
  return Money(std::max<std::int64_t>(p, 10));
}

// Kept separate from the engine's round4, so that the expected fund and gold values do not depend
// on the function under test.
double rounded4(double x) {
  return std::round(x * 10000) / 10000;
}

TEST(MarketEngine, InitialWorldStartsEverySecurityAtItsContentValues) {
  const Catalog c = fixture();
  const WorldState w = MarketEngine::initialWorld(c, "recession");
  EXPECT_EQ(w.regimeId, "recession");
  EXPECT_EQ(w.nextRegimeId, "recession");
  EXPECT_EQ(w.regimeAge, 0);
  EXPECT_EQ(w.policyRatePct, 4.0);
  EXPECT_EQ(w.inflationPct, 2.5);
  EXPECT_EQ(w.cpi, 1.0);
  EXPECT_EQ(w.creditStress, 2.0);
  EXPECT_EQ(w.indexLevel, 1000.0);
  EXPECT_EQ(w.indexHistory, std::vector<double>{1000.0});
  EXPECT_EQ(w.goldPrice, 1800.0);
  EXPECT_EQ(w.goldHistory, std::vector<double>{1800.0});
  EXPECT_TRUE(w.shocks.empty());

  // Three companies and two ETFs share this table. The ETFs carry earnings of 0.
  ASSERT_EQ(w.stocks.size(), 5u);
  const StockState& arbor = w.stocks.at("arbor");
  EXPECT_EQ(arbor.price, Money(24550));
  // Earnings are in whole currency units while Money counts hundredths: 24550 becomes 245.5,
  // divided by the company's starting price-earnings ratio of 28.
  EXPECT_DOUBLE_EQ(arbor.eps, 245.5 / 28);
  EXPECT_EQ(arbor.history, std::vector<Money>{Money(24550)});
  EXPECT_DOUBLE_EQ(w.stocks.at("Cobalt").eps, 12.25 / 40);
  EXPECT_EQ(w.stocks.at("goldtrack"), (StockState{Money(1800), 0.0, {Money(1800)}}));
  EXPECT_EQ(w.stocks.at("t50etf"), (StockState{Money(15025), 0.0, {Money(15025)}}));

  ASSERT_EQ(w.funds.size(), 4u);
  EXPECT_EQ(w.funds.at("balance"), (FundState{18.4, {18.4}}));
  EXPECT_EQ(w.funds.at("steadybond"), (FundState{25.0, {25.0}}));

  EXPECT_EQ(MarketEngine::initialWorld(c, "expansion").creditStress, 1.0);
  EXPECT_THROW(MarketEngine::initialWorld(c, "boom"), StateError);
}

// Gold counts as missing when its price is zero or negative. The replacement is the content price
// scaled by the cpi: 1800 × 1.0123456 = 1822.22208, rounded to 1822.2221.
TEST(MarketEngine, EnsureMarketsRepairsOnlyWhatIsMissing) {
  const Catalog c = fixture();
  for (const double unpriced : {0.0, -5.0}) {
    WorldState w = MarketEngine::initialWorld(c, "expansion");
    w.stocks.edit().erase("t50etf");
    w.stocks["goldtrack"].price = Money(2222);
    w.goldPrice = unpriced;
    // A leftover history must not survive the repricing; it is replaced by the single new price.
    w.goldHistory = {1.0, 2.0};
    w.cpi = 1.0123456;
    MarketEngine::ensureMarkets(c, w);
    EXPECT_DOUBLE_EQ(w.goldPrice, 1822.2221);
    EXPECT_EQ(w.goldHistory, std::vector<double>{w.goldPrice});
    EXPECT_EQ(w.stocks.at("t50etf"), (StockState{Money(15025), 0.0, {Money(15025)}}));
    EXPECT_EQ(w.stocks.at("goldtrack").price, Money(2222));

    // A second call on a complete world has to change nothing. The cpi is moved to 3 in between to
    // show that gold which already has a price is not repriced, and is put back before the
    // comparison.
    const WorldState complete = w;
    w.cpi = 3;
    MarketEngine::ensureMarkets(c, w);
    w.cpi = complete.cpi;
    EXPECT_EQ(w, complete);
  }
}

// Every draw of the month is tied to one security: the market first, then each sector, two
// per company (earnings, then price) and one per fund, each in sorted id order, the normal
// values of one generator taken in pairs. Gold draws from its own stream.
TEST(MarketEngine, StepDrawsMarketSectorsCompaniesAndFundsInFixedOrder) {
  // Earnings noise on and off: a term of 0 still takes its draw.
  for (const double epsNoisePct : {1.5, 0.0}) {
    Catalog c = quietCatalog();
    for (RegimeDef& r : c.economy.regimes)
      r.marketVolMonthlyPct = 4.0;
    c.economy.epsNoiseMonthlyPct = epsNoisePct;
    edit(c.sectors, "tech", [](SectorDef& s) { s.volMonthlyPct = 3.0; });
    edit(c.companies, "Cobalt", [](CompanyDef& co) { co.volMonthlyPct = 10.0; });
    edit(c.companies, "arbor", [](CompanyDef& co) { co.volMonthlyPct = 6.0; });
    // The only company here with a beta, so it alone shows the market draw in its price and
    // earnings. The two tech companies show the sector draw instead.
    edit(c.companies, "brightbank", [](CompanyDef& co) {
      co.volMonthlyPct = 4.0;
      co.beta = 0.9;
    });
    edit(c.funds, "balance", [](FundDef& f) { f.noiseMonthlyPct = 0.8; });
    edit(c.funds, "index50", [](FundDef& f) { f.noiseMonthlyPct = 0.3; });
    edit(c.funds, "steadybond", [](FundDef& f) { f.noiseMonthlyPct = 0.2; });
    c.gold.volMonthlyPct = 3.5;
    // Needed after the edits above and before the game is built from this catalog.
    c.reindex();
    const double n = epsNoisePct / 100;

    for (const std::int64_t month : {1, 7, 30}) {
      SCOPED_TRACE(testing::Message() << "noise " << epsNoisePct << ", month " << month);
      GameState s = newGame(c);
      // A copy taken before the step, since step changes the world in place and the earnings
      // checks need the old values.
      const WorldState before = s.world;
      MarketEngine::step(c, s, month);
      const WorldState& w = s.world;

      // Draw 1 (banks) moves nothing: its sector is quiet.
      const std::vector<double> g = gaussians(kSeed, "market", month, 13);
      // The 13 draws are 1 market, 2 sectors, 2 for each of 3 companies and 4 funds. Ids sort by
      // byte value, so Cobalt, with its capital letter, comes before arbor and takes draws 3 and
      // 4.
      const double market = 0.04 * g[0];
      const double tech = 0.03 * g[2];

      EXPECT_DOUBLE_EQ(w.stocks.at("Cobalt").eps,
                       before.stocks.at("Cobalt").eps * DetMath::exp(n * g[3]));
      EXPECT_DOUBLE_EQ(w.stocks.at("arbor").eps,
                       before.stocks.at("arbor").eps * DetMath::exp(n * g[5]));
      // Earnings take 0.6 of the market move scaled by beta, plus their own noise. The sector move
      // does not enter earnings, which is why the tech companies above have only the noise term.
      EXPECT_DOUBLE_EQ(
          w.stocks.at("brightbank").eps,
          before.stocks.at("brightbank").eps * DetMath::exp(0.9 * 0.6 * market + n * g[7]));

      // With valuationReversion at 0 the new earnings have no say in the price, so the same
      // formula holds with earnings noise on or off.
      const Money cobalt = moved(Money(1225), tech + 0.10 * g[4]);
      const Money arbor = moved(Money(24550), tech + 0.06 * g[6]);
      const Money bright = moved(Money(8000), 0.9 * market + 0.04 * g[8]);
      EXPECT_EQ(w.stocks.at("Cobalt").price, cobalt);
      EXPECT_EQ(w.stocks.at("arbor").price, arbor);
      EXPECT_EQ(w.stocks.at("brightbank").price, bright);
      EXPECT_EQ(w.stocks.at("arbor").history, (std::vector<Money>{Money(24550), arbor}));

      // The index is 1000 times the plain average of price over start price, so a cheap share
      // counts as much as a dear one. It uses the prices already rounded to whole units.
      const double level =
          (static_cast<double>(cobalt.value()) / 1225 + static_cast<double>(arbor.value()) / 24550 +
           static_cast<double>(bright.value()) / 8000) *
          1000 / 3;
      const double r = level / 1000 - 1;
      EXPECT_DOUBLE_EQ(w.indexLevel, level);
      EXPECT_DOUBLE_EQ(w.lastIndexReturn, r);
      ASSERT_EQ(w.indexHistory.size(), 2u);
      // Only the history entry is rounded to two decimals; indexLevel keeps full precision, so
      // next month's return is not taken from a rounded level.
      EXPECT_DOUBLE_EQ(w.indexHistory[1], std::round(level * 100) / 100);

      // Rates stay at the regime's targets; parkcash has no noise but takes draw 11.
      const double balanceDebt = (0.5 + 6.0) / 100 / 12;
      // The fund blends 0.6 of this month's index return with 0.4 of a debt accrual, then adds its
      // noise. Funds therefore have to be stepped after the companies and the index.
      EXPECT_DOUBLE_EQ(w.funds.at("balance").nav,
                       rounded4(18.4 * (0.6 * r + (1 - 0.6) * balanceDebt + 0.008 * g[9] + 1)));
      EXPECT_DOUBLE_EQ(w.funds.at("index50").nav, rounded4(100 * (r + 0.003 * g[10] + 1)));
      EXPECT_DOUBLE_EQ(w.funds.at("parkcash").nav, rounded4(10 * (6.0 / 100 / 12 + 1)));
      EXPECT_DOUBLE_EQ(w.funds.at("steadybond").nav,
                       rounded4(25 * ((1.2 + 6.0) / 100 / 12 + 0.002 * g[12] + 1)));

      const double cpi = 4.0 / 1200 + 1;
      EXPECT_DOUBLE_EQ(w.cpi, cpi);
      // Gold needs only the first value of its own stream, so changes in the number of companies
      // or funds do not shift its draws.
      const double zg = gaussians(kSeed, "gold", month, 1)[0];
      const double gold = rounded4(DetMath::exp(4.0 / 1200 + 0.035 * zg) * 1800);
      EXPECT_DOUBLE_EQ(w.goldPrice, gold);
      EXPECT_EQ(w.goldHistory.size(), 2u);
      // The ETF follows the ratio of new to old gold price. Both happen to start at 1800, but one
      // is a Money amount and the other a plain number.
      EXPECT_EQ(w.stocks.at("goldtrack").price, Money(DetMath::roundToInt(1800 * (gold / 1800))));
      EXPECT_EQ(w.stocks.at("t50etf").price, Money(DetMath::roundToInt(15025 * (r + 1))));
    }
  }
}

TEST(MarketEngine, StepMovesRatesAndInflationTowardTheRegime) {
  // Inflation closes a fifth of its gap to the target each month and is rounded to two decimals:
  // from 3.33 towards 4.0 it moves by 0.134 to 3.464, stored as 3.46.
  struct Case {
    double oldRate, targetRate, rateStep, newRate;
    double oldInflation, targetInflation, newInflation;
  };
  const Case cases[] = {
      {6.0, 6.1, 0.25, 6.1, 4.0, 4.0, 4.0},          // within half a step: jumps to target
      {5.8, 6.1, 0.25, 6.05, 2.0, 4.0, 2.4},         // one step up
      {6.0, 4.0, 0.25, 5.75, 3.33, 4.0, 3.46},       // one step down; inflation rounded
      {6.0, 6.125, 0.25, 6.125, 5.0, 2.5, 4.5},      // exactly half a step is within reach
      {6.0, 5.0, 0.3, 5.7, -1.0, 1.0, -0.6},         // another step size
      {5.123, 5.2345, 0.25, 5.2345, 2.0, 2.0, 2.0},  // unrounded target kept as it is
      {5.123, 9.0, 0.25, 5.37, 2.0, 2.0, 2.0},       // a stepped rate is rounded
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.oldRate << " -> " << k.targetRate);
    Catalog c = fixture();
    c.economy.policyRateStepPct = k.rateStep;
    // The game starts in "expansion", so the targets set here take effect only because that regime
    // is first in the fixture's list.
    c.economy.regimes[0].policyRatePct = k.targetRate;
    c.economy.regimes[0].inflationPct = k.targetInflation;
    GameState s = newGame(c);
    s.world.policyRatePct = k.oldRate;
    s.world.inflationPct = k.oldInflation;
    s.world.cpi = 1.5;
    MarketEngine::step(c, s, 3);
    EXPECT_DOUBLE_EQ(s.world.policyRatePct, k.newRate);
    EXPECT_DOUBLE_EQ(s.world.inflationPct, k.newInflation);
    // The cpi compounds with the inflation reached this month, not the old one: for 2.0 moving to
    // 2.4, 1.5 × (2.4/1200 + 1) = 1.503.
    EXPECT_DOUBLE_EQ(s.world.cpi, 1.5 * (k.newInflation / 1200 + 1));
  }
}

TEST(MarketEngine, StepPaysTheRateToLiquidAndDebtFundsAndChargesRateRises) {
  const Catalog c = fixture();
  GameState s = newGame(c);
  s.world.policyRatePct = 5.75;  // the regime's 6.0 is one step away: a rise of 0.25
  MarketEngine::step(c, s, 5);
  EXPECT_DOUBLE_EQ(s.world.policyRatePct, 6.0);
  // 10 × (6/100/12 − 0.2/100/12 + 1)
  EXPECT_EQ(s.world.funds.at("parkcash").history, (std::vector<double>{10.0, 10.0483}));
  // 25 × ((1.2 + 6)/100/12 − 4.5 × 0.25/100 − 0.5/100/12 + 1)
  EXPECT_EQ(s.world.funds.at("steadybond").history, (std::vector<double>{25.0, 24.8583}));
}

// The age goes up by one in a month without a change and returns to 0 in the month of a switch, so
// the month after a switch has age 1.
TEST(MarketEngine, StepSwitchesRegimeOnlyWhenTheNewsChoseAnother) {
  const Catalog c = fixture();
  GameState s = newGame(c);
  s.world.regimeAge = 4;
  MarketEngine::step(c, s, 1);
  EXPECT_EQ(s.world.regimeId, "expansion");
  EXPECT_EQ(s.world.regimeAge, 5);
  EXPECT_EQ(s.world.creditStress, 1.0);

  s.world.nextRegimeId = "recession";
  MarketEngine::step(c, s, 2);
  EXPECT_EQ(s.world.regimeId, "recession");
  EXPECT_EQ(s.world.regimeAge, 0);
  EXPECT_EQ(s.world.creditStress, 2.0);
  EXPECT_DOUBLE_EQ(s.world.policyRatePct, 5.75);  // the new regime's target applies at once
  // One fifth of the way from expansion's 4.0 to recession's 2.5: 4.0 - 0.2 × 1.5 = 3.7.
  EXPECT_DOUBLE_EQ(s.world.inflationPct, 3.7);

  MarketEngine::step(c, s, 3);
  EXPECT_EQ(s.world.regimeAge, 1);

  // An unknown regime id is caught when step tries to switch to it.
  s.world.nextRegimeId = "boom";
  EXPECT_THROW(MarketEngine::step(c, s, 4), StateError);
}

TEST(MarketEngine, StepAddsPendingShocksToTheirTargetsOnceAndClearsThem) {
  const Catalog c = quietCatalog();
  GameState s = newGame(c);
  // The list mixes a sector target, single companies, a repeated target and two targets that do
  // not exist. Unknown targets are dropped without an error, and repeats add up: brightbank gets
  // -0.01 + 0.03 = 0.02.
  s.world.shocks = {{"sector:tech", 0.05}, {"arbor", 0.02},       {"zzz", 0.3},
                    {"sector:nope", 0.1},  {"brightbank", -0.01}, {"brightbank", 0.03}};
  MarketEngine::step(c, s, 2);
  EXPECT_EQ(s.world.stocks.at("Cobalt").price, moved(Money(1225), 0.05));
  // Sector and company shocks are summed as log returns before the single rounding, so applying
  // them one after the other could give a different whole unit.
  EXPECT_EQ(s.world.stocks.at("arbor").price, moved(Money(24550), 0.05 + 0.02));
  EXPECT_EQ(s.world.stocks.at("brightbank").price, moved(Money(8000), -0.01 + 0.03));
  EXPECT_TRUE(s.world.shocks.empty());

  const GameState after = s;
  MarketEngine::step(c, s, 3);  // nothing left to apply in a quiet market
  for (const char* id : {"Cobalt", "arbor", "brightbank"}) {
    EXPECT_EQ(s.world.stocks.at(id).price, after.world.stocks.at(id).price) << id;
  }
}

TEST(MarketEngine, StepKeepsPricesAndNavsAboveTheirFloors) {
  Catalog c = quietCatalog();
  // At 1300% a year the monthly charge is about 108% of the value, so the growth factor falls
  // below zero and only the floor keeps the result positive.
  edit(c.funds, "parkcash", [](FundDef& f) { f.expenseRatioPct = 1300; });
  edit(c.etfs, "t50etf", [](EtfDef& e) { e.expenseRatioPct = 1300; });
  c.reindex();
  GameState s = newGame(c);
  // 1225 × exp(-6) is about 3.04, well under the price floor of 10.
  s.world.shocks = {{"Cobalt", -6.0}};
  MarketEngine::step(c, s, 1);
  EXPECT_EQ(s.world.stocks.at("Cobalt").price, Money(10));
  EXPECT_EQ(s.world.stocks.at("t50etf").price, Money(10));
  EXPECT_EQ(s.world.funds.at("parkcash").nav, 0.01);
  EXPECT_EQ(s.world.funds.at("parkcash").history.back(), 0.01);
}

TEST(MarketEngine, HistoriesKeepTheLastSixtyMonths) {
  const Catalog c = fixture();
  GameState s = newGame(c);
  std::vector<Money> prices;
  std::vector<double> reals;
  // Fills each history to exactly 60 entries with values that show their position, so that after
  // one step the first entry must be the old second one: 1002 or 2.0.
  for (int i = 1; i <= 60; ++i) {
    prices.push_back(Money(1000 + i));
    reals.push_back(i);
  }
  s.world.stocks["arbor"].history = prices;
  s.world.stocks["goldtrack"].history = prices;
  s.world.funds["index50"].history = reals;
  s.world.indexHistory = reals;
  s.world.goldHistory = reals;
  MarketEngine::step(c, s, 1);
  const WorldState& w = s.world;
  for (const auto* h : {&w.stocks.at("arbor").history, &w.stocks.at("goldtrack").history}) {
    ASSERT_EQ(h->size(), 60u);
    EXPECT_EQ(h->front(), Money(1002));
  }
  EXPECT_EQ(w.stocks.at("arbor").history.back(), w.stocks.at("arbor").price);
  for (const std::vector<double>* h :
       {&w.funds.at("index50").history, &w.indexHistory.get(), &w.goldHistory.get()}) {
    ASSERT_EQ(h->size(), 60u);
    EXPECT_EQ(h->front(), 2.0);
  }
  EXPECT_EQ(w.goldHistory.back(), w.goldPrice);

  // A push drops at most one old entry. A list that is already too long therefore keeps its
  // length, as the 61-entry case shows, and is not cut back to 60.
  struct Case {
    std::size_t before;
    std::size_t after;
    double first;
  };
  for (const Case k : {Case{0, 1, 7.5}, Case{59, 60, 0.0}, Case{60, 60, 1.0}, Case{61, 61, 1.0}}) {
    std::vector<double> list;
    for (std::size_t i = 0; i < k.before; ++i)
      list.push_back(static_cast<double>(i));
    MarketEngine::pushDouble(list, 7.5);
    EXPECT_EQ(list.size(), k.after) << k.before;
    EXPECT_EQ(list.front(), k.first) << k.before;
    EXPECT_EQ(list.back(), 7.5);
  }
}

TEST(MarketEngine, WorldWithoutCompaniesKeepsTheIndexAt1000) {
  Catalog c = fixture();
  c.companies = {};
  c.reindex();
  // The index fund's own noise would hide its expenses, which are the only thing that should move
  // it here. A 0.1% yearly charge takes 100 to 99.99167, stored as 99.9917.
  edit(c.funds, "index50", [](FundDef& f) { f.noiseMonthlyPct = 0; });
  c.reindex();
  GameState s = newGame(c);
  for (std::int64_t month = 1; month <= 3; ++month)
    MarketEngine::step(c, s, month);
  EXPECT_EQ(s.world.indexLevel, 1000.0);
  EXPECT_EQ(s.world.lastIndexReturn, 0.0);
  EXPECT_EQ(s.world.indexHistory, (std::vector<double>{1000, 1000, 1000, 1000}));
  // No price return and no dividends: the index fund only pays its expenses.
  EXPECT_EQ(s.world.funds.at("index50").history[1], 99.9917);
  EXPECT_EQ(s.world.stocks.at("t50etf").history[1], Money(15024));
}

TEST(MarketEngine, StepAddsWhatTheContentGainedSinceTheGameBegan) {
  Catalog c = quietCatalog();
  // Makes the index move, so that the re-added ETF can be seen to follow this month's return. The
  // assertion further down that the return is not 0 guards this.
  edit(c.companies, "Cobalt", [](CompanyDef& co) { co.volMonthlyPct = 10.0; });
  c.reindex();
  GameState s = newGame(c);
  // Step fills in missing gold, stocks and funds at their starting values and then moves them in
  // the same month, so each gets two history entries. The gold start comes after the cpi update:
  // 1800 × (1 + 4/1200) = 1806.
  s.world.goldPrice = 0;
  s.world.goldHistory.clear();
  s.world.stocks.edit().erase("t50etf");
  s.world.stocks.edit().erase("brightbank");
  s.world.funds.edit().erase("parkcash");
  MarketEngine::step(c, s, 4);
  const WorldState& w = s.world;

  ASSERT_EQ(w.goldHistory.size(), 2u);
  EXPECT_DOUBLE_EQ(w.goldHistory[0], rounded4(1800 * w.cpi));  // priced with this month's cpi
  EXPECT_DOUBLE_EQ(w.goldHistory[1], rounded4(DetMath::exp(4.0 / 1200) * w.goldHistory[0]));

  const StockState& etf = w.stocks.at("t50etf");
  ASSERT_NE(w.lastIndexReturn, 0.0);
  EXPECT_EQ(etf.history,
            (std::vector<Money>{Money(15025),
                                Money(DetMath::roundToInt(15025 * (w.lastIndexReturn + 1)))}));
  EXPECT_EQ(w.stocks.at("brightbank").history, (std::vector<Money>{Money(8000), Money(8000)}));
  EXPECT_EQ(w.funds.at("parkcash").history, (std::vector<double>{10.0, 10.05}));
}

TEST(MarketEngine, IndexLevelAndWeightsFollowPriceRelatives) {
  const Catalog c = fixture();
  WorldState w = MarketEngine::initialWorld(c, "expansion");
  EXPECT_EQ(MarketEngine::indexLevelOf(c, w), 1000.0);

  // The trailing numbers are price over start price. They sum to 3.5, which gives the level
  // 3500/3, and each weight is its own share of that sum.
  w.stocks["Cobalt"].price = Money(2450);      // 2
  w.stocks["arbor"].price = Money(24550);      // 1
  w.stocks["brightbank"].price = Money(4000);  // 0.5
  w.stocks["t50etf"].price = Money(1);         // ETFs are not in the index
  EXPECT_DOUBLE_EQ(MarketEngine::indexLevelOf(c, w), 3500.0 / 3);
  const auto weights = MarketEngine::indexWeights(c, w);
  ASSERT_EQ(weights.size(), 3u);
  EXPECT_DOUBLE_EQ(weights.at("Cobalt"), 2 / 3.5);
  EXPECT_DOUBLE_EQ(weights.at("arbor"), 1 / 3.5);
  EXPECT_DOUBLE_EQ(weights.at("brightbank"), 0.5 / 3.5);

  // With every relative at 0 the sum is 0 as well; the weights must come out as 0 and not as the
  // result of 0/0.
  for (const char* id : {"Cobalt", "arbor", "brightbank"})
    w.stocks[id].price = Money(0);
  for (const auto& [id, weight] : MarketEngine::indexWeights(c, w))
    EXPECT_EQ(weight, 0.0) << id;
}

// The last history entry is overwritten, not appended to, because the move happens within the
// current month. An empty history stays empty, and the floor of 10 applies here too.
TEST(MarketEngine, MoveNowReplacesTheCurrentPrice) {
  struct Case {
    Money price;
    std::vector<Money> history;
    double logReturn;
    Money expected;
    std::vector<Money> expectedHistory;
  };
  const Case cases[] = {
      {Money(10000), {Money(9000), Money(10000)}, 0.1, Money(11052), {Money(9000), Money(11052)}},
      {Money(10000), {}, -0.1, Money(9048), {}},
      {Money(12), {Money(12)}, -0.5, Money(10), {Money(10)}},
  };
  for (const Case& k : cases) {
    WorldState w;
    w.stocks["x"] = StockState{k.price, 1.0, k.history};
    MarketEngine::moveNow(w, "x", k.logReturn);
    EXPECT_EQ(w.stocks.at("x").price, k.expected);
    EXPECT_EQ(w.stocks.at("x").history, k.expectedHistory);
  }
  // An id without a stock is ignored, and no entry may be created for it.
  WorldState w;
  MarketEngine::moveNow(w, "missing", 0.1);
  EXPECT_TRUE(w.stocks.empty());
}

// 1.03125 is exactly 33/32 in binary, so scaling by 10000 gives a true half, 10312.5. Most decimal
// fractions ending in 5 would not test the tie.
TEST(MarketEngine, Round4RoundsHalvesAwayFromZero) {
  EXPECT_EQ(round4(1.03125), 1.0313);
  EXPECT_EQ(round4(-1.03125), -1.0313);
  EXPECT_EQ(round4(1800.00004), 1800.0);
  EXPECT_EQ(round4(0.0), 0.0);
}

// News has to be published before the step: the step switches to the regime it chose and applies
// the shocks it queued.
GameState play(const Catalog& c, std::int64_t seed, std::int64_t months) {
  GameState s = newGame(c, seed);
  for (std::int64_t month = 1; month <= months; ++month) {
    MarketEngine::publishNews(c, s, month);
    MarketEngine::step(c, s, month);
  }
  return s;
}

TEST(MarketEngine, SameSeedGivesABitIdenticalWorldAfter24Months) {
  const Catalog c = fixture();
  const GameState a = play(c, kSeed, 24);
  const GameState b = play(c, kSeed, 24);
  EXPECT_EQ(a.world, b.world);
  EXPECT_EQ(a.world.toJson().dump(), b.world.toJson().dump());
  EXPECT_EQ(a.news, b.news);
  // The opening level plus one entry for each of the 24 months.
  EXPECT_EQ(a.world.indexHistory.size(), 25u);

  // Without a differing run, the equalities above would also hold for an engine that ignored its
  // seed.
  const GameState other = play(c, kSeed + 1, 24);
  EXPECT_NE(other.world.toJson().dump(), a.world.toJson().dump());
  EXPECT_NE(other.world.stocks, a.world.stocks);
}

// The month's news drawn step by step from the rules, to hold the engine to its draw order.
struct NewsOutcome {
  std::string nextRegime;
  std::vector<NewsItem> items;
  std::vector<PendingShock> shocks;
  // Holds all companies, including those without news, so the comparison also catches a price that
  // should not have moved.
  std::map<std::string, Money, std::less<>> prices;
};

// Takes one nextInt for each pick, and the list must not be empty. Callers check first, because a
// skipped pick also means a skipped draw.
template <typename T>
const T& drawFrom(Rng& rng, const std::vector<T>& list) {
  return list[static_cast<std::size_t>(rng.nextInt(static_cast<std::int64_t>(list.size())))];
}

// Each draw shifts those after it, so the order of calls and the conditions that skip them matter
// as much as the formulas. It reads the starting prices and must run before the engine changes the
// world.
NewsOutcome expectedNews(const Catalog& c, const WorldState& world, std::int64_t seed,
                         std::int64_t month) {
  NewsOutcome out;
  for (const std::string& id : c.companyIds())
    out.prices[id] = world.stocks.at(id).price;
  Rng rng = Rng::stream(seed, "news", month);
  // Covers only the two signed regimes used with this helper. The engine also gives recovery 1 and
  // slowdown -1, so a fixture regime with either id would need adding here.
  const auto sentiment = [](const std::string& r) {
    return r == "expansion" ? 1 : r == "recession" ? -1 : 0;
  };

  // Fixture regime ids are ASCII, so std::map sorts them as the rules do.
  const auto& transitions = c.economy.regime(world.regimeId).transitions;
  const std::map<std::string, double> sorted(transitions.begin(), transitions.end());
  std::vector<std::string> keys;
  std::vector<double> weights;
  for (const auto& [id, weight] : sorted) {
    keys.push_back(id);
    weights.push_back(weight);
  }
  out.nextRegime = keys[rng.pickWeighted(weights)];

  // Three times in four the economy item is about the coming regime. Otherwise a second draw picks
  // from all regimes, which may land on the coming one again.
  const std::string subject =
      rng.nextDouble() < 0.75 ? out.nextRegime : drawFrom(rng, c.economy.regimes).id;
  if (const auto* macro = c.news.macroFor(subject); macro && !macro->empty()) {
    out.items.push_back({"macro", drawFrom(rng, *macro).id, std::nullopt, sentiment(subject)});
  }

  // One or two attempts. This draw is made even when there are no companies to attempt.
  const std::int64_t attempts = rng.nextInt(2) + 1;
  std::set<std::string> seen;
  const auto& ids = c.companyIds();
  for (std::int64_t i = 0; i < attempts && !ids.empty(); ++i) {
    const std::string id = drawFrom(rng, ids);
    // A repeated company uses up its attempt and the id draw but nothing more, so a month with two
    // attempts can still have one company item.
    if (!seen.insert(id).second) continue;
    // These four draws come before the template list is chosen, so a company whose list is empty
    // still uses them all. It then has no item, price move or shock.
    const double a = rng.nextDouble();
    const double b = rng.nextDouble();
    const double m = 0.04 + (0.12 - 0.04) * rng.nextDouble();
    const double f = rng.nextDouble();
    const bool rumor = a < 0.3;
    const int s = b < 0.5 ? 1 : -1;
    const auto& list = rumor ? (s > 0 ? c.news.rumorPositive : c.news.rumorNegative)
                             : (s > 0 ? c.news.companyPositive : c.news.companyNegative);
    if (list.empty()) continue;
    out.prices[id] = moved(out.prices[id], s * 0.5 * m);
    // Half the size moves the price now; the shock left for the next step either continues it by
    // 0.4 or reverses it by 0.6. For good news of size 0.10 the price gets +0.05 now, then +0.04
    // or -0.06, ending at +0.09 or -0.01. Rumors continue less often than company news.
    const double k = f < (rumor ? 0.5 : 0.65) ? 0.4 : -0.6;
    out.shocks.push_back({id, k * s * m});
    out.items.push_back({rumor ? "rumor" : "company", drawFrom(rng, list).id, id, s});
  }

  // The probability draw stands on the left of the condition on purpose: it is used up even when
  // the content has no sectors.
  if (rng.nextDouble() < 0.6 && !c.sectorIds().empty()) {
    const std::string sector = drawFrom(rng, c.sectorIds());
    const int s = rng.nextDouble() < 0.5 ? 1 : -1;
    const double w = 0.02 + (0.05 - 0.02) * rng.nextDouble();
    const double f = rng.nextDouble();
    const auto& list = s > 0 ? c.news.sectorPositive : c.news.sectorNegative;
    if (!list.empty()) {
      // Starts from prices that company news may already have moved and rounded, so the two moves
      // cannot be merged into one. The follow-through is queued once for the whole sector.
      for (const std::string& id : ids) {
        if (c.companies.at(id).sector == sector)
          out.prices[id] = moved(out.prices[id], s * 0.5 * w);
      }
      out.shocks.push_back({"sector:" + sector, (f < 0.65 ? 0.4 : -0.6) * s * w});
      out.items.push_back({"sector", drawFrom(rng, list).id, sector, s});
    }
  }

  if (!c.news.tips.empty())
    out.items.push_back({"tip", drawFrom(rng, c.news.tips).id, std::nullopt, 0});
  return out;
}

// Content variants whose missing parts change which draws a month makes.
std::vector<std::pair<std::string, Catalog>> newsContents() {
  std::vector<std::pair<std::string, Catalog>> out;
  out.emplace_back("full", fixture());
  Catalog c = fixture();
  c.news.companyPositive.clear();
  c.news.rumorNegative.clear();
  out.emplace_back("some company templates", c);
  c = fixture();
  c.news.sectorNegative.clear();
  out.emplace_back("no bad sector news", c);
  c = fixture();
  // Removes one regime's economy list, so a month whose subject is that regime makes no template
  // draw and has no economy item.
  c.news.macro.erase(c.news.macro.begin());
  c.news.tips.clear();
  out.emplace_back("one macro list, no tips", c);
  c = fixture();
  // With a single company, a second attempt always repeats it and stops at the duplicate check.
  const CompanyDef arbor = c.companies.at("arbor");
  c.companies = {};
  c.companies.put("arbor", arbor);
  out.emplace_back("one company", c);
  c = fixture();
  c.companies = {};
  c.sectors = {};
  out.emplace_back("no securities", c);
  // Iterates by reference, so the stored catalogs themselves are reindexed; doing it once here
  // covers all the edits above.
  for (auto& [name, catalog] : out)
    catalog.reindex();
  return out;
}

TEST(MarketEngine, PublishNewsDrawsRegimeEconomyCompaniesSectorAndTipInOrder) {
  for (const auto& [name, c] : newsContents()) {
    std::set<std::string> kindsSeen;
    for (std::int64_t month = 1; month <= 60; ++month) {
      SCOPED_TRACE(testing::Message() << name << ", month " << month);
      GameState s = newGame(c, kSeed, month % 2 == 0 ? "expansion" : "recession");
      // Must come before publishNews, which overwrites the prices and the regime choice this
      // reads.
      const NewsOutcome expected = expectedNews(c, s.world, s.seed, month);
      MarketEngine::publishNews(c, s, month);
      EXPECT_EQ(s.world.nextRegimeId, expected.nextRegime);
      EXPECT_EQ(s.news, expected.items);
      ASSERT_EQ(s.world.shocks.size(), expected.shocks.size());
      for (std::size_t i = 0; i < expected.shocks.size(); ++i) {
        EXPECT_EQ(s.world.shocks[i].target, expected.shocks[i].target);
        EXPECT_DOUBLE_EQ(s.world.shocks[i].logReturn, expected.shocks[i].logReturn);
      }
      for (const auto& [id, price] : expected.prices) {
        EXPECT_EQ(s.world.stocks.at(id).price, price) << id;
        // News replaces the opening entry, so the history still has length one. A second entry
        // would mean that publishNews had advanced the month.
        EXPECT_EQ(s.world.stocks.at(id).history, std::vector<Money>{price}) << id;
      }
      for (const NewsItem& item : s.news)
        kindsSeen.insert(item.kind);
    }
    // Confirms that 60 months reach every kind of item, so the comparison has really exercised
    // each branch.
    if (name == "full") {
      EXPECT_EQ(kindsSeen, (std::set<std::string>{"macro", "company", "rumor", "sector", "tip"}));
    }
  }
}

// Whatever the content lacks, a month has at most five items, in the fixed order of kinds,
// with each target named once and each move matched by its follow-through.
TEST(MarketEngine, PublishNewsItemsKeepTheirShape) {
  // Company and rumor items share a rank because the two attempts can produce them in either
  // order.
  const std::map<std::string, int> rank{
      {"macro", 0}, {"company", 1}, {"rumor", 1}, {"sector", 2}, {"tip", 3}};
  for (const auto& [name, c] : newsContents()) {
    for (std::int64_t month = 1; month <= 200; ++month) {
      SCOPED_TRACE(testing::Message() << name << ", month " << month);
      GameState s = newGame(c);
      MarketEngine::publishNews(c, s, month);
      // One economy item, up to two about companies, one about a sector and one tip.
      ASSERT_LE(s.news.size(), 5u);
      std::set<std::string> targets;
      std::size_t movers = 0;
      // Sector news can push a company against its own news, so the direction of its price is
      // checked only in months without it.
      const bool sectorNews = std::any_of(s.news.begin(), s.news.end(),
                                          [](const NewsItem& n) { return n.kind == "sector"; });
      for (std::size_t i = 0; i < s.news.size(); ++i) {
        const NewsItem& item = s.news[i];
        if (i > 0) {
          EXPECT_LE(rank.at(s.news[i - 1].kind), rank.at(item.kind));
        }
        const bool targeted = item.kind == "company" || item.kind == "rumor";
        EXPECT_EQ(item.target.has_value(), targeted || item.kind == "sector");
        if (!targeted) continue;
        ++movers;
        EXPECT_TRUE(targets.insert(*item.target).second);
        const StockState& stock = s.world.stocks.at(*item.target);
        const Money start = c.companies.at(*item.target).startPrice;
        if (!sectorNews) {
          // The smallest immediate move is half of 0.04, about 2%. On these start prices that is
          // many whole units, so rounding cannot hide the direction.
          EXPECT_EQ(stock.price > start, item.sentiment > 0);
        }
      }
      // Each company or rumor item must leave exactly one follow-through that is not aimed at a
      // sector.
      EXPECT_EQ(
          std::count_if(s.world.shocks.begin(), s.world.shocks.end(),
                        [](const PendingShock& p) { return !p.target.starts_with("sector:"); }),
          static_cast<std::ptrdiff_t>(movers));
      for (const PendingShock& shock : s.world.shocks) {
        const double size = std::abs(shock.logReturn);
        const bool sector = shock.target.starts_with("sector:");
        // Follow-throughs of 0.4 or 0.6 times a size from [0.04, 0.12), or [0.02, 0.05).
        EXPECT_GE(size, 0.4 * (sector ? 0.02 : 0.04) - 1e-12);
        EXPECT_LT(size, 0.6 * (sector ? 0.05 : 0.12));
      }
    }
  }
}

TEST(MarketEngine, PublishNewsGivesEconomyItemsTheSentimentOfTheirRegime) {
  struct Case {
    const char* regime;
    std::int64_t sentiment;
  };
  for (const Case k : {Case{"expansion", 1}, Case{"recovery", 1}, Case{"recession", -1},
                       Case{"slowdown", -1}, Case{"boom", 0}}) {
    SCOPED_TRACE(k.regime);
    Catalog c = fixture();
    RegimeDef start = c.economy.regimes[0];
    start.id = "start";
    // A single transition makes the regime under test the certain choice for next month, whatever
    // the draw.
    start.transitions = {{k.regime, 1.0}};
    RegimeDef subject = start;
    subject.id = k.regime;
    c.economy.regimes = {start, subject};
    // "start" has no list of its own, so months whose economy news picks it as the subject have no
    // such item. With two regimes that is 1/4 × 1/2, or one month in eight.
    c.news.macro = {{k.regime, {NewsTemplate{"m_" + std::string(k.regime), {}}}}};
    c.reindex();
    bool seen = false;
    for (std::int64_t month = 1; month <= 20; ++month) {
      GameState s = newGame(c, kSeed, "start");
      MarketEngine::publishNews(c, s, month);
      EXPECT_EQ(s.world.nextRegimeId, k.regime);
      // Economy news comes first when there is any, so looking at the front item is enough. The
      // seen flag makes sure these checks ran in at least one of the 20 months.
      if (!s.news.empty() && s.news.front().kind == "macro") {
        seen = true;
        EXPECT_EQ(s.news.front().templateId, "m_" + std::string(k.regime));
        EXPECT_EQ(s.news.front().sentiment, k.sentiment);
        EXPECT_FALSE(s.news.front().target.has_value());
      }
    }
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace morvane
