// A save file as a player (or a broken disk) may leave it: the direct reader and the general
// one agree on every text, and a state that decodes plays a few months soundly against the
// test content and the shipped content, each month's state saving and loading again.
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

const std::vector<std::shared_ptr<const Catalog>>& catalogs() {
  static const std::vector<std::shared_ptr<const Catalog>> all = [] {
    const std::filesystem::path root(MORVANE_SOURCE_DIR);
    std::vector<std::shared_ptr<const Catalog>> out;
    for (const auto& dir : {root / "game_core/tests/fixtures/content",
                            root / "packages/game_content/assets/content"}) {
      out.push_back(Catalog::fromStrings(fixtures::contentTexts(dir)));
    }
    return out;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fault = found::checkSave(text, catalogs());
  if (!fault.empty()) {
    std::fprintf(stderr, "core_save_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
