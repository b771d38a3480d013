#include "ui/tv_safe_area.h"

#include <QPainter>
#include <QVBoxLayout>

namespace morvane {

TvSafeArea::TvSafeArea(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

void TvSafeArea::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_)
    layout_->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
  else
    layout_->setContentsMargins(0, 0, 0, 0);
  update();
}

void TvSafeArea::setChild(QWidget* child) {
  if (child == child_) return;
  if (child_) {
    layout_->removeWidget(child_);
    delete child_.data();
  }
  child_ = child;
  if (!child_) return;
  layout_->addWidget(child_);
  // Show it now rather than on the next turn of the event loop, so it has its geometry at once.
  if (isVisible() && !child_->testAttribute(Qt::WA_WState_ExplicitShowHide)) child_->show();
}

void TvSafeArea::paintEvent(QPaintEvent*) {
  // The child paints itself; only the frame around it is ours.
  if (!active_) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

}  // namespace morvane
