#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/qt_printing.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "widgets/cards.h"

namespace morvane::testing_support {

// A personal loan a quarter left to repay, over a year.
inline Loan personalLoan() {
  Loan loan;
  loan.id = 41;
  loan.kind = "personal";
  loan.label = LocalizedText("Personal loan");
  loan.productId = "personal";
  loan.principal = Money(1000000);
  loan.outstanding = Money(250000);
  loan.rate = Rate::percent(12);
  loan.emi = Money(22000);
  loan.monthsLeft = 12;
  return loan;
}

// A window with its overlay layer and a running game, for the bank's, the bonds' and the news'
// pages: the game's state can be shaped by hand, controls are found by key, and the command
// list tells what was sent.
class BankPanelTest : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    startLevel("sandbox");
  }
  void TearDown() override {
    delete page_;
    GameWindowTest::TearDown();
  }

  const GameState& state() { return *context().session().get()->state; }
  const PlayerState& player() { return state().player(); }
  std::size_t commandsSent() { return context().session().get()->commands.size(); }
  const Command& lastCommand() { return context().session().get()->commands.back(); }

  // Replaces the game's state with a changed copy, as an accepted command would.
  void shape(const std::function<void(GameState&)>& change) {
    const auto& session = *context().session().get();
    auto next = std::make_shared<GameState>(*session.state);
    change(*next);
    context().session().state().set(GameSession{session.slotId, next, session.commands});
  }

  // Shows a page in the window, full width, and lets it build.
  template <typename Page>
  Page* show(Page* page, int width = 560) {
    page_ = page;
    page->setParent(&root_);
    page->setGeometry(0, 0, width, 900);
    page->show();
    QCoreApplication::processEvents();
    return page;
  }

  // The control with the key that is on screen, in the dialog on top or else in the page.
  // What a rebuild replaced is hidden at once but deleted only later, so it is passed over.
  template <typename W = QWidget>
  W* find(const QString& key) {
    const auto shown = [&key](QWidget* parent) -> W* {
      if (!parent) return nullptr;
      for (W* w : parent->findChildren<W*>(key))
        if (w->isVisible()) return w;
      return nullptr;
    };
    if (W* w = shown(host().top())) return w;
    return shown(page_);
  }
  template <typename W = QWidget>
  W* find(const char* key) {
    return find<W>(QString::fromUtf8(key));
  }

  void click(const QString& key) {
    auto* button = find<QAbstractButton>(key);
    ASSERT_TRUE(button) << key.toStdString();
    ASSERT_TRUE(button->isEnabled()) << key.toStdString();
    button->click();
    QCoreApplication::processEvents();
  }
  void click(const char* key) { click(QString::fromUtf8(key)); }

  // Types into the open dialog's amount field, replacing what was there.
  void typeAmount(const QString& text) {
    Overlay* top = host().top();
    ASSERT_TRUE(top);
    auto* editor = top->findChild<QLineEdit*>(QStringLiteral("amount.input"));
    ASSERT_TRUE(editor);
    editor->selectAll();
    if (text.isEmpty())
      QTest::keyClick(editor, Qt::Key_Backspace);
    else
      QTest::keyClicks(editor, text);
    QCoreApplication::processEvents();
  }

  // The text of a label, or of a key-value row's value, found by key in the dialog or page.
  QString textOf(const char* key) {
    if (auto* row = find<KeyValueRow>(key)) return row->valueWidget()->text();
    if (auto* label = find<QLabel>(key)) return label->text();
    return QStringLiteral("<no %1>").arg(QString::fromUtf8(key));
  }

  // The confirmation's message, when a confirmation is on top.
  QString confirmMessage() {
    Overlay* top = host().top();
    auto* message = top ? top->findChild<QLabel*>(QStringLiteral("dialog.message")) : nullptr;
    return message ? message->text() : QString();
  }

  std::string money(Money amount, bool decimals = true) {
    return context().moneyFormat().get().format(amount, decimals);
  }

  QWidget* page_ = nullptr;
};

}  // namespace morvane::testing_support
