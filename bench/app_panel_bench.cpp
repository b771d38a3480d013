// A panel, tab or dialog opened as the player opens it, until the screen has repainted: the key
// (or the click's handler) runs, then the work it queued, Qt's paint of what it marked dirty
// and anything else pending, as a frame does. On the shared late game (month 200, thousands
// of lots, 240 reports), in a 1280 × 800 window (the side pane) and an 800 × 450 one (the
// rail). A frame at 60 Hz lasts 16.7 ms.
//   build/release/bench/morvane_app_bench --benchmark_filter=Panel
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include <time.h>

#include "app_localizations.h"
#include "content/catalog.h"
#include "panels/bank_panel.h"
#include "panels/funds_tab.h"
#include "screens/game_screen.h"
#include "ui/overlay_host.h"
#include "widgets/controls_help.h"

#include "late_game_screen.h"
#include "widgets/tab_strip.h"

namespace {

using namespace morvane;

const QSize kSizes[] = {QSize(1280, 800), QSize(800, 450)};
const char* const kPanelNames[] = {"bank", "market", "news", "realty", "home", "work"};

// Milliseconds an iteration from nanoseconds summed over the run.
benchmark::Counter perIteration(const benchmark::State& state, double ns) {
  return benchmark::Counter(ns / 1e6 / double(state.iterations()));
}

QWidget* gameScreen(bench::LateGameScreen& screen) {
  return screen.root().findChild<QWidget*>(QStringLiteral("screen.play"));
}

// A key pressed on the game screen, as its focus hands it up.
void press(bench::LateGameScreen& screen, int key, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (!target || !gameScreen(screen)->isAncestorOf(target)) target = gameScreen(screen);
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &up);
}

void pressPanel(bench::LateGameScreen& screen, int panel) {
  press(screen, Qt::Key_1 + panel, QString::number(panel + 1));
}

// What follows an input until its frame is on screen: the queued calls, layouts and deletions,
// the paint of what is dirty, then whatever else was pending.
void toRepaint() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The wall time of the input to its repaint; `cpu` adds the thread's processor time in it, which
// a machine busy with other work leaves as it is.
double timed(const std::function<void()>& input, double& cpu) {
  QElapsedTimer clock;
  const double cpuBefore = threadCpuNs();
  clock.start();
  input();
  toRepaint();
  cpu += threadCpuNs() - cpuBefore;
  return double(clock.nsecsElapsed());
}

bool skipWithoutWidgets(benchmark::State& state) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  state.SkipWithError("the program's application object has no widgets");
  return true;
}

// Each iteration a fresh late-game screen: `ready` runs on it untimed, `act` is timed, then
// `after` and the screen's overlays are closed untimed.
template <typename Ready, typename Act, typename After>
void onFreshScreens(benchmark::State& state, QSize size, const std::string& label, Ready ready,
                    Act act, After after) {
  double spent = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<bench::LateGameScreen>(bench::benchCatalog(), size);
    ready(*screen);
    state.ResumeTiming();
    spent += timed([&] { act(*screen); }, cpu);
    state.PauseTiming();
    after(*screen);
    bench::closeOverlays(*screen);
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["open_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.SetLabel(label);
}

// A panel opened by its key on a game screen that has not shown it yet, at once (rest 0) or
// after the player has looked at the city for five seconds (rest 1). Each iteration is a fresh
// screen.
void BM_Panel_FirstOpen(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const int panel = static_cast<int>(state.range(0));
  const int rest = state.range(2) ? 5000 : 200;
  onFreshScreens(
      state, kSizes[state.range(1)],
      std::string(kPanelNames[panel]) + (state.range(1) ? " 800x450" : " 1280x800") +
          (state.range(2) ? " rested" : ""),
      [&](bench::LateGameScreen& screen) {
        // Another panel first, so that the one measured is not already the pane's.
        pressPanel(screen, panel == 5 ? 0 : 5);
        bench::settle(rest);
        bench::closeOverlays(screen);
      },
      [&](bench::LateGameScreen& screen) { pressPanel(screen, panel); },
      [](bench::LateGameScreen&) {});
}
BENCHMARK(BM_Panel_FirstOpen)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The session's first dialog (the controls' help) on a game screen that has shown none yet, at
// once (rest 0) or after the player has looked at the city for five seconds (rest 1). Each
// iteration is a fresh screen.
void BM_Dialog_FirstOpen(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const int rest = state.range(1) ? 5000 : 200;
  onFreshScreens(
      state, kSizes[state.range(0)],
      std::string("controls help") + (state.range(0) ? " 800x450" : " 1280x800") +
          (state.range(1) ? " rested" : ""),
      [&](bench::LateGameScreen&) { bench::settle(rest); },
      [](bench::LateGameScreen& screen) {
        showControlsHelp(&screen.root(), screen.context(), screen.context().padFamily().state());
      },
      [](bench::LateGameScreen& screen) {
        if (auto* done =
                screen.root().findChild<QAbstractButton*>(QStringLiteral("controlsHelp.done")))
          done->click();
      });
}
BENCHMARK(BM_Dialog_FirstOpen)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Turns the mouse wheel over the middle of the city, zooming in a notch a turn.
void turnWheel(bench::LateGameScreen& screen, int notches) {
  QWidget* city = screen.root().findChild<QWidget*>(QStringLiteral("hub.city"));
  if (!city) return;
  const QPointF at(city->width() / 2.0, city->height() / 2.0);
  for (int i = 0; i < notches; ++i) {
    QWheelEvent wheel(at, city->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(city, &wheel);
    bench::settle(120);
  }
}

// The first panel key on a fresh screen, after the player has looked at the city for five
// seconds: the side pane opens beside the city for the first time, and the city narrows. The
// third argument is the wheel's notches the player zoomed in by before a second rest.
void BM_Panel_FirstKey(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const int panel = static_cast<int>(state.range(0));
  const QSize size = kSizes[state.range(1)];
  const int notches = static_cast<int>(state.range(2));
  double spent = 0, cpu = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<bench::LateGameScreen>(bench::benchCatalog(), size);
    bench::settle(5000);
    if (notches > 0) {
      turnWheel(*screen, notches);
      bench::settle(5000);
    }
    state.ResumeTiming();
    spent += timed([&] { pressPanel(*screen, panel); }, cpu);
    state.PauseTiming();
    // The frame after: a city first drawn from stretched pictures draws itself exactly here.
    double unused = 0;
    after += timed([] {}, unused);
    bench::closeOverlays(*screen);
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["open_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.counters["next_frame_ms"] = perIteration(state, after);
  state.SetLabel(std::string(kPanelNames[panel]) + (state.range(1) ? " 800x450" : " 1280x800") +
                 (notches > 0 ? " zoomed" : ""));
}
BENCHMARK(BM_Panel_FirstKey)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {0, 3}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A panel opened again by its key after another one: the month has not changed meanwhile.
void BM_Panel_Reopen(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const int panel = static_cast<int>(state.range(0));
  const QSize size = kSizes[state.range(1)];
  bench::LateGameScreen screen(bench::benchCatalog(), size);
  const int other = panel == 0 ? 1 : 0;
  for (int each : {panel, other}) {
    pressPanel(screen, each);
    bench::settle(100);
    bench::closeOverlays(screen);
  }
  double spent = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::closeOverlays(screen);
    pressPanel(screen, other);
    toRepaint();
    bench::closeOverlays(screen);
    toRepaint();
    state.ResumeTiming();
    spent += timed([&] { pressPanel(screen, panel); }, cpu);
  }
  state.counters["open_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.SetLabel(std::string(kPanelNames[panel]) + (state.range(1) ? " 800x450" : " 1280x800"));
}
BENCHMARK(BM_Panel_Reopen)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every tab of the market, realty and bank panels chosen in turn, the first time (fresh
// screen) and then again; the time is each choice to its repaint.
struct TabCase {
  const char* label;
  int panel;
  int tab;
};
const TabCase kTabs[] = {
    {"market stocks", 1, 1},    {"market etfs", 1, 2},     {"market bonds", 1, 3},
    {"market portfolio", 1, 4}, {"realty auctions", 3, 1}, {"realty mine", 3, 2},
    {"realty business", 3, 3},  {"bank deposits", 0, 1},   {"bank loans", 0, 2},
    {"bank card", 0, 3},
};

void chooseTab(bench::LateGameScreen& screen, const TabCase& c) {
  if (c.panel == 0) {
    if (auto* bank = screen.root().findChild<BankPanel*>(); bank && bank->isVisible())
      bank->tabStrip()->tab(c.tab)->click();
    return;
  }
  const QString key = c.panel == 1 ? QStringLiteral("market.tabs") : QStringLiteral("realty.tabs");
  for (auto* tabs : screen.root().findChildren<TabbedPages*>(key))
    if (tabs->isVisible()) tabs->setCurrentIndex(c.tab);
}

// Lets the screen build ahead what it builds while the player looks on, to the end.
void restUntilPrepared(bench::LateGameScreen& screen) {
  auto* game = screen.root().findChild<GameScreen*>();
  QDeadlineTimer cap(20000);
  do
    bench::settle(50);
  while (game && !game->preparedAhead() && !cap.hasExpired());
}

// The second argument: 0 again, 1 the first time on a fresh screen, 2 the first time after the
// player has looked at the city and then at the panel a while, as a player does. Again, the
// screen has rested as well: what it builds ahead is not in the frames timed. The third: the
// window, 1280 x 800 (the side pane open from the start) or 800 x 450 (the rail's pane).
void BM_Panel_Tab(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const TabCase& c = kTabs[state.range(0)];
  const bool first = state.range(1) >= 1;
  const bool rested = state.range(1) != 1;
  const QSize size = kSizes[state.range(2)];
  std::unique_ptr<bench::LateGameScreen> screen;
  double spent = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!screen || first) {
      screen.reset();
      screen = std::make_unique<bench::LateGameScreen>(bench::benchCatalog(), size);
      if (rested) restUntilPrepared(*screen);
      pressPanel(*screen, c.panel);
      bench::settle(100);
      if (rested) restUntilPrepared(*screen);
      if (!first) {
        chooseTab(*screen, c);
        bench::settle(100);
      }
    }
    chooseTab(*screen, TabCase{"", c.panel, 0});
    toRepaint();
    state.ResumeTiming();
    spent += timed([&] { chooseTab(*screen, c); }, cpu);
  }
  state.counters["open_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.SetLabel(std::string(c.label) + (first ? " first" : " again") +
                 (first && rested ? " rested" : "") + (state.range(2) ? " 800x450" : " 1280x800"));
}
BENCHMARK(BM_Panel_Tab)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// In the short landscape window (800 x 450) each panel opens in a pane beside the city, which
// narrows, and its close button closes it again, which widens the city: the first time after
// the player has looked at the city until all is built ahead (first_ms), the close a moment
// later (close_ms), and the same panel opened again a moment after that (again_ms), as a player
// opens and closes panels one after another.
void BM_Panel_RailOpen(benchmark::State& state) {
  if (skipWithoutWidgets(state)) return;
  const int panel = static_cast<int>(state.range(0));
  double first = 0, closed = 0, again = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<bench::LateGameScreen>(bench::benchCatalog(), kSizes[1]);
    restUntilPrepared(*screen);
    state.ResumeTiming();
    first += timed([&] { pressPanel(*screen, panel); }, cpu);
    state.PauseTiming();
    bench::settle(800);
    QAbstractButton* close = nullptr;
    for (auto* each : screen->root().findChildren<QAbstractButton*>(QStringLiteral("panel.close")))
      if (each->isVisible()) close = each;
    if (!close) return state.SkipWithError("the pane shows no close button");
    state.ResumeTiming();
    closed += timed([&] { close->click(); }, cpu);
    state.PauseTiming();
    bench::settle(700);
    state.ResumeTiming();
    again += timed([&] { pressPanel(*screen, panel); }, cpu);
    state.PauseTiming();
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["first_ms"] = perIteration(state, first);
  state.counters["close_ms"] = perIteration(state, closed);
  state.counters["again_ms"] = perIteration(state, again);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.SetLabel(std::string(kPanelNames[panel]) + " 800x450");
}
BENCHMARK(BM_Panel_RailOpen)
    ->DenseRange(0, 5)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The market's first fund's invest button on screen, or null.
QAbstractButton* investButton(bench::LateGameScreen& screen) {
  for (auto* each : screen.root().findChildren<QAbstractButton*>())
    if (each->objectName().startsWith(QStringLiteral("invest:")) && each->isVisible()) return each;
  return nullptr;
}

// Whether the window holds the form of the fund's invest button made ahead, hidden until the
// button is pressed.
bool formMadeAhead(bench::LateGameScreen& screen, const QAbstractButton* button) {
  AppContext& context = screen.context();
  const std::string fund = button->objectName().section(QLatin1Char(':'), 1).toStdString();
  const QString title =
      QString::fromStdString(context.texts().invest()) + QStringLiteral(" · ") +
      QString::fromStdString(context.resolve(context.catalog().funds.at(fund).name));
  for (auto* overlay : screen.root().window()->findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
    auto* heading = overlay->findChild<QLabel*>(QStringLiteral("dialog.title"));
    if (!overlay->isVisible() && heading && heading->text() == title) return true;
  }
  return false;
}

// The controls' help (what "?" opens, 0) and a fund's invest form over the late game, opened
// (BM_Panel_Dialog), or opened a moment before and closed by Escape (BM_Panel_DialogClose),
// until the screen has repainted. The form is pressed for once it was made ahead while the
// player rested (1), or built on the press (2), as it was before forms were made ahead.
void dialogBench(benchmark::State& state, QSize size, bool close) {
  if (skipWithoutWidgets(state)) return;
  const bool invest = state.range(0) >= 1;
  const bool ahead = state.range(0) == 1;
  bench::LateGameScreen screen(bench::benchCatalog(), size);
  pressPanel(screen, 1);
  bench::settle(200);
  double spent = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QAbstractButton* button = invest ? investButton(screen) : nullptr;
    if (invest && !button) return state.SkipWithError("no fund to invest in");
    // Made ahead at the window's next rest, once the last form has closed.
    for (int waited = 0; ahead && !formMadeAhead(screen, button) && waited < 3000; waited += 20)
      bench::settle(20);
    if (ahead && !formMadeAhead(screen, button)) return state.SkipWithError("no form made ahead");
    // What the screen builds ahead while the player looks at the city.
    if (!invest)
      while (prepareControlsHelp(&screen.root(), screen.context(),
                                 screen.context().padFamily().state())) {
      }
    toRepaint();
    const auto open = [&] {
      if (ahead)
        button->click();
      else if (invest)
        showInvestDialog(screen.context(), &screen.root(),
                         button->objectName().section(QLatin1Char(':'), 1).toStdString(), false);
      else
        showControlsHelp(&screen.root(), screen.context(), screen.context().padFamily().state());
    };
    if (close) {
      open();
      bench::settle(50);
    }
    // Escape where the dialog's focus is, as the keyboard gives it.
    QWidget* focus = QApplication::focusWidget();
    if (close && !focus) return state.SkipWithError("the dialog took no focus");
    const auto escape = [focus] {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(focus, &down);
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(focus, &up);
    };
    state.ResumeTiming();
    if (close)
      spent += timed(escape, cpu);
    else
      spent += timed(open, cpu);
    state.PauseTiming();
    const OverlayHost* host = OverlayHost::of(&screen.root());
    if (close && host && host->top()) return state.SkipWithError("Escape left the form open");
    if (auto* done = screen.root().findChild<QAbstractButton*>(QStringLiteral("controlsHelp.done")))
      done->click();
    bench::closeOverlays(screen);
    bench::settle(50);
    state.ResumeTiming();
  }
  state.counters[close ? "close_ms" : "open_ms"] = perIteration(state, spent);
  state.counters["cpu_ms"] = perIteration(state, cpu);
  state.SetLabel(std::string(!invest ? "controls help"
                             : ahead ? "invest form made ahead"
                                     : "invest form built on the press") +
                 (size == kSizes[1] ? " 800x450" : " 1280x800"));
}

void BM_Panel_Dialog(benchmark::State& state) {
  dialogBench(state, kSizes[0], false);
}
BENCHMARK(BM_Panel_Dialog)
    ->DenseRange(0, 2)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Panel_DialogClose(benchmark::State& state) {
  dialogBench(state, kSizes[state.range(1)], true);
}
BENCHMARK(BM_Panel_DialogClose)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
