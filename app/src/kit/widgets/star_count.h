#pragma once

#include <QString>
#include <QWidget>

namespace morvane {

struct Theme;

// count filled stars in a row, each size logical pixels; nothing for 0. A screen reader reads
// the label, when one is given, in place of the stars.
class StarCount : public QWidget {
  Q_OBJECT

 public:
  StarCount(const Theme& theme, int count, double size, const QString& semanticLabel = {},
            QWidget* parent = nullptr);

  int count() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
  int side_;
};

}  // namespace morvane
