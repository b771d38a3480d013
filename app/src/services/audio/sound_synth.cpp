#include "audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

namespace morvane {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

enum class Timbre {
  bell,      // bright partials that fade faster than the fundamental: coins and chimes
  soft,      // a sine with a little warmth and a slow chorus: pads and low notes
  triangle,  // hollow and round: clicks, knocks and warnings
};

struct Tone {
  double at;      // seconds from the start
  int note;       // MIDI note number; 69 is A4 at 440 Hz
  double gain;    // relative to the other tones of the sound
  double decay;   // seconds for the level to fall to 1/e
  double length;  // seconds until the tone has faded out
  Timbre timbre = Timbre::bell;
  double attack = 0.004;   // seconds to full level
  double glide = 0;        // semitones the pitch moves over the tone's length
  double release = 0.008;  // seconds of fade before the end, so no tone ends in a click
};

double frequencyOf(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Bright partials that fade faster than the fundamental, as a struck bar's do.
struct Partial {
  double ratio, amplitude;
};
constexpr Partial kBellPartials[] = {{1, 1}, {2, 0.32}, {3, 0.12}, {4.07, 0.05}};

// Adds the tone into the buffer; with `wrap` its tail continues at the buffer's start. Decays
// and glides advance by a factor a sample rather than being computed afresh each time.
void addTone(std::vector<double>& buffer, const Tone& tone, bool wrap) {
  const auto start = static_cast<std::size_t>(std::lround(tone.at * kRate));
  const auto count = static_cast<std::size_t>(std::lround(tone.length * kRate));
  const auto attack = static_cast<std::size_t>(std::lround(tone.attack * kRate));
  const auto release = static_cast<std::size_t>(std::lround(tone.release * kRate));
  const double fall = std::exp(-1.0 / (tone.decay * kRate));
  const double glide = std::pow(2.0, tone.glide / (tone.length * 12 * kRate));
  double partialFall[std::size(kBellPartials)];
  double partialLevel[std::size(kBellPartials)];
  for (std::size_t k = 0; k < std::size(kBellPartials); ++k) {
    partialFall[k] = std::exp(-0.6 * (kBellPartials[k].ratio - 1) / (tone.decay * kRate));
    partialLevel[k] = 1;
  }
  double step = kTwoPi * frequencyOf(tone.note) / kRate;
  double phase = 0;
  double level = tone.gain;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = start + i;
    if (at >= buffer.size()) {
      if (!wrap) break;
      at %= buffer.size();
    }
    double shape = level;
    if (i < attack) shape *= std::pow(std::sin(std::numbers::pi / 2 * i / attack), 2);
    if (count - i < release)
      shape *= 0.5 - 0.5 * std::cos(std::numbers::pi * (count - i) / release);
    double v = 0;
    switch (tone.timbre) {
      case Timbre::bell:
        for (std::size_t k = 0; k < std::size(kBellPartials); ++k) {
          v += kBellPartials[k].amplitude * partialLevel[k] *
               std::sin(kBellPartials[k].ratio * phase);
          partialLevel[k] *= partialFall[k];
        }
        break;
      case Timbre::soft:  // the second voice, a hair sharp, makes a slow chorus
        v = std::sin(phase) + 0.5 * std::sin(phase * 1.0025) + 0.18 * std::sin(2 * phase) +
            0.04 * std::sin(3 * phase);
        break;
      case Timbre::triangle:
        v = 0.7 * (2 / std::numbers::pi) * std::asin(std::sin(phase)) + 0.3 * std::sin(phase);
        break;
    }
    buffer[at] += shape * v;
    level *= fall;
    phase += step;
    step *= glide;
  }
}

// Scales the loudest sample to `peak` (of full scale) and rounds to 16 bits.
Pcm finish(const std::vector<double>& buffer, double peak) {
  double loudest = 0;
  for (double v : buffer)
    loudest = std::max(loudest, std::abs(v));
  const double scale = loudest > 0 ? peak * 32767 / loudest : 0;
  Pcm pcm;
  pcm.sampleRate = kRate;
  pcm.samples.reserve(buffer.size());
  for (double v : buffer)
    pcm.samples.push_back(
        static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -32767.0, 32767.0))));
  return pcm;
}

Pcm render(std::initializer_list<Tone> tones, double peak) {
  double end = 0;
  for (const Tone& tone : tones)
    end = std::max(end, tone.at + tone.length);
  std::vector<double> buffer(static_cast<std::size_t>(std::ceil(end * kRate)), 0.0);
  for (const Tone& tone : tones)
    addTone(buffer, tone, false);
  return finish(buffer, peak);
}

constexpr Timbre kBell = Timbre::bell;
constexpr Timbre kSoft = Timbre::soft;
constexpr Timbre kTriangle = Timbre::triangle;

}  // namespace

Pcm synthesizeEffect(Sfx sound) {
  switch (sound) {
    case Sfx::tap:
      return render(
          {{0, 84, 1.0, 0.035, 0.10, kBell, 0.002}, {0, 96, 0.25, 0.02, 0.06, kBell, 0.001}}, 0.35);
    case Sfx::open:
      return render(
          {{0, 76, 0.8, 0.09, 0.20, kTriangle}, {0.06, 83, 1.0, 0.12, 0.26, kTriangle, 0.004, 1}},
          0.45);
    case Sfx::coin:
      return render(
          {{0, 83, 0.8, 0.12, 0.09, kBell, 0.002}, {0.075, 88, 1.0, 0.28, 0.50, kBell, 0.002}},
          0.5);
    case Sfx::payday:
      return render({{0, 72, 0.70, 0.30, 0.50},
                     {0.07, 76, 0.75, 0.30, 0.50},
                     {0.14, 79, 0.80, 0.30, 0.55},
                     {0.21, 84, 0.90, 0.40, 0.70},
                     {0.30, 88, 0.50, 0.45, 0.65}},
                    0.5);
    case Sfx::purchase:
      return render({{0, 79, 0.8, 0.30, 0.55},
                     {0, 86, 0.6, 0.30, 0.55},
                     {0.05, 91, 0.3, 0.15, 0.35},
                     {0, 55, 0.5, 0.06, 0.15, kTriangle, 0.003}},
                    0.5);
    case Sfx::month:
      return render(
          {{0, 72, 0.9, 0.35, 0.70, kSoft, 0.01}, {0.12, 79, 0.8, 0.45, 0.70, kSoft, 0.01}}, 0.45);
    case Sfx::decision:
      return render({{0, 76, 0.9, 0.35, 0.60}, {0.15, 81, 1.0, 0.45, 0.70}}, 0.5);
    case Sfx::warning:
      // A soft minor second, twice: unsettled without being harsh.
      return render({{0, 64, 1.0, 0.12, 0.25, kTriangle, 0.006},
                     {0, 65, 0.5, 0.12, 0.25, kTriangle, 0.006},
                     {0.22, 64, 1.0, 0.14, 0.30, kTriangle, 0.006},
                     {0.22, 65, 0.5, 0.14, 0.30, kTriangle, 0.006}},
                    0.45);
    case Sfx::denied:
      return render({{0, 64, 1.0, 0.07, 0.14, kTriangle, 0.003},
                     {0.09, 60, 1.0, 0.10, 0.22, kTriangle, 0.003, -1}},
                    0.45);
    case Sfx::achievement:
      return render({{0, 72, 0.70, 0.25, 0.40},
                     {0.09, 76, 0.70, 0.25, 0.40},
                     {0.18, 79, 0.75, 0.25, 0.45},
                     {0.30, 84, 0.80, 0.70, 1.10},
                     {0.30, 88, 0.60, 0.70, 1.10},
                     {0.30, 91, 0.50, 0.70, 1.10}},
                    0.55);
    case Sfx::win:
      return render({{0, 72, 0.60, 0.30, 0.50},
                     {0.12, 76, 0.60, 0.30, 0.50},
                     {0.24, 79, 0.65, 0.30, 0.50},
                     {0.36, 84, 0.75, 0.50, 0.80},
                     {0.50, 60, 0.50, 1.00, 1.50, kSoft, 0.05, 0, 0.3},
                     {0.50, 64, 0.45, 1.00, 1.50, kSoft, 0.05, 0, 0.3},
                     {0.50, 67, 0.45, 1.00, 1.50, kSoft, 0.05, 0, 0.3},
                     {0.50, 88, 0.60, 0.80, 1.30}},
                    0.55);
    case Sfx::lose:
      return render({{0, 67, 0.8, 0.45, 0.60, kSoft, 0.01},
                     {0.30, 63, 0.8, 0.45, 0.60, kSoft, 0.01},
                     {0.60, 60, 0.9, 0.70, 1.10, kSoft, 0.01, -0.5, 0.2},
                     {0.60, 48, 0.5, 0.70, 1.10, kSoft, 0.01, -0.5, 0.2}},
                    0.5);
  }
  throw std::invalid_argument("no such sound");
}

Pcm synthesizeMusic() {
  // Four bars at 100 beats a minute: Cmaj7, Am7, Fmaj7, G6, with a soft pad, a walking bass
  // and a gentle arpeggio. Tones that run past the end carry on at the start, so it loops.
  constexpr double kBeat = 0.6;
  constexpr double kBar = 4 * kBeat;
  struct Chord {
    int root;
    int tones[4];
  };
  static constexpr Chord kChords[] = {{48, {60, 64, 67, 71}},
                                      {45, {57, 60, 64, 67}},
                                      {41, {53, 57, 60, 64}},
                                      {43, {55, 59, 62, 64}}};
  static constexpr int kArpeggio[] = {0, 1, 2, 3, 2, 1, 3, 2};

  std::vector<double> buffer(static_cast<std::size_t>(std::lround(4 * kBar * kRate)), 0.0);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& chord = kChords[bar];
    const double start = bar * kBar;
    for (int note : chord.tones)
      addTone(buffer, {start, note, 0.10, 6.0, kBar + 0.8, kSoft, 0.5, 0, 0.8}, true);
    addTone(buffer, {start, chord.root, 0.28, 0.9, 1.2, kSoft, 0.01, 0, 0.15}, true);
    addTone(buffer, {start + 2 * kBeat, chord.root + 7, 0.22, 0.9, 1.2, kSoft, 0.01, 0, 0.15},
            true);
    for (int step = 0; step < 8; ++step) {
      // The last eighth of the loop rests, so the phrase breathes before it starts again.
      if (bar == 3 && step == 7) continue;
      const int note = chord.tones[kArpeggio[step]] + 12;
      addTone(buffer, {start + step * kBeat / 2, note, 0.09, 0.4, 0.9, kBell, 0.006, 0, 0.1}, true);
    }
  }
  return finish(buffer, 0.4);
}

std::string encodeWav(const Pcm& pcm) {
  std::string out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  out += "RIFF";
  put(36 + dataBytes, 4);
  out += "WAVEfmt ";
  put(16, 4);        // size of the format chunk
  put(1, 2);         // PCM
  put(1, 2);         // mono
  put(rate, 4);      // samples a second
  put(rate * 2, 4);  // bytes a second
  put(2, 2);         // bytes a frame
  put(16, 2);        // bits a sample
  out += "data";
  put(dataBytes, 4);
  for (std::int16_t sample : pcm.samples)
    put(static_cast<std::uint16_t>(sample), 2);
  return out;
}

std::vector<std::string> soundFileNames() {
  std::vector<std::string> names;
  for (std::string_view name : kSfxNames)
    names.push_back(std::string(name) + ".wav");
  names.push_back("music.wav");
  return names;
}

void writeSoundFiles(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("Cannot create " + folder.string() + ": " + error.message());
  const auto write = [&folder](const std::string& name, const Pcm& pcm) {
    const std::filesystem::path path = folder / name;
    const std::string bytes = encodeWav(pcm);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("Cannot write " + path.string());
  };
  for (std::size_t i = 0; i < kSfxNames.size(); ++i)
    write(std::string(kSfxNames[i]) + ".wav", synthesizeEffect(static_cast<Sfx>(i)));
  write("music.wav", synthesizeMusic());
}

}  // namespace morvane
