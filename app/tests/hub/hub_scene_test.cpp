// The city as numbers: depth order, what moves and what shows, one time step, where things
// stand in the world and what a world point hits. Nothing is drawn.
#include <gtest/gtest.h>

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <functional>

#include "art/art_index.h"
#include "hub/hub_scene.h"
#include "hub/iso_painter.h"
#include "iso_render_support.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

// Two main buildings, the news stand in front of the bank and overlapping it; two spare lots;
// a tree, a fountain and a floating balloon; the two streets.
HubLayout smallCity() {
  HubLayout layout = testing_support::tileLayout();
  // Buildings and spare lots are counted separately, each in the order they stand here: building 0
  // is layout.lots[0] and building 1 is layout.lots[2], while lot 0 is layout.lots[1] and lot 1 is
  // layout.lots[3]. Reordering these entries shifts the indices the tests use.
  layout.lots = {
      {"bank_lot", true, "bank", 2, {1000, 900}},
      {"spare_a", false, std::nullopt, 1, {1400, 1000}},
      {"news_lot", true, "news", 2, {1000, 1100}},
      {"spare_b", false, std::nullopt, 1, {1600, 1100}},
  };
  layout.props = {{"prop_tree", 0, 1, {1200, 700}, false},
                  {"prop_balloon", 2, 1, {1300, 300}, true},
                  {"prop_fountain", 0, 1, {1250, 1100}, false}};
  // Both streets span 2048 across and 1024 down, so each is about 2289.7 long.
  layout.paths = {{HubLayout::kNorthSouth, {{3136, 576}, {1088, 1600}}},
                  {HubLayout::kWestEast, {{1216, 576}, {3264, 1600}}}};
  return layout;
}

// Gives each test a fresh scene of the small city with one occupant, which takes the first spare
// lot and leaves the second one empty. Tests change the view through edit() and then ask the
// scene.
class HubSceneTest : public ::testing::Test {
 protected:
  HubSceneTest() : layout(smallCity()), scene(layout, art) {
    HubModel view;
    view.lots = {{"property", "studio", true}};
    scene.setView(view);
  }

  // Changes a copy of the current view and hands it back whole, so fields the change leaves alone
  // keep their values. Edits therefore add up within a test: a lock or a tier stays until another
  // edit undoes it.
  void edit(const std::function<void(HubModel&)>& change) {
    HubModel view = scene.view();
    change(view);
    scene.setView(view);
  }

  // Members are constructed in the order declared, and the scene's constructor takes the layout
  // and the art, so both must stand before it.
  HubLayout layout;
  ArtIndex art;
  HubScene scene;
};

TEST_F(HubSceneTest, HubScene_ItemsGoByDepthAndEqualDepthsKeepTheirOrder) {
  std::vector<HubItem> expected;
  // Movers are added last, yet they lead the list here because depth 0 is less than any anchor's
  // y.
  for (std::size_t i = 0; i < 12; ++i)
    expected.push_back({0, HubItemKind::mover, i});  // movers that never moved lie at 0
  expected.push_back({700, HubItemKind::prop, 0});
  expected.push_back({900, HubItemKind::building, 0});
  expected.push_back({1000, HubItemKind::lot, 0});
  // Three items share depth 1100. They stay in the order they were added: buildings, then lots,
  // then props.
  expected.push_back({1100, HubItemKind::building, 1});
  expected.push_back({1100, HubItemKind::lot, 1});
  expected.push_back({1100, HubItemKind::prop, 2});
  // The balloon's anchor is at y 300, which would put it behind the tree at 700; floating props
  // take this fixed depth instead and end up in front.
  expected.push_back({HubScene::kFloatingDepth, HubItemKind::prop, 1});
  EXPECT_EQ(scene.items(), expected);

  // A step moves the movers to the depth of where they stand, and the order follows them: as
  // the list as added, sorted by depth with equal depths kept in their order.
  edit([](HubModel& v) { v.tier = 4; });
  // Rebuilds the expected order from the scene's own lists, so it can be compared after each step
  // without fixed numbers.
  const auto asAdded = [this] {
    std::vector<HubItem> all;
    for (std::size_t i = 0; i < scene.buildings().size(); ++i)
      all.push_back({scene.buildings()[i].depth, HubItemKind::building, i});
    for (std::size_t i = 0; i < scene.lots().size(); ++i)
      all.push_back({scene.lots()[i].depth, HubItemKind::lot, i});
    for (std::size_t i = 0; i < scene.props().size(); ++i)
      all.push_back({scene.props()[i].floating ? HubScene::kFloatingDepth
                                               : int(std::lround(scene.props()[i].anchor.y())),
                     HubItemKind::prop, i});
    for (std::size_t i = 0; i < scene.movers().size(); ++i)
      all.push_back({scene.movers()[i].depth, HubItemKind::mover, i});
    // The sort has to be stable: std::sort may swap items of equal depth, and the comparison would
    // then fail on a correct scene.
    std::stable_sort(all.begin(), all.end(),
                     [](const HubItem& a, const HubItem& b) { return a.depth < b.depth; });
    return all;
  };
  for (int step = 0; step < 60; ++step) {
    scene.advance(step % 2 ? 0.5 : 0.25, 800);
    const std::vector<HubItem> items = scene.items();
    for (const HubItem& item : items) {
      // Only movers active at tier 4 are held to their position on the street; the others still
      // count in the comparison of the whole list below.
      if (item.kind == HubItemKind::mover && scene.movers()[item.index].active(4)) {
        EXPECT_EQ(item.depth, std::lround(scene.movers()[item.index].position(layout).y()));
      }
    }
    ASSERT_EQ(items, asAdded()) << "step " << step;
  }
}

TEST_F(HubSceneTest, HubScene_WhatMovesAndWhatShowsFollowTheView) {
  const HubItem tree{700, HubItemKind::prop, 0};
  // The depth given here is not the balloon's real one; the answers expected below follow from
  // kind and index.
  const HubItem balloon{0, HubItemKind::prop, 1};
  const HubItem fountain{0, HubItemKind::prop, 2};
  const HubItem car{0, HubItemKind::mover, 0};
  const HubItem walker{0, HubItemKind::mover, 1};
  const HubItem bank{0, HubItemKind::building, 0};
  const HubItem owned{0, HubItemKind::lot, 0};
  const HubItem empty{0, HubItemKind::lot, 1};

  EXPECT_FALSE(scene.moves(tree));
  EXPECT_TRUE(scene.moves(fountain));
  // Moving and showing are separate questions: the balloon counts as moving here although its tier
  // keeps it hidden.
  EXPECT_TRUE(scene.moves(balloon));
  EXPECT_TRUE(scene.moves(car));
  EXPECT_FALSE(scene.moves(bank));
  EXPECT_FALSE(scene.moves(owned));

  EXPECT_TRUE(scene.shows(owned));
  EXPECT_FALSE(scene.shows(empty));
  EXPECT_FALSE(scene.shows(balloon)) << "below its tier";
  EXPECT_TRUE(scene.shows(walker));
  EXPECT_FALSE(scene.shows({0, HubItemKind::mover, 2})) << "the second car waits for tier 1";

  // Tier 2 is the balloon's own tier, so it shows from here on, while reduced motion holds it
  // still.
  edit([](HubModel& v) {
    v.tier = 2;
    v.reduceMotion = true;
  });
  EXPECT_TRUE(scene.shows(balloon));
  EXPECT_FALSE(scene.moves(balloon));
  EXPECT_FALSE(scene.moves(fountain));
  EXPECT_FALSE(scene.shows(walker)) << "walkers stay home under reduced motion";
  EXPECT_TRUE(scene.shows(car)) << "cars stand still";
}

TEST_F(HubSceneTest, HubScene_AStepMovesTheStreetsAndSettlesWhatWasPressed) {
  const QPointF start = scene.movers()[0].position(layout);
  const double length =
      QLineF(layout.paths[1].points.front(), layout.paths[1].points.back()).length();
  // One second of travel along a straight street makes the distance between the two positions
  // equal to the speed. The tolerance comes to about 0.0023.
  EXPECT_TRUE(scene.advance(1.0, 800));
  EXPECT_NEAR(QLineF(start, scene.movers()[0].position(layout)).length(), HubMover::kCarSpeed,
              1e-6 * length);
  EXPECT_DOUBLE_EQ(scene.time(), 1.0);

  scene.animateScale(0, 1.05, 0.08);
  // Half of the 0.08 seconds has passed, so the scale is halfway from 1 to 1.05.
  scene.advance(0.04, 800);
  EXPECT_DOUBLE_EQ(scene.buildingScale(HubBuilding::bank), 1.025);
  EXPECT_EQ(scene.movingBuildings(), 1u);
  EXPECT_TRUE(scene.moves({0, HubItemKind::building, 0}));
  // The two steps add up to 0.09, past the end of the animation, so an overshoot must be cut off
  // at the target.
  scene.advance(0.05, 800);
  EXPECT_EQ(scene.buildingScale(HubBuilding::bank), 1.05) << "lands exactly on the target";
  scene.animateScale(0, 1.0, 0.12);
  scene.advance(0.2, 800);
  EXPECT_EQ(scene.buildingScale(HubBuilding::bank), 1.0);
  EXPECT_EQ(scene.movingBuildings(), 0u);
  EXPECT_FALSE(scene.moves({0, HubItemKind::building, 0})) << "back at rest, it stands still";

  // The burst outlives the first second and is gone by 1.5, when the scene has dropped it from its
  // list.
  scene.addBurst(HubBurst::payday({400, 300}, scene.random()));
  scene.advance(1.0, 800);
  EXPECT_EQ(scene.bursts().size(), 1u);
  scene.advance(0.5, 800);
  EXPECT_TRUE(scene.bursts().empty());

  // Under reduced motion a step changes nothing that shows, and says so.
  edit([](HubModel& v) { v.reduceMotion = true; });
  const double progress = scene.movers()[0].progress;
  EXPECT_FALSE(scene.advance(1.0, 800));
  EXPECT_EQ(scene.movers()[0].progress, progress);
  // The sum of all steps so far: 1.0 + 0.04 + 0.05 + 0.2 + 1.0 + 0.5 + 1.0.
  EXPECT_NEAR(scene.time(), 3.79, 1e-9) << "time runs on";
  scene.animateScale(0, 1.05, 0.08);
  EXPECT_EQ(scene.movingBuildings(), 0u) << "a press does not grow a building";
}

TEST_F(HubSceneTest, HubScene_BoundsOfPaintedBuildingsAndLotsAndTheFocus) {
  const double bankHeight = IsoPainter::buildingHeight("bank", 0, 2);
  const QRectF bank = scene.lotBounds(layout.lots[0]);
  // A lot of size 2 reaches 256 to either side of its anchor, which is its front corner. The
  // height is measured from the middle of the footprint, 128 above the anchor; for size 1 these
  // are 128 and 64.
  EXPECT_EQ(bank, QRectF(QPointF(1000 - 256, 900 - 128 - bankHeight), QPointF(1256, 900)));
  // A spare lot is a box 560 high whatever stands on it while it has no picture.
  EXPECT_EQ(scene.lotBounds(layout.lots[1], 0),
            QRectF(QPointF(1272, 1000 - 64 - 560), QPointF(1528, 1000)));
  // A locked bank is a construction site, as high as one.
  edit([](HubModel& v) { v.locked = {HubBuilding::bank}; });
  EXPECT_EQ(scene.standInId(HubBuilding::bank), QStringLiteral("construction"));
  EXPECT_EQ(scene.lotBounds(layout.lots[0]).top(),
            900 - 128 - IsoPainter::buildingHeight("construction", 0, 2));
  // The lock must go before the focus is read, since the expected value reuses the bank's bounds
  // taken while it was unlocked.
  edit([](HubModel& v) { v.locked.clear(); });

  // The focus: both buildings and the owned lot, 40 around each; the empty plot is left out.
  const QRectF focus = scene.focus();
  QRectF expected = bank.adjusted(-40, -40, 40, 40);
  expected |= scene.lotBounds(layout.lots[2]).adjusted(-40, -40, 40, 40);
  expected |= scene.lotBounds(layout.lots[1], 0).adjusted(-40, -40, 40, 40);
  EXPECT_EQ(focus, expected);
  // The limits leave room for at least 80 more on each side of the focus.
  EXPECT_TRUE(scene.limits(focus).contains(focus.adjusted(-80, -80, 80, 80)));
  EXPECT_EQ(scene.officeTop(), std::nullopt) << "this city has no office";
  EXPECT_EQ(scene.occupantArtId(0), QStringLiteral("buildings/property_studio"));
  EXPECT_TRUE(scene.occupantArtId(1).isEmpty());
}

TEST_F(HubSceneTest, HubScene_AWorldPointHitsTheFrontmostBuildingOrOwnedLot) {
  struct Case {
    const char* name;
    QPointF at;
    std::optional<HubTarget::Kind> kind;
    HubBuilding building;
  };
  // Where no target is expected the building is only a filler, as the loop moves on before
  // comparing it. An owned lot does report realty as its building.
  const Case cases[] = {
      {"bank alone", {1000, 600}, HubTarget::Kind::building, HubBuilding::bank},
      {"news in front of the bank", {1000, 800}, HubTarget::Kind::building, HubBuilding::news},
      {"owned lot", {1400, 980}, HubTarget::Kind::lot, HubBuilding::realty},
      {"empty plot", {1600, 1080}, std::nullopt, HubBuilding::realty},
      {"open ground", {2400, 300}, std::nullopt, HubBuilding::realty},
      {"in front of the news stand's front corner",
       {1000, 1150},
       std::nullopt,
       HubBuilding::realty},
  };
  for (const Case& c : cases) {
    const std::optional<HubTarget> target = scene.targetAt(c.at);
    ASSERT_EQ(target.has_value(), c.kind.has_value()) << c.name;
    if (!target) continue;
    EXPECT_EQ(target->kind, *c.kind) << c.name;
    EXPECT_EQ(target->building, c.building) << c.name;
  }
  // Both buildings cover this point; the news stand wins with depth 1100 over the bank's 900.
  const std::set<std::size_t> both = scene.buildingsAt({1000, 800});
  EXPECT_EQ(both, (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(scene.frontmost(both), HubBuilding::news);
  EXPECT_EQ(scene.frontmost({}), std::nullopt);

  // A pressed building grows about its anchor, and so does what hits it.
  scene.animateScale(0, 1.05, 0.01);
  // The step lasts as long as the animation, so the bank is at its full 1.05 when it is tested.
  scene.advance(0.01, 800);
  const double top = scene.lotBounds(layout.lots[0]).top();
  // Takes the point 2 below the top of the resting bank and scales its distance from the anchor's
  // y, 900, by 1.05. With a top at 400 that gives 900 - 498 * 1.05 = 377.1, above the resting
  // outline, so it hits only while the bank is grown.
  const QPointF grown(1000, 900 + (top + 2 - 900) * 1.05);
  EXPECT_TRUE(scene.hitsBuilding(0, grown));
  scene.animateScale(0, 1.0, 0.01);
  scene.advance(0.01, 800);
  EXPECT_FALSE(scene.hitsBuilding(0, grown));
}

}  // namespace
}  // namespace morvane
