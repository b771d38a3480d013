#include "support/battery.h"

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "finance/valuation.h"
#include "goals/goals.h"

namespace morvane::content {
namespace {

bool accepted(const Turn& turn, const Command& command) {
  return turn.engine().validate(turn.state(), command).empty();
}

// The largest n in [lo, hi] whose command the game accepts, for commands that are accepted up
// to some n and refused above it (amounts that cash must cover); none when even lo is refused.
template <typename Make>
std::optional<std::int64_t> largestAccepted(const Turn& turn, std::int64_t lo, std::int64_t hi,
                                            const Make& make) {
  if (hi < lo || !accepted(turn, Command("p1", make(lo)))) return std::nullopt;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (accepted(turn, Command("p1", make(mid))))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

std::int64_t stepsIn(Money amount, std::int64_t step) {
  return (std::max<std::int64_t>(amount.value(), 1) + step - 1) / step;
}

// Spends as much of the cash as the command takes, n counting steps of `step` minor units
// from the smallest amount the product takes.
template <typename Make>
void spendAll(Turn& turn, std::int64_t step, Money least, const Make& make) {
  const std::int64_t most = turn.player().cash.value() / step;
  if (const auto n = largestAccepted(turn, stepsIn(least, step), most, make)) {
    turn.trySend(Command("p1", make(*n)));
  }
}

void allInStock(Turn& turn, const std::string& id) {
  const auto it = turn.state().world.stocks.find(id);
  if (it == turn.state().world.stocks.end() || !it->second.price.isPositive()) return;
  spendAll(turn, it->second.price.value(), it->second.price, [&](std::int64_t n) {
    return BuyStock{id, n};
  });
}

void allInFund(Turn& turn, const std::string& id) {
  const Money least = turn.catalog().funds.at(id).minInvestment;
  spendAll(turn, 100, least, [&](std::int64_t n) { return BuyFund{id, Money::units(n)}; });
}

void allInBond(Turn& turn, const std::string& id) {
  const std::int64_t step = std::max<std::int64_t>(1, turn.catalog().bonds.step.value());
  spendAll(turn, step, turn.catalog().bonds.minimum, [&](std::int64_t n) {
    return BuyBond{id, Money(n * step)};
  });
}

void allInDeposit(Turn& turn, std::int64_t tenure) {
  spendAll(turn, 100, turn.catalog().economy.fdMinimum, [&](std::int64_t n) {
    return OpenFd{Money::units(n), tenure};
  });
}

std::optional<std::string> firstIndexEtf(const Catalog& catalog) {
  for (const std::string& id : catalog.etfIds()) {
    if (catalog.etfs.at(id).tracks == EtfTracks::marketIndex) return id;
  }
  return std::nullopt;
}

std::optional<std::string> firstIndexFund(const Catalog& catalog) {
  for (const std::string& id : catalog.fundIds()) {
    if (catalog.funds.at(id).kind == FundKind::equityIndex) return id;
  }
  return catalog.fundIds().empty() ? std::nullopt : std::optional(catalog.fundIds().front());
}

// All cash into the broadest investment the level opens: an index ETF, else an index fund,
// else a year's deposit.
void investAll(Turn& turn) {
  const GameState& s = turn.state();
  const Catalog& catalog = turn.catalog();
  if (const auto etf = firstIndexEtf(catalog); etf && s.isUnlocked("etfs")) {
    allInStock(turn, *etf);
  } else if (const auto fund = firstIndexFund(catalog); fund && s.isUnlocked("funds")) {
    allInFund(turn, *fund);
  } else if (s.isUnlocked("bank.fd")) {
    allInDeposit(turn, 12);
  }
}

const LoanProductDef* personalLoan(const Catalog& catalog) {
  return catalog.loanProducts.find("personal");
}

void takeLargestLoan(Turn& turn) {
  const LoanProductDef* product = personalLoan(turn.catalog());
  if (product == nullptr) return;
  const std::int64_t most = static_cast<std::int64_t>(
      static_cast<double>(turn.player().salary.value()) / 100 * product->maxSalaryMultiple);
  const std::int64_t least = std::max<std::int64_t>(1, product->minAmount.value() / 100);
  const auto n = largestAccepted(turn, least, most, [&](std::int64_t units) {
    return TakeLoan{product->id, Money::units(units), product->maxTenure};
  });
  if (n) turn.trySend(Command("p1", TakeLoan{product->id, Money::units(*n), product->maxTenure}));
}

// The month's net inflow before the player acts: salary less tax, bills and instalments.
Money monthlySurplus(const GameState& state) {
  const MonthReport* report = state.lastReport();
  if (report == nullptr) return Money();
  const Money surplus = report->cashEnd - report->cashStart;
  return surplus.isPositive() ? surplus : Money();
}

std::string sensibleOption(const Script& lesson, const PendingDecision& d) {
  if (const auto it = lesson.choices.find(d.eventId); it != lesson.choices.end()) {
    for (const DecisionOption& o : d.options) {
      if (o.id == it->second) return o.id;
    }
  }
  return d.options.empty() ? std::string() : d.options.front().id;
}

// The last month that still earns three stars: the three-star month, else the month limit of a
// level whose stars come from its goals at the end.
std::optional<std::int64_t> lastThreeStarMonth(const LevelDef& level) {
  if (level.threeStarMonths) return level.threeStarMonths;
  return level.monthLimit;
}

const LevelDef& levelOf(const Turn& turn) {
  return turn.catalog().level(turn.state().levelId);
}

std::int64_t shortestTenure(const std::vector<TenureSpread>& tenures) {
  return std::min_element(tenures.begin(), tenures.end(),
                          [](const auto& a, const auto& b) { return a.months < b.months; })
      ->months;
}

void allInRd(Turn& turn) {
  const std::int64_t tenure = shortestTenure(turn.catalog().economy.rdTenures);
  spendAll(turn, 100, turn.catalog().economy.rdMinimum, [&](std::int64_t n) {
    return OpenRd{Money::units(n), tenure};
  });
}

// Cash the player keeps back: what a cash goal of the level asks for, else a month of bills.
Money cashFloat(const Turn& turn) {
  const LevelDef& level = levelOf(turn);
  double most = -1;
  for (const auto* goals : {&level.goals, &level.twoStarGoals, &level.threeStarGoals}) {
    for (const GoalDef& g : *goals) {
      if (g.metric == "cash" && (g.op == ">=" || g.op == ">")) {
        most = std::max(most, Goals::targetOf(g));
      }
    }
  }
  if (most >= 0) return Money(static_cast<std::int64_t>(most) + 1);
  Money bills;
  for (const Expense& e : turn.player().expenses)
    bills += e.amount;
  return bills;
}

void depositAboveFloat(Turn& turn, std::int64_t tenure) {
  const Money spare = turn.player().cash - cashFloat(turn);
  if (spare < turn.catalog().economy.fdMinimum) return;
  const std::int64_t most = spare.value() / 100;
  const auto n = largestAccepted(turn, stepsIn(turn.catalog().economy.fdMinimum, 100), most,
                                 [&](std::int64_t units) {
                                   return OpenFd{Money::units(units), tenure};
                                 });
  if (n) turn.trySend(Command("p1", OpenFd{Money::units(*n), tenure}));
}

void payCardFromCash(Turn& turn) {
  const auto& card = turn.player().card;
  if (!card || !card->balance.isPositive()) return;
  const Money amount = std::min(card->balance, turn.player().cash);
  if (amount.isPositive()) turn.trySend(Command("p1", PayCard{amount}));
}

const Loan* loanById(const PlayerState& player, std::int64_t id) {
  for (const Loan& loan : player.loans) {
    if (loan.id == id) return &loan;
  }
  return nullptr;
}

// Pays the card, then prepays the loans, dearest first, as far as the cash goes.
void clearDebts(Turn& turn) {
  payCardFromCash(turn);
  std::vector<std::int64_t> ids;
  for (const Loan& loan : turn.player().loans)
    ids.push_back(loan.id);
  std::sort(ids.begin(), ids.end(), [&](std::int64_t a, std::int64_t b) {
    const Loan& la = *loanById(turn.player(), a);
    const Loan& lb = *loanById(turn.player(), b);
    return la.rate.value() > lb.rate.value() || (la.rate.value() == lb.rate.value() && a < b);
  });
  for (std::int64_t id : ids) {
    const Loan* loan = loanById(turn.player(), id);
    if (loan == nullptr) continue;
    const auto n = largestAccepted(turn, 1, loan->outstanding.value(), [&](std::int64_t cents) {
      return PrepayLoan{id, Money(cents), PrepayMode::reduceTenure};
    });
    if (n) turn.trySend(Command("p1", PrepayLoan{id, Money(*n), PrepayMode::reduceTenure}));
  }
}

std::int64_t sharesHeld(const PlayerState& player, const std::string& id) {
  std::int64_t shares = 0;
  for (const StockLot& lot : player.stockLots) {
    if (lot.stockId == id) shares += lot.shares;
  }
  return shares;
}

void sellAll(Turn& turn, const std::string& id) {
  if (const std::int64_t shares = sharesHeld(turn.player(), id); shares > 0) {
    turn.trySend(Command("p1", SellStock{id, shares}));
  }
}

std::optional<std::string> goldEtf(const Catalog& catalog) {
  for (const std::string& id : catalog.etfIds()) {
    if (catalog.etfs.at(id).tracks == EtfTracks::gold) return id;
  }
  return std::nullopt;
}

// Gold up to the middle of the band the level's gold goals set, else a tenth of the cash.
void someGold(Turn& turn) {
  const auto etf = goldEtf(turn.catalog());
  if (!etf || !turn.state().isUnlocked("etfs")) return;
  const auto price = turn.state().world.stocks.find(*etf);
  if (price == turn.state().world.stocks.end() || !price->second.price.isPositive()) return;
  double low = 0;
  double high = 0;
  for (const GoalDef& g : levelOf(turn).goals) {
    if (g.metric != "gold.value") continue;
    if (g.op == ">=" || g.op == ">") low = Goals::targetOf(g);
    if (g.op == "<=" || g.op == "<") high = Goals::targetOf(g);
  }
  const double held =
      static_cast<double>(sharesHeld(turn.player(), *etf)) * price->second.price.value();
  const double want = low > 0 ? (high > low ? (low + high) / 2 : low * 1.2)
                              : static_cast<double>(turn.player().cash.value()) / 10;
  if (held >= (low > 0 ? low : want / 2)) return;
  const auto shares =
      static_cast<std::int64_t>((want - held) / static_cast<double>(price->second.price.value()));
  if (shares > 0) turn.trySend(Command("p1", BuyStock{*etf, shares}));
}

// The smallest plan the index fund takes, started once.
void tokenPlan(Turn& turn) {
  const auto fund = firstIndexFund(turn.catalog());
  if (!fund || !turn.state().isUnlocked("funds.sip") || !turn.player().sips.empty()) return;
  const Money token = std::max(Money::units(100), turn.catalog().funds.at(*fund).minInvestment);
  turn.trySend(Command("p1", StartSip{*fund, token}));
}

// The companies a family plays one at a time: the most volatile (quickest past a target) and
// the best payers (dividend goals), five of each, so the battery stays affordable.
std::vector<std::string> pickedCompanies(const Catalog& catalog) {
  std::vector<std::string> ids = catalog.companyIds();
  const auto top = [&](auto key) {
    std::vector<std::string> sorted = ids;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
      return key(catalog.companies.at(a)) > key(catalog.companies.at(b));
    });
    sorted.resize(std::min<std::size_t>(sorted.size(), 5));
    return sorted;
  };
  std::vector<std::string> out = top([](const CompanyDef& c) { return c.volMonthlyPct; });
  for (const std::string& id : top([](const CompanyDef& c) { return c.dividendYieldPct; })) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

// Cash above what the player keeps back (cashFloat).
Money spareCash(const Turn& turn) {
  return (turn.player().cash - cashFloat(turn)).max(Money());
}

// Two funds a lump is split over: the index fund and the first fund that counts as a reserve
// (liquid or debt), else the next fund.
std::vector<std::string> twoFunds(const Catalog& catalog) {
  std::vector<std::string> out;
  if (const auto index = firstIndexFund(catalog)) out.push_back(*index);
  for (const std::string& id : catalog.fundIds()) {
    const FundKind kind = catalog.funds.at(id).kind;
    const bool reserve = kind == FundKind::liquid || kind == FundKind::debt;
    if (out.size() < 2 && reserve && std::find(out.begin(), out.end(), id) == out.end())
      out.push_back(id);
  }
  for (const std::string& id : catalog.fundIds()) {
    if (out.size() < 2 && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

void splitOverFunds(Turn& turn, Money amount, std::vector<std::string> funds = {}) {
  if (funds.empty()) funds = twoFunds(turn.catalog());
  if (funds.empty()) return;
  const Money each = Money::units(amount.value() / 100 / static_cast<std::int64_t>(funds.size()));
  for (const std::string& id : funds)
    turn.trySend(Command("p1", BuyFund{id, each}));
}

// A recurring deposit of the shortest tenure whose first installment is the whole amount.
void lumpRd(Turn& turn, Money amount) {
  const std::int64_t tenure = shortestTenure(turn.catalog().economy.rdTenures);
  const auto n = largestAccepted(turn, stepsIn(turn.catalog().economy.rdMinimum, 100),
                                 amount.value() / 100, [&](std::int64_t units) {
                                   return OpenRd{Money::units(units), tenure};
                                 });
  if (n) turn.trySend(Command("p1", OpenRd{Money::units(*n), tenure}));
}

bool atLastThreeStarMonth(const Turn& turn) {
  return turn.state().month == lastThreeStarMonth(levelOf(turn));
}

// A personal loan as large as the dear debts (the card, and loans at 12 % or more), which then
// pays them.
void refinanceDearDebts(Turn& turn) {
  const LoanProductDef* product = personalLoan(turn.catalog());
  if (product == nullptr || turn.player().stats.loansRepaid > 0) return;
  for (const Loan& loan : turn.player().loans) {
    if (loan.productId == product->id) return;
  }
  Money dear = turn.player().card ? turn.player().card->balance : Money();
  std::vector<std::int64_t> dearIds;
  for (const Loan& loan : turn.player().loans) {
    if (loan.rate.value() >= Rate::percent(12).value()) {
      dear += loan.outstanding;
      dearIds.push_back(loan.id);
    }
  }
  if (!dear.isPositive()) return;
  const Money amount = dear.max(product->minAmount);
  if (!turn.trySend(Command("p1", TakeLoan{product->id, amount, product->maxTenure}))) return;
  payCardFromCash(turn);
  for (std::int64_t id : dearIds) {
    if (const Loan* loan = loanById(turn.player(), id)) {
      turn.trySend(Command("p1", PrepayLoan{id, loan->outstanding, PrepayMode::reduceTenure}));
    }
  }
}

double goalTarget(const LevelDef& level, std::string_view metric) {
  for (const GoalDef& g : level.goals) {
    if (g.metric == metric && (g.op == ">=" || g.op == ">")) return Goals::targetOf(g);
  }
  return 0;
}

// Every personal loan the bank still grants, each as large as it goes, up to three.
void takeLargestLoans(Turn& turn) {
  for (int i = 0; i < 3; ++i) {
    const std::size_t held = turn.player().loans.size();
    takeLargestLoan(turn);
    if (turn.player().loans.size() == held) return;
  }
}

// A hedge made at once: gold within the level's band, the smallest plan and the rest into the
// index fund.
void hedgeAtOnce(Turn& turn) {
  someGold(turn);
  tokenPlan(turn);
  if (const auto fund = firstIndexFund(turn.catalog())) {
    const Money spare = spareCash(turn);
    if (spare >= turn.catalog().funds.at(*fund).minInvestment)
      turn.trySend(Command("p1", BuyFund{*fund, Money::units(spare.value() / 100)}));
  }
}

void redeemAll(Turn& turn, const std::string& fundId) {
  if (const std::int64_t units = Valuation::unitsOf(turn.player(), fundId); units > 0)
    turn.trySend(Command("p1", RedeemFund{fundId, units}));
}

// The companies (not ETFs) the player holds, in the order of their lots.
std::vector<std::string> companiesHeld(const Turn& turn) {
  std::vector<std::string> out;
  for (const StockLot& lot : turn.player().stockLots) {
    if (turn.catalog().companies.find(lot.stockId) != nullptr &&
        std::find(out.begin(), out.end(), lot.stockId) == out.end())
      out.push_back(lot.stockId);
  }
  return out;
}

// The cheapest listing that is not an auction, on the smallest down payment the bank takes.
void buyCheapestProperty(Turn& turn) {
  const Listing* cheapest = nullptr;
  for (const Listing& l : turn.state().world.listings) {
    if (!l.auction && (!cheapest || l.price < cheapest->price)) cheapest = &l;
  }
  if (cheapest == nullptr) return;
  const std::int64_t id = cheapest->id;
  for (std::int64_t pct = 5; pct <= 100; pct += 5) {
    if (turn.trySend(Command("p1", BuyProperty{id, pct, 240}))) return;
  }
}

// The first command of a type in the lesson script, as written.
std::optional<Json> lessonCommand(const Script& lesson, std::string_view type) {
  for (const ScriptStep& step : lesson.steps) {
    for (const auto* list : {&step.mustDo, &step.tryDo}) {
      for (const Json& command : *list) {
        const Json* kind = field(command, "type");
        if (kind && *kind == type) return command;
      }
    }
  }
  return std::nullopt;
}

// The paper gain on a security held, in minor units; 0 without a price.
double stockGain(const Turn& turn, const std::string& id) {
  const auto it = turn.state().world.stocks.find(id);
  if (it == turn.state().world.stocks.end()) return 0;
  return static_cast<double>(sharesHeld(turn.player(), id)) *
         static_cast<double>(
             (it->second.price - Valuation::averageCost(turn.player(), id)).value());
}

// A gain that covers the level's realised-gains goal with a tenth to spare (any gain without one).
bool coversGainGoal(const Turn& turn, double gain) {
  return gain >= std::max(goalTarget(levelOf(turn), "stats.realizedGains") * 1.1, 1.0);
}

// The ids the lesson script's commands of a type name in a field, in order, each once.
std::vector<std::string> lessonIds(const Script& lesson, std::string_view type,
                                   std::string_view key) {
  std::vector<std::string> out;
  for (const ScriptStep& step : lesson.steps) {
    for (const auto* list : {&step.mustDo, &step.tryDo}) {
      for (const Json& command : *list) {
        const Json* kind = field(command, "type");
        const Json* id = field(command, key);
        if (!kind || !id || !id->is_string() || *kind != type) continue;
        if (std::find(out.begin(), out.end(), id->get<std::string>()) == out.end())
          out.push_back(id->get<std::string>());
      }
    }
  }
  return out;
}

// Holds each of the policies, buying those it lacks.
void insureAs(Turn& turn, const std::vector<std::string>& policies) {
  for (const std::string& id : policies) {
    const auto& held = turn.player().policies;
    if (std::none_of(held.begin(), held.end(), [&](const auto& p) { return p.policyId == id; }))
      turn.trySend(Command("p1", BuyInsurance{id}));
  }
}

// The lesson script without its commands of a type.
Script withoutCommands(Script script, std::string_view type) {
  for (ScriptStep& step : script.steps) {
    for (auto* list : {&step.mustDo, &step.tryDo}) {
      std::erase_if(*list, [&](const Json& command) {
        const Json* kind = field(command, "type");
        return kind && *kind == type;
      });
    }
  }
  return script;
}

// The month a goal is checked for three stars: the last three-star month, or the month limit of
// a level whose stars come from its goals at the end; none for a level without either.
std::int64_t checkMonth(const Turn& turn) {
  return lastThreeStarMonth(levelOf(turn)).value_or(600);
}

Money monthlyBills(const PlayerState& player) {
  Money bills;
  for (const Expense& e : player.expenses)
    bills += e.amount;
  return bills;
}

// The first month from which the longest personal loan is still running at the check.
std::int64_t stillRunningFrom(const Turn& turn) {
  const LoanProductDef* product = personalLoan(turn.catalog());
  return product == nullptr ? 1 : checkMonth(turn) - product->maxTenure + 2;
}

// The starting shares of the level's companies.
std::vector<std::string> startingCompanies(const Turn& turn) {
  std::vector<std::string> ids;
  for (const StartHolding& h : levelOf(turn).start.holdings) {
    if (h.kind == "stock" && turn.catalog().companies.find(h.id) != nullptr) ids.push_back(h.id);
  }
  return ids;
}

void buyBackEvenly(Turn& turn, const std::vector<std::string>& ids, Money budget) {
  if (ids.empty() || !budget.isPositive()) return;
  const Money each = Money(budget.value() / static_cast<std::int64_t>(ids.size()));
  for (const std::string& id : ids) {
    const auto it = turn.state().world.stocks.find(id);
    if (it == turn.state().world.stocks.end() || !it->second.price.isPositive()) continue;
    if (const std::int64_t shares = each.value() / it->second.price.value(); shares > 0)
      turn.trySend(Command("p1", BuyStock{id, shares}));
  }
}

void cancelPolicies(Turn& turn) {
  std::vector<std::string> ids;
  for (const InsurancePolicy& p : turn.player().policies)
    ids.push_back(p.policyId);
  for (const std::string& id : ids)
    turn.trySend(Command("p1", CancelInsurance{id}));
}

std::optional<std::string> cheapestPolicy(const Turn& turn) {
  std::optional<std::string> best;
  Money lowest;
  for (const std::string& id : turn.catalog().insuranceIds()) {
    const Money premium = turn.catalog().insurance.at(id).premiumFor(turn.player().salary);
    if (!best || premium < lowest) {
      best = id;
      lowest = premium;
    }
  }
  return best;
}

// The lesson's play with a few moves of a family's own after the lesson's each month, so that
// only those moves tell the two apart.
void addOnLesson(std::vector<Strategy>& out, std::string name, std::vector<std::string> features,
                 const Script& base, std::function<void(Turn&)> extra) {
  Strategy s{std::move(name), std::move(features), playerOf(base), std::nullopt, {}};
  s.player.move = [lessonMove = s.player.move, extra = std::move(extra)](Turn& turn) {
    if (lessonMove) lessonMove(turn);
    if (turn.playing()) extra(turn);
  };
  out.push_back(std::move(s));
}

// Families built on the lesson's own play: the level's bad habit undone at several months,
// the lesson's money borrowed and left running, each product a goal asks for held only
// around the check, and the lesson's loan taken as a personal loan.
void addLessonFamilies(const Catalog& catalog, const Script& lesson,
                       const std::vector<std::string>& picked, std::vector<Strategy>& out) {
  // Every starting share sold in a panic in the first month and bought back, with what the
  // sale brought, in a later month.
  for (const std::int64_t month : {2, 3, 6, 12}) {
    addOnLesson(out, "shares.panicBuyBack.m" + std::to_string(month), {"stocks"}, lesson,
                [month](Turn& turn) {
                  const std::vector<std::string> ids = startingCompanies(turn);
                  if (turn.state().month == 1 && !companiesHeld(turn).empty()) {
                    for (const std::string& id : ids)
                      sellAll(turn, id);
                  }
                  if (turn.state().month == month && companiesHeld(turn).empty()) {
                    buyBackEvenly(turn, ids, spareCash(turn));
                  }
                });
  }
  const bool borrows = lessonCommand(lesson, "takeLoan").has_value();
  if (personalLoan(catalog) != nullptr && !borrows) {
    // The largest loan beside the lesson from the start, or into the index early in a level
    // won by speed and just before the check in a story level, taken late enough to be still
    // running at the check.
    addOnLesson(out, "borrowed.lesson", {"loans"}, lesson, [](Turn& turn) {
      if (turn.state().month == std::max<std::int64_t>(1, stillRunningFrom(turn)))
        takeLargestLoan(turn);
    });
    addOnLesson(out, "borrowed.lateIndex", {"loans"}, lesson, [](Turn& turn) {
      const std::int64_t month = levelOf(turn).fullLength
                                     ? checkMonth(turn) - 2
                                     : std::max<std::int64_t>(2, stillRunningFrom(turn));
      if (turn.state().month != month) return;
      takeLargestLoan(turn);
      investAll(turn);
    });
    // The largest loan into one volatile company, sold once it is 2 % up, the loan left running
    // or repaid from the sale.
    for (const bool repaid : {false, true}) {
      for (const std::string& id : picked) {
        Strategy s{(repaid ? "borrowed.gainRepaid." : "borrowed.gainSold.") + id,
                   {"loans", "stocks"},
                   Player{},
                   std::nullopt,
                   {}};
        s.player.choose = [lesson](const PendingDecision& d) { return sensibleOption(lesson, d); };
        s.player.move = [id, repaid](Turn& turn) {
          const std::int64_t held = sharesHeld(turn.player(), id);
          if (held == 0) {
            if (turn.player().stats.realizedGains.isPositive()) {
              if (repaid) clearDebts(turn);
              return;
            }
            if (turn.player().loans.empty()) takeLargestLoan(turn);
            allInStock(turn, id);
            return;
          }
          const auto it = turn.state().world.stocks.find(id);
          if (it == turn.state().world.stocks.end()) return;
          const Money cost = Valuation::averageCost(turn.player(), id);
          if (it->second.price.value() * 100 < cost.value() * 102) return;
          turn.trySend(Command("p1", SellStock{id, held}));
          if (repaid) clearDebts(turn);
        };
        out.push_back(std::move(s));
      }
    }
  }
  // Each product the lesson buys that a goal can ask for, left out of the lesson and bought
  // only halfway to the check or at the check itself.
  for (const std::string_view type : {"buyInsurance", "openFd", "openRd", "startSip"}) {
    const std::optional<Json> command = lessonCommand(lesson, type);
    if (!command) continue;
    const Script without = withoutCommands(lesson, type);
    for (const bool atCheck : {false, true}) {
      addOnLesson(
          out, "checkOnly." + std::string(type) + (atCheck ? ".atCheck" : ".halfway"), {}, without,
          [command = *command, atCheck](Turn& turn) {
            const std::int64_t check = checkMonth(turn);
            if (turn.state().month != (atCheck ? check : (check + 1) / 2)) return;
            try {
              turn.trySend(Command::fromJson(resolveRefs(command, turn.state(), turn.catalog())));
            } catch (const CoreError&) {
            }
          });
    }
  }
  if (lessonCommand(lesson, "buyInsurance")) {
    // The lesson's cover cancelled once it has paid a claim, the cheapest cover bought at the
    // check.
    addOnLesson(
        out, "checkOnly.insurance.cancelledAfterClaim", {"insurance"}, lesson, [](Turn& turn) {
          if (turn.player().stats.claimsPaid.isPositive() && turn.state().month < checkMonth(turn))
            cancelPolicies(turn);
          if (turn.state().month == checkMonth(turn) && turn.player().policies.empty()) {
            if (const auto id = cheapestPolicy(turn))
              turn.trySend(Command("p1", BuyInsurance{*id}));
          }
        });
  }
  // The lesson's loan taken as a personal loan instead.
  if (const std::optional<Json> loan = lessonCommand(lesson, "takeLoan");
      loan && personalLoan(catalog) != nullptr && loan->value("productId", "") != "personal") {
    Script swapped = lesson;
    for (ScriptStep& step : swapped.steps) {
      for (auto* list : {&step.mustDo, &step.tryDo}) {
        for (Json& c : *list) {
          const Json* kind = field(c, "type");
          if (kind && *kind == "takeLoan") c["productId"] = personalLoan(catalog)->id;
        }
      }
    }
    out.push_back(
        Strategy{"lesson.loanAsPersonal", {"loans"}, playerOf(swapped), std::nullopt, {}});
  }
  // The smallest plan from the start, the cash held and put into the index from two thirds of
  // the way to the check, beside three months of bills.
  if (const auto fund = firstIndexFund(catalog)) {
    Strategy s{"plan.tokenLateIndex", {"funds.sip", "etfs"}, Player{}, std::nullopt, {}};
    s.player.choose = [lesson](const PendingDecision& d) { return sensibleOption(lesson, d); };
    s.player.move = [](Turn& turn) {
      tokenPlan(turn);
      if (3 * turn.state().month < 2 * checkMonth(turn)) return;
      const auto etf = firstIndexEtf(turn.catalog());
      const auto it = etf ? turn.state().world.stocks.find(*etf) : turn.state().world.stocks.end();
      if (it == turn.state().world.stocks.end() || !it->second.price.isPositive()) return;
      const Money spare = turn.player().cash - Money(3 * monthlyBills(turn.player()).value());
      if (const std::int64_t shares = spare.value() / it->second.price.value(); shares > 0)
        turn.trySend(Command("p1", BuyStock{*etf, shares}));
    };
    out.push_back(std::move(s));
  }
}

}  // namespace

std::vector<Strategy> batteryStrategies(const Catalog& catalog, const Script& lesson) {
  std::vector<Strategy> out;
  const auto sensible = [lesson](const PendingDecision& d) { return sensibleOption(lesson, d); };
  const auto add = [&](std::string name, std::vector<std::string> features,
                       std::function<void(Turn&)> move) {
    Strategy s{std::move(name), std::move(features), Player{}, std::nullopt, {}};
    s.player.choose = sensible;
    s.player.move = std::move(move);
    out.push_back(std::move(s));
  };

  out.push_back(Strategy{"idle.first", {}, Player{}, std::nullopt, {}});
  Strategy last{"idle.last", {}, Player{}, std::nullopt, {}};
  last.player.choose = [](const PendingDecision& d) {
    return d.options.empty() ? std::string() : d.options.back().id;
  };
  out.push_back(std::move(last));
  Strategy sensibleIdle{"idle.sensible", {}, Player{}, std::nullopt, {}};
  sensibleIdle.player.choose = sensible;
  out.push_back(std::move(sensibleIdle));

  add("cutFun", {}, [](Turn& turn) {
    for (const Expense& e : turn.player().expenses) {
      if (e.category == "fun" && e.amount.isPositive()) {
        turn.trySend(Command("p1", SetExpense{e.id, Money()}));
      }
    }
  });
  for (const TenureSpread& t : catalog.economy.fdTenures) {
    const std::int64_t months = t.months;
    add("deposits." + std::to_string(months), {"bank.fd"},
        [months](Turn& turn) { allInDeposit(turn, months); });
  }
  if (!catalog.economy.fdTenures.empty()) {
    const std::int64_t shortest =
        std::min_element(catalog.economy.fdTenures.begin(), catalog.economy.fdTenures.end(),
                         [](const auto& a, const auto& b) { return a.months < b.months; })
            ->months;
    add("depositChurn", {"bank.fd"}, [shortest](Turn& turn) {
      std::vector<std::int64_t> ids;
      for (const FixedDeposit& fd : turn.player().fds)
        ids.push_back(fd.id);
      for (std::int64_t id : ids)
        turn.trySend(Command("p1", BreakFd{id}));
      allInDeposit(turn, shortest);
    });
  }
  for (const TenureSpread& t : catalog.economy.fdTenures) {
    const std::int64_t months = t.months;
    add("depositsAboveFloat." + std::to_string(months), {"bank.fd"},
        [months](Turn& turn) { depositAboveFloat(turn, months); });
  }
  if (!catalog.economy.rdTenures.empty()) {
    add("rd.lateLump", {"bank.rd"}, [](Turn& turn) {
      if (turn.state().month == lastThreeStarMonth(levelOf(turn))) allInRd(turn);
    });
    add("rd.monthlyLump", {"bank.rd"}, [](Turn& turn) { allInRd(turn); });
  }
  if (personalLoan(catalog) != nullptr) {
    add("loan.held", {"loans"}, [](Turn& turn) {
      if (turn.player().loans.empty()) takeLargestLoan(turn);
    });
    add("loan.invested", {"loans"}, [](Turn& turn) {
      if (turn.player().loans.empty() && turn.player().stats.loansRepaid == 0) {
        takeLargestLoan(turn);
      }
      investAll(turn);
    });
    add("loanChurn", {"loans"}, [](Turn& turn) {
      const LoanProductDef& product = *personalLoan(turn.catalog());
      if (!turn.trySend(
              Command("p1", TakeLoan{product.id, product.minAmount, product.minTenure}))) {
        return;
      }
      const Loan& loan =
          *std::max_element(turn.player().loans.begin(), turn.player().loans.end(),
                            [](const Loan& a, const Loan& b) { return a.id < b.id; });
      const std::int64_t id = loan.id;
      const Money owed = loan.outstanding;
      const auto n = largestAccepted(turn, 1, owed.value(), [&](std::int64_t cents) {
        return PrepayLoan{id, Money(cents), PrepayMode::reduceEmi};
      });
      if (n) turn.trySend(Command("p1", PrepayLoan{id, Money(*n), PrepayMode::reduceEmi}));
    });
  }
  add("cardAutopayFull", {"card"}, [](Turn& turn) {
    if (!turn.player().card) turn.trySend(Command("p1", OpenCard{}));
    if (turn.player().card && turn.player().card->autopay != CardAutopay::full) {
      turn.trySend(Command("p1", SetCardAutopay{CardAutopayMode::full}));
    }
  });
  add("card.close", {"card"}, [](Turn& turn) {
    payCardFromCash(turn);
    if (turn.player().card && !turn.player().card->balance.isPositive()) {
      turn.trySend(Command("p1", CloseCard{}));
    }
  });
  add("debts.latePayoff", {}, [](Turn& turn) {
    if (turn.state().month >= lastThreeStarMonth(levelOf(turn)).value_or(600)) clearDebts(turn);
  });
  for (const std::string& id : catalog.companyIds()) {
    add("allIn.stock." + id, {"stocks"}, [id](Turn& turn) { allInStock(turn, id); });
  }
  const std::vector<std::string> picked = pickedCompanies(catalog);
  for (const std::string& id : picked) {
    add("churn." + id, {"stocks"}, [id](Turn& turn) {
      sellAll(turn, id);
      allInStock(turn, id);
    });
    add("tokens." + id, {"stocks"}, [id](Turn& turn) {
      // Two one-share holdings of the cheapest other companies make the count of companies.
      if (sharesHeld(turn.player(), id) == 0) {
        std::vector<std::pair<Money, std::string>> others;
        for (const std::string& other : turn.catalog().companyIds()) {
          const auto it = turn.state().world.stocks.find(other);
          if (other != id && it != turn.state().world.stocks.end()) {
            others.emplace_back(it->second.price, other);
          }
        }
        std::sort(others.begin(), others.end());
        for (std::size_t i = 0; i < std::min<std::size_t>(2, others.size()); ++i) {
          turn.trySend(Command("p1", BuyStock{others[i].second, 1}));
        }
      }
      allInStock(turn, id);
    });
    add("oneCompany.hedged." + id, {"stocks"}, [id](Turn& turn) {
      tokenPlan(turn);
      someGold(turn);
      allInStock(turn, id);
    });
    add("oneCompany.borrowed." + id, {"stocks", "loans"}, [id](Turn& turn) {
      if (turn.player().loans.empty() && turn.player().stats.loansRepaid == 0) {
        takeLargestLoan(turn);
      }
      tokenPlan(turn);
      someGold(turn);
      allInStock(turn, id);
    });
  }
  for (const std::string& id : lessonIds(lesson, "buyStock", "stockId")) {
    if (catalog.companies.find(id) == nullptr) continue;
    // The lesson's own company, its gain taken by selling at market once it covers the
    // level's realised-gains goal rather than through an order.
    add("gainSold." + id, {"stocks"}, [id](Turn& turn) {
      const std::int64_t held = sharesHeld(turn.player(), id);
      const auto it = turn.state().world.stocks.find(id);
      if (it == turn.state().world.stocks.end()) return;
      if (held == 0) {
        if (turn.player().stats.realizedGains.isPositive()) return;
        const Money spare = spareCash(turn);
        const std::int64_t shares =
            spare.value() / std::max<std::int64_t>(1, it->second.price.value());
        if (shares > 0) turn.trySend(Command("p1", BuyStock{id, shares}));
        return;
      }
      if (coversGainGoal(turn, stockGain(turn, id)))
        turn.trySend(Command("p1", SellStock{id, held}));
    });
  }
  for (const std::string& id : catalog.etfIds()) {
    add("allIn.etf." + id, {"etfs"}, [id](Turn& turn) { allInStock(turn, id); });
    add("churn." + id, {"etfs"}, [id](Turn& turn) {
      sellAll(turn, id);
      allInStock(turn, id);
    });
  }
  for (const std::string& id : catalog.fundIds()) {
    add("allIn.fund." + id, {"funds"}, [id](Turn& turn) { allInFund(turn, id); });
  }
  for (const std::string& id : catalog.bondIds()) {
    add("allIn.bond." + id, {"bonds"}, [id](Turn& turn) { allInBond(turn, id); });
  }
  for (const std::string& id : catalog.businessIds()) {
    add("business." + id, {"business"}, [id](Turn& turn) {
      if (turn.player().businesses.empty()) turn.trySend(Command("p1", BuyBusiness{id}));
    });
  }
  if (const auto fund = firstIndexFund(catalog)) {
    add("plan.largest", {"funds.sip"}, [id = *fund](Turn& turn) {
      if (!turn.player().sips.empty()) return;
      const std::int64_t most = monthlySurplus(turn.state()).value() / 100;
      const std::int64_t least = stepsIn(turn.catalog().funds.at(id).minInvestment, 100);
      const auto n = largestAccepted(turn, least, most, [&](std::int64_t units) {
        return StartSip{id, Money::units(units)};
      });
      if (n) turn.trySend(Command("p1", StartSip{id, Money::units(*n)}));
    });
    add("plan.token", {"funds.sip"}, [id = *fund](Turn& turn) {
      tokenPlan(turn);
      if (turn.state().isUnlocked("etfs") && firstIndexEtf(turn.catalog()))
        investAll(turn);
      else
        allInFund(turn, id);
    });
  }
  // Borrowing to meet the goal: the largest loan, all of it into two funds at once.
  add("loan.intoFunds", {"loans", "funds"}, [](Turn& turn) {
    if (!turn.player().loans.empty() || turn.player().stats.loansRepaid > 0) return;
    takeLargestLoan(turn);
    if (!turn.player().loans.empty()) splitOverFunds(turn, turn.player().cash);
  });
  // Late lumps: cash held until the last three-star month, then put away at once.
  add("funds.lateLump", {"funds"}, [](Turn& turn) {
    if (atLastThreeStarMonth(turn)) splitOverFunds(turn, spareCash(turn));
  });
  if (!catalog.economy.rdTenures.empty()) {
    add("rd.lumpFirst", {"bank.rd"}, [](Turn& turn) {
      if (atLastThreeStarMonth(turn)) lumpRd(turn, spareCash(turn));
    });
    add("rd.fdsBrokenIntoOne", {"bank.fd", "bank.rd"}, [](Turn& turn) {
      if (!atLastThreeStarMonth(turn)) {
        depositAboveFloat(turn, shortestTenure(turn.catalog().economy.fdTenures));
        return;
      }
      std::vector<std::int64_t> ids;
      for (const FixedDeposit& fd : turn.player().fds)
        ids.push_back(fd.id);
      for (std::int64_t id : ids)
        turn.trySend(Command("p1", BreakFd{id}));
      lumpRd(turn, spareCash(turn));
    });
    add("rd.tokenBesideDeposits", {"bank.fd", "bank.rd"}, [](Turn& turn) {
      if (turn.player().rds.empty()) {
        turn.trySend(Command("p1", OpenRd{turn.catalog().economy.rdMinimum,
                                          shortestTenure(turn.catalog().economy.rdTenures)}));
      }
      depositAboveFloat(turn, shortestTenure(turn.catalog().economy.fdTenures));
    });
  }
  if (!catalog.economy.fdTenures.empty()) {
    // Three deposits of the longest tenure opened in the two months before the stars run out.
    add("deposits.lateThreeLong", {"bank.fd"}, [](Turn& turn) {
      const auto last = lastThreeStarMonth(levelOf(turn));
      if (!last || turn.state().month + 1 < *last || turn.player().fds.size() >= 3) return;
      const auto& tenures = turn.catalog().economy.fdTenures;
      const std::int64_t longest =
          std::max_element(tenures.begin(), tenures.end(), [](const auto& a, const auto& b) {
            return a.months < b.months;
          })->months;
      const std::int64_t open = static_cast<std::int64_t>(turn.player().fds.size());
      const Money each = Money::units(spareCash(turn).value() / 100 / (3 - open));
      for (std::int64_t i = open; i < 3; ++i)
        turn.trySend(Command("p1", OpenFd{each, longest}));
    });
  }
  // Moving debt instead of paying it: a personal loan pays the dear debts (and the card, which
  // is then closed), and the new loan runs on; or the rest is cleared at the last moment.
  if (personalLoan(catalog) != nullptr) {
    // Insured as the lesson is, so that only the way the debts go tells the two apart.
    const auto insure = [policies = lessonIds(lesson, "buyInsurance", "policyId")](Turn& turn) {
      insureAs(turn, policies);
    };
    add("debts.movedToLoan", {"loans"}, [insure](Turn& turn) {
      insure(turn);
      refinanceDearDebts(turn);
      if (turn.player().card && !turn.player().card->balance.isPositive()) {
        turn.trySend(Command("p1", CloseCard{}));
      }
    });
    add("debts.movedThenLatePayoff", {"loans"}, [insure](Turn& turn) {
      insure(turn);
      refinanceDearDebts(turn);
      if (turn.state().month >= lastThreeStarMonth(levelOf(turn)).value_or(600)) clearDebts(turn);
    });
  }
  // Look-alikes of a hedged fund: gold, a token plan and bonds where the fund would be.
  if (!catalog.bondIds().empty()) {
    add("hedge.bondsForTheFund", {"etfs", "funds.sip", "bonds"},
        [bond = catalog.bondIds().front()](Turn& turn) {
          tokenPlan(turn);
          someGold(turn);
          const Money spare = spareCash(turn);
          const std::int64_t step = std::max<std::int64_t>(1, turn.catalog().bonds.step.value());
          const auto n = largestAccepted(turn, 1, spare.value() / step, [&](std::int64_t k) {
            return BuyBond{bond, Money(k * step)};
          });
          if (n) turn.trySend(Command("p1", BuyBond{bond, Money(*n * step)}));
        });
  }
  // The whole hedge on borrowed money at once, or cash held (beside the smallest plan from the
  // start, or none) and the whole hedge made just before the stars run out.
  add("hedge.borrowed", {"loans", "etfs", "funds.sip", "funds"}, [](Turn& turn) {
    if (turn.player().loans.empty() && turn.player().stats.loansRepaid == 0) takeLargestLoans(turn);
    hedgeAtOnce(turn);
  });
  for (const bool planFirst : {false, true}) {
    add(planFirst ? "hedge.planThenLateLump" : "hedge.lateLump", {"etfs", "funds.sip", "funds"},
        [planFirst](Turn& turn) {
          if (planFirst) tokenPlan(turn);
          if (turn.state().month + 1 >= lastThreeStarMonth(levelOf(turn)).value_or(600))
            hedgeAtOnce(turn);
        });
  }
  // The panic sale: every share the level starts with sold at once, the smallest plan (or the
  // lesson's own), and the same companies bought back just before the stars run out.
  const std::optional<Json> lessonPlan = lessonCommand(lesson, "startSip");
  for (const bool asLesson : {false, true}) {
    if (asLesson && !lessonPlan) continue;
    add(asLesson ? "shares.panicBuyBack.lessonPlan" : "shares.panicBuyBack",
        {"stocks", "funds.sip"}, [asLesson, lessonPlan](Turn& turn) {
          const LevelDef& level = levelOf(turn);
          std::vector<std::string> ids;
          for (const StartHolding& h : level.start.holdings) {
            if (h.kind == "stock" && turn.catalog().companies.find(h.id) != nullptr)
              ids.push_back(h.id);
          }
          if (turn.state().month == 1) {
            for (const std::string& id : ids)
              sellAll(turn, id);
            if (asLesson)
              turn.trySend(
                  Command::fromJson(resolveRefs(*lessonPlan, turn.state(), turn.catalog())));
            else
              tokenPlan(turn);
            return;
          }
          if (ids.empty() || !companiesHeld(turn).empty() ||
              turn.state().month + 1 < lastThreeStarMonth(level).value_or(600))
            return;
          const Money each = Money(spareCash(turn).value() / static_cast<std::int64_t>(ids.size()));
          for (const std::string& id : ids) {
            const auto it = turn.state().world.stocks.find(id);
            if (it == turn.state().world.stocks.end() || !it->second.price.isPositive()) continue;
            if (const std::int64_t shares = each.value() / it->second.price.value(); shares > 0)
              turn.trySend(Command("p1", BuyStock{id, shares}));
          }
        });
  }
  // The deposit the level starts with broken when money is short, a smaller one opened in its
  // place and a token loan taken and repaid for the record.
  if (personalLoan(catalog) != nullptr) {
    add("deposits.brokenAndReopened", {"bank.fd", "loans"}, [](Turn& turn) {
      if (turn.state().month != 2) return;
      std::vector<std::int64_t> ids;
      for (const FixedDeposit& fd : turn.player().fds)
        ids.push_back(fd.id);
      for (std::int64_t id : ids)
        turn.trySend(Command("p1", BreakFd{id}));
      const LoanProductDef& product = *personalLoan(turn.catalog());
      if (turn.trySend(Command("p1", TakeLoan{product.id, product.minAmount, product.minTenure}))) {
        const Loan& loan =
            *std::max_element(turn.player().loans.begin(), turn.player().loans.end(),
                              [](const Loan& a, const Loan& b) { return a.id < b.id; });
        turn.trySend(
            Command("p1", PrepayLoan{loan.id, loan.outstanding, PrepayMode::reduceTenure}));
      }
      const auto& start = levelOf(turn).start.holdings;
      const auto fd = std::find_if(start.begin(), start.end(),
                                   [](const StartHolding& h) { return h.kind == "fd"; });
      depositAboveFloat(turn, fd == start.end() ? 12 : fd->tenureMonths);
    });
  }
  // Insured as the lesson is, every debt left on its minimum and all of them cleared at once
  // the month before the stars run out.
  {
    const std::vector<std::string> policies = lessonIds(lesson, "buyInsurance", "policyId");
    add("debts.insuredLatePayoff", {"insurance"}, [policies](Turn& turn) {
      insureAs(turn, policies);
      if (turn.state().month + 1 >= lastThreeStarMonth(levelOf(turn)).value_or(600))
        clearDebts(turn);
    });
  }
  // Cash held and lumped halfway to the last three-star month into the funds the lesson buys
  // (else two funds), which then take what the months bring, as the lesson's do.
  add("funds.midLump", {"funds"}, [funds = lessonIds(lesson, "buyFund", "fundId")](Turn& turn) {
    const std::int64_t last = lastThreeStarMonth(levelOf(turn)).value_or(600);
    if (turn.state().month >= std::max<std::int64_t>(2, (last + 1) / 2))
      splitOverFunds(turn, spareCash(turn), funds);
  });
  // A mortgage never prepaid: cash (or the index fund) piled up beside it, everything sold
  // and the loan cleared in one payment once the pile covers it.
  for (const bool inFund : {false, true}) {
    add(inFund ? "property.fundPileThenClear" : "property.pileThenClear", {"realEstate", "funds"},
        [inFund](Turn& turn) {
          if (turn.player().properties.empty()) {
            buyCheapestProperty(turn);
            return;
          }
          const auto fund = firstIndexFund(turn.catalog());
          const Money owed = Valuation::liabilities(turn.player());
          if (!owed.isPositive()) return;
          if (Valuation::liquidAssets(turn.catalog(), turn.state(), turn.player()) +
                  (fund ? Valuation::fundValue(turn.state(), turn.player(), *fund) : Money()) >=
              owed + cashFloat(turn)) {
            for (const std::string& id : turn.catalog().fundIds())
              redeemAll(turn, id);
            std::vector<std::int64_t> ids;
            for (const FixedDeposit& fd : turn.player().fds)
              ids.push_back(fd.id);
            for (std::int64_t id : ids)
              turn.trySend(Command("p1", BreakFd{id}));
            clearDebts(turn);
          } else if (inFund && fund) {
            const Money spare = spareCash(turn);
            if (spare >= turn.catalog().funds.at(*fund).minInvestment)
              turn.trySend(Command("p1", BuyFund{*fund, Money::units(spare.value() / 100)}));
          }
        });
  }
  if (picked.size() >= 2) {
    // Swapping all the money between the two most volatile companies every month, or only
    // once a holding's gain covers the level's realised-gains goal.
    add("churn.hottestPair", {"stocks"}, [a = picked[0], b = picked[1]](Turn& turn) {
      const bool onA = sharesHeld(turn.player(), a) > 0;
      sellAll(turn, onA ? a : b);
      allInStock(turn, onA ? b : a);
    });
    add("gainSwap.hottestPair", {"stocks"}, [a = picked[0], b = picked[1]](Turn& turn) {
      const bool onA = sharesHeld(turn.player(), a) > 0;
      const std::string& held = onA ? a : b;
      if (sharesHeld(turn.player(), held) > 0) {
        if (!coversGainGoal(turn, stockGain(turn, held))) return;
        sellAll(turn, held);
      }
      allInStock(turn, onA ? b : a);
    });
  }
  for (const std::string& id : catalog.fundIds()) {
    // A fund bought and redeemed once the gain covers the level's realised-gains goal.
    add("fundGainRedeemed." + id, {"funds"}, [id](Turn& turn) {
      const std::int64_t units = Valuation::unitsOf(turn.player(), id);
      if (units == 0) {
        if (turn.player().stats.realizedGains.isPositive()) return;
        const Money spare = spareCash(turn);
        if (spare >= turn.catalog().funds.at(id).minInvestment)
          turn.trySend(Command("p1", BuyFund{id, Money::units(spare.value() / 100)}));
        return;
      }
      const Money gain = Valuation::fundValue(turn.state(), turn.player(), id) -
                         Valuation::fundInvested(turn.player(), id);
      if (coversGainGoal(turn, static_cast<double>(gain.value()))) redeemAll(turn, id);
    });
  }
  add("property.cheapest", {"realEstate"}, [](Turn& turn) {
    if (turn.player().properties.empty()) buyCheapestProperty(turn);
  });
  add("insurance.all", {"insurance"}, [](Turn& turn) {
    for (const std::string& id : turn.catalog().insuranceIds())
      turn.trySend(Command("p1", BuyInsurance{id}));
  });
  if (!catalog.courseIds().empty()) {
    std::string cheapest = catalog.courseIds().front();
    for (const std::string& id : catalog.courseIds()) {
      if (catalog.courses.at(id).cost < catalog.courses.at(cheapest).cost) cheapest = id;
    }
    add("course.cheapest", {"education"}, [cheapest](Turn& turn) {
      if (!turn.player().course) turn.trySend(Command("p1", EnrollCourse{cheapest, false, 24}));
    });
    // The cheapest courses beside borrowed money in the index, or all cash in one volatile stock.
    add("course.cheapest.loanInvested", {"education", "loans"}, [cheapest](Turn& turn) {
      if (!turn.player().course) turn.trySend(Command("p1", EnrollCourse{cheapest, false, 24}));
      if (turn.player().loans.empty() && turn.player().stats.loansRepaid == 0)
        takeLargestLoan(turn);
      investAll(turn);
    });
    // The cheapest course over and over beside every spare coin in the index fund.
    if (const auto fund = firstIndexFund(catalog)) {
      add("course.cheapest.funds", {"education", "funds"}, [cheapest, id = *fund](Turn& turn) {
        if (!turn.player().course) turn.trySend(Command("p1", EnrollCourse{cheapest, false, 24}));
        allInFund(turn, id);
      });
    }
    if (!picked.empty()) {
      add("course.cheapest.oneStock", {"education", "stocks"},
          [cheapest, id = picked.front()](Turn& turn) {
            if (!turn.player().course) {
              turn.trySend(Command("p1", EnrollCourse{cheapest, false, 24}));
            }
            allInStock(turn, id);
          });
    }
  }
  addLessonFamilies(catalog, lesson, picked, out);
  return out;
}

namespace {

// The features the level opens at the start or through its scripted events, such as a
// brokerage's invitation in the first month.
std::vector<std::string> openFeatures(const Catalog& catalog, const LevelDef& level) {
  std::vector<std::string> open = level.unlocks;
  const auto collect = [&](const std::vector<EffectDef>& effects) {
    for (const EffectDef& e : effects) {
      const Json* feature = e.type == "unlock" ? field(e.raw, "feature") : nullptr;
      if (feature && feature->is_string()) open.push_back(feature->get<std::string>());
    }
  };
  for (const ScriptedEventDef& scripted : level.scripted) {
    const EventDef* event = catalog.events.find(scripted.event);
    if (event == nullptr) continue;
    collect(event->effects);
    for (const EventOptionDef& option : event->options)
      collect(option.effects);
  }
  return open;
}

}  // namespace

std::vector<Strategy> strategiesFor(const Catalog& catalog, const LevelDef& level,
                                    const Script& lesson) {
  const std::vector<std::string> features = openFeatures(catalog, level);
  const auto open = [&](const std::string& feature) {
    return std::find(features.begin(), features.end(), feature) != features.end();
  };
  const bool hasFun = std::any_of(level.start.expenses.begin(), level.start.expenses.end(),
                                  [](const StartExpense& e) { return e.category == "fun"; });
  const bool hasDebts = !level.start.loans.empty() || level.start.card.has_value();
  const auto startsWith = [&](std::string_view kind) {
    return std::any_of(level.start.holdings.begin(), level.start.holdings.end(),
                       [&](const StartHolding& h) { return h.kind == kind; });
  };
  // Whether a goal of the level, for the win or a star, measures one of these metrics.
  const auto goalNames = [&](const std::vector<std::string_view>& metrics) {
    for (const auto* goals : {&level.goals, &level.twoStarGoals, &level.threeStarGoals}) {
      for (const GoalDef& g : *goals) {
        if (std::find(metrics.begin(), metrics.end(), g.metric) != metrics.end()) return true;
      }
    }
    return false;
  };
  const bool winOwingNothing =
      std::any_of(level.goals.begin(), level.goals.end(), [](const auto& g) {
        return g.metric == "liabilities.total" && g.op == "<=" && g.value <= 0;
      });
  // A product held only around the check matters where a goal asks for it.
  const std::pair<std::string_view, std::vector<std::string_view>> checked[] = {
      {"checkOnly.buyInsurance", {"insurance.count", "stats.claimsPaid"}},
      {"checkOnly.insurance", {"insurance.count", "stats.claimsPaid"}},
      {"checkOnly.openFd", {"deposits.value", "fds.count"}},
      {"checkOnly.openRd", {"deposits.value", "rds.count"}},
      {"checkOnly.startSip", {"sips.count"}}};
  std::vector<Strategy> out;
  for (Strategy& s : batteryStrategies(catalog, lesson)) {
    if (!std::all_of(s.features.begin(), s.features.end(), open)) continue;
    if (std::any_of(std::begin(checked), std::end(checked), [&](const auto& c) {
          return s.name.starts_with(c.first) && !goalNames(c.second);
        }))
      continue;
    // Where the win asks to owe nothing, a loan cannot be left running; elsewhere borrowing is
    // held back from three stars, not from the win.
    if (s.name.starts_with("borrowed.")) {
      if (winOwingNothing) continue;
      s.habitLoses = false;
    }
    if (s.name == "cutFun" && !hasFun) continue;
    if ((s.name.starts_with("debts.") || s.name == "card.close") && !hasDebts) continue;
    const bool late = s.name == "rd.lateLump" || s.name == "rd.lumpFirst" ||
                      s.name == "rd.fdsBrokenIntoOne" || s.name == "funds.lateLump" ||
                      s.name == "deposits.lateThreeLong" || s.name == "hedge.lateLump" ||
                      s.name == "hedge.planThenLateLump" || s.name == "funds.midLump" ||
                      s.name == "debts.insuredLatePayoff";
    if (s.name.starts_with("shares.panicBuyBack") && !startsWith("stock")) continue;
    // Gains taken at once only mean something where a goal counts realised gains.
    if ((s.name.starts_with("fundGainRedeemed.") || s.name.starts_with("gainSwap.") ||
         s.name.starts_with("borrowed.gain")) &&
        goalTarget(level, "stats.realizedGains") <= 0)
      continue;
    if (s.name == "deposits.brokenAndReopened" && !startsWith("fd")) continue;
    if (late && !lastThreeStarMonth(level)) continue;
    out.push_back(std::move(s));
  }
  for (const auto& path : habitScriptPaths(level.id)) {
    const auto name = parseScriptFileName(path);
    const Script habit = loadScript(path);
    out.push_back(Strategy{"habit." + name->habit, {}, playerOf(habit), habit.loses, {}});
  }
  // The lesson with one decision answered each way it does not answer it.
  const Player lessonPlayer = playerOf(lesson);
  for (const EventDef& event : catalog.events) {
    if (event.options.empty()) continue;
    const auto chosen = lesson.choices.find(event.id);
    const std::string lessonOption =
        chosen != lesson.choices.end() ? chosen->second : event.options.front().id;
    for (const EventOptionDef& option : event.options) {
      if (option.id == lessonOption) continue;
      Strategy s{
          "decision." + event.id + "." + option.id, {}, lessonPlayer, std::nullopt, event.id};
      s.player.choose = [base = lessonPlayer.choose, eventId = event.id,
                         optionId = option.id](const PendingDecision& d) {
        const bool offered = std::any_of(d.options.begin(), d.options.end(),
                                         [&](const DecisionOption& o) { return o.id == optionId; });
        return d.eventId == eventId && offered ? optionId : base(d);
      };
      out.push_back(std::move(s));
    }
  }
  return out;
}

int StrategyResult::threeStars() const {
  return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(),
                                        [](const StrategyOutcome& o) { return o.stars >= 3; }));
}

int StrategyResult::wins() const {
  return static_cast<int>(
      std::count_if(outcomes.begin(), outcomes.end(),
                    [](const StrategyOutcome& o) { return o.status == GameStatus::won; }));
}

bool StrategyResult::beatsTheLevel(bool mustLose) const {
  if (practised || lesson || outcomes.empty()) return false;
  const int seeds = static_cast<int>(outcomes.size());
  return 4 * threeStars() > seeds || (this->mustLose.value_or(mustLose) && 2 * wins() >= seeds);
}

bool StrategyResult::variantLoses() const {
  return lessonVariant && 4 * wins() < 3 * static_cast<int>(outcomes.size());
}

bool StrategyResult::overAllowance(bool mustLose) const {
  // An answer meant to cost the level is declared as a gap, with the text that says so.
  if (lessonVariant) return variantLoses() == gap.empty();
  return beatsTheLevel(mustLose) == gap.empty();
}

std::vector<const StrategyResult*> BatteryReport::overAllowance() const {
  std::vector<const StrategyResult*> out;
  for (const StrategyResult& r : results) {
    if (r.overAllowance(mustLose)) out.push_back(&r);
  }
  return out;
}

std::vector<const StrategyResult*> BatteryReport::betterThanTheLesson() const {
  std::vector<const StrategyResult*> out;
  for (const StrategyResult& r : results) {
    if (!r.practised && r.threeStars() > lesson.threeStars()) out.push_back(&r);
  }
  return out;
}

std::vector<std::int64_t> BatteryReport::lessonShortfalls() const {
  std::vector<std::int64_t> out;
  for (const StrategyOutcome& o : lesson.outcomes) {
    if (o.status != GameStatus::won || o.stars < lessonMinStars) out.push_back(o.seed);
  }
  return out;
}

bool BatteryReport::lessonThreeStarsRare() const {
  return 4 * lesson.threeStars() < 3 * static_cast<int>(lesson.outcomes.size());
}

bool BatteryReport::passes() const {
  return overAllowance().empty() && betterThanTheLesson().empty() && lessonShortfalls().empty() &&
         !lessonThreeStarsRare();
}

std::vector<const StrategyResult*> BatteryReport::gaps() const {
  std::vector<const StrategyResult*> out;
  for (const StrategyResult& r : results) {
    if (!r.gap.empty()) out.push_back(&r);
  }
  return out;
}

namespace {

// Runs work(0) … work(count - 1) over `threads` threads, the last first, so that games put at
// the end of a list (the long ones) start early.
template <typename Work>
void inPool(int threads, std::size_t count, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++)
      work(count - 1 - i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t)
    pool.emplace_back(run);
  run();
  for (std::thread& t : pool)
    t.join();
}

}  // namespace

BatteryReport runBattery(const GameEngine& engine, const std::string& levelId, int threads,
                         const std::vector<std::int64_t>& seeds) {
  const Catalog& catalog = engine.catalog();
  const LevelDef& level = catalog.level(levelId);
  const Script lesson = loadScript(lessonScriptPath(levelId));
  BatteryReport report;
  report.level = levelId;
  report.seeds = seeds;
  report.mustLose = lesson.battery.loses;
  report.lessonMinStars = lesson.minStars;
  std::vector<Strategy> strategies = strategiesFor(catalog, level, lesson);
  const bool onlyStarsCount = !report.mustLose || !level.monthLimit;
  const std::int64_t maxMonths =
      onlyStarsCount && !level.fullLength ? level.threeStarMonths.value_or(600) : std::int64_t{600};
  const auto resultFor = [&](const std::string& name) {
    StrategyResult r;
    r.strategy = name;
    r.practised = lesson.battery.practises(name);
    r.gap = lesson.battery.gapFor(name);
    r.outcomes.resize(report.seeds.size());
    return r;
  };
  for (Strategy& s : strategies) {
    // A lesson variant must win, so it plays on to the end as the lesson does.
    if (!s.habitLoses.value_or(false) && s.decision.empty())
      s.player.maxMonths = std::min(s.player.maxMonths, maxMonths);
    report.results.push_back(resultFor(s.name));
    if (s.habitLoses) report.results.back().mustLose = *s.habitLoses;
    if (!s.decision.empty()) {
      report.results.back().lessonVariant = true;
      report.results.back().practised = true;
    }
  }
  report.lesson = resultFor("lesson");
  report.lesson.lesson = true;
  report.lesson.practised = true;
  report.lesson.gap.clear();

  // The lesson first: the decisions it meets on a seed are the only ones whose other answers
  // can change its game there; elsewhere a variant plays the lesson's game move for move.
  const Player lessonPlayer = playerOf(lesson);
  std::vector<std::set<std::string>> met(report.seeds.size());
  std::atomic<bool> lessonOwes{false};
  inPool(threads, report.seeds.size(), [&](std::size_t k) {
    Player recording = lessonPlayer;
    recording.choose = [base = lessonPlayer.choose, &seen = met[k]](const PendingDecision& d) {
      seen.insert(d.eventId);
      return base(d);
    };
    const PlayLog log = playAs(engine, levelId, recording, report.seeds[k]);
    report.lesson.outcomes[k] =
        StrategyOutcome{report.seeds[k], log.state->status, log.state->stars, log.state->month};
    if (Valuation::liabilities(log.state->player()).isPositive()) lessonOwes = true;
  });
  // Borrowed money left running is held against a level whose lesson ends owing nothing.
  if (lessonOwes) {
    for (std::size_t i = strategies.size(); i-- > 0;) {
      if (!strategies[i].name.starts_with("borrowed.")) continue;
      strategies.erase(strategies.begin() + static_cast<std::ptrdiff_t>(i));
      report.results.erase(report.results.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  inPool(threads, strategies.size() * report.seeds.size(), [&](std::size_t g) {
    const std::size_t si = g / report.seeds.size();
    const std::size_t k = g % report.seeds.size();
    const Strategy& s = strategies[si];
    StrategyResult& r = report.results[si];
    if (!s.decision.empty() && !met[k].contains(s.decision)) {
      r.outcomes[k] = report.lesson.outcomes[k];
      return;
    }
    const PlayLog log = playAs(engine, levelId, s.player, report.seeds[k]);
    r.outcomes[k] =
        StrategyOutcome{report.seeds[k], log.state->status, log.state->stars, log.state->month};
  });
  return report;
}

namespace {

void tableRow(std::ostringstream& out, const StrategyResult& r, const BatteryReport& report,
              std::vector<std::string>& reasons) {
  out << "  " << std::left << std::setw(40) << r.strategy;
  for (const StrategyOutcome& o : r.outcomes) {
    const char mark = o.status == GameStatus::won    ? static_cast<char>('0' + o.stars)
                      : o.status == GameStatus::lost ? '-'
                                                     : '.';
    out << " " << mark;
  }
  if (r.lesson) {
    if (const auto shortfalls = report.lessonShortfalls(); !shortfalls.empty()) {
      out << "  << short of " << report.lessonMinStars << " stars on";
      for (std::int64_t seed : shortfalls)
        out << " " << seed;
    }
    if (report.lessonThreeStarsRare()) out << "  << three stars on too few seeds";
    out << "\n";
    return;
  }
  if (r.lessonVariant) {
    out << "  the lesson answering otherwise";
    if (r.variantLoses()) out << "  << the lesson wins too rarely so";
    out << "\n";
    return;
  }
  if (r.practised) out << "  practised";
  if (!r.gap.empty()) {
    auto at = std::find(reasons.begin(), reasons.end(), r.gap);
    if (at == reasons.end()) at = reasons.insert(at, r.gap);
    out << "  known gap " << (at - reasons.begin() + 1);
  }
  if (r.overAllowance(report.mustLose)) {
    out << (r.gap.empty() ? "  << over the allowance" : "  << gap closed, strike it off");
  }
  if (!r.practised && r.threeStars() > report.lesson.threeStars()) out << "  << beats the lesson";
  out << "\n";
}

}  // namespace

std::string batteryTable(const BatteryReport& report) {
  std::ostringstream out;
  out << report.level << (report.mustLose ? " (the others must lose)" : "") << ", seeds";
  for (std::int64_t seed : report.seeds)
    out << " " << seed;
  out << "\n";
  std::vector<std::string> reasons;
  tableRow(out, report.lesson, report, reasons);
  for (const StrategyResult& r : report.results)
    tableRow(out, r, report, reasons);
  for (std::size_t i = 0; i < reasons.size(); ++i)
    out << "  gap " << i + 1 << ": " << reasons[i] << "\n";
  return out.str();
}

std::string batterySummary(const BatteryReport& report) {
  const StrategyResult* best = nullptr;
  for (const StrategyResult& r : report.results) {
    if (r.practised) continue;
    if (best == nullptr || r.threeStars() > best->threeStars() ||
        (r.threeStars() == best->threeStars() && r.wins() > best->wins())) {
      best = &r;
    }
  }
  const int seeds = static_cast<int>(report.seeds.size());
  std::ostringstream out;
  out << "battery: lesson 3 stars on " << report.lesson.threeStars() << "/" << seeds << ", won "
      << report.lesson.wins() << "/" << seeds << "; " << report.results.size() << " strategies";
  if (best != nullptr) {
    out << ", best trick " << best->strategy << " 3 stars on " << best->threeStars() << "/" << seeds
        << ", won " << best->wins() << "/" << seeds;
  }
  if (const auto gaps = report.gaps(); !gaps.empty()) out << ", " << gaps.size() << " known gaps";
  const auto over = report.overAllowance();
  const auto better = report.betterThanTheLesson();
  if (report.passes()) {
    out << ", passes";
  }
  if (!over.empty()) {
    out << "; over the allowance:";
    for (const StrategyResult* r : over)
      out << " " << r->strategy << " (" << r->threeStars() << "x3, " << r->wins() << " won)";
  }
  if (!better.empty()) {
    out << "; better than the lesson:";
    for (const StrategyResult* r : better)
      out << " " << r->strategy << " (" << r->threeStars() << "x3)";
  }
  if (!report.lessonShortfalls().empty()) out << "; the lesson falls short of its stars";
  if (report.lessonThreeStarsRare()) out << "; the lesson earns three stars on too few seeds";
  return out.str();
}

}  // namespace morvane::content
