#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace morvane::testing_support {

// Chooses SDL's audio driver for one test and restores the previous choice after it.
class SdlAudioDriver {
 public:
  explicit SdlAudioDriver(const char* driver)
      : had_(qEnvironmentVariableIsSet(kName)), previous_(qgetenv(kName)) {
    qputenv(kName, driver);
  }
  ~SdlAudioDriver() {
    if (had_)
      qputenv(kName, previous_);
    else
      qunsetenv(kName);
  }

 private:
  static constexpr const char* kName = "SDL_AUDIODRIVER";
  bool had_;
  QByteArray previous_;
};

}  // namespace morvane::testing_support
