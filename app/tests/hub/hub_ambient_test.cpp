// Cars and walkers on the streets, clouds, the sky, and the coin and confetti bursts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "hub/hub_ambient.h"
#include "iso_render_support.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

using testing_support::colourNear;

// Two streets crossing the shipped tile grid.
HubLayout streets(QPointF westEastEnd = {3264, 1600}) {
  HubLayout layout = testing_support::tileLayout();
  // Both streets are 2048 wide and 1024 high, about 2289.7 long, and run downwards, the first to
  // the left and the second to the right. Passing the west-east street's own first point as its
  // end gives a street of no length.
  layout.paths = {{HubLayout::kNorthSouth, {{3136, 576}, {1088, 1600}}},
                  {HubLayout::kWestEast, {{1216, 576}, westEastEnd}}};
  return layout;
}

double length(QPointF d) {
  return std::hypot(d.x(), d.y());
}

// A mover is active while its index is below the count for the tier. Tiers outside 0 to 4 take the
// count of the nearer end, and the last step goes from 4 movers to 6.
TEST(HubMover, TierDecidesHowManyOfEachKindMove) {
  struct Case {
    int tier;
    int moving;
  };
  const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {7, 6}};
  for (const Case& c : cases) {
    int cars = 0, walkers = 0;
    for (int k = 0; k < 6; ++k) {
      // active() adds 1 or 0, so the sums count the movers that are on the street.
      cars += HubMover::car(k).active(c.tier);
      walkers += HubMover::walker(k).active(c.tier);
    }
    EXPECT_EQ(cars, c.moving) << "tier " << c.tier;
    EXPECT_EQ(walkers, c.moving) << "tier " << c.tier;
  }
  EXPECT_STREQ(HubMover::car(0).pathId(), HubLayout::kWestEast);
  EXPECT_STREQ(HubMover::walker(3).pathId(), HubLayout::kNorthSouth);
}

// Each index starts 0.37 of the street further on, wrapped at 1, and walkers a further 0.2. Car 3
// starts at 1.11 - 1 = 0.11 and walker 3 at 0.31.
TEST(HubMover, StartsSpreadAlongTheirStreets) {
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(HubMover::car(k).progress, std::fmod(0.37 * k, 1.0), 1e-12);
    EXPECT_NEAR(HubMover::walker(k).progress, std::fmod(0.37 * k + 0.2, 1.0), 1e-12);
  }
}

TEST(HubMover, CarTwoRunsBackwardsOnTheOtherSideOfTheStreet) {
  const HubLayout layout = streets();
  const QPointF first(1216, 576), last(3264, 1600);
  HubMover forward = HubMover::car(0);
  HubMover backward = HubMover::car(2);
  forward.progress = backward.progress = 0.5;
  const QPointF middle = (first + last) / 2;
  // The shift to one side of the centre line, (-28.16, 14.08). The forward car adds it and the
  // backward car subtracts it, so the two pass without meeting.
  const QPointF lane = QPointF(-128, 64) * 0.22;
  EXPECT_EQ(forward.position(layout), middle + lane);
  EXPECT_EQ(backward.position(layout), middle - lane);
  // The direction is the whole vector between the ends, not one of unit length.
  EXPECT_EQ(backward.direction(layout), first - last);

  forward.update(1.0, layout, 4, false);
  backward.update(1.0, layout, 4, false);
  // Progress is a share of the street, so a speed of 95 a second becomes 95 / 2289.7, about
  // 0.0415, for one second.
  const double step = 95 / length(last - first);
  EXPECT_NEAR(forward.progress, 0.5 + step, 1e-12);
  EXPECT_NEAR(backward.progress, 0.5 - step, 1e-12);
  // Depth is the rounded y after the move, so it has to be taken from the new position.
  EXPECT_EQ(forward.depth, static_cast<int>(std::lround(forward.position(layout).y())));
}

TEST(HubMover, PassingAnEndComesBackAtTheOther) {
  const HubLayout layout = streets();
  HubMover car = HubMover::car(0);
  car.progress = 0.999;
  // 0.999 + 0.0415 passes 1 and comes back at about 0.04: the part beyond the end is kept.
  // Backwards, 0.001 - 0.0415 becomes about 0.96. Tier 0 is enough to move car 0, but car 2 needs
  // at least tier 2.
  car.update(1.0, layout, 0, false);
  EXPECT_GE(car.progress, 0.0);
  EXPECT_LT(car.progress, 0.1);
  HubMover back = HubMover::car(2);
  back.progress = 0.001;
  back.update(1.0, layout, 4, false);
  EXPECT_GT(back.progress, 0.9);
  EXPECT_LT(back.progress, 1.0);
}

TEST(HubMover, StandsStillUnderReducedMotionOrWhenNotActive) {
  const HubLayout layout = streets();
  HubMover car = HubMover::car(0);
  car.update(1.0, layout, 4, true);
  EXPECT_DOUBLE_EQ(car.progress, 0.0);
  EXPECT_EQ(car.depth, 0);  // never moved, never placed in depth
  // Tier 3 moves four of each kind, indices 0 to 3, so car 5 stays where it started.
  HubMover idle = HubMover::car(5);
  const double start = idle.progress;
  idle.update(1.0, layout, 3, false);
  EXPECT_DOUBLE_EQ(idle.progress, start);
}

TEST(HubMover, AStreetWithBothEndsOnOneSpotNeverYieldsNaN) {
  const HubLayout point = streets({1216, 576});
  HubLayout missing = testing_support::tileLayout();
  // The element type is spelled out because one address is to a const layout and the other is not,
  // so it could not be deduced from a plain braced list.
  for (const HubLayout* layout : std::initializer_list<const HubLayout*>{&point, &missing}) {
    HubMover car = HubMover::car(0);
    car.progress = 0.25;
    car.update(0.5, *layout, 4, false);
    // With no length to divide by, progress must stay as it was instead of becoming infinite or
    // NaN.
    EXPECT_DOUBLE_EQ(car.progress, 0.25);
    const QPointF at = car.position(*layout);
    EXPECT_TRUE(std::isfinite(at.x()) && std::isfinite(at.y())) << at;
    // Unlike under reduced motion, an active car still gets its depth here, although it does not
    // advance.
    EXPECT_EQ(car.depth, static_cast<int>(std::lround(at.y())));
  }
}

TEST(HubMover, VelocityAndTheTimeUntilItComesBackAtTheOtherEnd) {
  const HubLayout layout = streets();  // west to east: (1216, 576) to (3264, 1600)
  const double street = std::hypot(2048, 1024);
  HubMover car = HubMover::car(0);
  car.progress = 0.75;
  EXPECT_NEAR(length(car.velocity(layout, 4, false)), 95, 1e-9);
  // The street falls 1 for every 2 across, and the velocity has to keep that slope.
  EXPECT_NEAR(car.velocity(layout, 4, false).x() / car.velocity(layout, 4, false).y(), 2, 1e-12);
  // A quarter of the street is left: 0.25 * 2289.7 / 95 is about 6.03 seconds.
  EXPECT_NEAR(car.untilWrap(layout, 4, false), 0.25 * street / 95, 1e-9);
  // Backwards, it leaves at the first end: the whole of its progress lies ahead of it.
  HubMover back = HubMover::car(2);
  back.progress = 0.75;
  EXPECT_LT(back.velocity(layout, 4, false).x(), 0);
  EXPECT_NEAR(back.untilWrap(layout, 4, false), 0.75 * street / 95, 1e-9);
  HubMover walker = HubMover::walker(0);
  walker.progress = 0.5;
  // Walkers go at 22 a second, so half the street takes about 52 seconds.
  EXPECT_NEAR(walker.untilWrap(layout, 4, false), 0.5 * street / 22, 1e-9);
  // Standing still: under reduced motion or above the tier's count.
  EXPECT_EQ(car.velocity(layout, 4, true), QPointF());
  // Infinity stands for "never": a mover that stands still has no wrap to wait for.
  EXPECT_TRUE(std::isinf(car.untilWrap(layout, 4, true)));
  EXPECT_TRUE(std::isinf(HubMover::car(5).untilWrap(layout, 3, false)));
}

// A coordinate changes pixel at the halves, so the time is the distance to the next half in the
// direction of travel, divided by the speed.
TEST(HubMotion, TimeUntilTheNearestDevicePixelChanges) {
  struct Case {
    double x, v, seconds;
  };
  const Case cases[] = {
      {10.3, 2, 0.1},     // to 10.5, where it rounds to 11
      {10.3, -2, 0.4},    // to 9.5
      {10.5, 4, 0.25},    // 10.5 already rounds to 11: on to 11.5
      {-3.2, 8, 0.0875},  // to -2.5
      {7, 0.5, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(untilNextPixel(c.x, c.v), c.seconds, 1e-12) << c.x << " at " << c.v;
  // No speed gives infinity and not a division by zero.
  EXPECT_TRUE(std::isinf(untilNextPixel(4.2, 0)));
  // Halves go up, so a point is drawn on the pixel the next change leaves.
  EXPECT_EQ(nearestDevicePixel({10.5, -2.5}), QPoint(11, -2));
  // The rounding is the floor of the value plus a half, so -2.5 goes to -2. std::lround would give
  // -3, because it rounds halves away from zero.
  EXPECT_EQ(nearestDevicePixel({10.49, -2.51}), QPoint(10, -3));
}

// The pictures named here face only down right (se) or up left (nw). The other two directions use
// the same pictures mirrored: down left is a mirrored se, up right a mirrored nw.
TEST(HubMover, PicturesFaceTheWayOfTravel) {
  const HubLayout layout = streets();
  struct Case {
    HubMover mover;
    QString art;
    bool mirrored;
  };
  const Case cases[] = {
      {HubMover::car(0), "hub/car_teal_se", false},     // down and right
      {HubMover::car(2), "hub/car_mustard_nw", false},  // up and left
      {HubMover::car(1), "hub/car_coral_se", true},     // down and left
      {HubMover::car(3), "hub/car_navy_nw", true},      // up and right
      {HubMover::walker(1), "hub/walker_2_se", true},
      {HubMover::walker(4), "hub/walker_1_se", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mover.artId(layout), c.art);
    EXPECT_EQ(c.mover.mirrored(layout), c.mirrored) << c.art;
  }
}

TEST(HubCloud, DriftsRightAndComesBackFromTheLeft) {
  HubCloud cloud;
  cloud.index = 1;
  cloud.resize({1000, 500});
  EXPECT_EQ(cloud.position, QPointF(450, 60));
  EXPECT_EQ(cloud.size, QSizeF(112, 40));
  EXPECT_DOUBLE_EQ(cloud.speed, 9);
  cloud.update(2, 1000, false);
  // Two seconds at speed 9 add 18 to 450; under reduced motion the next call adds nothing.
  EXPECT_EQ(cloud.position, QPointF(468, 60));
  cloud.update(2, 1000, true);
  EXPECT_EQ(cloud.position, QPointF(468, 60));
  // A later resize keeps the place and changes the size.
  cloud.resize({500, 500});
  EXPECT_EQ(cloud.position, QPointF(468, 60));
  EXPECT_EQ(cloud.size, QSizeF(112, 40));
  cloud.position.setX(611);
  // The limit is the view's width plus the cloud's, 500 + 112 = 612, which leaves 1 to go at speed
  // 9.
  EXPECT_NEAR(cloud.untilWrap(500, false), 1.0 / 9, 1e-12);  // beyond 612 it comes back
  EXPECT_TRUE(std::isinf(cloud.untilWrap(500, true)));
  cloud.update(1, 500, false);  // 620 is beyond 500 + 112
  // The cloud restarts one and a half of its widths left of the edge, -1.5 * 112, whatever it
  // overshot by.
  EXPECT_DOUBLE_EQ(cloud.position.x(), -168);
}

TEST(HubCloud, KeepsTheOutlineOfTheSizeBeforeAndMakesOneReadyAhead) {
  // A side pane narrows the view and widens it again, over and over: each outline is made once.
  HubCloud cloud;
  const QSizeF wide(700, 400), narrow(370, 400);
  cloud.resize(wide);
  const QPainterPath wideOutline = cloud.shape();
  EXPECT_EQ(cloud.outlines(), 1);
  EXPECT_TRUE(cloud.prepare(narrow)) << "made while the city rests";
  EXPECT_FALSE(cloud.prepare(narrow)) << "and then ready";
  EXPECT_FALSE(cloud.prepare(wide)) << "the outline shown is ready too";
  EXPECT_EQ(cloud.outlines(), 2);
  // A cloud that has known only the narrow size gives the outline to compare with, so a kept
  // outline is checked against one made anew.
  HubCloud fresh;
  fresh.resize(narrow);
  for (int i = 0; i < 3; ++i) {
    cloud.resize(narrow);
    EXPECT_EQ(cloud.shape(), fresh.shape());
    cloud.resize(wide);
    EXPECT_EQ(cloud.shape(), wideOutline);
  }
  // Six switches between the two sizes made no outline beyond the first two.
  EXPECT_EQ(cloud.outlines(), 2);
  // A third size lets the oldest go.
  cloud.resize({500, 300});
  cloud.shape();
  cloud.resize(narrow);
  cloud.shape();
  EXPECT_EQ(cloud.outlines(), 4);
}

TEST(HubSky, NightGradientAndMoonWithoutAPicture) {
  // A QImage made this way starts with undefined pixels, so the sky has to paint each one that is
  // read below.
  QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
  QPainter canvas(&image);
  paintSky(canvas, {1280, 720}, true, nullptr);
  // Painting has to end before the pixels are read.
  canvas.end();
  EXPECT_TRUE(colourNear(image.pixel(0, 0), 0xFF22324A, 1));
  EXPECT_TRUE(colourNear(image.pixel(0, 719), 0xFF3B4A63, 1));
  EXPECT_TRUE(colourNear(image.pixel(1088, 101), 0xFFF4F1DE, 1));
  // The halo: between radius 43.2 and 49.2, the moon at 35 % over the gradient.
  const QRgb sky = image.pixel(10, 101);
  const auto mix = [](int moon, int under) { return static_cast<int>(0.35 * moon + 0.65 * under); };
  const QRgb halo = qRgb(mix(0xF4, qRed(sky)), mix(0xF1, qGreen(sky)), mix(0xDE, qBlue(sky)));
  // 46 from the centre lies inside the halo's ring, and 52 lies outside it, where the plain sky
  // must show. The wider tolerance here leaves room for rounding in the blend.
  EXPECT_TRUE(colourNear(image.pixel(1088 + 46, 101), halo, 3));
  EXPECT_TRUE(colourNear(image.pixel(1088 + 52, 101), sky, 1));
}

TEST(HubBurst, CoinsLeapFromTheirOriginAndFallBack) {
  // Two generators with one seed, so the two bursts have to match coin for coin.
  HubRandom a(7), b(7);
  const HubBurst coins = HubBurst::payday({300, 200}, a);
  const HubBurst same = HubBurst::payday({300, 200}, b);
  ASSERT_EQ(coins.particles().size(), 9u);
  EXPECT_DOUBLE_EQ(coins.lifetime(), 1.4);
  for (std::size_t i = 0; i < 9; ++i) {
    const HubBurst::Particle& p = coins.particles()[i];
    EXPECT_EQ(p.velocity, same.particles()[i].velocity);  // the same seed, the same burst
    EXPECT_GE(p.velocity.x(), -80);
    EXPECT_LT(p.velocity.x(), 80);
    // y grows downwards, so a negative velocity throws the coin up, and the positive acceleration
    // brings it back.
    EXPECT_GT(p.velocity.y(), -340);
    EXPECT_LE(p.velocity.y(), -120);
    EXPECT_EQ(p.acceleration, QPointF(0, 420));
  }
  HubBurst moving = coins;
  moving.update(0.5);
  const HubBurst::Particle& first = moving.particles()[0];
  // Origin plus v * t plus a * t * t / 2: at half a second the last factor is 0.125, which adds
  // 52.5 to y.
  EXPECT_EQ(moving.positionOf(first),
            QPointF(300, 200) + first.velocity * 0.5 + QPointF(0, 420) * 0.125);
  EXPECT_TRUE(moving.alive());
  // 0.5 + 0.9 reaches the lifetime of 1.4, and a burst of just that age is already over.
  moving.update(0.9);
  EXPECT_FALSE(moving.alive());
}

TEST(HubBurst, ConfettiFallsFromTheTopInFiveColours) {
  HubRandom random;
  const HubBurst confetti = HubBurst::celebration({1000, 600}, random);
  // Half the width and a tenth of the height of the view.
  EXPECT_EQ(confetti.origin(), QPointF(500, 60));
  ASSERT_EQ(confetti.particles().size(), 35u);
  EXPECT_DOUBLE_EQ(confetti.lifetime(), 2.6);
  for (std::size_t n = 0; n < 35; ++n) {
    const HubBurst::Particle& p = confetti.particles()[n];
    // The colours repeat in order, so particle 5 has the colour of particle 0 and each colour is
    // used seven times.
    EXPECT_EQ(p.colour.rgba(), HubBurst::kConfetti[n % 5]);
    EXPECT_GE(p.velocity.x(), -250);
    EXPECT_LT(p.velocity.x(), 250);
    // No piece starts downwards; the acceleration alone makes it fall.
    EXPECT_LE(p.velocity.y(), 0);
    EXPECT_EQ(p.acceleration, QPointF(0, 260));
  }
  // Successive bursts draw on from the one generator.
  const HubBurst next = HubBurst::celebration({1000, 600}, random);
  EXPECT_NE(next.particles()[0].velocity, confetti.particles()[0].velocity);
}

}  // namespace
}  // namespace morvane
