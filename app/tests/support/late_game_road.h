#pragma once

// The real application at the game screen of a late game: deposits, a loan, a card and funds
// held, every lesson already read, so that every panel shows its lists.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <optional>
#include <string>

#include "context/app_context.h"
#include "input/input_test_support.h"
#include "panels/panel_view.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/app_road.h"
#include "support/player_keys.h"
#include "ui/overlay_host.h"
#include "ui/router.h"

namespace morvane::testing_support {

class LateGameRoad : public AppRoad {
 protected:
  void SetUp() override {
    context().progress().setTutorialDone(true).waitForFinished();
    for (const char* feature : {"bank.fd", "bank.rd", "insurance", "loans", "card", "funds",
                                "funds.sip", "stocks", "etfs", "bonds", "realEstate", "business"})
      context().progress().markLessonSeen(feature).waitForFinished();
    context().session().start("open_for_business").waitForFinished();
    ASSERT_TRUE(context().session().get());
    for (const Command& command :
         {Command("p1", OpenFd{Money(500000), 12}), Command("p1", OpenRd{Money(20000), 24}),
          Command("p1", TakeLoan{"personal", Money(300000), 24}), Command("p1", OpenCard{}),
          Command("p1", BuyFund{"steady_income", Money::units(1000)}),
          Command("p1", BuyFund{"tarnel_liquid", Money::units(500)})}) {
      const auto refused = context().session().dispatch(command);
      ASSERT_TRUE(refused.empty()) << command.toString();
    }
    openGame();
    if (HasFatalFailure()) return;
    closeOverlays();
  }

  PanelView* shownPanel() {
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->isVisible()) return view;
    return nullptr;
  }
  // Opens the panel by its number key and, when given, the tab by a click on it.
  PanelView* openPanel(Qt::Key key, const char* tab = nullptr) {
    pressKey(root_.get(), key);
    EXPECT_TRUE(afterQueuedWork());
    if (tab) {
      auto* button = shown<QAbstractButton>(QLatin1String(tab));
      EXPECT_TRUE(button) << tab;
      if (button) button->click();
      EXPECT_TRUE(afterQueuedWork());
    }
    return shownPanel();
  }

  template <typename W = QWidget>
  W* shownStartingWith(const QString& prefix) {
    for (auto* widget : root_->findChildren<W*>())
      if (widget->isVisible() && widget->objectName().startsWith(prefix)) return widget;
    return nullptr;
  }

  static QString focusKey() {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible() ? focus->objectName() : QStringLiteral("<none>");
  }
};

}  // namespace morvane::testing_support
