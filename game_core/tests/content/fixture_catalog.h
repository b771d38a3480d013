#pragma once

// The hand-written test content under fixtures/content, for any test or benchmark that needs
// a catalog. The folder is found through MORVANE_CORE_FIXTURES unless one is passed.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "content/catalog.h"

namespace morvane::fixtures {

inline std::string readFixtureFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read fixture " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fifteen content files of a content folder, by name.
inline Catalog::Texts contentTexts(const std::filesystem::path& dir) {
  Catalog::Texts texts;
  for (std::string_view name : Catalog::kContentFiles) {
    texts.emplace(std::string(name), readFixtureFile(dir / name));
  }
  return texts;
}

// The translation files of a content folder that exist, by language code, as start-up
// gathers them.
inline Catalog::Texts translationTexts(const std::filesystem::path& dir) {
  Catalog::Texts texts;
  for (std::string_view code : Catalog::kTranslationLanguages) {
    const auto path = dir / "i18n" / (std::string(code) + ".json");
    if (std::filesystem::exists(path)) texts.emplace(std::string(code), readFixtureFile(path));
  }
  return texts;
}

#ifdef MORVANE_CORE_FIXTURES
inline std::filesystem::path fixtureContentDir() {
  return std::filesystem::path(MORVANE_CORE_FIXTURES) / "content";
}
inline Catalog::Texts fixtureTexts() {
  return contentTexts(fixtureContentDir());
}
inline Catalog::Texts fixtureTranslations() {
  return translationTexts(fixtureContentDir());
}

// Loaded once per test run; the catalog never changes, so tests may share it.
inline std::shared_ptr<const Catalog> fixtureCatalog() {
  static const std::shared_ptr<const Catalog> catalog =
      Catalog::fromStrings(fixtureTexts(), fixtureTranslations());
  return catalog;
}
#endif

}  // namespace morvane::fixtures
