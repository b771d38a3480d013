/*
 * Checks the shared display and layout widgets by building them directly and comparing their
 * sizes, positions, colours and pixels with worked figures or with a freshly built twin. Many
 * tests walk a table of cases, with a scoped trace that describes the case in hand. Layout tests
 * mostly call setGeometry themselves, so positions are settled at once and nothing need be on
 * screen. Tests that depend on showing, focus or later relayout show a widget and, where needed,
 * poll until it settles. FlowHolder, Window and drawn() are the fixtures and helper that the tests
 * share.
 */
#include "widgets/cards.h"
#include "widgets/info_button.h"
#include "widgets/layouts.h"
#include "widgets/sparkline.h"
#include "widgets/star_count.h"
#include "widgets/step_slider.h"
#include "widgets/tag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>

#include "content/catalog.h"
#include "context/app_context.h"
#include "support/fake_clock.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::waitUntil;

// Stands for a missing reading in a series. Any ordered comparison with it is false, which decides
// the expected colour when it is the first or last value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The colour compares the last value with the first and ignores what lies between: {10, 12, 9}
// ends below 10 and is red, while {9, 1, 9} ends level and is green. Fewer than two values count
// as not falling. With a NaN at either end "last >= first" cannot hold, so red is expected. A
// given colour overrides all of this.
TEST(Sparkline, ColourFollowsTheSeriesUnlessOneIsGiven) {
  const QColor green = QColor::fromRgba(0xFF2E9E5B);
  const QColor red = QColor::fromRgba(0xFFD64545);
  const QColor blue = Qt::blue;
  struct Case {
    std::vector<double> values;
    std::optional<QColor> given;
    QColor expected;
  };
  const Case cases[] = {
      {{}, {}, green},
      {{7}, {}, green},
      {{5, 5, 5}, {}, green},
      {{10, 12, 9}, {}, red},
      {{9, 1, 9}, {}, green},  // back where it began
      {{kNaN, 3}, {}, red},
      {{3, kNaN}, {}, red},
      {{10, 12, 9}, blue, blue},
      {{1, 2}, QColor::fromRgba(0xFFB7791F), QColor::fromRgba(0xFFB7791F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.values.size() << " values");
    EXPECT_EQ(sparklineColour(c.values, c.given), c.expected);
  }
}

// Points are spread evenly across the width, and y grows downward, so the highest value sits at 0
// and the lowest at the box's height. For {10, 12, 9} in 90 by 30, the 10 lies 2 of 3 units below
// the top, giving y = 30 * 2 / 3 = 20, and x steps by 90 / 2 = 45. One value makes no line and
// yields no points, and a flat series has no range to divide by.
TEST(Sparkline, FillsItsBoxFromFirstToLastAndLowestToHighest) {
  const QSizeF box(90, 30);
  struct Case {
    std::vector<double> values;
    std::vector<QPointF> points;
  };
  const Case cases[] = {
      {{}, {}},
      {{4}, {}},
      {{5, 5, 5}, {{0, 30}, {45, 30}, {90, 30}}},   // flat: along the bottom
      {{10, 12, 9}, {{0, 20}, {45, 0}, {90, 30}}},  // starts a third of the way up
      {{1, 2, 3, 4}, {{0, 30}, {30, 20}, {60, 10}, {90, 0}}},
      {{1, kNaN, 3}, {{0, 30}, {90, 0}}},  // a gap is left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.values.size() << " values");
    const std::vector<QPointF> points = sparklinePoints(c.values, box);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9) << i;
      EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9) << i;
    }
  }
}

// A sparkline keeps its picture between paints: a new size, or a series too short to draw,
// must not show the picture kept.
TEST(Sparkline, APictureKeptGivesWayToANewSizeAndToNothingToDraw) {
  const Theme theme = buildTheme(Brightness::light, false, false, 1.0);
  const auto drawnAt = [](Sparkline& line, QSize size) {
    line.resize(size);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill two equal drawings could still
    // compare unequal.
    canvas.fill(Qt::white);
    line.render(&canvas);
    return canvas;
  };
  // The reference picture comes from a sparkline that has never painted before, so nothing kept
  // from an earlier paint can be in it.
  const auto fresh = [&](std::vector<double> values, QSize size) {
    Sparkline line(theme, std::move(values), 120, 44);
    return drawnAt(line, size);
  };
  // The same object is painted three times on purpose. The first paint gives it a picture to keep,
  // the second changes only the size, and the third keeps the size at 80 by 44 and changes only
  // the values, so each reason to drop the picture is tried on its own.
  Sparkline line(theme, {3, 1, 2}, 120, 44);
  EXPECT_EQ(drawnAt(line, QSize(120, 44)), fresh({3, 1, 2}, QSize(120, 44)));
  EXPECT_EQ(drawnAt(line, QSize(80, 44)), fresh({3, 1, 2}, QSize(80, 44)));
  // A single value cannot make a line, so the result must match an empty series.
  line.setValues({5});
  EXPECT_EQ(drawnAt(line, QSize(80, 44)), fresh({}, QSize(80, 44)));
}

TEST(Sparkline, TakesItsSizeWhereThereIsRoomAndGivesWayFirstInANarrowRow) {
  for (const double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    const Theme theme = buildTheme(Brightness::light, false, false, scale);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* text = new QWidget;
    // The text has a firm minimum, wants all spare width and carries the stretch, so the sparkline
    // is the item expected to shrink when the row is short of room.
    text->setMinimumWidth(100);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(text, 1);
    auto* line = new Sparkline(theme, {1, 2, 3}, 120, 44);
    layout->addWidget(line);
    EXPECT_EQ(line->sizeHint(), QSize(theme.px(120), theme.px(44)));
    EXPECT_EQ(line->minimumHeight(), line->maximumHeight()) << "its height never changes";

    const auto widthIn = [&](int width) {
      layout->setGeometry(QRect(0, 0, width, theme.px(44)));
      return line->width();
    };
    EXPECT_EQ(widthIn(100 + theme.px(120) + 200), theme.px(120)) << "never wider";
    EXPECT_EQ(widthIn(100 + theme.px(80)), theme.px(80)) << "the text keeps its minimum";
    // Here the row is too narrow for both minimums together, and the sparkline must still stop at
    // its own.
    EXPECT_EQ(widthIn(100), line->minimumWidth());
    EXPECT_GT(line->minimumWidth(), theme.px(120) / 2) << "still reads as a line";
  }
}

// What a widget shows, drawn on a transparent image of its own size.
QImage drawn(QWidget& widget) {
  // Resizes the widget it is given, so the caller's widget keeps the new size afterwards. A widget
  // without a valid size hint is drawn at the size it already has.
  widget.resize(widget.sizeHint().isValid() ? widget.sizeHint() : widget.size());
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Passing DrawChildren alone leaves out the window background that render() would otherwise
  // paint, so pixels the widget doesn't touch stay transparent.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(Sparkline, NewValuesAreDrawnAsIfItWereBuiltWithThem) {
  const Theme theme = buildTheme(Brightness::light, false);
  const std::vector<double> rising{1, 4, 2, 6}, falling{6, 3, 5, 1};
  Sparkline built(theme, falling, 90, 30);
  Sparkline line(theme, rising, 90, 30);
  // Painted before the values change, so that the sparkline already holds a drawing of the rising
  // series when setValues() is called.
  const QImage before = drawn(line);
  line.setValues(falling);
  EXPECT_EQ(line.values(), falling);
  EXPECT_EQ(line.colour(), sparklineColour(falling, std::nullopt)) << "red once it falls";
  EXPECT_NE(drawn(line), before);
  EXPECT_EQ(drawn(line), drawn(built));

  // A colour given at first stays whatever the values do.
  Sparkline fixed(theme, rising, 90, 30, QColor(Qt::blue));
  fixed.setValues(falling);
  EXPECT_EQ(fixed.colour(), QColor(Qt::blue));
}

// A tag that is rewritten must match one built with the final text. Both use the same colour, and
// drawn() sizes each to its own hint, so a stale hint would show up as images of different size.
TEST(Tag, NewTextIsShownAndSizedAsIfItWereBuiltWithIt) {
  const Theme theme = buildTheme(Brightness::light, false);
  const QString later = QStringLiteral("Default risk 2.5%");
  Tag built(theme, later, theme.status.negative);
  Tag tag(theme, QStringLiteral("Safe"), theme.status.negative);
  const QSize before = tag.sizeHint();
  tag.setText(later);
  EXPECT_EQ(tag.text(), later);
  EXPECT_EQ(tag.accessibleName(), later) << "read aloud as shown";
  EXPECT_GT(tag.sizeHint().width(), before.width());
  EXPECT_EQ(drawn(tag), drawn(built));
}

// The width is count * size * scale and the height is one star: 3 stars of 18 at scale 1.5 give 81
// by 27. Zero and negative counts both collapse to an empty size. The widget's actual size is read
// with no layout or show beforehand, so the constructor has to set it.
TEST(StarCount, IsExactlyAsWideAsItsStars) {
  struct Case {
    int count;
    double size;
    double scale;
    QSize expected;
  };
  const Case cases[] = {
      {3, 18, 1.0, {54, 18}}, {2, 14, 1.0, {28, 14}}, {0, 18, 1.0, {0, 0}},
      {3, 18, 1.5, {81, 27}}, {-1, 18, 1.0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " of " << c.size << " at " << c.scale);
    const Theme theme = buildTheme(Brightness::light, false, false, c.scale);
    StarCount stars(theme, c.count, c.size, QStringLiteral("Bonus stars"));
    EXPECT_EQ(stars.size(), c.expected);
    EXPECT_EQ(stars.accessibleName(), QStringLiteral("Bonus stars"));
  }
}

// Three 40x20 boxes with a gap of 10 in a holder 100 wide: two fit on the first row.
struct FlowHolder {
  // The holder must be declared before the layout, whose initialiser takes its address. The layout
  // belongs to the holder and addWidget() makes the boxes the holder's children, so the raw
  // pointers here own nothing.
  QWidget holder;
  FlowLayout* layout = new FlowLayout(&holder, 10);
  std::vector<QWidget*> boxes;

  FlowHolder() {
    for (int i = 0; i < 3; ++i) {
      auto* box = new QWidget;
      box->setFixedSize(40, 20);
      layout->addWidget(box);
      boxes.push_back(box);
    }
  }
  // Lays out at once, without showing the holder. The height passed is just generous room; the
  // rows depend on the width.
  void place(int width = 100) { layout->setGeometry(QRect(0, 0, width, 100)); }
};

TEST(FlowLayout, StartsANewRowWhenTheNextItemDoesNotFit) {
  struct Case {
    const char* name;
    Qt::LayoutDirection direction;
    bool centred;
    std::vector<QPoint> corners;
  };
  // The second box starts at 40 + 10 = 50. The third would end at 140, past 100, so it opens a row
  // at y = 20 + 10 = 30. Mirroring turns x into 100 - 40 - x, so 0 becomes 60 and 50 becomes 10.
  // Centring shifts the first row, 90 wide, by 5, and the lone third box by (100 - 40) / 2 = 30.
  const Case cases[] = {
      {"leading", Qt::LeftToRight, false, {{0, 0}, {50, 0}, {0, 30}}},
      {"mirrored", Qt::RightToLeft, false, {{60, 0}, {10, 0}, {60, 30}}},
      {"centred", Qt::LeftToRight, true, {{5, 0}, {55, 0}, {30, 30}}},
      {"centred and mirrored", Qt::RightToLeft, true, {{55, 0}, {5, 0}, {30, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowHolder flow;
    flow.holder.setLayoutDirection(c.direction);
    flow.layout->setCentred(c.centred);
    flow.place();
    for (std::size_t i = 0; i < flow.boxes.size(); ++i)
      EXPECT_EQ(flow.boxes[i]->geometry().topLeft(), c.corners[i]) << "box " << i;
    // Two rows need 20 + 10 + 20 = 50. At 140 the three boxes and two gaps fit exactly, so an
    // exact fit must not wrap.
    EXPECT_EQ(flow.layout->heightForWidth(100), 50);
    EXPECT_EQ(flow.layout->heightForWidth(140), 20) << "all three fit on one row";
  }
}

TEST(FlowLayout, HiddenItemsTakeNoRoomAndSpacingsMayDiffer) {
  FlowHolder flow;
  // Only an explicit hide() frees the room. The holder is never shown, so the other boxes aren't
  // on screen either, yet they must still be placed.
  flow.boxes[0]->hide();
  // The first spacing is between items in a row and the second between rows. With margins of 3 the
  // row has 80 - 6 = 74 to use, less than the 84 that two boxes and their gap of 4 need, so the
  // last box drops to y = 2 + 20 + 8 = 30.
  flow.layout->setSpacings(4, 8);
  flow.layout->setContentsMargins(3, 2, 3, 2);
  flow.place(80);
  EXPECT_EQ(flow.boxes[1]->geometry().topLeft(), QPoint(3, 2));
  EXPECT_EQ(flow.boxes[2]->geometry().topLeft(), QPoint(3, 30)) << "44 + 40 leaves no room";
  EXPECT_EQ(flow.layout->heightForWidth(80), 2 + 20 + 8 + 20 + 2);
  // The hint describes every visible item on a single row, whatever width was last laid out.
  EXPECT_EQ(flow.layout->sizeHint(), QSize(3 + 40 + 4 + 40 + 3, 24));
}

// A title and its tag: side by side with the tag at the end where they fit, else the tag
// starts the next row; a last item that fills reaches the end of its row either way.
TEST(FlowLayout, TheLastItemKeepsToTheEndOrFillsItsRow) {
  struct Case {
    const char* name;
    bool atEnd;
    bool fills;
    int width;
    QRect last;
  };
  // Together the items need 40 + 10 + 40 = 90, so they share a row at 120 and split at 70. On a
  // shared row, keeping to the end puts the last item at x = 120 - 40 = 80, while filling starts
  // it at 50 and makes it 70 wide.
  const Case cases[] = {
      {"at the end of a shared row", true, false, 120, {80, 0, 40, 20}},
      {"alone on its row, at the start", true, false, 70, {0, 30, 40, 20}},
      {"filling a shared row", false, true, 120, {50, 0, 70, 20}},
      {"filling a row of its own", false, true, 70, {0, 30, 70, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget holder;
    auto* layout = new FlowLayout(&holder, 10);
    auto* first = new QWidget;
    first->setFixedSize(40, 20);
    layout->addWidget(first);
    auto* last = new QWidget;
    // A minimum instead of a fixed width lets this item grow when it is told to fill. A plain
    // QWidget has no size hint, so the minimum also serves as its natural width in the other
    // cases.
    last->setMinimumSize(40, 20);
    last->setMaximumHeight(20);
    last->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(last);
    layout->setLastAtEnd(c.atEnd);
    layout->setLastFills(c.fills);
    layout->setGeometry(QRect(0, 0, c.width, 100));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(last->geometry(), c.last);
  }
}

// An item wider than the row gets the row to itself at the row's width, as tall as its text
// then needs, instead of running past the edge.
TEST(FlowLayout, AnItemWiderThanTheRowWrapsWithinIt) {
  const Theme theme = buildTheme(Brightness::light, false, false, 1.0);
  QWidget holder;
  auto* layout = new FlowLayout(&holder, 8);
  auto* tag = new Tag(theme, QStringLiteral("Default risk about 2.5% a year"));
  layout->addWidget(tag);
  const int narrow = tag->sizeHint().width() * 2 / 3;
  // A precondition for the rest: below the tag's own minimum width Qt would hold the widget wider
  // than the row, and the width check would no longer be about the layout.
  ASSERT_GE(narrow, tag->minimumSizeHint().width());
  // The height is asked for first and then handed back in the rectangle, as a parent that honours
  // height for width would do.
  layout->setGeometry(QRect(0, 0, narrow, layout->heightForWidth(narrow)));
  EXPECT_EQ(tag->width(), narrow);
  EXPECT_GT(tag->height(), tag->sizeHint().height()) << "a second line";
  EXPECT_EQ(tag->height(), tag->heightForWidth(narrow));
  EXPECT_EQ(layout->heightForWidth(narrow), tag->height());
}

// The minimum width is set by the longest piece that cannot be broken. A phrase with spaces can
// shrink below half its one-line width, a single word cannot shrink at all, and the Chinese text
// shrinks furthest.
TEST(Tag, ShrinksToItsLongestUnbrokenPieceAndNoFurther) {
  const Theme theme = buildTheme(Brightness::light, false, false, 1.0);
  const Tag latin(theme, QStringLiteral("Default risk about 2.5% a year"));
  const Tag word(theme, QStringLiteral("Anleihenfonds"));
  const Tag chinese(theme, QStringLiteral("违约风险约为每年"));
  EXPECT_LT(latin.minimumSizeHint().width(), latin.sizeHint().width() / 2);
  EXPECT_EQ(word.minimumSizeHint(), word.sizeHint()) << "one word does not break";
  EXPECT_LT(chinese.minimumSizeHint().width(), chinese.sizeHint().width() / 3)
      << "Chinese breaks between characters";
  // At exactly its hinted width the text must still count as one line; a rounding error here would
  // report the height of two.
  EXPECT_EQ(latin.heightForWidth(latin.sizeHint().width()), latin.sizeHint().height());
}

// At its own size a tag draws its text on one line, however its advance rounds; narrower, on
// two. The ink is the text's: the pill is a pale wash.
TEST(Tag, DrawsOneLineAtItsOwnSizeAndTwoWhenNarrower) {
  TestApp app;  // the game's own fonts
  const Theme& theme = *app.context().theme().get();
  // Counts the pixel rows that hold at least one strongly opaque pixel. The inner loop stops at
  // the first such pixel, so each row counts once, and the alpha threshold leaves out the faint
  // pill.
  const auto inkRows = [](const QImage& image) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 160) {
          ++rows;
          break;
        }
    return rows;
  };
  // As a screen shows them: in a row of chips, in a window.
  QWidget chips;
  auto* flow = new FlowLayout(&chips, 8);
  std::vector<Tag*> tags;
  for (const char* text : {"Recurring Deposit", "Mutual funds", "Fixed Deposit", "Anleihen"}) {
    tags.push_back(new Tag(theme, QString::fromUtf8(text)));
    flow->addWidget(tags.back());
  }
  chips.resize(600, 100);
  chips.show();
  // The sizes and pictures read below depend on the window having been laid out and exposed, so
  // this has to succeed first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chips));
  for (Tag* tag : tags) {
    SCOPED_TRACE(tag->text().toStdString());
    EXPECT_EQ(tag->size(), tag->sizeHint());
    const QImage shown = tag->grab().toImage();
    // Counts by darkness, where inkRows counts by alpha, since these chips are pictured as shown
    // in their window.
    int dark = 0;  // rows of text: the pill and the page behind it are pale
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (qGray(shown.pixel(x, y)) < 120) {
          ++dark;
          break;
        }
    // Guards the upper bound that follows, which a tag with no text drawn would also satisfy.
    EXPECT_GT(dark, 0);
    EXPECT_LE(dark, tag->sizeHint().height() * 2 / 3) << "one line";
  }
  Tag tag(theme, QStringLiteral("Recurring Deposit"));
  const int narrow = tag.minimumSizeHint().width();
  tag.resize(narrow, tag.heightForWidth(narrow));
  QImage image(tag.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  tag.render(&image);
  // The ink alone covers more rows than the whole height of a one-line tag, which a single line of
  // text could not do.
  EXPECT_GT(inkRows(image), tag.sizeHint().height()) << "two lines";
}

// A text and its controls: beside where the text keeps its minimum, else the controls go below
// at the end; rows joined in a group all go below as soon as one must.
TEST(BesideLayout, PutsTheSideItemBelowWhereItNoLongerFitsAndKeepsAGroupAlike) {
  struct Row {
    QWidget holder;
    BesideLayout* layout = new BesideLayout(&holder, 10);
    QWidget* main = new QWidget;
    QWidget* side = new QWidget;
    // The argument is the least width of the text. Heights are pinned, 20 for the text and 30 for
    // the side item, so a result of 30 means side by side and 20 + 10 + 30 = 60 means stacked.
    explicit Row(int mainLeast) {
      main->setMinimumSize(mainLeast, 20);
      main->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      main->setMaximumHeight(20);
      side->setFixedSize(50, 30);
      layout->addWidget(main);
      layout->addWidget(side);
    }
    // Asks for the height at this width, lays the row out in exactly that much and returns it, so
    // one call tests both the measuring and the placing.
    int place(int width) {
      const int high = layout->heightForWidth(width);
      layout->setGeometry(QRect(0, 0, width, high));
      return high;
    }
  };
  Row shortText(40);
  // The row needs 40 + 10 + 50 = 100 and has 200, so the side item takes its 50 at the end and the
  // text stretches over the remaining 140.
  EXPECT_EQ(shortText.place(200), 30);
  EXPECT_EQ(shortText.main->geometry(), QRect(0, 0, 140, 20));
  EXPECT_EQ(shortText.side->geometry(), QRect(150, 0, 50, 30));
  EXPECT_EQ(shortText.place(90), 20 + 10 + 30) << "40 + 10 + 50 > 90";
  EXPECT_EQ(shortText.main->geometry(), QRect(0, 0, 90, 20));
  EXPECT_EQ(shortText.side->geometry(), QRect(40, 30, 50, 30)) << "below, at the end";

  shortText.holder.setLayoutDirection(Qt::RightToLeft);
  shortText.place(200);
  EXPECT_EQ(shortText.side->geometry(), QRect(0, 0, 50, 30)) << "the end is on the left";
  // Restored because the group checks below expect left-to-right positions from this same row.
  shortText.holder.setLayoutDirection(Qt::LeftToRight);

  Row longText(120);
  shortText.layout->setSideCentred(true);
  // Members find each other through this shared list. It holds plain pointers and owns no layout;
  // each layout belongs to its row's holder.
  const auto group = std::make_shared<std::vector<const BesideLayout*>>();
  shortText.layout->joinGroup(group);
  longText.layout->joinGroup(group);
  // longText has not been laid out at this point, so the group has to judge by what its members
  // need, not by where they were last put.
  EXPECT_EQ(shortText.place(200), 30) << "120 + 10 + 50 fits in 200";
  EXPECT_EQ(shortText.main->geometry(), QRect(0, 5, 140, 20)) << "centred against the side";
  // On its own this row needs only 100 of the 170. The other one needs 120 + 10 + 50 = 180, and
  // that alone sends both below.
  EXPECT_EQ(shortText.place(170), 60) << "the long row goes below, so this one does too";
  EXPECT_EQ(longText.place(170), 60);

  // Raises what the long row needs to 160 + 10 + 50 = 220, so the width of 200 that suited both
  // rows before now stacks them.
  longText.layout->setMainAtLeast(160);
  EXPECT_EQ(shortText.place(200), 60) << "the long row keeps 160 for its text";
}

// With no items there is no gap to count: taking n - 1 gaps of 8 for n = 0 would give -8. Once
// margins are set, they alone make up the size, 3 + 3 by 2 + 2.
TEST(FlowLayout, AnEmptyLayoutAsksForNoRoomRatherThanANegativeSize) {
  QWidget holder;
  auto* layout = new FlowLayout(&holder, 8);
  EXPECT_EQ(layout->minimumSize(), QSize(0, 0));
  EXPECT_EQ(layout->sizeHint(), QSize(0, 0));
  EXPECT_EQ(layout->heightForWidth(100), 0);
  layout->setContentsMargins(3, 2, 3, 2);
  EXPECT_EQ(layout->minimumSize(), QSize(6, 4));
}

TEST(SectionCard, HasAHeaderOnlyWithATitleOrATrailingControl) {
  const Theme theme = buildTheme(Brightness::light, false);
  struct Case {
    const char* title;
    bool trailing;
    bool header;
  };
  // Either part is enough for a header, but the title label exists only for a non-empty title, so
  // the third case has a header and no label.
  const Case cases[] = {
      {"", false, false}, {"Savings", false, true}, {"", true, true}, {"Loans", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "title \"" << c.title << "\" trailing " << c.trailing);
    auto* body = new QLabel(QStringLiteral("body"));
    auto* trailing = c.trailing ? new QPushButton(QStringLiteral("i")) : nullptr;
    SectionCard card(theme, QString::fromLatin1(c.title), trailing, body);
    // Given exactly the height it asks for, so the check of the bottom edge below can find
    // leftover room or a shortfall.
    card.resize(360, card.heightForWidth(360));
    card.show();
    ASSERT_TRUE(waitUntil([&] { return body->isVisible(); }, 500));
    EXPECT_EQ(card.header() != nullptr, c.header);
    EXPECT_EQ(card.titleLabel() != nullptr, *c.title != '\0');
    if (card.titleLabel()) {
      EXPECT_EQ(card.titleLabel()->text(), QString::fromLatin1(c.title));
    }
    // Measured inside the card's border, which the app's style sheet may draw.
    const QRect inside = card.contentsRect();
    const int pad = theme.px(16);
    // The body starts one padding below the card's inner top. A header adds its own height and a
    // gap of 10, both of which must vanish when there is none.
    const int expectedTop =
        inside.top() + pad + (c.header ? card.header()->height() + theme.px(10) : 0);
    EXPECT_EQ(body->y(), expectedTop);
    EXPECT_EQ(body->width(), inside.width() - 2 * pad) << "the body takes the card's width";
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. Both
    // sides use it, so the difference is still exactly the padding.
    EXPECT_EQ(inside.bottom(), body->geometry().bottom() + pad) << "no taller than its content";
  }
}

// At a large interface scale in a narrow pane one word of a title can be wider than the card:
// it goes on over the next line, letter by letter where it must, rather than being cut. A
// title written again later (a realty listing's) is fitted the same way.
TEST(SectionCard, ATitleWordWiderThanTheCardWrapsRatherThanBeingCut) {
  const Theme theme = buildTheme(Brightness::light, false, false, 2.0);
  struct Case {
    const char* first;
    const char* then;
  };
  const Case cases[] = {
      {"Сберегательный счёт", "Многоквартирный дом"},
      {"Savings account", "Unbreakablewordinatitle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // A pane of 200 that does not widen for its card, as a narrow side pane.
    QWidget pane;
    pane.resize(200, 600);
    // The card is placed by hand and not through a layout, whose minimum size could widen the pane
    // and hide the overflow being tested.
    auto* card = new SectionCard(theme, QString::fromUtf8(c.first), nullptr,
                                 new QLabel(QStringLiteral("b")), &pane);
    card->setGeometry(0, 0, 200, 600);
    pane.show();
    QLabel* title = card->titleLabel();
    ASSERT_TRUE(title);
    // Wraps the label's present text at its real width, with practically unlimited height, and
    // requires the result to fit both ways. A word that cannot break makes the needed width exceed
    // the room, so the width check catches it.
    const auto fitsWhole = [&](const char* expected) {
      const QRect room = title->contentsRect();
      const QRect need = title->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                           Qt::TextWordWrap, title->text());
      QString letters = title->text();
      // Zero-width spaces and line breaks may be put in to let a word wrap. They are taken out
      // before comparing, so the title passes only if its own letters are all still there.
      letters.remove(QChar(0x200B));
      letters.replace(u'\n', u' ');
      return need.width() <= room.width() && need.height() <= room.height() &&
             letters.simplified() == QString::fromUtf8(expected);
    };
    EXPECT_TRUE(waitUntil([&] { return fitsWhole(c.first); }, 1000))
        << title->text().toStdString() << " in " << title->contentsRect().width();
    // Written straight to the label and not through the card, so the fitting has to follow the
    // label's own text.
    title->setText(QString::fromUtf8(c.then));
    EXPECT_TRUE(waitUntil([&] { return fitsWhole(c.then); }, 1000))
        << title->text().toStdString() << " in " << title->contentsRect().width();
  }
}

TEST(KeyValueRow, ALongValueWrapsAtTheEndSideAndTheLabelKeepsItsPlace) {
  const Theme theme = buildTheme(Brightness::light, false);
  const QString longText = QStringLiteral("paid over twenty-four monthly instalments in full");
  struct Case {
    QString label, value;
    bool labelWraps, valueWraps;
  };
  const Case cases[] = {
      {QStringLiteral("Cash"), QStringLiteral("1,500"), false, false},
      {QStringLiteral("Total interest"), longText, false, true},
      {longText, QStringLiteral("1,234,567.89"), true, false},  // the value keeps its line
      {longText, longText, true, true},                         // half each
  };
  for (const Case& c : cases) {
    // Each case runs in both directions, because the value belongs at the end side: right in
    // left-to-right and left in right-to-left.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(testing::Message() << c.label.left(12) << " / " << c.value.left(12) << " "
                                      << (direction == Qt::LeftToRight ? "ltr" : "rtl"));
      QWidget holder;
      holder.setLayoutDirection(direction);
      auto* column = new QVBoxLayout(&holder);
      column->setContentsMargins(0, 0, 0, 0);
      auto* row = new KeyValueRow(theme, c.label, c.value, QColor(Qt::red), true);
      column->addWidget(row);
      // The stretch takes up the spare height of the holder, so the row isn't pulled taller than
      // it asks to be.
      column->addStretch(1);
      holder.resize(300, 300);
      holder.show();
      ASSERT_TRUE(waitUntil([&] { return row->valueWidget()->isVisible(); }, 500));
      QLabel* label = row->labelWidget();
      QLabel* value = row->valueWidget();
      // Compares the width given with the advance of the whole text, so anything narrower must
      // have wrapped.
      const auto oneLine = [](QLabel* l) {
        return l->width() >= l->fontMetrics().horizontalAdvance(l->text());
      };
      EXPECT_EQ(!oneLine(label), c.labelWraps);
      EXPECT_EQ(!oneLine(value), c.valueWraps);
      // The label is promised the smaller of its one-line width and half the room. With a gap of
      // 8, half is (300 - 8) / 2 = 146, so a short label stays whole and a long one gets at least
      // 146.
      EXPECT_GE(label->width(),
                std::min(label->fontMetrics().horizontalAdvance(c.label), (300 - theme.px(8)) / 2));
      EXPECT_GE(row->height(), std::max(label->heightForWidth(label->width()),
                                        value->heightForWidth(value->width())))
          << "tall enough for both";
      if (direction == Qt::LeftToRight) {
        EXPECT_EQ(label->x(), 0);
        // QRect::right() is the last column inside the rectangle, hence the row's width less one.
        EXPECT_EQ(value->geometry().right(), row->width() - 1);
      } else {
        EXPECT_EQ(label->geometry().right(), row->width() - 1);
        EXPECT_EQ(value->x(), 0);
      }
      EXPECT_LE(label->width() + theme.px(8) + value->width(), row->width());
    }
  }
}

// A row keeps its texts' measures from one layout to the next, and measures again whatever
// text or font is written into it: it asks for what a row made with them asks for.
TEST(KeyValueRow, MeasuresFollowTheTextAndFontWrittenIntoIt) {
  const Theme theme = buildTheme(Brightness::light, false);
  KeyValueRow row(theme, QStringLiteral("Cash"), QStringLiteral("TRC 5"));
  QFont large = row.valueWidget()->font();
  large.setPointSizeF(large.pointSizeF() * 2);
  struct Step {
    QString label, value;
    bool largeValue;
  };
  // The steps run on one row, so each begins with the measures left by the one before. They change
  // the value, then the label, then both back, then the font alone with the same texts, and last
  // the font back again; a measure kept by text alone would fail at the font steps.
  const Step steps[] = {
      {QStringLiteral("Cash"), QStringLiteral("TRC 1,234,567.89"), false},
      {QStringLiteral("Cash in hand and in the bank"), QStringLiteral("TRC 1,234,567.89"), false},
      {QStringLiteral("Cash"), QStringLiteral("TRC 5"), false},
      {QStringLiteral("Cash"), QStringLiteral("TRC 5"), true},
      {QStringLiteral("Cash"), QStringLiteral("TRC 5"), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.label.toStdString() << " / " << step.value.toStdString()
                                    << " " << step.largeValue);
    row.labelWidget()->setText(step.label);
    row.valueWidget()->setText(step.value);
    // The ordinary font is read from a new row, because this row's own font may still be the large
    // one. It is copied into font before the temporary row goes away at the end of the statement.
    QFont font = step.largeValue ? large : KeyValueRow(theme, {}, {}).valueWidget()->font();
    row.valueWidget()->setFont(font);
    // Applies the changed measures now instead of waiting for a posted layout event, which no
    // event loop here would deliver.
    row.layout()->activate();
    KeyValueRow fresh(theme, step.label, step.value);
    fresh.valueWidget()->setFont(font);
    EXPECT_EQ(row.sizeHint(), fresh.sizeHint());
    EXPECT_EQ(row.heightForWidth(120), fresh.heightForWidth(120));
  }
}

TEST(KeyValueRow, AtItsOwnWidthBothTextsKeepOneLine) {
  // What the row asks for must be enough for its labels, whose wrapping rounds their fractional
  // advances otherwise than the advance does: else its minimum is two lines while a column laid
  // out by height for width gives it one.
  QStringList texts = {QStringLiteral("Total interest"),
                       QStringLiteral("Interest rate"),
                       QStringLiteral("EMI"),
                       QStringLiteral("TRC 68.33"),
                       QStringLiteral("TRC 1,234,567.89"),
                       QStringLiteral("Gesamtzinsen"),
                       QStringLiteral("الفائدة الإجمالية"),
                       QStringLiteral("支払利息の合計")};
  // Adds 40 amounts and 40 runs of one to forty m's, so that many different fractional widths are
  // tried and a rounding slip at just a few lengths still shows.
  for (int i = 1; i <= 40; ++i)
    texts << QStringLiteral("TRC %1.%2").arg(i * 37).arg(i % 10) << QString(i, u'm');
  for (const double scale : {1.0, 1.25, 1.5}) {
    const Theme theme = buildTheme(Brightness::light, false, false, scale);
    for (const bool bold : {false, true}) {
      // Neighbours are paired, so each text apart from the two ends serves once as label and once
      // as value. The 88 texts make 87 pairs, tried at three scales and in two weights.
      for (int i = 0; i + 1 < texts.size(); ++i) {
        SCOPED_TRACE(testing::Message() << scale << " " << bold << " " << texts[i].toStdString()
                                        << " / " << texts[i + 1].toStdString());
        KeyValueRow row(theme, texts[i], texts[i + 1], std::nullopt, bold);
        const QSize hint = row.sizeHint();
        // Four times the hinted width leaves ample room for one line each, so its height is the
        // one-line height that the hint and the minimum must match.
        EXPECT_EQ(hint.height(), row.heightForWidth(hint.width() * 4));
        EXPECT_EQ(row.minimumSizeHint().height(), hint.height());
      }
    }
  }
}

TEST(KeyValueRow, ANewValueIsMeasuredAgain) {
  // The row keeps the one-line widths of its texts between layouts: a new value must not be laid
  // out at the old one's width.
  const Theme theme = buildTheme(Brightness::light, false);
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new KeyValueRow(theme, QStringLiteral("Total interest"), QStringLiteral("1"));
  column->addWidget(row);
  column->addStretch(1);
  holder.resize(300, 300);
  holder.show();
  ASSERT_TRUE(waitUntil([&] { return row->valueWidget()->isVisible(); }, 500));
  // Remembered while the value is short, so the last check can tell that the row shrinks again
  // after a long value.
  const int oneLine = row->height();
  for (const QString& value :
       {QStringLiteral("1,234,567.89"),
        QStringLiteral("paid over twenty-four monthly instalments in full"), QStringLiteral("2")}) {
    SCOPED_TRACE(value.toStdString());
    setRowValue(row, value);
    QLabel* shown = row->valueWidget();
    // The relayout may come only with later events, so the width is polled. The value must reach
    // its one-line width, or half the room if it is longer than that.
    ASSERT_TRUE(waitUntil(
        [&] {
          return shown->width() >=
                 std::min(shown->fontMetrics().horizontalAdvance(value), (300 - theme.px(8)) / 2);
        },
        500));
    EXPECT_GE(row->height(), shown->heightForWidth(shown->width()));
  }
  EXPECT_TRUE(waitUntil([&] { return row->height() == oneLine; }, 500)) << "back to one line";
}

// Members are built in the order they are declared, and the host's initialiser uses both the clock
// and the root, so it must stay last. It is also destroyed first, while the other two still exist.
struct Window {
  Window() : host(&root, clock) {
    root.resize(800, 600);
    auto* column = new QVBoxLayout(&root);
    // A trailing stretch keeps widgets inserted above it at the top, so their y shows whether
    // anything before them took up room.
    column->addStretch(1);
    root.show();
  }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
};

TEST(InfoButton, ExplainsItsTermInADialogAndTakesNoSpaceWithoutOne) {
  TestApp app;
  AppContext& context = app.context();
  Window w;
  auto* known = new InfoButton(context, "fd");
  auto* unknown = new InfoButton(context, "no_such_term");
  // The button without an entry goes above the known one on purpose: any height or spacing it took
  // would push the known one down.
  static_cast<QVBoxLayout*>(w.root.layout())->insertWidget(0, unknown);
  static_cast<QVBoxLayout*>(w.root.layout())->insertWidget(1, known);
  // Waits for the known button first. Both were added to a window already shown, so once this one
  // is visible, the other being hidden is a result and not just a layout still to come.
  ASSERT_TRUE(waitUntil([&] { return known->isVisible(); }, 500));

  EXPECT_EQ(unknown->objectName(), QStringLiteral("info:no_such_term"));
  EXPECT_FALSE(unknown->hasEntry());
  EXPECT_FALSE(unknown->isVisible());
  EXPECT_TRUE(unknown->toolTip().isEmpty());
  EXPECT_EQ(known->y(), w.root.layout()->contentsMargins().top()) << "the empty one is no box";

  const auto& glossary = context.catalog().glossary;
  const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                  [](const GlossaryEntry& e) { return e.id == "fd"; });
  // Must hold before the entry is used, since the end iterator cannot be dereferenced.
  ASSERT_NE(entry, glossary.end());
  const QString term = QString::fromStdString(context.resolve(entry->term));
  EXPECT_EQ(known->toolTip(), term);

  // Pressed, then closed by each way out.
  for (const char* way : {"close", "outside", "escape"}) {
    SCOPED_TRACE(way);
    QTest::mouseClick(known, Qt::LeftButton);
    // Each way out must leave no overlay behind, so every round starts from none. It has to stop
    // the test if no dialog opened, because the lines below use the top overlay.
    ASSERT_EQ(w.host.depth(), 1);
    Overlay* dialog = w.host.top();
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialog.title"));
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("dialog.message"));
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), term);
    EXPECT_EQ(text->text().toStdString(), context.resolve(entry->text));
    // "outside" clicks the overlay itself near its corner, at (3, 3), and "escape" goes to
    // whichever widget has the focus, or to the dialog if none has.
    if (std::string_view(way) == "close")
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    else if (std::string_view(way) == "outside")
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    else
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                      Qt::Key_Escape);
    EXPECT_EQ(w.host.depth(), 0);
  }
}

TEST(StepSlider, OffersItsStopsAndNeverDividesARangeWithoutOne) {
  const Theme theme = buildTheme(Brightness::light, false);
  struct Case {
    double min, max;
    // No value means a continuous slider, which is not the same as 0 divisions: that one is fixed
    // at a single stop and disabled.
    std::optional<int> divisions;
    double value;
    bool enabled;
    int stops;
    double current;
  };
  // A step is (max - min) / divisions and there is one stop more than divisions: 6 to 60 in 18
  // gives steps of 3 and 19 stops. A value of 13 lies 2.33 steps up, rounds to 2 and lands on 12.
  // A continuous slider reports 0 stops, and a range that is empty or reversed settles on its
  // minimum without being divided.
  const Case cases[] = {
      {6, 60, 18, 12, true, 19, 12},      // a loan's term in steps of 3 months
      {20, 100, 16, 20, true, 17, 20},    // a down payment in steps of 5 %
      {60, 300, 20, 240, true, 21, 240},  // a mortgage term in steps of 12 months
      {6, 60, 18, 13, true, 19, 12},      // between stops: the nearest
      {6, 60, 18, 99, true, 19, 60},      // beyond the range: its end
      {6, 8, 0, 7, false, 1, 7},          // too narrow for a step of 3
      {12, 12, 4, 12, false, 1, 12},      // one value only
      {12, 12, 4, 30, false, 1, 12},
      {10, 5, 3, 7, false, 1, 10},                   // an upside-down range holds its minimum
      {0.01, 1.0, std::nullopt, 0.5, true, 0, 0.5},  // continuous
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " / "
                                    << (c.divisions ? *c.divisions : -1) << " at " << c.value);
    StepSlider slider(theme, c.min, c.max, c.divisions, c.value);
    EXPECT_EQ(slider.isEnabled(), c.enabled);
    EXPECT_EQ(slider.stops(), c.stops);
    EXPECT_NEAR(slider.current(), c.current, 1e-9);
    // The static function must agree with what a built slider settles on, for the same four
    // inputs.
    EXPECT_NEAR(StepSlider::snap(c.value, c.min, c.max, c.divisions), c.current, 1e-9);
  }
}

TEST(StepSlider, KeysMoveOneStopAtATime) {
  const Theme theme = buildTheme(Brightness::light, false);
  StepSlider slider(theme, 60, 300, 20, 240);
  QSignalSpy moved(&slider, &StepSlider::moved);
  slider.show();
  slider.setFocus();
  QTest::keyClick(&slider, Qt::Key_Right);
  // Must hold before last() is called, which needs a non-empty list. A step is (300 - 60) / 20 =
  // 12, so one key press goes from 240 to 252.
  ASSERT_EQ(moved.count(), 1);
  EXPECT_DOUBLE_EQ(moved.last().at(0).toDouble(), 252);
  QTest::keyClick(&slider, Qt::Key_End);
  EXPECT_DOUBLE_EQ(slider.current(), 300);
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(slider.current(), 300) << "the end is the end";

  // With no divisions there is nowhere to go, so a key must neither change the value nor emit the
  // signal.
  StepSlider fixed(theme, 6, 8, 0, 7);
  QSignalSpy still(&fixed, &StepSlider::moved);
  fixed.show();
  QTest::keyClick(&fixed, Qt::Key_Right);
  EXPECT_EQ(still.count(), 0);
  EXPECT_DOUBLE_EQ(fixed.current(), 7);
}

TEST(StepSlider, APressOnTheTrackMovesTheHandleThereAndDragsFromThere) {
  const Theme theme = buildTheme(Brightness::light, false);
  struct Case {
    Qt::LayoutDirection direction;
    double target;  // the stop under the press
  };
  const Case cases[] = {{Qt::LeftToRight, 0.8}, {Qt::LeftToRight, 0.3}, {Qt::LeftToRight, 1.0},
                        {Qt::RightToLeft, 0.8}, {Qt::RightToLeft, 0.0}, {Qt::RightToLeft, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.direction == Qt::RightToLeft ? "rtl " : "ltr ") << c.target);
    StepSlider slider(theme, 0, 1, 10, 0.5);
    slider.setLayoutDirection(c.direction);
    slider.resize(420, slider.sizeHint().height());
    slider.show();
    // The handle is 20 wide and its centre travels the groove less its width.
    const int handle = theme.px(20);
    const double travel = slider.width() - handle;
    // Turns a value into the point where the handle's centre would lie. With a handle of 20 in a
    // width of 420 the travel is 400, so 0.8 is at 10 + 320 = 330, or at 420 - 330 = 90 when
    // mirrored. Rounding to a whole pixel does no harm, as stops are 40 apart.
    const auto at = [&](double value) {
      const double along = handle / 2.0 + value * travel;
      return QPoint(static_cast<int>(std::lround(
                        c.direction == Qt::RightToLeft ? slider.width() - along : along)),
                    slider.height() / 2);
    };
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, at(c.target));
    EXPECT_NEAR(slider.current(), c.target, 1e-9) << "not one page toward the press";
    // Still held, the handle follows the pointer a stop further.
    const double next = c.target >= 1.0 ? 0.9 : c.target + 0.1;
    QTest::mouseMove(&slider, at(next));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, at(next));
    EXPECT_NEAR(slider.current(), next, 1e-9);
  }
}

}  // namespace
}  // namespace morvane
