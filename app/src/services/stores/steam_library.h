#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

// The few entry points of the Steam client library's flat C interface that the game calls,
// declared here from their exported names and C signatures.
namespace steam_flat {
// Fills a 1,024-byte buffer with a message when it fails; 0 is success.
using InitFlat = std::int32_t (*)(char* message);
using Init = bool (*)();
using UserStats = void* (*)();
using RequestCurrentStats = bool (*)(void* userStats);
using SetAchievement = bool (*)(void* userStats, const char* name);
using StoreStats = bool (*)(void* userStats);
using RunCallbacks = void (*)();

inline constexpr std::size_t kMessageBytes = 1024;
inline constexpr const char* kInitFlat = "SteamAPI_InitFlat";
inline constexpr const char* kInit = "SteamAPI_Init";
inline constexpr const char* kUserStatsPrefix = "SteamAPI_SteamUserStats_";
inline constexpr const char* kUserStatsVersions[] = {"v013", "v012", "v011"};
inline constexpr const char* kRequestCurrentStats = "SteamAPI_ISteamUserStats_RequestCurrentStats";
inline constexpr const char* kSetAchievement = "SteamAPI_ISteamUserStats_SetAchievement";
inline constexpr const char* kStoreStats = "SteamAPI_ISteamUserStats_StoreStats";
inline constexpr const char* kRunCallbacks = "SteamAPI_RunCallbacks";
}  // namespace steam_flat

// A native library opened by its full path. It is never unloaded: Steam stays bound until
// the process ends.
class NativeLibrary {
 public:
  // None when the path is not absolute or the library does not load. A bare or relative
  // name is never handed to the system's library search.
  static std::optional<NativeLibrary> open(const QString& path);
  // The exported symbol, or null.
  void* symbol(const char* name) const;

 private:
  explicit NativeLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

// The user-stats interface of an initialised Steam client with the functions bound to it.
struct SteamUserStatsApi {
  void* userStats = nullptr;
  steam_flat::RequestCurrentStats requestCurrentStats = nullptr;  // optional export
  steam_flat::SetAchievement setAchievement = nullptr;
  steam_flat::StoreStats storeStats = nullptr;
  steam_flat::RunCallbacks runCallbacks = nullptr;
};

// Where the library may be: the application's own folder, and on Windows the system folder.
std::vector<QString> steamLibraryCandidates();

// Loads the first candidate that opens, initialises Steam, finds the user-stats interface
// and binds the functions. None when Steam cannot be used; a failed initialisation logs
// "Steam init failed (<code>): <message>", any other failure after loading
// "Steam unavailable: <why>". A library that does not load, SteamAPI_Init returning false
// and a missing user-stats interface log nothing.
std::optional<SteamUserStatsApi> openSteamUserStats(const std::vector<QString>& candidates);

}  // namespace morvane
