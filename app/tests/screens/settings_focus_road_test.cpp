// Settings by a pad, from a late game: a change there (currency, region, size, language, theme)
// leaves the focus on the setting changed, made anew for its new value, and back in the game on
// the control the player left; the D-pad's Up and Down reach every control in reading order, the
// volume sliders too; and no sideways move lands on the way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/spatial_focus.h"
#include "state/settings.h"
#include "support/late_game_road.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::waitUntil;

class SettingsFocus : public testing_support::LateGameRoad {
 protected:
  void SetUp() override {
    LateGameRoad::SetUp();
    context().inputMode().set(InputMode::pad);
  }
  void TearDown() override {
    context().settings().setLanguage("en");
    EXPECT_TRUE(afterQueuedWork());
    LateGameRoad::TearDown();
  }

  void pad(GameAction action) {
    context().gameActionDispatcher().fromPad(action);
    ASSERT_TRUE(settled());
  }
  // By the D-pad, down the page or up it, until the focus is on a control whose key starts so.
  bool walkTo(const QString& key, GameAction way) {
    for (int i = 0; i < 40 && !focusKey().startsWith(key); ++i)
      pad(way);
    return focusKey().startsWith(key);
  }
  // A on a drop-down, then the item `steps` after the chosen one, and A.
  void chooseItemAfter(int steps = 1) {
    pad(GameAction::select);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    for (int i = 0; i < steps; ++i)
      pad(GameAction::down);
    pad(GameAction::select);
    ASSERT_FALSE(QApplication::activePopupWidget());
  }
  // Settings' controls in reading order, from the page's scrolled list: the back arrow above it
  // is not one of them.
  std::vector<std::string> settingsInReadingOrder() {
    auto* scroll = shown<QScrollArea>(QStringLiteral("page.scroll"));
    std::vector<std::string> keys;
    if (!scroll) return keys;
    for (QWidget* stop : focusStopsInReadingOrder(scroll->widget()))
      keys.push_back(stop->objectName().toStdString());
    return keys;
  }
  static std::string key() { return focusKey().toStdString(); }
};

TEST_F(SettingsFocus, AChangeKeepsTheFocusOnTheSettingAndBackInTheGameWhereThePlayerWas) {
  struct Change {
    const char* what;
    const char* control;  // its key, or the start of its key
    GameAction way;       // from the language, at the top, toward it
    std::function<void()> make;
  };
  const Change changes[] = {
      {"currency", "currency:", GameAction::down, [&] { chooseItemAfter(); }},
      {"region", "region:uk", GameAction::down, [&] { pad(GameAction::select); }},
      {"size", "uiScale", GameAction::down, [&] { chooseItemAfter(); }},
      // System, English, Arabic, then German.
      {"language", "language", GameAction::up, [&] { chooseItemAfter(3); }},
      {"theme", "theme:", GameAction::down, [&] { pad(GameAction::right); }},
  };
  openPanel(Qt::Key_2, "tab:funds");
  QWidget* start = shown(QStringLiteral("invest:tarnel_liquid"));
  ASSERT_TRUE(start);
  const QString left = start->objectName();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const Settings before = context().settings().get();
    shown(left)->setFocus(Qt::TabFocusReason);
    // Start, down to Settings, A.
    pad(GameAction::menu);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("menu:settings")) != nullptr; }));
    ASSERT_TRUE(walkTo(QStringLiteral("menu:settings"), GameAction::down)) << key();
    pad(GameAction::select);
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings"); }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(walkTo(QLatin1String(change.control), change.way)) << key();

    change.make();
    ASSERT_TRUE(settled());
    EXPECT_NE(context().settings().get(), before) << "nothing changed";
    EXPECT_TRUE(focusKey().startsWith(QLatin1String(change.control))) << key();
    if (std::string(change.what) == "currency") {
      EXPECT_EQ(key(), "currency:" + context().currency().get().id);
    }
    // The next move goes on from there, not to the way out.
    const std::string changed = key();
    pad(GameAction::down);
    EXPECT_NE(key(), "settingsBack");
    EXPECT_NE(key(), changed);

    // B: back in the game on the control left there.
    pad(GameAction::back);
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(key(), left.toStdString());
  }
}

TEST_F(SettingsFocus, UpAndDownReachEveryControlInReadingOrder) {
  context().router().push(QStringLiteral("/settings"));
  ASSERT_TRUE(settled());
  const std::vector<std::string> expected = settingsInReadingOrder();
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(expected.front(), "language");
  shown(QStringLiteral("language"))->setFocus(Qt::TabFocusReason);
  for (const GameAction way : {GameAction::down, GameAction::up}) {
    SCOPED_TRACE(way == GameAction::down ? "down" : "up");
    std::vector<std::string> seen{key()};
    for (int i = 0; i < 60; ++i) {
      pad(way);
      if (key() != seen.back()) seen.push_back(key());
    }
    std::vector<std::string> want = expected;
    if (way == GameAction::up) {
      std::reverse(want.begin(), want.end());
      // Above the first setting lies the back arrow.
      want.push_back("settingsBack");
    }
    EXPECT_EQ(seen, want);
  }
}

TEST_F(SettingsFocus, NoSidewaysMoveLandsOnTheBackArrow) {
  for (const QSize size : {QSize(1280, 800), QSize(800, 450)}) {
    SCOPED_TRACE(std::to_string(size.width()));
    root_->resize(size);
    context().router().push(QStringLiteral("/settings"));
    ASSERT_TRUE(settled());
    for (const std::string& control : settingsInReadingOrder()) {
      for (const GameAction way : {GameAction::left, GameAction::right}) {
        SCOPED_TRACE(control + (way == GameAction::left ? " left" : " right"));
        QWidget* from = shown(QString::fromStdString(control));
        if (!from) continue;  // a choice made anew by the last move
        from->setFocus(Qt::TabFocusReason);
        pad(way);
        EXPECT_NE(key(), "settingsBack");
      }
    }
    context().router().pop();
    ASSERT_TRUE(settled());
  }
}

}  // namespace
}  // namespace morvane
