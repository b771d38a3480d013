/*
 * Reads EconomyDef from the fixture's economy.json and checks the units, the defaults and the
 * errors. Each test parses that file afresh, edits its own JSON where needed and hands it to
 * EconomyDef::fromJson, so no test sees another's edits. The expected numbers come from the
 * fixture, so a change there needs a matching change here. Two failures are kept apart:
 * FormatError, whose exact text is compared through errorOf, and TypeError, where only the type
 * counts.
 */
#include "content/economy.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"
#include "fixture_catalog.h"

namespace morvane {
namespace {

using testing_support::errorOf;

Json fixtureEconomy() {
  return parseJson(fixtures::readFixtureFile(fixtures::fixtureContentDir() / "economy.json"));
}

TEST(Economy_FromJson, ConvertsUnitsAndRatesByTheirKeys) {
  const EconomyDef e = EconomyDef::fromJson(fixtureEconomy());
  EXPECT_EQ(e.startRegime, "expansion");
  // One percent is 10000 in Rate, so 0.05 gives 500 and 36 gives 360000. Money counts hundredths
  // of a unit, so Money(250) stands for 2.5 units.
  EXPECT_EQ(e.brokerageRate, Rate(500));   // "brokeragePct": 0.05
  EXPECT_EQ(e.brokerageMin, Money(250));   // a real number of units
  EXPECT_EQ(e.fdMinimum, Money(50000));    // whole units
  EXPECT_EQ(e.overdueRate, Rate(360000));  // "overdueRatePct": 36
  EXPECT_EQ(e.passiveWithdrawalRate, Rate(40000));
  EXPECT_EQ(e.card.aprRate, Rate(420000));
  EXPECT_EQ(e.card.cashAdvanceFeeRate, Rate(25000));
  EXPECT_EQ(e.card.maxLimit, Money(2000000));
  EXPECT_DOUBLE_EQ(e.fdPrematurePenaltyPct, 1.0);  // a "…Pct" field without "Rate" stays real
  EXPECT_EQ(e.fdCompoundingMonths, 3);
  ASSERT_EQ(e.fdTenures.size(), 2u);
  EXPECT_EQ(e.fdTenures[1].months, 36);
  EXPECT_EQ(e.rdMissedFee, Money(1000));
  EXPECT_EQ(e.lateFee, Money(2500));

  ASSERT_EQ(e.incomeTaxSlabs.size(), 3u);
  EXPECT_EQ(e.incomeTaxSlabs[0].upTo, Money(3000000));
  EXPECT_EQ(e.incomeTaxSlabs[1].rate, Rate(150000));
  // The open-ended last slab has an empty upTo, not a zero or a very large limit.
  EXPECT_FALSE(e.incomeTaxSlabs[2].upTo.has_value());

  const RegimeDef& recession = e.regime("recession");
  EXPECT_DOUBLE_EQ(recession.layoffMultiplier, 3.0);
  EXPECT_DOUBLE_EQ(recession.earningsGrowthAdjPct, 0.0);
  EXPECT_EQ(recession.name.resolve("de"), "Rezession");
  const RegimeDef& expansion = e.regime("expansion");
  EXPECT_DOUBLE_EQ(expansion.eventRateMultiplier, 1.0);
  ASSERT_EQ(expansion.transitions.size(), 2u);
  EXPECT_EQ(expansion.transitions[0].first, "expansion");
  EXPECT_DOUBLE_EQ(expansion.transitions[1].second, 0.1);
}

TEST(Economy_FromJson, MissingOptionalObjectsTakeTheirDefaults) {
  // The fixture has no "capitalGains" or "orders" and a "board" with two keys.
  Json json = fixtureEconomy();
  // An explicit null must act like the absent "capitalGains": both give a whole object of
  // defaults.
  json["orders"] = nullptr;
  const EconomyDef e = EconomyDef::fromJson(json);
  EXPECT_DOUBLE_EQ(e.capitalGains.shortTermPct, 0.0);
  EXPECT_DOUBLE_EQ(e.capitalGains.longTermPct, 0.0);
  EXPECT_EQ(e.capitalGains.longTermMonths, 12);
  EXPECT_EQ(e.orders.maxOpen, 10);
  EXPECT_EQ(e.orders.expiryMonths, 6);
  // Defaults fill in key by key: 25 here and 7500 for the chair's fee come from the fixture, the
  // other values from the defaults. Once "board" is erased below, the same two fields fall back to
  // 20 and 5000.
  EXPECT_EQ(e.board.directorPct, 25);
  EXPECT_EQ(e.board.advisorPct, 50);
  EXPECT_EQ(e.board.chairPct, 70);
  EXPECT_EQ(e.board.maxDirectorships, 7);
  EXPECT_EQ(e.board.directorFeeRate, Rate(2000));
  EXPECT_EQ(e.board.advisorFeeRate, Rate(3000));
  EXPECT_EQ(e.board.chairFeeRate, Rate(7500));
  EXPECT_EQ(e.board.chairDividendMultiplier, 2);

  json.erase("board");
  json["capitalGains"] = {{"shortTermPct", 15}, {"longTermMonths", 24}};
  const EconomyDef d = EconomyDef::fromJson(json);
  EXPECT_EQ(d.board.directorPct, 20);
  EXPECT_EQ(d.board.chairFeeRate, Rate(5000));
  EXPECT_DOUBLE_EQ(d.capitalGains.shortTermPct, 15.0);
  EXPECT_EQ(d.capitalGains.longTermMonths, 24);
}

enum class Kind { format, type };

TEST(Economy_FromJson, RefusesMissingOrMistypedKeys) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    Kind kind;
    const char* message;  // checked for format errors
  };
  // A missing or null string or number is a FormatError that names the key. A missing "credit",
  // "card" or "transitions" is a TypeError instead, as is a value of the wrong JSON type, so a
  // number in place of "orders" does not count as absent.
  const std::vector<Case> cases = {
      {"startRegime", [](Json& j) { j.erase("startRegime"); }, Kind::format,
       "Missing string \"startRegime\""},
      {"brokeragePct", [](Json& j) { j.erase("brokeragePct"); }, Kind::format,
       "Missing number \"brokeragePct\""},
      {"null counts as missing", [](Json& j) { j["fd"]["minimum"] = nullptr; }, Kind::format,
       "Missing int \"minimum\""},
      {"credit", [](Json& j) { j.erase("credit"); }, Kind::type, ""},
      {"card", [](Json& j) { j.erase("card"); }, Kind::type, ""},
      {"orders as a number", [](Json& j) { j["orders"] = 3; }, Kind::type, ""},
      {"transitions", [](Json& j) { j["regimes"][0].erase("transitions"); }, Kind::type, ""},
      {"transition weight", [](Json& j) { j["regimes"][0]["transitions"]["recession"] = "0.1"; },
       Kind::type, ""},
      {"slab rate", [](Json& j) { j["incomeTaxSlabs"][1].erase("ratePct"); }, Kind::format,
       "Missing number \"ratePct\""},
      {"regimes not a list", [](Json& j) { j["regimes"] = 1; }, Kind::type, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit changes the JSON in place, so every case needs its own copy.
    Json json = fixtureEconomy();
    c.edit(json);
    if (c.kind == Kind::format) {
      EXPECT_EQ(errorOf<FormatError>([&] { EconomyDef::fromJson(json); }), c.message);
    } else {
      EXPECT_THROW(EconomyDef::fromJson(json), TypeError);
    }
  }
}

TEST(Economy_FromJson, RefusesACompoundingPeriodBelowOneMonth) {
  // 0.9 is positive and still refused, because whole numbers are read by truncation and it becomes
  // 0.
  for (const double months : {0.0, -3.0, 0.9}) {
    SCOPED_TRACE(months);
    Json json = fixtureEconomy();
    json["fd"]["compoundingMonths"] = months;
    EXPECT_EQ(errorOf<FormatError>([&] { EconomyDef::fromJson(json); }),
              "economy.json: record \"fd\", key \"compoundingMonths\": must be positive");
  }
  Json json = fixtureEconomy();
  json["fd"]["compoundingMonths"] = 1;
  EXPECT_EQ(EconomyDef::fromJson(json).fdCompoundingMonths, 1);
}

TEST(Economy_Regime, FindsTheFirstWithTheIdAndFailsOnUnknown) {
  Json json = fixtureEconomy();
  // Copied by value, so that the 99 set below does not reach the original regime. The list then
  // holds two entries with one id; reading accepts that, and the lookup must return the earlier
  // one with 4.0.
  Json copy = json["regimes"][1];
  copy["policyRatePct"] = 99;
  json["regimes"].push_back(copy);
  const EconomyDef e = EconomyDef::fromJson(json);
  EXPECT_DOUBLE_EQ(e.regime("recession").policyRatePct, 4.0);
  EXPECT_EQ(errorOf<StateError>([&] { e.regime("boom"); }), "No element");
}

}  // namespace
}  // namespace morvane
