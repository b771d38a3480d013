/*
 * Loads the game's content and translations from the source tree into one shared catalog, and
 * builds a region's terms from it. A content file must be there, while a translation file may be
 * absent.
 */
#include "support/shipped_catalog.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "app_localizations.h"

namespace morvane::testing_support {

namespace {

const std::filesystem::path kContentDir =
    std::filesystem::path(MORVANE_SOURCE_DIR) / "packages/game_content/assets/content";

// Gives nullopt when the file does not open, leaving the caller to decide whether that matters; a
// read that breaks off throws instead of returning part of the text.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("Cannot read " + path.string());
  return text;
}

std::shared_ptr<const Catalog> load() {
  Catalog::Texts content;
  for (const std::string_view name : Catalog::kContentFiles) {
    auto text = readFile(kContentDir / name);
    if (!text) throw std::runtime_error("Cannot read " + (kContentDir / name).string());
    content.emplace(std::string(name), std::move(*text));
  }
  Catalog::Texts translations;
  for (const std::string_view code : Catalog::kTranslationLanguages) {
    const auto path = kContentDir / "i18n" / (std::string(code) + ".json");
    if (auto text = readFile(path)) translations.emplace(std::string(code), std::move(*text));
  }
  return Catalog::fromStrings(content, translations);
}

}  // namespace

// If load throws, the static stays unset and the next call tries again.
std::shared_ptr<const Catalog> shippedCatalog() {
  static const std::shared_ptr<const Catalog> catalog = load();
  return catalog;
}

// The region must be in the catalog and the language one the lookup knows, as its result is
// dereferenced.
Terms shippedTerms(std::string_view regionId, std::string_view language) {
  const auto catalog = shippedCatalog();
  return Terms(catalog->regions.at(regionId), *lookupAppLocalizations(language),
               std::string(language), catalog->translations);
}

}  // namespace morvane::testing_support
