#pragma once

#include <map>
#include <memory>

#include "input/pad.h"
#include "ui/clock.h"

namespace morvane {

// Pads through SDL2's game controllers, polled from the clock. Buttons are read by position
// (a Nintendo pad's bottom button is a, as on an Xbox pad), stick y is turned to point up,
// and axes are scaled to -1..1 (triggers 0..1). Without SDL's controller subsystem there are
// simply no pads.
class SdlPadSource final : public PadSource {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 10;

  explicit SdlPadSource(Clock& clock, QObject* parent = nullptr);
  ~SdlPadSource() override;

  bool available() const { return initialised_; }
  std::vector<PadInfo> list() override;
  // Reads what SDL has seen since the last poll; the timer calls it.
  void poll();

 private:
  struct Opened;
  void open(int deviceIndex, bool announce);
  void close(int instanceId);

  bool initialised_ = false;
  std::map<int, std::unique_ptr<Opened>> pads_;  // by SDL instance id
  std::unique_ptr<Clock::Timer> timer_;
};

}  // namespace morvane
