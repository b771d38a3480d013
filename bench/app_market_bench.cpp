// The market panel on the late game (month 200, thousands of lots) in the game screen of a
// 1280 × 800 window: its stocks tab opened, a stock sheet opened from its first row, and a
// command sent with the stocks tab showing. Each with the test content's own companies and with
// 50 companies, the same content with its companies copied under new ids, loaded through the
// catalog as any content is. A frame at 60 Hz lasts 16.7 ms.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "context/run_command.h"
#include "json_util.h"
#include "panels/market_panel.h"
#include "panels/stocks_tab.h"
#include "ui/overlay_host.h"

#include "late_game_screen.h"
#include "widgets/tab_strip.h"

namespace {

using namespace morvane;
using bench::settle;

// The test content with at least `companies` companies: its own first, then copies of them in
// turn, each under a new id, ticker and name.
std::shared_ptr<const Catalog> catalogWith(std::size_t companies) {
  Catalog::Texts texts = fixtures::fixtureTexts();
  Json file = Json::parse(texts.at("companies.json"));
  Json& list = file["companies"];
  const Json originals = list;
  std::set<std::string> ids;
  for (const Json& company : originals)
    ids.insert(company["id"].get<std::string>());
  for (std::size_t i = 0; ids.size() < companies; ++i) {
    Json copy = originals[i % originals.size()];
    const std::string n = std::to_string(i);
    copy["id"] = copy["id"].get<std::string>() + "_" + n;
    copy["ticker"] = "C" + n;
    if (copy["name"].is_string()) copy["name"] = copy["name"].get<std::string>() + " " + n;
    ids.insert(copy["id"].get<std::string>());
    list.push_back(std::move(copy));
  }
  texts["companies.json"] = file.dump();
  return Catalog::fromStrings(texts, fixtures::fixtureTranslations());
}

// The late game of that catalog in a 1280 × 800 window, the market panel open in the side pane.
class MarketScreen : public bench::LateGameScreen {
 public:
  explicit MarketScreen(std::size_t companies)
      : LateGameScreen(catalogWith(companies), QSize(1280, 800)),
        companies_(context().catalog().companyIds().size()) {
    reopen();
  }

  // Closes the market panel if open and opens it anew, on its first tab.
  void reopen() {
    if (auto* close = control("panel.close")) {
      close->click();
      settle(20);
    }
    if (auto* open = control("panel:market")) open->click();
    settle(50);
  }
  // Closes every sheet and dialog, and waits until they are gone, so that none is still
  // closing or being deleted in the next timed run.
  void closeOverlays() {
    OverlayHost* host = OverlayHost::of(&root());
    while (host && host->top())
      host->top()->close();
    settle(20);
    for (int wait = 0; wait < 100 && root().findChild<Overlay*>(); ++wait)
      settle(10);
  }
  MarketPanel* panel() { return root().findChild<MarketPanel*>(); }
  std::size_t companies() const { return companies_; }

 private:
  std::size_t companies_ = 0;
};

bool hasWidgets(benchmark::State& state) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  state.SkipWithError("the program's application object has no widgets");
  return false;
}

void label(benchmark::State& state, const MarketScreen& screen) {
  state.SetLabel(std::to_string(screen.companies()) + " companies");
}

// The stocks tab chosen on a market panel just opened: every row built, laid out and painted.
void BM_Market_OpenStocksTab(benchmark::State& state) {
  if (!hasWidgets(state)) return;
  MarketScreen screen(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    screen.reopen();
    MarketPanel* panel = screen.panel();
    if (!panel) return state.SkipWithError("no market panel");
    state.ResumeTiming();
    panel->tabs()->setCurrentIndex(1);
    screen.frame(*panel);
  }
  label(state, screen);
}
BENCHMARK(BM_Market_OpenStocksTab)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first row of the stocks tab pressed: the sheet built, and the window's first frame with it.
// The time is from the press to that frame: the press, then what it posted (showing, layouts)
// and Qt's paint of what it marked dirty, not what the sheet leaves to later turns of the event
// loop. Beside it: build_ms (the press alone), dirty_paint_ms (that paint), rest_ms (the later
// turns, with their paints and the chart's animation, over the 300 ms after the first frame),
// longest_turn_ms (the longest of those turns in the whole run: a frame missed when above
// 16.7 ms), median_longest_turn_ms (the median over the openings of each one's longest later
// turn, which a busy machine's odd stall moves less), longest_turn_cpu_ms (the most processor
// time the process spent in any later turn, which other work on a busy machine does not
// lengthen) and full_paint_ms (a repaint of the whole window with the sheet open, which no frame
// waits for).
void BM_Market_OpenStockSheet(benchmark::State& state) {
  if (!hasWidgets(state)) return;
  MarketScreen screen(static_cast<std::size_t>(state.range(0)));
  MarketPanel* panel = screen.panel();
  if (!panel) return state.SkipWithError("no market panel");
  panel->tabs()->setCurrentIndex(1);
  settle(50);
  const std::string first = companiesBySector(screen.context().catalog()).front();
  double build = 0, posted = 0, dirtyPaint = 0, rest = 0, fullPaint = 0;
  std::vector<double> longestTurns;
  double mostCpu = 0;
  QElapsedTimer clock, dirty;
  for (auto _ : state) {
    state.PauseTiming();
    screen.closeOverlays();
    QAbstractButton* row = screen.control(QStringLiteral("stock:") + QString::fromStdString(first));
    if (!row) return state.SkipWithError("no row");
    state.ResumeTiming();
    clock.start();
    row->click();
    build += static_cast<double>(clock.nsecsElapsed());
    clock.start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dirty.start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    dirtyPaint += static_cast<double>(dirty.nsecsElapsed());
    QCoreApplication::sendPostedEvents();
    posted += static_cast<double>(clock.nsecsElapsed());
    state.PauseTiming();
    // The parts left out come one a turn, and the chart may move: each turn of the event loop
    // as a running program would take them, a few milliseconds apart, so that timers fall due.
    QElapsedTimer since;
    since.start();
    double longest = 0;
    while (since.elapsed() < 300) {
      const std::clock_t cpu = std::clock();
      clock.start();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();
      const auto took = static_cast<double>(clock.nsecsElapsed());
      mostCpu = std::max(mostCpu, static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
      rest += took;
      longest = std::max(longest, took);
      QThread::msleep(2);
    }
    longestTurns.push_back(longest);
    clock.start();
    screen.root().repaint();
    fullPaint += static_cast<double>(clock.nsecsElapsed());
    if (!OverlayHost::of(&screen.root())->top()) return state.SkipWithError("no sheet");
    state.ResumeTiming();
  }
  const auto perIteration = [&](double ns) {
    return benchmark::Counter(ns / 1e6 / static_cast<double>(state.iterations()));
  };
  state.counters["build_ms"] = perIteration(build);
  state.counters["dirty_paint_ms"] = perIteration(dirtyPaint);
  state.counters["waited_ms"] = perIteration(build + posted);
  state.counters["rest_ms"] = perIteration(rest);
  if (!longestTurns.empty()) {
    state.counters["longest_turn_ms"] =
        benchmark::Counter(*std::max_element(longestTurns.begin(), longestTurns.end()) / 1e6);
    const auto middle = longestTurns.begin() + static_cast<std::ptrdiff_t>(longestTurns.size() / 2);
    std::nth_element(longestTurns.begin(), middle, longestTurns.end());
    state.counters["median_longest_turn_ms"] = benchmark::Counter(*middle / 1e6);
    state.counters["longest_turn_cpu_ms"] = benchmark::Counter(mostCpu * 1e3);
  }
  state.counters["full_paint_ms"] = perIteration(fullPaint);
  label(state, screen);
}
BENCHMARK(BM_Market_OpenStockSheet)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The card's autopay switched by a command while the stocks tab shows: the tab follows the new
// game, then the panel paints.
void BM_Market_CommandWithStocksTab(benchmark::State& state) {
  if (!hasWidgets(state)) return;
  MarketScreen screen(static_cast<std::size_t>(state.range(0)));
  MarketPanel* panel = screen.panel();
  QAbstractButton* origin = screen.control(QStringLiteral("endMonth"));
  if (!panel || !origin) return state.SkipWithError("no game screen");
  panel->tabs()->setCurrentIndex(1);
  settle(50);
  bool full = false;
  for (auto _ : state) {
    full = !full;
    const Command sent("p1",
                       SetCardAutopay{full ? CardAutopayMode::minimum : CardAutopayMode::full});
    if (!runCommand(screen.context(), origin, sent)) return state.SkipWithError("refused");
    screen.frame(*panel);
  }
  label(state, screen);
}
BENCHMARK(BM_Market_CommandWithStocksTab)
    ->Arg(0)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
