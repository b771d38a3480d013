// Start-up to the first painted frame of the title, beside a minimal Qt Widgets window opened
// the same way, so the ratio of the two says what the game's own start-up costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "app/morvane_app.h"
#include "app/startup.h"
#include "state/app_context.h"
#include "ui/fonts.h"

using namespace morvane;

namespace {

// Ends an event loop at a widget's first paint.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted_ = true;
      loop_.quit();
    }
    return QObject::eventFilter(watched, event);
  }
  bool painted() const { return painted_; }

 private:
  QEventLoop& loop_;
  bool painted_ = false;
};

void show(QWidget& window, FirstPaint& watcher) {
  window.installEventFilter(&watcher);
  window.resize(1280, 800);
  window.show();
}

void BM_MinimalWindowToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    QEventLoop loop;
    FirstPaint watcher(loop);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Morvane")));
    show(window, watcher);
    if (!watcher.painted()) loop.exec();
    state.PauseTiming();
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MinimalWindowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
  QTemporaryDir folder;
  StartupEnvironment environment;
  environment.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  environment.appDataFolder = folder.path();
  for (auto _ : state) {
    QEventLoop loop;
    FirstPaint watcher(loop);
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MorvaneApp> root;
    loadServicesInBackground(environment).then(&loop, [&](LoadedServices services) {
      context = makeAppContext(std::move(services), environment);
      root = std::make_unique<MorvaneApp>(*context);
      show(*root, watcher);
    });
    loop.exec();
    state.PauseTiming();
    root.reset();
    context.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToFirstTitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Both windows draw with the game's fonts, registered once as the game does before start-up.
  registerFonts(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
