#pragma once

#include <QFuture>
#include <QWidget>
#include <vector>

#include "content/catalog.h"
#include "state/reports.h"

namespace morvane {

class AppContext;

// The three dialogs the game screen's queue shows one at a time. Each reads the session, the
// catalog and the money format once, when it opens, and returns a QFuture<void> that finishes
// (never fails) once it has closed, so the queue can wait for it. `origin` is any widget in
// the game's window; without an overlay layer there nothing opens and the future is finished.

// An event that waits for the player's choice: one button per option (key "option:" and the
// option's id), the first focused; neither Escape nor a tap outside closes it. An accepted
// answer closes it and shows the option's lesson, if any, as a floating message. A refused
// answer shows its violations and leaves the dialog open while the decision is still pending
// in a running game, else closes it, so the queue never reopens it over and over.
QFuture<void> showDecisionDialog(AppContext& context, QWidget* origin,
                                 const PendingDecision& decision);
// Makes the decision's dialog ahead, hidden in origin's window, for a month end that will bring
// that decision: showDecisionDialog from the same origin then shows it as made, unless the
// decision, the theme, the language or the money format differ by then. One is kept per origin,
// and goes with it; false when the one kept already serves, or the window has no overlay layer.
bool prepareDecisionDialog(AppContext& context, QWidget* origin, const PendingDecision& decision);
// Forgets the dialog made ahead for origin, if any.
void dropPreparedDecision(QWidget* origin);

// The latest month report in a bottom sheet with Done (key "reportDone"); a tap outside or
// Escape closes it too.
QFuture<void> showMonthReportSheet(AppContext& context, QWidget* origin);

// How the level that has ended came out, with Back to map ("resultMap"), Try again
// ("resultRetry") and, after a win with a level to go on to, Next level ("resultNext").
// Escape closes it; a tap outside does not. Finishes at once when no session runs. After
// Try again it finishes once the new game has started.
QFuture<void> showLevelResultDialog(AppContext& context, QWidget* origin);

// The order of the level's chapter among the chapters, or 999 when the catalog has no such
// chapter.
int chapterOrder(const Catalog& catalog, const LevelDef& level);

// The levels a win of `played` opens, not hidden, those of its own chapter first, then by
// chapter order and by order within the chapter. The first is the one Next level opens.
std::vector<const LevelDef*> nextLevels(const Catalog& catalog, const LevelDef& played);

}  // namespace morvane
