#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"

namespace morvane::testing_support {

// A window with its overlay layer and a game of a level, whose state a test may rewrite to
// set up holdings the level would take months to reach.
class MarketFixture : public GameWindowTest {
 protected:
  explicit MarketFixture(std::string level = "name_your_price") : level_(std::move(level)) {}

  void SetUp() override {
    column_ = new QVBoxLayout(&root_);
    column_->setContentsMargins(0, 0, 0, 0);
    GameWindowTest::SetUp();
    startLevel(level_);
  }
  void TearDown() override {
    delete shown_;
    GameWindowTest::TearDown();
  }

  const GameState& state() { return *context().session().get()->state; }
  const PlayerState& player() { return state().player(); }
  std::size_t commandsSent() { return context().session().get()->commands.size(); }

  // Replaces the running game's state with an edited copy, as if months had passed.
  void edit(const std::function<void(GameState&)>& change) {
    GameSession session = *context().session().get();
    GameState next = session.state->clone();
    change(next);
    session.state = std::make_shared<const GameState>(std::move(next));
    context().session().state().set(std::move(session));
  }

  // Answers whatever holds the month up (each decision by its first option, a shortfall by
  // the first way the engine accepts), so a month can end whatever the game's seed brought.
  void clearBlockers() {
    for (int guard = 0; guard < 20; ++guard) {
      const GameState& now = state();
      if (!now.decisions.empty()) {
        const PendingDecision& decision = now.decisions.front();
        ASSERT_TRUE(context()
                        .session()
                        .dispatch(Command(
                            kPlayerId, ResolveDecision{decision.id, decision.options.front().id}))
                        .empty());
      } else if (now.player().cash < Money(0)) {
        bool covered = false;
        for (const ShortfallMethod method :
             {ShortfallMethod::liquidate, ShortfallMethod::loan, ShortfallMethod::card,
              ShortfallMethod::defaultPayment}) {
          if (context().session().dispatch(Command(kPlayerId, CoverShortfall{method})).empty()) {
            covered = true;
            break;
          }
        }
        ASSERT_TRUE(covered);
      } else {
        return;
      }
    }
  }
  // Ends months one after another, clearing what holds each up first.
  void endMonths(int months) {
    for (int month = 0; month < months; ++month) {
      clearBlockers();
      ASSERT_TRUE(context().session().dispatch(Command(kPlayerId, EndTurn{})).empty());
    }
    clearBlockers();
  }

  // Puts the widget in the window (replacing the one shown before) and lets it lay out.
  template <typename W>
  W* show(W* widget) {
    delete shown_;
    shown_ = widget;
    column_->addWidget(widget);
    widget->show();
    settle();
    return widget;
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The visible control with that key anywhere in the window, dialogs and sheets included.
  template <typename W = QWidget>
  W* find(const QString& key) {
    for (W* candidate : root_.findChildren<W*>(key))
      if (candidate->isVisible()) return candidate;
    return nullptr;
  }
  template <typename W = QWidget>
  W* find(const char* key) {
    return find<W>(QString::fromUtf8(key));
  }
  // Presses the visible button with that key; fails the test when there is none.
  void press(const char* key) {
    auto* button = find<QAbstractButton>(key);
    ASSERT_TRUE(button) << key;
    ASSERT_TRUE(button->isEnabled()) << key;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Types into the visible amount field with that key, replacing its text.
  void type(const char* key, const QString& text) {
    auto* editor = find<QLineEdit>(QString::fromUtf8(key) + QStringLiteral(".input"));
    ASSERT_TRUE(editor) << key;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    settle();
  }
  QString textOf(const char* key) {
    auto* label = find<QLabel>(key);
    return label ? label->text() : QString();
  }

  QVBoxLayout* column_ = nullptr;
  QWidget* shown_ = nullptr;
  std::string level_;
};

}  // namespace morvane::testing_support
