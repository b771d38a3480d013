// One autosave of a late game, as the session makes it at a month end: the game encoded off
// the UI thread, then written, flushed and renamed into place with its backups and summary
// through the save repository. Beside it, the same bytes written to a new file with one flush:
// the least any save of that size costs on this disk. Both run in the same process, so their
// ratio is what the repository's safety costs.
#include <benchmark/benchmark.h>

#include <map>
#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "app/startup.h"
#include "context/app_context.h"
#include "engine/engine.h"
#include "json_util.h"
#include "persistence/file_system.h"
#include "persistence/save_repository.h"
#include "save/save_codec.h"
#include "state/session.h"

namespace {

using namespace morvane;

constexpr const char* kSlot = "custom";
constexpr int kMonths = 200;

struct LateGame {
  std::shared_ptr<const Catalog> catalog;
  SaveGame save;
  SaveGame monthBefore;  // the same game a month earlier: autosaves alternate the two
  // Earlier months of the same game, each with the month before it: saves of other sizes.
  std::map<int, std::pair<SaveGame, SaveGame>> earlier;
};

// The months whose saves the size comparison takes, besides the last.
constexpr int kEarlierMonths[] = {6, 40};

// The free-play level with a goal out of reach, as a custom game, so it runs its 200 months.
Json endlessSandbox() {
  QFile file(
      QStringLiteral(MORVANE_SOURCE_DIR "/packages/game_content/assets/content/levels.json"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("levels.json cannot be read");
  const Json levels = Json::parse(file.readAll().toStdString());
  for (Json level : levels.at("levels")) {
    if (level.at("id").get<std::string>() != "sandbox") continue;
    level["id"] = kSlot;
    level["goals"] = Json::array({{{"metric", "netWorth"}, {"op", ">="}, {"value", 1e12}}});
    return level;
  }
  throw std::runtime_error("levels.json has no sandbox level");
}

// Twenty years of free play with a share of every company and a little of every fund bought
// each month from a cushion of cash: thousands of lots, 200 reports and a long command list.
// Played once, the same every run.
const LateGame& lateGame() {
  static const LateGame game = [] {
    LateGame built;
    built.catalog = loadCatalog(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)));
    const GameEngine engine(built.catalog);
    auto state = std::make_shared<const GameState>(engine.newCustomGame(endlessSandbox(), 7));
    std::vector<Command> commands;
    const auto send = [&](const Command& command) {
      CommandResult result = engine.apply(state, command);
      if (!result.accepted()) return false;
      state = result.state;
      commands.push_back(command);
      return true;
    };
    for (int month = 0; month < kMonths && state->status == GameStatus::playing; ++month) {
      while (!state->decisions.empty()) {
        const PendingDecision& d = state->decisions.front();
        if (!send(Command("p1", ResolveDecision{d.id, d.options.front().id}))) break;
      }
      // Buying only from a cushion keeps the game going for all its months.
      const auto cushioned = [&] { return state->player().cash >= Money::units(4000); };
      for (const std::string& stock : built.catalog->companies.ids())
        if (cushioned()) send(Command("p1", BuyStock{stock, 1}));
      for (const std::string& fund : built.catalog->funds.ids())
        if (cushioned()) send(Command("p1", BuyFund{fund, Money::units(20)}));
      for (ShortfallMethod method : {ShortfallMethod::liquidate, ShortfallMethod::loan,
                                     ShortfallMethod::card, ShortfallMethod::defaultPayment}) {
        if (!state->player().cash.isNegative()) break;
        send(Command("p1", CoverShortfall{method}));
      }
      if (month == kMonths - 1)
        built.monthBefore = SaveGame{*state, commands, std::string("2030-01-01T00:00:00.000Z")};
      for (const int at : kEarlierMonths) {
        if (month == at - 1)
          built.earlier[at].second = SaveGame{*state, commands, "2030-01-01T00:00:00.000Z"};
        if (month == at)
          built.earlier[at].first = SaveGame{*state, commands, "2030-01-01T00:00:00.000Z"};
      }
      send(Command("p1", EndTurn{}));
    }
    built.save = SaveGame{*state, std::move(commands), std::string("2030-01-01T00:00:00.000Z")};
    return built;
  }();
  return game;
}

void reportSize(benchmark::State& state, std::size_t bytes) {
  state.counters["saveBytes"] = double(bytes);
  state.counters["months"] = double(lateGame().save.state.month);
  state.counters["playing"] = lateGame().save.state.status == GameStatus::playing ? 1 : 0;
  state.counters["commands"] = double(lateGame().save.commands.size());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// Each round saves a game that moved on since the save before it (the two months alternate),
// so every save rotates the backups, as a month end does.
void BM_Autosave_ThroughTheSession(benchmark::State& state) {
  const LateGame& game = lateGame();
  QTemporaryDir folder;
  AppOverrides overrides;
  overrides.catalog = game.catalog;
  overrides.saveRepository = std::make_shared<LocalFileSaveRepository>(
      folder.path() + QStringLiteral("/saves"), localFileSystem(), game.catalog);
  overrides.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  AppContext context(std::move(overrides));

  const std::string text = SaveCodec::encode(game.save);
  SlotMeta meta{kSlot, kSlot, game.save.state.month, 0, *game.save.savedAt, "playing"};
  context.saveRepository().save(kSlot, text, meta).waitForFinished();
  QFuture<bool> resumed = context.session().resume(kSlot);
  QDeadlineTimer deadline(30000);
  while (!resumed.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents();
  if (!resumed.isFinished() || !resumed.result()) {
    state.SkipWithError("the late game could not be resumed");
    return;
  }
  const GameSession later = *context.session().get();
  const GameSession earlier{kSlot, std::make_shared<const GameState>(game.monthBefore.state),
                            game.monthBefore.commands};

  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    context.session().state().set((flip = !flip) ? earlier : later);
    state.ResumeTiming();
    QFuture<void> written = context.session().save();
    written.waitForFinished();
    // The UI thread hears of each finished save, as it would in play.
    QCoreApplication::processEvents();
  }
  reportSize(state, text.size());
}
BENCHMARK(BM_Autosave_ThroughTheSession)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disk's part of an autosave alone: the repository writes an encoded game that moved on,
// with its backups and summary. This is the figure to hold against the plain write below.
void BM_Autosave_RepositoryWriteOfAGameThatMovedOn(benchmark::State& state) {
  const LateGame& game = lateGame();
  const std::string texts[] = {SaveCodec::encode(game.save), SaveCodec::encode(game.monthBefore)};
  QTemporaryDir folder;
  LocalFileSaveRepository repository(folder.path() + QStringLiteral("/saves"));
  const SlotMeta meta{kSlot, kSlot, game.save.state.month, 0, *game.save.savedAt, "playing"};
  for (int warm = 0; warm < 4; ++warm)
    repository.save(kSlot, texts[warm % 2], meta).waitForFinished();
  int n = 0;
  for (auto _ : state) {
    // The session hands its encoded text over; copying it is no part of the save.
    state.PauseTiming();
    std::string text = texts[n++ % 2];
    state.ResumeTiming();
    repository.save(kSlot, std::move(text), meta).waitForFinished();
  }
  reportSize(state, texts[0].size());
}
BENCHMARK(BM_Autosave_RepositoryWriteOfAGameThatMovedOn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same game saved again (a close right after a month end): only the summary is written.
void BM_Autosave_RepositoryWriteOfTheSameGame(benchmark::State& state) {
  const LateGame& game = lateGame();
  const std::string text = SaveCodec::encode(game.save);
  QTemporaryDir folder;
  LocalFileSaveRepository repository(folder.path() + QStringLiteral("/saves"));
  const SlotMeta meta{kSlot, kSlot, game.save.state.month, 0, *game.save.savedAt, "playing"};
  repository.save(kSlot, text, meta).waitForFinished();
  for (auto _ : state)
    repository.save(kSlot, text, meta).waitForFinished();
  reportSize(state, text.size());
}
BENCHMARK(BM_Autosave_RepositoryWriteOfTheSameGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Autosave_SameBytesToANewFileWithOneFlush(benchmark::State& state) {
  const QByteArray bytes = QByteArray::fromStdString(SaveCodec::encode(lateGame().save));
  QTemporaryDir folder;
  const std::shared_ptr<FileSystem> disk = localFileSystem();
  int n = 0;
  for (auto _ : state) {
    const QString path = folder.filePath(QStringLiteral("plain_%1.json").arg(n++));
    disk->writeFile(path, bytes);
    disk->flushFile(path);
    state.PauseTiming();
    QFile::remove(path);
    state.ResumeTiming();
  }
  reportSize(state, std::size_t(bytes.size()));
}
BENCHMARK(BM_Autosave_SameBytesToANewFileWithOneFlush)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The least a save that must survive a power loss costs: the same bytes to a temporary file
// with one flush, renamed over the old file, and the folder synced so the rename lasts.
void BM_Autosave_SameBytesReplacingAFileDurably(benchmark::State& state) {
  const QByteArray bytes = QByteArray::fromStdString(SaveCodec::encode(lateGame().save));
  QTemporaryDir folder;
  const std::shared_ptr<FileSystem> disk = localFileSystem();
  const QString target = folder.filePath(QStringLiteral("state.json"));
  const QString temporary = target + QStringLiteral(".tmp");
  for (auto _ : state) {
    disk->writeFileDurably(temporary, bytes);
    disk->rename(temporary, target);
    disk->syncFolder(folder.path());
  }
  reportSize(state, std::size_t(bytes.size()));
}
BENCHMARK(BM_Autosave_SameBytesReplacingAFileDurably)->Unit(benchmark::kMillisecond)->UseRealTime();

// An autosave held against the least a durable save of the same bytes costs, at three save
// sizes (months 6 and 40 of the late game, and its last). Each round writes a game that moved
// on through the repository (backups and summary included), then the same bytes by the
// minimal durable replace: one write and flush of a temporary file, its rename over the old
// one, and one sync of the folder. The two alternate in the same run, so a busy disk slows both
// alike; "ratio" is the repository's time over the replace's, "diskRatio" the same without
// the hand-over to the repository's thread and back.
void BM_Autosave_AgainstTheDurableReplace(benchmark::State& state) {
  const LateGame& game = lateGame();
  const int at = static_cast<int>(state.range(0));
  const auto& [newer, older] =
      at == 0 ? std::pair<const SaveGame&, const SaveGame&>(game.save, game.monthBefore)
              : std::pair<const SaveGame&, const SaveGame&>(game.earlier.at(at).first,
                                                            game.earlier.at(at).second);
  const std::string texts[] = {SaveCodec::encode(newer), SaveCodec::encode(older)};
  QTemporaryDir folder;
  LocalFileSaveRepository repository(folder.path() + QStringLiteral("/saves"));
  const SlotMeta meta{kSlot, kSlot, newer.state.month, 0, *newer.savedAt, "playing"};
  const std::shared_ptr<FileSystem> disk = localFileSystem();
  const QString plain = folder.filePath(QStringLiteral("plain"));
  disk->makeFolders(plain);
  const QString target = plain + QStringLiteral("/state.json");
  const QString temporary = target + QStringLiteral(".tmp");
  const QByteArray bytes[] = {QByteArray::fromStdString(texts[0]),
                              QByteArray::fromStdString(texts[1])};
  for (int warm = 0; warm < 4; ++warm)
    repository.save(kSlot, texts[warm % 2], meta).waitForFinished();
  double saving = 0;
  double floor = 0;
  double handOver = 0;
  int n = 0;
  for (auto _ : state) {
    const int which = n++ % 2;
    std::string text = texts[which];
    QElapsedTimer timer;
    timer.start();
    repository.save(kSlot, std::move(text), meta).waitForFinished();
    const double saved = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    disk->writeFileDurably(temporary, bytes[which]);
    disk->rename(temporary, target);
    disk->syncFolder(plain);
    floor += static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The repository's queue runs on a thread of its own: a round trip that touches nothing
    // on the disk but a look at the slot's folder is what the hand-over itself costs.
    timer.restart();
    repository.canWrite(kSlot).waitForFinished();
    handOver += static_cast<double>(timer.nsecsElapsed()) / 1e9;
    saving += saved;
    state.SetIterationTime(saved);
  }
  state.counters["floorMs"] = floor * 1000 / n;
  state.counters["handOverMs"] = handOver * 1000 / n;
  state.counters["ratio"] = floor > 0 ? saving / floor : 0;
  state.counters["diskRatio"] = floor > 0 ? (saving - handOver) / floor : 0;
  state.counters["saveBytes"] = double(texts[0].size());
  state.counters["months"] = double(newer.state.month);
}
BENCHMARK(BM_Autosave_AgainstTheDurableReplace)
    ->Arg(6)
    ->Arg(40)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The part of an autosave spent on the UI thread: the encoding alone.
void BM_Autosave_EncodeOnly(benchmark::State& state) {
  const SaveGame& save = lateGame().save;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = SaveCodec::encode(SaveGame{save.state, save.commands, save.savedAt});
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  reportSize(state, bytes);
}
BENCHMARK(BM_Autosave_EncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
