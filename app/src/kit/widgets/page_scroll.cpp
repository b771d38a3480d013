#include "widgets/page_scroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace morvane {

PageScroll::PageScroll(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { keepGap(); });
}

void PageScroll::setBarGap(int gap) {
  gap_ = gap;
  keepGap();
}

void PageScroll::keepGap() {
  // The bar stands at the end side, on the left in a right-to-left page; the viewport's margins
  // are not mirrored with it.
  const int end = verticalScrollBar()->maximum() > 0 ? gap_ : 0;
  const QMargins margins = isRightToLeft() ? QMargins(end, 0, 0, 0) : QMargins(0, 0, end, 0);
  if (viewportMargins() != margins) setViewportMargins(margins);
}

void PageScroll::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  // A page made before it reaches its window learns its direction only then.
  if (event->type() == QEvent::LayoutDirectionChange) keepGap();
}

bool PageScroll::eventFilter(QObject* watched, QEvent* event) {
  // The area sizes its page to the viewport, but never below the page's least width unless the
  // page ignores its own width: a card or a long label asks for more than a narrow pane has.
  // Caught at the page's first event, as the area takes it.
  if (QWidget* page = widget(); page && watched == page) {
    QSizePolicy policy = page->sizePolicy();
    if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
      policy.setHorizontalPolicy(QSizePolicy::Ignored);
      page->setSizePolicy(policy);
      QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace morvane
