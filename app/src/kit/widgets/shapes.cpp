#include "widgets/shapes.h"

#include <QPainter>
#include <algorithm>

#include "widgets/common.h"

namespace morvane {

QLabel* inkedLabel(const QString& text, const QFont& font, const QColor& colour, bool wrap) {
  auto* label = new QLabel(text);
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

QLabel* tintedLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight, std::optional<QColor> colour, bool wrap) {
  auto* label = new QLabel(text);
  label->setFont(theme.font(style, weight));
  label->setWordWrap(wrap);
  alignToSide(label, Qt::AlignLeading);
  tint(label, colour.value_or(theme.onSurface));
  return label;
}

QPushButton* lookButton(const QString& text, ButtonLook look, const QString& key) {
  auto* button = new QPushButton(text);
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
  return button;
}

QPushButton* iconButton(const Theme& theme, const QString& text, ButtonLook look,
                        const QString& key, IconKind icon) {
  QPushButton* button = lookButton(text, look, key);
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

}  // namespace morvane
