/*
 * Builds the application's services and shared values on first request and hands out the same
 * object afterwards. Values that depend on others are wired together by watches kept in links_: a
 * changed setting reaches language, region and currency, and from there the texts, terms and money
 * format. The session's steps are passed on in a fixed order to sound, progress, achievements and
 * tutorial. The saved-game list is filled asynchronously and corrected by saves made meanwhile.
 * The accessors take no lock, so they belong on one thread.
 */
#include "context/app_context.h"

#include <QLocale>
#include <algorithm>
#include <mutex>
#include <random>

#include "app_localizations.h"
#include "art/art_index.h"
#include "art/hub_layout.h"
#include "audio/game_audio.h"
#include "audio/step_sounds.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/pad.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "platform/futures.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "state/system_language.h"
#include "stores/achievement_platform.h"
#include "stores/achievement_toasts.h"
#include "stores/achievement_tracker.h"
#include "stores/store_connection.h"
#include "texts/engine_texts.h"
#include "tutorial/tutorial_state.h"
#include "ui/clock.h"
#include "ui/licenses.h"
#include "ui/router.h"
#include "ui/theme.h"

namespace morvane {

namespace {

// Turns an override that was not supplied into an error naming it, raised at first use instead of
// at construction. A context can therefore be built with just the parts its user needs.
template <typename T>
T& required(const std::shared_ptr<T>& value, const char* name) {
  if (!value) throw NotImplementedError(name);
  return *value;
}

// An unknown id, such as one left in old settings, falls back to "generic", so the catalog has to
// contain that region.
RegionPreset regionFor(const Catalog& catalog, const std::string& id) {
  if (const RegionPreset* preset = catalog.regions.find(id)) return *preset;
  return catalog.regions.at("generic");
}

// An unknown id gives the first currency of the catalog; an empty catalog has nothing to fall back
// on and throws.
Currency currencyFor(const Catalog& catalog, const std::string& id) {
  if (const Currency* currency = catalog.currencies.find(id)) return *currency;
  if (catalog.currencies.empty()) throw StateError("The content has no currency");
  return catalog.currencies.values().front();
}

}  // namespace

// Drawing a number changes the generator's state, so the mutex keeps concurrent callers apart.
// Both ends of the range are included, and seeds are not negative.
int newSeed() {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<int>(0, 2147483646)(generator);
}

// Most missing overrides get a working default here. Catalog, hub layout, prefs and save
// repository stay null instead, and their accessors check them through required.
AppContext::AppContext(AppOverrides o)
    : catalog_(std::move(o.catalog)),
      artIndex_(o.artIndex ? std::move(o.artIndex) : std::make_shared<const ArtIndex>()),
      hubLayout_(std::move(o.hubLayout)),
      prefs_(std::move(o.prefs)),
      saveRepository_(std::move(o.saveRepository)),
      initialProgress_(o.initialProgress.value_or(Progress{})),
      isTv_(o.isTv.value_or(false)),
      bundle_(o.bundle.value_or(AssetBundle::besideExecutable())),
      clock_(o.clock ? std::move(o.clock) : systemClock()),
      systemLocales_(o.systemLocales ? std::move(o.systemLocales)
                                     : [] { return QLocale::system().uiLanguages(); }),
      seed_(o.newSeed ? std::move(o.newSeed) : [] { return morvane::newSeed(); }),
      licenses_(o.licenses ? std::move(o.licenses) : std::make_shared<LicenseRegistry>()),
      audio_(o.audio ? std::move(o.audio) : std::make_shared<SilentAudio>()),
      achievementPlatform_(o.achievementPlatform ? std::move(o.achievementPlatform)
                                                 : std::make_shared<LocalOnlyAchievements>()),
      notices_(std::move(o.notices)) {}

AppContext::~AppContext() {
  // Watches between containers end before the containers they point into.
  links_.clear();
}

const Catalog& AppContext::catalog() const {
  return required(catalog_, "catalog");
}
// Checks before sharing, so a caller gets an error here rather than a null pointer to trip over
// later.
std::shared_ptr<const Catalog> AppContext::catalogPtr() const {
  required(catalog_, "catalog");
  return catalog_;
}
const HubLayout& AppContext::hubLayout() const {
  return required(hubLayout_, "hub layout");
}
PrefsStore& AppContext::prefs() const {
  return required(prefs_, "prefs");
}
SaveRepository& AppContext::saveRepository() const {
  return required(saveRepository_, "saves");
}
std::shared_ptr<SaveRepository> AppContext::saveRepositoryPtr() const {
  required(saveRepository_, "saves");
  return saveRepository_;
}

const GameEngine& AppContext::engine() {
  if (!engine_) engine_ = std::make_unique<GameEngine>(catalogPtr());
  return *engine_;
}

SettingsNotifier& AppContext::settings() {
  if (!settings_) {
    // prefs_ is passed on as a pointer, so without this check a missing store would enter the
    // notifier as null.
    required(prefs_, "prefs");
    settings_ = std::make_unique<SettingsNotifier>(prefs_, catalogPtr());
  }
  return *settings_;
}

// Unlike settings, this hands over saveRepository_ unchecked: a context without saves still gets
// its progress, with a null repository.
ProgressNotifier& AppContext::progress() {
  if (!progress_)
    progress_ =
        std::make_unique<ProgressNotifier>(State<Progress>(initialProgress_), saveRepository_);
  return *progress_;
}

SessionNotifier& AppContext::session() {
  if (!session_) {
    // The services go in as callbacks, so engine, saves and the rest are looked up when the
    // session calls for them, not while it is being built.
    session_ = std::make_unique<SessionNotifier>(SessionServices{
        .engine = [this]() -> const GameEngine& { return engine(); },
        .newSeed = [this] { return newSeed(); },
        .saves = [this] { return saveRepositoryPtr(); },
        .notices = [this]() -> Notices& { return notices(); },
        .clock = [this]() -> Clock& { return clock(); },
        .slotWritten = [this](const SlotMeta& meta) { slotWritten(meta); },
    });
    // Sound first, as the step is felt; then what the step earned; the tutorial last, as it
    // may move on to a step that reads the progress.
    links_.push_back(session_->steps().listen([this](const SessionStep& step) {
      // Without a command there is nothing to sound or teach, so just the achievements look at the
      // new state. Returning here also keeps such steps away from the code below that dereferences
      // before and command.
      if (!step.command) {
        achievementTracker().afterStep(step.after);
        return;
      }
      // A refused command gives its sound and stops: achievements, stars and tutorial do not hear
      // of it.
      if (step.refused) {
        audio().play(Sfx::denied);
        return;
      }
      for (const SoundCue& cue : stepSounds(*step.before, step.after, *step.command))
        audio().play(cue.sound, cue.delayMs, cue.haptic);
      // Testing both sides catches the move from playing to won. A later command in a game already
      // won goes from won to won and records no stars again.
      if (step.after.status == GameStatus::won && step.before->status == GameStatus::playing)
        progress().recordStars(step.after.levelId, step.after.stars);
      achievementTracker().afterStep(step.after, step.before, step.command);
      tutorial().onCommand(*step.command);
    }));
  }
  return *session_;
}

AchievementToasts& AppContext::achievementToasts() {
  if (!achievementToasts_) achievementToasts_ = std::make_unique<AchievementToasts>();
  return *achievementToasts_;
}

AchievementTracker& AppContext::achievementTracker() {
  if (!achievementTracker_)
    achievementTracker_ = std::make_unique<AchievementTracker>(
        catalogPtr(), progress(), achievementToasts(), achievementPlatform_);
  return *achievementTracker_;
}

// Works on the same platform object and progress as the achievement tracker.
StoreConnection& AppContext::storeConnection() {
  if (!storeConnection_)
    storeConnection_ = std::make_unique<StoreConnection>(achievementPlatform_, progress());
  return *storeConnection_;
}

TutorialNotifier& AppContext::tutorial() {
  if (!tutorial_) tutorial_ = std::make_unique<TutorialNotifier>(progress(), clock_);
  return *tutorial_;
}

// Shared ownership lets a holder keep the targets even after this context is gone.
std::shared_ptr<TutorialTargets> AppContext::tutorialTargetsPtr() {
  if (!tutorialTargets_) tutorialTargets_ = std::make_shared<TutorialTargets>();
  return tutorialTargets_;
}

TutorialRouteObserver& AppContext::tutorialRouteObserver() {
  if (!tutorialRouteObserver_) tutorialRouteObserver_ = std::make_unique<TutorialRouteObserver>();
  return *tutorialRouteObserver_;
}

SystemLanguage& AppContext::systemLanguage() {
  if (!systemLanguage_) systemLanguage_ = std::make_unique<SystemLanguage>(systemLocales_());
  return *systemLanguage_;
}

// A language chosen in the settings wins; an empty setting follows the system. With "" and a
// system in "de" the result is "de"; with "fr" chosen it stays "fr" whatever the system does.
State<std::string>& AppContext::language() {
  if (!language_) {
    auto& settingsState = settings().state();
    auto& system = systemLanguage();
    const auto compute = [this] {
      const std::string& chosen = settings().get().language;
      return chosen.empty() ? systemLanguage().get() : chosen;
    };
    language_ = std::make_unique<State<std::string>>(compute());
    const auto refresh = [this, compute] {
      std::string next = compute();
      // State::set tells its watchers even when the value is equal. Without this test a system
      // change under a fixed choice would reload the texts for nothing.
      if (next != language_->get()) language_->set(std::move(next));
    };
    links_.push_back(settingsState.select([](const Settings& s) { return s.language; },
                                          [refresh](const std::string&) { refresh(); }));
    links_.push_back(system.state().watch([refresh](const std::string&) { refresh(); }));
  }
  return *language_;
}

State<std::shared_ptr<const AppLocalizations>>& AppContext::l10n() {
  if (!l10n_) {
    const auto load = [](const std::string& code) -> std::shared_ptr<const AppLocalizations> {
      // The language container only gives supported codes; a setting edited by hand may not.
      try {
        return lookupAppLocalizations(code);
      } catch (const UnsupportedLocaleError&) {
        return lookupAppLocalizations("en");
      }
    };
    l10n_ =
        std::make_unique<State<std::shared_ptr<const AppLocalizations>>>(load(language().get()));
    // Every change of language sets a new value here, even if both codes fall back to English;
    // terms relies on that notification.
    links_.push_back(
        language().watch([this, load](const std::string& code) { l10n_->set(load(code)); }));
  }
  return *l10n_;
}

State<RegionPreset>& AppContext::region() {
  if (!region_) {
    region_ =
        std::make_unique<State<RegionPreset>>(regionFor(catalog(), settings().get().regionId));
    // select compares the id before and after, so changes to other settings do not replace the
    // region.
    links_.push_back(settings().state().select(
        [](const Settings& s) { return s.regionId; },
        [this](const std::string& id) { region_->set(regionFor(catalog(), id)); }));
  }
  return *region_;
}

State<Currency>& AppContext::currency() {
  if (!currency_) {
    currency_ =
        std::make_unique<State<Currency>>(currencyFor(catalog(), settings().get().currencyId));
    links_.push_back(settings().state().select(
        [](const Settings& s) { return s.currencyId; },
        [this](const std::string& id) { currency_->set(currencyFor(catalog(), id)); }));
  }
  return *currency_;
}

// Depends on the currency, the display setting and whether the language isolates numbers. compute
// reads current values, which works inside a watcher because State stores the new value before
// telling anyone.
State<MoneyFormat>& AppContext::moneyFormat() {
  if (!moneyFormat_) {
    const auto compute = [this] {
      return MoneyFormat::fromCurrency(currency().get(), settings().get().currencyDisplay,
                                       isolatesNumbers(language().get()));
    };
    moneyFormat_ = std::make_unique<State<MoneyFormat>>(compute());
    const auto refresh = [this, compute] { moneyFormat_->set(compute()); };
    links_.push_back(currency().watch([refresh](const Currency&) { refresh(); }));
    links_.push_back(settings().state().select([](const Settings& s) { return s.currencyDisplay; },
                                               [refresh](CurrencyDisplay) { refresh(); }));
    // Selects the yes-or-no answer, not the code, so switching between two languages that agree on
    // it does not rebuild the format.
    links_.push_back(language().select([](const std::string& l) { return isolatesNumbers(l); },
                                       [refresh](bool) { refresh(); }));
  }
  return *moneyFormat_;
}

State<Terms>& AppContext::terms() {
  if (!terms_) {
    const auto compute = [this] {
      return Terms(region().get(), *l10n().get(), language().get(), catalog().translations);
    };
    terms_ = std::make_unique<State<Terms>>(compute());
    const auto refresh = [this, compute] { terms_->set(compute()); };
    // The language needs no watch of its own: l10n is set after each language change, and by then
    // language() already gives the new code. A direct watch could run while the old texts are
    // still in place.
    links_.push_back(l10n().watch([refresh](const auto&) { refresh(); }));
    links_.push_back(region().watch([refresh](const RegionPreset&) { refresh(); }));
  }
  return *terms_;
}

State<SlotList>& AppContext::slots() {
  if (!slots_) {
    // The state must exist before listSlots runs, because the listing's callbacks write through
    // slots_.
    slots_ = std::make_unique<State<SlotList>>();
    listSlots();
  }
  return *slots_;
}

// Readers keep the current list until the new one arrives, as listSlots does not reset it.
void AppContext::invalidateSlots() {
  if (!slots_) return;  // the first read lists them
  listSlots();
}

// Tells whether a slot's absence from the list means anything. While partial, with "b" still in
// toRead, "a" is known and "b" is not. A failed listing counts as known, since no answer is on its
// way.
bool SlotList::knows(const std::string& slotId) const {
  if (status == Status::ready || status == Status::failed) return true;
  return status == Status::partial &&
         std::find(toRead.begin(), toRead.end(), slotId) == toRead.end();
}

void AppContext::slotWritten(const SlotMeta& meta) {
  if (!slots_) return;  // the first read lists them
  const SlotList::Status status = slots_->get().status;
  // After a failure there is no list to add the save to, so everything is read again.
  if (status == SlotList::Status::failed) {
    listSlots();
    return;
  }
  if (status != SlotList::Status::ready) {
    // The listing on its way may have read the slot before this save.
    std::erase_if(writtenWhileListing_,
                  [&meta](const SlotMeta& slot) { return slot.slotId == meta.slotId; });
    writtenWhileListing_.push_back(meta);
    // A partial list is already on view, so the save is merged in at once; before that it waits
    // for the listing to report.
    if (status == SlotList::Status::partial)
      showSlots(status, slots_->get().slots, slots_->get().toRead);
    return;
  }
  // A listing still on its way was asked for before this save and knows less.
  ++slotsGeneration_;
  SlotList next = slots_->get();
  // Dropping the old entry first keeps one entry per slot when a game is saved over.
  std::erase_if(next.slots, [&meta](const SlotMeta& slot) { return slot.slotId == meta.slotId; });
  next.slots.push_back(meta);
  sortNewestFirst(next.slots);
  slots_->set(std::move(next));
}

// Lays the saves made during the listing over what was read. With "a" read, "c" still to read and
// "c" just saved, both are shown and nothing is left to read. The saves stay in
// writtenWhileListing_, so the whole list that follows a partial one receives them too.
void AppContext::showSlots(SlotList::Status status, std::vector<SlotMeta> read,
                           std::vector<std::string> toRead) {
  for (const SlotMeta& written : writtenWhileListing_) {
    std::erase_if(read, [&written](const SlotMeta& slot) { return slot.slotId == written.slotId; });
    std::erase(toRead, written.slotId);
    read.push_back(written);
  }
  sortNewestFirst(read);
  // A game that cannot be read must not vanish from sight without a word.
  for (const SlotMeta& slot : read)
    if (slot.damaged) notices_.postOnce(Notice{NoticeKind::slotUnreadable, slot.slotId});
  slots_->set(SlotList{status, std::move(read), {}, std::move(toRead)});
}

void AppContext::listSlots() {
  // Numbers the listings so that a late answer can be recognised: if listing 1 replies after
  // listing 2 was started, its number no longer matches and the reply is dropped.
  const int generation = ++slotsGeneration_;
  writtenWhileListing_.clear();
  // Told on the queue's thread; shown on this one. The repository, and with it the queue, goes
  // before this object does.
  auto progress = [this, generation](std::vector<SlotMeta> read, std::vector<std::string> toRead) {
    // The generation and status are examined inside the queued call because they belong to this
    // object's thread. The lambda is mutable so that the two vectors can be moved on.
    QMetaObject::invokeMethod(
        this,
        [this, generation, read = std::move(read), toRead = std::move(toRead)]() mutable {
          // Only a slot that takes long to read is worth a list in between; and readers keep a
          // whole list they had until the new one is whole too.
          if (generation != slotsGeneration_ || read.empty() || toRead.empty() ||
              slots_->get().status == SlotList::Status::ready ||
              slots_->get().status == SlotList::Status::failed)
            return;
          showSlots(SlotList::Status::partial, std::move(read), std::move(toRead));
        },
        Qt::QueuedConnection);
  };
  whenReady(
      saveRepository().listSlots(std::move(progress)), this,
      [this, generation](std::vector<SlotMeta> list) {
        if (generation != slotsGeneration_) return;
        showSlots(SlotList::Status::ready, std::move(list), {});
      },
      [this, generation](const QString& error) {
        // Tested before anything is reported, so a listing that has been replaced cannot post a
        // notice or wipe out a newer list.
        if (generation != slotsGeneration_) return;
        qWarning("The saved games cannot be listed: %s", qPrintable(error));
        notices_.postOnce(Notice{NoticeKind::slotsUnreadable, {}});
        slots_->set(SlotList{SlotList::Status::failed, {}, error, {}});
      });
}

Router& AppContext::router() {
  if (!router_) router_ = std::make_unique<Router>();
  return *router_;
}

State<std::shared_ptr<const Theme>>& AppContext::theme() {
  // The state starts out null; the first read puts in a light theme, unless one was set before.
  if (!theme_.get())
    theme_.set(std::make_shared<const Theme>(buildTheme(Brightness::light, false)));
  return theme_;
}

// The language's text is picked first and its terms filled in afterwards. The result is a plain
// string, so callers must ask again after a language or region change.
std::string AppContext::resolve(const LocalizedText& text) {
  // Content that names a product names it as the region's bank does.
  return terms().get().fill(text.resolve(language().get(), catalog().translations));
}

InputModeNotifier& AppContext::inputMode() {
  if (!inputMode_) inputMode_ = std::make_unique<InputModeNotifier>(isTv_);
  return *inputMode_;
}

PadFamilyNotifier& AppContext::padFamily() {
  if (!padFamily_) padFamily_ = std::make_unique<PadFamilyNotifier>();
  return *padFamily_;
}

// clock_ can be dereferenced without a check because the constructor puts in the system clock when
// none is supplied.
GameActionDispatcher& AppContext::gameActionDispatcher() {
  if (!dispatcher_) dispatcher_ = std::make_unique<GameActionDispatcher>(*clock_);
  return *dispatcher_;
}

}  // namespace morvane
