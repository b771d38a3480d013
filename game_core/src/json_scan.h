#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json_util.h"

namespace morvane {

// Reads JSON text in place, for the readers that take a known layout straight into records
// (saves, translation files) without building a tree, and for scanJson. Whatever it does not
// expect, including any text the general parser would refuse, throws JsonScanner::Unexpected;
// the caller then reads the text with the general parser, so every error keeps that parser's
// message.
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
  // A number token checked against the JSON grammar; `integral` tells whether it has neither
  // fraction nor exponent.
  std::string_view numberToken(bool& integral);
  // An integer token that fits in 64 bits.
  std::int64_t readInt();
  // Any number token, as the real that the general parser's value converts to.
  double readNumber();
  bool readBool();
  // Steps over one value of any kind and returns the text it spans.
  std::string_view skipValue();

 private:
  void appendEscape(std::string& out);
  // Steps over bytes that stand for themselves; stops at a quote, a backslash, a control
  // character or the end.
  void skipPlain();

  const char* p_;
  const char* end_;
};

// The text as a tree, equal to what parseJson gives for it (the same value types, a repeated key
// keeps its first place and takes its last value), read with the scanner. Text the scanner does
// not take, and nesting deeper than it follows, goes to parseJson, so every error keeps that
// parser's message.
Json scanJson(std::string_view text);

}  // namespace morvane
