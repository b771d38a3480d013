/*
 * Checks the window geometry and the argument conversion through tables of inputs and expected
 * results, without opening a window. The geometry tests feed in the host's own constants, so a
 * change to the default origin, size or minimum means working out the tables again. The fitting
 * test also checks rules that hold for every row, and the conversion tests cover whole command
 * lines first and then the length limit.
 */
#include "host_window.h"

#include <gtest/gtest.h>

namespace morvane::host {
namespace {

TEST(HostWindowTest, PlacementScalesWithTheScreenDpiAndCutsTowardZero) {
  struct Case {
    unsigned dpi;
    Point origin;
    Size size;
    Size minimum;
  };
  const Case cases[] = {
      {96, {10, 10}, {1280, 800}, {400, 600}},
      {120, {12, 12}, {1600, 1000}, {500, 750}},
      {144, {15, 15}, {1920, 1200}, {600, 900}},
      // 110 / 96 = 1.1458…: 11.458 → 11, 1466.67 → 1466, 916.67 → 916, 458.3 → 458, 687.5 → 687
      {110, {11, 11}, {1466, 916}, {458, 687}},
  };
  // The trace names the failing row, since all rows share the same expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(scaledPoint(kWindowOrigin, c.dpi), c.origin);
    EXPECT_EQ(scaledSize(kWindowSize, c.dpi), c.size);
    EXPECT_EQ(scaledSize(kMinimumWindowSize, c.dpi), c.minimum);
  }
}

TEST(HostWindowTest, TheFirstWindowFitsTheFreeAreaOfItsScreen) {
  struct Case {
    const char* name;
    Rect area;
    Placement expected;
  };
  // Most rows follow from the margin of 10 on both sides: a height of 800 leaves 800 - 2 * 10 =
  // 780. With the bar on top, the origin moves from 10 to 40, the margin becomes 0 and the full
  // 760 is used.
  const Case cases[] = {
      {"a large screen keeps the placement",
       {{0, 0}, {1920, 1040}},
       {{10, 10}, {1280, 800}, {400, 600}}},
      {"exactly room for it and its margins",
       {{0, 0}, {1300, 820}},
       {{10, 10}, {1280, 800}, {400, 600}}},
      {"a 1280 x 800 screen: the same margin on the far sides",
       {{0, 0}, {1280, 800}},
       {{10, 10}, {1260, 780}, {400, 600}}},
      {"a task bar along the bottom", {{0, 0}, {1280, 760}}, {{10, 10}, {1260, 740}, {400, 600}}},
      {"a task bar along the top moves the origin into the free area",
       {{0, 40}, {1280, 760}},
       {{10, 40}, {1260, 760}, {400, 600}}},
      {"room for the minimum but not for its margins",
       {{0, 0}, {1024, 610}},
       {{10, 10}, {1004, 600}, {400, 600}}},
      {"too short for the minimum below the origin: it moves up",
       {{0, 0}, {1024, 605}},
       {{10, 5}, {1004, 600}, {400, 600}}},
      {"smaller than the minimum: the minimum is the screen",
       {{0, 0}, {800, 450}},
       {{10, 0}, {780, 450}, {400, 450}}},
      {"tiny", {{0, 0}, {320, 240}}, {{0, 0}, {320, 240}, {320, 240}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placement placed = fitWindow(c.area, kWindowOrigin, kWindowSize, kMinimumWindowSize);
    EXPECT_EQ(placed.origin, c.expected.origin);
    EXPECT_EQ(placed.size, c.expected.size);
    EXPECT_EQ(placed.minimum, c.expected.minimum);
    // These four hold whatever the table says: the outer edge stays inside the area, even where a
    // row's expected numbers were worked out wrongly.
    EXPECT_GE(placed.origin.x, c.area.origin.x);
    EXPECT_GE(placed.origin.y, c.area.origin.y);
    EXPECT_LE(placed.origin.x + placed.size.width, c.area.origin.x + c.area.size.width);
    EXPECT_LE(placed.origin.y + placed.size.height, c.area.origin.y + c.area.size.height);
  }
}

TEST(HostWindowTest, ArgumentsAreConvertedOneByOneAfterTheProgramName) {
  struct Case {
    const char* name;
    std::vector<std::u16string> commandLine;
    std::vector<std::string> expected;
  };
  // Built unit by unit, because a string literal cannot spell a lone surrogate as a universal
  // character name.
  const std::u16string lone{u'a', static_cast<char16_t>(0xD800), u'b'};
  const std::u16string trailing{u'x', static_cast<char16_t>(0xDC00)};
  const std::u16string endsHigh{u'x', static_cast<char16_t>(0xD83D)};
  const Case cases[] = {
      {"nothing but the program", {u"morvane.exe"}, {}},
      {"no program name at all", {}, {}},
      {"plain and spaced", {u"morvane.exe", u"--level", u"two words"}, {"--level", "two words"}},
      {"every UTF-8 length",
       {u"C:\\p.exe", u"\u00e9\u0645\u65e5\U0001F600"},
       {"\xC3\xA9\xD9\x85\xE6\x97\xA5\xF0\x9F\x98\x80"}},
      {"lone surrogates become empty in place",
       {u"morvane.exe", u"first", lone, trailing, endsHigh, u"last"},
       {"first", "", "", "", "last"}},
      {"empty argument", {u"morvane.exe", u""}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entryArgumentsUtf8(c.commandLine), c.expected);
  }
}

TEST(HostWindowTest, WideToUtf8HandlesNullAndOverlongStrings) {
  EXPECT_EQ(wideToUtf8(nullptr), "");

  // Each 'a' is one unit and one byte, so the size of the result equals the number of units read.
  std::u16string longest(kMaxArgumentUnits + 10, u'a');
  EXPECT_EQ(wideToUtf8(longest.c_str()).size(), kMaxArgumentUnits);

  // Cut in the middle of a pair, the rest is a lone surrogate.
  std::u16string split(kMaxArgumentUnits - 1, u'a');
  split += u"\U0001F600";
  // The high half is the last unit that counts and the low half lies past the limit, so the whole
  // result is empty, including the letters before it.
  EXPECT_EQ(wideToUtf8(split.c_str()), "");
}

}  // namespace
}  // namespace morvane::host
