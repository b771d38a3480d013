#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSize>

namespace morvane {

struct Theme;

// An on/off switch: a rounded track with a thumb that sits at the end side when on.
class SwitchButton : public QAbstractButton {
  Q_OBJECT

 public:
  SwitchButton(const Theme& theme, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor on_;
  QColor off_;
  QColor thumb_;
};

}  // namespace morvane
