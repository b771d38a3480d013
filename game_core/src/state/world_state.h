#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "json_util.h"
#include "money.h"
#include "state/shared.h"

namespace morvane {

// One company's or ETF's market state.
struct StockState {
  Money price;
  double eps = 0;  // yearly, in currency units; 0 for an ETF
  std::vector<Money> history;

  static StockState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StockState&) const = default;
};

struct FundState {
  double nav = 0;
  std::vector<double> history;

  static FundState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FundState&) const = default;
};

// A price move announced by this month's news for the next market step.
struct PendingShock {
  std::string target;  // a company id, or "sector:" and a sector id
  double logReturn = 0;

  static PendingShock fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const PendingShock&) const = default;
};

// A property for sale or at auction.
struct Listing {
  std::int64_t id = 0;
  std::string typeId;
  Money price;
  Money rent;
  std::int64_t listedMonth = 0;
  bool auction = false;
  std::int64_t closesMonth = 0;                    // for an auction; 0 otherwise
  std::map<std::string, Money, std::less<>> bids;  // bidder's player id → amount

  static Listing fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Listing&) const = default;
};

// The economy of one game.
struct WorldState {
  std::string regimeId;
  std::string nextRegimeId;
  std::int64_t regimeAge = 0;
  double policyRatePct = 0;
  double inflationPct = 0;
  double cpi = 1;
  double cpiAtYearStart = 1;
  double indexLevel = 1000;
  SharedList<double> indexHistory;
  double lastIndexReturn = 0;
  // Prices change once a month; the copies that commands make in between share them.
  SharedMap<StockState> stocks;
  SharedMap<FundState> funds;
  SharedList<PendingShock> shocks;
  double housingIndex = 1;
  SharedList<Listing> listings;
  double goldPrice = 0;  // 0: not yet priced
  SharedList<double> goldHistory;
  double creditStress = 1;

  WorldState() = default;
  WorldState(std::string regimeId, std::string nextRegimeId, double policyRatePct,
             double inflationPct, std::map<std::string, StockState, std::less<>> stocks,
             std::map<std::string, FundState, std::less<>> funds);

  static WorldState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const WorldState&) const = default;
};

}  // namespace morvane
