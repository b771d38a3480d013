/*
 * Checks the painter at two levels: the numbers it returns, such as colours, corners, window lists
 * and heights, and the pixels of the pictures it draws. Picture tests pass a drawing lambda to
 * Render, which runs it at once in its constructor, and then read the result back by world point.
 * World y grows downward, so height is subtracted, and a lot's bottom corner lies at (0, 0). Night
 * and tier stay set on the painter between calls, so a test must set them before it draws or asks
 * for windows that depend on them.
 */
#include "hub/iso_painter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <optional>
#include <string>
#include <vector>

#include "hub/iso_render_support.h"

namespace morvane {
namespace {

using testing_support::colourNear;
using testing_support::Render;
using testing_support::tileLayout;

void expectPoint(QPointF actual, QPointF expected, const std::string& what,
                 double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

// Channels are compared as fractions within 1e-4, far finer than one 8-bit step (1 / 255, about
// 0.004), so a result rounded to 8 bits on the way can fail here.
void expectColour(const QColor& actual, double a, double r, double g, double b,
                  const std::string& what) {
  EXPECT_NEAR(actual.alphaF(), a, 1e-4) << what;
  EXPECT_NEAR(actual.redF(), r, 1e-4) << what;
  EXPECT_NEAR(actual.greenF(), g, 1e-4) << what;
  EXPECT_NEAR(actual.blueF(), b, 1e-4) << what;
}

TEST(IsoPainter_Colours, TintAndShadeWorkOnRealChannels) {
  IsoPainter painter(tileLayout());
  // The night colour that c() mixes in: 27, 42 and 63 of 255. For white, red becomes 0.55 + 0.45 ×
  // 27 / 255 = 0.5976.
  const QColor tint = QColor::fromRgba(0xFF1B2A3F);
  const QColor grey = QColor::fromRgba(0xFF808080);
  const QColor white = QColor::fromRgba(0xFFFFFFFF);

  // By day the tint changes nothing.
  expectColour(painter.c(grey), 1, 128 / 255.0, 128 / 255.0, 128 / 255.0, "c by day");
  painter.setNight(true);
  // Mixing a colour with itself leaves it as it was, so this pins down the night colour separately
  // from the 45 % share.
  expectColour(painter.c(tint), 1, 27 / 255.0, 42 / 255.0, 63 / 255.0, "the tint of the tint");
  // 45 % of the way from white to the night colour.
  expectColour(painter.c(white), 1, 0.597647, 0.624118, 0.661176, "c of white at night");

  struct Case {
    QColor colour;
    double x;
    double expected;  // of each of red, green and blue
  };
  // A positive x moves each channel that fraction of the way to white, a negative one scales it
  // towards black. The ends 1 and -1 therefore give pure white and pure black whatever the colour.
  const Case cases[] = {
      {grey, 0, 128 / 255.0},
      {grey, 0.5, 0.5 * 128 / 255.0 + 0.5},
      {grey, -0.5, 0.5 * 128 / 255.0},
      {grey, 1, 1},
      {grey, -1, 0},
      {white, -0.2, 0.8},
  };
  for (const Case& c : cases)
    expectColour(IsoPainter::shade(c.colour, c.x), 1, c.expected, c.expected, c.expected,
                 "shade by " + std::to_string(c.x));
  expectColour(IsoPainter::withAlpha(grey, 0.34), 0.34, 128 / 255.0, 128 / 255.0, 128 / 255.0,
               "alpha replaced");
}

TEST(IsoPainter_Geometry, BoxCornersCentresAndWallQuads) {
  const IsoPainter shipped(tileLayout(256, 128));
  // Each corner is the centre plus or minus half the width along i (128, 64) and half the depth
  // along j (-128, 64). The top corner, for example, is (0, -128) - (128, 64) - (-128, 64) = (0,
  // -256).
  const IsoBox square = shipped.boxAt({0, -128}, 2, 2, 60);
  expectPoint(square.top, {0, -256}, "top of a 2 × 2 box");
  expectPoint(square.right, {256, -128}, "right of a 2 × 2 box");
  expectPoint(square.bottom, {0, 0}, "bottom of a 2 × 2 box");
  expectPoint(square.left, {-256, -128}, "left of a 2 × 2 box");
  EXPECT_DOUBLE_EQ(square.height, 60);
  expectPoint(square.up({1, 2}), {1, -58}, "up by the box's height");
  expectPoint(IsoBox::up({1, 2}, 5), {1, -3}, "up by a given height");

  // Width runs along i and depth along j, on another tile size.
  const IsoPainter small(tileLayout(200, 100));
  // Unequal sides expose a swap of the two axes, which a square box would hide. The right corner
  // is (10, 20) + 0.5 × (100, 50) - 1.5 × (-100, 50) = (210, -30).
  const IsoBox slab = small.boxAt({10, 20}, 1, 3, 24);
  expectPoint(slab.top, {110, -80}, "top of a 1 × 3 box");
  expectPoint(slab.right, {210, -30}, "right of a 1 × 3 box");
  expectPoint(slab.bottom, {-90, 120}, "bottom of a 1 × 3 box");
  expectPoint(slab.left, {-190, 70}, "left of a 1 × 3 box");

  // The given point is the footprint's bottom corner, so the centre lies half the footprint's
  // height above it: 3 × 100 / 2 = 150, and 20 - 150 = -130.
  expectPoint(small.centre({10, 20}, 3), {10, -130}, "centre of a 3 × 3 footprint");
  expectPoint(shipped.centre({0, 0}, 2), {0, -128}, "centre of a lot's 2 × 2 footprint");

  // The fractions run along the foot of the wall and the last two numbers are heights above it.
  // Corner 0 is at a quarter of the way, (25, 12.5), raised by 10 to (25, 2.5). The order is lower
  // start, lower end, upper end, upper start.
  const IsoQuad quad = IsoPainter::wall({0, 0}, {100, 50}, 0.25, 0.75, 10, 30);
  expectPoint(quad[0], {25, 2.5}, "wall corner 0");
  expectPoint(quad[1], {75, 27.5}, "wall corner 1");
  expectPoint(quad[2], {75, 7.5}, "wall corner 2");
  expectPoint(quad[3], {25, -17.5}, "wall corner 3");
}

TEST(IsoPainter_Box, WallsAndRoofTakeTheirShadesThroughTheTint) {
  struct Case {
    bool night;
    // With no value, the roof colour is derived from the wall colour.
    std::optional<QRgb> roof;
    QRgb leftWall;
    QRgb rightWall;
    QRgb roofPixel;
  };
  // The left wall keeps the given colour, the right one is 20 % darker (red 42 × 0.8 ≈ 34 = 0x22)
  // and a roof without its own colour goes 14 % of the way to white (≈ 72 = 0x48). At night the
  // tint comes before the shade: red 42 becomes 35, then 28 = 0x1C on the right wall. Shading
  // first would give about 31.
  const Case cases[] = {
      {false, std::nullopt, 0xFF2A9D8F, 0xFF227E72, 0xFF48AB9F},
      {false, 0xFFE9C46A, 0xFF2A9D8F, 0xFF227E72, 0xFFE9C46A},
      {true, std::nullopt, 0xFF23696B, 0xFF1C5456, 0xFF427E80},
      // At night the roof's own colour is tinted too.
      {true, 0xFFE9C46A, 0xFF23696B, 0xFF1C5456, 0xFF8C7F57},
  };
  IsoPainter painter(tileLayout());
  for (const Case& c : cases) {
    painter.setNight(c.night);
    const Render render(QRectF(-300, -300, 600, 320), 1, [&](QPainter& canvas) {
      std::optional<QColor> roof;
      if (c.roof) roof = QColor::fromRgba(*c.roof);
      painter.box(canvas, {0, -128}, 2, 2, QColor::fromRgba(0xFF2A9D8F), 100, roof);
    });
    const std::string what = std::string(c.night ? "night" : "day") + (c.roof ? " roof" : "");
    // The foot of the left wall has its middle at (-128, -64); half the box's height of 100 above
    // it is y = -114. The roof's centre is the box's centre raised by the full 100.
    EXPECT_TRUE(colourNear(render.at({-128, -114}), c.leftWall)) << what;
    EXPECT_TRUE(colourNear(render.at({128, -114}), c.rightWall)) << what;
    EXPECT_TRUE(colourNear(render.at({0, -228}), c.roofPixel)) << what;
    // Edges are smoothed: a pixel the slanted foot of the wall crosses is partly covered.
    const QRgb edge = render.at({-128, -64});
    EXPECT_FALSE(colourNear(edge, c.leftWall, 10)) << what;
    EXPECT_FALSE(colourNear(edge, Render::kBackground, 10)) << what;
  }
}

TEST(IsoPainter_Windows, LightingFollowsTierSeedAndNight) {
  struct Case {
    bool night;
    int tier;
    int seed;
    int wall;
    int row;
    int column;
    bool lit;
  };
  // The rows fit a sum of 5 per row and 3 per column, plus shares for wall and seed. By day a
  // window is lit where 6 minus the tier divides the sum: 8 is lit at tier 4 (by 2) and tier 2 (by
  // 4), but dark at tier 3 (by 3). At night it is dark where 4 divides the sum, so 0 is dark and 3
  // is lit.
  const Case cases[] = {
      // One in two by day at tier 4, one in six at tier 0.
      {false, 4, 0, 0, 0, 0, true},
      {false, 4, 0, 0, 0, 1, false},
      {false, 0, 0, 0, 0, 0, true},
      {false, 0, 0, 0, 0, 2, true},
      {false, 0, 0, 1, 1, 0, true},
      {false, 0, 0, 0, 1, 0, false},
      {false, 0, 0, 0, 0, 1, false},
      // 5 + 3 = 8: lit where the divisor divides it; tiers outside 0..4 are clamped.
      {false, 4, 0, 0, 1, 1, true},
      {false, 7, 0, 0, 1, 1, true},
      {false, 2, 0, 0, 1, 1, true},
      {false, 3, 0, 0, 1, 1, false},
      {false, 0, 0, 0, 1, 1, false},
      {false, -3, 0, 0, 1, 1, false},
      {false, 4, 1, 0, 1, 1, false},
      {false, 7, 0, 0, 0, 1, false},
      // Three in four at night, whatever the tier.
      {true, 0, 0, 0, 0, 0, false},
      {true, 4, 0, 0, 0, 0, false},
      {true, 0, 0, 0, 0, 1, true},
      {true, 0, 0, 1, 1, 0, false},
      {true, 0, 1, 0, 0, 0, true},
  };
  IsoPainter painter(tileLayout());
  for (const Case& c : cases) {
    painter.setNight(c.night);
    painter.setTier(c.tier);
    EXPECT_EQ(painter.windowLit(c.wall, c.row, c.column, c.seed), c.lit)
        << "night " << c.night << " tier " << c.tier << " seed " << c.seed << " wall " << c.wall
        << " row " << c.row << " column " << c.column;
  }
}

TEST(IsoPainter_Windows, PanesSitInRowsOnBothFrontWalls) {
  IsoPainter painter(tileLayout());
  // The tower's front-left wall is 192 wide in x. Three columns put the first pane's middle at a
  // sixth of that, x = -160, halfway between the two corners checked below.
  const IsoBox tower = painter.boxAt({0, -128}, 1.5, 1.5, 560);
  const std::vector<IsoWindow> panes = painter.windowPanes(tower, 3, 9, 1, 0.95);
  // Three columns by nine rows on two walls make 54. This stops the test on a wrong count, before
  // panes 0 and 27 are indexed.
  ASSERT_EQ(panes.size(), 54u);
  // The first pane: column 0 of row 0 on the front-left wall, from (-192, -128) to (0, -32).
  EXPECT_EQ(panes[0].wall, 0);
  // The expected coordinates are rounded to four decimals, hence the wider tolerance.
  expectPoint(panes[0].quad[0], {-177.92, -214.9156}, "lower left of the first pane", 1e-3);
  expectPoint(panes[0].quad[2], {-142.08, -226.8622}, "upper right of the first pane", 1e-3);
  // Panes are listed wall by wall, so the second wall begins after the first 27.
  EXPECT_EQ(panes[27].wall, 1);

  // Colours by day: lit, dark, and dark on the shaded wall.
  for (const IsoWindow& pane : panes) {
    // The expectation is chosen by the pane's own lit flag, so this checks that colour and flag
    // agree, not which panes are lit. A lit pane has the same colour on both walls; a dark one is
    // 12 % darker on wall 1 (220 × 0.88 ≈ 194 = 0xC2).
    const QRgb expected = pane.lit ? 0xFFFFE29A : pane.wall == 0 ? 0xFFDCEFF7 : 0xFFC2D2D9;
    EXPECT_TRUE(colourNear(pane.colour.rgba(), expected))
        << "wall " << pane.wall << " row " << pane.row << " column " << pane.column;
  }
  painter.setNight(true);
  for (const IsoWindow& pane : painter.windowPanes(tower, 3, 9, 1, 0.95)) {
    if (!pane.lit && pane.wall == 0) {
      EXPECT_TRUE(colourNear(pane.colour.rgba(), 0xFF2C3B50));
    }
  }

  // No rows or no columns: no panes, and nothing divided by zero.
  EXPECT_TRUE(painter.windowPanes(tower, 0, 9, 1).empty());
  EXPECT_TRUE(painter.windowPanes(tower, 3, 0, 1).empty());
}

TEST(IsoPainter_Windows, NightPatternIsTheSameAtEveryTier) {
  IsoPainter painter(tileLayout());
  painter.setNight(true);
  const IsoBox tower = painter.boxAt({0, -128}, 1.7, 1.7, 440);
  painter.setTier(0);
  // The lit flags at tier 0, in pane order, serve as the reference for the other tiers.
  std::vector<bool> first;
  for (const IsoWindow& pane : painter.windowPanes(tower, 4, 7, 2))
    first.push_back(pane.lit);
  for (int tier = 1; tier <= 4; ++tier) {
    painter.setTier(tier);
    std::vector<bool> lit;
    for (const IsoWindow& pane : painter.windowPanes(tower, 4, 7, 2))
      lit.push_back(pane.lit);
    EXPECT_EQ(lit, first) << "tier " << tier;
  }
}

TEST(IsoPainter_Buildings, HeightsByIdTierAndLotSize) {
  struct Case {
    const char* id;
    int tier;
    int lotSize;
    double height;
  };
  // Tiers outside 0..4 take the nearest end, so home at 7 equals home at 4. Ids are matched with
  // case, and one that isn't known gets the construction site's 440 at any tier listed. Other lot
  // sizes scale the height by size / 2: 330 × 3 / 2 = 495. Homes don't grow steadily: tier 3 is
  // taller than tier 4.
  const Case cases[] = {
      {"bank", 0, 2, 330},
      {"market", 3, 2, 740},
      {"office", 1, 2, 480},
      {"news", 4, 2, 290},
      {"realty", 2, 2, 520},
      {"home", 0, 2, 190},
      {"home", 1, 2, 220},
      {"home", 2, 2, 250},
      {"home", 3, 2, 360},
      {"home", 4, 2, 340},
      {"home", 7, 2, 340},
      {"home", -1, 2, 190},
      {"construction", 0, 2, 440},
      {"castle", 0, 2, 440},
      {"castle", 4, 2, 440},
      {"Bank", 0, 2, 440},
      {"", 2, 2, 440},
      // The picture follows the lot's footprint, heights with it.
      {"bank", 0, 3, 495},
      {"bank", 0, 1, 165},
      {"home", 3, 4, 720},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(IsoPainter::buildingHeight(c.id, c.tier, c.lotSize), c.height)
        << c.id << " tier " << c.tier << " lot size " << c.lotSize;
}

// The lot's frame, with room for the tallest building.
const QRectF kLotArea(-400, -1000, 800, 1100);

TEST(IsoPainter_Buildings, MarketKeepsItsChartBrightWhileTheTowerDarkens) {
  IsoPainter painter(tileLayout());
  // This box and the arguments of windowPanes below must match the tower that building() draws, or
  // the sampled middles miss its windows.
  const IsoBox tower = painter.boxAt({0, -128}, 1.5, 1.5, 560);
  // A point of the front-left wall left of the first column of windows, and one on the chart
  // line between its fourth and fifth points.
  const QPointF wall = IsoBox::up(tower.left + (tower.bottom - tower.left) * 0.03, 300);
  const QPointF chart(-23.04, -759.42);

  for (bool night : {false, true}) {
    painter.setNight(night);
    // By day the lit windows depend on the tier, so the painter's tier must equal the one passed
    // to building() for the pane list to match the picture.
    painter.setTier(4);
    double returned = 0;
    const Render render(
        kLotArea, 1, [&](QPainter& canvas) { returned = painter.building(canvas, "market", 4); });
    EXPECT_DOUBLE_EQ(returned, 740);
    // The same colour is expected by day and night because the chart is not tinted, while the
    // wall's red falls from 38 to 0.55 × 38 + 0.45 × 27 ≈ 33 = 0x21.
    EXPECT_TRUE(colourNear(render.at(chart), 0xFF2E9E5B)) << "night " << night;
    EXPECT_TRUE(colourNear(render.at(wall), night ? 0xFF21394A : 0xFF264653)) << "night " << night;
    // Every front window shows the colour its lighting gives it.
    for (const IsoWindow& pane : painter.windowPanes(tower, 3, 9, 1, 0.95)) {
      const QPointF middle = (pane.quad[0] + pane.quad[1] + pane.quad[2] + pane.quad[3]) / 4;
      EXPECT_TRUE(colourNear(render.at(middle), pane.colour.rgba()))
          << "night " << night << " wall " << pane.wall << " row " << pane.row << " column "
          << pane.column;
    }
  }
}

TEST(IsoPainter_Buildings, UnknownIdsDrawTheConstructionSite) {
  IsoPainter painter(tileLayout());
  double heights[2] = {};
  const Render site(kLotArea, 0.5, [&](QPainter& canvas) {
    heights[0] = painter.building(canvas, "construction", 2);
  });
  const Render unknown(kLotArea, 0.5, [&](QPainter& canvas) {
    heights[1] = painter.building(canvas, "stadium", 2);
  });
  EXPECT_EQ(heights[0], 440);
  EXPECT_EQ(heights[1], 440);
  // The tolerance is zero, so the two pictures must match exactly. The next check rules out a
  // match between two blank images.
  EXPECT_EQ(testing_support::differingPixels(site.image(), unknown.image()), 0);
  EXPECT_NE(site.drawnBounds(), QRectF());
}

TEST(IsoPainter_Buildings, PictureScalesWithTheLotSize) {
  IsoPainter painter(tileLayout());
  const QRectF area(-700, -1300, 1400, 1400);
  const auto drawn = [&](int lotSize) {
    return Render(area, 0.5,
                  [&](QPainter& canvas) { painter.building(canvas, "bank", 0, lotSize); })
        .drawnBounds();
  };
  const QRectF two = drawn(2);
  // A blank picture has all its bounds at zero, and zero scaled by any k would still match.
  ASSERT_FALSE(two.isEmpty());
  for (int size : {1, 3, 4}) {
    const QRectF bounds = drawn(size);
    // Scaling keeps the lot's bottom corner at the origin, so each edge coordinate is simply
    // multiplied. At half a pixel per unit a pixel covers 2 units, so the tolerance of 6 allows
    // three pixels.
    const double k = size / 2.0;
    EXPECT_NEAR(bounds.left(), two.left() * k, 6) << "lot size " << size;
    EXPECT_NEAR(bounds.right(), two.right() * k, 6) << "lot size " << size;
    EXPECT_NEAR(bounds.top(), two.top() * k, 6) << "lot size " << size;
  }
}

TEST(IsoPainter_Buildings, HedgesSurroundOnlyTheLargerHomes) {
  struct Case {
    int tier;
    bool hedge;
    // The side of the hedge square in tiles; the rows without a hedge still need it to place the
    // sample point.
    double side;
  };
  const Case cases[] = {
      {0, false, 1.9}, {1, false, 1.9}, {2, true, 1.9}, {3, true, 1.9}, {4, true, 1.95}};
  IsoPainter painter(tileLayout());
  const QPointF p(0, -128);
  const QPointF stepJ(-128, 64);
  for (const Case& c : cases) {
    const Render render(kLotArea, 1, [&](QPainter& canvas) {
      EXPECT_EQ(painter.building(canvas, "home", c.tier),
                IsoPainter::buildingHeight("home", c.tier));
    });
    // The middle of the front-left edge of the hedge square.
    const QRgb middle = render.at(p + stepJ * (c.side / 2));
    EXPECT_EQ(colourNear(middle, 0xFF5FA36A), c.hedge) << "tier " << c.tier;
    // The far end of the front-right edge reaches 6.4 pixels further on the villa's square.
    const QRgb farEnd = render.at({249.6 + 6, -128});
    EXPECT_EQ(colourNear(farEnd, 0xFF5FA36A), c.side > 1.9) << "tier " << c.tier;
  }
}

}  // namespace
}  // namespace morvane
