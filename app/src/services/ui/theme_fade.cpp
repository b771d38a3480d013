/*
 * Covers a window with a picture of its old look and thins it by elapsed clock time rather than by
 * frames drawn, so late frames do not lengthen the fade.
 */
#include "ui/theme_fade.h"

#include <QPainter>
#include <algorithm>

namespace morvane {

ThemeFade::ThemeFade(QWidget* window, Clock& clock) : QWidget(window), clock_(clock) {
  setObjectName(QStringLiteral("theme.fade"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // An earlier fade is part of how the window looks now; it goes once the picture is taken.
  const auto earlier = window->findChildren<ThemeFade*>(Qt::FindDirectChildrenOnly);
  // This widget is not shown yet, so the picture cannot include it.
  before_ = window->grab();
  for (ThemeFade* fade : earlier)
    if (fade != this) {
      fade->hide();
      fade->deleteLater();
    }
  setGeometry(window->rect());
  show();
  raise();
}

void ThemeFade::begin() {
  // Either timer being held means a fade is pending or running.
  if (starting_ || frames_) return;
  starting_ = clock_.singleShot(0, this, [this] {
    starting_.reset();
    startMs_ = clock_.nowMs();
    frames_ = clock_.repeating(kFrameMs, this, [this] { step(); });
  });
}

void ThemeFade::step() {
  // 80 ms in, t is 0.4 and the opacity 0.6.
  const double t = static_cast<double>(clock_.nowMs() - startMs_) / kDurationMs;
  opacity_ = std::clamp(1.0 - t, 0.0, 1.0);
  if (opacity_ <= 0) {
    frames_.reset();
    hide();
    deleteLater();
    return;
  }
  raise();
  update();
}

void ThemeFade::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(opacity_);
  p.drawPixmap(rect(), before_);
}

}  // namespace morvane
