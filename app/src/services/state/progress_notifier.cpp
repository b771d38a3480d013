#include "state/progress_notifier.h"

#include <QCoreApplication>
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
  return replaceAndPersist(Progress{});
}

QFuture<void> ProgressNotifier::markLessonSeen(std::string_view lessonId) {
  if (value().lessonsSeen.contains(std::string(lessonId))) return QtFuture::makeReadyFuture();
  Progress next = value();
  next.lessonsSeen.emplace(lessonId);
  return replaceAndPersist(std::move(next));
}

QFuture<void> ProgressNotifier::replaceAndPersist(Progress next) {
  const Progress snapshot = next;
  state_.set(std::move(next));
  auto repository = repository_;
  const auto write = [repository, snapshot] { return repository->saveProgress(snapshot); };
  // The application object lives on the UI thread for the whole run, so the write starts
  // there even when this notifier is gone by then.
  QFuture<void> nextWrite = QCoreApplication::instance()
                                ? chain_.then(QCoreApplication::instance(), write).unwrap()
                                : chain_.then(QtFuture::Launch::Sync, write).unwrap();
  chain_ = nextWrite.onFailed([] {});
  return nextWrite;
}

}  // namespace morvane
