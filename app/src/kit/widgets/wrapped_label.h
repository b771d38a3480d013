#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "ui/theme.h"

class QTextLayout;

namespace morvane {

// A word-wrapped label that measures its text once per change. A layout asks a label its
// height for the same width many times over, from its own row up to the scroll area, and again
// whenever a neighbour changes; QLabel shapes the whole text anew for each question, and five
// times more for its size hints. This label keeps the heights it answered and its hints while
// the text, its format, the font, the margins, the indent and the alignment stay as they are,
// and measures plain text from one shaping of it, by QLabel's own rules.
class WrappedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr);
  ~WrappedLabel() override;

  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // How many times a height has been worked out rather than remembered.
  int layouts() const { return layouts_; }

 protected:
  // The height at this width, worked out.
  virtual int measure(int width) const;
  void changeEvent(QEvent* event) override;

 private:
  // What the measures depend on besides the font.
  struct Basis {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMargins margins;
    int margin = 0;
    int indent = -1;
    bool wrap = true;
    Qt::Alignment alignment;
    QSize minimum;
    int maximumWidth = 0;

    bool operator==(const Basis&) const = default;
  };
  struct Hints {
    QSize hint;
    QSize minimum;
  };

  // Forgets what was measured for anything but what the label holds now.
  void keepCurrent() const;
  void forget() const;
  // Whether this label is plain wrapped text that the label can measure itself.
  bool plain() const;
  // QLabel's size of its content at a width (negative: its preferred width), for plain text.
  QSize plainSize(int width) const;
  // The bounds of the text wrapped at this width, as QFontMetrics::boundingRect gives them.
  QRect plainBounds(int width, Qt::Alignment alignment) const;
  // The widest line and the height of the text laid out in lines of this width.
  QSizeF layOut(qreal lineWidth) const;

  // The widths seen lately: a row asks for its natural width, the card's and the page's.
  static constexpr int kWidths = 6;
  mutable std::array<QSize, kWidths> heights_{};  // a width and the height for it
  mutable int known_ = 0;
  mutable int next_ = 0;
  mutable Basis basis_;
  mutable std::optional<Hints> hints_;
  mutable std::unique_ptr<QTextLayout> shaped_;
  mutable std::optional<QSizeF> oneLine_;  // the text laid out on a single line
  mutable int layouts_ = 0;
};

// textLabel's label, wrapping, for text that a view writes again and again.
WrappedLabel* wrappedLabel(const Theme& theme, const QString& text, TextStyle style,
                           std::optional<int> weight = std::nullopt,
                           std::optional<QColor> colour = std::nullopt);

}  // namespace morvane
