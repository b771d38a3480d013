/*
 * Turns what a QPainter draws into a list of steps that can be played on another painter at a
 * different scale. A painter opened on a Recording is handed its engine, which stores state
 * changes and drawing calls in the order they arrive and widens the bounds as shapes come in.
 * Playing walks that list and repeats the steps as calls on the target painter, on top of the
 * transform it already had. Shapes are stored untransformed, so they depend on the state steps
 * before them, and the order of the list must be kept.
 */
#include "hub/recording.h"

#include <QBrush>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <variant>

namespace morvane {

// Named rather than file-local: the engine below, declared in the header, holds them.
namespace recorded {

// The painter's state as it changes between steps; only what `dirty` names was set.
struct StateStep {
  // Fields whose flag is not set here hold defaults, not the painter's values, so a replay must
  // test the flag before it uses one.
  QPaintEngine::DirtyFlags dirty;
  QTransform transform;
  QPen pen;
  QBrush brush;
  QPointF brushOrigin;
  QBrush background;
  Qt::BGMode backgroundMode = Qt::TransparentMode;
  // Belongs to the clip path or the clip region, whichever the step carries.
  Qt::ClipOperation clipOperation = Qt::NoClip;
  QPainterPath clipPath;
  QRegion clipRegion;
  bool clipEnabled = false;
  QPainter::RenderHints hints;
  QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
  qreal opacity = 1;
};
struct PathStep {
  QPainterPath path;
};
struct PolygonStep {
  QPolygonF points;
  QPaintEngine::PolygonDrawMode mode;
};
struct RectsStep {
  std::vector<QRectF> rects;
};
struct LinesStep {
  std::vector<QLineF> lines;
};
struct EllipseStep {
  QRectF rect;
};
struct PointsStep {
  QPolygonF points;
};
struct ImageStep {
  QRectF target;
  // Qt shares image data and copies it on write, so the step keeps the pixels as they were when
  // drawn, even if the caller later paints on its own image.
  QImage image;
  QRectF source;
  Qt::ImageConversionFlags flags;
};
struct PixmapStep {
  QRectF target;
  QPixmap pixmap;
  QRectF source;
};
struct TiledStep {
  QRectF target;
  QPixmap pixmap;
  QPointF offset;
};
using Step = std::variant<StateStep, PathStep, PolygonStep, RectsStep, LinesStep, EllipseStep,
                          PointsStep, ImageStep, PixmapStep, TiledStep>;

}  // namespace recorded

class RecordingEngine final : public QPaintEngine {
 public:
  // Claiming all features makes QPainter pass brushes, transforms and clips on as they are instead
  // of emulating them with simpler calls.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Painting anew on the same device replaces the earlier steps. The transform and pen go back to
  // a fresh painter's defaults, because reach() may need them before a state change reports
  // either.
  bool begin(QPaintDevice*) override {
    steps_.clear();
    bounds_ = QRectF();
    transform_ = QTransform();
    pen_ = QPen();
    return true;
  }
  bool end() override { return true; }
  // Not Raster, so a RecordedPicture drawn onto a recording canvas replays its vectors there
  // rather than copying tiles made for one scale.
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    recorded::StateStep step;
    step.dirty = state.state();
    const auto has = [&](QPaintEngine::DirtyFlag flag) { return step.dirty.testFlag(flag); };
    // The running copies of transform and pen serve reach(), which has to know the values in force
    // when a shape arrives.
    if (has(DirtyTransform)) transform_ = step.transform = state.transform();
    if (has(DirtyPen)) pen_ = step.pen = state.pen();
    if (has(DirtyBrush)) step.brush = state.brush();
    if (has(DirtyBrushOrigin)) step.brushOrigin = state.brushOrigin();
    if (has(DirtyBackground)) step.background = state.backgroundBrush();
    if (has(DirtyBackgroundMode)) step.backgroundMode = state.backgroundMode();
    if (has(DirtyClipPath)) {
      step.clipPath = state.clipPath();
      step.clipOperation = state.clipOperation();
    }
    if (has(DirtyClipRegion)) {
      step.clipRegion = state.clipRegion();
      step.clipOperation = state.clipOperation();
    }
    if (has(DirtyClipEnabled)) step.clipEnabled = state.isClipEnabled();
    if (has(DirtyHints)) step.hints = state.renderHints();
    if (has(DirtyCompositionMode)) step.composition = state.compositionMode();
    if (has(DirtyOpacity)) step.opacity = state.opacity();
    steps_.emplace_back(std::move(step));
  }

  void drawPath(const QPainterPath& path) override {
    // The box of the control points encloses the curve and is cheaper to find than its exact
    // extent; it can be too large but not too small.
    reach(path.controlPointRect(), true);
    steps_.emplace_back(recorded::PathStep{path});
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    // Copied because the caller's array need not outlive the call.
    QPolygonF polygon(points, points + count);
    reach(polygon.boundingRect(), true);
    steps_.emplace_back(recorded::PolygonStep{std::move(polygon), mode});
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i)
      reach(rects[i], true);
    steps_.emplace_back(recorded::RectsStep{{rects, rects + count}});
  }
  void drawLines(const QLineF* lines, int count) override {
    // A line drawn leftwards or upwards gives a negative size: from (10, 5) to (4, 5) the width is
    // -6, which normalising turns into x 4, width 6.
    for (int i = 0; i < count; ++i)
      reach(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
    steps_.emplace_back(recorded::LinesStep{{lines, lines + count}});
  }
  void drawEllipse(const QRectF& rect) override {
    reach(rect, true);
    steps_.emplace_back(recorded::EllipseStep{rect});
  }
  void drawPoints(const QPointF* points, int count) override {
    QPolygonF polygon(points, points + count);
    reach(polygon.boundingRect(), true);
    steps_.emplace_back(recorded::PointsStep{std::move(polygon)});
  }
  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags flags) override {
    // Images have no outline, so the pen does not widen their area.
    reach(target, false);
    steps_.emplace_back(recorded::ImageStep{target, image, source, flags});
  }
  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    reach(target, false);
    steps_.emplace_back(recorded::PixmapStep{target, pixmap, source});
  }
  void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap,
                       const QPointF& offset) override {
    reach(target, false);
    steps_.emplace_back(recorded::TiledStep{target, pixmap, offset});
  }

  void play(QPainter& painter) const;
  QRectF bounds() const { return bounds_; }
  bool isEmpty() const { return steps_.empty(); }

 private:
  // Grows the bounds by an area in the recording's current coordinates; a stroke reaches half
  // the pen's width beyond it.
  void reach(const QRectF& area, bool stroked) {
    // Clips are not considered, so the bounds may cover more than a replay shows.
    QRectF mapped = transform_.mapRect(area);
    if (stroked && pen_.style() != Qt::NoPen) {
      // Pens thinner than 1, hairlines of width 0 included, count as 1. A cosmetic pen keeps its
      // width under any transform; another is scaled by the larger axis factor: width 3 at scale 2
      // gives 6, so the area grows by 3 on each side.
      const qreal width = pen_.isCosmetic() ? std::max<qreal>(1, pen_.widthF())
                                            : std::max<qreal>(1, pen_.widthF()) *
                                                  std::max(std::abs(transform_.m11()) +
                                                               std::abs(transform_.m21()),
                                                           std::abs(transform_.m22()) +
                                                               std::abs(transform_.m12()));
      mapped.adjust(-width / 2, -width / 2, width / 2, width / 2);
    }
    bounds_ = bounds_.isValid() ? bounds_.united(mapped) : mapped;
  }

  std::vector<recorded::Step> steps_;
  QRectF bounds_;
  QTransform transform_;
  QPen pen_;
};

// Changes nothing in the recording, so it can be played any number of times; save and restore give
// the painter its own state back.
void RecordingEngine::play(QPainter& painter) const {
  painter.save();
  // Read before the first step, since recorded transforms are absolute and each is combined with
  // this one, not with the step before. With a recorded shift of 10 and a base scale of 2, x = 5
  // lands at (5 + 10) * 2 = 30.
  const QTransform base = painter.worldTransform();
  // A step kind without a branch below would be skipped silently, so a new alternative of the
  // variant needs one here.
  for (const recorded::Step& step : steps_) {
    if (const auto* s = std::get_if<recorded::StateStep>(&step)) {
      const auto has = [&](QPaintEngine::DirtyFlag flag) { return s->dirty.testFlag(flag); };
      // The transform comes first: a clip is set in the coordinates it was set in.
      if (has(DirtyTransform)) painter.setWorldTransform(s->transform * base);
      if (has(DirtyPen)) painter.setPen(s->pen);
      if (has(DirtyBrush)) painter.setBrush(s->brush);
      if (has(DirtyBrushOrigin)) painter.setBrushOrigin(s->brushOrigin);
      if (has(DirtyBackground)) painter.setBackground(s->background);
      if (has(DirtyBackgroundMode)) painter.setBackgroundMode(s->backgroundMode);
      if (has(DirtyClipPath)) painter.setClipPath(s->clipPath, s->clipOperation);
      if (has(DirtyClipRegion)) painter.setClipRegion(s->clipRegion, s->clipOperation);
      // Comes after the clip path and region because setting either switches clipping on; a
      // recorded "off" must have the last word.
      if (has(DirtyClipEnabled)) painter.setClipping(s->clipEnabled);
      if (has(DirtyHints)) {
        // Setting hints only adds to those already on, so the ones the recording did not have are
        // cleared first; otherwise the target painter's own hints would leak into the replay.
        painter.setRenderHints(~s->hints, false);
        painter.setRenderHints(s->hints, true);
      }
      if (has(DirtyCompositionMode)) painter.setCompositionMode(s->composition);
      if (has(DirtyOpacity)) painter.setOpacity(s->opacity);
    } else if (const auto* s = std::get_if<recorded::PathStep>(&step)) {
      painter.drawPath(s->path);
    } else if (const auto* s = std::get_if<recorded::PolygonStep>(&step)) {
      // A polyline stays open and unfilled. Convex polygons take the odd-even branch, as both fill
      // rules cover the same area for them.
      if (s->mode == PolylineMode)
        painter.drawPolyline(s->points);
      else
        painter.drawPolygon(s->points, s->mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    } else if (const auto* s = std::get_if<recorded::RectsStep>(&step)) {
      painter.drawRects(s->rects.data(), static_cast<int>(s->rects.size()));
    } else if (const auto* s = std::get_if<recorded::LinesStep>(&step)) {
      painter.drawLines(s->lines.data(), static_cast<int>(s->lines.size()));
    } else if (const auto* s = std::get_if<recorded::EllipseStep>(&step)) {
      painter.drawEllipse(s->rect);
    } else if (const auto* s = std::get_if<recorded::PointsStep>(&step)) {
      painter.drawPoints(s->points);
    } else if (const auto* s = std::get_if<recorded::ImageStep>(&step)) {
      painter.drawImage(s->target, s->image, s->source, s->flags);
    } else if (const auto* s = std::get_if<recorded::PixmapStep>(&step)) {
      painter.drawPixmap(s->target, s->pixmap, s->source);
    } else if (const auto* s = std::get_if<recorded::TiledStep>(&step)) {
      painter.drawTiledPixmap(s->target, s->pixmap, s->offset);
    }
  }
  painter.restore();
}

Recording::Recording() : engine_(std::make_unique<RecordingEngine>()) {}
// Defined here, where RecordingEngine is a complete type, as deleting the engine requires.
Recording::~Recording() = default;

void Recording::play(QPainter& painter) const {
  engine_->play(painter);
}

// Not valid when no shape was drawn; RecordedPicture::record() then stores empty bounds.
QRectF Recording::boundingRect() const {
  return engine_->bounds();
}

// A recorded state change already counts as a step, so this can be false though no shape was
// drawn.
bool Recording::isEmpty() const {
  return engine_->isEmpty();
}

// The recording keeps ownership, so a painter opened on it must be finished before the recording
// is destroyed.
QPaintEngine* Recording::paintEngine() const {
  return engine_.get();
}

int Recording::metric(PaintDeviceMetric metric) const {
  // Follows the bounds reached so far and rounds outwards: an area from 0.5 to 10.2 becomes 0 to
  // 11, width 11.
  const QRect area = engine_->bounds().toAlignedRect();
  switch (metric) {
    case PdmWidth:
      return area.width();
    case PdmHeight:
      return area.height();
    case PdmWidthMM:
      // Millimetres at the 96 dpi reported below: 25.4 / 96 written in whole numbers, the fraction
      // dropped. A width of 100 gives 25400 / 960 = 26.
      return area.width() * 254 / 960;
    case PdmHeightMM:
      return area.height() * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      // One recorded unit is one pixel here; the screen's real ratio enters through the transform
      // at replay.
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt expects this ratio as a fixed-point number, so the bare scale factor stands for 1 and
      // agrees with the case above.
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}

}  // namespace morvane
