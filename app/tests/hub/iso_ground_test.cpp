// The ground, the owned lots and the props.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hub/iso_painter.h"
#include "hub/iso_render_support.h"

namespace morvane {
namespace {

using testing_support::colourNear;
using testing_support::Render;
using testing_support::tileLayout;

HubLot lot(std::string id, bool isMain, int size, QPointF anchor) {
  HubLot l;
  l.id = std::move(id);
  l.isMain = isMain;
  if (isMain) l.building = "bank";
  l.size = size;
  l.anchor = anchor;
  return l;
}

// An 8 × 8 grid with one road cell, a main lot on cells (4..5, 4..5) and a spare lot on (1, 6).
HubLayout meadowLayout() {
  HubLayout layout = tileLayout();
  layout.roads = {{3, 0}, {4, 4}};
  layout.lots = {lot("bank", true, 2, layout.tileTop(6, 6)),
                 lot("plot", false, 1, layout.tileTop(2, 7))};
  return layout;
}

TEST(IsoPainter_Meadow, CellsGrowPatchesTuftsAndEdgeFlowers) {
  const HubLayout layout = meadowLayout();
  const IsoPainter painter(layout);
  const std::vector<IsoMeadowCell> cells = painter.meadow(layout.lots);
  // Every cell but the road (3, 0) and the five under lots (the road (4, 4) is one of them).
  EXPECT_EQ(cells.size(), 64u - 1 - 4 - 1);

  struct Case {
    int col;
    int row;
    bool present;
    int n;
    bool tuft;
    bool flowers;
  };
  const Case cases[] = {
      {0, 0, true, 0, true, true},     // a patch 80 × 30, a tuft and flowers
      {1, 0, true, 3, true, true},     // n = 37 mod 17
      {0, 1, true, 2, false, false},   // n = 19 mod 17: only the patch
      {3, 3, true, 15, true, false},   // a tuft, but too far from the edge for flowers
      {0, 3, true, 6, true, true},     // n = 57 mod 17: a tuft at the edge
      {7, 7, true, 1, false, false},   // n = 392 mod 17
      {3, 0, false, 0, false, false},  // road
      {4, 4, false, 0, false, false},  // road and lot
      {5, 5, false, 0, false, false},  // under the main lot
      {1, 6, false, 0, false, false},  // under the spare lot, occupied or not
  };
  for (const Case& c : cases) {
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const IsoMeadowCell& m) {
      return m.cell == HubCell{c.col, c.row};
    });
    ASSERT_EQ(found != cells.end(), c.present) << "cell " << c.col << ", " << c.row;
    if (!c.present) continue;
    EXPECT_EQ(found->n, c.n) << "cell " << c.col << ", " << c.row;
    EXPECT_EQ(found->tuft, c.tuft) << "cell " << c.col << ", " << c.row;
    EXPECT_EQ(found->flowers, c.flowers) << "cell " << c.col << ", " << c.row;
    EXPECT_EQ(found->centre, layout.tileTop(c.col + 0.5, c.row + 0.5));
  }
}

TEST(IsoPainter_Paths, DashesRunFromTheFirstPointToTheLast) {
  struct Case {
    const char* what;
    std::vector<QPointF> points;
    std::vector<IsoDash> dashes;
  };
  // The grid's middle, where no dash starts, is tileTop(3.5, 3.5) = (1000, 548).
  const std::vector<Case> cases = {
      {"shorter than 220: one dash", {{0, 0}, {200, 0}}, {{{0, 0}, {140, 0}}}},
      {"330: dashes 0 and 2 of 3", {{0, 0}, {330, 0}}, {{{0, 0}, {77, 0}}, {{220, 0}, {297, 0}}}},
      {"starting at the middle", {{1000, 548}, {1000, 878}}, {{{1000, 768}, {1000, 845}}}},
      {"points between are passed over", {{0, 0}, {5000, 5000}, {0, 220}}, {{{0, 0}, {0, 77}}}},
      {"both ends on one spot: a dot", {{50, 50}, {50, 50}}, {{{50, 50}, {50, 50}}}},
  };
  for (const Case& c : cases) {
    HubLayout layout = tileLayout();
    layout.paths = {{"street", c.points}};
    const std::vector<IsoDash> dashes = IsoPainter(layout).pathDashes();
    ASSERT_EQ(dashes.size(), c.dashes.size()) << c.what;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
      EXPECT_NEAR(dashes[i].from.x(), c.dashes[i].from.x(), 1e-9) << c.what;
      EXPECT_NEAR(dashes[i].from.y(), c.dashes[i].from.y(), 1e-9) << c.what;
      EXPECT_NEAR(dashes[i].to.x(), c.dashes[i].to.x(), 1e-9) << c.what;
      EXPECT_NEAR(dashes[i].to.y(), c.dashes[i].to.y(), 1e-9) << c.what;
    }
  }
}

TEST(IsoPainter_Paths, WalkwayMeetsTheNearestPathWithin200) {
  HubLayout layout = tileLayout();
  layout.paths = {{"first", {{0, 0}, {1000, 0}}}, {"second", {{0, 380}, {1000, 380}}}};
  const IsoPainter painter(layout);
  struct Case {
    QPointF anchor;
    std::optional<QPointF> end;
  };
  const Case cases[] = {
      {{500, 150}, QPointF(500, 0)},
      {{500, 190}, QPointF(500, 0)},  // both 190 away: the first path wins
      {{500, 300}, QPointF(500, 380)},
      {{-100, 50}, QPointF(0, 0)},  // beyond the end: the end itself
      {{500, 600}, std::nullopt},   // 220 from the nearest
      {{500, -200}, std::nullopt},  // exactly 200 is too far
  };
  for (const Case& c : cases) {
    const std::optional<QPointF> end = painter.walkwayEnd(c.anchor);
    ASSERT_EQ(end.has_value(), c.end.has_value()) << c.anchor;
    if (end) {
      EXPECT_EQ(*end, *c.end) << c.anchor;
    }
  }

  // A path with both ends on one spot is that spot: no division by zero, no NaN.
  layout.paths = {{"dot", {{300, 300}, {300, 300}}}};
  const std::optional<QPointF> end = IsoPainter(layout).walkwayEnd({300, 400});
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, QPointF(300, 300));
  EXPECT_FALSE(IsoPainter(layout).walkwayEnd({300, 600}).has_value());
}

// lerp of two colours at t, rounded as a pixel.
QRgb mix(QRgb a, QRgb b, double t) {
  const auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
               channel(qBlue(a), qBlue(b)), 255);
}

TEST(IsoPainter_Ground, RoadsPadsAndGrassWhereTheyBelong) {
  // The island runs from (1000, 100) at the top to (1000, 1124) at the bottom.
  const QPointF roadCell(1000, 548);   // centre of cell (3, 3)
  const QPointF spareCell(1384, 612);  // centre of cell (5, 2), the spare lot's only cell
  struct Case {
    bool roads;
    bool occupied;
    bool tarmac;
    QRgb lotPixel;
  };
  const QRgb grass = mix(0xFFA9CE96, 0xFF83B97C, 0.5);
  const QRgb pad = mix(0xFFF7EEDB, 0xFFF3E6D3, 0.5);
  const Case cases[] = {
      {true, false, true, grass},
      {true, true, true, pad},
      {false, false, false, grass},
      {false, true, false, pad},
  };
  for (const Case& c : cases) {
    HubLayout layout = tileLayout();
    if (c.roads) layout.roads = {{3, 3}, {3, 4}, {2, 3}};
    layout.lots = {lot("plot", false, 1, layout.tileTop(6, 3))};
    const IsoPainter painter(layout);
    std::set<std::string> occupied;
    if (c.occupied) occupied.insert("plot");
    const Render render(QRectF(0, 0, 2100, 1300), 1,
                        [&](QPainter& canvas) { painter.ground(canvas, layout.lots, occupied); });
    const QRgb tarmac = mix(0xFFC5CFCA, 0xFFACBAB5, (548.0 - 100) / 1024);
    EXPECT_EQ(colourNear(render.at(roadCell), tarmac, 2), c.tarmac)
        << "roads " << c.roads << " occupied " << c.occupied;
    // Where two road cells meet the road runs on: no kerb between them.
    const QRgb tarmacOnEdge = mix(0xFFC5CFCA, 0xFFACBAB5, (580.0 - 100) / 1024);
    EXPECT_EQ(colourNear(render.at({936, 580}), tarmacOnEdge, 2), c.tarmac)
        << "roads " << c.roads << " occupied " << c.occupied;
    EXPECT_TRUE(colourNear(render.at(spareCell), c.lotPixel, 2))
        << "roads " << c.roads << " occupied " << c.occupied;
    // Outside the island, beyond its shadow, nothing is drawn.
    EXPECT_EQ(render.at({100, 1250}), Render::kBackground);
  }
}

TEST(IsoPainter_Lots, HeightsAndPicturesByKindAndType) {
  struct Case {
    const char* kind;
    const char* typeId;
    double height;
  };
  const Case cases[] = {
      {"property", "studio", 170},     {"property", "apartment", 320},
      {"property", "duplex", 200},     {"property", "shop", 150},
      {"business", "foodcart", 200},   {"business", "onlinestore", 160},
      {"business", "laundromat", 160}, {"business", "cafe", 150},
      {"property", "castle", 150},     {"property", "cafe", 150},
      {"business", "studio", 150},     {"", "", 150},
  };
  IsoPainter painter(tileLayout());
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(IsoPainter::lotHeight(c.kind, c.typeId), c.height)
        << c.kind << "/" << c.typeId;
    double drawn = 0;
    Render(QRectF(-300, -600, 600, 700), 0.25,
           [&](QPainter& canvas) { drawn = painter.lot(canvas, c.kind, c.typeId, false); });
    EXPECT_DOUBLE_EQ(drawn, c.height) << c.kind << "/" << c.typeId;
  }
  EXPECT_DOUBLE_EQ(IsoPainter::lotHeight("property", "studio", 3), 255);

  // An unfamiliar type draws the plain box, whatever its kind.
  const auto picture = [&](const char* kind, const char* typeId) {
    return Render(QRectF(-300, -600, 600, 700), 0.5,
                  [&](QPainter& canvas) { painter.lot(canvas, kind, typeId, false); })
        .image();
  };
  EXPECT_EQ(testing_support::differingPixels(picture("property", "castle"),
                                             picture("business", "studio")),
            0);
  EXPECT_GT(testing_support::differingPixels(picture("property", "castle"),
                                             picture("property", "studio")),
            0);
}

TEST(IsoPainter_Lots, VacantLotsCarryTheToLetSign) {
  IsoPainter painter(tileLayout());
  // Inside the sign's board, clear of its white dot.
  const QPointF board(-40, -120);
  for (bool night : {false, true}) {
    painter.setNight(night);
    const QRgb coral = painter.c(QColor::fromRgba(0xFFE76F51)).rgba();
    for (bool vacant : {false, true}) {
      const Render render(QRectF(-300, -600, 600, 700), 1, [&](QPainter& canvas) {
        painter.lot(canvas, "property", "studio", vacant);
      });
      EXPECT_EQ(colourNear(render.at(board), coral), vacant)
          << "night " << night << " vacant " << vacant;
    }
    // The sign alone, as the city draws it over a lot's sprite; its dot is white at night too.
    const Render sign(QRectF(-300, -600, 600, 700), 1,
                      [&](QPainter& canvas) { painter.toLet(canvas); });
    EXPECT_TRUE(colourNear(sign.at(board), coral)) << "night " << night;
    EXPECT_TRUE(colourNear(sign.at({-70, -136}), 0xFFFFFFFF)) << "night " << night;
  }
}

TEST(IsoPainter_Props, TimeMovesTheFountainAndTheBalloon) {
  IsoPainter painter(tileLayout());
  const QRectF area(-300, -500, 600, 700);
  const auto render = [&](const char* sprite, QPointF anchor, int size, double time) {
    return Render(area, 1,
                  [&](QPainter& canvas) { painter.prop(canvas, sprite, anchor, size, time); });
  };
  struct Case {
    const char* sprite;
    QPointF anchor;
    int size;
    double time;
    QPointF point;
    std::optional<QRgb> colour;  // none: the background
  };
  // The fountain stands on 2 × 2 tiles: its centre q is 128 above the anchor (0, 128).
  const Case cases[] = {
      {"prop_fountain", {0, 128}, 2, 0, {0, -40}, 0xFFBFEAF5},  // the jet
      {"prop_fountain", {0, 128}, 2, 0, {0, -95}, 0xFFDDF4FA},  // its crest, 70 up
      {"prop_fountain", {0, 128}, 2, 0, {0, -110}, std::nullopt},
      {"prop_fountain", {0, 128}, 2, std::numbers::pi / 6, {0, -110}, 0xFFDDF4FA},  // 82 up
      {"prop_balloon", {0, 0}, 1, 0, {0, 0}, 0xFF2A9D8F},
      {"prop_balloon", {0, 0}, 1, 0, {0, -135}, 0xFF2A9D8F},
      {"prop_balloon", {0, 0}, 1, std::numbers::pi / 1.6, {0, -135}, std::nullopt},  // 18 down
      {"prop_balloon", {0, 0}, 1, std::numbers::pi / 1.6, {0, 150}, 0xFF2A9D8F},
      {"prop_tree_1", {0, 64}, 1, 0, {30, -120}, 0xFF5FA36A},
      {"prop_lamp", {0, 64}, 1, 0, {0, -175}, 0xFFE9C46A},
      {"prop_lamp", {0, 64}, 1, 0, {30, -175}, std::nullopt},  // no glow by day
  };
  for (const Case& c : cases) {
    const QRgb pixel = render(c.sprite, c.anchor, c.size, c.time).at(c.point);
    EXPECT_TRUE(colourNear(pixel, c.colour.value_or(Render::kBackground)))
        << c.sprite << " at time " << c.time << " at " << c.point;
  }

  // An unfamiliar sprite draws nothing.
  EXPECT_EQ(render("prop_windmill", {0, 64}, 1, 0).drawnBounds(), QRectF());

  // The lamp glows at night; its light is not tinted.
  painter.setNight(true);
  const Render lamp = render("prop_lamp", {0, 64}, 1, 0);
  EXPECT_TRUE(colourNear(lamp.at({0, -175}), 0xFFFFE29A));
  EXPECT_FALSE(colourNear(lamp.at({30, -175}), Render::kBackground, 8));
}

}  // namespace
}  // namespace morvane
