/*
 * Checks how platform locales turn into one game language code, first through a table of locale
 * lists given to resolve, then through a live object whose update is heard by a watcher.
 */
#include "state/system_language.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(SystemLanguage, TakesTheFirstSupportedLanguageOfThePlatformsLocales) {
  struct Case {
    QStringList locales;
    const char* expected;
  };
  // Order decides, not closeness: "pt_BR" is passed over, "ur_PK" gives "ur", and "ar" after it no
  // longer counts. Both "-" and "_" separators are accepted, and a list with no match ends in
  // "en".
  const Case cases[] = {
      {{"it-IT", "de-DE"}, "de"},
      {{"it-IT"}, "en"},
      {{}, "en"},
      {{"zh-Hant-TW"}, "zh"},
      {{"pt_BR", "ur_PK", "ar"}, "ur"},
      {{"fr-CA", "en-US"}, "fr"},
      {{"iw-IL", "ja"}, "ja"},  // "iw" reads as Hebrew, which the game does not speak
      {{"in-ID", "ko-KR"}, "ko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locales.join(u','));
    EXPECT_EQ(SystemLanguage::resolve(c.locales), c.expected);
  }
}

TEST(SystemLanguage, UpdateFollowsThePlatformAndTellsWatchers) {
  SystemLanguage language({QStringLiteral("it")});
  EXPECT_EQ(language.get(), "en");
  std::string heard;
  auto sub = language.state().watch([&](const std::string& code) { heard = code; });
  EXPECT_EQ(language.update({QStringLiteral("es-MX")}), "es");
  EXPECT_EQ(heard, "es");
}

}  // namespace
}  // namespace morvane
