/*
 * Loads a Catalog from JSON texts keyed by file name and checks what comes out: records, sorted id
 * lists, lookups, translations and exact error messages. Many tests take the fixture's texts,
 * which load as they stand, change one place through edited() and load again, so that a wrong
 * result points at that change. loadError() and kindAndError() turn a refused load into a string
 * that a table can compare. Later tests cover translation files read on demand, also through
 * copies and threads, and the id lists that reindex() rebuilds. The last one sets the content's
 * numbers to extremes.
 */
#include "content/catalog.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"
#include "fixture_catalog.h"
#include "found/input_checks.h"

namespace morvane {
namespace {

using testing_support::errorOf;

using Ids = std::vector<std::string>;
using fixtures::fixtureCatalog;
using fixtures::fixtureTexts;
using fixtures::fixtureTranslations;

// The fixture's texts with one file's JSON changed.
Catalog::Texts edited(std::string_view file, const std::function<void(Json&)>& edit) {
  // A new copy for each call, so the changes of one case do not reach the next. It also means that
  // two calls cannot be stacked: the second would start from the unchanged fixture again.
  Catalog::Texts texts = fixtureTexts();
  // The name has to be one of the fixture's files, because the result of find is used as it comes.
  const auto it = texts.find(file);
  Json json = parseJson(it->second);
  edit(json);
  it->second = json.dump();
  return texts;
}

// Catches by CoreError and keeps only the message, so it suits tests that care about the wording
// and not about the kind of error. kindAndError() below is for those that need both.
std::string loadError(const Catalog::Texts& texts) {
  return errorOf<CoreError>([&] { Catalog::fromStrings(texts); });
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership. The ids are copied, and only the pointers depend on the catalog being alive.
Ids levelIds(const std::vector<const LevelDef*>& levels) {
  Ids ids;
  for (const LevelDef* l : levels)
    ids.push_back(l->id);
  return ids;
}

TEST(Catalog_FromStrings, LoadsTheFixture) {
  const auto c = fixtureCatalog();
  EXPECT_EQ(c->economy.startRegime, "expansion");
  // The store keeps the order of the file, "tech" before "banks", while sectorIds() gives the same
  // two sorted. Both orders are part of what is tested.
  EXPECT_EQ(c->sectors.ids(), (Ids{"tech", "banks"}));
  EXPECT_EQ(c->funds.size(), 4u);
  EXPECT_EQ(c->loanProducts.ids(), (Ids{"personal", "home", "education", "fdLoan"}));
  EXPECT_EQ(c->events.size(), 9u);
  EXPECT_TRUE(c->events.at("side_gig").isChoice());
  EXPECT_EQ(c->difficulties.ids(), (Ids{"easy", "normal", "hard"}));
  EXPECT_DOUBLE_EQ(c->difficulties.at("normal").positiveShare, 0.25);
  EXPECT_EQ(c->levels.size(), 5u);
  EXPECT_EQ(c->regions.at("generic").currency, "crown");
  EXPECT_EQ(c->currencies.size(), 3u);
  // ASSERT and not EXPECT, because the next line reads index 2: with a shorter list the test has
  // to stop here instead of reading past the end. The same holds for the other size checks that
  // come before an index or back().
  ASSERT_EQ(c->glossary.size(), 3u);
  EXPECT_EQ(c->glossary[2].id, "inflation");
  EXPECT_EQ(c->insurance.at("income_protect").covers, "layoff");
  EXPECT_EQ(c->courses.at("mba").cost, Money::units(12000));
  EXPECT_EQ(c->housing.listingRefreshMonths, 6);
  EXPECT_EQ(c->propertyTypes.at("studio").price, Money::units(60000));
  EXPECT_EQ(c->businesses.at("food_cart").wellbeingPerMonth, -3);
  // The factors are a list of name and number pairs, so a position can be checked: "recession" is
  // the second.
  ASSERT_EQ(c->regimeFactors.size(), 2u);
  EXPECT_EQ(c->regimeFactors[1].first, "recession");
  EXPECT_DOUBLE_EQ(c->regimeFactors[1].second, 0.7);
  EXPECT_DOUBLE_EQ(c->gold.startPrice, 1800.0);
  EXPECT_EQ(c->etfs.at("goldtrack").tracks, EtfTracks::gold);
  EXPECT_EQ(c->etfs.at("t50etf").tracks, EtfTracks::marketIndex);
  EXPECT_EQ(c->bonds.couponMonths, 6);
  ASSERT_EQ(c->achievements.size(), 7u);
  EXPECT_EQ(c->achievements.back().id, "completionist");

  // Chapters by order, whatever the file order.
  ASSERT_EQ(c->chapters.size(), 2u);
  EXPECT_EQ(c->chapters[0].id, "tarnel");
  EXPECT_EQ(c->chapters[1].id, "free");
}

TEST(Catalog_FromStrings, ALaterDuplicateIdReplacesTheEarlierInItsPlace) {
  const auto c = fixtureCatalog();
  // The fixture holds "arbor" more than once. The id keeps the first place, before "brightbank",
  // but name and price below are those of the later record.
  EXPECT_EQ(c->companies.ids(), (Ids{"arbor", "brightbank", "Cobalt"}));
  const CompanyDef& arbor = c->companies.values().front();
  EXPECT_EQ(arbor.name.resolve(), "Arbor Software");
  EXPECT_EQ(arbor.startPrice, Money(24550));
  // Sorted by code unit, capitals come before small letters: "C" is 0x43 and "a" is 0x61, so
  // "Cobalt" leads here although it is last in the store.
  EXPECT_EQ(c->companyIds(), (Ids{"Cobalt", "arbor", "brightbank"}));
}

TEST(Catalog_FromStrings, IdListsAreSortedByUtf16CodeUnits) {
  const auto c = fixtureCatalog();
  EXPECT_EQ(c->sectorIds(), (Ids{"banks", "tech"}));
  EXPECT_EQ(c->fundIds(), (Ids{"balance", "index50", "parkcash", "steadybond"}));
  EXPECT_EQ(c->etfIds(), (Ids{"goldtrack", "t50etf"}));
  EXPECT_EQ(c->bondIds(), (Ids{"arbor3", "gov5"}));
  EXPECT_EQ(c->propertyTypeIds(), (Ids{"studio", "townhouse"}));
  EXPECT_EQ(c->businessIds(), (Ids{"food_cart", "laundromat"}));
  EXPECT_EQ(c->insuranceIds(), (Ids{"health_basic", "income_protect"}));
  EXPECT_EQ(c->courseIds(), (Ids{"mba", "spreadsheets"}));

  // Byte order and code-point order would both put U+FF21 before U+1F600; UTF-16 does not.
  const auto texts = edited("companies.json", [](Json& j) {
    // Taken by value before the next line empties the array it comes from. As a complete, valid
    // company it lets the copies below differ in nothing but their id, so no other check can
    // refuse them.
    Json proto = j["companies"][1];
    j["companies"] = Json::array();
    // "arbor" stays: a level starts with its shares.
    for (const char* id : {"b", "B", "a2", "arbor", "a10", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}) {
      proto["id"] = id;
      j["companies"].push_back(proto);
    }
  });
  // "B" (0x42) comes before the small letters, and "a10" before "a2" because "1" is below "2":
  // digits are compared as characters, not as numbers. In UTF-16, U+1F600 begins with the
  // surrogate 0xD83D, which is below 0xFF21. In UTF-8 its first byte, 0xF0, is above 0xEF, so a
  // plain comparison of std::string would swap the last two.
  EXPECT_EQ(Catalog::fromStrings(texts)->companyIds(),
            (Ids{"B", "a10", "a2", "arbor", "b", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}));
}

TEST(Catalog_Level, FindsByIdAndListsVisibleLevelsOfAChapterByOrder) {
  const auto c = fixtureCatalog();
  EXPECT_EQ(c->level("first_tarnel").difficulty, "easy");
  // A hidden level can still be fetched by its id, but the list of its chapter below leaves it
  // out. That accounts for the fixture's five levels: three listed in "tarnel", one in "free" and
  // this one.
  EXPECT_TRUE(c->level("tarnel_secret").hidden);
  EXPECT_EQ(levelIds(c->levelsInChapter("tarnel")),
            (Ids{"first_tarnel", "tarnel_investor", "tarnel_debts"}));
  EXPECT_EQ(levelIds(c->levelsInChapter("free")), (Ids{"sandbox"}));
  // An unknown chapter gives an empty list, whereas an unknown level id throws, as the next check
  // shows. A caller cannot tell a misspelt chapter from one without visible levels.
  EXPECT_TRUE(c->levelsInChapter("nowhere").empty());
  EXPECT_EQ(errorOf<ArgumentError>([&] { c->level("nope"); }), "Unknown level nope");
}

TEST(Catalog_Lookups, IsEtfNewsByIdAndBranchingEvents) {
  const auto c = fixtureCatalog();
  EXPECT_TRUE(c->isEtf("goldtrack"));
  // The id of a company and an id that nothing has get the same answer, false, and neither throws.
  EXPECT_FALSE(c->isEtf("arbor"));
  EXPECT_FALSE(c->isEtf("nope"));

  // This list is not sorted like the id lists above: "cp_earnings" stands before "cn_recall",
  // although "n" comes before "p". The expected order therefore has to be kept as written.
  EXPECT_EQ(c->newsById().ids(),
            (Ids{"cp_earnings", "cn_recall", "sp_demand", "sn_rules", "rp_takeover", "rn_audit",
                 "m_growth", "m_shifts", "tip_buffer", "tip_fees"}));
  EXPECT_EQ(c->newsById().at("rn_audit").text.resolve(), "Rumours of an audit at {company}");

  // Two levels branch on side_gig; the set holds it once.
  EXPECT_EQ(c->branchingEvents(), (std::set<std::string, std::less<>>{"side_gig"}));
}

// A missing list loads as empty, but the sections that hold single values must stay. The test
// therefore takes out lists only and keeps objects such as "housing", "gold", "fd" and "rd".
TEST(Catalog_FromStrings, WithEveryListMissingLoadsEmpty) {
  Catalog::Texts texts = fixtureTexts();
  // Property and markets are parsed now because their texts are overwritten further down with only
  // the parts kept from here.
  const Json property = parseJson(texts["property.json"]);
  const Json markets = parseJson(texts["markets.json"]);
  Json economy = parseJson(texts["economy.json"]);
  for (const char* key : {"regimes", "incomeTaxSlabs"})
    economy.erase(key);
  economy["fd"].erase("tenures");
  economy["rd"].erase("tenures");
  // A copy, so that only the issues go. The other bond settings stay, since they are values and
  // not a list.
  Json bonds = markets["bonds"];
  bonds.erase("issues");

  texts["economy.json"] = economy.dump();
  for (const char* name :
       {"companies.json", "funds.json", "loans.json", "events.json", "regions.json",
        "glossary.json", "insurance.json", "courses.json", "achievements.json"}) {
    // An empty object stands for a file that is there but lacks its list. That is different from
    // an absent file, which is refused with "Missing content file".
    texts[name] = "{}";
  }
  texts["news.json"] = R"({"macro": {}})";
  texts["levels.json"] = R"({"difficulties": {}})";
  texts["property.json"] = Json{{"housing", property["housing"]}}.dump();
  // "regimeFactors" is an object and not a list, so it may be empty but not absent: {"businesses":
  // []} alone is refused, as the test of whole files and sections shows.
  texts["businesses.json"] = R"({"regimeFactors": {}})";
  texts["markets.json"] = Json{{"gold", markets["gold"]}, {"bonds", bonds}}.dump();

  // Loading has to succeed without a single regime, although startRegime is not touched here. With
  // the regimes present, a startRegime such as "boom" is refused.
  const auto c = Catalog::fromStrings(texts);
  EXPECT_TRUE(c->economy.regimes.empty());
  EXPECT_TRUE(c->companies.empty());
  EXPECT_TRUE(c->sectors.empty());
  EXPECT_TRUE(c->levels.empty());
  EXPECT_TRUE(c->chapters.empty());
  EXPECT_TRUE(c->difficulties.empty());
  EXPECT_TRUE(c->events.empty());
  EXPECT_TRUE(c->achievements.empty());
  EXPECT_TRUE(c->regimeFactors.empty());
  EXPECT_TRUE(c->companyIds().empty());
  EXPECT_TRUE(c->bondIds().empty());
  EXPECT_TRUE(c->newsById().empty());
  EXPECT_TRUE(c->branchingEvents().empty());
}

TEST(Catalog_FromStrings, NamesTheFirstMissingFileInLoadOrder) {
  const struct {
    // An initializer_list only refers to its array. Initialised in place inside the braces of the
    // table, that array lives as long as the table does, so the loop below can read it.
    std::initializer_list<const char*> removed;
    const char* message;
  } cases[] = {
      {{"markets.json"}, "Missing content file markets.json"},
      {{"funds.json", "news.json"}, "Missing content file funds.json"},
      {{"economy.json", "levels.json"}, "Missing content file levels.json"},
      {{"economy.json", "events.json"}, "Missing content file events.json"},
      {{"achievements.json", "regions.json"}, "Missing content file regions.json"},
      {{"businesses.json", "property.json"}, "Missing content file property.json"},
  };
  // When two files are missing, the message names the one the loader comes to first, not the first
  // by alphabet: without economy.json and levels.json it names levels.json.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Fresh texts for each row, or the files removed by earlier rows would still be missing and
    // could take over the message.
    Catalog::Texts texts = fixtureTexts();
    for (const char* name : c.removed)
      texts.erase(name);
    EXPECT_EQ(loadError(texts), c.message);
  }

  // A reading error of an earlier step comes before a later file's absence.
  Catalog::Texts texts = edited("economy.json", [](Json& j) { j.erase("credit"); });
  texts.erase("news.json");
  // An absent object such as "credit" is a TypeError, while an absent string is a FormatError. The
  // kind proves that the economy was read before the absence of news.json was noticed.
  EXPECT_THROW(Catalog::fromStrings(texts), TypeError);
  texts = fixtureTexts();
  // The text breaks off after the colon, so it fails in the parser, before any content can be
  // checked.
  texts["levels.json"] = "{\"difficulties\": ";
  texts.erase("economy.json");
  EXPECT_THROW(Catalog::fromStrings(texts), FormatError);
  // The same texts again: the message must be about the broken levels.json, which the loader
  // reaches before it misses economy.json.
  EXPECT_NE(loadError(texts), "Missing content file economy.json");

  // Names the app does not use are ignored.
  texts = fixtureTexts();
  // This would not parse, so a successful load shows that the text was never read.
  texts["extra.json"] = "not json";
  EXPECT_NO_THROW(Catalog::fromStrings(texts));
}

// The kind of a loading error and its message, so that a table shows both.
std::string kindAndError(const Catalog::Texts& texts) {
  try {
    Catalog::fromStrings(texts);
  } catch (const FormatError& e) {
    return std::string("format: ") + e.what();
  } catch (const TypeError& e) {
    return std::string("type: ") + e.what();
  } catch (const ArgumentError& e) {
    return std::string("argument: ") + e.what();
  } catch (const CoreError& e) {
    // The general type has to be caught last. Handlers are tried in order, so placed higher it
    // would also take the kinds derived from it, and the prefix would be lost.
    return std::string("other: ") + e.what();
  }
  // No row expects this text, so content that loads by mistake shows up as a plain mismatch.
  return "<loaded>";
}

// Every error of reading a file names the file, as the checks of the content do, with the
// reading function's own message and kind after it.
TEST(Catalog_FromStrings, ErrorsOfWholeFilesSectionsAndRecordsNameTheFile) {
  // A wrong top level has a sentence of its own with the file's name in it; errors further inside
  // get the name as a prefix. The kinds differ by cause: a record without "id" is a format error,
  // one whose "id" is 7 is a type error.
  const struct {
    const char* file;
    const char* text;
    const char* error;
  } cases[] = {
      {"news.json", "[]", "type: The top level of news.json is not an object"},
      {"glossary.json", "\"entries\"", "type: The top level of glossary.json is not an object"},
      {"events.json", R"({"events": 5})", "type: events.json: Expected an array of objects"},
      {"regions.json", R"({"regions": {}})", "type: regions.json: Expected an array of objects"},
      {"companies.json", R"({"companies": [1]})", "type: companies.json: Expected an object"},
      {"levels.json", R"({"difficulties": []})", "type: levels.json: Expected an object"},
      {"businesses.json", R"({"businesses": []})",
       R"(type: businesses.json: Expected an object for "regimeFactors")"},
      {"businesses.json", R"({"regimeFactors": {"expansion": "1"}})",
       R"(type: businesses.json: Expected a number for "expansion")"},
      {"courses.json", R"({"courses": [{"name": "Law"}]})",
       R"(format: courses.json: Missing string "id")"},
      {"achievements.json", R"({"achievements": [{"id": 7}]})",
       R"(type: achievements.json: Expected a string for "id")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.text);
    Catalog::Texts texts = fixtureTexts();
    // Replaces the whole text instead of editing it, so the row shows exactly what the loader
    // reads from this file.
    texts[c.file] = c.text;
    EXPECT_EQ(kindAndError(texts), c.error);
  }

  // An unknown name in a record keeps its kind too.
  const auto kind = edited("funds.json", [](Json& j) { j["funds"][1]["kind"] = "hedge"; });
  EXPECT_EQ(kindAndError(kind), "argument: funds.json: No enum value with that name");
}

TEST(Catalog_FromStrings, RefusesReferencesThatNameNothing) {
  // The messages share one shape: file, record, key, then what is wrong. The record is named by
  // its id where it has one, so an index in an edit can be matched with its message: levels[0] is
  // "first_tarnel", events[1] is "bonus". Sections without an id go by a fixed name such as
  // "economy".
  const struct {
    const char* file;
    std::function<void(Json&)> edit;
    const char* message;
  } cases[] = {
      {"economy.json", [](Json& j) { j["regimes"][0]["transitions"]["boom"] = 0.1; },
       R"(economy.json: record "expansion", key "transitions": names no regime "boom")"},
      {"economy.json", [](Json& j) { j["startRegime"] = "boom"; },
       R"(economy.json: record "economy", key "startRegime": names no regime "boom")"},
      {"companies.json", [](Json& j) { j["companies"][1]["sector"] = "energy"; },
       R"(companies.json: record "brightbank", key "sector": names no sector "energy")"},
      {"levels.json", [](Json& j) { j["levels"][0]["chapter"] = "coast"; },
       R"(levels.json: record "first_tarnel", key "chapter": names no chapter "coast")"},
      {"levels.json", [](Json& j) { j["levels"][0]["difficulty"] = "brutal"; },
       R"(levels.json: record "first_tarnel", key "difficulty": names no difficulty "brutal")"},
      // tarnel_debts leaves "difficulty" out, so it needs "normal".
      {"levels.json", [](Json& j) { j["difficulties"].erase("normal"); },
       R"(levels.json: record "tarnel_debts", key "difficulty": names no difficulty "normal")"},
      {"levels.json", [](Json& j) { j["levels"][0]["scripted"][0]["event"] = "flood"; },
       R"(levels.json: record "first_tarnel", key "scripted": names no event "flood")"},
      {"levels.json", [](Json& j) { j["levels"][0]["scripted"][1]["ifChoice"]["event"] = "flood"; },
       R"(levels.json: record "first_tarnel", key "ifChoice": names no event "flood")"},
      {"regions.json", [](Json& j) { j["regions"][1]["currency"] = "usd"; },
       R"(regions.json: record "india", key "currency": names no currency "usd")"},
      // What a new game looks up as it starts.
      {"levels.json", [](Json& j) { j["levels"][0]["startRegime"] = "boom"; },
       R"(levels.json: record "first_tarnel", key "startRegime": names no regime "boom")"},
      {"levels.json",
       [](Json& j) {
         // The JSON library makes an object of a braced list of pairs that start with a string.
         // The outermost braces put that object into an array, which is what "holdings" has to be.
         j["levels"][0]["start"]["holdings"] = {{{"kind", "fund"}, {"id", "gold"}, {"amount", 5}}};
       },
       R"(levels.json: record "first_tarnel", key "holdings": names no fund "gold")"},
      {"levels.json",
       [](Json& j) {
         // A stock holding may name a company or an ETF, hence "security" in the message. "acme"
         // is neither, whereas "goldtrack" is accepted at the end of this test.
         j["levels"][0]["start"]["holdings"] = {{{"kind", "stock"}, {"id", "acme"}, {"amount", 5}}};
       },
       R"(levels.json: record "first_tarnel", key "holdings": names no security "acme")"},
      // Effects that would fail only when their event happens.
      {"events.json",
       [](Json& j) {
         // The type is checked first of all, since it decides which other keys an effect needs:
         // "business" an id, "unlock" a feature, "credit" a number.
         j["events"][1]["effects"] = {{{"type", "tax"}}};
       },
       R"(events.json: record "bonus", key "type": names no effect type "tax")"},
      {"events.json",
       [](Json& j) {
         j["events"][1]["effects"] = {{{"type", "business"}, {"id", "mine"}}};
       },
       R"(events.json: record "bonus", key "id": names no business "mine")"},
      {"events.json",
       [](Json& j) {
         j["events"][1]["effects"] = {{{"type", "business"}}};
       },
       R"(events.json: record "bonus", key "id": must be a text)"},
      {"events.json",
       [](Json& j) {
         // A key left out and a key of the wrong type give the same message: here "feature" is
         // absent, and further down it is 3.
         j["events"][1]["effects"] = {{{"type", "unlock"}}};
       },
       R"(events.json: record "bonus", key "feature": must be a text)"},
      {"events.json",
       [](Json& j) {
         j["events"][1]["effects"] = {{{"type", "credit"}, {"value", "up"}}};
       },
       R"(events.json: record "bonus", key "value": must be a number)"},
      {"events.json",
       [](Json& j) {
         // Effects inside the options of a choice are checked like those of the event itself. The
         // message names the event, "bonus", and not the option "a".
         j["events"][1]["options"] = {
             {{"id", "a"}, {"effects", {{{"type", "unlock"}, {"feature", 3}}}}}};
       },
       R"(events.json: record "bonus", key "feature": must be a text)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // One change to otherwise valid content, compared with the whole message. An added check that
    // runs earlier and refuses the same change would show up here.
    EXPECT_EQ(loadError(edited(c.file, c.edit)), c.message);
  }

  // A deck may name events the catalog lacks: the draw skips them.
  const auto deck = edited("levels.json", [](Json& j) { j["levels"][0]["eventDeck"] = {"flood"}; });
  EXPECT_NO_THROW(Catalog::fromStrings(deck));

  // An ETF is a security a level may start with, though its file is read after the levels.
  const auto etf = edited("levels.json", [](Json& j) {
    j["levels"][0]["start"]["holdings"] = {
        {{"kind", "stock"}, {"id", "goldtrack"}, {"amount", 500}}};
  });
  const std::shared_ptr<const Catalog> catalog = Catalog::fromStrings(etf);
  // Loading without an error is not enough: the holding also has to arrive in the level.
  ASSERT_EQ(catalog->level("first_tarnel").start.holdings.size(), 1u);
}

// Numbers that would make a new game, an auction or a month run without end, or leave a
// rule nothing to converge on, are refused when the content is read.
TEST(Catalog_FromStrings, RefusesNumbersPlayCannotComputeWith) {
  // The limits differ by key, and for months both ends are tried: 0 and 1e12 are outside 1 to
  // 1200. 1e12 is written as a real number, yet it is refused for its range and not for its type.
  // A fairPe of 0.001 is positive, so it passes the check in CompanyDef::fromJson and is stopped
  // only by the range that starts at 0.01.
  const struct {
    const char* file;
    std::function<void(Json&)> edit;
    const char* message;
  } cases[] = {
      {"property.json", [](Json& j) { j["housing"]["listingCount"] = 1000000000; },
       R"(property.json: record "housing", key "listingCount": must be from 0 to 100)"},
      {"property.json", [](Json& j) { j["housing"]["auctionBidders"] = 1e12; },
       R"(property.json: record "housing", key "auctionBidders": must be from 0 to 1000)"},
      {"markets.json", [](Json& j) { j["bonds"]["issues"][0]["months"] = 1e12; },
       R"(markets.json: record "gov5", key "months": must be from 1 to 1200)"},
      {"markets.json", [](Json& j) { j["bonds"]["issues"][0]["months"] = 0; },
       R"(markets.json: record "gov5", key "months": must be from 1 to 1200)"},
      {"markets.json", [](Json& j) { j["bonds"]["couponMonths"] = 5000; },
       R"(markets.json: record "bonds", key "couponMonths": must be from 1 to 12)"},
      {"loans.json", [](Json& j) { j["products"][0]["maxTenure"] = 1000000; },
       R"(loans.json: record "personal", key "maxTenure": must be from 1 to 1200)"},
      {"courses.json", [](Json& j) { j["courses"][1]["months"] = -1; },
       R"(courses.json: record "mba", key "months": must be from 0 to 1200)"},
      {"funds.json", [](Json& j) { j["funds"][2]["exitLoadPct"] = 100; },
       R"(funds.json: record "balance", key "exitLoadPct": must be from 0 to 50)"},
      {"economy.json", [](Json& j) { j["fd"]["tenures"][0]["months"] = 0; },
       R"(economy.json: record "tenures", key "months": must be from 1 to 1200)"},
      {"economy.json", [](Json& j) { j["brokeragePct"] = 60; },
       R"(economy.json: record "economy", key "brokeragePct": must be from 0 to 50)"},
      {"economy.json",
       [](Json& j) {
         // One level of braces fewer than for the holdings above, so this is an object,
         // {"expiryMonths": 0}, and not an array.
         j["orders"] = {{"expiryMonths", 0}};
       },
       R"(economy.json: record "orders", key "expiryMonths": must be from 1 to 1200)"},
      // Rates, prices and levels that would carry a yield, a price or a loan's instalment
      // beyond the reals.
      {"economy.json", [](Json& j) { j["regimes"][0]["policyRatePct"] = 150; },
       R"(economy.json: record "expansion", key "policyRatePct": must be from -50 to 100)"},
      {"economy.json", [](Json& j) { j["policyRateStepPct"] = -0.25; },
       R"(economy.json: record "economy", key "policyRateStepPct": must be from 0 to 100)"},
      {"loans.json", [](Json& j) { j["products"][0]["bands"][0]["spreadPct"] = 500; },
       R"(loans.json: record "bands", key "spreadPct": must be from -50 to 100)"},
      {"companies.json", [](Json& j) { j["companies"][0]["fairPe"] = 0.001; },
       R"(companies.json: record "arbor", key "fairPe": must be from 0.01 to 1000000)"},
      {"funds.json", [](Json& j) { j["funds"][0]["startNav"] = 1e10; },
       R"(funds.json: record "parkcash", key "startNav": must be from 0.01 to 1000000000)"},
      {"markets.json", [](Json& j) { j["bonds"]["creditStress"]["recession"] = 20; },
       R"(markets.json: record "bonds", key "creditStress": must be from 0 to 10)"},
      {"levels.json", [](Json& j) { j["levels"][0]["start"]["raisePct"] = 200; },
       R"(levels.json: record "first_tarnel", key "raisePct": must be from -50 to 100)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(loadError(edited(c.file, c.edit)), c.message);
  }
}

TEST(Catalog_FromStrings, ReferenceChecksFollowTheOrderOfReading) {
  // A level's bad chapter (levels, step 8) is reported before a region's bad currency (step 9)
  // and after a company's bad sector (step 3).
  Catalog::Texts texts = edited("levels.json", [](Json& j) { j["levels"][0]["chapter"] = "x"; });
  // Changed by hand and not through edited(), which would start from the fixture again and lose
  // the bad chapter.
  Json regions = parseJson(texts["regions.json"]);
  regions["regions"][0]["currency"] = "x";
  texts["regions.json"] = regions.dump();
  EXPECT_EQ(loadError(texts),
            R"(levels.json: record "first_tarnel", key "chapter": names no chapter "x")");

  // The two earlier mistakes stay in the texts. With three wrong files at once, the message moves
  // to the company, whose check comes first.
  Json companies = parseJson(texts["companies.json"]);
  companies["companies"][1]["sector"] = "x";
  texts["companies.json"] = companies.dump();
  EXPECT_EQ(loadError(texts),
            R"(companies.json: record "brightbank", key "sector": names no sector "x")");
}

TEST(Catalog_Translations, BadFilesAreSkippedAndTextsFallBackToEnglish) {
  const auto c = fixtureCatalog();
  EXPECT_TRUE(c->translations.hasLanguage("de"));
  EXPECT_FALSE(c->translations.hasLanguage("fr"));  // its file is an array

  const ContentTranslations& tr = c->translations;
  EXPECT_EQ(c->sectors.at("tech").name.resolve("de", tr), "Technologie");
  // The language has no usable file, so resolve() gives the English text instead of failing.
  EXPECT_EQ(c->sectors.at("tech").name.resolve("fr", tr), "Technology");
  // The inline German text wins over the file's.
  EXPECT_EQ(c->economy.regime("recession").name.resolve("de", tr), "Rezession");
  // An empty translation leaves the English text.
  EXPECT_EQ(c->level("first_tarnel").start.expenses[1].label.resolve("de", tr), "Groceries");

  Catalog::Texts translations = fixtureTranslations();
  // Of the three entries only "Groceries" is a text. The number and the array must be dropped one
  // by one while "es" stays a language.
  translations["es"] = R"({"Rent": 5, "Groceries": "Comestibles", "Technology": ["x"]})";
  translations["ja"] = "{broken";
  translations["ko"] = R"({"Rent": "월세"})";
  const auto d = Catalog::fromStrings(fixtureTexts(), translations);
  // Only languages whose file could be read are listed: "fr" is an array and "ja" does not parse.
  EXPECT_EQ(d->translations.languages(), (Ids{"de", "es", "ko"}));
  // One entry that is not a text costs only itself, not the language.
  EXPECT_EQ(d->level("first_tarnel").start.expenses[1].label.resolve("es", d->translations),
            "Comestibles");
  EXPECT_EQ(d->level("first_tarnel").start.expenses[0].label.resolve("es", d->translations),
            "Rent");
  // What was left out is there for the app to log: the entries, and whole files with the
  // parser's reason.
  std::vector<std::pair<std::string, std::string>> skipped;
  // Entries come ordered by language and then by English text, and a file that could not be used
  // counts as a single entry. The index 2 in the last check relies on this order: es, es, fr, ja.
  for (const SkippedTranslation& s : d->skippedTranslations()) {
    skipped.emplace_back(s.language, s.english);
    EXPECT_FALSE(s.reason.empty());
  }
  EXPECT_EQ(skipped, (std::vector<std::pair<std::string, std::string>>{
                         {"es", "Rent"}, {"es", "Technology"}, {"fr", ""}, {"ja", ""}}));
  EXPECT_EQ(d->skippedTranslations()[2].reason, "A translation file must be a JSON object");
}

// A catalog whose translation files are read as questions come: which question reads a file
// first, and whether it is asked of the catalog or of a copy made before, changes no answer.
Catalog::Texts mixedTranslations() {
  Catalog::Texts translations = fixtureTranslations();  // "de", and "fr" that is an array
  translations["es"] = R"({"Rent": 5, "Groceries": "Comestibles"})";
  translations["ja"] = "{broken";
  return translations;
}

// Puts the answers into one string, so that two catalogs, or two threads, can be compared at once.
// The order of the questions is fixed here; the tests vary it by asking something else first.
std::string translationAnswers(const Catalog& c) {
  const ContentTranslations& tr = c.translations;
  std::string out;
  for (const std::string& language : tr.languages())
    out += language + " ";
  // "ko" has no file at all in these texts, unlike "fr" and "ja", whose files are bad. All three
  // must answer false.
  for (const char* language : {"de", "es", "fr", "ja", "ko"})
    out += tr.hasLanguage(language) ? "+" : "-";
  const auto& expenses = c.level("first_tarnel").start.expenses;
  for (const char* language : {"de", "es", "fr", "ja"})
    out += " " + expenses[0].label.resolve(language, tr) + "/" +
           expenses[1].label.resolve(language, tr);
  for (const SkippedTranslation& s : c.skippedTranslations())
    out += " [" + s.language + ":" + s.english + "]";
  return out;
}

// Read from the left: the usable languages, one sign each for de, es, fr, ja and ko, then the
// labels of Rent and Groceries in the first four, then the skipped entries. "Rent/Comestibles" is
// Spanish, whose entry for Rent is a number and falls back to English.
const std::string kMixedAnswers =
    "de es ++--- Miete/Groceries Rent/Comestibles Rent/Groceries Rent/Groceries [es:Rent] [fr:] "
    "[ja:]";

TEST(Catalog_Translations, AnswersDoNotDependOnWhichQuestionReadsAFileFirst) {
  // Each entry asks one question and drops the answer, since only its effect on later answers
  // matters. "nothing" is the case to compare with.
  const std::pair<const char*, std::function<void(const Catalog&)>> firsts[] = {
      {"nothing", [](const Catalog&) {}},
      {"hasLanguage", [](const Catalog& c) { c.translations.hasLanguage("ja"); }},
      {"lookup", [](const Catalog& c) { c.translations.lookup("es", "Rent"); }},
      {"table", [](const Catalog& c) { c.translations.table("fr"); }},
      {"languages", [](const Catalog& c) { c.translations.languages(); }},
      {"skipped", [](const Catalog& c) { c.skippedTranslations(); }},
  };
  for (const auto& [name, first] : firsts) {
    for (const bool onCopy : {false, true}) {
      SCOPED_TRACE(std::string(name) + (onCopy ? " on a copy" : ""));
      // A new catalog for each combination, as a file read in one round would no longer be unread
      // in the next.
      const auto catalog = Catalog::fromStrings(fixtureTexts(), mixedTranslations());
      // The copy has to be made before the first question, while the translation files are still
      // unread.
      const Catalog copy = *catalog;
      first(onCopy ? copy : *catalog);
      // The object that was not asked first answers first, then the other. So a file read through
      // one of them must neither be missing nor be counted twice in the other.
      EXPECT_EQ(translationAnswers(onCopy ? *catalog : copy), kMixedAnswers);
      EXPECT_EQ(translationAnswers(onCopy ? copy : *catalog), kMixedAnswers);
    }
  }
}

TEST(Catalog_Translations, ThreadsAskingAtOnceGetTheAnswersOfOne) {
  // A file is read for the first time only once per catalog, so each round builds a new one to
  // give the threads another chance to meet there.
  for (int round = 0; round < 4; ++round) {
    const auto catalog = Catalog::fromStrings(fixtureTexts(), mixedTranslations());
    // Sized before the threads start: each one writes to its own element through a reference,
    // which would dangle if the vector grew.
    std::vector<std::string> answers(6);
    std::vector<std::thread> threads;
    for (std::string& answer : answers)
      threads.emplace_back([&catalog, &answer] { answer = translationAnswers(*catalog); });
    // Joining comes before the answers are read, because only then are the writes of the threads
    // complete and visible here.
    for (std::thread& t : threads)
      t.join();
    for (const std::string& answer : answers)
      EXPECT_EQ(answer, kMixedAnswers);
  }
}

TEST(Catalog_Reindex, RebuildsDerivedMembersOfAnEditedCopy) {
  Catalog copy = *fixtureCatalog();
  // A copy with another id, so the store gains a fourth record and "arbor" stays as it is.
  CompanyDef extra = copy.companies.at("arbor");
  extra.id = "Aardvark";
  copy.companies.put(extra.id, extra);
  // Has to follow the change and come before the query: companyIds() gives a derived list, which
  // put() on the companies does not promise to refresh.
  copy.reindex();
  EXPECT_EQ(copy.companyIds(), (Ids{"Aardvark", "Cobalt", "arbor", "brightbank"}));
  // The edit stays in the copy: a catalog taken from the fixture afterwards still has its three
  // companies.
  EXPECT_EQ(fixtureCatalog()->companyIds().size(), 3u);
}

// Every number of every content file set to extremes, one at a time: the content is refused
// on loading, or every level starts and plays its first months without an error, a runaway
// or a state that cannot be saved and loaded again.
TEST(Catalog_FromStrings, EveryNumberOfTheContentAtAnExtremeIsRefusedOrPlays) {
  const Catalog::Texts base = fixtureTexts();
  // Zero, a negative, the tiniest and the largest sizes in both directions, and 1e6, which is
  // large but still within some of the allowed ranges.
  const std::vector<double> extremes = {0, -1, 1e-300, 1e300, -1e300, 1e6};
  int loaded = 0;
  for (const auto& [file, text] : base) {
    const Json doc = Json::parse(text);
    std::vector<Json::json_pointer> numbers;
    // Collects the places of the numbers as JSON pointers, which stay usable on the copies made
    // below because those have the same structure.
    found::numbersIn(doc, Json::json_pointer(), numbers);
    for (const auto& at : numbers) {
      for (const double value : extremes) {
        // Starts from the unchanged document each time, so exactly one number is extreme and the
        // message below can name it.
        Json changed = doc;
        changed[at] = doc[at].is_number_integer() && value == static_cast<std::int64_t>(value)
                          ? Json(static_cast<std::int64_t>(value))
                          : Json(value);
        // The input for checkContent: the file's name on the first line, the changed JSON after
        // it.
        const std::string input = file + "\n" + changed.dump();
        const std::string fault = found::checkContent(input, base, {});
        // Stops at the first fault instead of going on, and prints file, place and value, which is
        // enough to repeat the case by hand.
        ASSERT_EQ(fault, "") << file << at.to_string() << " = " << changed[at].dump();
        try {
          Catalog::Texts texts = base;
          texts[file] = changed.dump();
          // Loaded a second time only to count. An empty fault can mean refused or played, so it
          // does not tell how many extremes got past the checks; a refusal is a proper outcome and
          // just goes uncounted.
          Catalog::fromStrings(texts);
          ++loaded;
        } catch (const CoreError&) {
        }
      }
    }
  }
  EXPECT_GT(loaded, 500);  // most extremes are content still, not only refusals
}

}  // namespace
}  // namespace morvane
