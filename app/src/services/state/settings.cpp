/*
 * Reads the player's preferences from the store into a Settings value and writes single changes
 * back. Settings::read mends volumes, language and scale as it loads them, and the setters send
 * their input through the same helpers, so the store and the state agree on the result. A setter
 * writes its key first, then fills a SettingsChange with its own fields, and replace() publishes
 * the merged copy through state_. Enumerations are stored by name, so renaming one changes the
 * stored form.
 */
#include "state/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "app_localizations.h"
#include "persistence/prefs_store.h"

namespace morvane {

namespace {

// setThemeMode stores these texts and read looks them up again, so a theme saved under a name no
// longer listed here reads as system.
constexpr std::array<std::pair<ThemeMode, std::string_view>, 3> kThemeNames{{
    {ThemeMode::system, "system"},
    {ThemeMode::light, "light"},
    {ThemeMode::dark, "dark"},
}};

// currencyDisplayNamed finds only what is listed here. A display left out could still be stored,
// but would read back as code.
constexpr std::array<CurrencyDisplay, 2> kDisplays{CurrencyDisplay::code, CurrencyDisplay::symbol};

// Both bounds are usable scales. Zero lies below them, which leaves it free to mean automatic.
constexpr double kMinUiScale = 0.5;
constexpr double kMaxUiScale = 3.0;

// Not a number leaves the volume as it was.
std::optional<double> mendVolume(double volume) {
  // This test has to come first: every comparison with a NaN is false, so std::clamp would hand it
  // back unchanged. Infinities do clamp, to 0 or 1.
  if (std::isnan(volume)) return std::nullopt;
  return std::clamp(volume, 0.0, 1.0);
}

// A scale the interface cannot sensibly draw at means automatic.
double mendUiScale(double scale) {
  // 0.5 and 3.0 pass, while 3.5 or an infinity gives 0.0. Automatic itself fails the lower bound
  // and comes out as 0.0 again, so mending twice is harmless.
  return std::isfinite(scale) && scale >= kMinUiScale && scale <= kMaxUiScale ? scale : 0.0;
}

// The code must equal a supported entry exactly; nothing is normalized here, unlike in
// SystemLanguage::resolve.
std::string mendLanguage(std::string code) {
  const auto& supported = AppLocalizations::supportedLocales;
  if (std::find(supported.begin(), supported.end(), code) == supported.end()) return {};
  return code;
}

// Compares with the same nameOf that setCurrencyDisplay stores, so writing and reading cannot
// drift apart.
std::optional<CurrencyDisplay> currencyDisplayNamed(std::string_view name) {
  for (const CurrencyDisplay display : kDisplays) {
    if (nameOf(display) == name) return display;
  }
  return std::nullopt;
}

// A present value overwrites even when it is false, 0 or empty text, so a change can switch things
// off or return to automatic.
template <typename T>
void apply(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

}  // namespace

std::string_view nameOf(ThemeMode mode) {
  for (const auto& [value, name] : kThemeNames) {
    if (value == mode) return name;
  }
  // Reached only by a mode missing from the table; read falls back to the same theme.
  return "system";
}

std::optional<ThemeMode> themeModeFromName(std::string_view name) {
  for (const auto& [value, n] : kThemeNames) {
    if (n == name) return value;
  }
  return std::nullopt;
}

// Each field of SettingsChange needs its line here. Without it a setter would still write the
// store, but the state would keep the old value until the next read.
Settings Settings::copyWith(const SettingsChange& change) const {
  Settings next = *this;
  apply(next.regionId, change.regionId);
  apply(next.currencyId, change.currencyId);
  apply(next.currencyDisplay, change.currencyDisplay);
  apply(next.reduceMotion, change.reduceMotion);
  apply(next.autoReport, change.autoReport);
  apply(next.effectsOn, change.effectsOn);
  apply(next.effectsVolume, change.effectsVolume);
  apply(next.musicOn, change.musicOn);
  apply(next.musicVolume, change.musicVolume);
  apply(next.haptics, change.haptics);
  apply(next.themeMode, change.themeMode);
  apply(next.language, change.language);
  apply(next.uiScale, change.uiScale);
  return next;
}

Settings Settings::read(const PrefsStore& store, const Catalog& catalog) {
  namespace k = settings_keys;
  Settings s;
  // The region is kept even when the catalog does not know it. It must be read before the
  // currency, which may be derived from it.
  s.regionId = store.getString(k::region).value_or("generic");
  // A stored currency wins over the region's preset. The preset counts only when no currency is
  // stored, and "generic" only when the region has no preset either.
  if (auto currency = store.getString(k::currency)) {
    s.currencyId = std::move(*currency);
  } else if (const RegionPreset* preset = catalog.regions.find(s.regionId)) {
    s.currencyId = preset->currency;
  } else {
    s.currencyId = "generic";
  }
  if (auto name = store.getString(k::currencyDisplay)) {
    s.currencyDisplay = currencyDisplayNamed(*name).value_or(CurrencyDisplay::code);
  }
  s.reduceMotion = store.getBool(k::reduceMotion).value_or(false);
  s.autoReport = store.getBool(k::autoReport).value_or(true);
  s.effectsOn = store.getBool(k::effectsOn).value_or(true);
  // The inner default covers an absent value, the outer one a NaN. A stored 1.7 becomes 1.0, a NaN
  // becomes 0.8.
  s.effectsVolume = mendVolume(store.getDouble(k::effectsVolume).value_or(0.8)).value_or(0.8);
  s.musicOn = store.getBool(k::musicOn).value_or(true);
  s.musicVolume = mendVolume(store.getDouble(k::musicVolume).value_or(0.5)).value_or(0.5);
  s.haptics = store.getBool(k::haptics).value_or(true);
  if (auto name = store.getString(k::theme)) {
    s.themeMode = themeModeFromName(*name).value_or(ThemeMode::system);
  }
  s.language = mendLanguage(store.getString(k::language).value_or(""));
  s.uiScale = mendUiScale(store.getDouble(k::uiScale).value_or(0.0));
  return s;
}

namespace {

Settings readOrThrow(const std::shared_ptr<PrefsStore>& store,
                     const std::shared_ptr<const Catalog>& catalog) {
  // Runs inside the constructor's initializer list, so a null pointer throws before it is
  // dereferenced and no half-built notifier remains.
  if (!store || !catalog) {
    throw std::invalid_argument("Settings need a preferences store and a catalog");
  }
  return Settings::read(*store, *catalog);
}

}  // namespace

// The parameters are already moved from when state_ is built, so it reads the members instead.
// That relies on store_ and catalog_ being declared before state_.
SettingsNotifier::SettingsNotifier(std::shared_ptr<PrefsStore> store,
                                   std::shared_ptr<const Catalog> catalog)
    : store_(std::move(store)),
      catalog_(std::move(catalog)),
      state_(readOrThrow(store_, catalog_)) {}

void SettingsNotifier::replace(const SettingsChange& change) {
  state_.set(state_.get().copyWith(change));
}

void SettingsNotifier::setRegion(std::string regionId) {
  SettingsChange change;
  store_->setString(settings_keys::region, regionId);
  // A preset replaces a currency the player picked earlier. For a region without one, the currency
  // stays as it was in both store and state.
  if (const RegionPreset* preset = catalog_->regions.find(regionId)) {
    store_->setString(settings_keys::currency, preset->currency);
    change.currencyId = preset->currency;
  }
  change.regionId = std::move(regionId);
  replace(change);
}

void SettingsNotifier::setCurrency(std::string currencyId) {
  store_->setString(settings_keys::currency, currencyId);
  replace({.currencyId = std::move(currencyId)});
}

void SettingsNotifier::setCurrencyDisplay(CurrencyDisplay display) {
  store_->setString(settings_keys::currencyDisplay, std::string(nameOf(display)));
  replace({.currencyDisplay = display});
}

void SettingsNotifier::setReduceMotion(bool on) {
  store_->setBool(settings_keys::reduceMotion, on);
  replace({.reduceMotion = on});
}

void SettingsNotifier::setAutoReport(bool on) {
  store_->setBool(settings_keys::autoReport, on);
  replace({.autoReport = on});
}

void SettingsNotifier::setHaptics(bool on) {
  store_->setBool(settings_keys::haptics, on);
  replace({.haptics = on});
}

void SettingsNotifier::setEffects(std::optional<bool> on, std::optional<double> volume) {
  SettingsChange change;
  if (on) {
    store_->setBool(settings_keys::effectsOn, *on);
    change.effectsOn = on;
  }
  // A NaN leaves the field empty, so nothing is stored and the old volume stays. A volume of 1.4
  // is stored and published as 1.0.
  if (volume) change.effectsVolume = mendVolume(*volume);
  if (change.effectsVolume) store_->setDouble(settings_keys::effectsVolume, *change.effectsVolume);
  replace(change);
}

// Switch and volume are independent: turning the music off keeps its volume for when it is turned
// on again.
void SettingsNotifier::setMusic(std::optional<bool> on, std::optional<double> volume) {
  SettingsChange change;
  if (on) {
    store_->setBool(settings_keys::musicOn, *on);
    change.musicOn = on;
  }
  if (volume) change.musicVolume = mendVolume(*volume);
  if (change.musicVolume) store_->setDouble(settings_keys::musicVolume, *change.musicVolume);
  replace(change);
}

void SettingsNotifier::setThemeMode(ThemeMode mode) {
  store_->setString(settings_keys::theme, std::string(nameOf(mode)));
  replace({.themeMode = mode});
}

void SettingsNotifier::setLanguage(std::string code) {
  // Mended before both writes, so the store never holds a code that the state has rejected.
  code = mendLanguage(std::move(code));
  store_->setString(settings_keys::language, code);
  replace({.language = std::move(code)});
}

void SettingsNotifier::setUiScale(double scale) {
  scale = mendUiScale(scale);
  store_->setDouble(settings_keys::uiScale, scale);
  replace({.uiScale = scale});
}

}  // namespace morvane
