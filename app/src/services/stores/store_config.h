#pragma once

#include <QFuture>
#include <string_view>

#include "platform/asset_bundle.h"

namespace morvane {

// The store switches of "assets/stores/stores.json". Only Steam is used on this platform;
// the "playGames" and "gameCenter" sections are checked and dropped.
struct StoreConfig {
  static constexpr const char* kAssetPath = "assets/stores/stores.json";

  // True only when "steam"."enabled" is the JSON value true.
  bool steamEnabled = false;

  // The configuration in the text; the default (Steam off) when the text is not JSON, is not
  // an object, a section is not an object or "playGames"."achievementIds" is not one.
  // Never fails and logs nothing.
  static StoreConfig fromText(std::string_view text);
  // Reads the asset on the calling thread; a missing or unreadable file gives the default.
  static StoreConfig read(const AssetBundle& bundle);
  // The same, read off the UI thread.
  static QFuture<StoreConfig> load(const AssetBundle& bundle);

  bool operator==(const StoreConfig&) const = default;
};

}  // namespace morvane
