/*
 * Collects Qt's warnings in memory while an instance lives, by swapping the process-wide message
 * handler in the constructor and putting the earlier one back in the destructor. The handler is a
 * plain function pointer that carries no object, so the lines go to one static list, guarded by a
 * mutex because any thread may log.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>
#include <mutex>

namespace morvane::testing_support {

// The warnings logged while it lives.
class WarningLog {
 public:
  WarningLog() {
    std::lock_guard lock(mutex());
    // The list outlives each instance, so what an earlier one caught must go before the handler
    // starts adding.
    store().clear();
    previous_ = qInstallMessageHandler(&handle);
  }
  // Nested instances must end in reverse order of their making, or an outdated handler is put
  // back.
  ~WarningLog() { qInstallMessageHandler(previous_); }
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;

  QStringList lines() const {
    std::lock_guard lock(mutex());
    return store();
  }
  QStringList startingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines())
      if (line.startsWith(prefix)) out << line;
    return out;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static QStringList& store() {
    static QStringList l;
    return l;
  }
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Other message types are dropped, not handed on to previous_, so they stay silent meanwhile.
    if (type != QtWarningMsg) return;
    std::lock_guard lock(mutex());
    store() << message;
  }
  QtMessageHandler previous_;
};

}  // namespace morvane::testing_support
