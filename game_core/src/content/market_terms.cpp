/*
 * Converts the market content between JSON and the structs the rules use: news templates, gold,
 * bonds and housing. Each fromJson fills its struct field by field and refuses numbers outside the
 * ranges checked here, naming the content file and the record in the error; each toJson writes the
 * same keys back. Larger records build on smaller ones, so a bond market reads its issues and the
 * news reads its templates through their own fromJson. Values that depend on the regime are kept
 * as name and number pairs and searched by one shared helper, with a fallback for regimes that
 * have no entry.
 */
#include "content/market_terms.h"

#include "content/levels.h"
#include "content/play_bounds.h"
#include "errors.h"

namespace morvane {
namespace {

using content_detail::putText;
using content_detail::readObject;
using content_detail::readRealMap;
using content_detail::readRecords;
using content_detail::readText;
using content_detail::realMapToJson;
using content_detail::unitsJson;

// Keeps list order and repeated ids; NewsDef::byId is where repeats are merged.
std::vector<NewsTemplate> readTemplates(const Json& list) {
  std::vector<NewsTemplate> out;
  for (const Json* t : asMapList(list))
    out.push_back(NewsTemplate::fromJson(*t));
  return out;
}

// A missing key gives an empty list, which is what lets NewsDef::toJson leave empty lists out.
std::vector<NewsTemplate> readTemplates(const Json& obj, std::string_view key) {
  const Json* v = field(obj, key);
  return v ? readTemplates(*v) : std::vector<NewsTemplate>();
}

Json templatesToJson(const std::vector<NewsTemplate>& list) {
  Json out = Json::array();
  for (const NewsTemplate& t : list)
    out.push_back(t.toJson());
  return out;
}

// A linear search in which the first entry of a name wins. The caller picks the fallback: 0 for
// the gold and housing drifts, 1 for the credit stress of bonds.
double lookup(const RegimeValues& map, std::string_view regime, double fallback) {
  for (const auto& [name, value] : map) {
    if (name == regime) return value;
  }
  return fallback;
}

// Writes the two-number array that HousingDef::range reads.
Json rangeToJson(const PctRange& r) {
  return Json::array({r.low, r.high});
}

}  // namespace

// ---- news

NewsTemplate NewsTemplate::fromJson(const Json& obj) {
  NewsTemplate t;
  t.id = readString(obj, "id");
  t.text = readText(obj, "text");
  return t;
}

Json NewsTemplate::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "text", text);
  return out;
}

// nullptr means the regime is not listed at all, while a listed regime without news gives a
// pointer to an empty list. The pointer leads into `macro` and lasts only as long as that vector
// is unchanged.
const std::vector<NewsTemplate>* NewsDef::macroFor(std::string_view regime) const {
  for (const auto& [name, list] : macro) {
    if (name == regime) return &list;
  }
  return nullptr;
}

std::vector<NewsTemplate> NewsDef::byId() const {
  std::vector<NewsTemplate> out;
  auto add = [&out](const std::vector<NewsTemplate>& list) {
    for (const NewsTemplate& t : list) {
      bool replaced = false;
      for (NewsTemplate& known : out) {
        // The replacement keeps the earlier position: ids a, b and then another a give the second
        // a followed by b.
        if (known.id == t.id) {
          known = t;
          replaced = true;
          break;
        }
      }
      if (!replaced) out.push_back(t);
    }
  };
  add(companyPositive);
  add(companyNegative);
  add(sectorPositive);
  add(sectorNegative);
  add(rumorPositive);
  add(rumorNegative);
  // The order of these calls decides which template wins a shared id: a macro template replaces a
  // rumor, and a tip replaces both.
  for (const auto& entry : macro)
    add(entry.second);
  add(tips);
  return out;
}

NewsDef NewsDef::fromJson(const Json& obj) {
  NewsDef n;
  n.companyPositive = readTemplates(obj, "companyPositive");
  n.companyNegative = readTemplates(obj, "companyNegative");
  n.sectorPositive = readTemplates(obj, "sectorPositive");
  n.sectorNegative = readTemplates(obj, "sectorNegative");
  n.rumorPositive = readTemplates(obj, "rumorPositive");
  n.rumorNegative = readTemplates(obj, "rumorNegative");
  for (const auto& [regime, list] : readObject(obj, "macro").items()) {
    n.macro.emplace_back(regime, readTemplates(list));
  }
  n.tips = readTemplates(obj, "tips");
  return n;
}

Json NewsDef::toJson() const {
  Json out = Json::object();
  auto putList = [&out](const char* key, const std::vector<NewsTemplate>& list) {
    // An empty list is left out, and reading the missing key gives an empty list again, so the
    // round trip keeps the value equal.
    if (!list.empty()) out[key] = templatesToJson(list);
  };
  putList("companyPositive", companyPositive);
  putList("companyNegative", companyNegative);
  putList("sectorPositive", sectorPositive);
  putList("sectorNegative", sectorNegative);
  putList("rumorPositive", rumorPositive);
  putList("rumorNegative", rumorNegative);
  // Unlike the lists above, "macro" is written even when empty, and a regime with an empty list
  // keeps its key, so macroFor still finds it after reading back.
  Json m = Json::object();
  for (const auto& [regime, list] : macro)
    m[regime] = templatesToJson(list);
  out["macro"] = std::move(m);
  putList("tips", tips);
  return out;
}

// ---- gold

double GoldDef::driftAdjPctFor(std::string_view regime) const {
  return lookup(regimeDriftAdjPct, regime, 0.0);
}

GoldDef GoldDef::fromJson(const Json& obj) {
  GoldDef g;
  // Stays a real number of currency units, unlike the bond and auction amounts below, which become
  // Money.
  g.startPrice = readDouble(obj, "startPrice");
  // Gold starts at this times the price level.
  requireRange("markets.json", "gold", "startPrice", g.startPrice, 0.01, 1e9);
  g.volMonthlyPct = readDouble(obj, "volMonthlyPct");
  g.realDriftMonthlyPct = readDouble(obj, "realDriftMonthlyPct");
  g.reversion = readDouble(obj, "reversion");
  g.regimeDriftAdjPct = readRealMap(obj, "regimeDriftAdjPct");
  return g;
}

Json GoldDef::toJson() const {
  Json out = Json::object();
  out["startPrice"] = startPrice;
  out["volMonthlyPct"] = volMonthlyPct;
  out["realDriftMonthlyPct"] = realDriftMonthlyPct;
  out["reversion"] = reversion;
  out["regimeDriftAdjPct"] = realMapToJson(regimeDriftAdjPct);
  return out;
}

// ---- bonds

BondIssueDef BondIssueDef::fromJson(const Json& obj) {
  BondIssueDef b;
  // Read first because the range checks below name the record by its id.
  b.id = readString(obj, "id");
  b.name = readText(obj, "name");
  b.description = readText(obj, "description");
  // Any kind other than "corporate" reads as not corporate, and toJson then writes it as
  // "government".
  b.corporate = readString(obj, "kind") == "corporate";
  b.months = readInt(obj, "months");
  // A holding's price walks its months to maturity.
  requireRange("markets.json", b.id, "months", static_cast<double>(b.months), 1,
               PlayBounds::kMaxMonths);
  b.termSpreadPct = readDouble(obj, "termSpreadPct");
  b.creditSpreadPct = readDouble(obj, "creditSpreadPct");
  // Both spreads share the bounds of content rates, -50 to 100, so a negative spread is accepted.
  requireRange("markets.json", b.id, "termSpreadPct", b.termSpreadPct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  requireRange("markets.json", b.id, "creditSpreadPct", b.creditSpreadPct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  b.defaultChanceAnnual = readDouble(obj, "defaultChanceAnnual");
  return b;
}

Json BondIssueDef::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  putText(out, "name", name);
  putText(out, "description", description);
  out["kind"] = corporate ? "corporate" : "government";
  out["months"] = months;
  out["termSpreadPct"] = termSpreadPct;
  out["creditSpreadPct"] = creditSpreadPct;
  out["defaultChanceAnnual"] = defaultChanceAnnual;
  return out;
}

double BondMarketDef::creditStressFor(std::string_view regime) const {
  return lookup(creditStress, regime, 1.0);
}

// Ids are unique in a market built by fromJson, so the first match is the only one. The pointer
// leads into `issues` and is invalid once that vector changes; an unknown id gives nullptr.
const BondIssueDef* BondMarketDef::issue(std::string_view id) const {
  for (const BondIssueDef& b : issues) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

BondMarketDef BondMarketDef::fromJson(const Json& obj) {
  BondMarketDef m;
  // The file gives whole currency units here, and toJson writes them back through unitsJson.
  m.minimum = Money::units(readInt(obj, "minimum"));
  m.step = Money::units(readInt(obj, "step"));
  // Purchases must be whole multiples of the step.
  if (!m.step.isPositive()) invalidContent("markets.json", "bonds", "step", "must be positive");
  m.saleFeePct = readDouble(obj, "saleFeePct");
  m.couponMonths = readInt(obj, "couponMonths");
  // Coupons fall due when the months held are a multiple of the interval.
  if (m.couponMonths < 1) {
    invalidContent("markets.json", "bonds", "couponMonths", "must be positive");
  }
  // A par coupon compounds the month's yield over the coupon period: at least yearly keeps it
  // finite at any yield play can reach.
  requireRange("markets.json", "bonds", "couponMonths", static_cast<double>(m.couponMonths), 1, 12);
  m.recoveryPct = readDouble(obj, "recoveryPct");
  m.maxHoldings = readInt(obj, "maxHoldings");
  m.creditStress = readRealMap(obj, "creditStress");
  // Every regime's value is checked, so a single one outside 0 to 10 refuses the whole bond
  // market.
  for (const auto& [regime, stress] : m.creditStress)
    requireRange("markets.json", "bonds", "creditStress", stress, 0, 10);
  for (const Json* e : readRecords(obj, "issues")) {
    // Each record is checked as it is read, before repeats are merged, so an invalid issue is
    // refused even when a later one with the same id would replace it.
    BondIssueDef b = BondIssueDef::fromJson(*e);
    bool replaced = false;
    for (BondIssueDef& known : m.issues) {
      if (known.id == b.id) {
        // Assigning in place keeps the position of the first record: ids A, B, A give the second A
        // followed by B. The flag then stops the record from being appended as well.
        known = b;
        replaced = true;
        break;
      }
    }
    if (!replaced) m.issues.push_back(std::move(b));
  }
  return m;
}

Json BondMarketDef::toJson() const {
  Json out = Json::object();
  out["minimum"] = unitsJson(minimum);
  out["step"] = unitsJson(step);
  out["saleFeePct"] = saleFeePct;
  out["couponMonths"] = couponMonths;
  out["recoveryPct"] = recoveryPct;
  out["maxHoldings"] = maxHoldings;
  out["creditStress"] = realMapToJson(creditStress);
  Json list = Json::array();
  for (const BondIssueDef& b : issues)
    list.push_back(b.toJson());
  out["issues"] = std::move(list);
  return out;
}

// ---- housing

double HousingDef::driftMonthlyPctFor(std::string_view regime) const {
  return lookup(regimeDriftMonthlyPct, regime, 0.0);
}

PctRange HousingDef::range(const Json& obj, std::string_view key) {
  // A null pointer here stands for a missing or null value. It passes the type check and fails the
  // length check, so it raises the same RangeError as a short array, while a value of another type
  // raises TypeError.
  const Json* v = field(obj, key);
  if (v && !v->is_array()) {
    throw TypeError("Expected an array of numbers for \"" + std::string(key) + "\"");
  }
  if (!v || v->size() < 2) {
    throw RangeError("Index out of range: \"" + std::string(key) + "\" needs two numbers");
  }
  // Elements after the second are ignored: [80, 95, 99] gives low 80 and high 95.
  return PctRange{jsonToInt((*v)[0]), jsonToInt((*v)[1])};
}

HousingDef HousingDef::fromJson(const Json& obj) {
  HousingDef h;
  h.volMonthlyPct = readDouble(obj, "volMonthlyPct");
  h.regimeDriftMonthlyPct = readRealMap(obj, "regimeDriftMonthlyPct");
  h.buyCostsPct = readDouble(obj, "buyCostsPct");
  h.sellCostsPct = readDouble(obj, "sellCostsPct");
  h.minDownPaymentPct = readInt(obj, "minDownPaymentPct");
  h.listingCount = readInt(obj, "listingCount");
  // Listings and rival bidders are made one by one.
  requireRange("property.json", "housing", "listingCount", static_cast<double>(h.listingCount), 0,
               100);
  // Both intervals divide the month number.
  h.listingRefreshMonths = readInt(obj, "listingRefreshMonths");
  // Zero must be refused here, before any rule takes a month number modulo the interval; 1 is the
  // smallest accepted value and 0 would divide by zero.
  if (h.listingRefreshMonths < 1) {
    invalidContent("property.json", "housing", "listingRefreshMonths", "must be positive");
  }
  h.auctionEveryMonths = readInt(obj, "auctionEveryMonths");
  if (h.auctionEveryMonths < 1) {
    invalidContent("property.json", "housing", "auctionEveryMonths", "must be positive");
  }
  h.auctionEntryFee = Money::units(readInt(obj, "auctionEntryFee"));
  h.auctionBidders = readInt(obj, "auctionBidders");
  // The upper bound limits the work of one auction, as bidders are made one at a time. Zero
  // bidders are accepted.
  requireRange("property.json", "housing", "auctionBidders", static_cast<double>(h.auctionBidders),
               0, 1000);
  // Both ranges are required: a missing key raises an error and does not fall back to the zeros of
  // PctRange.
  h.auctionMinBidPct = range(obj, "auctionMinBidPct");
  h.aiBidPct = range(obj, "aiBidPct");
  h.forfeitPct = readDouble(obj, "forfeitPct");
  return h;
}

Json HousingDef::toJson() const {
  Json out = Json::object();
  out["volMonthlyPct"] = volMonthlyPct;
  out["regimeDriftMonthlyPct"] = realMapToJson(regimeDriftMonthlyPct);
  out["buyCostsPct"] = buyCostsPct;
  out["sellCostsPct"] = sellCostsPct;
  out["minDownPaymentPct"] = minDownPaymentPct;
  out["listingCount"] = listingCount;
  out["listingRefreshMonths"] = listingRefreshMonths;
  out["auctionEveryMonths"] = auctionEveryMonths;
  out["auctionEntryFee"] = unitsJson(auctionEntryFee);
  out["auctionBidders"] = auctionBidders;
  // Ranges go out as two-element arrays, the only form that range() accepts.
  out["auctionMinBidPct"] = rangeToJson(auctionMinBidPct);
  out["aiBidPct"] = rangeToJson(aiBidPct);
  out["forfeitPct"] = forfeitPct;
  return out;
}

}  // namespace morvane
