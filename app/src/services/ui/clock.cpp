/*
 * Implements Clock on Qt's timers: each timer object owns its QTimer and callback, so dropping it
 * cancels the call. Readings of nowMs() count from the construction of their own SystemClock, so
 * those of two clocks can't be compared.
 */
#include "ui/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace morvane {

namespace {

class QtTimer final : public Clock::Timer {
 public:
  QtTimer(int ms, bool repeat, QObject* context, std::function<void()> fn)
      : context_(context), hasContext_(context != nullptr), fn_(std::move(fn)) {
    timer_.setSingleShot(!repeat);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A null QPointer alone can't tell a destroyed context from one never given; hasContext_
      // lets timers without a context go on firing.
      if (hasContext_ && !context_) return;
      fn_();
    });
    timer_.start(ms);
  }
  // Starting a running QTimer replaces its pending timeout and keeps the single-shot setting.
  void restart(int ms) override { timer_.start(ms); }

 private:
  QTimer timer_;
  QPointer<QObject> context_;
  bool hasContext_;
  std::function<void()> fn_;
};

class SystemClock final : public Clock {
 public:
  SystemClock() { elapsed_.start(); }
  std::int64_t nowMs() const override { return elapsed_.elapsed(); }
  std::unique_ptr<Timer> singleShot(int ms, QObject* context, std::function<void()> fn) override {
    return std::make_unique<QtTimer>(ms, false, context, std::move(fn));
  }
  std::unique_ptr<Timer> repeating(int ms, QObject* context, std::function<void()> fn) override {
    return std::make_unique<QtTimer>(ms, true, context, std::move(fn));
  }

 private:
  QElapsedTimer elapsed_;
};

}  // namespace

std::shared_ptr<Clock> systemClock() {
  return std::make_shared<SystemClock>();
}

}  // namespace morvane
