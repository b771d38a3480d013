#pragma once

#include <QPointF>
#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class AssetBundle;

// The six main buildings of the city, in the order in which they are listed and ranked.
enum class HubBuilding { bank, market, news, home, office, realty };

inline constexpr std::array<HubBuilding, 6> kHubBuildings = {
    HubBuilding::bank, HubBuilding::market, HubBuilding::news,
    HubBuilding::home, HubBuilding::office, HubBuilding::realty};

// The lower-case name used in art ids, label ids and the layout file.
std::string_view hubBuildingName(HubBuilding building);
// The building of a name, or none when the name is not one of the six (case counts).
std::optional<HubBuilding> hubBuildingFromName(std::string_view name);

// A grid cell: col counts along i, row along j.
struct HubCell {
  int col = 0;
  int row = 0;

  friend bool operator==(const HubCell&, const HubCell&) = default;
  friend auto operator<=>(const HubCell&, const HubCell&) = default;
};

// A lot: a main lot carries one of the six buildings, a spare lot shows what the player owns.
struct HubLot {
  std::string id;
  bool isMain = false;
  std::optional<std::string> building;
  int size = 1;    // side of the square footprint, tiles
  QPointF anchor;  // the footprint's bottom (front) corner, world pixels

  // The building named by `building`, or none. Always present on a main lot that was read.
  std::optional<HubBuilding> hubBuilding() const;
};

// A decoration; its picture is the art key "hub/" + sprite.
struct HubProp {
  std::string sprite;
  int tier = 0;    // lowest prosperity tier at which it shows, 0 to 4
  int size = 1;    // side of the footprint, tiles
  QPointF anchor;  // standing: the footprint's bottom corner; floating: the point it floats about
  bool floating = false;
};

// A line that movers follow and the ground marks with dashes, first point to last.
struct HubPath {
  std::string id;
  std::vector<QPointF> points;
};

// The static plan of the city, read once at start-up and never changed. World space is in
// pixels of the city picture, x to the right and y downwards; sizes count tiles.
class HubLayout {
 public:
  double groundWidth = 0;
  double groundHeight = 0;
  double tileWidth = 0;
  double tileHeight = 0;
  QPointF origin;  // tileTop(0, 0)
  int cols = 0;    // tiles along i
  int rows = 0;    // tiles along j
  std::vector<HubLot> lots;
  std::vector<HubProp> props;
  std::vector<HubCell> roads;
  std::vector<HubPath> paths;  // ids unique, in order of first appearance in the file

  static constexpr const char* kAssetPath = "assets/hub/layout.json";
  // Limits that keep a hand-edited file from making the city allocate or compute without end.
  static constexpr int kMaxTiles = 1000;  // cols, rows, lot and prop sizes
  static constexpr int kMaxTier = 4;
  static constexpr double kMaxReal = 1.0e7;  // magnitude of every position and size, pixels
  // The paths the movers need.
  static constexpr const char* kNorthSouth = "north_south";
  static constexpr const char* kWestEast = "west_east";

  // Reads a layout file; everything the city relies on is checked here, never later. Text
  // that is not JSON is a FormatError; a missing, null or wrongly typed value is a TypeError;
  // a value out of its range (a short point or cell, a size, a tier, a number beyond
  // kMaxReal, a road off the grid, a path with fewer than two points or with both ends on
  // one spot) is a RangeError; a main lot without one of the six buildings, a building on
  // two main lots or on none, a repeated lot id and a missing mover path are FormatErrors.
  // Every message names the entry and the key.
  static HubLayout fromJson(std::string_view text);
  // Reads "assets/hub/layout.json" on the calling thread. An asset that is missing or
  // unreadable is a StateError with the bundle's message; a bad file throws as fromJson.
  static HubLayout load(const AssetBundle& assets);

  // One tile along i, down and to the right.
  QPointF stepI() const { return {tileWidth / 2, tileHeight / 2}; }
  // One tile along j, down and to the left.
  QPointF stepJ() const { return {-tileWidth / 2, tileHeight / 2}; }
  // The top corner of cell (i, j) for whole i and j; any grid position for real ones.
  QPointF tileTop(double i, double j) const { return origin + i * stepI() + j * stepJ(); }
  // Corners top, right, bottom, left of the n × n square whose bottom corner is anchor.
  std::array<QPointF, 4> footprint(QPointF anchor, int n) const;
  // Corners top, right, bottom, left of the whole grid.
  std::array<QPointF, 4> island() const;

  // Filtered views of `lots`, in file order.
  std::vector<HubLot> mainLots() const;
  std::vector<HubLot> spareLots() const;

  // The path of an id, or nullptr.
  const HubPath* path(std::string_view id) const;
  bool isRoad(HubCell cell) const;
};

}  // namespace morvane
