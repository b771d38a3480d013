#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <vector>

namespace morvane {

struct Theme;

// The colour a sparkline is drawn in: the one given, else green when the series does not end
// below where it began (or has fewer than 2 values), else red. A first or last value that is
// not a number counts as falling.
QColor sparklineColour(const std::vector<double>& values, std::optional<QColor> colour);

// The polyline of a series inside a box of `size`: the first value on the left edge, the last
// on the right, the lowest at the bottom and the highest at the top; a flat series lies along
// the bottom. Empty with fewer than 2 values; a value that is not finite is left out.
std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size);

// A small line chart of a price or index history, width × height where it has the room.
class Sparkline : public QWidget {
  Q_OBJECT

 public:
  Sparkline(const Theme& theme, std::vector<double> values, double width, double height,
            std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);

  // Draws another series; its colour follows it unless one was given.
  void setValues(std::vector<double> values);
  const std::vector<double>& values() const { return values_; }
  QColor colour() const { return sparklineColour(values_, fixed_); }
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return minimumSize(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> values_;
  QSizeF logical_;
  std::optional<QColor> fixed_;
  QSize hint_;
  QPixmap picture_;
};

}  // namespace morvane
