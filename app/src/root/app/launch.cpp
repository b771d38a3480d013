#include "app/launch.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include "app/morvane_app.h"
#include "persistence/prefs_store.h"
#include "platform/desktop_portal.h"
#include "platform/futures.h"
#include "state/app_context.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace morvane {

RunningGame::RunningGame() = default;

RunningGame::~RunningGame() {
  root.reset();
  // Preferences are written in the background; the last change must reach the disk.
  if (context) context->prefs().waitForWrites();
  context.reset();
}

void launchGame(RunningGame& game, StartupEnvironment environment,
                std::function<void(const QString& reason)> failed,
                std::function<void(MorvaneApp&)> built) {
  auto* app = QCoreApplication::instance();
  // The content loads on the worker while this thread registers the fonts and resolves them
  // with their fallbacks, the slowest part of the first frame.
  auto loading = loadServicesInBackground(environment);
  // The desktop's answers mostly arrive while the game loads, so the first frame has them.
  game.desktop = std::make_unique<DesktopPortal>();
  registerFonts(environment.bundle);
  registerFontLicenses(*environment.licenses, environment.bundle);
  const Theme theme = buildTheme(Brightness::light, false);
  for (TextStyle style : {TextStyle::displaySmall, TextStyle::titleMedium, TextStyle::labelLarge,
                          TextStyle::bodySmall}) {
    QFontMetrics(theme.font(style)).horizontalAdvance(QStringLiteral("Morvane"));
    QFontMetrics(theme.font(style, QFont::Bold)).horizontalAdvance(QStringLiteral("Morvane"));
  }
  std::move(loading)
      .then(app,
            [&game, environment, built = std::move(built)](LoadedServices services) {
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
            })
      .onFailed(app,
                [failed = std::move(failed)](const QException& e) { failed(failureMessage(e)); });
}

}  // namespace morvane
