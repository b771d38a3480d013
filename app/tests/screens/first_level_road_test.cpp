// The first level with its tutorial, played as a new player plays it: once with the keyboard
// alone, once with the pointer until the amount of the recurring deposit, which the keys type.
// Only the real application's controls are used, found by their keys; keys go where a real key
// goes, to the widget with the focus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "screens/achievement_toaster.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "stores/achievement_toasts.h"
#include "support/app_road.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/money_field.h"
#include "widgets/tutorial_overlay.h"

namespace morvane {
namespace {

using testing_support::monthEndSaved;
using testing_support::TestApp;
using testing_support::waitUntil;

class FirstLevelRoad : public testing_support::AppRoad {
 protected:
  void SetUp() override { openActive(); }

  std::optional<std::string> step() {
    const TutorialStep* running = context().tutorial().step();
    return running ? std::optional<std::string>(running->id) : std::nullopt;
  }
  QWidget* focus() { return QApplication::focusWidget(); }
  QString focusKey() { return focus() ? focus()->objectName() : QString(); }
  // The control under the key that the player can use now: not one under a dialog or sheet.
  template <typename W = QAbstractButton>
  W* shown(const QString& key) {
    QWidget* top = topOverlay();
    for (auto* widget : root_->findChildren<W*>(key))
      if (widget->isVisible() && widget->isEnabled() && (!top || top->isAncestorOf(widget)))
        return widget;
    return nullptr;
  }

  // One key, sent where the keyboard sends it: to the focused widget, else to the window.
  void key(Qt::Key which) {
    QTest::keyClick(focus() ? focus() : root_.get(), which, Qt::NoModifier);
    ASSERT_TRUE(settled());
  }
  void type(const QString& text) {
    for (const QChar c : text) {
      QTest::keyClicks(focus() ? focus() : root_.get(), QString(c));
      // The tutorial checks its step after every frame; it does between the keys.
      ASSERT_TRUE(settled());
    }
  }
  void click(const QString& control) {
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = shown(control)) != nullptr; }))
        << control.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(settled());
  }
  // Waits until the control under the key has the focus, then presses Enter on it.
  void enterOn(const QString& control) {
    ASSERT_TRUE(waitUntil([&] { return focusKey() == control; }))
        << "waiting for the focus on " << control.toStdString() << ", it is on "
        << focusKey().toStdString() << " at step " << step().value_or("none") << ", location "
        << location().toStdString();
    key(Qt::Key_Return);
  }
  // Waits until the step's spotlight shows round its control, as the player sees it.
  bool spotlightShown() {
    return waitUntil([&] {
      auto* overlay = root_->findChild<TutorialOverlay*>();
      return overlay && overlay->isVisible() && overlay->hole().has_value();
    });
  }
  // From the title by the pointer, through the tutorial's first steps, to the bank's deposits.
  void toTheDepositsByPointer() {
    click(QStringLiteral("title.campaign"));
    click(QStringLiteral("level:first_tarnel"));
    click(QStringLiteral("briefing.start"));
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play") && step(); }));
    for (int i = 0; i < 3; ++i)
      click(QStringLiteral("tutorialNext"));
    ASSERT_EQ(step(), "bank");
    click(QStringLiteral("panel:bank"));
    click(QStringLiteral("tab:deposits"));
  }
  // And on to the recurring deposit's form.
  void openTheDepositByPointer() {
    toTheDepositsByPointer();
    click(QStringLiteral("openRd"));
  }
  // Tabs until the key's control has the focus.
  bool tabTo(const QString& control) {
    for (int i = 0; i < 40 && focusKey() != control; ++i)
      key(Qt::Key_Tab);
    return focusKey() == control;
  }

  // At the first month's report: while the payday is announced across the top of the window,
  // the tutorial's bubble stays out from under the banner; the banner gone, the bubble rests
  // above the sheet, or over its title at worst, and leaves the report's lines in sight.
  void theReportsBubbleBesideThePaydayBanner() {
    auto* overlay = root_->findChild<TutorialOverlay*>();
    auto* toaster = root_->findChild<AchievementToaster*>();
    ASSERT_TRUE(overlay && toaster);
    // The opened deposit's banner may still be on show, the payday's waiting its turn.
    const std::vector<std::string>& queued = context().achievementToasts().queue();
    ASSERT_NE(std::find(queued.begin(), queued.end(), "first_payday"), queued.end());
    const auto onWindow = [this](const QWidget* w) {
      return QRect(w->mapTo(root_.get(), QPoint(0, 0)), w->size());
    };
    int together = 0;
    std::optional<std::pair<QRect, QRect>> met;
    ASSERT_TRUE(waitUntil(
        [&] {
          QWidget* banner = toaster->banner();
          if (!banner) return context().achievementToasts().queue().empty();
          auto* surface = banner->findChild<QWidget*>(QStringLiteral("achievementToast"));
          if (surface && surface->isVisible() && overlay->isVisible() &&
              overlay->bubble()->isVisible()) {
            ++together;
            const QRect bubble = onWindow(overlay->bubble());
            if (!met && bubble.intersects(onWindow(surface)))
              met = std::make_pair(bubble, onWindow(surface));
          }
          return false;
        },
        3 * AchievementToaster::kShownMs));
    EXPECT_GT(together, 0) << "the banner and the bubble showed together";
    EXPECT_FALSE(met) << "the bubble " << met->first << " under the banner " << met->second;

    auto* sheet = qobject_cast<Overlay*>(topOverlay());
    ASSERT_TRUE(sheet && sheet->kind() == Overlay::Kind::sheet);
    ASSERT_TRUE(waitUntil([&] { return overlay->bubble()->geometry() == overlay->bubbleRest(); }));
    const QRect rest = overlay->bubbleRest();
    EXPECT_TRUE(!rest.intersects(onWindow(sheet->frame())) || rest.top() == 0)
        << "above the sheet, or as high as the window allows: " << rest << " "
        << onWindow(sheet->frame());
  }

  // Ends months with N, reads each report with Enter on Done and answers each decision with
  // Enter on its first option, until the level's result shows.
  void endMonthsByKeys() {
    for (int turn = 0; turn < 200 && !shown(QStringLiteral("resultMap")); ++turn) {
      ASSERT_TRUE(settled());
      if (shown(QStringLiteral("reportDone")) ||
          (state() && !state()->decisions.empty() && topOverlay())) {
        // Whatever opened holds the focus on its main button.
        ASSERT_TRUE(topOverlay() && topOverlay()->isAncestorOf(focus()))
            << "the focus is outside the open dialog: " << focusKey().toStdString();
        key(Qt::Key_Return);
      } else if (!topOverlay()) {
        ASSERT_TRUE(focus()) << "nothing has the focus in month " << state()->month;
        key(Qt::Key_N);
        ASSERT_TRUE(monthEndSaved(context()));
      }
    }
  }
};

TEST_F(FirstLevelRoad, ByKeyboardAloneThroughEveryTutorialStepToTheWin) {
  ASSERT_TRUE(context().progress().value().tutorialDone == false);
  // The title opens on its first entry; Enter takes it.
  enterOn(QStringLiteral("title.campaign"));
  ASSERT_EQ(location(), QStringLiteral("/campaign"));
  EXPECT_EQ(context().inputMode().get(), InputMode::keys);
  enterOn(QStringLiteral("level:first_tarnel"));
  ASSERT_EQ(location(), QStringLiteral("/level/first_tarnel"));
  enterOn(QStringLiteral("briefing.start"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play") && step(); }));

  // The button steps put the focus on their Next.
  for (const char* id : {"welcome", "cash", "goals"}) {
    ASSERT_EQ(step(), id);
    enterOn(QStringLiteral("tutorialNext"));
  }
  ASSERT_EQ(step(), "bank");
  enterOn(QStringLiteral("panel:bank"));
  ASSERT_TRUE(waitUntil([&] { return step() == "deposits"; }));
  enterOn(QStringLiteral("tab:deposits"));
  ASSERT_TRUE(waitUntil([&] { return step() == "openRd"; }));
  enterOn(QStringLiteral("openRd"));

  // The dialog opens on its amount; the tutorial leaves the keys there.
  ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("formDialog")) != nullptr; }));
  ASSERT_TRUE(qobject_cast<QLineEdit*>(focus())) << focusKey().toStdString();
  type(QStringLiteral("400"));
  auto* amount = shown<MoneyField>(QStringLiteral("amount"));
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->amountText(), QStringLiteral("400"));
  EXPECT_TRUE(topOverlay()->isAncestorOf(focus()));
  ASSERT_TRUE(tabTo(QStringLiteral("confirm")));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return step() == "endMonth"; }));
  ASSERT_EQ(state()->player().rds.size(), 1u);
  EXPECT_EQ(state()->player().rds.front().installment, Money::units(400));

  enterOn(QStringLiteral("endMonth"));
  ASSERT_TRUE(waitUntil([&] { return step() == "report"; }));
  // The report's Done is where the step points, and it has the focus: Enter closes it.
  ASSERT_TRUE(spotlightShown());
  theReportsBubbleBesideThePaydayBanner();
  enterOn(QStringLiteral("reportDone"));
  ASSERT_TRUE(waitUntil([&] { return step() == "finish"; }))
      << step().value_or("none") << " " << focusKey().toStdString() << " "
      << (topOverlay() ? topOverlay()->objectName().toStdString() : "");
  enterOn(QStringLiteral("tutorialNext"));
  ASSERT_FALSE(step());
  EXPECT_TRUE(context().progress().value().tutorialDone);

  endMonthsByKeys();
  ASSERT_TRUE(shown(QStringLiteral("resultMap"))) << "month " << state()->month;
  EXPECT_EQ(state()->status, GameStatus::won);
  // The tutorial's suggestion, followed, is worth every star.
  EXPECT_EQ(state()->stars, 3);
  EXPECT_EQ(context().inputMode().get(), InputMode::keys);
}

TEST_F(FirstLevelRoad, ThePointerOpensTheDepositAndTheKeysTypeItsAmount) {
  openTheDepositByPointer();
  ASSERT_EQ(step(), "openRd");

  auto* amount = shown<MoneyField>(QStringLiteral("amount"));
  ASSERT_TRUE(amount);
  QTest::mouseClick(amount->editor(), Qt::LeftButton);
  ASSERT_TRUE(settled());
  ASSERT_EQ(context().inputMode().get(), InputMode::pointer);
  ASSERT_EQ(focus(), amount->editor());

  // The first key turns on the keys' focus emphasis; the tutorial must not take the focus
  // from the dialog for its step's button below it.
  type(QStringLiteral("400"));
  EXPECT_EQ(context().inputMode().get(), InputMode::keys);
  EXPECT_EQ(focus(), amount->editor());
  EXPECT_EQ(amount->amountText(), QStringLiteral("400"));
  EXPECT_EQ(location(), QStringLiteral("/play"));
  click(QStringLiteral("confirm"));
  ASSERT_TRUE(waitUntil([&] { return step() == "endMonth"; }));
  ASSERT_EQ(state()->player().rds.size(), 1u);
  EXPECT_EQ(state()->player().rds.front().installment, Money::units(400));

  // On with the pointer to the end of the tutorial and the win.
  click(QStringLiteral("endMonth"));
  ASSERT_TRUE(waitUntil([&] { return step() == "report"; }));
  ASSERT_TRUE(spotlightShown());
  click(QStringLiteral("reportDone"));
  ASSERT_TRUE(waitUntil([&] { return step() == "finish"; }));
  click(QStringLiteral("tutorialNext"));
  ASSERT_FALSE(step());
  for (int turn = 0; turn < 200 && !shown(QStringLiteral("resultMap")); ++turn) {
    ASSERT_TRUE(settled());
    if (auto* done = shown(QStringLiteral("reportDone")))
      QTest::mouseClick(done, Qt::LeftButton);
    else if (state() && !state()->decisions.empty() && topOverlay())
      QTest::mouseClick(topOverlay()->findChild<QAbstractButton*>(
                            QStringLiteral("option:") +
                            QString::fromStdString(state()->decisions.front().options.front().id)),
                        Qt::LeftButton);
    else if (auto* end = shown(QStringLiteral("endMonth")))
      QTest::mouseClick(end, Qt::LeftButton);
  }
  ASSERT_TRUE(shown(QStringLiteral("resultMap")));
  EXPECT_EQ(state()->status, GameStatus::won);
  // The tutorial's suggestion, followed, is worth every star.
  EXPECT_EQ(state()->stars, 3);
}

TEST_F(FirstLevelRoad, InAShortWindowTheStepsControlIsScrolledIntoSightOnce) {
  // A short window's bank pane holds the recurring deposit's button below its fold.
  root_->resize(800, 450);
  ASSERT_TRUE(settled());
  toTheDepositsByPointer();
  ASSERT_TRUE(waitUntil([&] { return step() == "openRd"; }));
  QAbstractButton* open = shown(QStringLiteral("openRd"));
  ASSERT_TRUE(open);
  QScrollArea* pane = nullptr;
  for (QWidget* w = open->parentWidget(); w && !pane; w = w->parentWidget())
    pane = qobject_cast<QScrollArea*>(w);
  ASSERT_TRUE(pane);
  const auto inSight = [&] {
    const QRect inView(open->mapTo(pane->viewport(), QPoint(0, 0)), open->size());
    return pane->viewport()->rect().contains(inView);
  };
  ASSERT_TRUE(waitUntil(inSight)) << "the button stays below the pane's fold";
  // The spotlight rings it within the window.
  auto* overlay = root_->findChild<TutorialOverlay*>();
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(waitUntil([&] {
    const QRect button(overlay->mapFromGlobal(open->mapToGlobal(QPoint(0, 0))), open->size());
    return overlay->hole() && overlay->hole()->contains(button);
  }));
  EXPECT_TRUE(overlay->rect().contains(*overlay->hole()));

  // The player scrolls back up: the step does not pull the pane down again.
  pane->verticalScrollBar()->setValue(0);
  for (int frame = 0; frame < 5; ++frame)
    ASSERT_TRUE(settled());
  EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(inSight());
  EXPECT_EQ(step(), "openRd");
}

TEST_F(FirstLevelRoad, InAShortWindowThePaydayBannerLeavesTheReportsBubbleInSight) {
  // The report's sheet takes a short window's whole height: the bubble's only room above it is
  // the banner's.
  root_->resize(800, 450);
  ASSERT_TRUE(settled());
  openTheDepositByPointer();
  ASSERT_EQ(step(), "openRd");
  auto* amount = shown<MoneyField>(QStringLiteral("amount"));
  ASSERT_TRUE(amount);
  QTest::mouseClick(amount->editor(), Qt::LeftButton);
  type(QStringLiteral("400"));
  click(QStringLiteral("confirm"));
  ASSERT_TRUE(waitUntil([&] { return step() == "endMonth"; }));
  click(QStringLiteral("endMonth"));
  ASSERT_TRUE(waitUntil([&] { return step() == "report"; }));
  ASSERT_TRUE(spotlightShown());
  theReportsBubbleBesideThePaydayBanner();
}

TEST_F(FirstLevelRoad, SettingsFromTheGameMenuOpenOnTheFirstSettingAndGiveTheFocusBack) {
  context().progress().setTutorialDone(true).waitForFinished();
  enterOn(QStringLiteral("title.campaign"));
  enterOn(QStringLiteral("level:first_tarnel"));
  enterOn(QStringLiteral("briefing.start"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(waitUntil([&] { return focusKey() == QStringLiteral("panel:bank"); }))
      << focusKey().toStdString();
  key(Qt::Key_Right);
  QPointer<QWidget> where = focus();
  ASSERT_TRUE(where);
  ASSERT_EQ(focusKey(), QStringLiteral("panel:market"));

  key(Qt::Key_Menu);
  ASSERT_TRUE(waitUntil([&] { return focusKey() == QStringLiteral("menu:resume"); }));
  ASSERT_TRUE(tabTo(QStringLiteral("menu:settings")));
  key(Qt::Key_Return);
  ASSERT_EQ(location(), QStringLiteral("/settings"));
  // Not on the way back out: the first setting has the focus.
  EXPECT_TRUE(waitUntil([&] { return focusKey() == QStringLiteral("language"); }))
      << focusKey().toStdString();
  // Moving on from the language field leaves the language as it was.
  const std::string language = context().settings().get().language;
  key(Qt::Key_Down);
  EXPECT_EQ(context().settings().get().language, language);
  EXPECT_NE(focusKey(), QStringLiteral("language"));

  key(Qt::Key_Escape);
  ASSERT_EQ(location(), QStringLiteral("/play"));
  EXPECT_EQ(focus(), where.data());
  EXPECT_TRUE(state() && state()->status == GameStatus::playing);
}

}  // namespace
}  // namespace morvane
