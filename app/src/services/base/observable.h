#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvane {

// Ends a watch when dropped (or on cancel). Widgets keep theirs as members, so a destroyed
// widget is never called back.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }

 private:
  std::function<void()> cancel_;
};

// A shared value that is replaced as a whole, never edited in place, with watchers that hear
// of every replacement. `select` watches one field and fires only when that field changes.
template <typename T>
class State {
 public:
  using Listener = std::function<void(const T& previous, const T& next)>;

  explicit State(T initial = T{}) : core_(std::make_shared<Core>(std::move(initial))) {}

  const T& get() const { return core_->value; }

  // Replaces the value and tells every watcher, in the order they started watching. A watcher
  // added during the notification hears only of later values.
  void set(T next) {
    const auto core = core_;  // a watcher may drop the owner of this state
    T previous = std::exchange(core->value, std::move(next));
    const auto listeners = core->listeners;  // a watcher may cancel or add watches
    const std::uint64_t last = core->nextId;
    for (const auto& entry : listeners) {
      if (entry.id >= last || !*entry.alive) continue;
      entry.fn(previous, core->value);
    }
  }

  [[nodiscard]] Subscription listen(Listener fn) {
    const std::uint64_t id = core_->nextId++;
    auto alive = std::make_shared<bool>(true);
    core_->listeners.push_back({id, alive, std::move(fn)});
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, id, alive] {
      *alive = false;
      if (auto core = weak.lock())
        std::erase_if(core->listeners, [id](const Entry& e) { return e.id == id; });
    });
  }

  [[nodiscard]] Subscription watch(std::function<void(const T&)> fn) {
    return listen([fn = std::move(fn)](const T&, const T& next) { fn(next); });
  }

  // Calls fn with the new field value only when field(previous) != field(next).
  template <typename Field, typename Fn>
  [[nodiscard]] Subscription select(Field field, Fn fn) {
    return listen([field = std::move(field), fn = std::move(fn)](const T& previous, const T& next) {
      auto before = field(previous);
      auto after = field(next);
      if (!(before == after)) fn(after);
    });
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<bool> alive;
    Listener fn;
  };
  struct Core {
    explicit Core(T v) : value(std::move(v)) {}
    T value;
    std::vector<Entry> listeners;
    std::uint64_t nextId = 0;
  };
  std::shared_ptr<Core> core_;
};

// Something that happens, told to every listener in the order they started listening. A
// listener added while it is being told hears only of later ones.
template <typename Arg>
class Event {
 public:
  using Listener = std::function<void(const Arg&)>;

  [[nodiscard]] Subscription listen(Listener fn) {
    const std::uint64_t id = core_->nextId++;
    core_->listeners.push_back({id, std::move(fn)});
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, id] {
      if (auto core = weak.lock())
        std::erase_if(core->listeners, [id](const Entry& e) { return e.id == id; });
    });
  }

  void publish(const Arg& arg) {
    const auto core = core_;  // a listener may drop the owner of this event
    const auto listeners = core->listeners;
    const std::uint64_t last = core->nextId;
    for (const auto& entry : listeners) {
      if (entry.id >= last || !stillListening(*core, entry.id)) continue;
      entry.fn(arg);
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    Listener fn;
  };
  struct Core {
    std::vector<Entry> listeners;
    std::uint64_t nextId = 0;
  };
  // One that an earlier listener cancelled is not told.
  static bool stillListening(const Core& core, std::uint64_t id) {
    return std::any_of(core.listeners.begin(), core.listeners.end(),
                       [id](const Entry& e) { return e.id == id; });
  }

  std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace morvane
