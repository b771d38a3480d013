#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>
#include <optional>

#include "panels/panel.h"

namespace morvane {

struct GameState;

// What fills the game screen's city area, and all the screen asks of it. The building grid is
// one; the city view takes its place behind the same calls.
class CityArea : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // The state of the screen's latest build, whether the news is still unread, and the panel
  // the screen highlights (open, or shown in the pane), if any.
  virtual void showState(const GameState& state, bool newsUnread,
                         std::optional<Panel> highlighted) = 0;
  // A month has passed; the level has been won.
  virtual void payday() {}
  virtual void celebrate() {}
  // Whether zooming and panning mean anything yet; a view still loading ignores them.
  virtual bool ready() const { return false; }
  virtual void zoomBy(double /*factor*/) {}
  virtual void panBy(QPointF /*offset*/) {}
  // The pointer has left the area.
  virtual void clearHover() {}
  // Something drawn over the area (a hint) that what the area draws should stay clear of.
  virtual void keepClearOf(QWidget* /*cover*/) {}
  // Does one small piece of the work the area will need once it is resized to `size` (a side
  // pane opening beside it), while the player only looks; false when none is left.
  virtual bool prepareStep(QSize /*size*/) { return false; }
  // Something beside the area changes in the frame to come (a panel's tab): a step of the
  // area's own due in it waits for the next, so that frame draws the change alone.
  virtual void holdFrame() {}

 Q_SIGNALS:
  // The player panned or zoomed: what was made ready for another size no longer fits.
  void viewMoved();
};

}  // namespace morvane
