#pragma once

// What engine tests share: the fixture catalog and edits of it, a priced one-player state, and
// the holdings put into hand-built states.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "content/fixture_catalog.h"
#include "money.h"
#include "state/game_state.h"
#include "state/holdings.h"

namespace morvane::fixtures {

inline const Catalog& catalog() {
  return *fixtureCatalog();
}

inline Money units(std::int64_t n) {
  return Money::units(n);
}

// The fixture catalog with one loan product's processing fee changed.
inline Catalog withLoanFee(std::string_view productId, double feePct) {
  Catalog c = catalog();
  LoanProductDef product = c.loanProducts.at(productId);
  product.processingFeePct = feePct;
  c.loanProducts.put(std::string(productId), product);
  c.reindex();
  return c;
}

inline Catalog withoutLoanProducts() {
  Catalog c = catalog();
  c.loanProducts = IdMap<LoanProductDef>();
  c.reindex();
  return c;
}

// Player "p1" on the sandbox level, earning 5,000 with a score of 720, in an expansion at a
// policy rate of 6 %, with the fixture's securities and funds priced.
inline GameState pricedState(Money cash) {
  GameState s;
  s.levelId = "sandbox";
  s.world.regimeId = "expansion";
  s.world.policyRatePct = 6.0;
  s.world.stocks["arbor"].price = units(100);
  s.world.stocks["brightbank"].price = units(50);
  s.world.stocks["Cobalt"].price = units(20);
  s.world.stocks["goldtrack"].price = units(18);
  s.world.stocks["t50etf"].price = units(100);
  s.world.funds["parkcash"].nav = 10.0;
  s.world.funds["steadybond"].nav = 25.0;
  s.world.funds["balance"].nav = 20.0;
  s.world.funds["index50"].nav = 100.0;
  PlayerState p;
  p.id = "p1";
  p.cash = cash;
  p.salary = units(5000);
  p.creditScore = 720;
  s.players.push_back(p);
  return s;
}

// A lot bought at 10.00 a share in month 1.
inline void addShares(PlayerState& p, const std::string& stockId, std::int64_t shares) {
  p.stockLots.push_back(
      StockLot{static_cast<std::int64_t>(p.stockLots.size()) + 1, stockId, shares, units(10), 1});
}

// A 12-month deposit at 7 % opened in month 1, with nothing accrued yet.
inline FixedDeposit fdOf(std::int64_t id, Money principal) {
  FixedDeposit d;
  d.id = id;
  d.principal = principal;
  d.rate = Rate::percent(7);
  d.tenure = 12;
  d.startMonth = 1;
  return d;
}

// A 12-month RD at 6 % opened in month 1 with its first instalment paid.
inline RecurringDeposit rdOf(std::int64_t id, Money installment) {
  RecurringDeposit d;
  d.id = id;
  d.installment = installment;
  d.rate = Rate::percent(6);
  d.tenure = 12;
  d.startMonth = 1;
  d.deposited = installment;
  d.paid = 1;
  return d;
}

// What sets a held loan apart beyond its product and balance. The label defaults to
// "Loan <id>".
struct LoanTerms {
  Rate rate = Rate::percent(12);
  Money emi = Money();
  std::int64_t monthsLeft = 12;
  std::optional<std::string> label = std::nullopt;
};

// A loan with all of its principal still owed; one without a product is of the kind a level
// starts a player with.
inline Loan loanOf(std::int64_t id, std::optional<std::string> productId, Money outstanding,
                   LoanTerms terms = {}) {
  Loan l;
  l.id = id;
  l.kind = productId.value_or("consumer");
  l.label = LocalizedText(terms.label.value_or("Loan " + std::to_string(id)));
  l.productId = std::move(productId);
  l.principal = outstanding;
  l.outstanding = outstanding;
  l.rate = terms.rate;
  l.emi = terms.emi;
  l.monthsLeft = terms.monthsLeft;
  return l;
}

inline CreditCard cardOf(Money limit, Money balance, Money carried = Money(),
                         CardAutopay autopay = CardAutopay::full) {
  CreditCard c;
  c.limit = limit;
  c.rate = Rate::percent(42);
  c.balance = balance;
  c.carried = carried;
  c.autopay = autopay;
  return c;
}

// 1,000 of the fixture's five-year government bond at 7 %, bought in month 1.
inline BondHolding gov5Of(std::int64_t id) {
  return BondHolding{id, "gov5", units(1000), Rate::percent(7), 0.5, 0, 6, 1, 61};
}

// A studio bought in month 1 at its value, without a tenant.
inline Property studioOf(std::int64_t id, Money value,
                         std::optional<std::int64_t> loanId = std::nullopt) {
  return Property{id, "studio", value, value, Money(), 1, false, loanId};
}

}  // namespace morvane::fixtures
