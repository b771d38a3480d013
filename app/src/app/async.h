#pragma once

#include <QException>
#include <QString>
#include <exception>

namespace morvane {

// The message of the error a future failed with. Work run on the thread pool reaches the
// future wrapped in QUnhandledException; this unwraps it.
inline QString failureMessage(const QException& e) {
  if (const auto* wrapped = dynamic_cast<const QUnhandledException*>(&e);
      wrapped && wrapped->exception()) {
    try {
      std::rethrow_exception(wrapped->exception());
    } catch (const std::exception& inner) {
      return QString::fromUtf8(inner.what());
    } catch (...) {
      return QStringLiteral("unknown error");
    }
  }
  return QString::fromUtf8(e.what());
}

}  // namespace morvane
