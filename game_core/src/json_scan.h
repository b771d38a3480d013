#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Reads JSON text in place, for the readers that take a known layout straight into records
// (saves, translation files) without building a tree. Whatever it does not expect, including
// any text the general parser would refuse, throws JsonScanner::Unexpected; the caller then
// reads the text with the general parser, so every error keeps that parser's message.
class JsonScanner {
 public:
  struct Unexpected {};

  explicit JsonScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  [[noreturn]] static void unexpected() { throw Unexpected{}; }

  bool atEnd() const { return p_ == end_; }
  char peek() const { return p_ == end_ ? '\0' : *p_; }
  // Spaces, tabs and line breaks, as JSON allows them between tokens.
  void skipSpace();
  bool consume(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  void expect(char c) {
    if (!consume(c)) unexpected();
  }
  // The exact bytes, when they come next; nothing is consumed otherwise.
  bool consume(std::string_view bytes);

  // A text value with its escapes decoded. Like the general parser, it refuses control
  // characters and bytes that are not UTF-8.
  void readString(std::string& out);
  std::string readString() {
    std::string s;
    readString(s);
    return s;
  }
  // An integer token that fits in 64 bits.
  std::int64_t readInt();
  // Any number token, as the real that the general parser's value converts to.
  double readNumber();
  bool readBool();
  // Steps over one value of any kind and returns the text it spans.
  std::string_view skipValue();

 private:
  // A number token checked against the JSON grammar; `integral` tells whether it has neither
  // fraction nor exponent.
  std::string_view numberToken(bool& integral);
  void appendEscape(std::string& out);
  void skipMultiByte();

  const char* p_;
  const char* end_;
};

}  // namespace morvane
