// The whole road by a pad alone, as SDL reports a controller to the real application: from the
// title to free play, a level's briefing, a running game with a panel open, and back out to the
// menus. No key and no click is sent on the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/input_test_support.h"
#include "input/sdl_pad_source.h"
#include "panels/panel_view.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/app_road.h"
#include "support/test_app.h"
#include "support/virtual_pad.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/money_field.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::showActive;
using testing_support::TestApp;
using testing_support::waitUntil;

// Counts the keys and clicks that reach the application, but those the pad's actions become in
// an open list.
class KeysAndClicks : public QObject {
 public:
  int count = 0;
  const GameActionDispatcher* dispatcher = nullptr;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (dispatcher && dispatcher->sendingKeys()) break;
        ++count;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        ++count;
        break;
      default:
        break;
    }
    return false;
  }
};

class PadRoad : public testing_support::AppRoad {
 protected:
  static void SetUpTestSuite() { testing_support::useOnlyVirtualPads(); }

  void SetUp() override {
    context().progress().setTutorialDone(true).waitForFinished();
    open();
    ASSERT_TRUE(showActive(*root_));
    inputs_.dispatcher = &context().gameActionDispatcher();
    qApp->installEventFilter(&inputs_);
    ASSERT_TRUE(afterQueuedWork());
    // SDL opens after the title's first frame, as in the game.
    source_ = root_->findChild<SdlPadSource*>();
    ASSERT_NE(source_, nullptr);
    ASSERT_TRUE(waitUntil([&] { return source_->available(); }));
  }
  void TearDown() override {
    qApp->removeEventFilter(&inputs_);
    AppRoad::TearDown();
  }

  // The pad is seen once the source has read SDL's news of it.
  bool connected() {
    source_->poll();
    return !source_->list().empty();
  }
  // A press and a release: the source reads each at once, as its timer's poll would, and what
  // it sets going runs.
  void tap(testing_support::VirtualPad& pad, SDL_GameControllerButton button) {
    // In the game, as a dialog opens over it, too.
    if (location() == QStringLiteral("/play")) {
      ASSERT_TRUE(activeAgain());
    }
    for (const bool down : {true, false}) {
      pad.button(button, down);
      source_->poll();
      ASSERT_TRUE(settled());
    }
  }

  // On the offscreen platform the window is no longer the active one once the game screen is
  // up (nothing else is open); a pad is rightly ignored then, so the window is made active again
  // as the desktop keeps it.
  bool activeAgain() {
    if (QGuiApplication::focusWindow()) return true;
    root_->activateWindow();
    QApplication::setActiveWindow(root_.get());
    return waitUntil([] { return QGuiApplication::focusWindow() != nullptr; });
  }

  QString focused() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<nothing>");
  }

  // Moves the focus with the D-pad toward the control, as a player looking at the screen would,
  // until it is reached; false when it never is.
  bool reach(testing_support::VirtualPad& pad, const QString& key) {
    for (int i = 0; i < 30 && !focused().startsWith(key); ++i) {
      QWidget* goal = nullptr;
      for (auto* w : root_->findChildren<QWidget*>())
        if (w->objectName().startsWith(key) && w->isVisible() && w->focusPolicy() != Qt::NoFocus)
          goal = goal ? goal : w;
      QWidget* focus = QApplication::focusWidget();
      if (!goal || !focus) return false;
      const QPoint to = goal->mapTo(root_.get(), goal->rect().center());
      const QPoint from = focus->mapTo(root_.get(), focus->rect().center());
      const QPoint d = to - from;
      // Along the row it lies on; from another row, up or down the page to it first.
      const bool across = std::abs(d.x()) > std::abs(d.y()) && std::abs(d.y()) < focus->height();
      tap(pad,
          across ? (d.x() > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                 : (d.y() > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP));
    }
    return focused().startsWith(key);
  }

  KeysAndClicks inputs_;
  SdlPadSource* source_ = nullptr;
};

TEST_F(PadRoad, FromTheTitleIntoAFreeGameAPanelAndBackOutByPadAlone) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());

  // The title: down to Free play, then A.
  ASSERT_EQ(location(), QStringLiteral("/"));
  ASSERT_TRUE(reach(pad, QStringLiteral("title.free"))) << focused().toStdString();
  EXPECT_EQ(context().inputMode().get(), InputMode::pad);
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/free"); }));

  // Free play: down onto the first level's card, then A for its briefing.
  ASSERT_TRUE(reach(pad, QStringLiteral("freeLevel:"))) << focused().toStdString();
  const QString level = focused().section(u':', 1);
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/level/") + level; }));

  // The briefing: to Start, then A; the game begins.
  ASSERT_TRUE(reach(pad, QStringLiteral("briefing.start"))) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(context().session().get());
  EXPECT_EQ(context().session().get()->state->levelId, level.toStdString());
  ASSERT_TRUE(afterQueuedWork());

  ASSERT_TRUE(activeAgain());

  // Whatever the first month opens over the city (a report, a decision) is answered with A.
  for (int i = 0; i < 6 && topOverlay(); ++i) {
    QWidget* answered = topOverlay();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != answered; }));
  }
  ASSERT_FALSE(topOverlay());

  // RB opens the first panel, the bank, beside the city.
  const auto shownPanel = [&]() -> std::optional<Panel> {
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->isVisible()) return view->panel();
    return std::nullopt;
  };
  tap(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  ASSERT_TRUE(waitUntil([&] { return shownPanel() == Panel::bank; }))
      << (shownPanel() ? static_cast<int>(*shownPanel()) : -1);

  // Start opens the game menu; down to Save and exit, then A: back in free play.
  tap(pad, SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
  ASSERT_TRUE(reach(pad, QStringLiteral("menu:exit"))) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/free"); }, 5000));
  EXPECT_FALSE(context().session().get());

  // B goes back one screen at a time, to the title.
  ASSERT_TRUE(afterQueuedWork());
  tap(pad, SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/"); }));

  EXPECT_EQ(inputs_.count, 0) << "keys or clicks were sent";
  EXPECT_EQ(context().inputMode().get(), InputMode::pad);
}

TEST_F(PadRoad, TheDpadSetsEverySliderOfACustomGameAndTheVolumes) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());
  const auto valueOf = [&](const QString& key) {
    auto* slider = root_->findChild<StepSlider*>(key);
    return slider ? slider->current() : -1.0;
  };
  const struct {
    const char* route;
    const char* key;
  } sliders[] = {
      {"/free/custom", "customSalary"},    {"/free/custom", "customSavings"},
      {"/free/custom", "customRent"},      {"/free/custom", "customFood"},
      {"/free/custom", "customTransport"}, {"/free/custom", "customFun"},
      {"/settings", "volume:music"},       {"/settings", "volume:effects"},
  };
  for (const auto& s : sliders) {
    SCOPED_TRACE(s.key);
    const QString key = QLatin1String(s.key);
    if (location() != QLatin1String(s.route)) {
      context().router().go(QLatin1String(s.route));
      ASSERT_TRUE(afterQueuedWork());
      tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the pad's first move takes the page's focus
    }
    ASSERT_TRUE(reach(pad, key)) << focused().toStdString();
    const double start = valueOf(key);
    // Right and left turn it, one way or the other from wherever it started.
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    if (valueOf(key) == start) tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const double turned = valueOf(key);
    EXPECT_NE(turned, start) << "the D-pad did not move the slider";
    EXPECT_EQ(focused(), key) << "the D-pad moved the focus off the slider";
    if (key == QStringLiteral("volume:music")) {
      EXPECT_DOUBLE_EQ(context().settings().get().musicVolume, turned);
    }
    if (key == QStringLiteral("volume:effects")) {
      EXPECT_DOUBLE_EQ(context().settings().get().effectsVolume, turned);
    }
  }
  // Up and down move on from a slider, and leave it as it is.
  const double effects = valueOf(QStringLiteral("volume:effects"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_NE(focused(), QStringLiteral("volume:effects"));
  EXPECT_EQ(valueOf(QStringLiteral("volume:effects")), effects);
  EXPECT_EQ(inputs_.count, 0) << "keys or clicks were sent";
}

// Every setting changes by a pad alone. A row of choices is one stop, on the chosen part, and
// the D-pad goes along it; a drop-down's list takes the D-pad and A; switches and rows take A.
TEST_F(PadRoad, EverySettingChangesByThePadAlone) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());
  const auto settings = [&] { return context().settings().get(); };
  context().router().go(QStringLiteral("/settings"));
  ASSERT_TRUE(afterQueuedWork());
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the pad's first move takes the page's focus
  // Down the page, or up it, until the focus is on the control: the page scrolls on the way.
  const auto walkTo = [&](const QString& key, SDL_GameControllerButton way) {
    for (int i = 0; i < 40 && !focused().startsWith(key); ++i)
      tap(pad, way);
    return focused().startsWith(key);
  };
  const auto downTo = [&](const char* key) {
    return walkTo(QLatin1String(key), SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  };
  const auto upTo = [&](const char* key) {
    return walkTo(QLatin1String(key), SDL_CONTROLLER_BUTTON_DPAD_UP);
  };

  // The Appearance row: reached on its chosen part, Right chooses along it and stops at its end.
  ASSERT_TRUE(downTo("theme:")) << focused().toStdString();
  EXPECT_EQ(focused(), QStringLiteral("theme:system"));
  // Down from its first part, which lies over the sound's long slider and beside nothing below,
  // goes to the row just below all the same.
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused(), QStringLiteral("uiScale"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused(), QStringLiteral("theme:system"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(settings().themeMode, ThemeMode::light);
  EXPECT_EQ(focused(), QStringLiteral("theme:light"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(settings().themeMode, ThemeMode::dark);
  EXPECT_EQ(focused(), QStringLiteral("theme:dark")) << "Right left the row at its end";
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(settings().themeMode, ThemeMode::light);
  // Down leaves the row for the size below; Up from there comes back on the chosen part.
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused(), QStringLiteral("uiScale"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused(), QStringLiteral("theme:light"));

  // The size's drop-down: A opens it, Down and A take the next size.
  ASSERT_TRUE(downTo("uiScale")) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_NE(settings().uiScale, 0.0);
  EXPECT_EQ(context().inputMode().get(), InputMode::pad);
  // B closes a list without choosing, and leaves the page where it is.
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  const double scale = settings().uiScale;
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(settings().uiScale, scale);
  EXPECT_EQ(location(), QStringLiteral("/settings"));

  // The currency's display, a row of two.
  ASSERT_TRUE(upTo("currencyDisplay:")) << focused().toStdString();
  EXPECT_EQ(focused(), QStringLiteral("currencyDisplay:code"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(settings().currencyDisplay, CurrencyDisplay::symbol);

  // A region's row, the language's list, and each switch.
  ASSERT_TRUE(downTo("region:uk")) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(settings().regionId, "uk");
  for (const char* key :
       {"reduceMotion", "autoReport", "setting:effects", "setting:music", "haptics"}) {
    SCOPED_TRACE(key);
    const Settings before = settings();
    ASSERT_TRUE(downTo(key)) << focused().toStdString();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_NE(settings(), before);
  }
  ASSERT_TRUE(upTo("language")) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(settings().language, "ar");
  EXPECT_EQ(inputs_.count, 0) << "keys or clicks were sent";
}

// The month's report scrolls by the pad: its lines run below the fold and its one control is
// Done, so the D-pad and both sticks scroll them; A on Done still closes it.
TEST_F(PadRoad, TheMonthReportScrollsByTheDpadAndBothSticks) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());
  context().session().start("open_for_business").waitForFinished();
  root_->resize(1280, 560);
  context().router().go(QStringLiteral("/play"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(settled());
  for (int i = 0; i < 6 && topOverlay(); ++i) {
    QWidget* answered = topOverlay();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != answered; }));
  }
  tap(pad, SDL_CONTROLLER_BUTTON_Y);
  ASSERT_TRUE(waitUntil([&] {
    return topOverlay() && topOverlay()->findChild<QWidget*>(QStringLiteral("reportDone"));
  }));
  ASSERT_TRUE(settled());
  QScrollBar* bar = nullptr;
  for (auto* area : topOverlay()->findChildren<QScrollArea*>())
    if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
      bar = area->verticalScrollBar();
  ASSERT_TRUE(bar) << "the report fits: nothing to scroll";
  ASSERT_EQ(bar->value(), 0);
  ASSERT_EQ(focused(), QStringLiteral("reportDone"));

  // The D-pad: down to the end, a step a press, and back up.
  for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
    const int before = bar->value();
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_GT(bar->value(), before) << "a press did not scroll";
  }
  EXPECT_EQ(bar->value(), bar->maximum());
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_LT(bar->value(), bar->maximum());
  bar->setValue(0);

  // The left stick steps as the D-pad; the right stick scrolls as long as it is held.
  const auto push = [&](SDL_GameControllerAxis axis, Sint16 value) {
    pad.axis(axis, value);
    source_->poll();
    ASSERT_TRUE(settled());
  };
  push(SDL_CONTROLLER_AXIS_LEFTY, 32000);  // SDL's y runs downward
  push(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_GT(bar->value(), 0) << "the left stick";
  bar->setValue(0);
  push(SDL_CONTROLLER_AXIS_RIGHTY, 32000);
  EXPECT_TRUE(waitUntil([&] { return bar->value() > 0; })) << "the right stick";
  push(SDL_CONTROLLER_AXIS_RIGHTY, 0);

  // A on Done closes the report (a decision of the month may come next).
  ASSERT_EQ(focused(), QStringLiteral("reportDone"));
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(waitUntil([&] {
    return !topOverlay() || !topOverlay()->findChild<QWidget*>(QStringLiteral("reportDone"));
  }));
  EXPECT_EQ(location(), QStringLiteral("/play"));
}

// The first level with its tutorial, by a pad alone as a new player plays it.
class PadTutorialRoad : public PadRoad {
 protected:
  void SetUp() override {
    PadRoad::SetUp();
    context().progress().setTutorialDone(false).waitForFinished();
  }

  std::string step() {
    const TutorialStep* running = context().tutorial().step();
    return running ? running->id : std::string();
  }
  bool focusOn(const QString& key) {
    const bool on = waitUntil([&] {
      settled();
      if (!QGuiApplication::focusWindow()) QApplication::setActiveWindow(root_.get());
      return focused() == key;
    });
    if (!on)
      ADD_FAILURE() << "waiting for the focus on " << key.toStdString() << " at step " << step()
                    << ", it is on " << focused().toStdString() << " in "
                    << (topOverlay() ? "a dialog" : "the page")
                    << (QGuiApplication::focusWindow() ? "" : ", no window active");
    return on;
  }
  template <typename W = QWidget>
  W* shown(const QString& key) {
    for (auto* widget : root_->findChildren<W*>(key))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  // From the title by the campaign to the first level's first step.
  void intoTheFirstLevel(testing_support::VirtualPad& pad) {
    ASSERT_TRUE(reach(pad, QStringLiteral("title.campaign"))) << focused().toStdString();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/campaign"); }));
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the pad's first move takes the page's focus
    ASSERT_TRUE(reach(pad, QStringLiteral("level:first_tarnel"))) << focused().toStdString();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/level/first_tarnel"); }));
    ASSERT_TRUE(reach(pad, QStringLiteral("briefing.start"))) << focused().toStdString();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(
        waitUntil([&] { return location() == QStringLiteral("/play") && !step().empty(); }));
    ASSERT_TRUE(activeAgain());
  }
  // Presses A on the control once the step has put the focus there.
  void aOn(testing_support::VirtualPad& pad, const QString& key) {
    ASSERT_TRUE(focusOn(key));
    tap(pad, SDL_CONTROLLER_BUTTON_A);
  }
};

TEST_F(PadTutorialRoad, TheFirstLevelIsWonByAPadAloneTutorialAndAll) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());
  intoTheFirstLevel(pad);
  for (const char* id : {"welcome", "cash", "goals"}) {
    ASSERT_EQ(step(), id);
    aOn(pad, QStringLiteral("tutorialNext"));
  }
  ASSERT_EQ(step(), "bank");
  aOn(pad, QStringLiteral("panel:bank"));
  ASSERT_TRUE(waitUntil([&] { return step() == "deposits"; }));
  aOn(pad, QStringLiteral("tab:deposits"));
  ASSERT_TRUE(waitUntil([&] { return step() == "openRd"; }));
  aOn(pad, QStringLiteral("openRd"));

  // The form opens on its empty amount; right climbs it by its leading digit, left steps back.
  ASSERT_TRUE(focusOn(QStringLiteral("amount.input")));
  auto* amount = shown<MoneyField>(QStringLiteral("amount"));
  ASSERT_TRUE(amount);
  ASSERT_TRUE(amount->amountText().isEmpty());
  EXPECT_TRUE(shown(QStringLiteral("amount.hints"))) << "the field says how a pad enters it";
  const struct {
    SDL_GameControllerButton button;
    int times;
    const char* amount;
  } steps[] = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, "1"},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 9, "10"},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 9, "100"},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 4, "500"},
               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 2, "300"}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.times; ++i)
      tap(pad, s.button);
    EXPECT_EQ(amount->amountText(), QLatin1String(s.amount));
    EXPECT_EQ(focused(), QStringLiteral("amount.input"));
  }
  // A opens the number pad on its middle key; its keys type at the end, B closes it.
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(focusOn(QStringLiteral("amount.pad:5")));
  ASSERT_TRUE(reach(pad, QStringLiteral("amount.pad:erase"))) << focused().toStdString();
  for (int i = 0; i < 3; ++i)
    tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(amount->amountText().isEmpty());
  const auto typeOnPad = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      ASSERT_TRUE(reach(pad, QStringLiteral("amount.pad:") + QLatin1String(key)))
          << focused().toStdString();
      tap(pad, SDL_CONTROLLER_BUTTON_A);
    }
  };
  typeOnPad({"4", "point", "point", "2", "5"});
  EXPECT_EQ(amount->amountText(), QStringLiteral("4.25"));
  typeOnPad({"erase", "erase", "erase", "erase", "erase", "4", "0", "0"});
  EXPECT_EQ(amount->amountText(), QStringLiteral("400"));
  tap(pad, SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(focusOn(QStringLiteral("amount.input")));
  EXPECT_FALSE(shown(QStringLiteral("amount.pad")));
  ASSERT_TRUE(shown(QStringLiteral("formDialog"))) << "B closed the number pad, not the form";
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(amount->amountText(), QStringLiteral("500"));
  tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(amount->amountText(), QStringLiteral("400"));
  ASSERT_TRUE(reach(pad, QStringLiteral("confirm"))) << focused().toStdString();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitUntil([&] { return step() == "endMonth"; })) << step();
  ASSERT_EQ(state()->player().rds.size(), 1u);
  EXPECT_EQ(state()->player().rds.front().installment, Money::units(400));

  aOn(pad, QStringLiteral("endMonth"));
  ASSERT_TRUE(waitUntil([&] { return step() == "report"; }));
  aOn(pad, QStringLiteral("reportDone"));
  ASSERT_TRUE(waitUntil([&] { return step() == "finish"; })) << step();
  aOn(pad, QStringLiteral("tutorialNext"));
  ASSERT_TRUE(step().empty());
  EXPECT_TRUE(context().progress().value().tutorialDone);

  // Y ends each month; A reads each report and answers each decision by its first option.
  for (int turn = 0; turn < 200 && !shown(QStringLiteral("resultMap")); ++turn) {
    ASSERT_TRUE(settled());
    if (topOverlay()) {
      ASSERT_TRUE(topOverlay()->isAncestorOf(QApplication::focusWidget()))
          << "the focus is outside the open dialog: " << focused().toStdString();
      tap(pad, SDL_CONTROLLER_BUTTON_A);
    } else {
      tap(pad, SDL_CONTROLLER_BUTTON_Y);
    }
  }
  ASSERT_TRUE(shown(QStringLiteral("resultMap"))) << "month " << state()->month;
  EXPECT_EQ(state()->status, GameStatus::won);
  EXPECT_EQ(inputs_.count, 0) << "keys or clicks were sent";
}

// On the steps the player completes by acting, nothing dims and the focus is on the page: B
// brings it to "Skip tutorial" and B again back to where it was. A dialog open over the step
// takes B first.
TEST_F(PadTutorialRoad, BReachesSkipTutorialFromEveryStepOfActing) {
  testing_support::VirtualPad pad("Virtual Controller", 0x1209);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  ASSERT_TRUE(connected());
  intoTheFirstLevel(pad);
  for (int i = 0; i < 3; ++i)
    aOn(pad, QStringLiteral("tutorialNext"));
  const struct {
    const char* step;
    const char* control;
  } steps[] = {{"bank", "panel:bank"},
               {"deposits", "tab:deposits"},
               {"openRd", "openRd"},
               {"endMonth", "endMonth"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ASSERT_TRUE(waitUntil([&] { return step() == s.step; })) << step();
    ASSERT_TRUE(focusOn(QLatin1String(s.control)));
    tap(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(focused(), QStringLiteral("tutorialSkip"));
    EXPECT_TRUE(shown(QStringLiteral("tutorialSkip.hint")));
    tap(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(focused(), QLatin1String(s.control));
    EXPECT_EQ(step(), s.step);
    if (std::string(s.step) == "openRd") {
      // The form over the step: B closes it, and the next B finds the bubble again.
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
      tap(pad, SDL_CONTROLLER_BUTTON_B);
      ASSERT_TRUE(waitUntil([&] { return topOverlay() == nullptr; }));
      tap(pad, SDL_CONTROLLER_BUTTON_B);
      EXPECT_EQ(focused(), QStringLiteral("tutorialSkip"));
      tap(pad, SDL_CONTROLLER_BUTTON_B);
      ASSERT_TRUE(focusOn(QLatin1String(s.control)));
      // The deposit is opened from the number pad alone.
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(focusOn(QStringLiteral("amount.input")));
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(focusOn(QStringLiteral("amount.pad:5")));
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(reach(pad, QStringLiteral("amount.pad:done"))) << focused().toStdString();
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(focusOn(QStringLiteral("amount.input")));
      ASSERT_TRUE(reach(pad, QStringLiteral("confirm"))) << focused().toStdString();
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      ASSERT_TRUE(waitUntil([&] { return step() == "endMonth"; })) << step();
      EXPECT_EQ(state()->player().rds.front().installment, Money::units(55));
    } else if (std::string(s.step) == "endMonth") {
      // A on Skip ends the tutorial, and the month stays.
      tap(pad, SDL_CONTROLLER_BUTTON_B);
      tap(pad, SDL_CONTROLLER_BUTTON_A);
      EXPECT_TRUE(step().empty());
      EXPECT_TRUE(context().progress().value().tutorialDone);
      EXPECT_EQ(state()->month, 1);
    } else {
      tap(pad, SDL_CONTROLLER_BUTTON_A);
    }
  }
  EXPECT_EQ(inputs_.count, 0) << "keys or clicks were sent";
}

}  // namespace
}  // namespace morvane
