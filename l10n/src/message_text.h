#pragma once

#include <string>
#include <string_view>

namespace morvane {

// Writes a count into a message: ASCII digits with a leading "-" when negative,
// no grouping and never the locale's own digits.
void appendDecimal(std::string& text, int value);

// Appends a text parameter, or the words that follow one. Where a Han or kana character meets a
// Latin letter at the joint, one blank sets them apart, as Japanese and Chinese typesetting sets
// off a Latin word inside its own: 「純資産 JPY 1,500,000に」. Figures, punctuation, blanks and
// Hangul at the joint are joined as they are.
void appendSetOff(std::string& text, std::string_view run);

}  // namespace morvane
