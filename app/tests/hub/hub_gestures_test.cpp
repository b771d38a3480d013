// Which points a building or an owned lot takes, on the edges of their shapes, and how pointers
// become taps, drags and pinches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/hub_gestures.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

TEST(HubHit, BuildingTakesItsShapeBehindTheLotsFrontEdges) {
  // A painted building on a 2-tile lot of 256-wide tiles, 330 high above its footprint.
  const double width = 512;
  const QRectF visible(QPointF(-256, -394), QPointF(256, 0));
  struct Case {
    QPointF p;
    std::optional<bool> sprite;
    bool hit;
  };
  const Case cases[] = {
      {{0, 0}, {}, true},
      {{0, 4}, {}, true},         // within the bounds grown by 4
      {{0, 4.5}, {}, false},      // below them
      {{100, -42}, {}, true},     // on the front edge
      {{100, -41.5}, {}, false},  // just in front of it
      {{-100, -42}, {}, true},    // both edges
      {{-100, -41.5}, {}, false},
      {{235.52, -200}, {}, true},  // 92 % of half the width
      {{235.6, -200}, {}, false},
      {{0, -398}, {}, true},  // 4 above the top
      {{0, -398.5}, {}, false},
      {{250, -200}, true, true},  // a picture's pixels reach further than the painted shape
      {{0, -100}, false, false},  // a transparent pixel never takes the tap
      {{0, 6}, true, false},      // nor does a pixel below the bounds
  };
  for (const Case& c : cases)
    EXPECT_EQ(HubHit::building(c.p, width, visible, c.sprite), c.hit)
        << c.p << " sprite " << (c.sprite ? (*c.sprite ? "hit" : "miss") : "none");
}

TEST(HubHit, OwnedLotTakesUpTo30AboveWhatStandsOnIt) {
  const double width = 512;
  const double top = 200;
  struct Case {
    QPointF p;
    bool occupied;
    std::optional<bool> sprite;
    bool hit;
  };
  const Case cases[] = {
      {{0, 0}, true, {}, true},        {{0, 0}, false, {}, false},  // an empty plot takes nothing
      {{0, 8}, true, {}, true},        {{0, 8.5}, true, {}, false},
      {{230.4, -200}, true, {}, true}, {{231, -200}, true, {}, false},
      {{0, -230}, true, {}, true},     {{0, -230.5}, true, {}, false},
      {{0, -100}, true, false, false}, {{0, -100}, true, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HubHit::spareLot(c.p, width, top, c.occupied, c.sprite), c.hit) << c.p;
}

// Records what the tracker reports, in order.
struct Recorder {
  std::vector<std::string> events;
  QPointF panned;
  double scale = 0;
  QPointF focal;

  explicit Recorder(HubGestureTracker& t) {
    t.onPress = [this](QPointF) { events.push_back("press"); };
    t.onRelease = [this](QPointF) { events.push_back("release"); };
    t.onCancel = [this] { events.push_back("cancel"); };
    t.onPan = [this](QPointF d) {
      events.push_back("pan");
      panned += d;
    };
    t.onPinchStart = [this] { events.push_back("pinchStart"); };
    t.onPinch = [this](QPointF f, double s, QPointF moved) {
      events.push_back("pinch");
      focal = f;
      scale = s;
      panned += moved;
    };
  }
};

using Events = std::vector<std::string>;

TEST(HubGestureTracker, AShortPressIsATap) {
  HubGestureTracker tracker;
  Recorder r(tracker);
  tracker.down(0, {10, 10});
  tracker.move(0, {15, 12});  // within the slop
  tracker.up(0, {15, 12});
  EXPECT_EQ(r.events, (Events{"press", "release"}));
}

TEST(HubGestureTracker, MovingFarCancelsTheTapAndPansByEachMove) {
  HubGestureTracker tracker;
  Recorder r(tracker);
  tracker.down(0, {10, 10});
  tracker.move(0, {30, 10});
  tracker.move(0, {35, 4});
  tracker.up(0, {35, 4});
  EXPECT_EQ(r.events, (Events{"press", "cancel", "pan", "pan"}));
  EXPECT_EQ(r.panned, QPointF(25, -6));
}

TEST(HubGestureTracker, APinchZoomsAboutItsMiddleWithoutASecondPan) {
  HubGestureTracker tracker;
  Recorder r(tracker);
  tracker.down(0, {100, 100});
  tracker.down(1, {200, 100});
  tracker.move(1, {300, 100});
  EXPECT_EQ(r.events, (Events{"press", "cancel", "pinchStart", "pinch"}));
  EXPECT_DOUBLE_EQ(r.scale, 2.0);
  EXPECT_EQ(r.focal, QPointF(200, 100));
  EXPECT_EQ(r.panned, QPointF(50, 0));  // the middle's movement, once
  tracker.move(0, {150, 100});
  EXPECT_DOUBLE_EQ(r.scale, 1.5);
  EXPECT_EQ(r.panned, QPointF(75, 0));
  // Lifting one finger ends the pinch; the other drags on from where it is, without a tap.
  tracker.up(1, {300, 100});
  tracker.move(0, {160, 100});
  tracker.up(0, {160, 100});
  EXPECT_EQ(r.events.back(), "pan");
  EXPECT_EQ(r.panned, QPointF(85, 0));
  EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "release"), 0);
}

TEST(HubGestureTracker, ACancelledPressNeverReleases) {
  HubGestureTracker tracker;
  Recorder r(tracker);
  tracker.down(0, {10, 10});
  tracker.cancel();
  tracker.up(0, {10, 10});
  tracker.move(0, {90, 10});
  EXPECT_EQ(r.events, (Events{"press", "cancel"}));
}

}  // namespace
}  // namespace morvane
