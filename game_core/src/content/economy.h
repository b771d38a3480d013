#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

struct RegimeDef {
  std::string id;
  LocalizedText name;
  double marketDriftMonthlyPct = 0;
  double marketVolMonthlyPct = 0;
  double earningsGrowthAdjPct = 0;
  double policyRatePct = 0;
  double inflationPct = 0;
  double eventRateMultiplier = 1.0;
  double layoffMultiplier = 1.0;
  // Weights of the next month's regime, in the object's member order.
  std::vector<std::pair<std::string, double>> transitions;

  static RegimeDef fromJson(const Json& json);
};

struct TaxSlab {
  std::optional<Money> upTo;  // none: the open slab, the last one used
  Rate rate;

  static TaxSlab fromJson(const Json& json);
};

struct TenureSpread {
  std::int64_t months = 0;
  double spreadPct = 0;

  static TenureSpread fromJson(const Json& json);
};

struct CardDef {
  std::int64_t minScore = 0;
  double limitSalaryMultiple = 0;
  Money maxLimit;
  Rate aprRate;
  Rate minPaymentRate;
  Money minPaymentFloor;
  Rate cashAdvanceFeeRate;

  static CardDef fromJson(const Json& json);
};

struct WellbeingDef {
  std::int64_t initial = 0;
  std::int64_t burnoutThreshold = 0;
  double burnoutChance = 0;
  double funSharePct = 0;

  static WellbeingDef fromJson(const Json& json);
};

struct CapitalGainsDef {
  double shortTermPct = 0;
  double longTermPct = 0;
  std::int64_t longTermMonths = 12;

  static CapitalGainsDef fromJson(const Json& json);
};

struct OrdersDef {
  std::int64_t maxOpen = 10;
  std::int64_t expiryMonths = 6;

  static OrdersDef fromJson(const Json& json);
};

struct BoardDef {
  std::int64_t directorPct = 20;
  std::int64_t advisorPct = 50;
  std::int64_t chairPct = 70;
  std::int64_t maxDirectorships = 7;
  Rate directorFeeRate = Rate(2000);
  Rate advisorFeeRate = Rate(3000);
  Rate chairFeeRate = Rate(5000);
  std::int64_t chairDividendMultiplier = 2;

  static BoardDef fromJson(const Json& json);
};

// The whole of economy.json.
struct EconomyDef {
  std::string startRegime;
  std::vector<RegimeDef> regimes;
  double savingsSpreadPct = 0;
  double minSavingsRatePct = 0;
  double policyRateStepPct = 0;
  std::vector<TaxSlab> incomeTaxSlabs;
  Rate brokerageRate;
  Money brokerageMin;
  double valuationReversion = 0;
  double epsNoiseMonthlyPct = 0;
  std::vector<TenureSpread> fdTenures;
  double fdPrematurePenaltyPct = 0;
  std::int64_t fdCompoundingMonths = 1;
  Money fdMinimum;
  std::vector<TenureSpread> rdTenures;
  Money rdMissedFee;
  std::int64_t rdMaxMissed = 0;
  double rdPrematurePenaltyPct = 0;
  Money rdMinimum;
  std::int64_t creditInitial = 0;
  std::int64_t creditMin = 0;
  std::int64_t creditMax = 0;
  std::int64_t defaultPenalty = 0;
  std::int64_t inquiryPenalty = 0;
  std::int64_t onTimeBonus = 0;
  std::int64_t loanClosedBonus = 0;
  std::int64_t overduePenaltyPerMonth = 0;
  Money lateFee;
  Rate overdueRate;
  Rate passiveWithdrawalRate;
  CardDef card;
  WellbeingDef wellbeing;
  CapitalGainsDef capitalGains;
  OrdersDef orders;
  BoardDef board;

  // Reads the keys in declaration order; the first failure ends the reading. A compounding
  // period below 1 month is refused, since the month's deposit rule divides by it.
  static EconomyDef fromJson(const Json& json);

  // The first regime with that id; StateError "No element" when there is none.
  const RegimeDef& regime(std::string_view id) const;
};

}  // namespace morvane
