/*
 * Outlines a child widget from a transparent sibling laid over it, shown while the focus is in the
 * child and the input mode is not pointer. Focus changes come from the application's signal and
 * the mode from a watched state; both are stored in members and end in refresh(), which places,
 * shows or hides, and raises the ring. A theme change instead resets the margins and repaints. The
 * margins hold the stroke, since a widget cannot paint outside its own rectangle.
 */
#include "input/focus_ring.h"

#include <QApplication>
#include <QPainter>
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
    // The ring covers its owner from (0, 0), so the child's geometry, given in the owner's
    // coordinates, can be used here unchanged.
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
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(reach, reach, reach, reach);
  layout->addWidget(child_);
  // The ring stays out of the layout, which would place it below the child; resizeEvent() and
  // refresh() set its geometry instead.
  ring_ = new Ring(this);
  ring_->hide();
  watches_.push_back(mode.watch([this](InputMode next) {
    mode_ = next;
    refresh();
  }));
  watches_.push_back(theme.watch([this](const std::shared_ptr<const Theme>& next) {
    theme_ = themeOrDefault(next);
    // At scale 1.25 the reach is 3 × 1.25 = 3.75, rounded up to a margin of 4.
    const int r = static_cast<int>(std::ceil(kReach * theme_->scale));
    this->layout()->setContentsMargins(r, r, r, r);
    ring_->update();
  }));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    focused_ = now && child_ && (now == child_ || child_->isAncestorOf(now));
    refresh();
  });
  // The signal reports changes alone, so a focus already inside the child is picked up here.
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

}  // namespace morvane
