#pragma once

#include <string>

#include "format/money_format.h"
#include "money.h"
#include "panels/realty_list.h"

namespace morvane {

class AppLocalizations;
struct Loan;
struct OwnedBusiness;
struct Property;

// The home loan taken for the property, while the player still owes on it.
const Loan* linkedLoan(const PlayerState& player, const Property& property);

// The question a sale asks first, naming what the engine would pay out: for a home worth
// less than its loan, what the player has to pay in; otherwise the selling costs and the
// proceeds. For a business, its value, the broker's fee and what is left.
std::string sellPropertyQuestion(const AppLocalizations& texts, const Catalog& catalog,
                                 const PlayerState& player, const Property& property,
                                 const std::string& name, const MoneyFormat& format);
std::string sellBusinessQuestion(const AppLocalizations& texts, const OwnedBusiness& business,
                                 const std::string& name, const MoneyFormat& format);

// The homes the player owns, each with its figures and a sale after a confirmation.
class MyPropertyTab : public GameView {
  Q_OBJECT

 public:
  explicit MyPropertyTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  QWidget* build(const GameState* state, const Theme& theme) override;
};

// The player's businesses (sold after a confirmation) and every business on offer (bought at
// once).
class BusinessTab : public GameView {
  Q_OBJECT

 public:
  explicit BusinessTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  QWidget* build(const GameState* state, const Theme& theme) override;
};

}  // namespace morvane
