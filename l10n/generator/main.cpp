// Turns the message files into the C++ classes of the message catalogue, and
// stops the build when the files disagree with each other.
//
// morvane_l10n_generator --out DIR --template en.json [--base-class NAME]
//     [--base-header FILE] [--file-prefix PREFIX] other.json...

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "code_writer.h"

namespace {

namespace fs = std::filesystem;

// Nullopt means the file could not be opened. An empty file is a success and gives an empty
// string, so callers must test the optional and not the text. Binary mode keeps the bytes as they
// are, which the comparison in writeIfChanged relies on.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Leaves an unchanged file alone so that its dependants are not rebuilt.
bool writeIfChanged(const fs::path& path, const std::string& contents) {
  // A missing file reads as nullopt, which equals no string, so it gets written even when its
  // contents are empty.
  if (readFile(path) == contents) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

int usage() {
  std::cerr << "usage: morvane_l10n_generator --out DIR --template FILE [--base-class NAME] "
               "[--base-header FILE] [--file-prefix PREFIX] FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  morvane::CodeNames names;
  fs::path outDir;
  fs::path templatePath;
  std::vector<fs::path> otherPaths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that comes last has no value. It then matches none of the named branches, falls
    // through to the "--" test and ends in the usage message. That test must therefore stay below
    // the named options.
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (arg == "--template" && hasValue) {
      templatePath = argv[++i];
    } else if (arg == "--base-class" && hasValue) {
      names.baseClass = argv[++i];
    } else if (arg == "--base-header" && hasValue) {
      names.baseHeader = argv[++i];
    } else if (arg == "--file-prefix" && hasValue) {
      names.filePrefix = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      otherPaths.emplace_back(arg);
    }
  }
  if (outDir.empty() || templatePath.empty()) return usage();

  const auto load = [](const fs::path& path) -> std::optional<morvane::MessageSource> {
    auto contents = readFile(path);
    if (!contents) {
      std::cerr << "error: cannot read " << path.string() << "\n";
      return std::nullopt;
    }
    // The stem becomes the language code: "l10n/fr.json" gives "fr".
    return morvane::MessageSource{path.stem().string(), std::move(*contents)};
  };
  const auto templateSource = load(templatePath);
  if (!templateSource) return 1;
  std::vector<morvane::MessageSource> others;
  for (const fs::path& path : otherPaths) {
    auto source = load(path);
    if (!source) return 1;
    others.push_back(std::move(*source));
  }

  const morvane::CatalogueBuild build = morvane::buildCatalogue(*templateSource, others);
  // Nothing has been written up to here, so a run that finds problems leaves the previous output
  // in place.
  if (!build.problems.empty()) {
    for (const std::string& problem : build.problems) {
      std::cerr << "error: " << templatePath.parent_path().string() << "/" << problem << "\n";
    }
    std::cerr << build.problems.size() << " problem(s) in the message files\n";
    return 1;
  }

  std::error_code error;
  // The error_code overload keeps a failure from throwing. If the directory could not be made, the
  // first write below fails and reports the path.
  fs::create_directories(outDir, error);
  for (const morvane::GeneratedFile& file : morvane::generateCode(build.catalogue, names)) {
    if (!writeIfChanged(outDir / file.name, file.contents)) {
      std::cerr << "error: cannot write " << (outDir / file.name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
