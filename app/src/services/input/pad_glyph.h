#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "input/pad.h"
#include "ui/theme.h"

namespace morvane {

// Glyph ink (letters, icons, outlines) and fill (button bodies) for the theme's brightness.
struct GlyphColours {
  QColor ink;
  QColor fill;
};
GlyphColours glyphColours(Brightness brightness);

enum class FaceSymbol { cross, circle, square, triangle };
enum class GlyphIcon { menu, share, overlappingSquares, emptyCircle };

// What the glyph of a button shows on a family of pad.
struct GlyphFace {
  enum class Shape { face, dpad, stick, pill };
  Shape shape = Shape::pill;
  QString text;                      // a letter or label; empty for symbols and icons
  std::optional<FaceSymbol> symbol;  // the PlayStation face marks
  std::optional<GlyphIcon> icon;
  std::optional<QColor> colour;  // the face buttons' own colour; otherwise the ink
  double minWidth = 1.5;         // pills, in glyph heights

  bool operator==(const GlyphFace&) const = default;
};

// The face is the same on every theme; the colours of ink and fill come from the theme.
GlyphFace glyphFace(PadButton button, PadFamily family);
// The glyph's box at height s (logical pixels): pills grow with their label.
QSizeF glyphSize(PadButton button, PadFamily family, double s);
// Draws the glyph into box (of glyphSize's size).
void paintPadGlyph(QPainter& painter, const QRectF& box, PadButton button, PadFamily family,
                   Brightness brightness);

// One pad button drawn as it looks on the pad connected last; it follows the family and the
// theme as they change.
class PadGlyph : public QWidget {
  Q_OBJECT

 public:
  PadGlyph(PadButton button, double size, State<PadFamily>& family,
           State<std::shared_ptr<const Theme>>& theme, QWidget* parent = nullptr);

  PadButton button() const { return button_; }
  PadFamily family() const { return family_; }
  GlyphFace face() const { return glyphFace(button_, family_); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  double scaledSize() const;

  PadButton button_;
  double size_;
  PadFamily family_;
  std::shared_ptr<const Theme> theme_;
  std::vector<Subscription> watches_;
};

// A keyboard key: its label in extra-bold inside a thin rounded box.
class KeyCap : public QWidget {
  Q_OBJECT

 public:
  KeyCap(QString label, State<std::shared_ptr<const Theme>>& theme, QWidget* parent = nullptr);

  QString label() const { return label_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont capFont() const;

  QString label_;
  std::shared_ptr<const Theme> theme_;
  std::vector<Subscription> watches_;
};

// The theme a view draws with, the light one while none is installed yet.
std::shared_ptr<const Theme> themeOrDefault(const std::shared_ptr<const Theme>& theme);

}  // namespace morvane
