/*
 * Decides how a pad button looks on each family of pad and paints it, and paints keyboard keys as
 * caps. glyphFace picks shape, label, icon and colour; glyphSize measures that face and
 * paintPadGlyph draws it, so the two have to agree on fonts and proportions. The widgets PadGlyph
 * and KeyCap hold their own copy of the theme, and PadGlyph of the family as well. Their watches
 * replace these copies and ask for a new layout and repaint.
 */
#include "input/pad_glyph.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/shaped_text.h"

namespace morvane {

namespace {

constexpr double kPillPadding = 0.2;  // each side, in glyph heights
// Font size of pill and stick labels, in glyph heights. glyphSize measures with it and
// paintPadGlyph draws with it, so a pill fits its label.
constexpr double kLabelSize = 0.48;
// Side of a pill's icon, in glyph heights, shared by measuring and drawing in the same way.
constexpr double kIconSize = 0.62;

// One face button as the three families print it. There is no Nintendo colour: those letters are
// drawn in the theme's ink.
struct FaceMark {
  const char* xboxLetter;
  QRgb xboxColour;
  FaceSymbol symbol;
  QRgb playstationColour;
  const char* nintendoLetter;  // Nintendo prints A and B, X and Y, the other way round
};

// Meant for the four face buttons only: the default branch stands for y, so any other button would
// come out as Y.
FaceMark faceMark(PadButton button) {
  switch (button) {
    case PadButton::a:
      return {"A", 0xFF3F9A2F, FaceSymbol::cross, 0xFF5B83D6, "B"};
    case PadButton::b:
      return {"B", 0xFFCC3B33, FaceSymbol::circle, 0xFFD9534F, "A"};
    case PadButton::x:
      return {"X", 0xFF2F74C8, FaceSymbol::square, 0xFFC86BB5, "Y"};
    default:
      return {"Y", 0xFFB8860B, FaceSymbol::triangle, 0xFF2E9E7E, "X"};
  }
}

QString byFamily(PadFamily family, const char* xbox, const char* playstation,
                 const char* nintendo) {
  switch (family) {
    case PadFamily::xbox:
      return QString::fromUtf8(xbox);
    case PadFamily::playstation:
      return QString::fromUtf8(playstation);
    case PadFamily::nintendo:
      return QString::fromUtf8(nintendo);
  }
  return {};
}

// Pixel sizes of a QFont are whole and must be above zero, hence the rounding and the floor of 1.
// A label at glyph height 32 asks for 0.48 * 32 = 15.36 and gets 15.
QFont glyphFont(double pixelSize) {
  QFont font(QStringLiteral("Fredoka"));
  font.setWeight(QFont::Bold);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  return font;
}

void drawText(QPainter& p, const QRectF& box, const QString& text, double size,
              const QColor& colour) {
  p.setFont(glyphFont(size));
  p.setPen(colour);
  drawShapedText(p, box, Qt::AlignCenter, text);
}

void drawIcon(QPainter& p, GlyphIcon icon, const QPointF& centre, double size, const QColor& ink) {
  // The grid's middle (12, 12) falls on centre. At size 48 a unit is 2 pixels, so at(4, 6) lies 16
  // left of the centre and 12 above it.
  const double u = size / 24.0;  // a 24-unit design grid
  const auto at = [&](double x, double y) { return centre + QPointF((x - 12) * u, (y - 12) * u); };
  QPen pen(ink, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case GlyphIcon::menu:
      for (double y : {6.0, 12.0, 18.0})
        p.drawLine(at(4, y), at(20, y));
      break;
    case GlyphIcon::share: {
      // An arrow rising out of an open tray.
      p.drawLine(at(12, 3), at(12, 15));
      QPainterPath head;
      head.moveTo(at(7.5, 7.5));
      head.lineTo(at(12, 3));
      head.lineTo(at(16.5, 7.5));
      p.drawPath(head);
      QPainterPath tray;
      tray.moveTo(at(8, 11));
      tray.lineTo(at(5, 11));
      tray.lineTo(at(5, 21));
      tray.lineTo(at(19, 21));
      tray.lineTo(at(19, 11));
      tray.lineTo(at(16, 11));
      p.drawPath(tray);
      break;
    }
    case GlyphIcon::overlappingSquares:
      p.drawRoundedRect(QRectF(at(8, 4), at(20, 16)), 2 * u, 2 * u);
      // The second square is filled and drawn last, so it covers the corner of the outlined one
      // where they overlap, from (8, 8) to (16, 16) on the grid.
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(at(4, 8), at(16, 20)), 2 * u, 2 * u);
      break;
    case GlyphIcon::emptyCircle:
      p.drawEllipse(centre, 8 * u, 8 * u);
      break;
  }
}

void drawSymbol(QPainter& p, FaceSymbol symbol, const QPointF& c, double r, const QColor& colour) {
  // Stroke and mark both scale with the button's radius r: at r = 20 the pen is 3.4 wide and h,
  // the mark's half extent, is 8.4.
  QPen pen(colour, 0.17 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double h = 0.42 * r;
  switch (symbol) {
    case FaceSymbol::cross:
      p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
      p.drawLine(c + QPointF(h, -h), c + QPointF(-h, h));
      break;
    case FaceSymbol::circle:
      p.drawEllipse(c, 1.05 * h, 1.05 * h);
      break;
    case FaceSymbol::square:
      p.drawRect(QRectF(c.x() - 0.9 * h, c.y() - 0.9 * h, 1.8 * h, 1.8 * h));
      break;
    case FaceSymbol::triangle: {
      // Its centroid sits high in its box, so it moves down a little to look centred.
      QPainterPath path;
      bool first = true;
      // Painter y grows downward, so -90 degrees is the top corner and the other two form a level
      // base. With the shift of 0.15 h the top lies 1.0 h above c and the base 0.725 h below it.
      for (double degrees : {-90.0, 30.0, 150.0}) {
        const double a = degrees * std::numbers::pi / 180;
        const QPointF point =
            c + QPointF(std::cos(a) * 1.15 * h, std::sin(a) * 1.15 * h + 0.15 * h);
        if (first)
          path.moveTo(point);
        else
          path.lineTo(point);
        first = false;
      }
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
  }
}

void drawDpad(QPainter& p, const QRectF& box, const GlyphColours& colours) {
  const double s = std::min(box.width(), box.height());
  // The largest centred square, so the arms stay equally long even in a box that isn't square.
  const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  const QPointF c = square.center();
  p.setPen(Qt::NoPen);
  p.setBrush(colours.fill);
  // Two crossing bars, each a third of the square wide, form the cross. They share one opaque fill
  // and have no outline, so no seam shows where they meet.
  p.drawRoundedRect(QRectF(square.left() + s / 3, square.top(), s / 3, s), s / 12, s / 12);
  p.drawRoundedRect(QRectF(square.left(), square.top() + s / 3, s, s / 3), s / 12, s / 12);
  p.setBrush(colours.ink);
  // One arrow per arm, pointing out: tip 0.42 s from the centre, base 0.27 s, 0.16 s wide.
  for (const QPointF dir : {QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1)}) {
    // The direction turned by a right angle. It spreads the arrow's base to both sides, so one
    // formula serves all four arms.
    const QPointF across(-dir.y(), dir.x());
    QPainterPath arrow;
    arrow.moveTo(c + dir * 0.42 * s);
    arrow.lineTo(c + dir * 0.27 * s + across * 0.08 * s);
    arrow.lineTo(c + dir * 0.27 * s - across * 0.08 * s);
    arrow.closeSubpath();
    p.drawPath(arrow);
  }
}

}  // namespace

GlyphColours glyphColours(Brightness brightness) {
  if (brightness == Brightness::dark) return {QColor(Qt::white), QColor::fromRgba(0xFF3A4656)};
  return {QColor::fromRgba(0xFF264653), QColor::fromRgba(0xFFE6E0D6)};
}

// The single place that decides a button's look. Branches that set no shape keep the default pill,
// and those that set no minWidth keep 1.5 glyph heights.
GlyphFace glyphFace(PadButton button, PadFamily family) {
  GlyphFace face;
  switch (button) {
    case PadButton::a:
    case PadButton::b:
    case PadButton::x:
    case PadButton::y: {
      const FaceMark mark = faceMark(button);
      face.shape = GlyphFace::Shape::face;
      if (family == PadFamily::playstation) {
        face.symbol = mark.symbol;
        face.colour = QColor::fromRgba(mark.playstationColour);
      } else if (family == PadFamily::nintendo) {
        // The colour stays empty here, so painting falls back to the ink. PadButton::a, the bottom
        // button, shows "B".
        face.text = QString::fromLatin1(mark.nintendoLetter);
      } else {
        face.text = QString::fromLatin1(mark.xboxLetter);
        face.colour = QColor::fromRgba(mark.xboxColour);
      }
      return face;
    }
    case PadButton::dpadUp:
    case PadButton::dpadDown:
    case PadButton::dpadLeft:
    case PadButton::dpadRight:
      face.shape = GlyphFace::Shape::dpad;
      return face;
    case PadButton::leftStick:
      face.shape = GlyphFace::Shape::stick;
      face.text = byFamily(family, "L", "L3", "L");
      return face;
    case PadButton::rightStick:
      face.shape = GlyphFace::Shape::stick;
      face.text = byFamily(family, "R", "R3", "R");
      return face;
    case PadButton::leftBumper:
      // On Nintendo the bumper and the stick press both read "L", and only the shape, pill or
      // stick, tells them apart. The right side does the same with "R".
      face.text = byFamily(family, "LB", "L1", "L");
      return face;
    case PadButton::rightBumper:
      face.text = byFamily(family, "RB", "R1", "R");
      return face;
    case PadButton::leftTrigger:
      face.text = byFamily(family, "LT", "L2", "ZL");
      return face;
    case PadButton::rightTrigger:
      face.text = byFamily(family, "RT", "R2", "ZR");
      return face;
    case PadButton::start:
      // An icon with its padding needs 0.62 + 2 * 0.2 = 1.02 glyph heights, so this minimum is
      // what sets the width of the menu pill.
      face.minWidth = 1.2;
      if (family == PadFamily::nintendo)
        face.text = QStringLiteral("+");
      else
        face.icon = GlyphIcon::menu;
      return face;
    // The touchpad shares the glyph of back, just as padAction gives both the same action.
    case PadButton::back:
    case PadButton::touchpad:
      face.minWidth = 1.2;
      if (family == PadFamily::nintendo)
        face.text = QStringLiteral("\u2212");
      else
        face.icon =
            family == PadFamily::playstation ? GlyphIcon::share : GlyphIcon::overlappingSquares;
      return face;
    case PadButton::home:
    case PadButton::other:
      // Keeps the default minimum of 1.5, so this pill is wider than those of start and back
      // though its icon is the same size.
      face.icon = GlyphIcon::emptyCircle;
      return face;
  }
  // Only a value outside the enum gets here, and it yields an empty pill.
  return face;
}

QSizeF glyphSize(PadButton button, PadFamily family, double s) {
  const GlyphFace face = glyphFace(button, family);
  // Faces, sticks and the D-pad are square; only pills depend on their content.
  if (face.shape != GlyphFace::Shape::pill) return {s, s};
  const double content =
      face.icon ? kIconSize * s
                : QFontMetricsF(glyphFont(kLabelSize * s)).horizontalAdvance(face.text);
  // At s = 40 the padding adds 16. A label 30 wide needs 46 and is raised to the minimum of 60,
  // while one 50 wide gets 66.
  return {std::max(face.minWidth * s, content + 2 * kPillPadding * s), s};
}

void paintPadGlyph(QPainter& p, const QRectF& box, PadButton button, PadFamily family,
                   Brightness brightness) {
  const GlyphFace face = glyphFace(button, family);
  const GlyphColours colours = glyphColours(brightness);
  // Paired with the restore at the end, so the caller's pen, brush, font, hints and layout
  // direction come back unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Letters are centred as drawn, left to right, in every language.
  p.setLayoutDirection(Qt::LeftToRight);
  const QPointF c = box.center();
  switch (face.shape) {
    case GlyphFace::Shape::face: {
      const double r = std::min(box.width(), box.height()) / 2;
      p.setPen(Qt::NoPen);
      p.setBrush(colours.fill);
      p.drawEllipse(c, r, r);
      // PlayStation and Xbox marks bring their own colour; the rest take the ink.
      const QColor mark = face.colour.value_or(colours.ink);
      if (face.symbol)
        drawSymbol(p, *face.symbol, c, r, mark);
      else
        drawText(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), face.text, 1.1 * r, mark);
      break;
    }
    case GlyphFace::Shape::dpad:
      drawDpad(p, box, colours);
      break;
    case GlyphFace::Shape::stick: {
      const double s = std::min(box.width(), box.height());
      QColor border = colours.ink;
      border.setAlphaF(0.4);
      p.setPen(QPen(border, 2));
      p.setBrush(colours.fill);
      // The pen is 2 wide and centred on the path, so a radius 1 short of s / 2 puts the ring's
      // outer edge right at the box.
      p.drawEllipse(c, s / 2 - 1, s / 2 - 1);
      drawText(p, box, face.text, kLabelSize * s, colours.ink);
      break;
    }
    case GlyphFace::Shape::pill: {
      // The height alone is the glyph size here, matching glyphSize, which lets a pill grow only
      // in width.
      const double s = box.height();
      p.setPen(Qt::NoPen);
      p.setBrush(colours.fill);
      // A corner radius of half the height makes the ends full half circles.
      p.drawRoundedRect(box, s / 2, s / 2);
      if (face.icon)
        drawIcon(p, *face.icon, c, kIconSize * s, colours.ink);
      else
        drawText(p, box, face.text, kLabelSize * s, colours.ink);
      break;
    }
  }
  p.restore();
}

// Never returns null, so the widgets use their theme without checking it. The fallback is built
// once, at the first call that needs it, and shared from then on.
std::shared_ptr<const Theme> themeOrDefault(const std::shared_ptr<const Theme>& theme) {
  if (theme) return theme;
  static const auto fallback = std::make_shared<const Theme>(buildTheme(Brightness::light, false));
  return fallback;
}

// Copies the current family and theme first, then watches both for changes. The callbacks write to
// this widget's members, and the subscriptions are stored with them in watches_.
PadGlyph::PadGlyph(PadButton button, double size, State<PadFamily>& family,
                   State<std::shared_ptr<const Theme>>& theme, QWidget* parent)
    : QWidget(parent),
      button_(button),
      size_(size),
      family_(family.get()),
      theme_(themeOrDefault(theme.get())) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  watches_.push_back(family.watch([this](PadFamily next) {
    family_ = next;
    refresh();
  }));
  watches_.push_back(theme.watch([this](const std::shared_ptr<const Theme>& next) {
    theme_ = themeOrDefault(next);
    refresh();
  }));
}

double PadGlyph::scaledSize() const {
  return size_ * theme_->scale;
}

// Rounds up to whole pixels, as rounding down would clip the glyph: a width of 40.8 becomes 41.
QSize PadGlyph::sizeHint() const {
  const QSizeF size = glyphSize(button_, family_, scaledSize());
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

// Both calls are needed. A new family or theme can change the width, so the layout must ask for
// the size hint again, and the look can change even where the size does not.
void PadGlyph::refresh() {
  updateGeometry();
  update();
}

// Measures afresh and centres the box, since the widget can be larger than the glyph: in a widget
// 41 wide, a glyph of 40.8 starts at 0.1.
void PadGlyph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QSizeF size = glyphSize(button_, family_, scaledSize());
  const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  paintPadGlyph(p, box, button_, family_, theme_->brightness);
}

// Only the theme is watched, since the label is fixed at construction.
KeyCap::KeyCap(QString label, State<std::shared_ptr<const Theme>>& theme, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), theme_(themeOrDefault(theme.get())) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  watches_.push_back(theme.watch([this](const std::shared_ptr<const Theme>& next) {
    theme_ = themeOrDefault(next);
    updateGeometry();
    update();
  }));
}

// sizeHint measures with this font and paintEvent draws with it; if they differed, the label could
// outgrow its cap.
QFont KeyCap::capFont() const {
  return theme_->font(TextStyle::labelLarge, 800);
}

// The width is at least the height, so a short label such as a single letter gets a square cap.
QSize KeyCap::sizeHint() const {
  const QFontMetricsF metrics(capFont());
  const double height = metrics.height() + theme_->px(8);
  const double width = std::max(height, metrics.horizontalAdvance(label_) + theme_->px(16));
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void KeyCap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Follows the theme's scale but stays at least 1 wide, so the outline does not thin out at small
  // scales.
  const double border = std::max(1.0, theme_->scale);
  const double radius = 6 * theme_->scale;
  p.setPen(QPen(theme_->outlineVariant, border));
  p.setBrush(Qt::NoBrush);
  // A stroke straddles its path, so the box is inset by half the border to keep the whole line
  // inside the widget: a border of 2 moves each edge in by 1.
  p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2),
                    radius, radius);
  // Key names and arrows read as printed on the keyboard, in every language.
  p.setLayoutDirection(Qt::LeftToRight);
  p.setFont(capFont());
  p.setPen(theme_->onSurface);
  drawShapedText(p, rect(), Qt::AlignCenter, label_);
}

}  // namespace morvane
