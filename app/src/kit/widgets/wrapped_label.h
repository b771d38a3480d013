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
// whenever a neighbour changes; QLabel shapes the whole text anew for each question, five
// times more for its size hints, and again for each paint. This label keeps the heights it
// answered and its hints while the text, its format, the font, the margins, the indent and the
// alignment stay as they are, and measures plain text by QLabel's own rules from text shaped
// once per width, which it then paints as QLabel would, without shaping it again.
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
  // How many times the text has been shaped and broken into lines: for a width, or by QLabel
  // for a paint.
  int shapings() const { return shapings_; }

 protected:
  // The height at this width, worked out.
  virtual int measure(int width) const;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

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
  // The text shaped and broken into lines of a width, as QFontMetrics and QPainter lay it out.
  struct Shaped {
    qreal lineWidth = -1;
    std::unique_ptr<QTextLayout> layout;
    QSizeF size;  // the widest line and the height of them all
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
  // The text laid out in lines of this width.
  const Shaped& layOut(qreal lineWidth) const;
  void shape(Shaped& into, qreal lineWidth) const;
  // Whether the kept lines paint this label as QLabel paints it.
  bool paintsItself() const;

  // The widths seen lately: a row asks for its natural width, the card's and the page's.
  static constexpr int kWidths = 6;
  mutable std::array<QSize, kWidths> heights_{};  // a width and the height for it
  mutable int known_ = 0;
  mutable int next_ = 0;
  mutable Basis basis_;
  mutable std::optional<Hints> hints_;
  // The last widths laid out, the one painted among them: one for the size hints' widths, one
  // for the width the label is shown at.
  static constexpr int kShaped = 2;
  mutable std::array<Shaped, kShaped> shaped_;
  mutable int nextShaped_ = 0;
  mutable Shaped oneLine_;  // the text laid out on a single line
  mutable int layouts_ = 0;
  mutable int shapings_ = 0;
};

// textLabel's label, wrapping, for text that a view writes again and again.
WrappedLabel* wrappedLabel(const Theme& theme, const QString& text, TextStyle style,
                           std::optional<int> weight = std::nullopt,
                           std::optional<QColor> colour = std::nullopt);

}  // namespace morvane
