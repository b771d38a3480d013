#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content/companies.h"
#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"
#include "state/holdings.h"
#include "state/player_id.h"
#include "state/record_fields.h"
#include "state/shared.h"

namespace morvane {

// Lifetime totals; all amounts are Money except the two counts at the end.
struct PlayerStats {
  Money interestEarned;
  Money interestPaid;
  Money feesPaid;
  Money taxPaid;
  Money dividends;
  Money eventCosts;
  Money realizedGains;
  Money salaryEarned;
  Money premiumsPaid;
  Money claimsPaid;
  Money capitalGainsTax;
  Money coupons;
  std::int64_t loansRepaid = 0;
  std::int64_t coursesCompleted = 0;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("interestEarned", &PlayerStats::interestEarned),
                      field("interestPaid", &PlayerStats::interestPaid),
                      field("feesPaid", &PlayerStats::feesPaid),
                      field("taxPaid", &PlayerStats::taxPaid),
                      field("dividends", &PlayerStats::dividends),
                      field("eventCosts", &PlayerStats::eventCosts),
                      field("realizedGains", &PlayerStats::realizedGains),
                      field("salaryEarned", &PlayerStats::salaryEarned),
                      field("premiumsPaid", &PlayerStats::premiumsPaid).orElse(Money()),
                      field("claimsPaid", &PlayerStats::claimsPaid).orElse(Money()),
                      field("capitalGainsTax", &PlayerStats::capitalGainsTax).orElse(Money()),
                      field("coupons", &PlayerStats::coupons).orElse(Money()),
                      countField("loansRepaid", &PlayerStats::loansRepaid).orElse(0),
                      countField("coursesCompleted", &PlayerStats::coursesCompleted).orElse(0)};
  }
  static PlayerStats fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const PlayerStats&) const = default;
};

// A monthly expense.
struct Expense {
  std::string id;
  LocalizedText label;
  Money amount;
  std::optional<std::int64_t> monthsLeft;  // none: never ends
  bool inflationIndexed = false;
  std::string category;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "expense";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &Expense::id),
                      field("label", &Expense::label),
                      field("amount", &Expense::amount),
                      countField("monthsLeft", &Expense::monthsLeft),
                      flagField("inflationIndexed", &Expense::inflationIndexed),
                      field("category", &Expense::category)};
  }
  static Expense fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Expense&) const = default;
};

// A temporary change of the salary, undone when it runs out.
struct SalaryChange {
  double pct = 0;
  std::int64_t monthsLeft = 0;
  // What the change added to the salary (negative for a cut), so that undoing it restores
  // the salary to the hundredth. None in saves written before it was kept.
  std::optional<Money> amount;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("pct", &SalaryChange::pct).withinReal(-100, 1000),
                      countField("monthsLeft", &SalaryChange::monthsLeft),
                      field("amount", &SalaryChange::amount)};
  }
  static SalaryChange fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const SalaryChange&) const = default;
};

// One journal entry: a signed movement of cash, never 0.
struct CashFlow {
  Money amount;
  std::string category;
  std::optional<LocalizedText> label;
  std::optional<std::string> ref;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("amount", &CashFlow::amount), field("category", &CashFlow::category),
                      field("label", &CashFlow::label), field("ref", &CashFlow::ref)};
  }
  static CashFlow fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const CashFlow&) const = default;
};

struct CourseEnrollment {
  std::string courseId;
  std::int64_t monthsLeft = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "course";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("courseId", &CourseEnrollment::courseId),
                      countField("monthsLeft", &CourseEnrollment::monthsLeft)};
  }
  static CourseEnrollment fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const CourseEnrollment&) const = default;
};

struct InsurancePolicy {
  std::int64_t id = 0;
  std::string policyId;
  Money premium;
  std::int64_t startMonth = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "policy";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &InsurancePolicy::id),
                      field("policyId", &InsurancePolicy::policyId),
                      field("premium", &InsurancePolicy::premium),
                      monthField("startMonth", &InsurancePolicy::startMonth)};
  }
  static InsurancePolicy fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const InsurancePolicy&) const = default;
};

struct PlayerState {
  std::string id = kPlayerId;
  LocalizedText name;
  LocalizedText jobTitle;
  Money cash;
  Money salary;
  double raisePct = 0;
  std::int64_t layoffMonthsLeft = 0;
  std::int64_t creditScore = 0;
  std::int64_t defaults = 0;
  Money overdue;
  std::vector<Expense> expenses;
  // The long lists, shared between copies of a state until one changes them.
  SharedList<StockLot> stockLots;
  SharedList<FundLot> fundLots;
  std::vector<Sip> sips;
  std::vector<FixedDeposit> fds;
  std::vector<RecurringDeposit> rds;
  std::vector<Loan> loans;
  PlayerStats stats;
  std::optional<CreditCard> card;
  std::vector<InsurancePolicy> policies;
  std::optional<CourseEnrollment> course;
  // Ids of the courses finished so far, each once: a course taken again raises no salary.
  std::vector<std::string> completedCourses;
  std::int64_t wellbeing = 60;
  std::vector<Property> properties;
  std::vector<OwnedBusiness> businesses;
  std::vector<BondHolding> bonds;
  std::vector<TradeOrder> orders;
  Money gainsShortTerm;
  Money gainsLongTerm;
  // Emptied at every change of month, so a month's end copies none of it.
  SharedList<CashFlow> journal;
  Money journalStartCash;
  std::map<std::string, std::string, std::less<>> choices;  // event id → option id
  std::vector<SalaryChange> salaryChanges;
  Money pension;
  std::vector<BoardSeat> boardSeats;

  // Names the record in messages, with its id.
  static constexpr std::string_view kNoun = "player";
  static constexpr auto fields() {
    using namespace record_fields;
    using P = PlayerState;
    return std::tuple{field("id", &P::id),
                      field("name", &P::name),
                      field("jobTitle", &P::jobTitle),
                      field("cash", &P::cash),
                      field("salary", &P::salary),
                      field("raisePct", &P::raisePct).withinReal(-100, 1000),
                      countField("layoffMonthsLeft", &P::layoffMonthsLeft),
                      countField("creditScore", &P::creditScore),
                      countField("defaults", &P::defaults),
                      field("overdue", &P::overdue),
                      field("expenses", &P::expenses),
                      field("stockLots", &P::stockLots),
                      field("fundLots", &P::fundLots),
                      field("sips", &P::sips),
                      field("fds", &P::fds),
                      field("rds", &P::rds),
                      field("loans", &P::loans),
                      field("stats", &P::stats),
                      field("card", &P::card),
                      field("policies", &P::policies),
                      field("course", &P::course),
                      countField("wellbeing", &P::wellbeing).orElse(60),
                      field("properties", &P::properties),
                      field("businesses", &P::businesses),
                      field("bonds", &P::bonds),
                      field("orders", &P::orders),
                      field("gainsShortTerm", &P::gainsShortTerm).orElse(Money()),
                      field("gainsLongTerm", &P::gainsLongTerm).orElse(Money()),
                      field("journal", &P::journal),
                      field("journalStartCash", &P::journalStartCash),
                      field("choices", &P::choices).whenNotEmpty(),
                      field("salaryChanges", &P::salaryChanges).whenNotEmpty(),
                      field("pension", &P::pension).orElse(Money()).whenNotEmpty(),
                      field("boardSeats", &P::boardSeats).whenNotEmpty(),
                      field("completedCourses", &P::completedCourses).whenNotEmpty()};
  }

  PlayerState() = default;
  PlayerState(LocalizedText name, LocalizedText jobTitle, Money cash, Money salary, double raisePct,
              std::int64_t creditScore, std::int64_t wellbeing);

  // Adds a signed amount to cash and journals it; 0 does nothing.
  void post(Money amount, std::string category, std::optional<LocalizedText> label = std::nullopt,
            std::optional<std::string> ref = std::nullopt);
  bool employed() const { return layoffMonthsLeft == 0 && salary.value() >= 1; }
  bool holdsSeat(std::string_view stockId, BoardRole role) const;

  static PlayerState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const PlayerState&) const = default;
};

// Takes a temporary salary change back. When nothing else has changed the salary since (the
// change applied to the salary less its amount gives the salary held now), the salary before
// it comes back to the hundredth; otherwise, or for a change that does not know its amount,
// the salary is divided by (1 + pct / 100) in whole units. Never leaves a negative salary.
// Does not touch the player's list of changes.
void undoSalaryChange(PlayerState& player, const SalaryChange& change);

}  // namespace morvane
