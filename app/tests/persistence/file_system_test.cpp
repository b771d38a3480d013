#include "persistence/file_system.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <cerrno>
#include <functional>
#include <optional>

namespace morvane {
namespace {

std::optional<DiskProblem> problemOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileSystemError& e) {
    return e.problem();
  }
  return std::nullopt;
}

TEST(LocalFileSystem, AFailedStepSaysWhetherTheDiskIsFullOrClosedToUs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::shared_ptr<FileSystem> disk = localFileSystem();

  // A write makes its file anew, so no device can stand in for a full disk: the system's own
  // numbers say it.
  for (const int error : {ENOSPC, EDQUOT})
    EXPECT_EQ(diskProblemOf(error), DiskProblem::full) << error;
  for (const int error : {EACCES, EPERM, EROFS})
    EXPECT_EQ(diskProblemOf(error), DiskProblem::noPermission) << error;
  for (const int error : {EIO, EISDIR, ENOENT})
    EXPECT_EQ(diskProblemOf(error), DiskProblem::other) << error;
  EXPECT_EQ(problemOf([&] { disk->makeFolders(dir.filePath(QStringLiteral("file/slot"))); }),
            DiskProblem::other)
      << "a folder inside a file";
  EXPECT_EQ(problemOf([&] { disk->writeFile(dir.filePath(QStringLiteral("ok")), "bytes"); }),
            std::nullopt);

  // A folder without write permission holds back everyone but the administrator.
  if (::geteuid() != 0) {
    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(problemOf([&] { disk->writeFile(closed + QStringLiteral("/state.json"), "x"); }),
              DiskProblem::noPermission);
    EXPECT_EQ(problemOf([&] { disk->makeFolders(closed + QStringLiteral("/slots")); }),
              DiskProblem::noPermission);
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

// A file larger than its reader takes is refused by its size, without a byte of it in memory;
// one at the limit reads whole.
TEST(LocalFileSystem, ReadFileAtMostRefusesAFileOverItsLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::shared_ptr<FileSystem> disk = localFileSystem();
  const auto sized = [&](const char* name, qint64 size) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));  // sparse: no disk is spent on the zeros
    return path;
  };
  EXPECT_EQ(disk->readFileAtMost(sized("at", 1000), 1000).size(), 1000);
  EXPECT_THROW(disk->readFileAtMost(sized("over", 1001), 1000), FileTooLarge);
  // Far beyond any memory the test would notice, were it read.
  EXPECT_THROW(disk->readFileAtMost(sized("huge", qint64(64) << 30), kMaxSaveBytes), FileTooLarge);
  // A failure to open is the ordinary error, not a size.
  try {
    disk->readFileAtMost(dir.filePath(QStringLiteral("missing")), 1000);
    ADD_FAILURE() << "a missing file read";
  } catch (const FileTooLarge&) {
    ADD_FAILURE() << "a missing file taken for a large one";
  } catch (const FileSystemError&) {
  }
}

}  // namespace
}  // namespace morvane
