/*
 * Checks that the definitions for news, gold, bonds and housing are read correctly from JSON. Two
 * helpers supply a valid record each for housing and bonds; tests read it as it is, or change or
 * erase one key in a copy to reach one error. Successful reads are followed in several tests by a
 * round trip through toJson, which must give an equal object. Lookups by regime are checked for
 * listed and unlisted names, because an unlisted one yields a neutral value or a null pointer
 * instead of an error.
 */
#include "content/market_terms.h"

#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// A valid housing record with some odd values on purpose: 20.7 and 60.9 show what happens to
// fractions in whole percentages, and "aiBidPct" has a third element to show that only two are
// used.
Json housing() {
  return parseJson(
      R"({"volMonthlyPct":0.8,"regimeDriftMonthlyPct":{"expansion":0.4,"recession":-0.3},
      "buyCostsPct":6,"sellCostsPct":3,"minDownPaymentPct":20.7,"listingCount":5,
      "listingRefreshMonths":6,"auctionEveryMonths":3,"auctionEntryFee":250,"auctionBidders":4,
      "auctionMinBidPct":[60.9,80],"aiBidPct":[70,110,5],"forfeitPct":10})");
}

// A valid bond record in which the id "g5" appears twice with different terms, and "c3" has no
// name. Only recession has a credit stress, so other regimes show the default.
Json bonds() {
  return parseJson(R"({"minimum":1000,"step":500,"saleFeePct":1,"couponMonths":6,
      "recoveryPct":40,"maxHoldings":5,"creditStress":{"recession":2.5},
      "issues":[{"id":"g5","name":"Gov 5y","kind":"government","months":60,"termSpreadPct":0.5,
                 "creditSpreadPct":0,"defaultChanceAnnual":0},
                {"id":"c3","kind":"corporate","months":36,"termSpreadPct":0.3,
                 "creditSpreadPct":2,"defaultChanceAnnual":0.01},
                {"id":"g5","kind":"government","months":48,"termSpreadPct":0.4,
                 "creditSpreadPct":0,"defaultChanceAnnual":0}]})");
}

TEST(NewsDef, OnlyMacroGivesEmptyLists) {
  // Lists that are absent read as empty, but "macro" itself is required, as the empty object below
  // shows.
  const NewsDef n = NewsDef::fromJson(parseJson(R"({"macro":{}})"));
  EXPECT_TRUE(n.companyPositive.empty() && n.tips.empty() && n.macro.empty());
  EXPECT_TRUE(n.byId().empty());
  EXPECT_THROW(NewsDef::fromJson(parseJson("{}")), TypeError);
  // Each regime under "macro" must hold a list; a single template object in its place is refused.
  EXPECT_THROW(NewsDef::fromJson(parseJson(R"({"macro":{"boom":{"id":"x"}}})")), TypeError);
}

TEST(NewsDef, ByIdLetsALaterTemplateReplaceInPlace) {
  const NewsDef n = NewsDef::fromJson(parseJson(R"({
      "companyPositive":[{"id":"t1","text":"{company} soars"},{"id":"t2","text":"up"}],
      "sectorNegative":[{"id":"s1","text":"{sector} slumps"}],
      "macro":{"recession":[{"id":"m1"}],"expansion":null},
      "tips":[{"id":"t1","text":"Save early"}]})"));
  // Five templates are written but only four ids exist. The tip "t1" comes last, so its text wins,
  // yet it takes the place of the company template "t1" at the front. The rest keep the order
  // company, sector, macro.
  const std::vector<NewsTemplate> byId = n.byId();
  ASSERT_EQ(byId.size(), 4u);
  EXPECT_EQ(byId[0].id, "t1");
  EXPECT_EQ(byId[0].text.toString(), "Save early");
  EXPECT_EQ(byId[1].id, "t2");
  EXPECT_EQ(byId[2].id, "s1");
  EXPECT_EQ(byId[3].id, "m1");
  // A regime given as null is still known and has an empty list, whereas a regime that is not in
  // the file gives a null pointer.
  ASSERT_NE(n.macroFor("expansion"), nullptr);
  EXPECT_TRUE(n.macroFor("expansion")->empty());
  EXPECT_EQ(n.macroFor("slowdown"), nullptr);
  EXPECT_EQ(NewsDef::fromJson(n.toJson()), n);
}

TEST(GoldDef, ReadsRegimeAdjustmentsAsNumbers) {
  const GoldDef g = GoldDef::fromJson(parseJson(R"({"startPrice":1800.5,"volMonthlyPct":4,
      "realDriftMonthlyPct":0.1,"reversion":0.05,"regimeDriftAdjPct":{"recession":1,"boom":-0.5}})"));
  EXPECT_DOUBLE_EQ(g.startPrice, 1800.5);
  // The file has the integer 1 here, which must be accepted as a floating-point adjustment.
  EXPECT_DOUBLE_EQ(g.driftAdjPctFor("recession"), 1.0);
  // An unlisted regime adds no drift.
  EXPECT_DOUBLE_EQ(g.driftAdjPctFor("stagnation"), 0.0);
  EXPECT_EQ(g.regimeDriftAdjPct.front().first, "recession");
  EXPECT_EQ(GoldDef::fromJson(g.toJson()), g);
  EXPECT_THROW(GoldDef::fromJson(parseJson(R"({"startPrice":1,"volMonthlyPct":4,
      "realDriftMonthlyPct":0.1,"reversion":0.05,"regimeDriftAdjPct":{"boom":"high"}})")),
               TypeError);
}

TEST(BondMarketDef, ReadsIssuesByIdInFileOrder) {
  const BondMarketDef m = BondMarketDef::fromJson(bonds());
  // Amounts in the file are whole units and Money counts hundredths, so 1000 becomes 100000.
  EXPECT_EQ(m.minimum, Money(100000));
  EXPECT_EQ(m.step, Money(50000));
  // Three records with two distinct ids leave two issues. The ASSERT guards the indexing below.
  ASSERT_EQ(m.issues.size(), 2u);
  EXPECT_EQ(m.issues[0].id, "g5");
  EXPECT_EQ(m.issues[0].months, 48);  // the later record, in the first one's place
  EXPECT_FALSE(m.issues[0].corporate);
  EXPECT_TRUE(m.issue("c3")->corporate);
  EXPECT_EQ(m.issue("x"), nullptr);
  EXPECT_DOUBLE_EQ(m.creditStressFor("recession"), 2.5);
  // The neutral credit stress is 1 and not 0, unlike the drift adjustments, whose neutral value is
  // 0.
  EXPECT_DOUBLE_EQ(m.creditStressFor("expansion"), 1.0);
  EXPECT_EQ(BondMarketDef::fromJson(m.toJson()), m);
}

TEST(BondMarketDef, ReadErrors) {
  // A missing "creditStress" is an error, while an empty object is accepted and leaves every
  // regime at the default of 1.
  Json noStress = bonds();
  noStress.erase("creditStress");
  EXPECT_THROW(BondMarketDef::fromJson(noStress), TypeError);
  Json emptyStress = bonds();
  emptyStress["creditStress"] = Json::object();
  EXPECT_DOUBLE_EQ(BondMarketDef::fromJson(emptyStress).creditStressFor("recession"), 1.0);

  Json noKind = bonds();
  // Index 1 is "c3", so the record that fails is not the first one.
  noKind["issues"][1].erase("kind");
  EXPECT_EQ(errorOf<FormatError>([&] { BondMarketDef::fromJson(noKind); }),
            "Missing string \"kind\"");
  // An unknown kind is not refused; it simply does not count as corporate.
  EXPECT_FALSE(BondIssueDef::fromJson(parseJson(R"({"id":"b","kind":"municipal","months":1,
      "termSpreadPct":0,"creditSpreadPct":0,"defaultChanceAnnual":0})"))
                   .corporate);
}

TEST(BondMarketDef, RefusesIntervalsThatRulesDivideBy) {
  struct Case {
    const char* key;
    Json value;
    std::string message;  // empty: accepted
  };
  // The step 0.5 is refused with the same message as 0, so a fraction below one does not pass as
  // positive. The value 1 is the smallest one tested that is accepted.
  const Case cases[] = {
      {"step", 1, ""},
      {"step", 0, R"(markets.json: record "bonds", key "step": must be positive)"},
      {"step", 0.5, R"(markets.json: record "bonds", key "step": must be positive)"},
      {"step", -100, R"(markets.json: record "bonds", key "step": must be positive)"},
      {"couponMonths", 1, ""},
      {"couponMonths", 0, R"(markets.json: record "bonds", key "couponMonths": must be positive)"},
  };
  for (const Case& c : cases) {
    // Every case starts from a new copy, so one changed key cannot affect the next case.
    Json j = bonds();
    j[c.key] = c.value;
    if (c.message.empty()) {
      EXPECT_NO_THROW(BondMarketDef::fromJson(j)) << c.key << c.value;
    } else {
      // The whole message is compared, because it names the file, the record and the key to
      // correct.
      EXPECT_EQ(errorOf<FormatError>([&] { BondMarketDef::fromJson(j); }), c.message);
    }
  }
}

TEST(HousingDef, ReadsPairsOfWholePercentages) {
  const HousingDef h = HousingDef::fromJson(housing());
  // Fractions are cut off and not rounded: 60.9 gives 60, and 20.7 below gives 20.
  EXPECT_EQ(h.auctionMinBidPct, (PctRange{60, 80}));
  // The file has [70,110,5]; the third element is ignored.
  EXPECT_EQ(h.aiBidPct, (PctRange{70, 110}));
  EXPECT_EQ(h.minDownPaymentPct, 20);
  EXPECT_EQ(h.auctionEntryFee, Money(25000));
  EXPECT_DOUBLE_EQ(h.driftMonthlyPctFor("recession"), -0.3);
  EXPECT_DOUBLE_EQ(h.driftMonthlyPctFor("slowdown"), 0.0);
  EXPECT_EQ(HousingDef::fromJson(h.toJson()), h);

  struct Case {
    const char* value;
    bool rangeError;  // else a type error
  };
  // Too few elements is a range error, and null counts as having none. A value that is not a list,
  // or an element that is not a number, is a type error.
  const Case bad[] = {
      {"[70]", true}, {"[]", true}, {"null", true}, {"70", false}, {"[1,\"a\"]", false}};
  for (const Case& c : bad) {
    // The case value is JSON source text, so it is placed inside an object and parsed together
    // with it.
    const Json obj = parseJson(std::string(R"({"p":)") + c.value + "}");
    if (c.rangeError) {
      EXPECT_THROW(HousingDef::range(obj, "p"), RangeError) << c.value;
    } else {
      EXPECT_THROW(HousingDef::range(obj, "p"), TypeError) << c.value;
    }
  }
  // A missing pair fails just as a null one does, with a range error, while the missing drift
  // object below is a type error.
  Json missing = housing();
  missing.erase("aiBidPct");
  EXPECT_THROW(HousingDef::fromJson(missing), RangeError);
  Json noDrift = housing();
  noDrift.erase("regimeDriftMonthlyPct");
  EXPECT_THROW(HousingDef::fromJson(noDrift), TypeError);
}

TEST(HousingDef, RefusesIntervalsThatRulesDivideBy) {
  struct Case {
    const char* key;
    std::int64_t value;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {"listingRefreshMonths", 1, ""},
      {"listingRefreshMonths", 0,
       R"(property.json: record "housing", key "listingRefreshMonths": must be positive)"},
      {"auctionEveryMonths", -3,
       R"(property.json: record "housing", key "auctionEveryMonths": must be positive)"},
  };
  for (const Case& c : cases) {
    Json j = housing();
    // Only the tested interval changes; the other one keeps its valid value from the helper, so
    // the message can only concern this key.
    j[c.key] = c.value;
    if (c.message.empty()) {
      EXPECT_NO_THROW(HousingDef::fromJson(j)) << c.key;
    } else {
      EXPECT_EQ(errorOf<FormatError>([&] { HousingDef::fromJson(j); }), c.message);
    }
  }
}

}  // namespace
}  // namespace morvane
