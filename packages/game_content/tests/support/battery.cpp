#include "support/battery.h"

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <optional>
#include <sstream>
#include <thread>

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

}  // namespace

std::vector<Strategy> batteryStrategies(const Catalog& catalog, const Script& lesson) {
  std::vector<Strategy> out;
  const auto sensible = [lesson](const PendingDecision& d) { return sensibleOption(lesson, d); };
  const auto add = [&](std::string name, std::vector<std::string> features,
                       std::function<void(Turn&)> move) {
    Strategy s{std::move(name), std::move(features), Player{}};
    s.player.choose = sensible;
    s.player.move = std::move(move);
    out.push_back(std::move(s));
  };

  out.push_back(Strategy{"idle.first", {}, Player{}});
  Strategy last{"idle.last", {}, Player{}};
  last.player.choose = [](const PendingDecision& d) {
    return d.options.empty() ? std::string() : d.options.back().id;
  };
  out.push_back(std::move(last));
  Strategy sensibleIdle{"idle.sensible", {}, Player{}};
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
  for (const std::string& id : catalog.companyIds()) {
    add("allIn.stock." + id, {"stocks"}, [id](Turn& turn) { allInStock(turn, id); });
  }
  for (const std::string& id : catalog.etfIds()) {
    add("allIn.etf." + id, {"etfs"}, [id](Turn& turn) { allInStock(turn, id); });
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
      if (turn.player().sips.empty()) {
        const Money token = std::max(Money::units(100), turn.catalog().funds.at(id).minInvestment);
        turn.trySend(Command("p1", StartSip{id, token}));
      }
      if (turn.state().isUnlocked("etfs") && firstIndexEtf(turn.catalog()))
        investAll(turn);
      else
        allInFund(turn, id);
    });
  }
  add("property.cheapest", {"realEstate"}, [](Turn& turn) {
    if (!turn.player().properties.empty()) return;
    const Listing* cheapest = nullptr;
    for (const Listing& l : turn.state().world.listings) {
      if (!l.auction && (!cheapest || l.price < cheapest->price)) cheapest = &l;
    }
    if (cheapest == nullptr) return;
    const std::int64_t id = cheapest->id;
    for (std::int64_t pct = 5; pct <= 100; pct += 5) {
      if (turn.trySend(Command("p1", BuyProperty{id, pct, 240}))) return;
    }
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
  }
  return out;
}

std::vector<Strategy> strategiesFor(const Catalog& catalog, const LevelDef& level,
                                    const Script& lesson) {
  const auto open = [&](const std::string& feature) {
    return std::find(level.unlocks.begin(), level.unlocks.end(), feature) != level.unlocks.end();
  };
  const bool hasFun = std::any_of(level.start.expenses.begin(), level.start.expenses.end(),
                                  [](const StartExpense& e) { return e.category == "fun"; });
  std::vector<Strategy> out;
  for (Strategy& s : batteryStrategies(catalog, lesson)) {
    if (!std::all_of(s.features.begin(), s.features.end(), open)) continue;
    if (s.name == "cutFun" && !hasFun) continue;
    out.push_back(std::move(s));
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
  if (practised || outcomes.empty()) return false;
  const auto most = [&](int n) { return 2 * n >= static_cast<int>(outcomes.size()); };
  return most(threeStars()) || (mustLose && most(wins()));
}

bool StrategyResult::overAllowance(bool mustLose) const {
  return beatsTheLevel(mustLose) == gap.empty();
}

std::vector<const StrategyResult*> BatteryReport::overAllowance() const {
  std::vector<const StrategyResult*> out;
  for (const StrategyResult& r : results) {
    if (r.overAllowance(mustLose)) out.push_back(&r);
  }
  return out;
}

std::vector<const StrategyResult*> BatteryReport::gaps() const {
  std::vector<const StrategyResult*> out;
  for (const StrategyResult& r : results) {
    if (!r.gap.empty()) out.push_back(&r);
  }
  return out;
}

BatteryReport runBattery(const GameEngine& engine, const std::string& levelId, int threads) {
  const Catalog& catalog = engine.catalog();
  const LevelDef& level = catalog.level(levelId);
  const Script lesson = loadScript(lessonScriptPath(levelId));
  BatteryReport report;
  report.level = levelId;
  report.seeds = seedsFor(lesson, catalog);
  report.mustLose = lesson.battery.loses;
  std::vector<Strategy> strategies = strategiesFor(catalog, level, lesson);
  const std::int64_t maxMonths = !level.monthLimit && !level.fullLength
                                     ? level.threeStarMonths.value_or(600)
                                     : std::int64_t{600};
  for (Strategy& s : strategies) {
    s.player.maxMonths = maxMonths;
    StrategyResult r;
    r.strategy = s.name;
    r.practised = lesson.battery.practises(s.name);
    r.gap = lesson.battery.gapFor(s.name);
    r.outcomes.resize(report.seeds.size());
    report.results.push_back(std::move(r));
  }

  const std::size_t games = strategies.size() * report.seeds.size();
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < games; i = next++) {
      const std::size_t si = i / report.seeds.size();
      const std::size_t k = i % report.seeds.size();
      const PlayLog log = playAs(engine, levelId, strategies[si].player, report.seeds[k]);
      report.results[si].outcomes[k] =
          StrategyOutcome{report.seeds[k], log.state->status, log.state->stars, log.state->month};
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t)
    pool.emplace_back(work);
  work();
  for (std::thread& t : pool)
    t.join();
  return report;
}

std::string batteryTable(const BatteryReport& report) {
  std::ostringstream out;
  out << report.level << (report.mustLose ? " (the others must lose)" : "") << ", seeds";
  for (std::int64_t seed : report.seeds)
    out << " " << seed;
  out << "\n";
  std::vector<std::string> reasons;
  for (const StrategyResult& r : report.results) {
    out << "  " << std::left << std::setw(34) << r.strategy;
    for (const StrategyOutcome& o : r.outcomes) {
      const char mark = o.status == GameStatus::won    ? static_cast<char>('0' + o.stars)
                        : o.status == GameStatus::lost ? '-'
                                                       : '.';
      out << " " << mark;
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
    out << "\n";
  }
  for (std::size_t i = 0; i < reasons.size(); ++i)
    out << "  gap " << i + 1 << ": " << reasons[i] << "\n";
  return out.str();
}

std::string batterySummary(const BatteryReport& report) {
  int most3 = 0;
  for (const StrategyResult& r : report.results) {
    if (2 * r.threeStars() >= static_cast<int>(r.outcomes.size())) ++most3;
  }
  std::ostringstream out;
  out << "battery: " << report.results.size() << " strategies on " << report.seeds.size()
      << " seeds, " << most3 << " with three stars on half the seeds or more";
  if (const auto gaps = report.gaps(); !gaps.empty()) out << ", " << gaps.size() << " known gaps";
  const auto over = report.overAllowance();
  if (over.empty()) {
    out << ", none over the allowance";
  } else {
    out << "; over the allowance:";
    for (const StrategyResult* r : over)
      out << " " << r->strategy << " (" << r->threeStars() << "x3, " << r->wins() << " won)";
  }
  return out.str();
}

}  // namespace morvane::content
