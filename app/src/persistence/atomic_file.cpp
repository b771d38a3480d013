#include "persistence/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace morvane {

namespace {

QString systemError(const QString& what, const QString& path) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= n;
  }
  return true;
}

void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ensureFolder(const QString& path, QString* error) {
  if (QDir().mkpath(path)) return true;
  if (error) *error = QStringLiteral("Cannot create the folder %1").arg(path);
  return false;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  QByteArray tempName = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() +
                                          QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(tempName.data());
  if (fd < 0) {
    if (error) *error = systemError(QStringLiteral("Cannot create a file beside"), path);
    return false;
  }
  const auto fail = [&](const QString& what) {
    if (error) *error = systemError(what, path);
    ::close(fd);
    ::unlink(tempName.constData());
    return false;
  };
  if (!writeAll(fd, bytes)) return fail(QStringLiteral("Cannot write"));
  if (::fsync(fd) != 0) return fail(QStringLiteral("Cannot flush"));
  if (::fchmod(fd, 0644) != 0) return fail(QStringLiteral("Cannot set the mode of"));
  if (::close(fd) != 0) {
    if (error) *error = systemError(QStringLiteral("Cannot close"), path);
    ::unlink(tempName.constData());
    return false;
  }
  if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
    if (error) *error = systemError(QStringLiteral("Cannot replace"), path);
    ::unlink(tempName.constData());
    return false;
  }
  syncFolder(folder);
  return true;
}

}  // namespace morvane
