#pragma once

#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

namespace morvane {

enum class FocusDirection { up, down, left, right };

// A widget with this property set to true bounds focus moves from inside it (an overlay
// dialog over a page); without one, the window does.
inline constexpr const char* kFocusScopeProperty = "focusScope";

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
// beyond from in that direction; those overlapping it across the direction come first, then
// the nearest (the distance along the direction weighs 13 times the offset across it). Ties go
// to the earlier candidate.
std::optional<std::size_t> pickInDirection(const QRectF& from,
                                           const std::vector<QRectF>& candidates,
                                           FocusDirection direction);

// The focusable widget next to `from` in the direction, within from's focus scope, or null.
// Hidden, disabled and click-only widgets, and those inside another scope, are passed over.
// With `among`, only the widgets inside it that the player can see now (not scrolled out of
// sight) are candidates.
QWidget* nextFocusInDirection(QWidget* from, FocusDirection direction, QWidget* among = nullptr);

// Moves the focus from `from` in the direction and scrolls the new focus into view; true when
// the focus moved.
bool moveFocusInDirection(QWidget* from, FocusDirection direction);

// The Tab stops inside `within` (shown, enabled, taking Tab) in reading order: row by row from
// the top, a row being what lies beside the first control in it, and along each row in the
// layout's direction. Forms rebuilt piece by piece keep this order whatever their creation order.
// A row of checkable chips, or a group of radio buttons, with one checked is one stop, the
// checked one: the arrows choose along it.
std::vector<QWidget*> focusStopsInReadingOrder(QWidget* within);

// Moves the focus to the next (or previous) stop inside `within` in reading order, round from
// the last to the first; from outside it, to the first (or last). False when there is none.
bool cycleFocusWithin(QWidget* within, bool forward);

// A focused strip of tabs takes the directions along it: each chooses the tab beside the chosen
// one (the sideways ones mirrored right to left), passing over disabled and hidden tabs, and
// stays at the ends; the directions across it move the focus on. True when it took the direction.
bool stepAlongTabs(QWidget* focus, FocusDirection direction);

// Activating a focused strip of tabs takes the player into the chosen tab: its page's first
// control takes the focus. True when the focus is such a strip, whether or not the page has one.
bool enterChosenTab(QWidget* focus);

// Gives the focus to the layer's main control (its focus proxy), else to its first stop in
// reading order; true when one took it.
bool focusInto(QWidget* layer);

// Scrolls a control into sight in every scroll area around it, the innermost first, so each
// outer one scrolls to where the inner ones have put it.
void revealInScrollAreas(QWidget* control);

}  // namespace morvane
