#pragma once

#include <string>
#include <vector>

// What the desktop host decides before any window exists: where the window goes, how large it
// is at a screen's DPI, how the command line reaches the module, and the exit codes. Plain
// functions, so every platform's host shares them and they are tested anywhere.
namespace morvane::host {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// In logical pixels, at 96 DPI.
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 800};
inline constexpr Size kMinimumWindowSize{400, 600};
inline constexpr const char* kWindowTitle = "Morvane";

enum ExitCode : int {
  kExitNormal = 0,
  kExitNoWindow = 1,
  // The system could not deliver the window's messages; the game did not end normally.
  kExitMessageLoopFailed = 2,
};

// Each coordinate times dpi / 96, cut toward zero.
Point scaledPoint(Point logical, unsigned dpi);
Size scaledSize(Size logical, unsigned dpi);

// A part of the screen: the free area of a monitor, without its task bars.
struct Rect {
  Point origin;
  Size size;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where the window goes, how large it is, and how small it may be dragged; all outer sizes.
struct Placement {
  Point origin;
  Size size;
  Size minimum;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The wanted placement where it fits in the free area of the screen. Where it does not, the
// window keeps its origin and gives up size until it ends as far from the area's far edge as
// the origin is from its near one, never below the minimum; a window the minimum still holds
// too large moves back inside. The minimum itself is never larger than the area.
Placement fitWindow(Rect area, Point origin, Size size, Size minimum);

// The longest argument the host converts, in UTF-16 code units.
inline constexpr std::size_t kMaxArgumentUnits = 32767;

// A zero-terminated UTF-16 string in UTF-8. A null string, and one holding an invalid sequence
// (a lone surrogate), give the empty string; only the first kMaxArgumentUnits units count.
std::string wideToUtf8(const char16_t* text);

// The arguments after the program name, each converted on its own so that a bad one leaves
// the others where they were.
std::vector<std::string> entryArgumentsUtf8(const std::vector<std::u16string>& commandLine);

}  // namespace morvane::host
