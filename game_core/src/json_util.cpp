/*
 * Turns JSON text into a tree, reads typed values out of such a tree, and writes trees back as
 * text. Parsing checks the nesting depth and NUL bytes first, then lets the library's parser drive
 * a builder through callbacks; a per-thread pointer to a stop flag lets that work be abandoned
 * midway. The readers look members up through one function that treats null like an absent key,
 * and they report a missing value and a wrong type with different errors. The canonical writer
 * sorts members by the UTF-16 order of their keys, so the order in which a tree holds them does
 * not affect its output.
 */
#include "json_util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "det_math.h"
#include "errors.h"
#include "json_stop.h"

namespace morvane {
namespace {

// The key is not escaped, so the result is fit for messages but not for JSON output.
std::string quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s += '"';
  s += key;
  s += '"';
  return s;
}

[[noreturn]] void wrongType(std::string_view key, std::string_view wanted) {
  throw TypeError("Expected " + std::string(wanted) + " for " + quoted(key));
}

// Decodes the code point starting at s[i]; malformed bytes count as single units.
char32_t decodeAt(std::string_view s, std::size_t i) {
  // The lead byte tells the length, and each continuation byte adds six bits: E2 82 AC gives
  // 0x2000 | 0x80 | 0x2C = 0x20AC. A continuation byte past the end counts as 0, so a sequence cut
  // short never reads outside the text.
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> char32_t {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0;
  };
  if (b0 < 0x80) return b0;
  if ((b0 & 0xE0) == 0xC0) return ((b0 & 0x1F) << 6) | cont(1);
  if ((b0 & 0xF0) == 0xE0) return ((b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  if ((b0 & 0xF8) == 0xF0) return ((b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  return b0;
}

// Orders code points as their UTF-16 forms order: a supplementary character (a surrogate
// pair, D800–DBFF first) sorts below the BMP characters from E000 on.
std::uint32_t utf16Rank(char32_t cp) {
  // U+FF21 ranks as 0x20FF21, above U+1F600, just as its unit FF21 is above the surrogate D83D.
  // The offset is large enough for whatever decodeAt returns, since its four-byte form yields at
  // most 0x1FFFFF.
  if (cp >= 0xE000 && cp <= 0xFFFF) return static_cast<std::uint32_t>(cp) + 0x200000;
  return static_cast<std::uint32_t>(cp);
}

}  // namespace

// Counts brackets only and does not check that they match; that is left to the parser. It must run
// before a tree is built, because disposeJson recurses as deep as the tree nests.
void checkJsonDepth(std::string_view text) {
  int depth = 0;
  bool inText = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\') {
        // The byte after a backslash is stepped over, so an escaped quote does not end the text
        // and brackets behind it are not counted.
        ++i;
      } else if (c == '"') {
        inText = false;
      }
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxJsonDepth open containers pass; one more is refused.
      if (++depth > kMaxJsonDepth) throw FormatError("Nested too deeply");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

namespace {

// Points at a flag owned by the caller; null while no JsonParseStop lives on this thread.
thread_local const std::atomic<bool>* parseStop = nullptr;
thread_local std::uint64_t stopLooks = 0;

}  // namespace

// The flag is kept by address, so it must outlive this object. Keeping the previous pointer lets
// these objects nest, with the innermost one in force.
JsonParseStop::JsonParseStop(const std::atomic<bool>& stop) : previous_(parseStop) {
  parseStop = &stop;
}

JsonParseStop::~JsonParseStop() {
  // Restoring is right only when the objects end in reverse order of creation, on the thread that
  // created them.
  parseStop = previous_;
}

bool jsonReadingStopped() {
  const std::atomic<bool>* stop = parseStop;
  if (!stop) return false;
  ++stopLooks;
  // Relaxed order is enough: the flag only asks to give up, and no other data is read on the
  // strength of it.
  return stop->load(std::memory_order_relaxed);
}

std::uint64_t jsonStopLooks() {
  return stopLooks;
}

void stopIfJsonReadingStopped() {
  if (jsonReadingStopped()) throw FormatError("The reading was stopped");
}

// Empties the tree from the innermost containers outwards, so each nested container is already
// empty when its parent clears it. A container stays behind as an empty one of its kind, and a
// plain value is left as it is.
void disposeJson(Json& tree) noexcept {
  // Parsed trees nest at most kMaxJsonDepth deep, so the recursion is bounded.
  if (tree.is_array()) {
    auto& elements = tree.get_ref<Json::array_t&>();
    for (Json& element : elements)
      if (element.is_structured()) disposeJson(element);
    elements.clear();
  } else if (tree.is_object()) {
    auto& members = tree.get_ref<Json::object_t&>();
    for (auto& member : members)
      if (member.second.is_structured()) disposeJson(member.second);
    members.clear();
  }
}

namespace {

// Counted in values, not in bytes.
constexpr std::size_t kStretch = 65536;

// Values kept in stretches of at most kStretch: growing moves at most one stretch, and each
// stretch is given back in one piece as soon as its values have gone into place. Freeing
// millions of values one by one, as a deque does, held a reader up for most of a second.
template <typename T>
class Stretches {
 public:
  // Value number 65537 opens a second stretch. When parts_ itself grows, only the inner vectors'
  // handles move, not the values.
  void push_back(T value) {
    if (parts_.empty() || parts_.back().size() == kStretch) parts_.emplace_back();
    parts_.back().push_back(std::move(value));
    ++size_;
  }
  // Counts everything ever pushed, even after stretches have been emptied through parts(), so it
  // gives the room to reserve.
  std::size_t size() const { return size_; }
  std::vector<std::vector<T>>& parts() { return parts_; }

 private:
  std::vector<std::vector<T>> parts_;
  std::size_t size_ = 0;
};

// Builds the tree as the library's own parser does (a repeated key keeps its first place and
// its last value), and gives up at the next value once the reading on this thread is to stop.
// Its steps stay short however large the file: the values of an open array or object wait in
// stretches and go into place when it closes, a stretch at a time. The library grows an object
// by copying its members' trees whole, since their keys are const.
class TreeBuilder {
 public:
  // root receives the outermost value once that is complete, so it must outlive the builder. The
  // stop pointer is tested only for null; the flag itself is read through the thread's own
  // pointer.
  TreeBuilder(Json& root, const std::atomic<bool>* stop) : root_(root), stop_(stop) {}
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;
  // Containers are still open here only when parsing ended early, through a stop or an error.
  ~TreeBuilder() {
    for (Open& open : open_)
      dispose(open);
  }

  bool stopped() const { return stopped_; }

  // Each callback returns goOn()'s answer, directly or by way of add or open; false makes the
  // library's parser end without raising an error.
  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return add(Json(value)); }
  bool string(Json::string_t& value) { return add(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(true); }
  // The key waits in the open object until add pairs it with the value that follows.
  bool key(Json::string_t& value) {
    open_.back().key = std::move(value);
    return goOn();
  }
  // Moves the waiting members into a finished object and hands it to add. Popping first matters:
  // add must find the parent on top of the stack, not the object being closed.
  bool end_object() {
    Open top = std::move(open_.back());
    open_.pop_back();
    Json object(Json::value_t::object);
    auto& members = object.get_ref<Json::object_t&>();
    // Repeated keys are counted too, so this is an upper bound and emplace_back below never
    // reallocates. A reallocation would leave the views in places dangling, as they point into the
    // stored keys.
    members.reserve(top.members.size());
    // The members stay where they are (the room is reserved), so their keys can be looked up.
    std::unordered_map<std::string_view, std::size_t> places;
    for (auto& part : top.members.parts()) {
      if (!goOn()) return discard(top, object);
      for (auto& [key, value] : part) {
        // For {"a":1,"b":2,"a":3} the third member finds place 0 and replaces 1 with 3, which
        // gives {"a":3,"b":2}.
        if (auto place = places.find(key); place != places.end()) {
          Json& kept = (members.begin() + static_cast<std::ptrdiff_t>(place->second))->second;
          disposeJson(kept);
          kept = std::move(value);
        } else {
          // emplace_back does not look for an equal key; places has just done so by hash, which
          // keeps large objects from needing a linear search per member.
          members.emplace_back(std::move(key), std::move(value));
          places.emplace(members.back().first, members.size() - 1);
        }
      }
      // Swapping with an empty vector gives the memory back at once, where clear() would keep the
      // capacity.
      std::vector<std::pair<std::string, Json>>().swap(part);
    }
    return add(std::move(object));
  }
  bool start_array(std::size_t) { return open(false); }
  // Works as end_object does, without keys to compare. The reserved room keeps the moves below
  // from regrowing the array.
  bool end_array() {
    Open top = std::move(open_.back());
    open_.pop_back();
    Json array(Json::value_t::array);
    auto& elements = array.get_ref<Json::array_t&>();
    elements.reserve(top.elements.size());
    for (std::vector<Json>& part : top.elements.parts()) {
      if (!goOn()) return discard(top, array);
      std::move(part.begin(), part.end(), std::back_inserter(elements));
      std::vector<Json>().swap(part);
    }
    return add(std::move(array));
  }
  // As a template it throws the error with the type the parser passed in, which parseJson then
  // catches as a library exception.
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // A container still being read. Only members or elements is filled, as the object flag says, and
  // key holds the name of the member whose value is awaited.
  struct Open {
    bool object = false;
    std::string key;
    Stretches<std::pair<std::string, Json>> members;
    Stretches<Json> elements;
  };

  // Once set, stopped_ stays set, so a flag cleared later cannot revive a parse that was given up.
  bool goOn() {
    if (stop_ && jsonReadingStopped()) stopped_ = true;
    return !stopped_;
  }
  bool open(bool object) {
    open_.push_back(Open{object, {}, {}, {}});
    return goOn();
  }
  // Stores a finished value in the innermost open container, or as the root when none is open. The
  // look for a stop comes after storing, so the value already has an owner that will dispose of
  // it.
  bool add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (Open& top = open_.back(); top.object) {
      top.members.push_back({std::move(top.key), std::move(value)});
    } else {
      top.elements.push_back(std::move(value));
    }
    return goOn();
  }
  static void dispose(Open& open) noexcept {
    for (auto& part : open.members.parts())
      for (auto& member : part)
        disposeJson(member.second);
    for (auto& part : open.elements.parts())
      for (Json& element : part)
        disposeJson(element);
  }
  // Called between stretches: top holds those not yet moved and built those already in place, so
  // both need disposing. The destructor cannot reach top, which has left the stack.
  bool discard(Open& top, Json& built) {
    dispose(top);
    disposeJson(built);
    return false;
  }

  Json& root_;
  const std::atomic<bool>* stop_;
  std::vector<Open> open_;
  bool stopped_ = false;
};

// Thrown from inside the parser's reading of the text once the reading is to stop.
struct ReadingStopped {};

// The text's bytes as the parser takes them, one at a time, looking for a stop every
// kStopStride of them: the parser reads one string, however long, as a single token without a
// callback, and a slot of one 60 MB string held a stopping reader for seconds.
class StoppingChars {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  static constexpr std::size_t kStopStride = std::size_t{1} << 16;

  explicit StoppingChars(const char* at) : at_(at) {}
  reference operator*() const { return *at_; }
  StoppingChars& operator++() {
    // Each iterator carries its own countdown, and a copy goes on from the count it was copied
    // with. Throwing is what gets out of the middle of a token, where the parser makes no callback
    // that could return false.
    ++at_;
    if (--untilLook_ == 0) {
      untilLook_ = kStopStride;
      if (jsonReadingStopped()) throw ReadingStopped{};
    }
    return *this;
  }
  StoppingChars operator++(int) {
    StoppingChars before = *this;
    ++*this;
    return before;
  }
  // Only the position counts: the end iterator never advances, so its countdown differs from that
  // of the one being read.
  bool operator==(const StoppingChars& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t untilLook_ = kStopStride;
};

}  // namespace

// Every failure of the parser itself leaves as a FormatError, including a stop, whichever way it
// was noticed.
Json parseJson(std::string_view text) {
  stopIfJsonReadingStopped();
  checkJsonDepth(text);
  // The parser takes a NUL byte for the end of the text and would pass over whatever follows
  // it; JSON has no place for one.
  if (text.find('\0') != std::string_view::npos)
    throw FormatError("Unexpected NUL byte in the JSON text");
  Json root;
  TreeBuilder builder(root, parseStop);
  bool stopped = false;
  try {
    // The iterator that looks for stops is used only while a JsonParseStop lives here; otherwise
    // the parser reads the text directly.
    if (parseStop) {
      const char* const start = text.data();
      Json::sax_parse(StoppingChars(start), StoppingChars(start + text.size()), &builder);
    } else {
      Json::sax_parse(text, &builder);
    }
  } catch (const nlohmann::json::exception& e) {
    // The root may already be filled: in "[1] x" the array is complete before the parser meets the
    // x.
    disposeJson(root);
    throw FormatError(e.what());
  } catch (const ReadingStopped&) {
    stopped = true;
  }
  // A stop seen in a callback ends sax_parse normally, while one seen inside a token arrives as
  // ReadingStopped; both end here with the same message.
  if (stopped || builder.stopped()) {
    disposeJson(root);
    throw FormatError("The reading was stopped");
  }
  return root;
}

// Returns null for an absent key and for an explicit null alike. The pointer leads into obj, so it
// is good only while obj lives unchanged.
const Json* field(const Json& obj, std::string_view key) {
  if (!obj.is_object()) throw TypeError("Expected an object");
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// The unsigned test must come first, because the library's is_number_integer is also true for
// unsigned values. Those above the signed range are clamped: 9223372036854775808 gives
// 9223372036854775807.
std::int64_t jsonToInt(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) return DetMath::truncToInt(v.get<double>());
  throw TypeError("Expected a number");
}

// Absent or null is a FormatError, while a value of another kind is a TypeError.
std::int64_t readInt(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) throw FormatError("Missing int " + quoted(key));
  if (!v->is_number()) wrongType(key, "a number");
  return jsonToInt(*v);
}

// The fallback stands in only for an absent or null member; a value of the wrong kind still
// throws.
std::int64_t readInt(const Json& obj, std::string_view key, std::int64_t fallback) {
  const Json* v = field(obj, key);
  if (!v) return fallback;
  if (!v->is_number()) wrongType(key, "a number");
  return jsonToInt(*v);
}

std::optional<std::int64_t> readIntOrNull(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "a number");
  return jsonToInt(*v);
}

double readDouble(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) throw FormatError("Missing number " + quoted(key));
  if (!v->is_number()) wrongType(key, "a number");
  // Integers are accepted too, but past 2^53 they may round: 9007199254740993 becomes
  // 9007199254740992.
  return v->get<double>();
}

double readDouble(const Json& obj, std::string_view key, double fallback) {
  const Json* v = field(obj, key);
  if (!v) return fallback;
  if (!v->is_number()) wrongType(key, "a number");
  return v->get<double>();
}

std::optional<double> readDoubleOrNull(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "a number");
  return v->get<double>();
}

std::string readString(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) throw FormatError("Missing string " + quoted(key));
  if (!v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

std::string readString(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* v = field(obj, key);
  if (!v) return std::string(fallback);
  if (!v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

std::optional<std::string> readStringOrNull(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

// Numbers such as 0 and 1 are not taken as booleans; they throw.
bool readBool(const Json& obj, std::string_view key, bool fallback) {
  const Json* v = field(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) wrongType(key, "a boolean");
  return v->get<bool>();
}

// An absent or null member gives an empty list, but a single element that is not a string, null
// included, refuses the whole list.
std::vector<std::string> readStringList(const Json& obj, std::string_view key) {
  std::vector<std::string> out;
  const Json* v = field(obj, key);
  if (!v) return out;
  if (!v->is_array()) wrongType(key, "an array of strings");
  out.reserve(v->size());
  for (const Json& e : *v) {
    if (!e.is_string()) wrongType(key, "an array of strings");
    out.push_back(e.get<std::string>());
  }
  return out;
}

const Json& asMap(const Json& value) {
  if (!value.is_object()) throw TypeError("Expected an object");
  return value;
}

// The pointers lead into value, which must outlive them unchanged. A null value gives an empty
// list, while a null element throws.
std::vector<const Json*> asMapList(const Json& value) {
  std::vector<const Json*> out;
  if (value.is_null()) return out;
  if (!value.is_array()) throw TypeError("Expected an array of objects");
  out.reserve(value.size());
  for (const Json& e : value)
    out.push_back(&asMap(e));
  return out;
}

bool utf16Less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i])
    ++i;
  // One string is a prefix of the other, so the shorter sorts first; equal strings give false, as
  // std::sort requires.
  if (i == n) return a.size() < b.size();
  const auto ca = static_cast<unsigned char>(a[i]);
  const auto cb = static_cast<unsigned char>(b[i]);
  if (ca < 0x80 && cb < 0x80) return ca < cb;
  // Step back to the first byte of the code point that holds the difference.
  std::size_t start = i;
  // Looking at a alone is enough for well-formed text, as all bytes before i are equal in both.
  // For C3 A9 against C3 A8 the difference is at 1, start goes back to 0, and E9 is compared with
  // E8.
  while (start > 0 && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80)
    --start;
  return utf16Rank(decodeAt(a, start)) < utf16Rank(decodeAt(b, start));
}

void appendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs of characters that need no escape are appended whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escaped, 6);
      }
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void appendInt(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

// Writes the shortest digits that read back as the same double, in plain form for middling sizes
// and with an exponent otherwise. The result has a fraction or an exponent in every case, so a
// parser reads it as a real and not as an integer.
void appendReal(std::string& out, double x) {
  if (!std::isfinite(x)) throw ArgumentError("Cannot write a non-finite number to JSON");
  // Zero would otherwise fall below 1e-6 and be written with an exponent.
  if (x == 0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  // sci is "[-]d[.ddd]e[+-]xx": split into sign, digits and decimal exponent.
  const char* p = sci;
  const char* const end = res.ptr;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The shortest form of a double has at most 17 digits.
  char digits[20];
  int nd = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  ++p;
  const bool negativeExponent = *p == '-';
  // from_chars does not accept a plus sign, so the sign is read by hand.
  if (*p == '-' || *p == '+') ++p;
  int exponent = 0;
  std::from_chars(p, end, exponent);
  if (negativeExponent) exponent = -exponent;

  if (negative) out += '-';
  const double ax = std::fabs(x);
  if (ax >= 1e-6 && ax < 1e21) {
    if (exponent >= 0) {
      // 1500 is "1.5e+03": digits 15 and exponent 3, so two zeros are added and the result is
      // 1500.0.
      if (nd <= exponent + 1) {
        out.append(digits, static_cast<std::size_t>(nd));
        out.append(static_cast<std::size_t>(exponent + 1 - nd), '0');
        out += ".0";
      } else {
        // 12.75 is "1.275e+01": exponent 1 puts two digits before the point and the other two
        // after it.
        out.append(digits, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits + exponent + 1, static_cast<std::size_t>(nd - exponent - 1));
      }
    } else {
      // 0.00025 is "2.5e-04": exponent -4 puts three zeros between the point and the digits 25.
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(nd));
    }
  } else {
    // The exponent carries a sign but no leading zeros: 2.5e-07 is written as 2.5e-7, and 1e21 as
    // 1e+21.
    out += digits[0];
    if (nd > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(nd - 1));
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    appendInt(out, exponent < 0 ? -exponent : exponent);
  }
}

std::string formatReal(double x) {
  std::string out;
  appendReal(out, x);
  return out;
}

// No spaces are written. An integer 1 and a real 1.0 stay distinct, as "1" and "1.0". If a value
// cannot be written, the exception leaves out with the part written so far.
void appendCanonicalJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      appendInt(out, value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      // An unsigned value may exceed what appendInt's signed parameter holds.
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      appendReal(out, value.get<double>());
      break;
    case Json::value_t::string:
      appendJsonString(out, value.get_ref<const std::string&>());
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : value) {
        if (!first) out += ',';
        first = false;
        appendCanonicalJson(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      // Pointers are sorted instead of members, so the tree keeps its own order and nothing is
      // copied.
      std::vector<const std::pair<const std::string, Json>*> items;
      items.reserve(value.size());
      for (const auto& kv : value.get_ref<const Json::object_t&>())
        items.push_back(&kv);
      std::sort(items.begin(), items.end(),
                [](const auto* x, const auto* y) { return utf16Less(x->first, y->first); });
      out += '{';
      bool first = true;
      for (const auto* kv : items) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, kv->first);
        out += ':';
        appendCanonicalJson(out, kv->second);
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
      throw ArgumentError("Cannot write this value to JSON");
  }
}

// Meant for display, not for parsing: strings and keys appear without quotes or escapes, and
// members keep the tree's order. {"a":"x, y"} becomes {a: x, y}.
void describeJson(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, value] : v.items()) {
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        describeJson(out, value);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : v) {
        if (!first) out += ", ";
        first = false;
        describeJson(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      out += v.get_ref<const std::string&>();
      break;
    case Json::value_t::number_float: {
      const double x = v.get<double>();
      // formatReal throws for a non-finite number, whereas the library's dump writes null.
      out += std::isfinite(x) ? formatReal(x) : v.dump();
      break;
    }
    default:
      out += v.dump();
      break;
  }
}

std::string canonicalJson(const Json& value) {
  std::string out;
  appendCanonicalJson(out, value);
  return out;
}

}  // namespace morvane
