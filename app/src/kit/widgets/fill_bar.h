#pragma once

#include <QColor>
#include <QWidget>

#include "ui/theme.h"

namespace morvane {

// A bar filled from the start side to a fraction (held within 0 to 1, a NaN counting as 0) of
// its width, over the track colour every progress bar shares. Height and corner radius are in
// logical pixels.
class FillBar : public QWidget {
  Q_OBJECT

 public:
  FillBar(const Theme& theme, double fraction, const QColor& colour, double height = 10,
          double radius = 8, QWidget* parent = nullptr);

  double fraction() const { return fraction_; }
  QColor colour() const { return colour_; }
  // Shows another fraction or colour; repaints only when either differs.
  void set(double fraction, const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_;
  QColor colour_;
  QColor track_;
  int radius_;
};

}  // namespace morvane
