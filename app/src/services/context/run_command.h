#pragma once

#include <QString>
#include <vector>

#include "commands/commands.h"
#include "format/money_format.h"

class QWidget;

namespace morvane {

class AppContext;
class AppLocalizations;
class Terms;

// The one way a control changes the game. Sends the command (built by the caller for kPlayerId)
// to the running session; true when the engine accepted it. A refusal changes nothing and
// shows the violations in one transient message on the overlay layer of `origin`'s window;
// the caller keeps its dialog open so the player can correct the input.
bool runCommand(AppContext& context, QWidget* origin, const Command& command);

// Shows the violations' texts in one transient message, replacing at once any message that
// is showing; nothing for an empty list.
void showViolations(AppContext& context, QWidget* origin, const std::vector<Violation>& violations);

// The texts of the violations in order, each only once, joined by a blank.
QString violationsMessage(const AppLocalizations& texts, const Terms& terms,
                          const MoneyFormat& format, const std::vector<Violation>& violations);

}  // namespace morvane
