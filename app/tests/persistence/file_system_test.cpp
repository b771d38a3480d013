#include "persistence/file_system.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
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

  // /dev/full takes no bytes, as a disk without room.
  ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full")));
  EXPECT_EQ(problemOf([&] { disk->writeFile(QStringLiteral("/dev/full"), "bytes"); }),
            DiskProblem::full);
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

}  // namespace
}  // namespace morvane
