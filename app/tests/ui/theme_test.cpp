/*
 * Checks the theme values built for each brightness and contrast setting, first as plain numbers
 * and then as pixels of real widgets. The value tests compare the colours, fonts, lengths and
 * contrast ratios that buildTheme produces. The painting tests put a theme's palette and style
 * sheet on a window, show it, grab it into an image and read pixels at positions taken from the
 * widgets' geometry, so showing has to come before grabbing. Exact colours are compared as hex
 * strings, painted ones channel by channel with a tolerance. Tests that change application-wide
 * state keep the old value and put it back as their last step.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest/QTest>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input/focus_emphasis.h"

namespace morvane {
namespace {

// Alpha is part of the string, so two colours that differ only in opacity do not compare equal,
// and a failed check prints both in readable form.
std::string hex(const QColor& c) {
  return c.name(QColor::HexArgb).toStdString();
}
// fromRgba keeps the alpha byte. Building the QColor straight from the number would make it
// opaque, and 0x1AFFFFFF would then pass for plain white.
std::string hex(QRgb c) {
  return hex(QColor::fromRgba(c));
}

// Relative luminance as WCAG defines it: the sRGB curve is undone for each channel, with a
// straight segment near black, and the linear values are weighted by how bright the eye finds
// them. Black gives 0 and white gives 1. Alpha is ignored.
double luminance(const QColor& c) {
  const auto lin = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// WCAG contrast ratio, from 1 for equal luminance to 21 for black on white: 1.05 / 0.05. Taking
// the larger value on top makes the order of the arguments irrelevant. As alpha plays no part, a
// translucent colour has to be blended with its background first to give a meaningful ratio.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char* nameOf(Brightness b) {
  return b == Brightness::light ? "light" : "dark";
}

struct Variant {
  Brightness brightness;
  bool highContrast;
};
// Both brightnesses with and without high contrast. Tests that loop over this table vary only
// these two inputs of buildTheme and leave the scale at its default.
const Variant kVariants[] = {{Brightness::light, false},
                             {Brightness::light, true},
                             {Brightness::dark, false},
                             {Brightness::dark, true}};

TEST(StatusColors_ValuesFollowTheBrightness, Table) {
  struct Case {
    StatusColors colors;
    QRgb positive, negative, caution;
  };
  const Case cases[] = {
      {StatusColors::light(), 0xFF25804A, 0xFFD23434, 0xFF9B661A},
      {StatusColors::dark(), 0xFF33AE64, 0xFFE27B7B, 0xFFD18A23},
      {StatusColors{}, 0xFF25804A, 0xFFD23434, 0xFF9B661A},  // no theme: the light ones
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(c.colors.positive), hex(c.positive));
    EXPECT_EQ(hex(c.colors.negative), hex(c.negative));
    EXPECT_EQ(hex(c.colors.caution), hex(c.caution));
  }
  for (const auto& v : kVariants) {
    SCOPED_TRACE(testing::Message() << nameOf(v.brightness) << " hc=" << v.highContrast);
    // Both contrast settings are held to the same set per brightness: high contrast must not alter
    // the status colours.
    const Theme theme = buildTheme(v.brightness, false, v.highContrast);
    EXPECT_TRUE(theme.status ==
                (v.brightness == Brightness::light ? StatusColors::light() : StatusColors::dark()));
  }
}

TEST(StatusColors_LerpBlendsEachColourOnItsOwn, Table) {
  const StatusColors light = StatusColors::light();
  const StatusColors dark = StatusColors::dark();
  struct Case {
    // A pointer, because null is a valid input: lerp then returns the receiver's own colours
    // whatever t is.
    const StatusColors* other;
    double t;
    QRgb positive, negative, caution;
  };
  const Case cases[] = {
      {nullptr, 0.5, 0xFF25804A, 0xFFD23434, 0xFF9B661A},  // nothing to blend with
      {&dark, 0.0, 0xFF25804A, 0xFFD23434, 0xFF9B661A},
      {&dark, 1.0, 0xFF33AE64, 0xFFE27B7B, 0xFFD18A23},
      // Halfway, channel by channel: 0x25/0x33 → 0x2C, 0x80/0xAE → 0x97, 0x4A/0x64 → 0x57 ...
      {&dark, 0.5, 0xFF2C9757, 0xFFDA5858, 0xFFB6781F},
      {&dark, 0.25, 0xFF298C51, 0xFFD64646, 0xFFA96F1C},  // 139.5 and 168.5 round up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const StatusColors mixed = light.lerp(c.other, c.t);
    EXPECT_EQ(hex(mixed.positive), hex(c.positive));
    EXPECT_EQ(hex(mixed.negative), hex(c.negative));
    EXPECT_EQ(hex(mixed.caution), hex(c.caution));
  }
  // Alpha blends too, and overshooting curves stay within the channel range.
  StatusColors clear = light;
  // Going from opaque to fully clear, halfway is 127.5, which rounds up to 128.
  clear.positive.setAlpha(0);
  EXPECT_EQ(light.lerp(&clear, 0.5).positive.alpha(), 128);
  // At t = 40 the red channel would be 0x25 + 40 × 14 = 597, and green and blue overshoot as well,
  // so each is held at 255. At -40 they all fall below 0 and are held there. Alpha is 255 at both
  // ends and stays so.
  EXPECT_EQ(hex(light.lerp(&dark, 40).positive), "#ffffffff");
  EXPECT_EQ(hex(light.lerp(&dark, -40).positive), "#ff000000");
}

TEST(GainColor_SignChoosesTheColour, Table) {
  for (const auto& v : kVariants) {
    const Theme theme = buildTheme(v.brightness, false, v.highContrast);
    SCOPED_TRACE(nameOf(v.brightness));
    struct Case {
      double value;
      QColor expected;
    };
    // Amounts of very different size on one side of zero must give the same colour, as only the
    // sign counts. Negative zero and NaN are neither above nor below zero, so both end up neutral.
    const Case cases[] = {
        {0.01, theme.status.positive},
        {1e12, theme.status.positive},
        {-0.01, theme.status.negative},
        {-250000, theme.status.negative},
        {0.0, theme.onSurfaceVariant},
        {-0.0, theme.onSurfaceVariant},
        {std::numeric_limits<double>::quiet_NaN(), theme.onSurfaceVariant},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.value);
      EXPECT_EQ(hex(gainColor(theme, c.value)), hex(c.expected));
    }
  }
  // Neutral is the muted text colour, distinct from the plain one, and falls back to it.
  Theme bare = buildTheme(Brightness::light, false);
  EXPECT_NE(hex(bare.onSurfaceVariant), hex(bare.onSurface));
  // A default-constructed QColor is invalid, which stands here for a theme that has no muted text
  // colour.
  bare.onSurfaceVariant = QColor();
  EXPECT_EQ(hex(gainColor(bare, 0)), hex(bare.onSurface));
}

// Within one brightness the rows differ only in the card border. High contrast turns it from sand
// to the dark accent in the light theme, and raises its white from alpha 0x1A to 0xB3, about 10%
// to 70%, in the dark one.
TEST(Theme_FixedColoursPerBrightnessAndContrast, Table) {
  struct Case {
    Brightness brightness;
    bool highContrast;
    QRgb primary, surface, background, accent, cardBorder, inputFill, appBarTitle;
  };
  const Case cases[] = {
      {Brightness::light, false, 0xFF1F7A70, 0xFFFFFFFF, 0xFFFFF8EE, 0xFF264653, 0xFFF3E6D3,
       0xFFFFF8EE, 0xFF264653},
      {Brightness::light, true, 0xFF1F7A70, 0xFFFFFFFF, 0xFFFFF8EE, 0xFF264653, 0xFF264653,
       0xFFFFF8EE, 0xFF264653},
      {Brightness::dark, false, 0xFF4CC2B0, 0xFF243142, 0xFF1B2430, 0xFFE9C46A, 0x1AFFFFFF,
       0x1AFFFFFF, 0xFFFFFFFF},
      {Brightness::dark, true, 0xFF4CC2B0, 0xFF243142, 0xFF1B2430, 0xFFE9C46A, 0xB3FFFFFF,
       0x1AFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << nameOf(c.brightness) << " hc=" << c.highContrast);
    const Theme t = buildTheme(c.brightness, false, c.highContrast);
    EXPECT_EQ(t.brightness, c.brightness);
    EXPECT_EQ(t.highContrast, c.highContrast);
    EXPECT_EQ(hex(t.primary), hex(c.primary));
    // Secondary, tertiary and gold are written out here instead of in the table because they are
    // the same in all four variants.
    EXPECT_EQ(hex(t.secondary), hex(0xFFE76F51));
    EXPECT_EQ(hex(t.tertiary), hex(0xFFE9C46A));
    EXPECT_EQ(hex(t.surface), hex(c.surface));
    EXPECT_EQ(hex(t.background), hex(c.background));
    EXPECT_EQ(hex(t.accent), hex(c.accent));
    EXPECT_EQ(hex(t.cardBorder), hex(c.cardBorder));
    EXPECT_EQ(hex(t.inputFill), hex(c.inputFill));
    EXPECT_EQ(hex(t.appBarTitle), hex(c.appBarTitle));
    EXPECT_EQ(hex(t.gold), hex(0xFFE9C46A));
    EXPECT_EQ(hex(t.track), hex(c.brightness == Brightness::light ? 0xFFF3E6D3 : 0xFF44556B));
    // The Qt palette has to agree with the named colours, otherwise widgets painted from the
    // palette would not match those painted from the sheet.
    EXPECT_EQ(hex(t.palette.color(QPalette::Window)), hex(c.background));
    EXPECT_EQ(hex(t.palette.color(QPalette::Highlight)), hex(c.primary));
  }
}

TEST(Theme_TextReadsOnItsBackgroundAndHighContrastIsStronger, EveryBrightness) {
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(nameOf(b));
    const Theme normal = buildTheme(b, false, false);
    const Theme strong = buildTheme(b, false, true);
    for (const Theme* t : {&normal, &strong}) {
      // The bounds are the usual WCAG steps: 7 for enhanced text contrast, 4.5 for normal text and
      // 3 for shapes such as outlines. They hold for the normal theme too, so high contrast is not
      // needed to reach them.
      EXPECT_GE(contrast(t->onSurface, t->surface), 7.0);
      EXPECT_GE(contrast(t->onSurface, t->background), 7.0);
      EXPECT_GE(contrast(t->onSurfaceVariant, t->surface), 4.5);
      EXPECT_GE(contrast(t->outline, t->surface), 3.0);
      EXPECT_GE(contrast(t->onPrimary, t->primary), 4.5);
      EXPECT_GE(contrast(t->onSecondary, t->secondary), 4.5);
      EXPECT_GE(contrast(t->onInverseSurface, t->inverseSurface), 7.0);
      EXPECT_GE(contrast(t->appBarTitle, t->background), 4.5);
    }
    // Strictly greater, so a high contrast theme that merely reused the normal text or outline
    // colours would fail.
    EXPECT_GT(contrast(strong.onSurface, strong.surface),
              contrast(normal.onSurface, normal.surface));
    EXPECT_GT(contrast(strong.onSurfaceVariant, strong.surface),
              contrast(normal.onSurfaceVariant, normal.surface));
    EXPECT_GT(contrast(strong.outline, strong.surface), contrast(normal.outline, normal.surface));
  }
}

TEST(Theme_FocusColourIsTheAccentWashOnlyWithVisibleFocus, Table) {
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(nameOf(b));
    const Theme keys = buildTheme(b, true);
    const Theme pointer = buildTheme(b, false);
    EXPECT_TRUE(keys.focusVisible);
    // The expected wash is the accent at 18% opacity. It is compared with its alpha, so the same
    // hue at another strength does not pass.
    QColor wash = keys.accent;
    wash.setAlphaF(0.18f);
    EXPECT_EQ(hex(keys.focusColour), hex(wash));
    // rgb() leaves alpha out, so the hue itself must differ from the accent; a fainter accent
    // would not be enough.
    EXPECT_NE(pointer.focusColour.rgb(), pointer.accent.rgb());
    EXPECT_LT(pointer.focusColour.alphaF(), 0.2f);
  }
}

// The result is the logical length times the scale, rounded to the nearest whole pixel. The row at
// 1.0005 shows that the scale is snapped before multiplying: 1000 × 1.0005 = 1000.5 would
// otherwise round to 1001. Zero, negative and NaN scales return the logical length unscaled.
TEST(Theme_PxScalesAndRoundsLogicalLengths, Table) {
  struct Case {
    double scale, logical;
    int px;
  };
  const Case cases[] = {
      {1.0, 14, 14},        {1.0, 1.5, 2},
      {1.2, 14, 17},                         // 16.8
      {1.5, 18, 27},        {1.5, 1.5, 2},   // 2.25
      {1.15, 24, 28},                        // 27.6
      {0.85, 20, 17},       {2.0, 0.25, 1},  // 0.5 rounds away from zero
      {1.0005, 1000, 1000},                  // near 1 counts as 1
      {0.0, 14, 14},                         // no usable scale
      {-2, 14, 14},         {std::numeric_limits<double>::quiet_NaN(), 14, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " × " << c.logical);
    EXPECT_EQ(buildTheme(Brightness::light, false, false, c.scale).px(c.logical), c.px);
  }
}

TEST(Theme_FontsFollowTheTypeScaleAtTheInterfaceScale, Table) {
  struct Case {
    TextStyle style;
    int size;
    bool fredoka;
    int weight;
  };
  const Case cases[] = {
      {TextStyle::displayLarge, 57, true, 400},  {TextStyle::displaySmall, 36, true, 400},
      {TextStyle::headlineLarge, 32, true, 400}, {TextStyle::headlineSmall, 24, true, 400},
      {TextStyle::titleLarge, 22, true, 400},    {TextStyle::titleMedium, 16, true, 500},
      {TextStyle::titleSmall, 14, false, 500},   {TextStyle::bodyLarge, 16, false, 400},
      {TextStyle::bodyMedium, 14, false, 400},   {TextStyle::bodySmall, 12, false, 400},
      {TextStyle::labelLarge, 14, false, 500},   {TextStyle::labelSmall, 11, false, 500},
  };
  const Theme plain = buildTheme(Brightness::light, false);
  // Differs from the plain theme in brightness and focus as well as scale, so the sizes are shown
  // to depend on the scale alone.
  const Theme big = buildTheme(Brightness::dark, true, false, 1.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const QFont f = plain.font(c.style);
    const QStringList families = f.families();
    // Must stop here when the list is empty, as first() below needs at least one entry.
    ASSERT_FALSE(families.isEmpty());
    // Only the first family is tested for Fredoka, because Qt tries families in order. The script
    // fallbacks may stand anywhere in the list, but each style needs them so that text in those
    // scripts finds glyphs.
    EXPECT_EQ(families.first() == QStringLiteral("Fredoka"), c.fredoka);
    for (const char* fallback : {"Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans CJK JP"})
      EXPECT_TRUE(families.contains(QString::fromLatin1(fallback))) << fallback;
    EXPECT_EQ(f.pixelSize(), c.size);
    EXPECT_EQ(f.weight(), c.weight);
    // Halves round up here: 11 × 1.5 = 16.5 gives 17, and 57 × 1.5 = 85.5 gives 86.
    EXPECT_EQ(big.font(c.style).pixelSize(), static_cast<int>(std::lround(c.size * 1.5)));
  }
  // An explicit weight replaces the one from the type scale without changing the family, and a
  // weight beyond the range is lowered to 900.
  EXPECT_EQ(plain.font(TextStyle::bodyMedium, 800).weight(), 800);
  EXPECT_EQ(plain.font(TextStyle::titleLarge, 700).families().first(), QStringLiteral("Fredoka"));
  EXPECT_EQ(plain.font(TextStyle::bodyMedium, 5000).weight(), 900);
}

// Every length in the style sheet is a logical length at the interface scale: at scale 3 each
// one is three times the one at scale 1, give or take the rounding of the two.
TEST(Theme_StyleSheetLengthsFollowTheScale, ScaleThree) {
  // Static, so the lambda below can use it without a capture. It finds the digits directly before
  // "px", which suits a sheet whose lengths are whole pixels.
  static const QRegularExpression number(QStringLiteral("(\\d+)px"));
  const auto lengths = [](const QString& sheet) {
    std::vector<int> all;
    for (auto it = number.globalMatch(sheet); it.hasNext();)
      all.push_back(it.next().captured(1).toInt());
    return all;
  };
  for (const bool focus : {false, true}) {
    SCOPED_TRACE(focus);
    const Theme one = buildTheme(Brightness::light, focus, false, 1.0);
    const Theme three = buildTheme(Brightness::light, focus, false, 3.0);
    const auto a = lengths(one.styleSheet);
    const auto b = lengths(three.styleSheet);
    // The lengths are paired by position, so the two sheets must contain the same number of them.
    // The next check keeps a sheet without lengths from passing the loop unseen.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(i);
      // The tolerance is the worst rounding of both: up to 0.5 at scale 1, tripled to 1.5, plus
      // 0.5 at scale 3. A logical 1.5 gives 2 and 5, which is 1 away from 6.
      EXPECT_NEAR(b[i], 3 * a[i], 2);
      // The tolerance alone would let a 1 px length stay 1 at scale 3, since 1 and 3 are only 2
      // apart. Zero lengths are left out because they stay zero.
      if (a[i] > 0) {
        EXPECT_GT(b[i], a[i]);
      }
    }
  }
}

// An empty bar shows its track: it must stand out from the card it lies on and differ clearly
// from the fill, or an empty bar reads as a full one.
TEST(Theme_EmptyTrackStandsApartFromSurfaceAndFill, EveryVariant) {
  const Theme light = buildTheme(Brightness::light, false);
  const Theme dark = buildTheme(Brightness::dark, false);
  EXPECT_NE(hex(dark.track), hex(light.track));
  EXPECT_GE(contrast(dark.track, dark.surface), 1.5);
  EXPECT_GE(contrast(dark.track, dark.background), 1.5);
  // The light sand on the dark surface is what made empty bars look full.
  EXPECT_GT(contrast(light.track, dark.surface), 2 * contrast(dark.track, dark.surface));
  for (const auto& v : kVariants) {
    SCOPED_TRACE(testing::Message() << nameOf(v.brightness) << " hc=" << v.highContrast);
    const Theme t = buildTheme(v.brightness, false, v.highContrast);
    // The two bounds differ on purpose in strength: against the card a faint difference is enough,
    // but against the primary colour, which fills the bar, the track needs a ratio of 3.
    EXPECT_GE(contrast(t.track, t.surface), 1.2);
    EXPECT_GE(contrast(t.track, t.primary), 3.0);
  }
}

// Renders themed widgets for real: the sheet must parse (Qt drops a sheet it cannot read) and
// the colours must come out as the theme says.
class ThemedWindow {
 public:
  // Sets everything the sheet's rules depend on before a test adds widgets. The role is set ahead
  // of the sheet because Qt does not re-evaluate property selectors by itself when a property
  // changes later.
  explicit ThemedWindow(const Theme& theme) {
    // Lets show() run the layout and styling without putting a window on the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setProperty("role", QStringLiteral("screen"));
    window.setPalette(theme.palette);
    window.setStyleSheet(theme.styleSheet);
    window.resize(400, 200);
    layout = new QHBoxLayout(&window);
    // The wide margins leave bare background around the children, which a test can sample near the
    // window's corner.
    layout->setContentsMargins(40, 40, 40, 40);
  }

  QWidget window;
  // Owned by the window, like the widgets added to it, so tests create those with new and do not
  // delete them.
  QHBoxLayout* layout;
};

// Alpha is dropped and each channel checked separately. The default tolerance of 2 absorbs the
// rounding of blending; callers widen it where the painted edge is less exact.
void expectColourNear(QRgb actual, const QColor& expected, int tolerance = 2) {
  const QColor a = QColor::fromRgb(actual);
  EXPECT_NEAR(a.red(), expected.red(), tolerance) << hex(actual) << " vs " << hex(expected);
  EXPECT_NEAR(a.green(), expected.green(), tolerance) << hex(actual) << " vs " << hex(expected);
  EXPECT_NEAR(a.blue(), expected.blue(), tolerance) << hex(actual) << " vs " << hex(expected);
}

// The opaque colour seen when a translucent one lies on an opaque one. White at alpha 0x1A over
// 0xFF1B2430 gives red 255 × 0.102 + 27 × 0.898, about 50. The bottom's alpha is not considered,
// so it has to be opaque.
QColor over(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                          static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                          static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

TEST(Theme_StyleSheetPaintsScreensCardsAndTranslucentFields, EveryVariant) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(testing::Message() << nameOf(v.brightness) << " hc=" << v.highContrast);
    const Theme theme = buildTheme(v.brightness, false, v.highContrast);
    ThemedWindow w(theme);
    auto* card = new QFrame;
    card->setProperty("role", QStringLiteral("card"));
    card->setFixedSize(120, 100);
    auto* field = new QLineEdit;
    field->setFixedSize(120, 40);
    auto* bar = new QProgressBar;  // an achievements summary at 0 of 47
    // At value 0 nothing is filled, so even the pixel in the bar's centre must show the track.
    bar->setRange(0, 47);
    bar->setValue(0);
    bar->setFixedSize(80, 8);
    w.layout->addWidget(card);
    w.layout->addWidget(field);
    w.layout->addWidget(bar);
    w.window.show();
    const QImage image = w.window.grab().toImage();
    expectColourNear(image.pixel(5, 5), theme.background);
    // The card is a direct child of the window, so its geometry is already in the coordinates of
    // the grabbed image.
    const QPoint cardAt = card->geometry().topLeft();
    expectColourNear(image.pixel(cardAt + QPoint(60, 50)), theme.surface);
    // The border, over the screen behind the card, halfway down its left side.
    expectColourNear(image.pixel(cardAt + QPoint(0, 50)), over(theme.cardBorder, theme.surface),
                     40);
    // Halfway along the field but only 3 px below its top, which is inside the fill and away from
    // the line where text is drawn.
    expectColourNear(image.pixel(field->geometry().topLeft() + QPoint(60, 3)),
                     over(theme.inputFill, theme.background));
    expectColourNear(image.pixel(bar->geometry().center()), theme.track);
  }
}

// The drop-down button belongs to the flat field: no bevel, the field's fill under it, and the
// theme's arrow in the muted text colour at the field's end, the left end in right-to-left.
TEST(Theme_DropDownButtonIsFlatWithTheThemesArrowAtTheEnd, EveryVariantBothDirections) {
  // Returns a bool instead of expecting, because the loops below count matching pixels and a
  // mismatch is not a failure in itself.
  const auto near = [](QRgb pixel, const QColor& c, int tolerance) {
    const QColor p = QColor::fromRgb(pixel);
    return std::abs(p.red() - c.red()) <= tolerance &&
           std::abs(p.green() - c.green()) <= tolerance &&
           std::abs(p.blue() - c.blue()) <= tolerance;
  };
  for (const auto& v : kVariants) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(testing::Message() << nameOf(v.brightness) << " hc=" << v.highContrast
                                      << (direction == Qt::RightToLeft ? " rtl" : " ltr"));
      const Theme theme = buildTheme(v.brightness, false, v.highContrast);
      ThemedWindow w(theme);
      w.window.setLayoutDirection(direction);
      auto* combo = new QComboBox;  // no item: no text beside the arrow
      combo->setFixedSize(200, 44);
      w.layout->addWidget(combo);
      w.window.show();
      const QImage image = w.window.grab().toImage();
      const QColor fill = over(theme.inputFill, theme.background);
      const QRect field = combo->geometry();
      // The 24 px at each end, clear of the rounded corners.
      const QRect right(field.right() - 22, field.top() + 8, 19, field.height() - 16);
      // Mirrors the strip on the right: both stay 4 px clear of the outer edge, are 19 px wide and
      // 44 - 16 = 28 px tall. Swapping them by direction therefore compares like with like.
      const QRect left(field.left() + 4, field.top() + 8, 19, field.height() - 16);
      const QRect end = direction == Qt::LeftToRight ? right : left;
      const QRect start = direction == Qt::LeftToRight ? left : right;

      // The counts overlap: a solid arrow pixel raises both, while its blended edge pixels raise
      // only notFill.
      int arrow = 0, notFill = 0;
      for (int y = end.top(); y <= end.bottom(); ++y)
        for (int x = end.left(); x <= end.right(); ++x) {
          const QRgb pixel = image.pixel(x, y);
          if (near(pixel, theme.onSurfaceVariant, 6)) ++arrow;
          if (!near(pixel, fill, 6)) ++notFill;
        }
      EXPECT_GE(arrow, 12) << "the arrow, in the muted text colour";
      // Allows 70 of the strip's 19 × 28 = 532 pixels, so a button face in any colour other than
      // the field's fill would go far beyond it.
      EXPECT_LE(notFill, 10 * 5 + 20) << "nothing but the arrow and its edges: no bevel";
      for (int y = start.top(); y <= start.bottom(); ++y)
        for (int x = start.left(); x <= start.right(); ++x)
          ASSERT_TRUE(near(image.pixel(x, y), fill, 6)) << "no arrow at the start, at " << x;
    }
  }
}

// A wide button keeps its icon and label together in the middle, in both directions: Qt's own
// label code, used when the sheet gives no alignment, pushes a right-to-left label to the far
// end, away from its icon, once the application's direction is right to left.
TEST(Theme_WideButtonKeepsIconAndLabelTogetherInTheMiddle, EveryLookBothDirections) {
  const Theme theme = buildTheme(Brightness::light, false);
  // Pure red serves as a marker, so icon pixels can be told from label pixels by colour alone.
  const QColor mark(255, 0, 0);
  QPixmap square(18, 18);
  square.fill(mark);
  const Qt::LayoutDirection before = QApplication::layoutDirection();
  for (const char* look : {"filled", "outlined", "text"}) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(testing::Message() << look << (direction == Qt::RightToLeft ? " rtl" : " ltr"));
      ThemedWindow w(theme);
      w.window.resize(700, 160);
      w.window.setLayoutDirection(direction);
      // Set on the application as well as the window, because the misplacement described above
      // only shows when the application's own direction is right to left.
      QApplication::setLayoutDirection(direction);
      auto* button = new QPushButton(direction == Qt::RightToLeft ? QStringLiteral("ابدأ اللعب")
                                                                  : QStringLiteral("Start"));
      button->setProperty("variant", look);
      button->setIcon(QIcon(square));
      button->setIconSize(QSize(18, 18));
      // Fits the 700 - 2 × 40 = 620 px between the margins and is far wider than the content, so
      // an icon and label that drift apart leave a clear gap.
      button->setFixedWidth(600);
      w.layout->addWidget(button);
      w.window.show();
      const QImage image = w.window.grab().toImage();
      const QRect box = button->geometry();
      // Reference for the button's bare fill, taken 3 px below the top and near the left end,
      // where neither icon nor label should reach.
      const QRgb plain = image.pixel(box.left() + 30, box.center().y() - box.height() / 2 + 3);
      // Each pair starts as an empty range. The first matching pixel sets both ends, and a right
      // end still at -1 means nothing was found.
      int iconLeft = INT_MAX, iconRight = -1, inkLeft = INT_MAX, inkRight = -1;
      // The inset keeps the button's border and rounded corners out of the scan, as they would
      // otherwise count as label ink.
      for (int x = box.left() + 20; x < box.right() - 20; ++x)
        for (int y = box.top() + 6; y < box.bottom() - 6; ++y) {
          const QColor c = QColor::fromRgb(image.pixel(x, y));
          if (c.red() > 240 && c.green() < 30 && c.blue() < 30) {
            iconLeft = std::min(iconLeft, x);
            iconRight = std::max(iconRight, x);
          } else if (image.pixel(x, y) != plain) {
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
          }
        }
      ASSERT_GE(iconRight, 0) << "the icon is drawn";
      ASSERT_GE(inkRight, 0) << "the label is drawn";
      const bool iconFirst = direction == Qt::LeftToRight;
      // One comparison serves both directions: the icon must end before the ink starts in
      // left-to-right, and must not in right-to-left.
      EXPECT_EQ(iconRight < inkLeft, iconFirst) << "the icon leads the label";
      const int gap = iconFirst ? inkLeft - iconRight : iconLeft - inkRight;
      EXPECT_LE(gap, 12) << "the label sits beside its icon";
      // The middle of the pair's joint extent. With the icon at 300 to 317 and ink at 324 to 360,
      // the gap is 7 and the middle is 330.
      const int middle = (std::min(iconLeft, inkLeft) + std::max(iconRight, inkRight)) / 2;
      EXPECT_NEAR(middle, box.center().x(), 8) << "the pair is centred";
    }
  }
  QApplication::setLayoutDirection(before);
}

// Sheet-styled widgets take colour and font from the application, so the theme is installed
// there; the application's own state is put back afterwards.
TEST(Theme_ApplyInstallsPaletteFontAndSheetForTheWholeApplication, ScaledDark) {
  // Copies of the application's state, taken before applyTheme replaces all three.
  const QPalette palette = QApplication::palette();
  const QFont font = QApplication::font();
  const QString sheet = qApp->styleSheet();

  const Theme theme = buildTheme(Brightness::dark, false, false, 1.5);
  applyTheme(theme);
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* layout = new QHBoxLayout(&window);
  auto* card = new QFrame;
  card->setProperty("role", QStringLiteral("card"));
  // Placed inside the card and given no colour or font of its own, so what it reports comes from
  // the installed theme.
  auto* label = new QLabel(QStringLiteral("Savings"), card);
  layout->addWidget(card);
  window.show();
  // Lets pending style and font changes reach the label before its palette and font are read.
  QApplication::processEvents();
  EXPECT_EQ(hex(label->palette().color(QPalette::WindowText)), hex(theme.onSurface));
  EXPECT_EQ(label->font().pixelSize(), 21);  // body medium, 14 × 1.5
  EXPECT_EQ(qApp->styleSheet(), theme.styleSheet);
  window.close();

  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

// The parameter is the value of the button's "variant" property, which selects its look in the
// sheet.
class FocusBorderTest : public ::testing::TestWithParam<const char*> {};

// The border shows on the focused button while the player uses keys, and goes with the
// pointer, on the same widget: the switch restyles it in place.
TEST_P(FocusBorderTest, FocusedButtonIsOutlinedInTheAccentOnlyWhileKeysAreInUse) {
  const QString variant = QString::fromLatin1(GetParam());
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    for (const bool focusVisible : {false, true}) {
      SCOPED_TRACE(testing::Message() << nameOf(b) << " focusVisible=" << focusVisible);
      const Theme theme = buildTheme(b, focusVisible);
      ThemedWindow w(theme);
      // Undoes the off-screen setting of ThemedWindow, because this test needs a window that can
      // become active and give a button real focus.
      w.window.setAttribute(Qt::WA_DontShowOnScreen, false);
      // Declared before the emphasis that is built on it, so it is also destroyed after it.
      State<InputMode> mode(InputMode::pointer);
      FocusEmphasis emphasis(mode, false);
      auto* other = new QPushButton(QStringLiteral("Other"));
      auto* button = new QPushButton(QStringLiteral("Save"));
      button->setProperty("variant", variant);
      other->setProperty("variant", variant);
      w.layout->addWidget(other);
      w.layout->addWidget(button);
      w.window.show();
      QApplication::setActiveWindow(&w.window);
      // A widget has keyboard focus only while its window is active, so the check on hasFocus()
      // below depends on this wait.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
      button->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(button->hasFocus());
      QApplication::processEvents();
      // Qt does not lay out again on focus, but whatever lays the button out next must find
      // the same size with or without the border.
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QSize content = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
      // The two size requests differ in this one state flag, so a difference in the results can
      // only come from the focus rule, for example a border added without reducing the padding.
      option.state |= QStyle::State_HasFocus;
      const QSize focused =
          button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button);
      option.state &= ~QStyle::State_HasFocus;
      const QSize unfocused =
          button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button);
      EXPECT_EQ(focused.width(), unfocused.width());
      EXPECT_EQ(focused.height(), unfocused.height());
      // Starts and ends with the pointer, so the border has to be absent, appear, stay when keys
      // give way to the pad, and then disappear again on the same button.
      for (const InputMode now :
           {InputMode::pointer, InputMode::keys, InputMode::pad, InputMode::pointer}) {
        SCOPED_TRACE(testing::Message() << "mode " << nameOf(now));
        mode.set(now);
        // Gives the restyling a chance to finish before the window is grabbed.
        QApplication::processEvents();
        const QImage image = w.window.grab().toImage();
        const QRect at = button->geometry();
        // One pixel in from the left edge at half height, clear of the corners and inside the
        // border when there is one.
        const QRgb edge = image.pixel(at.left() + 1, at.center().y());
        // Both conditions are needed: a theme built without visible focus must not show the border
        // in any mode. The other branch only asks that the edge be distinguishable from the
        // accent, since its colour depends on the variant.
        if (focusVisible && now != InputMode::pointer)
          expectColourNear(edge, theme.accent);
        else
          EXPECT_GT(contrast(QColor::fromRgb(edge), theme.accent), 1.2) << hex(edge);
      }
    }
  }
}

// Runs the whole test once per look, including the icon look that the wide button test leaves out.
INSTANTIATE_TEST_SUITE_P(Theme, FocusBorderTest,
                         ::testing::Values("filled", "outlined", "text", "icon"));

}  // namespace
}  // namespace morvane
