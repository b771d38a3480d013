/*
 * Carries a command from a control to the session and tells the player when it is refused.
 * runCommand dispatches and hands the result to showViolations, which finds the overlay for the
 * origin widget and shows the wording built by violationsMessage. An empty list means success
 * throughout.
 */
#include "context/run_command.h"

#include <QStringList>
#include <exception>

#include "app_localizations.h"
#include "context/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"

namespace morvane {

bool runCommand(AppContext& context, QWidget* origin, const Command& command) {
  std::vector<Violation> violations;
  try {
    violations = context.session().dispatch(command);
  } catch (const std::exception& e) {
    // A fault of the engine must not escape a click; the player hears it was not possible.
    qWarning("Command %s failed: %s", command.toString().c_str(), e.what());
    // This entry lets a failure take the path of a refusal: the list is not empty, so the caller
    // gets false.
    violations.emplace_back("commandFailed");
  }
  showViolations(context, origin, violations);
  return violations.empty();
}

void showViolations(AppContext& context, QWidget* origin,
                    const std::vector<Violation>& violations) {
  if (violations.empty()) return;
  OverlayHost* host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer to show refused command: %s", violations.front().toString().c_str());
    return;
  }
  host->showMessage(violationsMessage(context.texts(), context.terms().get(),
                                      context.moneyFormat().get(), violations));
}

QString violationsMessage(const AppLocalizations& texts, const Terms& terms,
                          const MoneyFormat& format, const std::vector<Violation>& violations) {
  QStringList parts;
  for (const Violation& violation : violations) {
    const QString text = qs(violationText(texts, terms, violation, format));
    // Different violations can read the same, so the finished texts are compared: A, B, A becomes
    // "A B".
    if (!parts.contains(text)) parts.append(text);
  }
  return parts.join(u' ');
}

}  // namespace morvane
