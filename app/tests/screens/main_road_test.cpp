// The main road, driven as a player drives it: only through the controls of the real
// application, found by their keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>

#include "app/morvane_app.h"
#include "art/hub_layout.h"
#include "context/app_context.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::waitUntil;

// The shipped first levels bring no decision with their fixed seeds; the first level of the
// second chapter does, in its second month with the seed 1. So the player here has finished
// the first chapter and been through the tutorial, and every new game takes the seed 1.
constexpr const char* kLevel = "first_loan";

std::unique_ptr<AppContext> playersContext(const QString& folder) {
  Progress progress;
  for (const char* done :
       {"first_tarnel", "rainy_day", "trim_the_budget", "covered", "fixed_and_steady"})
    progress.stars.emplace_back(done, 1);
  progress.tutorialDone = true;
  AppOverrides o = testing_support::shippedOverrides(folder);
  o.initialProgress = progress;
  o.newSeed = [] { return 1; };
  return std::make_unique<AppContext>(std::move(o));
}

class MainRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = playersContext(folder_.path());
    root_ = std::make_unique<MorvaneApp>(context());
    root_->resize(1280, 800);
    root_->show();
    EXPECT_TRUE(testing_support::afterQueuedWork());
  }
  void TearDown() override {
    root_.reset();
    EXPECT_TRUE(testing_support::afterQueuedWork());
    context_->prefs().waitForWrites();
  }

  AppContext& context() { return *context_; }
  QString location() { return context().router().location(); }
  const GameState* state() {
    const auto& session = context().session().get();
    return session ? session->state.get() : nullptr;
  }

  // The control under the key that a player can press now, if any.
  QAbstractButton* control(const QString& key) {
    for (auto* button : root_->findChildren<QAbstractButton*>(key))
      if (button->isVisible() && button->isEnabled()) return button;
    return nullptr;
  }
  QAbstractButton* controlStartingWith(const QString& prefix) {
    for (auto* button : root_->findChildren<QAbstractButton*>())
      if (button->objectName().startsWith(prefix) && button->isVisible() && button->isEnabled())
        return button;
    return nullptr;
  }
  // Waits for the control to be there and presses it.
  void press(const QString& key) {
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = control(key)) != nullptr; })) << key;
    button->click();
    ASSERT_TRUE(testing_support::afterQueuedWork());
  }

  // Plays on through whatever asks for the player: reports, decisions, shortfalls, month ends.
  // Stops when `until` holds, or when the level's result shows.
  void play(const std::function<bool()>& until) {
    for (int turns = 0; turns < 400 && !until() && !control(QStringLiteral("resultMap")); ++turns) {
      // What the last press opens, a report or a decision, comes a turn later.
      ASSERT_TRUE(testing_support::afterQueuedWork());
      if (auto* done = control(QStringLiteral("reportDone"))) {
        ++reports_;
        done->click();
      } else if (auto* option = controlStartingWith(QStringLiteral("option:"))) {
        ++decisions_;
        option->click();
      } else if (auto* cover = control(QStringLiteral("shortfall:liquidate"))) {
        cover->click();
      } else if (auto* miss = control(QStringLiteral("shortfall:defaultPayment"))) {
        miss->click();
      } else if (auto* end = control(QStringLiteral("endMonth"))) {
        end->click();
        ASSERT_TRUE(testing_support::monthEndSaved(context()));
      }
    }
  }

  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<MorvaneApp> root_;
  int reports_ = 0;
  int decisions_ = 0;
};

TEST_F(MainRoad, FromTheTitleToTheLevelResultWithALeaveAndAContinueOnTheWay) {
  press(QStringLiteral("title.campaign"));
  EXPECT_EQ(location(), QStringLiteral("/campaign"));
  press(QStringLiteral("level:") + QLatin1String(kLevel));
  EXPECT_EQ(location(), QStringLiteral("/level/") + QLatin1String(kLevel));
  press(QStringLiteral("briefing.start"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(state());
  EXPECT_EQ(state()->month, 1);

  // Months end, reports are read and a decision is answered.
  play([&] { return decisions_ > 0 && reports_ > 0 && !controlStartingWith("option:"); });
  ASSERT_GT(decisions_, 0);
  ASSERT_GT(reports_, 0);
  ASSERT_EQ(state()->status, GameStatus::playing);
  const std::int64_t month = state()->month;
  const std::size_t commands = context().session().get()->commands.size();

  // Leave, and come back through Continue to the same month.
  press(QStringLiteral("hud.back"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/campaign"); }));
  EXPECT_FALSE(state());
  press(QStringLiteral("campaignBack"));
  EXPECT_EQ(location(), QStringLiteral("/"));
  press(QStringLiteral("title.continue"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(state());
  EXPECT_EQ(state()->month, month);
  EXPECT_EQ(context().session().get()->commands.size(), commands);

  // On to the end of the level, and its result once.
  play([] { return false; });
  ASSERT_TRUE(control(QStringLiteral("resultMap")));
  EXPECT_NE(state()->status, GameStatus::playing);
  press(QStringLiteral("resultMap"));
  EXPECT_TRUE(waitUntil([&] { return location() == QStringLiteral("/campaign"); }));
  EXPECT_FALSE(control(QStringLiteral("resultMap")));
}

}  // namespace
}  // namespace morvane
