/*
 * Gathers licence entries by running the registered callbacks on each request; the mutex guards
 * only the list of callbacks.
 */
#include "ui/licenses.h"

#include <QtDebug>
#include <exception>

namespace morvane {

void LicenseRegistry::addSource(Source source) {
  if (!source) return;
  std::lock_guard lock(mutex_);
  sources_.push_back(std::move(source));
}

std::vector<LicenseEntry> LicenseRegistry::entries() const {
  std::vector<Source> sources;
  {
    // Sources read files: run them outside the lock.
    std::lock_guard lock(mutex_);
    sources = sources_;
  }
  std::vector<LicenseEntry> all;
  for (const auto& source : sources) {
    try {
      // The source has returned its whole list before anything is appended, so one that throws
      // leaves no partial entries.
      auto some = source();
      all.insert(all.end(), std::make_move_iterator(some.begin()),
                 std::make_move_iterator(some.end()));
    } catch (const std::exception& e) {
      qWarning().noquote() << "Licence source failed:" << e.what();
    }
  }
  return all;
}

}  // namespace morvane
