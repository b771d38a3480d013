/*
 * Replaces a file in two steps, a flushed temporary beside the target and then a rename over it,
 * with one entry that throws and one that reports by its return value.
 */
#include "persistence/atomic_file.h"

#include <QFileInfo>

#include "persistence/file_system.h"

namespace morvane {

void writeAtomically(FileSystem& fileSystem, const QString& path, const QByteArray& bytes) {
  const QString temporary = path + QStringLiteral(".tmp");
  try {
    fileSystem.writeFileDurably(temporary, bytes);
    fileSystem.rename(temporary, path);
  } catch (const FileSystemError&) {
    // A half-written file on a full disk holds space the next write may need.
    try {
      if (fileSystem.kindOf(temporary) == FileSystem::Kind::file) fileSystem.removeFile(temporary);
    } catch (const FileSystemError&) {
    }
    // Passes on the failure that stopped the save; one from the cleanup is swallowed above so that
    // it can't hide the cause.
    throw;
  }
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
