#pragma once

#include <QPaintDevice>
#include <QRectF>
#include <memory>
#include <vector>

class QPainter;

namespace morvane {

class RecordingEngine;

// A canvas that keeps what is painted on it as a list of painter steps, in memory, and replays
// them. Unlike a QPicture it never serialises: images drawn on it are kept as they are, not
// encoded as PNG on record and decoded on every replay.
class Recording : public QPaintDevice {
 public:
  Recording();
  ~Recording() override;

  // Paints the steps on the painter, in its current coordinates.
  void play(QPainter& painter) const;
  // The device area the steps reach, pens included; invalid when nothing was drawn.
  QRectF boundingRect() const;
  bool isEmpty() const;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  std::unique_ptr<RecordingEngine> engine_;
};

}  // namespace morvane
