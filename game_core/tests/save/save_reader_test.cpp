/*
 * Checks that decode, which can read the writer's own layout directly, agrees with decodeTree on
 * the same text. Each text goes through both, outcome turns the save or the error into a string,
 * and the two strings must match. The texts run from saves exactly as written, through single
 * deliberate edits, to cut and randomly altered ones. The general reader is the reference, so a
 * mistake common to both would not show here. Where a text has to be taken by the direct reader,
 * readCanonicalSave is asked separately.
 */
#include "save/save_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "errors.h"
#include "rng.h"
#include "save/save_codec.h"
#include "varied_saves.h"

namespace morvane {
namespace {

// What reading a text gives: the save written back through the tree writer, or the kind and
// message of the error, so that two readers can be compared on any text.
std::string outcome(const std::function<SaveGame()>& read) {
  // Handlers are tried from top to bottom, so the specific kinds stand before the general ones; a
  // handler for a base class placed first would take them all and lose the kind. Writing the save
  // also happens inside the block, so an error from it becomes part of the outcome too.
  try {
    const SaveGame save = read();
    std::string text = SaveCodec::encodeTree(save);
    return "save " + text;
  } catch (const FormatError& e) {
    return std::string("FormatError: ") + e.what();
  } catch (const TypeError& e) {
    return std::string("TypeError: ") + e.what();
  } catch (const ArgumentError& e) {
    return std::string("ArgumentError: ") + e.what();
  } catch (const CoreError& e) {
    return std::string("CoreError: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
}

// A failure prints only the first 300 characters, and the edit may lie further on, so the callers
// with named cases add a trace.
void expectSameAsGeneralReader(const std::string& text) {
  EXPECT_EQ(outcome([&] { return SaveCodec::decode(text); }),
            outcome([&] { return SaveCodec::decodeTree(text); }))
      << text.substr(0, 300);
}

// Changes the first occurrence only. A pattern that is not found fails the test, so a case cannot
// pass unnoticed on unedited text after the sample changes. Longer patterns pick the place:
// version 5 followed by seed is the state's, followed by state the outer one.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Encoded once, on the first call, and shared by reference from then on; tests copy it before
// editing. The edits below rely on the names and numbers in this first odd save.
const std::string& sampleText() {
  static const std::string text = SaveCodec::encode(fixtures::oddSaves().front());
  return text;
}

TEST(SaveReader, ReadsEveryCanonicalSaveDirectlyAsTheGeneralReaderDoes) {
  const std::vector<SaveGame> played = fixtures::playedSaves();
  for (std::size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    const std::string text = SaveCodec::encode(played[i]);
    // The direct reader takes every save that play writes, not only easy ones.
    ASSERT_TRUE(readCanonicalSave(text).has_value());
    // The assertion above shows only that the direct reader accepted the text; this compares what
    // was read.
    expectSameAsGeneralReader(text);
  }
  for (const SaveGame& odd : fixtures::oddSaves())
    expectSameAsGeneralReader(SaveCodec::encode(odd));
  // The later tests edit this text. If the direct reader did not take it unedited, those cases
  // would not show how it handles a single change.
  EXPECT_TRUE(readCanonicalSave(sampleText()).has_value());
}

// Texts that are valid saves but not laid out as the writer lays them out, or that hold
// values the general reader converts or refuses: each reads exactly as the general reader
// reads it, result or error.
TEST(SaveReader, OtherLayoutsAndValuesReadAsTheGeneralReaderReadsThem) {
  const std::string& canonical = sampleText();
  const Json doc = Json::parse(canonical);
  // Puts the state in before the format and leaves out the commands and the outer version.
  Json unsorted = Json::object();
  unsorted["state"] = fixtures::oddSaves().front().state.toJson();
  unsorted["format"] = "morvane-save";
  // No expected results are listed, because agreement is the whole test. The numbers sit at edges:
  // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer, 1e400 is above the largest
  // double and 1e-400 below the smallest. For -0 the sign is at stake, since an integer zero
  // cannot hold it. The byte cases are invalid UTF-8: c0 80 is a two-byte form of U+0000, ed a0 80
  // encodes the surrogate U+D800, f4 90 80 80 would be U+110000, and e2 82 lacks its third byte.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"indented", doc.dump(2)},
      {"keys in field order", unsorted.dump()},
      {"trailing line break", canonical + "\n"},
      {"byte order mark", "\xef\xbb\xbf" + canonical},
      {"real for an integer", replaced(canonical, "\"month\":7,", "\"month\":7.9,")},
      {"integer for a real", replaced(canonical, "\"raisePct\":3.5", "\"raisePct\":3")},
      {"minus zero integer for a real", replaced(canonical, "\"raisePct\":3.5", "\"raisePct\":-0")},
      {"null required field", replaced(canonical, "\"month\":7,", "\"month\":null,")},
      {"null optional field", replaced(canonical, "\"pension\":70000", "\"pension\":null")},
      {"text for an integer", replaced(canonical, "\"month\":7,", "\"month\":\"7\",")},
      {"huge integer", replaced(canonical, "\"month\":7,", "\"month\":18446744073709551615,")},
      {"unknown key", replaced(canonical, "\"month\":7,", "\"month\":7,\"mood\":1,")},
      {"repeated key", replaced(canonical, "\"month\":7,", "\"month\":7,\"month\":8,")},
      {"escaped letter", replaced(canonical, "Analyst", "Anal\\u0079st")},
      {"escaped slash", replaced(canonical, "Analyst", "Ana\\/lyst")},
      {"surrogate pair", replaced(canonical, "Analyst", "\\ud83d\\ude00")},
      {"lone high surrogate", replaced(canonical, "Analyst", "\\ud83d")},
      {"lone low surrogate", replaced(canonical, "Analyst", "\\ude00")},
      {"raw control character", replaced(canonical, "Analyst", "Ana\x01lyst")},
      {"overlong encoding", replaced(canonical, "Analyst", "\xc0\x80")},
      {"encoded surrogate", replaced(canonical, "Analyst", "\xed\xa0\x80")},
      {"beyond U+10FFFF", replaced(canonical, "Analyst", "\xf4\x90\x80\x80")},
      {"cut sequence", replaced(canonical, "Analyst", "\xe2\x82")},
      {"older state version",
       replaced(canonical, "\"schemaVersion\":5,\"seed\"", "\"schemaVersion\":3,\"seed\"")},
      {"newer state version",
       replaced(canonical, "\"schemaVersion\":5,\"seed\"", "\"schemaVersion\":6,\"seed\"")},
      {"outer version as text",
       replaced(canonical, "\"schemaVersion\":5,\"state\"", "\"schemaVersion\":\"v\",\"state\"")},
      {"other format", replaced(canonical, "morvane-save", "morvane-sav")},
      {"unknown status", replaced(canonical, "\"status\":\"won\"", "\"status\":\"tied\"")},
      {"listing bid as real", replaced(canonical, "\"p1\":2,", "\"p1\":2.5,")},
      {"stock map out of order", replaced(canonical, "\"Cobalt\":", "\"zzz\":")},
      {"text of one language repeated",
       replaced(canonical, "\"name\":{", "\"name\":{\"en\":\"Q\",")},
      {"real beyond range", replaced(canonical, "\"cpi\":0.000001", "\"cpi\":1e400")},
      {"real below range", replaced(canonical, "\"cpi\":0.000001", "\"cpi\":1e-400")},
      {"exponent without digits", replaced(canonical, "\"cpi\":0.000001", "\"cpi\":1e")},
      {"leading zero", replaced(canonical, "\"month\":7,", "\"month\":07,")},
      {"no state", replaced(canonical, "\"state\":", "\"stat\":")},
      {"commands null", replaced(canonical, "\"commands\":[]", "\"commands\":null")},
      {"custom level not an object",
       replaced(canonical, "\"customLevel\":{", "\"customLevel\":[{")},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    expectSameAsGeneralReader(text);
  }

  // The sample text has an empty command list, so the command cases need a base text of their own.
  const std::string commands = SaveCodec::encode(
      SaveGame{samples::sampleState(),
               {Command("p1", BuyStock{"arbor", 5}), Command("p1", EnrollCourse{"c", true, 12}),
                Command("p1", PlaceOrder{"arbor", OrderSide::sell, OrderKind::stop, 3, Money(9)})},
               std::nullopt});
  ASSERT_TRUE(readCanonicalSave(commands).has_value());
  // The patterns rely on the writer's sorted keys, where playerId stands directly before shares.
  // Removing financed tests a field left to its default, while removing shares tests one that is
  // required.
  const std::vector<std::pair<const char*, std::string>> commandCases = {
      {"real shares", replaced(commands, "\"shares\":5", "\"shares\":5.5")},
      {"extra key", replaced(commands, "\"shares\":5", "\"shares\":5,\"why\":1")},
      {"no player", replaced(commands, "\"playerId\":\"p1\",\"shares\":5", "\"shares\":5")},
      {"null player",
       replaced(commands, "\"playerId\":\"p1\",\"shares\":5", "\"playerId\":null,\"shares\":5")},
      {"course defaults", replaced(commands, "\"financed\":true,", "")},
      {"financed as number", replaced(commands, "\"financed\":true", "\"financed\":1")},
      {"unknown kind", replaced(commands, "\"buyStock\"", "\"BuyStock\"")},
      {"unknown side", replaced(commands, "\"side\":\"sell\"", "\"side\":\"short\"")},
      {"missing field", replaced(commands, "\"shares\":5,", "")},
      {"command not an object", replaced(commands, "[{", "[1,{")},
  };
  for (const auto& [what, text] : commandCases) {
    SCOPED_TRACE(what);
    expectSameAsGeneralReader(text);
  }
}

// Broken texts: cut short anywhere or with bytes changed, each gives the general reader's
// error (or, where the change still reads, its save).
TEST(SaveReader, BrokenTextsFailWithTheGeneralReadersError) {
  const std::string& canonical = sampleText();
  // The first cut, at 0, gives the empty text, and the full text is never reached. The step
  // samples positions through the whole save.
  for (std::size_t cut = 0; cut < canonical.size(); cut += 37)
    expectSameAsGeneralReader(canonical.substr(0, cut));

  // Mostly characters that mean something in JSON, with a few bytes outside plain ASCII, so that
  // an edit often changes the structure, a number or the encoding.
  static const char kBytes[] = "{}[],:\"\\0123456789.eE-+tfnul \x7f\xc3\xa9\xff";
  // The fixed seed repeats the same damaged texts on every run.
  Rng rng = Rng::stream(8, "brokenSaves", 0);
  for (int i = 0; i < 1500; ++i) {
    std::string text = canonical;
    // One to three edits per text; two may fall on the same byte.
    for (int edits = 1 + static_cast<int>(rng.nextInt(3)); edits > 0; --edits) {
      const auto at = static_cast<std::size_t>(rng.nextInt(static_cast<std::int64_t>(text.size())));
      // The size counts the closing zero of the string literal, so one is taken off to leave it
      // out of the choice. Bytes are overwritten and not inserted, so the length stays the same.
      text[at] = kBytes[rng.nextInt(sizeof kBytes - 1)];
    }
    expectSameAsGeneralReader(text);
  }
}

}  // namespace
}  // namespace morvane
