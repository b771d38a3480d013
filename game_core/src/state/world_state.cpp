#include "state/world_state.h"

#include <utility>

#include "state/record_json.h"

namespace morvane {

using namespace record_json;

StockState StockState::fromJson(const Json& obj) {
  StockState r;
  r.price = readMoney(obj, "price");
  r.eps = readDouble(obj, "eps");
  r.history = readMoneyList(obj, "history");
  return r;
}

Json StockState::toJson() const {
  Json j = objectOfSize(3);
  j["price"] = price.value();
  j["eps"] = eps;
  j["history"] = moneyListToJson(history);
  return j;
}

FundState FundState::fromJson(const Json& obj) {
  FundState r;
  r.nav = readDouble(obj, "nav");
  r.history = readDoubleList(obj, "history");
  return r;
}

Json FundState::toJson() const {
  Json j = objectOfSize(2);
  j["nav"] = nav;
  j["history"] = doubleListToJson(history);
  return j;
}

PendingShock PendingShock::fromJson(const Json& obj) {
  PendingShock r;
  r.target = readString(obj, "target");
  r.logReturn = readDouble(obj, "logReturn");
  return r;
}

Json PendingShock::toJson() const {
  Json j = objectOfSize(2);
  j["target"] = target;
  j["logReturn"] = logReturn;
  return j;
}

Listing Listing::fromJson(const Json& obj) {
  Listing r;
  r.id = readInt(obj, "id");
  r.typeId = readString(obj, "typeId");
  r.price = readMoney(obj, "price");
  r.rent = readMoney(obj, "rent");
  r.listedMonth = readInt(obj, "listedMonth");
  r.auction = readBool(obj, "auction", false);
  r.closesMonth = readInt(obj, "closesMonth", 0);
  if (const Json* bids = field(obj, "bids")) {
    for (const auto& [bidder, amount] : asMap(*bids).items())
      r.bids.insert_or_assign(bidder, Money(jsonToInt(amount)));
  }
  return r;
}

Json Listing::toJson() const {
  Json j = objectOfSize(8);
  j["id"] = id;
  j["typeId"] = typeId;
  j["price"] = price.value();
  j["rent"] = rent.value();
  j["listedMonth"] = listedMonth;
  if (auction) {
    j["auction"] = true;
    j["closesMonth"] = closesMonth;
  }
  if (!bids.empty()) {
    Json b = Json::object();
    for (const auto& [bidder, amount] : bids)
      b[bidder] = amount.value();
    j["bids"] = std::move(b);
  }
  return j;
}

WorldState::WorldState(std::string regimeId, std::string nextRegimeId, double policyRatePct,
                       double inflationPct, std::map<std::string, StockState, std::less<>> stocks,
                       std::map<std::string, FundState, std::less<>> funds)
    : regimeId(std::move(regimeId)),
      nextRegimeId(std::move(nextRegimeId)),
      policyRatePct(policyRatePct),
      inflationPct(inflationPct),
      stocks(std::move(stocks)),
      funds(std::move(funds)) {}

namespace {

template <typename T>
std::map<std::string, T, std::less<>> readStateMap(const Json& obj, std::string_view key) {
  std::map<std::string, T, std::less<>> out;
  for (const auto& [id, value] : readObject(obj, key).items())
    out.insert_or_assign(id, T::fromJson(asMap(value)));
  return out;
}

template <typename T>
Json stateMapToJson(const std::map<std::string, T, std::less<>>& map) {
  Json j = objectOfSize(map.size());
  for (const auto& [id, value] : map)
    j[id] = value.toJson();
  return j;
}

}  // namespace

WorldState WorldState::fromJson(const Json& obj) {
  WorldState w;
  w.regimeId = readString(obj, "regimeId");
  w.nextRegimeId = readString(obj, "nextRegimeId");
  w.regimeAge = readInt(obj, "regimeAge");
  w.policyRatePct = readDouble(obj, "policyRatePct");
  w.inflationPct = readDouble(obj, "inflationPct");
  w.cpi = readDouble(obj, "cpi");
  w.cpiAtYearStart = readDouble(obj, "cpiAtYearStart");
  w.indexLevel = readDouble(obj, "indexLevel");
  w.indexHistory = readDoubleList(obj, "indexHistory");
  w.lastIndexReturn = readDouble(obj, "lastIndexReturn");
  w.stocks = readStateMap<StockState>(obj, "stocks");
  w.funds = readStateMap<FundState>(obj, "funds");
  w.shocks = readRecords<PendingShock>(obj, "shocks");
  w.housingIndex = readDouble(obj, "housingIndex", 1.0);
  w.listings = readRecords<Listing>(obj, "listings");
  w.goldPrice = readDouble(obj, "goldPrice", 0.0);
  w.goldHistory = readDoubleList(obj, "goldHistory");
  w.creditStress = readDouble(obj, "creditStress", 1.0);
  return w;
}

Json WorldState::toJson() const {
  Json j = objectOfSize(18);
  j["regimeId"] = regimeId;
  j["nextRegimeId"] = nextRegimeId;
  j["regimeAge"] = regimeAge;
  j["policyRatePct"] = policyRatePct;
  j["inflationPct"] = inflationPct;
  j["cpi"] = cpi;
  j["cpiAtYearStart"] = cpiAtYearStart;
  j["indexLevel"] = indexLevel;
  j["indexHistory"] = doubleListToJson(indexHistory.get());
  j["lastIndexReturn"] = lastIndexReturn;
  j["stocks"] = stateMapToJson(stocks.get());
  j["funds"] = stateMapToJson(funds.get());
  j["shocks"] = recordsToJson(shocks.get());
  j["housingIndex"] = housingIndex;
  j["listings"] = recordsToJson(listings.get());
  j["goldPrice"] = goldPrice;
  j["goldHistory"] = doubleListToJson(goldHistory.get());
  j["creditStress"] = creditStress;
  return j;
}

}  // namespace morvane
