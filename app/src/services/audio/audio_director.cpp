/*
 * Reduces the settings to five sound fields and pushes them into the audio, first in the
 * constructor and then from the subscription. Application state changes arrive through a Qt signal
 * and become pause or resume calls. The paused_ flag drops repeats, so pause and resume alternate,
 * starting with pause.
 */
#include "audio/audio_director.h"

#include <QGuiApplication>
#include <tuple>

#include "audio/game_audio.h"
#include "state/settings.h"

namespace morvane {

namespace {

using SoundFields = std::tuple<bool, double, bool, double, bool>;

// The order must match the unpacking in applySoundSettings: both volumes are doubles, so swapping
// them would still compile.
SoundFields soundFields(const Settings& s) {
  return {s.effectsOn, s.effectsVolume, s.musicOn, s.musicVolume, s.haptics};
}

// All three groups every time: each setter ignores what did not change.
void applySoundSettings(GameAudio& audio, const SoundFields& fields) {
  const auto& [effectsOn, effectsVolume, musicOn, musicVolume, haptics] = fields;
  audio.setEffects(effectsOn, effectsVolume);
  audio.setMusic(musicOn, musicVolume);
  audio.setHaptics(haptics);
}

bool hidden(Qt::ApplicationState state) {
  return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

}  // namespace

AudioDirector::AudioDirector(GameAudio& audio, State<Settings>& settings, QObject* parent)
    : QObject(parent), audio_(audio) {
  applySoundSettings(audio_, soundFields(settings.get()));
  watch_ = settings.select(
      soundFields, [this](const SoundFields& fields) { applySoundSettings(audio_, fields); });
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &AudioDirector::applicationStateChanged);
    // The signal reports later changes alone, so an application already hidden at this point is
    // paused here; otherwise its music could sound unseen.
    if (hidden(QGuiApplication::applicationState())) applicationStateChanged(Qt::ApplicationHidden);
  }
}

AudioDirector::~AudioDirector() = default;

void AudioDirector::applicationStateChanged(Qt::ApplicationState state) {
  // Inactive is only a lost focus on a desktop: the game still shows, so it still sounds.
  if (hidden(state) == paused_) return;
  paused_ = hidden(state);
  if (paused_)
    audio_.pause();
  else
    audio_.resume();
}

}  // namespace morvane
