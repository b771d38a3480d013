#include "app/startup.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include "art/art_index.h"
#include "art/hub_layout.h"
#include "audio/player_audio.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "errors.h"
#include "persistence/file_system.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "state/settings.h"
#include "state/system_language.h"
#include "stores/achievement_platform.h"
#include "ui/clock.h"

namespace morvane {

namespace {

const QString kContentFolder = QStringLiteral("packages/game_content/assets/content/");

std::string readRequired(const AssetBundle& bundle, const QString& path) {
  AssetText text = bundle.readText(path);
  if (!text.ok()) throw StartupError(text.message.toStdString());
  return std::move(text.text);
}

QString appDataFolder(const StartupEnvironment& environment) {
  if (!environment.appDataFolder.isEmpty()) return environment.appDataFolder;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The catalog reads a language's translations when first asked; the player's language is
// asked here, off the window's thread, so that no frame waits for it. The others wait for a
// switch.
void readPlayersTranslations(const Catalog& catalog, const PrefsStore& prefs,
                             const StartupEnvironment& environment) {
  std::string language = Settings::read(prefs, catalog).language;
  if (language.empty()) {
    language = SystemLanguage::resolve(environment.systemLocales ? environment.systemLocales()
                                                                 : QLocale::system().uiLanguages());
  }
  catalog.translations.table(language);
}

}  // namespace

std::shared_ptr<const Catalog> loadCatalog(const AssetBundle& bundle) {
  Catalog::Texts translations;
  for (std::string_view code : Catalog::kTranslationLanguages) {
    const QString path = kContentFolder + QStringLiteral("i18n/") + QString::fromLatin1(code) +
                         QStringLiteral(".json");
    AssetText text = bundle.readText(path);
    if (text.status == AssetText::Status::notFound) continue;
    if (!text.ok()) throw StartupError(text.message.toStdString());
    translations.emplace(std::string(code), std::move(text.text));
  }
  Catalog::Texts content;
  for (std::string_view file : Catalog::kContentFiles)
    content.emplace(std::string(file),
                    readRequired(bundle, kContentFolder + QString::fromLatin1(file)));
  try {
    return Catalog::fromStrings(content, std::move(translations));
  } catch (const CoreError& e) {
    // The reader's own messages name the file for bad records, but not for text that is not
    // JSON at all: find that file, so the player is told which one it is.
    for (const auto& [file, text] : content)
      if (!Json::accept(text))
        throw StartupError(kContentFolder.toStdString() + file + ": " + e.message());
    throw StartupError(kContentFolder.toStdString() + e.message());
  }
}

LoadedServices loadServices(const StartupEnvironment& environment) {
  const AssetBundle& bundle = environment.bundle;
  LoadedServices loaded;
  loaded.catalog = loadCatalog(bundle);
  loaded.artIndex = std::make_shared<const ArtIndex>(ArtIndex::load(bundle));
  try {
    loaded.hubLayout = std::make_shared<const HubLayout>(HubLayout::load(bundle));
  } catch (const StateError& e) {
    throw StartupError(e.what());  // the asset's own message names the file
  } catch (const std::exception& e) {
    throw StartupError(std::string("assets/hub/layout.json: ") + e.what());
  }

  const QString folder = appDataFolder(environment);
  if (folder.isEmpty()) throw StartupError("No folder for the game's own files could be found.");
  try {
    loaded.prefs = PrefsStore::open(PrefsStore::filePathIn(folder));
  } catch (const std::exception& e) {
    throw StartupError(e.what());
  }
  if (!loaded.prefs->keptAs().isEmpty())
    loaded.notices.push_back({NoticeKind::settingsReset, loaded.prefs->keptAs().toStdString()});

  const QString saves = folder + QStringLiteral("/saves");
  if (!canWriteIn(folder) || !canWriteIn(saves)) {
    qWarning("Cannot write in %s: nothing is saved this run", qPrintable(folder));
    loaded.notices.push_back(
        {NoticeKind::notSaving, QDir::toNativeSeparators(folder).toStdString()});
  }
  auto repository =
      std::make_shared<LocalFileSaveRepository>(saves, localFileSystem(), loaded.catalog);
  ProgressLoad progress = repository->loadProgress().result();
  for (const std::string& file : progress.setAside)
    qWarning("The campaign progress file %s could not be read and is kept aside",
             qPrintable(QDir::toNativeSeparators(saves + u'/' + QString::fromStdString(file))));
  if (progress.recovered()) {
    // The player is told of the newest file; an older copy that did not read either adds
    // nothing they could act on.
    const QString path = saves + u'/' + QString::fromStdString(progress.setAside.front());
    loaded.notices.push_back(
        {progress.fromBackup ? NoticeKind::progressFromBackup : NoticeKind::progressReset,
         QDir::toNativeSeparators(path).toStdString()});
  }
  loaded.progress = std::move(progress.progress);
  loaded.saveRepository = std::move(repository);
  loaded.storeConfig = StoreConfig::read(bundle);
  readPlayersTranslations(*loaded.catalog, *loaded.prefs, environment);
  loaded.isTv = false;
  return loaded;
}

QFuture<LoadedServices> loadServicesInBackground(StartupEnvironment environment) {
  return QtConcurrent::run(
      [environment = std::move(environment)] { return loadServices(environment); });
}

std::unique_ptr<AppContext> makeAppContext(LoadedServices services,
                                           const StartupEnvironment& environment) {
  AppOverrides overrides;
  overrides.catalog = std::move(services.catalog);
  overrides.artIndex = std::move(services.artIndex);
  overrides.hubLayout = std::move(services.hubLayout);
  overrides.prefs = std::move(services.prefs);
  overrides.saveRepository = std::move(services.saveRepository);
  overrides.initialProgress = std::move(services.progress);
  overrides.isTv = services.isTv;
  overrides.bundle = environment.bundle;
  // The audio times its delayed sounds on the same clock as everything else.
  overrides.clock = environment.clock ? environment.clock : systemClock();
  overrides.audio = makePlayerAudio(environment.bundle, overrides.clock);
  // Steam pumps its callbacks on a timer, so it is opened here, on the window's thread.
  overrides.achievementPlatform = createAchievementPlatform(services.storeConfig, overrides.clock);
  overrides.systemLocales = environment.systemLocales;
  overrides.licenses = environment.licenses;
  overrides.notices = std::move(services.notices);
  return std::make_unique<AppContext>(std::move(overrides));
}

}  // namespace morvane
