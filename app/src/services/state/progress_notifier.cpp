#include "state/progress_notifier.h"

#include <QDateTime>

#include "persistence/save_repository.h"
#include "persistence/slot_meta.h"

namespace morvane {

ProgressNotifier::ProgressNotifier(State<Progress> state,
                                   std::shared_ptr<SaveRepository> repository, Now now)
    : state_(std::move(state)),
      repository_(std::move(repository)),
      now_(now ? std::move(now) : [] { return isoUtcText(QDateTime::currentDateTimeUtc()); }),
      chain_(QtFuture::makeReadyFuture()) {}

QFuture<void> ProgressNotifier::setTutorialDone(bool done) {
  Progress next = value();
  next.tutorialDone = done;
  return replaceAndPersist(std::move(next));
}

QFuture<void> ProgressNotifier::unlock(const std::vector<std::string>& achievementIds) {
  return replaceAndPersist(value().withUnlocked(achievementIds, now_()));
}

QFuture<void> ProgressNotifier::addMonth() {
  Progress next = value();
  ++next.monthsPlayed;
  return replaceAndPersist(std::move(next));
}

QFuture<void> ProgressNotifier::addGame() {
  Progress next = value();
  ++next.gamesStarted;
  return replaceAndPersist(std::move(next));
}

QFuture<void> ProgressNotifier::recordStars(std::string_view levelId, std::int64_t stars) {
  return replaceAndPersist(value().withStars(levelId, stars));
}

QFuture<void> ProgressNotifier::reset() {
  // Written even when nothing seems to change: the file may hold more than memory does.
  return replaceAndPersist(Progress{}, true);
}

QFuture<void> ProgressNotifier::markLessonSeen(std::string_view lessonId) {
  if (value().lessonsSeen.contains(std::string(lessonId))) return QtFuture::makeReadyFuture();
  Progress next = value();
  next.lessonsSeen.emplace(lessonId);
  return replaceAndPersist(std::move(next));
}

QFuture<void> ProgressNotifier::replaceAndPersist(Progress next, bool always) {
  // Nothing changed, nothing to write (an achievement unlocked before, fewer stars).
  if (!always && next == value()) return QtFuture::makeReadyFuture();
  const Progress snapshot = next;
  state_.set(std::move(next));
  // Handed to the repository at once: its queue keeps the writes in order with the slot
  // saves, so the progress of a step never reaches the disk after that step's slot.
  QFuture<void> write = repository_->saveProgress(snapshot);
  chain_ = write.onFailed([] {});
  return write;
}

}  // namespace morvane
