#pragma once

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QObject>

namespace morvane::testing_support {

// Counts the widgets that join a parent anywhere in the application: every widget a rebuild
// makes (or moves into a new layout) is one.
class WidgetsMade : public QObject {
 public:
  WidgetsMade() { qApp->installEventFilter(this); }
  ~WidgetsMade() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded &&
        static_cast<QChildEvent*>(event)->child()->isWidgetType())
      ++count;
    return false;
  }
};

}  // namespace morvane::testing_support
