#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "hub/hub_ambient.h"
#include "hub/hub_camera.h"
#include "hub/hub_gestures.h"
#include "hub/hub_labels.h"
#include "art/hub_layout.h"
#include "hub/hub_view.h"
#include "hub/iso_painter.h"
#include "hub/picture_cache.h"
#include "hub/city_area.h"
#include "state/state.h"
#include "ui/clock.h"

namespace morvane {

class AppContext;
class ArtIndex;

// The living city behind the panels: the layout's lots, buildings and props with the player's
// own lots on the spare ones, cars and walkers, a sky with clouds, and bursts of coins on
// payday and confetti on a win. Pictures come from the art index; whatever has none is painted.
// It pans and zooms by drag, pinch, wheel and the screen's pad and keys, labels its buildings,
// and reports a tap on a building, its label or an owned lot. It advances on the clock's frame
// tick while shown, and holds still under reduced motion.
class HubGame : public CityArea {
  Q_OBJECT

 public:
  // The eleven pictures that must all exist for the main buildings to be drawn from pictures.
  static const std::array<QString, 11> kMainArtIds;
  // Milliseconds between frames.
  static constexpr int kFrameMs = 16;

  HubGame(AppContext& context, std::function<void(HubBuilding)> onTap, QWidget* parent = nullptr);
  ~HubGame() override;

  // CityArea: the view is built from the state with the screen's highlighted panel.
  void showState(const GameState& state, bool newsUnread,
                 std::optional<Panel> highlighted) override;
  void payday() override;
  void celebrate() override;
  bool ready() const override { return loaded_; }
  void zoomBy(double factor) override;
  void panBy(QPointF offset) override;
  void clearHover() override;
  // The labels keep clear of the cover wherever it lies over the city.
  void keepClearOf(QWidget* cover) override;

  // Replaces what the city shows. Reframes (or, once the player has moved the camera, only
  // re-limits) when the lot count, the tier or the locked buildings change.
  void applyView(HubView view);
  const HubView& view() const { return view_; }

  // Reads the pictures and assembles the scene; runs by itself when first shown.
  void load();
  bool loaded() const { return loaded_; }

  // The camera.
  double zoom() const { return camera_.zoom(); }
  QPointF centre() const { return camera_.centre(); }
  const HubCameraState& camera() const { return camera_; }
  QSizeF viewSize() const { return camera_.view(); }
  QPointF worldToScreen(QPointF world) const { return camera_.worldToScreen(world); }
  void zoomTo(QPointF point, double zoom);
  QRectF focus();
  QRectF bounds();

  // Pictures.
  QString mainArtId(HubBuilding building) const;
  QString standInId(HubBuilding building) const;
  const QImage* sprite(const QString& id) const;
  QRectF spriteBounds(const QString& id, double width) const;
  bool spriteContains(const QString& id, QPointF point, double width) const;
  // The world rectangle of what stands on a lot; spare: its index among the owned lots.
  QRectF lotBounds(const HubLot& lot, std::optional<int> spare = {}) const;

  // Hover and hit tests, in view coordinates. A label under the point takes the hover, as it
  // takes a tap; else the frontmost building there. The hover follows the camera: after a pan
  // or zoom it is found again where the pointer rests.
  std::optional<HubBuilding> hoveredBuilding() const;
  void hoverAt(QPointF point);
  // What a pointer resting at the point would hover, without hovering.
  std::optional<HubBuilding> hoverAtPoint(QPointF point);
  // What a tap at the point would open, without tapping.
  std::optional<HubBuilding> tapTarget(QPointF point);
  double buildingScale(HubBuilding building) const;

  // One frame's time step, as the clock's tick runs it.
  void advance(double seconds);
  // Draws the frame on any canvas the size of the view.
  void paintFrame(QPainter& canvas);
  // Whether a frame keeps its still part (sky, ground, buildings, owned lots and props that do
  // not move) as one picture between frames and redraws only around what moves; off draws
  // everything every frame. On by default; the picture is drawn again whenever the view, the
  // zoom, the size, the hover or the scene changes, and scrolled when the camera pans.
  void setLayerCaching(bool on);
  bool layerCaching() const { return layerCaching_; }
  // How often the still part was drawn whole.
  int layerRenders() const { return layerRenders_; }
  double time() const { return time_; }
  const std::vector<HubMover>& movers() const { return movers_; }
  const std::array<HubCloud, 3>& clouds() const { return clouds_; }
  const std::vector<HubBurst>& bursts() const { return bursts_; }
  const HubLabels& labels();
  // How often the recorded pictures were recorded: the ground, the buildings and the lots.
  int recordings() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Scale {
    double value = 1.0;
    double from = 1.0;
    double to = 1.0;
    double elapsed = 0;
    double duration = 0;
  };
  struct Building {
    HubBuilding building;
    HubLot lot;
    int depth = 0;
    Scale scale;
    PictureCache<BuildingPictureKey> picture;
  };
  struct Lot {
    int index = 0;
    HubLot lot;
    int depth = 0;
    double top = 300;
    PictureCache<LotPictureKey> picture;
  };
  // What received the press of a tap.
  struct Target {
    enum class Kind { label, building, lot } kind;
    std::size_t index = 0;
    HubBuilding building = HubBuilding::office;
  };

  void finishLoading(QHash<QString, QImage> sprites);
  void refit(bool keepPosition);
  void tick();
  void startTicking();
  void arrangeLabels();
  // The camera moved: the hover is found again where the pointer rests.
  void cameraMoved();
  std::vector<QRectF> keepOut() const;
  std::set<std::size_t> hoveredAt(QPointF point, std::optional<HubBuilding>* label = nullptr);
  // The building of the frontmost of these elements: the greatest depth, the later of equals.
  std::optional<HubBuilding> frontmost(const std::set<std::size_t>& indexes) const;
  std::optional<Target> targetAt(QPointF point);
  QPointF local(QPointF point, const HubLot& lot, double scale) const;
  bool hitsBuilding(const Building& b, QPointF point) const;
  bool hitsLot(const Lot& l, QPointF point) const;
  void press(QPointF point);
  void release(QPointF point);
  void cancelPress();
  void animateScale(Building& b, double to, double seconds);
  void drawSprite(QPainter& canvas, const QString& id, QPointF at, double width, bool flip = false,
                  bool lights = false);
  // One element of the world layer: kind 0 building, 1 lot, 2 prop, 3 mover.
  struct Item {
    int depth;
    int kind;
    std::size_t index;
  };
  std::vector<Item> sceneItems() const;
  bool moves(const Item& item) const;
  // The world rectangle an element draws into: empty when it draws nothing, none when unknown.
  std::optional<QRectF> itemBounds(const Item& item);
  // Where the world's origin lies in the view, and the world's transform with it there.
  QPointF worldOffset() const;
  QTransform worldTransform(QPointF offset) const;
  // Sky and clouds (without backdrop, neither; with stillOnly, no clouds), then the world by
  // depth; with an area (view coordinates),
  // only what reaches it. False when a recorded picture was stretched, not final.
  bool drawScene(QPainter& canvas, const QTransform& world, bool stillOnly, const QRectF& area,
                 const std::vector<Item>* items = nullptr, bool backdrop = true);
  void paintCachedFrame(QPainter& canvas);
  // Draws the given device rectangles of the still layer (all of it when whole).
  void drawStill(const std::vector<QRect>& stale, bool whole);
  // Draws the whole scene again around everything that moves, over the still layer.
  void redrawMoving(QPainter& canvas, const QTransform& world);
  void paintOverlay(QPainter& canvas);
  bool drawItem(QPainter& canvas, const Item& item);
  bool drawGround(QPainter& canvas);
  bool drawBuilding(QPainter& canvas, Building& b);
  bool drawLot(QPainter& canvas, Lot& l);
  void drawProp(QPainter& canvas, const HubProp& prop, double time);
  void drawMover(QPainter& canvas, const HubMover& mover, QPointF at, double time);
  std::uint32_t movingBuildings() const;
  IsoPainter& painter();
  void followContext();

  AppContext& context_;
  std::function<void(HubBuilding)> onTap_;
  const HubLayout& layout_;
  const ArtIndex& art_;
  HubView view_;
  int generation_ = 0;  // one per view handed over
  std::optional<IsoPainter> painter_;
  HubRandom random_{7};
  QHash<QString, QImage> sprites_;
  QHash<QString, QImage> nightSprites_;
  std::vector<Building> buildings_;
  std::vector<Lot> lots_;
  std::vector<HubProp> props_;
  std::vector<HubMover> movers_;
  std::array<HubCloud, 3> clouds_;
  std::vector<HubBurst> bursts_;
  PictureCache<GroundPictureKey> ground_;
  HubLabels labels_;
  using LabelKey = std::tuple<double, QPointF, QSizeF, int, std::optional<HubBuilding>, bool,
                              std::vector<QRectF>>;
  std::optional<LabelKey> labelKey_;
  std::set<std::size_t> hovered_;  // indexes into buildings_
  std::optional<QPointF> pointer_;  // where the pointer rests over the view
  QPointer<QWidget> cover_;
  std::optional<QRectF> focus_;
  HubCameraState camera_;
  HubGestureTracker gestures_;
  std::optional<Target> pressed_;
  double startZoom_ = 1.0;
  double time_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
  bool hasMainArt_ = false;
  std::unique_ptr<Clock::Timer> frames_;
  std::int64_t lastTickMs_ = 0;
  std::vector<Subscription> watches_;

  // The still part of the frame, in device pixels, and what it was drawn for.
  using LayerKey =
      std::tuple<QSize, double, double, int, std::optional<HubBuilding>, bool, std::uint32_t>;
  bool layerCaching_ = true;
  QImage layer_;       // sky and still world, the start of every frame
  QImage worldLayer_;  // the still world alone, on transparent pixels
  QImage skyLayer_;
  std::tuple<QSize, double, bool, bool> skyKey_;
  std::optional<LayerKey> layerKey_;
  QPointF layerOffset_;  // where the world origin lies in the view, as the layer drew it
  bool layerFinal_ = false;
  int layerRenders_ = 0;
  int sceneVersion_ = 0;  // one per change of what the city shows
  // Extents drawn around their anchor, found once by recording: movers by (car, index,
  // night), props by (index, night).
  std::map<std::tuple<bool, int, bool>, QRectF> moverExtents_;
  std::map<std::pair<std::size_t, bool>, QRectF> propExtents_;
};

// The city area of the game screen when the city view is on.
CityArea* makeHubCityArea(AppContext& context, std::function<void(Panel)> onOpen);

}  // namespace morvane
