#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

#include "ui/clock.h"

namespace morvane {

// Cross-fades a window into a new theme: a picture of the window as it looked lies over it and
// fades out linearly while the window beneath already shows the new theme. The fade's time
// starts only once the new theme is built (begin), so a slow rebuild cannot eat it. It lets
// the pointer through and removes itself when done.
class ThemeFade : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 200;
  static constexpr int kFrameMs = 16;

  // Takes the picture of `window` as it is now and covers the window with it: install the
  // new theme after this, then call begin. A fade still running in the window is taken into
  // the picture and ends at once.
  ThemeFade(QWidget* window, Clock& clock);

  // Starts the fade on the event loop's next turn, after what the new theme set in motion.
  void begin();

  // How much of the old look still shows: 1 at the start, 0 at the end.
  double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step();

  Clock& clock_;
  QPixmap before_;
  std::int64_t startMs_ = 0;
  double opacity_ = 1;
  std::unique_ptr<Clock::Timer> starting_;
  std::unique_ptr<Clock::Timer> frames_;
};

}  // namespace morvane
