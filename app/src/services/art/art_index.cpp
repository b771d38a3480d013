/*
 * Turns the JSON picture index into a lookup table and answers questions about paths, sizes and
 * touch areas from it. fromJson drops unusable values inside an entry but still lists its key, and
 * load turns what fromJson throws into an empty index. boundsFor and containsPixel both go through
 * usableBounds, so the area shown as opaque and the area that can be touched start from the same
 * box. Hit bands can only narrow that box.
 */
#include "art/art_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>

#include "platform/asset_bundle.h"
#include "errors.h"
#include "json_util.h"

namespace morvane {

namespace {

// A number of any JSON kind, or none when it is not a number or lies beyond any picture: huge
// values would overflow once edges are added up.
std::optional<double> usableNumber(const Json& value) {
  double d = 0;
  // The unsigned test comes first because is_number_integer is also true for unsigned values, and
  // reading a large one as signed would turn it negative.
  if (value.is_number_unsigned())
    d = static_cast<double>(value.get<std::uint64_t>());
  else if (value.is_number_integer())
    d = static_cast<double>(value.get<std::int64_t>());
  else if (value.is_number_float())
    d = value.get<double>();
  else
    return std::nullopt;
  if (!std::isfinite(d) || std::abs(d) > ArtIndex::kMaxCoordinate) return std::nullopt;
  return d;
}

// [x, y, width, height] as four usable numbers.
std::optional<std::array<double, 4>> usableQuad(const Json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  std::array<double, 4> quad{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = usableNumber(value[i]);
    if (!n) return std::nullopt;
    quad[i] = *n;
  }
  return quad;
}

}  // namespace

ArtIndex ArtIndex::fromJson(std::string_view text) {
  const Json root = parseJson(text);
  if (!root.is_object()) throw TypeError("The art index must be a JSON object");

  ArtIndex index;
  const auto assets = root.find("assets");
  if (assets == root.end() || !assets->is_object()) return index;

  // Width and height become right and bottom edges: [10, 20, 30, 40] gives left 10, top 20, right
  // 40, bottom 60. A negative width or height gives an empty box.
  const auto toBox = [](const std::array<double, 4>& q) {
    return Box{q[0], q[1], q[0] + q[2], q[1] + q[3]};
  };

  for (const auto& [name, value] : assets->items()) {
    const QString key = QString::fromStdString(name);
    Entry entry;
    // A value that is not an object still adds its key, with size 0 × 0 and nothing else stored.
    if (value.is_object()) {
      const auto w = value.find("w");
      const auto h = value.find("h");
      if (w != value.end() && h != value.end()) {
        const auto width = usableNumber(*w);
        const auto height = usableNumber(*h);
        if (width && height && *width >= 0 && *height >= 0) entry.size = QSizeF(*width, *height);
      }
      if (const auto f = value.find("format"); f != value.end() && f->is_string()) {
        const auto& text = f->get_ref<const std::string&>();
        if (!text.empty()) entry.format = QString::fromStdString(text);
      }
      if (const auto b = value.find("bounds"); b != value.end()) {
        if (const auto quad = usableQuad(*b)) entry.bounds = toBox(*quad);
      }
      // An array without a single usable band still stores an empty list, which is not the same as
      // no list: containsPixel then refuses every point instead of accepting the whole bounds.
      if (const auto bands = value.find("hitBands"); bands != value.end() && bands->is_array()) {
        std::vector<Box> boxes;
        for (const auto& band : *bands)
          if (const auto quad = usableQuad(band)) boxes.push_back(toBox(*quad));
        entry.hitBands = std::move(boxes);
      }
    }
    // The test must run before the insert, after which every key would count as known.
    if (!index.entries_.contains(key)) index.keys_.push_back(key);
    index.entries_.insert(key, std::move(entry));
  }
  return index;
}

ArtIndex ArtIndex::load(const AssetBundle& bundle) {
  try {
    const AssetText text = bundle.readText(QString::fromLatin1(kAssetPath));
    if (!text.ok()) return {};
    return fromJson(text.text);
  } catch (const std::exception&) {
    return {};
  }
}

QString ArtIndex::path(const QString& key) const {
  // A key that is not listed also gets a path, ending in "png"; callers who need a listed picture
  // ask has or firstOf.
  const auto f = format(key);
  return QStringLiteral("assets/art/") + key + u'.' + (f ? *f : QStringLiteral("png"));
}

std::optional<QString> ArtIndex::firstOf(const QStringList& keys) const {
  for (const auto& key : keys)
    if (has(key)) return key;
  return std::nullopt;
}

QSizeF ArtIndex::size(const QString& key) const {
  const auto it = entries_.constFind(key);
  return it == entries_.constEnd() ? QSizeF(0, 0) : it->size;
}

std::optional<QString> ArtIndex::format(const QString& key) const {
  const auto it = entries_.constFind(key);
  return it == entries_.constEnd() ? std::nullopt : it->format;
}

ArtIndex::Box ArtIndex::usableBounds(const Entry& entry) const {
  const Box whole{0, 0, entry.size.width(), entry.size.height()};
  if (!entry.bounds || entry.bounds->isEmpty()) return whole;
  const Box& b = *entry.bounds;
  // In a 100 × 50 picture, edges 80, 10, 120, 40 are cut to 80, 10, 100, 40. Bounds wholly outside
  // leave nothing, so the whole picture is used.
  const Box clipped{std::max(b.left, whole.left), std::max(b.top, whole.top),
                    std::min(b.right, whole.right), std::min(b.bottom, whole.bottom)};
  return clipped.isEmpty() ? whole : clipped;
}

QRectF ArtIndex::boundsFor(const QString& key) const {
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) return QRectF(0, 0, 0, 0);
  const Box b = usableBounds(*it);
  return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom));
}

bool ArtIndex::containsPixel(const QString& key, QPointF pixel) const {
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) return false;
  if (!usableBounds(*it).contains(pixel)) return false;
  if (!it->hitBands) return true;
  return std::any_of(it->hitBands->begin(), it->hitBands->end(),
                     [&](const Box& band) { return band.contains(pixel); });
}

}  // namespace morvane
