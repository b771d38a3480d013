#pragma once

// The app's root showing the game screen over the late game (month 200, thousands of lots),
// for the benchmarks that time the app's own frames. Header only: the app's benchmarks are
// globbed from *_bench.cpp files.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "app/morvane_app.h"
#include "art/hub_layout.h"
#include "context/app_context.h"
#include "json_util.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "state/session.h"
#include "state/settings.h"
#include "ui/fonts.h"
#include "ui/overlay_host.h"
#include "ui/router.h"

#include "late_game.h"

namespace morvane::bench {

// Runs the event loop for `ms` milliseconds, deleting what was marked for deletion.
inline void settle(int ms) {
  QDeadlineTimer deadline(ms);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (!deadline.hasExpired());
}

// The late game of `catalog` in a window of `size`, on the game screen with no panel open.
// Nothing waits for the player and the goal is out of reach, so any command plays on and the
// month can end.
class LateGameScreen {
 public:
  LateGameScreen(std::shared_ptr<const Catalog> catalog, QSize size) {
    const AssetBundle bundle(QStringLiteral(MORVANE_SOURCE_DIR));
    registerFonts(bundle);
    AppOverrides o;
    o.catalog = std::move(catalog);
    o.bundle = bundle;
    o.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(bundle));
    o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder_.path()));
    o.saveRepository = std::make_shared<LocalFileSaveRepository>(
        folder_.path() + QStringLiteral("/saves"), localFileSystem(), o.catalog);
    o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    context_ = std::make_unique<AppContext>(std::move(o));
    context_->settings().setAutoReport(false);
    GameState late = lateGameState(context_->catalog());
    late.decisions.clear();
    late.levelId = "custom";
    late.customLevel = CustomLevel::make(Json::parse(R"({
        "id": "custom", "chapter": "free", "order": 1, "freePlay": true,
        "start": {"name": "Maya", "job": "Senior analyst", "cash": 0, "salary": 0},
        "goals": [{"metric": "netWorth", "op": ">=", "value": 1e12}]})"));
    late_ = std::make_shared<const GameState>(std::move(late));
    reset();
    root_ = std::make_unique<MorvaneApp>(*context_);
    root_->resize(size);
    root_->show();
    settle(100);
    context_->router().go(QStringLiteral("/play"));
    settle(200);
  }
  ~LateGameScreen() {
    root_.reset();
    context_->session().close();
    context_->prefs().waitForWrites();
  }
  LateGameScreen(const LateGameScreen&) = delete;
  LateGameScreen& operator=(const LateGameScreen&) = delete;

  // Puts the late game back as the session's game.
  void reset() { context_->session().state().set(GameSession{"late", late_, {}}); }
  // Plays `game` from now on in place of the late game, and puts it in the session.
  void replaceGame(std::shared_ptr<const GameState> game) {
    late_ = std::move(game);
    reset();
  }
  AppContext& context() { return *context_; }
  QWidget& root() { return *root_; }
  QAbstractButton* control(const QString& key) { return root_->findChild<QAbstractButton*>(key); }
  QAbstractButton* control(const char* key) { return control(QString::fromLatin1(key)); }
  // What a frame does: the queued work of the screen, then the paint of `what`.
  void frame(QWidget& what) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    what.repaint();
  }
  void frame() { frame(*root_); }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
  std::shared_ptr<const GameState> late_;
  std::unique_ptr<MorvaneApp> root_;
};

// Closes every dialog and sheet open over the screen, the top one first.
inline void closeOverlays(LateGameScreen& screen) {
  for (int i = 0; i < 5; ++i) {
    OverlayHost* host = OverlayHost::of(&screen.root());
    if (!host || !host->top()) return;
    host->top()->close();
    settle(30);
  }
}

}  // namespace morvane::bench
