#pragma once

#include <QChar>
#include <QString>
#include <QWidget>
#include <vector>

#include "commands/commands.h"
#include "format/money_format.h"
#include "money.h"

class QLabel;
class QLineEdit;

namespace morvane {

class AppContext;
class AppLocalizations;
class FieldBox;

// The one way a control changes the game. Sends the command (built by the caller for kPlayerId)
// to the running session; true when the engine accepted it. A refusal changes nothing and
// shows the violations in one transient message on the overlay layer of `origin`'s window;
// the caller keeps its dialog open so the player can correct the input.
bool runCommand(AppContext& context, QWidget* origin, const Command& command);

// Shows the violations' texts in one transient message, replacing at once any message that
// is showing; nothing for an empty list.
void showViolations(AppContext& context, QWidget* origin, const std::vector<Violation>& violations);

// The texts of the violations in order, each only once, joined by a blank.
QString violationsMessage(const AppLocalizations& texts, const MoneyFormat& format,
                          const std::vector<Violation>& violations);

// The amount a field's text stands for, in the format's display units ("." as the decimal
// point, no grouping, no symbol); 0 for anything that is not a positive, usable amount,
// including amounts above the engine's largest (Validation::kMaxAmount hundredths).
Money parseDisplayAmount(const QString& text, const MoneyFormat& format);

// An amount as editable text in display units: no decimals when it is whole, else exactly
// two; "." as the decimal point, no grouping, no symbol, "-" for a negative amount.
QString displayAmountText(Money amount, const MoneyFormat& format);

// The field in which the player types an amount: a caption above, the currency symbol in
// front of the digits. It admits only digits and decimal points: ".", and also the decimal
// separator of the language in use ("12,50" in German or French is 12.50), and the
// language's own digits; everything else typed or pasted is dropped (grouping commas, signs,
// symbols). Its key is the control's objectName ("amount" in amount dialogs).
class MoneyField : public QWidget {
  Q_OBJECT

 public:
  // Reads the money format, theme and language of the moment. With autofocus the field takes
  // the keyboard focus when it is first shown.
  MoneyField(AppContext& context, const QString& key, const QString& label, bool autofocus = true,
             QWidget* parent = nullptr);

  // What the player typed, written for parseDisplayAmount: "." as the decimal point and
  // Western digits, whatever the language.
  QString amountText() const;
  Money amount(const MoneyFormat& format) const { return parseDisplayAmount(amountText(), format); }
  // Replaces the text, as a quick amount or a prefilled minimum does (displayAmountText).
  void setAmountText(const QString& text);

  QLineEdit* editor() const { return editor_; }
  QString prefix() const;
  QChar decimalSeparator() const { return separator_; }

 Q_SIGNALS:
  // After every edit, with amountText().
  void changed(const QString& amountText);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle(bool focused);
  void alignDigits();

  QLabel* caption_ = nullptr;
  QLabel* prefix_ = nullptr;
  FieldBox* box_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QChar separator_;
  bool autofocus_;
  bool focusedOnce_ = false;
};

// The typed text with the language's separator read as "." and any decimal digit as 0 to 9.
QString normalizedAmountText(const QString& typed, QChar decimalSeparator);

}  // namespace morvane
