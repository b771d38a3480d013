#pragma once

#include <QString>
#include <array>

#include "widgets/icons.h"

namespace morvane {

class AppLocalizations;

// The finance panels, in the order of the bar's buttons, the digit keys and cycling.
enum class Panel { bank, market, news, realty, home, work };

inline constexpr std::array<Panel, 6> kPanels{Panel::bank,   Panel::market, Panel::news,
                                              Panel::realty, Panel::home,   Panel::work};

// The short name on the panel's button and building ("News", while its header says more).
QString panelLabel(Panel panel, const AppLocalizations& texts);
// The title in the panel's header.
QString panelTitle(Panel panel, const AppLocalizations& texts);
IconKind panelIcon(Panel panel);
// "Panel.bank" and so on: the value's text form, used in keys and logs.
QString panelName(Panel panel);
// The panel after (or before) this one, wrapping around.
Panel cyclePanel(Panel panel, int step);

}  // namespace morvane
