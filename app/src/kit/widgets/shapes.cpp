/*
 * Builds the plain pieces that views are put together from: labels, buttons, chips, dividers and
 * rounded frames, with fonts, sizes and colours taken from a Theme or from the caller. Looks
 * travel as dynamic properties and object names, for a style sheet to match. The builder functions
 * return widgets without a parent, so the caller must put each into a layout or under a parent.
 * WrapButton measures and paints through the same line breaking, which keeps its height and its
 * drawing in step. setEnabledInPlace and focusInPlace share one hidden helper object per control,
 * found again by name among the control's children.
 */
#include "widgets/shapes.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "input/spatial_focus.h"
#include "widgets/label_helpers.h"
#include "widgets/wrapped_label.h"

namespace morvane {

QLabel* inkedLabel(const QString& text, const QFont& font, const QColor& colour, bool wrap) {
  // Remembers its heights: a panel shown again asks every label of it for them anew.
  auto* label = new WrappedLabel(text);
  label->setFont(font);
  label->setWordWrap(wrap);
  colourLabel(label, colour);
  alignToSide(label, Qt::AlignLeading);
  return label;
}

QLabel* textLabel(const Theme& theme, const QString& text, TextStyle style,
                  std::optional<int> weight, std::optional<QColor> colour, bool wrap) {
  return inkedLabel(text, theme.font(style, weight), colour.value_or(theme.onSurface), wrap);
}

// Repeats the steps of inkedLabel instead of calling it, because that one ends in colourLabel and
// this label takes its colour from tint.
QLabel* tintedLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight, std::optional<QColor> colour, bool wrap) {
  auto* label = new WrappedLabel(text);
  label->setFont(theme.font(style, weight));
  label->setWordWrap(wrap);
  alignToSide(label, Qt::AlignLeading);
  tint(label, colour.value_or(theme.onSurface));
  return label;
}

namespace {

// A style sheet matches dynamic properties when it is applied to the widget, so they are set here
// while the button is new; changing one on a button already shown would need a repolish. Tonal
// shares the filled variant and differs by its extra tone property, so a rule for filled buttons
// matches it too.
void setLook(QPushButton* button, ButtonLook look, const QString& key) {
  button->setObjectName(key);
  button->setCursor(Qt::PointingHandCursor);
  switch (look) {
    case ButtonLook::filled:
      button->setProperty("variant", "filled");
      break;
    case ButtonLook::outlined:
      button->setProperty("variant", "outlined");
      break;
    case ButtonLook::text:
      button->setProperty("variant", "text");
      break;
    case ButtonLook::tonal:
      button->setProperty("variant", "filled");
      button->setProperty("tone", "tonal");
      break;
  }
}

}  // namespace

// Walks the places where a line may break and measures each piece between two of them. Pieces are
// trimmed, since a space at a line's end needs no room: "New game" gives "New " and "game",
// measured as "New" and "game". An empty text gives 0.
int longestUnbroken(const QFontMetrics& metrics, const QString& text) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  int widest = 0;
  qsizetype from = 0;
  while (breaks.toNextBoundary() != -1) {
    const qsizetype to = breaks.position();
    widest = std::max(widest, metrics.horizontalAdvance(text.mid(from, to - from).trimmed()));
    from = to;
  }
  return widest;
}

QPushButton* lookButton(const QString& text, ButtonLook look, const QString& key) {
  auto* button = new QPushButton(text);
  setLook(button, look, key);
  return button;
}

QPushButton* wrapButton(const QString& text, ButtonLook look, const QString& key) {
  auto* button = new WrapButton(text);
  setLook(button, look, key);
  return button;
}

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Taller than one line where its label wraps: a fixed height would cut the second line.
  QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Minimum);
  // Sideways, Maximum lets a layout shrink the button down to minimumSizeHint but not widen it
  // past its size hint. Upwards, Minimum lets it grow beyond one line.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Whatever the style adds around the text is found by subtraction: with a one-line hint of 120 and
// a text of 80 it is 40, so a width of 100 leaves room for 60 and the label is broken. Where it
// fits, the text comes back unchanged, which heightForWidth relies on to recognise the one-line
// case.
QString WrapButton::lines(int width) const {
  const QString label = text();
  const QFontMetrics metrics = fontMetrics();
  const int chrome = QPushButton::sizeHint().width() - metrics.horizontalAdvance(label);
  const int room = width - chrome;
  if (room >= metrics.horizontalAdvance(label)) return label;
  QTextLayout layout(label, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList broken;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The room can be zero or negative while a layout is still squeezing the button; a line needs
    // a positive width. A word wider than the room stays whole on its line, as WordWrap does not
    // split words.
    line.setLineWidth(std::max(1, room));
    broken << label.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return broken.join(u'\n');
}

QSize WrapButton::minimumSizeHint() const {
  const QSize one = QPushButton::sizeHint();
  const QString label = text();
  const int chrome = one.width() - fontMetrics().horizontalAdvance(label);
  // Capped at the one-line width, so the minimum never exceeds the size hint.
  const int least = std::min(one.width(), chrome + longestUnbroken(fontMetrics(), label));
  // One line high: a layout asks the height for the width it gives.
  return {least, one.height()};
}

int WrapButton::heightForWidth(int width) const {
  const QString shown = lines(width);
  const QSize one = QPushButton::sizeHint();
  if (shown == text()) return one.height();
  // The one-line height already holds the first line, so only the breaks add to it: three lines
  // have two breaks, and 36 with a line spacing of 18 becomes 72.
  const int extra = static_cast<int>(shown.count(u'\n')) * fontMetrics().lineSpacing();
  return one.height() + extra;
}

void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Only the text being drawn is replaced. text() keeps the unbroken label, from which the size
  // hints and the next line breaking are worked out.
  option.text = lines(width());
  painter.drawControl(QStyle::CE_PushButton, option);
}

QPushButton* iconButton(const Theme& theme, const QString& text, ButtonLook look,
                        const QString& key, IconKind icon) {
  QPushButton* button = wrapButton(text, look, key);
  button->setIcon(paintedIcon(icon, look == ButtonLook::filled ? theme.onPrimary : theme.primary));
  button->setIconSize(QSize(theme.px(18), theme.px(18)));
  return button;
}

namespace {

// A line across the middle of its box, painted.
class Divider final : public QWidget {
 public:
  Divider(const Theme& theme, double height)
      : colour_(theme.outlineVariant), thickness_(std::max(1, theme.px(1))) {
    // The box is never lower than the line itself, even for a height of 0. In a box of 16 a line
    // of 1 is painted at y = 7, the odd pixel going below.
    setFixedHeight(std::max(thickness_, theme.px(height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, (height() - thickness_) / 2, width(), thickness_), colour_);
  }

 private:
  QColor colour_;
  int thickness_;
};

}  // namespace

QWidget* dividerLine(const Theme& theme, double height) {
  return new Divider(theme, height);
}

QPushButton* iconStepButton(const Theme& theme, IconKind icon, const QString& key,
                            const QString& accessibleName) {
  auto* button = lookButton(QString(), ButtonLook::tonal, key);
  button->setIcon(paintedIcon(icon, theme.primary));
  button->setIconSize(QSize(theme.px(18), theme.px(18)));
  // The button has no text, so this name is what a screen reader has to go by.
  button->setAccessibleName(accessibleName);
  const int side = theme.px(40);
  button->setFixedSize(side, side);
  button->setProperty("shape", "round");
  return button;
}

namespace {

// Holds a control disabled under the focus: it wears the disabled look and takes no press
// until the focus leaves, then disables it for real and goes.
class HeldInPlace final : public QObject {
 public:
  static constexpr double kDisabledOpacity = 0.38;

  // An effect the control already wears is left alone, and faded_ then stays false so that release
  // does not remove it.
  explicit HeldInPlace(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QStringLiteral("heldInPlace"));
    control->setProperty(kInertProperty, true);
    if (!control->graphicsEffect()) {
      auto* faded = new QGraphicsOpacityEffect(control);
      faded->setOpacity(kDisabledOpacity);
      control->setGraphicsEffect(faded);
      faded_ = true;
    }
    control->installEventFilter(this);
  }

  static HeldInPlace* of(QWidget* control) {
    return control->findChild<HeldInPlace*>(QStringLiteral("heldInPlace"),
                                            Qt::FindDirectChildrenOnly);
  }

  // Lets go, leaving the control enabled or not.
  void release(bool enabled) {
    // The filter goes first: disabling a focused control sends it a FocusOut, which would bring
    // release in again. Clearing the parent takes this object out of the reach of of() at once,
    // although deleteLater removes it only later; a new hold can then start in between.
    control_->removeEventFilter(this);
    control_->setProperty(kInertProperty, QVariant());
    if (faded_) control_->setGraphicsEffect(nullptr);
    control_->setEnabled(enabled);
    deleteLater();
    setParent(nullptr);
  }

 protected:
  // Returning true swallows the event. Only the pressing keys are stopped, so Tab and the arrows
  // still get through and can move the focus away, which ends the hold.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusOut: {
        // Another window or a menu takes the focus only for a while: it comes back here.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) release(false);
        return false;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
               key == Qt::Key_Select;
      }
      default:
        return false;
    }
  }

 private:
  QWidget* control_;
  bool faded_ = false;
};

}  // namespace

void setEnabledInPlace(QWidget* control, bool enabled) {
  // A held control still counts as enabled for Qt, so the hold has to be looked for before
  // isEnabled is asked. Disabling it again changes nothing; enabling it drops the hold and leaves
  // the focus where it is.
  if (HeldInPlace* held = HeldInPlace::of(control)) {
    if (enabled) held->release(true);
    return;
  }
  // focusWidget of the window also names the control while the window is inactive, so one that
  // would get the focus back is held as well.
  if (!enabled && control->isEnabled() && control->window()->focusWidget() == control) {
    new HeldInPlace(control);
    return;
  }
  control->setEnabled(enabled);
}

void focusInPlace(QWidget* control) {
  if (control->isEnabled()) {
    control->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Qt gives no focus to a disabled widget, so it is enabled for the moment it takes to hand the
  // focus over.
  control->setEnabled(true);
  // A control inside a disabled one stays disabled whatever it is told.
  if (!control->isEnabled()) return;
  control->setFocus(Qt::OtherFocusReason);
  // The focus may have landed elsewhere, on a focus proxy for instance. The hold ends with the
  // control's own FocusOut, so one without the focus would never be let go.
  if (control->window()->focusWidget() == control)
    new HeldInPlace(control);
  else
    control->setEnabled(false);
}

namespace {

// A chip as tall as its font's own line, whatever script its text is in: a label drawn from a
// taller fallback font (Arabic, Devanagari) would otherwise stand above the chips beside it.
class Chip : public QPushButton {
 public:
  using QPushButton::QPushButton;

  QSize sizeHint() const override { return levelled(QPushButton::sizeHint()); }
  QSize minimumSizeHint() const override { return levelled(QPushButton::minimumSizeHint()); }

 private:
  // Takes off only what the text stands above the font's own line: a text 26 high in a font of 20
  // lowers a hint of 38 to 32. A text no higher than the font leaves the size as it is.
  QSize levelled(QSize size) const {
    const QFontMetrics metrics = fontMetrics();
    const int extra = metrics.size(Qt::TextShowMnemonic, text()).height() - metrics.height();
    if (extra > 0) size.setHeight(size.height() - extra);
    return size;
  }
};

}  // namespace

QPushButton* chipButton(const Theme& theme, const QString& text, const QString& key, bool checkable,
                        bool checked) {
  auto* chip = new Chip(text);
  chip->setObjectName(key);
  chip->setProperty("role", "chip");
  chip->setFont(theme.font(TextStyle::labelLarge));
  chip->setCursor(Qt::PointingHandCursor);
  chip->setCheckable(checkable);
  // Must follow setCheckable, as Qt ignores setChecked on a button that is not checkable; for such
  // a chip `checked` has no effect.
  chip->setChecked(checked);
  return chip;
}

RoundedSurface::RoundedSurface(QColor colour, int radius, QWidget* parent)
    : QFrame(parent), colour_(std::move(colour)), radius_(radius) {}

void RoundedSurface::setColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void RoundedSurface::setRadius(int radius) {
  if (radius == radius_) return;
  radius_ = radius;
  update();
}

// QFrame's own painting is not called, so a frame shape set on this widget would not show.
void RoundedSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  p.drawRoundedRect(rect(), radius_, radius_);
}

}  // namespace morvane
