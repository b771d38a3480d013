// A stand-in for the Steam client library: it exports the flat entry points the game binds,
// counts every call and remembers what it was given. Each scenario is this file built with
// one FAKE_STEAM_* definition, which leaves out or changes one entry point.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::map<std::string, int> calls;
std::string names;
void* lastUserStats = nullptr;
bool requestResult = true;
bool fillWholeMessage = false;

// Distinct addresses, so a test can tell which version's interface was used.
int v011Interface, v012Interface, v013Interface;

void count(const char* function) {
  ++calls[function];
}

}  // namespace

// ---- what the test reads and sets

FAKE_EXPORT int FakeSteam_Count(const char* function) {
  const auto it = calls.find(function);
  return it == calls.end() ? 0 : it->second;
}
FAKE_EXPORT const char* FakeSteam_Names() {
  return names.c_str();
}
FAKE_EXPORT void* FakeSteam_LastUserStats() {
  return lastUserStats;
}
FAKE_EXPORT void* FakeSteam_Interface(const char* version) {
  if (std::strcmp(version, "v011") == 0) return &v011Interface;
  if (std::strcmp(version, "v012") == 0) return &v012Interface;
  return &v013Interface;
}
FAKE_EXPORT void FakeSteam_Reset() {
  calls.clear();
  names.clear();
  lastUserStats = nullptr;
  requestResult = true;
  fillWholeMessage = false;
}
FAKE_EXPORT void FakeSteam_SetRequestResult(bool result) {
  requestResult = result;
}
FAKE_EXPORT void FakeSteam_FillWholeMessage(bool fill) {
  fillWholeMessage = fill;
}

// ---- the flat interface

#ifndef FAKE_STEAM_NO_INIT_FLAT
FAKE_EXPORT std::int32_t SteamAPI_InitFlat(char* message) {
  count("SteamAPI_InitFlat");
#ifdef FAKE_STEAM_INIT_FAILS
  if (fillWholeMessage)
    std::memset(message, 'x', 1024);
  else
    std::strcpy(message, "No Steam client is running");
  return 1;
#else
  (void)message;
  return 0;
#endif
}
#endif

FAKE_EXPORT bool SteamAPI_Init() {
  count("SteamAPI_Init");
  return true;
}

#ifndef FAKE_STEAM_ONLY_V011
// A newer interface the client does not offer: the game must go on to the next version.
FAKE_EXPORT void* SteamAPI_SteamUserStats_v013() {
  count("SteamAPI_SteamUserStats_v013");
  return nullptr;
}
FAKE_EXPORT void* SteamAPI_SteamUserStats_v012() {
  count("SteamAPI_SteamUserStats_v012");
  return &v012Interface;
}
#endif

FAKE_EXPORT void* SteamAPI_SteamUserStats_v011() {
  count("SteamAPI_SteamUserStats_v011");
  return &v011Interface;
}

#ifndef FAKE_STEAM_NO_REQUEST_STATS
FAKE_EXPORT bool SteamAPI_ISteamUserStats_RequestCurrentStats(void* userStats) {
  count("SteamAPI_ISteamUserStats_RequestCurrentStats");
  lastUserStats = userStats;
  return requestResult;
}
#endif

FAKE_EXPORT bool SteamAPI_ISteamUserStats_SetAchievement(void* userStats, const char* name) {
  count("SteamAPI_ISteamUserStats_SetAchievement");
  lastUserStats = userStats;
  if (!names.empty()) names += ',';
  names += name;
#ifdef FAKE_STEAM_SET_FAILS
  return false;
#else
  return true;
#endif
}

FAKE_EXPORT bool SteamAPI_ISteamUserStats_StoreStats(void* userStats) {
  count("SteamAPI_ISteamUserStats_StoreStats");
  lastUserStats = userStats;
  return true;
}

#ifndef FAKE_STEAM_NO_RUN_CALLBACKS
FAKE_EXPORT void SteamAPI_RunCallbacks() {
  count("SteamAPI_RunCallbacks");
}
#endif
