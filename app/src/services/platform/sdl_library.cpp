#include "platform/sdl_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/futures.h"

namespace morvane {

namespace {

QString loaderError() {
  const char* error = dlerror();
  return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

// Binds the named entry point into slot, or notes it as missing.
class Binder {
 public:
  explicit Binder(void* handle) : handle_(handle) {}

  template <typename Fn>
  void operator()(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (!slot) missing_.push_back(QString::fromLatin1(name));
  }
  // Binds an entry point that older versions of the library lack, or leaves the slot null.
  template <typename Fn>
  void optional(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(handle_, name));
  }
  // Why the library cannot be used, or empty.
  QString failure(const QByteArray& library) const {
    if (missing_.isEmpty()) return {};
    return QStringLiteral("%1 lacks %2")
        .arg(QString::fromLocal8Bit(library), missing_.join(QStringLiteral(", ")));
  }

 private:
  void* handle_;
  QStringList missing_;
};

void bindSdl(Binder& bind, SdlApi& api) {
  bind(api.setMainReady, "SDL_SetMainReady");
  bind(api.setHint, "SDL_SetHint");
  bind(api.initSubSystem, "SDL_InitSubSystem");
  bind(api.quitSubSystem, "SDL_QuitSubSystem");
  bind(api.getError, "SDL_GetError");
  bind(api.rwFromConstMem, "SDL_RWFromConstMem");
  bind(api.numJoysticks, "SDL_NumJoysticks");
  bind(api.isGameController, "SDL_IsGameController");
  bind(api.joystickGetDeviceInstanceId, "SDL_JoystickGetDeviceInstanceID");
  bind(api.gameControllerOpen, "SDL_GameControllerOpen");
  bind(api.gameControllerClose, "SDL_GameControllerClose");
  bind(api.gameControllerName, "SDL_GameControllerName");
  bind(api.gameControllerGetVendor, "SDL_GameControllerGetVendor");
  bind(api.gameControllerUpdate, "SDL_GameControllerUpdate");
  bind(api.peepEvents, "SDL_PeepEvents");
}

void bindMixer(Binder& bind, MixerApi& api) {
  bind(api.openAudioDevice, "Mix_OpenAudioDevice");
  bind(api.closeAudio, "Mix_CloseAudio");
  bind(api.loadWavRw, "Mix_LoadWAV_RW");
  bind(api.freeChunk, "Mix_FreeChunk");
  bind(api.allocateChannels, "Mix_AllocateChannels");
  bind(api.volume, "Mix_Volume");
  bind(api.playChannelTimed, "Mix_PlayChannelTimed");
  bind(api.playing, "Mix_Playing");
  bind(api.haltChannel, "Mix_HaltChannel");
  bind(api.loadMusRw, "Mix_LoadMUS_RW");
  bind(api.freeMusic, "Mix_FreeMusic");
  bind(api.playMusic, "Mix_PlayMusic");
  bind(api.playingMusic, "Mix_PlayingMusic");
  bind(api.pausedMusic, "Mix_PausedMusic");
  bind(api.pauseMusic, "Mix_PauseMusic");
  bind(api.resumeMusic, "Mix_ResumeMusic");
  bind(api.volumeMusic, "Mix_VolumeMusic");
  bind.optional(api.getMusicPosition, "Mix_GetMusicPosition");
  bind.optional(api.setMusicPosition, "Mix_SetMusicPosition");
}

}  // namespace

QString SdlApi::error() const {
  const char* text = getError ? getError() : nullptr;
  return text ? QString::fromUtf8(text) : QString();
}

std::shared_ptr<const SdlLibrary> SdlLibrary::open(const SdlLibraryNames& names) {
  auto library = std::make_shared<SdlLibrary>();
  void* sdl = dlopen(names.sdl.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!sdl) {
    library->failure_ = QStringLiteral("cannot load SDL2: %1").arg(loaderError());
    library->mixerFailure_ = library->failure_;
    return library;
  }
  Binder bindToSdl(sdl);
  bindSdl(bindToSdl, library->sdl_);
  library->failure_ = bindToSdl.failure(names.sdl);
  library->sdlOk_ = library->failure_.isEmpty();
  if (!library->sdlOk_) {
    library->mixerFailure_ = library->failure_;
    return library;
  }
  const SdlApi& api = library->sdl_;
  api.setMainReady();
  // The process's signals stay the game's, so SIGTERM, SIGINT and SIGHUP end it saved.
  api.setHint(sdl::kHintNoSignalHandlers, "1");
  api.setHint(sdl::kHintAudioAppName, "Morvane");
  // Buttons by position, whatever the pad prints on them; read as pads are first mapped.
  api.setHint(sdl::kHintButtonLabels, "0");
  // Qt decides whether the window has the focus; SDL has no window to judge by.
  api.setHint(sdl::kHintBackgroundEvents, "1");
  // Starting a subsystem reads devices and configuration for milliseconds; started here, off
  // the UI thread, the users' own start later only counts a reference.
  for (const std::uint32_t subsystem : {sdl::kInitGameController, sdl::kInitAudio})
    if (api.initSubSystem(subsystem) == 0) library->started_ |= subsystem;

  void* mixer = dlopen(names.mixer.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!mixer) {
    library->mixerFailure_ = QStringLiteral("cannot load SDL2_mixer: %1").arg(loaderError());
    return library;
  }
  Binder bindToMixer(mixer);
  bindMixer(bindToMixer, library->mixer_);
  library->mixerFailure_ = bindToMixer.failure(names.mixer);
  library->mixerOk_ = library->mixerFailure_.isEmpty();
  return library;
}

SdlLoader::SdlLoader(SdlLibraryNames names, QObject* parent)
    : QObject(parent), names_(std::move(names)) {}

SdlLoader::~SdlLoader() {
  // The worker holds only its own copy of the names; it may finish after this is gone.
  if (watched_) watched_->removeEventFilter(this);
}

SdlLoader& SdlLoader::shared() {
  // Never destroyed: the libraries it opened stay for the whole process too. Its hand-back
  // arrives on the UI thread whichever thread asked first.
  static auto* loader = [] {
    auto* made = new SdlLoader;
    if (QCoreApplication* application = QCoreApplication::instance())
      made->moveToThread(application->thread());
    return made;
  }();
  return *loader;
}

void SdlLoader::start() {
  if (started_) return;
  started_ = true;
  opening_ = QtConcurrent::run([names = names_] { return SdlLibrary::open(names); });
  whenFinished(opening_, this, [this](QFuture<std::shared_ptr<const SdlLibrary>> finished) {
    if (!library_) opened(finished.result());
  });
}

void SdlLoader::startAfterFirstFrame(QWidget* window) {
  if (started_ || watched_) return;
  watched_ = window;
  window->installEventFilter(this);
}

bool SdlLoader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Paint) {
    watched_->removeEventFilter(this);
    watched_ = nullptr;
    QMetaObject::invokeMethod(this, &SdlLoader::start, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void SdlLoader::openNow() {
  if (library_) return;
  if (started_) {
    opened(opening_.result());
    return;
  }
  started_ = true;
  opened(SdlLibrary::open(names_));
}

void SdlLoader::whenOpen(QObject* context, std::function<void(const SdlLibrary&)> ready) {
  if (library_) {
    ready(*library_);
    return;
  }
  waiters_.push_back(Waiter{context, std::move(ready)});
}

void SdlLoader::opened(std::shared_ptr<const SdlLibrary> library) {
  library_ = std::move(library);
  std::vector<Waiter> waiters;
  waiters.swap(waiters_);
  for (Waiter& waiter : waiters)
    if (waiter.context) waiter.ready(*library_);
  // The users hold their own references by now; a subsystem nobody took stops again.
  if (library_->sdl() && library_->started_) library_->sdl()->quitSubSystem(library_->started_);
}

}  // namespace morvane
