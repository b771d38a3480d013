/*
 * Checks the generated sounds themselves: the WAV header and sample bytes, loudness, length, clean
 * edges, and the files written to disk. The effects and the music are synthesized once into a
 * shared list that most of the tests walk through. The file test reads the written files back
 * through AssetBundle, the way the game does, and compares them with a fresh encoding of that
 * list.
 */
#include "audio/sound_synth.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/asset_bundle.h"
#include "audio/player_audio.h"

namespace morvane {
namespace {

struct Sound {
  std::string name;
  Pcm pcm;
  // Picks the limits for length and edges: a track that repeats has to join end to start, while an
  // effect has to begin and end near silence.
  bool loops;
};

const std::vector<Sound>& everySound() {
  static const std::vector<Sound> sounds = [] {
    std::vector<Sound> all;
    // The index serves both as the place in kSfxNames and as the Sfx value, so the names must
    // stand in the order of the enum. The music goes last, and the file test builds its paths in
    // the same order.
    for (std::size_t i = 0; i < kSfxNames.size(); ++i)
      all.push_back({std::string(kSfxNames[i]), synthesizeEffect(static_cast<Sfx>(i)), false});
    all.push_back({"music", synthesizeMusic(), true});
    return all;
  }();
  return sounds;
}

std::uint32_t readLe(const std::string& bytes, std::size_t at, int size) {
  // Starts at the highest byte, which is stored last, and shifts it up as the lower ones follow.
  // The rate 44100 is stored as 44 AC 00 00 in hex: the value goes 0, 0, AC, AC44. The cast to
  // unsigned char keeps bytes from 80 up from turning negative, and at() throws if the file is too
  // short.
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

TEST(SoundSynth, EveryFileIsAMonoSixteenBitPcmWaveWithItsSamples) {
  for (const Sound& sound : everySound()) {
    SCOPED_TRACE(sound.name);
    const std::string wav = encodeWav(sound.pcm);
    const std::size_t dataBytes = sound.pcm.samples.size() * 2;
    // The header takes 44 bytes: 12 for the RIFF part, 24 for the format chunk with its own
    // header, and 8 for the head of the data chunk.
    ASSERT_EQ(wav.size(), 44 + dataBytes);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The size in the header leaves out the first eight bytes, which are the "RIFF" mark and the
    // size field itself.
    EXPECT_EQ(readLe(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(readLe(wav, 16, 4), 16u);     // format chunk size
    EXPECT_EQ(readLe(wav, 20, 2), 1u);      // PCM
    EXPECT_EQ(readLe(wav, 22, 2), 1u);      // mono
    EXPECT_EQ(readLe(wav, 24, 4), 44100u);  // sample rate
    EXPECT_EQ(readLe(wav, 28, 4), 88200u);  // byte rate
    EXPECT_EQ(readLe(wav, 32, 2), 2u);      // block align
    EXPECT_EQ(readLe(wav, 34, 2), 16u);     // bits a sample
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(readLe(wav, 40, 4), dataBytes);
    // Samples follow little-endian, in order.
    for (std::size_t i :
         {std::size_t{0}, sound.pcm.samples.size() / 3, sound.pcm.samples.size() - 1})
      EXPECT_EQ(static_cast<std::int16_t>(readLe(wav, 44 + 2 * i, 2)), sound.pcm.samples[i]);
  }
}

TEST(SoundSynth, SoundsAreAudibleUnclippedAndStartAndEndWithoutAClick) {
  std::set<std::vector<std::int16_t>> distinct;
  for (const Sound& sound : everySound()) {
    SCOPED_TRACE(sound.name);
    const auto& s = sound.pcm.samples;
    ASSERT_FALSE(s.empty());
    int peak = 0;
    double energy = 0;
    int largestStep = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      // Summed as a double, because three full-scale samples squared would already overflow a
      // 32-bit int.
      energy += static_cast<double>(s[i]) * s[i];
      if (i > 0) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    const double rms = std::sqrt(energy / static_cast<double>(s.size()));
    // In sample units the peak must lie between about 6553 and 29490, and the average level above
    // about 655, so one loud spike in a silent file does not pass.
    EXPECT_GT(peak, 0.2 * 32767) << "too quiet";
    EXPECT_LT(peak, 0.9 * 32767) << "too close to clipping";
    EXPECT_GT(rms, 0.02 * 32767) << "mostly silence";
    if (sound.loops) {
      EXPECT_GE(sound.pcm.seconds(), 4.0);
      EXPECT_LE(sound.pcm.seconds(), 20.0);
      // The jump from the last sample back to the first is no larger than any inside.
      EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    } else {
      EXPECT_GE(sound.pcm.seconds(), 0.05);
      EXPECT_LE(sound.pcm.seconds(), 2.5);
      // About 327 units. Starting or stopping further from zero would be heard as a click.
      EXPECT_LT(std::abs(s.front()), 0.01 * 32767);
      EXPECT_LT(std::abs(s.back()), 0.01 * 32767);
    }
    // insert() reports false when an equal list of samples is already there, which catches two
    // names that make the same sound.
    EXPECT_TRUE(distinct.insert(s).second) << "the same as another sound";
  }
}

TEST(SoundSynth, WritesEveryFileTheGameReadsWithTheSameBytesEveryTime) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  writeSoundFiles(std::filesystem::path(root.path().toStdString()) / "assets" / "audio");
  const AssetBundle bundle(root.path());

  std::vector<QString> paths;
  for (std::size_t i = 0; i < kSfxNames.size(); ++i)
    paths.push_back(soundAssetPath(Sfx(i)));
  paths.push_back(musicAssetPath());

  // The loop uses one index for both lists, so they must be equally long before it starts.
  ASSERT_EQ(paths.size(), everySound().size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const QString& path = paths[i];
    const Pcm& pcm = everySound()[i].pcm;
    SCOPED_TRACE(path);
    AssetText status;
    const QByteArray bytes = bundle.readBytes(path, status);
    ASSERT_TRUE(status.ok()) << status.message;
    const std::string again = encodeWav(pcm);
    EXPECT_EQ(bytes, QByteArray(again.data(), static_cast<qsizetype>(again.size())));
  }
  // Counts the files in the folder, so an extra file that nobody reads fails the test too.
  EXPECT_EQ(QDir(root.path() + QStringLiteral("/assets/audio")).entryList(QDir::Files).size(),
            static_cast<qsizetype>(soundFileNames().size()));
}

TEST(SoundSynth, WritingIntoAFolderThatCannotBeMadeSaysWhich) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QFile blocker(root.filePath(QStringLiteral("audio")));
  // Opening for writing creates the file, and a folder cannot be made under a name that a file
  // already has.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  try {
    writeSoundFiles(std::filesystem::path(root.path().toStdString()) / "audio");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("audio"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace morvane
