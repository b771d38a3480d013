#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "state/game_state.h"
#include "state/record_fields.h"

namespace morvane {

// The record an amount of money belongs to, named only when a message needs it: "player p1",
// "deposit 12", "card", "report of month 7".
class AmountRecord {
 public:
  explicit AmountRecord(std::string_view kind) : kind_(kind) {}
  AmountRecord(std::string_view kind, std::string_view id) : kind_(kind), text_(id), form_(text) {}
  AmountRecord(std::string_view kind, std::int64_t id) : kind_(kind), number_(id), form_(number) {}

  std::string name() const {
    switch (form_) {
      case text:
        return std::string(kind_) + " " + std::string(text_);
      case number:
        return std::string(kind_) + " " + std::to_string(number_);
      default:
        return std::string(kind_);
    }
  }

 private:
  enum Form { plain, text, number };
  std::string_view kind_;
  std::string_view text_;
  std::int64_t number_ = 0;
  Form form_ = plain;
};

namespace amounts_detail {

// A shared list as its container: read-only in a const state, copied for writing otherwise.
template <typename C>
const C& open(const Shared<C>& list) {
  return list.get();
}
template <typename C>
C& open(Shared<C>& list) {
  return list.edit();
}
template <typename C>
C& open(C& plain) {
  return plain;
}

// The container of a shared list to walk, or none when the list is still the very one of the
// state `before` it was copied from.
template <typename List>
auto* walked(List& list, const std::remove_const_t<List>* before) {
  using Container = std::remove_reference_t<decltype(open(list))>;
  return before && list.sharesWith(*before) ? static_cast<Container*>(nullptr) : &open(list);
}

// The container of a member to walk: a shared one unless still the very one of `before`.
template <typename M>
auto* opened(M& member, const std::remove_const_t<M>* before) {
  if constexpr (requires { member.sharesWith(member); }) {
    return walked(member, before);
  } else {
    return &member;
  }
}

// A named record's name: its noun and, where it has one, what names it.
template <typename Rec>
AmountRecord nameOf(const Rec& r) {
  constexpr auto by = record_fields::namingMember<Rec>();
  if constexpr (std::is_null_pointer_v<std::remove_const_t<decltype(by)>>) {
    return AmountRecord(Rec::kNoun);
  } else {
    return AmountRecord(Rec::kNoun, r.*by);
  }
}

template <typename Rec, typename Visit>
void walk(Rec& r, const AmountRecord& name, std::string_view listKey, Visit& visit,
          const std::remove_const_t<Rec>* before);

// A record inside another: a named one under its own name, else as part of its holder.
template <typename Rec, typename Visit>
void walkInner(Rec& r, const AmountRecord& holder, std::string_view listKey, Visit& visit,
               const std::remove_const_t<Rec>* before) {
  if constexpr (record_fields::Named<std::remove_const_t<Rec>>) {
    walk(r, nameOf(r), {}, visit, before);
  } else {
    walk(r, holder, listKey, visit, before);
  }
}

// Every amount of a described record, in the order its fields are listed. The entries of a
// list of records without a noun of their own count as the holder's, under the list's key.
template <typename Rec, typename Visit>
void walk(Rec& r, const AmountRecord& name, std::string_view listKey, Visit& visit,
          const std::remove_const_t<Rec>* before) {
  using R = std::remove_const_t<Rec>;
  record_fields::forEachField<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    using P = record_fields::PlainOfT<M>;
    if constexpr (record_fields::memberHoldsMoney<M>()) {
      const std::string_view key = listKey.empty() ? f.key : listKey;
      auto& v = r.*f.member;
      const M* was = before ? &(before->*f.member) : nullptr;
      if constexpr (std::is_same_v<M, Money>) {
        // A price held to bounds of its own is not one of the amounts.
        if (!f.bounded) visit(v, name, key);
      } else if constexpr (std::is_same_v<M, std::optional<Money>>) {
        if (v) visit(*v, name, key);
      } else if constexpr (record_fields::Described<M>) {
        walkInner(v, name, {}, visit, was);
      } else if constexpr (record_fields::IsOptional<M>::value) {
        if (v) walkInner(*v, name, {}, visit, nullptr);
      } else if constexpr (record_fields::IsRecordList<P>::value) {
        if (auto* list = opened(v, was)) {
          const P* wasList = was ? &static_cast<const P&>(*was) : nullptr;
          for (std::size_t i = 0; i < list->size(); ++i) {
            auto& e = (*list)[i];
            // Entries are paired with those of `before` by their place and id.
            const auto* pair = wasList && i < wasList->size() ? &(*wasList)[i] : nullptr;
            if constexpr (requires { e.id; }) {
              if (pair && pair->id != e.id) pair = nullptr;
            }
            walkInner(e, name, f.key, visit, pair);
          }
        }
      } else if constexpr (record_fields::IsHeldList<P>::value) {
        using T = typename record_fields::IsHeldList<P>::Element;
        if (auto* list = opened(v, was)) {
          for (auto& held : *list) {
            if constexpr (std::is_const_v<Rec>) {
              walkInner(*held, name, f.key, visit, nullptr);
            } else {
              // Finished records are shared between states: the state gets its own copy.
              auto copy = std::make_shared<T>(*held);
              walkInner(*copy, name, f.key, visit, nullptr);
              held = std::move(copy);
            }
          }
        }
      } else if constexpr (record_fields::IsKeyed<P>::value) {
        using V = typename record_fields::IsKeyed<P>::Value;
        if (auto* map = opened(v, was)) {
          for (auto& [id, entry] : *map) {
            if constexpr (std::is_same_v<V, Money>) {
              visit(entry, name, key);
            } else {
              walk(entry, AmountRecord(V::kNoun, id), {}, visit, nullptr);
            }
          }
        }
      } else {
        static_assert(std::is_same_v<P, std::vector<Money>>,
                      "amounts of a kind records do not hold");
        if (auto* list = opened(v, was))
          for (auto& amount : *list)
            visit(amount, name, key);
      }
    }
  });
}

}  // namespace amounts_detail

// Every amount of money a game state holds, in one table, so that the bound a save is held to
// and the bound play saturates at cover the same fields. Calls visit(amount, record, key) with
// amount a Money& (const in a const state). A state that is not const has the shared lists it
// walks and every report copied for writing, so only walk one that must change. With `before`,
// the state this one was copied from, the shared lists still the very ones of `before` are
// passed over.
template <typename State, typename Visit>
requires std::is_same_v<std::remove_const_t<State>, GameState>
void forEachAmount(State& s, Visit&& visit, const GameState* before = nullptr) {
  amounts_detail::walk(s, amounts_detail::nameOf(s), {}, visit, before);
}

}  // namespace morvane
