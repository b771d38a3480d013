/*
 * Checks that a view on screen follows the session's game with as little work as it can. The two
 * small pieces supply content and a shape string; the fixture copies the session's state, alters
 * the copy and puts it back, and the tests then look at the build and update counts and at widgets
 * found by object name. An equal shape must leave the widgets in place and write new values into
 * them, while a different one must replace them. A piece out of sight does neither until it is
 * shown again, so the tests wait for an exposed window first.
 */
#include "widgets/game_view.h"
#include "support/game_window_test.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "context/app_context.h"
#include "state/session.h"
#include "support/test_app.h"
#include "support/widgets_made.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::WidgetsMade;

// A piece that shows the cash in a label and one button per expense: the expenses are its
// shape, the cash its value. `rows` makes it tall enough to scroll.
class CashPiece : public GameView {
 public:
  CashPiece(AppContext& context, Scrolling scrolling, int rows = 0)
      : GameView(context, scrolling), rows_(rows) {}

  QLabel* cash() const { return findChild<QLabel*>(QStringLiteral("cash")); }

 protected:
  QWidget* build(const GameState* state, const Theme&) override {
    if (!state) return nullptr;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* cash = new QLabel;
    cash->setObjectName(QStringLiteral("cash"));
    column->addWidget(cash);
    for (const Expense& expense : state->player().expenses) {
      auto* button = new QPushButton(QString::fromStdString(expense.id));
      // The name carries the expense's id, so the same button can be found again after a rebuild
      // has replaced the widget itself.
      button->setObjectName(QString::fromStdString("expense:" + expense.id));
      button->setFocusPolicy(Qt::StrongFocus);
      column->addWidget(button);
    }
    for (int i = 0; i < rows_; ++i) {
      auto* filler = new QLabel(QStringLiteral("row"));
      filler->setFixedHeight(40);
      column->addWidget(filler);
    }
    // The label starts empty and gets its text here alone. The callback holds the label of this
    // very build, so each build has to register its own.
    keepUpdated([cash](const GameState& game) {
      cash->setText(QString::number(game.player().cash.value()));
    });
    return content;
  }

  // One expense "rent" gives "rent|", and adding "gym" gives "rent|gym|", which calls for a
  // rebuild. The separator keeps neighbouring ids from running together. Cash and the expense
  // amounts are left out, so a change in those alone keeps the shape.
  std::optional<QString> shapeOf(const GameState& state) const override {
    QString shape;
    for (const Expense& expense : state.player().expenses)
      shape += QString::fromStdString(expense.id) + u'|';
    return shape;
  }

 private:
  int rows_;
};

// A piece with nothing to show until the player has a loan.
class LoanPiece : public GameView {
 public:
  explicit LoanPiece(AppContext& context) : GameView(context, Scrolling::none) {}

 protected:
  QWidget* build(const GameState* state, const Theme&) override {
    if (!state || state->player().loans.empty()) return nullptr;
    auto* label = new QLabel(QStringLiteral("loan"));
    label->setObjectName(QStringLiteral("loan"));
    return label;
  }
  // A new expense leaves this at "0", so the piece is not rebuilt; a first loan turns it into "1".
  std::optional<QString> shapeOf(const GameState& state) const override {
    return QString::number(state.player().loans.size());
  }
};

class GameViewTest : public ::testing::Test {
 protected:
  GameViewTest() {
    const Json map = Json::parse(R"({"id": "custom", "chapter": "free", "order": 1,
        "start": {"cash": 5000, "salary": 4000, "expenses": [{"id": "rent", "amount": 900}]}})");
    play(context().engine().newCustomGame(map, 7));
  }

  AppContext& context() { return app_.context(); }
  // Returns a copy, so a test can alter it without touching the session until play() puts it back.
  // A game must be in the session, which the constructor sees to.
  GameState game() const { return *app_.context().session().get()->state; }
  void play(GameState state) { testing_support::putInSession(context(), std::move(state)); }
  void setCash(std::int64_t units) {
    GameState next = game();
    next.player().cash = Money::units(units);
    play(std::move(next));
  }
  void addExpense(const char* id) {
    GameState next = game();
    Expense expense;
    expense.id = id;
    expense.amount = Money::units(10);
    next.player().expenses.push_back(expense);
    play(std::move(next));
  }

  // Mutable so that the const game() can reach the context through it.
  mutable TestApp app_;
};

TEST_F(GameViewTest, ValueChangeUpdatesInPlaceAndShapeChangeRebuildsOnlyThatPiece) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* first = new CashPiece(context(), GameView::Scrolling::none);
  auto* second = new CashPiece(context(), GameView::Scrolling::none);
  column->addWidget(first);
  column->addWidget(second);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(first->builds(), 1);
  QLabel* label = first->cash();
  ASSERT_NE(label, nullptr);

  // Made after the first build, so that it counts just what the cash change constructs.
  WidgetsMade made;
  setCash(1234);
  EXPECT_EQ(made.count, 0) << "a value change constructs nothing";
  EXPECT_EQ(first->cash(), label);
  EXPECT_EQ(first->cash()->text(), QString::number(Money::units(1234).value()));
  EXPECT_EQ(first->builds(), 1);
  EXPECT_EQ(first->updates(), 1);

  // Only the piece whose shape changed is built again; here both share the shape, so a piece
  // with another shape rule shows the difference.
  auto* loans = new LoanPiece(context());
  column->addWidget(loans);
  // A layout shows a child added to a visible window from the event loop, so the piece's own
  // hiding can be judged only after this.
  QCoreApplication::processEvents();
  EXPECT_TRUE(loans->isHidden());
  const int loansBuilt = loans->builds();
  addExpense("gym");
  EXPECT_EQ(first->builds(), 2);
  EXPECT_NE(first->findChild<QPushButton*>(QStringLiteral("expense:gym")), nullptr);
  EXPECT_EQ(loans->builds(), loansBuilt) << "a piece whose shape held is not rebuilt";
  EXPECT_EQ(first->cash()->text(), QString::number(Money::units(1234).value()));
}

TEST_F(GameViewTest, FocusAndScrollSurviveUpdatesAndRebuilds) {
  // Forty rows of 40 pixels make at least 1600 in a piece 300 high, which leaves ample room to
  // scroll to 200.
  CashPiece piece(context(), GameView::Scrolling::vertical, 40);
  piece.resize(300, 300);
  piece.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&piece));
  // Qt reports a focus widget only for the active window.
  piece.activateWindow();
  QCoreApplication::processEvents();
  auto* rent = piece.findChild<QPushButton*>(QStringLiteral("expense:rent"));
  ASSERT_NE(rent, nullptr);
  rent->setFocus(Qt::OtherFocusReason);
  QScrollBar* bar = piece.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 200);
  bar->setValue(200);

  setCash(77);
  EXPECT_EQ(QApplication::focusWidget(), rent);
  EXPECT_EQ(bar->value(), 200);

  addExpense("gym");
  QCoreApplication::processEvents();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  // The old button may be gone by now, so only its address is compared; the name below shows that
  // its successor has the focus.
  EXPECT_NE(focused, rent) << "the piece was built anew";
  EXPECT_EQ(focused->objectName(), QStringLiteral("expense:rent"));
  EXPECT_EQ(bar->value(), 200);
}

TEST_F(GameViewTest, OutOfSightItCatchesUpWhenShown) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* piece = new CashPiece(context(), GameView::Scrolling::none);
  auto* loans = new LoanPiece(context());
  column->addWidget(piece);
  column->addWidget(loans);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int updates = piece->updates();
  window.hide();

  // Three changes while hidden: a value, a shape, and content for a piece that had none. One
  // showing has to make up for them all.
  setCash(42);
  addExpense("gym");
  GameState withLoan = game();
  withLoan.player().loans.emplace_back();
  play(std::move(withLoan));
  EXPECT_EQ(piece->updates(), updates) << "nothing is written while out of sight";
  EXPECT_EQ(piece->findChild<QPushButton*>(QStringLiteral("expense:gym")), nullptr);
  EXPECT_EQ(loans->findChild<QLabel*>(QStringLiteral("loan")), nullptr);

  window.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(piece->cash()->text(), QString::number(Money::units(42).value()));
  EXPECT_NE(piece->findChild<QPushButton*>(QStringLiteral("expense:gym")), nullptr);
  // The piece that had hidden itself for want of content shows once it has some.
  ASSERT_NE(loans->findChild<QLabel*>(QStringLiteral("loan")), nullptr);
  // Visible needs the piece itself and its window both shown, so this fails if the piece stays
  // hidden after building its label.
  EXPECT_TRUE(loans->isVisible());
}

}  // namespace
}  // namespace morvane
