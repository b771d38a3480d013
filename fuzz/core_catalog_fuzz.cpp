// A content file as a modder may leave it. The input's first line names the file (or
// "i18n/<code>.json"), the rest is its text, put in place of the test content's file: content
// that loads starts every level and plays a couple of months soundly, so every fault of the
// content is found when it is read, never in play.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/fixture_catalog.h"
#include "found/input_checks.h"

namespace {

using namespace morvane;

const std::filesystem::path& contentDir() {
  static const std::filesystem::path dir =
      std::filesystem::path(MORVANE_SOURCE_DIR) / "game_core/tests/fixtures/content";
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Catalog::Texts content = fixtures::contentTexts(contentDir());
  static const Catalog::Texts translations = fixtures::translationTexts(contentDir());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string fault = found::checkContent(input, content, translations);
  if (!fault.empty()) {
    std::fprintf(stderr, "core_catalog_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
