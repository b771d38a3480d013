#pragma once

#include <QScrollArea>

namespace morvane {

// A scroll area that moves its page up and down only. The page is exactly as wide as the
// viewport, whatever its parts ask for: a part too wide for it is squeezed where it lies, and
// never pushes the page past the pane's edge, nor lets it scroll sideways when a control near
// that edge is brought into view.
class PageScroll : public QScrollArea {
  Q_OBJECT

 public:
  explicit PageScroll(QWidget* parent = nullptr);

  // While the vertical bar shows, keeps this much room between it and the page, on the bar's
  // side in either direction: the bar never touches the page's values.
  void setBarGap(int gap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void keepGap();

  int gap_ = 0;
};

}  // namespace morvane
