#pragma once

// Keys as the platform delivers them to the real application: to the focused control, else to
// the window itself.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace morvane::testing_support {

inline QWidget* keyReceiver(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == window->window() ? focus : window;
}

inline void pressKey(QWidget* window, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(keyReceiver(window), key, modifiers);
}

}  // namespace morvane::testing_support
