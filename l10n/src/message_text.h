#pragma once

#include <string>

namespace morvane {

// Writes a count into a message: ASCII digits with a leading "-" when negative,
// no grouping and never the locale's own digits.
void appendDecimal(std::string& text, int value);

}  // namespace morvane
