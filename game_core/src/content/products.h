#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

struct ScoreBand {
  std::int64_t minScore = 0;
  double spreadPct = 0;

  static ScoreBand fromJson(const Json& json);
};

struct LoanProductDef {
  std::string id;
  LocalizedText name;
  LocalizedText description;
  std::int64_t minTenure = 1;
  std::int64_t maxTenure = 1;
  Money minAmount;
  double maxSalaryMultiple = 0;
  double dtiCapPct = 0;
  std::int64_t minScore = 0;
  double processingFeePct = 0;
  double prepayPenaltyPct = 0;
  double emergencyPremiumPct = 0;
  std::optional<std::string> securedBy;  // "fd": secured by the player's fixed deposits
  double ltvPct = 0;
  bool requiresEmployment = true;
  bool courseOnly = false;
  bool propertyOnly = false;
  std::vector<ScoreBand> bands;  // by minScore, highest first

  // A minimum amount or tenure below 1 is refused: the quote would pass a loan of nothing or
  // one repaid over no months.
  static LoanProductDef fromJson(const Json& json);
  // The spread of the highest band the score reaches; none below every band.
  std::optional<double> spreadFor(std::int64_t creditScore) const;
};

struct InsuranceDef {
  std::string id;
  LocalizedText name;
  std::string covers;  // an event's "insurable" text, or "layoff"
  Money premium;
  double premiumSalaryPct = 0;
  Money deductible;
  double coverPct = 0;
  std::int64_t waitingMonths = 0;

  static InsuranceDef fromJson(const Json& json);
  // The fixed premium plus the salary-linked part, the latter rounded to whole units.
  Money premiumFor(Money monthlySalary) const;
};

struct CourseDef {
  std::string id;
  LocalizedText name;
  LocalizedText description;
  Money cost;
  std::int64_t months = 0;
  double salaryBoostPct = 0;

  static CourseDef fromJson(const Json& json);
};

struct PropertyTypeDef {
  std::string id;
  LocalizedText name;
  LocalizedText description;
  Money price;
  double rentYieldPct = 0;
  double maintenancePct = 0;
  double taxPct = 0;
  double vacancyChance = 0;
  double findTenantChance = 0;

  static PropertyTypeDef fromJson(const Json& json);
};

struct BusinessDef {
  std::string id;
  LocalizedText name;
  LocalizedText description;
  Money price;
  Money profitMean;
  double profitVolPct = 0;
  double failureChanceAnnual = 0;
  std::int64_t saleMultiple = 0;
  // Negative for a business the player works in: its profit is not passive income.
  std::int64_t wellbeingPerMonth = 0;

  static BusinessDef fromJson(const Json& json);
};

}  // namespace morvane
