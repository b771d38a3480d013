#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <vector>

#include "input/game_action.h"
#include "state/state.h"
#include "ui/theme.h"

namespace morvane {

// The colour of focus rings: gold on dark themes, deep teal on light ones.
QColor focusRingColor(const Theme& theme);

// Outlines its child while the child, or anything inside it, has the focus and the player uses
// keys or a pad: a mouse click focuses without a ring. The ring takes no focus and no clicks.
class FocusRing : public QWidget {
  Q_OBJECT

 public:
  // radius: the ring's corner radius in logical pixels.
  FocusRing(QWidget* child, double radius, State<InputMode>& mode,
            State<std::shared_ptr<const Theme>>& theme, QWidget* parent = nullptr);
  ~FocusRing() override;

  QWidget* child() const { return child_; }
  bool ringShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Ring;
  void refresh();

  QWidget* child_;
  double radius_;
  InputMode mode_;
  std::shared_ptr<const Theme> theme_;
  Ring* ring_ = nullptr;
  bool focused_ = false;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
