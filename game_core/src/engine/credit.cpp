/*
 * Runs the player's card, insurance, courses and wellbeing, for single commands and for the
 * month's steps. Card debt is kept as two numbers: the balance is all that is owed, and carried is
 * the part of it that bears interest. Payments lower both, a statement turns what is left into
 * carried, and interest is added to both. Cash moves through player.post, and unfundedCardPayments
 * replays the resulting journal, so the categories and order of the entries matter. Score and
 * wellbeing are clamped after each change.
 */
#include "engine/credit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "det_math.h"
#include "engine/lending.h"
#include "errors.h"
#include "events/events.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "rng.h"

namespace morvane {
namespace {

constexpr std::string_view kBurnoutEvent = "burnout";
constexpr std::string_view kEducationProduct = "education";

// For the operations that make no sense without a card. The monthly steps test for the card
// themselves and return quietly.
CreditCard& cardOf(PlayerState& player) {
  if (!player.card) throw StateError("No card");
  return *player.card;
}

std::int64_t clampWellbeing(std::int64_t w) {
  return std::clamp<std::int64_t>(w, 0, 100);
}

}  // namespace

// ---- Credit card ----

void Credit::openCard(const Catalog& catalog, GameState& state, PlayerState& player) {
  CreditCard card;
  // The offer is worked out before the inquiry lowers the score, so the penalty can't affect this
  // card's limit.
  card.limit = Lending::cardLimitOffer(catalog, player);
  card.rate = catalog.economy.card.aprRate;
  card.openedMonth = state.month;
  player.card = card;
  player.creditScore =
      clampScore(catalog, detail::wrapSub(player.creditScore, catalog.economy.inquiryPenalty));
}

void Credit::payCard(PlayerState& player, Money amount) {
  CreditCard& card = cardOf(player);
  player.post(-amount, "cardPayment");
  card.balance -= amount;
  // With a balance of 500 and 200 carried, paying 300 leaves 200 and 0. Without the floor, carried
  // would fall to -100 and hide part of a later advance from interest.
  card.carried = (card.carried - amount).max(Money());
}

void Credit::cashAdvance(const Catalog& catalog, PlayerState& player, Money amount) {
  CreditCard& card = cardOf(player);
  // The fee is rounded up and added to the debt, not taken from the cash: at 3 percent, an advance
  // of 1000 brings in 1000 and raises balance and carried by 1030 each.
  const Money fee = amount.percent(catalog.economy.card.cashAdvanceFeeRate, Rounding::ceil);
  card.balance += amount + fee;
  card.carried += amount + fee;
  player.post(amount, "cashAdvance");
  player.stats.feesPaid += fee;
}

void Credit::payCardStatement(const Catalog& catalog, PlayerState& player, TurnContext& context) {
  if (!player.card) return;
  CreditCard& card = *player.card;
  const CardDef& terms = catalog.economy.card;
  // The bill before payment is kept because the score rule below must tell a bill paid in full
  // from a card that had none.
  const Money b0 = card.balance;
  if (b0.isPositive()) {
    const Money pay =
        card.autopay == CardAutopay::full
            ? b0
            : Finance::cardMinimumPayment(b0, terms.minPaymentRate, terms.minPaymentFloor);
    player.post(-pay, "cardPayment");
    card.balance -= pay;
    if (card.balance.isPositive()) context.note("cardCarried");
  }
  // Replaced rather than added to: the balance already includes what was carried before, and
  // adding would count it twice.
  card.carried = card.balance;

  // Measured on what is left after the payment. A limit below 1 counts as unused, which avoids
  // dividing by zero.
  const double u = card.limit.value() < 1 ? 0.0
                                          : static_cast<double>(card.balance.value()) /
                                                static_cast<double>(card.limit.value());
  // With a limit of 1000, 600 left costs 5 points, and 400 or exactly 500 costs 2. Exactly 300
  // changes nothing, and only a real bill paid down to zero earns the point.
  std::int64_t change = 0;
  if (u > 0.5) {
    change = -5;
  } else if (u > 0.3) {
    change = -2;
  } else if (b0.value() >= 1 && card.balance.isZero()) {
    change = 1;
  }
  if (change != 0)
    player.creditScore = clampScore(catalog, detail::wrapAdd(player.creditScore, change));
}

void Credit::accrueCardInterest(PlayerState& player) {
  if (!player.card || !player.card->carried.isPositive()) return;
  CreditCard& card = *player.card;
  // Interest joins the carried part, so next month's interest is charged on it too.
  const Money i = card.carried.monthlyInterest(card.rate);
  card.balance += i;
  card.carried += i;
  card.interestPaid += i;
  player.stats.interestPaid += i;
}

void Credit::chargeShortfallToCard(PlayerState& player) {
  CreditCard& card = cardOf(player);
  const Money shortfall = -player.cash;
  // Only a negative cash is a shortfall; anything else would pay out cash from the card.
  if (!shortfall.isPositive()) return;
  // Taken before the post below: the charge is an inflow, and once in the journal it would be
  // subtracted from the very amount sought here.
  const Money unfunded = unfundedCardPayments(player);
  // With cash at -300 and 200 of unfunded card payments, the balance grows by 300 but carried by
  // only 200.
  card.balance += shortfall;
  card.carried += shortfall.min(unfunded);
  player.post(shortfall, "cardCharge");
}

// Replays the journal from the cash it started with. Starting at 100, a card payment of 250 leaves
// 150 uncovered, and 60 coming in lowers that to 90. A later rent of 50 deepens the shortfall to
// 140, but the card's part stays 90. journalStartCash must therefore be the cash before the first
// entry.
Money Credit::unfundedCardPayments(const PlayerState& player) {
  Money running = player.journalStartCash;
  Money total;
  for (const CashFlow& entry : player.journal) {
    if (entry.category == "cardPayment" && entry.amount.isNegative()) {
      // Cash already below zero counts as zero, so an earlier shortfall from other bills is not
      // blamed on the card payment.
      const Money uncovered = -entry.amount - running.max(Money());
      if (uncovered.isPositive()) total += uncovered;
    } else if (entry.amount.isPositive()) {
      total = (total - entry.amount).max(Money());
    }
    running += entry.amount;
  }
  return total;
}

// ---- Insurance ----

void Credit::buyInsurance(const Catalog& catalog, GameState& state, PlayerState& player,
                          std::string_view policyId) {
  const InsuranceDef& def = catalog.insurance.at(policyId);
  // Priced on today's salary and stored in the policy; payPremiums charges the stored amount, so a
  // later raise does not change it.
  const Money premium = def.premiumFor(player.salary);
  player.policies.push_back(
      InsurancePolicy{state.takeId(), std::string(policyId), premium, state.month});
  player.post(-premium, "insurance", def.name);
  player.stats.premiumsPaid += premium;
}

void Credit::payPremiums(const Catalog& catalog, PlayerState& player) {
  // A sorted copy makes the order of the journal entries follow the ids and leaves the player's
  // own list as it is.
  std::vector<InsurancePolicy> byId = player.policies;
  std::sort(byId.begin(), byId.end(),
            [](const InsurancePolicy& a, const InsurancePolicy& b) { return a.id < b.id; });
  for (const InsurancePolicy& policy : byId) {
    if (policy.premium.isZero()) continue;
    std::optional<LocalizedText> label;
    // A policy without a catalog record is still charged, only without a label.
    if (const InsuranceDef* def = catalog.insurance.find(policy.policyId)) label = def->name;
    player.post(-policy.premium, "insurance", label);
    player.stats.premiumsPaid += policy.premium;
  }
}

std::optional<InsurancePolicy> Credit::activePolicy(const Catalog& catalog, const GameState& state,
                                                    const PlayerState& player) {
  for (const InsurancePolicy& policy : player.policies) {
    const InsuranceDef* def = catalog.insurance.find(policy.policyId);
    if (def == nullptr || def->covers != "layoff") continue;
    // A policy started in month 5 with 3 waiting months counts from month 8 on.
    if (state.month >= detail::wrapAdd(policy.startMonth, def->waitingMonths)) return policy;
  }
  return std::nullopt;
}

void Credit::incomeProtection(const Catalog& catalog, GameState& state, PlayerState& player,
                              TurnContext& context) {
  const std::optional<InsurancePolicy> policy = activePolicy(catalog, state, player);
  if (!policy) return;
  const InsuranceDef& def = catalog.insurance.at(policy->policyId);
  // The claim is a share of the full salary in whole units: 40000 units at a coverPct of 60 pay
  // 24000.
  const Money claim = Money::units(
      DetMath::roundToInt(static_cast<double>(player.salary.value()) / 100 * def.coverPct / 100));
  player.post(claim, "insuranceClaim", def.name);
  player.stats.claimsPaid += claim;
  context.note("insurancePaid", policy->policyId);
}

// ---- Courses ----

void Credit::enrollCourse(const Catalog& catalog, GameState& state, PlayerState& player,
                          const CourseDef& course, bool financed, std::int64_t tenure) {
  // The loan is taken before the cost is posted, and the cost is posted either way, so a financed
  // course also shows its full price in the journal.
  if (financed) {
    Lending::takeLoan(catalog, state, player, catalog.loanProducts.at(kEducationProduct),
                      course.cost, tenure, true, false, course.name);
  }
  player.post(-course.cost, "course", course.name);
  player.course = CourseEnrollment{course.id, course.months};
}

void Credit::progressCourse(const Catalog& catalog, PlayerState& player, TurnContext& context) {
  if (!player.course) return;
  CourseEnrollment& enrollment = *player.course;
  enrollment.monthsLeft = detail::wrapSub(enrollment.monthsLeft, 1);
  if (enrollment.monthsLeft > 0) return;

  // Copied because the reset below destroys the enrollment, while the note at the end still needs
  // the id.
  const std::string courseId = enrollment.courseId;
  const CourseDef& def = catalog.courses.at(courseId);
  // What a course teaches raises the salary once; taken again it only refreshes the knowledge,
  // or one cheap course repeated would lift the salary without bound.
  if (!courseCompleted(player, courseId)) {
    // The raise must be worked out before the course is listed as completed, since
    // courseSalaryRaise returns zero for a listed course.
    player.salary += courseSalaryRaise(player, def);
    player.completedCourses.push_back(courseId);
  }
  player.course.reset();
  // A repeated course counts here and lifts the wellbeing again; only the raise is given once.
  player.stats.coursesCompleted = detail::wrapAdd(player.stats.coursesCompleted, 1);
  player.wellbeing = clampWellbeing(detail::wrapAdd(player.wellbeing, 5));
  context.note("courseCompleted", courseId);
}

bool Credit::courseCompleted(const PlayerState& player, std::string_view courseId) {
  const auto& done = player.completedCourses;
  return std::find(done.begin(), done.end(), courseId) != done.end();
}

// The difference between the scaled salary and today's: 50000 units with a boost of 10 percent
// gives 5000. It depends on the current salary, so the same course is worth more after a raise.
Money Credit::courseSalaryRaise(const PlayerState& player, const CourseDef& course) {
  if (courseCompleted(player, course.id)) return Money();
  return scaleToWholeUnits(player.salary, 1 + course.salaryBoostPct / 100) - player.salary;
}

std::optional<std::int64_t> Credit::coursePaybackMonths(const PlayerState& player,
                                                        const CourseDef& course) {
  const Money raise = courseSalaryRaise(player, course);
  if (!raise.isPositive()) return std::nullopt;
  // A cost of 10000 with a raise of 3000 takes 4 months to repay; a 6-month course then pays back
  // after 10.
  const std::int64_t repaying = mulDiv(course.cost.value(), 1, raise.value(), Rounding::ceil);
  return detail::wrapAdd(course.months, std::max<std::int64_t>(repaying, 0));
}

// ---- Wellbeing ----

void Credit::updateWellbeing(const Catalog& catalog, GameState& state, PlayerState& player,
                             bool cashNegative) {
  const WellbeingDef& terms = catalog.economy.wellbeing;
  const double salary = static_cast<double>(player.salary.value());
  std::int64_t d = 0;

  // A slow pull towards the initial value from either side, one point a month.
  if (player.wellbeing < terms.initial) {
    d += 1;
  } else if (player.wellbeing > terms.initial) {
    d -= 1;
  }
  // Overdue debt and negative cash together cost 4 points, not 8.
  if (player.overdue.isPositive() || cashNegative) d -= 4;
  // Without a salary there is nothing to measure the instalments against, so the test is skipped.
  if (player.salary.isPositive() &&
      static_cast<double>(Valuation::monthlyEmis(player).value()) > 0.4 * salary)
    d -= 2;
  if (player.card && static_cast<double>(player.card->balance.value()) >
                         0.5 * static_cast<double>(player.card->limit.value()))
    d -= 1;
  if (player.layoffMonthsLeft > 0) d -= 2;
  if (Valuation::emergencyMonths(catalog, state, player) >= 3.0) d += 1;
  if (player.course) d -= 1;
  for (const OwnedBusiness& business : player.businesses) {
    if (const BusinessDef* def = catalog.businesses.find(business.typeId))
      d = detail::wrapAdd(d, def->wellbeingPerMonth);
  }
  // The share divides by the salary, so it needs a positive one. Reaching funSharePct earns a
  // point; a lower share costs one only below 1 percent, and between the two nothing changes.
  if (player.salary.isPositive()) {
    Money fun;
    for (const Expense& expense : player.expenses) {
      if (expense.category == "fun") fun += expense.amount;
    }
    const double funShare = static_cast<double>(fun.value()) / salary * 100;
    if (funShare >= terms.funSharePct) {
      d += 1;
    } else if (funShare < 1.0) {
      d -= 1;
    }
  }
  player.wellbeing = clampWellbeing(detail::wrapAdd(player.wellbeing, d));
}

void Credit::checkBurnout(const Catalog& catalog, GameState& state, const LevelDef& level,
                          PlayerState& player, std::int64_t month, TurnContext& context) {
  // The draw comes last, after the cheap tests. A wellbeing equal to the threshold is still
  // enough, and a player laid off or without a salary has no job to burn out from.
  if (month < 2) return;
  if (player.wellbeing >= catalog.economy.wellbeing.burnoutThreshold) return;
  if (player.layoffMonthsLeft != 0 || !player.salary.isPositive()) return;
  const EventDef* event = catalog.events.find(kBurnoutEvent);
  if (event == nullptr) return;

  // The stream is set by seed, name and month, so replaying the same month gives the same draw.
  Rng rng = Rng::stream(state.seed, "burnout", month);
  if (rng.nextDouble() >= catalog.economy.wellbeing.burnoutChance) return;
  EventEngine::trigger(catalog, state, level, *event, month);
  context.events.emplace_back(kBurnoutEvent);
}

}  // namespace morvane
