#include "persistence/save_repository.h"

#include <QPromise>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <exception>
#include <new>
#include <type_traits>

#include <QFileInfo>

#include "content/catalog.h"
#include "finance/valuation.h"
#include "json_stop.h"
#include "persistence/atomic_file.h"
#include "platform/futures.h"
#include "state/game_state.h"

namespace morvane {

namespace {

const QString kSlots = QStringLiteral("/slots");
const QString kSlotsBeingDeleted = QStringLiteral("/slots.deleting");
const QString kProgress = QStringLiteral("/progress.json");
const QString kState = QStringLiteral("/state.json");
const QString kMeta = QStringLiteral("/meta.json");
const QString kTemporary = QStringLiteral(".tmp");

QString backup(const QString& file, int n) {
  return file + QLatin1Char('.') + QString::number(n);
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isReservedDeviceName(std::string_view id) {
  const std::string name = lowered(id);
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) &&
         name[3] >= '1' && name[3] <= '9';
}

std::string_view view(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Where the time of saving sits in an encoded save: its keys are sorted, so "savedAt" follows
// "format" at the top level and nothing else in the text can look like the pair.
std::optional<std::pair<qsizetype, qsizetype>> savedAtSpan(const QByteArray& text) {
  static const QByteArray marker = QByteArrayLiteral(R"("format":"morvane-save","savedAt":")");
  const qsizetype start = text.indexOf(marker);
  if (start < 0) return std::nullopt;
  const qsizetype from = start + marker.size();
  const qsizetype to = text.indexOf('"', from);
  if (to < 0) return std::nullopt;
  return std::pair(from, to);
}

}  // namespace

bool sameGameSaved(const QByteArray& a, const QByteArray& b) {
  if (a == b) return true;
  const auto spanA = savedAtSpan(a);
  const auto spanB = savedAtSpan(b);
  if (!spanA || !spanB || spanA->first != spanB->first) return false;
  const auto tailA = QByteArrayView(a).sliced(spanA->second);
  const auto tailB = QByteArrayView(b).sliced(spanB->second);
  return tailA == tailB &&
         QByteArrayView(a).first(spanA->first) == QByteArrayView(b).first(spanB->first);
}

bool isValidSlotId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  const bool plain = std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  return plain && !isReservedDeviceName(id);
}

QFuture<SlotLoad> SaveRepository::loadSlot(const std::string& slotId) {
  return load(slotId).then([](std::optional<SaveGame> save) {
    SlotLoad out;
    out.exists = save.has_value();
    out.save = std::move(save);
    return out;
  });
}

QFuture<std::vector<SlotMeta>> SaveRepository::listSlots(ListingProgress) {
  return listSlots();
}

QFuture<bool> SaveRepository::canWrite(const std::string&) {
  return QtFuture::makeReadyFuture(true);
}

LocalFileSaveRepository::LocalFileSaveRepository(QString root,
                                                 std::shared_ptr<FileSystem> fileSystem,
                                                 std::shared_ptr<const Catalog> catalog)
    : root_(std::move(root)), fs_(std::move(fileSystem)), catalog_(std::move(catalog)) {
  queue_.setMaxThreadCount(1);
}

namespace {

// A read of slots given up half way: no verdict on the files.
class ReadingStopped : public FileSystemError {
 public:
  ReadingStopped() : FileSystemError("The saves were closed before the reading ended") {}
};

void stopWhen(const std::atomic<bool>& stop) {
  if (stop) throw ReadingStopped();
}

}  // namespace

LocalFileSaveRepository::~LocalFileSaveRepository() {
  stopReadingSlots();
  queue_.waitForDone();
}

void LocalFileSaveRepository::stopReadingSlots() {
  closing_ = true;
  interrupt_ = true;
}

void LocalFileSaveRepository::stopWhenClosing() const {
  stopWhen(closing_);
}

void LocalFileSaveRepository::post(std::function<void()> task, bool listing) {
  // One thread and one priority: the pool runs the tasks one at a time, in call order.
  if (listing) return queue_.start(std::move(task));
  // Counted before the flag is set: a listing's read that starts after this sees the count,
  // one already going sees the flag. Listings do not count, or two would give way to each
  // other for ever.
  ++waiting_;
  interrupt_ = true;
  queue_.start([this, task = std::move(task)] {
    --waiting_;
    task();
  });
}

template <typename T, typename Fn>
QFuture<T> LocalFileSaveRepository::enqueue(Fn operation) {
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  post([promise, operation = std::move(operation)]() mutable {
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

template <typename T, typename Fn>
QFuture<T> LocalFileSaveRepository::enqueueSlotRead(Fn read) {
  return enqueue<T>([this, read = std::move(read)] {
    // A huge file takes long to parse; once nobody waits for it, the parse stops.
    const JsonParseStop stop(closing_);
    stopWhenClosing();
    return read();
  });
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
    if (meta.slotId != slotId)
      throw InvalidSlotId("The summary of slot \"" + slotId + "\" names slot \"" + meta.slotId +
                          "\"");
  } catch (...) {
    return failedFuture<void>(std::current_exception());
  }
  const QByteArray metaText = QByteArray::fromStdString(meta.toText());
  // A late game's state is most of a megabyte: it is written from the text it came as.
  return enqueue<void>([this, folder, text = std::move(stateText), metaText] {
    writeSlot(folder, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
              metaText);
  });
}

void LocalFileSaveRepository::writeSlot(const QString& folder, const QByteArray& state,
                                        const QByteArray& meta) {
  const QString target = folder + kState;
  const QString temporary = target + kTemporary;
  try {
    fs_->makeFolders(folder);
    // The same game saved again (a close after a month end) keeps the backups as they are:
    // only the summary's time moves on.
    if (!holdsSameGame(target, state)) {
      // The new state is complete on the disk before any backup moves, so a failure from
      // here on still leaves every save there was.
      fs_->writeFileDurably(temporary, state);
      rotateBackups(folder);
      fs_->rename(temporary, target);
    }
    // The summary is rebuilt from the state whenever it is missing or does not agree, so it
    // needs no flush of its own, and one sync of the folder makes both renames last. A rename
    // over the old summary would make ext4 write the new one out within that sync; with the
    // old one removed first the sync waits only for the names.
    fs_->writeFile(folder + kMeta + kTemporary, meta);
    if (fs_->kindOf(folder + kMeta) == FileSystem::Kind::file) fs_->removeFile(folder + kMeta);
    fs_->rename(folder + kMeta + kTemporary, folder + kMeta);
    fs_->syncFolder(folder);
  } catch (...) {
    discard(temporary);
    discard(backup(target, 1) + kTemporary);
    discard(folder + kMeta + kTemporary);
    throw;
  }
}

bool LocalFileSaveRepository::holdsSameGame(const QString& file, const QByteArray& state) const {
  if (fs_->kindOf(file) != FileSystem::Kind::file) return false;
  // Saves of one game differ at most in their time of saving, which the game always writes at
  // one length: a file of another length is taken for another game without being read.
  if (const std::optional<qint64> size = fs_->sizeOf(file); size && *size != state.size())
    return false;
  try {
    return sameGameSaved(fs_->readFileAtMost(file, kMaxSaveBytes), state);
  } catch (const FileSystemError&) {
    return false;
  }
}

void LocalFileSaveRepository::rotateBackups(const QString& folder) {
  const QString current = folder + kState;
  // A folder (or anything else that is not a file) in the chain would stop every rename.
  for (const QString& path :
       {current, backup(current, 1), backup(current, 2), backup(current, 3)}) {
    const FileSystem::Kind kind = fs_->kindOf(path);
    if (kind != FileSystem::Kind::missing && kind != FileSystem::Kind::file) moveAside(path);
  }
  if (fs_->kindOf(current) == FileSystem::Kind::missing) return;

  // The next ".1" is made whole under a temporary name before anything moves, so a failure
  // here leaves every backup where it was. A second name costs nothing; a file system
  // without links gets a flushed copy.
  const QString next = backup(current, 1) + kTemporary;
  discard(next);
  bool prepared = true;
  try {
    fs_->link(current, next);
  } catch (const FileSystemError&) {
    std::optional<QByteArray> bytes;
    try {
      bytes = fs_->readFile(current);
    } catch (const FileSystemError&) {
      // Its bytes cannot be copied, so they move whole below: still a backup, never lost.
    }
    if (bytes) {
      fs_->writeFileDurably(next, *bytes);
    } else {
      prepared = false;
    }
  }
  // Only as far down as ".1" needs room: a gap left by an earlier failure costs no backup.
  if (fs_->kindOf(backup(current, 1)) != FileSystem::Kind::missing) {
    if (fs_->kindOf(backup(current, 2)) != FileSystem::Kind::missing)
      fs_->rename(backup(current, 2), backup(current, 3));
    fs_->rename(backup(current, 1), backup(current, 2));
  }
  fs_->rename(prepared ? next : current, backup(current, 1));
}

QFuture<std::optional<SaveGame>> LocalFileSaveRepository::load(const std::string& slotId) {
  QString folder;
  try {
    folder = slotFolder(slotId);
  } catch (...) {
    return failedFuture<std::optional<SaveGame>>(std::current_exception());
  }
  return enqueueSlotRead<std::optional<SaveGame>>(
      [this, folder] { return readSlot(folder, closing_).save; });
}

QFuture<SlotLoad> LocalFileSaveRepository::loadSlot(const std::string& slotId) {
  QString folder;
  try {
    folder = slotFolder(slotId);
  } catch (...) {
    return failedFuture<SlotLoad>(std::current_exception());
  }
  return enqueueSlotRead<SlotLoad>([this, folder] { return readSlot(folder, closing_); });
}

SlotLoad LocalFileSaveRepository::readSlot(const QString& folder,
                                           const std::atomic<bool>& stop) const {
  SlotLoad out;
  out.exists = fs_->kindOf(folder) != FileSystem::Kind::missing;
  if (!out.exists) return out;
  const QString current = folder + kState;
  const QString candidates[] = {current, backup(current, 1), backup(current, 2),
                                backup(current, 3)};
  for (int n = 0; n < 4; ++n) {
    stopWhen(stop);
    if (fs_->kindOf(candidates[n]) != FileSystem::Kind::file) continue;
    try {
      const QByteArray bytes = fs_->readFileAtMost(candidates[n], kMaxSaveBytes);
      out.save =
          catalog_ ? SaveCodec::decode(view(bytes), *catalog_) : SaveCodec::decode(view(bytes));
      out.backup = n;
      return out;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // Unreadable, too large, not UTF-8, not a save, or a save that cannot be played: try an
      // older one.
    }
  }
  // A parse stopped half way is no verdict on the file.
  stopWhen(stop);
  return out;
}

struct LocalFileSaveRepository::Listing {
  struct Slot {
    std::string id;
    QString folder;
    std::optional<SlotMeta> meta;
    qint64 size = 0;
  };

  QPromise<std::vector<SlotMeta>> promise;
  ListingProgress progress;
  std::deque<Slot> toRead;
  std::vector<SlotMeta> read;

  void tell() {
    if (!progress) return;
    sortNewestFirst(read);
    std::vector<std::string> ids;
    for (const Slot& slot : toRead)
      ids.push_back(slot.id);
    progress(read, std::move(ids));
  }
  void fail() {
    promise.setException(std::current_exception());
    promise.finish();
  }
};

QFuture<std::vector<SlotMeta>> LocalFileSaveRepository::listSlots() {
  return listSlots(nullptr);
}

QFuture<std::vector<SlotMeta>> LocalFileSaveRepository::listSlots(ListingProgress progress) {
  auto listing = std::make_shared<Listing>();
  listing->progress = std::move(progress);
  QFuture<std::vector<SlotMeta>> future = listing->promise.future();
  listing->promise.start();
  post([this, listing] { findSlots(listing); }, true);
  return future;
}

void LocalFileSaveRepository::findSlots(const std::shared_ptr<Listing>& listing) {
  try {
    stopWhenClosing();
    const QString slots = root_ + kSlots;
    const FileSystem::Kind kind = fs_->kindOf(slots);
    // Saying "no saves" here would hide every game the player has.
    if (kind != FileSystem::Kind::missing && kind != FileSystem::Kind::folder)
      throw FileSystemError("Cannot read the folder " + slots.toStdString());
    const QStringList names =
        kind == FileSystem::Kind::missing ? QStringList() : fs_->listFolder(slots);
    for (const QString& name : names) {
      stopWhenClosing();
      const std::string slotId = name.toStdString();
      if (!isValidSlotId(slotId)) continue;
      const QString folder = slots + QLatin1Char('/') + name;
      const FileSystem::Kind slotKind = fs_->kindOf(folder);
      if (slotKind == FileSystem::Kind::missing || slotKind == FileSystem::Kind::file) continue;
      // A link to nowhere or a folder that cannot be looked into may hold a game: it is listed
      // as one that cannot be read, not passed over.
      if (slotKind != FileSystem::Kind::folder) {
        SlotMeta damaged;
        damaged.slotId = slotId;
        damaged.damaged = true;
        listing->read.push_back(std::move(damaged));
        continue;
      }
      Listing::Slot slot{slotId, folder, std::nullopt, 0};
      if (fs_->kindOf(folder + kMeta) == FileSystem::Kind::file) {
        try {
          slot.meta = SlotMeta::read(view(fs_->readFileAtMost(folder + kMeta, kMaxSmallFileBytes)));
        } catch (const FileSystemError&) {
        }
      }
      slot.size = fs_->sizeOf(folder + kState).value_or(0);
      listing->toRead.push_back(std::move(slot));
    }
    // A slot made huge keeps back only itself.
    std::stable_sort(
        listing->toRead.begin(), listing->toRead.end(),
        [](const Listing::Slot& a, const Listing::Slot& b) { return a.size < b.size; });
  } catch (...) {
    return listing->fail();
  }
  listing->tell();
  post([this, listing] { readNextSlot(listing); }, true);
}

void LocalFileSaveRepository::readNextSlot(const std::shared_ptr<Listing>& listing) {
  try {
    // Cleared before anything is looked at: a task or a close from here on stops the read.
    interrupt_ = false;
    stopWhenClosing();
    if (listing->toRead.empty()) {
      sortNewestFirst(listing->read);
      listing->promise.addResult(std::move(listing->read));
      listing->promise.finish();
      return;
    }
    if (waiting_ == 0) {
      const Listing::Slot& slot = listing->toRead.front();
      try {
        const JsonParseStop stop(interrupt_);
        // A slot removed since the listing began (every slot deleted meanwhile) is no slot.
        std::optional<SlotMeta> listed;
        if (fs_->kindOf(slot.folder) != FileSystem::Kind::missing)
          listed = summaryOf(slot.folder, slot.id, slot.meta, interrupt_);
        if (listed) listing->read.push_back(std::move(*listed));
        listing->toRead.pop_front();
        listing->tell();
      } catch (const ReadingStopped&) {
        // Something else was asked for: the slot is read again after it.
        stopWhenClosing();
      }
    }
  } catch (...) {
    return listing->fail();
  }
  post([this, listing] { readNextSlot(listing); }, true);
}

std::optional<SlotMeta> LocalFileSaveRepository::summaryOf(const QString& folder,
                                                           const std::string& slotId,
                                                           const std::optional<SlotMeta>& meta,
                                                           const std::atomic<bool>& stop) {
  const QString current = folder + kState;
  const QString metaFile = folder + kMeta;
  // A folder with nothing of a save in it (cut short before its first write) is no slot.
  bool holdsAnything = meta.has_value();
  for (const QString& path :
       {metaFile, current, backup(current, 1), backup(current, 2), backup(current, 3)})
    holdsAnything = holdsAnything || fs_->kindOf(path) != FileSystem::Kind::missing;
  if (!holdsAnything) return std::nullopt;

  // The summary tells what Continue would load: a save that no longer reads, a game that
  // comes back from a backup, or a summary left behind by a save cut short between its two
  // files would otherwise promise another month than the one that loads.
  const SlotLoad loaded = readSlot(folder, stop);
  if (!loaded.save) {
    SlotMeta damaged;
    damaged.slotId = slotId;
    damaged.damaged = true;
    return damaged;
  }
  const GameState& state = loaded.save->state;
  SlotMeta summary = SlotMeta::of(slotId, state, loaded.save->savedAt.value_or(std::string()));
  // The same game saved again keeps its state file and moves only the summary's time on.
  if (meta && meta->slotId == slotId && meta->levelId == summary.levelId &&
      meta->month == summary.month && meta->netWorth == summary.netWorth &&
      meta->status == summary.status && !loaded.fromBackup())
    return meta;
  // Written back so that the summary agrees with the save from now on; a folder that cannot
  // be written in still lists the slot.
  try {
    const FileSystem::Kind kind = fs_->kindOf(metaFile);
    if (kind != FileSystem::Kind::missing && kind != FileSystem::Kind::file) moveAside(metaFile);
    writeAtomic(metaFile, QByteArray::fromStdString(summary.toText()));
  } catch (const FileSystemError&) {
    discard(metaFile + kTemporary);
  }
  return summary;
}

QFuture<bool> LocalFileSaveRepository::canWrite(const std::string& slotId) {
  QString folder;
  try {
    folder = slotFolder(slotId);
  } catch (...) {
    return failedFuture<bool>(std::current_exception());
  }
  return enqueue<bool>([this, folder] { return fs_->writable(folder); });
}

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

ProgressLoad LocalFileSaveRepository::readProgress() {
  const QString current = root_ + kProgress;
  ProgressLoad out;
  for (const QString& path : {current, backup(current, 1)}) {
    const FileSystem::Kind kind = fs_->kindOf(path);
    if (kind == FileSystem::Kind::missing) continue;
    std::optional<Progress> progress;
    if (kind == FileSystem::Kind::file) {
      try {
        const QByteArray bytes = fs_->readFileAtMost(path, kMaxSmallFileBytes);
        progress = Progress::read(view(bytes));
      } catch (const FileSystemError&) {
      }
    }
    if (progress) {
      out.progress = std::move(*progress);
      out.fromBackup = path != current;
      return out;
    }
    try {
      out.setAside.push_back(moveAside(path));
    } catch (const FileSystemError&) {
      // A folder the game cannot write in: the file stays where it is, and no write will
      // replace it without moving it aside first.
      out.setAside.push_back(path.mid(root_.size() + 1).toStdString());
    }
  }
  return out;
}

QFuture<void> LocalFileSaveRepository::saveProgress(const Progress& progress) {
  QByteArray text = QByteArray::fromStdString(progress.toText());
  std::lock_guard lock(progressMutex_);
  if (waitingProgress_ && !waitingProgress_->started) {
    waitingProgress_->text = std::move(text);
    return waitingProgressWrite_;
  }
  auto waiting = std::make_shared<WaitingProgress>();
  waiting->text = std::move(text);
  waitingProgress_ = waiting;
  waitingProgressWrite_ = enqueue<void>([this, waiting] {
    QByteArray newest;
    {
      std::lock_guard lock(progressMutex_);
      waiting->started = true;
      newest = waiting->text;
    }
    writeProgress(newest);
  });
  return waitingProgressWrite_;
}

void LocalFileSaveRepository::writeProgress(const QByteArray& text) {
  const QString target = root_ + kProgress;
  const QString temporary = target + kTemporary;
  const FileSystem::Kind kind = fs_->kindOf(target);
  std::optional<QByteArray> bytes;
  if (kind == FileSystem::Kind::file) {
    try {
      bytes = fs_->readFileAtMost(target, kMaxSmallFileBytes);
    } catch (const FileSystemError&) {
    }
  }
  // What is on the disk already costs no write.
  if (bytes && *bytes == text) return;
  try {
    fs_->makeFolders(root_);
    fs_->writeFileDurably(temporary, text);
    if (kind != FileSystem::Kind::missing) {
      // The backup only ever holds a progress that reads; a file that does not is kept aside
      // rather than replaced.
      if (bytes && Progress::read(view(*bytes)))
        keepAsBackup(target, *bytes);
      else
        moveAside(target);
    }
    fs_->rename(temporary, target);
  } catch (...) {
    discard(temporary);
    throw;
  }
  fs_->syncFolder(root_);
}

// ---- files

void LocalFileSaveRepository::keepAsBackup(const QString& file, const QByteArray& bytes) {
  const QString next = backup(file, 1) + kTemporary;
  discard(next);
  // The file is on the disk already: a second name for it needs no flush of its own, only
  // the sync of the folder that makes the renames last.
  try {
    fs_->link(file, next);
  } catch (const FileSystemError&) {
    writeAtomic(backup(file, 1), bytes);
    return;
  }
  fs_->rename(next, backup(file, 1));
}

void LocalFileSaveRepository::writeAtomic(const QString& path, const QByteArray& bytes) {
  writeAtomically(*fs_, path, bytes);
}

std::string LocalFileSaveRepository::moveAside(const QString& path) {
  for (int n = 1; n <= 999; ++n) {
    const QString aside = path + QStringLiteral(".bad-") + QString::number(n);
    if (fs_->kindOf(aside) != FileSystem::Kind::missing) continue;
    fs_->rename(path, aside);
    fs_->syncFolder(QFileInfo(path).path());
    return aside.mid(root_.size() + 1).toStdString();
  }
  throw FileSystemError("No free name to move " + path.toStdString() + " aside");
}

void LocalFileSaveRepository::discard(const QString& path) noexcept {
  try {
    // A link or a pipe at a temporary name goes as a file would; a folder stays.
    const FileSystem::Kind kind = fs_->kindOf(path);
    if (kind != FileSystem::Kind::missing && kind != FileSystem::Kind::folder)
      fs_->removeFile(path);
  } catch (...) {
    // Left for the next write of the same file, which replaces it.
  }
}

}  // namespace morvane
