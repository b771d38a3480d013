/*
 * Notes the time of the latest input through an application-wide event filter, held by one child
 * object per window, and turns its age into a remaining wait.
 */
#include "ui/input_rest.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "ui/clock.h"

namespace morvane {

InputRest& InputRest::of(QWidget* window, Clock& clock) {
  for (QObject* child : window->children())
    if (auto* rest = dynamic_cast<InputRest*>(child)) return *rest;
  return *new InputRest(window, clock);
}

InputRest::InputRest(QWidget* window, Clock& clock) : QObject(window), clock_(clock) {
  qApp->installEventFilter(this);
}

InputRest::~InputRest() {
  qApp->removeEventFilter(this);
}

int InputRest::waitMs() const {
  const std::int64_t rested = clock_.nowMs() - lastInput_;
  // An input 100 ms ago leaves 200; from 300 ms on the difference is no longer positive and gives
  // 0.
  return static_cast<int>(std::clamp<std::int64_t>(kRestMs - rested, 0, kRestMs));
}

bool InputRest::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
      lastInput_ = clock_.nowMs();
      break;
    default:
      break;
  }
  // Returning false lets the event go on to its receiver.
  return false;
}

}  // namespace morvane
