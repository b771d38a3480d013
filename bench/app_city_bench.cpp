// The painted city late in a game (tier 4, every building open, nine owned lots, all props,
// six cars and six walkers) in a 1280 × 800 view: one frame replayed from the recorded
// pictures, and one frame that records every picture anew (as after a theme switch).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/asset_bundle.h"
#include "art/hub_layout.h"
#include "hub/iso_painter.h"
#include "hub/picture_cache.h"

namespace {

using namespace morvane;

// What stands on one spare lot; the three values go unchanged to the painter and into the key of
// the lot's recorded picture.
struct Owned {
  std::string kind;
  std::string typeId;
  bool vacant;
};

// Matched to the spare lots by position: entry i stands on spare lot i, and if the layout has
// fewer spare lots the remaining entries are not drawn.
const std::vector<Owned> kOwned = {
    {"property", "studio", false},     {"property", "apartment", true},
    {"property", "duplex", false},     {"property", "shop", true},
    {"business", "foodcart", false},   {"business", "onlinestore", false},
    {"business", "laundromat", false}, {"business", "cafe", false},
    {"property", "apartment", false},
};

constexpr int kTier = 4;
constexpr QSize kView(1280, 800);

// The city's drawing in depth order, each element drawing from its own recorded picture.
class LateCity {
 public:
  // Does the sorting and placing once, so that a frame only walks a finished list. The stored
  // closures hold this object's address, so it must stay where it was built.
  LateCity()
      : layout_(HubLayout::load(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)))),
        painter_(layout_),
        frame_(kView, QImage::Format_ARGB32_Premultiplied) {
    const std::vector<HubLot> spare = layout_.spareLots();
    for (std::size_t i = 0; i < spare.size() && i < kOwned.size(); ++i) {
      occupied_.insert(spare[i].id);
      // Joins the ids with commas, giving "a,b" for lots a and b. The string stands for the
      // occupied set in the ground picture's key, so both must be filled together.
      occupiedIds_ += (occupiedIds_.empty() ? "" : ",") + spare[i].id;
    }
    struct Item {
      double depth;
      std::function<void(QPainter&)> draw;
    };
    std::vector<Item> items;
    const std::vector<HubLot> main = layout_.mainLots();
    // Sized before any drawing, because each closure reaches its own cache by index. There is one
    // entry per spare lot, though only the owned ones are used.
    buildings_.resize(main.size());
    lots_.resize(spare.size());
    for (std::size_t i = 0; i < main.size(); ++i) {
      // Copied into the closure by value, since the list it comes from is gone when the
      // constructor returns.
      const HubLot lot = main[i];
      items.push_back({std::round(lot.anchor.y()), [this, lot, i](QPainter& canvas) {
                         canvas.save();
                         // Moves the origin to the lot's anchor, so the building is painted
                         // relative to it and the recording does not depend on the camera.
                         canvas.translate(lot.anchor);
                         // Takes the target painter as an argument, so the same code can paint
                         // straight to the canvas or into a recording. It sets night and tier
                         // itself because all elements share one painter_.
                         const auto draw = [&](QPainter& r) {
                           painter_.setNight(night_);
                           painter_.setTier(kTier);
                           // Every main lot must name a building, as it is dereferenced without a
                           // check.
                           painter_.building(r, *lot.building, kTier, lot.size);
                         };
                         if (cached_)
                           buildings_[i].drawCached(canvas, {false, night_, kTier}, draw);
                         else
                           draw(canvas);
                         canvas.restore();
                       }});
    }
    for (std::size_t i = 0; i < spare.size() && i < kOwned.size(); ++i) {
      const HubLot lot = spare[i];
      const Owned owned = kOwned[i];
      items.push_back({std::round(lot.anchor.y()), [this, lot, owned, i](QPainter& canvas) {
                         canvas.save();
                         canvas.translate(lot.anchor);
                         const auto draw = [&](QPainter& r) {
                           painter_.setNight(night_);
                           painter_.lot(r, owned.kind, owned.typeId, owned.vacant, lot.size);
                         };
                         if (cached_)
                           lots_[i].drawCached(canvas,
                                               {owned.kind, owned.typeId, owned.vacant, night_,
                                                false, painter_.tier()},
                                               draw);
                         else
                           draw(canvas);
                         canvas.restore();
                       }});
    }
    // Props are painted directly in every frame, even with caching on, because they are given the
    // running time. Floating ones get a depth far beyond ordinary anchors, so they sort to the
    // end.
    for (const HubProp& prop : layout_.props) {
      items.push_back(
          {prop.floating ? 1048575.0 : std::round(prop.anchor.y()), [this, prop](QPainter& canvas) {
             painter_.setNight(night_);
             painter_.prop(canvas, prop.sprite, prop.anchor, prop.size, time_);
           }});
    }
    // Each k adds one car and one walker. Odd k take the north-south path and even k the west-east
    // one; the sign turns k = 2 and 3 round, while 0, 1, 4 and 5 go forward.
    for (int k = 0; k < 6; ++k) {
      const HubPath* path =
          layout_.path(k % 2 == 1 ? HubLayout::kNorthSouth : HubLayout::kWestEast);
      const QPointF first = path->points.front();
      const QPointF last = path->points.back();
      const int sign = (k / 2) % 2 == 1 ? -1 : 1;
      const QPointF d = (last - first) * sign;
      const double x0 = (k % 2 == 1 ? 1 : -1) * layout_.tileWidth / 2;
      for (bool car : {true, false}) {
        // Spreads the traffic along the path as a fraction below 1: for k = 3 the car stands at
        // 1.11 - 1 = 0.11 and the walker at 0.31. These places are fixed; time only moves the
        // walkers' animation.
        const double progress = std::fmod(0.37 * k + (car ? 0 : 0.2), 1.0);
        // The share of half a tile to step sideways from the path's line, with walkers further out
        // than cars. Multiplying by the sign puts opposite directions on opposite sides.
        const double lane = car ? 0.22 : (k % 2 == 0 ? 0.44 : 0.48);
        const QPointF at =
            first + (last - first) * progress + QPointF(x0, layout_.tileHeight / 2) * lane * sign;
        items.push_back({at.y(), [this, at, d, k, car](QPainter& canvas) {
                           painter_.setNight(night_);
                           if (car)
                             painter_.car(canvas, at, d, QColor::fromRgba(kCarColours[k % 4]));
                           else
                             painter_.walker(canvas, at, kWalkerLooks[k % 4], !(d.y() > 0),
                                             9 * time_ + k, d.x() >= 0 ? 1 : -1);
                         }});
      }
    }
    // Smaller y is drawn first, so what is nearer covers what is behind. Stability keeps equal
    // depths in the order added: buildings, lots, props, then traffic.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (Item& item : items)
      drawing_.push_back(std::move(item.draw));
  }

  // The camera: the whole island fitted to the view, or the centre at a given zoom.
  void setZoom(double zoom) { zoom_ = zoom; }
  void fitIsland() {
    const std::array<QPointF, 4> island = layout_.island();
    const double width = island[1].x() - island[3].x();
    const double height = island[2].y() - island[0].y() + 72;
    // The tighter direction decides, less five percent for a border. An island 2000 wide and 1000
    // high counts as 1072 high, so 0.64 beats 0.746 and the zoom is 0.608.
    zoom_ = 0.95 * std::min(kView.width() / width, kView.height() / height);
  }
  // Night is part of the ground, building and lot keys, so a change takes effect through the next
  // frame's lookups.
  void setNight(bool night) { night_ = night; }
  // Draws the painter's pictures directly instead of through the recordings.
  void setCached(bool cached) { cached_ = cached; }
  void advance(double seconds) { time_ += seconds; }

  void drawFrame() {
    QPainter canvas(&frame_);
    QLinearGradient sky(0, 0, 0, kView.height());
    sky.setColorAt(0, QColor::fromRgba(night_ ? 0xFF22324A : 0xFFBDE4F4));
    sky.setColorAt(1, QColor::fromRgba(night_ ? 0xFF3B4A63 : 0xFFEAF6F4));
    // Filled before the camera is applied, so the sky covers the whole view at any zoom.
    canvas.fillRect(frame_.rect(), sky);
    const QPointF centre = layout_.tileTop(layout_.cols / 2.0, layout_.rows / 2.0);
    canvas.translate(kView.width() / 2.0, kView.height() / 2.0);
    canvas.scale(zoom_, zoom_);
    // Qt applies the last transform to a point first: the middle tile moves to the origin, is
    // scaled there, and lands at (640, 400).
    canvas.translate(-centre);
    // Drawn ahead of the sorted list, since everything else stands on it.
    const auto ground = [&](QPainter& r) {
      painter_.setNight(night_);
      painter_.ground(r, layout_.lots, occupied_);
    };
    if (cached_)
      ground_.drawCached(canvas, {night_, occupiedIds_}, ground);
    else
      ground(canvas);
    for (const auto& draw : drawing_)
      draw(canvas);
  }

  const QImage& frame() const { return frame_; }

 private:
  // Must stay declared before painter_, which is constructed from it.
  HubLayout layout_;
  IsoPainter painter_;
  QImage frame_;
  std::set<std::string> occupied_;
  std::string occupiedIds_;
  PictureCache<GroundPictureKey> ground_;
  std::vector<PictureCache<BuildingPictureKey>> buildings_;
  std::vector<PictureCache<LotPictureKey>> lots_;
  std::vector<std::function<void(QPainter&)>> drawing_;
  double zoom_ = 1;
  double time_ = 0;
  bool night_ = false;
  bool cached_ = true;
};

// A frame as the player sees it most of the time: every picture already recorded.
void BM_CityFrame_Cached(benchmark::State& state) {
  LateCity city;
  if (state.range(0) == 0)
    city.fitIsland();
  else
    city.setZoom(state.range(0) / 100.0);
  // Records the pictures outside the timed loop, so that the iterations measure replaying.
  city.drawFrame();
  for (auto _ : state) {
    // Steps the clock by a sixtieth of a second, so props and walkers are painted at a new moment
    // each time.
    city.advance(1.0 / 60);
    city.drawFrame();
    benchmark::DoNotOptimize(city.frame().constBits());
  }
}
// 0: the whole island fitted to the view; otherwise the zoom in hundredths.
BENCHMARK(BM_CityFrame_Cached)->Arg(0)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The same frame with every picture painted directly, for comparison.
void BM_CityFrame_Direct(benchmark::State& state) {
  LateCity city;
  city.fitIsland();
  // With caching off nothing is recorded, so no frame is needed before the loop.
  city.setCached(false);
  for (auto _ : state) {
    city.advance(1.0 / 60);
    city.drawFrame();
    benchmark::DoNotOptimize(city.frame().constBits());
  }
}
BENCHMARK(BM_CityFrame_Direct)->Unit(benchmark::kMillisecond);

// A frame after a theme switch: the ground, every building and every lot are recorded again.
void BM_CityFrame_Rerecorded(benchmark::State& state) {
  LateCity city;
  city.fitIsland();
  // Starts equal to the city's own setting, so the first iteration already switches and each one
  // differs from the frame before it. The clock stands still here.
  bool night = false;
  city.drawFrame();
  for (auto _ : state) {
    night = !night;
    city.setNight(night);
    city.drawFrame();
    benchmark::DoNotOptimize(city.frame().constBits());
  }
}
BENCHMARK(BM_CityFrame_Rerecorded)->Unit(benchmark::kMillisecond);

}  // namespace
