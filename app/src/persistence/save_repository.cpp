/*
 * Stores saved games and one progress record as files under a root folder and hands results back
 * as futures. A public call checks its arguments and turns them into bytes on the caller's thread,
 * then queues the file work; that work runs on a single pool thread, so a read runs after the
 * writes asked for before it. States and progress are written to a temporary file first and keep
 * older copies beside them, and reading falls back to those copies when the current file cannot be
 * used.
 */
#include "persistence/save_repository.h"

#include <QPromise>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <new>
#include <type_traits>

#include "content/catalog.h"
#include "persistence/atomic_file.h"

namespace morvane {

namespace {

const QString kSlots = QStringLiteral("/slots");
const QString kSlotsBeingDeleted = QStringLiteral("/slots.deleting");
const QString kProgress = QStringLiteral("/progress.json");
const QString kState = QStringLiteral("/state.json");
const QString kMeta = QStringLiteral("/meta.json");
const QString kTemporary = QStringLiteral(".tmp");

// Number 1 is the newest copy: a slot keeps state.json.1 to state.json.3, the progress only
// progress.json.1.
QString backup(const QString& file, int n) {
  return file + QLatin1Char('.') + QString::number(n);
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // The cast matters where char is signed: std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Windows takes these names for devices, in upper or lower case, so no folder can bear them. "CON"
// and "Com1" match, while "com0" and "com10" do not.
bool isReservedDeviceName(std::string_view id) {
  const std::string name = lowered(id);
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) &&
         name[3] >= '1' && name[3] <= '9';
}

// Gives an already finished future that carries the error, so a bad slot id reaches the caller the
// same way as a failed disk operation.
template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return future;
}

// Copies nothing: the byte array must stay alive and unchanged while the view is in use, so
// callers keep it in a named variable.
std::string_view view(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// The id becomes a folder name, so it is held to 1 to 64 ASCII letters, digits, underscores and
// hyphens. With no dots or slashes allowed, ".." and "a/b" are refused and the path stays directly
// under the slots folder.
bool isValidSlotId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  const bool plain = std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  return plain && !isReservedDeviceName(id);
}

LocalFileSaveRepository::LocalFileSaveRepository(QString root,
                                                 std::shared_ptr<FileSystem> fileSystem,
                                                 std::shared_ptr<const Catalog> catalog)
    : root_(std::move(root)), fs_(std::move(fileSystem)), catalog_(std::move(catalog)) {
  queue_.setMaxThreadCount(1);
}

// Queued operations hold a plain pointer to this object, so they must end before its members go. A
// save still waiting in the queue is written first.
LocalFileSaveRepository::~LocalFileSaveRepository() {
  queue_.waitForDone();
}

// Whatever the operation throws is caught on the pool thread and stored in the promise, to come
// out where the future is read. The promise is finished on both paths.
template <typename T, typename Fn>
QFuture<T> LocalFileSaveRepository::enqueue(Fn operation) {
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  // One thread and one priority: the pool runs the operations one at a time, in call order.
  queue_.start([promise, operation = std::move(operation)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        operation();
      } else {
        promise->addResult(operation());
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

QString LocalFileSaveRepository::slotFolder(const std::string& slotId) const {
  if (!isValidSlotId(slotId)) throw InvalidSlotId("Not a slot id: \"" + slotId + "\"");
  return root_ + kSlots + QLatin1Char('/') + QString::fromStdString(slotId);
}

// ---- slots

QFuture<void> LocalFileSaveRepository::save(const std::string& slotId, std::string stateText,
                                            const SlotMeta& meta) {
  QString folder;
  try {
    folder = slotFolder(slotId);
    // readSlotList skips a summary whose id differs from its folder, so a mismatch accepted here
    // would save a slot that is not listed.
    if (meta.slotId != slotId)
      throw InvalidSlotId("The summary of slot \"" + slotId + "\" names slot \"" + meta.slotId +
                          "\"");
  } catch (...) {
    return failedFuture<void>(std::current_exception());
  }
  const QByteArray state = QByteArray::fromStdString(stateText);
  const QByteArray metaText = QByteArray::fromStdString(meta.toText());
  return enqueue<void>([this, folder, state, metaText] { writeSlot(folder, state, metaText); });
}

void LocalFileSaveRepository::writeSlot(const QString& folder, const QByteArray& state,
                                        const QByteArray& meta) {
  const QString target = folder + kState;
  const QString temporary = target + kTemporary;
  fs_->makeFolders(folder);
  // The new state is complete on the disk before any backup moves, so a failure from here
  // on still leaves a readable save, old or new.
  fs_->writeFile(temporary, state);
  fs_->flushFile(temporary);
  rotateBackups(folder);
  fs_->rename(temporary, target);
  fs_->syncFolder(folder);
  // The summary comes last, so it does not announce a state that is not in place yet. A crash just
  // before this line leaves the new state with the previous summary, or, on a first save, a slot
  // that loads but is not listed.
  writeAtomic(folder + kMeta, meta);
}

// Copies the current state to backup 1 instead of moving it, so state.json keeps its name until
// writeSlot renames the new file over it. With no current state the backups stay as they are.
void LocalFileSaveRepository::rotateBackups(const QString& folder) {
  const QString current = folder + kState;
  if (fs_->kindOf(current) == FileSystem::Kind::missing) return;
  // Goes from the oldest down so that no copy is overwritten before it has moved: 2 becomes 3,
  // then 1 becomes 2, and the former 3 drops out. The other order would put backup 1 in both
  // places.
  for (int n = 2; n >= 1; --n) {
    if (fs_->kindOf(backup(current, n)) != FileSystem::Kind::missing)
      fs_->rename(backup(current, n), backup(current, n + 1));
  }
  std::optional<QByteArray> bytes;
  try {
    bytes = fs_->readFile(current);
  } catch (const FileSystemError&) {
    // Its bytes cannot be copied, so they move whole: still a backup, never lost.
  }
  if (bytes) {
    writeAtomic(backup(current, 1), *bytes);
  } else {
    fs_->rename(current, backup(current, 1));
    fs_->syncFolder(folder);
  }
}

QFuture<std::optional<SaveGame>> LocalFileSaveRepository::load(const std::string& slotId) {
  QString folder;
  try {
    folder = slotFolder(slotId);
  } catch (...) {
    return failedFuture<std::optional<SaveGame>>(std::current_exception());
  }
  return enqueue<std::optional<SaveGame>>([this, folder] { return readSlot(folder); });
}

// Tries the current state, then the backups from newest to oldest, and returns the first that
// decodes. An empty result means that none did, whether the slot was never saved or all its files
// are unreadable.
std::optional<SaveGame> LocalFileSaveRepository::readSlot(const QString& folder) const {
  const QString current = folder + kState;
  for (const QString& path :
       {current, backup(current, 1), backup(current, 2), backup(current, 3)}) {
    if (fs_->kindOf(path) != FileSystem::Kind::file) continue;
    try {
      const QByteArray bytes = fs_->readFile(path);
      return catalog_ ? SaveCodec::decode(view(bytes), *catalog_) : SaveCodec::decode(view(bytes));
    } catch (const std::bad_alloc&) {
      // Running out of memory says nothing about the file, so it must not make an older save pass
      // for the latest. This handler has to stand before the one for std::exception, its base
      // class.
      throw;
    } catch (const std::exception&) {
      // Unreadable, not UTF-8, not a save, or a save that cannot be played: try an older one.
    }
  }
  return std::nullopt;
}

QFuture<std::vector<SlotMeta>> LocalFileSaveRepository::listSlots() {
  return enqueue<std::vector<SlotMeta>>([this] { return readSlotList(); });
}

std::vector<SlotMeta> LocalFileSaveRepository::readSlotList() const {
  const QString slots = root_ + kSlots;
  std::vector<SlotMeta> out;
  if (fs_->kindOf(slots) != FileSystem::Kind::folder) return out;
  for (const QString& name : fs_->listFolder(slots)) {
    const std::string slotId = name.toStdString();
    if (!isValidSlotId(slotId)) continue;
    const QString folder = slots + QLatin1Char('/') + name;
    if (fs_->kindOf(folder) != FileSystem::Kind::folder) continue;
    if (fs_->kindOf(folder + kMeta) != FileSystem::Kind::file) continue;
    std::optional<SlotMeta> meta;
    try {
      const QByteArray bytes = fs_->readFile(folder + kMeta);
      meta = SlotMeta::read(view(bytes));
    } catch (const FileSystemError&) {
      continue;  // one unreadable summary must not hide every other slot
    }
    // A summary that names another slot would send a resume to the wrong folder.
    if (meta && meta->slotId == slotId) out.push_back(std::move(*meta));
  }
  sortNewestFirst(out);
  return out;
}

// Goes through the same queue: saves asked for earlier are removed too, while a later save creates
// the slots folder anew.
QFuture<void> LocalFileSaveRepository::deleteAllSlots() {
  return enqueue<void>([this] { removeSlots(); });
}

void LocalFileSaveRepository::removeSlots() {
  const QString slots = root_ + kSlots;
  const QString doomed = root_ + kSlotsBeingDeleted;
  // Left over from a removal that was cut short.
  fs_->removeTree(doomed);
  if (fs_->kindOf(slots) == FileSystem::Kind::missing) return;
  // One rename takes every slot out of sight at once; a crash during the removal below
  // leaves only a folder that nothing reads.
  fs_->rename(slots, doomed);
  fs_->syncFolder(root_);
  fs_->removeTree(doomed);
}

// ---- progress

QFuture<ProgressLoad> LocalFileSaveRepository::loadProgress() {
  return enqueue<ProgressLoad>([this] { return readProgress(); });
}

// Each file that exists but does not read is moved aside and its new name reported in setAside.
// When neither file reads, progress keeps its default value and fromBackup stays as ProgressLoad
// sets it.
ProgressLoad LocalFileSaveRepository::readProgress() {
  const QString current = root_ + kProgress;
  ProgressLoad out;
  for (const QString& path : {current, backup(current, 1)}) {
    const FileSystem::Kind kind = fs_->kindOf(path);
    if (kind == FileSystem::Kind::missing) continue;
    std::optional<Progress> progress;
    if (kind == FileSystem::Kind::file) {
      try {
        const QByteArray bytes = fs_->readFile(path);
        progress = Progress::read(view(bytes));
      } catch (const FileSystemError&) {
      }
    }
    if (progress) {
      out.progress = std::move(*progress);
      out.fromBackup = path != current;
      return out;
    }
    out.setAside.push_back(moveAside(path));
  }
  return out;
}

QFuture<void> LocalFileSaveRepository::saveProgress(const Progress& progress) {
  const QByteArray text = QByteArray::fromStdString(progress.toText());
  return enqueue<void>([this, text] { writeProgress(text); });
}

void LocalFileSaveRepository::writeProgress(const QByteArray& text) {
  const QString target = root_ + kProgress;
  const QString temporary = target + kTemporary;
  fs_->makeFolders(root_);
  fs_->writeFile(temporary, text);
  fs_->flushFile(temporary);
  const FileSystem::Kind kind = fs_->kindOf(target);
  // After readProgress has set a bad current file aside, the target is missing here, so this block
  // is skipped and the good backup stays untouched.
  if (kind != FileSystem::Kind::missing) {
    std::optional<QByteArray> bytes;
    if (kind == FileSystem::Kind::file) {
      try {
        bytes = fs_->readFile(target);
      } catch (const FileSystemError&) {
      }
    }
    // The backup only ever holds a progress that reads; a file that does not is kept aside
    // rather than replaced.
    if (bytes && Progress::read(view(*bytes)))
      writeAtomic(backup(target, 1), *bytes);
    else
      moveAside(target);
  }
  fs_->rename(temporary, target);
  fs_->syncFolder(root_);
}

// ---- files

void LocalFileSaveRepository::writeAtomic(const QString& path, const QByteArray& bytes) {
  writeAtomically(*fs_, path, bytes);
}

// Takes the first free name, so files set aside earlier are kept: with .bad-1 taken, the file
// becomes .bad-2. The path must lie directly in the root folder, since that is the folder synced.
std::string LocalFileSaveRepository::moveAside(const QString& path) {
  for (int n = 1; n <= 999; ++n) {
    const QString aside = path + QStringLiteral(".bad-") + QString::number(n);
    if (fs_->kindOf(aside) != FileSystem::Kind::missing) continue;
    fs_->rename(path, aside);
    fs_->syncFolder(root_);
    // Drops the root and the slash after it: for a root of "/data", 5 characters long, mid(6)
    // leaves "progress.json.bad-1".
    return aside.mid(root_.size() + 1).toStdString();
  }
  throw FileSystemError("No free name to move " + path.toStdString() + " aside");
}

}  // namespace morvane
