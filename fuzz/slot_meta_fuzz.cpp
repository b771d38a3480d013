// A slot summary as a player or a bad disk may leave it: reading gives a SlotMeta or
// nothing, never an error, its own text reads back the same, and sorting never fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/slot_meta.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "slot_meta_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<SlotMeta> meta;
  try {
    meta = SlotMeta::read(bytes);
    // Any text may stand where a time should be.
    (void)parseIsoTime(bytes);
  } catch (...) {
    fail("reading raised an error");
  }
  if (!meta) return 0;
  const std::string text = meta->toText();
  const auto again = SlotMeta::read(text);
  if (!again) fail("its own text does not read");
  if (*again != *meta) fail("its own text reads as another summary");
  if (again->toText() != text) fail("writing is not stable");

  SlotMeta older = *meta;
  older.slotId += "x";
  older.savedAt = "1970-01-01T00:00:00Z";
  std::vector<SlotMeta> slots{older, *meta};
  sortNewestFirst(slots);
  if (slots.size() != 2) fail("sorting lost a summary");
  const auto key = parseIsoTime(meta->savedAt);
  // A readable time after 1970 comes first; an unreadable one always comes last.
  if (key && *key > TimeKey{0, 0} && slots[0].slotId != meta->slotId)
    fail("a newer summary sorts after an older one");
  if (!key && slots[1].slotId != meta->slotId) fail("an unreadable time sorts first");
  return 0;
}
