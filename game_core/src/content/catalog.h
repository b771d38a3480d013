#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/achievements.h"
#include "content/companies.h"
#include "content/economy.h"
#include "content/events.h"
#include "content/levels.h"
#include "content/localized_text.h"
#include "content/market_terms.h"
#include "content/products.h"
#include "errors.h"

namespace morvane {

// Records by id in file order. A later record with an id already present replaces the
// earlier one and takes its position, so each id appears once.
template <typename T>
class IdMap {
 public:
  void put(std::string id, T value) {
    const auto it = index_.find(id);
    if (it != index_.end()) {
      values_[it->second] = std::move(value);
      return;
    }
    index_.emplace(id, values_.size());
    ids_.push_back(std::move(id));
    values_.push_back(std::move(value));
  }

  void reserve(std::size_t n) {
    ids_.reserve(n);
    values_.reserve(n);
  }

  const T* find(std::string_view id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &values_[it->second];
  }
  // StateError "Unknown id <id>" when there is no such record.
  const T& at(std::string_view id) const {
    if (const T* v = find(id)) return *v;
    throw StateError("Unknown id " + std::string(id));
  }
  bool contains(std::string_view id) const { return index_.find(id) != index_.end(); }

  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  // Ids and records in file order, index for index.
  const std::vector<std::string>& ids() const { return ids_; }
  const std::vector<T>& values() const { return values_; }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::vector<std::string> ids_;
  std::vector<T> values_;
  std::map<std::string, std::size_t, std::less<>> index_;
};

// Every piece of game content, read once at start and never changed. The engine and the
// screens share one instance through a shared pointer.
class Catalog {
 public:
  // File name (or language code) → the file's full text.
  using Texts = std::map<std::string, std::string, std::less<>>;

  // The content files that start-up hands over, all required.
  static constexpr std::array<std::string_view, 15> kContentFiles{
      "economy.json", "companies.json", "funds.json",      "loans.json",    "events.json",
      "news.json",    "levels.json",    "regions.json",    "glossary.json", "insurance.json",
      "courses.json", "property.json",  "businesses.json", "markets.json",  "achievements.json"};
  // The languages whose translation files ("i18n/<code>.json") start-up offers when it can.
  static constexpr std::array<std::string_view, 10> kTranslationLanguages{
      "ar", "de", "es", "fr", "hi", "ja", "ko", "ru", "ur", "zh"};

  // Reads the content files in a fixed order and fails with the first error. Beyond the
  // formats, content that a rule could not use later is refused here (dangling references,
  // zero divisors, effects that could not happen, numbers play cannot compute with). A
  // translation file is read on the first question about its language: one that is not a JSON
  // object is then skipped, and so is an entry whose value is not a text; both are listed in
  // skippedTranslations.
  static std::shared_ptr<const Catalog> fromStrings(const Texts& content, Texts translations = {});

  ContentTranslations translations;
  // What the translation files left out, for the app to log. Reads every file not read yet.
  std::vector<SkippedTranslation> skippedTranslations() const { return translations.skipped(); }
  EconomyDef economy;
  IdMap<SectorDef> sectors;
  IdMap<CompanyDef> companies;
  IdMap<FundDef> funds;
  IdMap<LoanProductDef> loanProducts;
  IdMap<EventDef> events;
  NewsDef news;
  IdMap<Difficulty> difficulties;    // keyed by the member names of "difficulties"
  std::vector<ChapterDef> chapters;  // by order, ascending
  IdMap<LevelDef> levels;
  IdMap<RegionPreset> regions;
  IdMap<Currency> currencies;
  std::vector<GlossaryEntry> glossary;
  IdMap<InsuranceDef> insurance;
  IdMap<CourseDef> courses;
  HousingDef housing;
  IdMap<PropertyTypeDef> propertyTypes;
  IdMap<BusinessDef> businesses;
  RegimeValues regimeFactors;  // no entry: factor 1
  GoldDef gold;
  IdMap<EtfDef> etfs;
  BondMarketDef bonds;
  std::vector<AchievementDef> achievements;

  // ArgumentError "Unknown level <id>" when there is none.
  const LevelDef& level(std::string_view id) const;
  // The checks every level of the content passes on loading, for a level read elsewhere (a
  // custom game's map): its chapter, difficulty, start regime, scripted events and start
  // holdings must name content this catalog has. FormatError "<source>: record "<id>", key
  // "<key>": names no <what> "<name>"", as loading raises it.
  void checkLevel(const LevelDef& level, std::string_view source) const;
  // The chapter's levels that are not hidden, by order ascending (file order among equals).
  // The pointers live as long as the catalog.
  std::vector<const LevelDef*> levelsInChapter(std::string_view chapterId) const;
  bool isEtf(std::string_view securityId) const { return etfs.contains(securityId); }

  // Ids sorted by UTF-16 code units. The engine walks securities and property types in this
  // order, so it fixes the order of random draws.
  const std::vector<std::string>& etfIds() const { return derived_.etfIds; }
  const std::vector<std::string>& bondIds() const { return derived_.bondIds; }
  const std::vector<std::string>& propertyTypeIds() const { return derived_.propertyTypeIds; }
  const std::vector<std::string>& businessIds() const { return derived_.businessIds; }
  const std::vector<std::string>& insuranceIds() const { return derived_.insuranceIds; }
  const std::vector<std::string>& courseIds() const { return derived_.courseIds; }
  const std::vector<std::string>& companyIds() const { return derived_.companyIds; }
  const std::vector<std::string>& sectorIds() const { return derived_.sectorIds; }
  const std::vector<std::string>& fundIds() const { return derived_.fundIds; }
  const IdMap<NewsTemplate>& newsById() const { return derived_.newsById; }
  // Events named by some level's scripted "ifChoice": deciding one records the choice.
  const std::set<std::string, std::less<>>& branchingEvents() const {
    return derived_.branchingEvents;
  }

  // Recomputes the derived members from the fields. fromStrings does this; code that edits
  // a copy of a catalog (tests) calls it before use.
  void reindex();

 private:
  // checkLevel in two halves: the start holdings may name ETFs, which are read last.
  void checkLevelBeforeMarkets(const LevelDef& level, std::string_view source) const;
  void checkLevelSecurities(const LevelDef& level, std::string_view source) const;

  struct Derived {
    std::vector<std::string> etfIds;
    std::vector<std::string> bondIds;
    std::vector<std::string> propertyTypeIds;
    std::vector<std::string> businessIds;
    std::vector<std::string> insuranceIds;
    std::vector<std::string> courseIds;
    std::vector<std::string> companyIds;
    std::vector<std::string> sectorIds;
    std::vector<std::string> fundIds;
    IdMap<NewsTemplate> newsById;
    std::set<std::string, std::less<>> branchingEvents;
  };
  Derived derived_;
};

}  // namespace morvane
