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
// the state at once, then hands a write of the record as it is now to the repository and
// returns that write's future. The repository's queue runs the writes in order, one failed
// write blocking none of the later ones, and lets a newer record replace one still waiting
// for its turn; the next write that succeeds stores everything.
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

  // Finishes once every write requested so far has finished; never fails. The repository's
  // queue runs them in order, so that is when the last one has.
  QFuture<void> flushed() const { return chain_; }

 private:
  QFuture<void> replaceAndPersist(Progress next, bool always = false);

  State<Progress> state_;
  std::shared_ptr<SaveRepository> repository_;
  Now now_;
  QFuture<void> chain_;
};

}  // namespace morvane
