#pragma once

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

#include "app/startup.h"

namespace morvane {

class AppContext;
class DesktopPortal;
class MorvaneApp;

// The game as it runs in a window: the containers and the root over them, and the desktop's
// look preferences that the root follows.
struct RunningGame {
  std::unique_ptr<AppContext> context;
  std::unique_ptr<MorvaneApp> root;
  std::unique_ptr<DesktopPortal> desktop;
  // Work left on workers, waited for before the application goes: a signal may end the run
  // at any moment of start-up, and a worker must not outlive the application object.
  QFuture<void> fontDatabase;
  QFuture<void> loading;
  QFuture<void> fontFallbacks;
  // False once the game is being taken down.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;
  ~RunningGame();
};

// Everything after the QApplication exists: registers the fonts and their licences, loads
// the game off the window's thread, then builds and shows the root at 1280 × 800 (`built`,
// when given, sees it just before it is shown). When start-up fails, `failed` gets the
// reason and no root is built.
void launchGame(RunningGame& game, StartupEnvironment environment,
                std::function<void(const QString& reason)> failed,
                std::function<void(MorvaneApp&)> built = {});

}  // namespace morvane
