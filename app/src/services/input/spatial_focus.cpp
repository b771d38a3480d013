#include "input/spatial_focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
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

// The focused tab of a row of tab buttons, or null.
QAbstractButton* tabOfRow(QWidget* focus) {
  auto* tab = qobject_cast<QAbstractButton*>(focus);
  if (!tab || !tab->isCheckable() || !tab->parentWidget()) return nullptr;
  return tab->parentWidget()->property(kTabRowProperty).toBool() ? tab : nullptr;
}

// Checkable chips side by side, or radio buttons of one group, with one of them checked are one
// choice: Tab enters it at the choice made, and the arrows move along it.
bool isChoice(const QAbstractButton* button) {
  return button->isCheckable() &&
         (button->autoExclusive() || button->property("role").toString() == QLatin1String("chip"));
}

// The parts of the choice the widget belongs to, in layout order, when one of them is chosen.
std::vector<QAbstractButton*> choiceOf(QWidget* widget, QAbstractButton** checked = nullptr) {
  auto* chip = qobject_cast<QAbstractButton*>(widget);
  if (!chip || !isChoice(chip) || !chip->parentWidget()) return {};
  std::vector<QAbstractButton*> parts;
  QAbstractButton* made = nullptr;
  for (auto* sibling : chip->parentWidget()->findChildren<QAbstractButton*>(
           QString(), Qt::FindDirectChildrenOnly)) {
    if (sibling->isHidden() || !isChoice(sibling)) continue;
    parts.push_back(sibling);
    if (sibling->isChecked()) {
      if (made) return {};
      made = sibling;
    }
  }
  if (parts.size() < 2 || !made || !made->isEnabled()) return {};
  if (checked) *checked = made;
  return parts;
}

QWidget* choiceMadeBeside(QWidget* widget) {
  QAbstractButton* checked = nullptr;
  return choiceOf(widget, &checked).empty() ? nullptr : checked;
}

// Where a candidate for the focus lies, in the scope's coordinates. A row of tabs is one stop
// across its whole visible width: coming up from its page, the focus lands on the chosen tab
// wherever that tab sits in the row, and never passes the row by.
QRectF placeOf(QWidget* w, QWidget* scope) {
  QWidget* shown = w;
  if (tabOfRow(w) && w->parentWidget()->parentWidget()) shown = w->parentWidget()->parentWidget();
  return {QPointF(shown->mapTo(scope, QPoint(0, 0))), QSizeF(shown->size())};
}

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

// The gap across the direction between the two, zero where they overlap across it.
double acrossGap(const QRectF& f, const QRectF& c, FocusDirection d) {
  if (d == FocusDirection::left || d == FocusDirection::right)
    return std::max({0.0, c.top() - f.bottom(), f.top() - c.bottom()});
  return std::max({0.0, c.left() - f.right(), f.left() - c.right()});
}

}  // namespace

std::optional<std::size_t> pickInDirection(const QRectF& from,
                                           const std::vector<QRectF>& candidates,
                                           FocusDirection direction) {
  // The best in line and the best off to the side, each by the score.
  struct Best {
    std::optional<std::size_t> index;
    double score = std::numeric_limits<double>::infinity();
    double along = 0;  // to its near edge
    double past = 0;   // to its far edge
  };
  const bool sideways = direction == FocusDirection::left || direction == FocusDirection::right;
  Best inLine, aside;
  // The off-line one's score by the gap across rather than by its middle: a wide row's next
  // control (a slider under its switch) is as near as its edge.
  double asideByGap = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Edges e = edges(from, candidates[i], direction);
    // Beyond from: starts past from's far edge and ends past its near edge.
    const bool beyond = (e.farFrom < e.nearTo || e.nearFrom <= e.nearTo) && e.nearFrom < e.farTo;
    if (!beyond) continue;
    const double along = std::max(0.0, e.nearTo - e.nearFrom);
    const double gap = acrossGap(from, candidates[i], direction);
    if (!e.beam) {
      // Off the line, a control lies that way only when wholly past from's edge: one beside from
      // and a little higher (the rail's button by a panel's ×) is no step up. Sideways, it must
      // lie more that way than up or down: a sideways move does not climb the page.
      if (e.nearTo < e.nearFrom) continue;
      if (sideways && gap > along) continue;
    }
    const double score = 13 * along * along + e.across * e.across;
    Best& best = e.beam ? inLine : aside;
    if (!best.index || score < best.score) {
      best = {i, score, along, e.farTo - e.nearFrom};
      if (!e.beam) asideByGap = 13 * along * along + gap * gap;
    }
  }
  if (!inLine.index) return aside.index;
  if (!aside.index) return inLine.index;
  // Sideways, a control in line always wins: it is on the same row. Up and down, one in line
  // wins unless one off to the side ends before it starts: the next row in reading order (a
  // settings row's control just below, a volume slider under its switch) against one further.
  if (sideways || inLine.along < aside.past) return inLine.index;
  return inLine.score <= asideByGap ? inLine.index : aside.index;
}

namespace {

// Whether the widget lies in sight in every scroll area around it, up to `top`.
bool inSight(QWidget* widget, const QWidget* top) {
  for (QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget())
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w)) {
      const QRect inView(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
      if (!scroll->viewport()->rect().intersects(inView)) return false;
    }
  return true;
}

}  // namespace

namespace {

// The candidate next to `from` in the direction; with `among`, only those inside it, and with
// onlyInSight only those not scrolled out of sight in it.
QWidget* nextFocus(QWidget* from, FocusDirection direction, QWidget* among, bool onlyInSight) {
  if (!from) return nullptr;
  // A layer that has just opened (a menu) lays out its controls on a later turn of the event
  // loop; a quick press before then would find them without a place and skip them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QWidget* scope = focusScopeOf(from);
  if (!scope) return nullptr;
  const QRectF origin(from->mapTo(scope, QPoint(0, 0)), QSizeF(from->size()));
  // Sideways, the scrolled list the focus is in has nothing off its rows beyond it: a move from a
  // row never leaves the list for a control out of line (the page's back arrow above it).
  QScrollArea* list = nullptr;
  if (direction == FocusDirection::left || direction == FocusDirection::right)
    for (QWidget* w = from->parentWidget(); w && w != scope && !list; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w);
          area && area->widget() && area->widget()->isAncestorOf(from))
        list = area;
  std::vector<QWidget*> widgets;
  std::vector<QRectF> rects;
  for (QWidget* w : scope->findChildren<QWidget*>()) {
    if (w == from || w->isAncestorOf(from) || from->isAncestorOf(w)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(scope) ||
        w->focusProxy())
      continue;
    if (focusScopeOf(w) != scope || w->window() != scope->window()) continue;
    if (w->property(kNotByDirectionProperty).toBool()) continue;
    if (w->width() <= 0 || w->height() <= 0) continue;
    // The parts of a choice not made are reached along it, not across.
    if (QWidget* choice = choiceMadeBeside(w); choice && choice != w && choice != from) continue;
    if (among && (!among->isAncestorOf(w) || (onlyInSight && !inSight(w, among)))) continue;
    const QRectF place = placeOf(w, scope);
    if (list && !list->isAncestorOf(w) &&
        (place.bottom() <= origin.top() || place.top() >= origin.bottom()))
      continue;
    widgets.push_back(w);
    rects.push_back(place);
  }
  const auto pick = pickInDirection(origin, rects, direction);
  if (!pick) return nullptr;
  QWidget* picked = widgets[*pick];
  // Into a row of actions from across it, a plain text button (Cancel) gives way to the row's
  // filled one (Confirm): the step's main action comes first.
  if ((direction == FocusDirection::up || direction == FocusDirection::down) &&
      picked->property("variant").toString() == QLatin1String("text"))
    for (std::size_t i = 0; i < widgets.size(); ++i)
      if (widgets[i]->parentWidget() == picked->parentWidget() &&
          widgets[i]->property("variant").toString() == QLatin1String("filled") &&
          std::abs(rects[i].center().y() - rects[*pick].center().y()) < 1)
        return widgets[i];
  return picked;
}

QAbstractScrollArea* enclosingScrollArea(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  return nullptr;
}

QScrollBar* movableBar(QAbstractScrollArea* area, Qt::Orientation orientation) {
  QScrollBar* bar =
      orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
  return bar && bar->maximum() > bar->minimum() ? bar : nullptr;
}

bool hasRoom(const QScrollBar* bar, bool down) {
  return bar && (down ? bar->value() < bar->maximum() : bar->value() > bar->minimum());
}

// The innermost area around the widget whose vertical bar still has room toward `down`.
QAbstractScrollArea* roomAround(QWidget* widget, bool down) {
  for (QAbstractScrollArea* area = enclosingScrollArea(widget); area;
       area = enclosingScrollArea(area->parentWidget()))
    if (hasRoom(movableBar(area, Qt::Vertical), down)) return area;
  return nullptr;
}

// One press's scroll: most of a page, so the lines at its edge stay in sight.
int scrollStep(const QScrollBar* bar) {
  return std::max(bar->singleStep(), bar->pageStep() * 3 / 4);
}

}  // namespace

QWidget* nextFocusInDirection(QWidget* from, FocusDirection direction, QWidget* among) {
  return nextFocus(from, direction, among, true);
}

QWidget* nextFocusInside(QWidget* from, FocusDirection direction, QWidget* within) {
  return within ? nextFocus(from, direction, within, false) : nullptr;
}

QScrollBar* scrollBarFor(QWidget* focus, Qt::Orientation orientation) {
  for (QAbstractScrollArea* area = enclosingScrollArea(focus); area;
       area = enclosingScrollArea(area->parentWidget()))
    if (QScrollBar* bar = movableBar(area, orientation)) return bar;
  for (QWidget* around = focus ? focus->parentWidget() : nullptr; around;
       around = around->parentWidget()) {
    QScrollBar* best = nullptr;
    int bestArea = 0;
    for (auto* area : around->findChildren<QScrollArea*>()) {
      QScrollBar* bar = area->isVisible() ? movableBar(area, orientation) : nullptr;
      const int size = area->width() * area->height();
      if (bar && size > bestArea) {
        best = bar;
        bestArea = size;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

bool moveFocusInDirection(QWidget* from, FocusDirection direction, QWidget* within) {
  if (!from) return false;
  // A layer holding the focus itself (opened before its controls were built) hands it to its
  // first control: every control lies inside it, so none lies beyond it.
  if (from->property(kFocusScopeProperty).toBool() && focusInto(from)) return true;
  QWidget* next =
      within ? nextFocusInside(from, direction, within) : nextFocusInDirection(from, direction);
  if (direction == FocusDirection::up || direction == FocusDirection::down) {
    const bool down = direction == FocusDirection::down;
    // The list the focus is in.
    QAbstractScrollArea* area = roomAround(from, down);
    QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    // Nothing that way: a list beside the focus (a sheet's lines over its Done) scrolls.
    if (!bar && !next) {
      bar = scrollBarFor(from, Qt::Vertical);
      if (!hasRoom(bar, down) || (within && !within->isAncestorOf(bar))) bar = nullptr;
    }
    // A control out of the list waits while the list has more to show that way.
    const bool scrolls = bar && (!next || (area && !area->isAncestorOf(next)));
    if (scrolls) {
      bar->setValue(bar->value() + (down ? scrollStep(bar) : -scrollStep(bar)));
      return true;
    }
  }
  if (!next) return false;
  next->setFocus(Qt::TabFocusReason);
  revealInScrollAreas(next);
  return next->window()->focusWidget() == next;
}

namespace {

// The outermost scrolled content between `w` and `within` (both exclusive), or null.
QScrollArea* outermostScrollBelow(QWidget* w, QWidget* within) {
  QScrollArea* outermost = nullptr;
  for (QWidget* p = w->parentWidget(); p && p != within; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p);
        area && area->widget() && area->widget()->isAncestorOf(w))
      outermost = area;
  return outermost;
}

void addStopsInReadingOrder(QWidget* within, std::vector<QWidget*>& ordered) {
  // A scrolled list is read as one block where it shows, its controls in the order of the list
  // itself: by where they sit now, those scrolled past would come before the tabs above it.
  struct Stop {
    QWidget* widget;
    QRect rect;
    QScrollArea* block;
  };
  std::vector<Stop> stops;
  std::vector<QScrollArea*> blocks;
  const auto shown = [within](QWidget* w) {
    return w->isVisibleTo(within) && w->width() > 0 && w->height() > 0;
  };
  for (QWidget* w : within->findChildren<QWidget*>()) {
    if (QScrollArea* area = outermostScrollBelow(w, within)) {
      if (std::find(blocks.begin(), blocks.end(), area) != blocks.end() || !shown(area)) continue;
      blocks.push_back(area);
      stops.push_back({area, QRect(area->mapTo(within, QPoint(0, 0)), area->size()), area});
      continue;
    }
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy() || !shown(w))
      continue;
    if (QWidget* choice = choiceMadeBeside(w); choice && choice != w) continue;
    stops.push_back({w, QRect(w->mapTo(within, QPoint(0, 0)), w->size()), nullptr});
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.rect.top() < b.rect.top(); });
  const bool mirrored = within->layoutDirection() == Qt::RightToLeft;
  for (std::size_t first = 0; first < stops.size();) {
    // A row: the first stop from the top and every later one whose middle lies beside it.
    std::size_t end = first + 1;
    const QRect& row = stops[first].rect;
    while (end < stops.size() && stops[end].rect.center().y() <= row.bottom())
      ++end;
    std::stable_sort(
        stops.begin() + static_cast<std::ptrdiff_t>(first),
        stops.begin() + static_cast<std::ptrdiff_t>(end), [mirrored](const Stop& a, const Stop& b) {
          return mirrored ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
        });
    for (std::size_t i = first; i < end; ++i) {
      if (stops[i].block)
        addStopsInReadingOrder(stops[i].block->widget(), ordered);
      else
        ordered.push_back(stops[i].widget);
    }
    first = end;
  }
}

}  // namespace

std::vector<QWidget*> focusStopsInReadingOrder(QWidget* within) {
  std::vector<QWidget*> ordered;
  if (within) addStopsInReadingOrder(within, ordered);
  return ordered;
}

void keepOneTabStop(QButtonGroup* group) {
  const auto follow = [group] {
    const bool made = group->checkedButton() != nullptr;
    for (QAbstractButton* part : group->buttons())
      part->setFocusPolicy(!made || part->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  };
  follow();
  QObject::connect(group, &QButtonGroup::buttonToggled, group, follow);
}

bool cycleFocusWithin(QWidget* within, bool forward) {
  return cycleFocusAlong(focusStopsInReadingOrder(within), forward);
}

bool cycleFocusAlong(const std::vector<QWidget*>& stops, bool forward) {
  if (stops.empty()) return false;
  QWidget* focus = stops.front()->window()->focusWidget();
  if (QWidget* choice = choiceMadeBeside(focus)) focus = choice;
  const auto at = std::find(stops.begin(), stops.end(), focus);
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t next = 0;
  if (at == stops.end())
    next = forward ? 0 : count - 1;
  else
    next = ((at - stops.begin()) + (forward ? 1 : count - 1)) % count;
  QWidget* target = stops[static_cast<std::size_t>(next)];
  target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  revealInScrollAreas(target);
  return true;
}

bool isFocusStopAmong(const std::vector<QWidget*>& stops, QWidget* focus) {
  if (QWidget* choice = choiceMadeBeside(focus)) focus = choice;
  return focus && std::find(stops.begin(), stops.end(), focus) != stops.end();
}

namespace {

bool stepAlongTabRow(QAbstractButton* focus, FocusDirection direction) {
  if (direction == FocusDirection::up || direction == FocusDirection::down) return false;
  const QList<QAbstractButton*> tabs =
      focus->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  const auto at = std::find_if(tabs.begin(), tabs.end(),
                               [](const QAbstractButton* t) { return t->isChecked(); });
  const qsizetype from = at == tabs.end() ? tabs.indexOf(focus) : at - tabs.begin();
  const qsizetype step = (direction == FocusDirection::right) != focus->isRightToLeft() ? 1 : -1;
  for (qsizetype i = from + step; i >= 0 && i < tabs.size(); i += step) {
    QAbstractButton* next = tabs[i];
    if (next->isCheckable() && next->isEnabled() && !next->isHidden()) {
      next->click();
      next->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  // At either end the focus stays: the controls beyond the row are no tabs.
  if (at != tabs.end() && *at != focus) (*at)->setFocus(Qt::TabFocusReason);
  return true;
}

// The sideways directions on a choice choose the part beside the chosen one, in reading order,
// and stay at its ends.
bool stepAlongChoice(QWidget* focus, FocusDirection direction) {
  if (direction == FocusDirection::up || direction == FocusDirection::down) return false;
  QAbstractButton* checked = nullptr;
  std::vector<QAbstractButton*> parts = choiceOf(focus, &checked);
  if (parts.empty()) return false;
  const bool mirrored = focus->layoutDirection() == Qt::RightToLeft;
  std::stable_sort(
      parts.begin(), parts.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return a->y() + a->height() <= b->y() || (a->y() < b->y() + b->height() && a->x() < b->x());
      });
  const auto at = std::find(parts.begin(), parts.end(), checked) - parts.begin();
  const bool forward = (direction == FocusDirection::right) != mirrored;
  for (auto i = at + (forward ? 1 : -1); i >= 0 && i < static_cast<std::ptrdiff_t>(parts.size());
       i += forward ? 1 : -1) {
    QAbstractButton* next = parts[static_cast<std::size_t>(i)];
    if (!next->isEnabled()) continue;
    // The focus first: a choice that rebuilds its page (the theme) finds it on the new part.
    next->setFocus(Qt::TabFocusReason);
    next->click();
    return true;
  }
  if (checked != focus) checked->setFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace

bool stepAlongTabs(QWidget* focus, FocusDirection direction) {
  if (QAbstractButton* tab = tabOfRow(focus)) return stepAlongTabRow(tab, direction);
  if (stepAlongChoice(focus, direction)) return true;
  auto* bar = qobject_cast<QTabBar*>(focus);
  if (!bar || !bar->isEnabled()) return false;
  const QTabBar::Shape shape = bar->shape();
  const bool upright = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast ||
                       shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
  const bool sideways = direction == FocusDirection::left || direction == FocusDirection::right;
  if (upright == sideways) return false;
  const bool forward = upright ? direction == FocusDirection::down
                               : (direction == FocusDirection::right) != bar->isRightToLeft();
  const int step = forward ? 1 : -1;
  for (int i = bar->currentIndex() + step; i >= 0 && i < bar->count(); i += step) {
    if (bar->isTabEnabled(i) && bar->isTabVisible(i)) {
      bar->setCurrentIndex(i);
      break;
    }
  }
  return true;
}

bool enterChosenTab(QWidget* focus) {
  QWidget* page = nullptr;
  if (QAbstractButton* tab = tabOfRow(focus)) {
    // A tab not yet chosen is chosen by the press, as a button.
    if (!tab->isChecked() || !tab->isEnabled()) return false;
    auto* pages = qobject_cast<QStackedWidget*>(
        tab->parentWidget()->property(kTabPagesProperty).value<QObject*>());
    page = pages ? pages->currentWidget() : nullptr;
  } else {
    auto* bar = qobject_cast<QTabBar*>(focus);
    if (!bar || !bar->isEnabled()) return false;
    auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget());
    page = tabs ? tabs->currentWidget() : nullptr;
  }
  const std::vector<QWidget*> stops =
      page ? focusStopsInReadingOrder(page) : std::vector<QWidget*>{};
  if (stops.empty()) return true;
  stops.front()->setFocus(Qt::TabFocusReason);
  revealInScrollAreas(stops.front());
  return true;
}

bool focusInto(QWidget* layer) {
  if (!layer) return false;
  QWidget* main = layer->focusProxy();
  if (!main || !main->isVisible() || !main->isEnabled()) {
    const std::vector<QWidget*> stops = focusStopsInReadingOrder(layer);
    main = stops.empty() ? nullptr : stops.front();
  }
  if (!main) return false;
  main->setFocus(Qt::OtherFocusReason);
  return main->window()->focusWidget() == main;
}

QWidget* nearestStandIn(QWidget* within, const QRect& wasAt, const QString& key) {
  if (!within) return nullptr;
  const qsizetype colon = key.indexOf(u':');
  const QString kind = colon > 0 ? key.left(colon + 1) : QString();
  const QString item = colon > 0 ? key.mid(colon) : QString();
  // Rank: the same item first (its other buttons), then the same kind, a note's ⓘ last; then
  // the distance.
  std::optional<std::pair<int, qint64>> best;
  QWidget* chosen = nullptr;
  for (QWidget* w : within->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(within) ||
        w->focusProxy() || w->width() <= 0)
      continue;
    const QString name = w->objectName();
    const int rank = !item.isEmpty() && name.endsWith(item)     ? 0
                     : !kind.isEmpty() && name.startsWith(kind) ? 1
                     : name.startsWith(QLatin1String("info:"))  ? 3
                                                                : 2;
    const QPoint d = QRect(w->mapTo(w->window(), QPoint()), w->size()).center() - wasAt.center();
    const std::pair<int, qint64> score{rank, qint64(d.x()) * d.x() + qint64(d.y()) * d.y()};
    if (!best || score < *best) {
      best = score;
      chosen = w;
    }
  }
  return chosen;
}

void revealInScrollAreas(QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    auto* scroll = qobject_cast<QScrollArea*>(w);
    // A row of tabs brings its own tabs into view, right to left as well.
    if (!scroll || (scroll->widget() && scroll->widget()->property(kTabRowProperty).toBool()))
      continue;
    scroll->ensureWidgetVisible(control);
  }
}

}  // namespace morvane
