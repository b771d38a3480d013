#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "widgets/dialogs.h"
#include "widgets/game_view.h"

namespace morvane {

class AppContext;
class Catalog;

// The catalog's funds by risk, lowest first; funds of one risk in ascending id order.
std::vector<std::string> fundsByRisk(const Catalog& catalog);

// The units a redemption takes: the fraction of the holding rounded half away from zero,
// at least one ten-thousandth and at most the holding.
std::int64_t redeemUnits(std::int64_t held, double fraction);

// The mutual-funds tab: the fund glossary, then one card per fund with its facts, its NAV
// history, the player's holding and monthly plans, and the invest, plan and redeem buttons
// (keys "invest:", "sip:" and "redeem:" followed by the fund id; a plan's stop button
// "stopSip:" and the plan id). Locked until "funds" is.
class FundsTab : public GameView {
  Q_OBJECT

 public:
  explicit FundsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The form that buys units for a lump sum, or with `plan` starts a monthly plan (amount field
// "amount", quick amounts up to the cash, the units the amount buys); none for an unknown fund.
std::optional<FormSpec> investForm(AppContext& context, QWidget* origin, const std::string& fundId,
                                   bool plan);
void showInvestDialog(AppContext& context, QWidget* origin, const std::string& fundId, bool plan);
// The form that redeems a share of the holding (slider "redeemShare"), with the value, the exit
// fee and what the player receives; none without a game or for an unknown fund.
std::optional<FormSpec> redeemForm(AppContext& context, QWidget* origin, const std::string& fundId);
void showRedeemDialog(AppContext& context, QWidget* origin, const std::string& fundId);

}  // namespace morvane
