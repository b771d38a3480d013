/*
 * Checks how JSON text becomes a tree, how typed values are read from it, how a reading is stopped
 * part way, and how a tree is written in canonical form. Text goes through parseJson, and the
 * typed readers then pick members from the resulting object; canonicalJson goes the other way,
 * with sorted keys and one fixed form for numbers and strings. Trees are compared with those of
 * the JSON library itself, and reals are written and read back to show that nothing is lost. The
 * stop tests depend on a guard whose scope decides when the flag counts.
 */
#include "json_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "errors.h"
#include "expect_error.h"
#include "int_limits.h"
#include "json_stop.h"

namespace morvane {
namespace {

using testing_support::errorOf;

using testing_support::kMax;
using testing_support::kMin;

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Integers too large for 64 bits
// arrive as reals, and casting such a real to an integer is undefined in C++, so the value has to
// be clamped to the nearest end of the range.
TEST(JsonReaders, ReadIntTruncatesRealsAndClampsOutOfRange) {
  struct Case {
    const char* json;
    std::int64_t want;
  };
  const Case cases[] = {
      {R"({"n":3.0})", 3},
      {R"({"n":2.9})", 2},
      {R"({"n":-2.9})", -2},
      {R"({"n":7})", 7},
      {R"({"n":-7})", -7},
      {R"({"n":9223372036854775807})", kMax},
      {R"({"n":-9223372036854775808})", kMin},
      {R"({"n":18446744073709551615})", kMax},
      {R"({"n":-9223372036854775809})", kMin},
      {R"({"n":1e30})", kMax},
      {R"({"n":-1e30})", kMin},
      {R"({"n":123456789012345678901234567890})", kMax},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readInt(parseJson(c.json), "n"), c.want) << c.json;
}

// A null member counts as absent: it takes the default if there is one and is a FormatError if
// not. A member of the wrong type is a TypeError even when a default is given, so bad data is not
// hidden by it.
TEST(JsonReaders, MissingAndWrongTypes) {
  // The near misses are deliberate: digits in a string are no integer, 1 is no boolean, and one
  // wrong element spoils a whole list.
  const Json obj = parseJson(R"({"n":null,"s":"3","b":1,"list":["a",2],"objs":[1]})");
  EXPECT_EQ(errorOf<FormatError>([&] { readInt(obj, "n"); }), "Missing int \"n\"");
  EXPECT_EQ(errorOf<FormatError>([&] { readDouble(obj, "x"); }), "Missing number \"x\"");
  EXPECT_EQ(errorOf<FormatError>([&] { readString(obj, "x"); }), "Missing string \"x\"");
  EXPECT_EQ(readInt(obj, "absent", 24), 24);
  EXPECT_EQ(readInt(obj, "n", 24), 24);
  EXPECT_EQ(readIntOrNull(obj, "n"), std::nullopt);
  EXPECT_EQ(readString(obj, "absent", "dflt"), "dflt");
  EXPECT_FALSE(readBool(obj, "absent"));
  EXPECT_TRUE(readBool(obj, "absent", true));
  EXPECT_THROW(readInt(obj, "s"), TypeError);
  EXPECT_THROW(readInt(obj, "s", 1), TypeError);
  EXPECT_THROW(readString(obj, "b"), TypeError);
  EXPECT_THROW(readBool(obj, "b"), TypeError);
  EXPECT_THROW(readStringList(obj, "list"), TypeError);
  EXPECT_TRUE(readStringList(obj, "absent").empty());
  EXPECT_THROW(asMapList(obj["objs"]), TypeError);
  // Null stands for an empty list here, while asMap accepts nothing but an object.
  EXPECT_TRUE(asMapList(Json()).empty());
  EXPECT_THROW(asMap(Json()), TypeError);
  EXPECT_THROW(asMap(Json::array()), TypeError);
}

TEST(JsonReaders, ReadDoubleAndLists) {
  const Json obj = parseJson(R"({"i":5,"r":2.5,"names":["x","y"],"objs":[{"a":1},{"b":2}]})");
  EXPECT_EQ(readDouble(obj, "i"), 5.0);
  EXPECT_EQ(readDouble(obj, "r"), 2.5);
  EXPECT_EQ(readDouble(obj, "absent", 1.5), 1.5);
  EXPECT_EQ(readStringList(obj, "names"), (std::vector<std::string>{"x", "y"}));
  const auto objs = asMapList(obj["objs"]);
  // Stops the test before the second element is read from a list that is too short.
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(readInt(*objs[1], "b"), 2);
}

TEST(JsonReaders, MalformedTextIsAFormatError) {
  EXPECT_THROW(parseJson("{\"a\":"), FormatError);
  EXPECT_THROW(parseJson(""), FormatError);
}

// The reader builds its trees itself: they must be the library's own, member order and
// repeated keys (first place, last value) included, and it must refuse what the library does.
TEST(JsonReaders, TreesAreTheLibrarysOwn) {
  const std::string texts[] = {
      R"({"b":1,"a":[true,false,null],"c":{"z":"\u00e9","y":-0.5e3}})",
      R"({"a":1,"b":2,"a":3})",
      R"({"a":{"x":[1]},"a":{"y":2}})",
      R"([[],{},[[[]]],{"":""}])",
      R"([18446744073709551615,-9223372036854775808,1e308,0.1])",
      R"(  "text"  )",
      "42",
      "null",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Json ours = parseJson(text);
    const Json theirs = Json::parse(text);
    EXPECT_EQ(ours, theirs);
    // Equality alone would let the integer 1 pass for the real 1.0; the written text tells them
    // apart and also shows the order of members.
    EXPECT_EQ(ours.dump(), theirs.dump());
  }
  for (const char* bad : {"{\"a\":1}x", "[1,]", "{\"a\" 1}", "[1", "{\"a\":[1,{\"b\":}]}"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseJson(bad), FormatError);
  }
}

// An array and an object too large to be put in place in one stretch, the object's keys
// repeated across stretches: the library's own reader takes minutes over such an object.
TEST(JsonReaders, LargeArraysAndObjectsKeepEveryValueInItsPlace) {
  // With 1000 more values than keys, k0 to k999 occur twice and the other keys once.
  constexpr int kValues = 70000;
  constexpr int kKeys = 69000;
  std::string text = R"({"big":[)";
  for (int i = 0; i < kValues; ++i)
    text += std::to_string(i) + ",";
  // The closing text value also takes up the comma left by the loop, which would otherwise make
  // the array invalid.
  text += R"("end"])";
  for (int i = 0; i < kValues; ++i)
    text += ",\"k" + std::to_string(i % kKeys) + "\":" + std::to_string(i);
  text += R"(,"after":{"x":[{}, []]}})";
  const Json tree = parseJson(text);
  // The distinct keys, plus "big" before them and "after" behind them.
  ASSERT_EQ(tree.size(), 2u + kKeys);
  const Json& big = tree.at("big");
  ASSERT_EQ(big.size(), kValues + 1u);
  for (int i = 0; i < kValues; ++i)
    ASSERT_EQ(big[static_cast<std::size_t>(i)], i) << i;
  EXPECT_EQ(big.back(), "end");
  int place = 0;
  for (const auto& [key, value] : tree.items()) {
    if (place == 0) {
      EXPECT_EQ(key, "big");
    } else if (place <= kKeys) {
      // "big" takes place 0, so key k stands at place k + 1. Key k0 is written with 0 and later
      // with 69000, and must show 69000; k999 must show 69999, while k1000 occurs once and keeps
      // 1000.
      const int k = place - 1;
      ASSERT_EQ(key, "k" + std::to_string(k));
      // A repeated key keeps its first place and takes its last value.
      ASSERT_EQ(value, k < kValues - kKeys ? k + kKeys : k) << key;
    } else {
      EXPECT_EQ(key, "after");
      EXPECT_EQ(value, Json::parse(R"({"x":[{}, []]})"));
    }
    ++place;
  }
}

// The outer object stays an object and only loses its members; a value with nothing inside it is
// left as it was.
TEST(JsonReaders, DisposingEmptiesATreeFromItsLeavesUp) {
  Json tree = parseJson(R"({"a":[1,[2,{"b":[3]}]],"c":{"d":{}},"e":4})");
  disposeJson(tree);
  EXPECT_EQ(tree, Json::object());
  Json scalar = 5;
  disposeJson(scalar);
  EXPECT_EQ(scalar, 5);
}

// Once the reading on its thread is to stop, a reader gives up where it is; afterwards, and on
// a thread that was not told, reading goes on as ever.
TEST(JsonReaders, AReadingAskedToStopGivesUp) {
  // Declared before the guard so that it outlives it: the guard watches this very flag, as the
  // change further down shows.
  std::atomic<bool> stop = true;
  {
    const JsonParseStop guard(stop);
    EXPECT_TRUE(jsonReadingStopped());
    EXPECT_EQ(errorOf<FormatError>([] { parseJson("[1,2,3]"); }), "The reading was stopped");
    EXPECT_THROW(stopIfJsonReadingStopped(), FormatError);
    // Clearing the flag while the guard still stands is enough for reading to work again.
    stop = false;
    EXPECT_EQ(parseJson("[1,2,3]").size(), 3u);
  }
  // The guard is gone, so raising the flag no longer reaches this thread.
  stop = true;
  EXPECT_FALSE(jsonReadingStopped());
  EXPECT_NO_THROW(stopIfJsonReadingStopped());
  EXPECT_EQ(parseJson("[1,2,3]").size(), 3u);
}

// The parser reads one string, however long, as a single token: a reader asked to stop looks
// inside it too, often enough that a string of megabytes keeps it no more than a small step.
// Without a stop the string reads whole.
TEST(JsonReaders, AStopIsLookedForInsideALongString) {
  // 8 MiB, which at one look every 256 KiB makes at least 32 looks.
  constexpr std::size_t kLength = std::size_t{8} << 20;
  const std::string text = "[\"" + std::string(kLength, 'a') + "\"]";
  std::atomic<bool> stop = false;
  const JsonParseStop guard(stop);
  // The counter may already hold looks from earlier readings, so only the difference counts.
  const std::uint64_t before = jsonStopLooks();
  const Json read = parseJson(text);
  ASSERT_EQ(read.at(0).get_ref<const std::string&>().size(), kLength);
  EXPECT_GE(jsonStopLooks() - before, kLength / (std::size_t{256} << 10))
      << "at least one look every 256 KiB";
}

// Keys go in out of order at each level, including in an object inside an array, so sorting only
// the outermost object would fail. The real 2.0 must also keep its fraction.
TEST(CanonicalJson, SortsKeysAtEveryDepth) {
  Json inner = Json::object();
  inner["d"] = Json::array({Json{{"z", 0}, {"y", 1}}});
  inner["c"] = 2.0;
  Json doc = Json::object();
  doc["b"] = 1;
  doc["a"] = inner;
  EXPECT_EQ(canonicalJson(doc), R"({"a":{"c":2.0,"d":[{"y":1,"z":0}]},"b":1})");
}

// Byte order and UTF-16 order disagree above U+FFFF. U+1F600 is the surrogate pair D83D DE00, and
// D83D is below FF21, so it sorts before U+FF21 although its first UTF-8 byte, F0, is above EF.
TEST(CanonicalJson, OrdersKeysByUtf16CodeUnits) {
  Json doc = Json::object();
  for (const char* k : {"b", "aa", "a", "Z", "\xEF\xBC\xA1" /* U+FF21 */,
                        "\xF0\x9F\x98\x80" /* U+1F600 */, "\xC3\xA9", ""}) {
    doc[k] = 0;
  }
  EXPECT_EQ(canonicalJson(doc),
            "{\"\":0,\"Z\":0,\"a\":0,\"aa\":0,\"b\":0,\"\xC3\xA9\":0,"
            "\"\xF0\x9F\x98\x80\":0,\"\xEF\xBC\xA1\":0}");
  EXPECT_TRUE(utf16Less("\xF0\x9F\x98\x80", "\xEF\xBC\xA1"));
  EXPECT_FALSE(utf16Less("\xEF\xBC\xA1", "\xF0\x9F\x98\x80"));
  // Characters below the surrogates still come first: D7FF is less than D83D.
  EXPECT_TRUE(utf16Less("\xED\x9F\xBF" /* U+D7FF */, "\xF0\x9F\x98\x80"));
  // Equal keys are not less than each other, which a sort needs from its comparison.
  EXPECT_FALSE(utf16Less("same", "same"));
}

// A whole real keeps ".0" so that it is not taken for an integer, and negative zero keeps its
// sign. Plain digits are used up to 1e20 and down to 0.000001; 1e21 and 1e-7 switch to an
// exponent.
TEST(CanonicalJson, WritesRealsInShortestRoundTripForm) {
  struct Case {
    double x;
    const char* want;
  };
  const Case cases[] = {
      {3.0, "3.0"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000.0"},
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {0.000001, "0.000001"},
      {123.456, "123.456"},
      {1.2345678901234568e20, "123456789012345680000.0"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1.5e300, "-1.5e+300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canonicalJson(Json(c.x)), c.want) << c.want;
  // JSON has no way to write infinity or NaN, so they are refused, also when they sit inside an
  // array.
  EXPECT_THROW(canonicalJson(Json(std::numeric_limits<double>::infinity())), ArgumentError);
  EXPECT_THROW(canonicalJson(Json::array({std::nan("")})), ArgumentError);
}

TEST(CanonicalJson, RealsReadBackToTheSameDouble) {
  // A fixed seed gives the same numbers on every run. It must not be zero, because the shifts and
  // exclusive ors below would then yield zero forever.
  std::uint64_t s = 88172645463325252ULL;
  for (int i = 0; i < 20000; ++i) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // Taking the raw bits as a double spreads the cases over the whole range of exponents, where
    // random decimal values would cluster.
    const double x = std::bit_cast<double>(s);
    if (!std::isfinite(x)) continue;
    const std::string text = canonicalJson(Json(x));
    const Json back = parseJson(text);
    // The text must read back as a real, not as an integer of equal value.
    ASSERT_TRUE(back.is_number_float()) << text;
    ASSERT_EQ(back.get<double>(), x) << text;
  }
}

TEST(CanonicalJson, EscapesOnlyWhatJsonRequires) {
  EXPECT_EQ(canonicalJson(Json("a\nb\"c\\d")), R"("a\nb\"c\\d")");
  // The slash stays as it is, and control characters without a short escape get four lower-case
  // hex digits. The length covers exactly the seven characters given.
  EXPECT_EQ(canonicalJson(Json(std::string("\b\t\f\r\x01\x1f/", 7))), R"("\b\t\f\r\u0001\u001f/")");
  // Letters beyond ASCII are written as their own UTF-8 bytes, not as escapes.
  EXPECT_EQ(canonicalJson(Json("Привет 日本")), "\"Привет 日本\"");
  EXPECT_EQ(canonicalJson(Json::array({nullptr, true, false, -12, Json::array()})),
            "[null,true,false,-12,[]]");
  EXPECT_EQ(canonicalJson(Json::object()), "{}");
}

}  // namespace
}  // namespace morvane
