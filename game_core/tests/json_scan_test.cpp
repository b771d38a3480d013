#include "json_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "content/fixture_catalog.h"
#include "found/input_checks.h"

namespace morvane {
namespace {

std::string scanned(std::string_view text) {
  return found::treeOutcome(scanJson, text);
}
std::string parsed(std::string_view text) {
  return found::treeOutcome(parseJson, text);
}

std::string nested(int depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += open;
  text += inner;
  for (int i = 0; i < depth; ++i)
    text += close;
  return text;
}

// Every value type, number form and string escape, and the ways a text goes wrong: the tree
// and the error are the general parser's.
TEST(ScanJson, ReadsTextsAsTheGeneralParserDoes) {
  struct Case {
    std::string text;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"{}", true},
      {" \t\r\n[ ] ", true},
      {R"({"a" : [ 1 , {"b":null} ] , "c":true,"d":false})", true},
      {R"("top")", true},
      {"-12", true},
      // The first place, the last value.
      {R"({"a":1,"b":2,"a":{"c":3}})", true},
      {R"([0,-0,1,-1,18446744073709551615,-9223372036854775808])", true},
      // Integers beyond 64 bits become reals.
      {R"([18446744073709551616,-9223372036854775809,123456789012345678901234567890])", true},
      {R"([1.5,-0.0,0.0,1e2,1E+2,1e-2,-1.25e-3,1e308,4.9e-324,2.2250738585072014e-308])", true},
      {"[1e-400]", true},
      {"[1e309]", false},
      {"[-1e309]", false},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[-]", false},
      {"[+1]", false},
      {"[1e]", false},
      {R"(["\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t","\u0000","\u00E9"])", true},
      {"[\"caf\xc3\xa9 \xe0\xa4\xb9\xe0\xa4\xbf \xea\xb0\x80 \xf0\x9f\x98\x80\x7f\"]", true},
      {R"(["\ud800"])", false},
      {R"(["\udc00"])", false},
      {R"(["\ud800\u0041"])", false},
      {R"(["\x"])", false},
      {R"(["\u12"])", false},
      {"[\"a\x01\"]", false},
      {"[\"a\nb\"]", false},
      {"[\"\xc3\x28\"]", false},
      {"[\"\xed\xa0\x80\"]", false},
      {"[\"\xe0\x80\x80\"]", false},
      {"[\"\xf4\x90\x80\x80\"]", false},
      {"[true,false,null]", true},
      {"[tru]", false},
      {"[nul]", false},
      {"nulls", false},
      {"{} x", false},
      {"{},", false},
      {"", false},
      {"   ", false},
      {"\xef\xbb\xbf{\"bom\":1}", true},
      {R"({"a":"b)", false},
      {R"({"a":1)", false},
      {"[1,", false},
      {R"({"a"})", false},
      {"{,}", false},
      {"[1,]", false},
      {R"({"a":1,})", false},
      {"{1:2}", false},
      {"[1 2]", false},
      {nested(kMaxJsonDepth, "[", "1", "]"), true},
      {nested(kMaxJsonDepth, R"({"k":)", "1", "}"), true},
      // Deeper than any file of the game nests, refused alike however deep it goes.
      {nested(kMaxJsonDepth + 1, "[", "1", "]"), false},
      {nested(kMaxJsonDepth + 1, R"({"k":)", "1", "}"), false},
      {nested(100000, "[", "1", "]"), false},
      {nested(600, "[", "1", "") + "]", false},
      // Brackets in texts, escaped quotes among them, are no nesting.
      {"[\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"]", true},
  };
  for (const Case& c : cases) {
    const std::string general = parsed(c.text);
    EXPECT_EQ(scanned(c.text), general) << c.text;
    EXPECT_EQ(general.starts_with("ok "), c.reads) << c.text << "\n" << general;
  }
}

// Eight bytes are checked at a time: a byte needing a look of its own must be found at every
// place in a word, and no other byte taken for one.
TEST(ScanJson, FindsEveryKindOfByteWhereverItFallsInAWord) {
  for (int offset = 0; offset < 18; ++offset) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string text = "[\"" + std::string(static_cast<std::size_t>(offset), 'a') +
                               static_cast<char>(byte) + "bcdefghijklmnopq\"]";
      ASSERT_EQ(scanned(text), parsed(text)) << "offset " << offset << ", byte " << byte;
    }
  }
}

// A letter's lead byte and the byte after it, at the limits of every range, followed by bytes
// that do and do not continue it, and cut off by the end of the text.
TEST(ScanJson, ChecksMultiByteLettersAsTheGeneralParserDoes) {
  const std::vector<int> seconds = {0x00, 0x22, 0x5c, 0x7f, 0x80, 0x8f,
                                    0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xff};
  const std::vector<std::string> tails = {"",         "\x80",     "\x80\x80", "\xbf\xbf",
                                          "\x7f\x80", "\xc0\x80", "\x80\x7f"};
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int second : seconds) {
      const std::string letter = {static_cast<char>(lead), static_cast<char>(second)};
      for (const std::string& tail : tails) {
        const std::string text = "[\"ab" + letter + tail + "x\"]";
        ASSERT_EQ(scanned(text), parsed(text)) << std::hex << lead << " " << second;
      }
      const std::string cut = "[\"abcdefgh" + letter;
      ASSERT_EQ(scanned(cut), parsed(cut)) << std::hex << lead << " " << second;
    }
  }
}

// Words of letters are checked several letters at a time: a letter that breaks the word, a
// bad one or another kind, must be found wherever it falls.
TEST(ScanJson, ChecksWordsOfLettersWhereverALetterBreaksThem) {
  const std::vector<std::string> letters = {"\xd0\xb4",     "\xc2\x80",     "\xdf\xbf",
                                            "\xe0\xa4\xb9", "\xe0\xa0\x80", "\xed\x9f\xbf",
                                            "\xe4\xb8\xad", "\xef\xbf\xbf"};
  const std::vector<std::string> breaks = {"",
                                           "\xc1\xbf",
                                           "\xc0\x80",
                                           "\xd0\x41",
                                           "\xd0\xc0",
                                           "\xd0",
                                           "\xe0\x9f\xbf",
                                           "\xed\xa0\x80",
                                           "\xe4\x41\xad",
                                           "\xe4\xb8\x41",
                                           "\xe4\xb8",
                                           "\xf0\x9f\x98\x80",
                                           "\xf0\x8f\xbf\xbf",
                                           "\\n",
                                           "\"",
                                           " ",
                                           "\x01",
                                           "\x80"};
  for (const std::string& letter : letters) {
    for (const std::string& odd : breaks) {
      for (int at = 0; at < 12; ++at) {
        std::string text = "[\"";
        for (int i = 0; i < 12; ++i)
          text += i == at ? odd + letter : letter;
        text += "\"]";
        ASSERT_EQ(scanned(text), parsed(text)) << text;
      }
    }
  }
}

// Every content and translation file, of the test content and the shipped one, and the
// translation tables read from them.
TEST(ScanJson, ReadsEveryContentFileAsTheGeneralParserDoes) {
  const std::filesystem::path testContent = fixtures::fixtureContentDir();
  const std::filesystem::path shipped = std::filesystem::path(MORVANE_CORE_FIXTURES) /
                                        "../../../packages/game_content/assets/content";
  for (const auto& dir : {testContent, shipped}) {
    const Catalog::Texts translations = fixtures::translationTexts(dir);
    Catalog::Texts files = fixtures::contentTexts(dir);
    files.insert(translations.begin(), translations.end());
    for (const auto& [name, text] : files) {
      const std::string general = parsed(text);
      EXPECT_TRUE(general.starts_with("ok ")) << dir << " " << name;
      EXPECT_EQ(scanned(text), general) << dir << " " << name;
    }
    for (const auto& [language, text] : translations) {
      const auto read = [&](auto reader) {
        try {
          return std::make_pair(reader(text, nullptr), std::string());
        } catch (const CoreError& e) {
          return std::make_pair(ContentTranslations::Table(), std::string(e.what()));
        }
      };
      EXPECT_EQ(read(ContentTranslations::parseTable), read(ContentTranslations::parseTableTree))
          << dir << " " << language;
    }
  }
}

}  // namespace
}  // namespace morvane
