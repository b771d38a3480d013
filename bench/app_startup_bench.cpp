// Start-up to the first painted frame: the game's title beside a bare Qt Widgets window, each a
// fresh process of its own program (morvane_startup_probe and morvane_bare_window), timed from
// just before the launch to the moment the child paints its first frame. The two are launched
// in turns so that a busy machine weighs on both alike; the ratio says what the game's own
// start-up costs. Both report their resident memory and the shared objects loaded at that frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

#include "app/startup.h"
#include "content/catalog.h"

namespace {

struct FirstFrame {
  double milliseconds = 0;
  double residentKilobytes = 0;
  double libraries = 0;
};

// One fresh process of the named program, or nothing when it did not reach its first frame.
std::optional<FirstFrame> launch(const char* program) {
  QProcess process;
  const auto started = std::chrono::steady_clock::now().time_since_epoch();
  process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                QString::fromLatin1(program));
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
  std::optional<long long> frameNs;
  FirstFrame frame;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 2) continue;
    if (parts[0] == "frame_ns") frameNs = parts[1].toLongLong();
    if (parts[0] == "rss_kb") frame.residentKilobytes = parts[1].toDouble();
    if (parts[0] == "libraries") frame.libraries = parts[1].toDouble();
  }
  if (!frameNs) return std::nullopt;
  frame.milliseconds =
      static_cast<double>(*frameNs - std::chrono::nanoseconds(started).count()) / 1e6;
  return frame;
}

void BM_ProcessToFirstFrame(benchmark::State& state) {
  double bare = 0;
  double game = 0;
  double bareMemory = 0;
  double gameMemory = 0;
  double bareLibraries = 0;
  double gameLibraries = 0;
  for (auto _ : state) {
    const auto reference = launch("morvane_bare_window");
    const auto title = launch("morvane_startup_probe");
    if (!reference || !title) {
      state.SkipWithError("a program did not reach its first frame");
      return;
    }
    bare += reference->milliseconds;
    game += title->milliseconds;
    bareMemory = reference->residentKilobytes;
    gameMemory = title->residentKilobytes;
    bareLibraries = reference->libraries;
    gameLibraries = title->libraries;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / runs;
  state.counters["game_ms"] = game / runs;
  state.counters["game_over_bare"] = bare > 0 ? game / bare : 0;
  state.counters["bare_rss_MB"] = bareMemory / 1024;
  state.counters["game_rss_MB"] = gameMemory / 1024;
  state.counters["bare_libs"] = bareLibraries;
  state.counters["game_libs"] = gameLibraries;
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
