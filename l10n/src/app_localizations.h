#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

class AppLocalizations;

// Raised when a catalogue is asked for a language it has no class for.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the interface toolkit's localisation scope needs to find and load the
// catalogue. A locale is a name such as "en", "en_GB", "en-GB" or "zh_Hant_TW".
class AppLocalizationsDelegate {
 public:
  bool isSupported(std::string_view locale) const;

  // Builds the catalogue at once, so the interface can use it in the same frame.
  std::unique_ptr<AppLocalizations> load(std::string_view locale) const;

  // The catalogue never changes, so a rebuilt delegate never forces a reload.
  bool shouldReload(const AppLocalizationsDelegate& /*old*/) const { return false; }
};

// The interface's message catalogue: one member per message, one class per
// language. Members without parameters are plain texts; the others insert
// their parameters (texts as given, counts as plain digits) and choose plural
// forms by the language's rules.
class AppLocalizations {
 public:
  static const AppLocalizationsDelegate delegate;

  // Language codes only, in this order.
  static constexpr std::array<std::string_view, 11> supportedLocales{
      "ar", "de", "en", "es", "fr", "hi", "ja", "ko", "ru", "ur", "zh"};

  virtual ~AppLocalizations() = default;

  // The locale whose plural rules the messages follow.
  const std::string& canonicalLocale() const { return canonicalLocale_; }

#include "app_localizations_members.inc"

 protected:
  explicit AppLocalizations(std::string_view locale);

 private:
  std::string canonicalLocale_;
};

// The locale's language code after replacing deprecated codes ("iw" becomes
// "he"); script and region play no part.
std::string normalizedLanguageCode(std::string_view locale);

// A new instance of the class for the locale's language. Throws
// UnsupportedLocaleError when no language class matches.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(std::string_view locale);

}  // namespace morvane
