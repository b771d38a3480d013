// Renders the city's painted pictures to PNGs for looking at them, not a test: every building
// at every tier, every owned lot, prop, walker and car, by day and by night, and the whole
// island early and late in a game, drawn directly and replayed from recorded pictures.
//
//   morvane_hub_gallery --out DIR [--assets DIR] [--zoom F]
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/asset_bundle.h"
#include "art/hub_layout.h"
#include "hub/iso_painter.h"
#include "hub/picture_cache.h"

using namespace morvane;

namespace {

QColor skyColour(bool night) {
  return QColor::fromRgba(night ? 0xFF2E3D55 : 0xFFE3F2F3);
}

// A sheet of equal cells; each cell is drawn in world units around its own origin.
class Sheet {
 public:
  // The image is the grid's world size times the scale, rounded up so that a fraction of a pixel
  // at the edge is kept: 5 columns of 620 at scale 0.4 make 1240 pixels.
  Sheet(int columns, int rows, QSizeF cellWorld, QPointF originInCell, double scale, bool night)
      : columns_(columns),
        cellWorld_(cellWorld),
        origin_(originInCell),
        scale_(scale),
        image_(static_cast<int>(std::ceil(columns * cellWorld.width() * scale)),
               static_cast<int>(std::ceil(rows * cellWorld.height() * scale)),
               QImage::Format_ARGB32_Premultiplied) {
    // QImage leaves new pixels uninitialised, so the sheet has to be filled before a cell is
    // drawn.
    image_.fill(skyColour(night));
  }

  // Cells count row by row: with 5 columns, index 7 is column 2 of row 1. Each call opens its own
  // painter, so pen and transform changes made by one callback don't reach the next, and the image
  // has no active painter left when save runs. Nothing clips the drawing, so a picture larger than
  // its cell spills into its neighbours.
  void cell(int index, const std::function<void(QPainter&)>& draw) {
    QPainter canvas(&image_);
    canvas.setRenderHint(QPainter::Antialiasing);
    const int col = index % columns_;
    const int row = index / columns_;
    // Scaling comes before the translations, so that cell offsets, the origin and the callback's
    // coordinates are all in world units.
    canvas.scale(scale_, scale_);
    canvas.translate(col * cellWorld_.width(), row * cellWorld_.height());
    canvas.setPen(QPen(QColor(0, 0, 0, 40), 2));
    canvas.drawRect(QRectF(QPointF(0, 0), cellWorld_));
    canvas.translate(origin_);
    draw(canvas);
  }

  bool save(const QString& path) const { return image_.save(path); }

 private:
  int columns_;
  QSizeF cellWorld_;
  QPointF origin_;
  double scale_;
  QImage image_;
};

struct Owned {
  std::string kind;
  std::string typeId;
  // Read by the island pictures only; the sheet of lots draws each entry both ways.
  bool vacant = false;
};

// Entries go to the spare lots by position; those beyond the number of spare lots are not shown on
// the island.
const std::vector<Owned> kOwned = {
    {"property", "studio", false},     {"property", "apartment", true},
    {"property", "duplex", false},     {"property", "shop", true},
    {"business", "foodcart", false},   {"business", "onlinestore", false},
    {"business", "laundromat", false}, {"business", "cafe", false},
    {"property", "castle", true},
};

const std::vector<std::string> kBuildings = {"bank",   "market", "news",        "office",
                                             "realty", "home",   "construction"};

const std::vector<std::string> kProps = {
    "prop_tree_1",  "prop_tree_2",   "prop_tree_3", "prop_lamp",    "prop_bench",
    "prop_flowers", "prop_fountain", "prop_statue", "prop_busstop", "prop_balloon"};

// The city at one moment: what the hub game would hand the painter.
struct CityScene {
  int tier = 4;
  bool night = false;
  // Names of buildings on the main lots that are drawn as a construction site instead.
  std::set<std::string> locked;
  std::vector<Owned> lots;  // shown on the spare lots in order
  // Passed to the props, and sets the walkers' step phase as 9 * time + k.
  double time = 0;
};

// A draw call held back until everything is sorted by depth. The closures keep references to the
// painter and, for lots and props, to the scene and drawCity's locals, so they must run before
// drawCity returns.
struct Placed {
  double depth;
  // The index at insertion, which decides between equal depths.
  int order;
  std::function<void(QPainter&)> draw;
};

// The movers' positions along the two streets, as the ambient life places them.
void addMovers(std::vector<Placed>& placed, const IsoPainter& painter, const CityScene& scene) {
  const HubLayout& layout = painter.layout();
  const int count = std::array{1, 2, 3, 4, 6}[std::clamp(scene.tier, 0, 4)];
  for (int k = 0; k < count; ++k) {
    for (bool isCar : {true, false}) {
      const HubPath* path = layout.path(k % 2 == 1 ? HubLayout::kNorthSouth : HubLayout::kWestEast);
      if (path == nullptr) continue;
      const QPointF first = path->points.front();
      const QPointF last = path->points.back();
      // The direction flips every two pairs: k = 0 and 1 go forward, 2 and 3 backward, 4 and 5
      // forward again. The same sign also moves the lane to the other side of the street.
      const int sign = (k / 2) % 2 == 1 ? -1 : 1;
      // The fraction of the street already covered, wrapped into 0 to 1: for k = 3 the car is at
      // 1.11 - 1 = 0.11 and the walker, 0.2 further on, at 0.31.
      const double progress = std::fmod(0.37 * k + (isCar ? 0 : 0.2), 1.0);
      const double lane = isCar ? 0.22 : (k % 2 == 0 ? 0.44 : 0.48);
      // The sideways step is half a tile's width and height times the lane, leaning right on the
      // north-south street and left on the other.
      const double x0 = (k % 2 == 1 ? 1 : -1) * layout.tileWidth / 2;
      const QPointF position =
          first + (last - first) * progress + QPointF(x0, layout.tileHeight / 2) * lane * sign;
      const QPointF d = (last - first) * sign;
      // The depth is the y of the position without rounding, unlike that of buildings, lots and
      // props. The scene is captured by value here, the painter by reference.
      placed.push_back({position.y(), static_cast<int>(placed.size()),
                        [&painter, position, d, k, isCar, scene](QPainter& canvas) {
                          if (isCar)
                            painter.car(canvas, position, d, QColor::fromRgba(kCarColours[k % 4]));
                          else
                            painter.walker(canvas, position, kWalkerLooks[k % 4], !(d.y() > 0),
                                           9 * scene.time + k, d.x() >= 0 ? 1 : -1);
                        }});
    }
  }
}

// Draws the whole island in world coordinates, through recorded pictures when caches are given.
struct CityCaches {
  PictureCache<GroundPictureKey> ground;
  // One cache for each main lot, under the same index; lots does the same for the spare ones.
  // drawCity sets both sizes.
  std::vector<PictureCache<BuildingPictureKey>> buildings;
  std::vector<PictureCache<LotPictureKey>> lots;
};

// Draws the ground at once, then collects buildings, lots, props and movers and draws them from
// back to front. Without caches everything is drawn directly; with them the ground, buildings and
// lots go through their caches, while props and movers, which depend on the time, are still drawn
// directly.
void drawCity(QPainter& canvas, IsoPainter& painter, const CityScene& scene, CityCaches* caches) {
  const HubLayout& layout = painter.layout();
  painter.setNight(scene.night);
  const std::vector<HubLot> spare = layout.spareLots();
  const std::vector<HubLot> main = layout.mainLots();
  std::set<std::string> occupied;
  // The ids of the occupied lots joined with commas, such as "a,b". It is part of the ground's key
  // because the ground is drawn differently for another set of occupied lots.
  std::string joined;
  for (std::size_t i = 0; i < spare.size() && i < scene.lots.size(); ++i) {
    occupied.insert(spare[i].id);
    joined += (joined.empty() ? "" : ",") + spare[i].id;
  }
  const auto ground = [&](QPainter& c) { painter.ground(c, layout.lots, occupied); };
  if (caches)
    caches->ground.drawCached(canvas, {scene.night, joined}, ground);
  else
    ground(canvas);

  std::vector<Placed> placed;
  // Sized before any closure runs, since the closures index into these vectors. A later call with
  // the same layout keeps the entries it finds.
  if (caches) {
    caches->buildings.resize(main.size());
    caches->lots.resize(spare.size());
  }
  for (std::size_t i = 0; i < main.size(); ++i) {
    // Copied, as are the name, the flag and the index in the capture list: the closure runs after
    // the loop has ended, when references to them would dangle.
    const HubLot lot = main[i];
    const std::string name = lot.building.value_or("");
    const bool locked = scene.locked.contains(name);
    placed.push_back(
        {std::round(lot.anchor.y()), static_cast<int>(placed.size()),
         [&, lot, name, locked, i](QPainter& c) {
           c.save();
           c.translate(lot.anchor);
           // Sets night and tier itself, because the painter is shared and may have been left in
           // another state. These are the values in the cache key, which needs no building name
           // since each lot has its own cache.
           const auto draw = [&](QPainter& r) {
             painter.setNight(scene.night);
             painter.setTier(scene.tier);
             painter.building(r, locked ? "construction" : name, scene.tier, lot.size);
           };
           if (caches)
             caches->buildings[i].drawCached(c, {locked, scene.night, scene.tier}, draw);
           else
             draw(c);
           c.restore();
         }});
  }
  for (std::size_t i = 0; i < spare.size() && i < scene.lots.size(); ++i) {
    const HubLot lot = spare[i];
    const Owned owned = scene.lots[i];
    placed.push_back({std::round(lot.anchor.y()), static_cast<int>(placed.size()),
                      [&, lot, owned, i](QPainter& c) {
                        c.save();
                        // The move to the anchor stays outside the cached drawing, so the picture
                        // itself is made around the origin.
                        c.translate(lot.anchor);
                        const auto draw = [&](QPainter& r) {
                          painter.setNight(scene.night);
                          painter.lot(r, owned.kind, owned.typeId, owned.vacant, lot.size);
                        };
                        if (caches)
                          caches->lots[i].drawCached(c,
                                                     {owned.kind, owned.typeId, owned.vacant,
                                                      scene.night, false, painter.tier()},
                                                     draw);
                        else
                          draw(c);
                        c.restore();
                      }});
  }
  for (const HubProp& prop : layout.props) {
    // A prop appears from its own tier upward: one with tier 2 is absent at tiers 0 and 1.
    if (scene.tier < prop.tier) continue;
    // Floating props get a depth far beyond the island's coordinates, so they are drawn over
    // everything that stands on the ground.
    placed.push_back({prop.floating ? 1048575.0 : std::round(prop.anchor.y()),
                      static_cast<int>(placed.size()), [&, prop](QPainter& c) {
                        painter.setNight(scene.night);
                        painter.prop(c, prop.sprite, prop.anchor, prop.size, scene.time);
                      }});
  }
  // Added last, so at equal depth a mover is drawn over a building or prop. Rounding matters too:
  // a building at y 700.4 sorts as 700, behind a mover at 700.2.
  addMovers(placed, painter, scene);
  // A smaller y is further back and is drawn first. No two entries share an order, so the result
  // is the same on every run.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.depth < b.depth || (a.depth == b.depth && a.order < b.order);
  });
  for (const Placed& p : placed)
    p.draw(canvas);
}

// Close-ups of the island at full size, in world rectangles: the centre, a corner of the
// cliffs with a road running off the edge, and a street crossing with lots and walkways.
const std::vector<std::pair<QString, QRectF>> kCloseUps = {
    {QStringLiteral("centre"), {1500, 300, 1400, 1000}},
    {QStringLiteral("edge"), {3300, 900, 1100, 800}},
    {QStringLiteral("crossing"), {800, 900, 1300, 900}},
};

bool saveIsland(const QString& path, IsoPainter& painter, const CityScene& scene, double zoom,
                CityCaches* caches, bool closeUps = false) {
  const HubLayout& layout = painter.layout();
  // The island with a margin of 200 units left, right and below and 500 above, where tall pictures
  // need room.
  const QRectF world(-200, -500, layout.groundWidth + 400, layout.groundHeight + 700);
  QImage image((world.size() * zoom).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(skyColour(scene.night));
  QPainter canvas(&image);
  canvas.scale(zoom, zoom);
  // Brings the margin's corner to pixel (0, 0); at zoom 0.35 the world's origin lands on pixel
  // (70, 175).
  canvas.translate(-world.topLeft());
  drawCity(canvas, painter, scene, caches);
  // Painting has to finish before the image is saved and copied.
  canvas.end();
  bool saved = image.save(path);
  if (closeUps)
    for (const auto& [name, rect] : kCloseUps) {
      // From world units to pixels of this image: at zoom 1 the centre's corner (1500, 300)
      // becomes (1700, 800).
      const QRectF pixels((rect.topLeft() - world.topLeft()) * zoom, rect.size() * zoom);
      QString closePath = path;
      closePath.replace(QStringLiteral(".png"), "_" + name + ".png");
      // The save stands to the left of &&, so each close-up is written even after an earlier one
      // failed.
      saved = image.copy(pixels.toRect()).save(closePath) && saved;
    }
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  // Lets the tool run without a display, unless the caller has chosen a platform. It must come
  // before the application object, which loads the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"out", "Folder to write the PNGs to.", "dir"},
                     {"assets", "Asset root.", "dir", QStringLiteral(MORVANE_SOURCE_DIR)},
                     {"zoom", "Scale of the island pictures.", "factor", "0.35"}});
  parser.addHelpOption();
  parser.process(app);
  // A missing --out exits with 2; a folder, layout or picture that fails exits with 1.
  if (!parser.isSet("out")) {
    std::fprintf(stderr, "--out DIR is required\n");
    return 2;
  }
  const QDir out(parser.value("out"));
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
    return 1;
  }
  HubLayout layout;
  try {
    layout = HubLayout::load(AssetBundle(parser.value("assets")));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read the layout: %s\n", e.what());
    return 1;
  }
  IsoPainter painter(layout);
  bool ok = true;
  // Reports one picture and remembers a failure for the exit code, without stopping the pictures
  // that follow.
  const auto written = [&](const QString& name, bool saved) {
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(out.filePath(name)));
    ok = ok && saved;
  };

  for (bool night : {false, true}) {
    const QString when = night ? QStringLiteral("night") : QStringLiteral("day");
    painter.setNight(night);

    // Rows: buildings; columns: tiers 0 to 4.
    Sheet buildings(5, static_cast<int>(kBuildings.size()), {620, 980}, {310, 930}, 0.4, night);
    for (std::size_t b = 0; b < kBuildings.size(); ++b)
      for (int tier = 0; tier < 5; ++tier)
        buildings.cell(static_cast<int>(b) * 5 + tier, [&](QPainter& canvas) {
          painter.setTier(tier);
          painter.building(canvas, kBuildings[b], tier);
        });
    written("buildings_" + when + ".png",
            buildings.save(out.filePath("buildings_" + when + ".png")));

    // A bank on lots of sizes 1 to 4: the picture follows the footprint.
    Sheet sizes(4, 1, {1100, 1400}, {550, 1250}, 0.3, night);
    for (int size = 1; size <= 4; ++size)
      sizes.cell(size - 1, [&](QPainter& canvas) {
        // The footprint is outlined in red first, so the building covers it where they overlap.
        QPolygonF outline;
        for (QPointF corner : layout.footprint({0, 0}, size))
          outline << corner;
        canvas.setPen(QPen(Qt::red, 3));
        canvas.drawPolygon(outline);
        painter.building(canvas, "bank", 2, size);
      });
    written("lot_sizes_" + when + ".png", sizes.save(out.filePath("lot_sizes_" + when + ".png")));

    // The upper row shows each entry occupied and the lower row vacant, whatever its own flag
    // says: vacant entry 7 of 9 is cell 16, column 7 of row 1.
    Sheet lots(static_cast<int>(kOwned.size()), 2, {620, 620}, {310, 560}, 0.4, night);
    for (std::size_t i = 0; i < kOwned.size(); ++i)
      for (int vacant = 0; vacant < 2; ++vacant)
        lots.cell(vacant * static_cast<int>(kOwned.size()) + static_cast<int>(i),
                  [&](QPainter& canvas) {
                    painter.lot(canvas, kOwned[i].kind, kOwned[i].typeId, vacant == 1);
                  });
    written("lots_" + when + ".png", lots.save(out.filePath("lots_" + when + ".png")));

    // Props at times 0 and 1: the fountain's jet and the balloon move.
    Sheet props(static_cast<int>(kProps.size()), 2, {560, 760}, {280, 560}, 0.4, night);
    for (std::size_t i = 0; i < kProps.size(); ++i)
      for (int time = 0; time < 2; ++time)
        props.cell(time * static_cast<int>(kProps.size()) + static_cast<int>(i),
                   [&](QPainter& canvas) {
                     const bool floating = kProps[i] == "prop_balloon";
                     const int size = kProps[i] == "prop_fountain" ? 2 : 1;
                     // The anchor lies half the prop's height in tiles below the origin, so a
                     // whole tile height for the fountain of size 2. The balloon hangs 300 units
                     // above the origin instead.
                     const QPointF anchor =
                         floating ? QPointF(0, -300) : QPointF(0, size * layout.tileHeight / 2);
                     painter.prop(canvas, kProps[i], anchor, size, time);
                   });
    written("props_" + when + ".png", props.save(out.filePath("props_" + when + ".png")));

    // Rows: looks; columns: toward facing right and left, away facing right and left, each at
    // phases 0, π/2, π and 3π/2.
    Sheet walkers(16, 4, {60, 100}, {30, 88}, 2.0, night);
    for (int look = 0; look < 4; ++look)
      for (int pose = 0; pose < 16; ++pose)
        walkers.cell(look * 16 + pose, [&](QPainter& canvas) {
          // The pose holds three choices: pose 13 is group 3, so away and facing left, at phase 1,
          // which is π/2.
          const bool away = (pose / 4) >= 2;
          const int facing = (pose / 4) % 2 == 0 ? 1 : -1;
          painter.walker(canvas, {0, 0}, kWalkerLooks[look], away, (pose % 4) * M_PI / 2, facing);
        });
    written("walkers_" + when + ".png", walkers.save(out.filePath("walkers_" + when + ".png")));

    // Rows: colours; columns: directions (1, 1), (-1, -1), (-1, 1), (1, -1), (0, 0).
    const std::vector<QPointF> directions = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 0}};
    Sheet cars(static_cast<int>(directions.size()), 4, {260, 200}, {130, 120}, 1.0, night);
    for (int colour = 0; colour < 4; ++colour)
      for (std::size_t d = 0; d < directions.size(); ++d)
        cars.cell(
            colour * static_cast<int>(directions.size()) + static_cast<int>(d),
            [&](QPainter& canvas) {
              painter.car(canvas, {0, 0}, directions[d], QColor::fromRgba(kCarColours[colour]));
            });
    written("cars_" + when + ".png", cars.save(out.filePath("cars_" + when + ".png")));

    // Text that is not a number gives 0, which leaves the island images empty, and they are
    // reported as FAILED.
    const double zoom = parser.value("zoom").toDouble();
    CityScene early;
    early.tier = 0;
    early.night = night;
    early.locked = {"market", "news", "realty", "office"};
    written(
        "island_early_" + when + ".png",
        saveIsland(out.filePath("island_early_" + when + ".png"), painter, early, zoom, nullptr));
    // Keeps the default tier 4 with nothing locked.
    CityScene late;
    late.night = night;
    late.time = 0.6;
    late.lots = kOwned;
    written("island_late_" + when + ".png",
            saveIsland(out.filePath("island_late_" + when + ".png"), painter, late, zoom, nullptr));
    // Shared by the two calls below, so the second meets the keys of the first at another zoom.
    // The scene is the one drawn directly above, so the two island pictures can be compared to see
    // what replaying changes.
    CityCaches caches;
    written("island_late_replayed_" + when + ".png",
            saveIsland(out.filePath("island_late_replayed_" + when + ".png"), painter, late, zoom,
                       &caches));
    // Drawn at full size whatever --zoom says, since the close-ups are cut from this image.
    written("island_late_replayed_close_" + when + ".png",
            saveIsland(out.filePath("island_late_replayed_close_" + when + ".png"), painter, late,
                       1.0, &caches, true));
  }
  return ok ? 0 : 1;
}
