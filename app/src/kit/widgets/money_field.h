#pragma once

#include <QChar>
#include <QString>
#include <QWidget>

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
  void showReading();

  QLabel* caption_ = nullptr;
  QLabel* prefix_ = nullptr;
  FieldBox* box_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QLabel* error_ = nullptr;
  QString unreadableMessage_;
  QChar separator_;
  bool autofocus_;
  bool focusedOnce_ = false;
};

// The typed text with any decimal digit as 0 to 9, the language's separator read as "." and
// commas read as the field reads them (see MoneyField). Commas that cannot be read stay.
QString normalizedAmountText(const QString& typed, QChar decimalSeparator);

// Whether a normalized text holds both a point and a comma it could not read.
bool mixesSeparators(const QString& amountText);

}  // namespace morvane
