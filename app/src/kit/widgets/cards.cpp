#include "widgets/cards.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/theme.h"
#include "widgets/breaking_label.h"
#include "widgets/label_helpers.h"
#include "widgets/wrapped_label.h"

namespace morvane {

// --- SectionCard ----------------------------------------------------------------------------

SectionCard::SectionCard(const Theme& theme, const QString& title, QWidget* trailing,
                         QWidget* child, QWidget* parent)
    : QFrame(parent), child_(child) {
  setProperty("role", "card");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  const int pad = theme.px(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  if (!title.isEmpty() || trailing) {
    header_ = new QWidget;
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.px(8));
    if (!title.isEmpty()) {
      title_ = new BreakingLabel(title);
      title_->setFont(theme.font(TextStyle::titleMedium, 800));
      title_->setWordWrap(true);
      alignToSide(title_, Qt::AlignLeading);
      tint(title_, theme.onSurface);
      row->addWidget(title_, 1);
    } else {
      row->addStretch(1);
    }
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    column->addWidget(header_);
    column->addSpacing(theme.px(10));
  }
  if (child_) column->addWidget(child_);
}

// --- KeyValueRow ----------------------------------------------------------------------------

namespace {

// The label on the start side and the value on the end side. The label is sure of its one-line
// width up to half the row; the value takes its one-line width from what is left and wraps
// past that; the label has the rest. Where the label's longest word and the value's (an amount
// is one) do not fit side by side, the value goes below the label, at the end side: a word or
// an amount is never cut.
class KeyValueLayout final : public QLayout {
 public:
  KeyValueLayout(QWidget* parent, int gap, int pad) : QLayout(parent), gap_(gap), pad_(pad) {
    setContentsMargins(0, 0, 0, 0);
  }
  ~KeyValueLayout() override {
    while (QLayoutItem* item = takeAt(0))
      delete item;
  }

  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }

  // Text and fonts change through the labels, which invalidate their layout.
  void invalidate() override {
    naturals_.reset();
    QLayout::invalidate();
  }

  int heightForWidth(int width) const override {
    if (items_.size() < 2) return 2 * pad_;
    if (stacked(width))
      return heightOf(items_[0], width) + pad_ + heightOf(items_[1], width) + 2 * pad_;
    const auto [labelWidth, valueWidth] = split(width);
    return std::max(heightOf(items_[0], labelWidth), heightOf(items_[1], valueWidth)) + 2 * pad_;
  }
  QSize sizeHint() const override {
    if (items_.size() < 2) return QSize(0, 2 * pad_);
    const auto [label, value] = naturals();
    const int width = label + gap_ + value;
    return QSize(width, heightForWidth(width));
  }
  // As narrow as the longest words; as low as one line, since the height follows the width.
  QSize minimumSize() const override {
    if (items_.size() < 2) return QSize(0, 2 * pad_);
    const int width = std::max(wordOf(0), wordOf(1));
    return QSize(width, sizeHint().height());
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    if (items_.size() < 2) return;
    const QRect inner = rect.adjusted(0, pad_, 0, -pad_);
    const QWidget* owner = parentWidget();
    const Qt::LayoutDirection direction = owner ? owner->layoutDirection() : Qt::LeftToRight;
    if (stacked(rect.width())) {
      const int labelHeight = heightOf(items_[0], inner.width());
      items_[0]->setGeometry(QRect(inner.x(), inner.y(), inner.width(), labelHeight));
      const int top = inner.y() + labelHeight + pad_;
      items_[1]->setGeometry(
          QRect(inner.x(), top, inner.width(), std::max(0, inner.bottom() + 1 - top)));
      return;
    }
    const auto [labelWidth, valueWidth] = split(rect.width());
    const QRect label(inner.x(), inner.y(), labelWidth, inner.height());
    const QRect value(inner.right() + 1 - valueWidth, inner.y(), valueWidth, inner.height());
    items_[0]->setGeometry(QStyle::visualRect(direction, rect, label));
    items_[1]->setGeometry(QStyle::visualRect(direction, rect, value));
  }

 private:
  static int natural(QLayoutItem* item) {
    auto* label = qobject_cast<QLabel*>(item->widget());
    if (!label) return item->sizeHint().width();
    const QMargins m = label->contentsMargins();
    const double advance = QFontMetricsF(label->font()).horizontalAdvance(label->text());
    int width = static_cast<int>(std::ceil(advance)) + m.left() + m.right() + 2 * label->margin();
    if (!label->wordWrap() || label->text().isEmpty()) return width + 1;
    // The label wraps by its own rounding, not the advance's: widen until it keeps one line.
    const int line = label->heightForWidth(QWIDGETSIZE_MAX);
    for (int more = 0; more < 8 && label->heightForWidth(width) > line; ++more)
      ++width;
    return width;
  }
  static int heightOf(QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
  }
  // What a label's one-line width was measured for.
  struct Measured {
    QString text;
    QFont font;
    QMargins margins;
    int margin = 0;
    bool wrap = false;
    int width = 0;
    int word = 0;
  };
  // A label's one-line width, measured again only when what it depends on changed: the layout
  // is invalidated on every activation, and most of them find the texts it measured last.
  const Measured* measuredOf(int index) const {
    QLayoutItem* item = items_[index];
    auto* label = qobject_cast<QLabel*>(item->widget());
    if (!label) return nullptr;
    std::optional<Measured>& known = measured_[static_cast<std::size_t>(index)];
    if (known && known->text == label->text() && known->font == label->font() &&
        known->margins == label->contentsMargins() && known->margin == label->margin() &&
        known->wrap == label->wordWrap())
      return &*known;
    known = Measured{label->text(),     label->font(), label->contentsMargins(), label->margin(),
                     label->wordWrap(), natural(item), longestPiece(label)};
    return &*known;
  }
  int naturalOf(int index) const {
    const Measured* known = measuredOf(index);
    return known ? known->width : natural(items_[index]);
  }
  // The widest piece of the item's text between blanks, at least its own minimum: a sign and
  // the amount it belongs to are one piece, which the line breaking rules would part.
  int wordOf(int index) const {
    const Measured* known = measuredOf(index);
    const int least = items_[index]->minimumSize().width();
    return known ? std::max(least, known->word) : least;
  }
  static int longestPiece(const QLabel* label) {
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& piece : label->text().split(u' ', Qt::SkipEmptyParts))
      widest = std::max(widest, metrics.horizontalAdvance(piece));
    const QMargins m = label->contentsMargins();
    return static_cast<int>(std::ceil(widest)) + m.left() + m.right() + 2 * label->margin() + 1;
  }
  // The one-line widths of the label and the value, measured once per change of either.
  std::pair<int, int> naturals() const {
    if (!naturals_) naturals_ = std::pair(naturalOf(0), naturalOf(1));
    return *naturals_;
  }
  // Whether the longest words of label and value do not fit side by side.
  bool stacked(int width) const {
    const auto [label, value] = naturals();
    return std::min(label, wordOf(0)) + gap_ + std::min(value, wordOf(1)) > width;
  }
  std::pair<int, int> split(int width) const {
    const auto [label, value] = naturals();
    const int room = std::max(0, width - gap_);
    // Past half the row, the label still keeps its longest word ("Anteilspreis") whole, and the
    // value its own (an amount is one word) beside it: a value can wrap, a cut word cannot be
    // read. Both fit, or the row is stacked.
    const int labelWord = std::min(label, wordOf(0));
    const int valueWord = std::min(value, wordOf(1));
    const int labelSure = std::min({label, room - valueWord, std::max(room / 2, labelWord)});
    const int valueWidth = std::min(value, room - labelSure);
    return {room - valueWidth, valueWidth};
  }

  QList<QLayoutItem*> items_;
  mutable std::optional<std::pair<int, int>> naturals_;
  mutable std::array<std::optional<Measured>, 2> measured_;
  int gap_;
  int pad_;
};

}  // namespace

KeyValueRow::KeyValueRow(const Theme& theme, const QString& label, const QString& value,
                         std::optional<QColor> valueColour, bool bold, QWidget* parent)
    : QWidget(parent), valueColour_(valueColour.value_or(theme.onSurface)) {
  auto* row = new KeyValueLayout(this, theme.px(8), theme.px(3));

  label_ = new WrappedLabel(label);
  label_->setFont(theme.font(TextStyle::bodyMedium, bold ? 700 : std::optional<int>()));
  label_->setWordWrap(true);
  alignToSide(label_, Qt::AlignLeading);
  tint(label_, theme.onSurfaceVariant);
  row->addWidget(label_);

  value_ = new WrappedLabel(value);
  value_->setFont(theme.font(TextStyle::bodyMedium, bold ? 800 : 600));
  value_->setWordWrap(true);
  alignToSide(value_, Qt::AlignTrailing);
  value_->setTextInteractionFlags(Qt::NoTextInteraction);
  tint(value_, valueColour_);
  row->addWidget(value_);
}

void KeyValueRow::setValueColour(const QColor& colour) {
  if (colour == valueColour_) return;
  valueColour_ = colour;
  tint(value_, colour);
}

void setRowValue(KeyValueRow* row, const QString& value, std::optional<QColor> colour) {
  setTextIfChanged(row->valueWidget(), value);
  if (colour) row->setValueColour(*colour);
}

}  // namespace morvane
