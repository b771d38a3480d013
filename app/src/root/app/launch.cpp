#include "app/launch.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "persistence/prefs_store.h"
#include "platform/desktop_portal.h"
#include "platform/futures.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace morvane {

RunningGame::RunningGame() = default;

RunningGame::~RunningGame() {
  // What is still queued for this game on the window's thread finds it gone.
  *alive = false;
  fontDatabase.waitForFinished();
  try {
    loading.waitForFinished();
  } catch (...) {
    // Its failure was told when it came, or the run ends before it matters.
  }
  fontFallbacks.waitForFinished();
  root.reset();
  // Preferences are written in the background; the last change must reach the disk.
  if (context) context->prefs().waitForWrites();
  context.reset();
}

void launchGame(RunningGame& game, StartupEnvironment environment,
                std::function<void(const QString& reason)> failed,
                std::function<void(MorvaneApp&)> built) {
  auto* app = QCoreApplication::instance();
  // Added on this thread: a new font renews the font engines of the thread that adds it only,
  // and this one may have measured text already. Once is enough, whichever comes first: the
  // font database being ready or the content being loaded.
  auto addFonts = [&game, alive = game.alive, bundle = environment.bundle,
                   added = std::make_shared<bool>(false)] {
    if (*added || !*alive) return;
    *added = true;
    registerFonts(bundle);
    // Which fonts stand in for a missing letter is kept for every thread, and finding out
    // costs a millisecond or more per family: a worker asks while this thread builds the
    // window. Only now, so that the answers know the bundled fonts.
    game.fontFallbacks = QtConcurrent::run(warmFontFallbacks);
  };
  // Fontconfig's set-up, the system's families and the desktop's family (the body text's)
  // belong to the process: a worker makes them ready while another loads the content, and
  // this thread, idle until then, adds the bundled fonts in between.
  QFuture<void> fonts = QtConcurrent::run([app, addFonts] {
    prepareFontDatabase();
    QMetaObject::invokeMethod(app, addFonts, Qt::QueuedConnection);
    Theme{}.font(TextStyle::bodyMedium);
  });
  game.fontDatabase = fonts;
  auto loading = loadServicesInBackground(environment);
  // The same work, seen only for its end (a continuation here would replace the one below).
  game.loading = QFuture<void>(loading);
  // The desktop's answers mostly arrive while the game loads, so the first frame has them.
  game.desktop = std::make_unique<DesktopPortal>();
  registerFontLicenses(*environment.licenses, environment.bundle);
  std::move(loading)
      .then(app,
            [&game, alive = game.alive, environment, built = std::move(built), fonts,
             addFonts](LoadedServices services) mutable {
              if (!*alive) return;
              // What the workers have not finished yet, the font database's locks wait for.
              addFonts();
              game.context = makeAppContext(std::move(services), environment);
              game.root = std::make_unique<MorvaneApp>(*game.context);
              MorvaneApp* root = game.root.get();
              root->setDesktopPreferences(game.desktop->preferences());
              QObject::connect(
                  game.desktop.get(), &DesktopPortal::preferencesChanged, root,
                  [root](const DesktopPreferences& p) { root->setDesktopPreferences(p); });
              game.root->resize(MorvaneApp::kInitialSize);
              if (built) built(*game.root);
              game.root->show();
              fonts.waitForFinished();
            })
      .onFailed(app, [alive = game.alive, failed = std::move(failed), fonts,
                      addFonts](const QException& e) mutable {
        if (!*alive) return;
        fonts.waitForFinished();
        addFonts();
        failed(failureMessage(e));
      });
}

}  // namespace morvane
