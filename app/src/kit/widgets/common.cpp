/*
 * Lays out and draws small interface controls, and keeps the colour and side of labels right when
 * Qt changes them. The flow and beside layouts each run one arrange() twice: without placing to
 * answer heightForWidth(), and with placing for setGeometry(), so the height promised and the
 * height used come from the same arithmetic. The controls read lengths and colours from the theme
 * as they are constructed and do not follow a later theme by themselves. Labels inside them go
 * through tint() and alignToSide(), which leave event filters behind, so colour and side survive
 * style and direction changes. Values that change later go through setters that return early when
 * nothing differs, which spares layouts and repaints.
 */
#include "widgets/common.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "content/catalog.h"
#include "context/app_context.h"
#include "ui/shaped_text.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/shapes.h"
#include "widgets/wrapped_label.h"

namespace morvane {

namespace {

// The dynamic property in which tint() leaves a label's colour for InkKeeper to read back.
constexpr char kInk[] = "morvaneInk";

// Every role a label may draw its text in: inside a button (a stock row) it is ButtonText.
constexpr QPalette::ColorRole kInkRoles[] = {QPalette::WindowText, QPalette::Text,
                                             QPalette::ButtonText};

// Compares before it writes, because setPalette() sends a PaletteChange that InkKeeper answers by
// calling this again; the early return ends that loop. A role counts as done only when its brush
// is set on the widget itself: a colour that merely matches by inheritance would be lost when the
// parent's palette changes.
void applyInk(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  bool same = true;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto role : kInkRoles)
      same = same && palette.isBrushSet(group, role) && palette.color(group, role) == colour;
  if (same) return;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto role : kInkRoles)
      palette.setColor(group, role, colour);
  widget->setPalette(palette);
}

// The app's style sheet puts its palette on a widget whenever it polishes it (first show, another
// theme); the label's own colour follows right after.
class InkKeeper final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Works for any widget that carries the property, so one filter serves all tinted labels. It
  // returns false so that the widget still handles the event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
      if (auto* widget = qobject_cast<QWidget*>(watched)) {
        const QVariant ink = widget->property(kInk);
        if (ink.isValid()) applyInk(widget, ink.value<QColor>());
      }
    }
    return false;
  }
};

// One filter for the whole application, owned by the application object. The QPointer turns null
// when that object deletes the filter, so a later call makes a new one instead of returning a
// dangling pointer.
QObject* inkKeeper() {
  static QPointer<InkKeeper> keeper;
  if (!keeper) keeper = new InkKeeper(QCoreApplication::instance());
  return keeper;
}

}  // namespace

// Colours through a style sheet on the label, where tint() works through the palette. HexArgb
// writes the alpha channel too, so a translucent colour stays translucent.
void colourLabel(QLabel* label, const QColor& colour) {
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

// The filter is installed on the first call only, recognised by the property not being there yet.
// The property must be written before applyInk(): the palette change is delivered at once, and the
// filter would otherwise read the old colour and put it back.
void tint(QLabel* label, const QColor& colour) {
  const QVariant ink = label->property(kInk);
  if (!ink.isValid()) label->installEventFilter(inkKeeper());
  if (!ink.isValid() || ink.value<QColor>() != colour)
    label->setProperty(kInk, QVariant::fromValue(colour));
  applyInk(label, colour);
}

// Spares the label a new layout pass and a repaint when a refresh brings the same text again.
void setTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

// Replaces the alpha rather than multiplying it: a colour that was already half transparent comes
// back with exactly the given value.
QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// The label has no parent yet, so the caller must put it into a layout or give it one. The side is
// in logical pixels while the pixmap is asked for at the device's ratio: a side of 18 at ratio 2
// asks for 36 by 36 pixels, which keeps the icon sharp.
QLabel* iconLabel(const QIcon& icon, int side) {
  auto* label = new QLabel;
  label->setFixedSize(side, side);
  label->setPixmap(icon.pixmap(QSize(side, side), label->devicePixelRatioF()));
  return label;
}

namespace {

// t of the way from a to b, channel by channel.
QColor mix(const QColor& a, const QColor& b, double t) {
  // Linear, with t = 0 giving a and t = 1 giving b: a channel going from 0.2 to 1.0 with t = 0.35
  // lands on 0.48. Alpha is mixed like the colour channels.
  const auto at = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(
      static_cast<float>(at(a.redF(), b.redF())), static_cast<float>(at(a.greenF(), b.greenF())),
      static_cast<float>(at(a.blueF(), b.blueF())), static_cast<float>(at(a.alphaF(), b.alphaF())));
}

// Applies a label's side again whenever its layout direction changes.
class SideKeeper final : public QObject {
 public:
  // A child of the label it watches, so it lives exactly as long as the label unless it is deleted
  // earlier. The first apply() is needed because no event announces the direction the label
  // already has.
  SideKeeper(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical)
      : QObject(label), label_(label), side_(side), vertical_(vertical) {
    label->installEventFilter(this);
    apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::LayoutDirectionChange) apply();
    return false;
  }

 private:
  // Leading in a left-to-right label and trailing in a right-to-left one both come out as left;
  // the other two pairs come out as right. AlignAbsolute tells Qt not to mirror the result again,
  // which would undo the choice made here. Any side other than AlignTrailing counts as the start.
  void apply() {
    const bool rtl = label_->layoutDirection() == Qt::RightToLeft;
    const bool start = side_ != Qt::AlignTrailing;
    const Qt::Alignment horizontal = start != rtl ? Qt::AlignLeft : Qt::AlignRight;
    label_->setAlignment(horizontal | Qt::AlignAbsolute | vertical_);
  }

  QLabel* label_;
  Qt::AlignmentFlag side_;
  Qt::Alignment vertical_;
};

}  // namespace

void alignToSide(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical) {
  for (QObject* child : label->children())
    if (auto* keeper = dynamic_cast<SideKeeper*>(child)) delete keeper;
  // The pointer is not kept because the label owns the keeper as its child. The constructor sets
  // the alignment at once, so the label is right before any event arrives.
  new SideKeeper(label, side, vertical);
}

// Tabs keep their full text and natural width, and the bar scrolls when they do not fit. Colours
// and sizes are written in as they are now, so a theme change needs another call.
void styleScrollingTabs(QTabBar* bar, const Theme& theme) {
  bar->setUsesScrollButtons(true);
  bar->setExpanding(false);
  bar->setElideMode(Qt::ElideNone);
  // No torn edge beside the arrows: the style draws it as a stray bracket.
  bar->setStyleSheet(QStringLiteral("QTabBar::tear { width: 0px; border: none; image: none; }"
                                    "QTabBar::scroller { width: %2px; }"
                                    "QTabBar QToolButton { background: %1; border: none;"
                                    " padding: 0px; border-radius: 0px; }")
                         .arg(theme.background.name(QColor::HexArgb))
                         .arg(theme.px(56)));
  // The arrows are tool buttons that the tab bar creates as its own children, so they are looked
  // up here. The arrow type tells them apart: a left arrow gets the back icon and any other the
  // forward one.
  for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
    const bool back = arrow->arrowType() == Qt::LeftArrow;
    arrow->setIcon(paintedIcon(back ? IconKind::back : IconKind::forward, theme.onSurfaceVariant));
    arrow->setIconSize(QSize(theme.px(16), theme.px(16)));
  }
}

// --- ItemListLayout -------------------------------------------------------------------------

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) {
  // Without this the layout would take its margins from the style.
  setContentsMargins(0, 0, 0, 0);
}

// A QLayout subclass that stores its own items must delete them itself. The widgets in them are
// not deleted here; they belong to their parent widget. takeAt() returns null once the list is
// empty, which ends the loop.
ItemListLayout::~ItemListLayout() {
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

// The layout owns the item from here on, until takeAt() hands it back.
void ItemListLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

int ItemListLayout::count() const {
  return static_cast<int>(items_.size());
}

// Gives null for an index out of range, which Qt relies on when it walks a layout until no item is
// left.
QLayoutItem* ItemListLayout::itemAt(int index) const {
  return items_.value(index);
}

// Ownership passes to the caller. The range check matters because QList::takeAt() must not be
// called with an invalid index.
QLayoutItem* ItemListLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// The largest single item and not the sum, since the items can go below one another: items with
// minimum widths of 40 and 70 give 70, plus the margins. Hidden items ask for nothing.
QSize ItemListLayout::minimumSize() const {
  QSize size(0, 0);  // not QSize's invalid (-1, -1) when empty
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// A trial run that moves nothing. The height of 0 does no harm, as both arrange() versions here
// read only the position and width of the rectangle.
int ItemListLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

// The base call records the rectangle, so geometry() reports it afterwards; the items are placed
// by arrange().
void ItemListLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// The preferred size when nothing wraps. The gap is added only before the second and later visible
// items, so hidden ones leave no hole: widths of 50, 30 and 20 with a gap of 8 make 116, and the
// height is that of the tallest.
QSize ItemListLayout::inOneRow(int gap) const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (shown++ > 0 ? gap : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// --- FlowLayout -----------------------------------------------------------------------------

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : ItemListLayout(parent), hGap_(spacing), vGap_(spacing) {}

// Like the other setters of this layout, it ends in invalidate(), because sizes and places worked
// out with the old setting no longer hold.
void FlowLayout::setCentred(bool centred) {
  centred_ = centred;
  invalidate();
}

void FlowLayout::setLastAtEnd(bool atEnd) {
  lastAtEnd_ = atEnd;
  invalidate();
}

void FlowLayout::setLastFills(bool fills) {
  lastFills_ = fills;
  invalidate();
}

void FlowLayout::setSpacings(int horizontal, int vertical) {
  hGap_ = horizontal;
  vGap_ = vertical;
  invalidate();
}

QSize FlowLayout::sizeHint() const {
  return inOneRow(hGap_);
}

// Works in two passes: the items are first gathered into rows with their sizes, then the rows are
// walked from the top. The second pass needs complete rows, since centring depends on the row's
// full width and the last item's treatment on knowing which row is the last. Returns the height
// used, margins included.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Row {
    std::vector<std::pair<QLayoutItem*, QSize>> items;
    int width = 0;
    int height = 0;
  };
  // Starts with one empty row so that rows.back() is valid from the first item on. With no visible
  // items it stays empty and is skipped below.
  std::vector<Row> rows(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // An item wider than the row gets a row of its own at the row's width, and a text that
    // wraps grows taller there rather than running past the edge.
    QSize size = item->sizeHint();
    // The width is cut to the row but never below the item's own minimum, so an item that cannot
    // shrink that far still runs over. The test for a positive width leaves the hints alone when
    // there is no width to fit into yet.
    if (size.width() > area.width() && area.width() > 0) {
      size.setWidth(std::max(area.width(), item->minimumSize().width()));
      if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    }
    // The first item of a row is accepted whatever its width, so no empty row is left above a wide
    // item. With a width of 200 and a gap of 8, items of 90, 90 and 60 give 188 for the first two;
    // the third would make 256 and opens a new row.
    if (!rows.back().items.empty() && rows.back().width + hGap_ + size.width() > area.width())
      rows.emplace_back();
    Row& row = rows.back();
    row.width += (row.items.empty() ? 0 : hGap_) + size.width();
    row.height = std::max(row.height, size.height());
    row.items.emplace_back(item, size);
  }
  const QWidget* owner = parentWidget();
  int y = area.y();
  for (const Row& row : rows) {
    if (row.items.empty()) continue;
    // Half of the free width goes before the row; max() keeps a row that is wider than the area at
    // the start edge.
    int x = area.x() + (centred_ ? std::max(0, (area.width() - row.width) / 2) : 0);
    for (const auto& [item, size] : row.items) {
      const bool last = &row == &rows.back() && item == row.items.back().first;
      // The last item moves to the end edge only when it shares its row; alone, it stays where the
      // row starts. The max() stops it from sliding back over the item before it.
      if (lastAtEnd_ && last && row.items.size() > 1)
        x = std::max(x, area.x() + area.width() - size.width());
      if (apply) {
        // Positions are worked out left to right and mirrored inside the area only here, so the
        // arithmetic above needs no case for right-to-left.
        QRect logical(QPoint(x, y), size);
        if (lastFills_ && last) logical.setRight(std::max(logical.right(), area.right()));
        item->setGeometry(owner ? QStyle::visualRect(owner->layoutDirection(), area, logical)
                                : logical);
      }
      x += size.width() + hGap_;
    }
    y += row.height + vGap_;
  }
  const QMargins m = contentsMargins();
  // Each row moved y on by a gap, and the one after the last row is taken off again: rows of 20
  // and 30 with a gap of 8 move y by 66 and use 58. An unmoved y means nothing was laid out, and
  // then there is no gap to remove.
  const int used = y == area.y() ? 0 : y - vGap_ - area.y();
  return used + m.top() + m.bottom();
}

// --- BesideLayout ---------------------------------------------------------------------------

BesideLayout::BesideLayout(QWidget* parent, int spacing) : ItemListLayout(parent), gap_(spacing) {}

// The group holds plain pointers. A layout that stayed listed after its end would be asked by the
// other members in their next arrange().
BesideLayout::~BesideLayout() {
  if (group_) std::erase(*group_, this);
}

// Leaves the old group before joining the new one, so joining the same group twice still leaves a
// single entry. A null group makes the layout decide for itself again.
void BesideLayout::joinGroup(const std::shared_ptr<std::vector<const BesideLayout*>>& group) {
  if (group_) std::erase(*group_, this);
  group_ = group;
  if (group_) group_->push_back(this);
  invalidate();
}

// Raises the width the main item must get for the two to stand side by side. It enters the
// decision in fitsBeside() only, not the layout's minimum size.
void BesideLayout::setMainAtLeast(int width) {
  mainAtLeast_ = width;
  invalidate();
}

// True when the main item gets its least width after the side item and the gap. With a width of
// 300, no margins, a gap of 10 and a side of 80, 210 remain: a main minimum of 180 fits, 220 does
// not. A row with only one visible item answers true, so that it never makes its group stack.
bool BesideLayout::fitsBeside(int width) const {
  const QLayoutItem* main = items_.value(0);
  const QLayoutItem* side = items_.value(1);
  if (!main || !side || main->isEmpty() || side->isEmpty()) return true;
  const QMargins m = contentsMargins();
  const int room = width - m.left() - m.right();
  const int sideWidth = std::min(side->sizeHint().width(), room);
  return std::max(main->minimumSize().width(), mainAtLeast_) <= room - gap_ - sideWidth;
}

void BesideLayout::setSideCentred(bool centred) {
  centred_ = centred;
  invalidate();
}

QSize BesideLayout::sizeHint() const {
  return inOneRow(gap_);
}

// The first item is the main one and the second the side one; further items are not placed. A
// hidden item is treated as absent.
int BesideLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  QLayoutItem* main = items_.value(0);
  QLayoutItem* side = items_.value(1);
  if (main && main->isEmpty()) main = nullptr;
  if (side && side->isEmpty()) side = nullptr;
  const auto heightAt = [](QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
  };
  const QWidget* owner = parentWidget();
  // Does nothing in a measuring run. Otherwise it mirrors the left-to-right rectangle for the
  // owner's direction.
  const auto place = [&](QLayoutItem* item, const QRect& logical) {
    if (apply)
      item->setGeometry(owner ? QStyle::visualRect(owner->layoutDirection(), area, logical)
                              : logical);
  };
  const QMargins m = contentsMargins();
  // A lone item gets the full width with no gap, and its height is asked for at that width.
  if (!main || !side) {
    QLayoutItem* only = main ? main : side;
    if (!only) return m.top() + m.bottom();
    const int high = heightAt(only, area.width());
    place(only, QRect(area.x(), area.y(), area.width(), high));
    return high + m.top() + m.bottom();
  }
  const int sideWidth = std::min(side->sizeHint().width(), area.width());
  const int sideHigh = heightAt(side, sideWidth);
  // Used only in the side-by-side case below. There this layout's own fitsBeside() has held, so
  // the value is not below the main item's minimum.
  const int rest = area.width() - gap_ - sideWidth;
  // In a group all rows stand side by side or all are stacked: one member that does not fit
  // decides for the rest. Each is asked about this layout's width and not its own, so members
  // agree when they are given equal widths.
  const bool beside =
      group_ ? std::all_of(group_->begin(), group_->end(),
                           [&](const BesideLayout* row) { return row->fitsBeside(rect.width()); })
             : fitsBeside(rect.width());
  // The row is as high as the taller item. When centred, the lower one is moved down by half the
  // difference; otherwise both start at the top.
  if (beside) {
    const int mainHigh = heightAt(main, rest);
    const int high = std::max(mainHigh, sideHigh);
    const int mainTop = centred_ ? (high - mainHigh) / 2 : 0;
    const int sideTop = centred_ ? (high - sideHigh) / 2 : 0;
    place(main, QRect(area.x(), area.y() + mainTop, rest, mainHigh));
    place(side, QRect(area.x() + rest + gap_, area.y() + sideTop, sideWidth, sideHigh));
    return high + m.top() + m.bottom();
  }
  // Stacked: the main item takes the whole width and the side item goes below it at the end edge,
  // at its own width. In an area 200 wide a side of 80 starts at 120.
  const int mainHigh = heightAt(main, area.width());
  place(main, QRect(area.x(), area.y(), area.width(), mainHigh));
  place(side, QRect(area.x() + area.width() - sideWidth, area.y() + mainHigh + gap_, sideWidth,
                    sideHigh));
  return mainHigh + gap_ + sideHigh + m.top() + m.bottom();
}

// --- SectionCard ----------------------------------------------------------------------------

SectionCard::SectionCard(const Theme& theme, const QString& title, QWidget* trailing,
                         QWidget* child, QWidget* parent)
    : QFrame(parent), child_(child) {
  // A dynamic property that a style sheet selector can match.
  setProperty("role", "card");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  const int pad = theme.px(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  if (!title.isEmpty() || trailing) {
    // Created without a parent; adding it to the column below makes it a child of the card. If
    // there is neither title nor trailing control, header_ and title_ keep their null defaults.
    header_ = new QWidget;
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.px(8));
    if (!title.isEmpty()) {
      title_ = new QLabel(title);
      title_->setFont(theme.font(TextStyle::titleMedium, 800));
      title_->setWordWrap(true);
      alignToSide(title_, Qt::AlignLeading);
      tint(title_, theme.onSurface);
      row->addWidget(title_, 1);
    } else {
      // Takes the free width in the title's place, so the trailing control still sits at the end.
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
// past that; the label has the rest.
class KeyValueLayout final : public QLayout {
 public:
  // The pad goes above and below only and is added by hand in each size, so the layout's own
  // margins stay at zero.
  KeyValueLayout(QWidget* parent, int gap, int pad) : QLayout(parent), gap_(gap), pad_(pad) {
    setContentsMargins(0, 0, 0, 0);
  }
  ~KeyValueLayout() override {
    while (QLayoutItem* item = takeAt(0))
      delete item;
  }

  // The order of adding decides the roles: the first item is the label, the second the value.
  // Until both are there, the size methods report the padding alone and nothing is placed.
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
    // Drops only the pair of widths. The entries in measured_ stay, as each carries what it was
    // measured for and is checked against the label before it is used again.
    naturals_.reset();
    QLayout::invalidate();
  }

  int heightForWidth(int width) const override {
    if (items_.size() < 2) return 2 * pad_;
    const auto [labelWidth, valueWidth] = split(width);
    // Each side is measured at the width split() gives it, and the one that wraps to more lines
    // sets the height.
    return std::max(heightOf(items_[0], labelWidth), heightOf(items_[1], valueWidth)) + 2 * pad_;
  }
  QSize sizeHint() const override {
    if (items_.size() < 2) return QSize(0, 2 * pad_);
    const auto [label, value] = naturals();
    // At exactly this width split() gives both items their one-line widths, so the height asked
    // for next is that of an unwrapped row.
    const int width = label + gap_ + value;
    return QSize(width, heightForWidth(width));
  }
  // As narrow as the longest words; as low as one line, since the height follows the width.
  QSize minimumSize() const override {
    if (items_.size() < 2) return QSize(0, 2 * pad_);
    const int width = items_[0]->minimumSize().width() + gap_ + items_[1]->minimumSize().width();
    return QSize(width, sizeHint().height());
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    if (items_.size() < 2) return;
    const auto [labelWidth, valueWidth] = split(rect.width());
    const QRect inner = rect.adjusted(0, pad_, 0, -pad_);
    const QWidget* owner = parentWidget();
    const Qt::LayoutDirection direction = owner ? owner->layoutDirection() : Qt::LeftToRight;
    const QRect label(inner.x(), inner.y(), labelWidth, inner.height());
    // right() is the last pixel inside the rectangle, hence the + 1 to reach the edge. The gap
    // appears by itself, since the two widths from split() add up to the row less the gap.
    const QRect value(inner.right() + 1 - valueWidth, inner.y(), valueWidth, inner.height());
    items_[0]->setGeometry(QStyle::visualRect(direction, rect, label));
    items_[1]->setGeometry(QStyle::visualRect(direction, rect, value));
  }

 private:
  // The width at which the item's text stays on one line. An item that is not a label just gives
  // its size hint.
  static int natural(QLayoutItem* item) {
    auto* label = qobject_cast<QLabel*>(item->widget());
    if (!label) return item->sizeHint().width();
    const QMargins m = label->contentsMargins();
    const double advance = QFontMetricsF(label->font()).horizontalAdvance(label->text());
    // Rounded up, since a fraction of a pixel too little would already wrap the last word: an
    // advance of 41.3 counts as 42.
    int width = static_cast<int>(std::ceil(advance)) + m.left() + m.right() + 2 * label->margin();
    if (!label->wordWrap() || label->text().isEmpty()) return width + 1;
    // The label wraps by its own rounding, not the advance's: widen until it keeps one line.
    const int line = label->heightForWidth(QWIDGETSIZE_MAX);
    // The height at an unlimited width is the target, and a greater one means the text still
    // wraps. The limit of 8 steps keeps the search short even when the target is not reached.
    for (int more = 0; more < 8 && label->heightForWidth(width) > line; ++more)
      ++width;
    return width;
  }
  static int heightOf(QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
  }
  // What a label's one-line width was measured for.
  struct Measured {
    // The fields from here to wrap are the key that naturalOf() compares; width is the result that
    // belongs to them.
    QString text;
    QFont font;
    QMargins margins;
    int margin = 0;
    bool wrap = false;
    int width = 0;
  };
  // A label's one-line width, measured again only when what it depends on changed: the layout
  // is invalidated on every activation, and most of them find the texts it measured last.
  int naturalOf(int index) const {
    QLayoutItem* item = items_[index];
    auto* label = qobject_cast<QLabel*>(item->widget());
    if (!label) return natural(item);
    // One slot per item, so the index must be 0 or 1, as naturals() passes it.
    std::optional<Measured>& known = measured_[static_cast<std::size_t>(index)];
    if (known && known->text == label->text() && known->font == label->font() &&
        known->margins == label->contentsMargins() && known->margin == label->margin() &&
        known->wrap == label->wordWrap())
      return known->width;
    known = Measured{label->text(),   label->font(),     label->contentsMargins(),
                     label->margin(), label->wordWrap(), natural(item)};
    return known->width;
  }
  // The one-line widths of the label and the value, measured once per change of either.
  std::pair<int, int> naturals() const {
    // Filled at the first question after an invalidate() and shared by the size and placement
    // methods until the next one.
    if (!naturals_) naturals_ = std::pair(naturalOf(0), naturalOf(1));
    return *naturals_;
  }
  // Returns the widths of label and value, which add up to the room without the gap. With a room
  // of 200, a label of 150 and a value of 80, the label is sure of 100; the value still gets its
  // 80, and the label wraps at 120. With a room of 100, a label that is one word of 70 and a value
  // of 60 whose longest word is 30, the label is sure of 70 and the value wraps at 30.
  std::pair<int, int> split(int width) const {
    const auto [label, value] = naturals();
    const int room = std::max(0, width - gap_);
    // Past half the row, the label still keeps its longest word ("Anteilspreis") whole while
    // the value's longest word fits beside it: a value can wrap, a cut word cannot be read.
    const int labelWord = std::min(label, items_[0]->minimumSize().width());
    const int valueWord = std::min(value, items_[1]->minimumSize().width());
    const int labelSure =
        std::min(label, std::max(room / 2, std::min(labelWord, room - valueWord)));
    const int valueWidth = std::min(value, room - labelSure);
    // The label gets whatever the value leaves, which can be more than it needs; the value
    // therefore stays at the end edge.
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
  // The layout is installed on the row by its constructor, so the labels added below become the
  // row's children. The label must be added before the value.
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

// The comparison is valid from the start, because the constructor has already tinted the value
// with valueColour_.
void KeyValueRow::setValueColour(const QColor& colour) {
  if (colour == valueColour_) return;
  valueColour_ = colour;
  tint(value_, colour);
}

void setRowValue(KeyValueRow* row, const QString& value, std::optional<QColor> colour) {
  setTextIfChanged(row->valueWidget(), value);
  // Without a colour the row keeps the one it has; it does not go back to the default.
  if (colour) row->setValueColour(*colour);
}

// --- InfoButton -----------------------------------------------------------------------------

InfoButton::InfoButton(AppContext& context, const std::string& glossaryId, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("info:") + QString::fromStdString(glossaryId));
  const auto& glossary = context.catalog().glossary;
  const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                  [&](const GlossaryEntry& e) { return e.id == glossaryId; });
  // An unknown id is not an error: the button stays empty, hidden and without a click handler. The
  // fixed size of zero means it takes no room even if something shows it later.
  hasEntry_ = entry != glossary.end();
  if (!hasEntry_) {
    setFixedSize(0, 0);
    setVisible(false);
    return;
  }
  const Theme& theme = *context.theme().get();
  // Both texts are resolved now and copied into the click handler, so they stay in the language of
  // this moment.
  const QString term = QString::fromStdString(context.resolve(entry->term));
  const QString text = QString::fromStdString(context.resolve(entry->text));
  setIcon(paintedIcon(IconKind::info, theme.onSurfaceVariant));
  setIconSize(QSize(theme.px(18), theme.px(18)));
  setToolTip(term);
  setAccessibleName(term);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Only the pointer is held, so the context must outlive the button. The connection itself ends
  // with the button, which is its receiver.
  AppContext* ctx = &context;
  connect(this, &QToolButton::clicked, this,
          [this, ctx, term, text] { showAlert(*ctx, this, term, text); });
}

// --- Tag ------------------------------------------------------------------------------------

Tag::Tag(const Theme& theme, const QString& text, std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), text_(text), padX_(theme.px(8)), padY_(theme.px(3)), radius_(theme.px(8)) {
  setColour(theme, colour);
  font_ = theme.font(TextStyle::labelMedium, 700);
  // Overrides the size that came with the theme's font; the weight is kept.
  font_.setPixelSize(theme.px(12));
  setAccessibleName(text);
  // Taller where it wraps; a layout that has room gives it its one-line size.
  QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Minimum);
  // Layouts ask for heightForWidth() only when the size policy says so; without this a wrapped tag
  // would be given the height of one line.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Fill and ink come from the same base: the fill is the base at 14 percent opacity, the ink the
// base moved 35 percent towards the surface's text colour. A repaint is enough, since colours do
// not alter the size.
void Tag::setColour(const Theme& theme, std::optional<QColor> colour) {
  const QColor base = colour.value_or(theme.primary);
  const QColor fill = withAlpha(base, 0.14);
  const QColor ink = mix(base, theme.onSurface, 0.35);
  if (fill == fill_ && ink == ink_) return;
  fill_ = fill;
  ink_ = ink;
  update();
}

void Tag::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  // The size hints depend on the text, so the layout has to ask again; update() alone would
  // repaint in the old space.
  updateGeometry();
  update();
}

QSize Tag::sizeHint() const {
  const QFontMetrics metrics(font_);
  return QSize(metrics.horizontalAdvance(text_) + 2 * padX_, metrics.height() + 2 * padY_);
}

QSize Tag::minimumSizeHint() const {
  // Down to its longest word: a long tag in a narrow card takes a second line instead.
  const int longest = longestUnbroken(QFontMetrics(font_), text_);
  // Capped at the one-line width so that the minimum never exceeds the size hint.
  return QSize(std::min(longest + 2 * padX_, sizeHint().width()), sizeHint().height());
}

// From the one-line width upwards it answers with one line, matching the test in paintEvent().
// Below that it measures the wrapped text in a box too tall to limit it; max(1, ...) keeps the box
// valid when the padding uses up the width, and an empty text still counts as one line.
int Tag::heightForWidth(int width) const {
  if (width >= sizeHint().width()) return sizeHint().height();
  const QFontMetrics metrics(font_);
  const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, width - 2 * padX_), 100000),
                                           Qt::TextWordWrap | Qt::AlignCenter, text_);
  return std::max(lines.height(), metrics.height()) + 2 * padY_;
}

void Tag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  p.setPen(ink_);
  p.setFont(font_);
  // Wrapped only when narrower than its one line: the rounded advance could break a text that
  // fits by a fraction of a pixel.
  const bool wraps = width() < sizeHint().width();
  drawShapedText(p, rect().adjusted(padX_, padY_, -padX_, -padY_), Qt::AlignCenter, text_, wraps);
}

// --- StarCount ------------------------------------------------------------------------------

StarCount::StarCount(const Theme& theme, int count, double size, const QString& semanticLabel,
                     QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)), side_(theme.px(size)) {
  // A negative count has already become 0, and then the widget has no size at all, so it leaves no
  // empty strip.
  setFixedSize(count_ * side_, count_ > 0 ? side_ : 0);
  if (!semanticLabel.isEmpty()) setAccessibleName(semanticLabel);
}

void StarCount::paintEvent(QPaintEvent*) {
  if (count_ == 0) return;
  QPainter p(this);
  const QIcon star = paintedIcon(IconKind::star, QColor::fromRgba(0xFFE9C46A));
  for (int i = 0; i < count_; ++i)
    star.paint(&p, QRect(i * side_, 0, side_, side_));
}

// --- Sparkline ------------------------------------------------------------------------------

QColor sparklineColour(const std::vector<double>& values, std::optional<QColor> colour) {
  // A given colour always wins. Otherwise a rise, an unchanged value and a series too short to
  // compare are green, and a fall is red.
  if (colour) return *colour;
  const QColor green = QColor::fromRgba(0xFF2E9E5B);
  const QColor red = QColor::fromRgba(0xFFD64545);
  if (values.size() < 2) return green;
  const double first = values.front(), last = values.back();
  // Needs its own test: a comparison with NaN is false, so the line below would answer green.
  if (std::isnan(first) || std::isnan(last)) return red;
  return last < first ? red : green;
}

std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size) {
  std::vector<QPointF> points;
  if (values.size() < 2) return points;
  // Starting from infinity and minus infinity, the first finite value replaces both. If there is
  // none, low stays above high and the check after the loop returns no points.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (!(low <= high)) return points;
  // A flat series would divide by zero; with a span of 1 all its points lie on the bottom edge.
  const double span = high == low ? 1.0 : high - low;
  const double last = static_cast<double>(values.size() - 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    // x follows the index in the whole series, so a skipped value leaves its place open and the
    // others do not move. y is turned over because it grows downwards on screen: 10, 20, 15 in a
    // size of 100 by 40 give (0, 40), (50, 0) and (100, 20).
    points.emplace_back(static_cast<double>(i) * size.width() / last,
                        size.height() - (values[i] - low) / span * size.height());
  }
  return points;
}

Sparkline::Sparkline(const Theme& theme, std::vector<double> values, double width, double height,
                     std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent),
      values_(std::move(values)),
      logical_(width, height),
      fixed_(colour),
      hint_(theme.px(width), theme.px(height)) {
  // Its width where there is room; in a narrow card it gives way first, down to a little over
  // half, before any text has to.
  setFixedHeight(hint_.height());
  // 11/20 in whole numbers: a hint of 80 may shrink to 44.
  setMinimumWidth(hint_.width() * 11 / 20);
  setMaximumWidth(hint_.width());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setValues(std::vector<double> values) {
  // Keeps an unchanged series from repainting. One that holds a NaN never compares equal and is
  // always drawn again.
  if (values == values_) return;
  values_ = std::move(values);
  update();
}

void Sparkline::paintEvent(QPaintEvent*) {
  const std::vector<QPointF> points = sparklinePoints(values_, logical_);
  if (points.size() < 2) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The points are in the unscaled size given to the constructor, and this stretches them to the
  // widget's present one. The pen width below is in the same units and scales along.
  p.scale(width() / logical_.width(), height() / logical_.height());
  // A polyline strokes faster than the same path, and lists draw dozens of these at once.
  p.setPen(QPen(colour(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

// --- StepSlider -----------------------------------------------------------------------------

namespace {

// The integer scale a continuous slider moves on.
constexpr int kContinuousSteps = 1000;

}  // namespace

StepSlider::StepSlider(const Theme& theme, double min, double max, std::optional<int> divisions,
                       double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), min_(min), max_(max), divisions_(divisions) {
  // Fixed when there is nothing to choose: fewer than one division, an empty or reversed range, or
  // one whose width is not finite. Writing !(max > min) catches a NaN bound as well.
  fixed_ = (divisions && *divisions < 1) || !(max > min) || !std::isfinite(max - min);
  const int handle = theme.px(20);
  const int groove = theme.px(4);
  const QString filled = theme.primary.name(QColor::HexArgb);
  // A slider's empty track is a wash of its fill, so it stays quiet on a dark page too.
  const QString empty = withAlpha(theme.primary, 0.24).name(QColor::HexArgb);
  const QString off = withAlpha(theme.onSurface, 0.38).name(QColor::HexArgb);
  // The part between the minimum and the handle is filled. Qt names the parts by their place
  // on the screen, so the filled one changes sides in a mirrored layout.
  sheet_ = [=](bool mirrored) {
    // The sub-page is the part left of the handle on screen, which is the high end when the layout
    // is mirrored.
    const QString lowSide = mirrored ? QStringLiteral("add-page") : QStringLiteral("sub-page");
    // The chained arg() calls fill the lowest numbers first, and the last call fills %9, %10 and
    // %11 together, so the order of the calls must match the numbers. The negative margin lets the
    // handle stand out of the groove: at scale 1 a handle of 20 on a groove of 4 needs 8 on each
    // side. The lambda holds copies, the theme included, so it can be run again later.
    return QStringLiteral(
               "QSlider { min-height: %1px; background: transparent; }"
               "QSlider::groove:horizontal { height: %2px; background: %3; border-radius: %4px; }"
               "QSlider::%10:horizontal { background: %5; border-radius: %4px; }"
               "QSlider::handle:horizontal { background: %5; width: %6px; height: %6px;"
               " margin: -%7px 0px; border-radius: %8px; }"
               "QSlider::groove:horizontal:disabled, QSlider::%10:horizontal:disabled"
               " { background: %11; }"
               "QSlider::handle:horizontal:disabled { background: %9; }")
        .arg(handle + theme.px(12))
        .arg(groove)
        .arg(empty)
        .arg(groove / 2)
        .arg(filled)
        .arg(handle)
        .arg((handle - groove) / 2)
        .arg(handle / 2)
        .arg(off, lowSide, withAlpha(theme.onSurface, 0.12).name(QColor::HexArgb));
  };
  setStyleSheet(sheet_(layoutDirection() == Qt::RightToLeft));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Set before the handle is placed, as the position is worked out from it.
  held_ = snap(value, min, max, divisions);
  if (fixed_) {
    // Nothing to choose: a disabled slider at the one value there is, never a division by
    // zero. The handle still shows where that value lies in a range that has some width.
    const bool placed = max > min && std::isfinite(max - min);
    // With a range of 0 to 10, no divisions to step by and a value of 4, the handle stands at 400
    // of 1000. The early return below skips the connection, so a fixed slider never emits moved().
    setRange(0, placed ? kContinuousSteps : 0);
    if (placed)
      setValue(static_cast<int>(std::lround((held_ - min) / (max - min) * kContinuousSteps)));
    setEnabled(false);
    return;
  }
  // With divisions the slider's position is the number of the stop; without them it is a
  // thousandth of the range.
  const int steps = divisions ? *divisions : kContinuousSteps;
  setRange(0, steps);
  setSingleStep(1);
  setPageStep(std::max(1, steps / 10));
  // For 0.5 to 2.5 in 4 divisions, a value of 1.5 gives position 2. Dividing is fine here because
  // fixed_ has ruled out an empty range.
  setValue(static_cast<int>(std::lround((held_ - min) / (max - min) * steps)));
  // Connected after placing the handle, so a continuous slider keeps its exact value until
  // the player moves it.
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    held_ = valueAt(position);
    Q_EMIT moved(held_);
  });
}

// The sheet names the filled part by its place on screen, so it has to be written again when the
// direction turns.
void StepSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange)
    setStyleSheet(sheet_(layoutDirection() == Qt::RightToLeft));
  QSlider::changeEvent(event);
}

// Asked from the style, so the sizes set in the sheet are taken into account.
QRect StepSlider::handleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// A press beside the handle moves the handle there first. The base class then finds it under the
// pointer and starts a drag, so press and drag are one movement.
void StepSlider::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && isEnabled() && maximum() > minimum() &&
      !handleRect().contains(at)) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = handleRect();
    // The handle's centre goes to the press: its travel is the groove less its own width.
    const int span = std::max(1, groove.width() - handle.width());
    // Measured from where the handle's left edge would go. With a groove of 220 from 0 and a
    // handle of 20, a press at 110 gives 100 of a span of 200, the middle. The clamp below covers
    // presses near the ends, and upsideDown turns the scale for a mirrored layout.
    const int x = at.x() - groove.x() - handle.width() / 2;
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(x, 0, span), span,
                                             option.upsideDown));
    // Snapped to a stop, the handle may have landed beside the press: nothing left to drag.
    if (!handleRect().contains(at)) {
      // The base class must not see this press: it would take it for a click on the track and move
      // the handle a page further.
      event->accept();
      return;
    }
  }
  QSlider::mousePressEvent(event);
}

double StepSlider::current() const {
  return held_;
}

// The number of values that can be chosen: 1 when fixed, one more than the divisions otherwise,
// and 0 for a continuous slider.
int StepSlider::stops() const {
  if (fixed_) return 1;
  return divisions_ ? *divisions_ + 1 : 0;
}

double StepSlider::valueAt(int position) const {
  const int steps = divisions_ ? *divisions_ : kContinuousSteps;
  // Returns the maximum itself, so the last stop carries no rounding error from the formula below.
  if (position >= steps) return max_;
  return min_ + (max_ - min_) * position / steps;
}

double StepSlider::snap(double value, double min, double max, std::optional<int> divisions) {
  // NaN becomes the minimum. The inner max() keeps the bounds of clamp() in order, which it
  // requires; for a reversed range the result is the minimum.
  const double held = std::isnan(value) ? min : std::clamp(value, min, std::max(min, max));
  if (!(max > min) || !divisions || *divisions < 1) return held;
  const double step = (max - min) / *divisions;
  // Rounds to the nearest stop: 0.6 in 0 to 1 with 4 divisions is 2.4 steps, so it becomes stop 2,
  // which is 0.5. The last stop again returns the maximum exactly.
  const double position = std::round((held - min) / step);
  return position >= *divisions ? max : min + position * step;
}

}  // namespace morvane
