// Walkers and cars.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>
#include <string>

#include "hub/iso_painter.h"
#include "hub/iso_render_support.h"

namespace morvane {
namespace {

using testing_support::colourNear;
using testing_support::Render;
using testing_support::tileLayout;

constexpr double kPi = std::numbers::pi;

TEST(IsoPainter_Walker, PoseFollowsThePhaseOfTheWalk) {
  struct Case {
    double phase;
    int facing;
    double bob;       // how far the body is raised
    double footX[2];  // relative to the position
    double footY[2];  // relative to the position, before the bob
  };
  const Case cases[] = {
      // Feet under the hips; the right leg lifted 3 pixels, the left on the ground.
      {0, 1, 0, {-4.5, 4.5}, {-2, -5}},
      {0, -1, 0, {-4.5, 4.5}, {-2, -5}},
      // Mid-stride: both feet down, the body 2.5 up, the feet 6 apart from the hips.
      {kPi / 2, 1, 2.5, {-10.5, 10.5}, {-2, -2}},
      {kPi / 2, -1, 2.5, {1.5, -1.5}, {-2, -2}},
      // Half a cycle on: the left leg lifted.
      {kPi, 1, 0, {-4.5, 4.5}, {-5, -2}},
  };
  const QPointF position(100, 200);
  for (const Case& c : cases) {
    const WalkerPose pose = IsoPainter::walkerPose(position, c.phase, c.facing);
    const std::string what =
        "phase " + std::to_string(c.phase) + " facing " + std::to_string(c.facing);
    EXPECT_NEAR(pose.body.y(), position.y() - c.bob, 1e-9) << what;
    EXPECT_NEAR(pose.head.y(), position.y() - c.bob - 67, 1e-9) << what;
    for (int leg = 0; leg < 2; ++leg) {
      EXPECT_NEAR(pose.hips[leg].x(), position.x() + (leg == 0 ? -4.5 : 4.5), 1e-9) << what;
      EXPECT_NEAR(pose.hips[leg].y(), pose.body.y() - 30, 1e-9) << what;
      EXPECT_NEAR(pose.feet[leg].x(), position.x() + c.footX[leg], 1e-9) << what << " leg " << leg;
      EXPECT_NEAR(pose.feet[leg].y(), pose.body.y() + c.footY[leg], 1e-9) << what << " leg " << leg;
    }
  }
}

// The walker at (0, 0), eight pixels per unit so that small parts fill whole pixels.
Render renderWalker(const IsoPainter& painter, const WalkerLook& look, bool away, int facing) {
  return Render(QRectF(-30, -85, 60, 90), 8, [&](QPainter& canvas) {
    painter.walker(canvas, {0, 0}, look, away, 0, facing);
  });
}

TEST(IsoPainter_Walker, FacingAwayHidesTheFaceAndShowsHair) {
  IsoPainter painter(tileLayout());
  // The right eye of a walker facing right, at phase 0.
  const QPointF eye(3.6 + 1.5, -67 + 0.5);
  for (std::size_t k = 0; k < kWalkerLooks.size(); ++k) {
    const WalkerLook& look = kWalkerLooks[k];
    EXPECT_TRUE(colourNear(renderWalker(painter, look, false, 1).at(eye), 0xFF264653))
        << "look " << k << " toward";
    // From behind the head is the hair's colour where the eye would be.
    EXPECT_TRUE(colourNear(renderWalker(painter, look, true, 1).at(eye), look.hair))
        << "look " << k << " away";
  }
  // The swept look wears a tie that only shows from the front.
  const QPointF tie(0, -46);
  EXPECT_TRUE(colourNear(renderWalker(painter, kWalkerLooks[3], false, 1).at(tie), 0xFFE76F51));
  EXPECT_FALSE(colourNear(renderWalker(painter, kWalkerLooks[3], true, 1).at(tie), 0xFFE76F51));
}

TEST(IsoPainter_Walker, OnlyTheLastLookCarriesACaseOnTheLeadingSide) {
  IsoPainter painter(tileLayout());
  struct Case {
    int look;
    int facing;
    double side;  // -1: the left hand, +1: the right
    bool briefcase;
  };
  const Case cases[] = {
      {3, 1, 1, true},  {3, 1, -1, false}, {3, -1, -1, true},  {3, -1, 1, false},
      {0, 1, 1, false}, {1, 1, 1, false},  {2, -1, -1, false},
  };
  for (const Case& c : cases) {
    // At phase 0 the hand hangs 13 out and 33 up; the case hangs below it.
    const QPointF middle(13 * c.side, -33 + 5.5);
    const QRgb pixel = renderWalker(painter, kWalkerLooks[c.look], false, c.facing).at(middle);
    EXPECT_EQ(colourNear(pixel, 0xFF7A4B2A), c.briefcase)
        << "look " << c.look << " facing " << c.facing << " side " << c.side;
  }
}

TEST(IsoPainter_Car, DirectionChoosesAxisAndEnd) {
  const IsoPainter painter(tileLayout());
  const QPointF stepI(128, 64);
  const QPointF stepJ(-128, 64);
  struct Case {
    QPointF direction;
    bool alongI;
    bool toward;
    QPointF forward;
  };
  const Case cases[] = {
      {{1, 1}, true, true, stepI},   {{-1, -1}, true, false, -stepI},
      {{-1, 1}, false, true, stepJ}, {{1, -1}, false, false, -stepJ},
      {{0, 0}, true, false, -stepI}, {{2048, 1024}, true, true, stepI},
      {{0, 1}, false, true, stepJ},
  };
  for (const Case& c : cases) {
    const CarFrame frame = painter.carFrame(c.direction);
    EXPECT_EQ(frame.alongI, c.alongI) << c.direction;
    EXPECT_EQ(frame.toward, c.toward) << c.direction;
    EXPECT_EQ(frame.forward, c.forward) << c.direction;
    EXPECT_DOUBLE_EQ(frame.a, c.alongI ? 0.62 : 0.32) << c.direction;
    EXPECT_DOUBLE_EQ(frame.b, c.alongI ? 0.32 : 0.62) << c.direction;
  }
}

TEST(IsoPainter_Car, LampsAndBeamsByDayAndNight) {
  IsoPainter painter(tileLayout());
  // Travelling along i the visible end runs from the body's bottom corner to its right one.
  const IsoBox body = painter.boxAt({0, -7}, 0.62, 0.32, 24);
  const QPointF lamp = IsoBox::up(body.bottom + (body.right - body.bottom) * 0.17, 13.5);
  const QPointF beam = QPointF(128, 64) * 0.55;
  struct Case {
    bool night;
    QPointF direction;
    QRgb lamp;
    bool beam;
  };
  const Case cases[] = {
      {false, {1, 1}, 0xFFFFF4D6, false},
      {true, {1, 1}, 0xFFFFE29A, true},
      {false, {-1, -1}, 0xFFE63946, false},
      {true, {-1, -1}, 0xFFE63946, false},
  };
  for (const Case& c : cases) {
    painter.setNight(c.night);
    const Render render(QRectF(-120, -80, 240, 160), 4, [&](QPainter& canvas) {
      painter.car(canvas, {0, 0}, c.direction, QColor::fromRgba(kCarColours[0]));
    });
    EXPECT_TRUE(colourNear(render.at(lamp), c.lamp)) << "night " << c.night << " " << c.direction;
    EXPECT_EQ(!colourNear(render.at(beam), Render::kBackground, 2), c.beam)
        << "night " << c.night << " " << c.direction;
  }
}

}  // namespace
}  // namespace morvane
