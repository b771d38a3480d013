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
