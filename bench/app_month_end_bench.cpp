// The month ends a player waits longest for, from the end-month button to the repainted window:
// one that brings a decision (the engine's turn, every part of the screen that follows the
// game, the decision's dialog and the window repainted under its dim) at once or after a rest,
// and one with the news panel open (a new paper every month) or the work panel (the goals'
// figures). On the shared late game (month 200, thousands of lots, 240 reports) in a 1280 × 800
// window (the side pane) and an 800 × 450 one (the rail). A frame at 60 Hz lasts 16.7 ms.
//   build/release/bench/morvane_app_bench --benchmark_filter=MonthEnd
// Under callgrind, --instr-atstart=no counts the timed spans alone.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <memory>

#include <time.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVANE_COUNT_INSTRUCTIONS(on) \
  do {                                 \
    if (on)                            \
      CALLGRIND_START_INSTRUMENTATION; \
    else                               \
      CALLGRIND_STOP_INSTRUMENTATION;  \
  } while (false)
#else
#define MORVANE_COUNT_INSTRUCTIONS(on) ((void)(on))
#endif

#include "commands/commands.h"
#include "ui/overlay_host.h"

#include "late_game_screen.h"

namespace {

using namespace morvane;

const QSize kSizes[] = {QSize(1280, 800), QSize(800, 450)};

benchmark::Counter perIteration(const benchmark::State& state, double ns) {
  return benchmark::Counter(ns / 1e6 / double(state.iterations()));
}

double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The late game with a seed whose next month brings a decision, so the month's end asks one;
// none when no seed of the first thousand does.
std::shared_ptr<const GameState> gameBeforeADecision(AppContext& context) {
  const std::shared_ptr<const GameState> late = context.session().get()->state;
  for (std::int64_t seed = 1; seed <= 1000; ++seed) {
    auto tried = std::make_shared<GameState>(*late);
    tried->seed = seed;
    const CommandResult ended = context.engine().apply(tried, Command(kPlayerId, EndTurn{}));
    if (ended.accepted() && !ended.state->decisions.empty()) return tried;
  }
  return nullptr;
}

// The month ended by its button, until the window has repainted: the click (click_ms: the turn
// and the screen's watchers), then the work it queued (queued_ms: the decision's dialog among
// it, and Qt's paints of what is dirty, the dialog shown over the window included). cpu_ms is
// the thread's processor time in it; dialogs the dialogs open after it (1 when the decision came).
// rest: the player rests half a second before each month's end, so the game makes ready what it
// makes ahead (the decision's dialog among it).
void monthEnd(benchmark::State& state, bool decision, bool rest = false,
              const char* panel = "panel:news") {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  const QSize size = kSizes[state.range(0)];
  bench::LateGameScreen screen(bench::benchCatalog(), size);
  if (decision) {
    const auto game = gameBeforeADecision(screen.context());
    if (!game) return state.SkipWithError("no seed brings a decision");
    screen.replaceGame(game);
  } else if (auto* open = screen.control(panel)) {
    open->click();
  }
  bench::settle(300);
  double spent = 0, cpu = 0, click = 0, queued = 0;
  int dialogs = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    state.PauseTiming();
    bench::closeOverlays(screen);
    screen.reset();
    screen.frame();
    if (rest) bench::settle(500);
    QAbstractButton* end = screen.control("endMonth");
    if (!end || !end->isEnabled()) return state.SkipWithError("the month cannot end");
    state.ResumeTiming();
    const double cpuBefore = threadCpuNs();
    MORVANE_COUNT_INSTRUCTIONS(true);
    clock.start();
    end->click();
    const double clicked = double(clock.nsecsElapsed());
    QCoreApplication::processEvents();
    // What that posted in turn, a dialog's paint among it when the month's changes were
    // painted before the dialog came.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double processed = double(clock.nsecsElapsed());
    MORVANE_COUNT_INSTRUCTIONS(false);
    cpu += threadCpuNs() - cpuBefore;
    spent += processed;
    click += clicked;
    queued += processed - clicked;
    state.PauseTiming();
    if (OverlayHost* host = OverlayHost::of(&screen.root())) dialogs = host->dialogCount();
    state.ResumeTiming();
  }
  state.counters["end_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.counters["click_ms"] = perIteration(state, click);
  state.counters["queued_ms"] = perIteration(state, queued);
  state.counters["dialogs"] = dialogs;
  state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}

void BM_MonthEnd_Decision(benchmark::State& state) {
  monthEnd(state, true);
}
BENCHMARK(BM_MonthEnd_Decision)
    ->DenseRange(0, 1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MonthEnd_DecisionAtRest(benchmark::State& state) {
  monthEnd(state, true, true);
}
BENCHMARK(BM_MonthEnd_DecisionAtRest)
    ->DenseRange(0, 1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MonthEnd_News(benchmark::State& state) {
  monthEnd(state, false);
}
BENCHMARK(BM_MonthEnd_News)
    ->DenseRange(0, 1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MonthEnd_Work(benchmark::State& state) {
  monthEnd(state, false, false, "panel:work");
}
BENCHMARK(BM_MonthEnd_Work)
    ->DenseRange(0, 1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
