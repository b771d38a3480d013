#pragma once

#include <QFuture>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "state/progress.h"

namespace morvane {

class SaveRepository;

// Holds the progress and writes it back whole after every change. Each operation replaces
// the state at once, then queues a write of the record as it is now and returns that
// write's future. Writes start one after the other, each once the previous has finished,
// whether it succeeded or failed, so one failed write never blocks the later ones; the next
// write that succeeds stores everything. A write waiting for its turn starts from the UI
// thread's event loop, and it still starts after the notifier is gone.
class ProgressNotifier {
 public:
  // The time of an unlock, as ISO-8601 text in UTC.
  using Now = std::function<std::string()>;

  // `state` is shared with whoever reads the progress; its current value is the start.
  ProgressNotifier(State<Progress> state, std::shared_ptr<SaveRepository> repository, Now now = {});
  ProgressNotifier(const ProgressNotifier&) = delete;
  ProgressNotifier& operator=(const ProgressNotifier&) = delete;

  const Progress& value() const { return state_.get(); }
  State<Progress>& state() { return state_; }

  QFuture<void> setTutorialDone(bool done);
  QFuture<void> unlock(const std::vector<std::string>& achievementIds);
  QFuture<void> addMonth();
  QFuture<void> addGame();
  QFuture<void> recordStars(std::string_view levelId, std::int64_t stars);
  QFuture<void> reset();
  // Nothing is written for a lesson already seen.
  QFuture<void> markLessonSeen(std::string_view lessonId);

  // Finishes once every write requested so far has finished; never fails.
  QFuture<void> flushed() const { return chain_; }

 private:
  QFuture<void> replaceAndPersist(Progress next, bool always = false);

  State<Progress> state_;
  std::shared_ptr<SaveRepository> repository_;
  Now now_;
  QFuture<void> chain_;
};

}  // namespace morvane
