// Frames that keep the city's still part between frames: each must show exactly what a frame
// drawn whole shows, while things move and right after anything changes.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>
#include <functional>
#include <string>

#include "hub/hub_game.h"
#include "hub/iso_render_support.h"
#include "hub_game_support.h"

namespace morvane {
namespace {

using testing_support::differingPixels;
using testing_support::HubWorld;

// Anti-aliased edges may round one step apart where a redrawn area meets the kept picture.
constexpr int kTolerance = 2;

class HubFrameCacheTest : public ::testing::Test {
 public:
  // The same late city twice: one keeps its still part, the other draws everything each frame.
  void SetUp() override {
    state_ = world.midGame();
    cached = world.city({800, 450});
    drawn = world.city({800, 450});
    drawn->setLayerCaching(false);
    both([&](HubGame& g) {
      g.showState(state_, true, std::nullopt);
      HubModel view = g.view();
      view.tier = 4;  // every mover and prop out
      g.applyView(view);
    });
  }

  void both(const std::function<void(HubGame&)>& step) {
    step(*cached);
    step(*drawn);
  }
  void changeView(const std::function<void(HubModel&)>& edit) {
    both([&](HubGame& g) {
      HubModel view = g.view();
      edit(view);
      g.applyView(view);
    });
  }
  void advance(double seconds) {
    both([seconds](HubGame& g) { g.advance(seconds); });
  }
  // Each city draws the moment twice: the first frame at a new zoom of a recorded picture may
  // stretch its old tiles (how often it was drawn before decides), the second is final.
  int mismatch() {
    HubWorld::frame(*cached);
    HubWorld::frame(*drawn);
    const QImage a = HubWorld::frame(*cached);
    const QImage b = HubWorld::frame(*drawn);
    return differingPixels(a, b, kTolerance);
  }
  // What the window shows of the cached city once its paints are done.
  QImage shownInWindow() {
    QCoreApplication::processEvents();
    QBackingStore* store = cached->window()->backingStore();
    EXPECT_TRUE(store && store->paintDevice()->devType() == QInternal::Image);
    const double ratio = cached->devicePixelRatioF();
    return static_cast<QImage*>(store->paintDevice())
        ->copy(
            QRect(cached->mapTo(cached->window(), QPoint(0, 0)) * ratio, cached->size() * ratio));
  }
  QPointF onBody(HubBuilding building) {
    for (const HubLot& lot : world.layout().mainLots())
      if (lot.hubBuilding() == building)
        return cached->worldToScreen(lot.anchor +
                                     QPointF(0, -lot.size * world.layout().tileHeight));
    return {};
  }

  HubWorld world;
  GameState state_;
  std::unique_ptr<HubGame> cached;
  std::unique_ptr<HubGame> drawn;
};

TEST_F(HubFrameCacheTest, HubFrame_MatchesWholeFramesWhileEverythingMoves) {
  ASSERT_TRUE(cached->loaded());
  ASSERT_TRUE(cached->layerCaching());
  // The setup's tier reframed the camera: the first frame at the new zoom may stretch tiles.
  HubWorld::frame(*cached);
  const QImage first = HubWorld::frame(*cached);
  const int renders = cached->layerRenders();
  const int labelRenders = cached->labelRenders();
  both([](HubGame& g) {
    g.payday();
    g.celebrate();
  });
  // Two seconds at 30 frames a second: cars, walkers, clouds, the fountain, the balloons and
  // both bursts move through and past buildings, props and lots.
  for (int frame = 1; frame <= 60; ++frame) {
    advance(1.0 / 30);
    if (frame % 6 == 0) {
      EXPECT_EQ(mismatch(), 0) << "frame " << frame;
    }
  }
  EXPECT_GT(differingPixels(first, HubWorld::frame(*cached), kTolerance), 500);
  EXPECT_EQ(cached->layerRenders(), renders) << "nothing still changed, so nothing is redrawn";
  EXPECT_EQ(cached->labelRenders(), labelRenders) << "the labels stay in the still picture";
}

TEST_F(HubFrameCacheTest, HubFrame_CloudsCopiedWithTheirSkyMatchWholeFramesPastTheSunDayAndNight) {
  // A cloud's step is copied from one picture of it over the rows of sky it lies on, where the
  // sky is one colour along them: it must match as the clouds pass the sun, leave on the right
  // and come back on the left, and after the night falls.
  HubWorld::frame(*cached);
  const int copies = cached->cloudCopies();
  const QPointF start = cached->clouds()[2].position;
  bool wrapped = false;
  for (int step = 1; step <= 80; ++step) {
    advance(0.5);
    wrapped = wrapped || cached->clouds()[2].position.x() < start.x();
    if (step == 40) world.setNight(true);
    if (step % 4 == 0) {
      EXPECT_EQ(mismatch(), 0) << "step " << step;
    }
  }
  EXPECT_TRUE(wrapped) << "a cloud went round";
  EXPECT_GT(cached->cloudCopies(), copies) << "clouds were copied with their sky";
}

TEST_F(HubFrameCacheTest, HubFrame_AChangeShowsInTheNextFrame) {
  struct Case {
    std::string name;
    std::function<void(HubFrameCacheTest&)> change;
    bool redrawsWhole;  // else the kept picture is scrolled, or drawn again where it changed
  };
  const Case cases[] = {
      {"dark theme", [](HubFrameCacheTest& t) { t.world.setNight(true); }, true},
      {"lower tier", [](HubFrameCacheTest& t) { t.changeView([](HubModel& v) { v.tier = 1; }); },
       true},
      {"a lot sold",
       [](HubFrameCacheTest& t) { t.changeView([](HubModel& v) { v.lots.pop_back(); }); }, false},
      {"a tenant moves in",
       [](HubFrameCacheTest& t) {
         t.changeView([](HubModel& v) {
           for (HubLotModel& lot : v.lots)
             lot.vacant = false;
         });
       },
       false},
      {"market locked",
       [](HubFrameCacheTest& t) {
         t.changeView([](HubModel& v) { v.locked.insert(HubBuilding::market); });
       },
       true},
      {"bank selected",
       [](HubFrameCacheTest& t) {
         t.changeView([](HubModel& v) { v.selected = HubBuilding::bank; });
       },
       false},
      {"office hovered",
       [](HubFrameCacheTest& t) {
         const QPointF at = t.onBody(HubBuilding::office);
         t.both([at](HubGame& g) { g.hoverAt(at); });
         ASSERT_EQ(t.cached->hoveredBuilding(), HubBuilding::office);
       },
       true},
      {"zoomed in", [](HubFrameCacheTest& t) { t.both([](HubGame& g) { g.zoomBy(1.5); }); }, true},
      {"resized", [](HubFrameCacheTest& t) { t.both([](HubGame& g) { g.resize(640, 400); }); },
       true},
      {"reduced motion", [](HubFrameCacheTest& t) { t.world.context->animationsOff().set(true); },
       true},
      {"panned", [](HubFrameCacheTest& t) { t.both([](HubGame& g) {
                                              g.panBy({40, -24});
                                            }); },
       false},
      {"panned sideways",
       [](HubFrameCacheTest& t) { t.both([](HubGame& g) {
                                    g.panBy({40, 0});
                                  }); }, false},
      {"panned upwards",
       [](HubFrameCacheTest& t) { t.both([](HubGame& g) {
                                    g.panBy({0, -24});
                                  }); }, false},
      {"panned a little",
       [](HubFrameCacheTest& t) { t.both([](HubGame& g) {
                                    g.panBy({-3, 1});
                                  }); }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    world.context->animationsOff().set(false);
    world.setNight(false);
    both([](HubGame& g) { g.zoomBy(1.2); });
    HubWorld::frame(*cached);
    const QImage before = HubWorld::frame(*cached);
    const int renders = cached->layerRenders();
    c.change(*this);
    const QImage after = HubWorld::frame(*cached);
    EXPECT_GT(differingPixels(before, after, kTolerance), 100) << c.name << ": nothing changed";
    EXPECT_EQ(mismatch(), 0) << c.name;
    EXPECT_EQ(cached->layerRenders() > renders, c.redrawsWhole) << c.name;
    // And the frames after it, with everything moving again.
    advance(0.5);
    EXPECT_EQ(mismatch(), 0) << c.name << ", half a second on";
  }
}

TEST_F(HubFrameCacheTest, HubFrame_APressedBuildingGrowsAndSettlesBackIntoThePicture) {
  const QPointF at = onBody(HubBuilding::bank);
  HubWorld::frame(*cached);
  both([at](HubGame& g) { QTest::mousePress(&g, Qt::LeftButton, Qt::NoModifier, at.toPoint()); });
  advance(0.04);
  ASSERT_GT(cached->buildingScale(HubBuilding::bank), 1.0);
  EXPECT_EQ(mismatch(), 0) << "growing";
  advance(0.1);
  EXPECT_EQ(mismatch(), 0) << "pressed";
  both([at](HubGame& g) { QTest::mouseRelease(&g, Qt::LeftButton, Qt::NoModifier, at.toPoint()); });
  advance(0.06);
  EXPECT_EQ(mismatch(), 0) << "shrinking";
  advance(0.2);
  EXPECT_EQ(cached->buildingScale(HubBuilding::bank), 1.0);
  const int renders = cached->layerRenders();
  EXPECT_EQ(mismatch(), 0) << "at rest";
  EXPECT_GT(cached->layerRenders(), renders) << "the bank is back in the still picture";
  const int settled = cached->layerRenders();
  advance(0.1);
  EXPECT_EQ(mismatch(), 0);
  EXPECT_EQ(cached->layerRenders(), settled) << "and stays there";
}

TEST_F(HubFrameCacheTest, HubFrame_WhatStandsAroundAMoverFollowsAChangeOfTheStillWorld) {
  // Around a car or walker the still world behind it and in front of it is kept from step to
  // step; a change of what stands there, or a pan, must show in the very next frame.
  struct Case {
    const char* name;
    std::function<void(HubFrameCacheTest&)> change;
  };
  const Case cases[] = {
      {"tenants come and go",
       [](HubFrameCacheTest& t) {
         t.changeView([](HubModel& v) {
           for (HubLotModel& lot : v.lots)
             lot.vacant = !lot.vacant;
         });
       }},
      {"a lot sold",
       [](HubFrameCacheTest& t) { t.changeView([](HubModel& v) { v.lots.pop_back(); }); }},
      {"the market selected",
       [](HubFrameCacheTest& t) {
         t.changeView([](HubModel& v) { v.selected = HubBuilding::market; });
       }},
      {"panned a little",
       [](HubFrameCacheTest& t) { t.both([](HubGame& g) {
                                    g.panBy({-3, 2});
                                  }); }},
      {"dark theme", [](HubFrameCacheTest& t) { t.world.setNight(true); }},
  };
  for (const Case& c : cases) {
    SetUp();
    world.setNight(false);
    HubWorld::frame(*cached);
    const int before = cached->splitRenders();
    for (int step = 0; step < 10; ++step) {
      advance(1.0 / 30);
      HubWorld::frame(*cached);
    }
    ASSERT_GT(cached->splitRenders(), before) << c.name << ": nothing passed behind anything";
    c.change(*this);
    EXPECT_EQ(mismatch(), 0) << c.name;
    for (int step = 1; step <= 3; ++step) {
      advance(1.0 / 30);
      EXPECT_EQ(mismatch(), 0) << c.name << ", " << step << " steps on";
    }
  }
}

TEST_F(HubFrameCacheTest, HubFrame_WhatPassesBehindAHighlightedBuildingLeavesItsOutlineWhole) {
  // In front of a car or walker the kept still things are laid over it only where they draw:
  // a highlight's outline reaches beyond its building's picture, and must show whole.
  for (const HubBuilding building : {HubBuilding::bank, HubBuilding::market, HubBuilding::home}) {
    SetUp();
    changeView([building](HubModel& v) { v.selected = building; });
    HubWorld::frame(*cached);
    const int before = cached->splitRenders();
    for (int frame = 1; frame <= 45; ++frame) {
      advance(1.0 / 30);
      if (frame % 5 == 0) {
        EXPECT_EQ(mismatch(), 0) << static_cast<int>(building) << ", frame " << frame;
      }
    }
    EXPECT_GT(cached->splitRenders(), before) << "something passed behind something";
  }
}

// Paint events of a widget and the pixels they asked for.
class Paints : public QObject {
 public:
  explicit Paints(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++count;
    for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
      pixels += double(r.width()) * r.height();
    return false;
  }
  int count = 0;
  double pixels = 0;
};

// The window keeps what it showed, and the clock's steps repaint only around what moved (where
// it was, where it is, and the labels near it): at every moment the window must show the frame
// drawn whole.
void expectRepaintsAddUpToWholeFrames(HubFrameCacheTest& t) {
  HubWorld::frame(*t.cached);
  t.cached->repaint();
  t.cached->payday();
  Paints paints(t.cached.get());
  for (int ms = 4; ms <= 3000; ms += 4) {
    t.world.clock->advance(4);
    QCoreApplication::processEvents();
    if (ms % 300 != 0) continue;
    const QImage window = t.shownInWindow();
    HubWorld::frame(*t.cached);
    const QImage whole = HubWorld::frame(*t.cached);
    EXPECT_EQ(differingPixels(window, whole, kTolerance), 0) << ms << " ms";
  }
  ASSERT_GT(paints.count, 40) << "the streets move, so the window is repainted";
  EXPECT_LT(paints.pixels / paints.count, 0.2 * 800 * 450) << "each time around what moved";
}

TEST_F(HubFrameCacheTest, HubFrame_RepaintsAroundWhatMovedAddUpToTheWholeFrameInTheWindow) {
  expectRepaintsAddUpToWholeFrames(*this);
}

TEST_F(HubFrameCacheTest, HubFrame_RepaintsAddUpToWholeFramesAwayFromTheWindowsCorner) {
  // Inside a larger window, as in the game: what moves is drawn where the city lies in it.
  auto host = std::make_unique<QWidget>();
  host->resize(900, 520);
  cached->setParent(host.get());
  cached->move(37, 23);
  host->show();
  QCoreApplication::processEvents();
  expectRepaintsAddUpToWholeFrames(*this);
  cached->setParent(nullptr);
}

// Where the widgets it watches are painted.
struct Repaints : public QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion region;
};

TEST_F(HubFrameCacheTest, HubFrame_ACloudsSolidMiddleIsNotRepaintedAsItDrifts) {
  // Each pixel of its middle shows the cloud over the same sky wherever the cloud stands; only
  // its edges change. The window still shows whole frames (the tests above).
  Repaints repaints;
  HubWorld::frame(*cached);
  cached->repaint();
  cached->installEventFilter(&repaints);
  const auto clouds = [this] {
    std::vector<HubMotion> found;
    for (const HubMotion& m : cached->motions())
      if (m.id < 100) found.push_back(m);  // a cloud's own id, below every item's
    return found;
  };
  qint64 middle = 0;
  qint64 repainted = 0;
  int steps = 0;
  for (int ms = 4; ms <= 3000; ms += 4) {
    const std::vector<HubMotion> before = clouds();
    repaints.region = QRegion();
    world.clock->advance(4);
    QCoreApplication::processEvents();
    for (const HubMotion& now : clouds())
      for (const HubMotion& was : before) {
        const QRect kept = was.keep & now.keep;
        if (was.id != now.id || !now.differsFrom(was) || kept.isEmpty()) continue;
        ++steps;
        middle += qint64(kept.width()) * kept.height();
        for (const QRect& r : repaints.region.intersected(kept))
          repainted += qint64(r.width()) * r.height();
      }
  }
  cached->removeEventFilter(&repaints);
  ASSERT_GT(steps, 10) << "the clouds drift a pixel at a time";
  EXPECT_LT(repainted, middle / 10) << "only where something else moved in front";
}

// Whether the motion is that of a prop floating about a point of the world, as a balloon.
bool floats(HubGame& city, const HubMotion& motion) {
  for (const HubProp& prop : city.scene().props())
    if (prop.floating && motion.area.contains(city.worldToScreen(prop.anchor))) return true;
  return false;
}

TEST_F(HubFrameCacheTest, HubFrame_APaintedFountainsStepRepaintsItsJetAlone) {
  // Its basin stands still as the jet rises and falls; the window still shows whole frames with
  // the fountain in view (the tests above).
  HubWorld::frame(*cached);
  std::vector<HubMotion> fountains;
  for (const HubMotion& m : cached->motions())
    if (!m.changes.isEmpty() && !floats(*cached, m)) fountains.push_back(m);
  ASSERT_EQ(fountains.size(), 1u);
  const HubMotion& fountain = fountains.front();
  EXPECT_TRUE(fountain.area.contains(fountain.changes));
  EXPECT_LT(fountain.changes.width() * fountain.changes.height(),
            0.5 * fountain.area.width() * fountain.area.height());
  // Zoomed in on it, where each of its steps moves the jet by several pixels.
  both([](HubGame& g) { g.zoomTo(QPointF(400, 225), 3 * g.zoom()); });
  const auto jet = [this] {
    for (const HubMotion& m : cached->motions())
      if (!m.changes.isEmpty() && !floats(*cached, m)) return m.area.center();
    return QPointF();
  };
  const QPointF at = jet();
  both([at](HubGame& g) { g.panBy(QPointF(400, 225) - at); });
  HubWorld::frame(*cached);
  for (const HubMotion& m : cached->motions()) {
    if (m.changes.isEmpty() || floats(*cached, m)) continue;
    ASSERT_TRUE(QRectF(0, 0, 800, 450).contains(m.area)) << m.area;
  }
  expectRepaintsAddUpToWholeFrames(*this);
}

TEST_F(HubFrameCacheTest, HubFrame_AFloatingLooksStepRepaintsWhereItWasAndWhereItIs) {
  // A balloon's look is copied where it has drifted to: a step changes the pixels it leaves and
  // those it comes to, not all that its bob reaches. The window still shows whole frames.
  HubWorld::frame(*cached);
  const auto balloons = [this] {
    std::vector<HubMotion> found;
    for (const HubMotion& m : cached->motions())
      if (floats(*cached, m)) found.push_back(m);
    return found;
  };
  ASSERT_FALSE(balloons().empty());
  for (const HubMotion& m : balloons()) {
    EXPECT_TRUE(m.area.contains(m.changes)) << m.area << m.changes;
    EXPECT_LT(m.changes.height(), m.area.height()) << "the bob's reach is left out";
  }
  // Zoomed in on one, where each step moves it by a pixel or more.
  both([](HubGame& g) { g.zoomTo(QPointF(400, 225), 2 * g.zoom()); });
  const QPointF at = balloons().front().area.center();
  both([at](HubGame& g) { g.panBy(QPointF(400, 225) - at); });
  HubWorld::frame(*cached);
  const QRectF view(0, 0, 800, 450);
  ASSERT_TRUE(view.intersects(balloons().front().area)) << balloons().front().area;
  Repaints repaints;
  cached->repaint();
  cached->installEventFilter(&repaints);
  int steps = 0;
  qint64 rest = 0;     // pixels of its bob's reach away from both its places
  qint64 outside = 0;  // of those, how many were repainted
  for (int ms = 4; ms <= 4000; ms += 4) {
    const HubMotion was = balloons().front();
    repaints.region = QRegion();
    world.clock->advance(4);
    QCoreApplication::processEvents();
    const HubMotion now = balloons().front();
    if (!now.differsFrom(was) || now.area != was.area) continue;
    ++steps;
    EXPECT_NE(now.changes, was.changes) << "it drifted";
    const QRect places = (was.changes | now.changes).toAlignedRect().adjusted(-4, -4, 4, 4);
    const QRegion away = QRegion(now.area.toAlignedRect() & view.toAlignedRect()) - places;
    for (const QRect& r : away)
      rest += qint64(r.width()) * r.height();
    for (const QRect& r : away.intersected(repaints.region))
      outside += qint64(r.width()) * r.height();
  }
  cached->removeEventFilter(&repaints);
  ASSERT_GT(steps, 5) << "it bobs";
  ASSERT_GT(rest, 0);
  EXPECT_LT(outside, rest / 10) << "only around its places, but where something else moved";
  expectRepaintsAddUpToWholeFrames(*this);
}

TEST_F(HubFrameCacheTest, HubFrame_AViewChangeRepaintsOnlyWhereItChangedYetTheWindowShowsItAll) {
  // A new highlight, badge, sale or tenant repaints its own places and the labels', not the
  // whole city; the window must then show just what the frame drawn whole shows.
  struct Case {
    const char* name;
    std::function<void(HubModel&)> edit;
  };
  const Case cases[] = {
      {"bank selected", [](HubModel& v) { v.selected = HubBuilding::bank; }},
      {"the highlight moves on", [](HubModel& v) { v.selected = HubBuilding::market; }},
      {"the highlight goes", [](HubModel& v) { v.selected.reset(); }},
      {"the news read", [](HubModel& v) { v.attention.erase(HubBuilding::news); }},
      {"a label renamed", [](HubModel& v) { v.labels[HubBuilding::office] = "Head office"; }},
      {"a tenant moves in",
       [](HubModel& v) {
         for (HubLotModel& lot : v.lots)
           lot.vacant = !lot.vacant;
       }},
  };
  cached->show();
  HubWorld::frame(*cached);
  cached->repaint();
  const double whole = double(cached->width()) * cached->height();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = shownInWindow();
    Paints paints(cached.get());
    HubModel view = cached->view();
    c.edit(view);
    cached->applyView(view);
    const QImage window = shownInWindow();
    EXPECT_GT(differingPixels(before, window, kTolerance), 0) << "nothing changed on screen";
    HubWorld::frame(*cached);
    EXPECT_EQ(differingPixels(window, HubWorld::frame(*cached), kTolerance), 0);
    EXPECT_GT(paints.count, 0);
    EXPECT_LT(paints.pixels, 0.6 * whole) << "the whole city painted again";
  }
  // The same view again paints nothing.
  Paints paints(cached.get());
  cached->applyView(cached->view());
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 0);
}

TEST_F(HubFrameCacheTest, HubFrame_ACityMadeReadyForANarrowerViewShowsItExactlyAtOnce) {
  // A side pane opening beside the city narrows it and changes its zoom. Made ready while the
  // city rested, the first frame at the new width only copies pixels; the first one back at the
  // old width finds what it showed before still held, but for what the narrow view left out.
  // Both show what a frame drawn whole shows.
  cached->show();
  cached->repaint();
  HubWorld::frame(*cached);
  const int wideView = cached->rasterPasses();
  const QSize wide = cached->size();
  const QSize narrow(460, 450);
  const double wideZoom = cached->zoom();
  int steps = 0;
  while (cached->prepareStep(narrow))
    ++steps;
  EXPECT_GT(steps, 4) << "made ready in small steps";
  EXPECT_FALSE(cached->prepareStep(narrow)) << "and then nothing is left to do";
  const int ready = cached->rasterPasses();
  const int layouts = cached->labels().layouts();
  const int skies = cached->skyRenders();
  const int renders = cached->layerRenders();

  both([narrow](HubGame& g) { g.resize(narrow); });
  QImage window = shownInWindow();
  ASSERT_EQ(window.size(), narrow * cached->devicePixelRatio());
  EXPECT_NE(cached->zoom(), wideZoom);
  EXPECT_EQ(cached->layerRenders(), renders) << "the frame drew the still world itself";
  EXPECT_EQ(cached->rasterPasses(), ready) << "the frame rasterised pictures itself";
  EXPECT_EQ(cached->labels().layouts(), layouts) << "the frame shaped the labels' texts itself";
  EXPECT_EQ(cached->skyRenders(), skies) << "the frame painted the sky itself";
  HubWorld::frame(*drawn);
  EXPECT_EQ(differingPixels(window, HubWorld::frame(*drawn), kTolerance), 0);

  both([wide](HubGame& g) { g.resize(wide); });
  window = shownInWindow();
  EXPECT_EQ(cached->zoom(), wideZoom);
  EXPECT_LT(cached->rasterPasses() - ready, wideView / 4);
  EXPECT_EQ(cached->labels().layouts(), layouts) << "the wide view's texts were let go";
  EXPECT_EQ(cached->skyRenders(), skies) << "the wide view's sky was let go";
  EXPECT_EQ(cached->layerRenders(), renders) << "the wide view's still world was let go";
  HubWorld::frame(*drawn);
  EXPECT_EQ(differingPixels(window, HubWorld::frame(*drawn), kTolerance), 0);
}

TEST_F(HubFrameCacheTest, HubFrame_APaneOpenedAndClosedAgainFindsBothStillWorldsAsTheyAreNow) {
  // The pane opens and closes again and again, and each time the picture of the size the city
  // comes back to is the one it showed before, drawn again only where the world changed
  // meanwhile: a building highlighted while the other size was shown, and unhighlighted.
  cached->show();
  cached->repaint();
  HubWorld::frame(*cached);
  const QSize wide = cached->size();
  const QSize narrow(460, 450);
  while (cached->prepareStep(narrow)) {
  }
  struct Step {
    const char* name;
    QSize size;
    std::optional<HubBuilding> selected;  // changed once the view has that size
  };
  const Step steps[] = {
      {"opened", narrow, HubBuilding::bank},
      {"closed", wide, std::nullopt},
      {"opened again", narrow, HubBuilding::market},
      {"closed again", wide, HubBuilding::market},
      {"opened a third time", narrow, std::nullopt},
  };
  const int renders = cached->layerRenders();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    both([&step](HubGame& g) { g.resize(step.size); });
    QImage window = shownInWindow();
    EXPECT_EQ(differingPixels(window, HubWorld::frame(*drawn), kTolerance), 0);
    changeView([&step](HubModel& view) { view.selected = step.selected; });
    window = shownInWindow();
    EXPECT_EQ(differingPixels(window, HubWorld::frame(*drawn), kTolerance), 0);
  }
  EXPECT_EQ(cached->layerRenders(), renders) << "a size came back to was drawn whole again";
}

}  // namespace
}  // namespace morvane
