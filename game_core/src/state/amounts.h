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

// The record a described record's amounts belong to: its noun and, where it has one, its id.
template <typename Rec>
AmountRecord recordOf(const Rec& r) {
  if constexpr (requires { r.id; }) {
    return AmountRecord(Rec::kNoun, r.id);
  } else {
    return AmountRecord(Rec::kNoun);
  }
}

// Every amount of money of a described record, in the order its fields are listed.
template <typename Rec, typename Visit>
void recordAmounts(Rec& r, Visit& visit) {
  const AmountRecord record = recordOf(r);
  record_fields::forEachMoney(
      r, [&](auto& amount, std::string_view key) { visit(amount, record, key); });
}

template <typename Player, typename Visit>
void playerAmounts(Player& p, Visit& visit, const PlayerState* before) {
  const AmountRecord player{"player", p.id};
  visit(p.cash, player, "cash");
  visit(p.salary, player, "salary");
  visit(p.overdue, player, "overdue");
  visit(p.gainsShortTerm, player, "gainsShortTerm");
  visit(p.gainsLongTerm, player, "gainsLongTerm");
  visit(p.journalStartCash, player, "journalStartCash");
  visit(p.pension, player, "pension");
  record_fields::forEachMoney(
      p.stats, [&](auto& amount, std::string_view key) { visit(amount, player, key); });
  if (auto* journal = walked(p.journal, before ? &before->journal : nullptr))
    for (auto& flow : *journal)
      visit(flow.amount, player, "journal");
  for (auto& change : p.salaryChanges)
    if (change.amount) visit(*change.amount, player, "salaryChanges");
  for (auto& e : p.expenses)
    recordAmounts(e, visit);
  if (auto* lots = walked(p.stockLots, before ? &before->stockLots : nullptr))
    for (auto& l : *lots)
      recordAmounts(l, visit);
  if (auto* lots = walked(p.fundLots, before ? &before->fundLots : nullptr))
    for (auto& l : *lots)
      recordAmounts(l, visit);
  for (auto& sip : p.sips)
    recordAmounts(sip, visit);
  for (auto& d : p.fds)
    recordAmounts(d, visit);
  for (auto& d : p.rds)
    recordAmounts(d, visit);
  for (auto& l : p.loans)
    recordAmounts(l, visit);
  if (p.card) recordAmounts(*p.card, visit);
  for (auto& policy : p.policies)
    recordAmounts(policy, visit);
  for (auto& property : p.properties)
    recordAmounts(property, visit);
  for (auto& b : p.businesses)
    recordAmounts(b, visit);
  for (auto& b : p.bonds)
    recordAmounts(b, visit);
  for (auto& o : p.orders)
    recordAmounts(o, visit);
}

template <typename Report, typename Visit>
void reportAmounts(Report& report, Visit& visit) {
  const AmountRecord record = AmountRecord("report of month", report.month);
  record_fields::forEachMoney(
      report, [&](auto& amount, std::string_view key) { visit(amount, record, key); });
  for (auto& line : report.lines)
    visit(line.amount, record, "lines");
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
  using amounts_detail::walked;
  if (auto* stocks = walked(s.world.stocks, before ? &before->world.stocks : nullptr)) {
    for (auto& [id, stock] : *stocks) {
      const AmountRecord record{"stock", id};
      for (auto& price : stock.history)
        visit(price, record, "history");
    }
  }
  if (auto* listings = walked(s.world.listings, before ? &before->world.listings : nullptr)) {
    for (auto& l : *listings) {
      const AmountRecord record = AmountRecord("listing", l.id);
      visit(l.price, record, "price");
      visit(l.rent, record, "rent");
      for (auto& [bidder, bid] : l.bids)
        visit(bid, record, "bids");
    }
  }
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    const bool paired =
        before && i < before->players.size() && before->players[i].id == s.players[i].id;
    amounts_detail::playerAmounts(s.players[i], visit, paired ? &before->players[i] : nullptr);
  }
  if (auto* decisions = walked(s.decisions, before ? &before->decisions : nullptr))
    for (auto& d : *decisions)
      amounts_detail::recordAmounts(d, visit);
  if (auto* reports = walked(s.reports, before ? &before->reports : nullptr)) {
    for (auto& report : *reports) {
      if constexpr (std::is_const_v<State>) {
        amounts_detail::reportAmounts(*report, visit);
      } else {
        // Finished reports are shared between states: the state gets its own copy.
        auto copy = std::make_shared<MonthReport>(*report);
        amounts_detail::reportAmounts(*copy, visit);
        report = std::move(copy);
      }
    }
  }
  if (auto* history = walked(s.netWorthHistory, before ? &before->netWorthHistory : nullptr))
    for (auto& worth : *history)
      visit(worth, AmountRecord{"state"}, "netWorthHistory");
}

}  // namespace morvane
