#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/play_bounds.h"
#include "json_util.h"
#include "money.h"
#include "state/record_fields.h"
#include "state/shared.h"

namespace morvane {

// One company's or ETF's market state.
struct StockState {
  Money price;
  double eps = 0;  // yearly, in currency units; 0 for an ETF
  std::vector<Money> history;

  // Names the record in messages, with its id.
  static constexpr std::string_view kNoun = "stock";
  static constexpr auto fields() {
    using namespace record_fields;
    // A price at or below zero has no logarithm for the next month's move.
    return std::tuple{
        field("price", &StockState::price).within(1, PlayBounds::kMaxPrice),
        field("eps", &StockState::eps).withinReal(-PlayBounds::kMaxEps, PlayBounds::kMaxEps),
        field("history", &StockState::history).atMost(PlayBounds::kHistoryLength)};
  }
  static StockState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StockState&) const = default;
};

struct FundState {
  double nav = 0;
  std::vector<double> history;

  // Names the record in messages, with its id.
  static constexpr std::string_view kNoun = "fund";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{
        field("nav", &FundState::nav).withinReal(PlayBounds::kMinNav, PlayBounds::kMaxNav),
        field("history", &FundState::history).atMost(PlayBounds::kHistoryLength).finite()};
  }
  static FundState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FundState&) const = default;
};

// A price move announced by this month's news for the next market step.
struct PendingShock {
  std::string target;  // a company id, or "sector:" and a sector id
  double logReturn = 0;

  // Names the record in messages, with its target.
  static constexpr std::string_view kNoun = "shock";
  static constexpr auto kNamedBy = &PendingShock::target;
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("target", &PendingShock::target),
                      field("logReturn", &PendingShock::logReturn).withinReal(-5, 5)};
  }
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

  // Names the record in messages.
  static constexpr std::string_view kNoun = "listing";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{
        field("id", &Listing::id),
        field("typeId", &Listing::typeId),
        field("price", &Listing::price),
        field("rent", &Listing::rent),
        monthField("listedMonth", &Listing::listedMonth),
        flagField("auction", &Listing::auction).whenNotEmpty(),
        monthField("closesMonth", &Listing::closesMonth).orElse(0).onlyWhen(&Listing::auction),
        field("bids", &Listing::bids).whenNotEmpty()};
  }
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

  // Names the record in messages.
  static constexpr std::string_view kNoun = "world";
  // The lowest index level content can reach: one company held at the floor price after
  // starting at the highest (half of it, for the rounding of the mean).
  static constexpr double kMinIndexLevel =
      1000.0 * PlayBounds::kMinPrice / PlayBounds::kMaxPrice / 2;
  // The highest: every company at the price cap after starting at a hundredth.
  static constexpr double kMaxIndexLevel = 1000.0 * PlayBounds::kMaxPrice;
  static constexpr auto fields() {
    using namespace record_fields;
    using B = PlayBounds;
    // Rates and inflation beyond these would let the price level or a yield leave the reals;
    // play keeps the price level, the housing index and gold within its bounds. Whether the
    // index level agrees with the prices needs the content. Gold at 0 is not yet priced.
    return std::tuple{
        field("regimeId", &WorldState::regimeId),
        field("nextRegimeId", &WorldState::nextRegimeId),
        countField("regimeAge", &WorldState::regimeAge),
        field("policyRatePct", &WorldState::policyRatePct).withinReal(-100, 1000),
        field("inflationPct", &WorldState::inflationPct).withinReal(-100, 1000),
        field("cpi", &WorldState::cpi).withinReal(B::kMinLevel, B::kMaxLevel),
        field("cpiAtYearStart", &WorldState::cpiAtYearStart).withinReal(B::kMinLevel, B::kMaxLevel),
        field("indexLevel", &WorldState::indexLevel).withinReal(kMinIndexLevel, kMaxIndexLevel),
        field("indexHistory", &WorldState::indexHistory).atMost(B::kHistoryLength).finite(),
        field("lastIndexReturn", &WorldState::lastIndexReturn).withinReal(-1e30, 1e30),
        field("stocks", &WorldState::stocks).mustBeThere(),
        field("funds", &WorldState::funds).mustBeThere(),
        field("shocks", &WorldState::shocks),
        field("housingIndex", &WorldState::housingIndex)
            .orElse(1.0)
            .withinReal(B::kMinLevel, B::kMaxLevel),
        field("listings", &WorldState::listings),
        field("goldPrice", &WorldState::goldPrice).orElse(0.0).withinReal(0, B::kMaxGold),
        field("goldHistory", &WorldState::goldHistory).atMost(B::kHistoryLength).finite(),
        field("creditStress", &WorldState::creditStress).orElse(1.0).withinReal(0, 1e6)};
  }

  WorldState() = default;
  WorldState(std::string regimeId, std::string nextRegimeId, double policyRatePct,
             double inflationPct, std::map<std::string, StockState, std::less<>> stocks,
             std::map<std::string, FundState, std::less<>> funds);

  static WorldState fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const WorldState&) const = default;
};

}  // namespace morvane
