#pragma once

#include <map>
#include <memory>

#include "input/pad.h"
#include "platform/sdl_library.h"
#include "ui/clock.h"

namespace morvane {

// Pads through SDL2's game controllers, polled from the clock once the loader has opened SDL.
// Buttons are read by position (a Nintendo pad's bottom button is a, as on an Xbox pad), stick
// y is turned to point up, and axes are scaled to -1..1 (triggers 0..1). Without SDL or its
// controller subsystem there are simply no pads.
class SdlPadSource final : public PadSource {
  Q_OBJECT

 public:
  // While a pad is connected its inputs are read this often.
  static constexpr int kPollMs = 10;
  // While none is, SDL is only asked this often whether one has arrived, so that a game at rest
  // without a pad stays asleep.
  static constexpr int kWatchMs = 500;

  explicit SdlPadSource(Clock& clock, QObject* parent = nullptr);
  SdlPadSource(Clock& clock, SdlLoader& loader, QObject* parent = nullptr);
  ~SdlPadSource() override;

  // SDL is open and its controllers started.
  bool available() const { return initialised_; }
  std::vector<PadInfo> list() override;
  // Reads what SDL has seen since the last poll; the timer calls it.
  void poll();
  // How often the timer calls poll now, in milliseconds; 0 without SDL.
  int pollingMs() const { return pollingMs_; }

 private:
  struct Opened;
  void start(const SdlLibrary& library, bool announce);
  void open(int deviceIndex, bool announce);
  void close(int instanceId);
  // Polls at the rate that suits the pads connected now.
  void pace();

  Clock& clock_;
  const SdlApi* sdl_ = nullptr;
  bool initialised_ = false;
  std::map<int, std::unique_ptr<Opened>> pads_;  // by SDL instance id
  int pollingMs_ = 0;
  std::unique_ptr<Clock::Timer> timer_;
  // Changes the polling timer outside of its own call.
  std::unique_ptr<Clock::Timer> repace_;
};

}  // namespace morvane
