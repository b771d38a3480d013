#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hub/recording.h"

class QPainter;

namespace morvane {

// A drawing recorded once as vector data and replayed as often as needed. On a raster canvas
// under a plain scale and translation, the replay goes through tiles rasterised at the
// canvas's own pixel scale, so a frame only copies pixels and stays sharp at every zoom:
// tiles are rasterised again when the scale settles on a new value (one frame after a zoom
// step; in between the old tiles are stretched) and when a pan uncovers new ones. The tiles of
// the scale last left are held aside, so a view met again (a side pane closed and opened) or
// made ahead (see Ahead) is drawn exactly at once.
class RecordedPicture {
 public:
  // Device pixels along each side of a tile.
  static constexpr int kTileSize = 256;

  // While one lives, a replay draws nothing: it rasterises the tiles the canvas would show and
  // holds them aside for the frame that asks for their scale, leaving the shown tiles and the
  // pace of a zoom under way as they are. For work done ahead, while the view rests.
  class Ahead {
   public:
    Ahead() { ++depth_; }
    ~Ahead() { --depth_; }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
  };

  // Small drawings take small tiles, so that few pixels are held for them.
  explicit RecordedPicture(int tileSize = kTileSize) : tileSize_(tileSize) {}

  // Runs the step on a recording canvas; what it draws replaces the previous recording.
  void record(const std::function<void(QPainter&)>& step);
  // Replays the recording in the canvas's current coordinates; nothing when there is none.
  // False when stale tiles were stretched for it, so the pixels are not final for this scale.
  // On a canvas that holds only part of the view, `view` is the whole view in the canvas's
  // device pixels: the tiles it needs are kept.
  bool draw(QPainter& canvas, const QRect& view = QRect());
  // Replays the vector data itself, whatever the canvas.
  void drawVectors(QPainter& canvas) const;
  void release();
  bool isNull() const { return !picture_; }
  // The area the recording covers, in the coordinates it was recorded in.
  QRectF bounds() const { return bounds_; }

  // How often tiles were rasterised, and how many are held for the scale shown: for tests and
  // measurements.
  int rasterPasses() const { return rasterPasses_; }
  int tileCount() const { return static_cast<int>(shown_.tiles.size()); }

  // The drawn part of a tile, and where it lies in the tile, in device pixels.
  struct Tile {
    QImage pixels;
    QPoint at;
  };

 private:
  using TileIndex = std::pair<int, int>;  // column, row of the tile grid at the set's scale

  // The tiles held for one scale.
  struct TileSet {
    std::map<TileIndex, Tile> tiles;
    QRect kept;        // the tiles last kept: none lies outside
    double scale = 0;  // device pixels per unit of the recording
  };

  QRect tileRange(const TileSet& set, const QRectF& area) const;
  // Rasterises the tiles of the range the set lacks; returns where they lie in the set.
  std::vector<std::pair<QPoint, Tile*>> rasterised(TileSet& set, const QRect& range);
  // Lets go of the tiles outside one ring around the area (in the recording's coordinates).
  void keepAround(TileSet& set, const QRectF& area) const;
  void prepareAhead(double scale, const QRectF& visible, const QRectF& inView);

  static inline int depth_ = 0;  // of live Ahead guards: UI thread only

  int tileSize_ = kTileSize;
  // Shared by copies: once recorded it never changes.
  std::shared_ptr<Recording> picture_;
  QRectF bounds_;
  TileSet shown_;         // of the scale frames draw at
  TileSet aside_;         // of the scale last left, or made ahead
  double lastScale_ = 0;  // the scale the previous frame asked for
  int rasterPasses_ = 0;
};

// Device pixels in logical coordinates at that device pixel ratio.
QRectF logical(const QRect& device, double ratio);

// The recorded picture of one element of the city and the key it was recorded for. The key
// holds everything the drawing depends on; a frame drawn with the same key only replays.
template <typename Key>
class PictureCache {
 public:
  explicit PictureCache(int tileSize = RecordedPicture::kTileSize) : picture_(tileSize) {}

  // Replays the picture, first recording it anew with the step when there is none or its key
  // differs from this one. Values the step computes as it draws are thus updated only when
  // it records. False when the replay stretched stale tiles (see RecordedPicture::draw).
  template <typename Step>
  bool drawCached(QPainter& canvas, const Key& key, Step&& step, const QRect& view = QRect()) {
    if (!key_ || !(*key_ == key)) {
      picture_.release();
      key_.reset();
      picture_.record(std::function<void(QPainter&)>(std::forward<Step>(step)));
      key_ = key;
      ++recordings_;
    }
    return picture_.draw(canvas, view);
  }

  // Lets the recording go, as when the element is removed.
  void release() {
    picture_.release();
    key_.reset();
  }

  bool isRecorded() const { return !picture_.isNull(); }
  const std::optional<Key>& key() const { return key_; }
  const RecordedPicture& picture() const { return picture_; }
  // How many times a drawing step has run.
  int recordings() const { return recordings_; }

 private:
  RecordedPicture picture_;
  std::optional<Key> key_;
  int recordings_ = 0;
};

// The keys of the city's three recorded drawings.
// The ground: night, and the ids of the occupied spare lots joined with ",".
using GroundPictureKey = std::tuple<bool, std::string>;
// A painted main building: locked, night, tier.
using BuildingPictureKey = std::tuple<bool, bool, int>;
// An owned spare lot: kind, type id, vacant, night, whether the occupant's sprite exists, and
// the tier its lit windows follow.
using LotPictureKey = std::tuple<std::string, std::string, bool, bool, bool, int>;

}  // namespace morvane
