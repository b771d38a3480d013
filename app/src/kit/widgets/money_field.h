#pragma once

#include <QChar>
#include <QString>
#include <QWidget>

#include "base/observable.h"
#include "engine/validation.h"
#include "format/money_format.h"
#include "money.h"

class QLabel;
class QLineEdit;

namespace morvane {

class AppContext;
class FieldBox;

// What a typed amount beyond the engine's largest (Validation::kMaxAmount hundredths) reads
// as: one hundredth more, so that a command made from it is refused as too large.
inline constexpr Money kBeyondLargestAmount = Money(Validation::kMaxAmount + 1);

// The amount a field's text stands for, in the format's display units ("." as the decimal
// point, no grouping, no symbol); 0 for anything that is not a positive, usable amount, and
// kBeyondLargestAmount for any amount above the engine's largest.
Money parseDisplayAmount(const QString& text, const MoneyFormat& format);

// An amount as editable text in display units: no decimals when it is whole, else exactly
// two; "." as the decimal point, no grouping, no symbol, "-" for a negative amount.
QString displayAmountText(Money amount, const MoneyFormat& format);

// The next amount, in whole display units, when a pad steps x up (direction +1) or down (-1):
// each step is one unit of the amount's leading digit (1, 2, … 9, 10, 20, … 90, 100, …), so a
// held D-pad climbs from nothing to tens of thousands in seconds and any round amount lies on
// the way. An amount between two steps goes to the nearer one in that direction; down from 1 or
// less is 0, and up never passes `largest`.
double steppedDisplayAmount(double x, int direction, double largest);

// The field in which the player types an amount: a caption above, the currency symbol in
// front of the digits. It admits digits (the language's own too) and "." as the decimal
// point, as the game writes amounts, and also the language's decimal separator. In a
// language that writes its decimals after a comma, commas stay: one that cannot group the
// digits as the game does is the decimal point ("12,50" in German is 12.50, "1,157" is
// 1157); elsewhere, or once a point shows that they group ("1,234.56"), commas are dropped.
// A text that mixes the two otherwise ("1.234,56") is not read at all: the field says how
// to write it, and a form will not confirm it. Everything else typed or pasted is dropped
// (signs, symbols, blanks), so "$1,250.50" pasted leaves 1250.50. Its key is the control's
// objectName ("amount" in amount dialogs); the line under it that explains a text it cannot
// read has the key followed by ".error".
//
// A pad enters amounts too: left and right step the amount (steppedDisplayAmount), and A opens
// a number pad under the field (key followed by ".pad"; its keys ".pad:0" to ".pad:9",
// ".pad:point", ".pad:erase" and ".pad:done") whose keys type at the end of the amount; Done or
// B closes it and gives the focus back to the digits. While the digits have the focus in pad
// play, hints under the field (".hints") say so.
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
  // Whether the text mixes "." and "," in a way that is no amount the game writes; it then
  // reads as 0, and unreadableMessage() says how to write it.
  bool unreadable() const;
  QString unreadableMessage() const { return unreadableMessage_; }

  // One pad step of the amount (steppedDisplayAmount): +1 up, -1 down.
  void stepAmount(int direction);
  // Shows the number pad and focuses its middle key.
  void openNumberPad();
  // The number pad, once opened; null before.
  QWidget* numberPad() const { return pad_; }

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
  void buildNumberPad();
  void closeNumberPad();
  void typeAtEnd(const QString& text);
  void showHints();
  void alignDigits();
  void showReading();

  QLabel* caption_ = nullptr;
  QLabel* prefix_ = nullptr;
  FieldBox* box_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* hints_ = nullptr;
  QWidget* padHints_ = nullptr;
  QWidget* pad_ = nullptr;
  AppContext& context_;
  QString unreadableMessage_;
  QChar separator_;
  bool autofocus_;
  Subscription modeWatch_;
  bool focusedOnce_ = false;
};

// The typed text with any decimal digit as 0 to 9, the language's separator read as "." and
// commas read as the field reads them (see MoneyField). Commas that cannot be read stay.
QString normalizedAmountText(const QString& typed, QChar decimalSeparator);

// Whether a normalized text holds both a point and a comma it could not read.
bool mixesSeparators(const QString& amountText);

}  // namespace morvane
