/*
 * Loads the Steam client library at run time and binds the functions the game calls by their
 * exported names. openSteamUserStats drives the rest: it walks the candidate paths, keeps the
 * first library that loads, initialises it, asks it for the user-stats interface and fills the
 * function table. The order matters, since the interface is requested only after initialisation
 * has succeeded. An ordinary absence comes back as an empty optional, while a missing required
 * export is thrown and caught inside openSteamUserStats, so callers see only the empty result.
 */
#include "stores/steam_library.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace morvane {

namespace {

// A failure after the library loaded: the text follows "Steam unavailable: ".
class SteamUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename Fn>
Fn bind(const NativeLibrary& library, const char* name) {
  // The cast is unchecked, so Fn has to match the export's real C signature. A missing symbol
  // stays a null function pointer.
  return reinterpret_cast<Fn>(library.symbol(name));
}

template <typename Fn>
Fn require(const NativeLibrary& library, const char* name) {
  if (auto fn = bind<Fn>(library, name)) return fn;
  throw SteamUnavailable(std::string("the library does not export ") + name);
}

// Prefers the entry point that explains its failure and uses the plain bool one only when the
// first is not exported. A failure of the first is final; the second is not tried after it.
bool initialise(const NativeLibrary& library) {
  if (const auto initFlat = bind<steam_flat::InitFlat>(library, steam_flat::kInitFlat)) {
    std::array<char, steam_flat::kMessageBytes> message{};
    const std::int32_t code = initFlat(message.data());
    if (code == 0) return true;
    // The library may fill the whole buffer without ending the text.
    const std::size_t length = strnlen(message.data(), message.size());
    qWarning().noquote() << QStringLiteral("Steam init failed (%1): %2")
                                .arg(code)
                                .arg(QString::fromUtf8(message.data(), qsizetype(length)));
    return false;
  }
  if (const auto init = bind<steam_flat::Init>(library, steam_flat::kInit)) return init();
  throw SteamUnavailable(std::string("the library exports neither ") + steam_flat::kInitFlat +
                         " nor " + steam_flat::kInit);
}

// Tries the accessors in table order, v013 first. One that is exported but returns null does not
// end the search.
void* findUserStats(const NativeLibrary& library) {
  for (const char* version : steam_flat::kUserStatsVersions) {
    const std::string name = std::string(steam_flat::kUserStatsPrefix) + version;
    if (const auto get = bind<steam_flat::UserStats>(library, name.c_str())) {
      if (void* userStats = get()) return userStats;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<NativeLibrary> NativeLibrary::open(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return std::nullopt;
#ifdef _WIN32
  // Its own dependencies come only from its folder and the system folder.
  HMODULE handle =
      LoadLibraryExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), nullptr,
                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!handle) return std::nullopt;
  return NativeLibrary(reinterpret_cast<void*>(handle));
#else
  // RTLD_NOW resolves the library's functions while loading, so an incomplete library fails here
  // and not at its first call. RTLD_LOCAL keeps its symbols out of the lookups of other libraries.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  return NativeLibrary(handle);
#endif
}

void* NativeLibrary::symbol(const char* name) const {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

std::vector<QString> steamLibraryCandidates() {
  const QString appFolder = QCoreApplication::applicationDirPath();
#ifdef _WIN32
  std::vector<QString> candidates{
      QDir::toNativeSeparators(appFolder + QStringLiteral("/steam_api64.dll"))};
  std::array<wchar_t, MAX_PATH> system{};
  const UINT length = GetSystemDirectoryW(system.data(), UINT(system.size()));
  // On success the length excludes the ending null; when the buffer is too small it is the size
  // needed, and zero means failure. Only a length strictly between the two limits describes a
  // filled buffer.
  if (length > 0 && length < system.size())
    candidates.push_back(QString::fromWCharArray(system.data(), length) +
                         QStringLiteral("\\steam_api64.dll"));
  return candidates;
#elif defined(__APPLE__)
  return {appFolder + QStringLiteral("/libsteam_api.dylib")};
#else
  return {appFolder + QStringLiteral("/libsteam_api.so")};
#endif
}

std::optional<SteamUserStatsApi> openSteamUserStats(const std::vector<QString>& candidates) {
  std::optional<NativeLibrary> library;
  for (const QString& candidate : candidates) {
    library = NativeLibrary::open(candidate);
    // Later candidates are not tried even if this library then fails to initialise.
    if (library) break;
  }
  if (!library) return std::nullopt;
  try {
    if (!initialise(*library)) return std::nullopt;
    SteamUserStatsApi api;
    api.userStats = findUserStats(*library);
    if (!api.userStats) return std::nullopt;
    api.setAchievement = require<steam_flat::SetAchievement>(*library, steam_flat::kSetAchievement);
    api.storeStats = require<steam_flat::StoreStats>(*library, steam_flat::kStoreStats);
    // Stays null when the export is missing, so it must be tested before each call.
    api.requestCurrentStats =
        bind<steam_flat::RequestCurrentStats>(*library, steam_flat::kRequestCurrentStats);
    api.runCallbacks = require<steam_flat::RunCallbacks>(*library, steam_flat::kRunCallbacks);
    // The pointers outlive the local NativeLibrary object because its end does not unload the
    // library.
    return api;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Steam unavailable: ") + QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

}  // namespace morvane
