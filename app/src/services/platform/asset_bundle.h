#pragma once

#include <QFile>
#include <QFuture>
#include <QString>
#include <string>

namespace morvane {

// The result of reading one asset: its text, or why there is none.
struct AssetText {
  enum class Status { ok, notFound, error };
  Status status = Status::error;
  std::string text;  // UTF-8, when ok
  QString message;   // what went wrong, naming the asset, when not ok

  bool ok() const { return status == Status::ok; }
};

// The read-only files shipped with the game, addressed by paths such as
// "assets/hub/layout.json" relative to the bundle's root. A path that is absolute or climbs
// out of the root ("..") is refused, so no name can reach other files.
class AssetBundle {
 public:
  explicit AssetBundle(QString root);

  const QString& root() const { return root_; }

  // The file of an asset, or the empty text when the path is refused.
  QString filePath(const QString& path) const;

  // Far above any text the game ships (the largest content file is under a megabyte): a
  // longer one is an error, without reading it.
  static constexpr qint64 kMaxTextBytes = qint64(64) << 20;

  // Opens the asset for reading into `file`, a regular file only: a pipe or a device in its
  // place is refused without waiting on it. False, with `status` saying why, when it cannot be.
  bool open(const QString& path, QFile& file, AssetText& status) const;

  // Reads on the calling thread.
  AssetText readText(const QString& path) const;
  QByteArray readBytes(const QString& path, AssetText& status) const;

  // Reads on the thread pool, so the interface never waits for the disk.
  QFuture<AssetText> loadText(const QString& path) const;

  // The bundle beside the running program: the folder of the executable.
  static AssetBundle besideExecutable();

 private:
  QString root_;
};

}  // namespace morvane
