#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "base/observable.h"
#include "input/game_action.h"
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

// Set to true on a control that shows its own focus (a painted outline, the theme's border), so
// that FocusHalo leaves it alone.
inline constexpr const char* kOwnFocusProperty = "ownFocus";
// The corner radius, in logical pixels, of the halo around a control (a double); 10 without.
inline constexpr const char* kFocusRadiusProperty = "focusRadius";

// Outlines whatever has the keyboard focus in a window while the player uses keys or a pad,
// so that every control the focus can reach shows where it is: no stop is invisible. Controls
// that show their own focus are left to it (see drawsOwnFocus). The halo follows the control
// as it moves or scrolls, is cut off where a scroll area cuts the control off, takes no focus
// and no clicks, and lies above the window's other children.
class FocusHalo : public QWidget {
  Q_OBJECT

 public:
  FocusHalo(QWidget* window, State<InputMode>& mode, State<std::shared_ptr<const Theme>>& theme);
  ~FocusHalo() override;

  // The control the halo outlines now, or null.
  QWidget* target() const;
  // Whether a control shows its own focus: inside a FocusRing, marked with kOwnFocusProperty,
  // one of the theme's buttons (a tool button, a push button of a variant), or styled with a
  // :focus rule of its own.
  static bool drawsOwnFocus(const QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow(QWidget* focus);
  void place();
  void watchChain(bool on);

  QWidget* window_;
  QPointer<QWidget> focus_;
  std::vector<QPointer<QWidget>> chain_;  // the focus and its ancestors up to the window
  InputMode mode_;
  std::shared_ptr<const Theme> theme_;
  QRectF ring_;  // in the halo's coordinates
  QRect clip_;   // likewise: what of the control is on screen
  std::vector<Subscription> watches_;
};

}  // namespace morvane
