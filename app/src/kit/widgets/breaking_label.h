#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

namespace morvane {

// A word-wrapped label that wraps between words and, where one word alone is wider than the
// line (a long word at a large interface scale in a narrow pane), inside it: a wrap, never a
// cut. Its text may be written again later like any label's; what it shows then follows.
class BreakingLabel : public QLabel {
  Q_OBJECT

 public:
  explicit BreakingLabel(const QString& text = {}, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // The text as written, without the breaks the label puts in.
  QString whole() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fit();
  QString breakable(int width) const;

  QString whole_;
  QString shown_;
};

}  // namespace morvane
