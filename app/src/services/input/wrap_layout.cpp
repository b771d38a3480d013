/*
 * Wraps items into rows, with one routine, arrange, doing both the measuring and the placing.
 * heightForWidth runs it without moving anything to learn the height a width needs, and
 * setGeometry runs it again to place the items, so both break rows at the same points for the same
 * width. No row is kept between passes, and items that report themselves empty, such as hidden
 * widgets, take neither room nor spacing.
 */
#include "input/wrap_layout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace morvane {

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  // The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void WrapLayout::setSpacings(int horizontal, int vertical) {
  hSpacing_ = horizontal;
  vSpacing_ = vertical;
  invalidate();
}

void WrapLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const {
  // One row when there is room for it.
  int width = 0;
  int height = 0;
  int visible = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += hint.width() + (visible++ > 0 ? hSpacing_ : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize WrapLayout::minimumSize() const {
  // An empty layout is (0, 0), never QSize's invalid (-1, -1) that widgets refuse as a minimum.
  QSize size(0, 0);
  // The widest single item sets the minimum width, since any item can fall to a row of its own.
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Row {
    std::vector<QLayoutItem*> items;
    int width = 0;
    int height = 0;
  };
  std::vector<Row> rows(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    Row* row = &rows.back();
    const int needed = row->items.empty() ? hint.width() : row->width + hSpacing_ + hint.width();
    // An item wider than the area still goes into an empty row. In a width of 100 with spacing 10,
    // items of 40, 40 and 30 need 90 for the first two, then 130, so the third starts a new row.
    if (!row->items.empty() && needed > area.width()) {
      rows.emplace_back();
      row = &rows.back();
    }
    row->width += (row->items.empty() ? 0 : hSpacing_) + hint.width();
    row->height = std::max(row->height, hint.height());
    row->items.push_back(item);
  }
  const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int y = area.top();
  for (const Row& row : rows) {
    if (row.items.empty()) continue;
    int offset = centred_ ? std::max(0, (area.width() - row.width) / 2) : 0;
    for (QLayoutItem* item : row.items) {
      const QSize hint = item->sizeHint();
      // QRect's right() is left + width - 1, hence the + 1.
      const int x = rtl ? area.right() + 1 - offset - hint.width() : area.left() + offset;
      if (apply) item->setGeometry(QRect(QPoint(x, y + (row.height - hint.height()) / 2), hint));
      offset += hint.width() + hSpacing_;
    }
    y += row.height + vSpacing_;
  }
  const QMargins m = contentsMargins();
  // The loop adds a spacing after the last row too, so one is taken off.
  const int used = y == area.top() ? 0 : y - vSpacing_ - area.top();
  return used + m.top() + m.bottom();
}

}  // namespace morvane
