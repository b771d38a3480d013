#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/economy.h"
#include "json_util.h"
#include "money.h"
#include "screens/menu_screen.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace morvane {

class AppContext;
class AppLocalizations;
class StepSlider;

// The debt a custom life starts with, in the order the chips show them.
enum class StartingDebt { none, carLoan, heavy };

// What the player chose for a custom life. Amounts are whole currency units.
struct CustomSetup {
  std::string job;  // as typed
  double salary = 3500;
  double savings = 2000;
  double rent = 1100;
  double groceries = 450;
  double transport = 150;
  double goingOut = 250;
  StartingDebt debt = StartingDebt::none;
  std::string difficulty = "normal";
  std::optional<std::string> regime;  // none: the economy as usual
};

// One of the setup's money sliders: its range, its step and the value it moves.
struct CustomSlider {
  const char* key;
  std::string (AppLocalizations::*label)() const;
  double min;
  double max;
  double step;
  double CustomSetup::*value;

  int divisions() const;
};
// Salary and savings, then the four bills, in the order the page shows them.
const std::array<CustomSlider, 6>& customSliders();

// What is left of the salary each month after income tax and the bills; negative when the
// bills cost more.
Money monthlyLeftover(const CustomSetup& setup, const std::vector<TaxSlab>& slabs);

// The custom life as a level the engine reads: texts the player did not type in every
// language (the job's stand-in too, when none was typed), amounts in whole units, and only the
// keys the choices call for.
Json customLevel(const CustomSetup& setup);

// Setting up a life of one's own: a job, a salary and savings, four monthly bills, a starting
// debt, how often life surprises and the state of the economy; Start plays it, once the
// player agrees to replace the custom life saved before it.
class CustomGameScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit CustomGameScreen(AppContext& context, QWidget* parent = nullptr);

  const CustomSetup& setup() const { return setup_; }
  // Builds the level from the choices of this moment and starts it, asking first when a
  // custom life in play or one that does not read would be replaced; the game screen follows
  // once its first save is written.
  void start();
  void leave() override;

 protected:
  void rebuild() override;

 private:
  void refresh();
  QWidget* incomeCard();
  QWidget* billsCard();
  QWidget* sliderRow(const CustomSlider& slider);
  QWidget* chipCard(const QString& title, const QString& key,
                    const std::vector<std::pair<QString, QString>>& chips, const QString& chosen,
                    std::function<void(const QString&)> choose);

  CustomSetup setup_;
  QPointer<QLineEdit> job_;
  struct SliderParts {
    const CustomSlider* spec;
    QPointer<QLabel> value;
    QPointer<StepSlider> control;
  };
  std::vector<SliderParts> sliders_;
  QPointer<QVBoxLayout> leftoverBox_;
  QPointer<QLabel> overspending_;
};

}  // namespace morvane
