// A process that saves month after month is killed at random moments; every file it leaves
// must still read.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>

#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"

namespace morvane {
namespace {

using testing_support::monthIn;
using testing_support::readBytes;
using testing_support::resultOf;
using testing_support::SavedMonth;

const char* const kLevels[] = {"first_tarnel", "rainy_day", "covered", "plastic", "first_fund"};

// Grows with every round: more stars and more achievements, never fewer.
Progress progressAt(std::int64_t round) {
  Progress p;
  for (std::int64_t j = 0; j < 5; ++j)
    p = p.withStars(kLevels[j], std::min<std::int64_t>(3, (round + j) / 6));
  std::vector<std::string> ids;
  for (std::int64_t k = 0; k <= round / 3; ++k)
    ids.push_back("achievement_" + std::to_string(k));
  return p.withUnlocked(ids, "2030-01-01T00:00:00.000Z");
}

// The child: saves round after round from `first` and reports each finished round on the
// pipe. It never returns; it dies by the parent's kill, or by its own hand after a while so a
// failed parent leaves nothing running.
[[noreturn]] void saveUntilKilled(const QString& root, const std::vector<SavedMonth>& months,
                                  std::int64_t first, int reportFd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  LocalFileSaveRepository repository(root);
  for (std::int64_t round = first; std::chrono::steady_clock::now() < deadline; ++round) {
    const SavedMonth& m = months[std::min<std::size_t>(round, months.size() - 1)];
    auto save = repository.save("sandbox", m.text, m.meta);
    auto progress = repository.saveProgress(progressAt(round));
    try {
      save.waitForFinished();
      progress.waitForFinished();
    } catch (const std::exception& e) {
      // The parent reports the exit code; what failed goes to the test's log.
      std::fprintf(stderr, "round %lld: %s\n", static_cast<long long>(round), e.what());
      ::_exit(3);
    } catch (...) {
      ::_exit(3);
    }
    if (::write(reportFd, &round, sizeof round) != sizeof round) ::_exit(4);
  }
  ::_exit(5);
}

TEST(SaveRepositoryKill, SaveRepository_KilledAtRandomMomentsLeavesEveryFileReadable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + QStringLiteral("/saves");
  const std::vector<SavedMonth> months = testing_support::playMonths("sandbox", 60);
  ASSERT_GE(months.size(), 30u);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::int64_t lastReported = -1;
  int killsDuringSaves = 0;
  std::set<QByteArray> decoded;
  const auto started = std::chrono::steady_clock::now();

  int rounds = 0;
  for (int round = 0; round < 150; ++round, ++rounds) {
    // Twelve seconds are enough on a quiet machine; a busy one goes on until the rounds have
    // shown something, within a bound.
    const auto spent = std::chrono::steady_clock::now() - started;
    const bool enough = lastReported > 30 && killsDuringSaves > 0;
    if ((enough && spent > std::chrono::seconds(12)) || spent > std::chrono::seconds(90)) break;
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveUntilKilled(root, months, lastReported + 1, fds[1]);
    }
    ::close(fds[1]);

    const auto readReports = [&](int timeoutMs) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return false;
      std::int64_t reported;
      const ssize_t n = ::read(fds[0], &reported, sizeof reported);
      if (n != sizeof reported) return false;
      EXPECT_EQ(reported, lastReported + 1);
      lastReported = reported;
      return true;
    };
    // Most rounds die at a random time, often before their first save finishes; every fourth
    // waits for a few saves first, so that the game moves on however slow the disk is.
    if (round % 4 == 3) {
      const int saves = std::uniform_int_distribution<int>(1, 3)(random);
      for (int i = 0; i < saves && readReports(2000); ++i) {
      }
    }
    const int waitMs = std::uniform_int_distribution<int>(0, round % 4 == 3 ? 3 : 40)(random);
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          killAt - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      readReports(static_cast<int>(left.count()));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (readReports(0)) {
    }
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself with " << WEXITSTATUS(status);

    const QString slot = root + QStringLiteral("/slots/sandbox/");
    if (QFileInfo::exists(slot + QStringLiteral("state.json.tmp")) ||
        QFileInfo::exists(root + QStringLiteral("/progress.json.tmp")))
      ++killsDuringSaves;
    if (lastReported < 0) continue;  // killed before its first save finished

    LocalFileSaveRepository after(root);
    const auto loaded = resultOf(after.load("sandbox"));
    ASSERT_TRUE(loaded.has_value()) << "round " << round;
    EXPECT_GE(loaded->state.month,
              months[std::min<std::size_t>(lastReported, months.size() - 1)].month);
    for (const char* name : {"state.json", "state.json.1", "state.json.2", "state.json.3"}) {
      if (!QFileInfo::exists(slot + name)) continue;
      // Backups move down from round to round; a file decoded once need not be again.
      const QByteArray digest =
          QCryptographicHash::hash(readBytes(slot + name), QCryptographicHash::Sha256);
      if (decoded.contains(digest)) continue;
      EXPECT_TRUE(monthIn(slot + name).has_value()) << name << " in round " << round;
      decoded.insert(digest);
    }
    // A kill between the removal of the old summary and the rename of the new one leaves none:
    // the listing rebuilds it from the save that loads.
    const auto listed = resultOf(after.listSlots());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].month, loaded->state.month) << "round " << round;
    EXPECT_TRUE(SlotMeta::read(readBytes(slot + QStringLiteral("meta.json")).toStdString()))
        << "round " << round;

    const auto progress = resultOf(after.loadProgress());
    EXPECT_FALSE(progress.recovered()) << "round " << round;
    const Progress promised = progressAt(lastReported);
    for (const auto& [level, stars] : promised.stars)
      EXPECT_GE(progress.progress.starsOf(level), stars) << level << " in round " << round;
    for (const auto& [id, time] : promised.achievements)
      EXPECT_TRUE(progress.progress.isUnlocked(id)) << id << " in round " << round;
    if (HasFailure()) return;
  }
  std::printf("%d rounds, %lld saves, %d kills inside a save\n", rounds,
              static_cast<long long>(lastReported + 1), killsDuringSaves);
  EXPECT_GT(lastReported, 30) << "too few saves finished to mean anything";
  // Not every kill can be seen to land inside a save, but over many rounds some must.
  EXPECT_GT(killsDuringSaves, 0);
}

}  // namespace
}  // namespace morvane
