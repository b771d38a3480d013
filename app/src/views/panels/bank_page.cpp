/*
 * Gives the bank's pages their common frame: a padded column that the derived page fills when a
 * game is running, and a way to send a command only after the player has confirmed it.
 */
#include "panels/bank_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "context/app_context.h"
#include "context/run_command.h"
#include "texts/engine_texts.h"
#include "widgets/dialogs.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"

namespace morvane {

// ---- BankPage ------------------------------------------------------------------------------

BankPage::BankPage(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {}

QWidget* BankPage::build(const GameState* state, const Theme& theme) {
  auto* content = new QWidget;
  auto* column = pageColumnOf(content, theme);
  if (state) fill(*column, theme, *state);
  // The stretch takes the spare height, so the cards stay together at the top.
  column->addStretch(1);
  return content;
}

void BankPage::confirmThenSend(const QString& message, Command command) {
  // The QPointer turns null when the page is destroyed, so a confirmation that arrives later does
  // nothing.
  QPointer<BankPage> self(this);
  showConfirm(context(), this, message, [self, command] {
    if (self) runCommand(self->context(), self, command);
  });
}

// ---- Shapes --------------------------------------------------------------------------------

QString percentText(double percent, int decimals) {
  return QString::fromStdString(fixedDecimals(percent, decimals)) + QLatin1Char('%');
}

}  // namespace morvane
