#include "input/focus_emphasis.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace morvane {

bool showsFocusEmphasis(const QWidget* widget) {
  return widget && widget->hasFocus() && widget->property(kFocusEmphasisProperty).toBool();
}

FocusEmphasis::FocusEmphasis(State<InputMode>& mode, bool isTv, QObject* parent)
    : QObject(parent), isTv_(isTv), on_(focusEmphasis(mode.get(), isTv)) {
  watches_.push_back(mode.watch([this](InputMode next) {
    const bool on = focusEmphasis(next, isTv_);
    if (on == on_) return;
    on_ = on;
    mark(QApplication::focusWidget());
  }));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { mark(now); });
  mark(QApplication::focusWidget());
}

FocusEmphasis::~FocusEmphasis() {
  disconnect(qApp, nullptr, this, nullptr);
}

void FocusEmphasis::mark(QWidget* widget) {
  // The widget that lost the focus keeps its mark: without the focus no rule shows it, and
  // the next time it takes the focus it is marked afresh.
  if (!widget || widget->property(kFocusEmphasisProperty).toBool() == on_) return;
  widget->setProperty(kFocusEmphasisProperty, on_);
  // Style sheets read properties when a widget is polished, so the one widget is polished anew.
  QStyle* style = widget->style();
  style->unpolish(widget);
  style->polish(widget);
  widget->update();
}

}  // namespace morvane
