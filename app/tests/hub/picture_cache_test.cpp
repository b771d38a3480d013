#include "hub/picture_cache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "hub/iso_painter.h"
#include "hub/iso_render_support.h"

namespace morvane {
namespace {

using testing_support::differingPixels;
using testing_support::tileLayout;

TEST(PictureCache_DrawCached, RecordsOnlyWhenTheKeyChanges) {
  // A theme switch, a tier change and a switch back, as the city's buildings see them.
  struct Step {
    BuildingPictureKey key;
    int recordings;
  };
  const Step steps[] = {
      {{false, false, 0}, 1},                         // first frame
      {{false, false, 0}, 1},                         // pans, zooms and hovers draw the same key
      {{false, true, 0}, 2},                          // dark theme
      {{false, true, 0}, 2},  {{false, true, 1}, 3},  // a new tier
      {{true, true, 1}, 4},                           // locked
      {{false, false, 0}, 5},  // back to the first key: recorded again, not remembered
      {{false, false, 0}, 5},
  };
  PictureCache<BuildingPictureKey> cache;
  QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
  int ran = 0;
  for (const Step& step : steps) {
    QPainter canvas(&target);
    cache.drawCached(canvas, step.key, [&](QPainter& recording) {
      ++ran;
      recording.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    });
    EXPECT_EQ(cache.recordings(), step.recordings);
    EXPECT_EQ(ran, step.recordings);
    ASSERT_TRUE(cache.key().has_value());
    EXPECT_EQ(*cache.key(), step.key);
  }
}

TEST(PictureCache_DrawCached, ValuesFromTheStepChangeOnlyWhenItRecords) {
  // A spare lot keeps the height of its occupant from the recording.
  PictureCache<LotPictureKey> cache;
  QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
  QPainter canvas(&target);
  double top = 0;
  double next = 170;
  const auto draw = [&](const LotPictureKey& key) {
    cache.drawCached(canvas, key, [&](QPainter&) { top = next; });
  };
  draw({"property", "studio", true, false, false, 0});
  EXPECT_EQ(top, 170);
  next = 320;
  draw({"property", "studio", true, false, false, 0});
  EXPECT_EQ(top, 170);
  draw({"property", "studio", false, false, false, 0});  // the lot is let: recorded again
  EXPECT_EQ(top, 320);
}

TEST(PictureCache_DrawCached, ReleaseAndFailedRecordingsLeaveNothingBehind) {
  PictureCache<GroundPictureKey> cache;
  QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
  QPainter canvas(&target);
  const GroundPictureKey key{false, "plot_1"};
  cache.drawCached(canvas, key, [](QPainter& p) { p.fillRect(QRectF(0, 0, 4, 4), Qt::red); });
  EXPECT_TRUE(cache.isRecorded());

  cache.release();
  EXPECT_FALSE(cache.isRecorded());
  EXPECT_FALSE(cache.key().has_value());
  cache.drawCached(canvas, key, [](QPainter& p) { p.fillRect(QRectF(0, 0, 4, 4), Qt::red); });
  EXPECT_EQ(cache.recordings(), 2);

  // A step that throws keeps neither its half picture nor the key it was meant for.
  EXPECT_THROW(cache.drawCached(canvas, GroundPictureKey{true, "plot_1"},
                                [](QPainter&) { throw std::runtime_error("no paint"); }),
               std::runtime_error);
  EXPECT_FALSE(cache.isRecorded());
  EXPECT_FALSE(cache.key().has_value());
  cache.drawCached(canvas, GroundPictureKey{true, "plot_1"}, [](QPainter&) {});
  EXPECT_TRUE(cache.isRecorded());
}

// The market in its lot's frame, drawn into a view at a zoom with the lot's anchor at a
// whole pixel: directly, or replayed from a recording.
class PictureCache_Replay : public ::testing::Test {
 protected:
  PictureCache_Replay() : painter_(tileLayout()) { painter_.setTier(4); }

  void drawMarket(QPainter& canvas) const { painter_.building(canvas, "market", 4); }

  QImage view(double zoom, QPointF anchor, RecordedPicture* picture, double ratio = 1) const {
    QImage image(QSize(640, 480) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter canvas(&image);
    canvas.translate(anchor);
    canvas.scale(zoom, zoom);
    if (picture)
      picture->draw(canvas);
    else
      drawMarket(canvas);
    return image;
  }

  IsoPainter painter_;
};

TEST_F(PictureCache_Replay, ReplayMatchesDirectDrawingAtEveryZoom) {
  RecordedPicture picture;
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  ASSERT_FALSE(picture.isNull());
  // Tiles keep only what was drawn on them: on screens of every density, what they hold still
  // lands on the pixels the drawing itself reaches.
  const struct {
    double zoom;
    double ratio;
  } cases[] = {{0.25, 1}, {0.5, 1}, {0.37, 1}, {1.0, 1}, {2.0, 1}, {0.5, 2}, {0.37, 1.5}};
  for (const auto& [zoom, ratio] : cases) {
    // Twice at each zoom: the first frame of a new zoom may show the old tiles stretched.
    view(zoom, {320, 440}, &picture, ratio);
    const QImage replayed = view(zoom, {320, 440}, &picture, ratio);
    EXPECT_EQ(differingPixels(replayed, view(zoom, {320, 440}, nullptr, ratio), 1), 0)
        << "zoom " << zoom << " ratio " << ratio;
  }
}

TEST(PictureCache_Tiles, KeepEveryDrawnPixelWhereverItLiesInItsTile) {
  // Lone pixels at a tile's corners and edges, and rows whose drawn pixels reach further left,
  // then right, then left again than those above them; tiles of an odd size put rows at odd
  // addresses and leave a few pixels past the last whole group read at once.
  for (const int side : {13, 16}) {
    const int t = side;
    const QPoint specks[] = {
        {0, 0},         {t - 1, 0},         {0, t - 1},         {t - 1, t - 1},
        {t, t},         {2 * t - 1, t + 2}, {t + 3, 2 * t - 1}, {2 * t + 6, 1},
        {2 * t + 3, 4}, {3 * t - 2, 7},     {2 * t, 9},         {3 * t - 1, 11}};
    const auto drawSpecks = [&](QPainter& canvas) {
      for (const QPoint& speck : specks)
        canvas.fillRect(QRect(speck, QSize(1, 1)), QColor(200, 30, 40));
    };
    RecordedPicture picture(side);
    picture.record(drawSpecks);
    const auto view = [&](bool replayed) {
      QImage image(4 * t, 3 * t, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter canvas(&image);
      replayed ? (void)picture.draw(canvas) : drawSpecks(canvas);
      return image;
    };
    const QImage direct = view(false);
    EXPECT_EQ(differingPixels(view(true), direct), 0) << "tiles of " << side;
    EXPECT_EQ(differingPixels(view(true), direct), 0) << "tiles of " << side << ", kept";
  }
}

TEST_F(PictureCache_Replay, TilesAreRasterisedOncePerScaleAndReusedWhilePanning) {
  RecordedPicture picture;
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  view(0.5, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 1);
  EXPECT_GT(picture.tileCount(), 0);

  // Small pans and repeated frames copy the tiles already made.
  for (int dx = 0; dx < 40; dx += 8)
    view(0.5, {320.0 + dx, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 1);

  // One frame of a new zoom stretches the old tiles; the next, at the same zoom, renders anew.
  view(0.6, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 1);
  const QImage settled = view(0.6, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 2);
  EXPECT_EQ(differingPixels(settled, view(0.6, {320, 440}, nullptr), 1), 0);

  // A jump far beyond what stretching covers renders at once.
  view(2.0, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 3);

  // Tiles more than one ring away from the view are let go: coming back renders them again.
  const int passes = picture.rasterPasses();
  view(2.0, {320, 1900}, &picture);  // the top of the tower
  view(2.0, {320, 1900}, &picture);
  EXPECT_EQ(picture.rasterPasses(), passes + 1);
  view(2.0, {320, 440}, &picture);  // back to its foot
  EXPECT_EQ(picture.rasterPasses(), passes + 2);

  // Out of view, no pixels are held.
  view(0.6, {-2000, 440}, &picture);
  EXPECT_EQ(picture.tileCount(), 0);
}

TEST_F(PictureCache_Replay, AClippedReplayDrawsTheClipAloneAndKeepsTheViewsTiles) {
  // A frame redraws a few small areas around what moves; that must neither drop the tiles the
  // rest of the view needs nor paint outside the areas.
  RecordedPicture picture;
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  const QImage full = view(0.5, {320, 440}, &picture);
  const int tiles = picture.tileCount();
  ASSERT_EQ(picture.rasterPasses(), 1);

  const QRect clip(300, 300, 40, 30);
  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter canvas(&image);
    canvas.setClipRect(clip);
    canvas.translate(320, 440);
    canvas.scale(0.5, 0.5);
    EXPECT_TRUE(picture.draw(canvas));
  }
  EXPECT_EQ(picture.rasterPasses(), 1);
  EXPECT_EQ(picture.tileCount(), tiles);
  EXPECT_EQ(differingPixels(image.copy(clip), full.copy(clip)), 0);
  QImage outside = image;
  QPainter(&outside).fillRect(clip, Qt::white);
  QImage blank(640, 480, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::white);
  EXPECT_EQ(differingPixels(outside, blank), 0);

  // A clip beside the picture draws nothing and still keeps every tile.
  {
    QPainter canvas(&image);
    canvas.setClipRect(QRect(0, 0, 10, 10));
    canvas.translate(320, 440);
    canvas.scale(0.5, 0.5);
    picture.draw(canvas);
  }
  EXPECT_EQ(picture.tileCount(), tiles);
  view(0.5, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 1);
}

TEST_F(PictureCache_Replay, ReportsWhetherItsPixelsAreFinalForTheScale) {
  RecordedPicture picture;
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  const auto drawAt = [&](double zoom) {
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&image);
    canvas.translate(320, 440);
    canvas.scale(zoom, zoom);
    return picture.draw(canvas);
  };
  EXPECT_TRUE(drawAt(0.5));
  EXPECT_FALSE(drawAt(0.6));  // the old tiles, stretched
  EXPECT_TRUE(drawAt(0.6));   // settled: rasterised at the new scale
}

TEST_F(PictureCache_Replay, TilesMadeAheadOrLeftBehindAreDrawnExactlyWhenTheirScaleComes) {
  RecordedPicture picture;
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  view(0.5, {320, 440}, &picture);
  const int shown = picture.tileCount();
  ASSERT_EQ(picture.rasterPasses(), 1);

  // Made ahead: nothing is drawn, and the tiles shown stay as they are.
  QImage blank(640, 480, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::white);
  {
    const RecordedPicture::Ahead ahead;
    EXPECT_EQ(differingPixels(view(0.37, {300, 420}, &picture), blank), 0);
  }
  EXPECT_EQ(picture.rasterPasses(), 2);
  EXPECT_EQ(picture.tileCount(), shown);

  // The first frame at that scale is final and exact, and rasterises nothing; the same for the
  // first frame back at the scale it left.
  for (const double zoom : {0.37, 0.5, 0.37}) {
    SCOPED_TRACE(zoom);
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter canvas(&image);
      canvas.translate(300, 420);
      canvas.scale(zoom, zoom);
      EXPECT_TRUE(picture.draw(canvas));
    }
    EXPECT_EQ(picture.rasterPasses(), 2);
    EXPECT_EQ(differingPixels(image, view(zoom, {300, 420}, nullptr), 1), 0);
  }

  // A new recording lets every tile go, those held aside too.
  picture.record([&](QPainter& canvas) { drawMarket(canvas); });
  view(0.5, {320, 440}, &picture);
  EXPECT_EQ(picture.rasterPasses(), 3);
}

TEST_F(PictureCache_Replay, ReplaysAsVectorsIntoAnotherRecording) {
  // A recording replayed while another one is made keeps its vector form, and the outer one
  // still draws the same picture.
  RecordedPicture inner;
  inner.record([&](QPainter& canvas) { drawMarket(canvas); });
  RecordedPicture outer;
  outer.record([&](QPainter& canvas) { inner.draw(canvas); });
  view(1.0, {320, 440}, &outer);
  EXPECT_EQ(inner.rasterPasses(), 0);
  EXPECT_EQ(differingPixels(view(1.0, {320, 440}, &outer), view(1.0, {320, 440}, nullptr), 1), 0);
}

}  // namespace
}  // namespace morvane
