#pragma once

#include <QColor>
#include <optional>

#include "panels/bank_page.h"
#include "state/holdings.h"
#include "widgets/dialogs.h"

namespace morvane {

// ---- Figures of the card tab ----

// The balance over the limit; 0 for a limit below one hundredth. May pass 1.
double cardUsedShare(const CreditCard& card);
// The use bar's colour: positive up to 0.3, caution up to 0.5, negative above.
QColor cardUseColour(double usedShare, const StatusColors& status);

// The card: without one, the offer and "applyCard"; with one, the balance and its use of the
// limit, the autopay choice ("autopay:full", "autopay:minimum") with the cost of paying only
// the minimum, and the buttons "payCard", "cashAdvance" and, with nothing owed, "closeCard".
// The amount form has the field "amount".
class CardTab : public BankPage {
  Q_OBJECT

 public:
  explicit CardTab(AppContext& context, QWidget* parent = nullptr);

  std::optional<FormSpec> amountForm(bool cashAdvance);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;
};

}  // namespace morvane
