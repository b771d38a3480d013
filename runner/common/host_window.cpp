/*
 * Works out window geometry and argument text by plain calculation, without calling a window
 * system or keeping state between calls. Scaling and fitting are separate steps: fitWindow does
 * not scale, so its area, origin and sizes must share one unit. It treats width and height
 * independently with the same rule. Arguments pass from UTF-16 units through surrogate pairing to
 * UTF-8 bytes, each string on its own.
 */
#include "host_window.h"

#include <algorithm>
#include <utility>

namespace morvane::host {

namespace {

// Widening first keeps the product from overflowing int, and keeps a negative coordinate signed
// although dpi is unsigned.
int scaled(int logical, unsigned dpi) {
  // Integer arithmetic truncates toward zero, exactly as the product cut to an integer would.
  return static_cast<int>(static_cast<long long>(logical) * dpi / 96);
}

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

Point scaledPoint(Point logical, unsigned dpi) {
  return {scaled(logical.x, dpi), scaled(logical.y, dpi)};
}

Size scaledSize(Size logical, unsigned dpi) {
  return {scaled(logical.width, dpi), scaled(logical.height, dpi)};
}

namespace {

// One axis of fitWindow: the start and the length within [from, from + room).
std::pair<int, int> fitAxis(int from, int room, int start, int length, int least) {
  // The minimum shrinks to the room first, so it cannot push the window out of the area.
  least = std::min(least, std::max(room, 0));
  start = std::max(start, from);
  const int margin = start - from;
  // With room 605, start 10, length 800 and least 600, the margins leave 585, the minimum raises
  // it to 600, and the start then moves back to 5.
  length = std::max(std::min(length, room - 2 * margin), least);
  if (start + length > from + room) start = std::max(from, from + room - length);
  return {start, length};
}

}  // namespace

Placement fitWindow(Rect area, Point origin, Size size, Size minimum) {
  const auto [x, width] =
      fitAxis(area.origin.x, area.size.width, origin.x, size.width, minimum.width);
  const auto [y, height] =
      fitAxis(area.origin.y, area.size.height, origin.y, size.height, minimum.height);
  return {{x, y},
          {width, height},
          {std::min(minimum.width, std::max(area.size.width, 0)),
           std::min(minimum.height, std::max(area.size.height, 0))}};
}

std::string wideToUtf8(const char16_t* text) {
  if (text == nullptr) return {};
  std::size_t length = 0;
  while (length < kMaxArgumentUnits && text[length] != 0)
    ++length;

  std::string out;
  // Three bytes per unit is the upper bound, as a pair needs four bytes for two units.
  out.reserve(length * 3);
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit)) {
      if (i + 1 >= length || !isLowSurrogate(text[i + 1])) return {};
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t code =
          0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(out, code);
      ++i;
    } else if (isLowSurrogate(unit)) {
      return {};
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::vector<std::string> entryArgumentsUtf8(const std::vector<std::u16string>& commandLine) {
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < commandLine.size(); ++i)
    arguments.push_back(wideToUtf8(commandLine[i].c_str()));
  return arguments;
}

}  // namespace morvane::host
