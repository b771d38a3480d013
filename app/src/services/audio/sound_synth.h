#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/game_audio.h"

// The game's sounds, made by a small synthesiser of our own so that no recording ships with the
// game. The build runs it to write the WAV files; the same input always gives the same bytes.
// Standard library only: the build's generator compiles this file by itself.
namespace morvane {

// Mono 16-bit samples.
struct Pcm {
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;

  double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

Pcm synthesizeEffect(Sfx sound);
// A calm loop: its last sample leads into its first without a seam.
Pcm synthesizeMusic();

// A complete RIFF/WAVE file (PCM, mono, 16-bit little-endian).
std::string encodeWav(const Pcm& pcm);

// "<name>.wav" for every effect, in their declared order, then "music.wav".
std::vector<std::string> soundFileNames();
// Writes every file of soundFileNames into the folder, creating it. Throws std::runtime_error
// naming the file that could not be written.
void writeSoundFiles(const std::filesystem::path& folder);

}  // namespace morvane
