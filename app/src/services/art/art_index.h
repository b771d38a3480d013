#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane {

class AssetBundle;

// Which pictures exist, where their files lie, how large they are, which part of each is opaque
// and where a pointer may touch it. Read once at start-up and never changed; every picture
// element asks it first and draws a stand-in for a key it does not list.
class ArtIndex {
 public:
  // Where the index lies in the asset bundle.
  static constexpr char kAssetPath[] = "assets/art/index.json";

  // The empty index: no key is listed.
  ArtIndex() = default;

  // Reads the index file's text. Text that is not JSON is a FormatError and a top level that is
  // not an object a TypeError; everything inside the object is read leniently, unusable values
  // being dropped. A missing "assets" object, or one that is not an object, gives the empty index.
  static ArtIndex fromJson(std::string_view text);

  // Reads kAssetPath from the bundle on the calling thread. Any failure gives the empty index:
  // pictures are optional, so a broken index only means drawn stand-ins.
  static ArtIndex load(const AssetBundle& bundle);

  bool isEmpty() const { return keys_.isEmpty(); }
  // Every key of the file, in the file's order.
  const QStringList& keys() const { return keys_; }

  bool has(const QString& key) const { return entries_.contains(key); }
  // "assets/art/" + key + "." + the stored format, or "png" when none is stored.
  QString path(const QString& key) const;
  // The first key of the list that the index has.
  std::optional<QString> firstOf(const QStringList& keys) const;

  // The picture's size in pixels; 0 × 0 when unknown.
  QSizeF size(const QString& key) const;
  // The stored file extension, without the dot.
  std::optional<QString> format(const QString& key) const;

  // The opaque part of the picture: the stored bounds clipped to the picture when they are
  // usable and overlap it, else the whole picture (the empty rectangle at the origin when the
  // size is unknown).
  QRectF boundsFor(const QString& key) const;
  // Whether a point in the picture's pixels touches it: inside boundsFor and, when hit bands
  // are stored, inside one of them. Left and top edges are inside, right and bottom ones not.
  bool containsPixel(const QString& key, QPointF pixel) const;

  // Coordinates beyond this many pixels are taken as broken data, not as pictures.
  static constexpr double kMaxCoordinate = 1'000'000.0;

 private:
  // Edges rather than QRectF: QRectF normalises and treats its right edge as inside, and both
  // rules here must follow the file exactly.
  struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool isEmpty() const { return !(left < right) || !(top < bottom); }
    bool contains(QPointF p) const {
      return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
  };
  struct Entry {
    QSizeF size{0, 0};  // QSizeF would start at -1 × -1
    std::optional<QString> format;
    std::optional<Box> bounds;
    std::optional<std::vector<Box>> hitBands;
  };

  Box usableBounds(const Entry& entry) const;

  QStringList keys_;
  QHash<QString, Entry> entries_;
};

}  // namespace morvane
