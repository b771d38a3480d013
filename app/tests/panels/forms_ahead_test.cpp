#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "finance/valuation.h"
#include "input/game_action.h"
#include "market_test_support.h"
#include "panels/bank_deposits.h"
#include "panels/bank_panel.h"
#include "panels/funds_tab.h"
#include "panels/market_panel.h"
#include "state/progress_notifier.h"
#include "support/fake_clock.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "texts/terms.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/money_field.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// The market's forms are made ahead while the player rests, and a press shows the one made.
class FormsAheadTest : public MarketFixture {
 protected:
  // The form with that title made ahead and waiting hidden in the window, once made.
  Overlay* madeAhead(const QString& title, int waitMs = 3000) {
    Overlay* found = nullptr;
    testing_support::waitUntil(
        [&] {
          found = nullptr;
          for (auto* overlay : root_.findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
            auto* heading = overlay->findChild<QLabel*>(QStringLiteral("dialog.title"));
            if (!overlay->isVisible() && heading && heading->text() == title) found = overlay;
          }
          return found != nullptr;
        },
        waitMs);
    return found;
  }

  QString investTitle(const std::string& fundId) {
    return qs(context().texts().invest()) + QStringLiteral(" · ") +
           qs(context().resolve(context().catalog().funds.at(fundId).name));
  }

  // The amount the form's Max chip puts in its field: the cash the form was made with.
  QString maxOfOpenForm() {
    press("quick:max");
    auto* editor = find<QLineEdit>("amount.input");
    return editor ? editor->text() : QString();
  }
};

TEST_F(FormsAheadTest, APressShowsTheFormMadeAheadAndItWorksAsAnyOther) {
  show(new MarketPanel(context()));
  QPointer<Overlay> made = madeAhead(investTitle("tarnel_index"));
  ASSERT_TRUE(made) << "nothing made while the player rested";
  const std::size_t start = commandsSent();

  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_EQ(host().top(), made.data()) << "a new form was built on the press";
  EXPECT_TRUE(made->isVisible());
  EXPECT_TRUE(made->isAncestorOf(QApplication::focusWidget())) << "the focus stayed beneath";
  type("amount", QStringLiteral("1000"));
  press("confirm");
  ASSERT_EQ(host().depth(), 0) << host().message().toStdString();
  EXPECT_EQ(commandsSent(), start + 1);
  EXPECT_GT(Valuation::unitsOf(player(), "tarnel_index"), 0);

  // The form shown is made again at the next rest, for the game as it is now.
  QPointer<Overlay> again = madeAhead(investTitle("tarnel_index"));
  ASSERT_TRUE(again);
  EXPECT_NE(again.data(), made.data());
}

TEST_F(FormsAheadTest, WhatIsMadeAheadFollowsTheGameAndGoesAsItsLookChanges) {
  show(new MarketPanel(context()));
  const QString title = investTitle("tarnel_index");
  QPointer<Overlay> made = madeAhead(title);
  ASSERT_TRUE(made);

  // Months later, with more cash: the form must offer what the player has now. The one made
  // before is brought up to the game in place, not deleted under the month's frame.
  edit([](GameState& s) { s.player().cash += Money::units(12345); });
  settle();
  EXPECT_TRUE(made) << "deleted as the game changed, holding up the frame that shows it";
  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_EQ(host().top(), made.data()) << "built again on the press";
  EXPECT_EQ(maxOfOpenForm(), displayAmountText(player().cash, fmtOf(context())));
  host().top()->close();
  settle();

  // A new look (the theme, the scale) reaches a form made ahead only by making it again.
  QPointer<Overlay> stale = madeAhead(title);
  ASSERT_TRUE(stale);
  context().setTheme(std::make_shared<const Theme>(*context().theme().get()));
  settle();
  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_NE(host().top(), stale.data()) << "a form made in the old look is shown";
  host().top()->close();
  settle();
  EXPECT_TRUE(testing_support::waitUntil([&] { return !stale; }, 3000));
}

TEST_F(FormsAheadTest, FormsOfOneOriginAreKeptApartByTheirButtons) {
  // Both deposits' forms come from their tab, under titles of their own.
  show(new DepositsTab(context()));
  const QString fd = qs(Terms::capitalized(context().texts().openDepositOf(
      context().terms().get().inText(context().terms().get().fd()))));
  const QString rd = qs(Terms::capitalized(context().texts().openDepositOf(
      context().terms().get().inText(context().terms().get().rd()))));
  QPointer<Overlay> fixed = madeAhead(fd);
  QPointer<Overlay> recurring = madeAhead(rd);
  ASSERT_TRUE(fixed && recurring);

  press("openRd");
  EXPECT_EQ(host().top(), recurring.data());
  host().top()->close();
  settle();
  press("openFd");
  EXPECT_EQ(host().top(), fixed.data());
  EXPECT_TRUE(find("tenure:12")) << "the fixed deposit's terms";
}

TEST_F(FormsAheadTest, ThePageInSightHasItsFormsMadeWhenAnotherPagesFillTheRoom) {
  // More forms than are ever kept on one page, and two on another: the market's funds, then
  // the bank.
  auto* pages = show(new QStackedWidget);
  const auto page = [&](const QString& name, int forms) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    for (int i = 0; i < forms; ++i) {
      auto* button = new QPushButton(QStringLiteral("%1 %2").arg(name).arg(i));
      button->setObjectName(button->text());
      column->addWidget(button);
      opensForm(context(), button, [button] {
        return FormSpec{button,
                        button->text(),
                        [](FormBody& body) { body.add(new QLabel(QStringLiteral("-"))); },
                        {}};
      });
    }
    pages->addWidget(widget);
  };
  page(QStringLiteral("fund"), 30);
  page(QStringLiteral("bank"), 2);
  ASSERT_TRUE(madeAhead(QStringLiteral("fund 23"))) << "the first page's forms were not made";

  pages->setCurrentIndex(1);
  QPointer<Overlay> first = madeAhead(QStringLiteral("bank 0"));
  QPointer<Overlay> second = madeAhead(QStringLiteral("bank 1"));
  ASSERT_TRUE(first && second) << "the page in sight waits for a form of a page out of sight";
  press("bank 1");
  EXPECT_EQ(host().top(), second.data());
}

TEST_F(FormsAheadTest, AFormShowsAllItHoldsWithoutScrollingWhateverTheInputAndHowItOpened) {
  // Its field takes the focus as it shows, and in pad play shows how a pad enters an amount.
  show(new MarketPanel(context()));
  for (const InputMode mode : {InputMode::pointer, InputMode::pad}) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(testing::Message() << (mode == InputMode::pad ? "pad" : "pointer")
                                      << (ahead ? ", made ahead" : ", built on the press"));
      context().inputMode().set(mode);
      if (ahead) {
        ASSERT_TRUE(madeAhead(investTitle("tarnel_index")));
        press("invest:tarnel_index");
      } else {
        showInvestDialog(context(), &root_, "tarnel_index", false);
      }
      settle();
      ASSERT_EQ(host().depth(), 1);
      auto* scroll = find<QScrollArea>("formDialog.scroll");
      ASSERT_TRUE(scroll);
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls in a tall window";
      EXPECT_EQ(scroll->widget()->height(), scroll->widget()->sizeHint().height());
      EXPECT_EQ(find("amount.hints") != nullptr, mode == InputMode::pad);
      host().top()->close();
      settle();
    }
  }
}

// The real bank panel in a window whose clock the test moves: what is made ahead is made only as
// the test lets the player rest, and brought up to the game only as it lets frames pass.
struct HandClock {
  std::shared_ptr<testing_support::FakeClock> clock =
      std::make_shared<testing_support::FakeClock>();

  testing_support::TestAppOptions options() const {
    testing_support::TestAppOptions o;
    o.clock = clock;
    return o;
  }
};

class BankFormsAheadTest : protected HandClock, public ::testing::Test {
 protected:
  BankFormsAheadTest() : app_(options()) {}

  void SetUp() override {
    auto started = context().session().start("sandbox");
    ASSERT_TRUE(testing_support::waitUntil([&] { return started.isFinished(); }, 10000));
    context().progress().markLessonSeen("loans");
    host_ = new OverlayHost(&root_, *clock);
    column_ = new QVBoxLayout(&root_);
    column_->setContentsMargins(0, 0, 0, 0);
    root_.resize(560, 900);
    root_.show();
    // Two personal loans under one label, and the loans tab in sight.
    for (const Money principal : {Money::units(1000), Money::units(5000)})
      ASSERT_TRUE(context()
                      .session()
                      .dispatch(Command(kPlayerId, TakeLoan{"personal", principal, 12}))
                      .empty());
    ASSERT_EQ(player().loans.size(), 2u);
    ASSERT_EQ(player().loans[0].label, player().loans[1].label);
    first_ = player().loans[0].id;
    second_ = player().loans[1].id;
    panel_ = new BankPanel(context());
    column_->addWidget(panel_);
    settle();
    press(QStringLiteral("tab:loans"));
  }
  void TearDown() override {
    delete panel_;
    testing_support::closeGame(context());
  }

  AppContext& context() { return app_.context(); }
  const PlayerState& player() { return context().session().get()->state->player(); }
  Money outstandingOf(std::int64_t id) {
    for (const Loan& loan : player().loans)
      if (loan.id == id) return loan.outstanding;
    return Money(-1);
  }
  QString prepayTitle() {
    return qs(context().texts().prepayTitle(context().resolve(player().loans[0].label)));
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Frames pass with no input from the player.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      clock->advance(IdleQueue::kStepMs);
      settle();
    }
  }
  void rest() { frames(150); }

  QWidget* find(const QString& key) {
    for (QWidget* candidate : root_.findChildren<QWidget*>(key))
      if (candidate->isVisible()) return candidate;
    return nullptr;
  }
  void press(const QString& key) {
    auto* button = qobject_cast<QAbstractButton*>(find(key));
    ASSERT_TRUE(button) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  void type(const QString& text) {
    auto* editor = qobject_cast<QLineEdit*>(find(QStringLiteral("amount.input")));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    settle();
  }
  // The hidden forms made ahead under the title.
  std::vector<Overlay*> madeAhead(const QString& title) {
    std::vector<Overlay*> found;
    for (auto* overlay : root_.findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
      auto* heading = overlay->findChild<QLabel*>(QStringLiteral("dialog.title"));
      if (!overlay->isVisible() && heading && heading->text() == title) found.push_back(overlay);
    }
    return found;
  }

  testing_support::TestApp app_;
  QWidget root_;
  OverlayHost* host_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  BankPanel* panel_ = nullptr;
  std::int64_t first_ = 0;
  std::int64_t second_ = 0;
};

TEST_F(BankFormsAheadTest, APressShowsTheFormOfItsOwnButtonWhenTwoLoansShareALabel) {
  rest();
  ASSERT_EQ(madeAhead(prepayTitle()).size(), 2u) << "both loans' forms made ahead";
  press(QStringLiteral("prepay:%1").arg(second_));
  ASSERT_EQ(host_->depth(), 1);
  type(QStringLiteral("100"));
  press(QStringLiteral("confirm"));
  ASSERT_EQ(host_->depth(), 0) << host_->message().toStdString();
  EXPECT_EQ(outstandingOf(second_), Money::units(4900)) << "the loan pressed";
  EXPECT_EQ(outstandingOf(first_), Money::units(1000)) << "the other loan of the same label";

  // The focus is back on the button: its form is made again a frame or two later, for the game
  // after the prepayment, before the player has rested.
  ASSERT_TRUE(find(QStringLiteral("prepay:%1").arg(second_))->hasFocus());
  frames(3);
  ASSERT_EQ(madeAhead(prepayTitle()).size(), 2u);
  press(QStringLiteral("prepay:%1").arg(second_));
  press(QStringLiteral("quick:max"));
  auto* editor = qobject_cast<QLineEdit*>(find(QStringLiteral("amount.input")));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), displayAmountText(Money::units(4900), fmtOf(context())));
}

TEST_F(BankFormsAheadTest, AFormMadeAheadFollowsTheGameAndShowsItAsItIsNow) {
  // The form of the button the player is on is brought up a frame or two after the game moved;
  // another's at the rest, or on the press itself when that comes first.
  enum class On { button, pointedAt, other };
  struct Case {
    const char* what;
    On on;
    int framesAfter;
    bool upBeforePress;
  };
  for (const Case& c : {Case{"on the button", On::button, 2, true},
                        Case{"pointed at after the change", On::pointedAt, 2, true},
                        Case{"on another button, at the rest", On::other, 30, true},
                        Case{"on another button, pressed first", On::other, 2, false}}) {
    SCOPED_TRACE(c.what);
    rest();
    ASSERT_EQ(madeAhead(prepayTitle()).size(), 2u);
    // The one the second loan's button made.
    QPointer<Overlay> form;
    QWidget* button = find(QStringLiteral("prepay:%1").arg(second_));
    ASSERT_TRUE(button);
    for (QObject* child : button->children())
      for (QObject* grandchild : child->children())
        if (auto* prepared = dynamic_cast<PreparedOverlay*>(grandchild)) form = prepared->overlay();
    ASSERT_TRUE(form);
    QPointer<QWidget> bodyBefore = form->findChild<QWidget*>(QStringLiteral("formDialog.body"));
    ASSERT_TRUE(bodyBefore);
    QWidget* other = find(QStringLiteral("prepay:%1").arg(first_));
    QWidget* focus = c.on == On::button ? button : other;
    focus->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(other);
    settle();
    ASSERT_FALSE(button->underMouse());
    rest();

    // The game moves on a key of the player's: less cash than the loan, so the form's Max is the
    // cash now.
    QTest::keyClick(focus, Qt::Key_Shift);
    GameSession session = *context().session().get();
    auto next = std::make_shared<GameState>(session.state->clone());
    next->player().cash = Money(123456 + c.framesAfter);
    const Money cash = next->player().cash;
    context().session().state().set(GameSession{session.slotId, next, session.commands});
    settle();
    if (c.on == On::pointedAt) {
      frames(c.framesAfter);
      QTest::mouseMove(button);
      settle();
      ASSERT_TRUE(button->underMouse());
    }
    frames(c.framesAfter);
    EXPECT_TRUE(form) << "thrown away as the game moved";
    EXPECT_EQ(!bodyBefore, c.upBeforePress) << "brought up to the game before the press";
    press(QStringLiteral("prepay:%1").arg(second_));
    ASSERT_EQ(host_->depth(), 1);
    EXPECT_EQ(host_->top(), form.data()) << "built again on the press";
    press(QStringLiteral("quick:max"));
    auto* editor = qobject_cast<QLineEdit*>(find(QStringLiteral("amount.input")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), displayAmountText(cash, fmtOf(context())));
    host_->top()->close();
    frames(2);
  }
}

}  // namespace
}  // namespace morvane
