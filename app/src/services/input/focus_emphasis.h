#pragma once

#include <QObject>
#include <vector>

#include "base/observable.h"
#include "input/game_action.h"

class QWidget;

namespace morvane {

// The dynamic property that marks the focused widget while focus emphasis is on. Style sheets
// gate their focus looks on it ([focusEmphasis="true"]:focus), and widgets that paint their own
// focus read it through showsFocusEmphasis.
inline constexpr char kFocusEmphasisProperty[] = "focusEmphasis";

// Whether the widget wears the focus emphasis now: it has the focus and the player uses keys
// or a pad.
bool showsFocusEmphasis(const QWidget* widget);

// Follows the input mode and the focus and marks only the focused widget. A switch between the
// pointer and the keys therefore restyles one widget and rebuilds nothing: the theme, the pages
// and the player's place in them stay as they were.
class FocusEmphasis : public QObject {
  Q_OBJECT

 public:
  FocusEmphasis(State<InputMode>& mode, bool isTv, QObject* parent = nullptr);
  ~FocusEmphasis() override;

  bool on() const { return on_; }

 private:
  void mark(QWidget* widget);

  bool isTv_;
  bool on_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
