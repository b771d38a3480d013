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

#include "art/hub_layout.h"
#include "base/observable.h"
#include "hub/city_area.h"
#include "hub/hub_ambient.h"
#include "hub/hub_camera.h"
#include "hub/hub_gestures.h"
#include "hub/hub_labels.h"
#include "hub/hub_model.h"
#include "hub/hub_renderer.h"
#include "hub/hub_scene.h"
#include "hub/iso_painter.h"
#include "ui/clock.h"

namespace morvane {

class AppContext;
class ArtIndex;

// The living city behind the panels: the layout's lots, buildings and props with the player's
// own lots on the spare ones, cars and walkers, a sky with clouds, and bursts of coins on
// payday and confetti on a win. Pictures come from the art index; whatever has none is painted.
// It pans and zooms by drag, pinch, wheel and the screen's pad and keys, labels its buildings,
// and reports a tap on a building, its label or an owned lot. While shown it steps on the clock
// whenever something in view will next look different (what moves is drawn on whole device
// pixels), and holds still under reduced motion.
class HubGame : public CityArea {
  Q_OBJECT

 public:
  static constexpr const std::array<QString, 11>& kMainArtIds = HubScene::kMainArtIds;
  // The fewest milliseconds between two frames.
  static constexpr int kFrameMs = kHubFrameMs;
  // Milliseconds between steps while nothing in view will change soon: the streets go on, and
  // the frames come back as soon as a car or walker nears the view.
  static constexpr int kRestMs = 250;

  // How the city steps on: whenever something in view looks different, now and then while
  // nothing in view will soon, or not at all while it cannot be seen.
  enum class Pace { frames, resting, stopped };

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
  // Rasterises a part of what the city would show at that size, so the frame after a resize
  // to it only copies pixels.
  bool prepareStep(QSize size) override;
  void holdFrame() override;

  // Replaces what the city shows. Reframes (or, once the player has moved the camera, only
  // re-limits) when the lot count, the tier or the locked buildings change.
  void applyView(HubModel view);
  const HubModel& view() const { return scene_.view(); }
  const HubScene& scene() const { return scene_; }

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
  QString mainArtId(HubBuilding building) const { return scene_.mainArtId(building); }
  QString standInId(HubBuilding building) const { return scene_.standInId(building); }
  const QImage* sprite(const QString& id) const { return scene_.sprite(id); }
  QRectF spriteBounds(const QString& id, double width) const {
    return scene_.spriteBounds(id, width);
  }
  bool spriteContains(const QString& id, QPointF point, double width) const {
    return scene_.spriteContains(id, point, width);
  }
  // The world rectangle of what stands on a lot; spare: its index among the owned lots.
  QRectF lotBounds(const HubLot& lot, std::optional<int> spare = {}) const {
    return scene_.lotBounds(lot, spare);
  }

  // Hover and hit tests, in view coordinates. A label under the point takes the hover, as it
  // takes a tap; else the frontmost building there. The hover follows the camera: after a pan
  // or zoom it is found again where the pointer rests.
  std::optional<HubBuilding> hoveredBuilding() const { return scene_.frontmost(hovered_); }
  void hoverAt(QPointF point);
  // What a pointer resting at the point would hover, without hovering.
  std::optional<HubBuilding> hoverAtPoint(QPointF point);
  // What a tap at the point would open, without tapping.
  std::optional<HubBuilding> tapTarget(QPointF point);
  double buildingScale(HubBuilding building) const { return scene_.buildingScale(building); }

  // One time step, as the clock runs it; plans the next.
  void advance(double seconds);
  Pace pace() const { return pace_; }
  // What moves, as the next frame draws it, and when each will next look different.
  std::vector<HubMotion> motions();
  // Seconds until something in view will look different, as the next step is planned.
  double untilNextChange();
  // Draws the frame on any canvas the size of the view.
  void paintFrame(QPainter& canvas);
  // Whether a frame keeps its still part (sky, ground, buildings, owned lots, props that do
  // not move, and the labels) as one picture between frames and redraws only around what
  // moves; off draws everything every frame. On by default.
  void setLayerCaching(bool on);
  bool layerCaching() const { return renderer_.layerCaching(); }
  // How often the still world was drawn whole.
  int layerRenders() const { return renderer_.layerRenders(); }
  // How often the labels were drawn into the still picture.
  int labelRenders() const { return renderer_.labelRenders(); }
  // How often a frame painted the sky, which a resize needs at the new size.
  int skyRenders() const { return renderer_.skyRenders(); }
  // How often the still world around what moves was drawn anew behind and in front of it.
  int splitRenders() const { return renderer_.splitRenders(); }
  // How often a cloud's step was copied with the sky it lies on from one picture of the two.
  int cloudCopies() const { return renderer_.cloudCopies(); }
  double time() const { return scene_.time(); }
  const std::vector<HubMover>& movers() const { return scene_.movers(); }
  const std::array<HubCloud, 3>& clouds() const { return scene_.clouds(); }
  const std::vector<HubBurst>& bursts() const { return scene_.bursts(); }
  const HubLabels& labels();
  // How often the recorded pictures were recorded: the ground, the buildings and the lots.
  int recordings() const { return renderer_.recordings(); }
  // How often their tiles were rasterised.
  int rasterPasses() const { return renderer_.rasterPasses(); }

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
  void finishLoading(QHash<QString, QImage> sprites);
  // The world rectangles a change of an owned lot or of the highlight may draw anew.
  QRectF lotArea(std::size_t lot) const;
  QRectF buildingArea(const HubSceneBuilding& b) const;
  void refit(bool keepPosition);
  void tick();
  // A step in `ms` milliseconds, in place of any planned.
  void stepIn(int ms, Pace pace);
  void stop();
  // Frames again at once, as something may now move in view.
  void wake();
  // Whether any of the city can be seen at all, given what of it is not covered.
  bool seen(const QRegion& visible) const;
  // Marks for repainting where things moved from and to.
  void updateMoving(const std::vector<HubMotion>& motions);
  void updateMoving();
  HubFrame frame() const { return frameOf(camera_, size()); }
  // How the city is looked at through a camera in a view of that size.
  HubFrame frameOf(const HubCameraState& camera, QSize view) const;
  void arrangeLabels();
  std::vector<HubLabelInput> labelInputs(const HubCameraState& camera) const;
  // The camera moved: the hover is found again where the pointer rests.
  void cameraMoved();
  std::vector<QRectF> keepOut() const;
  std::set<std::size_t> hoveredAt(QPointF point, std::optional<HubBuilding>* label = nullptr);
  std::optional<HubTarget> targetAt(QPointF point);
  void press(QPointF point);
  void release(QPointF point);
  void cancelPress();
  void animateScale(std::size_t building, double to, double seconds);
  void followContext();

  AppContext& context_;
  std::function<void(HubBuilding)> onTap_;
  const HubLayout& layout_;
  const ArtIndex& art_;
  HubScene scene_;
  HubRenderer renderer_;
  int generation_ = 0;  // one per view handed over
  HubLabels labels_;
  using LabelKey = std::tuple<double, QPointF, QSizeF, int, std::optional<HubBuilding>, bool,
                              std::vector<QRectF>>;
  std::optional<LabelKey> labelKey_;
  // The labels last made ready beside a pane: for what size, camera, view and density.
  std::optional<std::tuple<QSize, double, QPointF, int, double>> labelsAhead_;
  std::set<std::size_t> hovered_;   // indexes into the scene's buildings
  std::optional<QPointF> pointer_;  // where the pointer rests over the view
  QPointer<QWidget> cover_;
  std::optional<QRectF> focus_;
  HubCameraState camera_;
  HubGestureTracker gestures_;
  std::optional<HubTarget> pressed_;
  double startZoom_ = 1.0;
  bool loading_ = false;
  bool loaded_ = false;
  std::unique_ptr<Clock::Timer> frames_;  // kept from step to step
  bool armed_ = false;                    // whether a step is due
  Pace pace_ = Pace::stopped;
  std::int64_t lastTickMs_ = 0;
  std::int64_t dueMs_ = 0;  // when the planned step comes
  // What moves, as the frames drew it last, by id.
  std::vector<HubMotion> shown_;
  std::vector<HubMotion> next_;
  std::vector<Subscription> watches_;
};

// Where a frame must repaint (view coordinates), given what moves as the frames drew it last
// and as it is now, each by id: around each that looks different, where it was and where it
// is, and around each that came or went. Those that look the same keep in `now` the record of
// how they were drawn; `now` comes back in the order of their ids.
std::vector<QRect> changedAreas(const std::vector<HubMotion>& drawn, std::vector<HubMotion>& now);

// The city area of the game screen when the city view is on.
CityArea* makeHubCityArea(AppContext& context, std::function<void(Panel)> onOpen);

}  // namespace morvane
