#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "content/localized_text.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// What a loan request would cost and every rule it would break. A quote never fails: a
// missing product is the violation "unknownProduct".
struct LoanQuote {
  std::optional<Rate> rate;  // none: the score qualifies for no rate, or no such product
  Money emi;
  Money fee;
  Money totalInterest;
  std::vector<Violation> violations;
};

// What a deposit opened today brings at maturity when every instalment is paid.
struct DepositQuote {
  Rate rate;
  Money paidIn;  // the principal, or the instalment times the months (saturated)
  Money maturity;
  Money interest;  // maturity less paid-in: what the maturity counts as interest earned
};

// Loans, their limits and early exits from deposits, with the small sale quotes the panels
// show. The operations change the state they are given in place and expect a validated
// request; the quotes change nothing and are cheap enough to call on every redraw.
struct Lending {
  // ---- Operations ----

  // Books a loan on the product and returns its id. A property purchase takes its loan
  // without disbursing it; the emergency loan is priced with the product's premium.
  // StateError when the score qualifies for no rate (validation rules that out).
  static std::int64_t takeLoan(const Catalog& catalog, GameState& state, PlayerState& player,
                               const LoanProductDef& product, Money amount, std::int64_t tenure,
                               bool disburse = true, bool emergency = false,
                               std::optional<LocalizedText> label = std::nullopt);
  // Pays part or all of the loan (looked up by its id) early, with the product's penalty.
  // Taken by value: the caller's reference may point into the list it is removed from.
  static void prepay(const Catalog& catalog, PlayerState& player, Loan loan, Money amount,
                     PrepayMode mode);
  // Repays loans secured by deposits, oldest first, from a matured deposit's payout.
  static void repayFdLoansFrom(const Catalog& catalog, PlayerState& player, Money amount);
  // Opens a deposit at today's rate for its tenure, paying in the principal (FD) or the first
  // instalment (RD). Expects a validated request: the economy offers that tenure.
  static void openFd(const Catalog& catalog, GameState& state, PlayerState& player, Money amount,
                     std::int64_t tenure);
  static void openRd(const Catalog& catalog, GameState& state, PlayerState& player,
                     Money installment, std::int64_t tenure);
  // Pays that much of the unpaid bills from cash.
  static void payOverdue(PlayerState& player, Money amount);
  // Pays out the FD (looked up by its id) at its early value and removes it.
  static void breakFd(const Catalog& catalog, PlayerState& player, FixedDeposit fd);
  // Pays out the RD (looked up by its id), early or at maturity, and removes it.
  static void closeRd(const Catalog& catalog, PlayerState& player, RecurringDeposit rd, bool early);

  // ---- Quotes ----

  static Money prepayPenalty(const Catalog& catalog, const Loan& loan, Money amount);
  // Prices the loan on the tenure clamped to the product's range, so an out-of-range tenure
  // still shows a figure beside its violation.
  static LoanQuote loanQuote(const Catalog& catalog, const GameState& state,
                             std::string_view productId, Money amount, std::int64_t tenure,
                             bool forCourse = false, bool forProperty = false,
                             std::string_view playerId = kPlayerId);
  // Salary plus three quarters of the rent of tenanted properties, per month.
  static Money dtiIncome(const PlayerState& player);
  // The most that all the player's loan instalments may come to each month under the
  // product's cap on debt to income.
  static Money dtiLimit(const LoanProductDef& product, const PlayerState& player);
  // What the fixed deposits can still secure; 0 without the "fdLoan" product.
  static Money fdLoanCapacity(const Catalog& catalog, const PlayerState& player);
  // The outstanding of loans whose product is secured by deposits.
  static Money fdLoanOutstanding(const Catalog& catalog, const PlayerState& player);
  // The products a player may ask for by hand: "personal", then "fdLoan" when the player holds
  // a fixed deposit and the catalog has that product.
  static std::vector<std::string> offeredLoanProducts(const Catalog& catalog,
                                                      const PlayerState& player);
  // What paying the unpaid bills now pays: all of them, at most the cash, never below zero.
  // The month start pays the same by itself.
  static Money overduePayment(const PlayerState& player);
  // None when the economy offers no deposit of that kind and tenure.
  static std::optional<DepositQuote> depositQuote(const Catalog& catalog, const WorldState& world,
                                                  Money amount, std::int64_t tenure,
                                                  bool recurring);
  // The salary times the card multiple, rounded down to 100 units, at most the card cap.
  static Money cardLimitOffer(const Catalog& catalog, const PlayerState& player);
  // Principal plus the interest so far, cut in proportion of the premature penalty.
  static Money fdBreakValue(const Catalog& catalog, const FixedDeposit& fd);
  // Deposited plus the interest so far, cut in proportion of the premature penalty.
  static Money rdCloseValue(const Catalog& catalog, const RecurringDeposit& rd);
  // The coupon of a new bond of the issue today. StateError for an unknown issue.
  static Rate bondCouponRate(const Catalog& catalog, const GameState& state,
                             std::string_view issueId);
  // Today's price of the holding less the sale fee.
  static Money bondSaleNet(const Catalog& catalog, const GameState& state,
                           const BondHolding& holding);
  // 90 % of the business's current value.
  static Money businessSaleNet(const OwnedBusiness& business);
};

}  // namespace morvane
