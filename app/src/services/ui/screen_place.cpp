#include "ui/screen_place.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include "ui/overlay_host.h"

namespace morvane {

namespace {

QString keyOf(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                        : widget->objectName();
}

QString stepOf(const QWidget* widget) {
  const QString key = keyOf(widget);
  int rank = 0;
  if (const QObject* parent = widget->parent()) {
    for (const QObject* sibling : parent->children()) {
      if (sibling == widget) break;
      const auto* other = qobject_cast<const QWidget*>(sibling);
      if (other && keyOf(other) == key) ++rank;
    }
  }
  return key + QLatin1Char('#') + QString::number(rank);
}

// Empty when widget does not lie under root.
QStringList pathOf(const QWidget* root, const QWidget* widget) {
  QStringList path;
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    if (w->isWindow() && w != root) return {};
    path.prepend(stepOf(w));
    if (w->parentWidget() == root) return path;
  }
  return widget == root ? path : QStringList{};
}

// The child of `at` that the step names; else the one child of the same kind (a key up to its
// colon), a control keyed by the value it shows ("currency:" and the currency) and made anew
// for another value.
QWidget* childAt(const QWidget* at, const QString& step) {
  const qsizetype colon = step.indexOf(u':');
  const QString kind = colon > 0 ? step.left(colon + 1) : QString();
  QWidget* sameKind = nullptr;
  int kin = 0;
  for (QObject* child : at->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (stepOf(widget) == step) return widget;
    if (!kind.isEmpty() && widget->objectName().startsWith(kind)) {
      sameKind = widget;
      ++kin;
    }
  }
  return kin == 1 ? sameKind : nullptr;
}

QWidget* find(QWidget* root, const QStringList& path) {
  QWidget* at = root;
  for (const QString& step : path) {
    at = childAt(at, step);
    if (!at) return nullptr;
  }
  return at;
}

// Lays the new part out at once, so its scroll areas know how far they can scroll.
void layOut(QWidget* root) {
  for (QWidget* w = root; w; w = w->parentWidget()) {
    if (QLayout* layout = w->layout()) layout->activate();
    if (w->isWindow()) break;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void scrollTo(QScrollBar* bar, int value) {
  if (!bar || value == bar->value()) return;
  if (bar->maximum() >= value) {
    bar->setValue(value);
    return;
  }
  // The range grows as the last pieces of the new part are laid out; the position follows it
  // until the player moves the bar or the position is reached.
  QPointer<QScrollBar> guard(bar);
  auto follow = std::make_shared<QMetaObject::Connection>();
  auto stop = std::make_shared<QMetaObject::Connection>();
  *follow = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [guard, value, follow, stop] {
    if (!guard || guard->maximum() < value) return;
    QObject::disconnect(*follow);
    QObject::disconnect(*stop);
    guard->setValue(value);
  });
  *stop = QObject::connect(bar, &QScrollBar::actionTriggered, bar, [follow, stop] {
    QObject::disconnect(*follow);
    QObject::disconnect(*stop);
  });
  bar->setValue(value);
}

}  // namespace

ScreenPlace ScreenPlace::of(const QWidget* root, const QWidget* focus) {
  ScreenPlace place;
  if (!root) return place;
  for (const QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
    const int h = area->horizontalScrollBar()->value();
    const int v = area->verticalScrollBar()->value();
    if (h == 0 && v == 0) continue;
    const QStringList path = pathOf(root, area);
    if (!path.isEmpty()) place.scrolls_.push_back({path, h, v});
  }
  if (!focus) focus = QApplication::focusWidget();
  if (focus && root->isAncestorOf(focus)) {
    place.focus_ = pathOf(root, focus);
    if (const auto* field = qobject_cast<const QLineEdit*>(focus); field && !field->isReadOnly()) {
      place.typed_ = field->text();
      place.cursor_ = field->cursorPosition();
    }
  }
  return place;
}

bool ScreenPlace::restore(QWidget* root) const {
  if (!root) return false;
  if (!scrolls_.empty()) {
    layOut(root);
    for (const Scroll& scroll : scrolls_) {
      auto* area = qobject_cast<QAbstractScrollArea*>(find(root, scroll.path));
      if (!area) continue;
      scrollTo(area->horizontalScrollBar(), scroll.horizontal);
      scrollTo(area->verticalScrollBar(), scroll.vertical);
    }
  }
  if (focus_.isEmpty()) return false;
  QWidget* control = find(root, focus_);
  if (!control || control->focusPolicy() == Qt::NoFocus || !control->isEnabled() ||
      !control->isVisibleTo(root))
    return false;
  if (auto* field = qobject_cast<QLineEdit*>(control); field && typed_ && !field->isReadOnly()) {
    if (field->text() != *typed_) field->setText(*typed_);
    field->setCursorPosition(cursor_);
  }
  return offerFocus(control);
}

}  // namespace morvane
