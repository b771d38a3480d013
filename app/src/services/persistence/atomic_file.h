#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

class FileSystem;

// Writes a file so that a crash, a kill or a full disk at any moment leaves either the old
// file or the new one, never a mix: the bytes go to "<path>.tmp", are flushed to the disk,
// the temporary file is renamed over the target, and the folder is synced so the new name
// itself survives a power loss. Raises FileSystemError (naming the file) when a step fails;
// the target is then untouched and the temporary file gone.
void writeAtomically(FileSystem& fileSystem, const QString& path, const QByteArray& bytes);

// The same on the real disk, creating the folder first; false and the reason in `error`
// instead of an exception.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace morvane
