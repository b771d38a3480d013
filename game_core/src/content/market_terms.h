#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

// Regime id → a real number, in file order.
using RegimeValues = std::vector<std::pair<std::string, double>>;

struct NewsTemplate {
  std::string id;
  LocalizedText text;  // may hold {company} and {sector}

  static NewsTemplate fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const NewsTemplate&) const = default;
};

// news.json as a whole.
struct NewsDef {
  std::vector<NewsTemplate> companyPositive;
  std::vector<NewsTemplate> companyNegative;
  std::vector<NewsTemplate> sectorPositive;
  std::vector<NewsTemplate> sectorNegative;
  std::vector<NewsTemplate> rumorPositive;
  std::vector<NewsTemplate> rumorNegative;
  // Regime id → its macro news, in file order.
  std::vector<std::pair<std::string, std::vector<NewsTemplate>>> macro;
  std::vector<NewsTemplate> tips;

  const std::vector<NewsTemplate>* macroFor(std::string_view regime) const;

  // Every template once per id, lists taken in field order; a later template with a known
  // id replaces the earlier one in its place.
  std::vector<NewsTemplate> byId() const;

  static NewsDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const NewsDef&) const = default;
};

struct GoldDef {
  double startPrice = 0;  // currency units, not Money
  double volMonthlyPct = 0;
  double realDriftMonthlyPct = 0;
  double reversion = 0;
  RegimeValues regimeDriftAdjPct;

  // 0 for a regime without an entry.
  double driftAdjPctFor(std::string_view regime) const;

  static GoldDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const GoldDef&) const = default;
};

struct BondIssueDef {
  std::string id;
  LocalizedText name;
  LocalizedText description;
  bool corporate = false;  // "kind" is "corporate"
  std::int64_t months = 0;
  double termSpreadPct = 0;
  double creditSpreadPct = 0;
  double defaultChanceAnnual = 0;

  static BondIssueDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const BondIssueDef&) const = default;
};

struct BondMarketDef {
  Money minimum;
  Money step;
  double saleFeePct = 0;
  std::int64_t couponMonths = 0;
  double recoveryPct = 0;
  std::int64_t maxHoldings = 0;
  RegimeValues creditStress;
  // One issue per id in file order; a later duplicate replaces the earlier in its place.
  std::vector<BondIssueDef> issues;

  // 1 for a regime without an entry.
  double creditStressFor(std::string_view regime) const;
  const BondIssueDef* issue(std::string_view id) const;

  // Refuses a step or coupon interval that is not positive: rules divide by them.
  // Errors name markets.json and the record "bonds".
  static BondMarketDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const BondMarketDef&) const = default;
};

// A range of whole percentages.
struct PctRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool operator==(const PctRange&) const = default;
};

struct HousingDef {
  double volMonthlyPct = 0;
  RegimeValues regimeDriftMonthlyPct;
  double buyCostsPct = 0;
  double sellCostsPct = 0;
  std::int64_t minDownPaymentPct = 0;
  std::int64_t listingCount = 0;
  std::int64_t listingRefreshMonths = 0;
  std::int64_t auctionEveryMonths = 0;
  Money auctionEntryFee;
  std::int64_t auctionBidders = 0;
  PctRange auctionMinBidPct;
  PctRange aiBidPct;
  double forfeitPct = 0;

  // 0 for a regime without an entry.
  double driftMonthlyPctFor(std::string_view regime) const;

  // The first two numbers of the array under key, truncated. Missing or null is an empty
  // array; fewer than two elements is a RangeError, a non-array a TypeError.
  static PctRange range(const Json& obj, std::string_view key);

  // Refuses listing-refresh and auction intervals that are not positive: rules divide by
  // them. Errors name property.json and the record "housing".
  static HousingDef fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const HousingDef&) const = default;
};

}  // namespace morvane
