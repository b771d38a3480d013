#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/observable.h"
#include "content/levels.h"
#include "screens/menu_screen.h"
#include "widgets/switch_button.h"

class QComboBox;
class QLabel;

namespace morvane {

class StepSlider;
struct Settings;

// The language menu: the empty code (follow the system) first, then every language by its own
// name, the same in every interface language. The first entry's name is left empty.
const std::vector<std::pair<std::string, QString>>& settingsLanguages();

// The interface sizes offered; 0 is automatic.
inline constexpr std::array<double, 6> kUiScales{0, 0.85, 1.0, 1.15, 1.3, 1.5};

// A scale as a percentage in the language's digits: "85%", "١٠٠٪".
QString scalePercentText(double scale, const std::string& language);
// A volume of 0..1 as the slider's value: "80%".
QString volumeText(double volume);
// A currency in the currency menu: its name, then its code in brackets, or its symbol when it
// has no code.
QString currencyItemText(const Currency& currency, const std::string& name);

// A row with a title, an optional subtitle below it, and a switch at the end side keyed `key`.
// Pressing anywhere on the row flips the switch.
class SwitchRow : public QWidget {
  Q_OBJECT

 public:
  SwitchRow(const Theme& theme, const QString& key, const QString& title, const QString& subtitle,
            bool on, QWidget* parent = nullptr);

  SwitchButton* button() const { return button_; }
  // Shows a value set elsewhere without telling anyone.
  void setOn(bool on);

 Q_SIGNALS:
  void toggled(bool on);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SwitchButton* button_;
};

// Every preference, changed at once: language, currency and its display, region, theme,
// interface size, motion, the monthly report, sound and vibration; then the licences, the
// tutorial's replay and the reset of all progress.
class SettingsScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit SettingsScreen(AppContext& context, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // Asks first; on yes ends the running game, deletes every save and empties the progress,
  // then goes to the title.
  void confirmReset();
  // Deletes without asking; what confirmReset runs on yes.
  void resetAll();

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* languageCard();
  QWidget* currencyCard();
  QWidget* regionCard();
  QWidget* displayCard();
  QWidget* soundCard();
  QWidget* aboutCard();
  QWidget* volumeRow(bool music);
  void showLicenses();
  void replayTutorial();
  void sync(const Settings& settings);

  struct Volume {
    QPointer<SwitchRow> toggle;
    QPointer<StepSlider> slider;
    QPointer<QLabel> value;
  };
  Volume effects_;
  Volume music_;
  QPointer<SwitchRow> reduceMotion_;
  QPointer<SwitchRow> autoReport_;
  QPointer<SwitchRow> haptics_;
  bool resetting_ = false;
  std::vector<Subscription> links_;
};

}  // namespace morvane
