/*
 * Measures a game state through named metrics and decides from the results whether goals are met
 * and how many stars a level earns. A goal names a metric; evaluateOne finds it in the registry,
 * measures the player, brings the target to the same unit and compares the two. The list
 * evaluations, the win check and the star count all go through that one path, so they judge a goal
 * alike. Nothing here changes the game state: goals with held months work on a filtered copy of
 * the player. The registry is the one piece of shared data, built on first use and constant
 * afterwards.
 */
#include "goals/goals.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "errors.h"
#include "finance/valuation.h"

namespace morvane {
namespace {

using P = const PlayerState&;
using S = const GameState&;
using C = const Catalog&;

// Money enters the metrics as minor units, the same unit to which targetOf brings a money goal's
// target.
double m(Money amount) {
  return static_cast<double>(amount.value());
}
double n(std::int64_t count) {
  return static_cast<double>(count);
}

// The flag picks one side of a split: true sums the ETFs that track gold, false sums the rest. An
// ETF therefore counts towards gold.value or etfs.value, not both.
double etfValue(S s, C c, P p, bool gold) {
  Money total;
  for (const std::string& id : c.etfIds()) {
    const EtfDef& etf = c.etfs.at(id);
    if ((etf.tracks == EtfTracks::gold) == gold) total += Valuation::stockValue(s, p, id);
  }
  return m(total);
}

// Several lots of one company count once, and lots whose id is not a company, such as ETFs, are
// left out. The set holds views into the player's lots, which outlive it.
double distinctCompanies(C c, P p) {
  std::set<std::string_view> ids;
  for (const StockLot& lot : p.stockLots) {
    if (c.companies.contains(lot.stockId)) ids.insert(lot.stockId);
  }
  return n(static_cast<std::int64_t>(ids.size()));
}

// The best percentage by which a company's price stands above the player's average cost. A price
// of 15000 against an average of 12000 gives 25. The search starts at 0, so a player with nothing
// but losses, or no shares, gets 0 and not a negative figure.
double bestGainPct(S s, C c, P p) {
  std::vector<std::string_view> seen;
  double best = 0;
  for (const StockLot& lot : p.stockLots) {
    // averageCost already covers all the lots of a security, so later lots of the same id would
    // repeat the same result.
    if (std::find(seen.begin(), seen.end(), lot.stockId) != seen.end()) continue;
    seen.push_back(lot.stockId);
    if (!c.companies.contains(lot.stockId)) continue;
    const auto it = s.world.stocks.find(lot.stockId);
    if (it == s.world.stocks.end()) continue;
    const Money avg = Valuation::averageCost(p, lot.stockId);
    // The average is the divisor below; it is 0 when the lots hold no shares.
    if (avg.value() < 1) continue;
    const double gain = (m(it->second.price) / m(avg) - 1) * 100;
    if (gain > best) best = gain;
  }
  return best;
}

// Gives nullptr both for no id and for an id that matches none of the player's loans, so callers
// treat a loan that is gone like no loan. The pointer leads into the player's own list and must
// not outlive it.
const Loan* loanWithId(P p, const std::optional<std::int64_t>& id) {
  if (!id) return nullptr;
  for (const Loan& l : p.loans) {
    if (l.id == *id) return &l;
  }
  return nullptr;
}

// The order, keys and kinds here must match kMetricKeys entry by entry, or registry throws on
// first use. A new metric therefore goes into both at the same position. The lambdas can't capture
// anything, because MetricDef stores plain function pointers; whatever a metric needs must come
// from its three arguments.
std::vector<MetricDef> buildRegistry() {
  std::vector<MetricDef> r{
      {"cash", MetricKind::money, [](S, C, P p) { return m(p.cash); }},
      {"netWorth", MetricKind::money, [](S s, C, P p) { return m(Valuation::netWorth(s, p)); }},
      {"liabilities.total", MetricKind::money,
       [](S, C, P p) { return m(Valuation::liabilities(p)); }},
      {"liabilities.count", MetricKind::count,
       [](S, C, P p) { return n(Valuation::liabilityCount(p)); }},
      {"investments.value", MetricKind::money,
       [](S s, C, P p) { return m(Valuation::investments(s, p)); }},
      {"deposits.value", MetricKind::money, [](S, C, P p) { return m(Valuation::deposits(p)); }},
      {"funds.value", MetricKind::money, [](S s, C, P p) { return m(Valuation::fundValue(s, p)); }},
      {"stocks.value", MetricKind::money,
       [](S s, C, P p) { return m(Valuation::stockValue(s, p)); }},
      {"passiveIncome.monthly", MetricKind::money,
       [](S s, C c, P p) { return m(Valuation::passiveIncome(c, s, p)); }},
      {"freedom.ratio", MetricKind::ratio,
       [](S s, C c, P p) { return Valuation::freedomRatio(c, s, p); }},
      {"emergencyFund.months", MetricKind::months,
       [](S s, C c, P p) { return Valuation::emergencyMonths(c, s, p); }},
      {"creditScore", MetricKind::score, [](S, C, P p) { return n(p.creditScore); }},
      {"defaults.count", MetricKind::count, [](S, C, P p) { return n(p.defaults); }},
      {"sips.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.sips.size())); }},
      {"fds.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.fds.size())); }},
      {"rds.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.rds.size())); }},
      {"stocks.distinct", MetricKind::count, [](S, C c, P p) { return distinctCompanies(c, p); }},
      {"wellbeing", MetricKind::score, [](S, C, P p) { return n(p.wellbeing); }},
      {"insurance.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.policies.size())); }},
      {"card.balance", MetricKind::money,
       [](S, C, P p) { return p.card ? m(p.card->balance) : 0.0; }},
      {"properties.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.properties.size())); }},
      {"properties.value", MetricKind::money,
       [](S, C, P p) { return m(Valuation::propertyValue(p)); }},
      {"rent.monthly", MetricKind::money, [](S, C, P p) { return m(Valuation::monthlyRent(p)); }},
      {"bonds.value", MetricKind::money, [](S s, C, P p) { return m(Valuation::bondValue(s, p)); }},
      {"businesses.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.businesses.size())); }},
      {"month", MetricKind::count, [](S s, C, P) { return n(s.month); }},
      {"stats.interestEarned", MetricKind::money,
       [](S, C, P p) { return m(p.stats.interestEarned); }},
      {"stats.dividends", MetricKind::money, [](S, C, P p) { return m(p.stats.dividends); }},
      {"stats.coupons", MetricKind::money, [](S, C, P p) { return m(p.stats.coupons); }},
      {"stats.claimsPaid", MetricKind::money, [](S, C, P p) { return m(p.stats.claimsPaid); }},
      {"stats.realizedGains", MetricKind::money,
       [](S, C, P p) { return m(p.stats.realizedGains); }},
      {"stats.loansRepaid", MetricKind::count, [](S, C, P p) { return n(p.stats.loansRepaid); }},
      {"stats.coursesCompleted", MetricKind::count,
       [](S, C, P p) { return n(p.stats.coursesCompleted); }},
      {"gains.longTerm", MetricKind::money, [](S, C, P p) { return m(p.gainsLongTerm); }},
      {"etfs.value", MetricKind::money, [](S s, C c, P p) { return etfValue(s, c, p, false); }},
      {"gold.value", MetricKind::money, [](S s, C c, P p) { return etfValue(s, c, p, true); }},
      {"bonds.count", MetricKind::count,
       [](S, C, P p) { return n(static_cast<std::int64_t>(p.bonds.size())); }},
      {"funds.distinct", MetricKind::count,
       [](S, C, P p) {
         // Lots of the same fund collapse into one entry, so buying a fund in three lots still
         // counts as 1.
         std::set<std::string_view> ids;
         for (const FundLot& lot : p.fundLots)
           ids.insert(lot.fundId);
         return n(static_cast<std::int64_t>(ids.size()));
       }},
      {"stocks.bestGainPct", MetricKind::count, [](S s, C c, P p) { return bestGainPct(s, c, p); }},
      {"properties.unmortgaged", MetricKind::count,
       [](S, C, P p) {
         std::int64_t count = 0;
         for (const Property& prop : p.properties) {
           // A property counts as unmortgaged when it has no loan id or when its loan is no longer
           // in the player's list.
           if (!loanWithId(p, prop.loanId)) ++count;
         }
         return n(count);
       }},
      {"properties.equity", MetricKind::money,
       [](S, C, P p) {
         Money equity;
         for (const Property& prop : p.properties) {
           // A property worth 5,000,000 with 3,000,000 outstanding adds 2,000,000; without a
           // matching loan its full value counts.
           const Loan* loan = loanWithId(p, prop.loanId);
           equity += prop.value - (loan ? loan->outstanding : Money());
         }
         return m(equity);
       }},
      {"business.profitMonthly", MetricKind::money,
       [](S, C, P p) {
         Money total;
         for (const OwnedBusiness& b : p.businesses)
           total += b.lastProfit;
         return m(total);
       }},
      {"sip.maxInstallments", MetricKind::count,
       [](S, C, P p) {
         // Takes the longest-running plan and not the sum: plans with 12 and 30 installments give
         // 30, and no plans give 0.
         std::int64_t most = 0;
         for (const Sip& sip : p.sips)
           most = std::max(most, sip.installments);
         return n(most);
       }},
      {"economy.recession", MetricKind::count,
       [](S s, C, P) { return s.world.regimeId == "recession" ? 1.0 : 0.0; }},
  };
  return r;
}

// Drops what the player took on in fewer than `months` months, copying a shared list only when
// something goes.
template <typename List, typename Since>
void dropYoung(List& list, const GameState& state, std::int64_t months, Since since) {
  // The starting month counts as zero months held. In month 20 with 6 months asked, an item from
  // month 15 has 5 and goes, while one from month 14 has 6 and stays.
  const auto young = [&](const auto& item) { return state.month - since(item) < months; };
  if (std::none_of(list.begin(), list.end(), young)) return;
  // The list's type decides this at compile time: a list that offers edit() is changed through it,
  // any other is erased from directly.
  if constexpr (requires { list.edit(); })
    std::erase_if(list.edit(), young);
  else
    std::erase_if(list, young);
}

// The player as the goal sees them: only what they have held for at least `months` months.
PlayerState heldFor(const GameState& state, const PlayerState& player, std::int64_t months) {
  // Works on a copy, so the state's player keeps everything. Cash, loans, the card balance and the
  // statistics are not filtered: a loan still counts in full as a liability even when the property
  // bought with it has been dropped here.
  PlayerState held = player;
  dropYoung(held.stockLots, state, months, [](const StockLot& x) { return x.month; });
  dropYoung(held.fundLots, state, months, [](const FundLot& x) { return x.month; });
  dropYoung(held.sips, state, months, [](const Sip& x) { return x.startMonth; });
  dropYoung(held.fds, state, months, [](const FixedDeposit& x) { return x.startMonth; });
  dropYoung(held.rds, state, months, [](const RecurringDeposit& x) { return x.startMonth; });
  dropYoung(held.policies, state, months, [](const InsurancePolicy& x) { return x.startMonth; });
  dropYoung(held.bonds, state, months, [](const BondHolding& x) { return x.startMonth; });
  dropYoung(held.properties, state, months, [](const Property& x) { return x.boughtMonth; });
  dropYoung(held.businesses, state, months, [](const OwnedBusiness& x) { return x.boughtMonth; });
  return held;
}

// Every goal met; an empty list asks for nothing.
bool everyMet(const GameState& state, const Catalog& catalog, const std::vector<GoalDef>& goals) {
  for (const GoalDef& g : goals) {
    if (!Goals::evaluateOne(state, catalog, g).met) return false;
  }
  return true;
}

}  // namespace

// Built and checked once, on the first call. If the check throws, the static stays uninitialised
// and the next call builds and checks again.
const std::vector<MetricDef>& Metrics::registry() {
  static const std::vector<MetricDef> registry = [] {
    std::vector<MetricDef> r = buildRegistry();
    // The content reader checks goals against the same vocabulary.
    for (std::size_t i = 0; i < r.size(); ++i) {
      // The sizes are compared first, so a shorter kMetricKeys is never indexed past its end.
      if (r.size() != kMetricKeys.size() || r[i].key != kMetricKeys[i].key ||
          r[i].kind != kMetricKeys[i].kind) {
        throw StateError("The metric registry and the goal vocabulary disagree");
      }
    }
    return r;
  }();
  return registry;
}

// The returned pointer stays valid, since the registry is not changed after it is built.
const MetricDef* Metrics::find(std::string_view key) {
  for (const MetricDef& def : registry()) {
    if (def.key == key) return &def;
  }
  return nullptr;
}

bool Goals::compare(std::string_view op, double value, double target) {
  // Checking the operator first means an unknown one throws even when a number is NaN, and leaves
  // "==" as the sole case for the last return.
  if (!isGoalOperator(op)) throw ArgumentError("Unknown operator " + std::string(op));
  if (std::isnan(value) || std::isnan(target)) return false;
  if (op == ">=") return value >= target;
  if (op == "<=") return value <= target;
  if (op == ">") return value > target;
  if (op == "<") return value < target;
  // Equality is exact, with no tolerance, which suits whole counts and minor units better than
  // ratios.
  return value == target;
}

// A money goal of 5000 becomes 500000 minor units; counts, scores, months and ratios stay as
// written. A metric missing from the vocabulary also leaves the value unscaled, but evaluateOne
// rejects such a goal before it gets here.
double Goals::targetOf(const GoalDef& goal) {
  const MetricKey* key = findMetricKey(goal.metric);
  return key && key->kind == MetricKind::money ? goal.value * 100 : goal.value;
}

GoalStatus Goals::evaluateOne(const GameState& state, const Catalog& catalog, const GoalDef& goal) {
  const MetricDef* def = Metrics::find(goal.metric);
  if (!def) throw StateError("Unknown metric " + goal.metric);
  // The filtered copy is made just for goals that ask for held months; other goals measure the
  // state's player directly.
  const double value =
      goal.heldMonths > 0
          ? def->value(state, catalog, heldFor(state, state.player(), goal.heldMonths))
          : def->value(state, catalog, state.player());
  const double target = targetOf(goal);
  return GoalStatus{goal, def->kind, value, target, compare(goal.op, value, target)};
}

std::vector<GoalStatus> Goals::evaluateAll(const GameState& state, const Catalog& catalog,
                                           const std::vector<GoalDef>& goals) {
  std::vector<GoalStatus> out;
  out.reserve(goals.size());
  // Results keep the order of the goals, so a caller can match them by position.
  for (const GoalDef& g : goals)
    out.push_back(evaluateOne(state, catalog, g));
  return out;
}

std::vector<GoalStatus> Goals::evaluate(const GameState& state, const Catalog& catalog,
                                        const LevelDef& level) {
  return evaluateAll(state, catalog, level.goals);
}

bool Goals::allMet(const GameState& state, const Catalog& catalog, const LevelDef& level) {
  // Without this test the loop below would pass a level with no goals as met. Star goals differ:
  // in everyMet an empty list counts as met.
  if (level.goals.empty()) return false;
  // All goals are evaluated before the first miss is looked for, so an unknown metric or operator
  // throws even when an earlier goal is unmet.
  const std::vector<GoalStatus> statuses = evaluate(state, catalog, level);
  for (const GoalStatus& s : statuses) {
    if (!s.met) return false;
  }
  return true;
}

// Starts from one star without looking at the level's main goals, so it is meant to be called once
// the level is won.
int Goals::starsFor(const GameState& state, const Catalog& catalog, const LevelDef& level) {
  if (level.fullLength) {
    const auto bonus = [&](const std::vector<GoalDef>& goals) {
      return !goals.empty() && everyMet(state, catalog, goals);
    };
    // The stars build on each other here: three-star goals are not looked at until the two-star
    // goals are met. An empty bonus list earns no star, unlike the empty lists of a speed level
    // below.
    if (!bonus(level.twoStarGoals)) return 1;
    return bonus(level.threeStarGoals) ? 3 : 2;
  }
  // A speed level's star goals are what a star asks besides the month: a quick win made on
  // borrowed money, say, earns fewer stars.
  int stars = 1;
  // The month limit itself still counts. With limits of 24 and 18 months and no star goals, month
  // 15 gives 3 stars, month 20 gives 2 and month 25 gives 1. A level without a limit can't give
  // that star.
  if (level.twoStarMonths && state.month <= *level.twoStarMonths &&
      everyMet(state, catalog, level.twoStarGoals))
    ++stars;
  // Tested apart from the second star, so meeting this condition alone gives 2 stars in total.
  if (level.threeStarMonths && state.month <= *level.threeStarMonths &&
      everyMet(state, catalog, level.threeStarGoals))
    ++stars;
  return stars;
}

}  // namespace morvane
