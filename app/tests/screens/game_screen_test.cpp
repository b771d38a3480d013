#include "screens/game_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app_localizations.h"
#include "commands/commands.h"
#include "context/app_context.h"
#include "engine/engine.h"
#include "hub/hub_game.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "input/intents.h"
#include "input/spatial_focus.h"
#include "panels/bank_panel.h"
#include "panels/panel_view.h"
#include "screens/building_grid.h"
#include "screens/game_bar.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/interface_scale.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"
#include "ui/idle_queue.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/controls_help.h"
#include "widgets/game_view.h"
#include "widgets/still_label.h"
#include "widgets/tab_strip.h"
#include "widgets/tutorial_overlay.h"

namespace morvane {
namespace {

// Counts the events of one type that reach the objects it filters.
struct EventCount : QObject {
  explicit EventCount(QEvent::Type type) : type(type) {}
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == type;
    return false;
  }
  QEvent::Type type;
  int count = 0;
};

using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::TestAppOptions;
using testing_support::waitUntil;

TEST(GamePanels, PlacementFollowsTheLayout) {
  struct Case {
    GameLayout layout;
    std::optional<Panel> open;
    PanelPlacement expected;
  };
  const Case cases[] = {
      {GameLayout::sheet, std::nullopt, {}},
      {GameLayout::sheet, Panel::bank, {}},  // the sheet shows it, not a pane
      {GameLayout::rail, std::nullopt, {}},
      {GameLayout::rail, Panel::news, {Panel::news, true, Panel::news}},
      {GameLayout::pane, std::nullopt, {Panel::work, false, Panel::work}},
      {GameLayout::pane, Panel::market, {Panel::market, false, Panel::market}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " open "
                                    << (c.open ? static_cast<int>(*c.open) : -1));
    EXPECT_EQ(panelPlacement(c.layout, c.open), c.expected);
  }
}

TEST(GamePanels, StepsWrapAndStartFromTheEnds) {
  struct Case {
    std::optional<Panel> current;
    GameLayout layout;
    int delta;
    Panel next;
  };
  const Case cases[] = {
      {std::nullopt, GameLayout::pane, +1, Panel::bank},  // the pane shows work
      {std::nullopt, GameLayout::pane, -1, Panel::home},
      {std::nullopt, GameLayout::sheet, +1, Panel::bank},
      {std::nullopt, GameLayout::sheet, -1, Panel::work},
      {std::nullopt, GameLayout::rail, -1, Panel::work},
      {Panel::work, GameLayout::rail, +1, Panel::bank},
      {Panel::bank, GameLayout::sheet, -1, Panel::work},
      {Panel::news, GameLayout::pane, +1, Panel::realty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " delta " << c.delta);
    EXPECT_EQ(panelAfter(c.current, c.layout, c.delta), c.next);
  }
}

// Dialogs that open nothing, for tests of the screen's own arrangement.
GameDialogs quietDialogs() {
  const auto none = [] { return QtFuture::makeReadyFuture(); };
  return {[none](QWidget*) { return none(); },
          [none](QWidget*, const PendingDecision&) { return none(); },
          [none](QWidget*) { return none(); }};
}

void settle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A window with the overlay layer and the game screen filling it, over a running first level.
class GameScreenTest : public ::testing::Test {
 protected:
  explicit GameScreenTest(TestAppOptions options = {}) : app_(std::move(options)) {}

  void SetUp() override {
    auto started = context().session().start(level_);
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  }

  AppContext& context() { return app_.context(); }

  GameScreen& open(QSize size, std::optional<GameDialogs> dialogs = std::nullopt) {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    host_ = new OverlayHost(window_.get(), context().clock());
    screen_ = new GameScreen(context(), dialogs ? *dialogs : quietDialogs());
    column->addWidget(screen_);
    // Above the pages, as the application lays it.
    if (withTutorial_) tutorialOverlay_ = new TutorialOverlay(context(), window_.get());
    window_->resize(size);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    settle();
    return *screen_;
  }

  void resize(QSize size) {
    window_->resize(size);
    settle();
  }

  void press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : screen_, key);
    settle();
  }

  template <typename I>
  void intent(const I& i) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(invokeIntent(focus ? focus : screen_, i));
    settle();
  }

  PanelButtonStrip* strip() { return screen_->panelButtons(); }
  int overlays() const { return host_->depth(); }

  TestApp app_;
  const char* level_ = "first_tarnel";
  bool withTutorial_ = false;
  TutorialOverlay* tutorialOverlay_ = nullptr;
  std::unique_ptr<QWidget> window_;
  OverlayHost* host_ = nullptr;
  GameScreen* screen_ = nullptr;
};

TEST_F(GameScreenTest, ArrangesItselfByTheWindowSize) {
  struct Case {
    int w, h;
    GameLayout layout;
  };
  const Case cases[] = {
      {839, 700, GameLayout::sheet}, {840, 700, GameLayout::pane},  {560, 499, GameLayout::rail},
      {560, 500, GameLayout::sheet}, {559, 499, GameLayout::sheet}, {499, 499, GameLayout::sheet},
      {1280, 800, GameLayout::pane}, {800, 450, GameLayout::rail},  {700, 900, GameLayout::sheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    GameScreen& screen = open(QSize(c.w, c.h));
    ASSERT_EQ(screen.layoutKind(), c.layout);
    ASSERT_TRUE(strip());
    const bool rail = c.layout == GameLayout::rail;
    EXPECT_EQ(qobject_cast<GameRail*>(strip()) != nullptr, rail);
    EXPECT_TRUE(strip()->isVisible());
    if (c.layout == GameLayout::pane) {
      // Nothing opened yet: the pane shows work, and the bar says so.
      ASSERT_TRUE(screen.paneView());
      EXPECT_EQ(screen.paneView()->panel(), Panel::work);
      EXPECT_FALSE(screen.paneView()->closeButton());
      EXPECT_EQ(strip()->selected(), Panel::work);
    } else {
      EXPECT_FALSE(screen.paneView());
      EXPECT_EQ(strip()->selected(), std::nullopt);
    }
    // The keyboard focus starts on the bank button, so the screen's keys work at once.
    EXPECT_EQ(QApplication::focusWidget(), strip()->firstFocus());
  }
}

// Short and small windows under the game's own style: the window keeps the size it was given,
// every rail button shows whole above the end-month button, and an open panel keeps its tab
// strip in the window.
TEST_F(GameScreenTest, SmallWindowsKeepTheirSizeAndShowTheWholeRail) {
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  applyTheme(*context().theme().get());
  for (const QSize size : {QSize(800, 450), QSize(776, 419), QSize(600, 450)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    GameScreen& screen = open(size);
    ASSERT_EQ(screen.layoutKind(), GameLayout::rail);
    screen.openPanel(Panel::bank);
    settle();
    EXPECT_EQ(window_->size(), size);
    EXPECT_LE(window_->minimumSizeHint().width(), size.width());
    auto* rail = qobject_cast<GameRail*>(strip());
    ASSERT_TRUE(rail);
    const QRect end(rail->endMonthButton()->mapTo(window_.get(), QPoint(0, 0)),
                    rail->endMonthButton()->size());
    for (const Panel panel : kPanels) {
      const QWidget* button = rail->button(panel);
      const QRect box(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
      EXPECT_LE(box.bottom(), end.top()) << panelName(panel).toStdString();
      EXPECT_GE(button->height(), button->minimumSizeHint().height());
    }
    auto* tabs = window_->findChild<QWidget*>(QStringLiteral("bankTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_LE(tabs->mapTo(window_.get(), QPoint(0, 0)).x() + tabs->width(), size.width());
  }
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

TEST_F(GameScreenTest, DigitKeysOpenEachPanelInEveryLayout) {
  for (const QSize size : {QSize(1280, 800), QSize(800, 450), QSize(700, 900)}) {
    SCOPED_TRACE(testing::Message() << size);
    GameScreen& screen = open(size);
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
      const Panel panel = kPanels[i];
      press(static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)));
      EXPECT_EQ(screen.currentPanel(), panel);
      if (screen.layoutKind() == GameLayout::sheet) {
        ASSERT_TRUE(screen.sheetView());
        EXPECT_EQ(screen.sheetView()->panel(), panel);
        EXPECT_FALSE(screen.sheetView()->closeButton());
        EXPECT_FALSE(screen.paneView());
        screen.sheet()->close();
        settle();
        EXPECT_EQ(screen.currentPanel(), std::nullopt) << "a closed sheet closes its panel";
        // Some bodies flash a window of their own, which takes the activation away.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        EXPECT_TRUE(screen.isAncestorOf(QApplication::focusWidget())) << panelName(panel);
      } else {
        ASSERT_TRUE(screen.paneView());
        EXPECT_EQ(screen.paneView()->panel(), panel);
        EXPECT_EQ(strip()->selected(), panel);
        EXPECT_EQ(screen.paneView()->closeButton() != nullptr,
                  screen.layoutKind() == GameLayout::rail);
      }
    }
    press(Qt::Key_G);
    EXPECT_EQ(screen.currentPanel(), Panel::work) << "G opens the goals";
    if (screen.sheet()) screen.sheet()->close();
    settle();
  }
}

TEST_F(GameScreenTest, ADigitKeyTakesTheFocusFromOnePanelButtonToTheOneItOpens) {
  for (const QSize size : {QSize(1280, 800), QSize(800, 450)}) {
    SCOPED_TRACE(testing::Message() << size);
    GameScreen& screen = open(size);
    ASSERT_NE(screen.layoutKind(), GameLayout::sheet);
    strip()->button(Panel::market)->setFocus();
    settle();
    press(Qt::Key_4);
    EXPECT_EQ(screen.currentPanel(), Panel::realty);
    EXPECT_EQ(QApplication::focusWidget(), strip()->button(Panel::realty));

    // Focus anywhere else is not the bar's to move.
    strip()->endMonthButton()->setFocus();
    settle();
    press(Qt::Key_1);
    EXPECT_EQ(screen.currentPanel(), Panel::bank);
    EXPECT_EQ(QApplication::focusWidget(), strip()->endMonthButton());
  }
}

TEST_F(GameScreenTest, StepsThroughThePanelsFromNothingOpen) {
  GameScreen& pane = open(QSize(1280, 800));
  intent(CyclePanelIntent{+1});
  EXPECT_EQ(pane.currentPanel(), Panel::bank) << "after the work shown comes bank";
  intent(CyclePanelIntent{-1});
  EXPECT_EQ(pane.currentPanel(), Panel::work);

  GameScreen& rail = open(QSize(800, 450));
  intent(CyclePanelIntent{-1});
  EXPECT_EQ(rail.currentPanel(), Panel::work);
  intent(CyclePanelIntent{+1});
  EXPECT_EQ(rail.currentPanel(), Panel::bank);
}

TEST_F(GameScreenTest, TheRailClosesTheOpenPanelWhileTheBarKeepsIt) {
  GameScreen& rail = open(QSize(800, 450));
  strip()->button(Panel::realty)->click();
  settle();
  ASSERT_EQ(rail.currentPanel(), Panel::realty);
  strip()->button(Panel::realty)->click();
  settle();
  EXPECT_EQ(rail.currentPanel(), std::nullopt);
  EXPECT_FALSE(rail.paneView());
  strip()->button(Panel::home)->click();
  settle();
  ASSERT_TRUE(rail.paneView());
  rail.paneView()->closeButton()->click();
  settle();
  EXPECT_EQ(rail.currentPanel(), std::nullopt) << "the pane's close action";

  GameScreen& bar = open(QSize(1280, 800));
  strip()->button(Panel::realty)->click();
  settle();
  PanelView* shown = bar.paneView();
  strip()->button(Panel::realty)->click();
  settle();
  EXPECT_EQ(bar.currentPanel(), Panel::realty);
  EXPECT_EQ(bar.paneView(), shown) << "the same panel keeps its view";
}

TEST_F(GameScreenTest, ThePanelFollowsTheWindowBetweenPaneAndSheet) {
  GameScreen& screen = open(QSize(1280, 800));
  press(Qt::Key_2);
  ASSERT_EQ(screen.paneView()->panel(), Panel::market);

  resize(QSize(700, 900));
  ASSERT_TRUE(waitUntil([&] { return screen.sheetView() != nullptr; }));
  EXPECT_EQ(screen.sheetView()->panel(), Panel::market);
  EXPECT_FALSE(screen.paneView());

  resize(QSize(1280, 800));
  EXPECT_TRUE(waitUntil([&] { return overlays() == 0; }));
  EXPECT_EQ(screen.currentPanel(), Panel::market);
  ASSERT_TRUE(screen.paneView());
  EXPECT_EQ(screen.paneView()->panel(), Panel::market);
}

TEST_F(GameScreenTest, TheNextPanelFromASheetReplacesTheSheet) {
  GameScreen& screen = open(QSize(700, 900));
  press(Qt::Key_6);
  ASSERT_TRUE(screen.sheetView());
  // The focus lies in the sheet, so the step is the sheet's to handle.
  ASSERT_TRUE(screen.sheet()->isAncestorOf(QApplication::focusWidget()));
  intent(CyclePanelIntent{+1});
  EXPECT_EQ(overlays(), 1);
  ASSERT_TRUE(screen.sheetView());
  EXPECT_EQ(screen.sheetView()->panel(), Panel::bank);
  EXPECT_EQ(screen.currentPanel(), Panel::bank) << "the old sheet's closing leaves the new panel";
}

TEST_F(GameScreenTest, TheNewsBadgeShowsUntilTheNewsIsReadEachMonth) {
  GameScreen& screen = open(QSize(1280, 800));
  EXPECT_TRUE(screen.newsBadge());
  EXPECT_TRUE(strip()->button(Panel::news)->badge());
  press(Qt::Key_3);
  EXPECT_FALSE(screen.newsBadge());
  EXPECT_FALSE(strip()->button(Panel::news)->badge());
  EXPECT_EQ(screen.newsSeenMonth(), 1);

  press(Qt::Key_N);
  ASSERT_EQ(context().session().get()->state->month, 2);
  EXPECT_TRUE(strip()->button(Panel::news)->badge());

  // A game with a lower month in place of this one shows the badge again too.
  press(Qt::Key_3);
  auto restarted = context().session().start("first_tarnel");
  ASSERT_TRUE(waitUntil([&] { return restarted.isFinished(); }));
  settle();
  EXPECT_EQ(screen.newsSeenMonth(), 0);
  EXPECT_TRUE(strip()->button(Panel::news)->badge());
}

TEST_F(GameScreenTest, EndsTheMonthOnlyWhileNothingBlocksIt) {
  GameScreen& screen = open(QSize(1280, 800));
  press(Qt::Key_N);
  ASSERT_EQ(context().session().get()->state->month, 2);

  // Short of cash: N does nothing, and nothing is refused either.
  GameSession session = *context().session().get();
  auto broke = std::make_shared<GameState>(*session.state);
  broke->players.front().cash = Money(-1);
  context().session().state().set(GameSession{session.slotId, broke, session.commands});
  settle();
  press(Qt::Key_N);
  EXPECT_EQ(context().session().get()->state, broke);
  EXPECT_TRUE(host_->message().isEmpty());
  (void)screen;
}

TEST_F(GameScreenTest, TheBottomBarKeepsItsHeightWhileADecisionWaits) {
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    context().settings().setLanguage(language);
    open(QSize(1280, 800), GameDialogs::standard(context()));
    QWidget* bar = window_->findChild<QWidget*>(QStringLiteral("bottomBar"));
    ASSERT_TRUE(bar);
    const int free = bar->height();
    GameSession session = *context().session().get();
    auto waiting = std::make_shared<GameState>(*session.state);
    waiting->decisions.push_back(
        PendingDecision{"d1", "bonus", Money(0), {DecisionOption{"a", {}, std::nullopt}}});
    context().session().state().set(GameSession{session.slotId, waiting, session.commands});
    settle();
    EXPECT_EQ(overlays(), 1) << "the decision shows";
    EXPECT_EQ(bar->height(), free);
    EXPECT_EQ(bar->sizeHint().height(), free);
    context().session().state().set(session);
    settle();
    EXPECT_EQ(bar->height(), free);
  }
}

TEST_F(GameScreenTest, TheCityTakesZoomOnceLoadedAndTheGridOpensPanelsInItsPlace) {
  GameScreen& screen = open(QSize(1280, 800));
  auto* city = dynamic_cast<HubGame*>(screen.cityArea());
  ASSERT_TRUE(city) << "the living city fills the city area";
  ASSERT_TRUE(waitUntil([&] { return city->ready(); }, 10000));
  const double before = city->zoom();
  intent(ZoomCityIntent{1.15});
  EXPECT_NE(city->zoom(), before);

  // Where the city is off, the grid's buttons open the same panels.
  std::optional<Panel> opened;
  BuildingGrid grid(context(), [&](Panel panel) { opened = panel; });
  for (Panel panel : kPanels) {
    QPushButton* button = grid.button(panel);
    EXPECT_EQ(button->objectName(), QStringLiteral("building:") + panelName(panel).mid(6));
    button->click();
    EXPECT_EQ(opened, panel);
  }
  // The grid has no camera: zooming and panning are taken and ignored.
  EXPECT_FALSE(grid.ready());
}

TEST_F(GameScreenTest, APanelShowsInItsOwnFrameAndTheCityHighlightsItsBuildingInTheNext) {
  GameScreen& screen = open(QSize(1280, 800));
  auto* city = dynamic_cast<HubGame*>(screen.cityArea());
  ASSERT_TRUE(city);
  ASSERT_TRUE(waitUntil([&] { return city->ready(); }, 10000));
  settle();
  ASSERT_EQ(city->view().selected, HubBuilding::office) << "the pane shows work from the start";

  screen.openPanel(Panel::home);
  ASSERT_TRUE(screen.paneView());
  EXPECT_EQ(screen.paneView()->panel(), Panel::home);
  // Redrawing the highlight and the labels would double the cost of the panel's frame.
  EXPECT_EQ(city->view().selected, HubBuilding::office);
  EXPECT_TRUE(waitUntil([&] { return city->view().selected == HubBuilding::home; }));

  // Two keys within a frame: the city follows the last.
  screen.openPanel(Panel::market);
  screen.openPanel(Panel::news);
  EXPECT_TRUE(waitUntil([&] { return city->view().selected == HubBuilding::news; }));
  settle();
  EXPECT_EQ(city->view().selected, HubBuilding::news);
}

TEST_F(GameScreenTest, SwitchingToKeysChangesTheHintAndKeepsTheOpenPanel) {
  GameScreen& screen = open(QSize(1280, 800));
  press(Qt::Key_2);
  PanelView* shown = screen.paneView();
  auto* hint = screen.findChild<QLabel*>(QStringLiteral("hub.hint"));
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text(), QString::fromStdString(context().texts().hubHint()));
  context().inputMode().set(InputMode::keys);
  EXPECT_TRUE(waitUntil(
      [&] { return hint->text() == QString::fromStdString(context().texts().hubHintSelect()); }));
  EXPECT_EQ(screen.paneView(), shown) << "the panel keeps its tab and scroll position";
}

TEST_F(GameScreenTest, TheHintOverTheCityIsPaintedFromItsPictureAsTheCityMovesBeneath) {
  GameScreen& screen = open(QSize(1280, 800));
  auto* hint = screen.findChild<StillLabel*>(QStringLiteral("hub.hint"));
  ASSERT_TRUE(hint && hint->isVisible());
  QWidget* city = screen.cityArea();
  ASSERT_TRUE(city);
  settle();
  EventCount paints(QEvent::Paint);
  hint->installEventFilter(&paints);
  const int drawings = hint->drawings();
  // A cloud passing beneath the hint, frame by frame.
  const QRect beneath(city->mapFrom(hint->parentWidget(), hint->geometry().topLeft()),
                      hint->size());
  for (int frame = 0; frame < 5; ++frame) {
    city->update(beneath.translated(frame * 3, 0));
    settle();
  }
  EXPECT_GE(paints.count, 5);
  EXPECT_EQ(hint->drawings(), drawings);
}

TEST_F(GameScreenTest, NoLabelOfTheCityLiesUnderItsHint) {
  // Beside a pane a long language wraps the hint, which then reaches down to where the labels
  // of the buildings at the top of the city would sit.
  struct Case {
    const char* language;
    QSize size;
    std::optional<Qt::Key> panel;
  };
  const Case cases[] = {{"ur", {800, 450}, Qt::Key_2},
                        {"de", {800, 450}, Qt::Key_2},
                        {"ar", {800, 450}, std::nullopt},
                        {"ru", {600, 450}, Qt::Key_2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.language << " " << c.size.width() << "x" << c.size.height());
    context().settings().setLanguage(c.language);
    GameScreen& screen = open(c.size);
    auto* city = dynamic_cast<HubGame*>(screen.cityArea());
    ASSERT_TRUE(city);
    ASSERT_TRUE(waitUntil([&] { return city->ready(); }, 10000));
    if (c.panel) press(*c.panel);
    auto* hint = screen.findChild<QLabel*>(QStringLiteral("hub.hint"));
    ASSERT_TRUE(hint && hint->isVisible());
    const QRectF cover(city->mapFrom(hint->parentWidget(), hint->geometry().topLeft()),
                       QSizeF(hint->size()));
    const auto under = [&] {
      std::vector<HubBuilding> found;
      for (const auto& [building, box] : city->labels().rects())
        if (box.intersects(cover)) found.push_back(building);
      return found;
    };
    ASSERT_FALSE(city->labels().rects().empty());
    EXPECT_TRUE(under().empty());
    // Without the hint some label takes the room it leaves.
    hint->hide();
    EXPECT_FALSE(under().empty());
    hint->show();
    window_.reset();
    settle();
  }
  QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(GameScreenTest, TheHintGivesWayWhereTheTutorialsBubbleLiesOverIt) {
  // The first level starts the tutorial; its steps with a bubble near the top of the window
  // put the bubble over the hint, which would peek out around it.
  withTutorial_ = true;
  context().animationsOff().set(true);
  struct Case {
    const char* language;
    QSize size;
  };
  for (const Case& c : {Case{"en", {800, 450}}, Case{"ur", {800, 450}}, Case{"de", {1280, 800}}}) {
    SCOPED_TRACE(testing::Message()
                 << c.language << " " << c.size.width() << "x" << c.size.height());
    context().settings().setLanguage(c.language);
    GameScreen& screen = open(c.size);
    ASSERT_TRUE(waitUntil([&] { return context().tutorial().step() != nullptr; }));
    auto* hint = screen.findChild<QLabel*>(QStringLiteral("hub.hint"));
    ASSERT_TRUE(hint);
    const auto hintOnScreen = [&] { return QRect(hint->mapToGlobal(QPoint(0, 0)), hint->size()); };
    int covered = 0;
    for (const char* step : {"welcome", "cash", "goals", "bank"}) {
      ASSERT_EQ(context().tutorial().step()->id, step);
      settle();
      const QRect bubble = tutorialOverlay_->bubbleOnScreen();
      ASSERT_FALSE(bubble.isNull()) << step;
      // Hidden only where the bubble (and its shadow, a few pixels past it) reaches the hint.
      const bool meets = bubble.intersects(hintOnScreen());
      const bool near = bubble.adjusted(-16, -16, 16, 16).intersects(hintOnScreen());
      covered += meets;
      EXPECT_TRUE(hint->isVisible() ? !meets : near)
          << step << ": the bubble " << bubble << ", the hint " << hintOnScreen();
      if (meets) {
        // A dialog takes the bubble away for as long as it is open, and the hint comes back.
        context().tutorialRouteObserver().setDepth(1);
        settle();
        EXPECT_TRUE(tutorialOverlay_->bubbleOnScreen().isNull());
        EXPECT_TRUE(hint->isVisible()) << step;
        context().tutorialRouteObserver().setDepth(0);
        settle();
        EXPECT_FALSE(hint->isVisible()) << step;
      }
      context().tutorial().next();
    }
    EXPECT_GT(covered, 0) << "some bubble lies where the hint is";
    // The tutorial over, the hint is back.
    context().tutorial().finish();
    settle();
    EXPECT_TRUE(hint->isVisible());
    window_.reset();
    settle();
    auto replay = context().progress().setTutorialDone(false);
    ASSERT_TRUE(waitUntil([&] { return replay.isFinished(); }));
  }
  QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(GameScreenTest, APanelInSightLaysOutItsOtherTabsAhead) {
  // The wide layout's pane shows a panel from the start, so the one prepared at rest may be
  // in sight: its tabs not chosen are laid out at the room they will have all the same.
  GameScreen& screen = open(QSize(1280, 800));
  press(Qt::Key_2);
  PanelView* market = screen.paneView();
  ASSERT_TRUE(market && market->isVisible());
  auto* tabs = market->findChild<TabbedPages*>(QStringLiteral("market.tabs"));
  ASSERT_TRUE(tabs && tabs->count() > 1);
  auto* stack = tabs->findChild<QStackedWidget*>();
  ASSERT_TRUE(stack && !stack->size().isEmpty());
  int steps = 0;
  while (steps < 100 && market->prepareStep(QSize()))
    ++steps;
  EXPECT_LT(steps, 100) << "the steps come to an end";
  for (int i = 0; i < stack->count(); ++i)
    EXPECT_EQ(stack->widget(i)->size(), stack->size()) << "tab " << i;
  EXPECT_EQ(tabs->currentIndex(), 0) << "the chosen tab stays";
}

// The game's keys and pad as the application has them, over the screen: the arrows and Return
// go through the application's filter, the pad's directions and A through the dispatcher.
class GameScreenKeys : public GameScreenTest {
 protected:
  // A level whose market shows its funds and shares.
  GameScreenKeys() { level_ = "tax_smart"; }
  void SetUp() override {
    GameScreenTest::SetUp();
    qApp->installEventFilter(&filter_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&filter_);
    QApplication::setLayoutDirection(Qt::LeftToRight);
  }
  void pad(GameAction action) {
    EXPECT_TRUE(dispatcher_.fromPad(action));
    settle();
  }

  GameActionDispatcher dispatcher_{context().clock()};
  InputModeNotifier mode_;
  InputEventFilter filter_{dispatcher_, mode_};
};

TEST_F(GameScreenKeys, AFocusedTabStripChangesTabsAlongItAndLetsTheFocusGoAcrossIt) {
  struct Case {
    const char* name;
    Qt::Key panelKey;
    const char* tabs;
    Qt::LayoutDirection direction;
    bool byPad;
  };
  const Case cases[] = {
      {"market by keys", Qt::Key_2, "market.tabs", Qt::LeftToRight, false},
      {"realty by keys", Qt::Key_4, "realty.tabs", Qt::LeftToRight, false},
      {"market by pad", Qt::Key_2, "market.tabs", Qt::LeftToRight, true},
      {"realty by pad, right to left", Qt::Key_4, "realty.tabs", Qt::RightToLeft, true},
      {"market by keys, right to left", Qt::Key_2, "market.tabs", Qt::RightToLeft, false},
      {"bank by keys", Qt::Key_1, "bank.tabs", Qt::LeftToRight, false},
      {"bank by pad, right to left", Qt::Key_1, "bank.tabs", Qt::RightToLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::setLayoutDirection(c.direction);
    open(QSize(1280, 800));
    press(c.panelKey);
    auto* tabs = screen_->paneView()->findChild<TabbedPages*>(QString::fromLatin1(c.tabs));
    ASSERT_TRUE(tabs && tabs->isVisible() && tabs->count() > 2);
    TabStrip* strip = tabs->strip();
    // The strip holds the focus on its chosen tab.
    const auto onStrip = [&] {
      return QApplication::focusWidget() == strip->tab(tabs->currentIndex());
    };
    strip->tab(0)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(onStrip());
    const bool mirrored = c.direction == Qt::RightToLeft;
    // Toward the end and back: the key or direction that points at the next tab on screen.
    const auto along = [&](bool onward) {
      const bool right = onward != mirrored;
      if (c.byPad)
        pad(right ? GameAction::right : GameAction::left);
      else
        press(right ? Qt::Key_Right : Qt::Key_Left);
    };
    const int last = tabs->count() - 1;
    // The next tab on screen lies the way the key points.
    const QPoint before = strip->tab(0)->geometry().center();
    const QPoint after = strip->tab(1)->geometry().center();
    EXPECT_EQ(after.x() < before.x(), mirrored);
    QSignalSpy chosen(screen_->paneView(), &PanelView::tabChosen);
    along(true);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(tabs->currentWidget()->isVisible());
    EXPECT_EQ(chosen.count(), 1) << "the city's step waits for the tab's frame";
    for (int i = 1; i < last; ++i)
      along(true);
    EXPECT_EQ(tabs->currentIndex(), last);
    along(true);
    EXPECT_EQ(tabs->currentIndex(), last) << "the last tab stays";
    EXPECT_TRUE(onStrip()) << "the focus stays in the row at its end";
    for (int i = 0; i < last + 1; ++i)
      along(false);
    EXPECT_EQ(tabs->currentIndex(), 0) << "the first tab stays";
    EXPECT_TRUE(onStrip()) << "the focus stays on the strip along it";

    // Activating the strip takes the player into the chosen tab's page.
    along(true);
    if (c.byPad)
      pad(GameAction::select);
    else
      press(Qt::Key_Return);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(tabs->currentIndex(), 1);
    const std::vector<QWidget*> stops = focusStopsInReadingOrder(tabs->currentWidget());
    if (c.panelKey == Qt::Key_2) {
      ASSERT_FALSE(stops.empty()) << "the market's shares have controls";
    }
    // A page without a control keeps the focus on the strip.
    EXPECT_EQ(focus, stops.empty() ? static_cast<QWidget*>(strip->tab(1)) : stops.front())
        << (focus ? focus->metaObject()->className() : "nothing");

    // Across the strip the focus moves on, and the tab stays.
    strip->tab(1)->setFocus(Qt::TabFocusReason);
    if (c.byPad)
      pad(GameAction::down);
    else
      press(Qt::Key_Down);
    EXPECT_FALSE(onStrip());
    EXPECT_EQ(tabs->currentIndex(), 1);
    screen_ = nullptr;
    window_.reset();
    settle();
  }
}

// The tab strip of the panel on screen, in the pane or in a sheet.
TabbedPages* shownTabs(QWidget* window) {
  for (auto* tabs : window->findChildren<TabbedPages*>())
    if (tabs->isVisible()) return tabs;
  return nullptr;
}

// Every tab of every panel shows whole, or lies behind an arrow that can be seen and hit and
// brings it wholly into view: from the smallest window the host allows to the largest common
// one, in every language, at interface scales 1 and 2, under the game's own style.
TEST_F(GameScreenTest, EveryTabShowsWholeOrBehindAVisibleArrow) {
  testing_support::InterfaceScale scaled(context(), 1.0);
  int lettersAtOne = 0;
  for (const double scale : {1.0, 2.0}) {
    scaled.set(scale);
    const std::shared_ptr<const Theme> theme = context().theme().get();
    for (const QSize size :
         {QSize(400, 600), QSize(800, 450), QSize(1024, 640), QSize(1280, 800)}) {
      GameScreen& screen = open(size);
      for (const std::string_view code : AppLocalizations::supportedLocales) {
        context().settings().setLanguage(std::string(code));
        QApplication::setLayoutDirection(code == "ar" || code == "ur" ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
        for (const Panel panel : {Panel::bank, Panel::market, Panel::realty}) {
          SCOPED_TRACE(testing::Message()
                       << "scale " << scale << " " << size.width() << "x" << size.height() << " "
                       << code << " " << panelName(panel).toStdString());
          screen.openPanel(panel);
          settle();
          TabbedPages* tabs = shownTabs(window_.get());
          ASSERT_TRUE(tabs);
          TabStrip* strip = tabs->strip();
          const int letters = strip->tab(0)->font().pixelSize();
          if (scale == 1.0 && lettersAtOne == 0) lettersAtOne = letters;
          ASSERT_EQ(letters, static_cast<int>(scale) * lettersAtOne) << "tabs not at the scale";
          const QRect box(strip->mapTo(window_.get(), QPoint(0, 0)), strip->size());
          EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(box)) << "the strip leaves the window";
          for (int i = 0; i < strip->count(); ++i)
            EXPECT_GE(strip->tab(i)->width(), strip->tab(i)->sizeHint().width())
                << "a squeezed label: " << strip->tab(i)->text().toStdString();
          EXPECT_TRUE(strip->wholeInView(strip->chosen()))
              << "the chosen tab is out of sight: "
              << strip->tab(strip->chosen())->text().toStdString();
          // From the start of the row, the forward arrow brings each tab in turn into view.
          tabs->setCurrentIndex(0);
          settle();
          for (int i = 0; i < strip->count(); ++i) {
            for (int clicks = 0; clicks < strip->count() && !strip->wholeInView(i); ++clicks) {
              QToolButton* forward = strip->forwardArrow();
              ASSERT_TRUE(forward->isVisible() && forward->isEnabled())
                  << strip->tab(i)->text().toStdString() << " is cut and no arrow leads to it: at "
                  << strip->tab(i)->mapTo(strip, QPoint(0, 0)).x() << " wide "
                  << strip->tab(i)->width() << " in " << strip->width() << ", back "
                  << strip->backArrow()->isVisible() << strip->backArrow()->isEnabled();
              EXPECT_GE(forward->width(), theme->px(32)) << "an arrow too small to hit";
              EXPECT_FALSE(forward->icon().isNull());
              QTest::mouseClick(forward, Qt::LeftButton);
              settle();
            }
            EXPECT_TRUE(strip->wholeInView(i)) << strip->tab(i)->text().toStdString();
          }
          EXPECT_EQ(tabs->currentIndex(), 0) << "the arrows scroll, they choose nothing";
          if (screen.sheet()) {
            screen.sheet()->close();
            settle();
          }
        }
      }
      screen_ = nullptr;
      window_.reset();
      settle();
    }
  }
  context().settings().setLanguage("en");
  QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The wheel over a row of tabs scrolls the page below it and never changes the tab, and the
// row is one Tab stop: Tab lands on the chosen tab and goes on past the others, and Up from the
// page lands on the chosen tab.
TEST_F(GameScreenKeys, ATabRowIsOneStopAndLeavesTheWheelToThePage) {
  for (const Panel panel : {Panel::bank, Panel::market, Panel::realty}) {
    SCOPED_TRACE(panelName(panel).toStdString());
    GameScreen& screen = open(QSize(800, 450));
    screen.openPanel(panel);
    settle();
    TabbedPages* tabs = shownTabs(window_.get());
    ASSERT_TRUE(tabs);
    TabStrip* strip = tabs->strip();
    tabs->setCurrentIndex(1);
    settle();
    const int count = strip->count();
    for (const int over : {0, 1, count - 1}) {
      // Only a tab in sight is under the pointer.
      if (!strip->wholeInView(over)) continue;
      QAbstractScrollArea* page = nullptr;
      for (auto* area : tabs->currentWidget()->findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0 &&
            (!page || area->height() > page->height()))
          page = area;
      const int before = page ? page->verticalScrollBar()->value() : 0;
      testing_support::wheelOver(strip->tab(over), -120);
      settle();
      EXPECT_EQ(tabs->currentIndex(), 1) << "the wheel over tab " << over << " changed the tab";
      if (page) {
        EXPECT_GT(page->verticalScrollBar()->value(), before) << "the page did not scroll";
        page->verticalScrollBar()->setValue(0);
      }
      testing_support::wheelOver(strip->tab(over), 120);
      settle();
      EXPECT_EQ(tabs->currentIndex(), 1);
    }

    // One Tab stop: from the chosen tab, Tab leaves the row; Shift+Tab comes back to it.
    QPushButton* chosen = strip->tab(1);
    chosen->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QWidget* after = QApplication::focusWidget();
    ASSERT_TRUE(after);
    EXPECT_FALSE(strip->isAncestorOf(after)) << "Tab stopped on another tab";
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), chosen);

    // Up from the page's first control lands on the chosen tab, whichever tab lies above it.
    for (const int choice : {0, count - 1}) {
      tabs->setCurrentIndex(choice);
      settle();
      const std::vector<QWidget*> stops = focusStopsInReadingOrder(tabs->currentWidget());
      if (stops.empty()) continue;
      stops.front()->setFocus(Qt::TabFocusReason);
      for (int i = 0; i < 12 && !strip->isAncestorOf(QApplication::focusWidget()) &&
                      tabs->isAncestorOf(QApplication::focusWidget());
           ++i)
        press(Qt::Key_Up);
      EXPECT_EQ(QApplication::focusWidget(), strip->tab(choice))
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                          : "nothing");
    }
    screen_ = nullptr;
    window_.reset();
    settle();
  }
}

struct HandDrivenClock {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  TestAppOptions options() const {
    TestAppOptions o;
    o.clock = clock;
    return o;
  }
};

// The screen on a clock the test moves, so that it rests as long as the test says.
class GameScreenAtRest : protected HandDrivenClock, public GameScreenTest {
 protected:
  GameScreenAtRest() : GameScreenTest(options()) {}

  // Time passes in small steps until all that is built ahead is ready; the steps it took.
  int restUntilPrepared() {
    int steps = 0;
    while (!screen_->preparedAhead() && steps < 2000) {
      clock->advance(40);
      settle();
      ++steps;
    }
    EXPECT_TRUE(screen_->preparedAhead()) << "the building ahead comes to an end";
    return steps;
  }
  // The city's hint, as it reads for a player who points.
  QLabel* pointingHint(GameScreen& screen) {
    auto* hint = screen.findChild<QLabel*>(QStringLiteral("hub.hint"));
    if (hint) {
      EXPECT_EQ(hint->text(), QString::fromStdString(context().texts().hubHint()));
    }
    return hint;
  }
};

TEST_F(GameScreenAtRest, AClickAfterKeysHasItsFrameAndTheHintFollowsInTheNext) {
  GameScreen& screen = open(QSize(1280, 800));
  QLabel* hint = pointingHint(screen);
  ASSERT_TRUE(hint);
  const QString pointing = hint->text();
  const QString selecting = QString::fromStdString(context().texts().hubHintSelect());
  context().inputMode().set(InputMode::keys);
  settle();
  EXPECT_EQ(hint->text(), pointing) << "the input's own frame leaves the city's hint alone";
  clock->advance(16);
  settle();
  EXPECT_EQ(hint->text(), selecting);
}

TEST_F(GameScreenAtRest, AClickUnderADialogLeavesTheCityAndItsHintStillUntilTheDialogCloses) {
  GameScreen& screen = open(QSize(1280, 800));
  QLabel* hint = pointingHint(screen);
  ASSERT_TRUE(hint);
  const QString pointing = hint->text();
  const QString selecting = QString::fromStdString(context().texts().hubHintSelect());
  OverlayHost* host = OverlayHost::of(&screen);
  ASSERT_TRUE(host);
  auto* body = new QLabel(QStringLiteral("a form"));
  Overlay* dialog = host->openDialog(body, true, true);
  settle();
  // The player took up keys as the dialog opened: nothing beneath it changes for that.
  context().inputMode().set(InputMode::keys);
  for (int frame = 0; frame < 4; ++frame) {
    clock->advance(16);
    settle();
  }
  EXPECT_EQ(hint->text(), pointing) << "the hint waits beneath the dialog";
  dialog->close();
  settle();
  EXPECT_EQ(hint->text(), selecting) << "and follows as it closes";
  // A later change under no dialog shows after the input's own frame, as ever.
  context().inputMode().set(InputMode::pointer);
  clock->advance(16);
  settle();
  EXPECT_EQ(hint->text(), pointing);
}

TEST_F(GameScreenAtRest, AGameLeftJustAfterTheInputChangedLeavesNoHintToWrite) {
  // The hint follows a change of input a frame later, or once a dialog over it closes; leaving
  // the game in between (a click on the way out after keys) takes the hint with the game.
  for (const bool underADialog : {false, true}) {
    SCOPED_TRACE(underADialog ? "under a dialog" : "with nothing over the window");
    if (!context().session().get()) {
      auto started = context().session().start(level_);
      ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
    }
    GameScreen& screen = open(QSize(1280, 800));
    ASSERT_TRUE(pointingHint(screen));
    OverlayHost* host = OverlayHost::of(&screen);
    ASSERT_TRUE(host);
    QPointer<Overlay> dialog =
        underADialog ? host->openDialog(new QLabel(QStringLiteral("a menu")), true, true) : nullptr;
    settle();
    context().inputMode().set(InputMode::keys);
    if (underADialog) {
      clock->advance(16);
      settle();
    }
    testing_support::closeGame(context());
    settle();
    if (dialog) dialog->close();
    for (int frame = 0; frame < 4; ++frame) {
      clock->advance(16);
      settle();
    }
    EXPECT_FALSE(screen.findChild<QLabel*>(QStringLiteral("hub.hint"))) << "gone with the game";
    context().inputMode().set(InputMode::pointer);
    clock->advance(16);
    settle();
  }
}

TEST_F(GameScreenAtRest, AMonthEndShowsTheCityAFrameLaterUnlessADialogComesOverTheWindow) {
  context().settings().setAutoReport(false);
  GameScreen& screen = open(QSize(1280, 800));
  auto* city = dynamic_cast<HubGame*>(screen.cityArea());
  ASSERT_TRUE(city);
  ASSERT_TRUE(waitUntil([&] { return city->ready(); }, 10000));
  const auto newsWaits = [&] { return city->view().attention.contains(HubBuilding::news); };
  const auto readNews = [&] {
    press(Qt::Key_3);
    clock->advance(16);
    settle();
    ASSERT_FALSE(newsWaits());
  };
  readNews();

  // The month's panels and bar come in the key's frame, the city's news badge in the next.
  press(Qt::Key_N);
  ASSERT_EQ(context().session().get()->state->month, 2);
  EXPECT_FALSE(newsWaits());
  clock->advance(16);
  settle();
  EXPECT_TRUE(newsWaits());

  // What comes over the window takes its picture of the whole month at once.
  struct Case {
    const char* name;
    std::function<void(GameState&)> make;
  };
  const Case cases[] = {
      {"a decision",
       [](GameState& s) {
         s.decisions.push_back(
             PendingDecision{"d1", "bonus", Money(0), {DecisionOption{"a", {}, std::nullopt}}});
       }},
      {"the level's end", [](GameState& s) { s.status = GameStatus::won; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readNews();
    GameSession session = *context().session().get();
    auto next = std::make_shared<GameState>(*session.state);
    ++next->month;
    c.make(*next);
    context().session().state().set(GameSession{session.slotId, next, session.commands});
    EXPECT_TRUE(newsWaits());
    context().session().state().set(session);
    settle();
  }
}

TEST_F(GameScreenAtRest, AtRestTheDecisionTheMonthWillBringIsMadeReadyAndTheGameGoesOnTheSame) {
  context().settings().setAutoReport(false);
  // Games of the level's start whose month's end brings a decision, and none.
  const GameEngine& engine = context().engine();
  const GameSession started = *context().session().get();
  std::shared_ptr<const GameState> deciding, quiet;
  for (std::int64_t seed = 1; seed <= 500 && !(deciding && quiet); ++seed) {
    auto tried = std::make_shared<GameState>(*started.state);
    tried->seed = seed;
    const CommandResult ended = engine.apply(tried, Command(kPlayerId, EndTurn{}));
    ASSERT_TRUE(ended.accepted());
    (ended.state->decisions.empty() ? quiet : deciding) = tried;
  }
  ASSERT_TRUE(deciding && quiet) << "no seed of the first 500 brings a decision, or all do";
  const PendingDecision coming =
      engine.apply(deciding, Command(kPlayerId, EndTurn{})).state->decisions.front();

  std::vector<PendingDecision> prepared, shown;
  GameDialogs dialogs = quietDialogs();
  dialogs.decision = [&](QWidget*, const PendingDecision& decision) {
    shown.push_back(decision);
    return QtFuture::makeReadyFuture();
  };
  dialogs.prepareDecision = [&](QWidget*, const PendingDecision& decision) {
    prepared.push_back(decision);
  };
  const auto play = [&](std::shared_ptr<const GameState> state) {
    context().session().state().set(GameSession{started.slotId, std::move(state), {}});
    settle();
  };
  const auto rest = [&] {
    for (int step = 0; step < 50; ++step) {
      clock->advance(40);
      settle();
    }
  };
  play(quiet);
  GameScreen& screen = open(QSize(1280, 800), dialogs);
  rest();
  EXPECT_TRUE(prepared.empty()) << "a month's end without a decision makes nothing ahead";
  // Whatever comes over the window first, a decision among them, finds what it needs to take
  // the window's picture ready, as every later one does.
  OverlayHost* host = OverlayHost::of(&screen);
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->prepareOverWindow()) << "the rest made it ready";

  play(deciding);
  EXPECT_TRUE(prepared.empty()) << "only once the game rests";
  // Not under a player still at it: the month's end is played on the side only at rest.
  for (int i = 0; i < 20; ++i) {
    press(Qt::Key_Shift);
    clock->advance(100);
    settle();
  }
  EXPECT_TRUE(prepared.empty()) << "the month's end looked at under a player still pressing";
  rest();
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared.front(), coming);
  rest();
  EXPECT_EQ(prepared.size(), 1u) << "made once while the game stays as it is";

  // The month's end brings that decision, and the game is the one the month gives without
  // looking ahead.
  const Json expected = engine.apply(deciding, Command(kPlayerId, EndTurn{})).state->toJson();
  press(Qt::Key_N);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front(), coming);
  EXPECT_EQ(context().session().get()->state->toJson(), expected);
  // With the decision still waiting, the month cannot end: nothing is made ahead.
  rest();
  EXPECT_EQ(prepared.size(), 1u);
}

TEST_F(GameScreenAtRest, TheHelpIsReadyFirstAndTheCityBesideThePaneAgainAfterTheCameraMoves) {
  // A short window: panels open in a pane beside the city, which is closed at first.
  GameScreen& screen = open(QSize(800, 450));
  auto* city = dynamic_cast<HubGame*>(screen.cityArea());
  ASSERT_TRUE(city);
  ASSERT_TRUE(waitUntil([&] { return city->ready(); }, 10000));
  QWidget* pane = screen.findChild<QWidget*>(QStringLiteral("sidePane"));
  ASSERT_TRUE(pane && !pane->isVisible());
  EventCount resizes(QEvent::Resize);
  city->installEventFilter(&resizes);

  // The help is a new player's likeliest first key: it is ready before any panel is built.
  bool helpBeforePanels = false;
  for (int step = 0; step < 400 && screen.findChildren<PanelView*>().isEmpty(); ++step) {
    helpBeforePanels = window_->findChild<QWidget*>(QStringLiteral("controlsHelp")) != nullptr;
    clock->advance(IdleQueue::kStepMs);
    settle();
  }
  EXPECT_TRUE(helpBeforePanels) << "a panel was built before the help";
  EXPECT_FALSE(prepareControlsHelp(&screen, context(), context().padFamily().state()))
      << "the help is ready";

  restUntilPrepared();
  EXPECT_EQ(resizes.count, 0) << "panels painted out of sight resized the city beside them";
  const QSize narrowed(city->width() - pane->minimumWidth(), city->height());
  EXPECT_FALSE(city->prepareStep(narrowed)) << "the city is ready for the pane";

  // The player zooms and pans with the pane closed: once the screen rests again, the city is
  // ready for the pane at the new camera.
  struct Move {
    const char* name;
    std::function<void()> make;
  };
  const Move moves[] = {
      {"a wheel turn over the city",
       [&] {
         const QPointF at(200, 200);
         QWheelEvent wheel(at, city->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(city, &wheel);
       }},
      {"the zoom key", [&] { intent(ZoomCityIntent{0.9}); }},
      {"the pan keys", [&] { intent(PanCityIntent{QPointF(30, -20)}); }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    const double zoom = city->zoom();
    const QPointF centre = city->centre();
    move.make();
    ASSERT_TRUE(city->zoom() != zoom || city->centre() != centre) << "the camera moved";
    city->repaint();
    settle();
    EXPECT_GT(restUntilPrepared(), 0) << "made ready again";
    EXPECT_FALSE(city->prepareStep(narrowed)) << "the city is ready for the pane again";
  }
  EXPECT_EQ(resizes.count, 0);

  // Laid out and painted out of sight at the size the pane gives them, the panels keep it when
  // the pane first opens.
  EventCount views(QEvent::Resize);
  for (PanelView* view : screen.findChildren<PanelView*>())
    view->installEventFilter(&views);
  press(Qt::Key_1);
  ASSERT_TRUE(pane->isVisible());
  EXPECT_EQ(views.count, 0);
}

TEST_F(GameScreenAtRest, WhatAMonthLeavesBehindOutOfSightCatchesUpAtTheNextRest) {
  GameScreen& screen = open(QSize(1280, 800));
  restUntilPrepared();
  // The panels' tabs and pieces out of sight.
  const auto behind = [&] {
    int count = 0;
    for (PanelView* panel : screen.findChildren<PanelView*>())
      for (GameView* view : panel->findChildren<GameView*>())
        count += view->behind() && !view->isVisible() ? 1 : 0;
    return count;
  };
  ASSERT_EQ(behind(), 0);

  const GameSession session = *context().session().get();
  std::shared_ptr<const GameState> state = session.state;
  while (!state->decisions.empty() && !state->decisions.front().options.empty()) {
    const PendingDecision& open = state->decisions.front();
    const CommandResult chosen = context().engine().apply(
        state, Command(kPlayerId, ResolveDecision{open.id, open.options.front().id}));
    ASSERT_TRUE(chosen.accepted());
    state = chosen.state;
  }
  const CommandResult ended = context().engine().apply(state, Command(kPlayerId, EndTurn{}));
  ASSERT_TRUE(ended.accepted());
  context().session().state().set(GameSession{session.slotId, ended.state, session.commands});
  settle();
  const int left = behind();
  ASSERT_GT(left, 0) << "the tabs and panels out of sight wait for the month";

  // Nothing is built under a player who keeps pressing keys: a step would hold up the next.
  for (int i = 0; i < 30; ++i) {
    press(Qt::Key_Shift);
    clock->advance(100);
    settle();
  }
  EXPECT_EQ(behind(), left);
  EXPECT_FALSE(screen.preparedAhead());
  restUntilPrepared();
  EXPECT_EQ(behind(), 0) << "each was brought up to the month while the player rested";
}

// A level whose market shows its funds and shares, some months in: prices have a history to
// draw.
class GameScreenAtRestWithMarket : public GameScreenAtRest {
 protected:
  GameScreenAtRestWithMarket() { level_ = "tax_smart"; }
  void SetUp() override {
    GameScreenAtRest::SetUp();
    const GameSession session = *context().session().get();
    std::shared_ptr<const GameState> state = session.state;
    for (int month = 0; month < 3; ++month) {
      // The game's own seed may bring a decision, which holds the month until it is answered.
      while (!state->decisions.empty() && !state->decisions.front().options.empty()) {
        const PendingDecision& open = state->decisions.front();
        const CommandResult chosen = context().engine().apply(
            state, Command(kPlayerId, ResolveDecision{open.id, open.options.front().id}));
        ASSERT_TRUE(chosen.accepted()) << "decision " << open.id;
        state = chosen.state;
      }
      const CommandResult result = context().engine().apply(state, Command(kPlayerId, EndTurn{}));
      ASSERT_TRUE(result.accepted()) << "month " << state->month;
      state = result.state;
    }
    context().session().state().set(GameSession{session.slotId, state, session.commands});
  }
};

TEST_F(GameScreenAtRestWithMarket, TabsMadeReadyOutOfSightShowAtTheRoomThePaneGivesAsLaidOut) {
  // A short window: the pane opens beside the rail with a close button, which the panels made
  // ready before it opened did not have, so their tabs have a little less height than they
  // were laid out at. After a rest in the open pane every tab has its room, and choosing one
  // resizes nothing in it: all was laid out at rest. The application's own style sizes the close
  // button.
  applyTheme(*context().theme().get());
  GameScreen& screen = open(QSize(800, 450));
  restUntilPrepared();
  for (Panel panel : {Panel::bank, Panel::market, Panel::realty}) {
    SCOPED_TRACE(panelName(panel).toStdString());
    screen.openPanel(panel);
    settle();
    PanelView* view = screen.paneView();
    ASSERT_TRUE(view && view->panel() == panel && view->isVisible() && view->closeButton());
    restUntilPrepared();
    auto* tabs = view->body()->findChild<TabbedPages*>();
    ASSERT_TRUE(tabs);
    QStackedWidget* stack = tabs->findChild<QStackedWidget*>();
    ASSERT_TRUE(stack && stack->count() > 1);
    // The pages and every part inside them: a part that learns its size only as it first shows
    // fits its texts and has its layout done again then.
    EventCount resizes(QEvent::Resize);
    std::vector<QPointer<QWidget>> watched;
    for (int i = 0; i < stack->count(); ++i) {
      watched.emplace_back(stack->widget(i));
      for (QWidget* part : stack->widget(i)->findChildren<QWidget*>())
        watched.emplace_back(part);
    }
    for (const QPointer<QWidget>& part : watched)
      part->installEventFilter(&resizes);
    for (int i = 1; i < stack->count(); ++i) {
      EXPECT_EQ(stack->widget(i)->size(), stack->size()) << "tab " << i;
      tabs->setCurrentIndex(i);
      settle();
      EXPECT_EQ(stack->currentIndex(), i);
    }
    EXPECT_EQ(resizes.count, 0) << "a tab chosen was laid out at another size";
    for (const QPointer<QWidget>& part : watched)
      if (part) part->removeEventFilter(&resizes);
  }
}

TEST_F(GameScreenTest, EveryPanelPreparedOutOfSightShowsWithoutBuildingAnything) {
  open(QSize(1280, 800));
  for (Panel panel : kPanels) {
    SCOPED_TRACE(panelName(panel).toStdString());
    PanelView view(context(), panel);
    int steps = 0;
    while (steps < 100 && view.prepareStep(QSize(420, 640)))
      ++steps;
    ASSERT_LT(steps, 100) << "the steps come to an end";
    // The body itself too: the news panel is one piece.
    std::vector<GameView*> pieces;
    if (auto* whole = qobject_cast<GameView*>(view.body())) pieces.push_back(whole);
    for (GameView* piece : view.body()->findChildren<GameView*>())
      pieces.push_back(piece);
    ASSERT_FALSE(pieces.empty());
    std::vector<int> builds;
    for (GameView* piece : pieces) {
      EXPECT_FALSE(piece->behind()) << piece->metaObject()->className();
      builds.push_back(piece->builds());
    }
    view.resize(420, 640);
    view.show();
    settle();
    for (std::size_t i = 0; i < pieces.size(); ++i)
      EXPECT_EQ(pieces[i]->builds(), builds[i]) << pieces[i]->metaObject()->className();
  }
}

TEST(GameScreenWithoutGame, OffersOnlyTheWayBack) {
  TestApp app;
  Router& router = app.context().router();
  router.setBuilder(QStringLiteral("/play"),
                    [&](const RouteMatch&) { return new GameScreen(app.context()); });
  router.go(QStringLiteral("/play"));
  auto* screen = qobject_cast<GameScreen*>(router.currentPage());
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->findChild<PanelButtonStrip*>());
  EXPECT_FALSE(screen->cityArea());
  auto* back = screen->findChild<QPushButton*>(QStringLiteral("play.back"));
  ASSERT_TRUE(back);
  back->click();
  EXPECT_EQ(router.location(), QStringLiteral("/"));
}

// However a form, a confirmation or a company's sheet opened, by a click with the pointer then
// resting over the city, or by keys with the focus shown (the window's halo floats over the
// pages), it comes over the city as it was on screen, and the city beneath stops: no frame is
// stepped nor painted until it closes.
TEST_F(GameScreenAtRestWithMarket, AFormOrAConfirmationHoldsTheCityStillByWhateverPathItOpened) {
  {
    auto grown = std::make_shared<GameState>(*context().session().get()->state);
    FixedDeposit fd;
    fd.id = 7;
    fd.principal = Money(500000);
    fd.rate = Rate::percent(6);
    fd.tenure = 12;
    fd.monthsHeld = 3;
    grown->player().fds.push_back(fd);
    const GameSession session = *context().session().get();
    context().session().state().set(GameSession{session.slotId, grown, session.commands});
  }
  applyTheme(*context().theme().get());
  GameScreen& screen = open(QSize(1280, 800));
  new FocusHalo(window_.get(), context().inputMode().state(), context().theme());
  auto* city = dynamic_cast<HubGame*>(screen.cityArea());
  ASSERT_TRUE(city);
  EventCount cityPaints(QEvent::Paint);
  city->installEventFilter(&cityPaints);
  restUntilPrepared();
  const auto frames = [&](int count) {
    for (int frame = 0; frame < count; ++frame) {
      clock->advance(HubGame::kFrameMs);
      settle();
    }
  };
  // Something to press in the open panel, shown in its scroll area.
  const auto control = [&](Panel panel, const QString& tab, const QString& prefix) {
    screen.openPanel(panel);
    settle();
    PanelView* view = screen.paneView();
    EXPECT_TRUE(view && view->panel() == panel);
    if (!view) return static_cast<QAbstractButton*>(nullptr);
    if (!tab.isEmpty())
      if (auto* t = view->body()->findChild<QAbstractButton*>(tab))
        QTest::mouseClick(t, Qt::LeftButton);
    settle();
    for (auto* button : view->body()->findChildren<QAbstractButton*>())
      if (button->objectName().startsWith(prefix) && button->isVisible()) {
        for (QWidget* w = button->parentWidget(); w; w = w->parentWidget())
          if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            auto* scroll = qobject_cast<QScrollArea*>(area);
            if (scroll) scroll->ensureWidgetVisible(button);
          }
        settle();
        return button;
      }
    return static_cast<QAbstractButton*>(nullptr);
  };
  struct Path {
    const char* name;
    Panel panel;
    const char* tab;
    const char* prefix;
    bool byKeys;
  };
  const Path paths[] = {
      {"Invest by a click, the pointer then over the city", Panel::market, "", "invest:", false},
      {"Invest by keys", Panel::market, "", "invest:", true},
      {"breaking a deposit by keys", Panel::bank, "tab:deposits", "breakFd:", true},
      {"a company's sheet by a click", Panel::market, "tab:stocks", "stock:", false},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    QAbstractButton* button =
        control(path.panel, QString::fromLatin1(path.tab), QString::fromLatin1(path.prefix));
    ASSERT_TRUE(button);
    // The city moves while nothing covers it.
    const double before = city->time();
    const int paintsBefore = cityPaints.count;
    frames(6);
    ASSERT_GT(city->time(), before);
    ASSERT_GT(cityPaints.count, paintsBefore);

    const int paintsAtPress = cityPaints.count;
    if (path.byKeys) {
      context().inputMode().set(InputMode::keys);
      button->setFocus(Qt::TabFocusReason);
      settle();
      QTest::keyClick(button, Qt::Key_Space);
    } else {
      context().inputMode().set(InputMode::pointer);
      QTest::mouseClick(button, Qt::LeftButton);
      QTest::mouseMove(window_.get(), city->mapTo(window_.get(), city->rect().center()));
    }
    settle();
    ASSERT_EQ(overlays(), 1) << "the form or confirmation is open";
    EXPECT_EQ(cityPaints.count, paintsAtPress) << "it opens over the city as it was on screen";
    frames(2);
    const double still = city->time();
    const int paintsStill = cityPaints.count;
    frames(20);
    EXPECT_EQ(city->pace(), HubGame::Pace::stopped);
    EXPECT_EQ(city->time(), still) << "the city steps no frame beneath";
    EXPECT_EQ(cityPaints.count, paintsStill) << "nor paints one";
    host_->top()->close();
    settle();
    frames(2);
  }
}

}  // namespace
}  // namespace morvane
