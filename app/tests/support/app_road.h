#pragma once

// The real application in a window, as the road tests drive it through its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "state/session.h"
#include "support/player_keys.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/tutorial_overlay.h"

namespace morvane::testing_support {

class AppRoad : public ::testing::Test {
 protected:
  // The window's parts deleted later are deleted before the next test.
  void TearDown() override {
    root_.reset();
    EXPECT_TRUE(afterQueuedWork());
  }

  // The application's window at 1280×800.
  void open() {
    root_ = std::make_unique<MorvaneApp>(context());
    root_->resize(1280, 800);
  }

  // The window opened, shown and active, as a player finds it, and settled.
  void openActive() {
    open();
    root_->show();
    QApplication::setActiveWindow(root_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_.get()));
    ASSERT_TRUE(afterQueuedWork());
  }

  // The window opened and active on the game screen of the session, settled.
  void openGame() {
    openActive();
    if (HasFatalFailure()) return;
    context().router().go(QStringLiteral("/play"));
    ASSERT_TRUE(waitUntil([this] {
      const QWidget* page = context().router().currentPage();
      return page && page->isVisible();
    }));
    ASSERT_TRUE(afterQueuedWork());
  }

  // What a key, click or pad button set going has run, and the tutorial has checked its step
  // once, as it does after each frame it draws.
  bool settled() {
    if (!afterQueuedWork()) return false;
    if (auto* overlay = root_ ? root_->findChild<TutorialOverlay*>() : nullptr) overlay->tick();
    return afterQueuedWork();
  }

  AppContext& context() { return app_.context(); }
  QString location() { return context().router().location(); }
  const GameState* state() {
    const auto& session = context().session().get();
    return session ? session->state.get() : nullptr;
  }
  // Closes what lies over the game (a month report, a notice) as a keyboard player would.
  void closeOverlays() {
    for (int i = 0; i < 5; ++i) {
      OverlayHost* host = OverlayHost::of(root_.get());
      if (!host || !host->top()) return;
      const int depth = host->depth();
      pressKey(root_.get(), Qt::Key_Escape);
      waitUntil([&] { return host->depth() < depth; });
    }
    ADD_FAILURE() << "something over the game does not close";
  }
  // The first control of the key that shows, or null.
  template <typename W = QWidget>
  W* shown(const QString& key) {
    for (auto* widget : root_->findChildren<W*>(key))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  // The dialog or sheet on top, which alone takes input; null when none is open.
  QWidget* topOverlay() {
    OverlayHost* host = OverlayHost::of(root_.get());
    return host ? host->top() : nullptr;
  }

  TestApp app_;
  std::unique_ptr<MorvaneApp> root_;
};

}  // namespace morvane::testing_support
