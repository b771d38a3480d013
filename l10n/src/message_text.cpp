/*
 * Appends numbers and text runs to a message under construction. For a run, the last character
 * already written and the first one to come are decoded from UTF-8 and classified, and a blank
 * goes between them when one is Han or kana and the other Latin. Empty or broken text decodes to
 * 0, which belongs to neither class and so adds no blank.
 */
#include "message_text.h"

#include <charconv>
#include <cstddef>

namespace morvane {
namespace {

// The code point of the UTF-8 sequence starting at `at`; 0 for a broken one.
char32_t decodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  // Rejects a sequence cut off by the end of the text and a lead byte that cannot start one.
  if (at + length > text.size() || lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0)) return 0;
  // Keeps the payload bits of the lead byte. For E3 81 AB the mask is 0x0F, leaving 3; the loop
  // then makes 0xC1 and 0x306B, a hiragana letter.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

char32_t firstOf(std::string_view text) {
  return text.empty() ? 0 : decodeAt(text, 0);
}

char32_t lastOf(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t at = text.size() - 1;
  // Continuation bytes have the top bits 10, so this steps back to the byte that starts the last
  // character.
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    --at;
  return decodeAt(text, at);
}

// Han ideographs, hiragana and katakana (the long vowel mark included, the middle dot not).
bool isHanOrKana(char32_t c) {
  return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF && c != 0x30FB) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

bool isLatinLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

}  // namespace

void appendDecimal(std::string& text, int value) {
  // A 32-bit int needs at most 11 characters, as in "-2147483648", so the conversion cannot run
  // out of room.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

void appendSetOff(std::string& text, std::string_view run) {
  const char32_t before = lastOf(text);
  const char32_t after = firstOf(run);
  if ((isHanOrKana(before) && isLatinLetter(after)) ||
      (isLatinLetter(before) && isHanOrKana(after)))
    text += ' ';
  text += run;
}

}  // namespace morvane
