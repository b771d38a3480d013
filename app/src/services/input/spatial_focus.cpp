#include "input/spatial_focus.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <cmath>
#include <limits>

namespace morvane {

QWidget* focusScopeOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kFocusScopeProperty).toBool()) return w;
    if (w->isWindow()) return w;
  }
  return nullptr;
}

bool isEditableText(const QWidget* widget) {
  if (!widget) return false;
  if (auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  // A text edit's viewport or a spin box's line edit has the focus on behalf of its owner.
  return widget->parentWidget() && widget->parentWidget()->focusProxy() == widget
             ? isEditableText(widget->parentWidget())
             : false;
}

bool keepsArrowKeys(const QWidget* widget) {
  if (!widget) return false;
  // A closed drop-down is passed over like a button (it opens on Enter, Space or A): were the
  // arrows its own, moving past the language field would switch the language.
  return isEditableText(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

namespace {

struct Edges {
  double nearFrom;  // from's edge facing the direction
  double farFrom;   // from's edge facing away
  double nearTo;    // the candidate's edge facing from
  double farTo;     // the candidate's edge facing away
  bool beam;        // overlap across the direction
  double across;    // centre offset across the direction
};

Edges edges(const QRectF& f, const QRectF& c, FocusDirection d) {
  const bool horizontal = d == FocusDirection::left || d == FocusDirection::right;
  Edges e{};
  switch (d) {
    case FocusDirection::right:
      e = {f.right(), f.left(), c.left(), c.right(), false, 0};
      break;
    case FocusDirection::left:
      e = {-f.left(), -f.right(), -c.right(), -c.left(), false, 0};
      break;
    case FocusDirection::down:
      e = {f.bottom(), f.top(), c.top(), c.bottom(), false, 0};
      break;
    case FocusDirection::up:
      e = {-f.top(), -f.bottom(), -c.bottom(), -c.top(), false, 0};
      break;
  }
  if (horizontal) {
    e.beam = c.top() < f.bottom() && c.bottom() > f.top();
    e.across = std::abs(c.center().y() - f.center().y());
  } else {
    e.beam = c.left() < f.right() && c.right() > f.left();
    e.across = std::abs(c.center().x() - f.center().x());
  }
  return e;
}

}  // namespace

std::optional<std::size_t> pickInDirection(const QRectF& from,
                                           const std::vector<QRectF>& candidates,
                                           FocusDirection direction) {
  std::optional<std::size_t> best;
  bool bestBeam = false;
  double bestScore = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Edges e = edges(from, candidates[i], direction);
    // Beyond from: starts past from's far edge and ends past its near edge.
    const bool beyond = (e.farFrom < e.nearTo || e.nearFrom <= e.nearTo) && e.nearFrom < e.farTo;
    if (!beyond) continue;
    const double along = std::max(0.0, e.nearTo - e.nearFrom);
    const double score = 13 * along * along + e.across * e.across;
    if (!best || (e.beam && !bestBeam) || (e.beam == bestBeam && score < bestScore)) {
      best = i;
      bestBeam = e.beam;
      bestScore = score;
    }
  }
  return best;
}

QWidget* nextFocusInDirection(QWidget* from, FocusDirection direction) {
  if (!from) return nullptr;
  QWidget* scope = focusScopeOf(from);
  if (!scope) return nullptr;
  const QRectF origin(from->mapTo(scope, QPoint(0, 0)), QSizeF(from->size()));
  std::vector<QWidget*> widgets;
  std::vector<QRectF> rects;
  for (QWidget* w : scope->findChildren<QWidget*>()) {
    if (w == from || w->isAncestorOf(from) || from->isAncestorOf(w)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(scope) ||
        w->focusProxy())
      continue;
    if (focusScopeOf(w) != scope || w->window() != scope->window()) continue;
    if (w->width() <= 0 || w->height() <= 0) continue;
    widgets.push_back(w);
    rects.emplace_back(w->mapTo(scope, QPoint(0, 0)), QSizeF(w->size()));
  }
  const auto pick = pickInDirection(origin, rects, direction);
  return pick ? widgets[*pick] : nullptr;
}

bool moveFocusInDirection(QWidget* from, FocusDirection direction) {
  QWidget* next = nextFocusInDirection(from, direction);
  if (!next) return false;
  next->setFocus(Qt::TabFocusReason);
  revealInScrollAreas(next);
  return next->window()->focusWidget() == next;
}

void revealInScrollAreas(QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(control);
}

}  // namespace morvane
