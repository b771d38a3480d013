// A command's JSON as the app or a save may carry it: it reads back from its own text, and
// applied to a new game and to games well under way it never throws, never runs away, and
// leaves a state that saves and loads again.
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

struct Setting {
  std::shared_ptr<const Catalog> catalog;
  std::unique_ptr<GameEngine> engine;
  std::vector<std::shared_ptr<const GameState>> states;
};

const Setting& setting() {
  static const Setting s = [] {
    Setting out;
    out.catalog = Catalog::fromStrings(fixtures::contentTexts(
        std::filesystem::path(MORVANE_SOURCE_DIR) / "game_core/tests/fixtures/content"));
    out.engine = std::make_unique<GameEngine>(out.catalog);
    out.states = found::commandTargets(*out.engine);
    return out;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Setting& s = setting();
  const std::string fault = found::checkCommand(text, *s.engine, s.states);
  if (!fault.empty()) {
    std::fprintf(stderr, "core_command_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
