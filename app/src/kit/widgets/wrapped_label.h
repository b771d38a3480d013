#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

#include "ui/theme.h"

namespace morvane {

// A word-wrapped label that lays its text out once per width it is asked about. A layout asks
// a label its height for the same width many times over, from its own row up to the scroll
// area, and again whenever a neighbour changes; QLabel shapes the whole text anew each time.
// The heights it knows hold while the text, its format, the font, the margins and the indent
// stay as they are; a change of any of them measures again.
class WrappedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

  int heightForWidth(int width) const override;
  // How many times the text has been laid out to answer a height.
  int layouts() const { return layouts_; }

 protected:
  // Lays the text out for a height at this width; QLabel's own by default.
  virtual int measure(int width) const;
  void changeEvent(QEvent* event) override;

 private:
  // Whether the heights known were measured for what the label holds now; forgets them if not.
  bool measuresHold() const;
  void forget() const { known_ = 0; }

  // The widths seen lately: a row asks for its natural width, the card's and the page's.
  static constexpr int kWidths = 6;
  mutable std::array<QSize, kWidths> heights_{};  // a width and the height for it
  mutable int known_ = 0;
  mutable int next_ = 0;
  mutable QString text_;
  mutable Qt::TextFormat format_ = Qt::AutoText;
  mutable QMargins margins_;
  mutable int margin_ = 0;
  mutable int indent_ = -1;
  mutable bool wrap_ = true;
  mutable int layouts_ = 0;
};

// textLabel's label, wrapping, for text that a view writes again and again.
WrappedLabel* wrappedLabel(const Theme& theme, const QString& text, TextStyle style,
                           std::optional<int> weight = std::nullopt,
                           std::optional<QColor> colour = std::nullopt);

}  // namespace morvane
