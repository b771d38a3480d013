#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "art/hub_layout.h"
#include "hub/hub_ambient.h"
#include "hub/hub_model.h"

namespace morvane {

class ArtIndex;

// What the world layer of the city is made of, one kind per element, in the order the scene
// lists them: of equal depths, the earlier kind is drawn first.
enum class HubItemKind { building, lot, prop, mover };

// One element of the world layer, by its depth: what lies deeper is drawn first.
struct HubItem {
  int depth = 0;
  HubItemKind kind = HubItemKind::building;
  std::size_t index = 0;  // into the scene's list of that kind

  bool operator==(const HubItem&) const = default;
};

// A building's press animation: its scale goes from `from` to `to` over `duration` seconds.
struct HubScale {
  double value = 1.0;
  double from = 1.0;
  double to = 1.0;
  double elapsed = 0;
  double duration = 0;

  bool settled() const { return value == 1.0 && elapsed >= duration; }
};

struct HubSceneBuilding {
  HubBuilding building;
  HubLot lot;
  int depth = 0;
  HubScale scale;
};

// A spare lot of the layout; what stands on it is the view's owned lot of the same index.
struct HubSceneLot {
  int index = 0;
  HubLot lot;
  int depth = 0;
  // How high above the anchor what stands on it reaches; known once it has been drawn.
  double top = 300;
};

// What a press or a tap lands on.
struct HubTarget {
  enum class Kind { label, building, lot } kind;
  std::size_t index = 0;
  HubBuilding building = HubBuilding::office;
};

// The city as numbers: its elements and their depth order, what each stands on and takes up in
// the world, what a world point hits, and how one time step moves the streets, clouds, bursts
// and pressed buildings. Nothing here draws.
class HubScene {
 public:
  static constexpr int kFloatingDepth = 1048575;
  // The eleven pictures that must all exist for the main buildings to be drawn from pictures.
  static const std::array<QString, 11> kMainArtIds;

  HubScene(const HubLayout& layout, const ArtIndex& art);

  const HubLayout& layout() const { return layout_; }
  const HubModel& view() const { return view_; }
  // Takes the view; a view under reduced motion puts every pressed building back at rest.
  void setView(HubModel view);
  // The loaded pictures; the main buildings use theirs only when all eleven are there.
  void setSprites(QHash<QString, QImage> sprites);
  const QImage* sprite(const QString& id) const;
  bool hasMainArt() const { return hasMainArt_; }

  const std::vector<HubSceneBuilding>& buildings() const { return buildings_; }
  const std::vector<HubSceneLot>& lots() const { return lots_; }
  std::vector<HubSceneLot>& lots() { return lots_; }
  const std::vector<HubProp>& props() const { return props_; }
  const std::vector<HubMover>& movers() const { return movers_; }
  const std::array<HubCloud, 3>& clouds() const { return clouds_; }
  const std::vector<HubBurst>& bursts() const { return bursts_; }
  double time() const { return time_; }
  // The time props animate with: 0 under reduced motion.
  double animationTime() const { return view_.reduceMotion ? 0 : time_; }

  // The world layer by depth; elements of equal depth in the order they were added: buildings,
  // spare lots, props, movers.
  const std::vector<HubItem>& items() const { return items_; }
  // Whether an element changes from one step to the next.
  bool moves(const HubItem& item) const;
  // World units a second by which the fastest part of a prop moves; 0 while it stands still.
  double propSpeed(std::size_t prop) const;
  // Whether it draws anything at all under the current view.
  bool shows(const HubItem& item) const;
  // Bit i: building i is scaled or on its way.
  std::uint32_t movingBuildings() const;

  // One time step. True when anything on the streets, in the sky or in the air moved.
  bool advance(double seconds, double viewWidth);
  void resizeClouds(QSizeF view);
  // The clouds' outlines for a view of that size, made ready ahead; false when they are.
  bool prepareClouds(QSizeF view);
  void animateScale(std::size_t building, double to, double seconds);
  double buildingScale(HubBuilding building) const;
  void addBurst(HubBurst burst) {
    bursts_.push_back(std::move(burst));
    ++revision_;
  }
  // Counts the changes of the view, the pictures and of what moves: equal, nothing moved.
  std::uint64_t revision() const { return revision_; }
  HubRandom& random() { return random_; }

  // Pictures and the world rectangles of what stands on lots.
  QString standInId(HubBuilding building) const;
  QString mainArtId(HubBuilding building) const;
  // The picture of what stands on spare lot i, or empty when it stands empty.
  QString occupantArtId(std::size_t lot) const;
  bool occupied(std::size_t lot) const;
  QRectF spriteBounds(const QString& id, double width) const;
  bool spriteContains(const QString& id, QPointF point, double width) const;
  QRectF lotBounds(const HubLot& lot, std::optional<int> spare = {}) const;
  // What the camera frames: every building and owned lot with a margin.
  QRectF focus() const;
  // How far the camera may go: the island, and the focus with room around it.
  QRectF limits(const QRectF& focus) const;
  // The top of the office in the world, where the payday coins leap from.
  std::optional<QPointF> officeTop() const;

  // Hit tests at a world point.
  bool hitsBuilding(std::size_t building, QPointF world) const;
  bool hitsLot(std::size_t lot, QPointF world) const;
  std::set<std::size_t> buildingsAt(QPointF world) const;
  // The building of the frontmost of these: the greatest depth, the later of equals.
  std::optional<HubBuilding> frontmost(const std::set<std::size_t>& buildings) const;
  // The frontmost building or owned lot at the point; a lot reports the realty building.
  std::optional<HubTarget> targetAt(QPointF world) const;

 private:
  void measurePropSpeeds();
  // The movers' items take their depths again and move to their places: only the few that
  // crossed a neighbour do.
  void sortItems();

  const HubLayout& layout_;
  const ArtIndex& art_;
  HubModel view_;
  QHash<QString, QImage> sprites_;
  bool hasMainArt_ = false;
  HubRandom random_{7};
  std::vector<HubSceneBuilding> buildings_;
  std::vector<HubSceneLot> lots_;
  std::vector<HubProp> props_;
  std::vector<double> propSpeeds_;  // of each prop under the current view and pictures
  std::vector<HubMover> movers_;
  std::array<HubCloud, 3> clouds_;
  std::vector<HubBurst> bursts_;
  std::vector<HubItem> items_;  // asked for by every step and every frame: kept in order
  double time_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace morvane
