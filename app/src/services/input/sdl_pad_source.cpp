/*
 * Turns SDL's controller events into the signals of a pad source. start brings up SDL's controller
 * subsystem and opens the pads already there; after that a repeating timer runs poll, which drains
 * the queue, opens and closes pads and emits their inputs. pads_ is keyed by SDL's instance id,
 * whose text form is the pad id that listeners see. pace picks the timer's interval by whether any
 * pad is open.
 */
#include "input/sdl_pad_source.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

std::optional<PadButton> buttonOf(std::uint8_t raw) {
  using sdl::Button;
  switch (static_cast<Button>(raw)) {
    case Button::a:
      return PadButton::a;
    case Button::b:
      return PadButton::b;
    case Button::x:
      return PadButton::x;
    case Button::y:
      return PadButton::y;
    case Button::back:
      return PadButton::back;
    case Button::guide:
      return PadButton::home;
    case Button::start:
      return PadButton::start;
    case Button::leftStick:
      return PadButton::leftStick;
    case Button::rightStick:
      return PadButton::rightStick;
    case Button::leftShoulder:
      return PadButton::leftBumper;
    case Button::rightShoulder:
      return PadButton::rightBumper;
    case Button::dpadUp:
      return PadButton::dpadUp;
    case Button::dpadDown:
      return PadButton::dpadDown;
    case Button::dpadLeft:
      return PadButton::dpadLeft;
    case Button::dpadRight:
      return PadButton::dpadRight;
    case Button::touchpad:
      return PadButton::touchpad;
    default:
      // Buttons SDL knows but the switch does not list become other; numbers from count upward
      // give nothing, and poll drops them.
      return raw < static_cast<std::uint8_t>(Button::count) ? std::optional(PadButton::other)
                                                            : std::nullopt;
  }
}

std::optional<PadAxis> axisOf(std::uint8_t raw) {
  using sdl::Axis;
  switch (static_cast<Axis>(raw)) {
    case Axis::leftX:
      return PadAxis::leftStickX;
    case Axis::leftY:
      return PadAxis::leftStickY;
    case Axis::rightX:
      return PadAxis::rightStickX;
    case Axis::rightY:
      return PadAxis::rightStickY;
    case Axis::triggerLeft:
      return PadAxis::leftTrigger;
    case Axis::triggerRight:
      return PadAxis::rightTrigger;
    default:
      return std::nullopt;
  }
}

double normalised(PadAxis axis, std::int16_t raw) {
  // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
  const double v = std::clamp(raw / 32767.0, -1.0, 1.0);
  switch (axis) {
    case PadAxis::leftStickY:
    case PadAxis::rightStickY:
      return -v;  // SDL's y grows downward
    case PadAxis::leftTrigger:
    case PadAxis::rightTrigger:
      // A trigger has no negative side, so values below zero count as released.
      return std::max(0.0, v);
    default:
      return v;
  }
}

}  // namespace

// Owns one open controller and closes it on destruction, so erasing an entry of pads_ is all it
// takes to close a pad.
struct SdlPadSource::Opened {
  // Made with a constructor: clang does not build an aggregate from parentheses.
  Opened(const SdlApi& api, sdl::GameController* opened) : sdl(api), controller(opened) {}
  // A copy would close the same controller a second time.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (controller) sdl.gameControllerClose(controller);
  }

  const SdlApi& sdl;
  sdl::GameController* controller = nullptr;
  PadInfo info;
};

SdlPadSource::SdlPadSource(Clock& clock, QObject* parent)
    : SdlPadSource(clock, SdlLoader::shared(), parent) {}

SdlPadSource::SdlPadSource(Clock& clock, SdlLoader& loader, QObject* parent)
    : PadSource(parent), clock_(clock) {
  // Pads found later are announced, since someone is listening by then.
  if (const SdlLibrary* library = loader.library())
    start(*library, false);
  else
    loader.whenOpen(this, [this](const SdlLibrary& library) { start(library, true); });
}

// The order matters: the timers stop first, then clearing pads_ closes the controllers while the
// subsystem is still up, and only then is it shut down.
SdlPadSource::~SdlPadSource() {
  repace_.reset();
  timer_.reset();
  pads_.clear();
  if (initialised_) sdl_->quitSubSystem(sdl::kInitGameController);
}

void SdlPadSource::start(const SdlLibrary& library, bool announce) {
  sdl_ = library.sdl();
  if (!sdl_) return;
  // SDL returns 0 for success. After a failure no timer starts, and the destructor skips the
  // matching quit.
  initialised_ = sdl_->initSubSystem(sdl::kInitGameController) == 0;
  if (!initialised_) return;
  for (int i = 0; i < sdl_->numJoysticks(); ++i)
    if (sdl_->isGameController(i)) open(i, announce);
  pace();
}

std::vector<PadInfo> SdlPadSource::list() {
  std::vector<PadInfo> pads;
  for (const auto& [id, opened] : pads_)
    pads.push_back(opened->info);
  return pads;
}

// Takes SDL's device index, a position in the current device list that can shift as pads come and
// go. The instance id looked up from it stays the same for as long as the pad is connected.
void SdlPadSource::open(int deviceIndex, bool announce) {
  const int instance = sdl_->joystickGetDeviceInstanceId(deviceIndex);
  // A pad opened by start can turn up again as an added event in the queue; the second opening is
  // ignored.
  if (instance < 0 || pads_.contains(instance)) return;
  sdl::GameController* controller = sdl_->gameControllerOpen(deviceIndex);
  if (!controller) return;
  auto opened = std::make_unique<Opened>(*sdl_, controller);
  const char* name = sdl_->gameControllerName(controller);
  opened->info.name = name ? QString::fromUtf8(name) : QString();
  const std::uint16_t vendor = sdl_->gameControllerGetVendor(controller);
  // SDL reports 0 for an unknown vendor. The field then stays empty and padFamilyOf goes by the
  // name.
  if (vendor != 0) opened->info.vendorId = vendor;
  opened->info.id = QString::number(instance);
  const PadInfo info = opened->info;
  pads_.emplace(instance, std::move(opened));
  // Emitted after the pad is stored, so a listener that calls list() already finds it there.
  if (announce) Q_EMIT connected(info);
}

void SdlPadSource::close(int instanceId) {
  const auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  // Copied out because erasing destroys the entry, while the signal still needs its info.
  const PadInfo info = it->second->info;
  pads_.erase(it);
  Q_EMIT disconnected(info);
}

void SdlPadSource::pace() {
  const int ms = pads_.empty() ? kWatchMs : kPollMs;
  if (ms == pollingMs_) return;
  // Stored before the timer is replaced: the delayed call reads it when it runs, so after two
  // quick changes the latest interval applies.
  pollingMs_ = ms;
  if (!timer_) {
    timer_ = clock_.repeating(ms, this, [this] { poll(); });
    return;
  }
  // Pads come and go inside the timer's own call, which must not drop it.
  repace_ = clock_.singleShot(
      0, this, [this] { timer_ = clock_.repeating(pollingMs_, this, [this] { poll(); }); });
}

void SdlPadSource::poll() {
  if (!initialised_) return;
  // Only the joystick and controller events are taken from SDL's queue; the raw joystick ones
  // are drained too, or they would fill it.
  sdl_->gameControllerUpdate();
  std::array<sdl::Event, 64> events;
  for (;;) {
    const int n = sdl_->peepEvents(events.data(), static_cast<int>(events.size()), sdl::kGetEvent,
                                   sdl::kJoyAxisMotion, sdl::kFingerDown - 1);
    // Zero means the queue holds no more of these events and a negative count is an error; both
    // end the draining.
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) {
      const sdl::Event& e = events[static_cast<std::size_t>(i)];
      switch (e.type) {
        case sdl::kControllerDeviceAdded:
          // For an added event which is a device index; for the removed, button and axis events it
          // is the instance id.
          open(e.which, true);
          break;
        case sdl::kControllerDeviceRemoved:
          close(e.which);
          break;
        case sdl::kControllerButtonDown:
        case sdl::kControllerButtonUp: {
          // Input from a pad that isn't open is dropped, so listeners get inputs only from pads in
          // list().
          if (!pads_.contains(e.which)) break;
          if (const auto button = buttonOf(e.control))
            Q_EMIT input(PadEvent::ofButton(QString::number(e.which), *button,
                                            e.type == sdl::kControllerButtonDown));
          break;
        }
        case sdl::kControllerAxisMotion: {
          if (!pads_.contains(e.which)) break;
          if (const auto axis = axisOf(e.control))
            Q_EMIT input(
                PadEvent::ofAxis(QString::number(e.which), *axis, normalised(*axis, e.value)));
          break;
        }
        default:
          break;
      }
    }
    // A batch that isn't full has emptied the queue: 70 events come as 64 and then 6, and the loop
    // stops without asking again.
    if (n < static_cast<int>(events.size())) break;
  }
  // Comes after the events, which may have opened the first pad or closed the last one.
  pace();
}

}  // namespace morvane
