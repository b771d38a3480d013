// Shared by the start-up benchmark's two programs: at the watched window's first paint, prints
// the moment on the system's monotonic clock (which the benchmark shares), the resident memory
// and the number of shared objects loaded by then, then ends the event loop.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>

#include <link.h>
#include <chrono>
#include <cstdio>

namespace morvane::bench {

class QuitOnFirstFrame : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("frame_ns %lld\nrss_kb %lld\nlibraries %d\n",
                  static_cast<long long>(std::chrono::nanoseconds(now).count()),
                  residentKilobytes(), loadedLibraries());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static long long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
  }

  // Shared objects in the process, the program itself and the kernel's vDSO left out.
  static int loadedLibraries() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
          const char* name = info->dlpi_name;
          if (name && name[0] == '/') ++*static_cast<int*>(data);
          return 0;
        },
        &count);
    return count;
  }

  bool done_ = false;
};

}  // namespace morvane::bench
