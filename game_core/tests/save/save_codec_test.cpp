/*
 * Tests the conversion of a whole game to save text and back. Most cases take the encoded sample
 * save, change one part of its JSON tree, dump it and decode the result, then look at the save or
 * at the kind and message of the error. Others read fixture files for an older state version and
 * for numbers beyond 64 bits. Decoding covers the format mark, the version and its migrations, the
 * fields and whether the game can be played; given a catalog, it also checks the level.
 */
#include "save/save_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../content/fixture_catalog.h"
#include "../int_limits.h"
#include "../state/sample_state.h"
#include "errors.h"
#include "expect_error.h"
#include "json_stop.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

using testing_support::kMax;
using testing_support::kMin;

// Binary mode keeps the line ends as stored, which matters where the text is compared byte for
// byte. A file that cannot be opened gives an empty string, so it shows up as a failure in the
// test that uses it.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MORVANE_CORE_FIXTURES) / "saves" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads one JSON command per line and skips blank lines. A missing file gives an empty list and no
// error; the count check in the round-trip test below catches that.
std::vector<Command> sampleCommands() {
  std::ifstream in(std::filesystem::path(MORVANE_CORE_FIXTURES) / "commands" / "all_kinds.txt");
  std::vector<Command> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(Command::fromJson(Json::parse(line)));
  return out;
}

SaveGame sampleSave() {
  return SaveGame{samples::sampleState(), sampleCommands(), "2031-04-05T10:11:12.000Z"};
}

// The encoded sample save as a JSON tree, for tests that break one part of it.
Json sampleDoc() {
  // Each call parses a fresh tree, so a test may damage its copy without affecting another case.
  return Json::parse(SaveCodec::encode(sampleSave()));
}

TEST(SaveCodec, DecodeOfEncodeReproducesTheSaveByteForByte) {
  const SaveGame save = sampleSave();
  const std::string text = SaveCodec::encode(save);
  const SaveGame back = SaveCodec::decode(text);
  EXPECT_EQ(canonicalJson(back.state.toJson()), canonicalJson(save.state.toJson()));
  EXPECT_EQ(back.commands, save.commands);
  EXPECT_EQ(back.savedAt, save.savedAt);
  // Encoding the decoded save again also catches a loss that the separate comparisons above might
  // miss.
  EXPECT_EQ(SaveCodec::encode(back), text);
  // Ties the command file to the number of command kinds: a kind added without a line in the file
  // fails here.
  ASSERT_EQ(back.commands.size(), kCommandKindCount);
}

TEST(SaveCodec, EncodeWritesTheSortedDocumentAndLeavesOutAnUnsetTime) {
  SaveGame save = sampleSave();
  save.savedAt.reset();
  save.commands = {Command("p1", EndTurn{})};
  const std::string text = SaveCodec::encode(save);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // does not scan the whole save.
  EXPECT_EQ(
      text.rfind(R"({"commands":[{"playerId":"p1","type":"endTurn"}],"format":"morvane-save",)"
                 R"("schemaVersion":5,"state":{)",
                 0),
      0u);
  EXPECT_EQ(text.find("savedAt"), std::string::npos);
  EXPECT_FALSE(SaveCodec::decode(text).savedAt.has_value());

  const std::string timed = SaveCodec::encode(sampleSave());
  // Finds the first occurrence of a key. The state has a schemaVersion of its own, but it comes
  // after the outer one in the sorted text.
  const auto at = [&](const char* key) { return timed.find(std::string("\"") + key + "\":"); };
  EXPECT_LT(at("commands"), at("format"));
  EXPECT_LT(at("format"), at("savedAt"));
  EXPECT_LT(at("savedAt"), at("schemaVersion"));
  EXPECT_LT(at("schemaVersion"), at("state"));
}

TEST(SaveCodec, OlderStateIsMigratedAndDefaultsAreFilledIn) {
  const SaveGame save = SaveCodec::decode(readFixture("minimal_v3.json"));
  // The state is brought up to version 5 while decoding, so callers do not see the older number.
  EXPECT_EQ(save.state.schemaVersion, 5);
  EXPECT_EQ(save.savedAt, "2031-04-05T10:11:12.000Z");
  ASSERT_EQ(save.commands.size(), 2u);
  EXPECT_EQ(save.commands[0].as<BuyStock>(), (BuyStock{"arbor", 2}));
  EXPECT_EQ(save.commands[0].playerId(), "p1");
  EXPECT_EQ(save.state.player().wellbeing, 60);
  EXPECT_EQ(save.state.world.creditStress, 1.0);
  // Written back, every default is spelled out; reading that again changes nothing.
  const std::string normalised = SaveCodec::encode(save);
  // The fixture file ends with a line break that encode does not write, so it is added before
  // comparing.
  EXPECT_EQ(normalised + "\n", readFixture("minimal_v3.expected.txt"));
  EXPECT_EQ(SaveCodec::encode(SaveCodec::decode(normalised)), normalised);
}

TEST(SaveCodec, IntegersOutOfRangeClampToThe64BitRange) {
  // The readers clamp; a state holding such numbers is then no game to play.
  const Json doc = Json::parse(readFixture("out_of_range.json"));
  // The state is built with fromJson directly because decode refuses this save, as the last check
  // of the test shows.
  const GameState s = GameState::fromJson(doc["state"]);
  std::vector<Command> commands;
  for (const Json& c : doc["commands"])
    commands.push_back(Command::fromJson(c));
  const SaveGame save{s, commands, std::nullopt};
  EXPECT_EQ(s.seed, kMax);
  EXPECT_EQ(s.month, kMin);
  EXPECT_EQ(s.nextId, kMax);
  EXPECT_EQ(s.netWorthHistory, (std::vector<Money>{Money(kMax), Money(kMin), Money(12)}));
  EXPECT_EQ(s.world.regimeAge, kMax);
  EXPECT_EQ(s.world.stocks.at("arbor").price, Money(kMax));
  EXPECT_EQ(s.world.stocks.at("arbor").history, std::vector<Money>{Money(kMax)});
  EXPECT_EQ(s.world.listings[0].bids.at("p1"), Money(kMin));
  EXPECT_EQ(s.player().cash, Money(kMin));
  EXPECT_EQ(s.player().stockLots[0].shares, kMax);
  EXPECT_EQ(s.player().stats.loansRepaid, kMax);
  EXPECT_EQ(save.commands[0].as<PayCard>().amount, Money(kMax));
  EXPECT_EQ(save.commands[1].as<BuyStock>().shares, kMin);
  // The clamped values are ordinary integers from then on.
  GameState copy = s.clone();
  // takeId returns the current nextId, which was clamped to kMax on reading.
  EXPECT_EQ(copy.takeId(), kMax);
  // Here the same file goes through decode, where the month, clamped to the lowest 64-bit value,
  // fails the check for a playable state.
  EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(readFixture("out_of_range.json")); }),
            "Save cannot be played: state: month -9223372036854775808 is out of range");
}

TEST(SaveCodec, DecodeFailuresCarryTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(Json&)> breakIt;
    const char* formatError;
  };
  // Each row makes its edit on a sound document, so the message belongs to that edit. In the row
  // with two faults the format message wins, which fixes the order of the checks. The version 1e30
  // is clamped to 9223372036854775807 before it is compared, and that is the number the message
  // shows. Versions 0 and -4 are not newer, so they fail later, when no migration is found for
  // them.
  const Case cases[] = {
      {"no format", [](Json& d) { d.erase("format"); }, "Not a Morvane save file"},
      {"other format", [](Json& d) { d["format"] = "save"; }, "Not a Morvane save file"},
      {"format not text", [](Json& d) { d["format"] = 1; }, "Not a Morvane save file"},
      {"format checked first",
       [](Json& d) {
         d["format"] = nullptr;
         d.erase("state");
       },
       "Not a Morvane save file"},
      {"newer", [](Json& d) { d["state"]["schemaVersion"] = 6; },
       "Save is from a newer version (6)"},
      {"far newer", [](Json& d) { d["state"]["schemaVersion"] = 1e30; },
       "Save is from a newer version (9223372036854775807)"},
      {"version 0", [](Json& d) { d["state"]["schemaVersion"] = 0; }, "No migration from v0"},
      {"negative version", [](Json& d) { d["state"]["schemaVersion"] = -4; },
       "No migration from v-4"},
      {"no version", [](Json& d) { d["state"].erase("schemaVersion"); },
       "Missing int \"schemaVersion\""},
      {"state field", [](Json& d) { d["state"].erase("levelId"); }, "Missing string \"levelId\""},
      {"unknown command", [](Json& d) { d["commands"][3] = Json::parse(R"({"type":"jump"})"); },
       "Unknown command type jump"},
      {"command field", [](Json& d) { d["commands"][1].erase("shares"); },
       "Missing int \"shares\""},
      {"no player p1", [](Json& d) { d["state"]["players"][0]["id"] = "p2"; },
       "Save has no player \"p1\""},
      {"no players", [](Json& d) { d["state"].erase("players"); }, "Save has no player \"p1\""},
  };
  for (const Case& c : cases) {
    Json doc = sampleDoc();
    c.breakIt(doc);
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(doc.dump()); }), c.formatError)
        << c.what;
  }
}

TEST(SaveCodec, DecodeRejectsWrongShapes) {
  EXPECT_TRUE(raises<FormatError>([] { SaveCodec::decode("{\"format\": "); }));
  EXPECT_TRUE(raises<FormatError>([] { SaveCodec::decode(""); }));
  // Valid JSON whose outermost value is a list gives a TypeError, while text that is not JSON at
  // all gives a FormatError.
  EXPECT_TRUE(raises<TypeError>([] { SaveCodec::decode("[]"); }));
  // A value of the wrong JSON type is a TypeError, and so is a missing state or world object.
  // Missing numbers and strings in the test above are FormatErrors instead.
  const std::pair<const char*, std::function<void(Json&)>> typeCases[] = {
      {"no state", [](Json& d) { d.erase("state"); }},
      {"state not object", [](Json& d) { d["state"] = "x"; }},
      {"version text", [](Json& d) { d["state"]["schemaVersion"] = "5"; }},
      {"commands not list", [](Json& d) { d["commands"] = Json::object(); }},
      {"command not object", [](Json& d) { d["commands"][0] = 1; }},
      {"savedAt not text", [](Json& d) { d["savedAt"] = 5; }},
      {"world missing", [](Json& d) { d["state"].erase("world"); }},
  };
  for (const auto& [what, breakIt] : typeCases) {
    Json doc = sampleDoc();
    breakIt(doc);
    EXPECT_TRUE(raises<TypeError>([&] { SaveCodec::decode(doc.dump()); })) << what;
  }
  Json badEnum = sampleDoc();
  badEnum["state"]["players"][0]["card"]["autopay"] = "sometimes";
  // An unknown enum name gives a third kind, ArgumentError, so a caller of decode has three kinds
  // to handle.
  EXPECT_EQ(errorOf<ArgumentError>([&] { SaveCodec::decode(badEnum.dump()); }),
            "No enum value with that name");
}

TEST(SaveCodec, LenientWhereTheFormatAllows) {
  Json doc = sampleDoc();
  doc["schemaVersion"] = 99;  // only the state's own version counts
  doc.erase("commands");
  doc["savedAt"] = nullptr;
  const SaveGame save = SaveCodec::decode(doc.dump());
  EXPECT_TRUE(save.commands.empty());
  EXPECT_FALSE(save.savedAt.has_value());
  // The state is still read in full although its neighbours are missing, null or odd.
  EXPECT_EQ(save.state.month, 7);
}

// A reading asked to stop ends with no save, whichever way the text is read: the saves the game
// writes are read without a tree.
TEST(SaveCodec, DecodingStopsWhenTheReadingIsToStop) {
  const std::string canonical = SaveCodec::encode(sampleSave());
  const std::string spaced = " " + canonical;
  // Shows that the text with the leading space is readable, so the error below can only come from
  // the stop.
  ASSERT_NO_THROW(SaveCodec::decode(spaced));
  // The flag is declared before the guard and is therefore destroyed after it.
  std::atomic<bool> stop = true;
  const JsonParseStop guard(stop);
  for (const std::string* text : {&canonical, &spaced})
    EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(*text); }), "The reading was stopped");
}

TEST(SaveCodec, MigrationStepsOneToFourLeaveTheStateAsItIs) {
  // This state already carries version 5, and step 1 returns it unchanged, so the steps do not
  // write the version number. Decoding a state marked 1 to 4 still ends at 5, so the number is
  // raised outside them.
  const Json state = samples::sampleState().toJson();
  for (std::int64_t v = 1; v <= 4; ++v) {
    const SaveCodec::Migration step = SaveCodec::migration(v);
    // An assertion and not an expectation, because the next line calls the step and must not do so
    // when it is null.
    ASSERT_NE(step, nullptr) << v;
    EXPECT_EQ(step(state), state);
  }
  // There is no step from 0, and none from 5 because that is the current version.
  EXPECT_EQ(SaveCodec::migration(0), nullptr);
  EXPECT_EQ(SaveCodec::migration(5), nullptr);
  for (std::int64_t v = 1; v <= 4; ++v) {
    Json doc = sampleDoc();
    doc["state"]["schemaVersion"] = v;
    EXPECT_EQ(SaveCodec::decode(doc.dump()).state.schemaVersion, 5);
  }
}

TEST(SaveCodec, WithTheCatalogASaveMustNameAKnownLevel) {
  const auto catalog = fixtures::fixtureCatalog();
  EXPECT_EQ(SaveCodec::decode(SaveCodec::encode(sampleSave()), *catalog).state.levelId,
            "first_tarnel");

  SaveGame unknown = sampleSave();
  unknown.state.levelId = "nowhere";
  const std::string unknownText = SaveCodec::encode(unknown);
  EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(unknownText, *catalog); }),
            "Unknown level nowhere");
  EXPECT_NO_THROW(SaveCodec::decode(unknownText));  // the catalog-free form cannot tell

  SaveGame custom = sampleSave();
  custom.state.levelId = "custom";
  // A custom game carries its level inside the state, so it passes the catalog check, and its
  // title comes from that level.
  custom.state.customLevel = CustomLevel::make(samples::sandboxLevelMap());
  const SaveGame back = SaveCodec::decode(SaveCodec::encode(custom), *catalog);
  EXPECT_EQ(LevelOfState::levelOf(*catalog, back.state).title.resolve(), "My game");

  // No catalog is passed here, so an incomplete custom level is refused even in the catalog-free
  // form.
  custom.state.customLevel = CustomLevel::make(Json::parse(R"({"id":"custom"})"));
  EXPECT_EQ(errorOf<FormatError>([&] { SaveCodec::decode(SaveCodec::encode(custom)); }),
            "Missing string \"chapter\"");
  Json notObject = Json::parse(SaveCodec::encode(sampleSave()));
  notObject["state"]["customLevel"] = Json::array();
  EXPECT_TRUE(raises<TypeError>([&] { SaveCodec::decode(notObject.dump()); }));
}

}  // namespace
}  // namespace morvane
