/*
 * Picks the interface language from the platform's ordered locale list and publishes it again on
 * every update.
 */
#include "state/system_language.h"

#include <algorithm>

#include "app_localizations.h"

namespace morvane {

SystemLanguage::SystemLanguage(const QStringList& platformLocales)
    : state_(resolve(platformLocales)) {}

std::string SystemLanguage::resolve(const QStringList& locales) {
  const auto& supported = AppLocalizations::supportedLocales;
  // The list's order decides, not that of supportedLocales: a second locale counts only when the
  // first is unsupported.
  for (const QString& locale : locales) {
    const std::string code = normalizedLanguageCode(locale.toStdString());
    if (std::find(supported.begin(), supported.end(), code) != supported.end()) return code;
  }
  return "en";
}

std::string SystemLanguage::update(const QStringList& locales) {
  std::string code = resolve(locales);
  state_.set(code);
  return code;
}

}  // namespace morvane
