#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/catalog.h"
#include "panels/bank_page.h"
#include "state/holdings.h"
#include "state/player_state.h"
#include "widgets/dialogs.h"

namespace morvane {

// ---- Figures of the loans tab ----

// A term held within the product's range of months.
double clampTerm(double months, const LoanProductDef& product);
// A term in whole months, halves upward.
std::int64_t wholeMonths(double months);
// The term slider's steps over the product's range: one every 3 months, whole ones only, so a
// range narrower than 3 months has none and its slider is fixed at its one value.
int termDivisions(const LoanProductDef& product);
// The share of the loan already repaid, held within 0 to 1 (the principal taken as at least
// one hundredth).
double repaidShare(const Loan& loan);

// The player's loans with what is left to pay, each with its prepay button ("prepay:" and the
// loan's id), and the personal-loan card whose Borrow button ("borrow") opens the form quoted
// live by the engine (its amount field "amount", term slider "term", product chips "product:"
// with the product's id). The prepay form has the amount field and the mode choices
// "mode:reduceTenure" and "mode:reduceEmi".
class LoansTab : public BankPage {
  Q_OBJECT

 public:
  explicit LoansTab(AppContext& context, QWidget* parent = nullptr);

  std::optional<FormSpec> borrowForm();
  std::optional<FormSpec> prepayForm(std::int64_t loanId);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;
};

}  // namespace morvane
