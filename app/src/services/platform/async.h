#pragma once

#include <QException>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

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

// Runs `done` with the future's result on the context's thread once the future finishes, or
// `failed` with the error's message; neither runs once the context is gone. (A continuation
// given to QFuture::then with a context must not outlive that context in this Qt.)
template <typename T, typename Done>
void whenReady(QFuture<T> future, QObject* context, Done done,
               std::function<void(const QString&)> failed = {}) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, done = std::move(done), failed = std::move(failed)]() mutable {
                     watcher->deleteLater();
                     QFuture<T> finished = watcher->future();
                     try {
                       if (finished.isCanceled() && finished.resultCount() == 0) {
                         finished.waitForFinished();  // rethrows the error, if any
                         if (failed) failed(QStringLiteral("cancelled"));
                         return;
                       }
                       if constexpr (std::is_void_v<T>) {
                         finished.waitForFinished();
                         done();
                       } else {
                         done(finished.result());
                       }
                     } catch (const QException& e) {
                       if (failed) failed(failureMessage(e));
                     } catch (const std::exception& e) {
                       // Promises may carry any error, not only Qt's own.
                       if (failed) failed(QString::fromUtf8(e.what()));
                     }
                   });
  watcher->setFuture(std::move(future));
}

}  // namespace morvane
