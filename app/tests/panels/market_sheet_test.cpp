/*
 * Drives the sheet of one security through its visible controls, and charts on their own, and
 * checks them largely against what the engine, the catalog and the texts give for the same state.
 * A test puts a widget in the fixture's window, rewrites the session's state, finds controls by
 * object name and presses them. Some tests read the sheet straight after an edit, so they rely on
 * it following the state at once; others settle the event loop first. Where a test looks at the
 * first frame it must avoid settling, because the parts further down are built in later turns of
 * that loop.
 */
#include "panels/stock_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "input/spatial_focus.h"
#include "market_test_support.h"
#include "panels/board_card.h"
#include "panels/stocks_tab.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/shapes.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// Adds shortcuts for holdings, cash and order checks. Expected amounts come from the engine and
// the player's own money format, so a change of prices or fees in the catalog moves both sides of
// a comparison together.
class StockSheetTest : public MarketFixture {
 protected:
  QString money(Money amount) { return qs(context().moneyFormat().get().format(amount)); }
  // The stake at which a directorship opens, in shares. Tests stand exactly on it, one above or
  // one below to reach both sides of the limit.
  std::int64_t directorShares() {
    return Valuation::sharesForRole(context().catalog(), "arbor_soft", BoardRole::director);
  }
  // Sets the holding to exactly this many shares: the lots already there go first, so two calls do
  // not add up, and zero leaves no lot at all. The new lot carries today's price and cash is
  // untouched. The id must exist among the world's stocks, or at() throws.
  void hold(const std::string& id, std::int64_t shares) {
    edit([&](GameState& s) {
      PlayerState& p = s.players.front();
      std::erase_if(p.stockLots.edit(), [&](const StockLot& lot) { return lot.stockId == id; });
      if (shares > 0)
        p.stockLots.push_back(StockLot{s.takeId(), id, shares, s.world.stocks.at(id).price, 1});
    });
  }
  void setCash(Money cash) {
    edit([&](GameState& s) { s.players.front().cash = cash; });
  }
  // Asks the engine about an order without sending it, so the game stays as it was. An empty
  // string means the order would be accepted.
  std::string firstCode(const PlaceOrder& order) {
    const auto problems = context().engine().validate(state(), Command("p1", order));
    return problems.empty() ? std::string() : problems.front().code();
  }
  // The same check in the player's words, to compare with the line the order dialog shows.
  std::string firstProblem(const PlaceOrder& order) {
    const auto problems = context().engine().validate(state(), Command("p1", order));
    return problems.empty() ? std::string()
                            : violationText(context().texts(), context().terms().get(),
                                            problems.front(), context().moneyFormat().get());
  }
  // Gives an empty string when no such row is visible, so a comparison with an amount fails
  // instead of crashing.
  QString valueOf(const char* key) {
    auto* row = find<KeyValueRow>(key);
    return row ? row->valueWidget()->text() : QString();
  }
};

TEST_F(StockSheetTest, ARowOpensItsSheetAsABottomSheet) {
  show(new StocksTab(context()));
  press("stock:arbor_soft");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_EQ(host().top()->kind(), Overlay::Kind::sheet);
  auto* sheet = host().top()->findChild<StockSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->securityId(), "arbor_soft");
  EXPECT_EQ(sheet->quantity(), 1);
  // Built once it shows; its content is taller than the window, so it takes 0.88 of it.
  EXPECT_EQ(sheet->builds(), 1);
  EXPECT_TRUE(find("buyStock"));
  // The content wants more than the whole window, so the sheet's height is decided by its share of
  // the window and not by its content.
  EXPECT_GT(sheet->sizeHint().height(), root_.height());
  const int top = sheet->mapTo(&root_, QPoint()).y();
  // 0.12 is what 0.88 leaves free above. In a window 800 high the sheet's content would have to
  // start at 96 or lower, but before 144.
  EXPECT_GE(top, root_.height() * 0.12);
  EXPECT_LT(top, root_.height() * 0.12 + 48) << "only the sheet's handle above the content";
}

TEST_F(StockSheetTest, OnOpeningThePartsBelowTheFactsFollowTurnByTurnFromTheGameOfTheirMoment) {
  edit([](GameState& s) {
    StockState& stock = s.world.stocks["arbor_soft"];
    // Two prices, because a history of one price has no chart.
    stock.history = {stock.price, stock.price.scale(2, 1)};
  });
  // Exactly the director's stake: later in the test the stake is met, so a disabled join can come
  // only from the limit on directorships.
  hold("arbor_soft", directorShares());
  auto* sheet = new StockSheet(context(), "arbor_soft");
  // Done by hand, because show() settles and would let the later parts be built before the first
  // frame is checked. TearDown deletes whatever shown_ holds, and the layout must adopt the sheet
  // before it is shown, or it would open as a window of its own.
  shown_ = sheet;
  column_->addWidget(sheet);
  sheet->show();
  ASSERT_EQ(sheet->builds(), 1);
  auto* content = sheet->scrollArea()->widget();
  ASSERT_TRUE(content);
  auto* chart = content->findChild<PriceChart*>();
  ASSERT_TRUE(chart);
  EXPECT_TRUE(content->findChild<QWidget*>(QStringLiteral("sharesRow"))) << "the facts are there";
  EXPECT_FALSE(chart->view()) << "not in the first frame";
  // findChild also sees hidden widgets, unlike the fixture's find(), so this says the button does
  // not exist yet, not merely that it is hidden.
  EXPECT_FALSE(content->findChild<QPushButton*>(QStringLiteral("buyStock")));
  EXPECT_FALSE(content->findChild<QWidget*>(QStringLiteral("boardCard")));

  // The game changes before the board is built, in nothing that builds the sheet again: the
  // board shows the game of the moment, where every directorship is taken elsewhere.
  const std::int64_t most = context().catalog().economy.board.maxDirectorships;
  // Fills the limit with seats at made-up companies, leaving the holding in arbor_soft alone. The
  // build count checked next proves that this edit alone did not build the sheet again.
  edit([&](GameState& s) {
    for (std::int64_t i = 0; i < most; ++i)
      s.players.front().boardSeats.push_back(
          BoardSeat{"elsewhere" + std::to_string(i), BoardRole::director, 1});
  });
  ASSERT_EQ(sheet->builds(), 1);
  // Runs the event loop until the board card exists, for at most two seconds; the number of turns
  // it takes is left open.
  ASSERT_TRUE(testing_support::waitUntil(
      [&] { return content->findChild<QWidget*>(QStringLiteral("boardCard")) != nullptr; }, 2000));
  EXPECT_EQ(sheet->builds(), 1);
  EXPECT_TRUE(chart->view());
  ASSERT_TRUE(find<QPushButton>("buyStock")) << "built and shown";
  ASSERT_TRUE(find<QPushButton>("join_director"));
  EXPECT_FALSE(find<QPushButton>("join_director")->isEnabled());
  // The stake is met, so no hint about it may appear although the join is disabled.
  EXPECT_FALSE(
      find(QStringLiteral("board:director"))->findChild<QWidget*>(QStringLiteral("needsStake")));
  // The trade card built late still follows the game, in place.
  edit([](GameState& s) {
    // The price rises by half, which must reach the total cost for one share without another
    // build.
    StockState& stock = s.world.stocks["arbor_soft"];
    stock.price = stock.price.scale(3, 2);
  });
  settle();
  EXPECT_EQ(sheet->builds(), 1);
  EXPECT_EQ(valueOf("totalCost"),
            money(Trading::stockBuyCost(context().catalog(), state(), "arbor_soft", 1)));

  // Built again, the sheet has everything at once.
  sheet->rebuild();
  // Fetched anew, since the earlier content belongs to the build just replaced. Nothing settles
  // between the rebuild and these checks, so the parts must exist when rebuild() returns.
  content = sheet->scrollArea()->widget();
  EXPECT_TRUE(content->findChild<QWidget*>(QStringLiteral("boardCard")));
  EXPECT_TRUE(content->findChild<QPushButton*>(QStringLiteral("buyStock")));
  ASSERT_TRUE(content->findChild<PriceChart*>());
  EXPECT_TRUE(content->findChild<PriceChart*>()->view());
}

TEST_F(StockSheetTest, PartsBuiltAfterTheFirstFrameMakeTheSheetScrollNotSqueeze) {
  // The first frame's parts fit in the sheet; the whole sheet does not. After every turn, as
  // a frame would paint it, the page is as tall as its parts need.
  show(new StocksTab(context()));
  // A bare click instead of press(), which would settle and run past the first frame.
  find<QAbstractButton>("stock:arbor_soft")->click();
  auto* sheet = host().top()->findChild<StockSheet*>();
  ASSERT_TRUE(sheet);
  QWidget* content = sheet->scrollArea()->widget();
  // The starting point the test needs: what is built so far asks for less than the viewport, so
  // the scrolling checked at the end comes from the later parts.
  EXPECT_LT(content->minimumSizeHint().height(), sheet->scrollArea()->viewport()->height());
  // One turn at a time, so that a page squeezed for a single turn is caught too. The board card
  // asserted afterwards shows that eight turns were enough.
  for (int turn = 0; turn < 8; ++turn) {
    QCoreApplication::processEvents();
    EXPECT_GE(content->height(), content->minimumSizeHint().height()) << "turn " << turn;
  }
  ASSERT_TRUE(content->findChild<QWidget*>(QStringLiteral("boardCard")));
  for (auto* control : content->findChildren<QAbstractButton*>()) {
    // Hidden controls are skipped, as a layout gives them no room and their height says nothing.
    if (!control->isVisible()) continue;
    EXPECT_GE(control->height(), control->minimumSizeHint().height())
        << control->objectName().toStdString();
  }
  EXPECT_GT(sheet->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(StockSheetTest, PartsBuiltAfterTheFirstFrameKeepThePageAsWideAndLeaveNoRoomBehind) {
  // The page keeps room for the parts to come: its scroll bar shows from the first frame, so no
  // later part narrows it; with the last part there, the room is gone.
  show(new StocksTab(context()));
  find<QAbstractButton>("stock:arbor_soft")->click();
  auto* sheet = host().top()->findChild<StockSheet*>();
  ASSERT_TRUE(sheet);
  // Delivers the waiting layout requests and nothing else. A full processEvents() here could build
  // the next part before the first width is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QWidget* content = sheet->scrollArea()->widget();
  EXPECT_TRUE(sheet->scrollArea()->verticalScrollBar()->isVisible());
  // The width with the scroll bar already showing; a bar that appeared later would take its own
  // width from the page and wrap texts anew.
  const int width = content->width();
  for (int turn = 0; turn < 8; ++turn) {
    QCoreApplication::processEvents();
    EXPECT_EQ(content->width(), width) << "turn " << turn;
  }
  ASSERT_TRUE(content->findChild<QWidget*>(QStringLiteral("boardCard")));
  // Finds the lower edge of the lowest visible part. QRect's bottom() is the last row inside, so a
  // part at 100 that is 50 high gives 149, and the added one makes it 150. Only direct children
  // count, as their geometry is in the page's own coordinates.
  int lowest = 0;
  for (QWidget* part : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (part->isVisible()) lowest = std::max(lowest, part->geometry().bottom() + 1);
  EXPECT_LT(content->height() - lowest, root_.height() / 4) << "room left below the last part";
}

TEST_F(StockSheetTest, BuyUsesTheChosenQuantityWhileTheSaleAndItsPreviewsStopAtTheHolding) {
  hold("arbor_soft", 200);
  setCash(Money::units(200000));
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  // More than the 200 held, so purchase and sale must part ways: the cost is for 500 shares, the
  // proceeds and the gain for 200.
  sheet->setQuantity(500);
  settle();
  const Catalog& catalog = context().catalog();
  EXPECT_EQ(textOf("shareCount"), QStringLiteral("500"));
  EXPECT_EQ(valueOf("totalCost"),
            money(Trading::stockBuyCost(catalog, state(), "arbor_soft", 500)));
  EXPECT_EQ(valueOf("saleProceeds"),
            money(Trading::stockSellProceeds(catalog, state(), "arbor_soft", 200)));
  EXPECT_EQ(
      textOf("saleGain").toStdString(),
      context().texts().saleGainLine(context().moneyFormat().get().format(
          Trading::stockSaleGain(catalog, state(), player(), "arbor_soft", 200), true, true)));

  // 200 held and 500 bought make 700, so the first sale has its full 500 to sell and leaves 200.
  press("buyStock");
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), 700);
  EXPECT_EQ(sheet->quantity(), 500) << "the quantity stays as chosen";
  press("sellStock");
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), 200) << "sold 500 of 700";
  // Asks for 500 with 200 left. The sale is cut to the holding instead of being refused, and with
  // nothing held the button goes dead.
  sheet->setQuantity(500);
  press("sellStock");
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), 0) << "no more than held";
  EXPECT_FALSE(find<QPushButton>("sellStock")->isEnabled());
}

// Return, Space or A held on "−" brings the quantity down to one and stops there: the focus stays
// on the "−", which does nothing more, and never passes to the "+" beside it.
TEST_F(StockSheetTest, AHeldPressOnFewerStopsAtOneAndNeverRaisesTheQuantity) {
  hold("arbor_soft", 10);
  setCash(Money::units(200000));
  // Keyboard focus needs an active window; without one the focus checks below would fail whatever
  // the sheet does.
  ASSERT_TRUE(testing_support::showActive(root_));
  // The filter turns raw input into the game's actions. The scoped guard keeps it installed for
  // this test, so its presses take the same way as a player's.
  InputEventFilter filter(context().gameActionDispatcher(), context().inputMode());
  testing_support::ScopedEventFilter keys(&filter);
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  // Reads the count from the end of the dialog's line, after the last space. Text without a space
  // is taken whole, and anything that is not a number gives 0, which no expected count equals.
  const auto orderShares = [&] {
    const QString line = textOf("orderShares");
    return line.mid(line.lastIndexOf(u' ') + 1).toLongLong();
  };
  const struct {
    const char* fewer;
    bool inDialog;
  } steppers[] = {{"fewerShares", false}, {"orderFewer", true}};
  for (const auto& stepper : steppers) {
    for (const auto& press : testing_support::focusPresses(context().gameActionDispatcher())) {
      SCOPED_TRACE(std::string(stepper.fewer) + " by " + press.name);
      // Each round starts with the sheet alone at three shares; a dialog left from the round
      // before would hold the focus and the old count.
      if (host().top()) host().top()->close();
      settle();
      sheet->setQuantity(3);
      settle();
      if (stepper.inDialog) {
        // Needs this->, because the loop variable of the same name hides the fixture's method.
        this->press("placeOrder");
        ASSERT_EQ(host().depth(), 1);
      }
      const auto count = [&] { return stepper.inDialog ? orderShares() : sheet->quantity(); };
      ASSERT_EQ(count(), 3);
      find(stepper.fewer)->setFocus(Qt::TabFocusReason);
      // From three, two presses reach one and two more must change nothing. The focus is compared
      // by object name, which holds even if the control has been replaced.
      for (const std::int64_t expected : {2, 1, 1, 1}) {
        press.press();
        settle();
        EXPECT_EQ(count(), expected);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(stepper.fewer));
      }
      // Moving on leaves it disabled behind.
      QWidget* atLimit = QApplication::focusWidget();
      // While focused at the limit the button only ignores presses. Disabling it there would make
      // Qt pass the focus on, perhaps to the "+", so it is disabled once Tab has moved away.
      QTest::keyClick(atLimit, Qt::Key_Tab);
      settle();
      EXPECT_NE(QApplication::focusWidget(), atLimit);
      EXPECT_FALSE(atLimit->isEnabled());
      EXPECT_EQ(count(), 1);
    }
  }
}

// The order's kinds are one choice: Tab enters it on the chosen kind and leaves it from there,
// both ways.
TEST_F(StockSheetTest, TheOrdersKindsAreOneTabStopOnTheChosenKind) {
  hold("arbor_soft", 10);
  ASSERT_TRUE(testing_support::showActive(root_));
  show(new StockSheet(context(), "arbor_soft"));
  press("placeOrder");
  ASSERT_EQ(host().depth(), 1);
  const auto focusKey = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
  };
  for (const char* chosen : {"orderChoice:buyLimit", "orderChoice:sellLimit"}) {
    SCOPED_TRACE(chosen);
    press(chosen);
    find(chosen)->setFocus(Qt::TabFocusReason);
    // One Tab must go from the chosen kind straight to the price field, past the other kinds.
    // Shift+Tab must return to the chosen kind, not to whichever kind stands nearest to the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(focusKey(), QStringLiteral("orderPrice.input"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(focusKey(), QLatin1String(chosen));
  }
}

// A count of shares is grouped as the amounts beside it, whatever the language: "1,234,567"
// beside "EUR 6,592.72" in Russian, the Indian way beside rupees.
TEST_F(StockSheetTest, ShareCountsAreGroupedLikeTheAmountsBesideThem) {
  setCash(Money::units(1000));
  hold("arbor_soft", 1234567);
  // One language and region with the exact text expected for the holding, and a pattern for the
  // company's total, whose value comes from the catalog.
  struct Case {
    const char* language;
    const char* region;
    const char* held;
    const char* totalPattern;
  };
  // The first pattern takes groups of three throughout, the second three digits at the end and
  // pairs before them. So "12,34,567" passes the Indian one and "1,234,567" does not; both need at
  // least one comma.
  const Case cases[] = {
      {"ru", "europe", "1,234,567", R"(^\d{1,3}(,\d{3})+$)"},
      {"en", "india", "12,34,567", R"(^\d{1,2}(,\d{2})*,\d{3}$)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    context().settings().setLanguage(c.language);
    context().settings().setRegion(c.region);
    auto* sheet = show(new StockSheet(context(), "arbor_soft"));
    settle();
    // Looks a row up by its label in the language just set, so a label left in the old language
    // ends in "<no row>" and shows up in the failure message.
    const auto rowOf = [&](const std::string& label) -> QString {
      for (KeyValueRow* row : sheet->findChildren<KeyValueRow*>())
        if (row->labelWidget()->text() == qs(label)) return row->valueWidget()->text();
      return QStringLiteral("<no row>");
    };
    const QString held = rowOf(context().texts().sharesLabel());
    EXPECT_TRUE(held.contains(QString::fromLatin1(c.held))) << held.toStdString();
    const QString total = rowOf(context().texts().sharesTotalLabel());
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.totalPattern)).match(total).hasMatch())
        << total.toStdString();
    EXPECT_EQ(find<QPushButton>("addShares:1000")->text(), QStringLiteral("+1,000"));
  }
}

// The "Max" chip stands as tall as the figures' chips beside it in every script.
TEST_F(StockSheetTest, TheChipsOfOneRowAreOneHeightInEveryScript) {
  // Cash is needed here, as the "Max" chip is absent when nothing can be bought.
  setCash(Money::units(100000));
  for (const char* language : {"ar", "ur", "hi", "en"}) {
    SCOPED_TRACE(language);
    context().settings().setLanguage(language);
    show(new StockSheet(context(), "arbor_soft"));
    settle();
    auto* max = find<QPushButton>("maxShares");
    auto* step = find<QPushButton>("addShares:1000");
    ASSERT_TRUE(max && step);
    // Both the height on screen and the height asked for are compared: a layout may stretch two
    // chips to one height and hide that they ask for different ones.
    EXPECT_EQ(max->height(), step->height()) << max->text().toStdString();
    EXPECT_EQ(max->sizeHint().height(), step->sizeHint().height());
  }
}

TEST_F(StockSheetTest, TheStepperAndChipsMoveTheQuantityWithoutAnUpperLimit) {
  setCash(Money::units(1000));
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  // The quantity opens at one, the lowest, so there is nothing to take away yet. The presses below
  // then go 1, 2, 1002, 1001.
  EXPECT_FALSE(find<QPushButton>("fewerShares")->isEnabled());
  press("moreShares");
  EXPECT_EQ(sheet->quantity(), 2);
  EXPECT_TRUE(find<QPushButton>("fewerShares")->isEnabled());
  press("addShares:1000");
  EXPECT_EQ(sheet->quantity(), 1002);
  EXPECT_EQ(find<QPushButton>("addShares:1000")->text(), QStringLiteral("+1,000"));
  press("fewerShares");
  EXPECT_EQ(sheet->quantity(), 1001);

  const std::int64_t affordable =
      Trading::maxAffordableShares(context().catalog(), state(), "arbor_soft");
  ASSERT_GT(affordable, 0);
  auto* max = find<QPushButton>("maxShares");
  ASSERT_TRUE(max);
  // The chip names the very number it will set, the engine's count of affordable shares for the
  // cash of the moment.
  EXPECT_EQ(max->text(), qs(context().texts().maxLabel()) + QStringLiteral(" (") +
                             QString::number(affordable) + u')');
  press("maxShares");
  EXPECT_EQ(sheet->quantity(), affordable);
  auto* stake = find<QPushButton>("stakeChip");
  ASSERT_TRUE(stake);
  EXPECT_EQ(stake->text().toStdString(), context().texts().stakeChip("20%"));
  EXPECT_FALSE(stake->isEnabled()) << "far more than the cash buys";
}

TEST_F(StockSheetTest, KeyPressesKeepTheFocusWhetherTheSheetUpdatesOrIsBuiltAgain) {
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  // Kept to compare later: the same pointer after a key press means the control was updated and
  // not replaced.
  auto* more = find<QPushButton>("moreShares");
  auto* count = find<QLabel>("shareCount");
  auto* cost = find<KeyValueRow>("totalCost");
  ASSERT_TRUE(more && count && cost);
  QApplication::setActiveWindow(&root_);
  more->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testing_support::waitUntil([&] { return more->hasFocus(); }, 1000));
  const int builds = sheet->builds();

  // Another quantity is written into the same controls.
  QTest::keyClick(more, Qt::Key_Space);
  settle();
  EXPECT_EQ(sheet->quantity(), 2);
  EXPECT_EQ(sheet->builds(), builds);
  EXPECT_EQ(find<QPushButton>("moreShares"), more);
  EXPECT_TRUE(more->hasFocus());
  EXPECT_EQ(count->text(), QStringLiteral("2"));
  EXPECT_EQ(cost->valueWidget()->text(),
            money(Trading::stockBuyCost(context().catalog(), state(), "arbor_soft", 2)));

  // A purchase brings the position and the sale's previews: built again, focus kept by key.
  auto* buy = find<QPushButton>("buyStock");
  buy->setFocus(Qt::TabFocusReason);
  QTest::keyClick(buy, Qt::Key_Space);
  settle();
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), 2);
  EXPECT_GT(sheet->builds(), builds);
  // The build replaced the controls, so the pointers taken before the purchase are no longer to be
  // used; the button is looked up again by its key.
  auto* rebuilt = find<QPushButton>("buyStock");
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(find("saleProceeds"));
  EXPECT_TRUE(rebuilt->hasFocus());
  // Two shares are held and the quantity is still two, so this press makes four. It goes to the
  // new button without any new setFocus().
  QTest::keyClick(rebuilt, Qt::Key_Space);
  settle();
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), 4)
      << "a second press lands on the new button";
}

TEST_F(StockSheetTest, WithoutCashThereIsNoMaxChipAndAnOwnerHasNoStakeChip) {
  // Without cash the "Max" chip goes away altogether, while the stake chip stays and is disabled.
  setCash(Money(0));
  show(new StockSheet(context(), "arbor_soft"));
  EXPECT_FALSE(find("maxShares"));
  ASSERT_TRUE(find<QPushButton>("stakeChip"));
  EXPECT_FALSE(find<QPushButton>("stakeChip")->isEnabled());

  // Holding all the shares outstanding leaves no higher stake to offer, so the stake chip goes.
  // Buying is not blocked by that: with cash again the button is enabled.
  hold("arbor_soft", context().catalog().companies.at("arbor_soft").sharesOutstanding);
  EXPECT_FALSE(find("stakeChip"));
  setCash(Money::units(10000));
  EXPECT_TRUE(find("buyStock") && find<QPushButton>("buyStock")->isEnabled());
}

TEST_F(StockSheetTest, ASaleThatEndsASeatAsksFirstAndAnOrdinarySaleDoesNot) {
  const std::int64_t threshold = directorShares();
  // One share above the threshold, with the quantity at one: the first sale lands on the
  // threshold, where the seat still holds, and the second falls below it.
  hold("arbor_soft", threshold + 1);
  edit([](GameState& s) {
    s.players.front().boardSeats.push_back(BoardSeat{"arbor_soft", BoardRole::director, 1});
  });
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));

  // One share keeps the stake at the threshold: no question.
  press("sellStock");
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), threshold);

  // The next share ends the seat: the dialog names it, and cancelling keeps everything.
  const std::size_t before = commandsSent();
  press("sellStock");
  ASSERT_EQ(host().depth(), 1);
  auto* message = find<QLabel>("dialog.message");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text().toStdString(),
            context().texts().seatsEndBody(boardRoleLabel(context().texts(), BoardRole::director)));
  press("cancel");
  settle();
  EXPECT_EQ(commandsSent(), before);
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), threshold);
  EXPECT_TRUE(player().holdsSeat("arbor_soft", BoardRole::director));

  press("sellStock");
  press("sellAnyway");
  settle();
  // A single command both sells the share and ends the seat; the sheet sends no separate one to
  // step down.
  EXPECT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(Valuation::sharesOf(player(), "arbor_soft"), threshold - 1);
  EXPECT_FALSE(player().holdsSeat("arbor_soft", BoardRole::director));
  EXPECT_EQ(sheet->quantity(), 1);
}

TEST_F(StockSheetTest, AnEtfSheetHasNoStakeNewsOrBoardAndACautionTag) {
  // Shares held and news in the game make sure that the stake row and the news card are missing
  // because this is an ETF, not for want of anything to show.
  hold("gold_etf", 4);
  edit([](GameState& s) { s.news = {NewsItem{"sector", "x", std::string("tech"), 1}}; });
  show(new StockSheet(context(), "gold_etf"));
  EXPECT_TRUE(find("tradeCard"));
  EXPECT_FALSE(find("stakeRow"));
  EXPECT_FALSE(find("newsCard"));
  EXPECT_FALSE(find("boardCard"));
  EXPECT_FALSE(find("stakeChip"));
  auto* tag = find<Tag>("tickerTag");
  ASSERT_TRUE(tag);
  const Theme& theme = *context().theme().get();
  // A tag built with the caution colour serves as the pattern, so the test knows no colour values
  // and follows the theme.
  const Tag expected(theme, tag->text(), theme.status.caution);
  EXPECT_EQ(tag->fill(), expected.fill());
  EXPECT_EQ(tag->text().toStdString(), context().catalog().etfs.at("gold_etf").ticker);
}

TEST_F(StockSheetTest, ACompanySheetShowsTheNewsOfItsSectorAndNoChartForOnePrice) {
  const std::string sector = context().catalog().companies.at("arbor_soft").sector;
  edit([&](GameState& s) {
    s.news = {NewsItem{"sector", "no_such_template", sector, -1}};
    s.world.stocks["arbor_soft"].history = {s.world.stocks.at("arbor_soft").price};
  });
  show(new StockSheet(context(), "arbor_soft"));
  EXPECT_TRUE(find("newsCard"));
  EXPECT_TRUE(find("boardCard"));
  EXPECT_FALSE(find<PriceChart>("priceChart"));

  edit([](GameState& s) {
    auto& stock = s.world.stocks["arbor_soft"];
    // From 200.00 down to 190.00, as Money counts in hundredths: a second price brings the chart,
    // and a fall gives it the negative colour.
    stock.history = {Money(20000), Money(19000)};
  });
  auto* chart = find<PriceChart>("priceChart");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->lineColour(), context().theme().get()->status.negative);
  // The spoken name carries the number of prices, then the first and the last of them.
  EXPECT_EQ(chart->accessibleName().toStdString(),
            context().texts().chartPrice(2, context().moneyFormat().get().format(Money(20000)),
                                         context().moneyFormat().get().format(Money(19000))));
}

TEST_F(StockSheetTest, ThePriceChartShadesUnderItsOwnCurveAndLeavesRoomAboveIt) {
  // A steep rise to a peak that then slides: the curve leaves the peak still rising, above the
  // highest price.
  const std::vector<Money> history = {Money(10000), Money(30000), Money(25000), Money(12000)};
  PriceChart chart(*context().theme().get(), history, false);
  // Builds the view without the chart ever being shown, which lets it be examined outside a
  // window.
  chart.ensureView();
  ASSERT_TRUE(chart.view());
  QLineSeries* line = nullptr;
  QAreaSeries* area = nullptr;
  // Sorts the series by type, so the order in which the chart added them does not matter.
  for (QAbstractSeries* series : chart.view()->chart()->series()) {
    if (auto* a = qobject_cast<QAreaSeries*>(series))
      area = a;
    else if (auto* l = qobject_cast<QLineSeries*>(series))
      line = l;
  }
  ASSERT_TRUE(line && area);
  const QList<QPointF> curve = line->points();
  EXPECT_EQ(area->upperSeries()->points(), curve) << "the shade's edge is the line itself";
  ASSERT_GT(curve.size(), static_cast<qsizetype>(history.size())) << "curved, not straight";
  // The samples are spread evenly over the three gaps between four months. With 8 pieces to a gap
  // there are 25 points, and the months sit at 0, 8, 16 and 24. Prices are drawn in whole units,
  // so 30000 becomes 300.0.
  for (std::size_t i = 0; i < history.size(); ++i)
    EXPECT_EQ(curve[static_cast<qsizetype>(i) * (curve.size() - 1) / 3],
              QPointF(static_cast<double>(i), history[i].value() / 100.0))
        << "the curve passes through month " << i;

  double top = curve.front().y(), bottom = top;
  for (const QPointF& p : curve) {
    top = std::max(top, p.y());
    bottom = std::min(bottom, p.y());
  }
  EXPECT_GT(top, 300.0) << "the curve overshoots the peak";
  const auto* y = qobject_cast<QValueAxis*>(chart.view()->chart()->axes(Qt::Vertical).front());
  ASSERT_TRUE(y);
  // Room is measured against the drawn curve, not the prices: a curve from 100 to 310 spans 210
  // and needs at least 10.5 free above and below.
  const double span = top - bottom;
  EXPECT_GE(y->max() - top, span * 0.05) << "room above the curve's highest point";
  EXPECT_GE(bottom - y->min(), span * 0.05);
  for (const QPointF& p : area->lowerSeries()->points())
    EXPECT_LE(p.y(), bottom) << "the shade reaches down to the floor";
}

TEST_F(StockSheetTest, ALongPriceChartIsDrawnInPiecesNoShorterThanAPixel) {
  // The points of the first line series, or an empty list when the chart has none. The view must
  // have been built before.
  const auto curveOf = [](const PriceChart& chart) {
    for (QAbstractSeries* series : chart.view()->chart()->series())
      if (auto* line = qobject_cast<QLineSeries*>(series)) return line->points();
    return QList<QPointF>();
  };
  // Two hundred months across 600 pixels.
  std::vector<Money> history;
  // Prices climb in steps of 900 from 10000 to 15400 and drop back after seven months, so the
  // curve bends throughout.
  for (int month = 0; month < 200; ++month)
    history.push_back(Money(10000 + (month % 7) * 900));
  PriceChart chart(*context().theme().get(), history, false);
  // The width comes before ensureView(), because the pieces of the curve are counted against it.
  chart.resize(600, chart.height());
  chart.ensureView();
  ASSERT_TRUE(chart.view());
  const QList<QPointF> curve = curveOf(chart);
  const qsizetype pieces = curve.size() - 1;
  // 200 months have 199 gaps, and every gap gets the same whole number of pieces. Within 600
  // pixels that allows at most 3 to a gap, 597 in all, and each month still falls on a point.
  ASSERT_EQ(pieces % 199, 0) << "as many samples between any two months";
  EXPECT_LE(pieces, 600);
  const qsizetype samples = pieces / 199;
  for (std::size_t i = 0; i < history.size(); ++i)
    EXPECT_EQ(curve[static_cast<qsizetype>(i) * samples],
              QPointF(static_cast<double>(i), history[i].value() / 100.0))
        << "the curve passes through month " << i;

  // A few months across the same width keep every sample of their round curve.
  PriceChart few(*context().theme().get(), {Money(10000), Money(30000), Money(12000)}, false);
  few.resize(600, few.height());
  few.ensureView();
  ASSERT_TRUE(few.view());
  // Two gaps of 8 pieces and the closing point make 17. At 600 pixels each piece is far wider than
  // a pixel, so nothing has to be thinned out.
  EXPECT_EQ(curveOf(few).size(), 2 * 8 + 1);
}

TEST_F(StockSheetTest, TheBoardCardNeedsTheWholeStakeAndOffersStepDownForASeatHeld) {
  const std::int64_t threshold = directorShares();
  hold("arbor_soft", threshold - 1);
  show(new StockSheet(context(), "arbor_soft"));
  // Also false when the role has no visible block, so the checks that expect no hint are paired
  // with one on the role's button.
  auto needsStakeUnder = [&](const char* role) {
    auto* block = find(QStringLiteral("board:") + QString::fromLatin1(role));
    return block && block->findChild<QWidget*>(QStringLiteral("needsStake"));
  };
  // One share short of the director's stake is short of the other roles' as well, so all four show
  // the hint.
  for (const char* role : {"director", "advisor", "chair", "owner"})
    EXPECT_TRUE(needsStakeUnder(role)) << role;
  EXPECT_FALSE(find<QPushButton>("join_director")->isEnabled());

  hold("arbor_soft", threshold);
  EXPECT_FALSE(needsStakeUnder("director"));
  EXPECT_TRUE(needsStakeUnder("advisor"));
  ASSERT_TRUE(find<QPushButton>("join_director")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("join_advisor")->isEnabled());
  // Joining swaps this role's button for the one to step down and leaves the chair's as it was.
  // Stepping down works at the first press, with no question asked.
  press("join_director");
  EXPECT_TRUE(player().holdsSeat("arbor_soft", BoardRole::director));
  EXPECT_TRUE(find("leave_director"));
  EXPECT_FALSE(find("join_director"));
  EXPECT_TRUE(find("join_chair"));
  press("leave_director");
  EXPECT_FALSE(player().holdsSeat("arbor_soft", BoardRole::director));

  // With the most directorships held elsewhere, the join waits.
  const std::int64_t most = context().catalog().economy.board.maxDirectorships;
  // The stake stays at the threshold, so the limit on directorships is what disables the join.
  edit([&](GameState& s) {
    for (std::int64_t i = 0; i < most; ++i)
      s.players.front().boardSeats.push_back(
          BoardSeat{"elsewhere" + std::to_string(i), BoardRole::director, 1});
  });
  EXPECT_FALSE(find<QPushButton>("join_director")->isEnabled());
}

TEST_F(StockSheetTest, TheOrderDialogChecksLiveAndWarnsOfSeatsASaleWouldEnd) {
  hold("arbor_soft", directorShares());
  edit([](GameState& s) {
    s.players.front().boardSeats.push_back(BoardSeat{"arbor_soft", BoardRole::director, 1});
  });
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  // The dialog takes over the sheet's quantity when it opens; from then on the two counts are
  // separate, as the end of the test checks.
  sheet->setQuantity(3);
  settle();
  press("placeOrder");
  ASSERT_EQ(host().depth(), 1);
  auto* stop = find<QPushButton>("orderChoice:sellStop");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isChecked()) << "a holding starts at the stop-loss";
  EXPECT_FALSE(find<QPushButton>("orderChoice:buyLimit")->isChecked());
  EXPECT_EQ(textOf("orderShares").toStdString(), context().texts().orderSharesLine("3"));
  EXPECT_FALSE(find("orderProblem:0"));
  ASSERT_TRUE(find("orderSeatsEnd")) << "selling 3 drops below the director's stake";

  type("orderPrice", QString());
  ASSERT_TRUE(find("orderProblem:0"));
  // The dialog must show the engine's own complaint about the same order, where an empty field
  // counts as a price of zero. The code compared next pins down which rule it is, which the text
  // alone does not tell.
  EXPECT_EQ(textOf("orderProblem:0").toStdString(),
            firstProblem(PlaceOrder{"arbor_soft", OrderSide::sell, OrderKind::stop, 3, Money(0)}));
  EXPECT_EQ(firstCode(PlaceOrder{"arbor_soft", OrderSide::sell, OrderKind::stop, 3, Money(0)}),
            "positiveAmount");
  type("orderPrice", QStringLiteral("150"));
  EXPECT_FALSE(find("orderProblem:0"));

  // Changing the kind keeps the price typed before: the order placed below carries the 150 entered
  // for the stop-loss.
  press("orderChoice:buyLimit");
  EXPECT_TRUE(find<QPushButton>("orderChoice:buyLimit")->isChecked());
  EXPECT_FALSE(find("orderSeatsEnd")) << "a buy ends no seat";
  // Two steps take the dialog's count from three to one, its lowest.
  press("orderFewer");
  press("orderFewer");
  // Disabled at one; the clicked one keeps the focus, taking no press, until it moves on.
  const QPushButton* fewer = find<QPushButton>("orderFewer");
  EXPECT_TRUE(fewer->window()->focusWidget() == fewer ? isInert(fewer) : !fewer->isEnabled());

  const std::size_t before = commandsSent();
  press("confirm");
  EXPECT_EQ(commandsSent(), before + 1);
  ASSERT_EQ(player().orders.size(), 1u);
  EXPECT_EQ(player().orders[0].shares, 1);
  EXPECT_EQ(player().orders[0].side, OrderSide::buy);
  EXPECT_EQ(player().orders[0].price, Money::units(150));
  EXPECT_EQ(sheet->quantity(), 3) << "the sheet keeps its own quantity";
  EXPECT_TRUE(find(QStringLiteral("cancelOrder:%1").arg(player().orders[0].id)))
      << "the sheet lists the order on its security";
}

TEST_F(StockSheetTest, WithEveryOrderSlotTakenEveryNewOrderShowsTheLimit) {
  const std::int64_t most = context().catalog().economy.orders.maxOpen;
  edit([&](GameState& s) {
    // The slots are filled with orders on another security: the limit counts across all of them,
    // while this sheet lists just its own and therefore has no orders card.
    for (std::int64_t i = 0; i < most; ++i)
      s.players.front().orders.push_back(TradeOrder{1000 + i, "novalink", OrderSide::buy,
                                                    OrderKind::limit, 1, Money::units(1), 1, 6});
  });
  show(new StockSheet(context(), "arbor_soft"));
  EXPECT_FALSE(find("ordersCard")) << "none on this security";
  press("placeOrder");
  EXPECT_TRUE(find<QPushButton>("orderChoice:buyLimit")->isChecked());
  // Matches what the dialog opens with when nothing is held: a limit purchase of one share at
  // today's price. That is why its problem can be compared without typing anything.
  const PlaceOrder order{"arbor_soft", OrderSide::buy, OrderKind::limit, 1,
                         state().world.stocks.at("arbor_soft").price};
  EXPECT_EQ(firstCode(order), "tooManyOrders");
  EXPECT_EQ(textOf("orderProblem:0").toStdString(), firstProblem(order));
}

}  // namespace
}  // namespace morvane
