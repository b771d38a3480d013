/*
 * Runs the monthly cycle of a simulated economy. publishNews draws the coming regime, moves the
 * prices named in the news at once and leaves pending shocks; a later step switches to that
 * regime, updates rates and inflation, consumes the shocks and reprices the companies, then the
 * index, gold and ETFs, and last the funds. Each stage reads what earlier ones left in
 * state.world, so the order inside step matters. Draws come from separate streams named "market",
 * "gold" and "news", so a draw added to one leaves the others unchanged but shifts the later
 * values of its own.
 */
#include "market/market.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "det_math.h"
#include "finance/valuation.h"
#include "rng.h"

namespace morvane {

namespace {

constexpr std::string_view kSectorPrefix = "sector:";

Money floorPrice(Money price) {
  return price.value() < MarketEngine::kMinPrice ? Money(MarketEngine::kMinPrice) : price;
}

// Compares with the ceiling while still in floating point, so a huge product never reaches the
// integer conversion. The negated comparison also sends a NaN to kMaxPrice. A result below
// kMinPrice is raised to it.
Money movedPrice(Money price, double factor) {
  const double moved = static_cast<double>(price.value()) * factor;
  if (!(moved < static_cast<double>(PlayBounds::kMaxPrice))) return Money(PlayBounds::kMaxPrice);
  return floorPrice(Money(DetMath::roundToInt(moved)));
}

void pushPrice(std::vector<Money>& history, Money price) {
  history.push_back(price);
  if (history.size() > MarketEngine::kHistoryLength) history.erase(history.begin());
}

// Earnings are derived so that a company starts at its fair valuation: a startPrice of 50000 with
// a fairPe of 20 gives 50000 / 100 / 20 = 25. The valuation gap that step computes from these
// values is ln(500 / (25 * 20)) = 0.
StockState companyAtStart(const CompanyDef& company) {
  const double eps = static_cast<double>(company.startPrice.value()) / 100 / company.fairPe;
  return StockState{company.startPrice, eps, {company.startPrice}};
}

FundState fundAtStart(const FundDef& fund) {
  return FundState{fund.startNav, {fund.startNav}};
}

// A world saved before the content grew lacks the new companies and funds; they join the
// market at their start values, as new ETFs do.
void addMissingCompaniesAndFunds(const Catalog& catalog, WorldState& world) {
  for (const std::string& id : catalog.companyIds()) {
    // Entries already held are left as they are, so step can call this every month.
    if (!world.stocks.contains(id))
      world.stocks.emplace(id, companyAtStart(catalog.companies.at(id)));
  }
  for (const std::string& id : catalog.fundIds()) {
    if (!world.funds.contains(id)) world.funds.emplace(id, fundAtStart(catalog.funds.at(id)));
  }
}

// A company the world does not hold counts at its start price.
double priceRelative(const WorldState& world, const CompanyDef& company) {
  const auto it = world.stocks.find(company.id);
  if (it == world.stocks.end()) return 1.0;
  return static_cast<double>(it->second.price.value()) /
         static_cast<double>(company.startPrice.value());
}

std::int64_t sentimentOf(std::string_view regimeId) {
  if (regimeId == "expansion" || regimeId == "recovery") return 1;
  if (regimeId == "recession" || regimeId == "slowdown") return -1;
  return 0;
}

// The regime that follows the one in force. A regime without transitions stays, with no draw.
std::string nextRegime(const RegimeDef& regime, Rng& rng) {
  if (regime.transitions.empty()) return regime.id;
  std::vector<std::pair<std::string, double>> sorted = regime.transitions;
  // Sorting by id makes the draw independent of the order in which distinct transitions are
  // listed. The weights are built from the sorted list because pickWeighted returns an index into
  // it.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return utf16Less(a.first, b.first); });
  std::vector<double> weights;
  weights.reserve(sorted.size());
  for (const auto& entry : sorted)
    weights.push_back(entry.second);
  return sorted[rng.pickWeighted(weights)].first;
}

void publishCompanyItems(const Catalog& catalog, GameState& state, Rng& rng,
                         std::vector<NewsItem>& items) {
  const NewsDef& news = catalog.news;
  const std::vector<std::string>& companyIds = catalog.companyIds();
  const std::int64_t attempts = rng.nextInt(2) + 1;
  std::vector<std::string> picked;
  for (std::int64_t attempt = 0; attempt < attempts; ++attempt) {
    if (companyIds.empty()) break;
    const std::string& id = companyIds[static_cast<std::size_t>(
        rng.nextInt(static_cast<std::int64_t>(companyIds.size())))];
    // A second attempt that hits the same company is dropped, not redrawn, so one call gives a
    // company at most one item.
    if (std::find(picked.begin(), picked.end(), id) != picked.end()) continue;
    picked.push_back(id);

    // These four values are drawn before the template list is checked, so an empty list skips only
    // the template pick and the effects on the world.
    const bool rumor = rng.nextDouble() < 0.3;
    const std::int64_t s = rng.nextDouble() < 0.5 ? 1 : -1;
    const double m = rng.uniform(0.04, 0.12);
    const double f = rng.nextDouble();

    const std::vector<NewsTemplate>& list =
        rumor ? (s > 0 ? news.rumorPositive : news.rumorNegative)
              : (s > 0 ? news.companyPositive : news.companyNegative);
    if (list.empty()) continue;

    const double sd = static_cast<double>(s);
    // With s = 1 and m = 0.10 the price moves by a log return of 0.05 now. The shock left for step
    // then adds 0.04, for a total of 0.09, or takes back 0.06, for a total of -0.01.
    MarketEngine::moveNow(state.world, id, (sd * 0.5) * m);
    // A rumor is followed through when f is below 0.5, other company news when it is below 0.65,
    // so rumors reverse more often.
    const double k = f < (rumor ? 0.5 : 0.65) ? 0.4 : -0.6;
    state.world.shocks.push_back(PendingShock{id, (k * sd) * m});
    items.push_back(NewsItem{rumor ? "rumor" : "company", rng.pick(list).id, id, s});
  }
}

void publishSectorItem(const Catalog& catalog, GameState& state, Rng& rng,
                       std::vector<NewsItem>& items) {
  // Drawn before either condition is tested, so this draw is used up even when no sector item
  // follows.
  const double g = rng.nextDouble();
  if (!(g < 0.6) || catalog.sectorIds().empty()) return;
  const std::string& sectorId = rng.pick(catalog.sectorIds());
  const std::int64_t s = rng.nextDouble() < 0.5 ? 1 : -1;
  const double w = rng.uniform(0.02, 0.05);
  const double f = rng.nextDouble();

  const std::vector<NewsTemplate>& list =
      s > 0 ? catalog.news.sectorPositive : catalog.news.sectorNegative;
  if (list.empty()) return;

  const double sd = static_cast<double>(s);
  // Companies of the sector all move by the same log return now, while the follow-through is
  // stored as a single shock under the prefixed sector id. With s = 1 and w = 0.04 that is 0.02
  // now, then 0.016 or -0.024.
  for (const std::string& companyId : catalog.companyIds()) {
    if (catalog.companies.at(companyId).sector == sectorId) {
      MarketEngine::moveNow(state.world, companyId, (sd * 0.5) * w);
    }
  }
  const double k = f < 0.65 ? 0.4 : -0.6;
  state.world.shocks.push_back(PendingShock{std::string(kSectorPrefix) + sectorId, (k * sd) * w});
  items.push_back(NewsItem{"sector", rng.pick(list).id, sectorId, s});
}

}  // namespace

double round4(double x) {
  return std::round(x * 10000) / 10000;
}

WorldState MarketEngine::initialWorld(const Catalog& catalog, std::string_view startRegimeId) {
  const RegimeDef& regime = catalog.economy.regime(startRegimeId);
  std::map<std::string, StockState, std::less<>> stocks;
  for (const std::string& id : catalog.companyIds()) {
    stocks.emplace(id, companyAtStart(catalog.companies.at(id)));
  }
  std::map<std::string, FundState, std::less<>> funds;
  for (const std::string& id : catalog.fundIds()) {
    funds.emplace(id, fundAtStart(catalog.funds.at(id)));
  }
  WorldState world(regime.id, regime.id, regime.policyRatePct, regime.inflationPct,
                   std::move(stocks), std::move(funds));
  world.indexHistory = {1000.0};
  // Has to wait until the world is built, because the gold price is scaled by world.cpi.
  ensureMarkets(catalog, world);
  world.creditStress = catalog.bonds.creditStressFor(regime.id);
  return world;
}

void MarketEngine::ensureMarkets(const Catalog& catalog, WorldState& world) {
  // A price of zero or below counts as not yet priced. Scaling by the current cpi lets gold that
  // joins a running world open at the fair value stepGoldAndEtfs pulls it toward, apart from
  // rounding and bounds.
  if (world.goldPrice <= 0) {
    world.goldPrice =
        PlayBounds::bounded(round4(catalog.gold.startPrice * world.cpi), 0, PlayBounds::kMaxGold);
    world.goldHistory = {world.goldPrice};
  }
  for (const std::string& id : catalog.etfIds()) {
    if (world.stocks.contains(id)) continue;
    const Money start = catalog.etfs.at(id).startPrice;
    // ETFs share the stocks map with the companies. Their eps stays 0 because step computes
    // earnings for company ids only.
    world.stocks.emplace(id, StockState{start, 0.0, {start}});
  }
}

void MarketEngine::step(const Catalog& catalog, GameState& state, std::int64_t month) {
  WorldState& world = state.world;
  const EconomyDef& economy = catalog.economy;
  Rng rng = Rng::stream(state.seed, "market", month);

  // publishNews has stored the coming regime in nextRegimeId. The switch comes first because the
  // rate, inflation, drift and credit stress below all follow the new regime.
  if (world.nextRegimeId == world.regimeId) {
    world.regimeAge = detail::wrapAdd(world.regimeAge, 1);
  } else {
    world.regimeId = world.nextRegimeId;
    world.regimeAge = 0;
  }
  const RegimeDef& regime = economy.regime(world.regimeId);
  world.creditStress = catalog.bonds.creditStressFor(world.regimeId);

  const double oldRate = world.policyRatePct;
  const double gapToTarget = regime.policyRatePct - oldRate;
  const double rateStep = economy.policyRateStepPct;
  // Moves one step toward the target, or lands on it when at most half a step away. With a step of
  // 0.25 and a rate of 6, a target of 7 gives 6.25 and a target of 6.1 gives 6.1 directly, so the
  // rate does not swing around its target.
  if (std::abs(gapToTarget) > rateStep / 2) {
    world.policyRatePct = gapToTarget > 0 ? Valuation::roundPct(oldRate + rateStep)
                                          : Valuation::roundPct(oldRate - rateStep);
  } else {
    world.policyRatePct = regime.policyRatePct;
  }
  const double rateChange = world.policyRatePct - oldRate;

  const double oldInflation = world.inflationPct;
  // Closes a fifth of the gap each month: from 4 toward 6 gives 4.4. The yearly percentage divided
  // by 1200 is a monthly fraction, so inflation of 6 multiplies cpi by 1.005.
  world.inflationPct =
      Valuation::roundPct(oldInflation + (regime.inflationPct - oldInflation) * 0.2);
  world.cpi = PlayBounds::bounded(world.cpi * (world.inflationPct / 1200 + 1),
                                  PlayBounds::kMinLevel, PlayBounds::kMaxLevel);

  const double drift = regime.marketDriftMonthlyPct / 100;
  // One draw shared by the whole market; each company scales it by its beta below.
  const double market = regime.marketVolMonthlyPct / 100 * rng.nextGaussian() + drift;

  std::map<std::string, double, std::less<>> sectorMoves;
  for (const std::string& id : catalog.sectorIds()) {
    sectorMoves[id] = catalog.sectors.at(id).volMonthlyPct / 100 * rng.nextGaussian();
  }

  // Log returns add, so several shocks on one company merge into one sum, and a sector shock is
  // spread over the companies of that sector.
  std::map<std::string, double, std::less<>> shockSums;
  for (const PendingShock& shock : world.shocks) {
    if (shock.target.starts_with(kSectorPrefix)) {
      const std::string_view sectorId = std::string_view(shock.target).substr(kSectorPrefix.size());
      for (const std::string& companyId : catalog.companyIds()) {
        if (catalog.companies.at(companyId).sector == sectorId) {
          shockSums[companyId] += shock.logReturn;
        }
      }
    } else {
      shockSums[shock.target] += shock.logReturn;
    }
  }
  // Cleared once summed, so that a shock acts in one month only.
  world.shocks.clear();

  // Must come before the company loop, where at(id) throws for a company without an entry.
  addMissingCompaniesAndFunds(catalog, world);
  // Taken before prices move, so dividends are weighted by the share each company had when the
  // step began.
  const auto weights = indexWeights(catalog, world);

  const double adj = regime.earningsGrowthAdjPct / 100 / 12;
  const double epsNoise = economy.epsNoiseMonthlyPct / 100;
  const double reversion = economy.valuationReversion;
  double dividendPart = 0;
  for (const std::string& id : catalog.companyIds()) {
    const CompanyDef& company = catalog.companies.at(id);
    StockState& stock = world.stocks.edit().at(id);
    const double growth = company.epsGrowthPct / 100 / 12;

    // Earnings react only to the market's deviation from its drift, since their own growth is
    // already included. The earnings noise is drawn before the price noise; swapping the two
    // statements would change the results of a seed.
    stock.eps = PlayBounds::bounded(
        stock.eps * DetMath::exp((growth + adj) + company.beta * 0.6 * (market - drift) +
                                 epsNoise * rng.nextGaussian()),
        PlayBounds::kMinEps, PlayBounds::kMaxEps);
    // Compares the old price with the new earnings at fairPe. A price of 12000 with eps 5 and
    // fairPe 20 gives ln(120 / 100) = 0.182; a reversion of 0.05 then takes about 0.009 off the
    // log return.
    const double gap = DetMath::ln((static_cast<double>(stock.price.value()) / 100) /
                                   (stock.eps * company.fairPe));
    const auto sectorMove = sectorMoves.find(company.sector);
    double logReturn = (growth + company.beta * market) +
                       (sectorMove == sectorMoves.end() ? 0.0 : sectorMove->second) +
                       company.volMonthlyPct / 100 * rng.nextGaussian() + gap * (-reversion);
    if (const auto shock = shockSums.find(id); shock != shockSums.end()) {
      logReturn += shock->second;
    }
    stock.price = movedPrice(stock.price, DetMath::exp(logReturn));
    pushPrice(stock.history, stock.price);
    dividendPart += (weights.at(id) * company.dividendYieldPct) / 100 / 12;
  }

  const double oldLevel = world.indexLevel;
  // Measured after every company has moved, so the ratio to the old level is the month's price
  // return. An old level of zero or below counts as no return, which avoids the division.
  const double level = indexLevelOf(catalog, world);
  const double priceReturn = oldLevel <= 0 ? 0.0 : level / oldLevel - 1;
  world.lastIndexReturn = priceReturn;
  world.indexLevel = level;
  pushDouble(world.indexHistory.edit(), Valuation::roundPct(level));

  const double totalReturn = dividendPart + priceReturn;
  // Needs the new cpi, inflation and regime for gold and the finished total return for the ETFs.
  stepGoldAndEtfs(catalog, state, month, totalReturn);

  const double rate = world.policyRatePct;
  for (const std::string& id : catalog.fundIds()) {
    const FundDef& fund = catalog.funds.at(id);
    FundState& fundState = world.funds.edit().at(id);
    // Monthly interest less the loss from a rate rise: with a duration of 4, a rise of 0.25 costs
    // 4 * 0.25 / 100 = 1 percent. A rate cut gives a gain in the same way.
    const double debtReturn =
        (fund.creditSpreadPct + rate) / 100 / 12 - fund.durationYears * rateChange / 100;
    double base = 0;
    switch (fund.kind) {
      case FundKind::liquid:
        base = rate / 100 / 12;
        break;
      case FundKind::debt:
        base = debtReturn;
        break;
      case FundKind::hybrid:
        base = fund.equityShare * totalReturn + (1 - fund.equityShare) * debtReturn;
        break;
      case FundKind::equityIndex:
        base = totalReturn;
        break;
    }
    // Drawn whatever the kind of fund, so changing one fund's kind leaves the draws of the funds
    // after it alone.
    const double z = rng.nextGaussian();
    const double nav =
        std::round(fundState.nav *
                   (base - fund.expenseRatioPct / 100 / 12 + fund.noiseMonthlyPct / 100 * z + 1) *
                   10000) /
        10000;
    fundState.nav = PlayBounds::bounded(nav, PlayBounds::kMinNav, PlayBounds::kMaxNav);
    fundState.history.push_back(fundState.nav);
    if (fundState.history.size() > kHistoryLength)
      fundState.history.erase(fundState.history.begin());
  }
}

void MarketEngine::stepGoldAndEtfs(const Catalog& catalog, GameState& state, std::int64_t month,
                                   double indexTotalReturn) {
  WorldState& world = state.world;
  const GoldDef& gold = catalog.gold;
  // Comes before the gold price is read, because the logarithm and the ratio below need a positive
  // price, and at(id) needs an entry for each ETF.
  ensureMarkets(catalog, world);
  Rng rng = Rng::stream(state.seed, "gold", month);

  const double before = world.goldPrice;
  const double fair = gold.startPrice * world.cpi;
  double drift = world.inflationPct / 1200 + gold.realDriftMonthlyPct / 100 +
                 gold.driftAdjPctFor(world.regimeId) / 100;
  drift = drift + gold.volMonthlyPct / 100 * rng.nextGaussian();
  // The logarithm is positive when gold stands above its fair value, so the price is pulled down,
  // and negative below it. At 110 against a fair 100, a reversion of 0.1 takes about 0.0095 off
  // the drift.
  world.goldPrice = PlayBounds::bounded(
      round4(DetMath::exp(drift - gold.reversion * DetMath::ln(before / fair)) * before), 0,
      PlayBounds::kMaxGold);
  pushDouble(world.goldHistory.edit(), world.goldPrice);

  for (const std::string& id : catalog.etfIds()) {
    const EtfDef& etf = catalog.etfs.at(id);
    StockState& stock = world.stocks.edit().at(id);
    // A gold ETF follows the rounded and bounded gold price, any other the index with dividends.
    // The yearly expense comes off monthly: a ratio of 0.6 multiplies by 1 - 0.6 / 1200 = 0.9995.
    const double factor =
        etf.tracks == EtfTracks::gold ? world.goldPrice / before : indexTotalReturn + 1;
    stock.price = movedPrice(stock.price, factor * (1 - etf.expenseRatioPct / 1200));
    pushPrice(stock.history, stock.price);
  }
}

double MarketEngine::indexLevelOf(const Catalog& catalog, const WorldState& world) {
  const std::vector<std::string>& ids = catalog.companyIds();
  if (ids.empty()) return 1000;
  double sum = 0;
  for (const std::string& id : ids)
    sum += priceRelative(world, catalog.companies.at(id));
  // Relatives of 1.2 and 0.9 give 2.1 * 1000 / 2 = 1050.
  return sum * 1000 / static_cast<double>(ids.size());
}

std::map<std::string, double, std::less<>> MarketEngine::indexWeights(const Catalog& catalog,
                                                                      const WorldState& world) {
  std::vector<double> relatives;
  double total = 0.0;
  for (const std::string& id : catalog.companyIds()) {
    relatives.push_back(priceRelative(world, catalog.companies.at(id)));
    total += relatives.back();
  }
  std::map<std::string, double, std::less<>> weights;
  for (std::size_t i = 0; i < relatives.size(); ++i) {
    // Position i refers to the same company in both lists. Relatives of 1.2 and 0.9 give weights
    // of about 0.571 and 0.429.
    weights[catalog.companyIds()[i]] = total == 0.0 ? 0.0 : relatives[i] / total;
  }
  return weights;
}

void MarketEngine::moveNow(WorldState& world, std::string_view securityId, double logReturn) {
  if (!world.stocks.contains(securityId)) return;
  StockState& stock = world.stocks.edit().find(securityId)->second;
  stock.price = movedPrice(stock.price, DetMath::exp(logReturn));
  // Replaces the latest entry because a news move is not a new month; step appends the next one.
  // An empty history stays empty.
  if (!stock.history.empty()) stock.history.back() = stock.price;
}

void MarketEngine::pushDouble(std::vector<double>& list, double value) {
  const bool full = list.size() >= kHistoryLength;
  list.push_back(value);
  if (full) list.erase(list.begin());
}

void MarketEngine::publishNews(const Catalog& catalog, GameState& state, std::int64_t month) {
  WorldState& world = state.world;
  const EconomyDef& economy = catalog.economy;
  Rng rng = Rng::stream(state.seed, "news", month);
  std::vector<NewsItem> items;

  // Only nextRegimeId changes here; the regime in force stays until step switches it.
  world.nextRegimeId = nextRegime(economy.regime(world.regimeId), rng);

  // Three times in four the headline is about the regime really coming. Otherwise it is picked
  // from all regimes, which may still hit the right one, so the news is a hint and not a
  // certainty.
  const std::string subject =
      rng.nextDouble() < 0.75 ? world.nextRegimeId : rng.pick(economy.regimes).id;
  if (const std::vector<NewsTemplate>* macro = catalog.news.macroFor(subject);
      macro != nullptr && !macro->empty()) {
    items.push_back(NewsItem{"macro", rng.pick(*macro).id, std::nullopt, sentimentOf(subject)});
  }

  publishCompanyItems(catalog, state, rng, items);
  publishSectorItem(catalog, state, rng, items);

  if (!catalog.news.tips.empty()) {
    items.push_back(NewsItem{"tip", rng.pick(catalog.news.tips).id, std::nullopt, 0});
  }
  state.news = std::move(items);
}

}  // namespace morvane
