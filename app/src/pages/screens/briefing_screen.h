#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "content/levels.h"
#include "format/money_format.h"
#include "money.h"
#include "screens/menu_screen.h"
#include "widgets/icons.h"

class QLabel;

namespace morvane {

class AppContext;
class AppLocalizations;
class Terms;
struct Theme;

// A goal's target as the player reads it: "≥ 3.0", "≤ 0", "≥ 50%", "≥ 5,000". A metric the
// engine does not know counts as a plain count.
std::string goalTargetText(const GoalDef& goal, const MoneyFormat& money);

// Every start expense counts, also one that runs out after some months.
Money monthlyBills(const StartProfile& start);
Money startingDebt(const StartProfile& start);

// The names of the financial tools the level opens, in a fixed order.
std::vector<std::string> briefingTools(const LevelDef& level, const Terms& terms,
                                       const AppLocalizations& texts);

// What a level asks and offers before it is played: who the player is, what they start with,
// the goals and deadlines, the lesson and the tools; at its foot Start, or Resume and Start
// over for a game of the level still being played. An id the catalog lacks gives an empty page.
class BriefingScreen : public MenuScreen {
  Q_OBJECT

 public:
  BriefingScreen(AppContext& context, std::string levelId, QWidget* parent = nullptr);

  const std::string& levelId() const { return id_; }

  // Starts the level afresh, asking first when that would replace a game of it, and goes to
  // the game once its first save is written.
  void startNew();
  void leave() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void rebuild() override;

 private:
  void focusPrimary();
  QWidget* characterCard(const LevelDef& level);
  QWidget* positionCard(const LevelDef& level);
  QWidget* goalsCard(const LevelDef& level);
  QWidget* goalLine(const GoalDef& goal, bool bonus);

  std::string id_;
  QPointer<QWidget> primary_;
};

}  // namespace morvane
