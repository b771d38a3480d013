/*
 * Simulates time: nowMs() stands still and timers fire only inside advance(). Pending calls sit in
 * one map keyed by due time and then id, so equal times fire in order of creation. Each timer
 * handed out keeps its own copy of the entry to restart from and takes its call off the map when
 * destroyed, so the clock must outlive its timers.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "ui/clock.h"

namespace morvane::testing_support {

// A clock that moves only when a test advances it; due timers fire in time order.
class FakeClock final : public Clock {
 public:
  std::int64_t nowMs() const override { return now_; }

  std::unique_ptr<Timer> singleShot(int ms, QObject* context, std::function<void()> fn) override {
    return add(ms, 0, context, std::move(fn));
  }
  std::unique_ptr<Timer> repeating(int ms, QObject* context, std::function<void()> fn) override {
    // A period of 0 would fall due again at the same moment, and advance() would never end.
    return add(ms, ms > 0 ? ms : 1, context, std::move(fn));
  }

  // With a period of 10 started at time 0, advance(25) fires at 10 and 20, leaves 30 pending and
  // ends at 25.
  void advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    while (!pending_.empty() && pending_.begin()->first.first <= end) {
      auto node = pending_.extract(pending_.begin());
      auto& entry = node.mapped();
      now_ = node.key().first;
      // The context was given but has since been destroyed: the call is dropped, repeats included.
      if (entry.hasContext && !entry.context) continue;
      auto fn = entry.fn;
      ++fired_;
      // Due again before fn() runs, so a callback that destroys or restarts its timer finds the
      // repeat and removes it.
      if (entry.period > 0) {
        const auto key = std::make_pair(now_ + entry.period, node.key().second);
        pending_.emplace(key, std::move(entry));
      }
      fn();
    }
    now_ = end;
  }

  std::size_t pendingCount() const { return pending_.size(); }
  // How many times a timer has fired: the wake-ups a program would have.
  std::size_t fired() const { return fired_; }

 private:
  struct Entry {
    std::int64_t period;
    QPointer<QObject> context;
    bool hasContext;
    std::function<void()> fn;
  };
  using Key = std::pair<std::int64_t, std::uint64_t>;

  class FakeTimer final : public Timer {
   public:
    FakeTimer(FakeClock* clock, std::uint64_t id, Entry entry)
        : clock_(clock), id_(id), entry_(std::move(entry)) {}
    ~FakeTimer() override { cancel(); }
    void restart(int ms) override {
      cancel();
      if (entry_.period > 0) entry_.period = ms > 0 ? ms : 1;
      clock_->pending_.emplace(Key{clock_->now_ + ms, id_}, entry_);
    }

   private:
    void cancel() {
      std::erase_if(clock_->pending_, [this](const auto& p) { return p.first.second == id_; });
    }

    FakeClock* clock_;
    std::uint64_t id_;
    Entry entry_;  // what it calls, to be due again after it fired
  };

  std::unique_ptr<Timer> add(int ms, std::int64_t period, QObject* context,
                             std::function<void()> fn) {
    const std::uint64_t id = nextId_++;
    Entry entry{period, context, context != nullptr, std::move(fn)};
    pending_.emplace(Key{now_ + ms, id}, entry);
    return std::make_unique<FakeTimer>(this, id, std::move(entry));
  }

  std::int64_t now_ = 0;
  std::uint64_t nextId_ = 0;
  std::size_t fired_ = 0;
  std::map<Key, Entry> pending_;
};

}  // namespace morvane::testing_support
