// The game screen's own keys (N ends the month, 1 to 6 open the panels) keep working after a
// trip to Settings from the game menu, however the player moved about in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "engine/engine.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/input_test_support.h"
#include "panels/panel_view.h"
#include "persistence/save_test_support.h"
#include "save/save_codec.h"
#include "screens/game_bar.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/app_road.h"
#include "support/player_keys.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::showActive;
using testing_support::waitUntil;

class GameKeysRoad : public testing_support::AppRoad {
 protected:
  void SetUp() override {
    context().progress().setTutorialDone(true).waitForFinished();
    context().session().start("first_tarnel").waitForFinished();
    openGame();
    if (HasFatalFailure()) return;
  }
  std::int64_t month() { return context().session().get()->state->month; }
  std::optional<Panel> shownPanel() {
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->isVisible()) return view->panel();
    return std::nullopt;
  }
};

struct Trip {
  const char* what;
  bool clickInSettings;  // the mouse used in Settings before leaving
  bool leaveByKey;       // Escape, else the back arrow clicked
};

TEST_F(GameKeysRoad, NAndTheNumbersStillWorkAfterSettingsFromTheGameMenu) {
  const Trip trips[] = {
      {"keys only", false, true},
      {"the mouse in Settings, then Escape", true, true},
      {"the mouse in Settings and on its back arrow", true, false},
  };
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.what);
    closeOverlays();
    // The menu by its key, Settings by a click.
    pressKey(root_.get(), Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("menu:settings")) != nullptr; }));
    QTest::mouseClick(shown(QStringLiteral("menu:settings")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return context().router().location() == "/settings"; }));
    ASSERT_TRUE(afterQueuedWork());
    if (trip.clickInSettings) {
      QWidget* slider = shown<QWidget>(QStringLiteral("volume:music"));
      ASSERT_NE(slider, nullptr);
      QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                        QPoint(slider->width() / 3, slider->height() / 2));
      ASSERT_TRUE(afterQueuedWork());
    }
    if (trip.leaveByKey)
      pressKey(root_.get(), Qt::Key_Escape);
    else
      QTest::mouseClick(shown(QStringLiteral("settingsBack")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return context().router().location() == "/play"; }));
    ASSERT_TRUE(afterQueuedWork());

    const std::int64_t before = month();
    pressKey(root_.get(), Qt::Key_N);
    EXPECT_TRUE(waitUntil([&] { return month() == before + 1; }))
        << "N did nothing; the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    // The month's report goes before the next key.
    EXPECT_TRUE(waitUntil([&] {
      OverlayHost* host = OverlayHost::of(root_.get());
      return host && host->top();
    }));
    closeOverlays();
    pressKey(root_.get(), Qt::Key_5);
    EXPECT_TRUE(waitUntil([&] { return shownPanel() == Panel::home; }));
  }
}

TEST_F(GameKeysRoad, TheFocusStaysOnAPanelButtonThroughLayoutsAndPanelKeys) {
  closeOverlays();
  const auto focusKey = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible() ? focus->objectName() : QStringLiteral("<none>");
  };
  ASSERT_TRUE(waitUntil([&] { return focusKey() == QStringLiteral("panel:bank"); }))
      << focusKey().toStdString();
  context().inputMode().set(InputMode::keys);
  // The bar to the rail and back: the first panel button keeps the focus, never the back arrow.
  for (const QSize size : {QSize(800, 450), QSize(1280, 800), QSize(800, 450), QSize(1280, 800)}) {
    root_->resize(size);
    ASSERT_TRUE(afterQueuedWork());
    EXPECT_EQ(focusKey(), QStringLiteral("panel:bank")) << size.width() << "x" << size.height();
  }
  // From inside a panel, a number key opens another: the focus goes to its button.
  pressKey(root_.get(), Qt::Key_1);
  ASSERT_TRUE(waitUntil([&] { return shownPanel() == Panel::bank; }));
  ASSERT_TRUE(afterQueuedWork());
  ASSERT_EQ(shownPanel(), Panel::bank);
  auto* inside = shown<QAbstractButton>(QStringLiteral("tab:deposits"));
  ASSERT_TRUE(inside);
  inside->setFocus(Qt::TabFocusReason);
  pressKey(root_.get(), Qt::Key_5);
  EXPECT_TRUE(waitUntil([&] { return shownPanel() == Panel::home; }));
  ASSERT_TRUE(afterQueuedWork());
  EXPECT_EQ(shownPanel(), Panel::home);
  EXPECT_EQ(focusKey(), QStringLiteral("panel:home"));
}

// In a short window the side panel has a ×. Pressed by keys or the pad, the panel closes and the
// focus goes back to the panel's own button on the rail: never to the back arrow, where the next
// Return would save and leave the game.
TEST_F(GameKeysRoad, ThePanelsCloseButtonGivesTheFocusBackToItsButtonOnTheRail) {
  closeOverlays();
  root_->resize(800, 450);
  ASSERT_TRUE(afterQueuedWork());
  context().inputMode().set(InputMode::keys);
  const struct {
    Qt::Key key;
    Panel panel;
    const char* button;
  } panels[] = {{Qt::Key_1, Panel::bank, "panel:bank"},
                {Qt::Key_4, Panel::realty, "panel:realty"},
                {Qt::Key_6, Panel::work, "panel:work"}};
  for (const auto& p : panels) {
    for (const auto& press : testing_support::focusPresses(context().gameActionDispatcher())) {
      SCOPED_TRACE(std::string(p.button) + " by " + press.name);
      pressKey(root_.get(), p.key);
      ASSERT_TRUE(waitUntil([&] { return shownPanel() == p.panel; }));
      ASSERT_TRUE(afterQueuedWork());
      auto* close = shown<QWidget>(QStringLiteral("panel.close"));
      ASSERT_TRUE(close);
      close->setFocus(Qt::TabFocusReason);
      press.press();
      ASSERT_TRUE(waitUntil([&] { return !shownPanel(); }));
      ASSERT_TRUE(afterQueuedWork());
      ASSERT_TRUE(QApplication::focusWidget());
      EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(p.button));
      EXPECT_EQ(location(), QStringLiteral("/play"));
    }
  }
}

// Up from the bar enters the open panel beside the city, by key and by pad alike, and the arrows
// go on from there to the panel's steppers; by geometry alone Up passed the panel by for the
// chips over the city.
TEST_F(GameKeysRoad, UpFromTheBarEntersTheOpenPanel) {
  closeOverlays();
  context().inputMode().set(InputMode::keys);
  const struct {
    const char* name;
    std::function<void(Qt::Key)> move;
  } ways[] = {
      {"arrows", [this](Qt::Key key) { pressKey(root_.get(), key); }},
      {"D-pad",
       [this](Qt::Key key) {
         context().gameActionDispatcher().run(key == Qt::Key_Up ? GameAction::up
                                                                : GameAction::down);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    pressKey(root_.get(), Qt::Key_5);
    ASSERT_TRUE(waitUntil([&] { return shownPanel() == Panel::home; }));
    ASSERT_TRUE(afterQueuedWork());
    PanelView* home = nullptr;
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->isVisible()) home = view;
    ASSERT_TRUE(home);
    for (const char* from : {"panel:home", "endMonth"}) {
      SCOPED_TRACE(from);
      auto* start = shown<QWidget>(QLatin1String(from));
      ASSERT_TRUE(start);
      start->setFocus(Qt::TabFocusReason);
      way.move(Qt::Key_Up);
      ASSERT_TRUE(afterQueuedWork());
      EXPECT_TRUE(home->isAncestorOf(QApplication::focusWidget()))
          << QApplication::focusWidget()->objectName().toStdString();
    }
    bool stepper = false;
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
      for (int i = 0; i < 30 && home->isAncestorOf(QApplication::focusWidget()); ++i) {
        stepper = stepper || QApplication::focusWidget()->objectName().startsWith(u"budget");
        way.move(key);
        ASSERT_TRUE(afterQueuedWork());
      }
      shown<QWidget>(QStringLiteral("panel:home"))->setFocus(Qt::TabFocusReason);
      way.move(Qt::Key_Up);
    }
    EXPECT_TRUE(stepper) << "the budget's steppers were never reached";
  }
}

// Confirming a deposit's form leaves the focus on the button that opened it, which the list has
// built anew around the new deposit: not on the first control of the panel, scrolled to the top.
TEST_F(GameKeysRoad, AfterADepositsFormTheFocusIsBackOnTheButtonThatOpenedIt) {
  closeOverlays();
  context().inputMode().set(InputMode::keys);
  pressKey(root_.get(), Qt::Key_1);
  ASSERT_TRUE(waitUntil([&] { return shownPanel() == Panel::bank; }));
  ASSERT_TRUE(afterQueuedWork());
  auto* deposits = shown<QAbstractButton>(QStringLiteral("tab:deposits"));
  ASSERT_TRUE(deposits);
  deposits->click();
  ASSERT_TRUE(afterQueuedWork());
  const struct {
    const char* button;
    const char* amount;
  } forms[] = {{"openRd", "400"}, {"openFd", "1000"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.button);
    const std::size_t before = state()->player().rds.size() + state()->player().fds.size();
    auto* open = shown<QAbstractButton>(QLatin1String(form.button));
    ASSERT_TRUE(open);
    open->setFocus(Qt::TabFocusReason);
    pressKey(root_.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    ASSERT_TRUE(afterQueuedWork());
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(form.amount));
    auto* confirm = topOverlay()->findChild<QWidget*>(QStringLiteral("confirm"));
    ASSERT_TRUE(confirm);
    confirm->setFocus(Qt::TabFocusReason);
    pressKey(root_.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() == nullptr; }));
    ASSERT_TRUE(afterQueuedWork());
    EXPECT_EQ(state()->player().rds.size() + state()->player().fds.size(), before + 1);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(form.button));
  }
}

// A new game of the first level, its saves going through the disk given, on the game screen in
// the whole window, the keyboard focus on the end-month button.
class MonthSaveRoad : public ::testing::Test {
 protected:
  void play(std::shared_ptr<FileSystem> disk) {
    testing_support::TestAppOptions options;
    options.fileSystem = std::move(disk);
    app_ = std::make_unique<testing_support::TestApp>(std::move(options));
    context().settings().setAutoReport(false);
    context().progress().setTutorialDone(true).waitForFinished();
    QFuture<void> started = session().start("first_tarnel");
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
    first_ = month();
    root_ = std::make_unique<MorvaneApp>(context());
    root_->resize(1280, 800);
    ASSERT_TRUE(showActive(*root_));
    context().router().go(QStringLiteral("/play"));
    ASSERT_TRUE(waitUntil([&] {
      for (auto* button : root_->findChildren<EndMonthButton*>(QStringLiteral("endMonth")))
        if (button->isVisible()) end_ = button;
      return end_ != nullptr;
    }));
    ASSERT_TRUE(afterQueuedWork());
    end_->setFocus(Qt::OtherFocusReason);
  }
  // The window goes first, then the game's last writes are waited for.
  void TearDown() override {
    root_.reset();
    EXPECT_TRUE(afterQueuedWork());
    if (app_) testing_support::closeGame(context());
  }

  AppContext& context() { return app_->context(); }
  SessionNotifier& session() { return context().session(); }
  std::int64_t month() { return session().get()->state->month; }
  QAbstractButton* visible(const QString& key) {
    for (auto* button : root_->findChildren<QAbstractButton*>(key))
      if (button->isVisible()) return button;
    return nullptr;
  }

  std::unique_ptr<testing_support::TestApp> app_;
  std::unique_ptr<MorvaneApp> root_;
  EndMonthButton* end_ = nullptr;
  std::int64_t first_ = 0;
};

// Month ends pressed while the last month end is still on its way to a stalled disk are held
// where they were made: the control says the month is being saved, N, pad Y and a click end
// nothing and are not kept for later, and a form opened meanwhile sees no month end land under
// it. Once the save is written the control ends the month again.
TEST_F(MonthSaveRoad, PressesWhileTheMonthIsSavedEndNothingThenOrLaterUnderAForm) {
  auto gate = std::make_shared<testing_support::GatedFileSystem>();
  // However the test ends, the disk goes on, so that the game's last writes finish.
  struct OpenAtTheEnd {
    testing_support::GatedFileSystem& gate;
    ~OpenAtTheEnd() { gate.open(); }
  } openAtTheEnd{*gate};
  play(gate);
  if (HasFatalFailure()) return;
  OverlayHost* host = OverlayHost::of(root_.get());
  ASSERT_TRUE(host);

  gate->close();
  QTest::keyClick(end_, Qt::Key_N);
  ASSERT_EQ(month(), first_ + 1);
  EXPECT_EQ(end_->text(), QStringLiteral("Saving…"));
  QTest::keyClick(end_, Qt::Key_N);
  context().gameActionDispatcher().run(GameAction::endMonth);
  QTest::mouseClick(end_, Qt::LeftButton);
  ASSERT_TRUE(afterQueuedWork());
  EXPECT_EQ(month(), first_ + 1) << "no press ends the month while it is being saved";

  QTest::keyClick(end_, Qt::Key_1);
  ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("tab:deposits")) != nullptr; }));
  QTest::mouseClick(visible(QStringLiteral("tab:deposits")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("openFd")) != nullptr; }));
  QTest::mouseClick(visible(QStringLiteral("openFd")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return host->top() != nullptr; }));
  Overlay* form = host->top();

  gate->open();
  ASSERT_TRUE(testing_support::monthEndSaved(context()));
  ASSERT_TRUE(afterQueuedWork());
  EXPECT_EQ(month(), first_ + 1) << "no month end landed under the form";
  EXPECT_EQ(session().get()->commands.size(), 1u);
  EXPECT_EQ(host->top(), form);

  pressKey(root_.get(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return host->top() == nullptr; }));
  EXPECT_EQ(end_->text(), QStringLiteral("End month"));
  QTest::mouseClick(end_, Qt::LeftButton);
  EXPECT_EQ(month(), first_ + 2) << "the control takes presses again";
  ASSERT_TRUE(testing_support::monthEndSaved(context()));
}

// Ten presses of N a quarter of a second apart on a disk whose every flush takes 0.4 s, the game
// looked at every few milliseconds as a kill would find it: the slot on the disk is never more
// than one month behind the game on screen, and the presses made while a month was saved end
// nothing, then or later.
TEST_F(MonthSaveRoad, OnADiskOfSlowFlushesTheSlotIsNeverMoreThanAMonthBehind) {
  play(std::make_shared<testing_support::SlowFlushFileSystem>(400));
  if (HasFatalFailure()) return;
  const QString slotFile = app_->folder() + QStringLiteral("/saves/slots/first_tarnel/state.json");
  const auto monthOnDisk = [&] {
    QFile file(slotFile);
    if (!file.open(QIODevice::ReadOnly)) return std::int64_t{-1};
    return SaveCodec::decode(file.readAll().toStdString()).state.month;
  };
  std::int64_t worstBehind = 0;
  int looks = 0;
  const auto look = [&] {
    worstBehind = std::max(worstBehind, month() - monthOnDisk());
    ++looks;
  };
  int written = 0;
  const Subscription saves = session().monthSaving().watch([&](bool saving) {
    if (!saving) ++written;
  });

  for (int press = 0; press < 10; ++press) {
    // What a player answers before the month may end.
    const auto decisions = session().get()->state->decisions;
    for (const PendingDecision& d : decisions)
      session().dispatch(Command(kPlayerId, ResolveDecision{d.id, d.options.front().id}));
    if (!context().engine().endTurnBlockers(*session().get()->state).empty())
      session().dispatch(Command(kPlayerId, CoverShortfall{ShortfallMethod::loan}));
    QTest::keyClick(end_, Qt::Key_N);
    look();
    const QDeadlineTimer next(250);
    waitUntil([&] {
      look();
      QThread::msleep(2);
      return next.hasExpired();
    });
  }
  const std::int64_t ended = month() - first_;
  EXPECT_LE(worstBehind, 1);
  EXPECT_GE(ended, 1);
  EXPECT_LE(ended, written + 1) << "a month ends only once the one before it is written";
  std::printf(
      "slow flushes: %lld months ended by 10 presses, %d saves written, %d looks, "
      "at worst %lld behind\n",
      static_cast<long long>(ended), written, looks, static_cast<long long>(worstBehind));
  ASSERT_TRUE(testing_support::monthEndSaved(context(), 10000));
  ASSERT_TRUE(afterQueuedWork());
  EXPECT_EQ(month() - first_, ended) << "no press was kept for later";
}

}  // namespace
}  // namespace morvane
