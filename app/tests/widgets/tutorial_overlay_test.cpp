/*
 * Puts the tutorial overlay above a window of plain buttons, one for each target id, and checks
 * where its hole, bubble and focus go, which clicks it takes and when a step moves on. Stage
 * builds the window and its goTo brings the tutorial to a step; the tests then read geometry,
 * hit-test the window or grab its pixels. A control is placed or shown before the goTo or tick
 * that is to take note of it. Animations are off in Stage, so the test of movement builds a
 * context of its own with a clock it advances by hand.
 */
#include "widgets/tutorial_overlay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "input/game_action.h"
#include "persistence/prefs_store.h"
#include "state/progress_notifier.h"
#include "support/fake_clock.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::waitUntil;

// A window with one focusable control under each target id, the overlay above them.
struct Stage {
  Stage() {
    window.resize(800, 600);
    const std::map<std::string, QRect> places{
        {"hud.cash", {100, 20, 120, 40}},       {"hud.goals", {600, 20, 100, 40}},
        {"bar.bank", {20, 540, 100, 40}},       {"endMonth", {640, 540, 140, 40}},
        {"bank.deposits", {500, 200, 120, 40}}, {"bank.openRd", {500, 300, 120, 40}},
        {"report.done", {340, 500, 120, 40}}};
    for (const auto& [id, place] : places) {
      auto* control = new QPushButton(QString::fromStdString(id), &window);
      control->setObjectName(QString::fromStdString(id));
      control->setGeometry(place);
      new TutorialTarget(app.context().tutorialTargetsPtr(), id, control);
      controls[id] = control;
    }
    // A child hidden explicitly stays hidden when its window is shown, so these appear only when a
    // test shows them, as a page or report would on opening.
    for (const char* id : {"bank.deposits", "bank.openRd", "report.done"})
      controls[id]->hide();
    // The bubble is checked where it rests; its moves have a test of their own.
    app.context().animationsOff().set(true);
    // Made after the buttons, so it is the topmost sibling and childAt meets it first.
    overlay = new TutorialOverlay(app.context(), &window);
    window.show();
  }

  TutorialNotifier& tutorial() { return app.context().tutorial(); }
  // Goes forward one step at a time, and stops as well when no step is left, so an id that is not
  // found ends the loop with the tutorial over. The tick makes the overlay look at the targets at
  // once, without waiting for events.
  void goTo(const char* stepId) {
    tutorial().maybeStart(kTutorialLevel, 1);
    while (tutorial().step() && tutorial().step()->id != stepId)
      tutorial().next();
    overlay->tick();
  }
  // Gives null until the bubble with its buttons has been built, so call it after goTo.
  QPushButton* button(const char* key) {
    return overlay->findChild<QPushButton*>(QString::fromLatin1(key));
  }
  // Whether a click at this point of the window lands on the overlay rather than below it,
  // found the way the window finds the widget under the pointer.
  bool overlayTakes(QPoint at) const {
    // childAt passes over a widget whose mask leaves the point out, which is how a hole lets the
    // control beneath be found. Over bare window it returns null, which counts as not taken.
    QWidget* hit = window.childAt(at);
    return hit == overlay || overlay->isAncestorOf(hit);
  }

  // Declared before the window so that it is destroyed after it: the overlay, a child of the
  // window, refers to this app's context.
  TestApp app;
  QWidget window;
  std::map<std::string, QPushButton*> controls;
  TutorialOverlay* overlay = nullptr;
};

TEST(TutorialOverlay, WelcomeDimsAndBlocksTheWholeScreenWithTheBubbleCentred) {
  Stage stage;
  stage.goTo("welcome");
  ASSERT_TRUE(stage.overlay->isVisible());
  EXPECT_FALSE(stage.overlay->hole().has_value());
  EXPECT_TRUE(stage.overlay->blocking());
  EXPECT_TRUE(stage.overlayTakes({400, 100}));
  EXPECT_TRUE(stage.overlayTakes(stage.controls["hud.cash"]->geometry().center()));
  const QRect bubble = stage.overlay->bubble()->geometry();
  // The window is 800 by 600, so its centre is 400, 300. The margin of 1 allows for odd sizes: a
  // bubble 361 wide at left 219 has its middle at 399.5.
  EXPECT_NEAR(bubble.left() + bubble.width() / 2.0, 400, 1);
  EXPECT_NEAR(bubble.top() + bubble.height() / 2.0, 300, 1);
  EXPECT_LE(bubble.width(), TutorialOverlay::kBubbleMaxWidth);
  EXPECT_TRUE(stage.button("tutorialSkip")->isVisible());
  ASSERT_TRUE(stage.button("tutorialNext")->isVisible());
  EXPECT_EQ(stage.button("tutorialNext")->text(), QStringLiteral("Next"));

  QTest::mouseClick(stage.button("tutorialNext"), Qt::LeftButton);
  EXPECT_EQ(stage.tutorial().step()->id, "cash");
}

TEST(TutorialOverlay, AHoleAroundTheTargetLetsItsClicksThroughAndTheBubbleSitsBelow) {
  Stage stage;
  stage.goTo("cash");
  ASSERT_TRUE(stage.overlay->hole().has_value());
  const QRect cash = stage.controls["hud.cash"]->geometry();
  // The chip at 100, 20 of 120 by 40 gives a hole at 92, 12 of 136 by 56.
  EXPECT_EQ(*stage.overlay->hole(), cash.adjusted(-8, -8, 8, 8));
  EXPECT_FALSE(stage.overlayTakes(cash.center())) << "the target gets its clicks";
  EXPECT_TRUE(stage.overlayTakes({400, 400})) << "everything else is blocked";
  EXPECT_TRUE(stage.overlayTakes(stage.controls["endMonth"]->geometry().center()));
  int clicks = 0;
  QObject::connect(stage.controls["hud.cash"], &QPushButton::clicked, [&] { ++clicks; });
  // The click goes to whatever widget the window finds at that point, not straight to the button,
  // so an overlay in the way would leave the count at 0.
  QTest::mouseClick(stage.window.childAt(cash.center()), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // QRect::bottom() is the last row inside, hence the 1 before the gap of 12: the hole ends at row
  // 67 and the bubble starts at 80.
  EXPECT_EQ(stage.overlay->bubble()->geometry().top(), stage.overlay->hole()->bottom() + 1 + 12);
  EXPECT_EQ(stage.overlay->bubble()->geometry().left(),
            (800 - stage.overlay->bubble()->width()) / 2);

  // In the lower half, the bubble goes above the hole.
  stage.goTo("endMonth");
  ASSERT_TRUE(stage.overlay->hole().has_value());
  // The control starts at 540 and its hole at 532, so the bubble's last row is 519.
  EXPECT_EQ(stage.overlay->bubble()->geometry().bottom() + 1, stage.overlay->hole()->top() - 12);
}

// A banner moves the bubble only if the two meet and the place below the banner is clear of the
// hole. For the cash chip the banner ends at row 101, so the bubble goes from 80 to 114, well
// under the hole's last row, 67. For the end of the month the place below the first banner would
// start at 452, with 80 rows left before the hole at 532, and the bubble stays where it is.
TEST(TutorialOverlay, TheBubbleWaitsBelowABannerUnlessThereItWouldCoverItsControl) {
  struct Case {
    const char* name;
    const char* step;
    QRect banner;
    bool meets;  // the bubble's own place
    bool moves;
  };
  const Case cases[] = {
      {"below the cash chip", "cash", {250, 12, 300, 90}, true, true},
      {"centred, clear of it", "welcome", {250, 12, 300, 90}, false, false},
      {"over the end of the month", "endMonth", {200, 400, 400, 40}, true, false},
      {"over the end of the month, no room below", "endMonth", {200, 300, 400, 200}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    // Right under the bubble's band.
    stage.controls["endMonth"]->setGeometry(340, 540, 140, 40);
    stage.goTo(c.step);
    const QRect own = stage.overlay->bubbleRest();
    // Makes sure the case is what its name says; if the bubble's size changed so that it no longer
    // met the banner, the checks below would prove nothing.
    ASSERT_EQ(own.intersects(c.banner), c.meets) << own;

    stage.overlay->keepClearOf(c.banner);
    const QRect rest = stage.overlay->bubbleRest();
    EXPECT_EQ(stage.overlay->bubble()->geometry(), rest);
    if (c.moves) {
      EXPECT_EQ(rest.top(), c.banner.bottom() + 1 + 12);
      EXPECT_FALSE(rest.intersects(*stage.overlay->hole()));
    } else {
      EXPECT_EQ(rest, own);
    }
    // An empty rectangle means that there is no banner to keep clear of.
    stage.overlay->keepClearOf(QRect());
    EXPECT_EQ(stage.overlay->bubbleRest(), own) << "back in its place once the banner goes";
  }
}

TEST(TutorialOverlay, AHoleAtTheWindowsEdgeKeepsItsWholeOutlineOnScreen) {
  Stage stage;
  // The goals chip in the top right-hand corner, 4 from each edge.
  stage.controls["hud.goals"]->setGeometry(696, 4, 100, 40);
  stage.goTo("goals");
  ASSERT_TRUE(stage.overlay->hole().has_value());
  const QRect hole = *stage.overlay->hole();
  // Grown by 8 on each side the hole would span 688 to 803 across and -4 to 51 down. It is held
  // back to 796 and 3, which leaves columns 797 to 799 and rows 0 to 2 for the outline. The two
  // points are both inside the rectangle.
  EXPECT_EQ(hole, QRect(QPoint(688, 3), QPoint(796, 51)));
  EXPECT_FALSE(stage.overlayTakes(stage.controls["hud.goals"]->geometry().center()));
  // The outline, 3 wide just outside the hole, is drawn to the last pixel.
  const QImage shown = stage.window.grab().toImage();
  // Row 1 lies in the strip above the hole, and column 798 below in the strip to its right.
  EXPECT_EQ(shown.pixelColor(740, 1), QColor::fromRgba(0xFFE9C46A));
  EXPECT_EQ(shown.pixelColor(798, 30), QColor::fromRgba(0xFFE9C46A));
}

TEST(TutorialOverlay, AStepDoneByActingBlocksNothingAndMovesOnWhenItsControlShows) {
  Stage stage;
  stage.goTo("bank");
  EXPECT_FALSE(stage.overlay->blocking());
  // A point over bare window, with no control beneath, so this checks the overlay alone.
  EXPECT_FALSE(stage.overlayTakes({100, 300}));
  EXPECT_FALSE(stage.button("tutorialNext")->isVisible());
  EXPECT_TRUE(stage.button("tutorialSkip")->isVisible());

  // Nothing here calls next(): it is the tick that finds the control visible and leaves the step.
  stage.controls["bank.deposits"]->show();
  stage.overlay->tick();
  EXPECT_EQ(stage.tutorial().step()->id, "deposits");
}

TEST(TutorialOverlay, WithoutAScrimTheBubbleLeavesNoSquareCornersBehind) {
  Stage stage;
  // A ground unlike the bubble's surface and its shadow.
  QPalette ground = stage.window.palette();
  ground.setColor(QPalette::Window, QColor(40, 90, 160));
  stage.window.setPalette(ground);
  stage.window.setAutoFillBackground(true);
  stage.goTo("bank");
  // A scrim would darken the pixels round the bubble too, and the corners would differ from the
  // ground for that reason alone.
  ASSERT_FALSE(stage.overlay->blocking());
  // The bubble's own geometry is relative to its parent, while the pixels are read in the window's
  // coordinates.
  const QRect box(stage.overlay->bubble()->mapTo(&stage.window, QPoint(0, 0)),
                  stage.overlay->bubble()->size());
  ASSERT_FALSE(box.isEmpty());
  const QImage shown = stage.window.grab().toImage();
  // The second grab, with the overlay gone, shows what each corner should look like.
  stage.overlay->hide();
  const QImage beneath = stage.window.grab().toImage();
  // Just inside each corner of its rectangle, outside the rounded surface: what lies beneath.
  for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                              box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
    EXPECT_EQ(shown.pixel(corner), beneath.pixel(corner)) << corner.x() << "," << corner.y();
  // And the surface itself shows.
  EXPECT_NE(shown.pixel(box.center()), beneath.pixel(box.center()));
}

TEST(TutorialOverlay, ReportWaitsForItsButtonToShowThenGo) {
  Stage stage;
  stage.goTo("report");
  EXPECT_FALSE(stage.overlay->isVisible()) << "nothing while the report is not open";
  // A hidden button means two things in this step. Before it has been seen, the report is not open
  // yet and the step waits; after it has been seen, the report was closed and the step is over.
  // This tick checks the first, the last one below the second.
  stage.overlay->tick();
  EXPECT_EQ(stage.tutorial().step()->id, "report");

  stage.controls["report.done"]->show();
  stage.overlay->tick();
  EXPECT_TRUE(stage.overlay->isVisible());
  EXPECT_EQ(stage.tutorial().step()->id, "report");
  stage.controls["report.done"]->hide();
  stage.overlay->tick();
  EXPECT_EQ(stage.tutorial().step()->id, "finish");
}

TEST(TutorialOverlay, AReportFillingTheWindowMakesRoomAboveItForTheBubble) {
  Stage stage;
  // At 450 high the window cannot hold the 900 rows of content, so the sheet has to take all of
  // it.
  stage.window.resize(800, 450);
  OverlayHost host(&stage.window, stage.app.context().clock());
  auto* report = new QWidget;
  auto* column = new QVBoxLayout(report);
  auto* lines = new QWidget;
  lines->setMinimumHeight(900);
  column->addWidget(lines);
  auto* done = new QPushButton(QStringLiteral("Done"));
  column->addWidget(done);
  // A second target under the id that Stage gave to a hidden button; the step has to go by the one
  // that can be seen.
  new TutorialTarget(stage.app.context().tutorialTargetsPtr(), "report.done", done);
  Overlay* sheet = host.openSheet(report, 1.0);
  QCoreApplication::processEvents();
  // Measured afresh on each call, because the sheet moves during the test.
  const auto sheetTop = [&] { return sheet->frame()->mapTo(&stage.window, QPoint(0, 0)).y(); };
  ASSERT_EQ(sheetTop(), 0) << "the report fills the window";

  stage.goTo("report");
  // Ticks and layout take turns, since the sheet makes room for the bubble and both must come to
  // rest before they are measured.
  for (int i = 0; i < 3; ++i) {
    stage.overlay->tick();
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(stage.overlay->isVisible());
  ASSERT_TRUE(stage.overlay->hole().has_value());
  const QRect bubble(stage.overlay->bubble()->mapTo(&stage.window, QPoint(0, 0)),
                     stage.overlay->bubble()->size());
  EXPECT_GE(bubble.top(), 0);
  EXPECT_LT(bubble.bottom(), sheetTop()) << "the bubble lies over the report's first lines";
  EXPECT_TRUE(done->isVisible());
  const QRect doneBox(done->mapTo(&stage.window, QPoint(0, 0)), done->size());
  EXPECT_LE(doneBox.bottom(), 450) << "the step's button stays in the window";
  const int rested = sheetTop();
  // One more round must change nothing; a sheet and bubble that kept answering each other's moves
  // would creep on here.
  stage.overlay->tick();
  QCoreApplication::processEvents();
  EXPECT_EQ(sheetTop(), rested) << "the sheet and the bubble rest where they are";

  // Once the tutorial is over, the report has the whole window again.
  QTest::mouseClick(stage.button("tutorialSkip"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(stage.tutorial().index().has_value());
  EXPECT_EQ(sheetTop(), 0);
}

TEST(TutorialOverlay, HidesWhileADialogIsOpen) {
  Stage stage;
  stage.goTo("cash");
  ASSERT_TRUE(stage.overlay->isVisible());
  // No tick follows, so the overlay has to react to the change of depth itself.
  stage.app.context().tutorialRouteObserver().setDepth(1);
  EXPECT_FALSE(stage.overlay->isVisible());
  stage.app.context().tutorialRouteObserver().setDepth(0);
  EXPECT_TRUE(stage.overlay->isVisible());
}

TEST(TutorialOverlay, TheLastStepEndsTheTutorialAndMarksItDone) {
  Stage stage;
  stage.goTo("finish");
  EXPECT_FALSE(stage.button("tutorialSkip")->isVisible());
  ASSERT_TRUE(stage.button("tutorialNext")->isVisible());
  EXPECT_EQ(stage.button("tutorialNext")->text(), QStringLiteral("Let's go"));
  QTest::mouseClick(stage.button("tutorialNext"), Qt::LeftButton);
  // One click has to do both: end the running tutorial and record it as done in the progress.
  EXPECT_FALSE(stage.tutorial().index().has_value());
  EXPECT_TRUE(stage.app.context().progress().value().tutorialDone);
  EXPECT_FALSE(stage.overlay->isVisible());
}

// The game's sheet sets no font on a plain label; the message keeps the one it is given.
TEST(TutorialOverlay, TheMessageIsSetInTheLargeBodyTextUnderTheGamesSheet) {
  Stage stage;
  const Theme& theme = *stage.app.context().theme().get();
  // The sheet, font and palette belong to the whole application, so they are kept here and put
  // back at the end for the tests that run after this one.
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  // Applied before goTo, so that the bubble is built with the game's sheet already in force.
  applyTheme(theme);
  EXPECT_EQ(stage.overlay->bubble(), nullptr) << "built with the first step";
  stage.goTo("welcome");
  auto* message = stage.overlay->findChild<QLabel*>(QStringLiteral("tutorialMessage"));
  ASSERT_NE(message, nullptr);
  ASSERT_TRUE(message->isVisible());
  const QFont expected = theme.font(TextStyle::bodyLarge);
  // If both sizes were equal, a message that had fallen back to the application's font would pass
  // the next check.
  ASSERT_NE(expected.pixelSize(), QApplication::font().pixelSize());
  EXPECT_EQ(message->font().pixelSize(), expected.pixelSize());
  EXPECT_EQ(message->font().families(), expected.families());
  EXPECT_EQ(message->palette().color(QPalette::WindowText).rgba(), theme.onSurface.rgba());
  qobject_cast<QApplication*>(QCoreApplication::instance())->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

TEST(TutorialOverlay, WithAPadTheFocusGoesWhereThePlayerActsAndComesBackAfter) {
  Stage stage;
  QPushButton* before = stage.controls["hud.goals"];
  QApplication::setActiveWindow(&stage.window);
  // Qt reports a focus widget only for the active window, and activation can take some turns of
  // the event loop.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&stage.window));
  before->setFocus();
  // Set before the step is entered, because that is when the focus moves to the control.
  stage.app.context().inputMode().set(InputMode::pad);

  stage.goTo("endMonth");
  EXPECT_EQ(QApplication::focusWidget(), stage.controls["endMonth"]);

  stage.tutorial().finish();
  // The focus may come back only after queued events have run, so this waits for it; on failure
  // the message names the widget that has it.
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == before; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : "nothing");
}

// The same course as with the pad, but with the input mode left as it starts, so the difference
// lies in the mode alone.
TEST(TutorialOverlay, WithThePointerTheFocusStaysPut) {
  Stage stage;
  QPushButton* before = stage.controls["hud.goals"];
  QApplication::setActiveWindow(&stage.window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&stage.window));
  before->setFocus();
  stage.goTo("endMonth");
  EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST(TutorialOverlay, TheBubblesSurfaceMovesOver200MsAndAtOnceWithReducedMotion) {
  // Shared with the context, so that the movement goes on only when the test advances this clock
  // and each moment can be checked exactly.
  auto clock = std::make_shared<testing_support::FakeClock>();
  QTemporaryDir folder;
  AppOverrides o = testing_support::shippedOverrides(folder.path());
  o.clock = clock;
  AppContext context(std::move(o));
  QWidget window;
  window.resize(800, 600);
  auto* cash = new QPushButton(QStringLiteral("cash"), &window);
  cash->setGeometry(100, 20, 120, 40);
  new TutorialTarget(context.tutorialTargetsPtr(), "hud.cash", cash);
  auto* goals = new QPushButton(QStringLiteral("goals"), &window);  // low, for a bubble above
  goals->setGeometry(600, 500, 100, 40);
  new TutorialTarget(context.tutorialTargetsPtr(), "hud.goals", goals);
  auto* overlay = new TutorialOverlay(context, &window);
  window.show();
  TutorialNotifier& tutorial = context.tutorial();
  tutorial.maybeStart(kTutorialLevel, 1);
  ASSERT_EQ(tutorial.step()->id, "welcome");
  const QRect centred = overlay->bubble()->geometry();
  EXPECT_EQ(centred, overlay->bubbleRest()) << "a bubble that appears is in place at once";

  // From the centre to below the cash chip; the hole is there at once.
  tutorial.next();
  ASSERT_EQ(tutorial.step()->id, "cash");
  const QRect below = overlay->bubbleRest();
  ASSERT_NE(below, centred);
  // bubbleRest() already gives the place the bubble is going to, while its geometry still holds
  // the place it starts from.
  EXPECT_EQ(overlay->bubble()->geometry(), centred);
  EXPECT_EQ(window.childAt(cash->geometry().center()), cash) << "the hole takes clicks at once";
  clock->advance(TutorialOverlay::kSurfaceMs / 2);
  const QRect middle = overlay->bubble()->geometry();
  // Only asks for a place strictly between start and end, so the test does not depend on the curve
  // of the movement.
  EXPECT_GT(middle.top(), std::min(centred.top(), below.top()));
  EXPECT_LT(middle.top(), std::max(centred.top(), below.top()));
  // One frame more than the remaining half, so that a frame falls at or after the end and sets the
  // final place.
  clock->advance(TutorialOverlay::kSurfaceMs / 2 + TutorialOverlay::kFrameMs);
  EXPECT_EQ(overlay->bubble()->geometry(), below);

  // A new theme's surface colour blends in.
  const QColor light = buildTheme(Brightness::light, true).surface;
  const QColor dark = buildTheme(Brightness::dark, true).surface;
  const auto painted = [&] {
    return QColor::fromRgb(
        overlay->bubble()->grab().toImage().pixel(overlay->bubble()->width() / 2, 2));
  };
  EXPECT_EQ(painted(), light);
  context.theme().set(std::make_shared<const Theme>(buildTheme(Brightness::dark, true)));
  // As with the place, bubbleColour() tells the colour aimed at, and only the painted pixel shows
  // how far the blend has come.
  EXPECT_EQ(overlay->bubbleColour(), dark);
  EXPECT_EQ(painted(), light);
  clock->advance(TutorialOverlay::kSurfaceMs / 2);
  const QColor blend = painted();
  EXPECT_NE(blend, light);
  EXPECT_NE(blend, dark);
  // For reds of 250 and 30 the middle is 140, and anything from 124 to 156 passes, which leaves
  // room for frame steps and rounding.
  EXPECT_NEAR(blend.red(), (light.red() + dark.red()) / 2.0, 16);
  clock->advance(TutorialOverlay::kSurfaceMs);
  EXPECT_EQ(painted(), dark);

  // With reduced motion everything is in place at once.
  context.animationsOff().set(true);
  tutorial.next();
  ASSERT_EQ(tutorial.step()->id, "goals");
  EXPECT_LT(overlay->bubbleRest().bottom(), goals->geometry().top());
  // The clock is not advanced from here on, so the place and the colour must be right without a
  // single frame.
  EXPECT_EQ(overlay->bubble()->geometry(), overlay->bubbleRest());
  context.theme().set(std::make_shared<const Theme>(buildTheme(Brightness::light, true)));
  EXPECT_EQ(painted(), light);
  tutorial.finish();
  // The temporary folder is deleted when the test returns, so writes of the preferences must be
  // finished first.
  context.prefs().waitForWrites();
}

}  // namespace
}  // namespace morvane
