#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/system_fonts.h"
#include "ui/screen_layout.h"

// The resources of a static library are registered by hand; at global scope, as Qt asks.
static void registerThemeImages() {
  Q_INIT_RESOURCE(theme_images);
}

namespace morvane {

using namespace Qt::StringLiterals;

namespace {

QColor argb(QRgb value) {
  return QColor::fromRgba(value);
}

QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

// --- Colour scheme --------------------------------------------------------------------------
// Neutral and accent tones are picked by CIE L* (the lightness people see) in the seed's hue,
// so text and outlines land at a known lightness whatever the seed.

constexpr QRgb kSeed = 0xFF2A9D8F;

double linearToSrgb(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double srgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double labInverse(double t) {
  const double cube = t * t * t;
  return cube > 216.0 / 24389.0 ? cube : (116.0 * t - 16.0) / (24389.0 / 27.0);
}

double labForward(double t) {
  return t > 216.0 / 24389.0 ? std::cbrt(t) : ((24389.0 / 27.0) * t + 16.0) / 116.0;
}

// D65 white point.
constexpr double kXn = 0.95047;
constexpr double kZn = 1.08883;

// A colour from lightness (0 to 100), chroma and hue (radians) in CIE LCh(ab).
QColor fromLch(double lightness, double chroma, double hue) {
  const double a = chroma * std::cos(hue);
  const double b = chroma * std::sin(hue);
  const double fy = (lightness + 16.0) / 116.0;
  const double x = kXn * labInverse(fy + a / 500.0);
  const double y = labInverse(fy);
  const double z = kZn * labInverse(fy - b / 200.0);
  const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
  const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
  const double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
  return QColor::fromRgbF(static_cast<float>(linearToSrgb(r)), static_cast<float>(linearToSrgb(g)),
                          static_cast<float>(linearToSrgb(bl)));
}

struct Lch {
  double lightness, chroma, hue;
};

Lch lchOf(const QColor& c) {
  const double r = srgbToLinear(c.redF());
  const double g = srgbToLinear(c.greenF());
  const double b = srgbToLinear(c.blueF());
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kXn;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kZn;
  const double fx = labForward(x), fy = labForward(y), fz = labForward(z);
  const double a = 500.0 * (fx - fy);
  const double bb = 200.0 * (fy - fz);
  return {116.0 * fy - 16.0, std::hypot(a, bb), std::atan2(bb, a)};
}

double relativeLuminance(const QColor& c) {
  return 0.2126 * srgbToLinear(c.redF()) + 0.7152 * srgbToLinear(c.greenF()) +
         0.0722 * srgbToLinear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text on a filled colour: white or a very dark tone of the colour's own hue, whichever reads
// better.
QColor onColour(const QColor& fill) {
  const Lch lch = lchOf(fill);
  const QColor dark = fromLch(10, std::min(lch.chroma, 30.0), lch.hue);
  const QColor white = Qt::white;
  return contrast(fill, white) >= contrast(fill, dark) ? white : dark;
}

struct Tones {
  double onSurface, onSurfaceVariant, outline, outlineVariant;
};

// High contrast pushes text to the ends of the scale and darkens (or lightens) outlines.
Tones tonesFor(Brightness brightness, bool highContrast) {
  if (brightness == Brightness::light)
    return highContrast ? Tones{0, 15, 30, 45} : Tones{10, 30, 50, 80};
  return highContrast ? Tones{100, 95, 85, 70} : Tones{90, 80, 60, 30};
}

void fillScheme(Theme& t) {
  const bool light = t.brightness == Brightness::light;
  const double hue = lchOf(argb(kSeed)).hue;
  constexpr double kNeutral = 4;
  constexpr double kNeutralVariant = 8;
  const Tones tones = tonesFor(t.brightness, t.highContrast);

  t.primary = argb(light ? 0xFF1F7A70 : 0xFF4CC2B0);
  t.secondary = argb(0xFFE76F51);
  t.tertiary = argb(0xFFE9C46A);
  t.onPrimary = onColour(t.primary);
  t.onSecondary = onColour(t.secondary);
  t.onTertiary = onColour(t.tertiary);
  t.error = argb(light ? 0xFFBA1A1A : 0xFFFFB4AB);
  t.onError = argb(light ? 0xFFFFFFFF : 0xFF690005);

  t.surface = argb(light ? 0xFFFFFFFF : 0xFF243142);
  t.onSurface = fromLch(tones.onSurface, kNeutral, hue);
  t.onSurfaceVariant = fromLch(tones.onSurfaceVariant, kNeutralVariant, hue);
  t.outline = fromLch(tones.outline, kNeutralVariant, hue);
  t.outlineVariant = fromLch(tones.outlineVariant, kNeutralVariant, hue);
  t.inverseSurface = fromLch(light ? 20 : 90, kNeutral, hue);
  t.onInverseSurface = fromLch(light ? 95 : 20, kNeutral, hue);

  t.background = argb(light ? 0xFFFFF8EE : 0xFF1B2430);
  t.accent = argb(light ? 0xFF264653 : 0xFFE9C46A);
  t.appBarTitle = light ? argb(0xFF264653) : QColor(Qt::white);
  if (light)
    t.cardBorder = argb(t.highContrast ? 0xFF264653 : 0xFFF3E6D3);
  else
    t.cardBorder = withOpacity(Qt::white, t.highContrast ? 0.7 : 0.1);
  t.inputFill = light ? argb(0xFFFFF8EE) : withOpacity(Qt::white, 0.1);
  // The light track is a pale sand on white; on the dark surface the same sand would read as a
  // full bar, so dark has a slate a step above its surface and well below the fill.
  t.track = argb(light ? 0xFFF3E6D3 : 0xFF44556B);
  t.focusColour = t.focusVisible ? withOpacity(t.accent, 0.18)
                                 : withOpacity(light ? Qt::black : Qt::white, 0.12);
  t.status = light ? StatusColors::light() : StatusColors::dark();
}

QPalette buildPalette(const Theme& t) {
  QPalette p;
  const QColor disabledText = withOpacity(t.onSurface, 0.38);
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, t.background);
    p.setColor(group, QPalette::WindowText, off ? disabledText : t.onSurface);
    p.setColor(group, QPalette::Base, t.surface);
    p.setColor(group, QPalette::AlternateBase, t.background);
    p.setColor(group, QPalette::Text, off ? disabledText : t.onSurface);
    p.setColor(group, QPalette::PlaceholderText, t.onSurfaceVariant);
    p.setColor(group, QPalette::Button, t.surface);
    p.setColor(group, QPalette::ButtonText, off ? disabledText : t.onSurface);
    p.setColor(group, QPalette::BrightText, t.onPrimary);
    p.setColor(group, QPalette::Highlight, t.primary);
    p.setColor(group, QPalette::HighlightedText, t.onPrimary);
    p.setColor(group, QPalette::Link, t.primary);
    p.setColor(group, QPalette::LinkVisited, t.primary);
    p.setColor(group, QPalette::ToolTipBase, t.inverseSurface);
    p.setColor(group, QPalette::ToolTipText, t.onInverseSurface);
    p.setColor(group, QPalette::Light, t.surface);
    p.setColor(group, QPalette::Midlight, t.outlineVariant);
    p.setColor(group, QPalette::Mid, t.outline);
    p.setColor(group, QPalette::Dark, t.onSurfaceVariant);
    p.setColor(group, QPalette::Shadow, withOpacity(Qt::black, 0.3));
  }
  return p;
}

// --- Style sheet ----------------------------------------------------------------------------

QString css(const QColor& c) {
  return c.name(QColor::HexArgb);
}

class Sheet {
 public:
  explicit Sheet(const Theme& t) : t_(t) {}

  QString len(double logical) const { return QString::number(t_.px(logical)) + u"px"_s; }
  // Padding that keeps the outer size when the border grows from `border` to `grown`.
  QString padding(double vertical, double horizontal, double border = 0, double grown = 0) const {
    const int shrink = grown > 0 ? t_.px(grown) - t_.px(border) : 0;
    return QStringLiteral("%1px %2px")
        .arg(std::max(0, t_.px(vertical) - shrink))
        .arg(std::max(0, t_.px(horizontal) - shrink));
  }

  void rule(const QString& selector, const QStringList& declarations) {
    out_ += selector + u" {\n"_s;
    for (const auto& d : declarations)
      out_ += u"  "_s + d + u";\n"_s;
    out_ += u"}\n"_s;
  }

  QString text() const { return out_; }

 private:
  const Theme& t_;
  QString out_;
};

constexpr double kFocusBorder = 3;
// A focused widget marked by FocusEmphasis (the player uses keys or a pad).
const QString kEmphasised = u"[focusEmphasis=\"true\"]:focus"_s;
const QColor kBuyFill = QColor::fromRgba(0xFF25804A);
const QColor kSellFill = QColor::fromRgba(0xFFD23434);
const QColor kOnTrade = QColor::fromRgba(0xFFFFFFFF);

// The arrow's colour is the muted text of the theme: an image per theme, since a style sheet
// cannot colour one.
QString dropDownArrow(const Theme& t) {
  static const bool registered = (registerThemeImages(), true);
  Q_UNUSED(registered);
  return u":/theme/drop-down-"_s + (t.brightness == Brightness::light ? u"light"_s : u"dark"_s) +
         (t.highContrast ? u"-hc"_s : QString()) + u".svg"_s;
}

const QStringList& fallbackFamilies();

// Fredoka and the families that hold what it lacks: a sheet that named Fredoka alone would
// leave Arabic, Urdu and Hindi to whatever the system finds, a letter at a time.
QString displayFamiliesCss() {
  QStringList quoted{u"\"Fredoka\""_s};
  for (const QString& family : fallbackFamilies())
    quoted << u'"' + family + u'"';
  return u"font-family: "_s + quoted.join(u", "_s);
}

QString buildStyleSheet(const Theme& t) {
  Sheet s(t);
  const auto fill = [](const QColor& c) { return u"background-color: "_s + css(c); };
  const auto colour = [](const QColor& c) { return u"color: "_s + css(c); };
  const QString focusBorder = u"border: "_s + s.len(kFocusBorder) + u" solid "_s + css(t.accent);
  const QColor disabledText = withOpacity(t.onSurface, 0.38);
  const QColor disabledFill = withOpacity(t.onSurface, 0.12);
  const QColor hoverWash = withOpacity(t.primary, 0.08);
  const QColor pressWash = withOpacity(t.primary, 0.12);

  s.rule(u"QWidget[role=\"screen\"]"_s, {fill(t.background), colour(t.onSurface)});

  s.rule(u"QFrame[role=\"card\"]"_s,
         {fill(t.surface), u"border: "_s + s.len(1.5) + u" solid "_s + css(t.cardBorder),
          u"border-radius: "_s + s.len(18), u"margin: 0px"_s});

  // Buttons: each variant keeps its outer size when the focus border appears. The alignment is
  // given so that the sheet lays out icon and label: Qt's fallback sends a right-to-left label
  // away from its icon.
  const QString filled = u"QPushButton[variant=\"filled\"]"_s;
  s.rule(filled, {fill(t.primary), colour(t.onPrimary), u"border: none"_s,
                  u"padding: "_s + s.padding(14, 20), u"border-radius: "_s + s.len(14),
                  u"font-size: "_s + s.len(15), u"font-weight: 700"_s, u"outline: none"_s,
                  u"text-align: center"_s});
  s.rule(filled + u":hover"_s, {fill(t.primary.lighter(110))});
  s.rule(filled + u":pressed"_s, {fill(t.primary.darker(110))});
  s.rule(filled + u":disabled"_s, {fill(disabledFill), colour(disabledText)});

  // The filled shape in other colours: tonal is the primary colour on a pale wash of it; the
  // market's buy and sell keep their colours in both themes.
  const auto tone = [&](const QString& name, const QColor& back, const QColor& ink,
                        const QColor& hover) {
    const QString toned = filled + u"[tone=\""_s + name + u"\"]"_s;
    s.rule(toned, {fill(back), colour(ink)});
    s.rule(toned + u":hover"_s, {fill(hover)});
    s.rule(toned + u":disabled"_s, {fill(disabledFill), colour(disabledText)});
  };
  tone(u"tonal"_s, withOpacity(t.primary, 0.14), t.primary, withOpacity(t.primary, 0.22));
  tone(u"buy"_s, kBuyFill, kOnTrade, kBuyFill.lighter(110));
  tone(u"sell"_s, kSellFill, kOnTrade, kSellFill.lighter(110));
  // Round ones (steppers) have a fixed size: no padding, whatever the focus border.
  const QString round = filled + u"[shape=\"round\"]"_s;
  s.rule(round + u", "_s + round + kEmphasised,
         {u"padding: 0px"_s, u"border-radius: "_s + s.len(20)});

  // As tall as a filled button beside it: the border and the padding take the filled padding's
  // height, and the label is of the same size.
  const QString outlined = u"QPushButton[variant=\"outlined\"]"_s;
  s.rule(outlined, {u"background-color: transparent"_s, colour(t.primary),
                    u"border: "_s + s.len(1) + u" solid "_s + css(t.outline),
                    u"padding: "_s + s.padding(13, 18), u"border-radius: "_s + s.len(14),
                    u"font-size: "_s + s.len(15), u"font-weight: 600"_s, u"outline: none"_s,
                    u"text-align: center"_s});
  s.rule(outlined + u":hover"_s, {fill(hoverWash)});
  s.rule(outlined + u":pressed"_s, {fill(pressWash)});
  s.rule(outlined + u":disabled"_s,
         {colour(disabledText), u"border-color: "_s + css(withOpacity(t.onSurface, 0.12))});

  const QString text = u"QPushButton[variant=\"text\"]"_s;
  s.rule(text, {u"background-color: transparent"_s, colour(t.primary), u"border: none"_s,
                u"padding: "_s + s.padding(10, 12), u"border-radius: "_s + s.len(14),
                u"font-weight: 600"_s, u"outline: none"_s, u"text-align: center"_s});
  s.rule(text + u":hover"_s, {fill(hoverWash)});
  s.rule(text + u":pressed"_s, {fill(pressWash)});
  s.rule(text + u":disabled"_s, {colour(disabledText)});

  const QString icon = u"QToolButton, QPushButton[variant=\"icon\"]"_s;
  s.rule(icon,
         {u"background-color: transparent"_s, colour(t.onSurfaceVariant), u"border: none"_s,
          u"padding: "_s + s.padding(8, 8), u"border-radius: "_s + s.len(20), u"outline: none"_s});
  s.rule(u"QToolButton:hover, QPushButton[variant=\"icon\"]:hover"_s,
         {fill(withOpacity(t.onSurfaceVariant, 0.08))});
  s.rule(u"QToolButton:pressed, QPushButton[variant=\"icon\"]:pressed"_s,
         {fill(withOpacity(t.onSurfaceVariant, 0.12))});
  s.rule(u"QToolButton:disabled, QPushButton[variant=\"icon\"]:disabled"_s, {colour(disabledText)});

  // Only the focused widget that carries the emphasis mark wears the border, so a switch
  // between pointer and keys restyles that one widget, never the whole sheet.
  if (t.focusVisible) {
    s.rule(filled + kEmphasised,
           {focusBorder, u"padding: "_s + s.padding(14, 20, 0, kFocusBorder)});
    s.rule(outlined + kEmphasised,
           {focusBorder, u"padding: "_s + s.padding(13, 18, 1, kFocusBorder)});
    s.rule(text + kEmphasised, {focusBorder, u"padding: "_s + s.padding(10, 12, 0, kFocusBorder)});
    s.rule(u"QToolButton"_s + kEmphasised + u", QPushButton[variant=\"icon\"]"_s + kEmphasised,
           {focusBorder, u"padding: "_s + s.padding(8, 8, 0, kFocusBorder)});
  }

  const QString inputs = u"QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox"_s;
  s.rule(inputs, {fill(t.inputFill), colour(t.onSurface), u"border: none"_s,
                  u"border-radius: "_s + s.len(12), u"padding: "_s + s.padding(10, 12),
                  u"selection-background-color: "_s + css(t.primary),
                  u"selection-color: "_s + css(t.onPrimary)});
  s.rule(u"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled"_s,
         {colour(disabledText)});
  // The drop-down button belongs to the flat field: no bevel of its own, only the theme's arrow
  // at the field's end (the left end in right-to-left languages).
  s.rule(u"QComboBox::drop-down"_s,
         {u"subcontrol-origin: padding"_s, u"subcontrol-position: center right"_s,
          u"width: "_s + s.len(24), u"border: none"_s, u"background: transparent"_s});
  s.rule(u"QComboBox::down-arrow"_s, {u"image: url("_s + dropDownArrow(t) + u")"_s,
                                      u"width: "_s + s.len(10), u"height: "_s + s.len(5)});
  // The open list is outlined, or it would melt into the card it opens over.
  s.rule(u"QComboBox QAbstractItemView"_s,
         {fill(t.surface), colour(t.onSurface),
          u"border: "_s + s.len(1) + u" solid "_s + css(t.outline), u"outline: none"_s,
          u"selection-background-color: "_s + css(withOpacity(t.primary, 0.16)),
          u"selection-color: "_s + css(t.onSurface)});

  // Chips are push buttons: a rule that names the class is matched against buttons alone, not
  // against every widget the sheet styles.
  const QString chip = u"QPushButton[role=\"chip\"]"_s;
  s.rule(chip,
         {u"background-color: transparent"_s, colour(t.onSurfaceVariant),
          u"border: "_s + s.len(1) + u" solid "_s + css(t.outline),
          u"border-radius: "_s + s.len(10), u"padding: "_s + s.padding(6, 12), u"outline: none"_s});
  s.rule(chip + u":checked"_s, {fill(withOpacity(t.primary, 0.16)), colour(t.onSurface),
                                u"border-color: "_s + css(t.primary)});
  s.rule(chip + u":disabled"_s, {colour(disabledText)});

  s.rule(u"QFrame[role=\"dialog\"]"_s, {fill(t.surface), colour(t.onSurface), u"border: none"_s,
                                        u"border-radius: "_s + s.len(18)});

  s.rule(u"QFrame[role=\"sheet\"]"_s,
         {fill(t.background), colour(t.onSurface), u"border: none"_s,
          u"border-top-left-radius: "_s + s.len(24), u"border-top-right-radius: "_s + s.len(24)});
  s.rule(
      u"QFrame[role=\"dragHandle\"]"_s,
      {fill(withOpacity(t.onSurfaceVariant, 0.4)), u"border: none"_s,
       u"border-radius: "_s + s.len(2), u"min-width: "_s + s.len(32), u"max-width: "_s + s.len(32),
       u"min-height: "_s + s.len(4), u"max-height: "_s + s.len(4)});

  // The indicator is the selected tab's bottom border; with the space between labels as margin
  // instead of padding, it is exactly as wide as the label.
  s.rule(u"QTabWidget::pane"_s, {u"border: none"_s, u"background: transparent"_s});
  s.rule(u"QTabBar"_s,
         {u"qproperty-drawBase: 0"_s, u"qproperty-expanding: 0"_s, u"background: transparent"_s});
  s.rule(u"QTabBar::tab"_s,
         {u"background: transparent"_s, colour(t.onSurfaceVariant), u"border: none"_s,
          u"border-bottom: "_s + s.len(3) + u" solid transparent"_s,
          u"padding: "_s + s.len(12) + u" 0px "_s + s.len(9) + u" 0px"_s,
          u"margin: 0px "_s + s.len(12)});
  s.rule(u"QTabBar::tab:hover"_s, {colour(t.onSurface)});
  s.rule(u"QTabBar::tab:selected"_s,
         {colour(t.primary), u"font-weight: 700"_s,
          u"border-bottom: "_s + s.len(3) + u" solid "_s + css(t.primary)});

  s.rule(u"QLabel[role=\"appBarTitle\"]"_s,
         {colour(t.appBarTitle), u"background: transparent"_s, displayFamiliesCss(),
          u"font-size: "_s + s.len(22), u"font-weight: 800"_s});

  s.rule(u"QScrollArea"_s, {u"background: transparent"_s, u"border: none"_s});
  s.rule(u"QScrollArea > QWidget > QWidget"_s, {u"background: transparent"_s});
  s.rule(u"QScrollBar:vertical"_s,
         {u"background: transparent"_s, u"width: "_s + s.len(8), u"margin: 0px"_s});
  s.rule(u"QScrollBar:horizontal"_s,
         {u"background: transparent"_s, u"height: "_s + s.len(8), u"margin: 0px"_s});
  s.rule(u"QScrollBar::handle"_s,
         {fill(withOpacity(t.onSurfaceVariant, 0.4)), u"border-radius: "_s + s.len(4),
          u"min-height: "_s + s.len(24), u"min-width: "_s + s.len(24)});
  s.rule(
      u"QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, "_s
      u"QScrollBar::sub-page"_s,
      {u"background: transparent"_s, u"border: none"_s, u"width: 0px"_s, u"height: 0px"_s});

  s.rule(u"QProgressBar"_s, {fill(t.track), u"border: none"_s, u"border-radius: "_s + s.len(4),
                             u"color: transparent"_s});
  s.rule(u"QProgressBar::chunk"_s, {fill(t.primary), u"border-radius: "_s + s.len(4)});

  s.rule(u"QToolTip"_s, {fill(t.inverseSurface), colour(t.onInverseSurface), u"border: none"_s,
                         u"padding: "_s + s.padding(6, 8)});
  return s.text();
}

// --- Type -----------------------------------------------------------------------------------

struct StyleSpec {
  double size;
  int weight;
  double letterSpacing;
  bool display;  // set in Fredoka
};

StyleSpec specOf(TextStyle style) {
  switch (style) {
    case TextStyle::displayLarge:
      return {57, 400, -0.25, true};
    case TextStyle::displayMedium:
      return {45, 400, 0, true};
    case TextStyle::displaySmall:
      return {36, 400, 0, true};
    case TextStyle::headlineLarge:
      return {32, 400, 0, true};
    case TextStyle::headlineMedium:
      return {28, 400, 0, true};
    case TextStyle::headlineSmall:
      return {24, 400, 0, true};
    case TextStyle::titleLarge:
      return {22, 400, 0, true};
    case TextStyle::titleMedium:
      return {16, 500, 0.15, true};
    case TextStyle::titleSmall:
      return {14, 500, 0.1, false};
    case TextStyle::bodyLarge:
      return {16, 400, 0.5, false};
    case TextStyle::bodyMedium:
      return {14, 400, 0.25, false};
    case TextStyle::bodySmall:
      return {12, 400, 0.4, false};
    case TextStyle::labelLarge:
      return {14, 500, 0.1, false};
    case TextStyle::labelMedium:
      return {12, 500, 0.5, false};
    case TextStyle::labelSmall:
      return {11, 500, 0.5, false};
  }
  return {14, 400, 0, false};
}

// What the main families lack, all shipped with the game. Noto Sans comes first: should the
// family before it be missing, the first family found sets the line height, and that must be a
// Latin face. Then the Arabic and Devanagari scripts and the CJK scripts; the emoji come last,
// so that no digit or sign is taken from them.
const QStringList& fallbackFamilies() {
  static const QStringList families{
      u"Noto Sans"_s,        u"Noto Sans Arabic"_s, u"Noto Sans Devanagari"_s,
      u"Noto Sans CJK JP"_s, u"Noto Sans CJK SC"_s, u"Noto Sans CJK KR"_s,
      u"Noto Color Emoji"_s,
  };
  return families;
}

// The desktop's family as an installed family. On Linux it is often an alias ("Sans Serif")
// that a list of families skips, which would hand the line height of Latin text to a script
// fallback; the alias is resolved to the family it stands for. A family that is one of the
// script fallbacks, or has no Latin, gives way to Noto Sans.
QString bodyFamily() {
  static const QString family = [] {
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Asked of the system's configuration first: the font database would open a font to
    // answer, holding its lock meanwhile, and that font serves only the thread that asks.
    QString resolved = matchedFamilyOf(system);
    if (resolved.isEmpty()) resolved = QFontInfo(QFont(system)).family();
    const bool latin = QFontDatabase::hasFamily(resolved) &&
                       QFontDatabase::writingSystems(resolved).contains(QFontDatabase::Latin);
    if (!latin || fallbackFamilies().mid(1).contains(resolved)) return fallbackFamilies().front();
    return resolved;
  }();
  return family;
}

}  // namespace

StatusColors StatusColors::light() {
  return StatusColors{};
}

StatusColors StatusColors::dark() {
  return {argb(0xFF33AE64), argb(0xFFE27B7B), argb(0xFFD18A23)};
}

StatusColors StatusColors::lerp(const StatusColors* other, double t) const {
  if (!other) return *this;
  const auto mix = [t](const QColor& a, const QColor& b) {
    const auto channel = [t](int x, int y) {
      return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
  };
  return {mix(positive, other->positive), mix(negative, other->negative),
          mix(caution, other->caution)};
}

int Theme::px(double logical) const {
  return static_cast<int>(std::lround(logical * scale));
}

QFont Theme::font(TextStyle style, std::optional<int> weight) const {
  const StyleSpec spec = specOf(style);
  QStringList families;
  families << (spec.display ? u"Fredoka"_s : bodyFamily());
  families << fallbackFamilies();
  QFont f;
  f.setFamilies(families);
  f.setPixelSize(std::max(1, px(spec.size)));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight.value_or(spec.weight), 100, 900)));
  if (spec.letterSpacing != 0)
    f.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing * scale);
  return f;
}

Theme buildTheme(Brightness brightness, bool focusVisible, bool highContrast, double scale) {
  Theme t;
  t.brightness = brightness;
  t.focusVisible = focusVisible;
  t.highContrast = highContrast;
  t.scale = (scale > 0 && std::isfinite(scale) && !scaleIsIdentity(scale)) ? scale : 1.0;
  fillScheme(t);
  t.palette = buildPalette(t);
  t.styleSheet = buildStyleSheet(t);
  return t;
}

void applyTheme(const Theme& theme, QWidget* window) {
  QApplication::setPalette(theme.palette);
  QApplication::setFont(theme.font(TextStyle::bodyMedium));
  if (window)
    window->setStyleSheet(theme.styleSheet);
  else if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    app->setStyleSheet(theme.styleSheet);
}

void warmFontFallbacks() {
  const Theme theme;
  // One measure per family: its fallbacks serve every size and weight.
  for (TextStyle style : {TextStyle::displaySmall, TextStyle::bodyMedium})
    (void)QFontMetricsF(theme.font(style)).height();
}

QColor gainColor(const Theme& theme, double value) {
  if (value > 0) return theme.status.positive;
  if (value < 0) return theme.status.negative;
  return theme.onSurfaceVariant.isValid() ? theme.onSurfaceVariant : theme.onSurface;
}

}  // namespace morvane
