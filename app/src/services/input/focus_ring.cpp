/*
 * Paints the focus outline in two ways. FocusRing wraps one child and keeps a margin free for its
 * outline, while FocusHalo floats over a window and moves to whichever control has the focus. Both
 * hold their own copy of the input mode and theme, refreshed by watches, and listen to the
 * application's focus changes. In the halo, follow() picks the control, place() decides whether
 * and where to outline it, and paintEvent() draws from the ring_ and clip_ that place() left.
 */
#include "input/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "input/pad_glyph.h"

namespace morvane {

namespace {

// The ring is drawn 1.5 outside the child with a 3-wide stroke, so it reaches 3 beyond it.
constexpr double kGrow = 1.5;
constexpr double kStroke = 3;
constexpr double kReach = kGrow + kStroke / 2;

}  // namespace

QColor focusRingColor(const Theme& theme) {
  return QColor::fromRgba(theme.brightness == Brightness::dark ? 0xFFE9C46A : 0xFF264653);
}

// Lies over the whole FocusRing, child included, so it must let the mouse through. It reads the
// owner's theme and child at each paint, and a repaint is enough to show a change.
class FocusRing::Ring : public QWidget {
 public:
  explicit Ring(FocusRing* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Theme& theme = *owner_->theme_;
    const double scale = theme.scale;
    const QWidget* child = owner_->child_;
    // The child's geometry is in the owner's coordinates, which are also this widget's because it
    // fills the owner from (0, 0).
    const QRectF bounds =
        QRectF(child->geometry())
            .adjusted(-kGrow * scale, -kGrow * scale, kGrow * scale, kGrow * scale);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focusRingColor(theme), kStroke * scale));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds, owner_->radius_ * scale, owner_->radius_ * scale);
  }

 private:
  FocusRing* owner_;
};

FocusRing::FocusRing(QWidget* child, double radius, State<InputMode>& mode,
                     State<std::shared_ptr<const Theme>>& theme, QWidget* parent)
    : QWidget(parent),
      child_(child),
      radius_(radius),
      mode_(mode.get()),
      theme_(themeOrDefault(theme.get())) {
  setFocusPolicy(Qt::NoFocus);
  // Room for the ring, so neighbours do not cover it.
  const int reach = static_cast<int>(std::ceil(kReach * theme_->scale));
  // The margin is rounded up to whole pixels: at scale 1.25 the ring reaches 3.75, so 4 are kept
  // on each side.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(reach, reach, reach, reach);
  // This reparents the child, so the FocusRing now owns it.
  layout->addWidget(child_);
  ring_ = new Ring(this);
  ring_->hide();
  watches_.push_back(mode.watch([this](InputMode next) {
    mode_ = next;
    refresh();
  }));
  watches_.push_back(theme.watch([this](const std::shared_ptr<const Theme>& next) {
    theme_ = themeOrDefault(next);
    const int r = static_cast<int>(std::ceil(kReach * theme_->scale));
    // The constructor's local variable hides the function layout(), hence the explicit this.
    this->layout()->setContentsMargins(r, r, r, r);
    ring_->update();
  }));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // isAncestorOf() is false for the widget itself, so the child needs its own comparison.
    focused_ = now && child_ && (now == child_ || child_->isAncestorOf(now));
    refresh();
  });
  // The signal reports only later changes; a focus already inside the child is picked up here.
  const QWidget* now = QApplication::focusWidget();
  focused_ = now && (now == child_ || child_->isAncestorOf(now));
  refresh();
}

FocusRing::~FocusRing() {
  // The child goes before the QObject part of this does, and its going moves the focus.
  disconnect(qApp, nullptr, this, nullptr);
}

bool FocusRing::ringShown() const {
  return focused_ && mode_ != InputMode::pointer;
}

void FocusRing::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ring_->setGeometry(rect());
}

void FocusRing::refresh() {
  ring_->setGeometry(rect());
  ring_->setVisible(ringShown());
  ring_->raise();
}

// --- FocusHalo ------------------------------------------------------------------------------

namespace {

constexpr double kHaloRadius = 10;

// Being below a FocusRing is not enough: the control must be the ring's child or lie within it,
// because the ring lights up for those alone.
bool insideFocusRing(const QWidget* control) {
  for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    const auto* ring = qobject_cast<const FocusRing*>(w);
    if (ring && (ring->child() == control || ring->child()->isAncestorOf(control))) return true;
  }
  return false;
}

}  // namespace

FocusHalo::FocusHalo(QWidget* window, State<InputMode>& mode,
                     State<std::shared_ptr<const Theme>>& theme)
    : QWidget(window), window_(window), mode_(mode.get()), theme_(themeOrDefault(theme.get())) {
  setObjectName(QStringLiteral("focusHalo"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  watches_.push_back(mode.watch([this](InputMode next) {
    mode_ = next;
    place();
  }));
  watches_.push_back(theme.watch([this](const std::shared_ptr<const Theme>& next) {
    theme_ = themeOrDefault(next);
    place();
    update();
  }));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
  follow(QApplication::focusWidget());
}

FocusHalo::~FocusHalo() {
  disconnect(qApp, nullptr, this, nullptr);
  watchChain(false);
}

// A followed control is not always outlined: in pointer mode focus_ stays set while the halo is
// hidden, and this returns null.
QWidget* FocusHalo::target() const {
  return isVisible() ? focus_.data() : nullptr;
}

bool FocusHalo::drawsOwnFocus(const QWidget* control) {
  if (control->property(kOwnFocusProperty).toBool()) return true;
  if (qobject_cast<const QToolButton*>(control)) return true;
  // Only the presence of the property counts, not its value; a push button without it gets the
  // halo.
  if (qobject_cast<const QPushButton*>(control) && control->property("variant").isValid())
    return true;
  // A sheet of its own that borders the control when focused; a mere wash is no ring.
  static const QRegularExpression focusBorder(QStringLiteral(":focus\\s*\\{[^}]*border"));
  // Only the control's own sheet is searched, not those of its ancestors. "QLineEdit:focus {
  // border: 2px }" matches; a :focus block that sets just a background does not.
  if (focusBorder.match(control->styleSheet()).hasMatch()) return true;
  return insideFocusRing(control);
}

// Entries are guarded pointers, since a widget may be deleted while it is watched.
void FocusHalo::watchChain(bool on) {
  for (const QPointer<QWidget>& w : chain_)
    if (w) {
      if (on)
        w->installEventFilter(this);
      else
        w->removeEventFilter(this);
    }
  if (!on) chain_.clear();
}

void FocusHalo::follow(QWidget* focus) {
  // The old filters must go before chain_ is refilled, or widgets left behind would keep reporting
  // here.
  watchChain(false);
  // A focus in another window, or on the window itself, counts as none, and place() then hides the
  // halo.
  focus_ = focus && window_->isAncestorOf(focus) ? focus : nullptr;
  for (QWidget* w = focus_; w && w != window_; w = w->parentWidget())
    chain_.emplace_back(w);
  watchChain(true);
  place();
}

bool FocusHalo::eventFilter(QObject*, QEvent* event) {
  // Scrolling moves an ancestor of the control and sends the control itself no event, so the whole
  // chain is watched.
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
      place();
      break;
    default:
      break;
  }
  return false;
}

void FocusHalo::place() {
  QWidget* control = focus_;
  // mapTo() below needs the control under window_, so one that has since moved to another
  // top-level window is turned down here.
  const bool wanted = control && mode_ != InputMode::pointer && control->isVisible() &&
                      !control->size().isEmpty() && control->window() == window_->window() &&
                      !drawsOwnFocus(control);
  if (!wanted) {
    hide();
    return;
  }
  const double scale = theme_->scale;
  const int reach = static_cast<int>(std::ceil(kReach * scale)) + 1;
  const QRect box(control->mapTo(window_, QPoint(0, 0)), control->size());
  // What the scroll areas around the control leave of it on screen, and room for the ring.
  QRect shown = box.adjusted(-reach, -reach, reach, reach);
  // The halo is a child of the window, not of the viewport, so Qt does not cut it off there.
  // Nested scroll areas each narrow the rectangle further.
  for (QWidget* w = control->parentWidget(); w && w != window_; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        area && area->viewport() == w)
      shown &= QRect(w->mapTo(window_, QPoint(0, 0)), w->size());
  // Scrolled out of sight, the control stays in focus_, so scrolling back shows the halo again.
  if (shown.isEmpty()) {
    hide();
    return;
  }
  const QRect outer = box.adjusted(-reach, -reach, reach, reach);
  setGeometry(outer);
  // At scale 1 a box at (20, 50) of 100 by 30 has reach 4: outer starts at (16, 46), and ring_ at
  // (2.5, 2.5) with size 103 by 33.
  ring_ = QRectF(box.translated(-outer.topLeft()))
              .adjusted(-kGrow * scale, -kGrow * scale, kGrow * scale, kGrow * scale);
  clip_ = shown.translated(-outer.topLeft());
  raise();
  show();
  // The clip can change while the geometry stays the same, which alone would cause no repaint.
  update();
}

void FocusHalo::paintEvent(QPaintEvent*) {
  // The control may have been deleted since place() ran.
  if (!focus_) return;
  const double scale = theme_->scale;
  bool ok = false;
  const double radius = focus_->property(kFocusRadiusProperty).toDouble(&ok);
  // A missing property leaves ok false, giving 10; an explicit 0 is kept and draws square corners.
  // At scale 1.5, a property of 6 gives 9.
  const double r = (ok ? radius : kHaloRadius) * scale;
  QPainter p(this);
  p.setClipRect(clip_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(focusRingColor(*theme_), kStroke * scale));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(ring_, r, r);
}

}  // namespace morvane
