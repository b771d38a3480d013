#pragma once

#include <QLayout>
#include <QList>

namespace morvane {

// Lays its items out in rows, starting a new row when the next item would not fit, like words
// in a paragraph. Rows start on the leading side, or are centred. Follows the layout direction.
class WrapLayout : public QLayout {
 public:
  explicit WrapLayout(QWidget* parent = nullptr, int hSpacing = 0, int vSpacing = 0);
  ~WrapLayout() override;

  void setCentred(bool centred) { centred_ = centred; }
  void setSpacings(int horizontal, int vertical);

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int hSpacing_;
  int vSpacing_;
  bool centred_ = false;
};

}  // namespace morvane
