#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/observable.h"
#include "content/catalog.h"
#include "format/money_format.h"

namespace morvane {

class PrefsStore;

enum class ThemeMode { system, light, dark };

std::string_view nameOf(ThemeMode mode);
std::optional<ThemeMode> themeModeFromName(std::string_view name);

// The fields of a Settings to replace; an empty field keeps the current value.
struct SettingsChange {
  std::optional<std::string> regionId = std::nullopt;
  std::optional<std::string> currencyId = std::nullopt;
  std::optional<CurrencyDisplay> currencyDisplay = std::nullopt;
  std::optional<bool> reduceMotion = std::nullopt;
  std::optional<bool> autoReport = std::nullopt;
  std::optional<bool> effectsOn = std::nullopt;
  std::optional<double> effectsVolume = std::nullopt;
  std::optional<bool> musicOn = std::nullopt;
  std::optional<double> musicVolume = std::nullopt;
  std::optional<bool> haptics = std::nullopt;
  std::optional<ThemeMode> themeMode = std::nullopt;
  std::optional<std::string> language = std::nullopt;
  std::optional<double> uiScale = std::nullopt;
};

// The player's preferences, replaced as a whole on every change.
struct Settings {
  std::string regionId = "generic";
  std::string currencyId = "generic";
  CurrencyDisplay currencyDisplay = CurrencyDisplay::code;
  bool reduceMotion = false;
  bool autoReport = true;
  bool effectsOn = true;
  double effectsVolume = 0.8;  // 0..1
  bool musicOn = true;
  double musicVolume = 0.5;  // 0..1
  bool haptics = true;
  ThemeMode themeMode = ThemeMode::system;
  std::string language;  // a supported code, or empty to follow the system
  double uiScale = 0;    // 0 is automatic, else 0.5..3

  Settings copyWith(const SettingsChange& change) const;

  // Every key once, with the defaults for absent or ill-typed values. The catalog gives
  // the default currency: the one of the chosen region's preset. A hand-edited file is
  // mended: volumes clamped to 0..1, an unsupported language or an unusable scale read as
  // their automatic values.
  static Settings read(const PrefsStore& store, const Catalog& catalog);

  bool operator==(const Settings&) const = default;
};

// The keys of the preferences file.
namespace settings_keys {
inline constexpr std::string_view region = "region";
inline constexpr std::string_view currency = "currency";
inline constexpr std::string_view currencyDisplay = "currencyDisplay";
inline constexpr std::string_view reduceMotion = "reduceMotion";
inline constexpr std::string_view autoReport = "autoReport";
inline constexpr std::string_view effectsOn = "effectsOn";
inline constexpr std::string_view effectsVolume = "effectsVolume";
inline constexpr std::string_view musicOn = "musicOn";
inline constexpr std::string_view musicVolume = "musicVolume";
inline constexpr std::string_view haptics = "haptics";
inline constexpr std::string_view theme = "theme";
inline constexpr std::string_view language = "language";
inline constexpr std::string_view uiScale = "uiScale";
}  // namespace settings_keys

// Holds the settings for the whole run. Each setter hands the value to the store first and
// then replaces the state, so a watcher that reads the store already finds the new value.
// UI thread only.
class SettingsNotifier {
 public:
  // Reads the store once. Throws std::invalid_argument when either is missing.
  SettingsNotifier(std::shared_ptr<PrefsStore> store, std::shared_ptr<const Catalog> catalog);

  State<Settings>& state() { return state_; }
  const Settings& get() const { return state_.get(); }

  // With a preset of that id, its currency becomes the currency too.
  void setRegion(std::string regionId);
  void setCurrency(std::string currencyId);
  void setCurrencyDisplay(CurrencyDisplay display);
  void setReduceMotion(bool on);
  void setAutoReport(bool on);
  void setHaptics(bool on);
  // Only the given parts change. Volumes are clamped to 0..1; a volume that is not a
  // number is ignored.
  void setEffects(std::optional<bool> on, std::optional<double> volume);
  void setMusic(std::optional<bool> on, std::optional<double> volume);
  void setThemeMode(ThemeMode mode);
  // An unsupported code is stored as the empty text (follow the system).
  void setLanguage(std::string code);
  // A scale outside 0.5..3 is stored as 0 (automatic).
  void setUiScale(double scale);

 private:
  void replace(const SettingsChange& change);

  std::shared_ptr<PrefsStore> store_;
  std::shared_ptr<const Catalog> catalog_;
  State<Settings> state_;
};

}  // namespace morvane
