// The settings file as a player may leave it: whatever the text, reading it never fails,
// the mended fields stay in range, and writing the store back is stable.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app_localizations.h"
#include "content/catalog.h"
#include "persistence/prefs_store.h"
#include "state/settings.h"

namespace {

using namespace morvane;

// Being noreturn, it lets callers go on as if the failed condition cannot hold afterwards.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "settings_fuzz: %s\n", what);
  std::abort();
}

// Reads the real content files from the source tree fixed at build time. A file that cannot be
// opened stops the run, since the settings checks need a complete catalog.
std::shared_ptr<const Catalog> loadCatalog() {
  const std::filesystem::path dir =
      std::filesystem::path(MORVANE_SOURCE_DIR) / "packages/game_content/assets/content";
  Catalog::Texts content;
  for (const std::string_view name : Catalog::kContentFiles) {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) fail("cannot read the shipped content");
    content.emplace(std::string(name), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return Catalog::fromStrings(content);
}

bool inUnit(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

void checkMended(const Settings& s) {
  if (!inUnit(s.effectsVolume) || !inUnit(s.musicVolume)) fail("volume outside 0..1");
  const auto& supported = AppLocalizations::supportedLocales;
  // An empty language passes as a value of its own; any other must be in the supported list.
  if (!s.language.empty() &&
      std::find(supported.begin(), supported.end(), s.language) == supported.end()) {
    fail("unsupported language");
  }
  // Zero is accepted besides the range 0.5 to 3.0. The range test is negated as a whole so that
  // NaN, which fails every comparison, is reported too.
  if (s.uiScale != 0.0 && !(s.uiScale >= 0.5 && s.uiScale <= 3.0)) fail("scale out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Loaded on the first input and kept, so later inputs do not read the files again.
  static const auto catalog = loadCatalog();
  PrefMap values;
  try {
    values = PrefsStore::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const PrefsFormatError&) {
    // Refusing the text with this error is a permitted result; any other exception escapes and
    // ends the run.
    return 0;
  }

  const Settings settings = Settings::read(*PrefsStore::inMemory(values), *catalog);
  checkMended(settings);

  // What the store writes reads back to the same settings and writes the same text again.
  const std::string written = PrefsStore::serialize(values);
  PrefMap reread;
  try {
    reread = PrefsStore::parse(written);
  } catch (const PrefsFormatError&) {
    fail("the store cannot read its own file");
  }
  // The text comparison must come first, because the next check moves the map away.
  if (PrefsStore::serialize(reread) != written) fail("a rewrite changes the file");
  if (!(Settings::read(*PrefsStore::inMemory(std::move(reread)), *catalog) == settings)) {
    fail("a rewrite changes the settings");
  }
  return 0;
}
