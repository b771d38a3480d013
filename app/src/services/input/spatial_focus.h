#pragma once

#include <QButtonGroup>
#include <QRectF>
#include <QScrollBar>
#include <QWidget>
#include <optional>
#include <vector>

namespace morvane {

enum class FocusDirection { up, down, left, right };

// A widget with this property set to true bounds focus moves from inside it (an overlay
// dialog over a page); without one, the window does.
inline constexpr const char* kFocusScopeProperty = "focusScope";

// A control with this property set to true is reached by Tab and the pointer but never by a
// direction: the way out of the game, which a press would take at once.
inline constexpr const char* kNotByDirectionProperty = "notByDirection";

// A widget with this property set to true holds a row of tabs: its checkable, mutually exclusive
// buttons, in layout order. Its property kTabPagesProperty (a QObject*) may name the
// QStackedWidget whose pages they choose.
inline constexpr const char* kTabRowProperty = "tabRow";
inline constexpr const char* kTabPagesProperty = "tabPages";

// A control with this property set to true was disabled while the player was on it: it keeps
// the focus until the player moves on, and a press does nothing (see setEnabledInPlace).
inline constexpr const char* kInertProperty = "inert";
inline bool isInert(const QWidget* widget) {
  return widget && widget->property(kInertProperty).toBool();
}

// The nearest ancestor of widget (itself included) marked as a focus scope, else its window.
QWidget* focusScopeOf(QWidget* widget);

// Fields that take typing: the game's character keys stay with them.
bool isEditableText(const QWidget* widget);
// Controls that use the arrow and page keys themselves (text, lists, sliders, spin boxes, combo
// boxes); the keyboard's arrows stay with them, a pad's D-pad does not.
bool keepsArrowKeys(const QWidget* widget);

// Which candidate lies next in the direction from `from`, by geometry alone: candidates must lie
// beyond from in that direction; those overlapping it across the direction come first (up and
// down, only while none off to the side lies wholly nearer), then the nearest (the distance
// along the direction weighs 13 times the offset across it). Ties go to the earlier candidate.
std::optional<std::size_t> pickInDirection(const QRectF& from,
                                           const std::vector<QRectF>& candidates,
                                           FocusDirection direction);

// The focusable widget next to `from` in the direction, within from's focus scope, or null.
// Hidden, disabled and click-only widgets, and those inside another scope, are passed over.
// With `among`, only the widgets inside it that the player can see now (not scrolled out of
// sight) are candidates.
QWidget* nextFocusInDirection(QWidget* from, FocusDirection direction, QWidget* among = nullptr);

// The focusable widget next to `from` in the direction among those inside `within`, scrolled
// into sight or not, or null.
QWidget* nextFocusInside(QWidget* from, FocusDirection direction, QWidget* within);

// Moves the focus from `from` in the direction and scrolls the new focus into view. Up and down
// scroll the page instead while it has more to show that way: past the last control of a
// scrolled list before the focus leaves the list, or with no control that way at all (a sheet
// whose one control is Done). With `within`, only controls inside it are candidates. True when
// the focus moved or a page scrolled.
bool moveFocusInDirection(QWidget* from, FocusDirection direction, QWidget* within = nullptr);

// The scroll bar that scrolls the page for a focus in the orientation: the innermost area around
// it that has room, else, for a focus outside any (a page's back button above its list, a sheet's
// Done under its lines), the largest shown area beside it; null when none can scroll.
QScrollBar* scrollBarFor(QWidget* focus, Qt::Orientation orientation);

// The Tab stops inside `within` (shown, enabled, taking Tab) in reading order: row by row from
// the top, a row being what lies beside the first control in it, and along each row in the
// layout's direction. Forms rebuilt piece by piece keep this order whatever their creation order.
// A scrolled list is one block where it shows, read in its own order however far it is scrolled.
// A row of checkable chips, or a group of radio buttons, with one checked is one stop, the
// checked one: the arrows choose along it.
std::vector<QWidget*> focusStopsInReadingOrder(QWidget* within);

// Makes the group's chosen button its one Tab stop on a page, where Tab follows Qt's chain: the
// others stay reachable by the pointer and by the arrows along the group.
void keepOneTabStop(QButtonGroup* group);

// Moves the focus to the next (or previous) stop inside `within` in reading order, round from
// the last to the first; from outside it, to the first (or last). False when there is none.
bool cycleFocusWithin(QWidget* within, bool forward);
// The same along stops put in order by the caller.
bool cycleFocusAlong(const std::vector<QWidget*>& stops, bool forward);
// Whether the focus is one of the stops, or a part of a choice whose chosen part is.
bool isFocusStopAmong(const std::vector<QWidget*>& stops, QWidget* focus);

// A focused strip of tabs, or a choice of chips, takes the directions along it: each chooses the
// part beside the chosen one (the sideways ones mirrored right to left), passing over disabled
// and hidden ones, and stays at the ends; the directions across it move the focus on. True when
// it took the direction.
bool stepAlongTabs(QWidget* focus, FocusDirection direction);

// Activating a focused strip of tabs takes the player into the chosen tab: its page's first
// control takes the focus. True when the focus is such a strip, whether or not the page has one.
bool enterChosenTab(QWidget* focus);

// Gives the focus to the layer's main control (its focus proxy), else to its first stop in
// reading order; true when one took it.
bool focusInto(QWidget* layer);

// The control inside `within` to take the focus from one that has gone, which lay at `wasAt` (in
// the window's coordinates) under `key`: the nearest of the same item (its key from the colon on,
// the fund's other buttons), else of the same kind (its key up to the colon, another deposit's
// "Break early"), else the nearest but a note's ⓘ, else the nearest; null when `within` has none.
QWidget* nearestStandIn(QWidget* within, const QRect& wasAt, const QString& key);

// Scrolls a control into sight in every scroll area around it, the innermost first, so each
// outer one scrolls to where the inner ones have put it.
void revealInScrollAreas(QWidget* control);

}  // namespace morvane
