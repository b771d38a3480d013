// Start-up to the first painted frame of the title, beside a minimal Qt Widgets window opened
// the same way: each is a fresh process of morvane_startup_probe, timed from launch to exit
// at its first frame. The ratio of the two says what the game's own start-up costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "app/startup.h"
#include "content/catalog.h"

namespace {

void runProbe(benchmark::State& state, const char* mode) {
  const QString probe =
      QCoreApplication::applicationDirPath() + QStringLiteral("/morvane_startup_probe");
  for (auto _ : state) {
    QProcess process;
    process.start(probe, {QString::fromLatin1(mode)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
      state.SkipWithError("the probe did not reach its first frame");
      return;
    }
  }
}

void BM_ProcessToFirstFrame_MinimalWindow(benchmark::State& state) {
  runProbe(state, "minimal");
}
BENCHMARK(BM_ProcessToFirstFrame_MinimalWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessToFirstFrame_Game(benchmark::State& state) {
  runProbe(state, "game");
}
BENCHMARK(BM_ProcessToFirstFrame_Game)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the game's start-up that reads files, on its worker thread.
void BM_LoadServices(benchmark::State& state) {
  QTemporaryDir folder;
  morvane::StartupEnvironment environment;
  environment.bundle = morvane::AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  environment.appDataFolder = folder.path();
  for (auto _ : state)
    benchmark::DoNotOptimize(morvane::loadServices(environment));
}
BENCHMARK(BM_LoadServices)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The game screen's and the city's benchmarks need widgets; nothing is shown on a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
