#pragma once

#include <optional>
#include "panels/bank_page.h"
#include "state/holdings.h"
#include "widgets/dialogs.h"

namespace morvane {

// How far a deposit is through its term, for its bar: held within 0 to 1, and 0 for a deposit
// without a term. A recurring deposit counts missed instalments as passed.
double depositProgress(const FixedDeposit& fd);
double depositProgress(const RecurringDeposit& rd);

// The fixed and recurring deposits with their progress, each breakable after a confirmation
// that names the engine's payout (keys "breakFd:" and "closeRd:" with the deposit's id), and
// the buttons that open a new one through a form with a live maturity preview ("openFd",
// "openRd"; the forms' amount field "amount" and term chips "tenure:" with the months).
class DepositsTab : public BankPage {
  Q_OBJECT

 public:
  explicit DepositsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;

 private:
  std::optional<FormSpec> depositForm(bool recurring);
};

}  // namespace morvane
