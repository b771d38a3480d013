#include "persistence/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "errors.h"
#include "json_util.h"
#include "persistence/atomic_file.h"
#include "persistence/file_system.h"

namespace morvane {

namespace {

using Doc = nlohmann::json;  // std::map objects, so the file's keys come out sorted

// Long enough that a burst of sets from one interaction lands in one write, short enough
// that nothing a player does is lost to a crash.
constexpr std::chrono::milliseconds kCoalesceWindow{25};

// The file's bytes, or none with the reason. A file far larger than any settings is not read,
// nor anything but a regular file (a pipe would hold start-up for ever).
std::optional<QByteArray> readSettingsFile(const QString& path, QString& reason) {
  try {
    return localFileSystem()->readFileAtMost(path, kMaxSmallFileBytes);
  } catch (const FileSystemError& e) {
    reason = QString::fromStdString(e.what());
    return std::nullopt;
  }
}

std::string dumpCompact(const Doc& value) {
  return value.dump(-1, ' ', false, Doc::error_handler_t::replace);
}

Doc toDoc(const PrefValue& value) {
  return std::visit(
      [](const auto& v) -> Doc {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, PrefOther>) {
          try {
            return Doc::parse(v.json);
          } catch (const Doc::exception&) {
            return nullptr;
          }
        } else if constexpr (std::is_same_v<V, double>) {
          if (!std::isfinite(v)) return nullptr;
          return v;
        } else {
          return v;
        }
      },
      value);
}

// Renames the file to the first free "<file>.unreadable" name, so an earlier unreadable
// file is never replaced. Returns the new name, or empty with the reason in error.
QString moveAside(const QString& path, QString* error) {
  for (int n = 1; n <= 1000; ++n) {
    QString target = path + QStringLiteral(".unreadable");
    if (n > 1) target += QStringLiteral(".%1").arg(n);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
    QFile file(path);
    if (file.rename(target)) return target;
    *error = file.errorString();
    return {};
  }
  *error = QStringLiteral("every name for keeping it aside is taken");
  return {};
}

}  // namespace

QString PrefsStore::filePathIn(const QString& folder) {
  return QDir(folder).filePath(QString::fromUtf8(kFileName.data(), kFileName.size()));
}

PrefsStore::PrefsStore(QString path, PrefMap values)
    : path_(std::move(path)), writable_(!path_.isEmpty()), values_(std::move(values)) {}

std::shared_ptr<PrefsStore> PrefsStore::open(const QString& filePath) {
  if (filePath.isEmpty()) throw PrefsUnavailable("No preferences file was named");
  const QFileInfo info(filePath);
  const QString path = info.absoluteFilePath();
  if (!canWriteIn(info.absolutePath())) {
    // A read-only disk or a folder without access: the game still starts, with what the file
    // says when it reads, and changes last for this run only.
    PrefMap values;
    QString ignored;
    if (const std::optional<QByteArray> bytes = readSettingsFile(path, ignored)) {
      try {
        values = parse(std::string_view(bytes->constData(), bytes->size()));
      } catch (const PrefsFormatError&) {
      }
    }
    auto store = std::shared_ptr<PrefsStore>(new PrefsStore(path, std::move(values)));
    store->writable_ = false;
    store->warning_ = QStringLiteral(
                          "Cannot write in the preferences folder %1; settings are not "
                          "saved this run")
                          .arg(info.absolutePath());
    store->lastError_ = store->warning_;
    qWarning("%s", qUtf8Printable(store->warning_));
    return store;
  }
  if (!info.exists() && !info.isSymLink()) {
    return std::shared_ptr<PrefsStore>(new PrefsStore(path, {}));
  }

  QString reason;
  if (const std::optional<QByteArray> bytes = readSettingsFile(path, reason)) {
    try {
      auto values = parse(std::string_view(bytes->constData(), bytes->size()));
      return std::shared_ptr<PrefsStore>(new PrefsStore(path, std::move(values)));
    } catch (const PrefsFormatError& e) {
      reason = QString::fromUtf8(e.what());
    }
  }

  auto store = std::shared_ptr<PrefsStore>(new PrefsStore(path, {}));
  QString moveError;
  const QString aside = moveAside(path, &moveError);
  if (!aside.isEmpty()) {
    store->keptAs_ = aside;
    store->warning_ = QStringLiteral(
                          "Preferences file %1 could not be read (%2); it is kept as %3 "
                          "and the settings start from their defaults")
                          .arg(path, reason, aside);
  } else {
    // Writing would replace the only copy of the player's file, so this run saves nothing.
    store->writable_ = false;
    store->warning_ = QStringLiteral(
                          "Preferences file %1 could not be read (%2) nor moved aside "
                          "(%3); the settings start from their defaults and are not "
                          "saved this run")
                          .arg(path, reason, moveError);
    store->lastError_ = store->warning_;
  }
  qWarning("%s", qUtf8Printable(store->warning_));
  return store;
}

std::shared_ptr<PrefsStore> PrefsStore::inMemory(PrefMap values) {
  return std::shared_ptr<PrefsStore>(new PrefsStore(QString(), std::move(values)));
}

PrefMap PrefsStore::parse(std::string_view bytes) {
  Doc doc;
  try {
    checkJsonDepth(bytes);
    doc = Doc::parse(bytes.begin(), bytes.end());
  } catch (const FormatError& e) {
    throw PrefsFormatError(e.what());
  } catch (const Doc::exception& e) {
    throw PrefsFormatError(std::string("Not JSON: ") + e.what());
  }
  if (!doc.is_object()) throw PrefsFormatError("Not a JSON object");

  PrefMap values;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) {
      values.emplace(key, value.get<std::string>());
    } else if (value.is_boolean()) {
      values.emplace(key, value.get<bool>());
    } else if (value.is_number()) {
      values.emplace(key, value.get<double>());
    } else {
      values.emplace(key, PrefOther{dumpCompact(value)});
    }
  }
  return values;
}

std::string PrefsStore::serialize(const PrefMap& values) {
  Doc doc = Doc::object();
  for (const auto& [key, value] : values)
    doc[key] = toDoc(value);
  return doc.dump(2, ' ', false, Doc::error_handler_t::replace) + "\n";
}

PrefsStore::~PrefsStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::optional<std::string> PrefsStore::getString(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<bool> PrefsStore::getBool(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<bool>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<double> PrefsStore::getDouble(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<double>(&it->second); v && std::isfinite(*v)) return *v;
  return std::nullopt;
}

void PrefsStore::setString(std::string_view key, std::string value) {
  put(key, PrefValue(std::move(value)));
}

void PrefsStore::setBool(std::string_view key, bool value) {
  put(key, PrefValue(value));
}

void PrefsStore::setDouble(std::string_view key, double value) {
  if (std::isfinite(value)) {
    put(key, PrefValue(value));
    return;
  }
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  scheduleWrite();
}

void PrefsStore::put(std::string_view key, PrefValue value) {
  std::lock_guard lock(mutex_);
  if (const auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  scheduleWrite();
}

void PrefsStore::scheduleWrite() {
  if (!writable_) return;
  dirty_ = true;
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  wake_.notify_all();
}

bool PrefsStore::waitForWrites(int timeoutMs) {
  std::unique_lock lock(mutex_);
  if (dirty_) {
    hurry_ = true;
    wake_.notify_all();
  }
  return idle_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                        [this] { return !dirty_ && !writing_; });
}

PrefMap PrefsStore::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

QString PrefsStore::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

std::uint64_t PrefsStore::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void PrefsStore::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return dirty_ || stopping_; });
    if (!dirty_) return;
    wake_.wait_for(lock, kCoalesceWindow, [this] { return stopping_ || hurry_; });
    PrefMap snapshot = values_;
    dirty_ = false;
    hurry_ = false;
    writing_ = true;
    lock.unlock();

    QString error;
    const bool ok = writeSnapshot(snapshot, &error);
    if (!ok) qWarning("Preferences not saved: %s", qUtf8Printable(error));

    lock.lock();
    writing_ = false;
    ++writes_;
    lastError_ = ok ? QString() : error;
    idle_.notify_all();
  }
}

bool PrefsStore::writeSnapshot(const PrefMap& snapshot, QString* error) const {
  const std::string text = serialize(snapshot);
  return writeFileAtomically(path_, QByteArray(text.data(), qsizetype(text.size())), error);
}

}  // namespace morvane
