#pragma once

// Commands of every kind with drawn arguments, for the tests that throw many commands at
// validation and at the engine. Each test draws the arguments its own way; which argument of
// which command is drawn how is said once, here, so a new kind of command needs one new case.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "state/game_state.h"

namespace morvane::fixtures {

// The source of a random command's arguments. drawCommand asks for them in a fixed order, so a
// seeded test draws the same commands every run.
class CommandDraws {
 public:
  enum class Content { security, fund, loanProduct, policy, course, business, bond };

  virtual ~CommandDraws() = default;
  virtual std::string content(Content kind) = 0;
  // An id among those of the player's records or the listings, or any other.
  virtual std::int64_t recordId(const std::vector<std::int64_t>& ids) = 0;
  virtual std::string expenseId(const std::vector<std::string>& ids) = 0;
  virtual ResolveDecision decision(const std::vector<PendingDecision>& pending) = 0;
  virtual std::int64_t shares() = 0;
  virtual std::int64_t fundUnits() = 0;
  virtual Money amount() = 0;
  virtual Money bondAmount() = 0;
  // For deposits, loans, courses and properties alike.
  virtual std::int64_t tenure(CommandKind kind) = 0;
  virtual std::int64_t downPaymentPct() = 0;
  virtual PrepayMode prepayMode() = 0;
  virtual ShortfallMethod shortfallMethod() = 0;
  virtual CardAutopayMode autopayMode() = 0;
  virtual bool financed() = 0;
  virtual OrderSide orderSide() = 0;
  virtual OrderKind orderKind() = 0;
  virtual BoardRole role() = 0;
};

template <typename Records>
std::vector<std::int64_t> idsOf(const Records& records) {
  std::vector<std::int64_t> ids;
  for (const auto& r : records)
    ids.push_back(r.id);
  return ids;
}

// A command of the given kind for the first player of s, its arguments taken from d.
inline CommandVariant drawCommand(CommandKind kind, const GameState& s, CommandDraws& d) {
  using C = CommandDraws::Content;
  using K = CommandKind;
  const PlayerState& p = s.player();
  switch (kind) {
    case K::endTurn:
      return EndTurn{};
    case K::buyStock:
      return BuyStock{d.content(C::security), d.shares()};
    case K::sellStock:
      return SellStock{d.content(C::security), d.shares()};
    case K::buyFund:
      return BuyFund{d.content(C::fund), d.amount()};
    case K::redeemFund:
      return RedeemFund{d.content(C::fund), d.fundUnits()};
    case K::startSip:
      return StartSip{d.content(C::fund), d.amount()};
    case K::stopSip:
      return StopSip{d.recordId(idsOf(p.sips))};
    case K::openFd:
      return OpenFd{d.amount(), d.tenure(kind)};
    case K::breakFd:
      return BreakFd{d.recordId(idsOf(p.fds))};
    case K::openRd:
      return OpenRd{d.amount(), d.tenure(kind)};
    case K::closeRd:
      return CloseRd{d.recordId(idsOf(p.rds))};
    case K::takeLoan:
      return TakeLoan{d.content(C::loanProduct), d.amount(), d.tenure(kind)};
    case K::prepayLoan:
      return PrepayLoan{d.recordId(idsOf(p.loans)), d.amount(), d.prepayMode()};
    case K::payOverdue:
      return PayOverdue{d.amount()};
    case K::coverShortfall:
      return CoverShortfall{d.shortfallMethod()};
    case K::resolveDecision:
      return d.decision(s.decisions);
    case K::openCard:
      return OpenCard{};
    case K::closeCard:
      return CloseCard{};
    case K::setCardAutopay:
      return SetCardAutopay{d.autopayMode()};
    case K::payCard:
      return PayCard{d.amount()};
    case K::cashAdvance:
      return CashAdvance{d.amount()};
    case K::buyInsurance:
      return BuyInsurance{d.content(C::policy)};
    case K::cancelInsurance:
      return CancelInsurance{d.content(C::policy)};
    case K::setExpense: {
      std::vector<std::string> expenses;
      for (const Expense& e : p.expenses)
        expenses.push_back(e.id);
      return SetExpense{d.expenseId(expenses), d.amount()};
    }
    case K::enrollCourse:
      return EnrollCourse{d.content(C::course), d.financed(), d.tenure(kind)};
    case K::buyProperty:
      return BuyProperty{d.recordId(idsOf(s.world.listings)), d.downPaymentPct(), d.tenure(kind)};
    case K::sellProperty:
      return SellProperty{d.recordId(idsOf(p.properties))};
    case K::placeBid:
      return PlaceBid{d.recordId(idsOf(s.world.listings)), d.amount()};
    case K::buyBusiness:
      return BuyBusiness{d.content(C::business)};
    case K::sellBusiness:
      return SellBusiness{d.recordId(idsOf(p.businesses))};
    case K::buyBond:
      return BuyBond{d.content(C::bond), d.bondAmount()};
    case K::sellBond:
      return SellBond{d.recordId(idsOf(p.bonds))};
    case K::placeOrder:
      return PlaceOrder{d.content(C::security), d.orderSide(), d.orderKind(), d.shares(),
                        d.amount()};
    case K::cancelOrder:
      return CancelOrder{d.recordId(idsOf(p.orders))};
    case K::joinBoard:
      return JoinBoard{d.content(C::security), d.role()};
    case K::leaveBoard:
      return LeaveBoard{d.content(C::security), d.role()};
  }
  throw std::out_of_range("No command kind " + std::to_string(static_cast<int>(kind)));
}

}  // namespace morvane::fixtures
