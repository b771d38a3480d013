#pragma once

#include <QLayout>
#include <QWidget>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace morvane {

struct Theme;

// A layout that keeps its items in a list and places them by a rule of its own. At its
// narrowest it is as wide as its widest item's minimum; it would like them all in one row.
class ItemListLayout : public QLayout {
 public:
  explicit ItemListLayout(QWidget* parent = nullptr);
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 protected:
  // Places the items in rect, or only measures; the height they take, margins included.
  virtual int arrange(const QRect& rect, bool apply) const = 0;
  // The size of the shown items side by side, this far apart, with the margins.
  QSize inOneRow(int gap) const;

  QList<QLayoutItem*> items_;
};

// Lays its items out in rows, left to right (right to left in a mirrored layout), starting a
// new row when the next item does not fit, like words in a paragraph. Rows start on the leading
// side, or are centred. For chips, tags, key caps and hints.
class FlowLayout : public ItemListLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);

  void setCentred(bool centred);
  void setSpacings(int horizontal, int vertical);
  // Keeps the last item at the end of the row it shares, as a title's tag beside the title;
  // where the two do not fit side by side, the tag starts the next row.
  void setLastAtEnd(bool atEnd);
  // Widens the last item to the end of its row, as a legend beside a chart or below it.
  void setLastFills(bool fills);

  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  int hGap_;
  int vGap_;
  bool centred_ = false;
  bool lastAtEnd_ = false;
  bool lastFills_ = false;
};

// A main item with a side item at the end of its row, the main item taking the rest of the
// width; where the side item does not fit beside the main one at its narrowest, it goes below
// it, at the end. For a text and its controls: a budget line and its stepper, a policy and its
// price. The first item added is the main one.
class BesideLayout : public ItemListLayout {
 public:
  explicit BesideLayout(QWidget* parent = nullptr, int spacing = 8);
  ~BesideLayout() override;

  // Centres the side item against the main one on a shared row (else both start at the top).
  void setSideCentred(bool centred);
  // Rows of one list keep their side items together: below their main items in every row as
  // soon as one row needs it, so the list reads alike. Every row of a group has one width.
  void joinGroup(const std::shared_ptr<std::vector<const BesideLayout*>>& group);
  // The least width the main item keeps beside the side item, besides its own minimum: a text
  // squeezed to a few words a line reads worse than one with its controls below.
  void setMainAtLeast(int width);

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  // Whether the side item fits beside the main one in this row's width.
  bool fitsBeside(int width) const;

  int gap_;
  bool centred_ = false;
  int mainAtLeast_ = 0;
  std::shared_ptr<std::vector<const BesideLayout*>> group_;
};

// Lays the children one under another with no margins; spacing in logical pixels.
QVBoxLayout* columnOf(QWidget* host, const Theme& theme, double spacing = 0);
// A new widget whose rows lie one under another with no margins, for the body of a card;
// spacing in device pixels, already scaled.
QWidget* columnWidget(QVBoxLayout*& rows, int spacing = 0);
// columnOf inset 16 on every side: the column of a page's content.
QVBoxLayout* pageColumnOf(QWidget* host, const Theme& theme, double spacing = 0);

}  // namespace morvane
