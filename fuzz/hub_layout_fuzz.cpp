// Feeds arbitrary bytes to the hub layout reader. The reader may refuse a file only with its
// documented errors; whatever it accepts must keep the promises the city relies on, checked
// here by exercising the geometry on it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "errors.h"
#include "art/hub_layout.h"

namespace {

using morvane::HubLayout;

// Aborting, unlike assert, also works in builds that define NDEBUG, so a broken promise ends the
// run on the input that caused it.
void check(bool ok) {
  if (!ok) std::abort();
}

bool finite(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

void exercise(const HubLayout& layout) {
  check(layout.cols >= 1 && layout.cols <= HubLayout::kMaxTiles);
  check(layout.rows >= 1 && layout.rows <= HubLayout::kMaxTiles);
  check(layout.tileWidth > 0 && layout.tileHeight > 0);
  check(layout.groundWidth > 0 && layout.groundHeight > 0);

  // An infinite or NaN coordinate would mean that accepted sizes overflowed or divided by zero in
  // the geometry.
  const auto island = layout.island();
  for (const QPointF& corner : island)
    check(finite(corner));
  // One step along each axis must land exactly one tile height straight down: the sideways parts
  // cancel and the vertical parts add up. The comparison is exact, with no tolerance.
  const QPointF diagonal = layout.stepI() + layout.stepJ();
  check(diagonal.x() == 0 && diagonal.y() == layout.tileHeight);

  std::size_t mains = 0;
  for (const morvane::HubLot& lot : layout.lots) {
    check(lot.size >= 1 && lot.size <= HubLayout::kMaxTiles);
    const auto corners = layout.footprint(lot.anchor, lot.size);
    for (const QPointF& corner : corners)
      check(finite(corner));
    // Corner 2 is the anchor itself, bit for bit, so code that places things by the anchor may
    // rely on that index.
    check(corners[2] == lot.anchor);
    if (lot.isMain) {
      ++mains;
      check(lot.hubBuilding().has_value());
    }
  }
  // With every main lot already tied to a building, the count must equal the building table's
  // size.
  check(mains == morvane::kHubBuildings.size());
  check(layout.mainLots().size() + layout.spareLots().size() == layout.lots.size());

  for (const morvane::HubProp& prop : layout.props) {
    check(prop.tier >= 0 && prop.tier <= HubLayout::kMaxTier);
    check(prop.size >= 1 && prop.size <= HubLayout::kMaxTiles);
    for (const QPointF& corner : layout.footprint(prop.anchor, prop.size))
      check(finite(corner));
  }

  for (const morvane::HubCell& road : layout.roads) {
    check(road.col >= 0 && road.col < layout.cols && road.row >= 0 && road.row < layout.rows);
    check(layout.isRoad(road));
    // Adding 0.5 to column and row samples the middle of the cell rather than its corner.
    check(finite(layout.tileTop(road.col + 0.5, road.row + 0.5)));
  }

  for (const char* id : {HubLayout::kNorthSouth, HubLayout::kWestEast})
    check(layout.path(id));
  for (const morvane::HubPath& path : layout.paths) {
    check(layout.path(path.id) == &path);  // ids are unique
    check(path.points.size() >= 2);
    const QPointF span = path.points.back() - path.points.front();
    // The ends must lie apart, so a path that returns to its start is refused even if it has many
    // points.
    check(std::hypot(span.x(), span.y()) > 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    exercise(HubLayout::fromJson(text));
  } catch (const morvane::FormatError&) {
  } catch (const morvane::TypeError&) {
  } catch (const morvane::RangeError&) {
  }
  return 0;
}
