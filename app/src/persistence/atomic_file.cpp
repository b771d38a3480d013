/*
 * Replaces a file by writing the new bytes to a ".tmp" sibling and renaming it over the target, so
 * a failed write leaves the old content alone.
 */
#include "persistence/atomic_file.h"

#include <QFileInfo>

#include "persistence/file_system.h"

namespace morvane {

void writeAtomically(FileSystem& fileSystem, const QString& path, const QByteArray& bytes) {
  const QString temporary = path + QStringLiteral(".tmp");
  fileSystem.writeFile(temporary, bytes);
  // Must precede the rename, or the final name could refer to bytes not yet stored.
  fileSystem.flushFile(temporary);
  fileSystem.rename(temporary, path);
  fileSystem.syncFolder(QFileInfo(path).absolutePath());
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  const auto fileSystem = localFileSystem();
  try {
    fileSystem->makeFolders(QFileInfo(path).absolutePath());
    writeAtomically(*fileSystem, path, bytes);
    return true;
  } catch (const FileSystemError& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
}

}  // namespace morvane
