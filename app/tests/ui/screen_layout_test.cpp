#include "ui/screen_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* nameOf(GameLayout g) {
  switch (g) {
    case GameLayout::sheet:
      return "sheet";
    case GameLayout::rail:
      return "rail";
    case GameLayout::pane:
      return "pane";
  }
  return "?";
}

TEST(ScreenLayout_SizeClassesFollowTheThresholds, Table) {
  struct Case {
    double w, h;
    bool isShort, landscape;
    GameLayout game;
    double paneWidth;
  };
  const Case cases[] = {
      {800, 450, true, true, GameLayout::rail, 336},    // 0.42 × 800
      {600, 450, true, true, GameLayout::rail, 300},    // 252 raised to the rail's minimum
      {1200, 499, true, true, GameLayout::rail, 480},   // 504 lowered to the rail's maximum
      {900, 499, true, true, GameLayout::rail, 378},    // short landscape wins over pane width
      {560, 499, true, true, GameLayout::rail, 300},    // narrowest rail
      {559, 450, true, true, GameLayout::sheet, 340},   // one short of the rail
      {560, 500, false, true, GameLayout::sheet, 340},  // not short at exactly 500
      {450, 450, true, false, GameLayout::sheet, 340},  // short but square
      {480, 300, true, true, GameLayout::sheet, 340},   // short landscape too narrow for a rail
      {900, 700, false, true, GameLayout::pane, 340},   // 306 raised to the pane's minimum
      {839, 600, false, true, GameLayout::sheet, 340},
      {840, 600, false, true, GameLayout::pane, 340},
      {1500, 1000, false, true, GameLayout::pane, 510},
      {1700, 1000, false, true, GameLayout::pane, 560},  // 578 lowered to the pane's maximum
      {700, 900, false, false, GameLayout::sheet, 340},
      {1000, 1400, false, false, GameLayout::pane, 340},  // wide enough though portrait
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const ScreenLayout layout(QSizeF(c.w, c.h));
    EXPECT_EQ(layout.isShort(), c.isShort);
    EXPECT_EQ(layout.landscape(), c.landscape);
    EXPECT_STREQ(nameOf(layout.game()), nameOf(c.game));
    EXPECT_DOUBLE_EQ(layout.paneWidth(), c.paneWidth);
    EXPECT_EQ(layout.size(), QSizeF(c.w, c.h));
  }
}

TEST(ScreenLayout_ColumnsGrowWithWidth, Table) {
  struct Case {
    double w;
    int columns;
  };
  const Case cases[] = {{320, 1},  {1099, 1}, {1099.5, 1}, {1100, 2},
                        {1699, 2}, {1700, 3}, {3840, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(ScreenLayout(QSizeF(c.w, 800)).columns(), c.columns);
  }
}

TEST(UiScale_AutomaticScaleTakesTheSmallerRatioBetweenOneAndOneAndAHalf, Table) {
  struct Case {
    double w, h, scale;
  };
  const Case cases[] = {
      {1440, 900, 1.0},
      {1920, 1080, 1.2},            // 1080 / 900 is smaller than 1920 / 1440
      {2560, 1440, 1.5},            // 1.6 by height, lowered
      {1280, 720, 1.0},             // never below 1
      {1600, 1200, 1600.0 / 1440},  // here the width is the smaller ratio
      {2160, 1350, 1.5},            // exactly the top
      {2200, 1400, 1.5},
      {3000, 990, 1.1},
      {0, 0, 1.0},  // a window not shown yet
      {-10, 900, 1.0},
      {kNaN, 900, 1.0},
      {kInf, kInf, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_NEAR(autoUiScale(QSizeF(c.w, c.h)), c.scale, 1e-12);
  }
}

TEST(UiScale_SettingAboveZeroWinsOverTheAutomaticScale, Table) {
  struct Case {
    double setting;
    QSizeF screen;
    double scale;
  };
  const Case cases[] = {
      {0, {1920, 1080}, 1.2},   // automatic
      {-1, {1920, 1080}, 1.2},  // anything not above 0 is automatic
      {kNaN, {2560, 1440}, 1.5},
      {kInf, {1920, 1080}, 1.2},  // not a usable factor
      {1.3, {1280, 720}, 1.3},    // on every window size
      {1.3, {2560, 1440}, 1.3},
      {0.85, {2560, 1440}, 0.85},  // a chosen size may shrink the interface
      {1.5, {800, 600}, 1.5},
      {100, {1920, 1080}, 3.0},  // a hand-edited preference stays usable
      {0.01, {1920, 1080}, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_NEAR(effectiveUiScale(c.setting, c.screen), c.scale, 1e-12);
  }
}

TEST(UiScale_FactorsNearOneLeaveTheSizeAlone, Table) {
  struct Case {
    double scale;
    bool identity;
    QSizeF logical;  // of a 1920 × 1080 window
  };
  const Case cases[] = {
      {1.0, true, {1920, 1080}},
      {1.0005, true, {1920, 1080}},
      {0.9995, true, {1920, 1080}},
      {1.002, false, {1920 / 1.002, 1080 / 1.002}},
      {0.998, false, {1920 / 0.998, 1080 / 0.998}},
      {1.2, false, {1600, 900}},
      {1.5, false, {1280, 720}},
      {0.85, false, {1920 / 0.85, 1080 / 0.85}},
      {0, false, {1920, 1080}},  // no factor to divide by
      {kNaN, false, {1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(scaleIsIdentity(c.scale), c.identity);
    const QSizeF size = logicalSize(QSizeF(1920, 1080), c.scale);
    EXPECT_NEAR(size.width(), c.logical.width(), 1e-9);
    EXPECT_NEAR(size.height(), c.logical.height(), 1e-9);
  }
}

TEST(UiScale_ScaledWindowIsClassifiedByItsLogicalSize, RailOnlyAfterDividing) {
  // 1000 × 560 is a plain pane; at 1.2 the screens see 833 × 467, a short landscape window.
  EXPECT_EQ(ScreenLayout(logicalSize(QSizeF(1000, 560), 1.0)).game(), GameLayout::pane);
  const ScreenLayout scaled(logicalSize(QSizeF(1000, 560), 1.2));
  EXPECT_EQ(scaled.game(), GameLayout::rail);
  EXPECT_NEAR(scaled.paneWidth(), 0.42 * 1000 / 1.2, 1e-9);
}

}  // namespace
}  // namespace morvane
