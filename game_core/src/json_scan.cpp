#include "json_scan.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace morvane {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bytes that stand for themselves in a text: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c)
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool isContinuation(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

}  // namespace

void JsonScanner::skipSpace() {
  while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
    ++p_;
}

bool JsonScanner::consume(std::string_view bytes) {
  if (static_cast<std::size_t>(end_ - p_) < bytes.size()) return false;
  if (std::memcmp(p_, bytes.data(), bytes.size()) != 0) return false;
  p_ += bytes.size();
  return true;
}

void JsonScanner::readString(std::string& out) {
  expect('"');
  out.clear();
  for (;;) {
    // Characters that stand for themselves, checked and then appended in one run.
    const char* run = p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (kPlain[c]) {
        ++p_;
      } else if (c >= 0x80) {
        // Two- and three-byte letters whose continuation bytes may take any value are most of
        // a translated text; the rest is checked in full.
        const std::ptrdiff_t left = end_ - p_;
        if (c >= 0xC2 && c <= 0xDF && left > 1 && isContinuation(p_[1])) {
          p_ += 2;
        } else if (c >= 0xE1 && c <= 0xEF && c != 0xED && left > 2 && isContinuation(p_[1]) &&
                   isContinuation(p_[2])) {
          p_ += 3;
        } else {
          skipMultiByte();
        }
      } else {
        break;
      }
    }
    out.append(run, static_cast<std::size_t>(p_ - run));
    if (p_ == end_) unexpected();
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      return;
    }
    if (c == '\\') {
      appendEscape(out);
    } else {
      unexpected();  // a control character must be escaped
    }
  }
}

void JsonScanner::appendEscape(std::string& out) {
  ++p_;  // the backslash
  if (p_ == end_) unexpected();
  const char e = *p_++;
  switch (e) {
    case '"':
      out += '"';
      return;
    case '\\':
      out += '\\';
      return;
    case '/':
      out += '/';
      return;
    case 'b':
      out += '\b';
      return;
    case 'f':
      out += '\f';
      return;
    case 'n':
      out += '\n';
      return;
    case 'r':
      out += '\r';
      return;
    case 't':
      out += '\t';
      return;
    case 'u':
      break;
    default:
      unexpected();
  }
  const auto hex4 = [this]() -> char32_t {
    if (end_ - p_ < 4) unexpected();
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hexValue(*p_++);
      if (h < 0) unexpected();
      v = (v << 4) | static_cast<char32_t>(h);
    }
    return v;
  };
  char32_t cp = hex4();
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    // A high surrogate must be followed by an escaped low one.
    if (!consume(std::string_view("\\u"))) unexpected();
    const char32_t low = hex4();
    if (low < 0xDC00 || low > 0xDFFF) unexpected();
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
    unexpected();
  }
  appendUtf8(out, cp);
}

// One UTF-8 sequence, checked byte by byte as the general parser checks it.
void JsonScanner::skipMultiByte() {
  const auto b0 = static_cast<unsigned char>(*p_);
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  int continuation = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    continuation = 1;
  } else if (b0 == 0xE0) {
    continuation = 2;
    lo = 0xA0;
  } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
    continuation = 2;
  } else if (b0 == 0xED) {
    continuation = 2;
    hi = 0x9F;
  } else if (b0 == 0xF0) {
    continuation = 3;
    lo = 0x90;
  } else if (b0 >= 0xF1 && b0 <= 0xF3) {
    continuation = 3;
  } else if (b0 == 0xF4) {
    continuation = 3;
    hi = 0x8F;
  } else {
    unexpected();
  }
  if (end_ - p_ <= continuation) unexpected();
  for (int i = 1; i <= continuation; ++i) {
    const auto b = static_cast<unsigned char>(p_[i]);
    // Only the byte after the first has a narrower range.
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) unexpected();
  }
  p_ += continuation + 1;
}

std::string_view JsonScanner::numberToken(bool& integral) {
  const char* start = p_;
  consume('-');
  if (p_ == end_) unexpected();
  if (*p_ == '0') {
    ++p_;
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ != end_ && isDigit(*p_))
      ++p_;
  } else {
    unexpected();
  }
  integral = true;
  if (p_ != end_ && *p_ == '.') {
    integral = false;
    ++p_;
    if (p_ == end_ || !isDigit(*p_)) unexpected();
    while (p_ != end_ && isDigit(*p_))
      ++p_;
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    integral = false;
    ++p_;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !isDigit(*p_)) unexpected();
    while (p_ != end_ && isDigit(*p_))
      ++p_;
  }
  return std::string_view(start, static_cast<std::size_t>(p_ - start));
}

std::int64_t JsonScanner::readInt() {
  bool integral = false;
  const std::string_view token = numberToken(integral);
  if (!integral) unexpected();
  std::int64_t value = 0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
  if (res.ec != std::errc() || res.ptr != token.data() + token.size()) unexpected();
  return value;
}

double JsonScanner::readNumber() {
  bool integral = false;
  const std::string_view token = numberToken(integral);
  double value = 0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
  if (res.ec != std::errc() || res.ptr != token.data() + token.size() || !std::isfinite(value)) {
    unexpected();
  }
  // The parser keeps "-0" as the integer 0, which converts to +0.0.
  if (integral && value == 0) return 0.0;
  return value;
}

bool JsonScanner::readBool() {
  if (consume(std::string_view("true"))) return true;
  if (consume(std::string_view("false"))) return false;
  unexpected();
}

std::string_view JsonScanner::skipValue() {
  const char* start = p_;
  std::string scratch;
  int depth = 0;
  do {
    skipSpace();
    if (p_ == end_) unexpected();
    const char c = *p_;
    if (c == '"') {
      readString(scratch);
    } else if (c == '{' || c == '[') {
      ++depth;
      ++p_;
    } else if (c == '}' || c == ']') {
      if (--depth < 0) unexpected();
      ++p_;
    } else if (c == ',' || c == ':') {
      if (depth == 0) unexpected();
      ++p_;
    } else if (c == '-' || isDigit(c)) {
      bool integral = false;
      numberToken(integral);
    } else if (!consume(std::string_view("true")) && !consume(std::string_view("false")) &&
               !consume(std::string_view("null"))) {
      unexpected();
    }
  } while (depth > 0);
  return std::string_view(start, static_cast<std::size_t>(p_ - start));
}

}  // namespace morvane
