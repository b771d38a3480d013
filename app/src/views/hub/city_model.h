#pragma once

#include <Qt>
#include <cstdint>
#include <optional>
#include <string>

#include "hub/hub_model.h"
#include "money.h"
#include "panels/panel.h"

namespace morvane {

class AppContext;
class AppLocalizations;
struct GameState;

// What the game screen knows beyond the state: which panel its bar highlights (work in the
// pane layout while none is open), whether the news is unread, and how it is drawn.
struct CityModelInputs {
  bool newsUnread = false;
  std::optional<Panel> highlighted;
  bool reduceMotion = false;
  bool night = false;
  std::optional<std::string> fontFamily;
  double textScale = 1.0;  // clamped to 1.0..2.0
  Qt::LayoutDirection textDirection = Qt::LeftToRight;
};

// The months of obligations the net worth would pay, as a tier: 0 without a positive net
// worth, then below 3 months 1, below 12 2, below 36 3, else 4 (no obligations counts as 99).
int prosperityTier(Money netWorth, Money monthlyObligations);

HubBuilding buildingOfPanel(Panel panel);
Panel panelOfBuilding(HubBuilding building);

// The city's description of the first player's life: labels, badges, locked buildings, the
// owned lots (properties by id, then businesses by id), the tier and the highlighted building.
HubModel cityModel(const GameState& state, const AppLocalizations& texts,
                   const CityModelInputs& inputs);

// The inputs the context gives: animations, theme, interface scale and reading direction.
CityModelInputs cityModelInputs(AppContext& context, bool newsUnread,
                                std::optional<Panel> highlighted);

}  // namespace morvane
