#pragma once

#include <Qt>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "art/hub_layout.h"

namespace morvane {

// One lot the player owns, shown on a spare lot of the city.
struct HubLotModel {
  std::string kind;     // "property" or "business"
  std::string typeId;   // the property type or the business id
  bool vacant = false;  // a property without a tenant; never a business

  bool operator==(const HubLotModel&) const = default;
};

// Everything the city shows of the game, built afresh from the state on every rebuild of the
// game screen; the city reads nothing else.
struct HubModel {
  std::map<HubBuilding, std::string> labels;  // a building without one shows its name
  std::set<HubBuilding> attention;            // a badge on the label, and a better spot
  std::set<HubBuilding> locked;               // drawn as construction sites
  std::vector<HubLotModel> lots;              // entry i stands on the i-th spare lot
  int tier = 0;                               // prosperity, 0 to 4
  bool reduceMotion = false;
  bool night = false;
  std::optional<std::string> fontFamily;
  double textScale = 1.0;
  Qt::LayoutDirection textDirection = Qt::LeftToRight;
  std::optional<HubBuilding> selected;

  bool operator==(const HubModel&) const = default;
};

}  // namespace morvane
