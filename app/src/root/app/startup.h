#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/asset_bundle.h"
#include "state/notices.h"
#include "state/progress.h"
#include "stores/store_config.h"
#include "ui/licenses.h"

namespace morvane {

class AppContext;
class ArtIndex;
class Catalog;
class Clock;
class HubLayout;
class PrefsStore;
class SaveRepository;

// Why the game cannot start, in words for the player: the file and the reason.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where start-up finds its files; tests point it at fixture trees and folders of their own.
struct StartupEnvironment {
  AssetBundle bundle = AssetBundle::besideExecutable();
  QString appDataFolder;                       // empty: the platform's application-support folder
  std::function<QStringList()> systemLocales;  // empty: the platform's
  std::shared_ptr<Clock> clock;                // empty: the system clock
  // The licences shown on the settings screen's licence page.
  std::shared_ptr<LicenseRegistry> licenses = std::make_shared<LicenseRegistry>();
};

// Everything start-up loads before the root starts.
struct LoadedServices {
  std::shared_ptr<const Catalog> catalog;
  std::shared_ptr<const ArtIndex> artIndex;
  std::shared_ptr<const HubLayout> hubLayout;
  std::shared_ptr<PrefsStore> prefs;
  std::shared_ptr<SaveRepository> saveRepository;
  Progress progress;
  StoreConfig storeConfig;
  bool isTv = false;
  // What the player is told on the first screen: files set aside, a folder that cannot be
  // written in.
  std::vector<Notice> notices;
};

// The content files and the translations that exist; a missing translation is skipped.
// Throws StartupError.
std::shared_ptr<const Catalog> loadCatalog(const AssetBundle& bundle);

// Loads, one after another: the catalog, the art index, the city layout, the preferences,
// the save folder and the campaign progress. Runs on the calling thread; throws StartupError.
// A data folder the game cannot write in does not stop it: it plays, saving nothing.
LoadedServices loadServices(const StartupEnvironment& environment);

// The same on the thread pool, so the window's thread never waits for the disk.
QFuture<LoadedServices> loadServicesInBackground(StartupEnvironment environment);

// The root scope of the containers, from what start-up loaded.
std::unique_ptr<AppContext> makeAppContext(LoadedServices services,
                                           const StartupEnvironment& environment);

// The application-support folder: named after the company and the product, so these two
// strings are part of where the player's files live.
inline constexpr const char* kCompanyName = "Morvane Studio";
inline constexpr const char* kProductName = "Morvane";

}  // namespace morvane
