#include "json_scan.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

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

namespace {

// A text's bytes are checked by an automaton as the general parser checks them: UTF-8 letters
// of the ranges it allows, no control character, and the run ends at a quote or a backslash.
// A state is the bit offset of its slot in a byte's row, and the slot holds the state that
// byte leads to, so a step is one shift. Bits above the low six are left over from the row and
// ignored: x86 shifts by the low six bits alone, so the mask costs nothing.
enum State : unsigned {
  kBetween = 0,  // between letters
  kNeed1 = 6,    // continuation bytes still to come
  kNeed2 = 12,
  kNeed3 = 18,
  kAfterE0 = 24,  // the byte after these leads has a narrower range
  kAfterED = 30,
  kAfterF0 = 36,
  kAfterF4 = 42,
  kBad = 48,  // bad and end stay put, whatever follows
  kEnd = 54,
};

constexpr unsigned nextState(unsigned b, unsigned s) {
  if (s == kBad || s == kEnd) return s;
  if (s == kBetween) {
    if (b < 0x20 || b == '"' || b == '\\') return kEnd;
    if (b < 0x80) return kBetween;
    if (b >= 0xC2 && b <= 0xDF) return kNeed1;
    if (b == 0xE0) return kAfterE0;
    if (b == 0xED) return kAfterED;
    if (b >= 0xE1 && b <= 0xEF) return kNeed2;
    if (b == 0xF0) return kAfterF0;
    if (b >= 0xF1 && b <= 0xF3) return kNeed3;
    if (b == 0xF4) return kAfterF4;
    return kBad;
  }
  const unsigned lo = s == kAfterE0 ? 0xA0 : s == kAfterF0 ? 0x90 : 0x80;
  const unsigned hi = s == kAfterED ? 0x9F : s == kAfterF4 ? 0x8F : 0xBF;
  if (b < lo || b > hi) return kBad;
  if (s == kNeed1) return kBetween;
  if (s == kNeed2 || s == kAfterE0 || s == kAfterED) return kNeed1;
  return kNeed2;
}

constexpr auto kRows = [] {
  std::array<std::uint64_t, 256> rows{};
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned s = kBetween; s <= kEnd; s += 6)
      rows[b] |= std::uint64_t{nextState(b, s)} << s;
  }
  return rows;
}();

std::uint64_t step(std::uint64_t state, char byte) {
  return kRows[static_cast<unsigned char>(byte)] >> (state & 63);
}

std::uint64_t load(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, 8);
  return w;
}

// Whether any of eight bytes needs a look of its own: a control character, a quote, a backslash
// or a byte of a multi-byte letter.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
std::uint64_t flagged(std::uint64_t w) {
  const auto zeroIn = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t control = (w - 0x20 * kOnes) & ~w & kHighs;
  return (w & kHighs) | control | zeroIn(w ^ ('"' * kOnes)) | zeroIn(w ^ ('\\' * kOnes));
}

}  // namespace

void JsonScanner::skipPlain() {
  const char* p = p_;
  const char* const end = end_;
  std::uint64_t state = kBetween;
  // Eight bytes at a time: plain ASCII at a glance, anything else through the automaton, which
  // has no branch to mispredict. The word where the run ends is gone through again below.
  while (end - p >= 8) {
    if ((state & 63) == kBetween && !flagged(load(p))) {
      p += 8;
      continue;
    }
    std::uint64_t s = state;
    for (int i = 0; i < 8; ++i)
      s = step(s, p[i]);
    if ((s & 63) >= kBad) break;
    state = s;
    p += 8;
  }
  for (;; ++p) {
    if (p == end) {
      p_ = p;  // inside a text, so the caller refuses it
      return;
    }
    const std::uint64_t s = step(state, *p);
    if ((s & 63) == kEnd) {
      p_ = p;
      return;
    }
    if ((s & 63) == kBad) unexpected();
    state = s;
  }
}

void JsonScanner::readString(std::string& out) {
  expect('"');
  const char* run = p_;
  skipPlain();
  // Most texts have no escape and are copied once, at their full length.
  out.assign(run, static_cast<std::size_t>(p_ - run));
  for (;;) {
    if (p_ == end_) unexpected();
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      return;
    }
    if (c != '\\') unexpected();  // a control character must be escaped
    appendEscape(out);
    run = p_;
    skipPlain();
    out.append(run, static_cast<std::size_t>(p_ - run));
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

namespace {

// Builds the tree as the general parser's DOM builder does, from the scanner's tokens.
class TreeReader {
 public:
  explicit TreeReader(std::string_view text) : s_(text) {}

  Json document() {
    Json root = value(0);
    s_.skipSpace();
    if (!s_.atEnd()) JsonScanner::unexpected();
    return root;
  }

 private:
  // Deeper nesting is left to the general parser, which refuses it with its own message.
  static constexpr int kMaxDepth = kMaxJsonDepth;

  Json value(int depth) {
    s_.skipSpace();
    switch (s_.peek()) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"': {
        Json text(Json::value_t::string);
        s_.readString(text.get_ref<std::string&>());
        return text;
      }
      case 't':
      case 'f':
        return Json(s_.readBool());
      case 'n':
        if (!s_.consume(std::string_view("null"))) JsonScanner::unexpected();
        return Json();
      default:
        return number();
    }
  }

  // The general parser keeps an integer that fits as one (unsigned unless negative) and reads
  // every other number as a real.
  Json number() {
    bool integral = false;
    const std::string_view token = s_.numberToken(integral);
    const char* first = token.data();
    const char* last = first + token.size();
    if (integral) {
      if (token.front() == '-') {
        std::int64_t v = 0;
        const auto res = std::from_chars(first, last, v);
        if (res.ec == std::errc() && res.ptr == last) return Json(v);
      } else {
        std::uint64_t v = 0;
        const auto res = std::from_chars(first, last, v);
        if (res.ec == std::errc() && res.ptr == last) return Json(v);
      }
    }
    double x = 0;
    const auto res = std::from_chars(first, last, x);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(x)) JsonScanner::unexpected();
    return Json(x);
  }

  // Members and items wait on a stack of their own until their container closes, so that each
  // container is allocated once, at its size.
  Json object(int depth) {
    if (depth > kMaxDepth) JsonScanner::unexpected();
    s_.expect('{');
    Json obj(Json::value_t::object);
    s_.skipSpace();
    if (s_.consume('}')) return obj;
    const std::size_t first = members_.size();
    do {
      s_.skipSpace();
      std::string key;
      s_.readString(key);
      s_.skipSpace();
      s_.expect(':');
      Json member = value(depth);
      members_.emplace_back(std::move(key), std::move(member));
      s_.skipSpace();
    } while (s_.consume(','));
    s_.expect('}');
    auto& members = obj.get_ref<Json::object_t&>();
    members.reserve(members_.size() - first);
    for (auto it = members_.begin() + static_cast<std::ptrdiff_t>(first); it != members_.end();
         ++it) {
      // A repeated key keeps its first place and takes the last value.
      const auto [at, added] = members.emplace(std::move(it->first), std::move(it->second));
      if (!added) at->second = std::move(it->second);
    }
    members_.resize(first);
    return obj;
  }

  Json array(int depth) {
    if (depth > kMaxDepth) JsonScanner::unexpected();
    s_.expect('[');
    Json arr(Json::value_t::array);
    s_.skipSpace();
    if (s_.consume(']')) return arr;
    const std::size_t first = items_.size();
    do {
      items_.push_back(value(depth));
      s_.skipSpace();
    } while (s_.consume(','));
    s_.expect(']');
    arr.get_ref<Json::array_t&>().assign(
        std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(items_.end()));
    items_.resize(first);
    return arr;
  }

  JsonScanner s_;
  std::vector<std::pair<std::string, Json>> members_;
  std::vector<Json> items_;
};

}  // namespace

Json scanJson(std::string_view text) {
  try {
    return TreeReader(text).document();
  } catch (const JsonScanner::Unexpected&) {
    return parseJson(text);
  }
}

}  // namespace morvane
