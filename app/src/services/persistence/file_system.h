#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace morvane {

// What stopped a step on the disk, in the terms a player can act on.
enum class DiskProblem { other, full, noPermission };

// What a system error number (errno) says of the disk.
DiskProblem diskProblemOf(int error);

// A step on the disk that failed; the message names the file and the system's reason.
class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const std::string& message, DiskProblem problem = DiskProblem::other)
      : std::runtime_error(message), problem_(problem) {}

  DiskProblem problem() const { return problem_; }

 private:
  DiskProblem problem_;
};

// A file larger than its reader takes. Nothing of it was read into memory.
class FileTooLarge : public FileSystemError {
 public:
  using FileSystemError::FileSystemError;
};

// Far above what the game itself ever writes in each kind of file, so that a file made to
// be huge costs neither the memory nor the time of reading it: a save (a late game's state is
// a few megabytes), and the small files (a slot's summary, the progress, the settings).
inline constexpr qint64 kMaxSaveBytes = qint64(64) << 20;
inline constexpr qint64 kMaxSmallFileBytes = qint64(4) << 20;

// The disk as the save repository uses it, one step per call, so that tests can fail or
// record any single step of a save. Every step raises FileSystemError when it fails.
class FileSystem {
 public:
  // A link whose target is missing is `other`: something is there, and nothing can be made
  // through it.
  enum class Kind { missing, file, folder, other };

  virtual ~FileSystem() = default;

  virtual Kind kindOf(const QString& path) const = 0;
  // The length of a file in bytes, or none when it cannot be told without reading the file.
  virtual std::optional<qint64> sizeOf(const QString& /*path*/) const { return std::nullopt; }
  virtual QByteArray readFile(const QString& path) const = 0;
  // The same, for a file of at most `maxBytes`: a larger one is FileTooLarge, found before
  // reading it where its size can be told, and never read past the limit on the real disk.
  virtual QByteArray readFileAtMost(const QString& path, qint64 maxBytes) const;
  // The names of a folder's entries, without "." and "..".
  virtual QStringList listFolder(const QString& path) const = 0;

  // Creates the folder and any missing parents.
  virtual void makeFolders(const QString& path) = 0;
  // Makes the file anew and writes the bytes (not yet flushed to the disk). Whatever is at the
  // path, a file, a link or a pipe, is removed first, never written through nor waited on.
  virtual void writeFile(const QString& path, const QByteArray& bytes) = 0;
  // Returns only once the file's bytes are on the disk.
  virtual void flushFile(const QString& path) = 0;
  // writeFile and flushFile in one go, without opening the file a second time.
  virtual void writeFileDurably(const QString& path, const QByteArray& bytes) {
    writeFile(path, bytes);
    flushFile(path);
  }
  // Whether files can be made and replaced in the folder (see canWriteIn).
  virtual bool writable(const QString& folder) const;
  // Replaces `to` in one step.
  virtual void rename(const QString& from, const QString& to) = 0;
  // Gives the file `from` a second name `to`, which must not exist yet: no byte is copied.
  // Fails on a file system that has no such links.
  virtual void link(const QString& from, const QString& to) = 0;
  // Removes one file, if it is there.
  virtual void removeFile(const QString& path) = 0;
  // Makes the renames and new entries of a folder survive a power loss.
  virtual void syncFolder(const QString& path) = 0;
  // Removes a folder with everything in it.
  virtual void removeTree(const QString& path) = 0;
};

// The real disk, through the system's calls. Its reads take regular files only: a pipe, a
// device or a folder put in a file's place is a FileSystemError, found without waiting on it.
std::shared_ptr<FileSystem> localFileSystem();

// The file opened for reading, its descriptor for the caller to close, when it is a regular
// file; anything else raises FileSystemError without blocking (a pipe with no writer would
// hold the open for ever).
int openRegularFile(const QString& path);

// Whether the game may create and replace files in the folder, which need not exist yet (its
// nearest existing parent must then let the folder be made). False on a read-only file
// system, without permission, or when the path runs through a file.
bool canWriteIn(const QString& folder);

}  // namespace morvane
