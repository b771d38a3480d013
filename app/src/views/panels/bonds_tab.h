#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/catalog.h"
#include "panels/bank_page.h"
#include "state/game_state.h"
#include "widgets/dialogs.h"

namespace morvane {

// ---- Figures of the bonds tab ----

// The issues of the desk: the least likely to default first, the shorter first among equals.
std::vector<const BondIssueDef*> bondDeskOrder(const Catalog& catalog);
// An issue's term in whole years, halves upward: 18 months is 2.
std::int64_t bondTermYears(std::int64_t months);
// The colour of a corporate issue's risk tag: negative above a 1 % chance a year, else caution.
QColor bondRiskColour(double defaultChanceAnnual, const StatusColors& status);
// The amount less what it holds beyond a multiple of the step (a remainder that is never
// negative, so a negative amount goes further down); the amount itself for a step below one
// hundredth.
Money roundDownToStep(Money amount, Money step);

// The bonds of the market: the rate of the day, the bonds held with their value and a sell
// button ("sellBond:" and the holding's id, confirmed with the engine's net), and the desk of
// issues, each with its buy button ("buyBond:" and the issue's id) opening the purchase form
// (its amount field "amount"). Only the locked notice until bonds are unlocked.
class BondsTab : public BankPage {
  Q_OBJECT

 public:
  explicit BondsTab(AppContext& context, QWidget* parent = nullptr);

  std::optional<FormSpec> buyForm(const std::string& issueId);

 protected:
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

}  // namespace morvane
