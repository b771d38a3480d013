#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace morvane {

// Keeps the interface inside the part of a television picture that every set shows. Inactive
// it adds nothing; active it insets its one child by 48 at the sides and 27 at the top and
// bottom, on black, so the child lays itself out in the smaller size.
class TvSafeArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kInsetX = 48;
  static constexpr int kInsetY = 27;

  explicit TvSafeArea(QWidget* parent = nullptr);

  bool isActive() const { return active_; }
  void setActive(bool active);

  // Takes ownership of child; a previous child is deleted.
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* layout_;
  QPointer<QWidget> child_;
  bool active_ = false;
};

}  // namespace morvane
