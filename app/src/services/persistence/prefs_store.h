#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace morvane {

// No preferences file was named.
class PrefsUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is not a JSON object of preferences.
class PrefsFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of a JSON type the store does not read (null, array, object), kept as compact
// JSON so that rewriting the file does not drop what a player typed into it.
struct PrefOther {
  std::string json;
  bool operator==(const PrefOther&) const = default;
};

using PrefValue = std::variant<std::string, bool, double, PrefOther>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Typed key-value preferences in one JSON file: an object of key to text, truth or number,
// keys sorted, two-space indent, no prefix on the keys. Gets and sets are immediate and
// thread-safe; the file is rewritten whole on a serial worker of the store's own, and sets
// that arrive while a write is pending share one write.
class PrefsStore {
 public:
  static constexpr std::string_view kFileName = "settings.json";

  // The preferences file inside a folder (the application-support folder).
  static QString filePathIn(const QString& folder);

  // Reads the file on the calling thread. A missing file (or folder) is an empty store and
  // nothing is created until the first set. A file that cannot be read or is not a JSON
  // object is renamed to "<file>.unreadable" (".unreadable.2" and on when that is taken),
  // the store starts empty and warning() says so. A folder the game cannot write in (a
  // read-only disk, no permission, a path through a plain file) gives a store that reads what
  // it can and never writes (canWrite() false). Throws PrefsUnavailable for an empty path.
  static std::shared_ptr<PrefsStore> open(const QString& filePath);

  // A store without a file: sets change only memory. For tests and tools.
  static std::shared_ptr<PrefsStore> inMemory(PrefMap values = {});

  // The file's text to values; throws PrefsFormatError for anything but a JSON object
  // (nesting deeper than kMaxJsonDepth included). Numbers become doubles.
  static PrefMap parse(std::string_view bytes);
  // Values to the file's text. A non-finite double is written as null.
  static std::string serialize(const PrefMap& values);

  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;
  // Waits for the pending write, however long the disk takes.
  ~PrefsStore();

  // A value of another type reads as absent; so does a non-finite number.
  std::optional<std::string> getString(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  std::optional<double> getDouble(std::string_view key) const;

  // The next get sees the value at once; the file follows in the background. A failed
  // write is logged and kept in lastError(), never thrown.
  void setString(std::string_view key, std::string value);
  void setBool(std::string_view key, bool value);
  // A non-finite value removes the key: it could not be stored in the file anyway.
  void setDouble(std::string_view key, double value);

  // Blocks until every set so far is on disk (or failed). False after timeoutMs.
  bool waitForWrites(int timeoutMs = 5000);

  PrefMap values() const;
  // The file, or empty for a store in memory.
  const QString& filePath() const { return path_; }
  // One line from open() about a file that could not be read, else empty.
  const QString& warning() const { return warning_; }
  // Where open() moved a file that could not be read, else empty.
  const QString& keptAs() const { return keptAs_; }
  // False when sets change only memory: no file, or a folder the game cannot write in.
  bool canWrite() const { return writable_; }
  // Why the latest write failed, or why the store does not write at all; empty otherwise.
  QString lastError() const;
  // Writes finished so far, failed ones included.
  std::uint64_t writeCount() const;

 private:
  PrefsStore(QString path, PrefMap values);

  void put(std::string_view key, PrefValue value);
  void scheduleWrite();  // with mutex_ held
  void run();
  bool writeSnapshot(const PrefMap& snapshot, QString* error) const;

  const QString path_;
  QString warning_;
  QString keptAs_;
  bool writable_ = false;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a set, a hurry or the end
  std::condition_variable idle_;  // waiters: a write finished
  PrefMap values_;
  bool dirty_ = false;
  bool writing_ = false;
  bool hurry_ = false;
  bool stopping_ = false;
  QString lastError_;
  std::uint64_t writes_ = 0;
  std::thread worker_;
};

}  // namespace morvane
