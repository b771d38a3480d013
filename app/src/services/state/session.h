#pragma once

#include <QException>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "commands/commands.h"
#include "json_util.h"
#include "persistence/file_system.h"
#include "persistence/slot_meta.h"
#include "state/game_state.h"
#include "ui/clock.h"

namespace morvane {

class GameEngine;
class Notices;
class SaveRepository;

// What the session asks of the app around it, each read when it is needed.
struct SessionServices {
  std::function<const GameEngine&()> engine;
  std::function<int()> newSeed;  // for a new game
  std::function<std::shared_ptr<SaveRepository>()> saves;
  std::function<Notices&()> notices;
  // Times the put-off start of a month end's save.
  std::function<Clock&()> clock;
  // A slot was just written with this summary.
  std::function<void(const SlotMeta&)> slotWritten;
};

// The running game: its save slot, the current state (never changed in place) and every
// command accepted since the game began.
struct GameSession {
  std::string slotId;
  std::shared_ptr<const GameState> state;
  std::vector<Command> commands;

  bool operator==(const GameSession& other) const {
    return slotId == other.slotId && state == other.state &&
           commands.size() == other.commands.size();
  }
};

// One step of the game, as those who follow the game hear of it: a game begun (no state
// before, no command), a command accepted, or a command refused (the state unchanged, with the
// violations).
struct SessionStep {
  const GameState* before;
  const GameState& after;
  const Command* command;
  const std::vector<Violation>* refused;
};

// Saves are failing: why the latest one failed and how many failed in a row. Set by a failed
// save, gone with the next one that succeeds.
struct SaveFailure {
  DiskProblem problem = DiskProblem::other;
  std::string error;  // the system's message, for the log
  int inRow = 1;

  bool operator==(const SaveFailure&) const = default;
};

// What a save's future fails with: the system's message and what stopped the disk.
class SaveError : public QException {
 public:
  SaveError(DiskProblem problem, std::string message)
      : problem_(problem), message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  DiskProblem problem() const { return problem_; }
  void raise() const override { throw *this; }
  SaveError* clone() const override { return new SaveError(*this); }

 private:
  DiskProblem problem_;
  std::string message_;
};

// The failure of a finished save, or none when it was written.
std::optional<SaveFailure> saveFailureOf(const QFuture<void>& finished);

// Holds the running game, if any: starts games, resumes them, applies the player's commands
// through the engine and saves at month ends and level ends. Each step is told to its
// listeners (sound, progress, achievements, the tutorial). UI thread only.
class SessionNotifier : public QObject {
  Q_OBJECT

 public:
  explicit SessionNotifier(SessionServices services);
  // A month end's save still put off is started, so it is written after the notifier.
  ~SessionNotifier() override;

  State<std::optional<GameSession>>& state() { return state_; }
  const std::optional<GameSession>& get() const { return state_.get(); }

  // A new game of the level in its own slot; finishes when the first save is written and
  // fails with that save's error, or at once for a level that does not exist.
  QFuture<void> start(const std::string& levelId);
  // A new custom game from a level map; its slot is the map's id.
  QFuture<void> startCustom(const Json& levelMap);
  // Loads the slot's newest readable save and makes it the session; false, with the session
  // unchanged, when none can be read. The saved commands are carried on, not replayed. A game
  // that came from a backup, or a slot in which nothing reads, is posted as a notice.
  QFuture<bool> resume(const std::string& slotId);
  // Applies the command before it returns: the violations when it was refused (only "noGame"
  // without a session), else none. A month end or a level end asks for a save in the
  // background, which starts kSaveDelayMs later unless a save, close or flush asks for it
  // sooner. An error of the engine itself is not caught.
  std::vector<Violation> dispatch(const Command& command);
  // Whether the save asked for by the last month or level end is still unwritten. The
  // end-month control takes no press while it holds, so a slow disk keeps the slot at most a
  // month behind the game.
  State<bool>& monthSaving() { return monthSaving_; }
  bool monthSaveUnwritten() const { return monthSaving_.get(); }
  // That save: finishes when it is written, fails with its error.
  QFuture<void> monthSave() const { return monthSave_; }
  // Set once that save has been unwritten for kSlowSaveMs, until it is written: a disk that
  // stalls would leave "Saving…" up without a word to the player.
  State<bool>& monthSaveSlow() { return monthSaveSlow_; }
  static constexpr int kSlowSaveMs = 3000;
  // Writes the session as it is now, after every save requested before; finishes when written
  // and fails with the write's error. Nothing is written without a session. A save requested
  // while an earlier one of the same slot still waits for its turn joins it: only the newest
  // game is written.
  QFuture<void> save();
  // Ends the session without saving.
  void close();
  // Ends the session; finishes once every save requested so far has finished. Never fails.
  QFuture<void> closeAndFlush();

  // How long a month end's save waits before it is encoded and written: the window paints the
  // new month first, with the processor to itself.
  static constexpr int kSaveDelayMs = 40;

  // Set while saves fail: by every failed save, until one succeeds.
  State<std::optional<SaveFailure>>& saveFailure() { return saveFailure_; }

  // Every begun game and every dispatched command, after the session holds its outcome.
  Event<SessionStep>& steps() { return steps_; }

 private:
  QFuture<void> begin(std::string slotId, GameState state);
  // save(), either started at once or put off by kSaveDelayMs.
  QFuture<void> requestSave(bool putOff);
  // Lets a save that was put off start now.
  void startPutOff();
  void saveSucceeded(const SlotMeta& written);
  void saveFailed(const std::string& slotId, const SaveFailure& failure);

  struct PendingSave;

  SessionServices services_;
  State<std::optional<GameSession>> state_;
  QFuture<void> chain_;
  std::shared_ptr<PendingSave> pending_;  // the last save requested
  // Holds the last save requested back while it is put off; with the timer that lets it go.
  std::shared_ptr<QPromise<void>> putOff_;
  std::unique_ptr<Clock::Timer> putOffTimer_;
  QFuture<void> monthSave_;
  State<bool> monthSaving_{false};
  State<bool> monthSaveSlow_{false};
  std::unique_ptr<Clock::Timer> slowSaveTimer_;
  // Told apart so that only the newest month end's save clears monthSaving_.
  std::uint64_t monthSaves_ = 0;
  State<std::optional<SaveFailure>> saveFailure_;
  Event<SessionStep> steps_;
};

}  // namespace morvane
