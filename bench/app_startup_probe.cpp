// A program the start-up benchmark runs: it opens either the game or a minimal Qt Widgets
// window, the same way, and exits at the window's first painted frame.
//   morvane_startup_probe game|minimal
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstring>

#include "app/launch.h"
#include "app/morvane_app.h"

namespace {

// Quits at the first paint of the watched window.
class QuitOnFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QCoreApplication::exit(0);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QuitOnFirstPaint quit;
  if (argc > 1 && std::strcmp(argv[1], "minimal") == 0) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Morvane")));
    window.installEventFilter(&quit);
    window.resize(1280, 800);
    window.show();
    return application.exec();
  }
  QTemporaryDir folder;
  morvane::StartupEnvironment environment;
  environment.bundle = morvane::AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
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
