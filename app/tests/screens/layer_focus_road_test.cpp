// Every layer the game opens over a late game (sheet, form, confirmation, notice, menu) starts
// with the focus on its first control, also one whose controls are built after it opens (a
// stock's sheet), and the D-pad and the arrows walk its own controls to its action and back: a
// pad alone trades shares, places and cancels an order, sells a bond and bids at an auction.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "finance/valuation.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/spatial_focus.h"
#include "state/session.h"
#include "support/late_game_road.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::waitUntil;

constexpr std::int64_t kAuctionId = 7001;

class LayerFocus : public testing_support::LateGameRoad {
 protected:
  void SetUp() override {
    LateGameRoad::SetUp();
    if (HasFatalFailure()) return;
    // An auction of the cheapest home on sale, and the cash to trade and bid.
    const auto& session = *context().session().get();
    auto next = std::make_shared<GameState>(*session.state);
    const Listing* cheapest = nullptr;
    for (const Listing& l : next->world.listings)
      if (!l.auction && (!cheapest || l.price < cheapest->price)) cheapest = &l;
    ASSERT_TRUE(cheapest);
    Listing auction = *cheapest;
    auction.id = kAuctionId;
    auction.auction = true;
    auction.closesMonth = next->month + 2;
    next->world.listings.push_back(auction);
    next->player().cash = Money::units(2'000'000);
    context().session().state().set(GameSession{session.slotId, next, session.commands});
    ASSERT_TRUE(settled());
    context().inputMode().set(InputMode::pad);
  }

  void pad(GameAction action) {
    context().gameActionDispatcher().fromPad(action);
    ASSERT_TRUE(settled());
  }

  // The layer on top, once it has shown the control of the key and what it builds after it opens.
  QWidget* layerWith(const QString& key) {
    if (!waitUntil([&] {
          return topOverlay() && topOverlay()->findChild<QWidget*>(key) &&
                 topOverlay()->findChild<QWidget*>(key)->isVisible();
        }))
      return nullptr;
    return settled() ? topOverlay() : nullptr;
  }

  // From the control the focus is on, the D-pad toward the one of the key, as a player looking at
  // the screen goes; every step stays in the layer. False when it is never reached.
  bool reach(QWidget* layer, const QString& key) {
    for (int i = 0; i < 40 && focusKey() != key; ++i) {
      QWidget* goal = layer->findChild<QWidget*>(key);
      QWidget* focus = QApplication::focusWidget();
      if (!goal || !focus || !layer->isAncestorOf(focus)) return false;
      const QPoint d =
          goal->mapTo(layer, goal->rect().center()) - focus->mapTo(layer, focus->rect().center());
      const bool across = std::abs(d.x()) > std::abs(d.y()) && std::abs(d.y()) < focus->height();
      pad(across ? (d.x() > 0 ? GameAction::right : GameAction::left)
                 : (d.y() > 0 ? GameAction::down : GameAction::up));
    }
    return focusKey() == key;
  }

  // Opens a panel's tab, puts the focus on the control of the key (or the first whose key starts
  // so) and presses A on it.
  void aOn(Qt::Key panel, const char* tab, const QString& key, bool startingWith = false) {
    openPanel(panel, tab);
    QWidget* control = startingWith ? shownStartingWith(key) : shown(key);
    ASSERT_TRUE(control) << key.toStdString();
    // The offscreen platform lets the window go inactive as a panel opens; a desktop keeps it.
    QApplication::setActiveWindow(root_.get());
    control->setFocus(Qt::TabFocusReason);
    pad(GameAction::select);
  }

  std::int64_t held(const std::string& id) { return Valuation::sharesOf(state()->player(), id); }
};

TEST_F(LayerFocus, EveryLayerStartsOnItsFirstControlAndTheDpadWalksItToItsActionAndBack) {
  struct Layer {
    const char* name;
    QSize size;
    std::function<void()> open;
    const char* action;  // the control that does what the layer is for
  };
  const QSize wide(1280, 800);
  const QSize narrow(700, 900);
  const Layer layers[] = {
      {"a stock's sheet", wide,
       [&] { aOn(Qt::Key_2, "tab:stocks", QStringLiteral("stock:arbor_soft")); }, "buyStock"},
      {"an ETF's sheet", wide, [&] { aOn(Qt::Key_2, "tab:etfs", QStringLiteral("stock:"), true); },
       "buyStock"},
      {"an order's form over a stock's sheet", wide,
       [&] {
         aOn(Qt::Key_2, "tab:stocks", QStringLiteral("stock:arbor_soft"));
         QWidget* sheet = layerWith(QStringLiteral("placeOrder"));
         ASSERT_TRUE(sheet);
         ASSERT_TRUE(reach(sheet, QStringLiteral("placeOrder")));
         pad(GameAction::select);
       },
       "confirm"},
      {"a deposit's form", wide, [&] { aOn(Qt::Key_1, "tab:deposits", QStringLiteral("openFd")); },
       "confirm"},
      {"a bond's form", wide,
       [&] { aOn(Qt::Key_2, "tab:bonds", QStringLiteral("buyBond:gov_5y")); }, "confirm"},
      {"a bid's form", wide,
       [&] { aOn(Qt::Key_4, "tab:auctions", QStringLiteral("bid:%1").arg(kAuctionId)); },
       "confirm"},
      {"a confirmation", wide,
       [&] { aOn(Qt::Key_1, "tab:deposits", QStringLiteral("breakFd:"), true); }, "confirm"},
      {"a notice", wide, [&] { aOn(Qt::Key_2, "tab:funds", QStringLiteral("info:"), true); },
       "close"},
      {"the game's menu", wide, [&] { pad(GameAction::menu); }, "menu:exit"},
      {"the month's report", wide, [&] { pad(GameAction::endMonth); }, "reportDone"},
      {"a panel's sheet", narrow, [&] { pressKey(root_.get(), Qt::Key_2); },
       "invest:tarnel_liquid"},
      {"a stock's sheet over a panel's sheet", narrow,
       [&] {
         pressKey(root_.get(), Qt::Key_2);
         QWidget* panel = layerWith(QStringLiteral("tab:stocks"));
         ASSERT_TRUE(panel);
         auto* tab = panel->findChild<QAbstractButton*>(QStringLiteral("tab:stocks"));
         tab->click();
         ASSERT_TRUE(settled());
         QWidget* row = nullptr;
         for (auto* w : panel->findChildren<QWidget*>())
           if (!row && w->isVisible() && w->objectName().startsWith(u"stock:")) row = w;
         ASSERT_TRUE(row);
         row->setFocus(Qt::TabFocusReason);
         pad(GameAction::select);
       },
       "buyStock"},
      {"the licences over Settings", wide,
       [&] {
         context().router().push(QStringLiteral("/settings"));
         ASSERT_TRUE(settled());
         QWidget* licenses = shown(QStringLiteral("licenses"));
         ASSERT_TRUE(licenses);
         licenses->setFocus(Qt::TabFocusReason);
         pad(GameAction::select);
       },
       "close"},
  };
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.name);
    closeOverlays();
    root_->resize(layer.size);
    ASSERT_TRUE(settled());
    QApplication::setActiveWindow(root_.get());
    layer.open();
    if (HasFatalFailure()) return;
    const QString action = QLatin1String(layer.action);
    QWidget* top = layerWith(action);
    ASSERT_TRUE(top) << "no layer with " << layer.action;

    // It starts on its first control.
    const std::vector<QWidget*> stops = focusStopsInReadingOrder(top);
    ASSERT_FALSE(stops.empty());
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first != top && top->isAncestorOf(first))
        << "the focus is on " << focusKey().toStdString();
    EXPECT_EQ(first, stops.front())
        << focusKey().toStdString() << " before " << stops.front()->objectName().toStdString();

    // The D-pad walks its own controls to its action, and back to where it started.
    ASSERT_TRUE(reach(top, action)) << "stuck on " << focusKey().toStdString();
    const QString firstKey = first->objectName();
    ASSERT_FALSE(firstKey.isEmpty());
    EXPECT_TRUE(reach(top, firstKey)) << "stuck on " << focusKey().toStdString();
    EXPECT_EQ(topOverlay(), top);
  }
  closeOverlays();
}

// A stock's sheet, by a pad alone: a share more, buy, sell, an order placed and cancelled; and by
// the keyboard's arrows alone as well. No month ends on the way.
TEST_F(LayerFocus, APadAloneTradesAStockAndPlacesAndCancelsAnOrder) {
  const std::string id = "arbor_soft";
  const int month = state()->month;
  aOn(Qt::Key_2, "tab:stocks", QStringLiteral("stock:arbor_soft"));
  QWidget* sheet = layerWith(QStringLiteral("buyStock"));
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << focusKey().toStdString();

  ASSERT_TRUE(reach(sheet, QStringLiteral("moreShares")));
  pad(GameAction::select);
  pad(GameAction::select);
  ASSERT_TRUE(reach(sheet, QStringLiteral("buyStock")));
  pad(GameAction::select);
  EXPECT_EQ(held(id), 3);
  // The sheet grown by what is held keeps the player on Buy.
  EXPECT_EQ(focusKey(), QStringLiteral("buyStock"));
  ASSERT_TRUE(reach(sheet, QStringLiteral("sellStock")));
  ASSERT_TRUE(reach(sheet, QStringLiteral("fewerShares")));
  pad(GameAction::select);
  ASSERT_TRUE(reach(sheet, QStringLiteral("sellStock")));
  pad(GameAction::select);
  EXPECT_EQ(held(id), 1);

  // A stop order for the share left: the form starts with the sheet's two shares, one too many.
  ASSERT_TRUE(reach(sheet, QStringLiteral("placeOrder")));
  pad(GameAction::select);
  QWidget* form = layerWith(QStringLiteral("confirm"));
  ASSERT_TRUE(form && form != sheet);
  ASSERT_TRUE(reach(form, QStringLiteral("orderFewer")));
  pad(GameAction::select);
  ASSERT_TRUE(reach(form, QStringLiteral("confirm")));
  pad(GameAction::select);
  ASSERT_TRUE(waitUntil([&] { return topOverlay() == sheet; }));
  ASSERT_EQ(state()->player().orders.size(), 1u);
  const QString cancel =
      QStringLiteral("cancelOrder:") + QString::number(state()->player().orders.front().id);
  ASSERT_TRUE(layerWith(cancel));
  ASSERT_TRUE(reach(sheet, cancel)) << focusKey().toStdString();
  pad(GameAction::select);
  EXPECT_TRUE(state()->player().orders.empty());
  EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << focusKey().toStdString();

  // The keyboard's arrows walk it as well, and Return buys.
  context().inputMode().set(InputMode::keys);
  QWidget* before = QApplication::focusWidget();
  pressKey(root_.get(), Qt::Key_Up);
  ASSERT_TRUE(settled());
  EXPECT_NE(QApplication::focusWidget(), before);
  for (int i = 0; i < 30 && focusKey() != QStringLiteral("buyStock"); ++i) {
    pressKey(root_.get(), Qt::Key_Up);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << focusKey().toStdString();
  }
  ASSERT_EQ(focusKey(), QStringLiteral("buyStock"));
  pressKey(root_.get(), Qt::Key_Return);
  ASSERT_TRUE(settled());
  EXPECT_EQ(held(id), 3) << "the one left and the sheet's two more";
  EXPECT_EQ(state()->month, month);
}

// A bond sold and a bid placed at an auction, each by A on its button, the D-pad to the layer's
// Confirm and A.
TEST_F(LayerFocus, APadAloneSellsABondAndBidsAtAnAuction) {
  ASSERT_TRUE(
      context().session().dispatch(Command("p1", BuyBond{"gov_5y", Money::units(5000)})).empty());
  ASSERT_EQ(state()->player().bonds.size(), 1u);
  const QString bond = QStringLiteral("sellBond:%1").arg(state()->player().bonds.front().id);
  const QString bid = QStringLiteral("bid:%1").arg(kAuctionId);
  const struct {
    const char* what;
    Qt::Key panel;
    const char* tab;
    QString opener;
    std::function<bool()> done;
  } steps[] = {
      {"a bond sold", Qt::Key_2, "tab:bonds", bond,
       [&] { return state()->player().bonds.empty(); }},
      {"a bid placed", Qt::Key_4, "tab:auctions", bid,
       [&] {
         for (const Listing& l : state()->world.listings)
           if (l.id == kAuctionId) return l.bids.contains(kPlayerId);
         return false;
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    aOn(step.panel, step.tab, step.opener);
    QWidget* layer = layerWith(QStringLiteral("confirm"));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->isAncestorOf(QApplication::focusWidget())) << focusKey().toStdString();
    ASSERT_TRUE(reach(layer, QStringLiteral("confirm")));
    pad(GameAction::select);
    EXPECT_TRUE(waitUntil([&] { return !topOverlay(); }));
    EXPECT_TRUE(step.done());
  }
}

// A freshly opened sheet whose lower parts are not built yet: a direction or A finds its first
// control rather than scrolling, or doing nothing.
TEST_F(LayerFocus, AMoveBeforeASheetsControlsAreBuiltFindsTheFirst) {
  for (const GameAction action : {GameAction::down, GameAction::select}) {
    SCOPED_TRACE(action == GameAction::down ? "down" : "A");
    closeOverlays();
    openPanel(Qt::Key_2, "tab:stocks");
    QWidget* row = shown(QStringLiteral("stock:arbor_soft"));
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    context().gameActionDispatcher().fromPad(GameAction::select);
    ASSERT_TRUE(topOverlay());
    // Straight away, before the turns that build the sheet's trade card.
    context().gameActionDispatcher().fromPad(action);
    ASSERT_TRUE(settled());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus != topOverlay() && topOverlay()->isAncestorOf(focus))
        << focusKey().toStdString();
  }
  closeOverlays();
}

}  // namespace
}  // namespace morvane
