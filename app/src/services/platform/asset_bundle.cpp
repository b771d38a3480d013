#include "platform/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace morvane {

namespace {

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

QByteArray AssetBundle::readBytes(const QString& path, AssetText& status) const {
  const QString file = filePath(path);
  if (file.isEmpty()) {
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: not an asset path").arg(path);
    return {};
  }
  QFile f(file);
  if (!QFileInfo::exists(file)) {
    status.status = AssetText::Status::notFound;
    status.message = QStringLiteral("%1: not found").arg(path);
    return {};
  }
  if (!f.open(QIODevice::ReadOnly)) {
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: %2").arg(path, f.errorString());
    return {};
  }
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    status.status = AssetText::Status::error;
    status.message = QStringLiteral("%1: %2").arg(path, f.errorString());
    return {};
  }
  status.status = AssetText::Status::ok;
  status.message.clear();
  return bytes;
}

AssetText AssetBundle::readText(const QString& path) const {
  AssetText result;
  const QByteArray bytes = readBytes(path, result);
  if (result.ok()) result.text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return result;
}

QFuture<AssetText> AssetBundle::loadText(const QString& path) const {
  return QtConcurrent::run([bundle = *this, path] { return bundle.readText(path); });
}

AssetBundle AssetBundle::besideExecutable() {
  return AssetBundle(QCoreApplication::applicationDirPath());
}

}  // namespace morvane
