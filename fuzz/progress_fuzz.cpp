// The progress file as a player or a bad disk may leave it: reading gives a Progress or
// nothing, never an error, and a Progress read back from its own text is the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/progress.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "progress_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using morvane::Progress;
  std::optional<Progress> progress;
  try {
    progress = Progress::read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (...) {
    fail("reading raised an error");
  }
  if (!progress) return 0;
  const std::string text = progress->toText();
  const auto again = Progress::read(text);
  if (!again) fail("its own text does not read");
  if (*again != *progress) fail("its own text reads as another record");
  if (again->toText() != text) fail("writing is not stable");
  // Stars are kept once per level, so a lookup sees the only entry.
  for (const auto& [level, stars] : progress->stars)
    if (progress->starsOf(level) != stars) fail("a level holds two star counts");
  return 0;
}
