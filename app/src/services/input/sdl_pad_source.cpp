#include "input/sdl_pad_source.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/sdl_setup.h"

namespace morvane {

namespace {

std::optional<PadButton> buttonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::a;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::b;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::x;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadButton::home;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::leftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::rightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::leftBumper;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::rightBumper;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::dpadRight;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD:
      return PadButton::touchpad;
    default:
      return button < SDL_CONTROLLER_BUTTON_MAX ? std::optional(PadButton::other) : std::nullopt;
  }
}

std::optional<PadAxis> axisOf(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::leftStickX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::leftStickY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return PadAxis::rightStickX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return PadAxis::rightStickY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return PadAxis::leftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::rightTrigger;
    default:
      return std::nullopt;
  }
}

double normalised(PadAxis axis, Sint16 raw) {
  const double v = std::clamp(raw / 32767.0, -1.0, 1.0);
  switch (axis) {
    case PadAxis::leftStickY:
    case PadAxis::rightStickY:
      return -v;  // SDL's y grows downward
    case PadAxis::leftTrigger:
    case PadAxis::rightTrigger:
      return std::max(0.0, v);
    default:
      return v;
  }
}

}  // namespace

struct SdlPadSource::Opened {
  SDL_GameController* controller = nullptr;
  PadInfo info;
  ~Opened() {
    if (controller) SDL_GameControllerClose(controller);
  }
};

SdlPadSource::SdlPadSource(Clock& clock, QObject* parent) : PadSource(parent), clock_(clock) {
  prepareSdl();
  // Buttons by position, whatever the pad prints on them.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // Qt decides whether the window has the focus; SDL has no window to judge by.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!initialised_) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) open(i, false);
  pace();
}

SdlPadSource::~SdlPadSource() {
  repace_.reset();
  timer_.reset();
  pads_.clear();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<PadInfo> SdlPadSource::list() {
  std::vector<PadInfo> pads;
  for (const auto& [id, opened] : pads_)
    pads.push_back(opened->info);
  return pads;
}

void SdlPadSource::open(int deviceIndex, bool announce) {
  const int instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (instance < 0 || pads_.contains(instance)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  auto opened = std::make_unique<Opened>();
  opened->controller = controller;
  const char* name = SDL_GameControllerName(controller);
  opened->info.name = name ? QString::fromUtf8(name) : QString();
  const Uint16 vendor = SDL_GameControllerGetVendor(controller);
  if (vendor != 0) opened->info.vendorId = vendor;
  opened->info.id = QString::number(instance);
  const PadInfo info = opened->info;
  pads_.emplace(instance, std::move(opened));
  if (announce) Q_EMIT connected(info);
}

void SdlPadSource::close(int instanceId) {
  const auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  const PadInfo info = it->second->info;
  pads_.erase(it);
  Q_EMIT disconnected(info);
}

void SdlPadSource::pace() {
  const int ms = pads_.empty() ? kWatchMs : kPollMs;
  if (ms == pollingMs_) return;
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
  SDL_GameControllerUpdate();
  std::array<SDL_Event, 64> events;
  for (;;) {
    const int n = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT,
                                 SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[static_cast<std::size_t>(i)];
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
          open(e.cdevice.which, true);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          close(e.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          if (!pads_.contains(e.cbutton.which)) break;
          if (const auto button = buttonOf(e.cbutton.button))
            Q_EMIT input(PadEvent::ofButton(QString::number(e.cbutton.which), *button,
                                            e.type == SDL_CONTROLLERBUTTONDOWN));
          break;
        }
        case SDL_CONTROLLERAXISMOTION: {
          if (!pads_.contains(e.caxis.which)) break;
          if (const auto axis = axisOf(e.caxis.axis))
            Q_EMIT input(PadEvent::ofAxis(QString::number(e.caxis.which), *axis,
                                          normalised(*axis, e.caxis.value)));
          break;
        }
        default:
          break;
      }
    }
    if (n < static_cast<int>(events.size())) break;
  }
  pace();
}

}  // namespace morvane
