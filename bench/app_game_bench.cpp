// One command sent from a control of the game screen, until the screen has repainted: the
// engine applies it, the session replaces the game, every part of the screen that follows the
// session updates, Qt paints what that marked dirty, and then the whole window paints again.
// On the shared late game (month 200, thousands of lots, 240 reports) in a 1280 × 800 window,
// with the bank (savings or card tab), market, home or news panel open in the side pane. A
// frame at 60 Hz lasts 16.7 ms.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>

#include "app/morvane_app.h"
#include "app/router.h"
#include "hub/hub_layout.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "screens/command.h"
#include "state/app_context.h"
#include "state/session.h"
#include "state/settings.h"
#include "ui/fonts.h"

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

// The app's root showing the game screen over the late game, its month reports kept for the
// player to open, with one panel open.
class LateGameScreen {
 public:
  // An empty key opens no panel; in a 700 × 900 window none shows then, so what is timed is the
  // screen's own frame: the head-up display, the city area and the bar.
  explicit LateGameScreen(const QString& panelKey, const QString& tabKey = {}) {
    const AssetBundle bundle(QStringLiteral(MORVANE_SOURCE_DIR));
    registerFonts(bundle);
    AppOverrides o;
    o.catalog = bench::benchCatalog();
    o.bundle = bundle;
    o.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(bundle));
    o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder_.path()));
    o.saveRepository = std::make_shared<LocalFileSaveRepository>(
        folder_.path() + QStringLiteral("/saves"), localFileSystem(), o.catalog);
    o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    context_ = std::make_unique<AppContext>(std::move(o));
    context_->settings().setAutoReport(false);
    GameState late = bench::lateGameState(context_->catalog());
    // Nothing waits for the player, so the month can end, and a goal out of reach keeps the
    // game going whatever is sent.
    late.decisions.clear();
    late.levelId = "custom";
    late.customLevel = CustomLevel::make(Json::parse(R"({
        "id": "custom", "chapter": "free", "order": 1, "freePlay": true,
        "start": {"name": "Maya", "job": "Senior analyst", "cash": 0, "salary": 0},
        "goals": [{"metric": "netWorth", "op": ">=", "value": 1e12}]})"));
    late_ = std::make_shared<const GameState>(std::move(late));
    reset();
    root_ = std::make_unique<MorvaneApp>(*context_);
    root_->resize(panelKey.isEmpty() ? QSize(700, 900) : QSize(1280, 800));
    root_->show();
    settle(100);
    context_->router().go(QStringLiteral("/play"));
    settle(200);
    if (auto* button = panelKey.isEmpty() ? nullptr : root_->findChild<QAbstractButton*>(panelKey))
      button->click();
    settle(200);
    if (auto* tab = tabKey.isEmpty() ? nullptr : root_->findChild<QAbstractButton*>(tabKey))
      tab->click();
    settle(200);
  }
  ~LateGameScreen() {
    root_.reset();
    context_->session().close();
    context_->prefs().waitForWrites();
  }

  void reset() { context_->session().state().set(GameSession{"late", late_, {}}); }
  AppContext& context() { return *context_; }
  QWidget& root() { return *root_; }
  QAbstractButton* control(const char* key) {
    return root_->findChild<QAbstractButton*>(QString::fromLatin1(key));
  }
  // What a frame does after the command: the queued work of the screen, then the paint.
  void frame() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    root_->repaint();
  }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
  std::shared_ptr<const GameState> late_;
  std::unique_ptr<MorvaneApp> root_;
};

const char* const kPanels[] = {"panel:bank", "panel:market", "panel:home", "panel:news",
                               "",           "panel:bank"};
// The tab chosen in the panel; the last case shows the card tab, whose control is the one
// switched.
const char* const kTabs[] = {"", "", "", "", "", "tab:card"};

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
  LateGameScreen screen(QString::fromLatin1(kPanels[row]), QString::fromLatin1(kTabs[row]));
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
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    queued += clock.nsecsElapsed();
    clock.start();
    screen.root().repaint();
    paint += clock.nsecsElapsed();
  }
  const auto perIteration = [&](double ns) {
    return benchmark::Counter(ns / 1e6 / double(state.iterations()));
  };
  state.counters["engine_ms"] = perIteration(engine);
  state.counters["command_ms"] = perIteration(command);
  state.counters["queued_ms"] = perIteration(queued);
  state.counters["dirty_paint_ms"] = perIteration(dirtyPaint);
  state.counters["waited_ms"] = perIteration(command + queued);
  state.counters["full_paint_ms"] = perIteration(paint);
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
void BM_GameScreen_EndMonthToRepaint(benchmark::State& state) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return state.SkipWithError("the program's application object has no widgets");
  LateGameScreen screen(QString::fromLatin1(kPanels[state.range(0)]));
  for (auto _ : state) {
    state.PauseTiming();
    screen.reset();
    screen.frame();
    QAbstractButton* end = screen.control("endMonth");
    if (!end || !end->isEnabled()) return state.SkipWithError("the month cannot end");
    state.ResumeTiming();
    end->click();
    screen.frame();
  }
  state.SetLabel(kPanels[state.range(0)]);
}
BENCHMARK(BM_GameScreen_EndMonthToRepaint)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
