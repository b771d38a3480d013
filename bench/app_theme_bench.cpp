// A change of the look from Settings over the late game (month 200, thousands of lots, 240
// reports) in a 1280 × 800 window, as a player makes it: the game screen has rested, so its idle
// queue has made ahead what it makes (the forms of the controls in sight, the panels and tabs out
// of sight, the city beside the pane); the player opens Settings over it and changes the theme
// (or the size, or the language) a few times, then goes back to the game. Each time is from the
// change until the window has painted the frame that shows it: the work the change queued, then
// a repaint of the whole window.
//   first_ms    the first change after the game rested (Light to Dark)
//   later_ms    each change after it in the same visit (Dark to Light, Light to Dark, ...)
//   back_ms     back to the game, which catches up with the new look as it shows
//   session_ms  the first change of the process, the first of the first round
// To compare two builds, bench/theme_side_by_side.sh runs both programs in turns.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <array>
#include <functional>
#include <string>

#include "ui/idle_queue.h"

#include "late_game_screen.h"

namespace {

using namespace morvane;

// What is changed, and its two values; the control's key is the same in every language.
struct LookChange {
  const char* label;
  std::function<void(AppContext&, bool)> set;
};

const std::array<LookChange, 3> kChanges{{
    {"theme",
     [](AppContext& c, bool other) {
       c.settings().setThemeMode(other ? ThemeMode::dark : ThemeMode::light);
     }},
    {"scale", [](AppContext& c, bool other) { c.settings().setUiScale(other ? 1.25 : 1.0); }},
    {"language", [](AppContext& c, bool other) { c.settings().setLanguage(other ? "fr" : "en"); }},
}};

// Until the window's idle queue has made all it makes at rest, as a player who looked at the
// game for a while would find it; false when it never finishes.
bool rest(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  bench::settle(IdleQueue::kRestMs + 50);
  while (waited.elapsed() < 60000) {
    const IdleQueue* queue = IdleQueue::find(&window);
    bool busy = false;
    for (std::size_t k = 0; queue && k < IdleQueue::kKinds; ++k)
      busy = busy || queue->pending(static_cast<IdleQueue::Kind>(k));
    if (!busy) return true;
    bench::settle(100);
  }
  return false;
}

// The change's frame: what the change queued, then the paint of the whole window.
double timedFrame(bench::LateGameScreen& screen, const std::function<void()>& change) {
  QElapsedTimer clock;
  clock.start();
  change();
  screen.frame();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

constexpr int kLaterChanges = 3;

void BM_LookChange_FromSettings(benchmark::State& state) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  const LookChange& change = kChanges[static_cast<std::size_t>(state.range(0))];
  bench::LateGameScreen screen(bench::benchCatalog(), QSize(1280, 800));
  if (!screen.control("endMonth")) return state.SkipWithError("no game screen");
  Router& router = screen.context().router();
  double first = 0, later = 0, back = 0, session = -1;
  for (auto _ : state) {
    state.PauseTiming();
    if (!rest(screen.root())) return state.SkipWithError("the idle queue never finished");
    router.push(QStringLiteral("/settings"));
    bench::settle(300);
    state.ResumeTiming();
    const double firstChange = timedFrame(screen, [&] { change.set(screen.context(), true); });
    first += firstChange;
    if (session < 0) session = firstChange;
    for (int i = 1; i <= kLaterChanges; ++i) {
      state.PauseTiming();
      // Apart by more than the cross-fade, as a player's clicks are.
      bench::settle(400);
      state.ResumeTiming();
      later += timedFrame(screen, [&] { change.set(screen.context(), i % 2 == 0); });
    }
    state.PauseTiming();
    bench::settle(400);
    state.ResumeTiming();
    back += timedFrame(screen, [&] { router.pop(); });
    state.PauseTiming();
    // Back to where the round began, after the work of the last change has settled.
    bench::settle(400);
    change.set(screen.context(), false);
    bench::settle(400);
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first / runs;
  state.counters["later_ms"] = later / runs / kLaterChanges;
  state.counters["back_ms"] = back / runs;
  state.counters["session_ms"] = session;
  state.SetLabel(change.label);
}
BENCHMARK(BM_LookChange_FromSettings)
    ->DenseRange(0, static_cast<int>(kChanges.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

}  // namespace
