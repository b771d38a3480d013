// Renders one location of the app at a window size, theme and language to a PNG, so that
// developers can look at what a player sees. Not part of the game.
//
//   morvane_screenshot --route / --size 1280x800 --theme dark --lang ar --out title.png
//   [--assets DIR]  the asset root (default: the source tree)
//   [--data DIR]    the application-support folder to read saves from (default: an empty one)
//   [--scale F]     the interface scale setting (default 0: automatic)
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "app/morvane_app.h"
#include "app/router.h"
#include "app/startup.h"
#include "persistence/prefs_store.h"
#include "state/app_context.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "ui/fonts.h"

using namespace morvane;

namespace {

void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"route", "Location to show.", "path", "/"},
                     {"size", "Window size WxH.", "size", "1280x800"},
                     {"theme", "light or dark.", "theme", "light"},
                     {"lang", "Language code.", "code", "en"},
                     {"scale", "Interface scale setting.", "factor", "0"},
                     {"assets", "Asset root.", "dir", QStringLiteral(MORVANE_SOURCE_DIR)},
                     {"data", "Application-support folder.", "dir"},
                     {"save-level", "Save a game of this level first (Continue).", "id"},
                     {"out", "PNG file to write.", "file", "screenshot.png"}});
  parser.addHelpOption();
  parser.process(app);

  QTemporaryDir scratch;
  StartupEnvironment environment;
  environment.bundle = AssetBundle(parser.value("assets"));
  environment.appDataFolder = parser.isSet("data") ? parser.value("data") : scratch.path();
  registerFonts(environment.bundle);

  LoadedServices services;
  try {
    services = loadServices(environment);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-up failed: %s\n", e.what());
    return 1;
  }
  auto context = makeAppContext(std::move(services), environment);
  if (parser.isSet("save-level"))
    testing_support::saveNewGame(*context, parser.value("save-level").toStdString(), 3,
                                 "2026-12-14T10:00:00.000Z");
  auto& settings = context->settings();
  settings.setLanguage(parser.value("lang").toStdString());
  settings.setThemeMode(parser.value("theme") == QStringLiteral("dark") ? ThemeMode::dark
                                                                        : ThemeMode::light);
  settings.setUiScale(parser.value("scale").toDouble());

  const QStringList size = parser.value("size").split(u'x');
  MorvaneApp root(*context);
  root.resize(size.value(0).toInt(), size.value(1).toInt());
  root.show();
  settle(200);
  if (parser.value("route") != QStringLiteral("/")) context->router().go(parser.value("route"));
  settle(400);
  const QString out = parser.value("out");
  if (!root.grab().save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  context->prefs().waitForWrites();
  return 0;
}
