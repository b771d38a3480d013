// The market panel on the late game (month 200, thousands of lots) in the game screen of a
// 1280 × 800 window: its stocks tab opened, a stock sheet opened from its first row, and a
// command sent with the stocks tab showing. Each with the test content's own companies and with
// 50 companies, the same content with its companies copied under new ids, loaded through the
// catalog as any content is. A frame at 60 Hz lasts 16.7 ms.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <set>
#include <string>

#include "app/morvane_app.h"
#include "app/router.h"
#include "content/fixture_catalog.h"
#include "hub/hub_layout.h"
#include "json_util.h"
#include "panels/market_panel.h"
#include "panels/stocks_tab.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "screens/command.h"
#include "state/app_context.h"
#include "state/session.h"
#include "state/settings.h"
#include "ui/fonts.h"
#include "ui/overlay_host.h"

#include "late_game.h"

namespace {

using namespace morvane;

void settle(int ms) {
  QDeadlineTimer deadline(ms);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (!deadline.hasExpired());
}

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

// The app's root showing the game screen over the late game of that catalog, the market panel
// open in the side pane.
class MarketScreen {
 public:
  explicit MarketScreen(std::size_t companies) {
    const AssetBundle bundle(QStringLiteral(MORVANE_SOURCE_DIR));
    registerFonts(bundle);
    AppOverrides o;
    o.catalog = catalogWith(companies);
    o.bundle = bundle;
    o.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(bundle));
    o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder_.path()));
    o.saveRepository = std::make_shared<LocalFileSaveRepository>(
        folder_.path() + QStringLiteral("/saves"), localFileSystem(), o.catalog);
    o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    context_ = std::make_unique<AppContext>(std::move(o));
    context_->settings().setAutoReport(false);
    GameState late = bench::lateGameState(context_->catalog());
    // Nothing waits for the player and the goal is out of reach, so any command plays on.
    late.decisions.clear();
    late.levelId = "custom";
    late.customLevel = CustomLevel::make(Json::parse(R"({
        "id": "custom", "chapter": "free", "order": 1, "freePlay": true,
        "start": {"name": "Maya", "job": "Senior analyst", "cash": 0, "salary": 0},
        "goals": [{"metric": "netWorth", "op": ">=", "value": 1e12}]})"));
    companies_ = context_->catalog().companyIds().size();
    context_->session().state().set(
        GameSession{"late", std::make_shared<const GameState>(std::move(late)), {}});
    root_ = std::make_unique<MorvaneApp>(*context_);
    root_->resize(1280, 800);
    root_->show();
    settle(100);
    context_->router().go(QStringLiteral("/play"));
    settle(200);
    reopen();
  }
  ~MarketScreen() {
    root_.reset();
    context_->session().close();
    context_->prefs().waitForWrites();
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
  // Closes every sheet and dialog.
  void closeOverlays() {
    OverlayHost* host = OverlayHost::of(root_.get());
    while (host && host->top())
      host->top()->close();
    settle(20);
  }
  void frame(QWidget& what) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    what.repaint();
  }

  AppContext& context() { return *context_; }
  QWidget& root() { return *root_; }
  MarketPanel* panel() { return root_->findChild<MarketPanel*>(); }
  QAbstractButton* control(const QString& key) { return root_->findChild<QAbstractButton*>(key); }
  std::size_t companies() const { return companies_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<MorvaneApp> root_;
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
void BM_Market_OpenStockSheet(benchmark::State& state) {
  if (!hasWidgets(state)) return;
  MarketScreen screen(static_cast<std::size_t>(state.range(0)));
  MarketPanel* panel = screen.panel();
  if (!panel) return state.SkipWithError("no market panel");
  panel->tabs()->setCurrentIndex(1);
  settle(50);
  const std::string first = companiesBySector(screen.context().catalog()).front();
  double open = 0, paint = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    state.PauseTiming();
    screen.closeOverlays();
    QAbstractButton* row = screen.control(QStringLiteral("stock:") + QString::fromStdString(first));
    if (!row) return state.SkipWithError("no row");
    state.ResumeTiming();
    clock.start();
    row->click();
    QCoreApplication::processEvents();
    open += static_cast<double>(clock.nsecsElapsed());
    clock.start();
    screen.root().repaint();
    paint += static_cast<double>(clock.nsecsElapsed());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["open_ms"] = benchmark::Counter(open / 1e6 / runs);
  state.counters["paint_ms"] = benchmark::Counter(paint / 1e6 / runs);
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
