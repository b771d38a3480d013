// How busy the game is while nobody touches it. Each case runs in a process of its own on the
// offscreen platform (unless QT_QPA_PLATFORM says otherwise), settles, and is then left alone
// for the same seconds: the game screen with the city in view over the late game (month 200)
// and over a new game (month 1), the title screen, and a bare Qt Widgets window as the floor. For
// each: the CPU time of the whole process (every thread) per second of wall time, the frames its
// window drew, the paints of the city and the pixels each asked for, and the voluntary context
// switches (wake-ups).
//   build/release/bench/morvane_idle_bench [seconds]               every case, one process each
//   build/release/bench/morvane_idle_bench game|early|dialog|title|bare [seconds]   one case
// QT_SCALE_FACTOR=2 measures a high-density screen, where every frame holds four times the pixels.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <time.h>

#include "app/launch.h"
#include "widgets/controls_help.h"

#include "late_game_screen.h"

namespace {

using namespace morvane;

// Frames of any window (the repaints Qt syncs to the screen) and paints of the city.
class FrameCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) {
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) ++frames;
    } else if (event->type() == QEvent::Paint &&
               watched->objectName() == QLatin1String("hub.city")) {
      ++cityPaints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        cityPixels += double(r.width()) * r.height();
    }
    return QObject::eventFilter(watched, event);
  }
  long frames = 0;
  long cityPaints = 0;
  double cityPixels = 0;  // logical pixels the city's paint events asked for
};

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long wakeUps() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

void runFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Leaves the application alone for `seconds` after settling and prints one line. The game
// screen builds its panels ahead in its first seconds at rest; that is done before the count.
int measure(const char* name, double seconds, const std::function<bool()>& ready) {
  runFor(6);
  if (!ready()) {
    std::fprintf(stderr, "%s: not ready to measure\n", name);
    return 1;
  }
  FrameCounter counter;
  qApp->installEventFilter(&counter);
  const double cpu = cpuSeconds();
  const long woken = wakeUps();
  QElapsedTimer wall;
  wall.start();
  runFor(seconds);
  const double elapsed = double(wall.nsecsElapsed()) / 1e9;
  qApp->removeEventFilter(&counter);
  std::printf("%-6s %7.1f %10.2f %10.1f %12.1f %14.0f %10.1f\n", name, elapsed,
              100.0 * (cpuSeconds() - cpu) / elapsed, double(counter.frames) / elapsed,
              double(counter.cityPaints) / elapsed,
              counter.cityPaints ? counter.cityPixels / double(counter.cityPaints) : 0.0,
              double(wakeUps() - woken) / elapsed);
  std::fflush(stdout);
  return 0;
}

int bare(double seconds) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Morvane")));
  window.resize(1280, 800);
  window.show();
  return measure("bare", seconds, [&] { return window.isVisible(); });
}

int title(double seconds) {
  QTemporaryDir folder;
  StartupEnvironment environment;
  environment.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  environment.appDataFolder = folder.path();
  RunningGame game;
  bool failed = false;
  launchGame(game, environment, [&](const QString&) { failed = true; });
  return measure("title", seconds, [&] { return !failed && game.root && game.root->isVisible(); });
}

// The game screen at rest over the late game, or over a new game in its first month: the cost
// of a frame at rest must not grow with the month. With the controls' help open over the late
// game, the city beneath must cost nothing.
int game(double seconds, bool early, bool dialog = false) {
  bench::LateGameScreen screen(bench::benchCatalog(), QSize(1280, 800));
  if (early) {
    AppContext& context = screen.context();
    auto state = std::make_shared<const GameState>(context.engine().newCustomGame(
        Json::parse(R"({"id": "custom", "chapter": "free", "order": 1, "freePlay": true,
            "start": {"name": "Maya", "job": "Analyst", "cash": 100000, "salary": 300000},
            "goals": [{"metric": "netWorth", "op": ">=", "value": 1e12}]})"),
        7));
    context.session().state().set(GameSession{"early", state, {}});
  }
  if (dialog)
    showControlsHelp(&screen.root(), screen.context(), screen.context().padFamily().state());
  return measure(dialog  ? "dialog"
                 : early ? "early"
                         : "game",
                 seconds, [&] {
                   auto* city = screen.root().findChild<QWidget*>(QStringLiteral("hub.city"));
                   return city && city->isVisible() && city->width() > 100;
                 });
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool one =
      mode == "game" || mode == "early" || mode == "dialog" || mode == "title" || mode == "bare";
  const char* secondsArg = one ? (argc > 2 ? argv[2] : nullptr) : (argc > 1 ? argv[1] : nullptr);
  const double seconds = secondsArg ? std::max(0.5, std::atof(secondsArg)) : 10.0;
  if (!one) {
    // Each case in a fresh process, so that none pays for what another loaded or left running.
    std::printf("%-6s %7s %10s %10s %12s %14s %10s\n", "case", "wall_s", "cpu_%core", "frames/s",
                "city_paint/s", "city_px/paint", "wakeups/s");
    std::fflush(stdout);
    int status = 0;
    for (const char* each : {"bare", "title", "early", "game", "dialog"}) {
      QProcess child;
      // The platform's chatter stays out of the table unless the case fails.
      child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
      child.start(QString::fromLocal8Bit(argv[0]),
                  {QString::fromLatin1(each), QString::number(seconds)});
      if (!child.waitForFinished(static_cast<int>(seconds * 1000) + 120000) ||
          child.exitCode() != 0) {
        std::fputs(child.readAllStandardError().constData(), stderr);
        status = 1;
      }
    }
    return status;
  }
  QApplication application(argc, argv);
  if (mode == "bare") return bare(seconds);
  if (mode == "title") return title(seconds);
  return game(seconds, mode == "early", mode == "dialog");
}
