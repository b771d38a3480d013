#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// Writes a file so that a crash, a kill or a full disk at any moment leaves either the old
// file or the new one, never a mix: the bytes go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file is renamed over the target; the folder is
// synced after the rename so the new name itself survives a power loss.
// Returns false and sets error (naming the file) when any step fails; the target is then
// untouched and the temporary file removed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Makes sure a folder and its parents exist.
bool ensureFolder(const QString& path, QString* error = nullptr);

}  // namespace morvane
