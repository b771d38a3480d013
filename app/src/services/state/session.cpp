#include "state/session.h"

#include <QDateTime>
#include <QDebug>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <mutex>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/engine.h"
#include "persistence/save_repository.h"
#include "persistence/slot_meta.h"
#include "platform/futures.h"
#include "save/save_codec.h"
#include "state/notices.h"

namespace morvane {

namespace {

// Below the window's thread, so that a save never takes the processor from a frame; not idle,
// so that a busy machine still writes it.
constexpr int kEncoderNice = 10;

// The thread that encodes saves, one at a time. Its own, because a thread's priority, once
// lowered, cannot be raised again without a privilege: a shared pool would hand it on to the
// city's work. Never destroyed, so that a write chained after a notifier is gone still finds it.
QThreadPool* saveEncoder() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    return made;
  }();
  return pool;
}

void lowerThisThread() {
#if defined(Q_OS_LINUX)
  // On Linux each thread has its own nice value, set through its thread id.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  if (getpriority(PRIO_PROCESS, thread) < kEncoderNice)
    setpriority(PRIO_PROCESS, thread, kEncoderNice);
#endif
}

}  // namespace

std::optional<SaveFailure> saveFailureOf(const QFuture<void>& finished) {
  try {
    QFuture<void>(finished).waitForFinished();
  } catch (const SaveError& e) {
    return SaveFailure{e.problem(), e.what()};
  } catch (const std::exception& e) {
    return SaveFailure{DiskProblem::other, errorText(e)};
  } catch (...) {
    return SaveFailure{DiskProblem::other, "unknown error"};
  }
  return std::nullopt;
}

SessionNotifier::SessionNotifier(SessionServices services)
    : services_(std::move(services)), chain_(QtFuture::makeReadyFuture()) {}

SessionNotifier::~SessionNotifier() {
  startPutOff();
}

QFuture<void> SessionNotifier::start(const std::string& levelId) {
  try {
    GameState state = services_.engine().newGame(levelId, services_.newSeed());
    return begin(levelId, std::move(state));
  } catch (const std::exception& e) {
    return failedFuture<void>(e.what());
  }
}

QFuture<void> SessionNotifier::startCustom(const Json& levelMap) {
  try {
    GameState state = services_.engine().newCustomGame(levelMap, services_.newSeed());
    std::string slotId = state.levelId;
    return begin(std::move(slotId), std::move(state));
  } catch (const std::exception& e) {
    return failedFuture<void>(e.what());
  }
}

QFuture<void> SessionNotifier::begin(std::string slotId, GameState state) {
  auto shared = std::make_shared<const GameState>(std::move(state));
  state_.set(GameSession{std::move(slotId), shared, {}});
  steps_.publish(SessionStep{nullptr, *shared, nullptr, nullptr});
  return save();
}

QFuture<bool> SessionNotifier::resume(const std::string& slotId) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  whenFinished<SlotLoad>(
      services_.saves()->loadSlot(slotId), this,
      [this, slotId, promise](const QFuture<SlotLoad>& loaded) {
        if (const auto error = failureOf(loaded)) {
          promise->setException(qtError(*error));
        } else {
          SlotLoad load = loaded.result();
          // The player hears of a game that came back older than they left it, or not at all.
          if (load.fromBackup())
            services_.notices().post(Notice{NoticeKind::slotFromBackup, slotId});
          else if (!load.save && load.exists)
            services_.notices().post(Notice{NoticeKind::slotUnreadable, slotId});
          if (load.save)
            state_.set(GameSession{slotId,
                                   std::make_shared<const GameState>(std::move(load.save->state)),
                                   std::move(load.save->commands)});
          promise->addResult(load.save.has_value());
        }
        promise->finish();
      });
  return promise->future();
}

std::vector<Violation> SessionNotifier::dispatch(const Command& command) {
  if (!get()) return {Violation("noGame")};
  const GameSession current = *get();
  const CommandResult result = services_.engine().apply(current.state, command);
  if (!result.accepted()) {
    steps_.publish(SessionStep{current.state.get(), *current.state, &command, &result.violations});
    return result.violations;
  }
  const GameState& before = *current.state;
  const GameState& after = *result.state;
  const bool ended = after.status != GameStatus::playing;
  const bool saves = command.is<EndTurn>() || ended;
  // Set with the new game, so that nothing sees the month moved and the control still open.
  if (saves && !monthSaving_.get()) monthSaving_.set(true);

  std::vector<Command> commands = current.commands;
  commands.push_back(command);
  state_.set(GameSession{current.slotId, result.state, std::move(commands)});

  steps_.publish(SessionStep{&before, after, &command, nullptr});
  // Asked for once the step is told: what it earned (stars, achievements, a month played) is
  // then queued for the disk ahead of the slot, so no slot reaches the disk before the
  // progress of its own step. A failure is logged and counted by save itself; nobody waits
  // for this one.
  if (saves) {
    monthSave_ = requestSave(true);
    const std::uint64_t mine = ++monthSaves_;
    slowSaveTimer_ = services_.clock().singleShot(kSlowSaveMs, this, [this, mine] {
      if (mine == monthSaves_ && monthSaving_.get()) monthSaveSlow_.set(true);
    });
    whenFinished<void>(monthSave_, this, [this, mine](const QFuture<void>&) {
      if (mine != monthSaves_) return;
      slowSaveTimer_.reset();
      monthSaving_.set(false);
      monthSaveSlow_.set(false);
    });
  }
  return {};
}

// A save requested while the one before it is still being written. Until its turn comes it
// takes on every later request for the same slot, so that a slow disk writes the newest game
// once instead of every month that queued behind it.
struct SessionNotifier::PendingSave {
  std::mutex mutex;
  bool started = false;
  std::string slotId;
  std::shared_ptr<const GameState> state;
  std::vector<Command> commands;
  std::string savedAt;
  std::optional<SlotMeta> written;  // the summary of what was written, once it is
  // One per request, so that no caller's continuation can displace another's.
  std::vector<std::shared_ptr<QPromise<void>>> waiting;
};

QFuture<void> SessionNotifier::save() {
  return requestSave(false);
}

void SessionNotifier::startPutOff() {
  putOffTimer_.reset();
  if (const auto gate = std::exchange(putOff_, nullptr)) gate->finish();
}

QFuture<void> SessionNotifier::requestSave(bool putOff) {
  if (!get()) return QtFuture::makeReadyFuture();
  const GameSession& session = *get();
  // What is written is the session as it is now, whatever is applied while the write waits.
  const std::string savedAt = isoUtcText(QDateTime::currentDateTimeUtc());
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> mine = promise->future();
  if (pending_) {
    bool joined = false;
    {
      std::lock_guard lock(pending_->mutex);
      if (!pending_->started && pending_->slotId == session.slotId) {
        pending_->state = session.state;
        pending_->commands = session.commands;
        pending_->savedAt = savedAt;
        pending_->waiting.push_back(std::move(promise));
        joined = true;
      }
    }
    if (joined) {
      // Whoever asks for a save now waits for it: one put off goes ahead with it. Only once
      // joined: released first, it could start writing the older game before this one joins.
      if (!putOff) startPutOff();
      return mine;
    }
  }
  // One of another slot is not held back behind this one's delay.
  startPutOff();
  auto pending = std::make_shared<PendingSave>();
  pending->slotId = session.slotId;
  pending->state = session.state;
  pending->commands = session.commands;
  pending->savedAt = savedAt;
  pending->waiting.push_back(std::move(promise));
  pending_ = pending;

  // The state is never changed in place, so encoding it can leave the window's thread: a late
  // game takes longer to encode than a frame lasts.
  std::shared_ptr<SaveRepository> repository = services_.saves();
  auto write = [repository, pending] {
    lowerThisThread();
    std::shared_ptr<const GameState> state;
    std::vector<Command> commands;
    std::string savedAt;
    {
      std::lock_guard lock(pending->mutex);
      pending->started = true;
      state = std::move(pending->state);
      commands = std::move(pending->commands);
      savedAt = std::move(pending->savedAt);
    }
    std::string text = SaveCodec::encode(SaveGame{*state, std::move(commands), savedAt});
    SlotMeta meta = SlotMeta::of(pending->slotId, *state, savedAt);
    {
      std::lock_guard lock(pending->mutex);
      pending->written = meta;
    }
    return repository->save(pending->slotId, std::move(text), meta);
  };
  // Writes stay in order: each starts when the one before it has finished, even after this
  // notifier is gone.
  QFuture<void> turn = chain_;
  if (putOff) {
    putOff_ = std::make_shared<QPromise<void>>();
    putOff_->start();
    turn =
        chain_.then(QtFuture::Launch::Sync, [gate = putOff_->future()] { return gate; }).unwrap();
    putOffTimer_ = services_.clock().singleShot(kSaveDelayMs, this, [this] { startPutOff(); });
  }
  QFuture<void> written =
      turn.then(saveEncoder(), std::move(write)).unwrap().onFailed([](const std::exception& e) {
        const auto* disk = dynamic_cast<const FileSystemError*>(&e);
        throw SaveError(disk ? disk->problem() : DiskProblem::other, errorText(e));
      });
  chain_ = written.then(QtFuture::Launch::Sync, [pending](QFuture<void> finished) {
    std::vector<std::shared_ptr<QPromise<void>>> waiting;
    {
      std::lock_guard lock(pending->mutex);
      waiting = std::move(pending->waiting);
    }
    std::exception_ptr error;
    try {
      finished.waitForFinished();
    } catch (...) {
      error = std::current_exception();
    }
    for (const auto& each : waiting) {
      if (error) each->setException(error);
      each->finish();
    }
  });
  // Told once per write, however many requests it took on.
  whenFinished<void>(mine, this, [this, pending](const QFuture<void>& done) {
    if (const auto failure = saveFailureOf(done)) {
      saveFailed(pending->slotId, *failure);
      return;
    }
    std::optional<SlotMeta> written;
    {
      std::lock_guard lock(pending->mutex);
      written = pending->written;
    }
    if (written) saveSucceeded(*written);
  });
  return mine;
}

void SessionNotifier::close() {
  state_.set(std::nullopt);
}

QFuture<void> SessionNotifier::closeAndFlush() {
  close();
  startPutOff();
  return chain_;
}

void SessionNotifier::saveSucceeded(const SlotMeta& written) {
  if (saveFailure_.get()) saveFailure_.set(std::nullopt);
  // The list learns of the save without reading every slot again.
  services_.slotWritten(written);
}

void SessionNotifier::saveFailed(const std::string& slotId, const SaveFailure& failure) {
  qWarning().noquote() << QStringLiteral("Save of slot %1 failed: %2")
                              .arg(QString::fromStdString(slotId),
                                   QString::fromStdString(failure.error));
  SaveFailure next = failure;
  if (const auto& before = saveFailure_.get()) next.inRow = before->inRow + 1;
  saveFailure_.set(std::move(next));
}

}  // namespace morvane
