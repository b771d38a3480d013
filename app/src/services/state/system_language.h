#pragma once

#include <QStringList>
#include <functional>
#include <string>

#include "base/observable.h"

namespace morvane {

// The interface language the platform asks for: the first of its preferred locales whose
// language the game speaks, else English. Follows the platform when it reports new locales.
class SystemLanguage {
 public:
  explicit SystemLanguage(const QStringList& platformLocales);

  // The language part of each locale in order of preference (script and country ignored,
  // deprecated codes replaced: "iw" reads as "he"); the first supported one, else "en".
  static std::string resolve(const QStringList& locales);

  State<std::string>& state() { return state_; }
  const std::string& get() const { return state_.get(); }
  std::string update(const QStringList& locales);

 private:
  State<std::string> state_;
};

}  // namespace morvane
