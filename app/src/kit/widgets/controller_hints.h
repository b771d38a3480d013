#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "base/observable.h"
#include "input/game_action.h"
#include "input/pad.h"
#include "ui/theme.h"

namespace morvane {

// One hint: the pad buttons that do something, and what they do.
struct ControllerHint {
  std::vector<PadButton> buttons;
  QString label;
};

// A centred, wrapping row of pad hints for the screen beneath. It shows only while the player
// uses a pad (or always on a television); otherwise it is hidden and takes no room.
class ControllerHints : public QWidget {
  Q_OBJECT

 public:
  ControllerHints(std::vector<ControllerHint> hints, State<InputMode>& mode, bool isTv,
                  State<PadFamily>& family, State<std::shared_ptr<const Theme>>& theme,
                  QWidget* parent = nullptr);

  void setHints(std::vector<ControllerHint> hints);

 private:
  void rebuild();
  void follow(InputMode mode);

  std::vector<ControllerHint> hints_;
  bool isTv_;
  State<PadFamily>& family_;
  State<std::shared_ptr<const Theme>>& theme_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
