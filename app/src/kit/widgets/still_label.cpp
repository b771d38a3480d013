/*
 * Paints a label by copying a stored image for as long as that image matches the label's current
 * state. When it does not, the label is drawn whole and one queued call renders it into a new
 * image, which re-enters the paint handler with a flag set. State that the comparison leaves out,
 * such as the font, drops the image through change events.
 */
#include "widgets/still_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace morvane {

StillLabel::StillLabel(QWidget* parent) : QLabel(parent) {
  // Qt would draw a styled box before each paint; the picture holds it instead.
  setAttribute(Qt::WA_NoSystemBackground);
}

StillLabel::Basis StillLabel::basis() const {
  return {size(),   devicePixelRatioF(), text(),      alignment(),  wordWrap(), margin(),
          indent(), contentsMargins(),   isEnabled(), underMouse(), hasFocus()};
}

void StillLabel::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
      pictured_.reset();
      break;
    default:
      break;
  }
  QLabel::changeEvent(event);
}

void StillLabel::drawWhole(QPaintEvent* event) {
  ++drawings_;
  // As Qt paints a styled widget's background.
  if (testAttribute(Qt::WA_StyledBackground)) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  }
  QLabel::paintEvent(event);
}

void StillLabel::paintEvent(QPaintEvent* event) {
  // Reached from render() in takePicture: drawing whole and returning here plans no further
  // picture.
  if (drawing_) {
    drawWhole(event);
    return;
  }
  if (pictured_ && *pictured_ == basis()) {
    QPainter(this).drawImage(QPointF(0, 0), picture_);
    return;
  }
  drawWhole(event);
  // A widget cannot be rendered while it paints: the picture is taken right after.
  if (planned_) return;
  // Further paints that come before the queued call share it.
  planned_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        planned_ = false;
        takePicture();
      },
      Qt::QueuedConnection);
}

void StillLabel::takePicture() {
  const Basis now = basis();
  if (now.size.isEmpty()) return;
  // Sized in device pixels: a 100 by 20 label at ratio 1.5 gets a 150 by 30 image.
  QImage picture((QSizeF(now.size) * now.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(now.ratio);
  picture.fill(Qt::transparent);
  drawing_ = true;
  render(&picture, QPoint(), QRegion(), {});
  drawing_ = false;
  picture_ = std::move(picture);
  pictured_ = now;
}

}  // namespace morvane
