// The first level's tutorial against every key and pad button a new player may press while a
// step dims the screen: in keys mode with the focus on the bubble, in pointer mode with the focus
// left on a control under the scrim, and for the first key after the mouse. Only the step's own
// buttons may change anything; the game's month, the open panel, the page and the dialogs stay.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <string>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/focus_emphasis.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "screens/game_screen.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/app_road.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/tutorial_overlay.h"

namespace morvane {
namespace {

using testing_support::waitUntil;

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

const KeyCase kKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, {}},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, {}},
    {"N", Qt::Key_N, Qt::NoModifier, QStringLiteral("n")},
    {"G", Qt::Key_G, Qt::NoModifier, QStringLiteral("g")},
    {"1", Qt::Key_1, Qt::NoModifier, QStringLiteral("1")},
    {"4", Qt::Key_4, Qt::NoModifier, QStringLiteral("4")},
    {"6", Qt::Key_6, Qt::NoModifier, QStringLiteral("6")},
    {"[", Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("[")},
    {"]", Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]")},
    {"+", Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+")},
    {"?", Qt::Key_Question, Qt::NoModifier, QStringLiteral("?")},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, {}},
    {"Menu", Qt::Key_Menu, Qt::NoModifier, {}},
    {"Up", Qt::Key_Up, Qt::NoModifier, {}},
    {"Down", Qt::Key_Down, Qt::NoModifier, {}},
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier, {}},
};

const GameAction kPadPresses[] = {GameAction::back,      GameAction::endMonth,  GameAction::goals,
                                  GameAction::prevPanel, GameAction::nextPanel, GameAction::zoomIn,
                                  GameAction::menu,      GameAction::help};

class TutorialRoad : public testing_support::AppRoad {
 protected:
  void SetUp() override {
    openActive();
    context().router().go(QStringLiteral("/level/first_tarnel"));
    ASSERT_TRUE(settled());
    auto* start = root_->findChild<QAbstractButton*>(QStringLiteral("briefing.start"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return location() == QStringLiteral("/play") && !step().empty(); }));
    // On the offscreen platform the window stops being the active one once the game screen
    // is up; the desktop keeps it active, and keys need it so.
    if (!QGuiApplication::focusWindow()) {
      root_->activateWindow();
      QApplication::setActiveWindow(root_.get());
      ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
    }
    screen_ = root_->findChild<GameScreen*>();
    ASSERT_TRUE(screen_);
    overlay_ = root_->findChild<TutorialOverlay*>();
    ASSERT_TRUE(overlay_);
  }

  std::string step() {
    const TutorialStep* running = context().tutorial().step();
    return running ? running->id : std::string();
  }
  QWidget* focus() { return QApplication::focusWidget(); }
  QWidget* bubble() { return overlay_->bubble(); }
  QAbstractButton* bubbleButton(const char* key) {
    return bubble()->findChild<QAbstractButton*>(QLatin1String(key));
  }
  bool focusInBubble() { return focus() && bubble()->isAncestorOf(focus()); }
  // A control under the scrim, as the pointer leaves the focus there.
  QWidget* underTheScrim() {
    auto* end = root_->findChild<QAbstractButton*>(QStringLiteral("endMonth"));
    return end && end->isVisible() ? end
                                   : screen_->findChild<QWidget*>(QStringLiteral("panel:bank"));
  }

  // What only the step's own buttons may change.
  struct Seen {
    std::int64_t month;
    std::optional<Panel> panel;
    QString location;
    int overlays;
    std::string step;
    bool operator==(const Seen&) const = default;
  };
  Seen seen() {
    OverlayHost* host = OverlayHost::of(root_.get());
    return {state()->month, screen_->currentPanel(), location(), host ? host->depth() : 0, step()};
  }

  void press(const KeyCase& c) {
    QWidget* to = focus() ? focus() : root_.get();
    QTest::keyClick(to, c.key, c.modifiers);
    ASSERT_TRUE(settled());
  }

  void goTo(const char* id) {
    while (step() != id && !step().empty())
      context().tutorial().next();
    ASSERT_EQ(step(), id);
    ASSERT_TRUE(waitUntil([&] { return overlay_->isVisible() && overlay_->blocking(); }));
  }

  GameScreen* screen_ = nullptr;
  TutorialOverlay* overlay_ = nullptr;
};

TEST_F(TutorialRoad, ADimmedStepTakesNoKeyAndNoPadButtonForTheGameBeneath) {
  for (const char* id : {"welcome", "cash", "goals", "finish"}) {
    SCOPED_TRACE(id);
    goTo(id);
    for (const bool keysMode : {true, false}) {
      for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(std::string(keysMode ? "keys, " : "after the mouse, ") + c.name);
        if (keysMode) {
          context().inputMode().set(InputMode::keys);
          bubbleButton("tutorialNext")->setFocus(Qt::OtherFocusReason);
        } else {
          // The pointer left the focus under the scrim; the next key is the first by keys.
          context().inputMode().set(InputMode::pointer);
          underTheScrim()->setFocus(Qt::MouseFocusReason);
          ASSERT_FALSE(focusInBubble());
        }
        const Seen before = seen();
        press(c);
        EXPECT_EQ(seen(), before);
        // The key lands in the bubble; from outside it, on its main button alone.
        ASSERT_TRUE(focusInBubble()) << (focus() ? focus()->objectName().toStdString() : "none");
        if (!keysMode) {
          EXPECT_EQ(focus(), bubbleButton("tutorialNext"));
        }
      }
      // The pad's game buttons, from the bubble and from under the scrim alike.
      for (const GameAction action : kPadPresses) {
        SCOPED_TRACE("pad action " + std::to_string(static_cast<int>(action)));
        if (keysMode)
          bubbleButton("tutorialNext")->setFocus(Qt::OtherFocusReason);
        else
          underTheScrim()->setFocus(Qt::MouseFocusReason);
        const Seen before = seen();
        context().gameActionDispatcher().fromPad(action);
        ASSERT_TRUE(settled());
        EXPECT_EQ(seen(), before);
      }
      // Select from under the scrim only brings the focus to Next.
      underTheScrim()->setFocus(Qt::MouseFocusReason);
      const Seen before = seen();
      context().gameActionDispatcher().fromPad(GameAction::select);
      ASSERT_TRUE(settled());
      EXPECT_EQ(seen(), before);
      EXPECT_EQ(focus(), bubbleButton("tutorialNext"));
    }
  }
}

TEST_F(TutorialRoad, TabComesRoundInsideTheBubbleAndReturnPressesItsButton) {
  goTo("welcome");
  context().inputMode().set(InputMode::keys);
  QAbstractButton* next = bubbleButton("tutorialNext");
  QAbstractButton* skip = bubbleButton("tutorialSkip");
  // The step puts the focus on Next for a player on keys, once.
  ASSERT_TRUE(waitUntil([&] { return focus() == next; }));
  ASSERT_TRUE(settled());
  const struct {
    KeyCase key;
    QAbstractButton* lands;
  } walk[] = {{kKeys[0], skip}, {kKeys[0], next}, {kKeys[1], skip}, {kKeys[1], next}};
  for (const auto& w : walk) {
    press(w.key);
    EXPECT_EQ(focus(), w.lands) << w.key.name;
  }
  // Return and Space press the focused button, and the D-pad's select the same.
  press({"Return", Qt::Key_Return, Qt::NoModifier, {}});
  EXPECT_EQ(step(), "cash");
  ASSERT_TRUE(waitUntil([&] { return focus() == bubbleButton("tutorialNext"); }));
  press({"Space", Qt::Key_Space, Qt::NoModifier, {}});
  EXPECT_EQ(step(), "goals");
  ASSERT_TRUE(waitUntil([&] { return focus() == bubbleButton("tutorialNext"); }));
  context().gameActionDispatcher().fromPad(GameAction::select);
  ASSERT_TRUE(settled());
  EXPECT_EQ(step(), "bank");
  EXPECT_EQ(state()->month, 1);

  // A step the player completes by acting holds nothing: N ends the month as always.
  ASSERT_FALSE(overlay_->blocking());
  screen_->findChild<QWidget*>(QStringLiteral("panel:bank"))->setFocus(Qt::OtherFocusReason);
  press(kKeys[2]);
  EXPECT_EQ(state()->month, 2);
}

// A click on the dim leaves the focus on Next, unseen. The first key after it shows the focus
// there and does nothing else, whatever the key: Shift+Tab, Tab or Left do not go on to "Skip
// tutorial", and Return does not press Next. The key after that acts.
TEST_F(TutorialRoad, TheFirstKeyAfterAClickOnTheDimOnlyShowsTheFocusOnNext) {
  goTo("welcome");
  QAbstractButton* next = bubbleButton("tutorialNext");
  QAbstractButton* skip = bubbleButton("tutorialSkip");
  const struct {
    KeyCase key;
    bool shiftFirst;  // the Shift goes down on its own first, as a player's finger does
  } firsts[] = {
      {kKeys[1], true},
      {kKeys[1], false},
      {kKeys[0], false},
      {{"Left", Qt::Key_Left, Qt::NoModifier, {}}, false},
  };
  for (const auto& f : firsts) {
    SCOPED_TRACE(std::string(f.key.name) + (f.shiftFirst ? " after Shift" : ""));
    context().inputMode().set(InputMode::keys);
    next->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(overlay_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(settled());
    ASSERT_EQ(context().inputMode().get(), InputMode::pointer);
    ASSERT_EQ(focus(), next);
    ASSERT_FALSE(showsFocusEmphasis(next));
    if (f.shiftFirst) QTest::keyPress(focus(), Qt::Key_Shift);
    press(f.key);
    if (f.shiftFirst) QTest::keyRelease(focus(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(step(), "welcome");
    EXPECT_EQ(focus(), next);
    EXPECT_TRUE(showsFocusEmphasis(next));
    press(f.key);
    EXPECT_EQ(focus(), skip);
  }
  // Return and Space as the first key press nothing either; then they press Next.
  for (const KeyCase& key : {KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, {}},
                             KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, {}}}) {
    SCOPED_TRACE(key.name);
    const std::string before = step();
    next = bubbleButton("tutorialNext");
    next->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(overlay_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(settled());
    press(key);
    EXPECT_EQ(step(), before);
    EXPECT_EQ(focus(), next);
    press(key);
    EXPECT_NE(step(), before);
  }
}

// The mean lightness of each cell of a grid over the area, to compare two pictures of it.
std::vector<double> cellLightness(const QImage& image, const QRect& area, int across, int down) {
  std::vector<double> cells;
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      const QRect cell(area.x() + area.width() * i / across, area.y() + area.height() * j / down,
                       area.width() / across, area.height() / down);
      double sum = 0;
      for (int y = cell.top(); y <= cell.bottom(); y += 2)
        for (int x = cell.left(); x <= cell.right(); x += 2)
          sum += QColor(image.pixel(x, y)).lightness();
      cells.push_back(sum / ((cell.width() + 1) / 2 * ((cell.height() + 1) / 2)));
    }
  return cells;
}

TEST_F(TutorialRoad, EachStepLeavesOnTheCityOnlyWhatItDraws) {
  QWidget* city = root_->findChild<QWidget*>(QStringLiteral("cityArea"));
  ASSERT_TRUE(city);
  const auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    // The bubble at rest and what its last move queued drawn.
    ASSERT_TRUE(waitUntil([&] { return bubble()->geometry() == overlay_->bubbleRest(); }));
    ASSERT_TRUE(settled());
    // What the window shows is its backing store; a fresh render of every widget is what it
    // should show. Only the movers differ between the two.
    const QImage shown =
        root_->screen()->grabWindow(root_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = root_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    const QRect area(city->mapTo(root_.get(), QPoint(0, 0)), city->size());
    const std::vector<double> a = cellLightness(shown, area, 8, 6);
    const std::vector<double> b = cellLightness(fresh, area, 8, 6);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(a[i], b[i], 14) << "cell " << i << " keeps a picture of an earlier step";
  };
  check(step());
  for (const char* next : {"cash", "goals", "bank"}) {
    QTest::mouseClick(bubbleButton("tutorialNext"), Qt::LeftButton);
    ASSERT_EQ(step(), next);
    check(next);
  }
  QTest::mouseClick(screen_->findChild<QAbstractButton*>(QStringLiteral("panel:bank")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return step() == "deposits"; }));
  check(step());
}

// The window changing its arrangement under a step keeps the step's bubble, its Skip and its
// ring, around the step's control in the new arrangement: the bar's bank button, then the
// rail's, and back. A pad's A there opens the bank; it never leaves the game.
TEST_F(TutorialRoad, TheStepFollowsItsControlIntoTheWindowsNewArrangement) {
  while (step() != "bank" && !step().empty())
    context().tutorial().next();
  ASSERT_EQ(step(), "bank");
  context().inputMode().set(InputMode::pad);
  for (const QSize size : {QSize(1280, 800), QSize(800, 450), QSize(1280, 800), QSize(800, 450)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    root_->resize(size);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(settled());
    ASSERT_FALSE(overlay_->bubbleOnScreen().isNull()) << "no bubble";
    EXPECT_TRUE(bubbleButton("tutorialSkip")->isVisible());
    QWidget* bank = nullptr;
    for (auto* button : root_->findChildren<QWidget*>(QStringLiteral("panel:bank")))
      if (button->isVisible()) bank = button;
    ASSERT_TRUE(bank);
    ASSERT_TRUE(overlay_->hole());
    const QPoint centre = overlay_->mapFromGlobal(bank->mapToGlobal(bank->rect().center()));
    EXPECT_TRUE(overlay_->hole()->contains(centre)) << "the ring is elsewhere";
    ASSERT_TRUE(focus());
    EXPECT_NE(focus()->objectName(), QStringLiteral("hud.back"));
  }
  context().gameActionDispatcher().fromPad(GameAction::select);
  ASSERT_TRUE(settled());
  EXPECT_EQ(location(), QStringLiteral("/play"));
  EXPECT_EQ(screen_->currentPanel(), Panel::bank);
}

// In a short window the side panel fills the window's end: the bubble of a step inside it stands
// beside it, over the city, and covers none of what the step asks the player to read there.
TEST_F(TutorialRoad, TheBubbleOfAStepInsideThePanelStandsBesideIt) {
  while (step() != "bank" && !step().empty())
    context().tutorial().next();
  ASSERT_EQ(step(), "bank");
  root_->resize(800, 450);
  ASSERT_TRUE(settled());
  screen_->openPanel(Panel::bank);
  ASSERT_TRUE(settled());
  ASSERT_TRUE(settled());
  for (const char* id : {"deposits", "openRd"}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(step(), id);
    QWidget* pane = screen_->findChild<QWidget*>(QStringLiteral("sidePane"));
    ASSERT_TRUE(pane && pane->isVisible());
    const QRect panel(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    ASSERT_FALSE(overlay_->bubbleOnScreen().isNull());
    // Where it comes to rest: it may still be on its way there.
    const QRect bubble(overlay_->mapToGlobal(overlay_->bubbleRest().topLeft()),
                       overlay_->bubbleRest().size());
    EXPECT_FALSE(bubble.intersects(panel)) << bubble << " over " << panel;
    if (std::string(id) == "deposits") {
      auto* tab = pane->findChild<QAbstractButton*>(QStringLiteral("tab:deposits"));
      ASSERT_TRUE(tab);
      tab->click();
      ASSERT_TRUE(settled());
      ASSERT_TRUE(settled());
    }
  }
}

}  // namespace
}  // namespace morvane
