#pragma once

#include <QFuture>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "format/money_format.h"
#include "money.h"
#include "widgets/wrapped_label.h"

class QAbstractButton;
class QVBoxLayout;

namespace morvane {

class AppContext;
class AppLocalizations;
struct GameState;
class MoneyField;
class OverlayHost;
struct Theme;

// The body of a form dialog. Its builder places the pieces from top to bottom with add() when
// the dialog opens and again on every rebuild(), so previews, warnings and rows that come and
// go follow the input. A piece made in a build lasts until the next build. Controls that hold
// what the player typed or chose (amount fields, sliders) are made once with keep() and placed
// by every build, so they keep their text, cursor and focus; one that a build does not place
// is hidden until a later build places it again.
//
//   showFormDialog(context, this, title,
//       [&context](FormBody& body) {
//         auto* amount = keptAmountField(body, u"amount"_s, label);
//         body.add(amount);
//         body.add(new PreviewLine(body.theme(), previewOf(amount->amountText())));
//       },
//       [&context, this](FormBody& body) {
//         return runCommand(context, this, commandOf(body.kept<MoneyField>(u"amount"_s)));
//       });
class FormBody : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<void(FormBody& body)>;

  // Builds nothing yet: the dialog runs the first build once the body lies where it shows.
  FormBody(AppContext& context, Builder builder, QWidget* parent = nullptr);

  AppContext& context() const { return context_; }
  // The theme of the moment the dialog opened.
  const Theme& theme() const { return *theme_; }

  // Places a piece below the ones placed before it in this build.
  void add(QWidget* piece);
  // Empty space of a logical height below the last piece.
  void addSpacing(double logical);

  // The control kept under id for as long as the dialog is open; make() builds it the first
  // time a build asks for it.
  template <typename Make>
  auto keep(const QString& id, Make make) -> decltype(make()) {
    if (QWidget* existing = keptWidget(id)) return static_cast<decltype(make())>(existing);
    auto* made = make();
    adopt(id, made);
    return made;
  }
  // The control kept under id, or null before a build made it.
  template <typename W>
  W* kept(const QString& id) const {
    return dynamic_cast<W*>(keptWidget(id));
  }

  // Runs the builder again. Safe from a piece's own signal: the pieces of the previous build
  // are hidden at once and deleted later.
  void rebuild();

 Q_SIGNALS:
  void rebuilt();
  // Its size changed after a build, as a piece grew or shrank.
  void reshaped();

 private:
  QWidget* keptWidget(const QString& id) const;
  void adopt(const QString& id, QWidget* control);
  bool isKept(const QWidget* widget) const;
  bool event(QEvent* event) override;

  AppContext& context_;
  std::shared_ptr<const Theme> theme_;
  Builder builder_;
  QVBoxLayout* column_ = nullptr;
  std::map<QString, QPointer<QWidget>> kept_;
  std::vector<QWidget*> placed_;
  bool building_ = false;
  bool again_ = false;
  QSize shape_;
};

// The form's amount field under `key`, made the first time with the text `start` and kept while
// the dialog is open. Every edit builds the form again, so what it previews follows the input.
MoneyField* keptAmountField(FormBody& body, const QString& key, const QString& label,
                            const QString& start = {}, bool autofocus = true);

// A form as a press shows it: the widget it opens from, its title, the builder of its body, and
// what Confirm runs (see showForm).
struct FormSpec {
  QWidget* origin = nullptr;
  QString title;
  FormBody::Builder builder;
  std::function<bool(FormBody& body)> onConfirm;
};

// A form dialog: the title, the body in a scrolling area 320 to 440 wide, and the actions
// Cancel and Confirm (key "confirm"). Confirm calls onConfirm, and the dialog closes only
// when it returns true; false (a refused command) leaves it open with its input. A tap
// outside, Escape or Cancel closes it without calling onConfirm. The future finishes when
// the dialog has closed. Opens nothing (and finishes at once) when the origin is in no window
// with an overlay layer.
QFuture<void> showForm(AppContext& context, FormSpec form);
QFuture<void> showFormDialog(AppContext& context, QWidget* origin, const QString& title,
                             FormBody::Builder builder,
                             std::function<bool(FormBody& body)> onConfirm);

// What a control that opens a form says of it: the form its press would show now, for the game
// as it is, or none (the press then opens nothing). It describes and never shows: the window's
// idle queue asks it whenever it makes the form ahead or brings it up to the game.
using FormOf = std::function<std::optional<FormSpec>()>;

// Makes the button open the form `formOf` describes. While the button is in sight and the player
// rests, the window's idle queue makes that form ahead, hidden, for this button alone, and
// brings it up to the game as the game moves on, so that a press shows it in the next frame. A
// form made for another look (theme, language, scale) is dropped and made again.
void opensForm(AppContext& context, QAbstractButton* button, FormOf formOf);
// Set to true on a button that opensForm was given, so that tools can find every form's button.
inline constexpr const char* kOpensFormProperty = "opensForm";

// A note with a title and one button, Close (key "close"); a tap outside closes it too.
void showAlert(AppContext& context, QWidget* origin, const QString& title, const QString& text);

// A confirmation: the message alone, with Cancel (key "cancel") and Confirm (key "confirm").
// onConfirm runs after the dialog has closed, and only when Confirm closed it. The future
// finishes after that.
QFuture<void> showConfirm(AppContext& context, QWidget* origin, const QString& message,
                          std::function<void()> onConfirm);

// The amounts the quick chips pick for a maximum, in chip order (10 %, 25 %, 50 %, Max):
// each percentage of max rounded half to even to the hundredth, then cut down to whole
// currency units; Max is max itself. Empty when max is below one hundredth.
std::vector<Money> quickAmountPicks(Money max);

// Four chips (10%, 25%, 50%, Max; keys "quick:10", "quick:25", "quick:50", "quick:max") that
// hand their amount to onPick. Shows nothing when max is below one hundredth.
class QuickAmounts : public QWidget {
  Q_OBJECT

 public:
  QuickAmounts(const Theme& theme, const AppLocalizations& texts, Money max,
               std::function<void(Money)> onPick, QWidget* parent = nullptr);
};

// A preview or warning under a form's inputs: bold, in the colour given or the theme's
// primary colour, 6 logical pixels below what is above it.
class PreviewLine : public WrappedLabel {
  Q_OBJECT

 public:
  PreviewLine(const Theme& theme, const QString& text, std::optional<QColor> colour = std::nullopt,
              QWidget* parent = nullptr);

  QColor colour() const { return colour_; }

 private:
  QColor colour_;
};

// What a dialog reads once, when it opens: the running game's state (null without one), the
// money format in use, and the first player's cash (zero without a game).
std::shared_ptr<const GameState> currentState(AppContext& context);
MoneyFormat fmtOf(AppContext& context);
Money cashOf(AppContext& context);

}  // namespace morvane
