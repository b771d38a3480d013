/*
 * Checks how loan, insurance, course, property and business definitions are read from JSON and
 * what the loan and insurance ones compute. Each test builds a small record, often by changing one
 * key of a valid one, reads it with fromJson and compares fields or the error message. Amounts are
 * whole units in JSON and hundredths in Money, so expected values are a hundred times the written
 * ones. Optional keys fall back to defaults, while a missing required key raises a FormatError
 * that names its type and key.
 */
#include "content/products.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// The bands stand in the order 600, 750, 700, so a reader that kept the file order would fail the
// sorting test.
Json loanProduct() {
  return parseJson(R"({"id": "personal", "minTenure": 6, "maxTenure": 60, "minAmount": 500,
    "maxSalaryMultiple": 10, "dtiCapPct": 50, "minScore": 600,
    "bands": [{"minScore": 600, "spreadPct": 5}, {"minScore": 750, "spreadPct": 2},
              {"minScore": 700, "spreadPct": 3.5}]})");
}

TEST(LoanProduct_FromJson, SortsBandsAndFindsTheHighestReachedSpread) {
  const LoanProductDef p = LoanProductDef::fromJson(loanProduct());
  ASSERT_EQ(p.bands.size(), 3u);
  // Bands are held from the highest minimum score down, so the first one a score reaches is the
  // best it qualifies for.
  EXPECT_EQ(p.bands[0].minScore, 750);
  EXPECT_EQ(p.bands[1].minScore, 700);
  EXPECT_EQ(p.bands[2].minScore, 600);

  // A score of 720 misses the band at 750 and reaches the one at 700, giving 3.5. The scores 750
  // and 600 show that a minimum is inclusive, and 599 reaches no band.
  const struct {
    std::int64_t score;
    std::optional<double> spread;
  } cases[] = {{720, 3.5}, {750, 2.0}, {900, 2.0}, {600, 5.0}, {599, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(p.spreadFor(c.score), c.spread);
  }

  // Bands are optional. Without them even a high score has no spread, which is not the same as a
  // spread of zero.
  Json noBands = loanProduct();
  noBands.erase("bands");
  EXPECT_EQ(LoanProductDef::fromJson(noBands).spreadFor(900), std::nullopt);
}

TEST(LoanProduct_FromJson, ReadsDefaultsAndUnits) {
  const LoanProductDef p = LoanProductDef::fromJson(loanProduct());
  EXPECT_EQ(p.minAmount, Money(50000));
  // Employment is required unless the file says otherwise; the other two flags default to false.
  EXPECT_TRUE(p.requiresEmployment);
  EXPECT_FALSE(p.courseOnly);
  EXPECT_FALSE(p.propertyOnly);
  EXPECT_FALSE(p.securedBy.has_value());
  EXPECT_DOUBLE_EQ(p.processingFeePct, 0.0);
  EXPECT_DOUBLE_EQ(p.ltvPct, 0.0);

  // The same product with its optional keys set, to show that the file's values replace the
  // defaults.
  Json fd = loanProduct();
  fd["securedBy"] = "fd";
  fd["ltvPct"] = 90;
  fd["requiresEmployment"] = false;
  const LoanProductDef secured = LoanProductDef::fromJson(fd);
  EXPECT_EQ(secured.securedBy, "fd");
  EXPECT_DOUBLE_EQ(secured.ltvPct, 90.0);
  EXPECT_FALSE(secured.requiresEmployment);

  Json noScore = loanProduct();
  noScore.erase("minScore");
  EXPECT_EQ(errorOf<FormatError>([&] { LoanProductDef::fromJson(noScore); }),
            "Missing int \"minScore\"");
}

TEST(LoanProduct_FromJson, RefusesMinimumsBelowOne) {
  // The limit applies to the value before it becomes hundredths: 0.9 would be a positive amount of
  // money, but it is below one unit and refused.
  const struct {
    const char* key;
    double value;
  } refused[] = {
      {"minAmount", 0}, {"minAmount", 0.9}, {"minAmount", -5}, {"minTenure", 0}, {"minTenure", -1}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    Json json = loanProduct();
    json[c.key] = c.value;
    EXPECT_EQ(
        errorOf<FormatError>([&] { LoanProductDef::fromJson(json); }),
        "loans.json: record \"personal\", key \"" + std::string(c.key) + "\": must be at least 1");
  }
  // The limit is inclusive, so exactly 1 passes for both keys, and one unit becomes 100
  // hundredths.
  Json smallest = loanProduct();
  smallest["minAmount"] = 1;
  smallest["minTenure"] = 1;
  const LoanProductDef p = LoanProductDef::fromJson(smallest);
  EXPECT_EQ(p.minAmount, Money(100));
  EXPECT_EQ(p.minTenure, 1);
}

TEST(Insurance_PremiumFor, AddsTheSalaryLinkedPartInWholeUnits) {
  // Salary and expected premium are in hundredths, the fixed premium in units. For the first case
  // 1.5 % of 4,567.89 is 68.518…, rounded to 69, and with the fixed 200 that makes 269 units or
  // 26900. In the third, 1 % of 1,250.00 is 12.5, which becomes 13 units.
  const struct {
    std::int64_t premiumUnits;
    double salaryPct;
    std::int64_t salary;
    std::int64_t expected;
  } cases[] = {
      {200, 1.5, 456789, 26900},  // 68.518… units rounds to 69
      {200, 0.0, 456789, 20000},
      {0, 1.0, 125000, 1300},  // exactly 12.5 units goes away from zero
      {10, 2.0, 0, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.salary);
    Json json = parseJson(R"({"id": "h", "covers": "health", "coverPct": 80})");
    json["premium"] = c.premiumUnits;
    json["premiumSalaryPct"] = c.salaryPct;
    EXPECT_EQ(InsuranceDef::fromJson(json).premiumFor(Money(c.salary)), Money(c.expected));
  }
}

TEST(Insurance_FromJson, DefaultsAndRequiredKeys) {
  // Only the id, what is covered and the percentage are given; premium, deductible, waiting time
  // and salary share all read as zero.
  const InsuranceDef d =
      InsuranceDef::fromJson(parseJson(R"({"id": "h", "covers": "layoff", "coverPct": 50})"));
  EXPECT_EQ(d.premium, Money(0));
  EXPECT_EQ(d.deductible, Money(0));
  EXPECT_EQ(d.waitingMonths, 0);
  EXPECT_DOUBLE_EQ(d.premiumSalaryPct, 0.0);
  EXPECT_EQ(errorOf<FormatError>(
                [] { InsuranceDef::fromJson(parseJson(R"({"id": "h", "covers": "health"})")); }),
            "Missing number \"coverPct\"");
}

TEST(Products_FromJson, CoursesPropertyAndBusinessesReadUnitsAndDefaults) {
  const CourseDef course = CourseDef::fromJson(
      parseJson(R"({"id": "c", "cost": 800, "months": 3, "salaryBoostPct": 5})"));
  EXPECT_EQ(course.cost, Money(80000));
  EXPECT_EQ(course.months, 3);

  const PropertyTypeDef type = PropertyTypeDef::fromJson(parseJson(
      R"({"id": "studio", "price": 60000, "rentYieldPct": 5.5, "maintenancePct": 1,
          "taxPct": 0.5, "vacancyChance": 0.05, "findTenantChance": 0.5})"));
  EXPECT_EQ(type.price, Money(6000000));
  EXPECT_DOUBLE_EQ(type.rentYieldPct, 5.5);

  const BusinessDef business = BusinessDef::fromJson(parseJson(
      R"({"id": "b", "price": 40000, "profitMean": 900, "profitVolPct": 15,
          "failureChanceAnnual": 0.05, "saleMultiple": 36.7})"));
  EXPECT_EQ(business.profitMean, Money(90000));
  // The multiple is a whole number and 36.7 is cut to 36, not rounded to 37.
  EXPECT_EQ(business.saleMultiple, 36);
  EXPECT_EQ(business.wellbeingPerMonth, 0);

  EXPECT_EQ(errorOf<FormatError>([] {
              // Every key but the last is present, so the error can only be about
              // "findTenantChance".
              PropertyTypeDef::fromJson(parseJson(R"({"id": "p", "price": 1, "rentYieldPct": 1,
                  "maintenancePct": 1, "taxPct": 1, "vacancyChance": 0.1})"));
            }),
            "Missing number \"findTenantChance\"");
}

}  // namespace
}  // namespace morvane
