/*
 * Turns asset paths into files under a root folder and reads them whole, reporting failures
 * through an AssetText instead of throwing. Both readers take the same route: filePath() vets the
 * name, open() attaches a descriptor to the caller's QFile, and readFailed() settles the status
 * after the read. The object holds nothing but the root, so a copy can do the same work on another
 * thread.
 */
#include "platform/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

#include "persistence/file_system.h"

namespace morvane {

namespace {

// Judges the text alone, without touching the disk. Backslashes count as separators, so "a\..\b"
// is refused, while "a..b" passes because only a whole ".." part matches.
bool climbsOut(const QString& path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(u'/') ||
      path.startsWith(u'\\') || path.contains(u':'))
    return true;
  const auto parts = QString(path).replace(u'\\', u'/').split(u'/');
  for (const auto& part : parts)
    if (part == QStringLiteral("..")) return true;
  return false;
}

}  // namespace

AssetBundle::AssetBundle(QString root) : root_(std::move(root)) {}

QString AssetBundle::filePath(const QString& path) const {
  if (climbsOut(path)) return {};
  return QDir(root_).filePath(path);
}

bool AssetBundle::open(const QString& path, QFile& f, AssetText& status) const {
  const QString file = filePath(path);
  if (file.isEmpty()) {
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: not an asset path").arg(path);
    return false;
  }
  f.setFileName(file);
  // Tested before opening so that a missing asset gives notFound; openRegularFile's exceptions all
  // become error.
  if (!QFileInfo::exists(file)) {
    status.status = AssetText::Status::notFound;
    status.message = QStringLiteral("%1: not found").arg(path);
    return false;
  }
  // A regular file only: a pipe in an asset's place would hold start-up for ever.
  int fd = -1;
  try {
    fd = openRegularFile(file);
  } catch (const FileSystemError& e) {
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
    return false;
  }
  // On success the QFile owns the descriptor and closes it; on failure it is still ours to close.
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
  }
  // The status is left as it was; only readFailed() sets it to ok.
  return true;
}

namespace {

bool readFailed(const QString& path, const QFile& f, AssetText& status) {
  // readAll() has no error result of its own, so the file's error state is what tells a failed
  // read from an empty asset.
  if (f.error() == QFileDevice::NoError) {
    status.status = AssetText::Status::ok;
    status.message.clear();
    return false;
  }
  status.status = AssetText::Status::error;
  status.message = QStringLiteral("%1: %2").arg(path, f.errorString());
  return true;
}

}  // namespace

QByteArray AssetBundle::readBytes(const QString& path, AssetText& status) const {
  QFile f;
  if (!open(path, f, status)) return {};
  QByteArray bytes = f.readAll();
  if (readFailed(path, f, status)) return {};
  return bytes;
}

AssetText AssetBundle::readText(const QString& path) const {
  AssetText result;
  QFile f;
  if (!open(path, f, result)) return result;
  if (f.size() > kMaxTextBytes) {
    result.status = AssetText::Status::error;
    result.message = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(kMaxTextBytes);
    return result;
  }
  // Straight into the text: start-up reads a megabyte of content, and a copy through a byte
  // array would touch as much memory again.
  std::string text(static_cast<std::size_t>(f.size()), '\0');
  const qint64 read = f.read(text.data(), static_cast<qint64>(text.size()));
  // Drops the zero padding after a short read: 100 bytes expected and 60 read leaves 60.
  if (read >= 0) text.resize(static_cast<std::size_t>(read));
  if (!readFailed(path, f, result)) result.text = std::move(text);
  return result;
}

QFuture<AssetText> AssetBundle::loadText(const QString& path) const {
  // Captures a copy of the bundle, so the task may outlive this object.
  return QtConcurrent::run([bundle = *this, path] { return bundle.readText(path); });
}

AssetBundle AssetBundle::besideExecutable() {
  return AssetBundle(QCoreApplication::applicationDirPath());
}

}  // namespace morvane
