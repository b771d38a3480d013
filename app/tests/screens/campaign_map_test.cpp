/*
 * Covers the campaign map in three layers: the pure geometry functions, the model computed from
 * catalog and progress, and the screen shown in a real window. Screen tests create a TestApp first
 * and then a ShownMap, which stores the progress, shows the window and pushes the route; widgets
 * are then found by object name. Focus, scrolling and column changes can arrive after the call
 * that causes them, so the tests poll or drain queued work before judging. The script tests
 * compare pixels instead, reducing screenshots to masks of ink so that background and placement do
 * not count.
 */
#include "screens/campaign_map.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::shippedCatalog;
using testing_support::TestApp;
using testing_support::waitUntil;

// The road swings about the centre line in steps of four: centre, one side, centre, other side. At
// width 1000 the swing is 270, giving 770 and 230; flipping swaps the sides. Nodes keep 80 from
// each edge, so at width 200 a swing of 54 is cut to 20. At width 100 that margin leaves no range
// and the x stays at 50.
TEST(CampaignGeometry, NodesZigzagAndStayClearOfTheEdges) {
  struct Case {
    double width;
    bool flipped;
    std::vector<double> xs;
  };
  const Case cases[] = {
      {1000, false, {500, 770, 500, 230, 500}},
      {1000, true, {500, 230, 500, 770, 500}},
      {200, false, {100, 120, 100, 80, 100}},  // 154 and 46 clamped to 120 and 80
      {100, false, {50, 50, 50}},              // too narrow for the range: the centre line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << (c.flipped ? " flipped" : ""));
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      const QPointF at = campaignNodeAt(static_cast<int>(i), c.flipped, c.width);
      EXPECT_NEAR(at.x(), c.xs[i], 1e-9) << i;
      EXPECT_EQ(at.y(), 150.0 * i + 70) << i;
    }
  }
  // The height is the last node's y plus 120: 70 + 120 = 190 for one node, 70 + 4 * 150 + 120 =
  // 790 for five.
  EXPECT_EQ(campaignRoadHeight(1), 190);
  EXPECT_EQ(campaignRoadHeight(5), 790);
}

TEST(CampaignGeometry, TheRoadIsSolidAfterACompletedLevelAndEndsAtTheLastNode) {
  const std::vector<QPointF> points{{10, 70}, {20, 220}, {10, 370}};
  // Three points give two pieces, and each piece takes its flag from the level it starts at. The
  // third flag is true but has no effect, because no road leaves the last node.
  const auto pieces = roadPieces(points, {true, false, true});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0].done);
  EXPECT_FALSE(pieces[1].done);
  EXPECT_EQ(pieces[1].from, points[1]);
  EXPECT_EQ(pieces[1].to, points[2]);
  EXPECT_TRUE(roadPieces({points[0]}, {true}).empty());
  const QPainterPath path = roadPath({0, 0}, {100, 150});
  EXPECT_EQ(path.pointAtPercent(0), QPointF(0, 0));
  EXPECT_EQ(path.pointAtPercent(1), QPointF(100, 150));
  EXPECT_NEAR(path.pointAtPercent(0.5).y(), 75, 1e-6) << "it turns at half height";
}

// The last two cases pin the fallback: an id without a colour of its own, the empty id included,
// gets the same default instead of an invalid colour.
TEST(CampaignGeometry, ChapterColours) {
  const std::pair<const char*, QRgb> cases[] = {
      {"basics", 0xFF8CC084}, {"escape", 0xFFE76F51},     {"wealth", 0xFFE9C46A},
      {"life", 0xFF6FA8C9},   {"crossroads", 0xFF9C89C9}, {"no_such_chapter", 0xFF2A9D8F},
      {"", 0xFF2A9D8F},
  };
  for (const auto& [id, colour] : cases)
    EXPECT_EQ(chapterColor(id), QColor::fromRgba(colour)) << id;
}

TEST(CampaignGeometry, EveryShippedChapterHasItsOwnColourFromThePalette) {
  // The fallback colour is part of the palette, so one shipped chapter may rely on it. A second
  // one would fail the uniqueness check below, and so would a seventh chapter, as there are six
  // colours.
  const std::set<QRgb> palette = {0xFF8CC084, 0xFFE76F51, 0xFFE9C46A,
                                  0xFF6FA8C9, 0xFF9C89C9, 0xFF2A9D8F};
  const auto catalog = shippedCatalog();
  const CampaignModel view = campaignModelOf(*catalog, Progress());
  ASSERT_GE(view.chapters.size(), 2u);
  std::set<QRgb> seen;
  for (const auto& chapter : view.chapters) {
    const QRgb colour = chapterColor(chapter.chapter->id).rgba();
    EXPECT_TRUE(palette.contains(colour)) << chapter.chapter->id;
    // The second member of insert's result is false when the colour was already in the set, which
    // is how a duplicate is noticed.
    EXPECT_TRUE(seen.insert(colour).second) << chapter.chapter->id << " shares its colour";
  }
}

// Progress::withStars hands back the changed progress, so each result has to be assigned before
// the next level is added.
Progress withStars(std::initializer_list<std::pair<const char*, int>> stars) {
  Progress progress;
  for (const auto& [id, count] : stars)
    progress = progress.withStars(id, count);
  return progress;
}

TEST(CampaignModel, LocksStarsAndTheCurrentLevelFollowTheProgress) {
  const auto catalog = shippedCatalog();
  const CampaignModel empty = campaignModelOf(*catalog, Progress());
  ASSERT_FALSE(empty.chapters.empty());
  // The "free" chapter is left out of the campaign, so the level and star totals below do not
  // count it either.
  for (const CampaignChapter& chapter : empty.chapters)
    EXPECT_NE(chapter.chapter->id, "free");
  for (std::size_t i = 0; i < empty.chapters.size(); ++i) {
    // The side a road turns to first depends on the chapter's place in the list, not on its order
    // value: the second, fourth and so on are flipped.
    EXPECT_EQ(empty.chapters[i].flipped, i % 2 == 1);
    if (i > 0) {
      EXPECT_LE(empty.chapters[i - 1].chapter->order, empty.chapters[i].chapter->order);
    }
    // Without any stars no requirement can be met, so exactly the levels that have none are open.
    for (const CampaignLevel& level : empty.chapters[i].levels)
      EXPECT_EQ(level.unlocked, !level.level->requires_.has_value()) << level.level->id;
  }
  ASSERT_NE(empty.current, nullptr);
  EXPECT_EQ(empty.current->id, "first_tarnel");
  EXPECT_EQ(empty.stars, 0);
  std::size_t levels = 0;
  for (const CampaignChapter& chapter : empty.chapters)
    levels += chapter.levels.size();
  // Each level is worth at most three stars, and the maximum counts locked levels too.
  EXPECT_EQ(empty.maxStars, static_cast<int>(3 * levels));

  const CampaignModel some =
      campaignModelOf(*catalog, withStars({{"first_tarnel", 3}, {"rainy_day", 1}}));
  ASSERT_NE(some.current, nullptr);
  // One star is enough to complete a level: rainy_day with 1 opens the third level, which has no
  // stars yet and so becomes current. The fourth stays locked because the third is not won. The
  // total is 3 + 1 = 4, all of it in the first chapter.
  EXPECT_EQ(some.current->id, "trim_the_budget");
  EXPECT_EQ(some.stars, 4);
  EXPECT_EQ(some.chapters[0].stars, 4);
  EXPECT_EQ(some.chapters[1].stars, 0);
  const CampaignLevel& rainy = some.chapters[0].levels[1];
  EXPECT_TRUE(rainy.unlocked && rainy.completed);
  EXPECT_EQ(rainy.stars, 1);
  EXPECT_TRUE(some.chapters[0].levels[2].unlocked);
  EXPECT_FALSE(some.chapters[0].levels[3].unlocked);

  // Every unlocked level has stars: nothing is current.
  const CampaignModel next = campaignModelOf(*catalog, withStars({{"first_tarnel", 2}}));
  // With only the first level won, the current level is the one it opens.
  ASSERT_NE(next.current, nullptr);
  EXPECT_EQ(next.current->id, "rainy_day");
  Progress all;
  // The model without progress serves here as the list of the campaign's levels; one star each is
  // the least that wins them all.
  for (const CampaignChapter& chapter : empty.chapters)
    for (const CampaignLevel& level : chapter.levels)
      all = all.withStars(level.level->id, 1);
  EXPECT_EQ(campaignModelOf(*catalog, all).current, nullptr);
}

TEST(CampaignModel, ALevelRequiringAnUnknownLevelStaysLockedWithAnEmptyName) {
  TestApp app;
  const AppLocalizations& texts = app.context().texts();
  LevelDef level;
  level.requires_ = "no_such_level";
  EXPECT_FALSE(isLevelUnlocked(level, Progress()));
  // The missing level must not make the text fail: the lock message is still produced, with an
  // empty title in it.
  EXPECT_EQ(lockedText(texts, *shippedCatalog(), level, "en"), texts.levelLocked(""));
  level.requires_ = "first_tarnel";
  EXPECT_EQ(lockedText(texts, *shippedCatalog(), level, "en"),
            texts.levelLocked(shippedCatalog()->level("first_tarnel").title.resolve("en")));
}

// The whole application in a shown window, opened on the campaign route. It keeps a reference to
// the TestApp's context, so the TestApp must be declared before it and outlive it. The finders
// return null when a widget is absent, which some tests use as their check.
struct ShownMap {
  ShownMap(TestApp& app, QSize size, const Progress& progress = Progress())
      : context(app.context()), root(app.context()) {
    // The progress is set before the route is pushed, so the screen already starts out with it and
    // no later update is mixed into what the tests see.
    context.progress().state().set(progress);
    root.resize(size);
    root.show();
    context.router().push(QStringLiteral("/campaign"));
    // Fatal assertions cannot be used in a constructor, so a failed wait is only recorded and the
    // test body still runs.
    EXPECT_TRUE(waitUntil([this] { return screen() && screen()->isVisible(); }));
    // The page being visible is not enough: work posted while it was shown has to run before
    // positions are read.
    EXPECT_TRUE(testing_support::afterQueuedWork());
  }
  // Null when there is no current page or when it is of another type, so it also tells whether the
  // campaign is the page on top.
  CampaignScreen* screen() const {
    return qobject_cast<CampaignScreen*>(context.router().currentPage());
  }
  LevelNode* node(const char* id) const {
    return root.findChild<LevelNode*>(QStringLiteral("level:") + QString::fromLatin1(id));
  }
  QWidget* find(const char* key) const {
    return root.findChild<QWidget*>(QString::fromLatin1(key));
  }
  AppContext& context;
  MorvaneApp root;
};

TEST(CampaignScreen, TheFirstOpenLevelIsCurrentAndFocusedAndLockedOnesNameTheLevelBefore) {
  TestApp app;
  ShownMap map(app, QSize(800, 700));
  ASSERT_NE(map.screen(), nullptr);
  // The free chapter must have no region on the map, just as the model leaves it out.
  EXPECT_EQ(map.find("chapter:free"), nullptr);
  LevelNode* first = map.node("first_tarnel");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isCurrent());
  EXPECT_EQ(first->ringColour(), QColor::fromRgba(0xFFE76F51));
  // The focus may arrive after the screen is shown, so it is polled for up to a second.
  EXPECT_TRUE(waitUntil([&] { return first->hasFocus(); }, 1000));

  LevelNode* locked = map.node("rainy_day");
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->isLocked());
  EXPECT_FALSE(locked->isCurrent());
  // Clicking a locked node must not navigate. It shows a message naming the level that has to be
  // won first, and the location checked below stays on the map.
  QTest::mouseClick(locked, Qt::LeftButton);
  const std::string firstTitle =
      app.context().resolve(app.context().catalog().level("first_tarnel").title);
  OverlayHost* overlays = OverlayHost::of(locked);
  ASSERT_NE(overlays, nullptr);
  EXPECT_EQ(overlays->message(), qs(app.context().texts().levelLocked(firstTitle)));
  EXPECT_EQ(app.context().router().location(), QStringLiteral("/campaign"));

  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(app.context().router().location(), QStringLiteral("/level/first_tarnel"));
}

TEST(CampaignScreen, NodesSitOnTheirRoadPointsAndFlippedChaptersTurnTheOtherWay) {
  TestApp app;
  ShownMap map(app, QSize(800, 700));
  // campaignNodeAt works in unscaled units. The road's width is divided by the scale before the
  // call and the point multiplied by it afterwards; mixing the two would pass at scale 1 only.
  const double scale = app.context().theme().get()->scale;
  // The anchor is the point inside the node that lies on the road. mapTo gives the node's top left
  // corner, so the anchor is added to compare like with like.
  const QPointF anchor = LevelNode::anchor(*app.context().theme().get());
  const CampaignModel view = campaignModelOf(app.context().catalog(), Progress());
  // The first two chapters cover both directions, since the second is flipped.
  for (std::size_t c = 0; c < 2; ++c) {
    const CampaignChapter& chapter = view.chapters[c];
    QWidget* region = map.find(("chapter:" + chapter.chapter->id).c_str());
    ASSERT_NE(region, nullptr);
    QWidget* road = region->findChild<QWidget*>(QStringLiteral("road"));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->height(), qRound(campaignRoadHeight(int(chapter.levels.size())) * scale));
    for (std::size_t i = 0; i < chapter.levels.size(); ++i) {
      const std::string id = chapter.levels[i].level->id;
      SCOPED_TRACE(id);
      LevelNode* node = map.node(id.c_str());
      ASSERT_NE(node, nullptr);
      const QPointF at = QPointF(node->mapTo(road, QPoint(0, 0))) + anchor;
      const QPointF want = campaignNodeAt(int(i), chapter.flipped, road->width() / scale) * scale;
      // Widgets sit on whole pixels while the geometry is fractional, hence the tolerance of one
      // pixel.
      EXPECT_NEAR(at.x(), want.x(), 1);
      EXPECT_NEAR(at.y(), want.y(), 1);
    }
    // The second node: right of the centre, left of it in the flipped chapter.
    LevelNode* second = map.node(chapter.levels[1].level->id.c_str());
    const double x = second->mapTo(road, QPoint(0, 0)).x() + anchor.x();
    if (chapter.flipped) {
      EXPECT_LT(x, road->width() / 2.0);
    } else {
      EXPECT_GT(x, road->width() / 2.0);
    }
  }
}

TEST(CampaignScreen, StarsAndRingsFollowTheProgressAndItsChanges) {
  TestApp app;
  ShownMap map(app, QSize(800, 700), withStars({{"first_tarnel", 3}, {"rainy_day", 1}}));
  const CampaignModel view =
      campaignModelOf(app.context().catalog(), app.context().progress().value());
  // 3 + 1 stars are shown against the model's maximum, so the expected text follows the catalog
  // when levels are added.
  EXPECT_EQ(map.root.findChild<QLabel*>(QStringLiteral("campaign.stars.text"))->text(),
            QStringLiteral("4/%1").arg(view.maxStars));
  // The ring depends on the state: a won level has this colour, while the current one, tested
  // above without progress, has 0xFFE76F51.
  EXPECT_EQ(map.node("first_tarnel")->ringColour(), QColor::fromRgba(0xFFE9C46A));
  EXPECT_EQ(map.node("first_tarnel")->stars(), 3);
  EXPECT_FALSE(map.node("first_tarnel")->isCurrent());
  EXPECT_TRUE(map.node("trim_the_budget")->isCurrent());
  EXPECT_TRUE(map.node("covered")->isLocked());

  // A level won while the map is alive opens the next one.
  app.context().progress().state().set(
      app.context().progress().value().withStars("trim_the_budget", 2));
  // The node is looked up again on each poll, so the wait works whether the screen updates its
  // nodes or builds new ones; a pointer kept from before the change could dangle.
  ASSERT_TRUE(waitUntil([&] { return map.node("covered") && !map.node("covered")->isLocked(); }));
  EXPECT_TRUE(map.node("covered")->isCurrent());
  EXPECT_EQ(map.node("trim_the_budget")->ringColour(), QColor::fromRgba(0xFFE9C46A));
}

TEST(CampaignScreen, TheCurrentLevelIsScrolledToFortyPercentOfTheView) {
  TestApp app;
  Progress progress;
  // These seven levels are won so that the current one, "plastic", lies far enough down the map to
  // need scrolling in a window 600 high.
  for (const char* id : {"first_tarnel", "rainy_day", "trim_the_budget", "covered",
                         "fixed_and_steady", "first_loan", "debt_avalanche"})
    progress = progress.withStars(id, 1);
  ShownMap map(app, QSize(700, 600), progress);
  LevelNode* current = map.node("plastic");
  ASSERT_NE(current, nullptr);
  ASSERT_TRUE(current->isCurrent());
  QScrollArea* scroll = map.screen()->scrollArea();
  // Scrolling happens after the map is shown; reading the node's position before the bar has moved
  // would measure the unscrolled map.
  ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() > 0; }));
  const int y = current->mapTo(scroll->viewport(), QPoint(0, 0)).y();
  // The space left over around the node is split 40 to 60. With a viewport 500 high and a node 100
  // high, its top would be at 0.4 * 400 = 160.
  EXPECT_NEAR(y, 0.4 * (scroll->viewport()->height() - current->height()), 2);
  EXPECT_TRUE(current->hasFocus());
}

TEST(CampaignScreen, WithEveryOpenLevelWonNothingIsCurrentFocusedOrScrolled) {
  TestApp app;
  Progress all;
  // Stars go to every level in the catalog, including those that are not on the map.
  for (const LevelDef& level : app.context().catalog().levels)
    all = all.withStars(level.id, 1);
  ShownMap map(app, QSize(700, 600), all);
  // Checking that something does not happen needs the queue drained first, or a late focus or
  // scroll request would go unnoticed.
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(map.screen()->currentNode(), nullptr);
  // With no current node there is no scroll target, so the map stays at its top.
  EXPECT_EQ(map.screen()->scrollArea()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(qobject_cast<LevelNode*>(QApplication::focusWidget()), nullptr);
}

TEST(CampaignScreen, RegionsStandSideBySideInWideWindows) {
  TestApp app;
  // The window starts at the size of the first case, so that case also shows that resizing to the
  // same size leaves one column.
  ShownMap map(app, QSize(900, 700));
  struct Case {
    QSize size;
    int columns;
  };
  for (const Case& c :
       {Case{QSize(900, 700), 1}, Case{QSize(1280, 800), 2}, Case{QSize(1800, 900), 3}}) {
    SCOPED_TRACE(c.columns);
    map.root.resize(c.size);
    // The regions move to their columns after the count changes.
    waitUntil([&] {
      QWidget* first = map.find("chapter:first_steps");
      QWidget* second = map.find("chapter:borrowing");
      // Both the count and the positions have to settle, and the regions may be missing in
      // between. The wait's result is not tested; after a timeout the expectations below report
      // which part is off.
      if (map.screen()->columns() != c.columns || !first || !second) return false;
      const int firstY = first->mapTo(&map.root, QPoint(0, 0)).y();
      const int secondY = second->mapTo(&map.root, QPoint(0, 0)).y();
      return c.columns == 1 ? secondY > firstY : secondY == firstY;
    });
    EXPECT_EQ(map.screen()->columns(), c.columns);
    QWidget* first = map.find("chapter:first_steps");
    QWidget* second = map.find("chapter:borrowing");
    ASSERT_TRUE(first && second);
    const QPoint a = first->mapTo(&map.root, QPoint(0, 0));
    const QPoint b = second->mapTo(&map.root, QPoint(0, 0));
    if (c.columns == 1) {
      EXPECT_GT(b.y(), a.y());
      EXPECT_EQ(b.x(), a.x());
    } else {
      EXPECT_EQ(b.y(), a.y());
      // Columns share the width evenly up to a rounded pixel, and a region does not grow beyond
      // 560.
      EXPECT_NEAR(first->width(), second->width(), 1);
      EXPECT_LE(first->width(), 560);
    }
  }
}

// The pixels of an image, laid on an opaque background, that stand out from it, cropped to
// their bounding box.
QImage inkOf(const QImage& image, QRect area, QColor background) {
  // RGB32 has no alpha: drawing over the filled background blends transparent and half-transparent
  // pixels into plain colours that can be compared.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(background);
  // The painter is a temporary and ends with this statement, so the image is finished before its
  // pixels are read.
  QPainter(&flat).drawImage(0, 0, image);
  // The mask has the size of the area, so its coordinates count from the area's corner and not
  // from the image's.
  QImage mask(area.size(), QImage::Format_Grayscale8);
  mask.fill(0);
  QRect box;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const QColor c = flat.pixelColor(area.x() + x, area.y() + y);
      const int apart =
          std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                    std::abs(c.blue() - background.blue())});
      // The largest difference in one channel decides. Up to 60 counts as background, which drops
      // the faintest edges of smoothed glyphs; a pixel 61 away in red alone is ink.
      if (apart > 60) {
        mask.setPixel(x, y, 255);
        // Uniting with the initial null rectangle yields the new pixel's, so the box needs no
        // special first step.
        box |= QRect(x, y, 1, 1);
      }
    }
  return mask.copy(box);
}

// The rows of a mask that hold ink, split where a row holds none, each cropped to its ink.
std::vector<QImage> inkLines(const QImage& mask) {
  std::vector<QImage> lines;
  // A start of -1 means that no line is open.
  int start = -1;
  // The loop runs one row past the mask. That row counts as blank and closes a line that reaches
  // the bottom edge.
  for (int y = 0; y <= mask.height(); ++y) {
    bool inked = false;
    for (int x = 0; y < mask.height() && x < mask.width() && !inked; ++x)
      inked = mask.pixelColor(x, y).value() > 0;
    if (inked && start < 0) start = y;
    if (!inked && start >= 0) {
      const QImage band = mask.copy(0, start, mask.width(), y - start);
      // Lines are centred, so each has its own left edge; cropping them one by one removes that
      // offset from the comparison.
      QRect box;
      for (int by = 0; by < band.height(); ++by)
        for (int bx = 0; bx < band.width(); ++bx)
          if (band.pixelColor(bx, by).value() > 0) box |= QRect(bx, by, 1, 1);
      lines.push_back(band.copy(box));
      start = -1;
    }
  }
  return lines;
}

// `text` as the toolkit lays it out, broken into lines at `width` as a node breaks its name and
// each line centred, on a clear image.
QImage laidOutByTheToolkit(const QString& text, const QFont& font, QColor ink,
                           Qt::LayoutDirection direction, int width) {
  QStringList lines;
  // The first layout only finds the line breaks. Each line is then laid out again by itself, so
  // that it can be placed on whole pixels.
  QTextLayout breaker(text, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  breaker.setTextOption(wrap);
  breaker.beginLayout();
  // createLine returns an invalid line once the text is used up, which ends the loop; an empty
  // text gives no lines.
  for (QTextLine line = breaker.createLine(); line.isValid(); line = breaker.createLine()) {
    line.setLineWidth(width);
    // A line broken at a space keeps that space, and it would shift the centred text if it were
    // not trimmed.
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  breaker.endLayout();
  const double height = QFontMetricsF(font).height();
  // One spare line height above and one below keep marks that rise or drop far from being cut off.
  QImage image(width, static_cast<int>((lines.size() + 2) * height),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(ink);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QTextLayout layout(lines[i], font, &image);
    // In right-to-left text AlignLeft alone would mean the right side. AlignAbsolute keeps it
    // left, so the offset computed below holds for both directions.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line was already broken to fit, so a huge width stops it from wrapping a second time.
    line.setLineWidth(1e6);
    layout.endLayout();
    // Rounding puts each line on a whole pixel: at width 120 a text 75.4 wide starts at 22.3,
    // drawn at 22. A fractional start could smooth the glyphs differently from the node's.
    layout.draw(&p, QPointF(std::round((width - line.naturalTextWidth()) / 2),
                            std::round((static_cast<double>(i) + 1) * height)));
  }
  p.end();
  return image;
}

TEST(CampaignScreen, LevelNamesAndTheTitleAreShapedAsTheToolkitShapesThem) {
  for (const char* language : {"ar", "ur", "hi"}) {
    SCOPED_TRACE(language);
    TestApp app;
    // The language is set before the map is shown, so its widgets are built with it.
    app.context().settings().setLanguage(language);
    ShownMap map(app, QSize(1280, 800));
    const Theme& theme = *app.context().theme().get();
    const Qt::LayoutDirection direction =
        std::string_view(language) == "hi" ? Qt::LeftToRight : Qt::RightToLeft;
    for (const char* id : {"first_tarnel", "rainy_day"}) {
      SCOPED_TRACE(id);
      LevelNode* node = map.node(id);
      ASSERT_NE(node, nullptr);
      const QString title = qs(app.context().resolve(app.context().catalog().level(id).title));
      const QImage shot = node->grab().toImage();
      // The name lies below the circle and the stars.
      const int top = theme.px(14 + 76 + 4 + 18 + 4);
      const QImage painted =
          inkOf(shot, QRect(0, top, shot.width(), shot.height() - top), theme.background);
      QColor ink = theme.onSurface;
      // A locked node's name is painted at 38 percent opacity. The reference needs the same, or
      // the ink threshold would cut the two at different edges.
      if (node->isLocked()) ink.setAlphaF(0.38f);
      const QImage reference = laidOutByTheToolkit(title, theme.font(TextStyle::titleSmall, 800),
                                                   ink, direction, shot.width());
      const QImage expected = inkOf(reference, reference.rect(), theme.background);
      ASSERT_FALSE(expected.isNull());
      // Line by line: the lines' places may differ by a rounded pixel, their glyphs not.
      const std::vector<QImage> paintedLines = inkLines(painted);
      const std::vector<QImage> expectedLines = inkLines(expected);
      ASSERT_EQ(paintedLines.size(), expectedLines.size()) << title.toStdString();
      for (std::size_t n = 0; n < expectedLines.size(); ++n) {
        const QImage& want = expectedLines[n];
        const QImage& got = paintedLines[n];
        // The pixel loop reads both images at the same coordinates, so a difference in size has to
        // stop the test here.
        ASSERT_EQ(got.size(), want.size()) << title.toStdString() << " line " << n;
        int differ = 0, inked = 0;
        for (int y = 0; y < want.height(); ++y)
          for (int x = 0; x < want.width(); ++x) {
            inked += want.pixelColor(x, y).value() > 0;
            differ += got.pixelColor(x, y) != want.pixelColor(x, y);
          }
        // Two percent of the inked pixels may differ. The division is whole: 420 inked pixels
        // allow 8, and fewer than 50 allow none.
        EXPECT_LE(differ, inked / 50) << title.toStdString() << ": " << differ << " of " << inked;
      }
    }
    // The title bar's display face hands the script to the families that hold it.
    auto* heading = map.find("page.title");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->font().families().contains(direction == Qt::RightToLeft
                                                        ? QStringLiteral("Noto Sans Arabic")
                                                        : QStringLiteral("Noto Sans Devanagari")))
        << heading->font().families().join(u", ").toStdString();
  }
}

// A script drawn from a fallback face keeps the title on the line of the title's own face: the
// Devanagari title, whose face has a deeper line, used to sit a few pixels above the Latin one.
TEST(CampaignScreen, TheTitleStandsOnTheSameLineInEveryScript) {
  // The lowest inked row of the title's first glyph, which has no descender in these titles,
  // counted from the bar's top.
  const auto baselineOf = [](const char* language, double scale) {
    // Each measurement builds its own application, so language and scale are in place before any
    // widget exists and nothing carries over.
    TestApp app;
    app.context().settings().setLanguage(language);
    app.context().settings().setUiScale(scale);
    ShownMap map(app, QSize(1280, 800));
    QWidget* bar = map.find("page.topBar");
    QWidget* title = map.find("page.title");
    // The result is -1 when a widget is missing or no ink is found. It fails the check for the
    // Latin title and is far from any real row for the other.
    if (!bar || !title) return -1;
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The title's top right corner is taken as the bar's plain colour. geometry() counts from the
    // parent, so the title has to be a direct child of the bar for these coordinates to match the
    // picture.
    const QColor paper = shot.pixelColor(title->geometry().topRight());
    const auto inked = [&](int x, int y) {
      const QColor c = shot.pixelColor(x, y);
      return std::max({std::abs(c.red() - paper.red()), std::abs(c.green() - paper.green()),
                       std::abs(c.blue() - paper.blue())}) > 60;
    };
    const QRect area = title->geometry();
    int x = area.left();
    const auto columnInked = [&](int column) {
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (inked(column, y)) return true;
      return false;
    };
    // The scan skips blank columns and then follows the inked ones until the next blank, so only
    // the first connected shape is measured.
    while (x <= area.right() && !columnInked(x))
      ++x;
    int lowest = -1;
    for (; x <= area.right() && columnInked(x); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (inked(x, y)) lowest = std::max(lowest, y);
    return lowest;
  };
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const int latin = baselineOf("en", scale);
    ASSERT_GT(latin, 0);
    // The tolerance grows with the scale: one pixel at 1.0, two at 2.0.
    EXPECT_NEAR(baselineOf("hi", scale), latin, scale);
  }
}

TEST(CampaignScreen, BackAndEscapeAlwaysGoToTheTitle) {
  TestApp app;
  ShownMap map(app, QSize(800, 600));
  for (const bool escape : {false, true}) {
    // The map is pushed on top of another page, so simply going back one page would land on
    // "/free". The checks below require the title as the only page left.
    app.context().router().go(QStringLiteral("/free"));
    app.context().router().push(QStringLiteral("/campaign"));
    waitUntil([&] { return map.screen() && map.screen()->isVisible(); });
    if (escape) {
      // The key goes to a focused button inside the page, so Escape has to work from there and not
      // only from the page itself.
      map.screen()->findChild<QToolButton*>(QStringLiteral("campaignBack"))->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(map.screen()->findChild<QToolButton*>(QStringLiteral("campaignBack")),
                        Qt::LeftButton);
    }
    EXPECT_EQ(app.context().router().location(), QStringLiteral("/")) << escape;
    EXPECT_EQ(app.context().router().depth(), 1) << escape;
  }
}

}  // namespace
}  // namespace morvane
