#pragma once

#include <QObject>

#include "base/observable.h"

namespace morvane {

class GameAudio;
struct Settings;

// Keeps the game's audio in line with the player's settings and with the application's state:
// the settings are applied at once and again whenever a sound setting changes; hiding the
// application pauses the audio and showing it again resumes it. Shows nothing; the root keeps
// one for the whole run. The audio and the settings must outlive it.
class AudioDirector : public QObject {
  Q_OBJECT

 public:
  AudioDirector(GameAudio& audio, State<Settings>& settings, QObject* parent = nullptr);
  ~AudioDirector() override;

  // What QGuiApplication::applicationStateChanged reports.
  void applicationStateChanged(Qt::ApplicationState state);

 private:
  GameAudio& audio_;
  Subscription watch_;
  bool paused_ = false;
};

}  // namespace morvane
