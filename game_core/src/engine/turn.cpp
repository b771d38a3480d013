/*
 * Closes one month and opens the next, changing the game state in place. The closing half runs for
 * each player in turn: interest and deposits, then fills, bonds and board payments at the prices
 * the market step has just left. The opening half runs for the first player only, and its order
 * decides which payment reaches the cash first. Money movements gather in the player's journal and
 * notable happenings in one TurnContext shared by both halves; the report is folded from the two
 * at the end. Below the month limit the goals are checked after that report, while at the limit
 * the result is settled first and a final report follows.
 */
#include "engine/turn.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "det_math.h"
#include "engine/board.h"
#include "engine/credit.h"
#include "engine/lending.h"
#include "engine/markets.h"
#include "engine/property.h"
#include "engine/trading.h"
#include "events/events.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "market/market.h"
#include "rng.h"

namespace morvane {
namespace {

// Reports kept in the state; older ones are dropped.
constexpr std::size_t kMaxReports = PlayBounds::kReportsKept;

// Copies of a player's records in id order, so a step can remove records while it walks.
template <typename T>
std::vector<T> byId(const std::vector<T>& records) {
  // The walkers take ids and fixed terms from this copy but look up the live record for balances,
  // because the copy goes stale as soon as a step changes something.
  std::vector<T> copy = records;
  std::sort(copy.begin(), copy.end(), [](const T& a, const T& b) { return a.id < b.id; });
  return copy;
}

// ---- Steps of the month start ----

void yearlyReview(const Catalog& catalog, GameState& state, PlayerState& player, Rng& rng,
                  TurnContext& context) {
  Markets::payCapitalGainsTax(catalog, player, context);

  WorldState& world = state.world;
  // The price growth since the last review, as a factor: an index that went from 100 to 104 gives
  // 1.04, and an indexed expense of 1000 becomes 1040. It has to be read before the base is reset
  // below.
  const double f = world.cpi / world.cpiAtYearStart;
  for (Expense& e : player.expenses) {
    if (e.inflationIndexed) e.amount = scaleToWholeUnits(e.amount, f);
  }
  // The next review measures from here. The loops below still use the factor already taken.
  world.cpiAtYearStart = world.cpi;
  for (InsurancePolicy& policy : player.policies)
    policy.premium = scaleToWholeUnits(policy.premium, f);
  for (Property& property : player.properties)
    property.rent = scaleToWholeUnits(property.rent, f);

  if (!player.employed()) return;
  const double u = rng.nextDouble();
  // The raise in percent is 60% of the year's inflation plus a random share of the player's own
  // raise figure. With f = 1.05, raisePct = 4 and u = 0.5 it is 3 + 4 × 0.8 = 6.2, so the salary
  // grows by the factor 1.062.
  const double r = (f - 1) * 100 * 0.6 + player.raisePct * (u + 0.3);
  player.salary = scaleToWholeUnits(player.salary, 1 + r / 100);
  // The note carries tenths of a percent as an integer, so 6.2% is sent as 62.
  context.note("yearlyReview", DetMath::roundToInt(r * 10));
}

// A change with n months left survives n calls and is undone on the one after: 1 becomes 0 and is
// kept, and the next call finds 0 and reverts it. This runs before the salary is paid, so that
// month already pays the restored amount.
void endSalaryChanges(PlayerState& player) {
  std::vector<SalaryChange> kept;
  for (SalaryChange change : player.salaryChanges) {
    if (change.monthsLeft > 0) {
      change.monthsLeft -= 1;
      kept.push_back(change);
    } else {
      undoSalaryChange(player, change);
    }
  }
  player.salaryChanges = std::move(kept);
}

// Pays the salary, or uses up one month of a layoff. A layoff of 2 months skips two salaries: the
// month that brings the counter to 0 still pays nothing, and pay resumes in the next.
void paySalary(const Catalog& catalog, GameState& state, PlayerState& player,
               TurnContext& context) {
  if (player.layoffMonthsLeft < 1) {
    if (!player.salary.isPositive()) return;
    player.post(player.salary, "salary", player.jobTitle);
    player.stats.salaryEarned += player.salary;
    const Money tax = Finance::monthlyTax(player.salary, catalog.economy.incomeTaxSlabs);
    player.post(-tax, "tax");
    player.stats.taxPaid += tax;
    return;
  }
  player.layoffMonthsLeft -= 1;
  context.note("laidOff");
  Credit::incomeProtection(catalog, state, player, context);
}

// Posts each expense without looking at the cash, which may therefore go below 0. An expense with
// 1 month left is charged one last time and then dropped; one without a counter stays.
void payBills(PlayerState& player) {
  std::vector<Expense> kept;
  for (Expense e : player.expenses) {
    player.post(-e.amount, "expense", e.label, "expense:" + e.id);
    if (e.monthsLeft) {
      *e.monthsLeft -= 1;
      if (*e.monthsLeft <= 0) continue;
    }
    kept.push_back(std::move(e));
  }
  player.expenses = std::move(kept);
}

void payLoans(const Catalog& catalog, PlayerState& player, TurnContext& context) {
  for (const Loan& walked : byId(player.loans)) {
    // A record an earlier step of the walk removed is not looked at again.
    Loan* found = findById(player.loans, walked.id);
    if (found == nullptr) continue;
    Loan& loan = *found;
    const Money interest = loan.outstanding.monthlyInterest(loan.rate);
    // The last month clears the whole balance, whatever the instalment is. Before that, 1000
    // outstanding with 10 interest and an instalment of 200 pays 200 and leaves 810.
    Money pay = loan.monthsLeft > 1 ? (loan.outstanding + interest).min(loan.emi)
                                    : loan.outstanding + interest;
    // Never below the month's interest, so the balance cannot grow.
    pay = pay.max(interest);
    loan.outstanding = loan.outstanding + interest - pay;
    loan.monthsLeft -= 1;
    loan.interestPaid += interest;
    player.stats.interestPaid += interest;
    player.post(-pay, "emi", loan.label, ref("loan", loan.id));
    if (loan.outstanding < Money(1)) {
      // The id is copied first because `loan` refers into the vector that the next line erases
      // from.
      const std::int64_t id = loan.id;
      eraseId(player.loans, id);
      player.creditScore =
          clampScore(catalog, detail::wrapAdd(player.creditScore, catalog.economy.loanClosedBonus));
      player.stats.loansRepaid += 1;
      context.note("loanClosed", id);
    }
  }
}

void payOverdue(PlayerState& player) {
  const Money pay = Lending::overduePayment(player);
  if (!pay.isPositive()) return;
  player.post(-pay, "overduePayment");
  player.overdue -= pay;
}

void payRdInstallments(const Catalog& catalog, PlayerState& player, TurnContext& context) {
  const EconomyDef& economy = catalog.economy;
  for (const RecurringDeposit& walked : byId(player.rds)) {
    RecurringDeposit* rd = findById(player.rds, walked.id);
    if (rd == nullptr) continue;
    // Paid and missed instalments both use up the tenure, so a missed one is not made up later.
    // With a tenure of 12, 11 paid and 1 missed leave nothing due, and the month-end accrual
    // closes the deposit.
    if (rd->tenure - rd->paid - rd->missed <= 0) continue;
    if (player.cash >= rd->installment) {
      player.post(-rd->installment, "rdInstallment", std::nullopt, ref("rd", rd->id));
      rd->deposited += rd->installment;
      rd->paid += 1;
      continue;
    }
    rd->missed += 1;
    payFee(player, economy.rdMissedFee, "rdMissed");
    context.note("rdMissed", rd->id);
    // The limit itself is still tolerated: with a maximum of 3, the fourth miss closes the deposit
    // early.
    if (rd->missed > economy.rdMaxMissed) {
      const std::int64_t id = rd->id;
      Lending::closeRd(catalog, player, *rd, true);
      context.note("rdClosed", id);
    }
  }
}

void payPlans(const Catalog& catalog, GameState& state, PlayerState& player, TurnContext& context) {
  // Plans draw on the same cash in id order. With 500 in cash and two plans of 300, the first buys
  // and leaves 200, and the second counts as missed.
  for (const Sip& walked : byId(player.sips)) {
    // An instalment too small to buy one ten-thousandth of a unit is missed like one the cash
    // cannot pay: nothing is charged.
    const bool bought =
        player.cash >= walked.amount &&
        Trading::buyFund(catalog, state, player, walked.fundId, walked.amount, "sip");
    Sip* found = findById(player.sips, walked.id);
    if (found == nullptr) continue;
    Sip& sip = *found;
    if (bought) {
      sip.installments += 1;
    } else {
      sip.missed += 1;
      context.note("sipMissed", sip.id);
    }
  }
}

// Unpaid bills outweigh everything else, so a month with both a loan and an overdue balance is
// penalised and gets no bonus. `openingLoans` is the count before the month's instalments, which
// lets a loan closed this month still earn the bonus.
void moveCreditScore(const Catalog& catalog, PlayerState& player, std::size_t openingLoans) {
  const EconomyDef& economy = catalog.economy;
  std::int64_t score = player.creditScore;
  if (player.overdue.isPositive()) {
    score = detail::wrapSub(score, economy.overduePenaltyPerMonth);
  } else if (openingLoans > 0) {
    score = detail::wrapAdd(score, economy.onTimeBonus);
  } else if (score < 700) {
    // Without loans or unpaid bills the score recovers by one point a month and stops at 700.
    score += 1;
  }
  player.creditScore = clampScore(catalog, score);
}

}  // namespace

void Turn::endTurn(const Catalog& catalog, GameState& state, const LevelDef& level) {
  const std::int64_t m = state.month;
  TurnContext context;
  // Taken before any order can fill, so that the comparison after the trades can tell which seats
  // the month has cost.
  const Board::SeatsSnapshot seats = Board::snapshotSeats(state);

  for (PlayerState& p : state.players) {
    // The journal restarts here, before the first accrual. The next report thus covers the closing
    // of this month together with the opening of the next.
    p.journal.clear();
    p.journalStartCash = p.cash;
  }
  for (PlayerState& p : state.players)
    endOfMonthAccruals(catalog, state, p, context);
  MarketEngine::step(catalog, state, m);
  Realty::stepHousing(catalog, state, m);
  for (PlayerState& p : state.players) {
    Markets::fillOrders(catalog, state, p, m, context);
    Markets::processBonds(catalog, state, p, m, context);
  }
  Realty::resolveAuctions(catalog, state, m, context);
  for (PlayerState& p : state.players)
    Board::payBoard(catalog, state, p);
  if (m % 3 == 0) {
    for (PlayerState& p : state.players)
      Board::payDividends(catalog, state, p);
  }
  Board::noteLostSeats(state, seats, context);

  // With a limit of 24, ending month 23 opens month 24, and ending month 24 settles the level.
  if (!level.monthLimit || m < *level.monthLimit) {
    // Stored before the month opens, because the report takes its month number from the state.
    state.month = m + 1;
    MarketEngine::publishNews(catalog, state, m + 1);
    beginMonth(catalog, state, level, m + 1, context);
    finishMonth(catalog, state, context);
    checkGoals(catalog, state, level);
    return;
  }
  if (Goals::allMet(state, catalog, level)) {
    end(catalog, state, GameStatus::won, "goals");
  } else {
    end(catalog, state, GameStatus::lost, "monthLimit");
  }
  finishMonth(catalog, state, context, true);
}

void Turn::endOfMonthAccruals(const Catalog& catalog, GameState& state, PlayerState& player,
                              TurnContext& context) {
  if (player.cash.isPositive()) {
    const Money interest =
        player.cash.monthlyInterest(Valuation::savingsRate(catalog, state.world));
    player.post(interest, "interest");
    player.stats.interestEarned += interest;
  }

  if (player.overdue.isPositive()) {
    const Money interest = player.overdue.monthlyInterest(catalog.economy.overdueRate);
    // The interest joins the debt itself; no cash moves, so the journal shows nothing.
    player.overdue += interest;
    player.stats.interestPaid += interest;
  }

  Credit::accrueCardInterest(player);

  const std::int64_t compounding = catalog.economy.fdCompoundingMonths;
  for (const FixedDeposit& walked : byId(player.fds)) {
    FixedDeposit* found = findById(player.fds, walked.id);
    if (found == nullptr) continue;
    FixedDeposit& fd = *found;
    fd.monthsHeld += 1;
    // Interest waits in `pending` and earns nothing until it is compounded. With 10 a month on
    // 1000 and compounding every 3 months, pending reaches 30, moves over, and the fourth month
    // earns on 1030.
    fd.pending += (fd.principal + fd.compounded).monthlyInterest(fd.rate);
    if (fd.monthsHeld % compounding == 0) {
      fd.compounded += fd.pending;
      fd.pending = Money();
    }
    if (fd.monthsHeld < fd.tenure) continue;

    const std::int64_t id = fd.id;
    // Pending interest is paid too, since a tenure need not be a multiple of the compounding
    // period: 7 months with a period of 3 end with one month still pending.
    const Money payout = fd.principal + fd.compounded + fd.pending;
    player.stats.interestEarned += fd.compounded + fd.pending;
    eraseId(player.fds, id);
    player.post(payout, "fdMaturity", std::nullopt, ref("fd", id));
    context.note("fdMatured", id);
    if (Lending::fdLoanOutstanding(catalog, player).isPositive())
      Lending::repayFdLoansFrom(catalog, player, payout);
  }

  for (const RecurringDeposit& walked : byId(player.rds)) {
    RecurringDeposit* found = findById(player.rds, walked.id);
    if (found == nullptr) continue;
    RecurringDeposit& rd = *found;
    rd.interest += (rd.deposited + rd.interest).monthlyInterest(rd.rate);
    if (rd.paid + rd.missed < rd.tenure) continue;
    const std::int64_t id = rd.id;
    Lending::closeRd(catalog, player, rd, false);
    context.note("rdMatured", id);
  }
}

void Turn::beginMonth(const Catalog& catalog, GameState& state, const LevelDef& level,
                      std::int64_t month, TurnContext& context) {
  PlayerState& player = state.player();
  Rng rng = Rng::stream(state.seed, "monthStart", month);

  // True for months 13, 25, 37 and so on, the first month of each later year.
  if (month > 1 && (month - 1) % 12 == 0) yearlyReview(catalog, state, player, rng, context);
  endSalaryChanges(player);
  if (player.pension.isPositive()) player.post(player.pension, "pension");
  paySalary(catalog, state, player, context);
  payBills(player);
  Credit::payPremiums(catalog, player);
  Realty::collectRent(catalog, state, player, month, context);
  Realty::runBusinesses(catalog, state, player, month, context);
  const std::size_t openingLoans = player.loans.size();
  payLoans(catalog, player, context);
  Credit::payCardStatement(catalog, player, context);
  payOverdue(player);
  payRdInstallments(catalog, player, context);
  payPlans(catalog, state, player, context);
  Credit::progressCourse(catalog, player, context);
  if (state.isUnlocked("realEstate")) Realty::updateListings(catalog, state, month);
  // Runs after the overdue payment, so bills cleared this month no longer count against the score.
  moveCreditScore(catalog, player, openingLoans);
  EventEngine::fireMonthEvents(catalog, state, level, month, context);
  Credit::updateWellbeing(catalog, state, player, player.cash.isNegative());
  if (month > 1) Credit::checkBurnout(catalog, state, level, player, month, context);
}

void Turn::finishMonth(const Catalog& /*catalog*/, GameState& state, const TurnContext& context,
                       bool final) {
  const PlayerState& player = state.player();

  MonthReport report;
  report.month = state.month;
  std::unordered_map<std::string, std::size_t> lineOfKey;
  for (const CashFlow& entry : player.journal) {
    std::string key = entry.category + "|";
    if (entry.label) key += entry.label->resolve();
    // The value offered is the index the new line will get, which holds only because a line is
    // pushed whenever the key was new. Entries with the same category and label add up in one
    // line, and lines keep the order of first appearance.
    const auto [it, added] = lineOfKey.try_emplace(std::move(key), report.lines.size());
    if (added) {
      report.lines.push_back(ReportLine{entry.category, entry.amount, entry.label});
    } else {
      report.lines[it->second].amount += entry.amount;
    }
  }
  report.cashStart = player.journalStartCash;
  report.cashEnd = player.cash;
  report.netWorth = Valuation::netWorth(state, player);
  report.events = context.events;
  report.notes = context.notes;
  if (final) report.notes.emplace_back("final");

  const Money netWorth = report.netWorth;
  state.addReport(std::move(report));
  // Each call adds one report, so dropping the oldest one is enough to keep the bound.
  if (state.reports.size() > kMaxReports) {
    auto& reports = state.reports.edit();
    reports.erase(reports.begin());
  }
  if (!final) state.netWorthHistory.push_back(netWorth);
}

void Turn::checkGoals(const Catalog& catalog, GameState& state, const LevelDef& level) {
  if (state.status != GameStatus::playing || level.fullLength || !state.decisions.empty()) return;
  for (const PlayerState& p : state.players) {
    if (p.cash.isNegative()) return;
  }
  if (Goals::allMet(state, catalog, level)) end(catalog, state, GameStatus::won, "goals");
}

void Turn::end(const Catalog& catalog, GameState& state, GameStatus status,
               std::string_view reason) {
  if (state.status != GameStatus::playing) return;
  state.status = status;
  state.endReason = std::string(reason);
  state.stars = status == GameStatus::won
                    ? Goals::starsFor(state, catalog, LevelOfState::levelOf(catalog, state))
                    : 0;
}

}  // namespace morvane
