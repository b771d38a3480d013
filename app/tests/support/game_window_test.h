#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "context/app_context.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"

namespace morvane::testing_support {

// Puts a game in the session as a resumed one is, with no command sent yet, under the slot of
// its level id unless another is given.
inline void putInSession(AppContext& context, GameState state, std::string slotId = {}) {
  if (slotId.empty()) slotId = state.levelId;
  context.session().state().set(
      GameSession{std::move(slotId), std::make_shared<const GameState>(std::move(state)), {}});
}

// A context of its own for tests that play a game in its session. The teardown closes the game
// and waits for its last writes.
class SessionTest : public ::testing::Test {
 protected:
  void TearDown() override { closeGame(context()); }

  virtual AppContext& context() { return app_.context(); }

  // Starts a new game of the level in the session.
  void startLevel(const std::string& levelId) {
    auto started = context().session().start(levelId);
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
    ASSERT_TRUE(context().session().get().has_value());
  }
  // Puts the game in the session, as putInSession does.
  void use(GameState state) { putInSession(context(), std::move(state)); }

  TestApp app_;
};

// A window of 560 × 900 with its overlay layer over a context of its own, for a panel's tests.
class GameWindowTest : public SessionTest {
 protected:
  void SetUp() override {
    host_ = std::make_unique<OverlayHost>(&root_, clock_);
    root_.resize(560, 900);
    root_.show();
  }

  OverlayHost& host() { return *host_; }

  FakeClock clock_;
  QWidget root_;
  std::unique_ptr<OverlayHost> host_;
};

}  // namespace morvane::testing_support
