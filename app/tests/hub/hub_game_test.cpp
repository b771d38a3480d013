// The city as a widget: what it shows of a game, taps that open panels, the camera under
// drags, wheels and the screen's keys, the frame tick, bursts and reduced motion.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "hub/hub_game.h"
#include "hub_game_support.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

using testing_support::HubWorld;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

class HubGameTest : public ::testing::Test {
 protected:
  HubWorld world;
  std::vector<HubBuilding> taps;

  std::unique_ptr<HubGame> shown(QSize size = {1280, 800}) {
    auto game = world.city(size, &taps);
    game->showState(world.midGame(), true, std::nullopt);
    return game;
  }

  // A wide city with every car, walker and balloon out, a moment after it showed.
  std::unique_ptr<HubGame> busyStreets() {
    auto game = shown({1280, 800});
    HubModel view = game->view();
    view.tier = 4;
    game->applyView(view);
    QCoreApplication::processEvents();
    world.clock->advance(200);
    QCoreApplication::processEvents();
    return game;
  }

  // A view point on the painted body of a building: above the middle of its footprint.
  QPointF onBody(HubGame& game, HubBuilding building) {
    for (const HubLot& lot : world.layout().mainLots())
      if (lot.hubBuilding() == building)
        return game.worldToScreen(lot.anchor + QPointF(0, -lot.size * world.layout().tileHeight));
    ADD_FAILURE() << "no lot for " << hubBuildingName(building);
    return {};
  }

  void click(HubGame& game, QPointF at) {
    QTest::mouseClick(&game, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }

  // The pointer comes to rest there, no button down.
  void rest(HubGame& game, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, game.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&game, &move);
  }

  void wheel(HubGame& game, QPointF at, int angle) {
    QWheelEvent event(at, game.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&game, &event);
  }
};

TEST_F(HubGameTest, HubGame_RendersMidGameCityInBothThemesAndSizes) {
  for (bool night : {false, true}) {
    world.setNight(night);
    for (QSize size : {QSize(1280, 800), QSize(800, 450)}) {
      auto game = shown(size);
      ASSERT_TRUE(game->loaded());
      world.clock->advance(1000);
      game->payday();
      world.clock->advance(300);
      const QImage image = HubWorld::frame(*game);
      const QString name = QStringLiteral("%1/hub_city_%2x%3_%4.png")
                               .arg(QDir::tempPath())
                               .arg(size.width())
                               .arg(size.height())
                               .arg(night ? QStringLiteral("dark") : QStringLiteral("light"));
      EXPECT_TRUE(image.save(name)) << name;
      // Every building is framed and labelled, and the sky colour sits in the top corner.
      EXPECT_EQ(game->labels().rects().size(), 6u) << size;
      EXPECT_EQ(QColor(image.pixel(2, 2)).name(), night ? "#22324a" : "#bde4f4");
    }
  }
}

TEST_F(HubGameTest, HubGame_PaydayFramesShowCoinsRisingAndFalling) {
  // A contact sheet of two seconds after a payday, one frame every 0.2 s, to look at.
  auto game = shown({800, 450});
  world.clock->advance(500);
  game->payday();
  QImage sheet(4 * 400, 3 * 225, QImage::Format_ARGB32_Premultiplied);
  QPainter canvas(&sheet);
  std::vector<double> heights;
  for (int i = 0; i < 12; ++i) {
    const QImage frame = HubWorld::frame(*game);
    canvas.drawImage(QRectF((i % 4) * 400, (i / 4) * 225, 400, 225), frame);
    if (!game->bursts().empty()) {
      const HubBurst& burst = game->bursts()[0];
      heights.push_back(burst.positionOf(burst.particles()[0]).y() - burst.origin().y());
    }
    world.clock->advance(200);
  }
  canvas.end();
  sheet.save(QDir::tempPath() + QStringLiteral("/hub_city_payday_frames.png"));
  // The coins rise, turn and fall, and are gone once their 1.4 s are over.
  ASSERT_GE(heights.size(), 6u);
  EXPECT_LT(heights[1], heights[0]);
  EXPECT_GT(heights.back(), heights[heights.size() - 2]);
  EXPECT_TRUE(game->bursts().empty());
}

TEST_F(HubGameTest, HubGame_SelectsTheBuildingOfThePanelTheScreenPassesIn) {
  // The screen passes its highlighted panel with the state.
  auto game = world.city({800, 450});
  const GameState state = world.midGame();
  struct Case {
    std::optional<Panel> highlighted;
    std::optional<HubBuilding> selected;
  };
  const Case cases[] = {{Panel::home, HubBuilding::home},
                        {Panel::work, HubBuilding::office},
                        {std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    game->showState(state, false, c.highlighted);
    EXPECT_EQ(game->view().selected, c.selected);
  }
}

TEST_F(HubGameTest, HubGame_ATapOnEachBuildingOpensItsPanel) {
  std::vector<Panel> opened;
  std::unique_ptr<CityArea> area(
      makeHubCityArea(*world.context, [&opened](Panel panel) { opened.push_back(panel); }));
  auto* game = qobject_cast<HubGame*>(area.get());
  ASSERT_NE(game, nullptr);
  game->resize(1280, 800);
  game->show();
  area->showState(world.midGame(), false, std::nullopt);
  ASSERT_TRUE(area->ready());
  for (HubBuilding building : kHubBuildings) {
    click(*game, onBody(*game, building));
    ASSERT_FALSE(opened.empty()) << hubBuildingName(building);
    EXPECT_EQ(opened.back(), panelOfBuilding(building)) << hubBuildingName(building);
  }
  EXPECT_EQ(opened.size(), 6u);
  // Its label opens it too.
  const auto labels = game->labels().rects();  // clicks rearrange them
  for (const auto& [building, box] : labels) {
    click(*game, box.center());
    EXPECT_EQ(opened.back(), panelOfBuilding(building));
  }
}

TEST_F(HubGameTest, HubGame_OwnedLotsOpenRealtyAndEmptyPlotsNothing) {
  auto game = shown();
  const std::vector<HubLot> spare = world.layout().spareLots();
  const double up = world.layout().tileHeight;
  // Five lots are owned; the first stands on the first spare lot, the last plot is empty.
  const QPointF owned = game->worldToScreen(spare[0].anchor - QPointF(0, up));
  ASSERT_FALSE(game->labels().hit(owned));
  click(*game, owned);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps.back(), HubBuilding::realty);
  const QPointF empty = game->worldToScreen(spare[8].anchor - QPointF(0, 8));
  EXPECT_EQ(game->tapTarget(empty), std::nullopt);
  click(*game, empty);
  EXPECT_EQ(taps.size(), 1u);
}

TEST_F(HubGameTest, HubGame_ADragPansWithinTheBoundsAndOpensNothing) {
  auto game = shown();
  const QPointF start = game->centre();
  const double zoom = game->zoom();
  const QPoint from = onBody(*game, HubBuilding::bank).toPoint();
  QTest::mousePress(game.get(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(game.get(), from + QPoint(30, 0));
  QTest::mouseMove(game.get(), from + QPoint(60, 20));
  QTest::mouseRelease(game.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 20));
  EXPECT_TRUE(taps.empty());
  EXPECT_NEAR(game->centre().x(), start.x() - 60 / zoom, 1e-6);
  EXPECT_NEAR(game->centre().y(), start.y() - 20 / zoom, 1e-6);
  // However far the drag goes, the view never leaves the bounds.
  QTest::mousePress(game.get(), Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 40; ++i)
    QTest::mouseMove(game.get(), from + QPoint(i * 50, i * 40));
  QTest::mouseRelease(game.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(2000, 1600));
  const QRectF bounds = game->bounds();
  const QPointF topLeft =
      HubCamera::screenToWorld({0, 0}, game->centre(), game->viewSize(), game->zoom());
  EXPECT_GE(topLeft.x(), bounds.left() - 1e-6);
  EXPECT_GE(topLeft.y(), bounds.top() - 1e-6);
  EXPECT_TRUE(taps.empty());
}

TEST_F(HubGameTest, HubGame_TheWheelZoomsAboutThePointerWithinTheLimits) {
  auto game = shown();
  const QPointF pointer(640, 420);
  const QPointF under =
      HubCamera::screenToWorld(pointer, game->centre(), game->viewSize(), game->zoom());
  const double zoom = game->zoom();
  wheel(*game, pointer, 120);  // one notch up: closer
  EXPECT_NEAR(game->zoom(), zoom * std::exp(120 / 500.0), 1e-9);
  const QPointF still =
      HubCamera::screenToWorld(pointer, game->centre(), game->viewSize(), game->zoom());
  EXPECT_NEAR(still.x(), under.x(), 1e-6);
  EXPECT_NEAR(still.y(), under.y(), 1e-6);
  for (int i = 0; i < 30; ++i)
    wheel(*game, pointer, 120);
  EXPECT_DOUBLE_EQ(game->zoom(), game->camera().maxZoom());
  for (int i = 0; i < 60; ++i)
    wheel(*game, pointer, -120);
  EXPECT_DOUBLE_EQ(game->zoom(), game->camera().minZoom());
  // The screen's zoom keys zoom about the middle.
  game->zoomBy(1.15);
  EXPECT_NEAR(game->zoom(), game->camera().minZoom() * 1.15, 1e-9);
}

TEST_F(HubGameTest, HubGame_FrameTickMovesTheStreetsAndEndsBursts) {
  auto game = shown();
  const double car = game->movers()[0].progress;
  const double cloud = game->clouds()[0].position.x();
  game->payday();
  game->celebrate();
  EXPECT_EQ(game->bursts().size(), 2u);
  world.clock->advance(1000);
  EXPECT_NEAR(game->time(), 1.0, 0.02);
  EXPECT_GT(game->movers()[0].progress, car);
  EXPECT_GT(game->clouds()[0].position.x(), cloud);
  EXPECT_EQ(game->bursts().size(), 2u);
  world.clock->advance(500);  // the coins are done, the confetti still falls
  ASSERT_EQ(game->bursts().size(), 1u);
  EXPECT_EQ(game->bursts()[0].kind(), HubBurst::Kind::confetti);
  world.clock->advance(1200);
  EXPECT_TRUE(game->bursts().empty());
  // Hidden, the city stops its frames.
  game->hide();
  const double time = game->time();
  world.clock->advance(1000);
  EXPECT_DOUBLE_EQ(game->time(), time);
}

TEST_F(HubGameTest, HubGame_CoinsLeapFromTheOfficeTop) {
  auto game = shown();
  game->payday();
  ASSERT_EQ(game->bursts().size(), 1u);
  for (const HubLot& lot : world.layout().mainLots()) {
    if (lot.hubBuilding() != HubBuilding::office) continue;
    EXPECT_EQ(game->bursts()[0].origin(),
              game->worldToScreen({lot.anchor.x(), game->lotBounds(lot).top()}));
  }
  // Before the city has loaded, nothing bursts.
  HubGame waiting(*world.context, {});
  waiting.payday();
  waiting.celebrate();
  EXPECT_TRUE(waiting.bursts().empty());
  EXPECT_FALSE(waiting.ready());
}

TEST_F(HubGameTest, HubGame_ReducedMotionHoldsTheCityStill) {
  world.context->animationsOff().set(true);
  auto game = shown();
  EXPECT_TRUE(game->view().reduceMotion);
  const double car = game->movers()[0].progress;
  const QPointF cloud = game->clouds()[0].position;
  world.clock->advance(2000);
  EXPECT_DOUBLE_EQ(game->movers()[0].progress, car);
  EXPECT_EQ(game->clouds()[0].position, cloud);
  // Nothing moves, so the city only steps now and then; time runs on, what animates takes 0.
  EXPECT_EQ(game->pace(), HubGame::Pace::resting);
  EXPECT_GT(game->time(), 1.5);
  game->payday();
  game->celebrate();
  EXPECT_TRUE(game->bursts().empty());
  const QPoint at = onBody(*game, HubBuilding::bank).toPoint();
  QTest::mousePress(game.get(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_DOUBLE_EQ(game->buildingScale(HubBuilding::bank), 1.0);
  QTest::mouseRelease(game.get(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_DOUBLE_EQ(game->buildingScale(HubBuilding::bank), 1.0);
  EXPECT_EQ(taps, std::vector<HubBuilding>{HubBuilding::bank});
  // Switched back on, the streets move again.
  world.context->animationsOff().set(false);
  world.clock->advance(500);
  EXPECT_GT(game->movers()[0].progress, car);
}

TEST_F(HubGameTest, HubGame_PressGrowsABuildingAndReleaseShrinksIt) {
  auto game = shown();
  const QPoint at = onBody(*game, HubBuilding::home).toPoint();
  QTest::mousePress(game.get(), Qt::LeftButton, Qt::NoModifier, at);
  world.clock->advance(160);
  EXPECT_DOUBLE_EQ(game->buildingScale(HubBuilding::home), 1.05);
  QTest::mouseRelease(game.get(), Qt::LeftButton, Qt::NoModifier, at);
  world.clock->advance(200);
  EXPECT_DOUBLE_EQ(game->buildingScale(HubBuilding::home), 1.0);
  EXPECT_EQ(taps, std::vector<HubBuilding>{HubBuilding::home});
}

TEST_F(HubGameTest, HubGame_OnlyLotsTierAndLocksMoveTheCamera) {
  auto game = shown();
  const GameState state = world.midGame();
  const QPointF centre = game->centre();
  HubModel view = game->view();
  view.selected = HubBuilding::bank;
  view.attention = {HubBuilding::bank, HubBuilding::news};
  game->applyView(view);
  EXPECT_EQ(game->centre(), centre);
  // One lot fewer: the camera frames what is owned now.
  view.lots.pop_back();
  game->applyView(view);
  EXPECT_NE(game->centre(), centre);
  // Once the player has moved it, only the limits change.
  game->panBy({15, 10});
  const QPointF moved = game->centre();
  view.lots.pop_back();
  game->applyView(view);
  EXPECT_EQ(game->centre(), moved);
  (void)state;
}

TEST_F(HubGameTest, HubGame_PicturesAreRecordedOncePerThemeNotPerCameraMove) {
  auto game = shown();
  HubWorld::frame(*game);
  const int first = game->recordings();
  game->panBy({40, 20});
  game->zoomBy(1.3);
  game->hoverAt(onBody(*game, HubBuilding::bank));
  EXPECT_EQ(game->hoveredBuilding(), HubBuilding::bank);
  HubWorld::frame(*game);
  EXPECT_EQ(game->recordings(), first);
  world.setNight(true);
  HubWorld::frame(*game);
  EXPECT_EQ(game->recordings(), first + 1 + 6 + 5);  // the ground, six buildings, five lots
  game->clearHover();
  EXPECT_EQ(game->hoveredBuilding(), std::nullopt);
}

TEST_F(HubGameTest, HubGame_ALabelTakesTheHoverAsItTakesTheTap) {
  // The labels lie over buildings, over other buildings' labels' leaders and over bare ground:
  // wherever the pointer rests on one, its building is lit, and a click opens that building.
  for (const QSize size : {QSize(1280, 800), QSize(800, 450)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    auto game = shown(size);
    const auto labels = game->labels().rects();
    ASSERT_GE(labels.size(), 5u);
    int checked = 0;
    for (const auto& [building, box] : labels) {
      for (const double fx : {0.15, 0.5, 0.85})
        for (const double fy : {0.2, 0.5, 0.8}) {
          const QPointF at(box.left() + fx * box.width(), box.top() + fy * box.height());
          rest(*game, at);
          EXPECT_EQ(game->hoveredBuilding(), building) << hubBuildingName(building) << " " << at;
          EXPECT_EQ(game->tapTarget(at), building) << hubBuildingName(building) << " " << at;
          ++checked;
        }
      // Lit under the pointer, the label stays where it was.
      EXPECT_EQ(game->labels().rects(), labels);
    }
    EXPECT_EQ(checked, static_cast<int>(labels.size()) * 9);
  }
}

TEST_F(HubGameTest, HubGame_TheHoverFollowsTheCameraWhereThePointerRests) {
  // The pointer rests on one building's body, clear of every label; the camera is panned (as
  // the pad's stick and a drag pan) until another's body lies under it. The first pair that
  // the camera's bounds allow.
  std::unique_ptr<HubGame> game;
  QPointF spot;
  std::optional<HubBuilding> brought;
  for (HubBuilding from : kHubBuildings) {
    for (HubBuilding to : kHubBuildings) {
      if (from == to || brought) continue;
      game = shown();
      spot = onBody(*game, from);
      if (game->labels().hit(spot)) continue;
      rest(*game, spot);
      ASSERT_EQ(game->hoveredBuilding(), from);
      game->panBy(spot - onBody(*game, to));
      // Away from the middle, so that zooming about the middle moves the city under it.
      const QPointF middle(game->width() / 2.0, game->height() / 2.0);
      if (QLineF(onBody(*game, to), spot).length() < 1.0 && !game->labels().hit(spot) &&
          QLineF(spot, middle).length() > 200)
        brought = to;
    }
  }
  ASSERT_TRUE(brought) << "no building could be panned under another";
  EXPECT_EQ(game->hoveredBuilding(), brought);
  EXPECT_EQ(game->tapTarget(spot), brought);

  // Zoomed by the keys or the pad, about the middle: what lies under the pointer now.
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    const auto before = game->hoveredBuilding();
    game->zoomBy(1.15);
    const auto under = game->hoverAtPoint(spot);
    EXPECT_EQ(game->hoveredBuilding(), under) << "zoom " << i;
    changed = changed || before != under;
  }
  EXPECT_TRUE(changed) << "zooming about the middle moves the city under the pointer";
  // Zoomed by the wheel elsewhere: the pointer is where the wheel turned.
  const QPointF bank = onBody(*game, HubBuilding::bank);
  wheel(*game, bank, -120);
  EXPECT_EQ(game->hoveredBuilding(), game->hoverAtPoint(bank));

  // Out of the city, the pointer no longer hovers anything, however the camera moves.
  game->clearHover();
  game->panBy({-30, 10});
  game->zoomBy(1.15);
  EXPECT_EQ(game->hoveredBuilding(), std::nullopt);
}

TEST_F(HubGameTest, HubGame_LabelsStayClearOfTheHintOverTheCity) {
  // The game screen's hint lies over the top of the city; at 800 × 450 it reaches down over
  // where the labels would sit.
  auto game = shown({800, 450});
  const auto free = game->labels().rects();
  auto* hint = new QWidget(game.get());
  hint->setGeometry(160, 8, 480, 120);
  hint->show();
  game->keepClearOf(hint);
  const QRectF cover(hint->geometry());
  const auto clearOf = [](const std::vector<std::pair<HubBuilding, QRectF>>& rects,
                          const QRectF& cover) {
    return std::none_of(rects.begin(), rects.end(),
                        [&cover](const auto& r) { return r.second.intersects(cover); });
  };
  ASSERT_FALSE(clearOf(free, cover)) << "a hint this large covers some label where it was";
  EXPECT_TRUE(clearOf(game->labels().rects(), cover));
  EXPECT_EQ(game->labels().rects().size(), free.size());
  // The hint moves (it narrows when it wraps) and the labels follow it.
  hint->setGeometry(8, 8, 300, 200);
  EXPECT_TRUE(clearOf(game->labels().rects(), QRectF(hint->geometry())));
  hint->hide();
  EXPECT_EQ(game->labels().rects(), free);
}

// The paint events the city receives, with the area each asked for.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        pixels += double(r.width()) * r.height(), ++rects;
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
  int rects = 0;
  double pixels = 0;
};

TEST_F(HubGameTest, HubGame_AFrameRepaintsOnlyAroundWhatMoves) {
  auto game = busyStreets();
  ASSERT_EQ(game->pace(), HubGame::Pace::frames);
  const int labels = game->labelRenders();
  const int renders = game->layerRenders();
  PaintWatch watch(game.get());
  for (int i = 0; i < 30; ++i) {
    world.clock->advance(HubGame::kFrameMs);
    QCoreApplication::processEvents();
  }
  ASSERT_GT(watch.paints, 10) << "the streets move, so frames are drawn";
  // Each frame asks for a small part of the city, and draws neither labels nor the still world.
  EXPECT_LT(watch.pixels / watch.paints, 0.15 * 1280 * 800);
  EXPECT_EQ(game->labelRenders(), labels);
  EXPECT_EQ(game->layerRenders(), renders);
}

TEST_F(HubGameTest, HubGame_AHeldFrameWaitsOneFrameAndItsMotionCatchesUp) {
  auto game = busyStreets();
  ASSERT_EQ(game->pace(), HubGame::Pace::frames);
  // Milliseconds on the clock until the city next steps, at most `limit`.
  const auto untilStep = [&](int limit) {
    const double before = game->time();
    for (int ms = 1; ms <= limit; ++ms) {
      world.clock->advance(1);
      QCoreApplication::processEvents();
      if (game->time() != before) return ms;
    }
    return limit + 1;
  };
  for (const int into : {2, 5, 12}) {
    SCOPED_TRACE(into);
    ASSERT_LE(untilStep(200), 200) << "the streets move";
    // Some way into the frame after a step, the next is due within the frame.
    world.clock->advance(into);
    QCoreApplication::processEvents();
    const double before = game->time();
    game->holdFrame();
    const int waited = untilStep(200);
    EXPECT_GE(waited, HubGame::kFrameMs) << "the step waits a whole frame from the hold";
    EXPECT_LE(waited, 2 * HubGame::kFrameMs);
    EXPECT_GE(game->time() - before, (into + waited) / 1000.0 - 1e-9)
        << "and covers the time held as well";
  }
}

TEST(HubMotion, AFrameRepaintsWhereWhatLooksDifferentWasAndIs) {
  const auto motion = [](int id, QRectF area, QPoint at, std::int64_t step = 0) {
    return HubMotion{id, area, at, step, {}, 0, 0, 0};
  };
  const auto cloud = [](int id, QRectF area, QPoint at, QRect keep) {
    return HubMotion{id, area, at, 0, {}, 0, 0, 0, 4, {}, keep};
  };
  const auto fountain = [](int id, QRectF area, std::int64_t step, QRectF changes) {
    return HubMotion{id, area, {}, step, {}, 0, 0, 0, 4, changes};
  };
  const auto region = [](const std::vector<QRect>& rects) {
    QRegion all;
    for (const QRect& r : rects)
      all += r;
    return all;
  };
  struct Case {
    const char* name;
    std::vector<HubMotion> drawn;
    std::vector<HubMotion> now;
    std::vector<QRect> repainted;  // 4 pixels around each area
  };
  const Case cases[] = {
      {"a fraction of a pixel on: nothing yet",
       {motion(1, {100, 100, 40, 30}, {10, 10})},
       {motion(1, {100.3, 100, 40, 30}, {10, 10})},
       {}},
      {"a pixel on: one box around both",
       {motion(1, {100, 100, 40, 30}, {10, 10})},
       {motion(1, {101, 101, 40, 30}, {11, 11})},
       {{96, 96, 49, 39}}},
      {"a new look in place",
       {motion(1, {100, 100, 40, 30}, {10, 10}, 3)},
       {motion(1, {100, 100, 40, 30}, {10, 10}, 4)},
       {{96, 96, 48, 38}}},
      {"a leap across the view: both places alone",
       {motion(1, {0, 0, 40, 30}, {0, 0})},
       {motion(1, {700, 0, 40, 30}, {700, 0})},
       {{-4, -4, 48, 38}, {696, -4, 48, 38}}},
      {"one came and one went",
       {motion(1, {0, 0, 40, 30}, {0, 0}), motion(5, {300, 300, 10, 10}, {300, 300})},
       {motion(2, {500, 0, 40, 30}, {500, 0}), motion(5, {300, 300, 10, 10}, {300, 300})},
       {{-4, -4, 48, 38}, {496, -4, 48, 38}}},
      {"a solid middle kept before and after: the frame around it",
       {cloud(1, {100, 100, 40, 30}, {10, 10}, {104, 104, 30, 20})},
       {cloud(1, {101, 100, 40, 30}, {11, 10}, {105, 104, 30, 20})},
       {{96, 96, 49, 8}, {96, 104, 9, 20}, {134, 104, 11, 20}, {96, 124, 49, 10}}},
      {"a solid middle left behind by a leap: both places whole",
       {cloud(1, {0, 0, 40, 30}, {0, 0}, {4, 4, 30, 20})},
       {cloud(1, {700, 0, 40, 30}, {700, 0}, {704, 4, 30, 20})},
       {{-4, -4, 48, 38}, {696, -4, 48, 38}}},
      {"a new look in place that changes only part of it: that part",
       {fountain(1, {100, 100, 40, 30}, 3, {115, 100, 10, 12})},
       {fountain(1, {100, 100, 40, 30}, 4, {115, 100, 10, 12})},
       {{111, 96, 18, 20}}},
      {"in any order",
       {motion(1, {0, 0, 10, 10}, {0, 0}), motion(2, {100, 0, 10, 10}, {100, 0}),
        motion(3, {200, 0, 10, 10}, {200, 0})},
       {motion(3, {200, 0, 10, 10}, {200, 0}), motion(1, {0, 50, 10, 10}, {0, 50}),
        motion(2, {100, 0, 10, 10}, {100, 0}, 1)},
       {{-4, -4, 18, 18}, {-4, 46, 18, 18}, {96, -4, 18, 18}}},
  };
  for (const Case& c : cases) {
    std::vector<HubMotion> now = c.now;
    const std::vector<QRect> repainted = changedAreas(c.drawn, now);
    EXPECT_EQ(region(repainted), region(c.repainted)) << c.name;
    EXPECT_LE(repainted.size(), c.repainted.size()) << c.name;
    ASSERT_EQ(now.size(), c.now.size()) << c.name;
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end(), [](const HubMotion& a, const HubMotion& b) {
      return a.id < b.id;
    })) << c.name;
    // What looks the same is kept as it was drawn, so that its next change is measured from
    // there; the rest as it is now.
    for (const HubMotion& m : now) {
      const auto drawn = std::find_if(c.drawn.begin(), c.drawn.end(),
                                      [&m](const HubMotion& d) { return d.id == m.id; });
      const auto given = std::find_if(c.now.begin(), c.now.end(),
                                      [&m](const HubMotion& d) { return d.id == m.id; });
      const bool same = drawn != c.drawn.end() && !given->differsFrom(*drawn);
      EXPECT_EQ(m.area, same ? drawn->area : given->area) << c.name << ", motion " << m.id;
    }
  }
}

TEST(HubMotion, TheNextFrameComesWithTheSoonestChangeInViewAtTheSteadiestPace) {
  const QRegion view(0, 0, 800, 400);
  const auto motion = [](QRectF area, double next, double period, QPointF velocity = {},
                         double jump = kInfinity) {
    return HubMotion{1, area, {}, 0, velocity, next, period, jump};
  };
  struct Case {
    const char* name;
    std::vector<HubMotion> motions;
    double seconds;
  };
  const Case cases[] = {
      {"nothing moves", {}, kInfinity},
      {"in view", {motion({100, 100, 40, 30}, 0.03, 0.05)}, 0.05},
      {"a slower one changes first",
       {motion({100, 100, 40, 30}, 0.2, 0.05), motion({300, 100, 40, 30}, 0.07, 0.25)},
       0.07},
      {"standing still in view", {motion({100, 100, 40, 30}, kInfinity, kInfinity)}, kInfinity},
      // 100 pixels (and the 4 a frame repaints around it) left of the view, coming in at 50
      // a second.
      {"coming in", {motion({-144, 100, 40, 30}, 0.01, 0.02, {50, 0})}, 2},
      {"going away", {motion({-144, 100, 40, 30}, 0.01, 0.02, {-50, 0})}, kInfinity},
      // 96 pixels to the right at 20 a second, 96 below at 200.
      {"below and to the right, both gaps must close",
       {motion({900, 500, 40, 30}, 0.01, 0.02, {-20, -200})},
       4.8},
      {"leaping back in from far away",
       {motion({-944, 100, 40, 30}, 0.01, 0.02, {50, 0}, 1.5)},
       1.5},
  };
  for (const Case& c : cases) {
    const double seconds = untilVisibleChange(c.motions, view);
    if (std::isinf(c.seconds))
      EXPECT_TRUE(std::isinf(seconds)) << c.name << ": " << seconds;
    else
      EXPECT_NEAR(seconds, c.seconds, 1e-9) << c.name;
  }
}

TEST_F(HubGameTest, HubGame_NothingLooksDifferentBeforeItsTimeAndTheSoonestChangesRightThen) {
  auto game = shown({1280, 800});
  HubModel view = game->view();
  view.tier = 4;  // every car, walker and balloon out
  game->applyView(view);
  const auto byId = [](const std::vector<HubMotion>& motions) {
    std::map<int, HubMotion> found;
    for (const HubMotion& m : motions)
      found.emplace(m.id, m);
    return found;
  };
  constexpr double kEpsilon = 1e-6;
  int changes = 0;
  for (int step = 0; step < 80; ++step) {
    const std::map<int, HubMotion> before = byId(game->motions());
    ASSERT_GE(before.size(), 15u) << "clouds, cars, walkers, the fountain and the balloons";
    double soonest = kInfinity;
    for (const auto& [id, m] : before)
      soonest = std::min(soonest, m.next);
    ASSERT_TRUE(std::isfinite(soonest));
    if (soonest > 2 * kEpsilon) {
      game->advance(soonest - kEpsilon);
      for (const auto& [id, m] : byId(game->motions()))
        EXPECT_FALSE(before.contains(id) && m.differsFrom(before.at(id)))
            << "motion " << id << " changed before its time, step " << step;
    }
    game->advance(soonest > 2 * kEpsilon ? 2 * kEpsilon : soonest + kEpsilon);
    const std::map<int, HubMotion> after = byId(game->motions());
    for (const auto& [id, m] : before) {
      if (m.next > soonest) continue;
      ++changes;
      EXPECT_TRUE(!after.contains(id) || after.at(id).differsFrom(m))
          << "motion " << id << " was due to change, step " << step;
    }
  }
  EXPECT_GE(changes, 80);
}

TEST_F(HubGameTest, HubGame_FramesComeOnlyAsOftenAsWhatMovesInViewLooksDifferent) {
  auto game = busyStreets();
  // The steadiest pace of what can be seen: no two frames need to come closer than this.
  double pace = kInfinity;
  for (const HubMotion& m : game->motions())
    if (game->visibleRegion().intersects(m.area.toAlignedRect())) pace = std::min(pace, m.period);
  ASSERT_GT(pace, 1.5 * HubGame::kFrameMs / 1000) << "the city moves slower than every frame";
  PaintWatch watch(game.get());
  const std::size_t fired = world.clock->fired();
  for (int ms = 0; ms < 3000; ms += 4) {
    world.clock->advance(4);
    QCoreApplication::processEvents();
  }
  const auto steps = static_cast<int>(world.clock->fired() - fired);
  EXPECT_LE(steps, 3 / pace + 2);
  EXPECT_GT(watch.paints, 3 * 5) << "the streets move, so frames are drawn";
  // Every step shows something new: none wakes the city for nothing.
  EXPECT_GE(watch.paints, steps * 9 / 10) << steps << " steps";
}

TEST_F(HubGameTest, HubRenderer_AFinerScreenIsPacedAsAPlainOneAndACoarserByItsOwnPixels) {
  // The shipped city with everything out and under way, at one zoom, on screens of several
  // densities: a step that a plain screen shows is no more frequent on a finer one.
  const ArtIndex art;
  HubScene scene(world.layout(), art);
  HubModel view;
  view.tier = 4;
  scene.setView(view);
  scene.resizeClouds({1280, 800});
  scene.advance(1.3, 1280);
  HubRenderer renderer(scene);
  const auto byId = [&](double ratio) {
    std::map<int, HubMotion> found;
    for (const HubMotion& m : renderer.motions({{1280, 800}, 0.6, {-200, -100}, {}, ratio}))
      found[m.id] = m;
    return found;
  };
  const std::map<int, HubMotion> plain = byId(1);
  ASSERT_GE(plain.size(), 15u) << "clouds, cars, walkers, the fountain and the balloons";
  for (const double ratio : {1.25, 2.0, 0.75}) {
    const std::map<int, HubMotion> other = byId(ratio);
    for (const auto& [id, m] : plain) {
      ASSERT_TRUE(other.contains(id)) << "motion " << id << " at " << ratio;
      const HubMotion& o = other.at(id);
      if (ratio > 1) {
        EXPECT_NEAR(o.period, m.period, 1e-9) << "motion " << id << " at " << ratio;
        EXPECT_NEAR(o.next, m.next, 1e-9) << "motion " << id << " at " << ratio;
        EXPECT_EQ(o.step, m.step) << "motion " << id << " at " << ratio;
      } else {
        EXPECT_GE(o.period, m.period - 1e-9) << "motion " << id << " at " << ratio;
      }
    }
  }
  // Where a step is drawn stays exact to the device pixel, not to the view's.
  int odd = 0;
  for (const auto& [id, m] : byId(2)) {
    const QPoint twice = plain.at(id).at * 2;
    EXPECT_LE(std::abs(m.at.x() - twice.x()), 1) << "motion " << id;
    EXPECT_LE(std::abs(m.at.y() - twice.y()), 1) << "motion " << id;
    odd += (m.at.x() % 2 != 0) + (m.at.y() % 2 != 0);
  }
  EXPECT_GT(odd, 0) << "no movement lies between two of the view's pixels";
}

TEST_F(HubGameTest, HubGame_AtRestUnderReducedMotionNoFrameIsPlanned) {
  world.context->animationsOff().set(true);
  auto game = shown({1280, 800});
  QCoreApplication::processEvents();
  world.clock->advance(300);
  QCoreApplication::processEvents();
  EXPECT_TRUE(std::isinf(game->untilNextChange()));
  PaintWatch watch(game.get());
  const std::size_t fired = world.clock->fired();
  for (int ms = 0; ms < 2000; ms += 10) {
    world.clock->advance(10);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(watch.paints, 0);
  EXPECT_EQ(game->pace(), HubGame::Pace::resting);
  // It only looks now and then whether something started to move.
  EXPECT_LE(world.clock->fired() - fired, 2000u / HubGame::kRestMs + 1);
}

TEST_F(HubGameTest, HubGame_StepsOnlyWhileItCanBeSeenAndSomethingMovesInView) {
  // The city inside a window, with a card that can cover all of it.
  QWidget window;
  window.resize(800, 500);
  auto* game = new HubGame(*world.context, {}, &window);
  game->setGeometry(0, 0, 800, 500);
  auto* card = new QWidget(&window);
  card->setGeometry(0, 0, 800, 500);
  card->setAutoFillBackground(true);
  card->hide();
  window.show();
  QCoreApplication::processEvents();
  game->showState(world.midGame(), false, std::nullopt);
  world.clock->advance(100);
  EXPECT_EQ(game->pace(), HubGame::Pace::frames);

  // Covered whole, it stops; time stands still until it shows again.
  card->show();
  card->raise();
  world.clock->advance(100);
  EXPECT_EQ(game->pace(), HubGame::Pace::stopped);
  const double time = game->time();
  world.clock->advance(1000);
  EXPECT_EQ(game->time(), time);
  card->hide();
  QCoreApplication::processEvents();
  world.clock->advance(100);
  EXPECT_EQ(game->pace(), HubGame::Pace::frames);
  EXPECT_GT(game->time(), time);

  // Under reduced motion nothing moves: the city only steps now and then, and motion coming
  // back brings the frames back at once.
  world.context->animationsOff().set(true);
  world.clock->advance(100);
  EXPECT_EQ(game->pace(), HubGame::Pace::resting);
  world.context->animationsOff().set(false);
  EXPECT_EQ(game->pace(), HubGame::Pace::frames);
  game->payday();
  EXPECT_EQ(game->bursts().size(), 1u);

  // Hidden, it stops; shown again, it steps on.
  window.hide();
  EXPECT_EQ(game->pace(), HubGame::Pace::stopped);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(game->pace(), HubGame::Pace::frames);
}

}  // namespace
}  // namespace morvane
