// The game's side of the start-up benchmark: it opens the game the way the program does, on the
// asset tree the program has beside it (the fonts the build adds included), and exits at the
// title's first painted frame. Its reference, the bare window, is a program of its own
// (bare_window.cpp) so that it does not load the game's libraries.
#include <QApplication>
#include <QTemporaryDir>

#include "app/launch.h"
#include "app/morvane_app.h"
#include "first_frame.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  morvane::bench::QuitOnFirstFrame quit;
  QTemporaryDir folder;
  morvane::StartupEnvironment environment;
  environment.bundle = morvane::AssetBundle(QStringLiteral(MORVANE_BUILT_ASSETS));
  environment.appDataFolder = folder.path();
  morvane::RunningGame game;
  bool failed = false;
  morvane::launchGame(
      game, environment,
      [&](const QString&) {
        failed = true;
        QCoreApplication::exit(1);
      },
      [&](morvane::MorvaneApp& root) { root.installEventFilter(&quit); });
  const int status = application.exec();
  return failed ? 1 : status;
}
