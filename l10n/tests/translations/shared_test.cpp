#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace morvane {
namespace {

using Json = nlohmann::ordered_json;

const char* const kTranslated[] = {"ar", "de", "es", "fr", "hi", "ja", "ko", "ru", "ur", "zh"};

Json readMessages(const std::string& code) {
  std::ifstream in(std::string(MORVANE_L10N_MESSAGES) + "/" + code + ".json");
  EXPECT_TRUE(in) << code;
  return Json::parse(in);
}

// Keys whose text may legitimately stay as in English: names, codes, symbols.
std::set<std::string> allowedSameAsEnglish(const std::string& code) {
  std::set<std::string> keys;
  std::ifstream in(std::string(MORVANE_L10N_TRANSLATION_TESTS) + "/" + code +
                   "_same_as_english.txt");
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    if (words >> key) keys.insert(key);
  }
  return keys;
}

TEST(Translations, NoTextStaysEnglishUnlessListed) {
  const Json english = readMessages("en");
  for (const char* code : kTranslated) {
    const Json texts = readMessages(code);
    const std::set<std::string> allowed = allowedSameAsEnglish(code);
    for (const auto& [key, value] : english.items()) {
      if (key.starts_with("@")) continue;
      ASSERT_TRUE(texts.contains(key)) << code << " lacks " << key;
      const bool same = texts[key] == value;
      if (allowed.count(key)) {
        EXPECT_TRUE(same) << code << ": " << key << " is listed as English but is translated";
      } else {
        EXPECT_FALSE(same) << code << ": " << key << " still carries the English text";
      }
    }
  }
}

TEST(Translations, MorvaneIsNeverTranslated) {
  for (const char* code : kTranslated) {
    const Json texts = readMessages(code);
    EXPECT_EQ(texts["appTitle"], "Morvane") << code;
  }
}

}  // namespace
}  // namespace morvane
