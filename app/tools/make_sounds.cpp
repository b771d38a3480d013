// Writes the game's sounds into a folder: make_sounds <folder> [<file name>...]. The build
// passes the file names it expects, so a sound added on one side only fails the build here
// rather than missing from the game.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "audio/sound_synth.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_sounds <folder> [<file name>...]\n");
    return 2;
  }
  const std::vector<std::string> expected(argv + 2, argv + argc);
  const std::vector<std::string> made = morvane::soundFileNames();
  if (!expected.empty() && expected != made) {
    std::string list;
    for (const std::string& name : made)
      list += " " + name;
    std::fprintf(stderr, "make_sounds: the build expects other files; this makes:%s\n",
                 list.c_str());
    return 1;
  }
  try {
    morvane::writeSoundFiles(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sounds: %s\n", e.what());
    return 1;
  }
  return 0;
}
