#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "hub/frame_layers.h"
#include "hub/hub_scene.h"
#include "hub/iso_painter.h"
#include "hub/picture_cache.h"

class QPainter;

namespace morvane {

class HubLabels;

// The shortest time between two frames of the city, in milliseconds.
inline constexpr int kHubFrameMs = 16;

// How the city is looked at in one frame.
struct HubFrame {
  QSize size;  // of the view, logical pixels
  double zoom = 1;
  QPointF offset;  // where the world's origin lies in the view
  std::optional<HubBuilding> hovered;
  double ratio = 1;  // device pixels per logical pixel

  QTransform world() const { return QTransform(zoom, 0, 0, zoom, offset.x(), offset.y()); }
};

// Something that moves as a frame shows it: where it is drawn in the view, the device pixel it
// stands on, and how far its own animation has gone, counted in steps of one visible change;
// and when it is next due to be drawn anew.
struct HubMotion {
  int id = 0;  // the same for one thing from frame to frame
  QRectF area;
  QPoint at;
  std::int64_t step = 0;
  QPointF velocity;  // view pixels a second by which its area travels
  // Seconds until its next step, when it looks different; infinite while it stands still. On a
  // screen finer than the view it may already differ by a device pixel before then.
  double next = 0;
  double period = 0;  // seconds between its changes at its steadiest pace
  double jump = 0;    // seconds until it leaps to another place without passing between
  // View pixels beyond its area a frame may draw it: its edges' anti-aliasing, and its shift
  // onto a whole device pixel.
  int reach = 4;
  // Where its look in place draws what may differ from step to step (view coordinates): all of
  // its area when empty. A step repaints it now and as it was drawn last. A painted fountain's
  // basin stays as its jet rises and falls; a floating look fills a part of all its bob reaches.
  QRectF changes = QRectF();
  // View pixels that look the same wherever it stands, as long as they lie in this rectangle
  // both before and after a step: a cloud's solid middle moves over them unchanged.
  QRect keep = QRect();

  bool differsFrom(const HubMotion& before) const { return at != before.at || step != before.step; }
};

// Seconds until a frame would show something different inside `visible` (view coordinates):
// the soonest change of what lies there, or the soonest moment something outside could come
// in; never sooner than the steadiest pace of what lies there, so that things moving at once
// share frames. Infinite when nothing there or on its way will change.
double untilVisibleChange(const std::vector<HubMotion>& motions, const QRegion& visible);

// Draws a scene. On a raster canvas it keeps the frame's still part (sky, ground, buildings,
// owned lots, props that do not move, and the labels) as one picture between frames, and draws
// again only around what moves; the picture is drawn again when what it shows changes, and
// scrolled when the camera pans.
class HubRenderer {
 public:
  explicit HubRenderer(HubScene& scene);

  // Off draws everything every frame.
  void setLayerCaching(bool on);
  bool layerCaching() const { return layerCaching_; }
  // How often the still world was drawn whole.
  int layerRenders() const { return layerRenders_; }
  // How often the labels were drawn anew.
  int labelRenders() const { return labelRenders_; }
  // How often a frame painted the sky.
  int skyRenders() const { return skyRenders_; }
  // How often the still world around what moves was split and drawn anew for a part.
  int splitRenders() const { return splitRenders_; }
  // How often a cloud's step was copied with the sky it lies on from one picture of the two.
  int cloudCopies() const { return cloudCopies_; }
  // How often the ground, the buildings and the lots were recorded.
  int recordings() const;
  // How often the recorded pictures' tiles were rasterised.
  int rasterPasses() const;

  // What the still world shows changed (owned lots, tier, locks, theme, the highlight).
  void stillChanged() {
    ++stillVersion_;
    ++aheadVersion_;
  }
  // Only these world rectangles of the still world changed: drawn again there alone.
  void stillChangedAt(const std::vector<QRectF>& world);
  // The world rectangle the recorded picture of spare lot i covers, or empty.
  QRectF lotPictureBounds(std::size_t lot) const;
  // The labels were placed or worded anew.
  void labelsChanged() { ++labelsVersion_; }
  // New pictures: what was measured from the old ones is measured again.
  void spritesChanged();

  // Draws the frame on a canvas the size of the view. With a region (view coordinates) only
  // what lies in it is drawn; the canvas keeps the previous frame everywhere else.
  // Returns what of the view outside the region now shows a stale picture and must be painted
  // again: the still picture was drawn anew there, or drawn from stretched tiles.
  QRegion paint(QPainter& canvas, const HubFrame& frame, const HubLabels& labels,
                const QRegion& region = QRegion());
  // Where what moves is drawn this frame, in the view: clouds, movers, moving props, pressed
  // buildings and bursts. A frame changes nothing outside these and those of the frame before,
  // and nothing at all before the soonest `next` of them. Kept until asked for another frame
  // or after a step: the step and the paint share one measure.
  const std::vector<HubMotion>& motions(const HubFrame& frame);
  std::vector<QRectF> movingAreas(const HubFrame& frame);
  // Where each label draws, in the view.
  static std::vector<QRectF> labelExtents(const HubLabels& labels);

  // Device pixels along each side of the part of a view made ready in one step.
  static constexpr int kAheadCell = 128;
  // Makes one part of the still world ready to be drawn for a frame the view may show next (as
  // when a side pane opens beside it): its recorded pictures rasterised at that frame's scale,
  // held beside the ones shown. False once nothing is left to do for that frame.
  bool prepareStep(const HubFrame& frame);

 private:
  // The world rectangle an element draws into: empty when it draws nothing, none when unknown.
  std::optional<QRectF> itemBounds(const HubItem& item);
  // Sky and clouds (without backdrop, neither; with stillOnly, no clouds), then the world by
  // depth, from the ground up unless without ground; with an area (view coordinates), only
  // what reaches it. False when a recorded picture was stretched, not final.
  // Given the items, `bounds` may hold where each draws in the view.
  bool drawScene(QPainter& canvas, const HubFrame& frame, const QTransform& world, bool stillOnly,
                 const QRectF& area, const std::vector<HubItem>* items = nullptr,
                 bool backdrop = true, const std::vector<QRectF>* bounds = nullptr,
                 bool ground = true);
  QRegion paintCached(QPainter& canvas, const HubFrame& frame, const HubLabels& labels,
                      const QRegion& region);
  // The frame as the still picture shows it: the world where the picture has it.
  HubFrame layerFrame(const HubFrame& frame) const;
  // Draws the given device rectangles of the still world (all of it when whole).
  void drawStill(const HubFrame& frame, const std::vector<QRect>& stale, bool whole);
  void drawLabels(const HubLabels& labels);
  // The labels' picture over the canvas, within the device rectangle.
  void blendLabels(QPainter& canvas, const QRect& device);
  void compose(const QRect& area);
  // The sky and the clouds in a device rectangle of the view, on a canvas that shows it.
  void drawSkyAndClouds(QPainter& canvas, const QRect& device, const QRectF& area);
  // Copies the cloud over the sky from one picture of the two where the sky's rows are one
  // colour across the rectangle, as one cloud alone there is; false where they are not.
  bool copyCloudOverSky(QPainter& canvas, const QRect& device, const QRectF& area,
                        std::size_t cloud);
  // Whether the sky's row is one colour across the device columns.
  bool skyRowPlain(int row, int left, int right);
  // The ground, and the backdrop; false when a recorded picture was stretched.
  bool drawBackdrop(const HubFrame& frame);
  // A part of the view around what moves: what of the region it lets through (view
  // coordinates), and its device rectangle.
  struct MovingPart {
    QRegion clip;
    QRect device;
    QRect cover;  // what of the view it draws whole: its patch within its device pixels
  };
  std::vector<MovingPart> movingParts(const HubFrame& frame, const QRegion& region);
  // Around everything that moves, the scene again over the still picture.
  void redrawMoving(QPainter& canvas, const HubFrame& frame, const QTransform& world,
                    const std::vector<MovingPart>& parts);
  // The scene over the still picture in one device rectangle, on a canvas that shows it.
  void redrawPart(QPainter& canvas, const HubFrame& frame, const QTransform& world,
                  const std::vector<HubItem>& items, const std::vector<QRectF>& worldBounds,
                  const QRect& device);
  // The still world around a part, split where what moves there stands in the depth order,
  // for a box a little larger than the part: what lies behind all of it, and what stands after
  // each thing that moves, each drawn once and serving every step while the box holds the part,
  // nothing still changes, and what moves stays on the same side of each still thing it
  // reaches.
  struct DepthSplit {
    QRect box;  // device pixels of the view
    // The still items the box reaches, each with how many of what moves lie before it: the
    // layer it is drawn into.
    std::vector<std::pair<HubItem, std::size_t>> still;
    QImage behind;  // layer 0 over the sky and the ground; null until a part without clouds
    QImage under;   // layer 0 over the ground alone, on transparent pixels, for the clouds
    std::vector<QImage> layers;  // from 1, on transparent pixels; null where nothing stands
    std::vector<QRect> reach;    // where each layer's items draw, device pixels of the view
    std::uint64_t used = 0;
  };
  // The split that draws the part of the moving and still items `partMoving_` and `partStill_`
  // (places in the depth order), made when none serves; null when the part is too large to keep.
  const DepthSplit* depthSplit(const HubFrame& frame, const QTransform& world,
                               const std::vector<HubItem>& items,
                               const std::vector<QRectF>& worldBounds, const QRect& device,
                               bool clouds);
  // Draws layer 0 of the split over the sky and the ground, or over the ground alone.
  bool drawSplitBase(DepthSplit& split, const HubFrame& frame, const QTransform& world,
                     bool overSky);
  bool drawItem(QPainter& canvas, const HubFrame& frame, const HubItem& item);
  bool drawGround(QPainter& canvas);
  bool drawBuilding(QPainter& canvas, const HubFrame& frame, std::size_t index);
  bool drawLot(QPainter& canvas, std::size_t index);
  void drawProp(QPainter& canvas, const HubProp& prop, double time);
  // Whether the prop bobs without changing shape, and where it draws when it has not drifted.
  bool floats(const HubProp& prop) const;
  QRectF floatExtents(std::size_t prop);
  // Where a painted fountain's basin draws.
  QRectF basinExtents(std::size_t prop);
  // Whether the prop is a painted fountain, drawn as its basin's look and a live jet; and where
  // the jet draws at any height.
  bool paintedFountain(const HubItem& item) const;
  QRectF jetExtents(std::size_t prop);
  // Steps a second of a moving prop: one for each device pixel its fastest part moves.
  double propRate(std::size_t prop, const HubFrame& frame) const;
  void drawMover(QPainter& canvas, const HubMover& mover, QPointF at, double time);
  // Draws a small thing that moves: `step` draws it about the origin, `extents` is what that
  // covers. On a raster canvas each look is rasterised once and then only copied onto the
  // nearest device pixel; elsewhere it is drawn as it is.
  // A template: a std::function would hold the caller's captures on the heap at every call.
  template <typename Step>
  void drawLook(QPainter& canvas, int id, std::int64_t look, QPointF at, const QRectF& extents,
                const Step& step);
  void drawSprite(QPainter& canvas, const QString& id, QPointF at, double width, bool flip = false,
                  bool lights = false);
  const QImage* sky() const;
  IsoPainter& painter();

  HubScene& scene_;
  std::optional<IsoPainter> painter_;
  QHash<QString, QImage> nightSprites_;
  PictureCache<GroundPictureKey> ground_;
  std::vector<PictureCache<BuildingPictureKey>> buildings_;
  // A building's highlight: night, and the zoom its outline's width follows.
  using HighlightPictureKey = std::tuple<bool, double>;
  std::vector<PictureCache<HighlightPictureKey>> highlights_;
  std::vector<PictureCache<LotPictureKey>> lots_;
  // A prop that stands still: whether it shows at the tier, and night.
  using PropPictureKey = std::tuple<bool, bool>;
  static constexpr int kPropTileSize = 64;
  std::vector<PictureCache<PropPictureKey>> props_;
  // Extents drawn around their anchor, found once by recording: of the scene's movers and
  // props, by 2 * index + night. Asked for every step and frame, so looked up by index.
  std::vector<std::optional<QRectF>> moverExtents_;
  std::vector<std::optional<QRectF>> propExtents_;
  // Of the buildings, unscaled about their anchor, and what of the still world they were found
  // for: its version, the recordings made, and whether the main art shows.
  std::vector<std::optional<QRectF>> buildingExtents_;
  std::optional<std::tuple<int, int, bool>> buildingExtentsFor_;
  // The same for a balloon's drift and a fountain's basin, by (index, night).
  std::map<std::pair<std::size_t, bool>, QRectF> floatExtents_;
  std::map<std::pair<std::size_t, bool>, QRectF> basinExtents_;
  std::map<std::pair<std::size_t, bool>, QRectF> jetExtents_;

  // Looks of what moves by (id: a mover's index, or -1 less a moving prop's; night, device
  // scale, look), with where each image's top left lies from the device pixel of its anchor.
  using LookKey = std::tuple<int, bool, double, std::int64_t>;
  std::map<LookKey, std::pair<QImage, QPoint>> looks_;
  qsizetype lookBytes_ = 0;

  // The still part of the frame, in device pixels, and what it was drawn for.
  using LayerKey =
      std::tuple<QSize, double, double, int, std::optional<HubBuilding>, bool, std::uint32_t>;
  bool layerCaching_ = true;
  QImage layer_;                // sky, still world and labels: the start of every frame
  QImage worldLayer_;           // the still world alone, on transparent pixels
  LayerCover worldCover_;       // where it holds anything
  QImage groundLayer_;          // the ground alone, on transparent pixels
  QImage backdrop_;             // the ground over the sky
  bool backdropFinal_ = false;  // whether both show the still world as it is
  QImage skyLayer_;
  // Of each row of the sky, the first and last pixel unlike its first, found when first asked.
  std::vector<std::pair<int, int>> skyOdd_;
  qint64 skyOddFor_ = 0;  // the sky picture they were found in
  // Each cloud over the rows of sky it lies on, a little wider than the cloud: while the sky is
  // one colour along those rows, a cloud's step is a copy of its own pixels.
  struct CloudOverSky {
    QImage image;
    QPoint at;  // device pixels of the view
    qint64 cloud = 0;
    qint64 sky = 0;
  };
  std::array<CloudOverSky, 3> cloudsOverSky_;
  int cloudCopies_ = 0;
  QImage labelLayer_;    // the labels alone, on transparent pixels
  QRegion labelPixels_;  // where they reach in it
  QImage scratch_;       // where a part around what moves is drawn before it is copied
  QImage windowView_;    // over the pixels of the window's picture, while it has the same ones
  // Where each item draws in the view this frame, and which reach any part, kept for their
  // memory.
  std::vector<QRectF> partBounds_;
  std::vector<QRectF> partAreas_;
  std::vector<std::size_t> reaching_;
  std::vector<QRect> partCovers_;  // what parts cover of a rectangle of the frame's area
  // The moving and the still items in a part, by their place in the depth order.
  std::vector<std::size_t> partMoving_;
  std::vector<std::size_t> partStill_;
  QRect tileView_;  // the whole view in the device pixels of the scratch picture, while drawn
  std::vector<DepthSplit> splits_;  // let go whenever the still world is drawn again
  std::uint64_t splitUses_ = 0;
  int splitRenders_ = 0;
  using SkyKey = std::tuple<QSize, double, bool, bool>;
  SkyKey skyKey(QSize pixels, double ratio) const;
  SkyKey skyKey_;
  // A sky of another size, painted while the city rested or kept from the size before.
  QImage otherSky_;
  std::optional<SkyKey> otherSkyKey_;
  std::optional<LayerKey> layerKey_;
  std::optional<std::tuple<QSize, double, int>> labelKey_;
  std::vector<QRectF> labelExtents_;  // where the labels in the picture reach
  // The motions last measured, and for what: the step asks, and then the paint.
  using MotionKey = std::tuple<std::uint64_t, QSize, double, QPointF, double, int, int>;
  std::optional<MotionKey> motionKey_;
  std::vector<HubMotion> motions_;
  QPointF layerOffset_;  // where the world origin lies in the view, as the layer drew it
  bool layerFinal_ = false;
  int layerRenders_ = 0;
  int labelRenders_ = 0;
  int skyRenders_ = 0;
  int stillVersion_ = 0;
  std::vector<QRectF> staleWorld_;  // world rectangles to draw again in the still world
  int labelsVersion_ = 0;
  // The pictures a frame of one size draws from, kept aside for the size the view had before or
  // made ahead for the size a side pane will leave it: a pane that opens or closes finds its
  // still world drawn. Swapped with the ones in use, never copied.
  struct Sized {
    QImage layer, world, ground, backdrop, sky, labels;
    LayerCover cover;
    bool backdropFinal = false;
    SkyKey skyKey;
    QRegion labelPixels;
    std::optional<std::tuple<QSize, double, int>> labelKey;
    std::vector<QRectF> labelExtents;
    std::optional<LayerKey> layerKey;
    QPointF offset;
    bool final = false;
    std::vector<DepthSplit> splits;
    std::vector<QRectF> staleWorld;
    std::vector<std::pair<int, int>> skyOdd;
    qint64 skyOddFor = 0;
  };
  Sized aside_;
  void swapAside();
  // Whether the pictures aside show the still world of that frame whole and as it is.
  bool asideShows(const HubFrame& frame, const LayerKey& key) const;
  LayerKey layerKeyOf(const HubFrame& frame, QSize pixels, double ratio) const;
  // New pictures in use, of that many device pixels, with nothing drawn on them yet.
  void newLayers(QSize pixels, double ratio);
  // The frame made ready ahead and what of the still world it was made for, and the next part.
  using AheadKey = std::tuple<QSize, double, double, QPointF, std::optional<HubBuilding>, int>;
  std::optional<AheadKey> aheadKey_;
  int aheadVersion_ = 0;
  int aheadCell_ = 0;
};

}  // namespace morvane
