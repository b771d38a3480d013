// Inputs the fuzz targets found faults with, kept as files under fixtures/found/<target>/.
// Each is replayed through the check its target makes (nothing throws, runs away or leaves a
// state that cannot be saved) and must meet what expected.json says of it: the error that
// refuses it, or what play made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "found/input_checks.h"

namespace morvane {
namespace {

const std::filesystem::path kFound = std::filesystem::path(MORVANE_CORE_FIXTURES) / "found";

// directory_iterator gives no fixed order, so the paths are sorted to replay the inputs in the
// same order on each run. A missing folder throws, which fails the test.
std::vector<std::filesystem::path> inputsOf(std::string_view target) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFound / target))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The key joins the folder's own name to the file's, as in "save/a" for a file a under save. The
// table is parsed once, on first use. An unlisted file yields a text that names the missing key,
// so the comparison fails and shows what to add.
std::string expectedFor(const std::filesystem::path& file) {
  static const Json expected = parseJson(fixtures::readFixtureFile(kFound / "expected.json"));
  const std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
  const auto it = expected.find(key);
  return it == expected.end() ? "<no expectation for " + key + ">" : it->get<std::string>();
}

// Only a CoreError counts as a refusal. Other exceptions pass through and fail the test, since bad
// input must be turned away with the core's own errors.
template <typename F>
std::string refusedOr(F&& f, std::string otherwise) {
  try {
    f();
  } catch (const CoreError& e) {
    return std::string("refused: ") + e.what();
  }
  return otherwise;
}

TEST(Found, SavesAreRefusedOrPlaySoundly) {
  const auto catalog = fixtures::fixtureCatalog();
  for (const auto& file : inputsOf("save")) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = fixtures::readFixtureFile(file);
    EXPECT_EQ(found::checkSave(text, {catalog}), "");
    // checkSave returns an empty text for a refused save as well as for one that plays soundly, so
    // this second decoding pins down which of the two happened.
    EXPECT_EQ(refusedOr([&] { SaveCodec::decode(text, *catalog); }, "plays"), expectedFor(file));
  }
}

TEST(Found, CommandsAreRefusedOrPlaySoundly) {
  const GameEngine engine(fixtures::fixtureCatalog());
  const auto states = found::commandTargets(engine);
  for (const auto& file : inputsOf("command")) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = fixtures::readFixtureFile(file);
    EXPECT_EQ(found::checkCommand(text, engine, states), "");
    // What became of it on each state, the levels' new games first.
    std::string outcome;
    for (const auto& state : states) {
      // The new state stays in the result and the shared one is not replaced, so each command
      // meets the same states. A reading error is not caught here, so inputs in this folder must
      // parse as commands.
      const CommandResult result = engine.apply(state, Command::fromJson(parseJson(text)));
      if (!outcome.empty()) outcome += ", ";
      outcome += result.accepted() ? "accepted" : result.violations.front().code();
    }
    EXPECT_EQ(outcome, expectedFor(file));
  }
}

TEST(Found, ContentIsRefusedOrPlaysSoundly) {
  const Catalog::Texts content = fixtures::fixtureTexts();
  const Catalog::Texts translations = fixtures::fixtureTranslations();
  for (const auto& file : inputsOf("catalog")) {
    SCOPED_TRACE(file.filename().string());
    const std::string input = fixtures::readFixtureFile(file);
    EXPECT_EQ(found::checkContent(input, content, translations), "");
    const auto lineEnd = input.find('\n');
    // A fresh copy for each input keeps one replaced file from carrying over to the next.
    Catalog::Texts changed = content;
    changed[input.substr(0, lineEnd)] = input.substr(lineEnd + 1);
    EXPECT_EQ(refusedOr([&] { Catalog::fromStrings(changed, translations); }, "loads"),
              expectedFor(file));
  }
}

TEST(Found, JsonReadsBackCanonically) {
  for (const auto& file : inputsOf("json")) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = fixtures::readFixtureFile(file);
    EXPECT_EQ(found::checkJson(text), "");
    std::vector<std::string> skipped;
    const std::string outcome =
        refusedOr([&] { ContentTranslations::parseTable(text, &skipped); }, "read");
    // Skipped keys follow the outcome in the order reported, as in: read, skipped "a", skipped
    // "b".
    std::string got = outcome;
    for (const std::string& key : skipped)
      got += ", skipped \"" + key + "\"";
    EXPECT_EQ(got, expectedFor(file));
  }
}

}  // namespace
}  // namespace morvane
