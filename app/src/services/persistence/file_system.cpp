#include "persistence/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace morvane {

DiskProblem diskProblemOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return DiskProblem::full;
    case EACCES:
    case EPERM:
    case EROFS:
      return DiskProblem::noPermission;
    default:
      return DiskProblem::other;
  }
}

namespace {

[[noreturn]] void fail(const char* what, const QString& path, int error) {
  throw FileSystemError(
      QStringLiteral("%1 %2: %3")
          .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)))
          .toStdString(),
      diskProblemOf(error));
}

FileTooLarge tooLargeError(const QString& path, qint64 maxBytes) {
  return FileTooLarge("Cannot read " + path.toStdString() + ": larger than " +
                      std::to_string(maxBytes) + " bytes");
}

QByteArray encoded(const QString& path) {
  return QFile::encodeName(path);
}

int openRetrying(const QByteArray& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.constData(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int openRegularFile(const QString& path) {
  // Not blocking, so that opening a pipe returns at once; cleared again for the read.
  const int fd = openRetrying(encoded(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("Cannot open", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot open", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileSystemError(
        QStringLiteral("Cannot read %1: not a regular file").arg(path).toStdString());
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

namespace {

class LocalFileSystem final : public FileSystem {
 public:
  Kind kindOf(const QString& path) const override {
    struct stat info {};
    const QByteArray name = encoded(path);
    if (::stat(name.constData(), &info) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return Kind::other;
      // A link whose target is gone (a drive not mounted) is something there, not room for a
      // new file: nothing may be written through it, nor past it unseen.
      struct stat link {};
      return ::lstat(name.constData(), &link) == 0 ? Kind::other : Kind::missing;
    }
    if (S_ISREG(info.st_mode)) return Kind::file;
    if (S_ISDIR(info.st_mode)) return Kind::folder;
    return Kind::other;
  }

  std::optional<qint64> sizeOf(const QString& path) const override {
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
      return std::nullopt;
    return static_cast<qint64>(info.st_size);
  }

  QByteArray readFile(const QString& path) const override { return read(path, -1); }

  QByteArray readFileAtMost(const QString& path, qint64 maxBytes) const override {
    return read(path, maxBytes);
  }

  QStringList listFolder(const QString& path) const override {
    DIR* dir = ::opendir(encoded(path).constData());
    if (!dir) fail("Cannot list", path, errno);
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        names.push_back(QFile::decodeName(name));
      errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) fail("Cannot list", path, error);
    return names;
  }

  void makeFolders(const QString& path) override {
    const QString clean = QDir::cleanPath(path);
    if (kindOf(clean) == Kind::folder) return;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean) makeFolders(parent);
    if (::mkdir(encoded(clean).constData(), 0755) != 0) {
      const int error = errno;
      // Something of that name that is no folder (a file, a link to nowhere) stops the save.
      if (error != EEXIST || kindOf(clean) != Kind::folder)
        fail("Cannot create the folder", clean, error == EEXIST ? ENOTDIR : error);
      return;
    }
    // The new folder's name lives in its parent, which must reach the disk too.
    syncFolder(parent);
  }

  void writeFile(const QString& path, const QByteArray& bytes) override {
    writeBytes(path, bytes, false);
  }

  void writeFileDurably(const QString& path, const QByteArray& bytes) override {
    writeBytes(path, bytes, true);
  }

  bool writable(const QString& folder) const override { return canWriteIn(folder); }

  void flushFile(const QString& path) override {
    // Only the file just written: a link or a pipe put in its place since is refused at once.
    const int fd = openRetrying(encoded(path), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) fail("Cannot open", path, errno);
    if (::fsync(fd) != 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot flush", path, error);
    }
    ::close(fd);
  }

  void rename(const QString& from, const QString& to) override {
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
      fail("Cannot rename", from, errno);
  }

  void link(const QString& from, const QString& to) override {
    if (::link(encoded(from).constData(), encoded(to).constData()) != 0)
      fail("Cannot link", from, errno);
  }

  void removeFile(const QString& path) override {
    if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
      fail("Cannot remove", path, errno);
  }

  void syncFolder(const QString& path) override {
    const int fd = openRetrying(encoded(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("Cannot open the folder", path, errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; there is nothing more to wait for.
    if (result != 0 && error != EINVAL && error != ENOTSUP && error != EROFS)
      fail("Cannot flush the folder", path, error);
  }

  void removeTree(const QString& path) override {
    if (kindOf(path) == Kind::missing) return;
    if (!QDir(path).removeRecursively())
      throw FileSystemError(QStringLiteral("Cannot remove %1").arg(path).toStdString());
  }

 private:
  static void writeBytes(const QString& path, const QByteArray& bytes, bool flush) {
    const QByteArray name = encoded(path);
    // Whatever is at the name goes first and the file is made anew: opening it as it is would
    // write through a link into another file, or wait for ever on a pipe for a reader.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) fail("Cannot replace", path, errno);
    const int fd = openRetrying(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) fail("Cannot create", path, errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        fail("Cannot write", path, error);
      }
      data += n;
      left -= n;
    }
    if (flush && ::fsync(fd) != 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot flush", path, error);
    }
    if (::close(fd) != 0) fail("Cannot close", path, errno);
  }

 private:
  // The whole file, or with `maxBytes` at least 0, FileTooLarge as soon as it proves longer:
  // a file that grows while it is read is not followed past the limit.
  static QByteArray read(const QString& path, qint64 maxBytes) {
    const int fd = openRegularFile(path);
    const auto tooLarge = [&] {
      ::close(fd);
      throw tooLargeError(path, maxBytes);
    };
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0;
    if (maxBytes >= 0 && sized && info.st_size > maxBytes) tooLarge();
    QByteArray bytes;
    // Grown step by step, a save of tens of megabytes was copied over and over as it came in.
    if (sized && info.st_size > 0 && (maxBytes < 0 || info.st_size <= maxBytes))
      bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        fail("Cannot read", path, error);
      }
      bytes.append(buffer, n);
      if (maxBytes >= 0 && bytes.size() > maxBytes) tooLarge();
    }
    ::close(fd);
    return bytes;
  }
};

}  // namespace

QByteArray FileSystem::readFileAtMost(const QString& path, qint64 maxBytes) const {
  if (const std::optional<qint64> size = sizeOf(path); size && *size > maxBytes)
    throw tooLargeError(path, maxBytes);
  QByteArray bytes = readFile(path);
  if (bytes.size() > maxBytes) throw tooLargeError(path, maxBytes);
  return bytes;
}

bool FileSystem::writable(const QString& folder) const {
  return canWriteIn(folder);
}

std::shared_ptr<FileSystem> localFileSystem() {
  static const auto instance = std::make_shared<LocalFileSystem>();
  return instance;
}

bool canWriteIn(const QString& folder) {
  QString existing = QDir::cleanPath(folder);
  struct stat info {};
  while (::stat(encoded(existing).constData(), &info) != 0) {
    if (errno != ENOENT) return false;
    // A link to a place that is not there (an unmounted drive) cannot be written through.
    struct stat link {};
    if (::lstat(encoded(existing).constData(), &link) == 0) return false;
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) return false;
    existing = parent;
  }
  // access() asks the kernel, so a read-only mount says no even to the administrator.
  return S_ISDIR(info.st_mode) && ::access(encoded(existing).constData(), W_OK | X_OK) == 0;
}

}  // namespace morvane
