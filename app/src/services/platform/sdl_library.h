#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace morvane {

// The few parts of SDL2's and SDL2_mixer's C interfaces that the game calls, declared from
// their documented signatures and values. The libraries are opened at run time, after the
// first frame, so that starting the game does not wait for them and their forty-odd
// dependencies.
namespace sdl {

struct RWops;
struct GameController;
struct Chunk;
struct Music;

inline constexpr std::uint32_t kInitAudio = 0x00000010u;
inline constexpr std::uint32_t kInitGameController = 0x00002000u;

// Event types.
inline constexpr std::uint32_t kJoyAxisMotion = 0x600;
inline constexpr std::uint32_t kControllerAxisMotion = 0x650;
inline constexpr std::uint32_t kControllerButtonDown = 0x651;
inline constexpr std::uint32_t kControllerButtonUp = 0x652;
inline constexpr std::uint32_t kControllerDeviceAdded = 0x653;
inline constexpr std::uint32_t kControllerDeviceRemoved = 0x654;
inline constexpr std::uint32_t kFingerDown = 0x700;
// SDL_PeepEvents' action that takes the events off the queue.
inline constexpr int kGetEvent = 2;

// Controller buttons and axes by position.
enum class Button : std::uint8_t {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  leftStick,
  rightStick,
  leftShoulder,
  rightShoulder,
  dpadUp,
  dpadDown,
  dpadLeft,
  dpadRight,
  misc1,
  paddle1,
  paddle2,
  paddle3,
  paddle4,
  touchpad,
  count
};
enum class Axis : std::uint8_t { leftX, leftY, rightX, rightY, triggerLeft, triggerRight, count };

// Signed 16-bit samples in the machine's byte order (all our targets are little-endian).
inline constexpr std::uint16_t kAudioS16System = 0x8010;
inline constexpr int kAllowFrequencyChange = 0x1;
inline constexpr int kAllowChannelsChange = 0x4;
inline constexpr int kMixMaxVolume = 128;

inline constexpr const char* kHintNoSignalHandlers = "SDL_NO_SIGNAL_HANDLERS";
inline constexpr const char* kHintAudioAppName = "SDL_AUDIO_DEVICE_APP_NAME";
inline constexpr const char* kHintButtonLabels = "SDL_GAMECONTROLLER_USE_BUTTON_LABELS";
inline constexpr const char* kHintBackgroundEvents = "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS";

// One slot of SDL's event queue (56 bytes, aligned for a pointer). Only the fields the
// controller events share are named: the instance id (the device index for an added
// device), the button or axis, the button's state and the axis's value.
struct alignas(8) Event {
  std::uint32_t type;
  std::uint32_t timestamp;
  std::int32_t which;
  std::uint8_t control;
  std::uint8_t state;
  std::uint8_t unused1[2];
  std::int16_t value;
  std::uint8_t unused2[38];
};
static_assert(sizeof(Event) == 56);

}  // namespace sdl

// SDL2's entry points that the game calls.
struct SdlApi {
  void (*setMainReady)() = nullptr;
  int (*setHint)(const char* name, const char* value) = nullptr;
  int (*initSubSystem)(std::uint32_t flags) = nullptr;
  void (*quitSubSystem)(std::uint32_t flags) = nullptr;
  const char* (*getError)() = nullptr;
  sdl::RWops* (*rwFromConstMem)(const void* memory, int size) = nullptr;
  int (*numJoysticks)() = nullptr;
  int (*isGameController)(int deviceIndex) = nullptr;
  std::int32_t (*joystickGetDeviceInstanceId)(int deviceIndex) = nullptr;
  sdl::GameController* (*gameControllerOpen)(int deviceIndex) = nullptr;
  void (*gameControllerClose)(sdl::GameController* controller) = nullptr;
  const char* (*gameControllerName)(sdl::GameController* controller) = nullptr;
  std::uint16_t (*gameControllerGetVendor)(sdl::GameController* controller) = nullptr;
  void (*gameControllerUpdate)() = nullptr;
  int (*peepEvents)(sdl::Event* events, int count, int action, std::uint32_t minType,
                    std::uint32_t maxType) = nullptr;

  QString error() const;
};

// SDL2_mixer's entry points that the game calls.
struct MixerApi {
  int (*openAudioDevice)(int frequency, std::uint16_t format, int channels, int chunkSize,
                         const char* device, int allowedChanges) = nullptr;
  void (*closeAudio)() = nullptr;
  sdl::Chunk* (*loadWavRw)(sdl::RWops* source, int freeSource) = nullptr;
  void (*freeChunk)(sdl::Chunk* chunk) = nullptr;
  int (*allocateChannels)(int count) = nullptr;
  int (*volume)(int channel, int volume) = nullptr;
  int (*playChannelTimed)(int channel, sdl::Chunk* chunk, int loops, int ticks) = nullptr;
  int (*playing)(int channel) = nullptr;
  int (*haltChannel)(int channel) = nullptr;
  sdl::Music* (*loadMusRw)(sdl::RWops* source, int freeSource) = nullptr;
  void (*freeMusic)(sdl::Music* music) = nullptr;
  int (*playMusic)(sdl::Music* music, int loops) = nullptr;
  int (*playingMusic)() = nullptr;
  int (*pausedMusic)() = nullptr;
  void (*pauseMusic)() = nullptr;
  void (*resumeMusic)() = nullptr;
  int (*volumeMusic)(int volume) = nullptr;
  // Since SDL2_mixer 2.6; null before it.
  double (*getMusicPosition)(sdl::Music* music) = nullptr;
  int (*setMusicPosition)(double position) = nullptr;
};

// The file names the system's loader is asked for.
struct SdlLibraryNames {
  QByteArray sdl = "libSDL2-2.0.so.0";
  QByteArray mixer = "libSDL2_mixer-2.0.so.0";
};

// SDL2 and SDL2_mixer opened and bound, or why not. The libraries stay loaded for the rest of
// the process: SDL keeps threads and handlers of its own.
class SdlLibrary {
 public:
  // Opens both libraries, binds every entry point, gives SDL the game's settings and starts
  // the controller and audio subsystems once; blocks for as long as that takes (tens of
  // milliseconds), so the game does it off the UI thread.
  static std::shared_ptr<const SdlLibrary> open(const SdlLibraryNames& names);

  // Null when SDL2 did not open or lacks an entry point; then failure() says why.
  const SdlApi* sdl() const { return sdlOk_ ? &sdl_ : nullptr; }
  // Null when either library did not open; then mixerFailure() says why.
  const MixerApi* mixer() const { return mixerOk_ ? &mixer_ : nullptr; }
  const QString& failure() const { return failure_; }
  const QString& mixerFailure() const { return mixerFailure_; }

 private:
  SdlApi sdl_;
  MixerApi mixer_;
  bool sdlOk_ = false;
  bool mixerOk_ = false;
  QString failure_;
  QString mixerFailure_;
  // The subsystems open() started; the loader stops them once their users have taken over.
  std::uint32_t started_ = 0;

  friend class SdlLoader;
};

// Opens SDL once for everything that uses it, on a worker thread, and hands the result to the
// UI thread. Nothing opens it until start() or the watched window's first frame.
class SdlLoader final : public QObject {
 public:
  explicit SdlLoader(SdlLibraryNames names = {}, QObject* parent = nullptr);
  ~SdlLoader() override;

  // The loader of the running game, with the system's library names.
  static SdlLoader& shared();

  // Starts opening on a worker thread unless it has started.
  void start();
  // Starts opening on the turn after the window's first paint, so that the first frame never
  // waits for it.
  void startAfterFirstFrame(QWidget* window);
  // Opens on this thread unless it has been opened, waiting for a worker that is at it.
  void openNow();

  // Calls ready on the UI thread once the libraries have opened or failed to: at once when
  // they have, else on a later turn of the event loop. Never after context is gone.
  void whenOpen(QObject* context, std::function<void(const SdlLibrary&)> ready);
  // Null until the libraries have opened or failed to.
  const SdlLibrary* library() const { return library_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void opened(std::shared_ptr<const SdlLibrary> library);

  struct Waiter {
    QPointer<QObject> context;
    std::function<void(const SdlLibrary&)> ready;
  };

  SdlLibraryNames names_;
  QFuture<std::shared_ptr<const SdlLibrary>> opening_;
  bool started_ = false;
  std::shared_ptr<const SdlLibrary> library_;
  std::vector<Waiter> waiters_;
  QPointer<QWidget> watched_;
};

}  // namespace morvane
