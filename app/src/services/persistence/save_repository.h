#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/file_system.h"
#include "persistence/slot_meta.h"
#include "save/save_codec.h"
#include "state/progress.h"

namespace morvane {

class Catalog;

// A slot id that cannot be a folder name; it is refused, never turned into a path.
class InvalidSlotId : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// 1 to 64 of A–Z, a–z, 0–9, "_" and "-", and not a name that Windows keeps for a device
// (con, prn, aux, nul, com1–com9, lpt1–lpt9 in any case).
bool isValidSlotId(std::string_view id);

// The progress as start-up reads it.
struct ProgressLoad {
  Progress progress;
  // The progress came from the backup because the file itself was missing or unreadable.
  bool fromBackup = false;
  // Files that could not be read, moved aside (names in the saves folder) so that no later
  // write replaces them; where nothing can be moved, the file keeps its own name. Not empty
  // only on the load that found them: tell the player then.
  std::vector<std::string> setAside;

  bool recovered() const { return !setAside.empty(); }
};

// Two encoded saves of the same game, told apart at most by their time of saving.
bool sameGameSaved(const QByteArray& a, const QByteArray& b);

// What loading a slot found.
struct SlotLoad {
  std::optional<SaveGame> save;  // the newest save that reads, or none
  int backup = 0;                // where it came from: 0 "state.json", 1 to 3 its backups
  bool exists = false;           // the slot's folder is there, whether or not anything reads

  bool fromBackup() const { return save && backup > 0; }
};

// The one gateway to the player's files. Every operation runs on one serial queue, in call
// order, off the calling thread: a read sees every write requested before it, and a failed
// operation fails only its own future. Any method may be called from any thread.
class SaveRepository {
 public:
  virtual ~SaveRepository() = default;

  // Writes a slot: the state text as it is (the caller encoded it) and the summary, whose
  // slot id must be `slotId`. Fails with InvalidSlotId or FileSystemError.
  virtual QFuture<void> save(const std::string& slotId, std::string stateText,
                             const SlotMeta& meta) = 0;
  // The newest save of the slot that reads, or none.
  virtual QFuture<std::optional<SaveGame>> load(const std::string& slotId) = 0;
  // The same, with where the save came from.
  virtual QFuture<SlotLoad> loadSlot(const std::string& slotId);
  // Every slot that holds anything of a save, newest first, each summary telling what loading
  // it gives. A summary that does not read, or does not agree with the newest save that
  // reads, is rebuilt from that save; a slot in which nothing reads, or whose folder cannot be
  // looked into, is listed as damaged, so that no new game replaces it unasked.
  virtual QFuture<std::vector<SlotMeta>> listSlots() = 0;
  // What a listing has read so far (newest first) and the slots it has still to read, told on
  // the queue's thread whenever that changes.
  using ListingProgress =
      std::function<void(std::vector<SlotMeta> read, std::vector<std::string> toRead)>;
  // The same, telling its progress on the way.
  virtual QFuture<std::vector<SlotMeta>> listSlots(ListingProgress progress);
  // Removes every slot; the progress stays.
  virtual QFuture<void> deleteAllSlots() = 0;
  // Whether a save of the slot could be written now: false when its folder, or the nearest
  // one that exists on the way to it, cannot be written in or leads nowhere.
  virtual QFuture<bool> canWrite(const std::string& slotId);
  // The program is ending: reads of slots give up at once (their futures fail), so that no
  // write asked for from now on waits behind one. Writes go on as before.
  virtual void stopReadingSlots() {}
  virtual QFuture<ProgressLoad> loadProgress() = 0;
  // Writes the progress. One still waiting for its turn takes this newer record instead and
  // keeps its place on the queue: a slow disk writes the newest progress once, and never
  // after a save that was asked for later.
  virtual QFuture<void> saveProgress(const Progress& progress) = 0;
};

// The files under one folder (the application-support folder's "saves"):
//   progress.json, progress.json.1 (the previous one)
//   slots/<slot id>/state.json, state.json.1 to .3 (older saves, .1 the newest), meta.json
// A file is only ever replaced by renaming a complete, flushed temporary file ("<name>.tmp")
// over it, so a crash, a kill or a full disk at any moment leaves the old file or the new.
// Backups move by renames and a hard link, never by copying, and only once the new state is
// on the disk. Anything in the way that is not a file, or a file that does not read where
// one must, is kept aside as "<name>.bad-<n>".
class LocalFileSaveRepository final : public SaveRepository {
 public:
  // With a catalog, a save of a level the catalog lacks counts as unreadable.
  explicit LocalFileSaveRepository(QString root,
                                   std::shared_ptr<FileSystem> fileSystem = localFileSystem(),
                                   std::shared_ptr<const Catalog> catalog = nullptr);
  // Waits for every write already requested, so it must not be destroyed by one of its own
  // futures' continuations running on the queue's thread. Reads of slots still on the queue
  // give up first, so that a program ending never waits for a listing.
  ~LocalFileSaveRepository() override;
  LocalFileSaveRepository(const LocalFileSaveRepository&) = delete;
  LocalFileSaveRepository& operator=(const LocalFileSaveRepository&) = delete;

  const QString& root() const { return root_; }

  QFuture<void> save(const std::string& slotId, std::string stateText,
                     const SlotMeta& meta) override;
  QFuture<std::optional<SaveGame>> load(const std::string& slotId) override;
  QFuture<SlotLoad> loadSlot(const std::string& slotId) override;
  QFuture<std::vector<SlotMeta>> listSlots() override;
  // Reads the slots one at a time, the smallest save first, each on its own turn of the queue,
  // so that whatever is asked for meanwhile waits for at most one of them: a slot still being
  // read when something else is asked for gives up and is read again afterwards.
  QFuture<std::vector<SlotMeta>> listSlots(ListingProgress progress) override;
  QFuture<void> deleteAllSlots() override;
  QFuture<bool> canWrite(const std::string& slotId) override;
  void stopReadingSlots() override;
  QFuture<ProgressLoad> loadProgress() override;
  QFuture<void> saveProgress(const Progress& progress) override;

 private:
  struct Listing;

  // Puts a task at the end of the queue; any other than a listing's own makes a listing's read
  // of a slot give way to it.
  void post(std::function<void()> task, bool listing = false);
  template <typename T, typename Fn>
  QFuture<T> enqueue(Fn operation);
  // A read of slots, which gives up once the repository closes.
  template <typename T, typename Fn>
  QFuture<T> enqueueSlotRead(Fn read);

  QString slotFolder(const std::string& slotId) const;
  void writeSlot(const QString& folder, const QByteArray& state, const QByteArray& meta);
  bool holdsSameGame(const QString& file, const QByteArray& state) const;
  void rotateBackups(const QString& folder);
  // Throws once reads of slots were stopped: what a read finds then goes nowhere.
  void stopWhenClosing() const;
  // Reading stops half way, with ReadingStopped, once `stop` is set.
  SlotLoad readSlot(const QString& folder, const std::atomic<bool>& stop) const;
  void findSlots(const std::shared_ptr<Listing>& listing);
  void readNextSlot(const std::shared_ptr<Listing>& listing);
  std::optional<SlotMeta> summaryOf(const QString& folder, const std::string& slotId,
                                    const std::optional<SlotMeta>& meta,
                                    const std::atomic<bool>& stop);
  void removeSlots();
  ProgressLoad readProgress();
  void writeProgress(const QByteArray& text);
  void writeAtomic(const QString& path, const QByteArray& bytes);
  void keepAsBackup(const QString& file, const QByteArray& bytes);
  std::string moveAside(const QString& path);
  void discard(const QString& path) noexcept;

  // The text of a progress write on the queue, until the write starts.
  struct WaitingProgress {
    QByteArray text;
    bool started = false;
  };

  QString root_;
  std::shared_ptr<FileSystem> fs_;
  std::shared_ptr<const Catalog> catalog_;
  std::mutex progressMutex_;  // guards the last progress write asked for
  std::shared_ptr<WaitingProgress> waitingProgress_;
  QFuture<void> waitingProgressWrite_;  // its future
  std::atomic<bool> closing_ = false;   // reads of slots give up
  std::atomic<int> waiting_ = 0;        // tasks on the queue not yet started
  // Set by every new task and by closing: a listing's read of one slot gives up.
  std::atomic<bool> interrupt_ = false;
  QThreadPool queue_;                   // one thread: the serial queue
};

}  // namespace morvane
