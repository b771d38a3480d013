#include "message_text.h"

#include <charconv>

namespace morvane {

void appendDecimal(std::string& text, int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

}  // namespace morvane
