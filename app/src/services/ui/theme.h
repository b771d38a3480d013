#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <optional>

class QWidget;

namespace morvane {

enum class Brightness { light, dark };

// The colours that carry meaning: gains and good states, losses and bad states, warnings.
// Default-constructed they are the light theme's, which is also what a view without a theme
// uses.
struct StatusColors {
  QColor positive = QColor::fromRgba(0xFF25804A);
  QColor negative = QColor::fromRgba(0xFFD23434);
  QColor caution = QColor::fromRgba(0xFF9B661A);

  static StatusColors light();
  static StatusColors dark();

  // Each colour blended separately towards other's by t (0: these, 1: other's), for theme
  // transitions. Without other the colours stay as they are.
  StatusColors lerp(const StatusColors* other, double t) const;

  bool operator==(const StatusColors&) const = default;
};

// The type scale. Display, headline and the large and medium titles are set in Fredoka.
enum class TextStyle {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

// Everything a screen needs to look like the rest of the game: colours, the palette and style
// sheet to install, fonts and lengths at the interface scale. Lengths that screens use go
// through px() and fonts through font(), because Qt cannot rescale a widget tree afterwards.
struct Theme {
  Brightness brightness = Brightness::light;
  bool focusVisible = false;
  bool highContrast = false;
  double scale = 1.0;

  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor onSecondary;
  QColor tertiary;
  QColor onTertiary;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  QColor onSurfaceVariant;  // muted text: captions, neutral amounts
  QColor outline;
  QColor outlineVariant;  // dividers
  QColor inverseSurface;  // tooltips and transient messages
  QColor onInverseSurface;
  QColor background;  // screens and bottom sheets
  QColor accent;      // keyboard focus and focus rings
  QColor appBarTitle;
  QColor cardBorder;
  QColor inputFill;
  QColor focusColour;                          // the wash behind a focused control
  QColor gold = QColor::fromRgba(0xFFE9C46A);  // stars and highlights
  QColor track;                                // the empty part of progress bars
  StatusColors status;

  QPalette palette;
  QString styleSheet;

  // A logical length in device-independent pixels at the interface scale.
  int px(double logical) const;

  // The font of a text style at the interface scale, with fallbacks so that Arabic, Urdu,
  // Hindi, Japanese, Chinese and Korean texts have glyphs. weight: 100 to 900, else the
  // style's own.
  QFont font(TextStyle style, std::optional<int> weight = {}) const;
};

// The light or dark theme. focusVisible: focused buttons may be outlined in the accent colour;
// the outline shows only on the widget that FocusEmphasis marks (input/focus_emphasis.h) while
// the player uses keys or a gamepad, so the running app keeps one theme through every switch.
// highContrast: stronger text, outlines and card borders. scale: the interface scale (a factor
// within 0.001 of 1 counts as 1).
Theme buildTheme(Brightness brightness, bool focusVisible, bool highContrast = false,
                 double scale = 1.0);

// Installs the theme: palette and default font (body medium) for the whole application, and the
// style sheet on `window` and everything in it, or on the whole application without one.
// Widgets styled by the sheet take their text colour and font from the application, not from
// their parents, so the palette and font are the application's either way. A new application
// sheet restyles each widget once for every sheet-styled ancestor it has (seconds on a late
// game); a window's sheet restyles each of its widgets once.
void applyTheme(const Theme& theme, QWidget* window = nullptr);

// Asks the font database, on the calling thread, which fonts stand in for the letters the
// theme's two families lack. The answers are kept for every thread; the font engines are not.
void warmFontFallbacks();

// The colour of a signed amount: positive above 0, negative below, muted text at 0.
QColor gainColor(const Theme& theme, double value);

}  // namespace morvane
