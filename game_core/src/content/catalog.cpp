/*
 * Builds the content catalog from the texts of the content files and checks the references between
 * their records. Catalog::fromStrings decodes each file, reads its records inside inFile so that
 * errors carry the file name, and runs each check once the records it looks up are loaded. The
 * order of the steps therefore matters: levels are checked in two passes and event effects last.
 * reindex then derives the sorted id lists and lookups from the finished records. An error in the
 * content leaves as an exception, so no half-built catalog is returned.
 */
#include "content/catalog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "json_scan.h"

namespace morvane {
namespace {

using content_detail::readList;

// Looks a content file up and decodes it; its top level must be an object.
Json take(const Catalog::Texts& content, std::string_view name) {
  const auto it = content.find(name);
  if (it == content.end()) throw FormatError("Missing content file " + std::string(name));
  Json doc = scanJson(it->second);
  if (!doc.is_object())
    throw TypeError("The top level of " + std::string(name) + " is not an object");
  return doc;
}

// Whether a message begins with the name of a content file, as the checks of the content write
// it ("<file>: ...").
bool namesAFile(std::string_view message) {
  // The size test makes sure that two characters follow the file name. For "economy.json: x" the
  // name has 12 characters, the message 15, and the two at position 12 are ": ", so it counts.
  // "economy.json" alone does not.
  return std::any_of(Catalog::kContentFiles.begin(), Catalog::kContentFiles.end(),
                     [&](std::string_view file) {
                       return message.size() > file.size() + 1 && message.starts_with(file) &&
                              message.substr(file.size(), 2) == ": ";
                     });
}

// Runs the reading of one file's records so that an error names the file, as the checks of
// the content do; an error that names a file already (a level's check may name the economy's)
// passes unchanged. The kind of error stays.
template <typename Read>
void inFile(std::string_view file, Read&& read) {
  // The kind of error is found by rethrowing it inside a second try and catching the concrete
  // types. A CoreError of a kind not listed there leaves the inner try unchanged, without the file
  // name, so a new kind needs its own handler here. Exceptions that are not CoreError pass
  // straight through.
  try {
    read();
  } catch (const CoreError& e) {
    const std::string message = e.message();
    if (namesAFile(message)) throw;
    const std::string named = std::string(file) + ": ";
    try {
      throw;
    } catch (const FormatError&) {
      throw FormatError(named + message);
    } catch (const TypeError&) {
      throw TypeError(named + message);
    } catch (const ArgumentError& a) {
      // An ArgumentError also carries the argument's name and value, which have to be passed on to
      // the new error.
      throw ArgumentError(named + message, a.name(), a.value());
    } catch (const StateError&) {
      throw StateError(named + message);
    } catch (const RangeError&) {
      throw RangeError(named + message);
    }
  }
}

// Reads the records under a key into a map keyed by each record's own id. T needs a static
// fromJson and a string member id.
template <typename T>
IdMap<T> readById(const Json& obj, std::string_view key) {
  IdMap<T> out;
  const std::vector<const Json*> records = content_detail::readRecords(obj, key);
  out.reserve(records.size());
  for (const Json* e : records) {
    T record = T::fromJson(*e);
    // The id is copied before the record is moved: both go into the same put call, and reading the
    // id from a moved-from record could give an empty key.
    std::string id = record.id;
    out.put(std::move(id), std::move(record));
  }
  return out;
}

// The order comes from utf16Less, not from the map or from std::string's own comparison. Code that
// searches these lists by order has to compare in the same way.
template <typename T>
std::vector<std::string> sortedIds(const IdMap<T>& map) {
  std::vector<std::string> ids = map.ids();
  std::sort(ids.begin(), ids.end(),
            [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
  return ids;
}

// A reference that a rule will look up must name a record that exists.
template <typename Known>
void requireKnown(const Known& known, std::string_view file, std::string_view recordId,
                  std::string_view key, std::string_view what, std::string_view id) {
  // known is a callable that takes an id and tells whether it exists, so one check serves vectors
  // and maps alike. key is the member that holds the reference, what the kind of record it should
  // name: a company with the unknown sector "x" is reported with 'names no sector "x"'.
  if (known(id)) return;
  invalidContent(file, recordId, key,
                 "names no " + std::string(what) + " \"" + std::string(id) + "\"");
}

// Runs after the whole economy is read, since a regime may name one that stands later in the list.
// The targets are looked up; the weights are not judged here.
void checkTransitions(const EconomyDef& economy) {
  const auto isRegime = [&](std::string_view id) {
    return std::any_of(economy.regimes.begin(), economy.regimes.end(),
                       [&](const RegimeDef& r) { return r.id == id; });
  };
  for (const RegimeDef& regime : economy.regimes) {
    for (const auto& [target, weight] : regime.transitions) {
      requireKnown(isRegime, "economy.json", regime.id, "transitions", "regime", target);
    }
  }
}

// The effect types the event engine carries out.
constexpr std::array<std::string_view, 14> kEffectTypes{
    "cost",   "gain",     "card",       "expense", "loan",   "salaryPct", "job",
    "retire", "business", "endExpense", "unlock",  "layoff", "wellbeing", "credit"};

// Effects that would fail only when they happen: an unknown type, a business gift of no known
// business, an unlock without a feature, a change whose value is not a number.
void checkEffects(const Catalog& c, const std::string& eventId,
                  const std::vector<EffectDef>& effects) {
  // The members id, feature and value are taken from the raw object and may be absent, so each is
  // a pointer that has to be tested before use. Which of them matters depends on the type.
  for (const EffectDef& effect : effects) {
    if (std::find(kEffectTypes.begin(), kEffectTypes.end(), effect.type) == kEffectTypes.end()) {
      invalidContent("events.json", eventId, "type",
                     "names no effect type \"" + effect.type + "\"");
    }
    const Json* id = field(effect.raw, "id");
    const Json* feature = field(effect.raw, "feature");
    const Json* value = field(effect.raw, "value");
    if (effect.type == "business") {
      // This test has to come before the lookup, which dereferences the pointer and reads the
      // value as a string.
      if (!id || !id->is_string()) invalidContent("events.json", eventId, "id", "must be a text");
      requireKnown([&](std::string_view b) { return c.businesses.contains(b); }, "events.json",
                   eventId, "id", "business", id->get_ref<const std::string&>());
    }
    // Any text passes as a feature; it is not compared with a list of known ones.
    if (effect.type == "unlock" && (!feature || !feature->is_string())) {
      invalidContent("events.json", eventId, "feature", "must be a text");
    }
    // A missing value is accepted for these two types; one that is present must be a number.
    if ((effect.type == "wellbeing" || effect.type == "credit") && value && !value->is_number()) {
      invalidContent("events.json", eventId, "value", "must be a number");
    }
  }
}

// Effects sit both on the event and on its options. Those of an option are reported under the
// event's id, too.
void checkEvents(const Catalog& c) {
  for (const EventDef& event : c.events) {
    checkEffects(c, event.id, event.effects);
    for (const EventOptionDef& option : event.options)
      checkEffects(c, event.id, option.effects);
  }
}

}  // namespace

std::shared_ptr<const Catalog> Catalog::fromStrings(const Texts& content, Texts translations) {
  auto c = std::make_shared<Catalog>();

  // Decoded ahead of the economy, so a missing companies.json is reported before a missing
  // economy.json.
  const Json companiesDoc = take(content, "companies.json");
  const Json levelsDoc = take(content, "levels.json");
  const Json eventsDoc = take(content, "events.json");

  const Json economyDoc = take(content, "economy.json");
  inFile("economy.json", [&] {
    c->economy = EconomyDef::fromJson(economyDoc);
    checkTransitions(c->economy);
  });

  inFile("companies.json", [&] {
    c->sectors = readById<SectorDef>(companiesDoc, "sectors");
    c->companies = readById<CompanyDef>(companiesDoc, "companies");
    for (const CompanyDef& company : c->companies) {
      requireKnown([&](std::string_view id) { return c->sectors.contains(id); }, "companies.json",
                   company.id, "sector", "sector", company.sector);
    }
  });

  const Json fundsDoc = take(content, "funds.json");
  inFile("funds.json", [&] { c->funds = readById<FundDef>(fundsDoc, "funds"); });
  const Json loansDoc = take(content, "loans.json");
  inFile("loans.json", [&] { c->loanProducts = readById<LoanProductDef>(loansDoc, "products"); });
  inFile("events.json", [&] { c->events = readById<EventDef>(eventsDoc, "events"); });
  const Json newsDoc = take(content, "news.json");
  inFile("news.json", [&] { c->news = NewsDef::fromJson(newsDoc); });

  // Difficulties and chapters are read before the levels because the first level check looks them
  // up, together with the economy, funds and events loaded above. Holdings of kind "stock" must
  // wait: they may name an ETF, and those come with markets.json.
  inFile("levels.json", [&] {
    for (const auto& [id, value] : content_detail::readObject(levelsDoc, "difficulties").items())
      c->difficulties.put(id, Difficulty::fromJson(value));
    c->chapters = readList<ChapterDef>(levelsDoc, "chapters");
    // Chapters with equal order keep their order in the file: orders 2, 1, 1 become the two ones
    // as written, then the 2.
    std::stable_sort(c->chapters.begin(), c->chapters.end(),
                     [](const ChapterDef& a, const ChapterDef& b) { return a.order < b.order; });
    c->levels = readById<LevelDef>(levelsDoc, "levels");
    for (const LevelDef& level : c->levels)
      c->checkLevelBeforeMarkets(level, "levels.json");
  });

  const Json regionsDoc = take(content, "regions.json");
  inFile("regions.json", [&] {
    c->regions = readById<RegionPreset>(regionsDoc, "regions");
    c->currencies = readById<Currency>(regionsDoc, "currencies");
    // Both maps are filled by now, so it does not matter which of the two lists comes first in the
    // file.
    for (const RegionPreset& region : c->regions) {
      requireKnown([&](std::string_view id) { return c->currencies.contains(id); }, "regions.json",
                   region.id, "currency", "currency", region.currency);
    }
  });

  const Json glossaryDoc = take(content, "glossary.json");
  inFile("glossary.json", [&] { c->glossary = readList<GlossaryEntry>(glossaryDoc, "entries"); });
  const Json insuranceDoc = take(content, "insurance.json");
  inFile("insurance.json",
         [&] { c->insurance = readById<InsuranceDef>(insuranceDoc, "policies"); });
  const Json coursesDoc = take(content, "courses.json");
  inFile("courses.json", [&] { c->courses = readById<CourseDef>(coursesDoc, "courses"); });

  const Json propertyDoc = take(content, "property.json");
  inFile("property.json", [&] {
    c->housing = HousingDef::fromJson(content_detail::readObject(propertyDoc, "housing"));
    c->propertyTypes = readById<PropertyTypeDef>(propertyDoc, "types");
  });

  const Json businessesDoc = take(content, "businesses.json");
  inFile("businesses.json", [&] {
    c->businesses = readById<BusinessDef>(businessesDoc, "businesses");
    c->regimeFactors = content_detail::readRealMap(businessesDoc, "regimeFactors");
  });

  const Json marketsDoc = take(content, "markets.json");
  inFile("markets.json", [&] {
    c->gold = GoldDef::fromJson(content_detail::readObject(marketsDoc, "gold"));
    c->etfs = readById<EtfDef>(marketsDoc, "etfs");
    c->bonds = BondMarketDef::fromJson(content_detail::readObject(marketsDoc, "bonds"));
  });

  const Json achievementsDoc = take(content, "achievements.json");
  inFile("achievements.json",
         [&] { c->achievements = readList<AchievementDef>(achievementsDoc, "achievements"); });
  // The second pass over the levels, now that companies and ETFs are both loaded.
  inFile("levels.json", [&] {
    for (const LevelDef& level : c->levels)
      c->checkLevelSecurities(level, "levels.json");
  });
  // Effects name businesses, which come last.
  inFile("events.json", [&] { checkEvents(*c); });

  // A bad translation file costs only its language, a bad entry only itself; the texts fall
  // back to English.
  for (auto& [language, text] : translations)
    c->translations.addFile(language, std::move(text));

  // Has to follow the loading, as it works from the records as they are at this moment. The caller
  // then gets the catalog as const.
  c->reindex();
  return c;
}

// Runs both passes at once for a single level, so the catalog must already hold its chapters,
// events, markets and the rest. source is the name that errors give as the level's file.
void Catalog::checkLevel(const LevelDef& level, std::string_view source) const {
  checkLevelBeforeMarkets(level, source);
  checkLevelSecurities(level, source);
}

void Catalog::checkLevelBeforeMarkets(const LevelDef& level, std::string_view source) const {
  const auto isChapter = [&](std::string_view id) {
    return std::any_of(chapters.begin(), chapters.end(),
                       [&](const ChapterDef& ch) { return ch.id == id; });
  };
  const auto isDifficulty = [&](std::string_view id) { return difficulties.contains(id); };
  const auto isEvent = [&](std::string_view id) { return events.contains(id); };
  const auto isRegime = [&](std::string_view id) {
    return std::any_of(economy.regimes.begin(), economy.regimes.end(),
                       [&](const RegimeDef& r) { return r.id == id; });
  };
  requireKnown(isChapter, source, level.id, "chapter", "chapter", level.chapter);
  requireKnown(isDifficulty, source, level.id, "difficulty", "difficulty", level.difficulty);
  for (const ScriptedEventDef& entry : level.scripted) {
    requireKnown(isEvent, source, level.id, "scripted", "event", entry.event);
    // The condition is optional; when set, the event whose choice it asks about must exist as
    // well.
    if (entry.ifChoice) {
      requireKnown(isEvent, source, level.id, "ifChoice", "event", entry.ifChoice->event);
    }
  }
  // What a new game looks up as it starts.
  if (level.startRegime) {
    requireKnown(isRegime, source, level.id, "startRegime", "regime", *level.startRegime);
  } else {
    requireKnown(isRegime, "economy.json", "economy", "startRegime", "regime", economy.startRegime);
  }
  for (const StartHolding& h : level.start.holdings) {
    // Stocks are left to checkLevelSecurities; holdings of other kinds are looked up in neither
    // pass.
    if (h.kind == "fund") {
      requireKnown([&](std::string_view id) { return funds.contains(id); }, source, level.id,
                   "holdings", "fund", h.id);
    }
  }
}

void Catalog::checkLevelSecurities(const LevelDef& level, std::string_view source) const {
  for (const StartHolding& h : level.start.holdings) {
    if (h.kind == "stock") {
      requireKnown([&](std::string_view id) { return companies.contains(id) || etfs.contains(id); },
                   source, level.id, "holdings", "security", h.id);
    }
  }
}

// Fills a local Derived and moves it into place at the end, so an exception on the way leaves the
// former lists as they were.
void Catalog::reindex() {
  Derived d;
  d.etfIds = sortedIds(etfs);
  // The issues go through a temporary map because sortedIds works on an IdMap.
  IdMap<BondIssueDef> issues;
  for (const BondIssueDef& issue : bonds.issues)
    issues.put(issue.id, issue);
  d.bondIds = sortedIds(issues);
  d.propertyTypeIds = sortedIds(propertyTypes);
  d.businessIds = sortedIds(businesses);
  d.insuranceIds = sortedIds(insurance);
  d.courseIds = sortedIds(courses);
  d.companyIds = sortedIds(companies);
  d.sectorIds = sortedIds(sectors);
  d.fundIds = sortedIds(funds);
  for (NewsTemplate& t : news.byId()) {
    std::string id = t.id;
    d.newsById.put(std::move(id), std::move(t));
  }
  for (const LevelDef& level : levels) {
    for (const ScriptedEventDef& entry : level.scripted) {
      // Collects the events whose chosen option decides whether some scripted entry applies.
      if (entry.ifChoice) d.branchingEvents.insert(entry.ifChoice->event);
    }
  }
  derived_ = std::move(d);
}

const LevelDef& Catalog::level(std::string_view id) const {
  if (const LevelDef* l = levels.find(id)) return *l;
  throw ArgumentError("Unknown level " + std::string(id), "id", std::string(id));
}

// Returns pointers to the catalog's own levels, not copies, so they must not outlive it. Hidden
// levels are left out, and an unknown chapter gives an empty list, whereas level() throws for an
// unknown id. Levels with equal order stay in the order of the map.
std::vector<const LevelDef*> Catalog::levelsInChapter(std::string_view chapterId) const {
  std::vector<const LevelDef*> out;
  for (const LevelDef& l : levels) {
    if (l.chapter == chapterId && !l.hidden) out.push_back(&l);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const LevelDef* a, const LevelDef* b) { return a->order < b->order; });
  return out;
}

}  // namespace morvane
