#pragma once

// Small holdings that engine tests put into hand-built states.

#include <cstdint>

#include "money.h"
#include "state/holdings.h"

namespace morvane::fixtures {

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

}  // namespace morvane::fixtures
