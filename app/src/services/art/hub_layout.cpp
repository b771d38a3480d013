/*
 * Reads the city plan from JSON into a HubLayout, stopping with an exception at the first bad
 * value, and then answers geometry and lookup questions about it. fromJson checks the top-level
 * objects and the grid size, then hands each array to its own reader, which appends to the layout.
 * Small typed readers such as realValue and intValue do the checking and pass failures to
 * wrongKind or fail, which build the message from a place and a label. The layout is returned only
 * after every check has passed, so the geometry methods test nothing again.
 */
#include "art/hub_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "errors.h"
#include "json_scan.h"
#include "json_util.h"
#include "platform/asset_bundle.h"

namespace morvane {
namespace {

// The order must match HubBuilding and kHubBuildings: hubBuildingName uses the enum value as an
// index here, and hubBuildingFromName carries a position over to kHubBuildings.
constexpr std::array<std::string_view, 6> kBuildingNames = {"bank", "market", "news",
                                                            "home", "office", "realty"};
constexpr std::string_view kBuildingList = "bank, market, news, home, office, realty";
// The cast to a whole number keeps the message short: 10000000 instead of 10000000.000000.
const std::string kMaxRealText = std::to_string(static_cast<long long>(HubLayout::kMaxReal));

// The message names the entry and the key; whoever reads the file adds its name.
template <typename Error>
[[noreturn]] void fail(std::string_view where, std::string_view what) {
  std::string message;
  if (!where.empty()) {
    message += where;
    message += ": ";
  }
  message += what;
  throw Error(message);
}

// A text as JSON writes it, so ids with quotes or control characters stay readable.
std::string asJsonText(std::string_view text) {
  // Every key and id of a well-formed layout takes this way: labels are made for each entry.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }))
    return '"' + std::string(text) + '"';
  // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
  // throw in the middle of building an error message.
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string keyLabel(std::string_view key) {
  return asJsonText(key);
}

std::string indexLabel(std::string_view list, std::size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string kindOf(const Json* value) {
  if (!value) return "nothing";
  switch (value->type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a truth value";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::number_float:
      return "a real number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

// A null pointer means the key is absent and a JSON null means it is there without a value, and
// the message says which. A missing ground width reads: "ground": "width" is missing: it must be a
// number.
template <typename Error = TypeError>
[[noreturn]] void wrongKind(std::string_view where, std::string_view label, std::string_view wanted,
                            const Json* value) {
  std::string what(label);
  if (!value || value->is_null()) {
    what += value ? " is null" : " is missing";
    what += ": it must be ";
    what += wanted;
  } else {
    what += " must be ";
    what += wanted;
    what += ", found ";
    what += kindOf(value);
  }
  fail<Error>(where, what);
}

// The value of a key, or nullptr when the key is absent. Null is returned as it is, so each
// reader can tell "missing" from "null" in its message.
const Json* raw(const Json& object, std::string_view key) {
  // The pointer leads into the parsed document, so it is good only while that document lives
  // unchanged.
  const auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

bool present(const Json* value) {
  return value && !value->is_null();
}

const Json& objectValue(const Json* value, std::string_view where, std::string_view label) {
  // wrongKind does not return, so the dereference below is reached only with a non-null object.
  if (!present(value) || !value->is_object()) wrongKind(where, label, "an object", value);
  return *value;
}

const Json& arrayValue(const Json* value, std::string_view where, std::string_view label,
                       std::string_view wanted) {
  if (!present(value) || !value->is_array()) wrongKind(where, label, wanted, value);
  return *value;
}

double realValue(const Json* value, std::string_view where, std::string_view label) {
  // Integers pass as well as real numbers, so 64 and 64.0 are both accepted.
  if (!present(value) || !value->is_number()) wrongKind(where, label, "a number", value);
  const double x = value->get<double>();
  // Also refuses NaN and the infinities: the comparison is false for them.
  if (!(std::fabs(x) <= HubLayout::kMaxReal))
    fail<RangeError>(where, std::string(label) + " must lie between -" + kMaxRealText + " and " +
                                kMaxRealText + ", found " + value->dump());
  return x;
}

double positiveValue(const Json* value, std::string_view where, std::string_view label) {
  const double x = realValue(value, where, label);
  // Zero is refused too. The upper limit has already been applied by realValue.
  if (!(x > 0))
    fail<RangeError>(where, std::string(label) + " must be positive, found " + value->dump());
  return x;
}

// Reads an integer within low to high, both included. high must not be negative, because it is
// cast to unsigned for the first comparison. A real number such as 3.0 is refused as the wrong
// kind, even though its value is whole.
int intValue(const Json* value, std::string_view where, std::string_view label, int low, int high) {
  if (!present(value) || !value->is_number_integer()) wrongKind(where, label, "an integer", value);
  // Non-negative integers arrive unsigned and may not fit the signed range: compare unsigned.
  const bool fits = !value->is_number_unsigned() ||
                    value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
  // The 0 only stands in for a value that is too large, and fits keeps it from being accepted.
  // With limits 1 to 1000, 5000 fails the unsigned comparison, while -1 arrives signed, is read as
  // it is and fails against low.
  const std::int64_t n = fits ? value->get<std::int64_t>() : 0;
  const bool inRange = fits && n >= low && n <= high;
  if (!inRange)
    fail<RangeError>(where, std::string(label) + " must be from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", found " + value->dump());
  // The cast loses nothing, since n lies between two int limits by now.
  return static_cast<int>(n);
}

std::string textValue(const Json* value, std::string_view where, std::string_view label) {
  if (!present(value) || !value->is_string()) wrongKind(where, label, "a string", value);
  return value->get<std::string>();
}

// A point is [x, y, ...]: further elements are ignored.
QPointF pointValue(const Json* value, std::string_view where, std::string_view label) {
  const Json& array = arrayValue(value, where, label, "a point [x, y]");
  if (array.size() < 2)
    fail<RangeError>(where, std::string(label) + " must hold two numbers, x and y, found " +
                                std::to_string(array.size()));
  const std::string name(label);
  // Braces evaluate from left to right, so when both coordinates are bad the message is about x.
  return {realValue(&array[0], where, name + "[0]"), realValue(&array[1], where, name + "[1]")};
}

// A cell is [col, row, ...] inside the grid: a road off the island would never show.
HubCell cellValue(const Json& value, std::string_view label, int cols, int rows) {
  if (!value.is_array()) wrongKind({}, label, "a cell [col, row]", &value);
  if (value.size() < 2)
    fail<RangeError>({}, std::string(label) + " must hold two integers, col and row, found " +
                             std::to_string(value.size()));
  const std::string name(label);
  // Needs cols and rows of at least 1, which fromJson ensures. With 20 columns, col may run from 0
  // to 19.
  return {intValue(&value[0], {}, name + "[0]", 0, cols - 1),
          intValue(&value[1], {}, name + "[1]", 0, rows - 1)};
}

std::string entryLabel(std::string_view list, std::size_t index, std::string_view id) {
  return indexLabel(list, index) + " (id " + asJsonText(id) + ")";
}

// Appends the lots in file order and makes sure that each of the six buildings has exactly one
// main lot: the loop refuses a second one, and the pass after it refuses a missing one.
void readLots(HubLayout& layout, const Json& lots) {
  std::array<std::optional<std::size_t>, kHubBuildings.size()> mainLotOf;
  std::unordered_map<std::string, std::size_t> indexOfId;
  for (std::size_t index = 0; index < lots.size(); ++index) {
    // Messages use the bare index until the id has been read; from then on they name both.
    const std::string at = indexLabel("lots", index);
    const Json& entry = lots[index];
    if (!entry.is_object()) wrongKind({}, at, "an object", &entry);

    HubLot lot;
    lot.id = textValue(raw(entry, "id"), at, keyLabel("id"));
    const std::string where = entryLabel("lots", index, lot.id);
    // Occupied spare lots are known by id, so two lots with one id would show one owner twice.
    if (const auto [it, added] = indexOfId.emplace(lot.id, index); !added)
      fail<FormatError>(where, "the id is already used by " + indexLabel("lots", it->second));

    const Json* kind = raw(entry, "kind");
    // Only the exact string "main" makes a main lot. A missing kind, another type or any other
    // word gives a spare lot without an error.
    lot.isMain = kind && kind->is_string() && kind->get_ref<const std::string&>() == "main";
    // On a spare lot the name is kept without being compared with the six, so hubBuilding may give
    // none there. A value that is neither null nor a string is refused on either kind of lot.
    if (const Json* building = raw(entry, "building"); present(building))
      lot.building = textValue(building, where, keyLabel("building"));
    lot.size = intValue(raw(entry, "size"), where, keyLabel("size"), 1, HubLayout::kMaxTiles);
    lot.anchor = pointValue(raw(entry, "anchor"), where, keyLabel("anchor"));

    if (lot.isMain) {
      if (!lot.building)
        fail<FormatError>(where, std::string("a main lot needs \"building\", one of ") +
                                     std::string(kBuildingList));
      const auto building = hubBuildingFromName(*lot.building);
      if (!building)
        fail<FormatError>(where, std::string("\"building\" must be one of ") +
                                     std::string(kBuildingList) + ", found " +
                                     asJsonText(*lot.building));
      // Held by reference, so that the assignment below records this lot as the building's first
      // one.
      auto& first = mainLotOf[static_cast<std::size_t>(*building)];
      if (first)
        fail<FormatError>(where, "a second main lot for " + asJsonText(*lot.building) +
                                     ", the first is " + indexLabel("lots", *first));
      first = index;
    }
    layout.lots.push_back(std::move(lot));
  }
  // This can be decided only after the last lot. When several buildings lack one, the first in the
  // order of kBuildingNames is reported.
  for (std::size_t b = 0; b < kHubBuildings.size(); ++b)
    if (!mainLotOf[b])
      fail<FormatError>(keyLabel("lots"), "no main lot for " + asJsonText(kBuildingNames[b]));
}

void readProps(HubLayout& layout, const Json& props) {
  for (std::size_t index = 0; index < props.size(); ++index) {
    const std::string at = indexLabel("props", index);
    const Json& entry = props[index];
    if (!entry.is_object()) wrongKind({}, at, "an object", &entry);

    // A prop must have an id, but it serves only the messages: it is not stored, and a repeated
    // one is accepted.
    const std::string id = textValue(raw(entry, "id"), at, keyLabel("id"));
    const std::string where = entryLabel("props", index, id);
    HubProp prop;
    prop.sprite = textValue(raw(entry, "sprite"), where, keyLabel("sprite"));
    prop.tier = intValue(raw(entry, "tier"), where, keyLabel("tier"), 0, HubLayout::kMaxTier);
    // Unlike on a lot, size may be missing or null here, which leaves the default of 1.
    if (const Json* size = raw(entry, "size"); present(size))
      prop.size = intValue(size, where, keyLabel("size"), 1, HubLayout::kMaxTiles);
    const Json* floatAt = raw(entry, "float");
    prop.floating = floatAt != nullptr;  // the key alone makes it float, whatever its value
    // anchor wins when both keys hold a value, and the value of "float" is then not checked. So
    // "float": true beside an anchor gives a floating prop at that anchor.
    if (const Json* anchor = raw(entry, "anchor"); present(anchor))
      prop.anchor = pointValue(anchor, where, keyLabel("anchor"));
    else if (present(floatAt))
      prop.anchor = pointValue(floatAt, where, keyLabel("float"));
    else
      fail<TypeError>(where, "\"anchor\" or \"float\" must be a point [x, y], found neither");
    layout.props.push_back(std::move(prop));
  }
}

// Needs layout.cols and layout.rows to be set already, as they bound each cell. A repeated cell is
// kept twice, which isRoad does not notice.
void readRoads(HubLayout& layout, const Json& roads) {
  layout.roads.reserve(roads.size());
  for (std::size_t index = 0; index < roads.size(); ++index)
    layout.roads.push_back(
        cellValue(roads[index], indexLabel("roads", index), layout.cols, layout.rows));
}

void readPaths(HubLayout& layout, const Json& paths) {
  // Holds positions in layout.paths, not in the file, and the two drift apart after a repeat. With
  // ids a, b, a, c the third entry refills slot 0 and c takes slot 2.
  std::unordered_map<std::string, std::size_t> slotOfId;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    const std::string at = indexLabel("paths", index);
    const Json& entry = paths[index];
    if (!entry.is_object()) wrongKind({}, at, "an object", &entry);

    HubPath path;
    path.id = textValue(raw(entry, "id"), at, keyLabel("id"));
    const std::string where = entryLabel("paths", index, path.id);
    const Json& points =
        arrayValue(raw(entry, "points"), where, keyLabel("points"), "an array of points");
    path.points.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
      path.points.push_back(pointValue(&points[k], where, indexLabel(keyLabel("points"), k)));
    if (path.points.size() < 2)
      fail<RangeError>(where, "\"points\" must hold at least two points, found " +
                                  std::to_string(path.points.size()));
    // Movers divide by the distance between the ends, and the walkways project onto it.
    const QPointF first = path.points.front();
    const QPointF last = path.points.back();
    // The coordinates are compared one by one because QPointF's own == allows a small tolerance. A
    // path that returns to its start is refused, whatever lies between.
    if (first.x() == last.x() && first.y() == last.y())
      fail<RangeError>(where, "the first and last points must differ");

    // A later object of the same id replaces the points and keeps the first one's place.
    if (const auto [it, added] = slotOfId.emplace(path.id, layout.paths.size()); !added)
      layout.paths[it->second].points = std::move(path.points);
    else
      layout.paths.push_back(std::move(path));
  }
  // Runs after the loop, because the needed paths may stand anywhere in the array.
  for (const char* needed : {HubLayout::kNorthSouth, HubLayout::kWestEast})
    if (!layout.path(needed)) fail<FormatError>(keyLabel("paths"), "no path " + asJsonText(needed));
}

}  // namespace

std::string_view hubBuildingName(HubBuilding building) {
  return kBuildingNames[static_cast<std::size_t>(building)];
}

// Compares whole names, so "Bank" or an empty text gives none.
std::optional<HubBuilding> hubBuildingFromName(std::string_view name) {
  for (std::size_t i = 0; i < kBuildingNames.size(); ++i)
    if (kBuildingNames[i] == name) return kHubBuildings[i];
  return std::nullopt;
}

// Looks the name up on each call, so it follows later changes to building.
std::optional<HubBuilding> HubLot::hubBuilding() const {
  if (!building) return std::nullopt;
  return hubBuildingFromName(*building);
}

// Builds the layout in a local object that is lost when a reader throws, so a caller never gets a
// half-filled one.
HubLayout HubLayout::fromJson(std::string_view text) {
  Json root;
  try {
    root = scanJson(text);
  } catch (const FormatError& e) {
    // The parser's error keeps its type and gains a prefix that sets a syntax error apart from a
    // wrong value in valid JSON.
    fail<FormatError>({}, "not JSON: " + e.message());
  }
  if (!root.is_object()) wrongKind({}, "the file", "an object", &root);

  // All three objects are checked before any of their fields is read, so a missing "map" is
  // reported ahead of a bad ground width.
  const Json& ground = objectValue(raw(root, "ground"), {}, keyLabel("ground"));
  const Json& tile = objectValue(raw(root, "tile"), {}, keyLabel("tile"));
  const Json& map = objectValue(raw(root, "map"), {}, keyLabel("map"));

  HubLayout layout;
  layout.groundWidth = positiveValue(raw(ground, "width"), keyLabel("ground"), keyLabel("width"));
  layout.groundHeight =
      positiveValue(raw(ground, "height"), keyLabel("ground"), keyLabel("height"));
  layout.tileWidth = positiveValue(raw(tile, "width"), keyLabel("tile"), keyLabel("width"));
  layout.tileHeight = positiveValue(raw(tile, "height"), keyLabel("tile"), keyLabel("height"));
  layout.origin = pointValue(raw(root, "origin"), {}, keyLabel("origin"));
  // The grid size has to be known before readRoads runs; with the default of 0 columns, every cell
  // would be refused.
  layout.cols = intValue(raw(map, "cols"), keyLabel("map"), keyLabel("cols"), 1, kMaxTiles);
  layout.rows = intValue(raw(map, "rows"), keyLabel("map"), keyLabel("rows"), 1, kMaxTiles);

  readLots(layout, arrayValue(raw(root, "lots"), {}, keyLabel("lots"), "an array of lots"));
  readProps(layout, arrayValue(raw(root, "props"), {}, keyLabel("props"), "an array of props"));
  readRoads(layout, arrayValue(raw(root, "roads"), {}, keyLabel("roads"), "an array of cells"));
  readPaths(layout, arrayValue(raw(root, "paths"), {}, keyLabel("paths"), "an array of paths"));
  return layout;
}

HubLayout HubLayout::load(const AssetBundle& assets) {
  const AssetText asset = assets.readText(QString::fromLatin1(kAssetPath));
  // Unlike the picture index, the plan has no empty fallback: a failed read is thrown to the
  // caller.
  if (!asset.ok()) throw StateError(asset.message.toStdString());
  return fromJson(asset.text);
}

// Walks back from the bottom corner. With 100 × 50 tiles stepI is (50, 25) and stepJ is (-50, 25),
// so anchor (500, 400) and n = 2 give top (500, 300), right (600, 350), bottom (500, 400) and left
// (400, 350).
std::array<QPointF, 4> HubLayout::footprint(QPointF anchor, int n) const {
  return {anchor - n * (stepI() + stepJ()), anchor - n * stepJ(), anchor, anchor - n * stepI()};
}

// Uses cols and rows themselves, not one less, because tileTop gives a cell's top corner and the
// outer edge lies one step past the last cell. With 100 × 50 tiles, 4 columns, 3 rows and origin
// (0, 0), the bottom corner is (50, 175).
std::array<QPointF, 4> HubLayout::island() const {
  return {tileTop(0, 0), tileTop(cols, 0), tileTop(cols, rows), tileTop(0, rows)};
}

// Returns copies, so changing them leaves the layout as it was.
std::vector<HubLot> HubLayout::mainLots() const {
  std::vector<HubLot> out;
  for (const HubLot& lot : lots)
    if (lot.isMain) out.push_back(lot);
  return out;
}

std::vector<HubLot> HubLayout::spareLots() const {
  std::vector<HubLot> out;
  for (const HubLot& lot : lots)
    if (!lot.isMain) out.push_back(lot);
  return out;
}

// The pointer leads into paths and becomes invalid when that vector grows or the layout is
// destroyed. readPaths also calls this to look for the needed paths.
const HubPath* HubLayout::path(std::string_view id) const {
  for (const HubPath& p : paths)
    if (p.id == id) return &p;
  return nullptr;
}

// Searches the whole list on each call. A cell outside the grid is simply not found.
bool HubLayout::isRoad(HubCell cell) const {
  return std::find(roads.begin(), roads.end(), cell) != roads.end();
}

}  // namespace morvane
