#pragma once

// Shared by the save repository's tests: real saves from the shipped content, a disk that
// fails or records any single step, and small file helpers.

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "finance/valuation.h"
#include "persistence/file_system.h"
#include "persistence/save_repository.h"
#include "persistence/slot_meta.h"
#include "save/save_codec.h"
#include "state/progress.h"
#include "support/file_bytes.h"
#include "support/shipped_catalog.h"

namespace morvane {

// Readable failures: the records as their own JSON.
inline void PrintTo(const Progress& p, std::ostream* os) {
  *os << p.toText();
}
inline void PrintTo(const SlotMeta& m, std::ostream* os) {
  *os << m.toText();
}
inline void PrintTo(const TimeKey& k, std::ostream* os) {
  *os << k.seconds << "s+" << k.nanoseconds << "ns";
}

}  // namespace morvane

namespace morvane::testing_support {

// One month of a real game, encoded as the session would hand it to the repository.
struct SavedMonth {
  std::int64_t month = 0;
  std::string text;
  SlotMeta meta;
};

// Plays a shipped level month by month (first option of every decision, a shortfall covered
// by whatever works) and returns the save of each month from the first, at most `count`.
inline std::vector<SavedMonth> playMonths(const std::string& levelId, int count,
                                          const std::string& slotId = "") {
  const GameEngine engine(shippedCatalog());
  auto state = std::make_shared<const GameState>(engine.newGame(levelId, 7));
  std::vector<Command> commands;
  std::vector<SavedMonth> out;
  const auto send = [&](const Command& command) {
    CommandResult r = engine.apply(state, command);
    if (!r.accepted()) return false;
    state = r.state;
    commands.push_back(command);
    return true;
  };
  const auto record = [&] {
    SavedMonth m;
    m.month = state->month;
    const std::string savedAt = "2030-01-01T00:00:" + std::string(out.size() < 10 ? "0" : "") +
                                std::to_string(out.size() % 60) + ".000Z";
    m.text = SaveCodec::encode(SaveGame{*state, commands, savedAt});
    m.meta = SlotMeta{slotId.empty() ? levelId : slotId,
                      state->levelId,
                      state->month,
                      Valuation::netWorth(*state, state->player()).value(),
                      savedAt,
                      std::string(nameOf(state->status))};
    out.push_back(std::move(m));
  };
  record();
  while (static_cast<int>(out.size()) < count && state->status == GameStatus::playing) {
    while (!state->decisions.empty()) {
      const PendingDecision& d = state->decisions.front();
      if (d.options.empty() ||
          !send(Command(kPlayerId, ResolveDecision{d.id, d.options.front().id})))
        break;
    }
    for (int attempt = 0; attempt < 8 && state->player().cash.isNegative(); ++attempt) {
      for (ShortfallMethod method : {ShortfallMethod::liquidate, ShortfallMethod::loan,
                                     ShortfallMethod::card, ShortfallMethod::defaultPayment})
        if (send(Command(kPlayerId, CoverShortfall{method}))) break;
    }
    if (!send(Command(kPlayerId, EndTurn{}))) break;
    record();
  }
  return out;
}

// The months of one game played once per level for the whole test binary.
inline const std::vector<SavedMonth>& sandboxMonths() {
  static const std::vector<SavedMonth> months = playMonths("sandbox", 12);
  return months;
}

template <typename T>
T resultOf(QFuture<T> future) {
  future.waitForFinished();
  return future.result();
}

inline void finish(QFuture<void> future) {
  future.waitForFinished();
}

inline std::optional<std::int64_t> monthIn(const QString& path) {
  const QByteArray bytes = readBytes(path);
  try {
    return SaveCodec::decode(std::string_view(bytes.constData(), bytes.size())).state.month;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The real disk with a script: the mutating step with index `failAt` (counting from 0), or
// the first one logged as `failOn`, fails as a crash there would leave it (a write leaves half
// its bytes behind), reads of files whose names end in one of `unreadable` fail, and every
// step is logged with its paths relative to `root`.
class ScriptedFileSystem final : public FileSystem {
 public:
  explicit ScriptedFileSystem(QString root, std::optional<int> failAt = std::nullopt)
      : root_(std::move(root)), failAt_(failAt) {}

  std::set<QString> unreadable;
  // A file system without hard links (FAT, some network shares): every link fails.
  bool noLinks = false;
  // The step with this log entry fails, as the step at `failAt` does.
  std::optional<std::string> failOn;

  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  bool failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
  }

  Kind kindOf(const QString& path) const override { return real_->kindOf(path); }
  std::optional<qint64> sizeOf(const QString& path) const override { return real_->sizeOf(path); }
  QByteArray readFile(const QString& path) const override {
    for (const QString& name : unreadable)
      if (path.endsWith(name)) throw FileSystemError("Cannot read " + path.toStdString());
    return real_->readFile(path);
  }
  QStringList listFolder(const QString& path) const override { return real_->listFolder(path); }

  void makeFolders(const QString& path) override {
    step("mkdir " + relative(path));
    real_->makeFolders(path);
  }
  void writeFile(const QString& path, const QByteArray& bytes) override {
    if (!step("write " + relative(path))) {
      real_->writeFile(path, bytes.left(bytes.size() / 2));
      throw FileSystemError("Cannot write " + path.toStdString() + ": No space left on device");
    }
    real_->writeFile(path, bytes);
  }
  void flushFile(const QString& path) override {
    step("flush " + relative(path));
    real_->flushFile(path);
  }
  void rename(const QString& from, const QString& to) override {
    step("rename " + relative(from) + " " + relative(to));
    real_->rename(from, to);
  }
  void link(const QString& from, const QString& to) override {
    step("link " + relative(from) + " " + relative(to));
    if (noLinks) throw FileSystemError("Cannot link " + from.toStdString() + ": Not permitted");
    real_->link(from, to);
  }
  void removeFile(const QString& path) override {
    step("unlink " + relative(path));
    real_->removeFile(path);
  }
  void syncFolder(const QString& path) override {
    step("sync " + relative(path));
    real_->syncFolder(path);
  }
  void removeTree(const QString& path) override {
    step("remove " + relative(path));
    real_->removeTree(path);
  }

 private:
  std::string relative(const QString& path) const {
    if (path == root_) return ".";
    return path.startsWith(root_ + QLatin1Char('/')) ? path.mid(root_.size() + 1).toStdString()
                                                     : path.toStdString();
  }

  // Logs the step; false for the step that is to fail (a write fails after tearing),
  // and every other kind of step throws right here.
  bool step(const std::string& entry) {
    std::unique_lock lock(mutex_);
    const int index = steps_++;
    log_.push_back(entry);
    const bool chosen = (failAt_ && index == *failAt_) || (failOn && entry == *failOn && !failed_);
    if (!chosen) return true;
    failed_ = true;
    lock.unlock();
    if (entry.starts_with("write ")) return false;
    throw FileSystemError("Failed step " + entry);
  }

  std::shared_ptr<FileSystem> real_ = localFileSystem();
  QString root_;
  std::optional<int> failAt_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  int steps_ = 0;
  bool failed_ = false;
};

// Every step passed on to another file system (the real disk by default); a test overrides
// the steps it watches or holds back.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(std::shared_ptr<FileSystem> inner = localFileSystem())
      : inner_(std::move(inner)) {}

  Kind kindOf(const QString& path) const override { return inner_->kindOf(path); }
  std::optional<qint64> sizeOf(const QString& path) const override { return inner_->sizeOf(path); }
  QByteArray readFile(const QString& path) const override { return inner_->readFile(path); }
  QStringList listFolder(const QString& path) const override { return inner_->listFolder(path); }
  void makeFolders(const QString& path) override { inner_->makeFolders(path); }
  void writeFile(const QString& path, const QByteArray& bytes) override {
    inner_->writeFile(path, bytes);
  }
  void flushFile(const QString& path) override { inner_->flushFile(path); }
  void rename(const QString& from, const QString& to) override { inner_->rename(from, to); }
  void link(const QString& from, const QString& to) override { inner_->link(from, to); }
  void removeFile(const QString& path) override { inner_->removeFile(path); }
  void syncFolder(const QString& path) override { inner_->syncFolder(path); }
  void removeTree(const QString& path) override { inner_->removeTree(path); }

 protected:
  std::shared_ptr<FileSystem> inner_;
};

// Every flush of a file or a folder takes flushMs first, as on a slow disk.
class SlowFlushFileSystem : public ForwardingFileSystem {
 public:
  explicit SlowFlushFileSystem(int flushMs, std::shared_ptr<FileSystem> inner = localFileSystem())
      : ForwardingFileSystem(std::move(inner)), flushMs_(flushMs) {}

  void flushFile(const QString& path) override {
    QThread::msleep(flushMs_);
    inner_->flushFile(path);
  }
  void syncFolder(const QString& path) override {
    QThread::msleep(flushMs_);
    inner_->syncFolder(path);
  }

 private:
  int flushMs_;
};

// Flushes wait while the gate is closed: the repository's queue stands still at its first
// flush until the test opens it.
class GatedFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Whether a flush is waiting at the closed gate.
  bool waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }

  void flushFile(const QString& path) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      opened_.wait(lock, [this] { return open_; });
      --waiting_;
    }
    inner_->flushFile(path);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int waiting_ = 0;
};

}  // namespace morvane::testing_support
