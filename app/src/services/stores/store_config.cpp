#include "stores/store_config.h"

#include "json_util.h"

namespace morvane {

namespace {

// Thrown for a file that must count as absent.
struct Malformed {};

const Json* section(const Json& root, const char* name) {
  const auto it = root.find(name);
  if (it == root.end()) return nullptr;
  if (!it->is_object()) throw Malformed{};
  return &*it;
}

bool enabled(const Json* section) {
  if (!section) return false;
  const auto it = section->find("enabled");
  return it != section->end() && it->is_boolean() && it->get<bool>();
}

// The mobile stores' sections are dropped here, but a file they could not read counts as
// broken on every platform.
void checkMobileSections(const Json* playGames) {
  if (!playGames) return;
  const auto it = playGames->find("achievementIds");
  if (it != playGames->end() && !it->is_object()) throw Malformed{};
}

}  // namespace

StoreConfig StoreConfig::fromText(std::string_view text) {
  try {
    const Json root = parseJson(text);
    if (!root.is_object()) return {};
    checkMobileSections(section(root, "playGames"));
    section(root, "gameCenter");
    const Json* steam = section(root, "steam");
    StoreConfig config;
    config.steamEnabled = enabled(steam);
    return config;
  } catch (...) {
    return {};
  }
}

StoreConfig StoreConfig::read(const AssetBundle& bundle) {
  const AssetText file = bundle.readText(QString::fromLatin1(kAssetPath));
  return file.ok() ? fromText(file.text) : StoreConfig{};
}

QFuture<StoreConfig> StoreConfig::load(const AssetBundle& bundle) {
  return bundle.loadText(QString::fromLatin1(kAssetPath))
      .then(QtFuture::Launch::Sync,
            [](const AssetText& file) { return file.ok() ? fromText(file.text) : StoreConfig{}; })
      .onFailed([] { return StoreConfig{}; });
}

}  // namespace morvane
