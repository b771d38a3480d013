#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <vector>

#include "base/observable.h"

class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace morvane {

class AppContext;

// A row of tabs, one chosen at a time. Every label shows whole: a row wider than the strip
// scrolls, with an arrow at each end that brings the next tab into view. From `spreadFrom`
// (logical pixels, 0 for never) the tabs share the width, when they fit at their own widths.
// The row is one Tab stop, on the chosen tab; the arrow keys and the pad choose along it. The
// wheel over it is left to the panel beneath.
class TabStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TabStrip(AppContext& context, int spreadFrom = 0, QWidget* parent = nullptr);

  // Adds a tab keyed `key`; returns its index.
  int addTab(const QString& key, const QString& label = {});
  void setLabel(int index, const QString& label);
  void setLabels(const std::vector<QString>& labels);
  void choose(int index);
  int chosen() const { return chosen_; }
  int count() const { return static_cast<int>(tabs_.size()); }
  // Whether the tabs share the whole width.
  bool spread() const { return spread_; }
  QPushButton* tab(int index) const;
  // The row that holds the tabs (it scrolls sideways inside the strip).
  QWidget* row() const { return row_; }
  QToolButton* backArrow() const { return back_; }
  QToolButton* forwardArrow() const { return forward_; }
  // Whether the tab lies wholly within the visible part of the row.
  bool wholeInView(int index) const;

 Q_SIGNALS:
  void chosenChanged(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Scrolls the row so that the tab shows whole (its start, when it is wider than the view).
  void reveal(QWidget* tab);
  void restyle();
  void arrange();
  void updateArrows();
  void step(bool towardEnd);
  void hideCutStart(const QWidget* revealed);

  AppContext& context_;
  int spreadFrom_;
  QScrollArea* area_;
  QWidget* row_;
  QToolButton* back_;
  QToolButton* forward_;
  std::vector<QPushButton*> tabs_;
  int chosen_ = -1;
  bool spread_ = false;
  std::vector<Subscription> watches_;
};

// A tab strip over the pages it chooses between. The wheel over the strip scrolls the chosen
// page.
class TabbedPages : public QWidget {
  Q_OBJECT

 public:
  explicit TabbedPages(AppContext& context, int spreadFrom = 0, QWidget* parent = nullptr);

  int addTab(QWidget* page, const QString& key, const QString& label = {});
  int count() const;
  int currentIndex() const;
  void setCurrentIndex(int index);
  QWidget* currentWidget() const;
  QWidget* widget(int index) const;
  QString tabText(int index) const;
  void setTabText(int index, const QString& label);
  TabStrip* strip() const { return strip_; }

 Q_SIGNALS:
  void currentChanged(int index);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  TabStrip* strip_;
  QStackedWidget* stack_;
  bool forwarding_ = false;
};

}  // namespace morvane
