#pragma once

#include <QCoreApplication>
#include <QException>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace morvane {

// Futures handed to the screens fail only with a QException (whenReady catches nothing else),
// carrying the message of the error behind it.
inline std::exception_ptr qtError(const std::string& message) {
  return std::make_exception_ptr(
      QUnhandledException(std::make_exception_ptr(std::runtime_error(message))));
}

// The message of an error a future failed with. Work run on the thread pool reaches the future
// wrapped in QUnhandledException; this unwraps it.
inline std::string errorText(const std::exception& e) {
  if (const auto* wrapped = dynamic_cast<const QUnhandledException*>(&e);
      wrapped && wrapped->exception()) {
    try {
      std::rethrow_exception(wrapped->exception());
    } catch (const std::exception& inner) {
      return inner.what();
    } catch (...) {
      return "unknown error";
    }
  }
  return e.what();
}

inline QString failureMessage(const QException& e) {
  return QString::fromStdString(errorText(e));
}

// The message of whatever a finished future failed with, or none when it did not fail.
template <typename T>
std::optional<std::string> failureOf(QFuture<T> finished) {
  try {
    finished.waitForFinished();
  } catch (const std::exception& e) {
    return errorText(e);
  } catch (...) {
    return std::string("unknown error");
  }
  return std::nullopt;
}

template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return future;
}

template <typename T>
QFuture<T> failedFuture(const std::string& message) {
  return failedFuture<T>(qtError(message));
}

// Calls fn with the finished future on the owner's thread, unless the owner is gone by then.
// A watcher owned by the receiver, because a continuation given to QFuture::then with a
// context that goes first asserts in this Qt. Needs the application object.
template <typename T, typename Fn>
void whenFinished(QFuture<T> future, QObject* owner, Fn fn) {
  auto* watcher = new QFutureWatcher<T>(owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, fn = std::move(fn)]() mutable {
                     watcher->deleteLater();
                     fn(watcher->future());
                   });
  watcher->setFuture(std::move(future));
}

// Runs `done` with the future's result on the context's thread once the future finishes, or
// `failed` with the error's message; neither runs once the context is gone.
template <typename T, typename Done>
void whenReady(QFuture<T> future, QObject* context, Done done,
               std::function<void(const QString&)> failed = {}) {
  whenFinished<T>(
      std::move(future), context,
      [done = std::move(done), failed = std::move(failed)](QFuture<T> finished) mutable {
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
}

// The application object: for work that must end on the UI thread whoever asked for it.
inline QObject* application() {
  return QCoreApplication::instance();
}

}  // namespace morvane
