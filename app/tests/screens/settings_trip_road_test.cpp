// A trip to Settings from the game menu and back leaves the focus where the player left the game,
// also when a change of theme or language there has made the game's controls anew: never on the
// back arrow, where the next Return would save and leave the game.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <functional>
#include <string>

#include "commands/commands.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "state/settings.h"
#include "support/late_game_road.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::waitUntil;

class SettingsTrip : public testing_support::LateGameRoad {};

TEST_F(SettingsTrip, TheFocusComesBackWhereThePlayerLeftTheGameWhateverChanged) {
  context().inputMode().set(InputMode::keys);
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"the theme",
       [this] {
         const bool dark = context().settings().get().themeMode == ThemeMode::dark;
         auto* part = shown<QAbstractButton>(dark ? QStringLiteral("theme:light")
                                                  : QStringLiteral("theme:dark"));
         ASSERT_TRUE(part);
         part->setFocus(Qt::TabFocusReason);
         pressKey(root_.get(), Qt::Key_Space);
       }},
      {"the language",
       [this] {
         const bool german = context().settings().get().language == "de";
         context().settings().setLanguage(german ? "en" : "de");
       }},
  };
  struct Spot {
    const char* what;
    std::function<QWidget*()> focus;
  };
  const Spot spots[] = {
      {"a deposit's button in the bank",
       [this]() -> QWidget* {
         openPanel(Qt::Key_1, "tab:deposits");
         return shown(QStringLiteral("openFd"));
       }},
      {"a fund's Invest",
       [this]() -> QWidget* {
         openPanel(Qt::Key_2, "tab:funds");
         return shown(QStringLiteral("invest:tarnel_liquid"));
       }},
      {"a panel button", [this] { return shown(QStringLiteral("panel:news")); }},
  };
  for (const Spot& spot : spots) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(spot.what) + ", changing " + change.what);
      QWidget* start = spot.focus();
      ASSERT_TRUE(start);
      const QString key = start->objectName();
      start->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(afterQueuedWork());
      pressKey(root_.get(), Qt::Key_Menu);
      ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("menu:settings")) != nullptr; }));
      shown(QStringLiteral("menu:settings"))->setFocus(Qt::TabFocusReason);
      pressKey(root_.get(), Qt::Key_Return);
      ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings"); }));
      ASSERT_TRUE(afterQueuedWork());
      change.make();
      ASSERT_TRUE(afterQueuedWork());
      pressKey(root_.get(), Qt::Key_Escape);
      ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
      ASSERT_TRUE(afterQueuedWork());
      EXPECT_EQ(focusKey(), key);
      // Return there does what the control does; never leaves the game.
      EXPECT_NE(focusKey(), QStringLiteral("hud.back"));
    }
  }
  context().settings().setLanguage("en");
  ASSERT_TRUE(afterQueuedWork());
}

}  // namespace
}  // namespace morvane
