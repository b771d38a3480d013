// Feeds any bytes to the art index reader, then asks every lookup about every key. The reader
// may refuse the text with its documented errors; nothing else may escape, and the answers
// must stay inside the picture.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "art/art_index.h"
#include "errors.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void probe(const morvane::ArtIndex& index, const QString& key) {
  require(index.has(key));
  require(index.path(key).startsWith(QStringLiteral("assets/art/") + key + u'.'));
  (void)index.format(key);

  const QSizeF size = index.size(key);
  require(std::isfinite(size.width()) && std::isfinite(size.height()));
  require(size.width() >= 0 && size.height() >= 0);

  const QRectF bounds = index.boundsFor(key);
  require(std::isfinite(bounds.left()) && std::isfinite(bounds.top()));
  require(std::isfinite(bounds.right()) && std::isfinite(bounds.bottom()));
  require(bounds.left() >= 0 && bounds.top() >= 0);
  require(bounds.right() <= size.width() && bounds.bottom() <= size.height());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const QPointF points[] = {
      {0, 0},           bounds.center(),
      bounds.topLeft(), bounds.bottomRight(),
      {-1, -1},         {size.width(), size.height()},
      {1e9, 1e9},       {nan, 0},
      {0, nan},         {inf, -inf},
  };
  for (const QPointF& p : points) {
    const bool inside = index.containsPixel(key, p);
    // Nothing outside the opaque bounds (right and bottom edges excluded) is ever touched.
    if (inside)
      require(p.x() >= bounds.left() && p.x() < bounds.right() && p.y() >= bounds.top() &&
              p.y() < bounds.bottom());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  morvane::ArtIndex index;
  try {
    index = morvane::ArtIndex::fromJson(text);
  } catch (const morvane::FormatError&) {
    return 0;
  } catch (const morvane::TypeError&) {
    return 0;
  }
  for (const QString& key : index.keys())
    probe(index, key);
  require(index.firstOf(index.keys()) ==
          (index.keys().isEmpty() ? std::nullopt : std::optional<QString>(index.keys().front())));
  require(!index.firstOf({}).has_value());
  return 0;
}
