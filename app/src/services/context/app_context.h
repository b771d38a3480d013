#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/observable.h"
#include "content/catalog.h"
#include "engine/engine.h"
#include "format/money_format.h"
#include "persistence/slot_meta.h"
#include "platform/asset_bundle.h"
#include "state/notices.h"
#include "state/progress.h"
#include "texts/terms.h"

namespace morvane {

class AchievementPlatform;
class AchievementToasts;
class AchievementTracker;
class AppLocalizations;
class ArtIndex;
class Clock;
class GameActionDispatcher;
class GameAudio;
class InputModeNotifier;
class PadFamilyNotifier;
class HubLayout;
class LicenseRegistry;
class PrefsStore;
class ProgressNotifier;
class Router;
class SaveRepository;
class SessionNotifier;
class SettingsNotifier;
class StoreConnection;
class SystemLanguage;
class TutorialNotifier;
class TutorialRouteObserver;
class TutorialTargets;
struct Theme;

// Reading a container that start-up must supply, in a context built without it. The message
// names the container: "catalog", "prefs", "saves" or "hub layout".
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// What start-up (or a test) hands to the context; everything left empty takes its default.
struct AppOverrides {
  std::shared_ptr<const Catalog> catalog;
  std::shared_ptr<const ArtIndex> artIndex;  // default: the empty index
  std::shared_ptr<const HubLayout> hubLayout;
  std::shared_ptr<PrefsStore> prefs;
  std::shared_ptr<SaveRepository> saveRepository;
  std::optional<Progress> initialProgress;     // default: the empty progress
  std::optional<bool> isTv;                    // default: false
  std::optional<AssetBundle> bundle;           // default: beside the executable
  std::shared_ptr<Clock> clock;                // default: the system clock
  std::function<QStringList()> systemLocales;  // default: the platform's preferred locales
  std::function<int()> newSeed;                // default: a fresh random seed
  std::shared_ptr<LicenseRegistry> licenses;   // default: none registered
  std::shared_ptr<GameAudio> audio;            // default: silence
  std::shared_ptr<AchievementPlatform> achievementPlatform;  // default: local only
  std::vector<Notice> notices;  // what start-up found to tell the player
};

// The slot list as its readers see it: loading, partly read, loaded, or failed.
struct SlotList {
  enum class Status { loading, partial, ready, failed };
  Status status = Status::loading;
  std::vector<SlotMeta> slots;      // newest save first: all when ready, those read when partial
  QString error;                    // when failed
  std::vector<std::string> toRead;  // when partial: the slots not read yet

  // Whether what the list says of the slot is what the disk holds: it is not still to be read.
  bool knows(const std::string& slotId) const;

  bool operator==(const SlotList&) const = default;
};

// Every container that lives for the whole run, built once by start-up and read by the
// root, the screens and the panels. Containers are made at their first read; derived ones
// follow their sources.
class AppContext : public QObject {
  Q_OBJECT

 public:
  explicit AppContext(AppOverrides overrides);
  ~AppContext() override;

  // Supplied by start-up. Each throws NotImplementedError when it was not.
  const Catalog& catalog() const;
  std::shared_ptr<const Catalog> catalogPtr() const;
  const HubLayout& hubLayout() const;
  PrefsStore& prefs() const;
  SaveRepository& saveRepository() const;
  std::shared_ptr<SaveRepository> saveRepositoryPtr() const;

  const ArtIndex& artIndex() const { return *artIndex_; }
  std::shared_ptr<const ArtIndex> artIndexPtr() const { return artIndex_; }
  const AssetBundle& bundle() const { return bundle_; }
  Clock& clock() const { return *clock_; }
  bool isTv() const { return isTv_; }
  bool showHub() const { return true; }
  const Progress& initialProgress() const { return initialProgress_; }
  const LicenseRegistry& licenses() const { return *licenses_; }
  GameAudio& audio() const { return *audio_; }
  AchievementPlatform& achievementPlatform() const { return *achievementPlatform_; }

  const GameEngine& engine();
  SettingsNotifier& settings();
  ProgressNotifier& progress();
  SessionNotifier& session();
  SystemLanguage& systemLanguage();

  // Achievements: the toasts waiting to be shown, the tracker the session calls after each
  // step, and the sign-in to the platform's store.
  AchievementToasts& achievementToasts();
  AchievementTracker& achievementTracker();
  StoreConnection& storeConnection();

  // The tutorial: its running step, the controls its steps point at, and the open dialogs.
  TutorialNotifier& tutorial();
  TutorialTargets& tutorialTargets() { return *tutorialTargetsPtr(); }
  std::shared_ptr<TutorialTargets> tutorialTargetsPtr();
  TutorialRouteObserver& tutorialRouteObserver();

  // The device the player used last, the kind of pad connected, and the dispatcher that turns
  // keys and pad buttons into the game's actions.
  InputModeNotifier& inputMode();
  PadFamilyNotifier& padFamily();
  GameActionDispatcher& gameActionDispatcher();

  // The language in use: the setting, or the system's while the setting is empty.
  State<std::string>& language();
  // The message catalogue of the language in use.
  State<std::shared_ptr<const AppLocalizations>>& l10n();
  const AppLocalizations& texts() { return *l10n().get(); }
  // The region preset of the settings, else "generic"; the currency of the settings, else
  // the catalog's first.
  State<RegionPreset>& region();
  State<Currency>& currency();
  // Amounts in the chosen currency and display; isolated left to right in ar and ur.
  State<MoneyFormat>& moneyFormat();
  // The region's names for the instalment, the deposits and the monthly plan, in the language.
  State<Terms>& terms();

  // A fresh seed for a new game: 0 <= seed < 2147483647.
  int newSeed() const { return seed_(); }

  // What the player is to be told about their files, until they have read it.
  Notices& notices() { return notices_; }

  // The save slots, listed at the first read and again after invalidateSlots. A folder of
  // slots that cannot be read is also a notice.
  State<SlotList>& slots();
  void invalidateSlots();
  // A slot was just written with this summary: the list takes it in without reading the
  // slots again.
  void slotWritten(const SlotMeta& meta);

  // Set by the application root.
  Router& router();
  // Until the root sets one, a plain light theme.
  State<std::shared_ptr<const Theme>>& theme();
  void setTheme(std::shared_ptr<const Theme> theme) { theme_.set(std::move(theme)); }
  State<bool>& animationsOff() { return animationsOff_; }
  State<double>& uiScale() { return uiScale_; }

  // A content text in the language in use, with the region's product names in its
  // placeholders (Terms::fill).
  std::string resolve(const LocalizedText& text);

 private:
  void listSlots();
  // The list as a listing tells it, with the slots written since it began as they were written.
  void showSlots(SlotList::Status status, std::vector<SlotMeta> read,
                 std::vector<std::string> toRead);

  std::shared_ptr<const Catalog> catalog_;
  std::shared_ptr<const ArtIndex> artIndex_;
  std::shared_ptr<const HubLayout> hubLayout_;
  std::shared_ptr<PrefsStore> prefs_;
  std::shared_ptr<SaveRepository> saveRepository_;
  Progress initialProgress_;
  bool isTv_;
  AssetBundle bundle_;
  std::shared_ptr<Clock> clock_;
  std::function<QStringList()> systemLocales_;
  std::function<int()> seed_;
  std::shared_ptr<LicenseRegistry> licenses_;
  std::shared_ptr<GameAudio> audio_;
  std::shared_ptr<AchievementPlatform> achievementPlatform_;
  Notices notices_;

  std::unique_ptr<GameEngine> engine_;
  std::unique_ptr<SettingsNotifier> settings_;
  std::unique_ptr<ProgressNotifier> progress_;
  std::unique_ptr<SessionNotifier> session_;
  std::unique_ptr<AchievementToasts> achievementToasts_;
  std::unique_ptr<AchievementTracker> achievementTracker_;
  std::unique_ptr<StoreConnection> storeConnection_;
  std::unique_ptr<TutorialNotifier> tutorial_;
  std::shared_ptr<TutorialTargets> tutorialTargets_;
  std::unique_ptr<TutorialRouteObserver> tutorialRouteObserver_;
  std::unique_ptr<SystemLanguage> systemLanguage_;
  std::unique_ptr<State<std::string>> language_;
  std::unique_ptr<State<std::shared_ptr<const AppLocalizations>>> l10n_;
  std::unique_ptr<State<RegionPreset>> region_;
  std::unique_ptr<State<Currency>> currency_;
  std::unique_ptr<State<MoneyFormat>> moneyFormat_;
  std::unique_ptr<State<Terms>> terms_;
  std::unique_ptr<State<SlotList>> slots_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<InputModeNotifier> inputMode_;
  std::unique_ptr<PadFamilyNotifier> padFamily_;
  std::unique_ptr<GameActionDispatcher> dispatcher_;
  State<std::shared_ptr<const Theme>> theme_;
  State<bool> animationsOff_{false};
  State<double> uiScale_{1.0};
  std::vector<Subscription> links_;
  int slotsGeneration_ = 0;
  std::vector<SlotMeta> writtenWhileListing_;
};

// 0 <= seed < 2147483647, from a non-cryptographic generator seeded once per run.
int newSeed();

}  // namespace morvane
