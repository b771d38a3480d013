/*
 * Reads the JSON records of loans, insurance, courses, properties and businesses into plain
 * structs, and prices two of them on request. Each fromJson fills its fields key by key; where a
 * read is given a last argument, that is the value of an absent key. Whole-unit amounts become
 * Money on the way in, and the limits that later arithmetic relies on are checked before the
 * struct is returned. The loan record also puts its bands in order, and spreadFor works only on
 * bands in that order.
 */
#include "content/products.h"

#include <algorithm>

#include "content/levels.h"
#include "content/play_bounds.h"
#include "det_math.h"
#include "errors.h"

namespace morvane {
namespace {

using content_detail::readText;
using content_detail::readWholeUnits;

// Guards the fields that have a lower limit only. A value of 1 passes; 0 and below are reported
// under the product's id and the key.
void requireAtLeastOne(const std::string& productId, std::string_view key, std::int64_t value) {
  if (value >= 1) return;
  invalidContent("loans.json", productId, key, "must be at least 1");
}

}  // namespace

ScoreBand ScoreBand::fromJson(const Json& json) {
  ScoreBand b;
  b.minScore = readInt(json, "minScore");
  b.spreadPct = readDouble(json, "spreadPct");
  // A loan's rate, and with it the instalment compounded over the tenure, must stay finite.
  requireRange("loans.json", "bands", "spreadPct", b.spreadPct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  return b;
}

LoanProductDef LoanProductDef::fromJson(const Json& json) {
  LoanProductDef p;
  // The id is read first because the checks below name the product by it.
  p.id = readString(json, "id");
  p.name = readText(json, "name");
  p.description = readText(json, "description");
  p.minTenure = readInt(json, "minTenure");
  requireAtLeastOne(p.id, "minTenure", p.minTenure);
  p.maxTenure = readInt(json, "maxTenure");
  // A quote walks the months of the tenure to total the interest.
  requireRange("loans.json", p.id, "maxTenure", static_cast<double>(p.maxTenure), 1,
               PlayBounds::kMaxMonths);
  // Kept as a plain count of whole units until it is checked. Money counts in hundredths, so a
  // minAmount of 500 becomes a value of 50000.
  const std::int64_t minAmountUnits = readInt(json, "minAmount");
  requireAtLeastOne(p.id, "minAmount", minAmountUnits);
  p.minAmount = Money::units(minAmountUnits);
  p.maxSalaryMultiple = readDouble(json, "maxSalaryMultiple");
  p.dtiCapPct = readDouble(json, "dtiCapPct");
  p.minScore = readInt(json, "minScore");
  // Fees and the premium are optional: a product that leaves them out charges none.
  p.processingFeePct = readDouble(json, "processingFeePct", 0.0);
  p.prepayPenaltyPct = readDouble(json, "prepayPenaltyPct", 0.0);
  p.emergencyPremiumPct = readDouble(json, "emergencyPremiumPct", 0.0);
  // The premium shares the upper limit of a band's spread, but its floor is zero, so it can't act
  // as a discount.
  requireRange("loans.json", p.id, "emergencyPremiumPct", p.emergencyPremiumPct, 0,
               PlayBounds::kMaxRatePct);
  p.securedBy = readStringOrNull(json, "securedBy");
  p.ltvPct = readDouble(json, "ltvPct", 0.0);
  // A product silent on these three asks for employment and is tied to neither a course nor a
  // property.
  p.requiresEmployment = readBool(json, "requiresEmployment", true);
  p.courseOnly = readBool(json, "courseOnly", false);
  p.propertyOnly = readBool(json, "propertyOnly", false);
  for (const Json* b : content_detail::readRecords(json, "bands")) {
    p.bands.push_back(ScoreBand::fromJson(*b));
  }
  // spreadFor takes the first band that fits, so the highest must come first: 600, 750, 700
  // becomes 750, 700, 600. The stable sort keeps the listed order of equal scores, so the first
  // listed of them wins.
  std::stable_sort(p.bands.begin(), p.bands.end(),
                   [](const ScoreBand& a, const ScoreBand& b) { return a.minScore > b.minScore; });
  return p;
}

// Walks down from the highest band and stops at the first one reached. With bands 750, 700 and
// 600, a score of 720 skips 750 and gets the spread of 700, while 599 gets no value, which is
// different from a spread of zero.
std::optional<double> LoanProductDef::spreadFor(std::int64_t creditScore) const {
  for (const ScoreBand& b : bands) {
    if (b.minScore <= creditScore) return b.spreadPct;
  }
  return std::nullopt;
}

InsuranceDef InsuranceDef::fromJson(const Json& json) {
  InsuranceDef d;
  d.id = readString(json, "id");
  d.name = readText(json, "name");
  d.covers = readString(json, "covers");
  // Both parts of the price default to zero, so a policy can cost a fixed sum, a share of the
  // salary, or both.
  d.premium = Money::units(readInt(json, "premium", 0));
  d.premiumSalaryPct = readDouble(json, "premiumSalaryPct", 0.0);
  d.deductible = Money::units(readInt(json, "deductible", 0));
  d.coverPct = readDouble(json, "coverPct");
  d.waitingMonths = readInt(json, "waitingMonths", 0);
  return d;
}

Money InsuranceDef::premiumFor(Money monthlySalary) const {
  // The stored salary is in hundredths: 5000000 is 50000 units, and at 1.5 percent the linked part
  // is 750 units. A linked part of 12.5 rounds to 13.
  const double salaryUnits = static_cast<double>(monthlySalary.value()) / 100;
  const double linked = salaryUnits * premiumSalaryPct / 100;
  return premium + Money::units(DetMath::roundToInt(linked));
}

CourseDef CourseDef::fromJson(const Json& json) {
  CourseDef c;
  c.id = readString(json, "id");
  c.name = readText(json, "name");
  c.description = readText(json, "description");
  c.cost = readWholeUnits(json, "cost");
  c.months = readInt(json, "months");
  // Zero months is accepted: Credit::progressCourse then completes the course at its first count.
  requireRange("courses.json", c.id, "months", static_cast<double>(c.months), 0,
               PlayBounds::kMaxMonths);
  c.salaryBoostPct = readDouble(json, "salaryBoostPct");
  return c;
}

PropertyTypeDef PropertyTypeDef::fromJson(const Json& json) {
  PropertyTypeDef t;
  t.id = readString(json, "id");
  t.name = readText(json, "name");
  t.description = readText(json, "description");
  t.price = readWholeUnits(json, "price");
  t.rentYieldPct = readDouble(json, "rentYieldPct");
  t.maintenancePct = readDouble(json, "maintenancePct");
  t.taxPct = readDouble(json, "taxPct");
  t.vacancyChance = readDouble(json, "vacancyChance");
  t.findTenantChance = readDouble(json, "findTenantChance");
  return t;
}

BusinessDef BusinessDef::fromJson(const Json& json) {
  BusinessDef b;
  b.id = readString(json, "id");
  b.name = readText(json, "name");
  b.description = readText(json, "description");
  b.price = readWholeUnits(json, "price");
  b.profitMean = readWholeUnits(json, "profitMean");
  b.profitVolPct = readDouble(json, "profitVolPct");
  b.failureChanceAnnual = readDouble(json, "failureChanceAnnual");
  b.saleMultiple = readInt(json, "saleMultiple");
  // Absent means no effect; Credit::updateWellbeing adds this number for each such business owned.
  b.wellbeingPerMonth = readInt(json, "wellbeingPerMonth", 0);
  return b;
}

}  // namespace morvane
