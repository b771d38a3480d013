/*
 * Checks the player's lasting progress record and the notifier that changes and stores it. The
 * first tests treat the record as a value: text is read into it, its with... methods return
 * changed copies, and toText gives the text that must read back equal. The notifier tests then
 * follow one operation from the state change, through whoever watches the state, to the
 * repository, which is a fake that records each write and can hold it open. The last test runs the
 * same path against real files in a temporary folder.
 */
#include "state/progress.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <mutex>
#include <stdexcept>

#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "state/progress_notifier.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"

namespace morvane {
namespace {

using Stars = std::vector<std::pair<std::string, std::int64_t>>;
using Times = std::vector<std::pair<std::string, std::string>>;

// The defaults equal the fields of a fresh Progress, so a case names the fields it cares about and
// leaves out the trailing rest. makeProgress({{"x", 2}}, {}, 4, -1) differs from Progress{} in
// stars, months and games alone.
Progress makeProgress(Stars stars, Times achievements = {}, std::int64_t months = 0,
                      std::int64_t games = 0, bool tutorial = false,
                      std::set<std::string> lessons = {}) {
  Progress p;
  p.stars = std::move(stars);
  p.achievements = std::move(achievements);
  p.monthsPlayed = months;
  p.gamesStarted = games;
  p.tutorialDone = tutorial;
  p.lessonsSeen = std::move(lessons);
  return p;
}

// Waits for a future while the event loop runs (the notifier starts queued writes there).
template <typename T>
bool settle(const QFuture<T>& future) {
  // Blocking on the future here would stop the loop that has to start the write. The wait gives up
  // after five seconds and returns false, and it looks at whether the future finished, not whether
  // it succeeded.
  return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
}

// Turns the outcome into a value that can be compared: nullopt for success, the exception's text
// for a failure, and "never finished" for a timeout. A test that expects nullopt therefore also
// fails when the write hangs.
template <typename T>
std::optional<std::string> failureAfterSettling(QFuture<T> future) {
  if (!settle(future)) return "never finished";
  try {
    // The future has already finished, so this does not block; it is called because it rethrows
    // the exception stored in the future.
    future.waitForFinished();
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// ---- the record

TEST(Progress, Progress_ReadsEachKeyOptionallyAndWritesItBackInOrder) {
  struct Case {
    const char* name;
    const char* text;
    Progress read;
    const char* written;
  };
  // Reading and writing are checked apart because the text need not come back as it went in: the
  // lessons "b","a","b" are read into a set and written as "a","b", while the stars stay in file
  // order with "zeta" ahead of "alpha". The negative fraction tells cutting from rounding down, as
  // -1.5 becomes -1 and not -2.
  const Case cases[] = {
      {"empty object", "{}", Progress{},
       R"({"stars":{},"achievements":{},"monthsPlayed":0,"gamesStarted":0,)"
       R"("tutorialDone":false,"lessonsSeen":[]})"},
      {"maps keep file order, lessons are sorted",
       R"({"stars":{"zeta":2,"alpha":3},"achievements":{"z":"t2","a":"t1"},"monthsPlayed":12,)"
       R"("gamesStarted":3,"tutorialDone":true,"lessonsSeen":["b","a","b"]})",
       makeProgress({{"zeta", 2}, {"alpha", 3}}, {{"z", "t2"}, {"a", "t1"}}, 12, 3, true,
                    {"a", "b"}),
       R"({"stars":{"zeta":2,"alpha":3},"achievements":{"z":"t2","a":"t1"},"monthsPlayed":12,)"
       R"("gamesStarted":3,"tutorialDone":true,"lessonsSeen":["a","b"]})"},
      {"fractions cut toward zero", R"({"monthsPlayed":4.7,"gamesStarted":-1.5,"stars":{"x":2.9}})",
       makeProgress({{"x", 2}}, {}, 4, -1),
       R"({"stars":{"x":2},"achievements":{},"monthsPlayed":4,"gamesStarted":-1,)"
       R"("tutorialDone":false,"lessonsSeen":[]})"},
      {"null counts as absent", R"({"stars":null,"tutorialDone":null,"monthsPlayed":null})",
       Progress{},
       R"({"stars":{},"achievements":{},"monthsPlayed":0,"gamesStarted":0,)"
       R"("tutorialDone":false,"lessonsSeen":[]})"},
      {"unknown keys are ignored", R"({"future":[1,2],"gamesStarted":2})",
       makeProgress({}, {}, 0, 2),
       R"({"stars":{},"achievements":{},"monthsPlayed":0,"gamesStarted":2,)"
       R"("tutorialDone":false,"lessonsSeen":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = Progress::read(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.read);
    EXPECT_EQ(read->toText(), c.written);
    // What was written must read back to the same record, or progress would drift a little with
    // each load and save.
    EXPECT_EQ(Progress::read(read->toText()), read);
  }
}

TEST(Progress, Progress_AValueOfTheWrongKindAnywhereMakesTheWholeFileUnreadable) {
  // Two borders matter here. A null is accepted in place of a whole key but refused as a level's
  // star count, and numbers have to fit 64 signed bits: 9223372036854775808 is one more than the
  // largest, and 1e300 and -1e19 lie far outside.
  const char* const cases[] = {
      "",
      "[]",
      "\"text\"",
      "{\"stars\":",
      R"({"stars":[]})",
      R"({"stars":{"a":"3"}})",
      R"({"stars":{"a":true}})",
      R"({"stars":{"a":null}})",
      R"({"stars":{"a":1e300}})",
      R"({"stars":{"a":9223372036854775808}})",
      R"({"achievements":{"a":1}})",
      R"({"achievements":[]})",
      R"({"monthsPlayed":"4"})",
      R"({"gamesStarted":-1e19})",
      R"({"tutorialDone":1})",
      R"({"tutorialDone":"true"})",
      R"({"lessonsSeen":"a"})",
      R"({"lessonsSeen":["a",1]})",
      R"({"lessonsSeen":{"a":1}})",
      "{\"lessonsSeen\":[\"\xed\xa0\x80\"]}",  // an encoded surrogate is not UTF-8
      R"({"stars":{}} trailing)",
  };
  for (const char* text : cases)
    EXPECT_EQ(Progress::read(text), std::nullopt) << text;
}

TEST(Progress, Progress_StarsNeverGoDown) {
  struct Case {
    std::optional<std::int64_t> stored;
    std::int64_t recorded;
    std::int64_t after;
  };
  // Each row is what is stored, what is recorded and what must remain. A first result of 0 still
  // adds an entry, which is why the size check below expects two levels in that row as well, and a
  // negative result leaves the stored 1 alone.
  const Case cases[] = {
      {3, 2, 3}, {1, 2, 2}, {std::nullopt, 2, 2}, {2, 2, 2}, {std::nullopt, 0, 0}, {1, -4, 1},
  };
  for (const auto& c : cases) {
    // The other level is put in first so that the checks can tell whether recording "lvl" disturbs
    // a neighbour's stars or its place at the front.
    Progress p = makeProgress({{"other", 1}});
    if (c.stored) p = makeProgress({{"other", 1}, {"lvl", *c.stored}});
    const Progress next = p.withStars("lvl", c.recorded);
    EXPECT_EQ(next.starsOf("lvl"), c.after);
    EXPECT_EQ(next.starsOf("other"), 1);
    EXPECT_EQ(next.stars.size(), 2u);  // one entry per level, in the order first added
    EXPECT_EQ(next.stars.front().first, "other");
    // Having an entry is not enough to count as completed: a level stored with 0 stars is still
    // open, and one star is the least that completes it.
    EXPECT_EQ(next.completed("lvl"), c.after > 0);
  }
}

TEST(Progress, Progress_UnlockKeepsTheFirstTimeAndSharesOneTimePerCall) {
  const Progress first = Progress{}.withUnlocked({"saver", "investor"}, "T1");
  // The second call mixes an achievement that already has a time with one given twice. "investor"
  // must keep T1, and "landlord" must appear once, with T2.
  const Progress second = first.withUnlocked({"investor", "landlord", "landlord"}, "T2");
  EXPECT_EQ(second.achievements, (Times{{"saver", "T1"}, {"investor", "T1"}, {"landlord", "T2"}}));
  EXPECT_TRUE(second.isUnlocked("landlord"));
  // "land" is the beginning of the unlocked "landlord", so a comparison by prefix instead of by
  // the whole name would fail here.
  EXPECT_FALSE(second.isUnlocked("land"));
}

TEST(Progress, Progress_CareerCarriesStarsMonthsAndGames) {
  // Level "b" has 0 stars and must still be carried over, since the career takes the list as it
  // stands and does not filter out uncompleted levels.
  const CareerStats career = makeProgress({{"a", 3}, {"b", 0}}, {}, 40, 5).career();
  EXPECT_EQ(career.stars, (decltype(career.stars){{"a", 3}, {"b", 0}}));
  EXPECT_EQ(career.monthsPlayed, 40);
  EXPECT_EQ(career.gamesStarted, 5);
}

TEST(Progress, IsLevelUnlocked_OpensALevelOnceTheOneItRequiresIsCompleted) {
  const auto catalog = testing_support::shippedCatalog();
  const LevelDef& opening = catalog->level("first_tarnel");
  const LevelDef& second = catalog->level("rainy_day");
  // These two checks pin what the cases rest on in the shipped content: one level without a
  // requirement and one that requires it. If the content changes, the test stops here instead of
  // failing in a confusing way below.
  ASSERT_FALSE(opening.requires_.has_value());
  ASSERT_EQ(second.requires_, "first_tarnel");
  struct Case {
    Stars stars;
    bool secondOpen;
  };
  // Stars count for the required level alone: one star on first_tarnel opens rainy_day, 0 do not,
  // and 3 stars on rainy_day itself do not open it either.
  const Case cases[] = {
      {{}, false},
      {{{"first_tarnel", 0}}, false},
      {{{"first_tarnel", 1}}, true},
      {{{"first_tarnel", 3}}, true},
      {{{"rainy_day", 3}}, false},
  };
  for (const auto& c : cases) {
    const Progress p = makeProgress(c.stars);
    EXPECT_TRUE(isLevelUnlocked(opening, p));
    EXPECT_EQ(isLevelUnlocked(second, p), c.secondOpen);
  }
}

// ---- the notifier

// Holds each progress write until the test settles it.
class ManualRepository final : public SaveRepository {
 public:
  QFuture<void> save(const std::string&, std::string, const SlotMeta&) override {
    return unused<void>();
  }
  QFuture<std::optional<SaveGame>> load(const std::string&) override {
    return unused<std::optional<SaveGame>>();
  }
  QFuture<std::vector<SlotMeta>> listSlots() override { return unused<std::vector<SlotMeta>>(); }
  QFuture<void> deleteAllSlots() override { return unused<void>(); }
  QFuture<ProgressLoad> loadProgress() override { return unused<ProgressLoad>(); }

  // The record is noted before the outcome is decided, so written() also shows writes that are
  // still held or later fail. With autoComplete_ on, the caller gets a finished future; otherwise
  // the promise waits in pending_ for complete().
  QFuture<void> saveProgress(const Progress& progress) override {
    std::lock_guard lock(mutex_);
    written_.push_back(progress);
    if (autoComplete_) return QtFuture::makeReadyFuture();
    auto& promise = pending_.emplace_back();
    promise.start();
    return promise.future();
  }

  // Applies to writes asked for from now on. Those already in pending_ stay there until complete()
  // settles them.
  void setAutoComplete(bool on) { autoComplete_ = on; }
  std::vector<Progress> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }
  // Settles the oldest write that is waiting.
  void complete(bool ok = true) {
    // The promise is moved out of the queue under the lock and settled after the lock is released.
    // At least one write must be waiting, because front() on an empty deque is undefined.
    QPromise<void> promise;
    {
      std::lock_guard lock(mutex_);
      promise.swap(pending_.front());
      pending_.pop_front();
    }
    // Finishing may start the next write at once, which takes the lock again.
    if (!ok)
      promise.setException(std::make_exception_ptr(FileSystemError("Cannot write: disk full")));
    // Needed after an exception too: the future reports isFinished() once finish() has been
    // called, and the waits in these tests look at that.
    promise.finish();
  }

 private:
  template <typename T>
  static QFuture<T> unused() {
    // A repository call these tests do not expect returns a future that has already failed, so
    // waiting on it gives an error at once and not a hang.
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::logic_error("not used by progress")));
    promise.finish();
    return promise.future();
  }

  mutable std::mutex mutex_;
  bool autoComplete_ = true;
  std::vector<Progress> written_;
  std::deque<QPromise<void>> pending_;
};

class ProgressNotifierTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualRepository> repository_ = std::make_shared<ManualRepository>();
  int clock_ = 0;
  // Each reading moves the clock on, so the times show how often it was read: two achievements
  // unlocked by one call must both carry "T1", and a second reading would show up as "T2".
  ProgressNotifier::Now now_ = [this] { return "T" + std::to_string(++clock_); };
};

// Each operation: the state it leaves, and the write that holds exactly that state; one that
// changes nothing writes nothing.
TEST_F(ProgressNotifierTest, ProgressNotifier_EachOperationReplacesTheStateThenWritesItWhole) {
  using Op = std::function<QFuture<void>(ProgressNotifier&)>;
  struct Case {
    const char* name;
    Op op;
    Progress after;
    bool changes = true;
  };
  const Progress start = makeProgress({{"first_tarnel", 3}, {"rainy_day", 1}}, {{"saver", "T0"}},
                                      10, 2, false, {"budget"});
  // The cases all begin from the same start record and differ from it in just the field their
  // operation touches, so a change that spills into another field fails the comparison.
  const Case cases[] = {
      {"tutorial done", [](auto& n) { return n.setTutorialDone(true); },
       makeProgress(start.stars, start.achievements, 10, 2, true, {"budget"})},
      {"unlock",
       [](auto& n) {
         return n.unlock({"saver", "investor", "landlord"});
       },
       makeProgress(start.stars, {{"saver", "T0"}, {"investor", "T1"}, {"landlord", "T1"}}, 10, 2,
                    false, {"budget"})},
      {"a month", [](auto& n) { return n.addMonth(); },
       makeProgress(start.stars, start.achievements, 11, 2, false, {"budget"})},
      {"a game", [](auto& n) { return n.addGame(); },
       makeProgress(start.stars, start.achievements, 10, 3, false, {"budget"})},
      // Nothing changes, so nothing is told or written.
      {"fewer stars", [](auto& n) { return n.recordStars("first_tarnel", 2); }, start, false},
      {"more stars", [](auto& n) { return n.recordStars("rainy_day", 2); },
       makeProgress({{"first_tarnel", 3}, {"rainy_day", 2}}, start.achievements, 10, 2, false,
                    {"budget"})},
      {"stars for a new level", [](auto& n) { return n.recordStars("covered", 2); },
       makeProgress({{"first_tarnel", 3}, {"rainy_day", 1}, {"covered", 2}}, start.achievements, 10,
                    2, false, {"budget"})},
      {"reset", [](auto& n) { return n.reset(); }, Progress{}},
      {"a new lesson", [](auto& n) { return n.markLessonSeen("assets"); },
       makeProgress(start.stars, start.achievements, 10, 2, false, {"assets", "budget"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a clock back at zero and an empty repository, so that "T1" and the list of
    // writes belong to this case alone.
    clock_ = 0;
    repository_ = std::make_shared<ManualRepository>();
    State<Progress> state(start);
    std::vector<Progress> heard;
    auto watch = state.watch([&](const Progress& p) { heard.push_back(p); });
    ProgressNotifier notifier(state, repository_, now_);
    const auto write = c.op(notifier);
    // The state changes at once, before the write has even started.
    EXPECT_EQ(notifier.value(), c.after);
    // One list serves two checks: the watchers and the repository must both have received the new
    // record exactly once, or nothing at all when the operation changes nothing.
    const std::vector<Progress> told =
        c.changes ? std::vector<Progress>{c.after} : std::vector<Progress>{};
    EXPECT_EQ(heard, told);
    EXPECT_EQ(failureAfterSettling(write), std::nullopt);
    EXPECT_EQ(repository_->written(), told);
  }
}

TEST_F(ProgressNotifierTest, ProgressNotifier_ALessonAlreadySeenWritesNothing) {
  State<Progress> state(makeProgress({}, {}, 0, 0, false, {"budget"}));
  ProgressNotifier notifier(state, repository_, now_);
  const auto write = notifier.markLessonSeen("budget");
  EXPECT_TRUE(write.isFinished());
  // A write that came late would look the same as no write, so the flush and the queued work are
  // run through before the repository is checked for emptiness.
  settle(notifier.flushed());
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(repository_->written().empty());
}

// Every write is handed to the repository as its operation happens, whose queue keeps them in
// order with the slot saves: none waits on the notifier, which may be gone by then, nor on an
// earlier write, whose failure stays its own.
TEST_F(ProgressNotifierTest, ProgressNotifier_HandsEachWriteOverAtOnceAndInOrder) {
  repository_->setAutoComplete(false);
  // The futures are declared outside the block because they have to outlive the state and the
  // notifier, which are destroyed at its end while all three writes are still held.
  QFuture<void> first, second, third, flushed;
  {
    State<Progress> state;
    ProgressNotifier notifier(state, repository_, now_);
    first = notifier.recordStars("first_tarnel", 1);
    second = notifier.addMonth();
    third = notifier.unlock({"saver"});
    flushed = notifier.flushed();
  }
  // Each write held the whole record as it was right after its own operation.
  EXPECT_EQ(repository_->written(),
            (std::vector<Progress>{makeProgress({{"first_tarnel", 1}}),
                                   makeProgress({{"first_tarnel", 1}}, {}, 1),
                                   makeProgress({{"first_tarnel", 1}}, {{"saver", "T1"}}, 1)}));

  // Settles the oldest write, the one for the stars, with an error. The failure must show in first
  // and must not reach second, which succeeds a few lines below.
  repository_->complete(false);
  const auto failure = failureAfterSettling(first);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("disk full"), std::string::npos);
  repository_->complete();
  EXPECT_EQ(failureAfterSettling(second), std::nullopt);
  // The third write is still held, so flushed has to be waiting even though two of the three are
  // settled. It finishes after the last one in spite of the first one's failure.
  EXPECT_FALSE(flushed.isFinished());
  repository_->complete();
  EXPECT_EQ(failureAfterSettling(third), std::nullopt);
  EXPECT_TRUE(settle(flushed));
}

TEST(ProgressNotifierOnDisk, ProgressNotifier_ResetLeavesTheEmptyRecordInTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + QStringLiteral("/saves");
  auto repository = std::make_shared<LocalFileSaveRepository>(root);
  ProgressNotifier notifier(State<Progress>{}, repository);
  notifier.recordStars("first_tarnel", 3);
  notifier.unlock({"saver"});
  notifier.markLessonSeen("budget");
  notifier.setTutorialDone(true);
  // Waiting for the last of the five writes is enough, because the repository's queue carries them
  // out in order.
  ASSERT_TRUE(settle(notifier.addMonth()));
  auto loaded = repository->loadProgress();
  loaded.waitForFinished();
  EXPECT_EQ(loaded.result().progress, notifier.value());
  EXPECT_EQ(notifier.value().achievements.at(0).second.size(), 24u);  // "YYYY-MM-DDTHH:MM:SS.mmmZ"

  // Resetting writes an empty record over the file and does not remove it. Opening the file would
  // fail if it were gone, and the text must match to the byte.
  ASSERT_TRUE(settle(notifier.reset()));
  QFile file(root + QStringLiteral("/progress.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), R"({"stars":{},"achievements":{},"monthsPlayed":0,"gamesStarted":0,)"
                            R"("tutorialDone":false,"lessonsSeen":[]})");
}

}  // namespace
}  // namespace morvane
