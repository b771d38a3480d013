// Where labels go (home spot, nudges, free spots, the crowded grid), when a leader line joins a
// label to its building, and what a label looks like and takes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "hub/hub_labels.h"
#include "iso_render_support.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

using testing_support::colourNear;

// A linear search that returns the first box with that id. When the id is absent it records a
// failure without ending the test and returns an empty rectangle, so the caller's own comparison
// still runs and usually fails as well.
QRectF placed(const std::vector<std::pair<std::string, QRectF>>& result, const std::string& id) {
  for (const auto& [name, box] : result)
    if (name == id) return box;
  ADD_FAILURE() << id << " has no place";
  return {};
}

// Compares each pair once, since j starts after i. The comparisons are strict, so two boxes that
// merely share an edge do not count as overlapping.
bool anyOverlap(const std::vector<std::pair<std::string, QRectF>>& result) {
  for (std::size_t i = 0; i < result.size(); ++i)
    for (std::size_t j = i + 1; j < result.size(); ++j) {
      const QRectF& a = result[i].second;
      const QRectF& b = result[j].second;
      if (a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() &&
          b.bottom() > a.top())
        return true;
    }
  return false;
}

// The 18 is measured to the centre of the box, not to its bottom edge. For an anchor at (400, 300)
// the centre is (400, 282), so a 60 × 24 box starts at (370, 270). Its bottom edge at 294 is 6
// above the anchor, which is too near for a leader line.
TEST(HubLabelLayout, AloneALabelSitsCentred18AboveItsAnchor) {
  const auto result = HubLabelLayout::arrange({{"bank", {400, 300}, {60, 24}, 0}}, {800, 600});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].second, QRectF(370, 270, 60, 24));
  EXPECT_FALSE(HubLabelLayout::needsLeader(result[0].second, {400, 300}));
}

// The anchors are 10 apart and the boxes 60 wide, so both homes overlap and one label has to give
// way. The loser's centre goes from 282 to 250. Its box then spans 238 to 262 and leaves 8 free
// above the winner, which spans 270 to 294.
TEST(HubLabelLayout, RankDecidesWhoKeepsTheHomeSpotAndTheOtherMovesUpFirst) {
  struct Case {
    int bankPriority;
    int marketPriority;
    std::string stays;
    std::string moves;
  };
  const Case cases[] = {
      {0, 0, "bank", "market"},  // equal rank and height: the name that sorts first
      {0, 1, "market", "bank"},  // attention outranks
      {2, 1, "bank", "market"},  // the highlighted label outranks attention
  };
  for (const Case& c : cases) {
    // The bank comes first in the input in each case, so the second case, where the market stays,
    // shows that rank decides and not the order of the specs.
    const std::vector<HubLabelSpec> specs = {{"bank", {400, 300}, {60, 24}, c.bankPriority},
                                             {"market", {410, 300}, {60, 24}, c.marketPriority}};
    const auto result = HubLabelLayout::arrange(specs, {800, 600});
    // The result is in order of placement rather than of input, so the label that keeps its home
    // spot is the first entry.
    EXPECT_EQ(result[0].first, c.stays);
    const QPointF stayAnchor = c.stays == "bank" ? QPointF(400, 300) : QPointF(410, 300);
    const QPointF moveAnchor = c.moves == "bank" ? QPointF(400, 300) : QPointF(410, 300);
    EXPECT_EQ(placed(result, c.stays).center(), stayAnchor - QPointF(0, 18));
    // 32 up and 32 down are equally near; up comes first.
    EXPECT_EQ(placed(result, c.moves).center(), moveAnchor - QPointF(0, 18 + 32));
    EXPECT_FALSE(anyOverlap(result));
  }
}

// Both the name and the input order favour "aaa" here. "zzz" still wins because its anchor at y
// 300 is above the one at 310, so height is weighed before the name.
TEST(HubLabelLayout, HigherOnScreenWinsAtEqualRank) {
  const std::vector<HubLabelSpec> specs = {{"aaa", {400, 310}, {60, 24}, 0},
                                           {"zzz", {400, 300}, {60, 24}, 0}};
  const auto result = HubLabelLayout::arrange(specs, {800, 600});
  EXPECT_EQ(result[0].first, "zzz");
  EXPECT_EQ(placed(result, "zzz").center(), QPointF(400, 282));
}

// The area keeps 8 free at the left, right and bottom. Label b would be centred at (800, 582) and
// span 770 to 830 by 570 to 594. With the limits at 792 and 592 it is pushed back to (732, 568).
// Label a ends with its bottom middle at (38, 66), about 76 from its anchor, and so needs a
// leader.
TEST(HubLabelLayout, BoxesStayInsideTheLabelArea) {
  // Anchors at the view's corners: the boxes are pushed in, under the 42 kept free at the top.
  const std::vector<HubLabelSpec> specs = {{"a", {0, 0}, {60, 24}, 0},
                                           {"b", {800, 600}, {60, 24}, 0}};
  const auto result = HubLabelLayout::arrange(specs, {800, 600});
  EXPECT_EQ(placed(result, "a"), QRectF(8, 42, 60, 24));
  EXPECT_EQ(placed(result, "b"), QRectF(732, 568, 60, 24));
  EXPECT_TRUE(HubLabelLayout::needsLeader(placed(result, "a"), {0, 0}));
}

// The distance runs from the anchor to the middle of the box's bottom edge, and exactly 28 still
// needs no line. (158, 120) is 28 to the side and gets none, while (160, 130) is 30 across and 10
// down, about 31.6 away, and gets one.
TEST(HubLabelLayout, LeaderLinesJoinLabelsMoreThan28Away) {
  const QRectF box(100, 100, 60, 20);  // bottom middle (130, 120)
  struct Case {
    QPointF anchor;
    bool leader;
  };
  const Case cases[] = {
      {{130, 148}, false}, {{130, 148.5}, true}, {{130, 120}, false},
      {{158, 120}, false}, {{160, 130}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HubLabelLayout::needsLeader(box, c.anchor), c.leader) << c.anchor;
}

// All six labels share one anchor, so their homes coincide and nudging cannot separate them all.
// The ids are given in reverse to show that the grid is filled by name, row by row, whatever the
// input order.
TEST(HubLabelLayout, CrowdedLabelsFallIntoACentredGridThatFits) {
  std::vector<HubLabelSpec> specs;
  for (const char* id : {"f", "e", "d", "c", "b", "a"})
    specs.push_back({id, {100, 120}, {80, 30}, 0});
  // Area 184 × 110: two columns of 80 with gaps of 8, three rows of 30: 106 high.
  const auto grid = HubLabelLayout::arrange(specs, {200, 160});
  ASSERT_EQ(grid.size(), 6u);
  // The anchors' mean y is 120 and half the grid is 53, which would put the top at 67 and the
  // bottom at 173. The area ends at 152, so the grid moves up to 152 - 106 = 46.
  const double top = 46;  // the anchors' mean less half the grid, kept inside the area
  // Two columns at a pitch of 88, less the gap after the last, are 168 wide. Centred on x 100 they
  // start at 16.
  const double left = 100 - (2 * 88 - 8) / 2.0;
  // i % 2 is the column and the whole-number division i / 2 is the row. Label "d", with i = 3, is
  // therefore in the second column of the second row, centred at (144, 99).
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(grid[static_cast<std::size_t>(i)].first, std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(grid[static_cast<std::size_t>(i)].second.center(),
              QPointF(left + (i % 2) * 88 + 40, top + (i / 2) * 38 + 15));
  }
  EXPECT_FALSE(anyOverlap(grid));

  // Twenty less in height and the grid no longer fits: the overlapping placement stands.
  const auto crowded = HubLabelLayout::arrange(specs, {200, 140});
  ASSERT_EQ(crowded.size(), 6u);
  EXPECT_TRUE(anyOverlap(crowded));
}

// A cover passed to arrange is kept clear with a margin of 4 on each side. The cases go from a
// single nudge to a crowd that only the grid can settle.
TEST(HubLabelLayout, LabelsKeepClearOfWhatCoversTheCity) {
  // A hint across the top middle of an 800 × 450 city, as the game screen lays it over.
  const QRectF hint(200, 8, 400, 56);
  struct Case {
    const char* what;
    std::vector<HubLabelSpec> specs;
    QSizeF view;
  };
  std::vector<HubLabelSpec> many;
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"})
    many.push_back({id, {400, 70}, {120, 30}, 0});
  std::vector<HubLabelSpec> crowd;
  for (const char* id : {"f", "e", "d", "c", "b", "a"})
    crowd.push_back({id, {100, 120}, {80, 30}, 0});
  const Case cases[] = {
      {"a label whose home lies under the hint", {{"news", {400, 80}, {90, 24}, 1}}, {800, 450}},
      {"two side by side under it",
       {{"bank", {380, 90}, {90, 24}, 0}, {"market", {430, 90}, {90, 24}, 2}},
       {800, 450}},
      {"eight round one spot under it", many, {800, 450}},
      {"a crowd in a small city, where only the grid below the hint has room", crowd, {200, 190}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the last case is narrow enough for the smaller cover. That cover ends at 70, or 74 with
    // the margin, and the area ends at 182. The 108 left between them just takes the grid of three
    // rows, 106 high.
    const QRectF cover = c.view.width() < 300 ? QRectF(60, 8, 80, 62) : hint;
    // QRectF::intersects is false for rectangles that only share an edge, so a box exactly 4 away
    // from the cover counts as clear.
    const auto clear = [&cover](const QRectF& box) {
      return !box.intersects(cover.adjusted(-4, -4, 4, 4));
    };
    const auto result = HubLabelLayout::arrange(c.specs, c.view, {cover});
    ASSERT_EQ(result.size(), c.specs.size());
    for (const auto& [id, box] : result)
      EXPECT_TRUE(clear(box)) << id << " " << box;
    EXPECT_FALSE(anyOverlap(result));
    // Without the hint the same labels would have sat under it.
    const auto unaware = HubLabelLayout::arrange(c.specs, c.view);
    // Keeps the case from passing for nothing: if no label had reached the cover without being
    // told of it, the checks above would prove little. The "news" box, for one, would span 50 to
    // 74 while the hint reaches down to 64.
    EXPECT_TRUE(std::any_of(unaware.begin(), unaware.end(),
                            [&](const auto& placed) { return !clear(placed.second); }));
  }
}

// Two demands conflict here, and staying clear of the cover wins over staying clear of other
// labels. In the 200 × 160 view the room from 82 to 152 takes two rows of two, four labels out of
// six. Overlaps are therefore expected and not checked in the loop.
TEST(HubLabelLayout, WithNoRoomLeftLabelsCrowdEachOtherRatherThanGoUnderTheHint) {
  // A small city whose hint, wrapped to several lines, covers its top: below it there is room
  // for some of the labels but not all, nor for the grid.
  const QRectF hint(20, 8, 160, 70);
  const auto clear = [&hint](const QRectF& box) {
    return !box.intersects(hint.adjusted(-4, -4, 4, 4));
  };
  struct Case {
    const char* what;
    std::vector<HubLabelSpec> specs;
    QSizeF view;
  };
  std::vector<HubLabelSpec> crowd;
  for (const char* id : {"f", "e", "d", "c", "b", "a"})
    crowd.push_back({id, {100, 120}, {80, 30}, 0});
  std::vector<HubLabelSpec> high;
  for (const char* id : {"a", "b", "c", "d", "e"})
    high.push_back({id, {100, 60}, {150, 30}, 0});
  const Case cases[] = {
      {"six round the middle", crowd, {200, 160}},
      {"five wide ones whose homes lie under the hint", high, {200, 190}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = HubLabelLayout::arrange(c.specs, c.view, {hint});
    ASSERT_EQ(result.size(), c.specs.size());
    for (const auto& [id, box] : result) {
      EXPECT_TRUE(clear(box)) << id << " " << box;
      EXPECT_TRUE(HubLabelLayout::area(c.view).contains(box)) << id << " " << box;
    }
  }
  // With room under the hint for the grid, the grid is still laid out there.
  const auto roomy = HubLabelLayout::arrange(crowd, {200, 260}, {hint});
  ASSERT_EQ(roomy.size(), crowd.size());
  EXPECT_FALSE(anyOverlap(roomy));
  for (const auto& [id, box] : roomy)
    EXPECT_TRUE(clear(box)) << id << " " << box;
}

// The margins use up the whole view in both calls: 8 + 8 of a width of 16, and 42 + 8 of a height
// of 50. A width of 72 is the first to allow a text 40 wide. The limit then jumps from 118 to 164
// at a view width of 600, and both values double with the text scale.
TEST(HubLabelLayout, ViewsTooSmallForLabelsGetNone) {
  EXPECT_TRUE(HubLabelLayout::arrange({{"a", {5, 5}, {20, 10}, 0}}, {16, 400}).empty());
  EXPECT_TRUE(HubLabelLayout::arrange({{"a", {5, 5}, {20, 10}, 0}}, {400, 50}).empty());
  EXPECT_LT(HubLabelLayout::maxWidth(71), 40);
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(72), 40);
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(599), 118);
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(600), 164);
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(600, 2), 328) << "twice the text, twice the room";
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(300, 2), 236);
  EXPECT_DOUBLE_EQ(HubLabelLayout::maxWidth(200, 2), 168) << "never past the view";
}

// GoogleTest builds a new fixture for each test, so the texts and the count of layouts kept in
// labels start afresh in each one.
class HubLabelsTest : public ::testing::Test {
 protected:
  HubModel view;
  HubLabels labels;

  // The lot hangs below its anchor, 60 to either side and 200 down, so the anchor is the middle of
  // its top edge.
  HubLabelInput input(HubBuilding building, QPointF anchor, bool highlighted = false) {
    return {building, QRectF(anchor.x() - 60, anchor.y(), 120, 200), anchor, highlighted};
  }
};

TEST_F(HubLabelsTest, LongTextsWrapToTwoLinesAndEndInAnEllipsis) {
  view.labels[HubBuilding::bank] = "Savings and loans for everyone in every street of the town";
  labels.arrange({input(HubBuilding::bank, {400, 300})}, view, {800, 600});
  const std::vector<QString> lines = labels.lines(HubBuilding::bank);
  ASSERT_EQ(lines.size(), 2u);
  // Qt writes three dots where the font has no ellipsis of its own.
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)) || lines[1].endsWith(QStringLiteral("...")))
      << lines[1];
  ASSERT_EQ(labels.rects().size(), 1u);
  // The text itself may be 164 wide in a view of this width, and the other 20 allow for the box
  // around it.
  EXPECT_LE(labels.rects()[0].second.width(), 164 + 20);
}

// The same labels object serves every scale and name, so this also fails if a text laid out for an
// earlier round is shown again.
TEST_F(HubLabelsTest, OneWordNamesStayWholeOnOneLineAtEveryTextScale) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    view.textScale = scale;
    for (const char* name : {"Nachrichten", "Immobilien", "Недвижимость"}) {
      SCOPED_TRACE(name);
      view.labels[HubBuilding::news] = name;
      labels.arrange({input(HubBuilding::news, {640, 400})}, view, {1280, 800});
      EXPECT_EQ(labels.lines(HubBuilding::news), std::vector<QString>{QString::fromUtf8(name)});
    }
  }
}

// The second arrange changes only the anchor and must reuse the text already laid out. Switching
// to night changes the text's colour, so that text has to be laid out once more.
TEST_F(HubLabelsTest, TextsAreLaidOutOncePerKeyAndCameraMovesOnlyMoveBoxes) {
  labels.arrange({input(HubBuilding::news, {400, 300})}, view, {800, 600});
  labels.arrange({input(HubBuilding::news, {300, 250})}, view, {800, 600});
  EXPECT_EQ(labels.layouts(), 1);
  view.night = true;  // white text now
  labels.arrange({input(HubBuilding::news, {300, 250})}, view, {800, 600});
  EXPECT_EQ(labels.layouts(), 2);
}

TEST_F(HubLabelsTest, LotsOutsideTheViewGetNoLabel) {
  HubLabelInput gone = input(HubBuilding::bank, {400, 300});
  // The anchor stays at (400, 300), well inside the view, so it is the lot's rectangle that rules
  // the label out. Sharing only the edge at x 800 does not count as being on screen.
  gone.lotOnScreen = QRectF(800, 0, 100, 100);  // touching the right edge only
  labels.arrange({gone, input(HubBuilding::home, {200, 300})}, view, {800, 600});
  ASSERT_EQ(labels.rects().size(), 1u);
  EXPECT_EQ(labels.rects()[0].first, HubBuilding::home);
  EXPECT_EQ(labels.anchors().count(HubBuilding::bank), 0u);
}

TEST_F(HubLabelsTest, ATapNearTwoBoxesTakesTheNearerCentre) {
  labels.arrange({input(HubBuilding::bank, {300, 300}), input(HubBuilding::home, {420, 300})}, view,
                 {800, 600});
  ASSERT_EQ(labels.rects().size(), 2u);
  const QRectF bank = labels.rects()[0].second;
  EXPECT_EQ(labels.hit(bank.center()), HubBuilding::bank);
  // A box takes taps up to 4 outside its edges: 3.5 out on both axes still hits, and 4.5 to the
  // left does not.
  EXPECT_EQ(labels.hit(bank.topLeft() - QPointF(3.5, 3.5)), HubBuilding::bank);
  EXPECT_EQ(labels.hit(bank.topLeft() - QPointF(4.5, 0)), std::nullopt);
  // Two equal boxes 6 apart: a tap in the gap reaches both, and the nearer centre wins; at equal
  // distance the box placed first.
  view.labels = {{HubBuilding::bank, "Same"}, {HubBuilding::home, "Same"}};
  HubLabels close;
  close.arrange({input(HubBuilding::bank, {300, 300})}, view, {800, 600});
  // The font decides the width, so one label is arranged first just to measure it. Shifting the
  // second anchor by that width plus 6 then leaves a gap of 6 between two equal boxes.
  const double w = close.rects()[0].second.width();
  close.arrange(
      {input(HubBuilding::bank, {300, 300}), input(HubBuilding::home, {300 + w + 6, 300})}, view,
      {800, 600});
  ASSERT_EQ(close.rects().size(), 2u);
  const QRectF left = close.rects()[0].second;
  // Confirms that neither box was nudged, as the taps below rely on the gap. At 2.5 into it the
  // boxes are 2.5 and 3.5 away, both within reach, so the centres have to decide.
  ASSERT_EQ(close.rects()[1].second.left(), left.right() + 6);
  const double y = left.center().y();
  EXPECT_EQ(close.hit({left.right() + 2.5, y}), HubBuilding::bank);
  EXPECT_EQ(close.hit({left.right() + 3, y}), HubBuilding::bank);
  EXPECT_EQ(close.hit({left.right() + 3.5, y}), HubBuilding::home);
}

TEST_F(HubLabelsTest, AttentionBadgeAndHighlightShowInTheBox) {
  view.attention = {HubBuilding::news};
  labels.arrange({input(HubBuilding::news, {300, 300}, true)}, view, {800, 600});
  ASSERT_EQ(labels.rects().size(), 1u);
  const QRectF box = labels.rects()[0].second;
  // The image is as large as the view, so label coordinates serve directly as pixel positions. A
  // new QImage holds undefined pixels, hence the fill before painting.
  QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter canvas(&image);
  labels.paint(canvas, view);
  canvas.end();
  // Samples the box's fill 4 inside its left edge at middle height, where the highlight shows. The
  // next check looks just inside the top right corner, where the attention badge covers the box.
  EXPECT_TRUE(
      colourNear(image.pixel(static_cast<int>(box.left() + 4), static_cast<int>(box.center().y())),
                 0xFF1F7A70, 2));
  EXPECT_TRUE(
      colourNear(image.pixel(static_cast<int>(box.right() - 1), static_cast<int>(box.top() + 1)),
                 0xFFE76F51, 2));
}

}  // namespace
}  // namespace morvane
