/*
 * Checks how the world and a market listing are read from and written to JSON, and which values a
 * new world starts with. The read tests share one short text and change a fresh parse of it in a
 * single place, so a failure has one cause. The kind of error matters: a missing number is a
 * FormatError with a message, while a missing or wrongly typed object is a TypeError.
 */
#include "state/world_state.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

// Leaves out the keys that have defaults. A key that becomes required in the reader must be added
// here, or the tests that parse this text fail.
const char* kMinimalWorld = R"({
  "regimeId": "expansion", "nextRegimeId": "expansion", "regimeAge": 0, "policyRatePct": 6,
  "inflationPct": 4, "cpi": 1, "cpiAtYearStart": 1, "indexLevel": 1000, "lastIndexReturn": 0,
  "stocks": {"arbor": {"price": 100, "eps": 1}}, "funds": {}
})";

TEST(WorldState, OptionalKeysReadWithTheirDefaults) {
  const WorldState w = WorldState::fromJson(Json::parse(kMinimalWorld));
  EXPECT_EQ(w.housingIndex, 1.0);
  EXPECT_EQ(w.goldPrice, 0.0);
  EXPECT_EQ(w.creditStress, 1.0);
  EXPECT_TRUE(w.indexHistory.empty());
  EXPECT_TRUE(w.goldHistory.empty());
  EXPECT_TRUE(w.shocks.empty());
  EXPECT_TRUE(w.listings.empty());
  // The JSON number is taken as it stands: 100 becomes Money(100), without scaling.
  EXPECT_EQ(w.stocks.at("arbor").price, Money(100));
  // Every key of the world is written, the defaulted ones too.
  const Json out = w.toJson();
  for (const char* key : {"indexHistory", "shocks", "housingIndex", "listings", "goldPrice",
                          "goldHistory", "creditStress"}) {
    EXPECT_TRUE(out.contains(key)) << key;
  }
}

TEST(WorldState, RequiredKeysAndObjectsFailTheRead) {
  Json noCpi = Json::parse(kMinimalWorld);
  noCpi.erase("cpi");
  EXPECT_EQ(errorOf<FormatError>([&] { WorldState::fromJson(noCpi); }), "Missing number \"cpi\"");
  Json noStocks = Json::parse(kMinimalWorld);
  noStocks.erase("stocks");
  EXPECT_TRUE(raises<TypeError>([&] { WorldState::fromJson(noStocks); }));
  Json stocksList = Json::parse(kMinimalWorld);
  // An empty list holds no bad entry, so this shows that the container's own type is checked.
  stocksList["stocks"] = Json::array();
  EXPECT_TRUE(raises<TypeError>([&] { WorldState::fromJson(stocksList); }));
  Json fundNotObject = Json::parse(kMinimalWorld);
  // The base text has no funds, so this adds a single bad entry to show that the entries are
  // checked as well as the container.
  fundNotObject["funds"]["parkcash"] = 10.0;
  EXPECT_TRUE(raises<TypeError>([&] { WorldState::fromJson(fundNotObject); }));
}

TEST(WorldState, ConstructorSetsTheNewWorldDefaults) {
  // The defaults for housingIndex, goldPrice and creditStress are the same ones the reader uses
  // for absent keys, so the constructor and fromJson must stay in step.
  const WorldState w("boom", "bust", 6.5, 4.0, {{"arbor", StockState{Money(100), 1.0, {}}}}, {});
  EXPECT_EQ(w.regimeId, "boom");
  EXPECT_EQ(w.nextRegimeId, "bust");
  EXPECT_EQ(w.regimeAge, 0);
  EXPECT_EQ(w.cpi, 1.0);
  EXPECT_EQ(w.cpiAtYearStart, 1.0);
  EXPECT_EQ(w.indexLevel, 1000.0);
  EXPECT_EQ(w.lastIndexReturn, 0.0);
  EXPECT_EQ(w.housingIndex, 1.0);
  EXPECT_EQ(w.goldPrice, 0.0);
  EXPECT_EQ(w.creditStress, 1.0);
  EXPECT_TRUE(w.indexHistory.empty() && w.listings.empty() && w.shocks.empty());
}

TEST(Listing, BidsAppearOnceThePlayerBids) {
  Listing auction{42, "townhouse", Money(100), Money(1), 4, true, 9, {}};
  // An empty bids map is left out of the listing, unlike the world's empty lists, which are
  // written.
  EXPECT_FALSE(auction.toJson().contains("bids"));
  auction.bids["p1"] = Money(150);
  EXPECT_EQ(canonicalJson(auction.toJson()),
            R"({"auction":true,"bids":{"p1":150},"closesMonth":9,"id":42,"listedMonth":4,)"
            R"("price":100,"rent":1,"typeId":"townhouse"})");
}

}  // namespace
}  // namespace morvane
