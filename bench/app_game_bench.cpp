// One command sent from a control of the game screen, until the screen has repainted: the
// engine applies it, the session replaces the game, every part of the screen that follows the
// session updates, Qt paints what that marked dirty, and then the whole window paints again.
// On the shared late game (month 200, thousands of lots, 240 reports) in a 1280 × 800 window,
// with the bank (savings or card tab), market, home or news panel open in the side pane. A
// frame at 60 Hz lasts 16.7 ms.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "context/run_command.h"

#include "late_game_screen.h"

namespace {

using namespace morvane;

// The late game with one panel open, its month reports kept for the player to open.
class PanelScreen : public bench::LateGameScreen {
 public:
  // An empty key opens no panel; in a 700 × 900 window none shows then, so what is timed is the
  // screen's own frame: the head-up display, the city area and the bar.
  explicit PanelScreen(const QString& panelKey, const QString& tabKey = {})
      : LateGameScreen(bench::benchCatalog(),
                       panelKey.isEmpty() ? QSize(700, 900) : QSize(1280, 800)) {
    if (auto* button = panelKey.isEmpty() ? nullptr : control(panelKey)) button->click();
    bench::settle(200);
    if (auto* tab = tabKey.isEmpty() ? nullptr : control(tabKey)) tab->click();
    bench::settle(200);
  }
};

const char* const kPanels[] = {"panel:bank", "panel:market", "panel:home", "panel:news",
                               "",           "panel:bank"};
// The tab chosen in the panel; the last case shows the card tab, whose control is the one
// switched.
// The panels open while the month ends: the work panel is the one a game opens with.
const char* const kEndMonthPanels[] = {"panel:bank", "panel:market", "panel:home",
                                       "panel:work", "panel:realty", "panel:news"};
const char* const kTabs[] = {"", "", "", "", "", "tab:card"};

// Nanoseconds summed over a run, as milliseconds an iteration.
benchmark::Counter msPerIteration(const benchmark::State& state, double ns) {
  return benchmark::Counter(ns / 1e6 / double(state.iterations()));
}

// The rest of the queued work, timed on from `clock` into `queued`, then a repaint of the whole
// window into `paint`.
void finishFrame(PanelScreen& screen, QElapsedTimer& clock, double& queued, double& paint) {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  queued += clock.nsecsElapsed();
  clock.start();
  screen.root().repaint();
  paint += clock.nsecsElapsed();
}

// One command after another, each made by `next` (given the number of commands sent before it),
// sent from the end-month button as a control of the screen. The time is the command, the
// queued work and a full repaint, as it always was. Beside it, where it goes: the engine alone
// (timed apart); the command until the session's watchers have updated; the work they queued,
// which includes Qt's own paint of the region they marked dirty (dirty_paint_ms, that paint
// alone); waited_ms, the sum of those two, which is what the player waits for; and
// full_paint_ms, a repaint of the whole window (the city included) that nothing in the command
// asked for.
void commandToRepaint(benchmark::State& state, const std::function<Command(int)>& next) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  const auto row = static_cast<std::size_t>(state.range(0));
  PanelScreen screen(QString::fromLatin1(kPanels[row]), QString::fromLatin1(kTabs[row]));
  QAbstractButton* origin = screen.control("endMonth");
  if (!origin) return state.SkipWithError("no game screen");
  int sentBefore = 0;
  double engine = 0, command = 0, queued = 0, dirtyPaint = 0, paint = 0;
  QElapsedTimer clock, dirty;
  for (auto _ : state) {
    const Command sent = next(sentBefore++);
    state.PauseTiming();
    clock.start();
    benchmark::DoNotOptimize(
        screen.context().engine().apply(screen.context().session().get()->state, sent));
    engine += clock.nsecsElapsed();
    state.ResumeTiming();
    clock.start();
    if (!runCommand(screen.context(), origin, sent)) {
      return state.SkipWithError("refused");
    }
    command += clock.nsecsElapsed();
    clock.start();
    // The screen's own queued work first, so that Qt's paint of the dirty region can be timed
    // apart; whatever else is pending follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dirty.start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    dirtyPaint += dirty.nsecsElapsed();
    finishFrame(screen, clock, queued, paint);
  }
  state.counters["engine_ms"] = msPerIteration(state, engine);
  state.counters["command_ms"] = msPerIteration(state, command);
  state.counters["queued_ms"] = msPerIteration(state, queued);
  state.counters["dirty_paint_ms"] = msPerIteration(state, dirtyPaint);
  state.counters["waited_ms"] = msPerIteration(state, command + queued);
  state.counters["full_paint_ms"] = msPerIteration(state, paint);
  const std::string label = *kPanels[row] ? kPanels[row] : "no panel";
  state.SetLabel(*kTabs[row] ? label + " " + kTabs[row] : label);
}

// The card's autopay switched back and forth, as its control in the bank panel does: nothing
// on screen but the card tab's choice changes.
void BM_GameScreen_CommandToRepaint(benchmark::State& state) {
  commandToRepaint(state, [](int sent) {
    return Command(
        "p1", SetCardAutopay{sent % 2 == 0 ? CardAutopayMode::minimum : CardAutopayMode::full});
  });
}
BENCHMARK(BM_GameScreen_CommandToRepaint)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1.00 paid off the card again and again: the cash, the card's balance and the balance sheet
// change amounts in the HUD and the open panel, and nothing comes or goes.
void BM_GameScreen_AmountsToRepaint(benchmark::State& state) {
  commandToRepaint(state, [](int) { return Command("p1", PayCard{Money(100)}); });
}
BENCHMARK(BM_GameScreen_AmountsToRepaint)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The month ended by its button: the whole month's turn of the late game, then the repaint.
// Beside the time, where it goes: command_ms, the click until the session's watchers have
// updated (the engine's turn included); queued_ms, the work they queued (layouts, deletions);
// paint_ms, the repaint of the whole window.
void BM_GameScreen_EndMonthToRepaint(benchmark::State& state) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  PanelScreen screen(QString::fromLatin1(kEndMonthPanels[state.range(0)]));
  double command = 0, queued = 0, paint = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    state.PauseTiming();
    screen.reset();
    screen.frame();
    QAbstractButton* end = screen.control("endMonth");
    if (!end || !end->isEnabled()) return state.SkipWithError("the month cannot end");
    state.ResumeTiming();
    clock.start();
    end->click();
    command += clock.nsecsElapsed();
    clock.start();
    finishFrame(screen, clock, queued, paint);
  }
  state.counters["command_ms"] = msPerIteration(state, command);
  state.counters["queued_ms"] = msPerIteration(state, queued);
  state.counters["paint_ms"] = msPerIteration(state, paint);
  state.SetLabel(kEndMonthPanels[state.range(0)]);
}
BENCHMARK(BM_GameScreen_EndMonthToRepaint)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
