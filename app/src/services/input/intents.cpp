/*
 * Keeps a widget's intent handlers in a child object of that widget, and delivers an intent by
 * climbing the parent chain to the nearest handler that takes it.
 */
#include "input/intents.h"

namespace morvane {

IntentHandlers::IntentHandlers(QWidget* widget) : QObject(widget) {}

IntentHandlers& IntentHandlers::of(QWidget* widget) {
  if (auto* existing = find(widget)) return *existing;
  return *new IntentHandlers(widget);
}

IntentHandlers* IntentHandlers::find(const QWidget* widget) {
  return widget ? widget->findChild<IntentHandlers*>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool invokeErasedIntent(QWidget* from, std::type_index type, const void* intent) {
  for (QWidget* w = from; w; w = w->parentWidget()) {
    IntentHandlers* handlers = IntentHandlers::find(w);
    if (!handlers) continue;
    const auto it = handlers->handlers_.find(type);
    if (it == handlers->handlers_.end()) continue;
    // Checked before enabled, which block() leaves empty: calling an empty std::function would
    // throw.
    if (it->second.blocks) return false;
    if (!it->second.enabled(intent)) continue;
    // The handler may close the widget that holds it.
    const auto invoke = it->second.invoke;
    // Runs from the copy, as the stored handler may be gone by then.
    invoke(intent, from);
    return true;
  }
  return false;
}

}  // namespace morvane
