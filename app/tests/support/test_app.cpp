/*
 * Builds application contexts on the shipped content, plays games through the engine into save
 * slots, and waits for the work the application does in the background. savePlayedGame does the
 * playing and saving, saveNewGame begins its game, and resumeNewGame then brings the save into the
 * session. The waits run the event loop through waitUntil, so the awaited work can go on
 * meanwhile. Each self-saving TestApp is listed while it lives, for monthEndsSavedInEveryApp to
 * ask.
 */
#include "support/test_app.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <algorithm>
#include <vector>

#include "art/art_index.h"
#include "art/hub_layout.h"
#include "commands/commands.h"
#include "finance/valuation.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "save/save_codec.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/shipped_catalog.h"

namespace morvane::testing_support {

AppOverrides shippedOverrides(const QString& folder, std::shared_ptr<const Catalog> catalog) {
  AppOverrides o;
  // Settled first, because the save repository below is given the same catalog.
  o.catalog = catalog ? std::move(catalog) : shippedCatalog();
  o.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  o.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(*o.bundle));
  o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder));
  o.saveRepository = std::make_shared<LocalFileSaveRepository>(folder + QStringLiteral("/saves"),
                                                               localFileSystem(), o.catalog);
  // A fixed locale keeps results the same on machines set to other languages.
  o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
  return o;
}

namespace {

// The contexts of the live TestApps whose saves run by themselves: on the system clock and the
// real disk.
std::vector<AppContext*>& selfSavingContexts() {
  static std::vector<AppContext*> contexts;
  return contexts;
}

}  // namespace

// True as well when no such application is alive.
bool monthEndsSavedInEveryApp() {
  return std::none_of(selfSavingContexts().begin(), selfSavingContexts().end(),
                      [](AppContext* context) { return context->session().monthSaving().get(); });
}

TestApp::TestApp(TestAppOptions options) {
  // Read before the moves below, which leave both options empty.
  const bool selfSaving = !options.clock && !options.fileSystem;
  AppOverrides o = shippedOverrides(folder_.path());
  // Runs before the context is built, so the context starts with these preferences.
  if (options.preferences) options.preferences(*o.prefs);
  o.artIndex = std::move(options.artIndex);
  if (options.clock) o.clock = std::move(options.clock);
  if (options.fileSystem)
    o.saveRepository = std::make_shared<LocalFileSaveRepository>(
        folder_.path() + QStringLiteral("/saves"), std::move(options.fileSystem), o.catalog);
  o.systemLocales = [locales = options.systemLocales] { return locales; };
  context_ = std::make_unique<AppContext>(std::move(o));
  if (selfSaving) selfSavingContexts().push_back(context_.get());
}

TestApp::~TestApp() {
  // Taken off the list first, so it holds no pointer to a destroyed context. For an application
  // that was not listed this does nothing.
  std::erase(selfSavingContexts(), context_.get());
  context_->prefs().waitForWrites();
  context_.reset();
}

void TestApp::saveSlot(const std::string& levelId, int months, const char* savedAt) {
  saveNewGame(*context_, levelId, months, savedAt);
}

void saveNewGame(AppContext& context, const std::string& levelId, int months, const char* savedAt,
                 bool answer) {
  savePlayedGame(context, context.engine().newGame(levelId, 7), months, savedAt, answer);
}

bool resumeNewGame(AppContext& context, const std::string& levelId, int months,
                   const char* savedAt) {
  saveNewGame(context, levelId, months, savedAt);
  QFuture<bool> resumed = context.session().resume(levelId);
  // The result is asked for only once the future has finished, since QFuture would otherwise block
  // without running the event loop.
  return waitUntil([&] { return resumed.isFinished(); }, 10000) && resumed.result();
}

// Plays the game and saves the final state together with the commands that led to it, under the
// slot of its level id. It returns once the save has finished.
void savePlayedGame(AppContext& context, GameState begun, int months, const char* savedAt,
                    bool answer) {
  const std::string slotId = begun.levelId;
  auto current = std::make_shared<const GameState>(std::move(begun));
  std::vector<Command> commands;
  // kToTheEnd plays on until the game is no longer in play; any other number is a plain count, so
  // 3 ends three months.
  for (int i = 0;
       months == TestApp::kToTheEnd ? current->status == GameStatus::playing : i < months; ++i) {
    // Takes the first option of each waiting decision before the month ends. Stops at a decision
    // without options or a refused choice, which would otherwise come round again without end.
    while (answer && !current->decisions.empty() && !current->decisions.front().options.empty()) {
      const PendingDecision& open = current->decisions.front();
      const Command choice(kPlayerId, ResolveDecision{open.id, open.options.front().id});
      auto chosen = context.engine().apply(current, choice);
      if (!chosen.accepted()) break;
      current = chosen.state;
      commands.push_back(choice);
    }
    const Command endTurn(kPlayerId, EndTurn{});
    auto result = context.engine().apply(current, endTurn);
    current = result.state;
    commands.push_back(endTurn);
  }
  SaveGame save{*current, commands, std::string(savedAt)};
  const std::string text = SaveCodec::encode(save);
  SlotMeta meta;
  meta.slotId = slotId;
  meta.levelId = current->levelId;
  meta.month = current->month;
  meta.netWorth = Valuation::netWorth(*current, current->player()).value();
  meta.savedAt = savedAt;
  meta.status = std::string(nameOf(current->status));
  context.saveRepository().save(slotId, text, meta).waitForFinished();
}

// Asks before the first round, so a condition that already holds costs no time, and once more at
// the end, so one met in the last round still counts.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return pred();
}

bool monthEndSaved(AppContext& context, int timeoutMs) {
  return waitUntil([&] { return !context.session().monthSaving().get(); }, timeoutMs);
}

// Progress is flushed only after the session has closed, so that anything the closing adds to it
// is covered too. Each wait gives up after ten seconds.
void closeGame(AppContext& context) {
  auto saved = context.session().closeAndFlush();
  waitUntil([&] { return saved.isFinished(); }, 10000);
  auto progress = context.progress().flushed();
  waitUntil([&] { return progress.isFinished(); }, 10000);
}

void settleFor(int ms) {
  // The condition is never met, so the full time passes, with events still being handled, unlike
  // in a sleep.
  waitUntil([] { return false; }, ms);
}

}  // namespace morvane::testing_support
