/*
 * Checks the shipped game content against itself: translations, references between records, the
 * order in which the campaign opens features, and the wording of stories, achievements and news.
 * Tests read the content in two ways: through the loaded catalog, and through the raw JSON files,
 * where repeated ids and the English strings can still be seen as written. The English strings
 * gathered from those files are the keys of the translation tables, which ties together the tests
 * for missing, stale and badly agreeing texts. A second helper reads whole numbers out of any
 * script and serves the tests that keep figures out of prose. One test also plays custom games and
 * saves them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string_view>

#include "content/goal_vocabulary.h"
#include "goals/goals.h"
#include "save/save_codec.h"
#include "support/playthrough.h"

namespace morvane::content {
namespace {

Json readContentFile(const std::filesystem::path& path) {
  return parseJson(readTextFile(path));
}

// Members whose values are content texts shown to the player.
const std::set<std::string, std::less<>> kTextKeys{
    "name", "description", "title", "text", "story", "lesson", "label", "term", "job"};

// Walks the JSON recursively, with `key` holding the name of the nearest enclosing object member.
// Arrays pass the key on unchanged, so {"text": ["a", "b"]} yields both strings. The root call
// passes an empty key, which is not in kTextKeys, so a bare string at the top of a file is
// ignored.
void collectTexts(const Json& value, std::string_view key, std::set<std::string>& out) {
  if (value.is_object()) {
    for (const auto& [k, v] : value.items()) {
      // Inside "terms" the member names are free, so they can't be matched against kTextKeys; each
      // string value counts as a text whatever its key.
      if (k == "terms" && v.is_object()) {
        for (const auto& [term, text] : v.items()) {
          if (text.is_string()) out.insert(text.get<std::string>());
        }
        // The members were handled above; going on to the recursive call would judge them again by
        // their own names.
        continue;
      }
      collectTexts(v, k, out);
    }
  } else if (value.is_array()) {
    for (const Json& v : value)
      collectTexts(v, key, out);
  } else if (value.is_string() && kTextKeys.contains(key)) {
    const auto& text = value.get_ref<const std::string&>();
    // An empty text has nothing to translate, and collecting it would make the translation tests
    // demand an entry for it.
    if (!text.empty()) out.insert(text);
  }
}

// The set merges a wording used by several records into one entry, in line with translations being
// looked up by the English text and not by record.
std::set<std::string> englishTexts() {
  std::set<std::string> texts;
  for (std::string_view name : Catalog::kContentFiles) {
    collectTexts(readContentFile(shippedContentDir() / name), "", texts);
  }
  return texts;
}

// Returns a set, so comparing two results ignores order and repetition: a translation may move
// {amount} to another place in the sentence, but may not drop it or bring in a different one.
std::set<std::string> placeholders(const std::string& text) {
  static const std::regex pattern("\\{[a-z]+\\}");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    out.insert(it->str());
  }
  return out;
}

TEST(ShippedContent, LoadsWithEveryTranslation) {
  const auto catalog = shippedCatalog();
  for (std::string_view code : Catalog::kTranslationLanguages) {
    EXPECT_TRUE(catalog->translations.hasLanguage(code)) << code;
  }
}

TEST(ShippedContent, EveryTextIsTranslatedInEveryLanguage) {
  const auto catalog = shippedCatalog();
  const std::set<std::string> texts = englishTexts();
  // Guards against an empty pass: if the content keys were renamed and collectTexts() found next
  // to nothing, the loops below would succeed without checking much.
  ASSERT_GT(texts.size(), 500u);
  for (std::string_view code : Catalog::kTranslationLanguages) {
    // Missing texts are gathered per language, so a new untranslated batch gives one failure with
    // a count and a first example instead of one failure per text.
    std::vector<std::string> missing;
    for (const std::string& english : texts) {
      const std::string* translated = catalog->translations.lookup(code, english);
      if (!translated) {
        missing.push_back(english);
      } else {
        EXPECT_EQ(placeholders(*translated), placeholders(english))
            << code << ": \"" << *translated << "\" for \"" << english << "\"";
      }
    }
    EXPECT_TRUE(missing.empty()) << code << " lacks " << missing.size() << " texts, first \""
                                 << (missing.empty() ? "" : missing.front()) << "\"";
  }
}

// A translation keyed by a text the content no longer has is a sign that the English changed.
TEST(ShippedContent, TranslationFilesHoldNoStaleTexts) {
  // This is the reverse of the test above. Together they require the keys of each translation file
  // to be exactly the strings collectTexts() finds, so a member name added to kTextKeys also
  // widens what the files must hold.
  const std::set<std::string> texts = englishTexts();
  for (std::string_view code : Catalog::kTranslationLanguages) {
    const auto path = shippedContentDir() / "i18n" / (std::string(code) + ".json");
    // Stops here with the path in the message, before the file is read.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const Json file = readContentFile(path);
    for (const auto& [english, translated] : file.items()) {
      EXPECT_TRUE(texts.contains(english)) << code << " translates an unknown text: " << english;
    }
  }
}

TEST(ShippedContent, HoldsTheIdsTheGameReliesOn) {
  const Catalog& c = *shippedCatalog();
  const LevelDef& first = c.level("first_tarnel");
  EXPECT_EQ(first.title.toString(), "First Tarnel");
  EXPECT_EQ(first.start.character.value_or(""), "maya");
  EXPECT_EQ(first.start.name.toString(), "Maya");
  for (const char* feature : {"bank.rd", "bank.fd"}) {
    EXPECT_NE(std::find(first.unlocks.begin(), first.unlocks.end(), feature), first.unlocks.end())
        << feature;
  }
  for (const char* product : {"personal", "home", "education", "fdLoan"}) {
    EXPECT_TRUE(c.loanProducts.contains(product)) << product;
  }
  EXPECT_TRUE(c.events.contains("burnout"));
  for (const char* difficulty : {"easy", "normal", "hard", "brutal"}) {
    EXPECT_TRUE(c.difficulties.contains(difficulty)) << difficulty;
  }
  ASSERT_TRUE(c.regions.contains("generic"));
  // The two flags ask that at least one region uses Indian digit grouping and at least one writes
  // its symbol after the amount; it doesn't matter which regions these are.
  bool indian = false;
  bool symbolAfter = false;
  for (const RegionPreset& region : c.regions) {
    const std::string& id = region.id;
    // Must hold before the at() below, which needs an existing currency.
    ASSERT_TRUE(c.currencies.contains(region.currency)) << id;
    const Currency& currency = c.currencies.at(region.currency);
    indian = indian || currency.grouping == "indian";
    symbolAfter = symbolAfter || currency.symbolAfter;
  }
  EXPECT_TRUE(indian);
  EXPECT_TRUE(symbolAfter);
  EXPECT_FALSE(c.levelsInChapter("free").empty());
}

TEST(ShippedContent, EveryLessonHasItsGlossaryEntry) {
  const Catalog& c = *shippedCatalog();
  // Pairs a feature with the id of its glossary entry. The two often differ ("funds" and
  // "mutual_fund", "realEstate" and "mortgage"), so both are spelled out, and the entry must name
  // the feature in return.
  const std::vector<std::pair<std::string, std::string>> lessons{
      {"bank.fd", "fd"},        {"bank.rd", "rd"},          {"loans", "emi"},
      {"card", "credit_card"},  {"insurance", "insurance"}, {"education", "education"},
      {"funds", "mutual_fund"}, {"funds.sip", "sip"},       {"stocks", "stock"},
      {"etfs", "etf"},          {"bonds", "bond"},          {"realEstate", "mortgage"},
      {"business", "business"}};
  for (const auto& [feature, id] : lessons) {
    const auto it = std::find_if(c.glossary.begin(), c.glossary.end(),
                                 [&](const GlossaryEntry& e) { return e.id == id; });
    // Stops the test when the entry is absent, since the next lines dereference the iterator.
    ASSERT_NE(it, c.glossary.end()) << id;
    EXPECT_EQ(it->feature.value_or(""), feature) << id;
    EXPECT_FALSE(it->text.toString().empty()) << id;
  }
}

// The features that a level's scripted events open during play, in script order.
std::vector<std::string> scriptedUnlocks(const Catalog& c, const LevelDef& level) {
  std::vector<std::string> features;
  for (const ScriptedEventDef& s : level.scripted) {
    const EventDef* event = c.events.find(s.event);
    // An unknown event is passed over here; ReferencesPointAtRecords is the test that reports it.
    if (event == nullptr) continue;
    // Only the event's own effects are read. An unlock placed inside one of its options depends on
    // the player's choice and is not counted as opened by the level.
    for (const EffectDef& e : event->effects) {
      // An unlock without a feature gives an empty string, which ScriptedUnlocksOpenANewFeature
      // then rejects as unknown.
      if (e.type == "unlock") features.push_back(e.raw.value("feature", std::string()));
    }
  }
  return features;
}

// The campaign teaches every feature somewhere outside free play, and its levels chain.
TEST(ShippedContent, CampaignIntroducesEveryFeatureAndChains) {
  const Catalog& c = *shippedCatalog();
  std::set<std::string> introduced;
  int chapters = 0;
  int levels = 0;
  for (const ChapterDef& chapter : c.chapters) {
    const auto inChapter = c.levelsInChapter(chapter.id);
    // Free play stays out of the chapter and level counts and out of `introduced`, so a feature
    // offered only there still fails the list at the end.
    if (chapter.id == "free") {
      for (const LevelDef* level : inChapter)
        EXPECT_TRUE(level->freePlay) << level->id;
      continue;
    }
    ++chapters;
    levels += static_cast<int>(inChapter.size());
    for (const LevelDef* level : inChapter) {
      // A feature counts as introduced either when the level offers it from the start or when one
      // of its scripted events opens it during play.
      introduced.insert(level->unlocks.begin(), level->unlocks.end());
      const auto opened = scriptedUnlocks(c, *level);
      introduced.insert(opened.begin(), opened.end());
      EXPECT_FALSE(level->goals.empty()) << level->id;
      EXPECT_TRUE(level->monthLimit.has_value()) << level->id;
      EXPECT_FALSE(level->story.toString().empty()) << level->id;
      EXPECT_FALSE(level->lesson.toString().empty()) << level->id;
      // The first level is the sole campaign level that may lack a prerequisite. A new opening
      // level under another id would have to be named here.
      if (level->id != "first_tarnel") {
        ASSERT_TRUE(level->requires_.has_value()) << level->id;
        EXPECT_TRUE(c.levels.contains(*level->requires_)) << level->id;
      }
    }
  }
  // These are lower bounds, so adding chapters or levels needs no change here, while losing a
  // large part of the campaign is noticed.
  EXPECT_GE(chapters, 5);
  EXPECT_GE(levels, 25);
  for (const char* feature :
       {"bank.fd", "bank.rd", "loans", "funds", "funds.sip", "stocks", "card", "insurance",
        "education", "realEstate", "business", "etfs", "bonds"}) {
    EXPECT_TRUE(introduced.contains(feature)) << feature;
  }
}

// An invitation that opens a feature the level already offers would change nothing; one that
// opens an unknown feature would open nothing.
TEST(ShippedContent, ScriptedUnlocksOpenANewFeature) {
  const Catalog& c = *shippedCatalog();
  // Holds the same features as the list in CampaignIntroducesEveryFeatureAndChains; a new feature
  // has to be added to both.
  const std::set<std::string> known{"bank.fd",  "bank.rd", "loans",     "funds",     "funds.sip",
                                    "stocks",   "card",    "insurance", "education", "realEstate",
                                    "business", "etfs",    "bonds"};
  for (const LevelDef& level : c.levels) {
    for (const std::string& feature : scriptedUnlocks(c, level)) {
      EXPECT_TRUE(known.contains(feature)) << level.id << ": " << feature;
      EXPECT_EQ(std::find(level.unlocks.begin(), level.unlocks.end(), feature), level.unlocks.end())
          << level.id << " already opens " << feature;
    }
  }
}

TEST(ShippedContent, ReferencesPointAtRecords) {
  const Catalog& c = *shippedCatalog();
  for (const LevelDef& level : c.levels) {
    const std::string& id = level.id;
    // A level without its own deck gives an empty list and so passes. The temporary vector lives
    // until the loop ends because the range binds to it directly.
    for (const std::string& event : level.eventDeck.value_or(std::vector<std::string>{})) {
      EXPECT_TRUE(c.events.contains(event)) << id << " deck: " << event;
    }
    for (const ScriptedEventDef& s : level.scripted) {
      EXPECT_TRUE(c.events.contains(s.event)) << id << " script: " << s.event;
    }
    EXPECT_TRUE(c.difficulties.contains(level.difficulty)) << id;
    if (level.startRegime) {
      // The lookup itself is the check: the result is dropped, and an exception fails the test
      // with the level's id.
      EXPECT_NO_THROW(c.economy.regime(*level.startRegime)) << id;
    }
    for (const StartHolding& h : level.start.holdings) {
      if (h.kind == "fund") {
        EXPECT_TRUE(c.funds.contains(h.id)) << id << ": " << h.id;
      }
      if (h.kind == "stock") {
        // A holding of kind "stock" may name either a company or an ETF, so an id found in one of
        // the two collections is enough.
        EXPECT_TRUE(c.companies.contains(h.id) || c.etfs.contains(h.id)) << id << ": " << h.id;
      }
    }
  }
  std::set<std::string> covered;
  for (const InsuranceDef& policy : c.insurance)
    covered.insert(policy.covers);
  // Layoff cover is asked for by name, so it stays required even if no event lists it as
  // insurable.
  EXPECT_TRUE(covered.contains("layoff"));
  for (const EventDef& event : c.events) {
    const std::string& id = event.id;
    if (event.insurable) {
      EXPECT_TRUE(covered.contains(*event.insurable)) << id << ": no policy covers it";
    }
    // Joins the event's own effects and those of its options, so the checks below apply to both.
    // The pointers refer into the catalog, which is not changed during the test.
    std::vector<const EffectDef*> effects;
    for (const EffectDef& e : event.effects)
      effects.push_back(&e);
    for (const EventOptionDef& o : event.options) {
      for (const EffectDef& e : o.effects)
        effects.push_back(&e);
    }
    for (const EffectDef* e : effects) {
      if (e->type == "business") {
        EXPECT_TRUE(c.businesses.contains(e->raw.value("id", std::string()))) << id;
      }
      if (e->type == "loan") {
        // A loan effect that leaves out its months reads as 0 here and fails, so the term must be
        // written out.
        EXPECT_GE(e->months.value_or(0), 1) << id;
      }
    }
  }
  const std::set<std::string> categories{"start",   "saving",   "debt",     "investing",
                                         "markets", "property", "business", "protection",
                                         "choices", "wealth",   "career"};
  for (const AchievementDef& a : c.achievements) {
    // The achievement "completionist" is the one record allowed a category outside this list; a
    // new category must be added above.
    EXPECT_TRUE(categories.contains(a.category) || a.id == "completionist") << a.id;
    // get_if gives null unless the condition holds that alternative, so each of these blocks runs
    // only for its own kind of condition, and other kinds pass without a reference check.
    if (const auto* e = std::get_if<EventCondition>(&a.when.kind)) {
      EXPECT_TRUE(c.events.contains(e->event)) << a.id;
    }
    if (const auto* e = std::get_if<ChoiceCondition>(&a.when.kind)) {
      // The event must exist before its options are fetched with at().
      ASSERT_TRUE(c.events.contains(e->event)) << a.id;
      const auto& options = c.events.at(e->event).options;
      EXPECT_TRUE(std::any_of(options.begin(), options.end(), [&](const EventOptionDef& o) {
        return o.id == e->option;
      })) << a.id;
    }
    if (const auto* k = std::get_if<CareerCondition>(&a.when.kind)) {
      // The text after the prefix is the id: "level:first_tarnel" has a six-character prefix, so
      // substr(6) leaves "first_tarnel". The "chapter:" prefix below has eight characters. Stats
      // with neither prefix are not checked here.
      if (k->stat.starts_with("level:")) {
        EXPECT_TRUE(c.levels.contains(k->stat.substr(6))) << a.id;
      }
      if (k->stat.starts_with("chapter:")) {
        EXPECT_FALSE(c.levelsInChapter(k->stat.substr(8)).empty()) << a.id;
      }
    }
  }
}

}  // namespace
}  // namespace morvane::content

namespace morvane::content {
namespace {

// The custom game builds its level from the player's choices; each choice must start a game
// that runs on the shipped content.
TEST(ShippedContent, CustomGamesStartAndRun) {
  const auto catalog = shippedCatalog();
  const GameEngine engine(catalog);
  struct Debt {
    const char* name;
    Json loans;
    Json card;
    int score;
  };
  const int salary = 3500;
  // A null loans or card means the player has none. Principals follow the salary: with 3500 the
  // car loan is 14000 and the personal loan 10500, so changing the salary keeps the proportions.
  const Debt debts[] = {
      {"none", nullptr, nullptr, 700},
      {"carLoan",
       Json::array({{{"kind", "personal"},
                     {"label", "Car loan"},
                     {"principal", salary * 4},
                     {"ratePct", 9},
                     {"tenureMonths", 60},
                     {"monthsElapsed", 6}}}),
       nullptr, 680},
      {"heavy",
       Json::array({{{"kind", "personal"},
                     {"label", "Personal loan"},
                     {"principal", salary * 3},
                     {"ratePct", 18},
                     {"tenureMonths", 48},
                     {"monthsElapsed", 6}}}),
       Json{{"balance", salary}}, 610},
  };
  // The leading nullopt adds the case of a level that names no starting regime, next to one case
  // for each regime in the content.
  std::vector<std::optional<std::string>> regimes{std::nullopt};
  for (const RegimeDef& r : catalog->economy.regimes)
    regimes.push_back(r.id);
  // Each combination gets its own seed, counted up in loop order. Adding a debt profile,
  // difficulty or regime therefore shifts the seeds of the games after it, which can bring out a
  // failure unrelated to the added entry.
  std::int64_t seed = 1;
  for (const Debt& debt : debts) {
    for (const char* difficulty : {"easy", "normal", "hard", "brutal"}) {
      for (const auto& regime : regimes) {
        Json start{{"character", "you"}, {"name", "You"},    {"job", "Your job"},
                   {"cash", 2000},       {"salary", salary}, {"creditScore", debt.score}};
        start["expenses"] = Json::array(
            {{{"id", "rent"}, {"label", "Rent"}, {"amount", 1100}},
             {{"id", "food"}, {"label", "Groceries"}, {"amount", 450}},
             {{"id", "transport"}, {"label", "Transport"}, {"amount", 150}},
             {{"id", "fun"}, {"label", "Going out"}, {"amount", 250}, {"category", "fun"}}});
        // Null entries are left out of the JSON altogether, so the level is built from absent
        // members and not from members set to null.
        if (!debt.loans.is_null()) start["loans"] = debt.loans;
        if (!debt.card.is_null()) start["card"] = debt.card;
        Json level{{"id", "custom"},   {"chapter", "free"},        {"order", 0},
                   {"freePlay", true}, {"title", "Your own life"}, {"difficulty", difficulty}};
        if (regime) level["startRegime"] = *regime;
        level["start"] = start;
        SCOPED_TRACE(std::string(debt.name) + " " + difficulty + " " + regime.value_or("-"));
        Script idle = Script::idle("custom");
        idle.maxMonths = 36;
        // The starting state is built from the JSON level and handed to play(), and both get the
        // same seed.
        const PlayLog log =
            play(engine, idle, seed, nullptr,
                 std::make_shared<const GameState>(engine.newCustomGame(level, seed)));
        ++seed;
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(log.problems.empty()) << log.problems.front();
        // The game must either get past its 36 months or end by its own rules. A run that stops
        // earlier while still in play fails.
        EXPECT_TRUE(log.state->month > 36 || log.state->status != GameStatus::playing);
        // What was played saves and loads as the same game.
        const std::string text = SaveCodec::encode(SaveGame{*log.state, log.commands, {}});
        // Comparing the encoded text before and after a round trip covers every field the codec
        // writes, without needing an equality operator on the state.
        EXPECT_EQ(SaveCodec::encode(SaveCodec::decode(text, *catalog)), text);
      }
    }
  }
}

}  // namespace
}  // namespace morvane::content

namespace morvane::content {
namespace {

// A repeated id silently replaces the earlier record, so content must not repeat one.
void collectDuplicateIds(const Json& value, const std::string& where,
                         std::vector<std::string>& out) {
  if (value.is_object()) {
    for (const auto& [k, v] : value.items()) {
      // An effect's "id" names the record it acts on, not the effect.
      if (k != "effects") collectDuplicateIds(v, where + "/" + k, out);
    }
  } else if (value.is_array()) {
    // Ids need to be unique only within one array, so each array starts with a fresh set and two
    // different lists may use the same id. An id that occurs three times is reported twice, once
    // for each repeat.
    std::set<std::string> seen;
    for (const Json& element : value) {
      if (element.is_object() && element.contains("id") && element["id"].is_string()) {
        const std::string id = element["id"].get<std::string>();
        if (!seen.insert(id).second) out.push_back(where + ": " + id);
      }
      // Elements keep their array's path without an index, so a nested list under "goals" of any
      // element is reported as the same ".../goals"; the id in the message tells them apart.
      collectDuplicateIds(element, where, out);
    }
  }
}

TEST(ShippedContent, NoFileRepeatsAnId) {
  std::vector<std::string> repeated;
  for (std::string_view name : Catalog::kContentFiles) {
    // The raw files are read because the catalog can't show a repeat: by the time it is loaded,
    // one record has taken the other's place.
    collectDuplicateIds(parseJson(readTextFile(shippedContentDir() / name)), std::string(name),
                        repeated);
  }
  // News templates share one id space across their lists.
  const Catalog& c = *shippedCatalog();
  // Compares the sum of all list lengths with the number of entries by id. Two templates sharing
  // an id take one entry, so 40 templates with one repeat would give 39. A new news list has to be
  // added to this sum.
  std::size_t templates = c.news.tips.size() + c.news.companyPositive.size() +
                          c.news.companyNegative.size() + c.news.sectorPositive.size() +
                          c.news.sectorNegative.size() + c.news.rumorPositive.size() +
                          c.news.rumorNegative.size();
  for (const auto& [regime, list] : c.news.macro)
    templates += list.size();
  EXPECT_EQ(c.newsById().size(), templates) << "a news template id is used twice";
  EXPECT_TRUE(repeated.empty()) << repeated.front();
}

// The whole numbers written in a text, in any script's digits, with their group separators
// ("1,500", "1.500", "1 500", "۱۵۰۰" all read 1500).
std::vector<std::int64_t> numbersIn(const std::string& text) {
  // Code points as digits (0-9), single separators (-1) or anything else (-2).
  std::vector<int> marks;
  // Decodes UTF-8 by hand, one code point per pass, so that a digit of several bytes becomes a
  // single mark.
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "۱" (bytes DB B1) this gives 0x1B, and adding the six low bits of B1 below
    // makes U+06F1.
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    int mark = -2;
    // Each entry is the zero of a block of ten consecutive digits, so the distance from it is the
    // digit's value: U+06F1 less U+06F0 gives 1.
    for (const char32_t zero : {U'0', U'\u0660', U'\u06F0', U'\u0966', U'\uFF10'}) {
      if (code >= zero && code <= zero + 9) mark = static_cast<int>(code - zero);
    }
    // Full stop, comma and plain space are also ordinary punctuation, so a mark of -1 only means
    // that a separator is possible; the grouping below decides whether it joins digits.
    if (mark == -2 &&
        std::u32string_view(U",. \u00A0\u202F\u066C'").find(code) != std::u32string_view::npos)
      mark = -1;
    marks.push_back(mark);
  }
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < marks.size();) {
    if (marks[i] < 0) {
      ++i;
      continue;
    }
    // A run of digit groups joined by single separators: one grouped number when every group
    // after the first has three digits, else one number per group.
    std::vector<std::pair<std::int64_t, int>> groups;  // value, digit count
    while (i < marks.size()) {
      std::int64_t value = 0;
      int digits = 0;
      for (; i < marks.size() && marks[i] >= 0; ++i, ++digits)
        value = value * 10 + marks[i];
      groups.emplace_back(value, digits);
      // Joins only across exactly one separator with a digit right after it. In "655. In 1" the
      // full stop is followed by a space, so the run ends at 655; "1,500" goes on and gives the
      // groups 1 and 500.
      if (i + 1 < marks.size() && marks[i] == -1 && marks[i + 1] >= 0) {
        ++i;
      } else {
        break;
      }
    }
    // "10 500" has groups of two and three digits and becomes 10 * 1000 + 500 = 10500. "1.50"
    // fails on its two-digit second group and gives 1 and 50. A lone "1500" fails on its
    // four-digit first group, yet the other branch still returns 1500.
    const bool grouped =
        groups.front().second <= 3 &&
        std::all_of(groups.begin() + 1, groups.end(), [](const auto& g) { return g.second == 3; });
    if (grouped) {
      std::int64_t whole = 0;
      for (const auto& [value, digits] : groups)
        whole = whole * 1000 + value;
      out.push_back(whole);
    } else {
      for (const auto& group : groups)
        out.push_back(group.first);
    }
  }
  return out;
}

TEST(ShippedContent, NumbersInTextsAreReadAcrossScriptsAndGroupings) {
  // The cases cover three separators, a comma that ends a number, three digit scripts beside
  // ASCII, a separator followed by another, and a text without digits.
  const std::vector<std::pair<std::string, std::vector<std::int64_t>>> cases{
      {"keep 1,500 and 4.000 or 10 500, then 2", {1500, 4000, 10500, 2}},
      {"۱۵۰۰ और १,५०० और ２５００", {1500, 1500, 2500}},
      {"up to 655. In 1 year", {655, 1}},
      {"no figure here", {}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(numbersIn(text), expected) << text;
}

// A story sits beside its level's goals, which the briefing writes in the region's currency and
// which may be retuned: a story that repeats a target, a month bound or a start figure, or any
// amount at all, soon disagrees with the goal line next to it.
TEST(ShippedContent, StoriesNameNoFigureOfTheirLevel) {
  const Catalog& c = *shippedCatalog();
  std::vector<std::string> languages{"en"};
  for (std::string_view code : Catalog::kTranslationLanguages)
    languages.emplace_back(code);
  for (const LevelDef& level : c.levels) {
    // Start amounts are divided by 100 to reach the whole units a text would name, while goal
    // values below are taken as they stand. The division is integral: 250050 is looked for as
    // 2500.
    std::set<std::int64_t> figures{level.start.cash.value() / 100,
                                   level.start.salary.value() / 100};
    for (const auto* goals : {&level.goals, &level.twoStarGoals, &level.threeStarGoals}) {
      for (const GoalDef& goal : *goals)
        figures.insert(static_cast<std::int64_t>(std::llround(goal.value)));
    }
    // The optional bounds have a common type, so they can share one loop; an absent one adds no
    // forbidden figure.
    for (const auto& bound :
         {level.monthLimit, level.twoStarMonths, level.threeStarMonths, level.start.creditScore}) {
      if (bound) figures.insert(*bound);
    }
    for (const std::string& language : languages) {
      const std::string story = level.story.resolve(language, c.translations);
      for (const std::int64_t n : numbersIn(story)) {
        // Small numbers are allowed unless they match a figure of this level: with a month limit
        // of 12, a story may say 7 but not 12. From 1000 upwards every number is refused, a
        // calendar year included.
        EXPECT_FALSE(figures.contains(n) || n >= 1000)
            << level.id << " (" << language << ") names " << n << ": " << story;
      }
    }
  }
}

// An achievement's amount is filled in by the app in the player's currency from its condition;
// a figure written into the text stays in crowns whatever the region.
TEST(ShippedContent, AchievementTextsLeaveTheirAmountsToTheApp) {
  const Catalog& c = *shippedCatalog();
  std::vector<std::string> languages{"en"};
  for (std::string_view code : Catalog::kTranslationLanguages)
    languages.emplace_back(code);
  int withAmount = 0;
  for (const AchievementDef& a : c.achievements) {
    // Only goals on money metrics count as amounts. A goal on another metric may be named in the
    // text as long as its number stays below 1000.
    std::set<std::int64_t> amounts;
    if (const auto* state = std::get_if<StateCondition>(&a.when.kind)) {
      for (const GoalDef& goal : state->all) {
        const MetricDef* metric = Metrics::find(goal.metric);
        // An unknown metric name gives null and is passed over.
        if (metric && metric->kind == MetricKind::money)
          amounts.insert(static_cast<std::int64_t>(std::llround(goal.value)));
      }
    }
    const bool placeholder = a.description.toString().find("{amount}") != std::string::npos;
    if (placeholder) {
      ++withAmount;
      // The amount comes from a money goal in the achievement's state condition, so a description
      // with the placeholder but another kind of condition would have no value to show.
      EXPECT_FALSE(amounts.empty()) << a.id << " has {amount} but no money goal to fill it";
    }
    for (const std::string& language : languages) {
      for (const LocalizedText* text : {&a.title, &a.description}) {
        const std::string shown = text->resolve(language, c.translations);
        for (const std::int64_t n : numbersIn(shown)) {
          EXPECT_FALSE(amounts.contains(n) || n >= 1000)
              << a.id << " (" << language << ") names " << n << ": " << shown;
        }
      }
    }
  }
  // Fails if no description uses the placeholder any more, since the check inside the loop would
  // then never run.
  EXPECT_GT(withAmount, 0);
}

// French sets ":", ";", "?", "!" and "»" off from the word before, and "«" from the word after,
// with a no-break space (or a narrow one), so a line never starts with the mark alone.
TEST(ShippedContent, FrenchTextsSpaceTheirPunctuationWithoutABreak) {
  const ContentTranslations& translations = shippedCatalog()->translations;
  const ContentTranslations::Table* french = translations.table("fr");
  ASSERT_TRUE(french);
  // Both spaces are compared as whole UTF-8 sequences at the end of the preceding text. Empty text
  // has neither ending, so a mark at the very start of a string fails.
  const auto spaced = [](std::string_view before) {
    return before.ends_with("\u00A0") || before.ends_with("\u202F");
  };
  for (const auto& [english, text] : *french) {
    // Stepping by bytes works in UTF-8: the ASCII marks never occur inside a longer sequence, and
    // the guillemets match only where their first byte stands. Each mark is judged alone, so the
    // second mark of "?!" needs its own space too.
    for (std::size_t at = 0; at < text.size(); ++at) {
      const std::string_view head = std::string_view(text).substr(0, at);
      const std::string_view rest = std::string_view(text).substr(at);
      const bool closing = std::string_view(":;?!").find(text[at]) != std::string_view::npos ||
                           rest.starts_with("\u00BB");
      if (closing) {
        EXPECT_TRUE(spaced(head)) << "before \"" << rest.substr(0, 2) << "\": " << text;
      }
      if (rest.starts_with("\u00AB")) {
        // The opening guillemet takes two bytes, so substr(2) is the text right after it.
        EXPECT_TRUE(rest.substr(2).starts_with("\u00A0") || rest.substr(2).starts_with("\u202F"))
            << "after \u00AB: " << text;
      }
    }
  }
}

// A product is named through a placeholder the app fills with the region's own name; any other
// braces in a title or description would be shown to the player as they are.
TEST(ShippedContent, AchievementTextsUseOnlyPlaceholdersTheAppFills) {
  const Catalog& c = *shippedCatalog();
  // Wider than the pattern in placeholders(): anything between braces matches, capitals, digits
  // and spaces included, so an unexpected name is caught below and not overlooked.
  const std::regex placeholder(R"(\{[^}]*\})");
  const std::set<std::string> filled = {"{amount}",  "{fd}",  "{fdShort}",  "{rd}",
                                        "{rdShort}", "{sip}", "{sipShort}", "{emi}"};
  std::vector<std::string> languages{"en"};
  for (std::string_view code : Catalog::kTranslationLanguages)
    languages.emplace_back(code);
  int products = 0;
  for (const AchievementDef& a : c.achievements) {
    for (const LocalizedText* text : {&a.title, &a.description}) {
      const std::string english = text->toString();
      std::set<std::string> inEnglish;
      for (auto it = std::sregex_iterator(english.begin(), english.end(), placeholder);
           it != std::sregex_iterator(); ++it)
        inEnglish.insert(it->str());
      // Counts the distinct product placeholders of the English text. count() is 0 or 1, so a text
      // with {amount} and {fd} adds 2 - 1 = 1. The total must end above zero, or the rule would
      // have been tested on nothing.
      products += static_cast<int>(inEnglish.size() - inEnglish.count("{amount}"));
      for (const std::string& language : languages) {
        const std::string shown = text->resolve(language, c.translations);
        std::set<std::string> found;
        for (auto it = std::sregex_iterator(shown.begin(), shown.end(), placeholder);
             it != std::sregex_iterator(); ++it) {
          found.insert(it->str());
          EXPECT_TRUE(filled.contains(it->str())) << a.id << " (" << language << "): " << shown;
        }
        // Compares the sets as well, since a translation that drops a placeholder would still pass
        // the check on known names.
        EXPECT_EQ(found, inEnglish) << a.id << " (" << language << "): " << shown;
      }
    }
  }
  EXPECT_GT(products, 0);
}

// A product's name is a placeholder whose words differ by region, and in Hindi and Urdu so does
// its gender (जमा is feminine, खाता masculine): no word that agrees with it stands just before it.
TEST(ShippedContent, HindiAndUrduLeaveAProductsNameNoGenderToAgreeWith) {
  const Catalog& c = *shippedCatalog();
  const std::regex product(R"(\{(fd|fdShort|rd|rdShort|sip|sipShort|emi)\})");
  // Holds the listed Hindi forms first and then the Urdu ones. Words are compared whole, so each
  // inflected form needs its own entry.
  const std::set<std::string> agreeing = {"पहला", "पहली", "पहले",  "दूसरा", "दूसरी",  "दूसरे",   "अपना",
                                          "अपनी", "अपने",  "उसका", "उसकी", "उसके",   "नया",   "नई",
                                          "नए",   "پہلا", "پہلی", "پہلے", "دوسرا", "دوسری", "دوسرے",
                                          "اپنا", "اپنی", "اپنے", "نیا",  "نئی",   "نئے"};
  int named = 0;
  for (const std::string& english : englishTexts()) {
    if (!std::regex_search(english, product)) continue;
    for (const char* language : {"hi", "ur"}) {
      const std::string* shown = c.translations.lookup(language, english);
      // A missing translation is reported by EveryTextIsTranslatedInEveryLanguage, so it is
      // skipped here.
      if (!shown) continue;
      for (auto it = std::sregex_iterator(shown->begin(), shown->end(), product);
           it != std::sregex_iterator(); ++it) {
        ++named;
        // position() counts bytes from the start of the whole string, which is what substr()
        // expects even though the text is not ASCII.
        const std::string before = shown->substr(0, static_cast<std::size_t>(it->position()));
        // Finds the last word before the placeholder by spaces. For "ab cd " the end is 4 and the
        // space before the word is at 2, so the word is the two bytes from 3, "cd". With nothing
        // but spaces in front, end is npos and the word is empty; with no earlier space, the word
        // starts at 0.
        const std::size_t end = before.find_last_not_of(' ');
        const std::size_t start = end == std::string::npos ? 0 : before.rfind(' ', end);
        const std::string word =
            end == std::string::npos
                ? std::string()
                : before.substr(start == std::string::npos ? 0 : start + 1,
                                end + 1 - (start == std::string::npos ? 0 : start + 1));
        EXPECT_FALSE(agreeing.contains(word)) << language << ": " << *shown;
      }
    }
  }
  EXPECT_GT(named, 0);
}

// Company and rumour headlines name a company, sector headlines a sector, and the economy's
// news names neither; a tip names at most a product, as the region's bank names it; macro news
// exists for every regime.
TEST(ShippedContent, NewsTemplatesUseTheirPlaceholders) {
  const Catalog& c = *shippedCatalog();
  // A null placeholder means that the templates must contain none. Otherwise each template must
  // use exactly the given one, though it may repeat it, because the comparison is between sets. An
  // empty list also fails.
  const auto expectEach = [](const std::vector<NewsTemplate>& list, const char* placeholder) {
    EXPECT_FALSE(list.empty()) << placeholder;
    for (const NewsTemplate& t : list) {
      const std::string text = t.text.toString();
      EXPECT_EQ(placeholders(text),
                placeholder ? std::set<std::string>{placeholder} : std::set<std::string>{})
          << t.id << ": " << text;
    }
  };
  // Rumours share the company rule, so the four lists are checked in one loop.
  for (const auto* list : {&c.news.companyPositive, &c.news.companyNegative, &c.news.rumorPositive,
                           &c.news.rumorNegative}) {
    expectEach(*list, "{company}");
  }
  expectEach(c.news.sectorPositive, "{sector}");
  expectEach(c.news.sectorNegative, "{sector}");
  const std::set<std::string> products = {"{fd}",  "{fdShort}",  "{rd}", "{rdShort}",
                                          "{sip}", "{sipShort}", "{emi}"};
  // Tips are held only to the allowed names, not to a required one: a tip without any placeholder
  // passes, since the inner loop has nothing to visit.
  for (const NewsTemplate& tip : c.news.tips) {
    for (const std::string& placeholder : placeholders(tip.text.toString()))
      EXPECT_TRUE(products.contains(placeholder)) << tip.id << ": " << tip.text.toString();
  }
  for (const RegimeDef& regime : c.economy.regimes) {
    const std::vector<NewsTemplate>* macro = c.news.macroFor(regime.id);
    // Stops before the list is dereferenced when a regime has no macro news. A regime added to the
    // economy therefore needs its own templates.
    ASSERT_NE(macro, nullptr) << regime.id;
    expectEach(*macro, nullptr);
  }
}

}  // namespace
}  // namespace morvane::content
