/*
 * Layouts that choose their shape from the width they get, and a few column builders.
 * ItemListLayout owns the items and sends both heightForWidth and setGeometry through the
 * subclass's arrange, which measures or places by the same steps, so the height promised matches
 * the height used. Subclasses work in left-to-right coordinates and mirror each rectangle last.
 * Setters call invalidate so that Qt drops its cached sizes and asks again.
 */
#include "widgets/layouts.h"

#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme.h"

namespace morvane {

// --- ItemListLayout -------------------------------------------------------------------------

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and Qt leaves their deletion to the subclass. Deleting an item that
// wraps a widget leaves the widget itself alone.
ItemListLayout::~ItemListLayout() {
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

int ItemListLayout::count() const {
  return static_cast<int>(items_.size());
}

// An index out of range gives null, which is how Qt's own walks over a layout find the end.
QLayoutItem* ItemListLayout::itemAt(int index) const {
  return items_.value(index);
}

QLayoutItem* ItemListLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize ItemListLayout::minimumSize() const {
  QSize size(0, 0);  // not QSize's invalid (-1, -1) when empty
  // Hidden widgets count as empty and claim no room. The height is that of the tallest single
  // minimum; what wrapping really needs comes from heightForWidth.
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int ItemListLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

void ItemListLayout::setGeometry(const QRect& rect) {
  // The base class records the rectangle that geometry() reports.
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

QSize ItemListLayout::inOneRow(int gap) const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The gap goes before every shown item but the first: three items 40 wide with a gap of 6 make
    // 132.
    width += (shown++ > 0 ? gap : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// --- FlowLayout -----------------------------------------------------------------------------

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : ItemListLayout(parent), hGap_(spacing), vGap_(spacing) {}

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

// Works in two passes: the first sizes the items and breaks them into rows, the second gives them
// positions, since centring needs a row's full width beforehand.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Row {
    std::vector<std::pair<QLayoutItem*, QSize>> items;
    int width = 0;
    int height = 0;
  };
  std::vector<Row> rows(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // An item wider than the row gets a row of its own at the row's width, and a text that
    // wraps grows taller there rather than running past the edge.
    QSize size = item->sizeHint();
    if (size.width() > area.width() && area.width() > 0) {
      // In an area 200 wide, an item that would like 300 gets 200, or 240 if that is its minimum,
      // and then runs past the edge.
      size.setWidth(std::max(area.width(), item->minimumSize().width()));
      if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    } else if (item->hasHeightForWidth()) {
      // A wrapped label's preferred size may be a line short at its own width: its text was
      // broken at a wider trial width, and the widest line it kept breaks once more.
      size.setHeight(std::max(size.height(), item->heightForWidth(size.width())));
    }
    // With 100 to fill and a gap of 6, items of 40 and 40 take 86; a third of 30 would need 122
    // and starts a new row. An empty row accepts its first item however wide it is.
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
    int x = area.x() + (centred_ ? std::max(0, (area.width() - row.width) / 2) : 0);
    for (const auto& [item, size] : row.items) {
      const bool last = &row == &rows.back() && item == row.items.back().first;
      // The max only lets the item move towards the end, never back over its neighbour.
      if (lastAtEnd_ && last && row.items.size() > 1)
        x = std::max(x, area.x() + area.width() - size.width());
      if (apply) {
        QRect logical(QPoint(x, y), size);
        if (lastFills_ && last) logical.setRight(std::max(logical.right(), area.right()));
        // Mirrors within the area, so the margins stay where they are.
        item->setGeometry(owner ? QStyle::visualRect(owner->layoutDirection(), area, logical)
                                : logical);
      }
      x += size.width() + hGap_;
    }
    y += row.height + vGap_;
  }
  const QMargins m = contentsMargins();
  // Each row added a gap after itself, so the last one comes off: rows of 20 and 30 with a gap of
  // 6 bring y to 62, and 56 is used. With nothing shown, only the margins remain.
  const int used = y == area.y() ? 0 : y - vGap_ - area.y();
  return used + m.top() + m.bottom();
}

// --- BesideLayout ---------------------------------------------------------------------------

BesideLayout::BesideLayout(QWidget* parent, int spacing) : ItemListLayout(parent), gap_(spacing) {}

BesideLayout::~BesideLayout() {
  // The group holds plain pointers, so a row must leave before it dies or the others would ask a
  // dead row whether it fits.
  if (group_) std::erase(*group_, this);
}

void BesideLayout::joinGroup(const std::shared_ptr<std::vector<const BesideLayout*>>& group) {
  // Leaving first keeps a row from being listed twice when it joins the same group again. A null
  // group just takes it out.
  if (group_) std::erase(*group_, this);
  group_ = group;
  if (group_) group_->push_back(this);
  invalidate();
}

void BesideLayout::setMainAtLeast(int width) {
  mainAtLeast_ = width;
  invalidate();
}

bool BesideLayout::fitsBeside(int width) const {
  const QLayoutItem* main = items_.value(0);
  const QLayoutItem* side = items_.value(1);
  // A row lacking either item has nothing to put below, so it must not force the rest of its group
  // to stack.
  if (!main || !side || main->isEmpty() || side->isEmpty()) return true;
  const QMargins m = contentsMargins();
  const int room = width - m.left() - m.right();
  const int sideWidth = std::min(side->sizeHint().width(), room);
  // At 300 wide without margins, a side item of 100 and a gap of 8 leave 192: a main minimum of
  // 150 fits, but not once mainAtLeast_ is 200.
  return std::max(main->minimumSize().width(), mainAtLeast_) <= room - gap_ - sideWidth;
}

void BesideLayout::setSideCentred(bool centred) {
  centred_ = centred;
  invalidate();
}

QSize BesideLayout::sizeHint() const {
  return inOneRow(gap_);
}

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
  const auto place = [&](QLayoutItem* item, const QRect& logical) {
    if (apply)
      item->setGeometry(owner ? QStyle::visualRect(owner->layoutDirection(), area, logical)
                              : logical);
  };
  const QMargins m = contentsMargins();
  // A lone item, main or side, takes the full width.
  if (!main || !side) {
    QLayoutItem* only = main ? main : side;
    if (!only) return m.top() + m.bottom();
    const int high = heightAt(only, area.width());
    place(only, QRect(area.x(), area.y(), area.width(), high));
    return high + m.top() + m.bottom();
  }
  const int sideWidth = std::min(side->sizeHint().width(), area.width());
  const int sideHigh = heightAt(side, sideWidth);
  const int rest = area.width() - gap_ - sideWidth;
  // One row that does not fit stacks the whole group. Every row is tested at this row's width, so
  // the answer agrees across the group only while the widths do.
  const bool beside =
      group_ ? std::all_of(group_->begin(), group_->end(),
                           [&](const BesideLayout* row) { return row->fitsBeside(rect.width()); })
             : fitsBeside(rect.width());
  if (beside) {
    const int mainHigh = heightAt(main, rest);
    const int high = std::max(mainHigh, sideHigh);
    // With a main item 40 high and a side item 24 high, centring puts the side item 8 down and the
    // main one at 0.
    const int mainTop = centred_ ? (high - mainHigh) / 2 : 0;
    const int sideTop = centred_ ? (high - sideHigh) / 2 : 0;
    place(main, QRect(area.x(), area.y() + mainTop, rest, mainHigh));
    place(side, QRect(area.x() + rest + gap_, area.y() + sideTop, sideWidth, sideHigh));
    return high + m.top() + m.bottom();
  }
  // Stacked, the main item has the full width, so its height is measured anew.
  const int mainHigh = heightAt(main, area.width());
  place(main, QRect(area.x(), area.y(), area.width(), mainHigh));
  place(side, QRect(area.x() + area.width() - sideWidth, area.y() + mainHigh + gap_, sideWidth,
                    sideHigh));
  return mainHigh + gap_ + sideHigh + m.top() + m.bottom();
}

// The host must not have a layout yet, as Qt will not install a second one.
QVBoxLayout* columnOf(QWidget* host, const Theme& theme, double spacing) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme.px(spacing));
  return column;
}

// Hands back two things: the layout through rows, and the widget, which has no parent until the
// caller gives it one.
QWidget* columnWidget(QVBoxLayout*& rows, int spacing) {
  auto* body = new QWidget;
  rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(spacing);
  return body;
}

QVBoxLayout* pageColumnOf(QWidget* host, const Theme& theme, double spacing) {
  auto* column = columnOf(host, theme, spacing);
  const int inset = theme.px(16);
  // Replaces the zero margins columnOf has just set.
  column->setContentsMargins(inset, inset, inset, inset);
  return column;
}

}  // namespace morvane
