#pragma once

#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace morvane {

struct Theme;

// A slider over [min, max] in `divisions` equal steps (continuous without divisions). A range
// with no step to take (fewer than one division, or max not above min) is shown disabled at its
// one value, the given value held within the range.
class StepSlider : public QSlider {
  Q_OBJECT

 public:
  StepSlider(const Theme& theme, double min, double max, std::optional<int> divisions, double value,
             QWidget* parent = nullptr);

  // The value chosen (QSlider's own value() is the position on its integer scale).
  double current() const;
  double lowest() const { return min_; }
  double highest() const { return max_; }
  // The stops there are to choose from: divisions + 1, or 1 for a range without a step, or 0
  // for a continuous slider.
  int stops() const;

  // The value of a position on a slider's scale: the nearest stop for a slider with divisions.
  static double snap(double value, double min, double max, std::optional<int> divisions);

 Q_SIGNALS:
  void moved(double value);

 protected:
  void changeEvent(QEvent* event) override;
  // A press on the track moves the handle to the press, not one page toward it, and drags
  // from there.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  double valueAt(int position) const;
  QRect handleRect() const;

  std::function<QString(bool mirrored)> sheet_;
  double min_;
  double max_;
  std::optional<int> divisions_;
  bool fixed_ = false;
  double held_ = 0;
};

}  // namespace morvane
