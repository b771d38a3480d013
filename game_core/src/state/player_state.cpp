#include "state/player_state.h"

#include <utility>

#include "det_math.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

PlayerStats PlayerStats::fromJson(const Json& obj) {
  PlayerStats r;
  r.interestEarned = readMoney(obj, "interestEarned");
  r.interestPaid = readMoney(obj, "interestPaid");
  r.feesPaid = readMoney(obj, "feesPaid");
  r.taxPaid = readMoney(obj, "taxPaid");
  r.dividends = readMoney(obj, "dividends");
  r.eventCosts = readMoney(obj, "eventCosts");
  r.realizedGains = readMoney(obj, "realizedGains");
  r.salaryEarned = readMoney(obj, "salaryEarned");
  r.premiumsPaid = readMoney(obj, "premiumsPaid", Money());
  r.claimsPaid = readMoney(obj, "claimsPaid", Money());
  r.capitalGainsTax = readMoney(obj, "capitalGainsTax", Money());
  r.coupons = readMoney(obj, "coupons", Money());
  r.loansRepaid = readInt(obj, "loansRepaid", 0);
  r.coursesCompleted = readInt(obj, "coursesCompleted", 0);
  return r;
}

Json PlayerStats::toJson() const {
  Json j = objectOfSize(14);
  j["interestEarned"] = interestEarned.value();
  j["interestPaid"] = interestPaid.value();
  j["feesPaid"] = feesPaid.value();
  j["taxPaid"] = taxPaid.value();
  j["dividends"] = dividends.value();
  j["eventCosts"] = eventCosts.value();
  j["realizedGains"] = realizedGains.value();
  j["salaryEarned"] = salaryEarned.value();
  j["premiumsPaid"] = premiumsPaid.value();
  j["claimsPaid"] = claimsPaid.value();
  j["capitalGainsTax"] = capitalGainsTax.value();
  j["coupons"] = coupons.value();
  j["loansRepaid"] = loansRepaid;
  j["coursesCompleted"] = coursesCompleted;
  return j;
}

Expense Expense::fromJson(const Json& obj) {
  Expense r;
  r.id = readString(obj, "id");
  r.label = readText(obj, "label");
  r.amount = readMoney(obj, "amount");
  r.monthsLeft = readIntOrNull(obj, "monthsLeft");
  r.inflationIndexed = readBool(obj, "inflationIndexed", false);
  r.category = readString(obj, "category");
  return r;
}

Json Expense::toJson() const {
  Json j = objectOfSize(6);
  j["id"] = id;
  j["label"] = label.toJson();
  j["amount"] = amount.value();
  if (monthsLeft) j["monthsLeft"] = *monthsLeft;
  j["inflationIndexed"] = inflationIndexed;
  j["category"] = category;
  return j;
}

SalaryChange SalaryChange::fromJson(const Json& obj) {
  SalaryChange r;
  r.pct = readDouble(obj, "pct");
  r.monthsLeft = readInt(obj, "monthsLeft");
  if (const auto amount = readIntOrNull(obj, "amount")) r.amount = Money(*amount);
  return r;
}

Json SalaryChange::toJson() const {
  Json j = objectOfSize(3);
  j["pct"] = pct;
  j["monthsLeft"] = monthsLeft;
  if (amount) j["amount"] = amount->value();
  return j;
}

CashFlow CashFlow::fromJson(const Json& obj) {
  CashFlow r;
  r.amount = readMoney(obj, "amount");
  r.category = readString(obj, "category");
  r.label = readOptionalText(obj, "label");
  r.ref = readStringOrNull(obj, "ref");
  return r;
}

Json CashFlow::toJson() const {
  Json j = objectOfSize(4);
  j["amount"] = amount.value();
  j["category"] = category;
  if (label) j["label"] = label->toJson();
  if (ref) j["ref"] = *ref;
  return j;
}

CourseEnrollment CourseEnrollment::fromJson(const Json& obj) {
  CourseEnrollment r;
  r.courseId = readString(obj, "courseId");
  r.monthsLeft = readInt(obj, "monthsLeft");
  return r;
}

Json CourseEnrollment::toJson() const {
  Json j = objectOfSize(2);
  j["courseId"] = courseId;
  j["monthsLeft"] = monthsLeft;
  return j;
}

InsurancePolicy InsurancePolicy::fromJson(const Json& obj) {
  InsurancePolicy r;
  r.id = readInt(obj, "id");
  r.policyId = readString(obj, "policyId");
  r.premium = readMoney(obj, "premium");
  r.startMonth = readInt(obj, "startMonth");
  return r;
}

Json InsurancePolicy::toJson() const {
  Json j = objectOfSize(4);
  j["id"] = id;
  j["policyId"] = policyId;
  j["premium"] = premium.value();
  j["startMonth"] = startMonth;
  return j;
}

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
  PlayerState p;
  p.id = readString(obj, "id");
  p.name = readText(obj, "name");
  p.jobTitle = readText(obj, "jobTitle");
  p.cash = readMoney(obj, "cash");
  p.salary = readMoney(obj, "salary");
  p.raisePct = readDouble(obj, "raisePct");
  p.layoffMonthsLeft = readInt(obj, "layoffMonthsLeft");
  p.creditScore = readInt(obj, "creditScore");
  p.defaults = readInt(obj, "defaults");
  p.overdue = readMoney(obj, "overdue");
  p.expenses = readRecords<Expense>(obj, "expenses");
  p.stockLots = readRecords<StockLot>(obj, "stockLots");
  p.fundLots = readRecords<FundLot>(obj, "fundLots");
  p.sips = readRecords<Sip>(obj, "sips");
  p.fds = readRecords<FixedDeposit>(obj, "fds");
  p.rds = readRecords<RecurringDeposit>(obj, "rds");
  p.loans = readRecords<Loan>(obj, "loans");
  p.stats = PlayerStats::fromJson(readObject(obj, "stats"));
  if (const Json* card = field(obj, "card")) p.card = CreditCard::fromJson(asMap(*card));
  p.policies = readRecords<InsurancePolicy>(obj, "policies");
  if (const Json* course = field(obj, "course")) {
    p.course = CourseEnrollment::fromJson(asMap(*course));
  }
  p.wellbeing = readInt(obj, "wellbeing", 60);
  p.properties = readRecords<Property>(obj, "properties");
  p.businesses = readRecords<OwnedBusiness>(obj, "businesses");
  p.bonds = readRecords<BondHolding>(obj, "bonds");
  p.orders = readRecords<TradeOrder>(obj, "orders");
  p.gainsShortTerm = readMoney(obj, "gainsShortTerm", Money());
  p.gainsLongTerm = readMoney(obj, "gainsLongTerm", Money());
  p.journal = readRecords<CashFlow>(obj, "journal");
  p.journalStartCash = readMoney(obj, "journalStartCash");
  if (const Json* choices = field(obj, "choices")) {
    for (const auto& [event, option] : asMap(*choices).items()) {
      if (!option.is_string()) throw TypeError("Expected a string in \"choices\"");
      p.choices.insert_or_assign(event, option.get<std::string>());
    }
  }
  p.salaryChanges = readRecords<SalaryChange>(obj, "salaryChanges");
  p.pension = readMoney(obj, "pension", Money());
  p.boardSeats = readRecords<BoardSeat>(obj, "boardSeats");
  p.completedCourses = readStringList(obj, "completedCourses");
  return p;
}

Json PlayerState::toJson() const {
  Json j = objectOfSize(35);
  j["id"] = id;
  j["name"] = name.toJson();
  j["jobTitle"] = jobTitle.toJson();
  j["cash"] = cash.value();
  j["salary"] = salary.value();
  j["raisePct"] = raisePct;
  j["layoffMonthsLeft"] = layoffMonthsLeft;
  j["creditScore"] = creditScore;
  j["defaults"] = defaults;
  j["overdue"] = overdue.value();
  j["expenses"] = recordsToJson(expenses);
  j["stockLots"] = recordsToJson(stockLots.get());
  j["fundLots"] = recordsToJson(fundLots.get());
  j["sips"] = recordsToJson(sips);
  j["fds"] = recordsToJson(fds);
  j["rds"] = recordsToJson(rds);
  j["loans"] = recordsToJson(loans);
  j["stats"] = stats.toJson();
  if (card) j["card"] = card->toJson();
  j["policies"] = recordsToJson(policies);
  if (course) j["course"] = course->toJson();
  j["wellbeing"] = wellbeing;
  j["properties"] = recordsToJson(properties);
  j["businesses"] = recordsToJson(businesses);
  j["bonds"] = recordsToJson(bonds);
  j["orders"] = recordsToJson(orders);
  j["gainsShortTerm"] = gainsShortTerm.value();
  j["gainsLongTerm"] = gainsLongTerm.value();
  j["journal"] = recordsToJson(journal.get());
  j["journalStartCash"] = journalStartCash.value();
  if (!choices.empty()) {
    Json c = Json::object();
    for (const auto& [event, option] : choices)
      c[event] = option;
    j["choices"] = std::move(c);
  }
  if (!salaryChanges.empty()) j["salaryChanges"] = recordsToJson(salaryChanges);
  if (!pension.isZero()) j["pension"] = pension.value();
  if (!boardSeats.empty()) j["boardSeats"] = recordsToJson(boardSeats);
  if (!completedCourses.empty()) j["completedCourses"] = completedCourses;
  return j;
}

namespace {

// The salary in whole units times a factor, as a salary change scales it.
Money scaledSalary(Money salary, double factor) {
  return Money::units(DetMath::roundToInt(static_cast<double>(salary.value()) / 100 * factor));
}

}  // namespace

void undoSalaryChange(PlayerState& player, const SalaryChange& change) {
  const double factor = change.pct / 100 + 1;
  if (change.amount) {
    const Money before = player.salary - *change.amount;
    // A raise, a cut or another change since would make the amount the wrong thing to take
    // back: a cut of 95 % after a one-month raise of 100.00 on 1,000.00 would leave -45.00.
    if (!before.isNegative() && scaledSalary(before, factor) == player.salary) {
      player.salary = before;
      return;
    }
  }
  const double units = static_cast<double>(player.salary.value()) / 100 / factor;
  player.salary = Money::units(DetMath::roundToInt(units)).max(Money());
}

}  // namespace morvane
