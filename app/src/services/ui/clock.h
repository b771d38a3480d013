#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace morvane {

// Time for timers and animations. Production runs on Qt's monotonic timers; tests advance a
// fake by hand. Durations never come from the wall clock.
class Clock {
 public:
  // Cancels its timer when dropped.
  class Timer {
   public:
    virtual ~Timer() = default;
    // Fires after ms (then every ms, if it repeats), in place of any call still due: a loop
    // that steps again and again keeps one timer instead of making one for each step.
    virtual void restart(int ms) = 0;
  };

  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary start.
  virtual std::int64_t nowMs() const = 0;
  // Calls fn once after ms (0: on a later turn of the event loop). When context is given and
  // destroyed first, fn is not called.
  virtual std::unique_ptr<Timer> singleShot(int ms, QObject* context, std::function<void()> fn) = 0;
  // Calls fn every ms until the timer is dropped.
  virtual std::unique_ptr<Timer> repeating(int ms, QObject* context, std::function<void()> fn) = 0;
};

// The clock of a running program: QElapsedTimer and QTimer.
std::shared_ptr<Clock> systemClock();

}  // namespace morvane
