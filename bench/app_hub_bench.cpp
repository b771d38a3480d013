// One frame of the living city on the shared late game (month 200, many lots) in a 1280 × 800
// view: the sky and clouds, the recorded ground, buildings and owned lots, props, six cars and
// six walkers, the labels, and a payday's coins with a win's confetti in the air. A frame at
// 60 Hz lasts 16.7 ms. The _Uncached runs draw every part of every frame, as a baseline for the
// frames that keep their still part between frames.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "art/hub_layout.h"
#include "context/app_context.h"
#include "hub/hub_game.h"
#include "late_game.h"
#include "persistence/prefs_store.h"
#include "platform/asset_bundle.h"

namespace {

using namespace morvane;

class LateCity {
 public:
  explicit LateCity(bool cached) {
    const AssetBundle bundle(QStringLiteral(MORVANE_SOURCE_DIR));
    AppOverrides o;
    o.catalog = bench::benchCatalog();
    o.bundle = bundle;
    o.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(bundle));
    o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder_.path()));
    o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    context_ = std::make_unique<AppContext>(std::move(o));
    city_ = std::make_unique<HubGame>(*context_, [](HubBuilding) {});
    city_->setLayerCaching(cached);
    city_->resize(1280, 800);
    city_->load();
    city_->showState(bench::lateGameState(context_->catalog()), true, Panel::work);
    // Every mover out, whatever the late game's tier.
    HubModel view = city_->view();
    view.tier = 4;
    city_->applyView(view);
  }
  ~LateCity() {
    city_.reset();
    context_->prefs().waitForWrites();
  }

  HubGame& city() { return *city_; }
  void frame() {
    QPainter canvas(&image_);
    city_->paintFrame(canvas);
  }
  const QImage& image() const { return image_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<HubGame> city_;
  QImage image_{1280, 800, QImage::Format_ARGB32_Premultiplied};
};

// arg 0: the first fit; 1: zoomed in on a part of the city; bursts always in the air.
void hubFrames(benchmark::State& state, bool cached) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  LateCity late(cached);
  if (state.range(0) == 1) late.city().zoomBy(2.0);
  late.frame();
  int frames = 0;
  for (auto _ : state) {
    // A payday every 1.4 s of city time and a win every 2.6 s keep both bursts going.
    if (frames % 84 == 0) late.city().payday();
    if (frames % 156 == 0) late.city().celebrate();
    ++frames;
    late.city().advance(1.0 / 60);
    late.frame();
    benchmark::DoNotOptimize(late.image().constBits());
  }
}
void BM_HubFrame(benchmark::State& state) {
  hubFrames(state, true);
}
void BM_HubFrame_Uncached(benchmark::State& state) {
  hubFrames(state, false);
}
BENCHMARK(BM_HubFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubFrame_Uncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One step of the city at rest and the window's repaint of it; apart, so that a profiler can
// count these alone (callgrind --toggle-collect='*restStep*').
[[gnu::noinline]] void restStep(HubGame& city) {
  city.advance(1.0 / 30);
  QCoreApplication::sendPostedEvents();
}

// Shows the city and lets two seconds of frames pass: each look of what moves is drawn for the
// first time in them.
void showAtRest(HubGame& city) {
  city.show();
  QCoreApplication::processEvents();
  for (int step = 0; step < 60; ++step) {
    city.advance(1.0 / 30);
    QCoreApplication::sendPostedEvents();
  }
}

// A frame at rest as the window draws it: only around what moved since the frame before, at
// 30 frames a second, without bursts. The first two seconds draw each look of what moves for the
// first time and are left out. arg 0: one frame; 1: a second of them, the same frames in every
// run (as a profiler needs to compare two builds: --benchmark_min_time=1e-9 runs it once).
void BM_HubFrame_AtRest(benchmark::State& state) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  LateCity late(true);
  showAtRest(late.city());
  const int steps = state.range(0) == 1 ? 30 : 1;
  const int splits = late.city().splitRenders();
  for (auto _ : state)
    for (int step = 0; step < steps; ++step)
      restStep(late.city());
  // How often the still world around what moves was drawn anew, per frame.
  state.counters["splits"] = benchmark::Counter(double(late.city().splitRenders() - splits) /
                                                double(state.iterations() * steps));
}
BENCHMARK(BM_HubFrame_AtRest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same second of frames as the window draws them, some 40 ms apart: in between, the rest of
// the program and of the system use the processor's caches and its table of recent pages, so each
// frame finds its pictures' pixels in memory alone. Left out of the time, 64 MB are written
// between two frames.
void BM_HubFrame_AtRestCold(benchmark::State& state) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  LateCity late(true);
  showAtRest(late.city());
  std::vector<char> other(std::size_t(64) << 20);
  char fill = 0;
  for (auto _ : state)
    for (int step = 0; step < 30; ++step) {
      state.PauseTiming();
      std::memset(other.data(), ++fill, other.size());
      benchmark::DoNotOptimize(other.data());
      state.ResumeTiming();
      restStep(late.city());
    }
}
BENCHMARK(BM_HubFrame_AtRestCold)->Unit(benchmark::kMillisecond);

// A frame while the player drags: the labels are placed again every frame.
void panningFrames(benchmark::State& state, bool cached) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  LateCity late(cached);
  late.frame();
  double sign = 1;
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 30 == 0) sign = -sign;
    late.city().panBy({6 * sign, 3 * sign});
    late.city().advance(1.0 / 60);
    late.frame();
    benchmark::DoNotOptimize(late.image().constBits());
  }
}
void BM_HubFrame_Panning(benchmark::State& state) {
  panningFrames(state, true);
}
void BM_HubFrame_Panning_Uncached(benchmark::State& state) {
  panningFrames(state, false);
}
BENCHMARK(BM_HubFrame_Panning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubFrame_Panning_Uncached)->Unit(benchmark::kMillisecond);

}  // namespace
