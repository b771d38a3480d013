#include "ui/overlay_host.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <utility>

#include "input/intents.h"
#include "input/spatial_focus.h"

namespace morvane {

namespace {

constexpr int kMargin = 16;
constexpr int kDialogMinWidth = 320;
constexpr int kDialogMaxWidth = 440;
constexpr int kSheetMaxWidth = 720;
const QColor kScrim(0, 0, 0, 0x66);

bool inside(const QWidget* widget, const QWidget* ancestor) {
  return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

// The card's own colour, opaque, under the content: a repaint of the content then leaves the
// layer's picture and the card's own background beneath it unpainted.
class Backdrop final : public QWidget {
 public:
  Backdrop(QWidget* card, QWidget* content, QPalette::ColorRole colour)
      : QWidget(card), content_(content), colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    content->installEventFilter(this);
    lower();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        setGeometry(content_->geometry());
        break;
      case QEvent::Show:
        setGeometry(content_->geometry());
        show();
        break;
      case QEvent::Hide:
        hide();
        break;
      default:
        break;
    }
    return false;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), palette().color(colour_));
  }

 private:
  QWidget* content_;
  QPalette::ColorRole colour_;
};

// The button or tab bar under the mouse, whose look changes as the layer comes over it.
QWidget* hoveredControl(QWidget* win) {
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (!under || under->window() != win) return nullptr;
  for (QWidget* w = under; w && w != win; w = w->parentWidget())
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w)) return w;
  // Anything else that follows the mouse may change too, unless it shows nothing of it now.
  for (QWidget* w = under; w && w != win; w = w->parentWidget())
    if (w->hasMouseTracking() && w->property(kHoverShownProperty) != QVariant(false)) return w;
  return nullptr;
}

// Tells a control that the mouse left it, as Qt tells it once a layer comes between them: it
// repaints without the look the mouse gave it.
void leaveHover(QWidget* control) {
  control->setAttribute(Qt::WA_UnderMouse, false);
  if (control->testAttribute(Qt::WA_Hover)) {
    const QPointF away(-1, -1);
    QHoverEvent leave(QEvent::HoverLeave, away, control->mapToGlobal(away), away);
    QCoreApplication::sendEvent(control, &leave);
  }
  QEvent left(QEvent::Leave);
  QCoreApplication::sendEvent(control, &left);
  control->update();
}

// Hidden without marking what it covered for repainting: what the window's buffer holds there
// is already what the pages beneath would paint.
void hideWithoutRepaint(QWidget* widget) {
  const bool enabled = widget->updatesEnabled();
  widget->setUpdatesEnabled(false);
  widget->hide();
  widget->setUpdatesEnabled(enabled);
}

std::vector<QPointer<QWidget>>& toldWhenUncovered() {
  static std::vector<QPointer<QWidget>> widgets;
  return widgets;
}

// Whether the window's buffer holds a frame of the widget it watches: not since the widget last
// showed, moved or changed size until a paint reached it. A paint held back or caught beneath a
// layer never reaches it.
class FrameOnScreen final : public QObject {
 public:
  explicit FrameOnScreen(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  QWidget* widget() const { return static_cast<QWidget*>(parent()); }
  bool onScreen() const { return onScreen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent()) return false;
    switch (event->type()) {
      case QEvent::Paint:
        onScreen_ = true;
        break;
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        onScreen_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool onScreen_ = false;
};

std::vector<QPointer<FrameOnScreen>>& framesHeld() {
  static std::vector<QPointer<FrameOnScreen>> widgets;
  return widgets;
}

// For its length, the paints of the widgets that hold their frames (and of what lies on them) in
// one window are left undrawn and noted: the window's buffer keeps the frame on screen there.
class FrameHold final : public QObject {
 public:
  explicit FrameHold(QWidget* window) : window_(window) {
    auto& watches = framesHeld();
    std::erase_if(watches, [](const QPointer<FrameOnScreen>& w) { return !w; });
    // A widget whose frame is not yet on screen paints it now: the picture would otherwise show
    // whatever lay there before.
    for (const QPointer<FrameOnScreen>& watch : watches)
      if (QWidget* widget = watch->widget(); widget->window() == window && widget->isVisible() &&
                                             widget->testAttribute(Qt::WA_OpaquePaintEvent) &&
                                             watch->onScreen())
        holding_.push_back(widget);
    if (!holding_.empty()) qApp->installEventFilter(this);
  }
  ~FrameHold() override {
    if (!holding_.empty()) qApp->removeEventFilter(this);
  }
  FrameHold(const FrameHold&) = delete;
  FrameHold& operator=(const FrameHold&) = delete;

  // Where, in the window, a paint was left undrawn.
  const QRegion& held() const { return held_; }
  // Where something above a frame left undrawn painted all the same, over what it had painted
  // there before: the buffer there is not as any repaint would leave it.
  const QRegion& spoiled() const { return spoiled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QRegion region =
        static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(window_, QPoint()));
    for (const QPointer<QWidget>& holder : holding_)
      if (holder && (widget == holder || holder->isAncestorOf(widget))) {
        held_ += region;
        return true;
      }
    if (!held_.intersects(region)) return false;
    // Something lying over the frame (a label on a see-through pill) repaints with it only.
    if ((region - held_).isEmpty()) return true;
    spoiled_ += region & held_;
    return false;
  }

 private:
  QWidget* window_;
  std::vector<QPointer<QWidget>> holding_;
  QRegion held_;
  QRegion spoiled_;
};

}  // namespace

// The picture a layer kept of the window, put back in one paint as the layer goes: opaque
// where the pages beneath are as pictured, and let through (masked out) where they changed, so
// that they paint there themselves.
class LayerPictureBack final : public QWidget {
 public:
  explicit LayerPictureBack(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    resize(0, 0);
  }
  QImage picture;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = picture.devicePixelRatio();
    for (const QRect& area : event->region())
      p.drawImage(area, picture,
                  QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
  }
};

// Tells the layers over one window what the pages beneath them paint while they cover them.
// A layer that keeps its picture is opaque, so Qt would drop the pages' repaints beneath it
// unseen; for the length of each repaint of the window the layers let them through, and the
// pages' paints beneath a layer are caught and noted in its `changed_` instead of drawn (the
// layer draws its picture over them anyway).
class BeneathWatch final : public QObject {
 public:
  static BeneathWatch& of(QWidget* window) {
    for (QObject* child : window->children())
      if (auto* watch = dynamic_cast<BeneathWatch*>(child)) return *watch;
    return *new BeneathWatch(window);
  }

  // Watches the window's own repaints too, once it has one.
  void watchWindow() {
    QWindow* handle = window_->windowHandle();
    if (handle && handle != handle_) {
      if (handle_) handle_->removeEventFilter(this);
      handle_ = handle;
      handle_->installEventFilter(this);
    }
  }

  // The window's buffer from its top left, `pixels` of it, copied into the memory of the last
  // picture put back, or of the one made ready, where that fits: the system fills a fresh one a
  // page at a time.
  QImage copyOf(const QImage& buffer, QSize pixels) {
    QImage picture = std::exchange(spare_, QImage());
    if (picture.size() != pixels || picture.format() != buffer.format())
      return buffer.copy(QRect(QPoint(), pixels));
    const auto bytes = static_cast<std::size_t>(pixels.width()) * buffer.depth() / 8;
    for (int y = 0; y < pixels.height(); ++y)
      std::memcpy(picture.scanLine(y), buffer.constScanLine(y), bytes);
    return picture;
  }

  // Makes memory ready for the next picture of the window as it is sized now, a slice at each
  // call, unless the last one put back or made ready fits: the system hands fresh memory over a
  // page at a time, and a first picture taken as a layer opens cost it tens of milliseconds more
  // than later ones. A whole picture's pages at once would hold up a frame of the city as long.
  // False when it is ready, or when the window has no buffer to picture yet.
  bool makeReady() {
    QBackingStore* store = window_->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!window_->isVisible() || !device || device->devType() != QInternal::Image) return false;
    const auto* buffer = static_cast<const QImage*>(device);
    const QSize pixels = (QSizeF(window_->size()) * buffer->devicePixelRatio()).toSize();
    if (pixels.isEmpty() || buffer->width() < pixels.width() || buffer->height() < pixels.height())
      return false;
    if (spare_.size() != pixels || spare_.format() != buffer->format()) {
      spare_ = QImage(pixels, buffer->format());
      readyRows_ = 0;
      if (spare_.isNull()) return false;
    }
    if (readyRows_ >= spare_.height()) return false;
    constexpr qsizetype kSliceBytes = qsizetype(1) << 20;
    const int rows = static_cast<int>(std::clamp<qsizetype>(kSliceBytes / spare_.bytesPerLine(), 1,
                                                            spare_.height() - readyRows_));
    // Written through, so that every page of the slice is the process's before it is needed.
    std::memset(spare_.scanLine(readyRows_), 0,
                static_cast<std::size_t>(rows) * spare_.bytesPerLine());
    readyRows_ += rows;
    return true;
  }

  // Puts the layer's picture back over the window in one repaint and hides the layer.
  void putBack(ScrimLayer& layer) {
    // What still waits to be painted beneath the layer is noted first, as the layer covers it.
    // The layer itself paints nothing more: its picture goes over all of it.
    going_ = &layer;
    paintWaiting();
    going_ = nullptr;
    // Qt drops the pages' repaints unseen beneath the layer's children that fill their background.
    QRegion changed =
        (std::exchange(layer.changed_, QRegion()) + layer.filledWithin()).translated(layer.pos());
    const QRect area = layer.geometry();
    QImage picture = std::move(layer.beneath_);
    const QRegion held = std::exchange(layer.held_, QRegion()).translated(layer.pos());
    // Hiding the layer may move the focus or the mouse's hover onto a page beneath: that is
    // painted at once, and the picture leaves it be.
    hideWithoutRepaint(&layer);
    late_ = &changed;
    paintWaiting();
    late_ = nullptr;
    if (!back_) back_ = new LayerPictureBack(window_);
    // Restacked while it has no size: Qt marks all a widget covers for a repaint of everything
    // beneath as it moves in the stack, shown or not, and the whole window would paint again.
    back_->stackUnder(&layer);
    back_->picture = std::move(picture);
    back_->setGeometry(area);
    changed &= area;
    if (changed.isEmpty())
      back_->clearMask();
    else
      back_->setMask(QRegion(back_->rect()) - changed.translated(-area.topLeft()));
    back_->show();
    if (!changed.isEmpty()) window_->update(changed);
    back_->repaint();
    hideWithoutRepaint(back_);
    back_->resize(0, 0);
    // The window shows again as it was on screen: the frames held back come next, as the
    // animations go on.
    if (!held.isEmpty()) window_->update(held);
    layer.unsettled_ = (held + changed).boundingRect();
    spare_ = std::move(back_->picture);
    readyRows_ = spare_.height();
    back_->picture = QImage();
    QPointer<QWidget> window = window_;
    for (const QPointer<QWidget>& widget : std::vector(toldWhenUncovered())) {
      if (!window) return;
      if (widget && widget->window() == window && widget->isVisible()) {
        QEvent uncovered(ScrimLayer::uncoveredEvent());
        QCoreApplication::sendEvent(widget, &uncovered);
      }
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (!inRepaint_) return false;
      // Painted now, it would only be covered (a focus leaving a layer marks all of it).
      if (going_ && watched->isWidgetType() &&
          (watched == going_ || going_->isAncestorOf(static_cast<QWidget*>(watched))))
        return true;
      return caught(watched, event);
    }
    const bool repaint =
        (event->type() == QEvent::UpdateRequest && (watched == window_ || watched == handle_)) ||
        (event->type() == QEvent::Expose && watched == handle_);
    if (!repaint || inRepaint_) return false;
    return repaintWatched(watched, event);
  }

 private:
  struct Covering {
    QPointer<ScrimLayer> layer;
    qsizetype index;
  };

  // Runs the repaint the event asks for, with the layers that keep a picture let through and
  // the paints beneath them caught. False when there is nothing to watch.
  bool repaintWatched(QObject* target, QEvent* event, bool alone = false) {
    layers_.clear();
    const QObjectList& children = window_->children();
    for (qsizetype i = 0; i < children.size(); ++i)
      if (auto* layer = qobject_cast<ScrimLayer*>(children.at(i));
          layer && layer->isVisible() && !layer->beneath_.isNull())
        layers_.push_back({layer, i});
    const bool anyKept = std::any_of(layers_.begin(), layers_.end(),
                                     [](const Covering& each) { return !each.layer->fresh_; });
    if (!anyKept && !late_) {
      // A layer's first paint covers all of it and tells nothing of the pages beneath.
      for (const Covering& each : layers_)
        each.layer->fresh_ = false;
      layers_.clear();
      return false;
    }
    // A layer's first paint covers all of it: the pages beneath stay out of it, as Qt leaves them.
    // Its opaque children (the card's backdrop) let them through too, to be caught.
    std::vector<QPointer<QWidget>> opaque;
    for (const Covering& each : layers_) {
      if (each.layer->fresh_) continue;
      each.layer->setAttribute(Qt::WA_OpaquePaintEvent, false);
      for (QWidget* child : each.layer->findChildren<QWidget*>())
        if (child->testAttribute(Qt::WA_OpaquePaintEvent)) {
          child->setAttribute(Qt::WA_OpaquePaintEvent, false);
          opaque.emplace_back(child);
        }
    }
    inRepaint_ = true;
    qApp->installEventFilter(this);
    if (alone)
      static_cast<QObject*>(target)->event(event);
    else
      QCoreApplication::sendEvent(target, event);
    qApp->removeEventFilter(this);
    inRepaint_ = false;
    for (const QPointer<QWidget>& child : opaque)
      if (child) child->setAttribute(Qt::WA_OpaquePaintEvent);
    for (const Covering& each : layers_) {
      if (!each.layer) continue;
      each.layer->fresh_ = false;
      if (each.layer->isVisible() && !each.layer->beneath_.isNull())
        each.layer->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    layers_.clear();
    return true;
  }

  // Paints what waits to be painted in the window now, on the way to the picture put back: not
  // the repaint that shows the player the window again, so it goes to the window alone.
  void paintWaiting() {
    QEvent request(QEvent::UpdateRequest);
    repaintWatched(window_, &request, true);
  }

  explicit BeneathWatch(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
    watchWindow();
  }

  // A paint of a widget in the window beneath a layer: noted, and left undrawn.
  bool caught(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    QWidget* page = widget;
    while (page != window_ && page->parentWidget() != window_)
      page = page->parentWidget();
    const qsizetype at = page == window_ ? -1 : window_->children().indexOf(page);
    const QRegion painted =
        static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(window_, QPoint()));
    bool covered = false;
    for (const Covering& each : layers_) {
      if (!each.layer || each.index <= at) continue;
      if (!each.layer->fresh_) each.layer->changed_ += painted.translated(-each.layer->pos());
      covered = true;
    }
    if (!covered && late_) *late_ += painted;
    return covered;
  }

  QWidget* window_;
  QPointer<QWindow> handle_;
  QPointer<LayerPictureBack> back_;
  QImage spare_;
  // How many of its rows are written through.
  int readyRows_ = 0;
  std::vector<Covering> layers_;
  // Where the pages paint while a layer's picture is being put back.
  QRegion* late_ = nullptr;
  // The layer whose picture is being put back.
  ScrimLayer* going_ = nullptr;
  bool inRepaint_ = false;
};

ScrimLayer::ScrimLayer(QWidget* window, QColor scrim) : QWidget(window), scrim_(scrim) {}

QEvent::Type ScrimLayer::uncoveredEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void ScrimLayer::tellUncovered(QWidget* widget) {
  auto& widgets = toldWhenUncovered();
  std::erase_if(widgets, [](const QPointer<QWidget>& w) { return !w; });
  widgets.emplace_back(widget);
}

void ScrimLayer::holdFramesOf(QWidget* widget) {
  auto& watches = framesHeld();
  std::erase_if(watches, [](const QPointer<FrameOnScreen>& w) { return !w; });
  watches.emplace_back(new FrameOnScreen(widget));
}

void ScrimLayer::hideOverWindow() {
  const QWidget* win = parentWidget();
  const bool kept = !beneath_.isNull() && isVisible() && win && win->isVisible() &&
                    geometry() == win->rect() &&
                    (QSizeF(beneath_.size()) / beneath_.devicePixelRatio()).toSize() == size();
  if (!kept) {
    hide();
    return;
  }
  BeneathWatch::of(parentWidget()).putBack(*this);
}

bool ScrimLayer::paintsIntoWindowBuffer() const {
  QBackingStore* store = window()->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  QPoint offset;
  return device && device->devType() == QInternal::Image && redirected(&offset) == device;
}

void ScrimLayer::takePicture(const QPaintEvent& event) {
  // Qt paints everything beneath a layer that is not opaque before the layer itself: in a paint
  // of the whole layer into the window's buffer, the buffer beneath it holds the pages as they
  // are now. A widget above it that is opaque would have kept Qt from painting beneath it there.
  // Any other paint, a grab's included, leaves the picture to a later one.
  if (!paintsIntoWindowBuffer()) return;
  // Qt leaves the layer's opaque children out of its own paint, not out of what it paints beneath.
  const QRegion painted = event.region() + opaqueWithin();
  if (!(QRegion(rect()) - painted).isEmpty()) return;
  const QObjectList& siblings = parentWidget()->children();
  for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
    auto* above = qobject_cast<QWidget*>(siblings.at(i));
    if (above && above->isVisible() && above->testAttribute(Qt::WA_OpaquePaintEvent) &&
        above->geometry().intersects(geometry()))
      return;
  }
  const auto* buffer = static_cast<const QImage*>(window()->backingStore()->paintDevice());
  const qreal ratio = buffer->devicePixelRatio();
  QImage picture = buffer->copy(QRect((QPointF(mapTo(window(), QPoint())) * ratio).toPoint(),
                                      (QSizeF(size()) * ratio).toSize()));
  picture.setDevicePixelRatio(ratio);
  keepPicture(std::move(picture));
  // Nor does it paint the pages beneath them: there the picture is not of the pages.
  changed_ = painted - event.region();
}

QRegion ScrimLayer::opaqueWithin() const {
  QRegion opaque;
  for (const QWidget* child : findChildren<QWidget*>())
    if (child->isVisible() && child->testAttribute(Qt::WA_OpaquePaintEvent))
      opaque += QRect(child->mapTo(this, QPoint()), child->size());
  return opaque;
}

QRegion ScrimLayer::filledWithin() const {
  QRegion filled;
  for (const QWidget* child : findChildren<QWidget*>()) {
    if (!child->isVisible() || !child->autoFillBackground() ||
        child->testAttribute(Qt::WA_TranslucentBackground))
      continue;
    const QBrush brush = child->palette().brush(child->backgroundRole());
    if (brush.style() != Qt::NoBrush && brush.isOpaque())
      filled += QRect(child->mapTo(this, QPoint()), child->size());
  }
  return filled;
}

void ScrimLayer::keepPicture(QImage beneath) {
  changed_ = QRegion();
  beneath_ = std::move(beneath);
  BeneathWatch::of(parentWidget()).watchWindow();
  // Now it paints every pixel it covers itself, so Qt paints nothing beneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage ScrimLayer::windowAsShown(QRegion* besidePages, QRegion* held) {
  QWidget* win = parentWidget();
  if (!win || !win->isWindow() || !win->isVisible() || !win->testAttribute(Qt::WA_Mapped) ||
      geometry() != win->rect())
    return {};
  // The focus leaves what the layer covers now, as it would once the layer takes it.
  if (QWidget* focus = QApplication::focusWidget();
      focus && focus->window() == win && !isAncestorOf(focus))
    focus->clearFocus();
  // A layout whose size changes asks its parent's in a request of its own, sent in the next
  // pass (a control's longer text reaches the bar that holds it in the second).
  for (int pass = 0; pass < 4; ++pass)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  {
    // An animation's next frame would be painted only to be covered at once.
    FrameHold hold(win);
    QCoreApplication::sendPostedEvents(win, QEvent::UpdateRequest);
    *held = hold.held();
    *besidePages += hold.spoiled();
  }
  // What shows beside the pages (a message, a ring around the focus, the tutorial, a banner)
  // lies above the layer once it shows, or goes: it must not be in the picture, which shows the
  // pages there instead.
  if (!win->layout()) return {};
  for (QObject* child : win->children()) {
    auto* sibling = qobject_cast<QWidget*>(child);
    if (!sibling || sibling == this || !sibling->isVisible() || qobject_cast<ScrimLayer*>(sibling))
      continue;
    if (win->layout()->indexOf(sibling) < 0) *besidePages += sibling->geometry();
  }
  QBackingStore* store = win->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return {};
  const auto* buffer = static_cast<const QImage*>(device);
  const qreal ratio = buffer->devicePixelRatio();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (buffer->width() < pixels.width() || buffer->height() < pixels.height()) return {};
  QImage picture = BeneathWatch::of(win).copyOf(*buffer, pixels);
  picture.setDevicePixelRatio(ratio);
  return picture;
}

void ScrimLayer::showOverWindow() {
  QWidget* win = parentWidget();
  // The control under the mouse loses it to the layer as it shows: it takes the look it will
  // have beneath the layer before the picture is taken, in the repaint that takes it.
  // One the mouse merely lies over, with no look of it, is left alone.
  if (QWidget* hovered = hoveredControl(win); hovered && hovered->underMouse()) leaveHover(hovered);
  QRegion redraw;
  QRegion held;
  QImage picture = windowAsShown(&redraw, &held);
  if (picture.isNull()) {
    // Painted beneath the layer as it first paints, over all it covers.
    show();
    return;
  }
  setAttribute(Qt::WA_OpaquePaintEvent);
  show();
  redraw &= rect();
  if (!redraw.isEmpty()) {
    QPainter painter(&picture);
    for (QObject* child : win->children()) {
      // The pages, and the layers beneath this one as they show.
      auto* page = qobject_cast<QWidget*>(child);
      if (!page || page == this || !page->isVisible() ||
          (win->layout()->indexOf(page) < 0 && !qobject_cast<ScrimLayer*>(page)))
        continue;
      for (const QRect& area : redraw) {
        const QRect part = area & page->geometry();
        if (part.isEmpty()) continue;
        page->render(&painter, part.topLeft(), QRegion(part.translated(-page->pos())),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
      }
    }
  }
  keepPicture(std::move(picture));
  held_ = held & rect();
  fresh_ = true;
  // Where the pages were drawn into the picture, the buffer still holds what lay over them.
  inBuffer_ = redraw.isEmpty();
}

void ScrimLayer::dropPicture() {
  beneath_ = QImage();
  inBuffer_ = false;
  changed_ = QRegion();
  held_ = QRegion();
  fresh_ = false;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  update();
}

void ScrimLayer::paintEvent(QPaintEvent* event) {
  const bool kept = !beneath_.isNull();
  if (!kept) takePicture(*event);
  QPainter p(this);
  // Until the next paint, the pages just painted beneath are what the picture shows.
  if (!kept) {
    p.fillRect(event->rect(), scrim_);
    return;
  }
  const QRect area = event->rect();
  // Shown over the window as it was on screen, the layer first paints where the window's buffer
  // still holds the picture: it needs only the dim.
  if (!(inBuffer_ && paintsIntoWindowBuffer())) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = beneath_.devicePixelRatio();
    p.drawImage(area, beneath_,
                QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
  }
  // Dimmed as it is drawn, so that the picture stays as the pages look, to be put back.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.fillRect(area, scrim_);
  if (paintsIntoWindowBuffer()) inBuffer_ = false;
}

void ScrimLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Taken again in the next paint, once the pages beneath have their layout for the new size.
  // A layer sized while hidden hears of its size only as it shows, over its picture of that size.
  const QSize pictured = (QSizeF(beneath_.size()) / beneath_.devicePixelRatio()).toSize();
  if (beneath_.isNull() || pictured != size()) dropPicture();
}

void ScrimLayer::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A layer shown again covers the window as it will be then.
  beneath_ = QImage();
  inBuffer_ = false;
  changed_ = QRegion();
  held_ = QRegion();
  fresh_ = false;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ScrimLayer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LanguageChange:
      // A new theme, scale or language reaches the pages beneath too.
      dropPicture();
      break;
    default:
      break;
  }
}

Overlay::Overlay(OverlayHost& host, QWidget* window, const std::function<QWidget*(QWidget*)>& make,
                 Kind kind, bool dismissible, double heightFraction, bool overWindow, bool prepared)
    : ScrimLayer(window, kScrim),
      host_(host),
      kind_(kind),
      dismissible_(dismissible),
      heightFraction_(std::clamp(heightFraction, 0.2, 1.0)),
      focusBefore_(nullptr) {
  rememberFocus();
  setObjectName(kind == Kind::dialog ? QStringLiteral("overlay.dialog")
                                     : QStringLiteral("overlay.sheet"));
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
  // Arrows and the D-pad move among the layer's own controls, never to the page beneath.
  setProperty(kFocusScopeProperty, true);
  frame_ = new QFrame(this);
  frame_->setProperty("role", kind == Kind::dialog ? "dialog" : "sheet");
  frame_->setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(kMargin + 8, kind == Kind::sheet ? 10 : kMargin + 8, kMargin + 8,
                             kMargin + 8);
  layout->setSpacing(0);
  if (kind == Kind::sheet) {
    auto* handle = new QFrame;
    handle->setProperty("role", "dragHandle");
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
  }
  content_ = make(frame_);
  layout->addWidget(content_);
  new Backdrop(frame_, content_, kind == Kind::dialog ? QPalette::Base : QPalette::Window);
  // Escape and the pad's back come as a dismiss, found from the focus upward: the overlay takes
  // it, so the page beneath never sees it.
  IntentHandlers::of(this).on<DismissIntent>([this](const DismissIntent&) {
    if (dismissible_) close();
  });
  if (prepared) {
    // Measured now, and once more as it shows, in case the window's size changes meanwhile.
    place();
    return;
  }
  appear(overWindow);
}

void Overlay::appear(bool overWindow) {
  place();
  if (overWindow)
    showOverWindow();
  else
    show();
  raise();
}

Overlay* Overlay::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* overlay = qobject_cast<Overlay*>(const_cast<QWidget*>(w))) return overlay;
  return nullptr;
}

void Overlay::close(int result) {
  if (closing_) return;
  closing_ = true;
  // The focus goes back before the layer hides: hidden with the focus in it, the layer would hand
  // it for a moment to the window's first control, painted with and then without it.
  giveFocusBack();
  hideOverWindow();
  // Qt repaints all that a deleted layer covered, though the window shows again as it should
  // but where it changed beneath the layer: hidden, it shrinks to that without a repaint.
  if (isHidden()) setGeometry(takeUnsettled());
  host_.removed(this);
  Q_EMIT closed(result);
  deleteLater();
}

void Overlay::rememberFocus() {
  focusBefore_ = QApplication::focusWidget();
  focusBeforeKey_ = focusBefore_ ? focusBefore_->objectName() : QString();
  focusBeforeAround_.clear();
  for (QWidget* w = focusBefore_ ? focusBefore_->parentWidget() : nullptr; w && !w->isWindow();
       w = w->parentWidget())
    focusBeforeAround_.emplace_back(w);
  focusBeforeRect_ = focusBefore_ ? QRect(focusBefore_->mapTo(focusBefore_->window(), QPoint()),
                                          focusBefore_->size())
                                  : QRect();
}

namespace {

// Scrolls the control into sight where a list has it cut off: its ring would show in part.
void revealWhereCut(QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      const QRect at(control->mapTo(area->viewport(), QPoint()), control->size());
      if (!area->viewport()->rect().contains(at)) return revealInScrollAreas(control);
    }
}

}  // namespace

void Overlay::giveFocusBack() {
  // Laid out first: a list the layer changed may have moved the control out of sight.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (focusBefore_ && focusBefore_->isVisible()) {
    focusBefore_->setFocus(Qt::OtherFocusReason);
    revealWhereCut(focusBefore_);
    return;
  }
  // Gone with a view that was built anew: its successor of the same key, in the nearest part
  // around it that is still there. Without one, Qt hands the focus to the window's first control,
  // and a scroll area scrolls away from where the player was.
  for (const QPointer<QWidget>& around : focusBeforeAround_) {
    if (!around || !around->isVisible()) continue;
    const auto takes = [](const QWidget* w) {
      return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
             !w->focusProxy();
    };
    if (!focusBeforeKey_.isEmpty())
      for (QWidget* same : around->findChildren<QWidget*>(focusBeforeKey_)) {
        if (takes(same)) {
          same->setFocus(Qt::OtherFocusReason);
          revealWhereCut(same);
          return;
        }
      }
    // Gone with what the layer did (the last units redeemed, a deposit broken): the control
    // nearest to where it was, in the nearest part still there that has one.
    QWidget* nearest = nearestStandIn(around, focusBeforeRect_, focusBeforeKey_);
    if (!nearest) continue;
    nearest->setFocus(Qt::OtherFocusReason);
    revealInScrollAreas(nearest);
    return;
  }
}

void Overlay::takeFocusBack(Qt::FocusReason reason) {
  if (closing_) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && inside(focus, this)) return;
  QList<QWidget*> stops;
  for (QWidget* candidate : frame_->findChildren<QWidget*>())
    if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isVisible() &&
        candidate->isEnabled())
      stops.append(candidate);
  // Tab past either end of the layer comes round to its other end; anything else that led the
  // focus away gives it back to where it was in the layer.
  QWidget* target = nullptr;
  if (!stops.isEmpty() && reason == Qt::TabFocusReason)
    target = stops.first();
  else if (!stops.isEmpty() && reason == Qt::BacktabFocusReason)
    target = stops.last();
  else if (lastFocus_ && lastFocus_->isVisible() && lastFocus_->isEnabled() &&
           inside(lastFocus_, this))
    target = lastFocus_;
  else if (!stops.isEmpty())
    target = stops.first();
  // Only a real Tab says so: a field given back its focus for another reason keeps its text
  // unselected, so the next key the player types adds to it.
  const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  if (target)
    target->setFocus(tabbed ? reason : Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void Overlay::seekFirstControl() {
  if (seeking_ || closing_) return;
  seeking_ = true;
  // A turn later, once what showed is laid out: reading order needs its place.
  QMetaObject::invokeMethod(
      this,
      [this] {
        seeking_ = false;
        if (closing_ || !isVisible() || host_.top() != this || window()->focusWidget() != this)
          return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        focusInto(frame_);
      },
      Qt::QueuedConnection);
}

void Overlay::place() {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  const int top = std::clamp(host_.clearTop(), 0, rect().height() / 2);
  const QRect area = rect().adjusted(kMargin, std::max(kMargin, top), -kMargin, -kMargin);
  const QSize hint = frame_->sizeHint();
  if (kind_ == Kind::dialog) {
    const int width = std::clamp(hint.width(), std::min(kDialogMinWidth, area.width()),
                                 std::min(kDialogMaxWidth, area.width()));
    const int height =
        std::min(frame_->heightForWidth(width) > 0 ? frame_->heightForWidth(width) : hint.height(),
                 area.height());
    frame_->setGeometry(
        QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, QSize(width, height), area));
  } else {
    const int width = std::min(rect().width(), kSheetMaxWidth);
    const int most =
        std::min(static_cast<int>(rect().height() * heightFraction_), rect().height() - top);
    const int height = std::min(std::max(hint.height(), 0), most);
    frame_->setGeometry((rect().width() - width) / 2, rect().height() - height, width, height);
  }
}

void Overlay::mousePressEvent(QMouseEvent* event) {
  // A press on the scrim, outside the card or sheet.
  if (dismissible_ && !frame_->geometry().contains(event->position().toPoint())) close();
  event->accept();
}

bool Overlay::focusNextPrevChild(bool next) {
  // A dialog's form is rebuilt piece by piece, so the order the pieces were made in is not the
  // order they show in: Tab follows what the player reads, and comes round inside the dialog.
  // A control that is being hidden hands its focus on as Qt does; the form puts it back.
  const QWidget* focus = QApplication::focusWidget();
  if (kind_ != Kind::dialog || closing_ || (focus && !focus->isVisible()))
    return QWidget::focusNextPrevChild(next);
  cycleFocusWithin(frame_, next);
  return true;
}

void Overlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && dismissible_) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

OverlayHost::OverlayHost(QWidget* window, Clock& clock)
    : QObject(window), window_(window), clock_(clock) {
  window_->installEventFilter(this);
  qApp->installEventFilter(this);
}

OverlayHost::~OverlayHost() {
  qApp->removeEventFilter(this);
}

OverlayHost* OverlayHost::of(const QWidget* widget) {
  if (!widget) return nullptr;
  return widget->window()->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly);
}

Overlay* OverlayHost::openDialog(QWidget* content, bool dismissible, bool overWindow) {
  return open([content](QWidget*) { return content; }, Overlay::Kind::dialog, dismissible, 1.0,
              overWindow);
}

Overlay* OverlayHost::openDialog(const std::function<QWidget*(QWidget* card)>& make,
                                 bool dismissible, bool overWindow) {
  return open(make, Overlay::Kind::dialog, dismissible, 1.0, overWindow);
}

Overlay* OverlayHost::openSheet(QWidget* content, double heightFraction, bool dismissible,
                                bool overWindow) {
  return open([content](QWidget*) { return content; }, Overlay::Kind::sheet, dismissible,
              heightFraction, overWindow);
}

Overlay* OverlayHost::open(const std::function<QWidget*(QWidget*)>& make, Overlay::Kind kind,
                           bool dismissible, double heightFraction, bool overWindow) {
  auto* overlay = new Overlay(*this, window_, make, kind, dismissible, heightFraction, overWindow);
  adopt(overlay);
  return overlay;
}

Overlay* OverlayHost::prepareDialog(const std::function<QWidget*(QWidget*)>& make,
                                    bool dismissible) {
  return new Overlay(*this, window_, make, Overlay::Kind::dialog, dismissible, 1.0, false, true);
}

bool OverlayHost::prepareOverWindow() {
  return BeneathWatch::of(window_).makeReady();
}

void OverlayHost::showPrepared(Overlay* overlay, bool overWindow) {
  if (!overlay || overlay->isVisible() || overlay->isClosing()) return;
  // The focus goes back where it is as the layer opens, not where it was as it was made.
  overlay->rememberFocus();
  overlay->appear(overWindow);
  adopt(overlay);
}

void OverlayHost::adopt(Overlay* overlay) {
  QWidget* content = overlay->content();
  stack_.emplace_back(overlay);
  if (message_) message_->raise();
  // The first control of the new layer takes the focus, so keys act inside it.
  QWidget* first = content;
  while (first && first->focusPolicy() == Qt::NoFocus) {
    QWidget* next = first->nextInFocusChain();
    if (next == content || !inside(next, overlay)) break;
    first = next;
  }
  if (first && first->focusPolicy() != Qt::NoFocus) {
    first->setFocus(Qt::PopupFocusReason);
  } else {
    overlay->setFocus();
    overlay->seekFirstControl();
  }
  Q_EMIT depthChanged(depth());
}

int OverlayHost::dialogCount() const {
  int count = 0;
  for (const auto& overlay : stack_)
    if (overlay && overlay->kind() == Overlay::Kind::dialog) ++count;
  return count;
}

void OverlayHost::keepAbove(QWidget* layer) {
  if (layer) above_.emplace_back(layer);
}

bool OverlayHost::admitsFocus(const QWidget* widget) const {
  if (!widget) return false;
  Overlay* layer = top();
  if (!layer || widget->window() != window_ || inside(widget, layer)) return true;
  return std::any_of(above_.begin(), above_.end(), [widget](const QPointer<QWidget>& above) {
    return above && above->isVisible() && inside(widget, above);
  });
}

bool offerFocus(QWidget* widget, Qt::FocusReason reason) {
  if (!widget) return false;
  if (const OverlayHost* host = OverlayHost::of(widget); host && !host->admitsFocus(widget))
    return false;
  widget->setFocus(reason);
  // A window that is not active yet keeps the focus widget for when it is.
  return widget->hasFocus() || widget->window()->focusWidget() == widget;
}

Overlay* OverlayHost::top() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (*it && !(*it)->isClosing()) return *it;
  return nullptr;
}

void OverlayHost::removed(Overlay* overlay) {
  std::erase_if(stack_, [overlay](const QPointer<Overlay>& p) { return !p || p == overlay; });
  Q_EMIT depthChanged(depth());
}

void OverlayHost::showMessage(const QString& text) {
  hideMessage();
  message_ = new QLabel(text, window_);
  message_->setObjectName(QStringLiteral("overlay.message"));
  message_->setProperty("role", "snackBar");
  message_->setWordWrap(true);
  message_->setAttribute(Qt::WA_TransparentForMouseEvents);
  const QPalette palette = window_->palette();
  message_->setStyleSheet(
      QStringLiteral(
          "QLabel { background: %1; color: %2; border-radius: 10px; padding: 12px 16px; }")
          .arg(palette.color(QPalette::ToolTipBase).name(QColor::HexArgb),
               palette.color(QPalette::ToolTipText).name()));
  placeMessage();
  message_->show();
  message_->raise();
  messageTimer_ = clock_.singleShot(kMessageMs, message_, [this] { hideMessage(); });
}

QString OverlayHost::message() const {
  return message_ ? message_->text() : QString();
}

void OverlayHost::hideMessage() {
  messageTimer_.reset();
  if (message_) {
    message_->hide();
    message_->deleteLater();
  }
  message_ = nullptr;
}

void OverlayHost::keepClearOf(const QString& who, const QRect& area) {
  const int before = clearTop();
  if (area.isEmpty())
    clearTops_.erase(who);
  else
    clearTops_[who] = area.bottom() + 1;
  if (clearTop() == before) return;
  for (const auto& overlay : stack_)
    if (overlay) overlay->place();
}

int OverlayHost::clearTop() const {
  int top = 0;
  for (const auto& [who, bottom] : clearTops_)
    top = std::max(top, bottom);
  return top;
}

void OverlayHost::placeMessage() {
  if (!message_) return;
  const int width = std::min(window_->width() - 2 * kMargin, 560);
  // Its style sheet's padding counts only once it is polished.
  message_->ensurePolished();
  const int height = message_->heightForWidth(width);
  const int left = (window_->width() - width) / 2;
  int bottom = window_->height() - kMargin * 2;
  // A bar the message would lie over keeps it above: a long message in two lines would cover
  // the bar's buttons.
  for (const QWidget* bar : window_->findChildren<QWidget*>()) {
    if (!bar->property(kKeepsMessageAboveProperty).toBool() || !bar->isVisible()) continue;
    const QRect box(bar->mapTo(window_, QPoint(0, 0)), bar->size());
    if (box.left() < left + width && box.right() >= left && box.top() < bottom)
      bottom = std::max(0, box.top() - kMargin / 2);
  }
  message_->setGeometry(left, std::max(0, bottom - height), width, height);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    for (const auto& overlay : stack_)
      if (overlay) overlay->place();
    placeMessage();
  }

  // A control shown in the top layer while the focus rests on the layer itself (built after the
  // layer opened) takes the focus.
  if (event->type() == QEvent::Show) {
    Overlay* layer = top();
    if (layer && layer->window()->focusWidget() == layer) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget != layer && inside(widget, layer)) layer->seekFirstControl();
    }
  }

  // Keys and clicks stay in the top layer: focus that wanders below it is brought back to
  // where it was in the layer.
  if (event->type() == QEvent::FocusIn) {
    Overlay* layer = top();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (layer && widget && inside(widget, layer)) {
      layer->lastFocus_ = widget;
    } else if (layer && widget && !admitsFocus(widget)) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      QMetaObject::invokeMethod(
          layer, [layer, reason] { layer->takeFocusBack(reason); }, Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

PreparedOverlay::PreparedOverlay(QObject* owner, Overlay* overlay, std::any madeFor, QWidget* first)
    : QObject(owner), overlay_(overlay), first_(first), madeFor_(std::move(madeFor)) {
  if (overlay) queue_ = IdleQueue::find(overlay->host_.window());
}

PreparedOverlay::~PreparedOverlay() {
  if (overlay_ && !overlay_->isVisible()) delete overlay_;
}

void PreparedOverlay::discardLater() {
  if (!overlay_ || overlay_->isVisible()) return;
  if (queue_)
    queue_->discard(take());
  else
    delete take();
}

PreparedOverlay* PreparedOverlay::of(const QObject* owner) {
  // Found by its type alone, which Qt's own look-up does not know of.
  for (QObject* child : owner->children())
    if (auto* made = dynamic_cast<PreparedOverlay*>(child)) return made;
  return nullptr;
}

bool PreparedOverlay::usable() const {
  return overlay_ && !overlay_->isVisible() && !overlay_->isClosing();
}

Overlay* PreparedOverlay::take() {
  return std::exchange(overlay_, nullptr).data();
}

OverlayHost* overlayHostFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  return nullptr;
}

}  // namespace morvane
