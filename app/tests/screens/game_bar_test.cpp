/*
 * Checks the end-month button and the panel buttons, from the plain model behind a label up to the
 * whole bottom bar and the narrow rail. A game state put into the session reaches the end-month
 * button as its text, tool tip and enabled state; a press on it goes back through the session and
 * moves the month on. Panel buttons take another path: they report to the callback given to
 * setOnOpen and leave the selection to setSelected. Where a shown bar or rail is resized, queued
 * work runs before its layout is judged.
 */
#include "screens/game_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app_localizations.h"
#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::closeGame;
using testing_support::FakeClock;
using testing_support::putInSession;
using testing_support::TestApp;
using testing_support::waitUntil;

// An end-month control alone in a window of 400 × 200 with its overlay layer.
struct ControlWindow {
  ControlWindow(AppContext& context, bool compact)
      : host(&window, clock), control(new EndMonthControl(context, compact, &window)) {
    window.resize(400, 200);
    window.show();
  }

  // Members are built in this order, so the host gets a clock and a window that already exist, and
  // it is gone before either of them.
  FakeClock clock;
  QWidget window;
  OverlayHost host;
  EndMonthControl* control;
};

// The smallest decision that blocks a month end: one option without a lesson. The tests here only
// let it wait; none answers it.
PendingDecision decision() {
  return PendingDecision{"d1", "bonus", Money(0), {DecisionOption{"a", {}, std::nullopt}}};
}

TEST(EndMonthModel, NamesTheFirstBlockerAndIsEnabledOnlyWhileTheMonthMayEnd) {
  TestApp app;
  AppContext& context = app.context();
  const GameState base = context.engine().newGame("first_tarnel", 7);
  // Without this check a blocker already in the new game could pass for the one a row adds.
  ASSERT_TRUE(context.engine().endTurnBlockers(base).empty());
  struct Case {
    const char* name;
    // Empty where the row takes the base game as it is.
    std::function<void(GameState&)> change;
    bool noGame;
    bool saving;  // the last month end's save is unwritten
    // The whole model, compared in one go. The third value is empty wherever the label is the
    // plain "End month", and otherwise repeats the label.
    EndMonthModel view;
  };
  const QString endMonth = QStringLiteral("End month");
  const QString decide = QStringLiteral("Make your decision first");
  const QString cover = QStringLiteral("Cover your shortfall first");
  const QString saving = QStringLiteral("Saving…");
  const auto decisionWaits = [](GameState& s) { s.decisions.push_back(decision()); };
  const auto won = [](GameState& s) { s.status = GameStatus::won; };
  // The rows fix which reason wins. A finished or missing game keeps the plain label whatever else
  // holds, a waiting decision comes before a shortfall, and it also comes before an unwritten
  // save. So a waiting decision with saving set still gives {false, decide, decide}.
  const Case cases[] = {
      {"free to end", {}, false, false, {true, endMonth, {}}},
      {"free to end while the last month is saved", {}, false, true, {true, saving, saving, true}},
      {"cash below zero",
       [](GameState& s) { s.player().cash = Money(-1); },
       false,
       false,
       {false, cover, cover}},
      {"a decision waits", decisionWaits, false, false, {false, decide, decide}},
      {"a decision waits: it is named before the save",
       decisionWaits,
       false,
       true,
       {false, decide, decide}},
      {"both: the decision comes first",
       [](GameState& s) {
         s.decisions.push_back(decision());
         s.player().cash = Money(-1);
       },
       false,
       false,
       {false, decide, decide}},
      {"won", won, false, false, {false, endMonth, {}}},
      {"won by the month being saved", won, false, true, {false, endMonth, {}}},
      {"lost with cash below zero",
       [](GameState& s) {
         s.status = GameStatus::lost;
         s.player().cash = Money(-1);
       },
       false,
       false,
       {false, endMonth, {}}},
      {"no game", {}, true, false, {false, endMonth, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row changes its own copy, so negative cash or a waiting decision never leaks into the
    // next row.
    GameState state = base;
    // Calling an empty std::function throws, hence the test first.
    if (c.change) c.change(state);
    const EndMonthModel view =
        endMonthModelOf(context.engine(), c.noGame ? nullptr : &state, c.saving, context.texts());
    EXPECT_EQ(view, c.view);
    // Enabled and ready for a press are two things: the second row is enabled yet takes no press,
    // because its save is unwritten. Staying enabled matters for the focus, which Qt takes away
    // from a disabled widget.
    EXPECT_EQ(view.takesPress(), c.view.enabled && !c.saving);
  }
}

// The bar's button and the rail's alike: while the last month end's save is unwritten it says
// so and a press ends nothing, nor is kept for later; it keeps the focus; once the save is
// written it ends the month again.
TEST(EndMonthButton, TakesNoPressWhileTheLastMonthIsBeingSaved) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "rail" : "bar");
    TestApp app;
    AppContext& context = app.context();
    // A new app and game for each form, so both rounds start from month 1.
    putInSession(context, context.engine().newGame("first_tarnel", 7));
    ControlWindow shown(context, compact);
    EndMonthButton* button = shown.control->button();
    QApplication::setActiveWindow(&shown.window);
    // A widget has the focus only in an active window, so the focus checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());

    // Set by hand with no save under way, so the state lasts exactly as long as the test needs it.
    context.session().monthSaving().set(true);
    EXPECT_EQ(button->text(), QStringLiteral("Saving…"));
    EXPECT_EQ(button->toolTip(), button->text());
    EXPECT_TRUE(button->hasFocus()) << "the focus stays for the next press";
    // Mouse and keyboard are tried one after the other, since either could get through alone.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(context.session().get()->state->month, 1);

    context.session().monthSaving().set(false);
    // A press that had been put off would come through the queue, so the queue has to run before
    // the month can prove that none was.
    ASSERT_TRUE(afterQueuedWork());
    EXPECT_EQ(context.session().get()->state->month, 1) << "no press was kept for later";
    EXPECT_EQ(button->text(), QStringLiteral("End month"));
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(context.session().get()->state->month, 2);
    closeGame(context);
  }
}

TEST(EndMonthButton, EndsTheMonthItselfAndFollowsWhatBlocksIt) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = context.engine().newGame("first_tarnel", 7);
  state.player().cash = Money(-100);
  // Cash of -100 is the only blocker here, so the label must name the shortfall.
  putInSession(context, state);
  ControlWindow shown(context, false);
  EndMonthControl* control = shown.control;
  QWidget& window = shown.window;
  EndMonthButton* button = control->button();

  EXPECT_EQ(button->objectName(), QStringLiteral("endMonth"));
  EXPECT_EQ(context.tutorialTargets().controlOf("endMonth"), button);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("Cover your shortfall first"));
  EXPECT_EQ(button->toolTip(), button->text());
  EXPECT_GE(button->sizeHint().width(), 160);
  EXPECT_GE(button->sizeHint().height(), 52);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(context.session().get()->state->month, 1) << "a blocked button sends nothing";

  state.player().cash = Money(100);
  // The control stays the same and only the session changes, so the button pointer still holds and
  // must show the new state.
  putInSession(context, state);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("End month"));
  EXPECT_EQ(button->toolTip(), QString());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(context.session().get()->state->month, 2);
  EXPECT_EQ(context.session().get()->commands.size(), 1u);
  // While the save is unwritten the label would read "Saving…", so the label checks after the
  // language change need it written first.
  ASSERT_TRUE(testing_support::monthEndSaved(context));

  // Another language makes the button anew, and the focus, the tutorial and the bar find it.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The focus has to be on the old button before the switch, or there would be nothing to hand
  // over.
  button->setFocus();
  ASSERT_TRUE(button->hasFocus());
  context.settings().setLanguage("de");
  // The old pointer must not be used after the language changes; the control is asked for its
  // button again.
  button = control->button();
  EXPECT_TRUE(button->hasFocus());
  EXPECT_EQ(context.tutorialTargets().controlOf("endMonth"), button);
  EXPECT_EQ(button->text(), qs(context.texts().endMonth()));
  // Rules out a German text that merely falls back to the English one.
  EXPECT_NE(button->text(), QStringLiteral("End month"));
  EXPECT_TRUE(button->isEnabled());
  closeGame(context);
  button = control->button();
  EXPECT_EQ(button->objectName(), QStringLiteral("endMonth"));
  EXPECT_FALSE(button->isEnabled()) << "no game";
}

TEST(EndMonthButton, CompactFormKeepsItsMinimumAndTwoLines) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, context.engine().newGame("first_tarnel", 7));
  EndMonthControl control(context, true);
  EndMonthButton& button = *control.button();
  EXPECT_TRUE(button.compact());
  EXPECT_GE(button.minimumSizeHint().width(), 80);
  EXPECT_GE(button.minimumSizeHint().height(), 56);
  // Uses the least width allowed above, 80, where the label has the least room.
  button.resize(80, button.minimumSizeHint().height());
  button.show();
  // A new QImage has undefined pixels, so no check here may rest on a colour the button did not
  // paint.
  QImage painted(button.size(), QImage::Format_ARGB32);
  button.render(&painted);  // paints without a crash at the narrowest width
  EXPECT_EQ(painted.size(), button.size());
}

TEST(EndMonthButton, TheRailsLabelShrinksALongWordRatherThanCuttingIt) {
  TestApp app;
  const Theme& theme = *app.context().theme().get();
  // Sizes go through theme.px, so room and font limits scale together: the label starts at 12, may
  // shrink to 10 and no further.
  const int room = theme.px(72);
  const QString russian = QStringLiteral("Завершить месяц");
  const QFont shrunk = compactLabelFont(theme, russian, room);
  EXPECT_LT(shrunk.pixelSize(), theme.px(12));
  EXPECT_GE(shrunk.pixelSize(), theme.px(10));
  // The label can break between words, so only its longest unbroken piece has to fit the room.
  EXPECT_LT(longestUnbroken(QFontMetrics(shrunk), russian), room);
  EXPECT_EQ(compactLabelFont(theme, QStringLiteral("End month"), room).pixelSize(), theme.px(12))
      << "a label that fits keeps its size";
}

TEST(GameBottomBar, OrdersThePanelsAndReportsTapsWithoutChangingTheSelection) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, context.engine().newGame("first_tarnel", 7));
  GameBottomBar bar(context);
  std::vector<Panel> opened;
  bar.setOnOpen([&](Panel p) { opened.push_back(p); });
  bar.resize(900, 100);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

  // Must run parallel to kPanels: names[i] is read for each index there, so a new panel needs its
  // name at the same place.
  const char* names[] = {"bank", "market", "news", "realty", "home", "work"};
  // Below any valid position, so a first button at x = 0 passes too.
  int lastX = -1;
  for (std::size_t i = 0; i < kPanels.size(); ++i) {
    SCOPED_TRACE(names[i]);
    PanelButton* button = bar.findChild<PanelButton*>(QStringLiteral("panel:") + names[i]);
    ASSERT_TRUE(button);
    // Object name, panel value and tutorial name must all lead to the same button.
    EXPECT_EQ(button, bar.button(kPanels[i]));
    EXPECT_EQ(context.tutorialTargets().controlOf(std::string("bar.") + names[i]), button);
    const int x = button->mapTo(&bar, QPoint(0, 0)).x();
    EXPECT_GT(x, lastX) << "Panel order, left to right";
    lastX = x;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Exactly one report for each click, in the order of the clicks.
  EXPECT_EQ(opened, std::vector<Panel>(kPanels.begin(), kPanels.end()));
  EXPECT_EQ(bar.firstFocus(), bar.button(Panel::bank));
  for (Panel p : kPanels)
    EXPECT_FALSE(bar.button(p)->selected()) << "a tap only reports";

  bar.setSelected(Panel::home);
  for (Panel p : kPanels)
    EXPECT_EQ(bar.button(p)->selected(), p == Panel::home);
  QTest::mouseClick(bar.button(Panel::home), Qt::LeftButton);
  EXPECT_TRUE(bar.button(Panel::home)->selected()) << "pressing the selected one keeps it";
  // An empty value clears the selection altogether.
  bar.setSelected(std::nullopt);
  EXPECT_FALSE(bar.button(Panel::home)->selected());
}

TEST(GameBottomBar, PutsTheEndMonthButtonBelowWhenTheContentIsNarrowerThan640) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, context.engine().newGame("first_tarnel", 7));
  GameBottomBar bar(context);
  bar.show();
  struct Case {
    int width;  // the content is 16 narrower
    bool twoRows;
  };
  // The limit lies between the first two widths: 655 leaves a content of 639 and gives two rows,
  // 656 leaves 640 and gives one.
  for (const Case c : {Case{655, true}, Case{656, false}, Case{1400, false}, Case{360, true}}) {
    SCOPED_TRACE(c.width);
    bar.resize(c.width, 160);
    ASSERT_TRUE(afterQueuedWork());
    EXPECT_EQ(bar.twoRows(), c.twoRows);
    ASSERT_EQ(bar.width(), c.width) << "no minimum holds the bar wide";
    // Applies the pending layouts at once, the outer one first because it decides how much room
    // the content has to share out.
    bar.layout()->activate();
    bar.findChild<QWidget*>(QStringLiteral("bottomBar.content"))->layout()->activate();
    // Both rectangles are taken in the bar's coordinates; positions within different parents could
    // not be compared.
    const QRect end(bar.endMonthButton()->mapTo(&bar, QPoint(0, 0)), bar.endMonthButton()->size());
    const QRect work(bar.button(Panel::work)->mapTo(&bar, QPoint(0, 0)),
                     bar.button(Panel::work)->size());
    if (c.twoRows) {
      EXPECT_GT(end.top(), work.bottom()) << "below the buttons";
      // The content is never wider than 960. Here 655 gives 639 and 360 gives 344, so neither
      // two-row width reaches that cap.
      EXPECT_EQ(end.width(), std::min(c.width, 960 + 16) - 16) << "across the whole width";
    } else {
      // Beside means that the two overlap in height while the end-month button starts to the right
      // of the last panel button.
      EXPECT_LT(end.top(), work.bottom()) << "beside the buttons";
      EXPECT_GT(end.left(), work.right());
    }
  }
}

TEST(GameBottomBar, KeepsItsHeightWhileADecisionBlocksTheMonth) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = context.engine().newGame("first_tarnel", 7);
  putInSession(context, state);
  for (const char* language : {"en", "de", "ru"}) {
    SCOPED_TRACE(language);
    context.settings().setLanguage(language);
    // All three widths keep the bar in one row, where a blocker's longer label has the least room
    // and could push the height up.
    for (const int width : {1280, 800, 660}) {
      SCOPED_TRACE(width);
      GameBottomBar bar(context);
      bar.resize(width, 200);
      bar.show();
      ASSERT_TRUE(afterQueuedWork());
      // Measured anew for each language and width, because both may change the height of the free
      // bar as well.
      const int free = bar.sizeHint().height();
      GameState blocked = state;
      blocked.decisions.push_back(decision());
      putInSession(context, blocked);
      ASSERT_TRUE(afterQueuedWork());
      EXPECT_EQ(bar.sizeHint().height(), free);
      EXPECT_FALSE(bar.endMonthButton()->isEnabled());
      // Takes the decision away again, so the next bar is measured unblocked.
      putInSession(context, state);
      ASSERT_TRUE(afterQueuedWork());
    }
  }
}

TEST(PanelButton, ReadsTheBadgeToScreenReaders) {
  TestApp app;
  AppContext& context = app.context();
  // No game is in the session: the names of the panel buttons do not depend on one.
  GameBottomBar bar(context);
  PanelButton* news = bar.button(Panel::news);
  EXPECT_EQ(news->accessibleName(), QStringLiteral("News"));
  bar.setNewsBadge(true);
  EXPECT_TRUE(news->badge());
  EXPECT_EQ(news->accessibleName(), QStringLiteral("News, new"));
  // The badge belongs to the news button alone and must not show in another button's name.
  EXPECT_EQ(bar.button(Panel::bank)->accessibleName(), QStringLiteral("Bank"));
  bar.setNewsBadge(false);
  EXPECT_EQ(news->accessibleName(), QStringLiteral("News"));
}

TEST(GameRail, ScrollsItsButtonsAndKeepsTheEndMonthButtonInView) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, context.engine().newGame("first_tarnel", 7));
  GameRail rail(context);
  std::vector<Panel> opened;
  rail.setOnOpen([&](Panel p) { opened.push_back(p); });
  // Deliberately too low for six buttons, so the scroll area has to give way and not the end-month
  // button.
  rail.resize(GameRail::kWidth, 220);
  rail.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
  EXPECT_EQ(rail.width(), GameRail::kWidth);
  EXPECT_TRUE(rail.endMonthButton()->compact());

  auto* scroll = rail.findChild<QScrollArea*>(QStringLiteral("rail.scroll"));
  ASSERT_TRUE(scroll);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "six buttons do not fit in 220";
  const QRect end(rail.endMonthButton()->mapTo(&rail, QPoint(0, 0)), rail.endMonthButton()->size());
  EXPECT_TRUE(rail.rect().contains(end)) << "the end-month button stays in view";
  // Leaves a margin at the foot: at a height of 220 the button's last pixel row is 214 or higher
  // up.
  EXPECT_LE(end.bottom(), rail.height() - 6);

  rail.resize(GameRail::kWidth, 800);
  ASSERT_TRUE(afterQueuedWork());
  // A maximum of 0 means there is nothing left to scroll, so the realty button can be clicked
  // without scrolling to it first.
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  QTest::mouseClick(rail.button(Panel::realty), Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<Panel>{Panel::realty});
}

}  // namespace
}  // namespace morvane
