/*
 * Keeps the state of the city and steps it through time, and answers what shows, what moves, where
 * things reach and what a point hits. Buildings, spare lots, props and movers live in their own
 * vectors, and a single list refers to them by kind and index, sorted from back to front. A new
 * view or new sprites change which pictures apply, so both measure the prop speeds again. Each
 * step moves the movers first and then sorts, because the list holds copies of their depths. Hit
 * tests use the same depths, so the thing in front wins.
 */
#include "hub/hub_scene.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "art/art_index.h"
#include "hub/hub_camera.h"
#include "hub/hub_gestures.h"
#include "hub/iso_painter.h"

namespace morvane {

namespace {

// Rounds to a whole number, so anchors at 99.6 and 100.4 both get depth 100 and their order falls
// to kind and index.
int depthOf(double y) {
  return static_cast<int>(std::lround(y));
}

}  // namespace

// The ids mainArtId() puts together, with one home for each of the tiers 0 to 4. setSprites()
// wants them all: with a single one absent, no main building uses its picture.
const std::array<QString, 11> HubScene::kMainArtIds = {
    QStringLiteral("hub/bld_bank"),    QStringLiteral("hub/bld_market"),
    QStringLiteral("hub/bld_news"),    QStringLiteral("hub/bld_office"),
    QStringLiteral("hub/bld_realty"),  QStringLiteral("hub/bld_construction"),
    QStringLiteral("hub/bld_home_t0"), QStringLiteral("hub/bld_home_t1"),
    QStringLiteral("hub/bld_home_t2"), QStringLiteral("hub/bld_home_t3"),
    QStringLiteral("hub/bld_home_t4")};

HubScene::HubScene(const HubLayout& layout, const ArtIndex& art) : layout_(layout), art_(art) {
  for (const HubLot& lot : layout_.lots) {
    if (lot.isMain) {
      // The layout reader refuses a main lot without one of the six buildings.
      if (const auto building = lot.hubBuilding())
        buildings_.push_back({*building, lot, depthOf(lot.anchor.y()), {}});
    } else {
      // The index counts spare lots alone, so it equals the place in `lots_` and also picks the
      // owner's entry in `view_.lots`.
      lots_.push_back({static_cast<int>(lots_.size()), lot, depthOf(lot.anchor.y()), 300});
    }
  }
  props_ = layout_.props;
  // Cars and walkers alternate, so cars get the even places among the movers and walkers the odd
  // ones.
  for (int k = 0; k < 6; ++k) {
    movers_.push_back(HubMover::car(k));
    movers_.push_back(HubMover::walker(k));
  }
  for (int i = 0; i < 3; ++i)
    clouds_[static_cast<std::size_t>(i)].index = i;
  // Needs `props_` filled, as it makes one speed for each prop.
  measurePropSpeeds();
  items_.reserve(buildings_.size() + lots_.size() + props_.size() + movers_.size());
  for (std::size_t i = 0; i < buildings_.size(); ++i)
    items_.push_back({buildings_[i].depth, HubItemKind::building, i});
  for (std::size_t i = 0; i < lots_.size(); ++i)
    items_.push_back({lots_[i].depth, HubItemKind::lot, i});
  // A floating prop takes a fixed depth instead of one from its anchor, so where it hangs over the
  // ground does not decide its order.
  for (std::size_t i = 0; i < props_.size(); ++i)
    items_.push_back({props_[i].floating ? kFloatingDepth : depthOf(props_[i].anchor.y()),
                      HubItemKind::prop, i});
  for (std::size_t i = 0; i < movers_.size(); ++i)
    items_.push_back({movers_[i].depth, HubItemKind::mover, i});
  sortItems();
}

void HubScene::setView(HubModel view) {
  ++revision_;
  view_ = std::move(view);
  // Drops scales halfway through an animation, so no building stays pressed or goes on moving once
  // motion is reduced.
  if (view_.reduceMotion)
    for (HubSceneBuilding& b : buildings_)
      b.scale = {};
  measurePropSpeeds();
}

void HubScene::setSprites(QHash<QString, QImage> sprites) {
  ++revision_;
  sprites_ = std::move(sprites);
  // Decided once here, since bounds and hit tests ask for it again and again.
  hasMainArt_ = std::all_of(kMainArtIds.begin(), kMainArtIds.end(),
                            [this](const QString& id) { return sprites_.contains(id); });
  // A picture arriving for a painted prop can bring it to rest, so the speeds depend on the
  // sprites too.
  measurePropSpeeds();
}

void HubScene::measurePropSpeeds() {
  // Asked for every prop on every step: the picture lookup is done once here.
  propSpeeds_.assign(props_.size(), 0.0);
  // Leaves every speed at zero, which makes moves() count all props as still.
  if (view_.reduceMotion) return;
  for (std::size_t i = 0; i < props_.size(); ++i) {
    const HubProp& p = props_[i];
    // A floating picture bobs as the painted balloon does.
    if (sprite(QStringLiteral("hub/") + QString::fromStdString(p.sprite)))
      propSpeeds_[i] = p.floating ? IsoPainter::propSpeed("prop_balloon") : 0;
    else
      propSpeeds_[i] = IsoPainter::propSpeed(p.sprite);
  }
}

// The pointer leads into `sprites_` and must not be kept across setSprites(), which replaces the
// pictures. Null when there is none by that id.
const QImage* HubScene::sprite(const QString& id) const {
  const auto found = sprites_.constFind(id);
  return found == sprites_.constEnd() ? nullptr : &found.value();
}

// ---- Depth order and motion ----

void HubScene::sortItems() {
  for (HubItem& item : items_)
    if (item.kind == HubItemKind::mover) item.depth = movers_[item.index].depth;
  // Kinds are numbered in the order they are added, so depth, kind and index order them as a
  // stable sort by depth of the list as added would. Between steps the list is all but sorted.
  const auto before = [](const HubItem& a, const HubItem& b) {
    return std::tie(a.depth, a.kind, a.index) < std::tie(b.depth, b.kind, b.index);
  };
  // An insertion sort: everything before i is in order, and item i slides back past those that
  // belong after it. When a mover goes from depth 120 to 131 past a prop at 125, only that prop
  // shifts, by one place; the rest cost one comparison each.
  for (std::size_t i = 1; i < items_.size(); ++i) {
    const HubItem item = items_[i];
    std::size_t j = i;
    for (; j > 0 && before(item, items_[j - 1]); --j)
      items_[j] = items_[j - 1];
    items_[j] = item;
  }
}

// Bit i stands for building i. The bound of 32 keeps the shift within the width of the type,
// beyond which it is undefined.
std::uint32_t HubScene::movingBuildings() const {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < buildings_.size() && i < 32; ++i)
    if (!buildings_[i].scale.settled()) bits |= 1u << i;
  return bits;
}

// Tells only whether an item can change by itself, not whether it is seen: a mover counts as
// moving even while shows() hides it.
bool HubScene::moves(const HubItem& item) const {
  switch (item.kind) {
    case HubItemKind::building:
      return !buildings_[item.index].scale.settled();
    case HubItemKind::lot:
      return false;
    case HubItemKind::prop:
      return propSpeed(item.index) > 0;
    case HubItemKind::mover:
      return true;
  }
  return true;
}

double HubScene::propSpeed(std::size_t prop) const {
  return prop < propSpeeds_.size() ? propSpeeds_[prop] : 0;
}

bool HubScene::shows(const HubItem& item) const {
  switch (item.kind) {
    case HubItemKind::building:
      return true;
    case HubItemKind::lot:
      return occupied(item.index);
    case HubItemKind::prop:
      return view_.tier >= props_[item.index].tier;
    case HubItemKind::mover: {
      const HubMover& mover = movers_[item.index];
      // With reduced motion the walkers disappear, while cars active at the tier stay.
      return mover.active(view_.tier) && (mover.isCar || !view_.reduceMotion);
    }
  }
  return true;
}

// Returns whether anything may look different after the step. That is always so while motion is
// allowed; with reduced motion, only when a burst has ended or a building's scale has stepped.
bool HubScene::advance(double seconds, double viewWidth) {
  ++revision_;
  time_ += seconds;
  bool moving = !view_.reduceMotion;
  for (HubMover& mover : movers_)
    mover.update(seconds, layout_, view_.tier, view_.reduceMotion);
  // Must follow the movers' update, or they would be drawn and ordered by the depth of the step
  // before.
  sortItems();
  for (HubCloud& cloud : clouds_)
    cloud.update(seconds, viewWidth, view_.reduceMotion);
  for (HubBurst& burst : bursts_)
    burst.update(seconds);
  // The count is taken before the dead bursts go, so that the step in which one vanishes is
  // reported as a change.
  const std::size_t bursts = bursts_.size();
  std::erase_if(bursts_, [](const HubBurst& burst) { return !burst.alive(); });
  moving = moving || bursts != bursts_.size();
  for (HubSceneBuilding& b : buildings_) {
    HubScale& s = b.scale;
    // Passes over finished animations, and also keeps a zero duration from reaching the division
    // below. Going from 1.0 to 0.9 in 0.2 s, a step of 0.05 s gives 1.0 - 0.1 * 0.25 = 0.975.
    if (s.elapsed >= s.duration) continue;
    s.elapsed = std::min(s.elapsed + seconds, s.duration);
    // Lands exactly on the target, so a building at rest rejoins what stands still.
    s.value = s.elapsed >= s.duration ? s.to : s.from + (s.to - s.from) * (s.elapsed / s.duration);
    moving = true;
  }
  return moving;
}

void HubScene::resizeClouds(QSizeF view) {
  ++revision_;
  if (view.isEmpty()) return;
  for (HubCloud& cloud : clouds_)
    cloud.resize(view);
}

bool HubScene::prepareClouds(QSizeF view) {
  if (view.isEmpty()) return false;
  bool any = false;
  // prepare() stands before `any`, so it runs for each cloud; the other way round, the first true
  // would skip the rest.
  for (HubCloud& cloud : clouds_)
    any = cloud.prepare(view) || any;
  return any;
}

// Starts from the value shown now, so an animation interrupted at 0.95 turns round there without a
// jump. The index must be one of `buildings_`.
void HubScene::animateScale(std::size_t building, double to, double seconds) {
  ++revision_;
  HubSceneBuilding& b = buildings_[building];
  if (view_.reduceMotion) {
    b.scale = {};
    return;
  }
  b.scale.from = b.scale.value;
  b.scale.to = to;
  b.scale.elapsed = 0;
  b.scale.duration = seconds;
}

double HubScene::buildingScale(HubBuilding building) const {
  for (const HubSceneBuilding& b : buildings_)
    if (b.building == building) return b.scale.value;
  return 1.0;
}

// ---- Pictures and bounds ----

QString HubScene::standInId(HubBuilding building) const {
  // A locked building goes by this name whatever it is, and so takes the construction site's
  // picture and painted height.
  if (view_.locked.count(building) > 0) return QStringLiteral("construction");
  return QString::fromUtf8(hubBuildingName(building).data(),
                           static_cast<qsizetype>(hubBuildingName(building).size()));
}

QString HubScene::mainArtId(HubBuilding building) const {
  // Asking for the name first lets a lock win over the tier: a locked home is a construction site,
  // while an open one at tier 6 is clamped to `hub/bld_home_t4`.
  const QString id = standInId(building);
  if (id == QLatin1String("home"))
    return QStringLiteral("hub/bld_home_t%1").arg(std::clamp(view_.tier, 0, 4));
  return QStringLiteral("hub/bld_") + id;
}

// Owned lots fill the spare ones in order: with two entries in `view_.lots`, spare lots 0 and 1
// are occupied and the others are empty.
bool HubScene::occupied(std::size_t lot) const {
  return lot < lots_.size() && static_cast<std::size_t>(lots_[lot].index) < view_.lots.size();
}

QString HubScene::occupantArtId(std::size_t lot) const {
  if (!occupied(lot)) return {};
  const HubLotModel& owned = view_.lots[static_cast<std::size_t>(lots_[lot].index)];
  return QStringLiteral("buildings/%1_%2")
      .arg(QString::fromStdString(owned.kind), QString::fromStdString(owned.typeId));
}

QRectF HubScene::spriteBounds(const QString& id, double width) const {
  const QImage* image = sprite(id);
  if (!image) return {};
  // The art index's size comes first, and the loaded image's own serves only when the index has
  // none. The result is relative to the anchor, so callers move it into the world.
  QSizeF size = art_.size(id);
  if (size.isEmpty()) size = QSizeF(image->size());
  const QRectF opaque = art_.has(id) ? art_.boundsFor(id) : QRectF(QPointF(0, 0), size);
  return HubCamera::spriteBounds(size, opaque, width);
}

bool HubScene::spriteContains(const QString& id, QPointF point, double width) const {
  const QImage* image = sprite(id);
  if (!image) return false;
  QSizeF size = art_.size(id);
  if (size.isEmpty()) size = QSizeF(image->size());
  if (size.isEmpty()) return false;
  // Turns a point about the anchor, which is the bottom middle of the picture, into the picture's
  // pixels. For a picture of 400 by 300 drawn 200 wide, s is 0.5 and the point (0, -50) becomes
  // (200, 200).
  const double s = width / size.width();
  return art_.containsPixel(id,
                            QPointF((point.x() + width / 2) / s, point.y() / s + size.height()));
}

// The world rectangle of what stands on a lot. `spare` is the place among the spare lots; without
// it, or past the owned ones, a spare lot gets the box of a painted building.
QRectF HubScene::lotBounds(const HubLot& lot, std::optional<int> spare) const {
  const std::optional<HubBuilding> building = lot.isMain ? lot.hubBuilding() : std::nullopt;
  const double w = lot.size * layout_.tileWidth;
  QString id;
  if (building && hasMainArt_)
    id = mainArtId(*building);
  else if (spare && *spare >= 0 && static_cast<std::size_t>(*spare) < view_.lots.size()) {
    const HubLotModel& owned = view_.lots[static_cast<std::size_t>(*spare)];
    id = QStringLiteral("buildings/%1_%2")
             .arg(QString::fromStdString(owned.kind), QString::fromStdString(owned.typeId));
  }
  // An id alone is not enough: an owned lot whose picture is not loaded falls through to the
  // painted size.
  if (!id.isEmpty() && sprite(id)) return spriteBounds(id, w).translated(lot.anchor);
  const double height = building ? IsoPainter::buildingHeight(standInId(*building).toStdString(),
                                                              view_.tier, lot.size)
                                 : 560;
  const double h = lot.size * layout_.tileHeight;
  // The anchor is the middle of the bottom edge. With w 200, h 100 and a height of 560, the box
  // runs from (-100, -610) to (100, 0) around it.
  return QRectF(QPointF(-w / 2, -h / 2 - height), QPointF(w / 2, 0)).translated(lot.anchor);
}

QRectF HubScene::focus() const {
  QRectF united;
  for (const HubSceneBuilding& b : buildings_)
    united |= lotBounds(b.lot).adjusted(-40, -40, 40, 40);
  // The smaller of the two counts, since the view may list more owned lots than the layout has
  // spare ones.
  const std::size_t owned = std::min(view_.lots.size(), lots_.size());
  for (std::size_t i = 0; i < owned; ++i)
    united |= lotBounds(lots_[i].lot, static_cast<int>(i)).adjusted(-40, -40, 40, 40);
  return united;
}

QRectF HubScene::limits(const QRectF& focus) const {
  const auto island = layout_.island();
  QRectF box(QPointF(island[3].x() - 60, island[0].y() - 460),
             QPointF(island[1].x() + 60, island[2].y() + 160));
  // Can only widen the island's box, so the focus fits with a margin even where it reaches past
  // the island.
  if (!focus.isEmpty()) box |= focus.adjusted(-80, -80, 80, 80);
  return box;
}

std::optional<QPointF> HubScene::officeTop() const {
  for (const HubSceneBuilding& b : buildings_)
    if (b.building == HubBuilding::office) return QPointF(b.lot.anchor.x(), lotBounds(b.lot).top());
  return std::nullopt;
}

// ---- Hit tests ----

bool HubScene::hitsBuilding(std::size_t building, QPointF world) const {
  const HubSceneBuilding& b = buildings_[building];
  // A scale of zero or less would break the division. Dividing undoes the scaling about the
  // anchor: at 0.9, a point 90 to the right is tested at 100.
  const double scale = b.scale.value > 0 ? b.scale.value : 1.0;
  const QPointF p = (world - b.lot.anchor) / scale;
  const double width = b.lot.size * layout_.tileWidth;
  // Unset means there is no picture to ask, which differs from false, where the picture has no
  // pixel at that point.
  std::optional<bool> spriteHit;
  if (hasMainArt_) spriteHit = spriteContains(mainArtId(b.building), p, width);
  return HubHit::building(p, width, lotBounds(b.lot).translated(-b.lot.anchor), spriteHit);
}

bool HubScene::hitsLot(std::size_t lot, QPointF world) const {
  if (!occupied(lot)) return false;
  const HubSceneLot& l = lots_[lot];
  const QPointF p = world - l.lot.anchor;
  const double width = l.lot.size * layout_.tileWidth;
  const QString id = occupantArtId(lot);
  std::optional<bool> spriteHit;
  if (sprite(id)) spriteHit = spriteContains(id, p, width);
  return HubHit::spareLot(p, width, l.top, true, spriteHit);
}

std::set<std::size_t> HubScene::buildingsAt(QPointF world) const {
  std::set<std::size_t> under;
  for (std::size_t i = 0; i < buildings_.size(); ++i)
    if (hitsBuilding(i, world)) under.insert(i);
  return under;
}

std::optional<HubBuilding> HubScene::frontmost(const std::set<std::size_t>& buildings) const {
  std::optional<std::size_t> best;
  // The set runs in rising index, so `>=` gives equal depths to the later building, as the sorted
  // list does.
  for (std::size_t i : buildings)
    if (!best || buildings_[i].depth >= buildings_[*best].depth) best = i;
  if (!best) return std::nullopt;
  return buildings_[*best].building;
}

std::optional<HubTarget> HubScene::targetAt(QPointF world) const {
  // Frontmost first: the greatest depth, and of equal depths the one added later.
  std::vector<HubItem> candidates;
  for (const HubItem& item : items())
    if (item.kind == HubItemKind::building || item.kind == HubItemKind::lot)
      candidates.push_back(item);
  // Walks the sorted list from its end, so the first hit is the one in front. A lot's target names
  // realty as its building, and its index counts spare lots.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (it->kind == HubItemKind::building && hitsBuilding(it->index, world))
      return HubTarget{HubTarget::Kind::building, it->index, buildings_[it->index].building};
    if (it->kind == HubItemKind::lot && hitsLot(it->index, world))
      return HubTarget{HubTarget::Kind::lot, it->index, HubBuilding::realty};
  }
  return std::nullopt;
}

}  // namespace morvane
