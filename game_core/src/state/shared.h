#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

// A container that copies of a state share until one of them changes it. Reading goes
// through the const interface of the container; `edit` hands out the container for writing
// and copies it first when another state still holds it, so a state handed out is never
// changed through a copy. Most commands touch few of a state's large lists, which is why
// `GameState::clone` is cheap.
template <typename C>
class Shared {
 public:
  using container_type = C;
  using value_type = typename C::value_type;
  using size_type = typename C::size_type;
  using const_iterator = typename C::const_iterator;
  using iterator = const_iterator;

  Shared() = default;
  Shared(C items) : items_(std::make_shared<C>(std::move(items))) {}  // NOLINT: implicit
  Shared(std::initializer_list<value_type> items) : items_(std::make_shared<C>(items)) {}

  const C& get() const { return items_ ? *items_ : none(); }
  operator const C&() const { return get(); }  // NOLINT: implicit, for readers of C

  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  const_iterator cbegin() const { return get().begin(); }
  const_iterator cend() const { return get().end(); }
  size_type size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return !items_ || items_->empty(); }

  // Lists.
  const auto& operator[](size_type i) const requires(!requires { typename C::key_type; }) {
    return get()[i];
  }
  const auto& front() const { return get().front(); }
  const auto& back() const { return get().back(); }

  // Maps.
  template <typename K>
  const_iterator find(const K& key) const {
    return get().find(key);
  }
  template <typename K>
  bool contains(const K& key) const {
    return get().contains(key);
  }
  template <typename K>
  size_type count(const K& key) const {
    return get().count(key);
  }
  template <typename K>
  const auto& at(const K& key) const {
    return get().at(key);
  }
  // A map's entry for writing, made when missing, as the map's own operator[] does.
  template <typename K>
  auto& operator[](K&& key) requires requires {
    typename C::key_type;
  }
  { return edit()[std::forward<K>(key)]; }

  // The container for writing, no longer shared with any other state. A list copied here keeps
  // room for `room` more items and an eighth more: the appends of the same command that follow
  // (a lot bought, orders filled in a month) then never move the copy again.
  C& edit(size_type room = 0) {
    if (!items_) {
      items_ = std::make_shared<C>();
      if constexpr (kList) items_->reserve(room);
    } else if (items_.use_count() > 1) {
      if constexpr (kList) {
        auto copy = std::make_shared<C>();
        copy->reserve(items_->size() + room + items_->size() / 8);
        copy->insert(copy->end(), items_->begin(), items_->end());
        items_ = std::move(copy);
      } else {
        items_ = std::make_shared<C>(*items_);
      }
    } else {
      // Pairs with the release of the last other holder, whose reads then come first.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *items_;
  }
  void push_back(const value_type& item) { edit(1).push_back(item); }
  void push_back(value_type&& item) { edit(1).push_back(std::move(item)); }
  template <typename... Args>
  decltype(auto) emplace_back(Args&&... args) {
    return edit(1).emplace_back(std::forward<Args>(args)...);
  }
  template <typename... Args>
  decltype(auto) emplace(Args&&... args) {
    return edit().emplace(std::forward<Args>(args)...);
  }
  void clear() { items_.reset(); }

  // Whether both hold the very same container (so neither has copied it yet).
  bool sharesWith(const Shared& other) const { return items_ && items_ == other.items_; }

  friend bool operator==(const Shared& a, const Shared& b) {
    return a.items_ == b.items_ || a.get() == b.get();
  }
  friend bool operator==(const Shared& a, const C& b) { return a.get() == b; }

 private:
  static constexpr bool kList = requires(C & c) { c.reserve(size_type{}); };

  static const C& none() {
    static const C kEmpty;
    return kEmpty;
  }

  std::shared_ptr<C> items_;
};

template <typename T>
using SharedList = Shared<std::vector<T>>;
template <typename V>
using SharedMap = Shared<std::map<std::string, V, std::less<>>>;

}  // namespace morvane
