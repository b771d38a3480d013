// Tab and Shift+Tab through the game's form dialogs, as a player walks them: after typing and
// without, every field, chip row and action is reached both ways in the order it reads, the walk
// comes round inside the dialog, and the page beneath never takes the focus or scrolls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "panels/auction_tab.h"
#include "panels/bank_deposits.h"
#include "panels/bank_loans.h"
#include "panels/bank_panel_fixture.h"
#include "panels/bonds_tab.h"
#include "panels/card_tab.h"
#include "panels/funds_tab.h"
#include "panels/realty_listings.h"
#include "panels/stock_sheet.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::personalLoan;

// A chip or a radio button: one of a choice.
bool isChoice(const QAbstractButton* button) {
  return button && button->isCheckable() &&
         (qobject_cast<const QRadioButton*>(button) ||
          button->property("role").toString() == QLatin1String("chip"));
}

// Every Tab stop the dialog shows: each focusable control once, a row of chips (or radio buttons)
// with one chosen as that one alone.
std::vector<QWidget*> visibleStops(QWidget* dialog) {
  std::vector<QWidget*> stops;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy())
      continue;
    auto* choice = qobject_cast<QAbstractButton*>(w);
    if (isChoice(choice) && !choice->isChecked()) {
      const auto row =
          w->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
      if (std::any_of(row.begin(), row.end(), [](QAbstractButton* b) {
            return isChoice(b) && b->isVisible() && b->isChecked();
          }))
        continue;
    }
    stops.push_back(w);
  }
  return stops;
}

// The controls by name, for a failure's message.
std::string namesOf(const std::vector<QWidget*>& widgets) {
  std::string names;
  for (QWidget* w : widgets)
    names += !w ? std::string("nothing ")
                : (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                             : w->objectName().toStdString()) +
                      " ";
  return names;
}

struct Form;

class FormTabOrder : public BankPanelTest {
 protected:
  void SetUp() override {
    BankPanelTest::SetUp();
    QApplication::setActiveWindow(&root_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root_));
    qApp->installEventFilter(&filter_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&filter_);
    BankPanelTest::TearDown();
  }

  QWidget* focus() { return QApplication::focusWidget(); }
  QScrollArea* pageOf(const Form& form, const GameState& start);
  void tab(bool forward) {
    QTest::keyClick(focus(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
  }
  QPoint placeOf(QWidget* w) { return w->mapTo(host().top(), QPoint(0, 0)); }

  // Walks the whole round one way from the focus and checks it.
  void walk(bool forward) {
    SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
    Overlay* dialog = host().top();
    ASSERT_TRUE(dialog);
    QWidget* start = focus();
    ASSERT_TRUE(start && dialog->isAncestorOf(start))
        << "the dialog does not hold the focus: " << namesOf({start});
    const std::vector<QWidget*> stops = visibleStops(dialog);
    std::vector<QWidget*> seen{start};
    for (std::size_t i = 0; i < stops.size() + 2 && seen.size() <= stops.size(); ++i) {
      tab(forward);
      ASSERT_TRUE(focus() && dialog->isAncestorOf(focus()))
          << "the focus left the dialog after " << seen.back()->objectName().toStdString();
      if (focus() == start) break;
      seen.push_back(focus());
    }
    EXPECT_EQ(focus(), start) << "the walk did not come round";
    EXPECT_EQ(std::set<QWidget*>(seen.begin(), seen.end()),
              std::set<QWidget*>(stops.begin(), stops.end()))
        << "not every control was reached, or one twice: " << namesOf(seen) << "| "
        << namesOf(stops);
    // In reading order: each stop lies on a later row than the one before, or beside it further
    // along, save the one step round from the end to the start.
    int turns = 0;
    seen.push_back(start);
    for (std::size_t i = 1; i < seen.size(); ++i) {
      QPoint a = placeOf(seen[i - 1]);
      QPoint b = placeOf(seen[i]);
      if (!forward) std::swap(a, b);
      const bool later = b.y() > a.y() + 2 || (std::abs(b.y() - a.y()) <= 12 && b.x() > a.x());
      if (!later) ++turns;
    }
    EXPECT_EQ(turns, 1) << "the order does not follow the rows";
  }

  // The game's keys as the application has them: arrows move the focus, Escape goes back.
  GameActionDispatcher dispatcher_{clock_};
  InputModeNotifier mode_;
  InputEventFilter filter_{dispatcher_, mode_};
};

// A form dialog as the player opens it: the game shaped for it, the page it opens from, and the
// button that opens it.
struct Form {
  const char* name;
  std::function<void(GameState&)> shape;
  std::function<QWidget*(AppContext&)> page;
  QString opener;
  // Sent before the page opens, for what only the engine can make (units of a fund).
  std::optional<Command> first = std::nullopt;
};

std::vector<Form> everyForm(const GameState& start) {
  const auto nothing = [](GameState&) {};
  const auto deposits = [](AppContext& c) -> QWidget* { return new DepositsTab(c); };
  const auto loans = [](AppContext& c) -> QWidget* { return new LoansTab(c); };
  const auto card = [](AppContext& c) -> QWidget* { return new CardTab(c); };
  const auto funds = [](AppContext& c) -> QWidget* { return new FundsTab(c); };
  const auto owing = [](GameState& s) {
    CreditCard owed;
    owed.limit = Money(500000);
    owed.rate = Rate::percent(36);
    owed.balance = Money(120000);
    s.player().card = owed;
  };
  // An auction of the cheapest home, and the cash to buy any home outright.
  const Listing* cheapest = nullptr;
  for (const Listing& l : start.world.listings)
    if (!l.auction && (!cheapest || l.price < cheapest->price)) cheapest = &l;
  const Listing home = cheapest ? *cheapest : Listing{};
  const auto auctioned = [home](GameState& s) {
    Listing auction = home;
    auction.id = 7001;
    auction.auction = true;
    auction.closesMonth = s.month + 1;
    s.world.listings.push_back(auction);
    s.player().cash = Money::units(1'000'000);
  };
  const auto rich = [](GameState& s) { s.player().cash = Money::units(1'000'000); };
  return {
      {"fixed deposit", nothing, deposits, QStringLiteral("openFd")},
      {"recurring deposit", nothing, deposits, QStringLiteral("openRd")},
      {"borrowing", nothing, loans, QStringLiteral("borrow")},
      {"prepayment", [](GameState& s) { s.player().loans = {personalLoan()}; }, loans,
       QStringLiteral("prepay:41")},
      {"card payment", owing, card, QStringLiteral("payCard")},
      {"cash advance", owing, card, QStringLiteral("cashAdvance")},
      {"fund invest", nothing, funds, QStringLiteral("invest:tarnel_index")},
      {"fund plan", nothing, funds, QStringLiteral("sip:tarnel_index")},
      {"fund redeem", nothing, funds, QStringLiteral("redeem:tarnel_index"),
       Command("p1", BuyFund{"tarnel_index", Money::units(400)})},
      {"bond", nothing, [](AppContext& c) -> QWidget* { return new BondsTab(c); },
       QStringLiteral("buyBond:gov_5y")},
      {"stock order", nothing,
       [](AppContext& c) -> QWidget* { return new StockSheet(c, "arbor_soft"); },
       QStringLiteral("placeOrder")},
      {"bid", auctioned, [](AppContext& c) -> QWidget* { return new AuctionsTab(c); },
       QStringLiteral("bid:7001")},
      {"property", rich, [](AppContext& c) -> QWidget* { return new ListingsTab(c); },
       QStringLiteral("buyListing:%1").arg(home.id)},
  };
}

// The game shaped for the form and the page it opens from, shown in a scroll area; null when the
// engine refused what the form needs first.
QScrollArea* FormTabOrder::pageOf(const Form& form, const GameState& start) {
  shape([&](GameState& s) {
    s = start;
    form.shape(s);
  });
  if (form.first && !context().session().dispatch(*form.first).empty()) return nullptr;
  // The page beneath scrolls, so a focus that strays below would move it.
  delete page_;
  auto* page = new QScrollArea;
  page->setWidget(form.page(context()));
  page->setWidgetResizable(true);
  show(page);
  page->setFixedHeight(300);
  // A page gone with its windows may have taken the activation along.
  QApplication::setActiveWindow(&root_);
  QCoreApplication::processEvents();
  return page;
}

TEST_F(FormTabOrder, EveryFormIsWalkedRoundBothWaysBeforeAndAfterTyping) {
  const GameState start = state();
  for (const Form& form : everyForm(start)) {
    SCOPED_TRACE(form.name);
    QScrollArea* page = pageOf(form, start);
    ASSERT_TRUE(page);
    const int scrolled = page->verticalScrollBar()->value();
    click(form.opener);
    ASSERT_EQ(host().depth(), 1);
    auto* editor = host().top()->findChild<QLineEdit*>(QStringLiteral("amount.input"));
    if (editor) editor->setFocus(Qt::OtherFocusReason);
    walk(true);
    walk(false);
    if (HasFatalFailure()) return;
    if (editor) {
      // Typed: the previews come and the pieces are made again, after the actions.
      QTest::keyClicks(editor, QStringLiteral("250"));
      QCoreApplication::processEvents();
      ASSERT_EQ(focus(), editor);
      walk(true);
      walk(false);
    }
    // Another chip picked moves the choice; Tab still enters the row at the one chosen.
    QAbstractButton* other = nullptr;
    for (auto* chip : host().top()->findChildren<QAbstractButton*>())
      if (chip->isVisible() && chip->isEnabled() && chip->isCheckable() && !chip->isChecked() &&
          chip->property("role").toString() == QLatin1String("chip"))
        other = chip;
    if (other) {
      const QString key = other->objectName();
      click(key);
      auto* chosen = find<QAbstractButton>(key);
      ASSERT_TRUE(chosen && chosen->isChecked()) << key.toStdString();
      chosen->setFocus(Qt::OtherFocusReason);
      walk(true);
      walk(false);
    }
    // The arrows come back to the field from a choice above or below it.
    const auto move = [&](Qt::Key key) {
      QTest::keyClick(focus(), key);
      QCoreApplication::processEvents();
    };
    if (editor && host().top()->isAncestorOf(editor)) {
      const Qt::Key back = placeOf(focus()).y() > placeOf(editor).y() ? Qt::Key_Up : Qt::Key_Down;
      for (int i = 0; i < 8 && focus() != editor; ++i)
        move(back);
      EXPECT_EQ(focus(), editor) << "the arrows never reached the amount";
    }
    move(Qt::Key_Escape);
    EXPECT_EQ(host().depth(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled) << "the page beneath moved";
  }
}

// The D-pad's Down from the amount, past the form's choices, comes to its main action first:
// Confirm, not the Cancel beside it.
TEST_F(FormTabOrder, DownFromTheAmountComesToConfirmBeforeCancel) {
  const GameState start = state();
  for (const Form& form : everyForm(start)) {
    SCOPED_TRACE(form.name);
    ASSERT_TRUE(pageOf(form, start));
    click(form.opener);
    ASSERT_EQ(host().depth(), 1);
    auto* editor = host().top()->findChild<QLineEdit*>(QStringLiteral("amount.input"));
    if (!editor) {
      QTest::keyClick(focus(), Qt::Key_Escape);
      continue;
    }
    editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(editor, QStringLiteral("250"));
    QCoreApplication::processEvents();
    auto* confirm = host().top()->findChild<QWidget*>(QStringLiteral("confirm"));
    ASSERT_TRUE(confirm);
    if (confirm->isEnabled()) {
      for (int i = 0; i < 12; ++i) {
        const QString at = focus()->objectName();
        if (at == QLatin1String("confirm") || at == QLatin1String("cancel")) break;
        dispatcher_.run(GameAction::down);
        QCoreApplication::processEvents();
      }
      EXPECT_EQ(focus()->objectName(), QStringLiteral("confirm"));
    }
    QTest::keyClick(focus(), Qt::Key_Escape);
    ASSERT_EQ(host().depth(), 0);
  }
}

}  // namespace
}  // namespace morvane
