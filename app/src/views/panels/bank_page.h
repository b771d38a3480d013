#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "commands/commands.h"
#include "ui/theme.h"
#include "widgets/fill_bar.h"
#include "widgets/game_view.h"
#include "widgets/icons.h"

class QVBoxLayout;

namespace morvane {

class AppContext;
struct GameState;

// What the bank's tabs, the bonds tab and the news share beyond the kit's shapes.

// A page of the bank, the bonds or the news: a scrolling column inset 16 filled from the running
// game (and left empty without one), rebuilt or updated in place as any GameView is.
class BankPage : public GameView {
  Q_OBJECT

 public:
  explicit BankPage(AppContext& context, QWidget* parent = nullptr);

 protected:
  // Asks with the message and, once confirmed, sends the command, unless the page has gone
  // meanwhile.
  void confirmThenSend(const QString& message, Command command);
  // Fills the column of a fresh content widget from the state of the moment; the values that
  // change without changing the shape are written by the updates it registers (keepUpdated).
  virtual void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) = 0;

 private:
  QWidget* build(const GameState* state, const Theme& theme) final;
};

// Text of a real percentage with a fixed count of decimals and "%": (5.4, 1) is "5.4%".
QString percentText(double percent, int decimals);

}  // namespace morvane
