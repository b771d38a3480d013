// Any JSON text: its canonical form reads back to the same canonical form, and as a
// translation file it reads alike in place and through the general parser.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "found/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fault = morvane::found::checkJson(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "core_json_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
