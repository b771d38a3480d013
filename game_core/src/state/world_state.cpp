/*
 * Turns the world and the records inside it into JSON and back. The functions hand over to
 * readRecord and recordToJson with their own type, and that type's fields() table in the header
 * gives the keys, limits and defaults, so a change to the JSON form is made there.
 */
#include "state/world_state.h"

#include <utility>

#include "state/record_json.h"

namespace morvane {

using namespace record_json;

StockState StockState::fromJson(const Json& obj) {
  return readRecord<StockState>(obj);
}

Json StockState::toJson() const {
  return recordToJson(*this);
}

FundState FundState::fromJson(const Json& obj) {
  return readRecord<FundState>(obj);
}

Json FundState::toJson() const {
  return recordToJson(*this);
}

PendingShock PendingShock::fromJson(const Json& obj) {
  return readRecord<PendingShock>(obj);
}

Json PendingShock::toJson() const {
  return recordToJson(*this);
}

Listing Listing::fromJson(const Json& obj) {
  return readRecord<Listing>(obj);
}

Json Listing::toJson() const {
  return recordToJson(*this);
}

// The members not set here keep the header's defaults, such as cpi 1 and indexLevel 1000. The maps
// are moved into their Shared holders, so no entry is copied.
WorldState::WorldState(std::string regimeId, std::string nextRegimeId, double policyRatePct,
                       double inflationPct, std::map<std::string, StockState, std::less<>> stocks,
                       std::map<std::string, FundState, std::less<>> funds)
    : regimeId(std::move(regimeId)),
      nextRegimeId(std::move(nextRegimeId)),
      policyRatePct(policyRatePct),
      inflationPct(inflationPct),
      stocks(std::move(stocks)),
      funds(std::move(funds)) {}

WorldState WorldState::fromJson(const Json& obj) {
  return readRecord<WorldState>(obj);
}

Json WorldState::toJson() const {
  return recordToJson(*this);
}

}  // namespace morvane
