#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace morvane {

// One licence shown on the licence page: what it covers and its full text.
struct LicenseEntry {
  QString package;
  QString text;

  bool operator==(const LicenseEntry&) const = default;
};

// The licences of the software we ship. Sources are read only when the licences are shown,
// so start-up pays nothing for them.
class LicenseRegistry {
 public:
  using Source = std::function<std::vector<LicenseEntry>()>;

  void addSource(Source source);

  // Every source's entries, in the order the sources were added. A source that throws adds
  // nothing. Safe to call on a worker thread; the sources must be too.
  std::vector<LicenseEntry> entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Source> sources_;
};

}  // namespace morvane
