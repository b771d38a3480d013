/*
 * Moves a player's cash, answers whether a board seat is held, takes back salary changes and
 * carries the player's records to and from JSON. post changes cash and the journal in one step, so
 * code that moves cash through it keeps the two in line. undoSalaryChange first tries to subtract
 * the exact amount and falls back to dividing by the percentage.
 */
#include "state/player_state.h"

#include <utility>

#include "det_math.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

PlayerStats PlayerStats::fromJson(const Json& obj) {
  return readRecord<PlayerStats>(obj);
}

Json PlayerStats::toJson() const {
  return recordToJson(*this);
}

Expense Expense::fromJson(const Json& obj) {
  return readRecord<Expense>(obj);
}

Json Expense::toJson() const {
  return recordToJson(*this);
}

SalaryChange SalaryChange::fromJson(const Json& obj) {
  return readRecord<SalaryChange>(obj);
}

Json SalaryChange::toJson() const {
  return recordToJson(*this);
}

CashFlow CashFlow::fromJson(const Json& obj) {
  return readRecord<CashFlow>(obj);
}

Json CashFlow::toJson() const {
  return recordToJson(*this);
}

CourseEnrollment CourseEnrollment::fromJson(const Json& obj) {
  return readRecord<CourseEnrollment>(obj);
}

Json CourseEnrollment::toJson() const {
  return recordToJson(*this);
}

InsurancePolicy InsurancePolicy::fromJson(const Json& obj) {
  return readRecord<InsurancePolicy>(obj);
}

Json InsurancePolicy::toJson() const {
  return recordToJson(*this);
}

// Starting cash is set directly and leaves no journal entry; members not listed keep their
// defaults.
PlayerState::PlayerState(LocalizedText name, LocalizedText jobTitle, Money cash, Money salary,
                         double raisePct, std::int64_t creditScore, std::int64_t wellbeing)
    : name(std::move(name)),
      jobTitle(std::move(jobTitle)),
      cash(cash),
      salary(salary),
      raisePct(raisePct),
      creditScore(creditScore),
      wellbeing(wellbeing) {}

void PlayerState::post(Money amount, std::string category, std::optional<LocalizedText> label,
                       std::optional<std::string> ref) {
  if (amount.isZero()) return;
  // Posting -250.00 on 1,000.00 leaves 750.00 and one entry of -250.00. Whether cash covers a
  // payment is for the caller to test first.
  cash += amount;
  journal.push_back(CashFlow{amount, std::move(category), std::move(label), std::move(ref)});
}

bool PlayerState::holdsSeat(std::string_view stockId, BoardRole role) const {
  for (const BoardSeat& s : boardSeats) {
    if (s.stockId == stockId && s.role == role) return true;
  }
  return false;
}

PlayerState PlayerState::fromJson(const Json& obj) {
  return readRecord<PlayerState>(obj);
}

Json PlayerState::toJson() const {
  return recordToJson(*this);
}

namespace {

// The salary in whole units times a factor, as a salary change scales it.
Money scaledSalary(Money salary, double factor) {
  // 1,000.50 times 1.1 is 1,100.55, which becomes 1,101.00.
  return Money::units(DetMath::roundToInt(static_cast<double>(salary.value()) / 100 * factor));
}

}  // namespace

void undoSalaryChange(PlayerState& player, const SalaryChange& change) {
  const double factor = change.pct / 100 + 1;
  if (change.amount) {
    // After a 10 % raise from 1,000.50 to 1,101.00 the amount is 100.50. Subtracting it gives
    // 1,000.50, which scales to 1,101.00 again, so it is restored; dividing would give 1,001.00.
    const Money before = player.salary - *change.amount;
    // A raise, a cut or another change since would make the amount the wrong thing to take
    // back: a cut of 95 % after a one-month raise of 100.00 on 1,000.00 would leave -45.00.
    if (!before.isNegative() && scaledSalary(before, factor) == player.salary) {
      player.salary = before;
      return;
    }
  }
  // With 1,000.00 raised by 10 % and then 20 %, the salary is 1,320.00. Undoing the first fails
  // the check, as 1,220.00 times 1.1 is 1,342.00, and division gives 1,200.00.
  const double units = static_cast<double>(player.salary.value()) / 100 / factor;
  player.salary = Money::units(DetMath::roundToInt(units)).max(Money());
}

}  // namespace morvane
