#include "widgets/step_slider.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "ui/theme.h"
#include "widgets/label_helpers.h"

namespace morvane {

namespace {

// The integer scale a continuous slider moves on.
constexpr int kContinuousSteps = 1000;

}  // namespace

StepSlider::StepSlider(const Theme& theme, double min, double max, std::optional<int> divisions,
                       double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), min_(min), max_(max), divisions_(divisions) {
  fixed_ = (divisions && *divisions < 1) || !(max > min) || !std::isfinite(max - min);
  const int handle = theme.px(20);
  const int groove = theme.px(4);
  const QString filled = theme.primary.name(QColor::HexArgb);
  // A slider's empty track is a wash of its fill, so it stays quiet on a dark page too.
  const QString empty = withAlpha(theme.primary, 0.24).name(QColor::HexArgb);
  const QString off = withAlpha(theme.onSurface, 0.38).name(QColor::HexArgb);
  // The part between the minimum and the handle is filled. Qt names the parts by their place
  // on the screen, so the filled one changes sides in a mirrored layout.
  sheet_ = [=](bool mirrored) {
    const QString lowSide = mirrored ? QStringLiteral("add-page") : QStringLiteral("sub-page");
    return QStringLiteral(
               "QSlider { min-height: %1px; background: transparent; }"
               "QSlider::groove:horizontal { height: %2px; background: %3; border-radius: %4px; }"
               "QSlider::%10:horizontal { background: %5; border-radius: %4px; }"
               "QSlider::handle:horizontal { background: %5; width: %6px; height: %6px;"
               " margin: -%7px 0px; border-radius: %8px; }"
               "QSlider::groove:horizontal:disabled, QSlider::%10:horizontal:disabled"
               " { background: %11; }"
               "QSlider::handle:horizontal:disabled { background: %9; }")
        .arg(handle + theme.px(12))
        .arg(groove)
        .arg(empty)
        .arg(groove / 2)
        .arg(filled)
        .arg(handle)
        .arg((handle - groove) / 2)
        .arg(handle / 2)
        .arg(off, lowSide, withAlpha(theme.onSurface, 0.12).name(QColor::HexArgb));
  };
  setStyleSheet(sheet_(layoutDirection() == Qt::RightToLeft));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  held_ = snap(value, min, max, divisions);
  if (fixed_) {
    // Nothing to choose: a disabled slider at the one value there is, never a division by
    // zero. The handle still shows where that value lies in a range that has some width.
    const bool placed = max > min && std::isfinite(max - min);
    setRange(0, placed ? kContinuousSteps : 0);
    if (placed)
      setValue(static_cast<int>(std::lround((held_ - min) / (max - min) * kContinuousSteps)));
    setEnabled(false);
    return;
  }
  const int steps = divisions ? *divisions : kContinuousSteps;
  setRange(0, steps);
  setSingleStep(1);
  setPageStep(std::max(1, steps / 10));
  setValue(static_cast<int>(std::lround((held_ - min) / (max - min) * steps)));
  // Connected after placing the handle, so a continuous slider keeps its exact value until
  // the player moves it.
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    held_ = valueAt(position);
    Q_EMIT moved(held_);
  });
}

void StepSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange)
    setStyleSheet(sheet_(layoutDirection() == Qt::RightToLeft));
  QSlider::changeEvent(event);
}

QRect StepSlider::handleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void StepSlider::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && isEnabled() && maximum() > minimum() &&
      !handleRect().contains(at)) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = handleRect();
    // The handle's centre goes to the press: its travel is the groove less its own width.
    const int span = std::max(1, groove.width() - handle.width());
    const int x = at.x() - groove.x() - handle.width() / 2;
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(x, 0, span), span,
                                             option.upsideDown));
    // Snapped to a stop, the handle may have landed beside the press: nothing left to drag.
    if (!handleRect().contains(at)) {
      event->accept();
      return;
    }
  }
  QSlider::mousePressEvent(event);
}

double StepSlider::current() const {
  return held_;
}

int StepSlider::stops() const {
  if (fixed_) return 1;
  return divisions_ ? *divisions_ + 1 : 0;
}

double StepSlider::valueAt(int position) const {
  const int steps = divisions_ ? *divisions_ : kContinuousSteps;
  if (position >= steps) return max_;
  return min_ + (max_ - min_) * position / steps;
}

double StepSlider::snap(double value, double min, double max, std::optional<int> divisions) {
  const double held = std::isnan(value) ? min : std::clamp(value, min, std::max(min, max));
  if (!(max > min) || !divisions || *divisions < 1) return held;
  const double step = (max - min) / *divisions;
  const double position = std::round((held - min) / step);
  return position >= *divisions ? max : min + position * step;
}

}  // namespace morvane
