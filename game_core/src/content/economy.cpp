/*
 * Reads the economy settings from one JSON object into an EconomyDef, whose parts (regimes, tax
 * slabs, tenures, card and so on) read their own pieces. Range checks run on the plain numbers,
 * before or apart from their conversion to Rate, and a failed one ends the whole reading with an
 * exception. Blocks that the game cannot do without go through readObject, while capital gains,
 * orders and board go through objectOrEmpty and fall back to defaults.
 */
#include "content/economy.h"

#include "content/levels.h"
#include "content/play_bounds.h"
#include "errors.h"

namespace morvane {
namespace {

using content_detail::readList;
using content_detail::readObject;
using content_detail::readText;
using content_detail::readWholeUnits;

// An object-valued key whose absence means an empty object.
const Json& objectOrEmpty(const Json& obj, std::string_view key) {
  // Static because the function returns a reference: a local object would be gone by the time the
  // caller reads from it. It is const, so sharing it between calls does no harm.
  static const Json empty = Json::object();
  // Only absence gives the empty object. A key that is present goes to readObject whatever its
  // value is, so a wrong type is not quietly taken for "use the defaults".
  return field(obj, key) ? readObject(obj, key) : empty;
}

// Content writes percentages and the rules use Rate, so the conversion happens once, here. There
// is no fallback value, and checks on the percentage itself have to read the key separately.
Rate readPct(const Json& obj, std::string_view key) {
  return Rate::percent(readDouble(obj, key));
}

}  // namespace

RegimeDef RegimeDef::fromJson(const Json& json) {
  RegimeDef r;
  r.id = readString(json, "id");
  r.name = readText(json, "name");
  r.marketDriftMonthlyPct = readDouble(json, "marketDriftMonthlyPct");
  r.marketVolMonthlyPct = readDouble(json, "marketVolMonthlyPct");
  r.earningsGrowthAdjPct = readDouble(json, "earningsGrowthAdjPct", 0.0);
  r.policyRatePct = readDouble(json, "policyRatePct");
  r.inflationPct = readDouble(json, "inflationPct");
  // The world's rates move towards these, and yields, the price level and every deposit's
  // and loan's rate follow from them.
  requireRange("economy.json", r.id, "policyRatePct", r.policyRatePct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  requireRange("economy.json", r.id, "inflationPct", r.inflationPct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  // Both multipliers default to 1, which leaves the chance they scale unchanged.
  r.eventRateMultiplier = readDouble(json, "eventRateMultiplier", 1.0);
  r.layoffMultiplier = readDouble(json, "layoffMultiplier", 1.0);
  // The target regimes are kept as ids, since a regime may name one that comes later in the same
  // list.
  r.transitions = content_detail::readRealMap(json, "transitions");
  return r;
}

TaxSlab TaxSlab::fromJson(const Json& json) {
  TaxSlab s;
  // Without a limit upTo stays empty, which marks the open slab. A limit is written in whole units
  // of money.
  if (const auto upTo = readIntOrNull(json, "upTo")) s.upTo = Money::units(*upTo);
  s.rate = readPct(json, "ratePct");
  return s;
}

// Shared by the fixed and the recurring deposits, so an error in either list is reported under the
// same record name, "tenures".
TenureSpread TenureSpread::fromJson(const Json& json) {
  TenureSpread t;
  t.months = readInt(json, "months");
  // A deposit's maturity value is worked out month by month.
  requireRange("economy.json", "tenures", "months", static_cast<double>(t.months), 1,
               PlayBounds::kMaxMonths);
  // May be negative as far as kMinRatePct allows, since it is an offset to a rate and not a rate
  // by itself.
  t.spreadPct = readDouble(json, "spreadPct");
  requireRange("economy.json", "tenures", "spreadPct", t.spreadPct, PlayBounds::kMinRatePct,
               PlayBounds::kMaxRatePct);
  return t;
}

CardDef CardDef::fromJson(const Json& json) {
  CardDef c;
  c.minScore = readInt(json, "minScore");
  c.limitSalaryMultiple = readDouble(json, "limitSalaryMultiple");
  c.maxLimit = readWholeUnits(json, "maxLimit");
  // The percentage is checked as a double before it becomes a Rate on the next statement. Card
  // interest may go up to twice the bound used for the other rates.
  requireRange("economy.json", "card", "aprPct", readDouble(json, "aprPct"), 0,
               2 * PlayBounds::kMaxRatePct);
  c.aprRate = readPct(json, "aprPct");
  c.minPaymentRate = readPct(json, "minPaymentPct");
  c.minPaymentFloor = readWholeUnits(json, "minPaymentFloor");
  c.cashAdvanceFeeRate = readPct(json, "cashAdvanceFeePct");
  return c;
}

WellbeingDef WellbeingDef::fromJson(const Json& json) {
  WellbeingDef w;
  w.initial = readInt(json, "initial");
  w.burnoutThreshold = readInt(json, "burnoutThreshold");
  w.burnoutChance = readDouble(json, "burnoutChance");
  w.funSharePct = readDouble(json, "funSharePct");
  return w;
}

CapitalGainsDef CapitalGainsDef::fromJson(const Json& json) {
  CapitalGainsDef c;
  // The fallbacks are the members' own initial values, so the defaults live only in the header. An
  // empty object gives 0 %, 0 % and 12 months.
  c.shortTermPct = readDouble(json, "shortTermPct", c.shortTermPct);
  c.longTermPct = readDouble(json, "longTermPct", c.longTermPct);
  c.longTermMonths = readInt(json, "longTermMonths", c.longTermMonths);
  return c;
}

OrdersDef OrdersDef::fromJson(const Json& json) {
  OrdersDef o;
  o.maxOpen = readInt(json, "maxOpen", o.maxOpen);
  o.expiryMonths = readInt(json, "expiryMonths", o.expiryMonths);
  // Checked after the defaults are filled in, so the values 10 and 6 used for an empty object pass
  // through the same ranges as written ones.
  requireRange("economy.json", "orders", "maxOpen", static_cast<double>(o.maxOpen), 0, 1000);
  requireRange("economy.json", "orders", "expiryMonths", static_cast<double>(o.expiryMonths), 1,
               PlayBounds::kMaxMonths);
  return o;
}

BoardDef BoardDef::fromJson(const Json& json) {
  BoardDef b;
  b.directorPct = readInt(json, "directorPct", b.directorPct);
  b.advisorPct = readInt(json, "advisorPct", b.advisorPct);
  b.chairPct = readInt(json, "chairPct", b.chairPct);
  b.maxDirectorships = readInt(json, "maxDirectorships", b.maxDirectorships);
  // The fee defaults are repeated here as percentages because the header holds them as Rate, which
  // readDouble cannot take as a fallback. A change to one place needs the same change in the
  // other.
  b.directorFeeRate = Rate::percent(readDouble(json, "directorFeePct", 0.2));
  b.advisorFeeRate = Rate::percent(readDouble(json, "advisorFeePct", 0.3));
  b.chairFeeRate = Rate::percent(readDouble(json, "chairFeePct", 0.5));
  b.chairDividendMultiplier = readInt(json, "chairDividendMultiplier", b.chairDividendMultiplier);
  return b;
}

EconomyDef EconomyDef::fromJson(const Json& json) {
  // Refuses a root that is not an object before any key is looked up.
  asMap(json);
  EconomyDef e;
  e.startRegime = readString(json, "startRegime");
  e.regimes = readList<RegimeDef>(json, "regimes");
  e.savingsSpreadPct = readDouble(json, "savingsSpreadPct");
  e.minSavingsRatePct = readDouble(json, "minSavingsRatePct");
  e.policyRateStepPct = readDouble(json, "policyRateStepPct");
  // A step away from the target would carry the rate beyond every bound.
  requireRange("economy.json", "economy", "policyRateStepPct", e.policyRateStepPct, 0,
               PlayBounds::kMaxRatePct);
  e.incomeTaxSlabs = readList<TaxSlab>(json, "incomeTaxSlabs");
  // Proceeds must grow with the shares sold, which a fee of half the trade still allows.
  requireRange("economy.json", "economy", "brokeragePct", readDouble(json, "brokeragePct"), 0, 50);
  // The key is read a second time, now as a Rate; the check above needed the plain percentage.
  e.brokerageRate = readPct(json, "brokeragePct");
  e.brokerageMin = Money::fromDouble(readDouble(json, "brokerageMin"));
  e.valuationReversion = readDouble(json, "valuationReversion");
  e.epsNoiseMonthlyPct = readDouble(json, "epsNoiseMonthlyPct");

  // A reference into json, not a copy. Keys below are looked up inside this block, so "minimum"
  // here and "minimum" under "rd" do not clash.
  const Json& fd = readObject(json, "fd");
  e.fdTenures = readList<TenureSpread>(fd, "tenures");
  e.fdPrematurePenaltyPct = readDouble(fd, "prematurePenaltyPct");
  e.fdCompoundingMonths = readInt(fd, "compoundingMonths");
  // Zero would make the deposit rule divide by zero, and a negative period has no meaning.
  if (e.fdCompoundingMonths < 1) {
    invalidContent("economy.json", "fd", "compoundingMonths", "must be positive");
  }
  e.fdMinimum = readWholeUnits(fd, "minimum");

  const Json& rd = readObject(json, "rd");
  e.rdTenures = readList<TenureSpread>(rd, "tenures");
  e.rdMissedFee = readWholeUnits(rd, "missedFee");
  e.rdMaxMissed = readInt(rd, "maxMissed");
  e.rdPrematurePenaltyPct = readDouble(rd, "prematurePenaltyPct");
  e.rdMinimum = readWholeUnits(rd, "minimum");

  const Json& credit = readObject(json, "credit");
  e.creditInitial = readInt(credit, "initial");
  e.creditMin = readInt(credit, "min");
  e.creditMax = readInt(credit, "max");
  // Scores are clamped to these and moved month by month.
  requireRange("economy.json", "credit", "min", static_cast<double>(e.creditMin), -1e6, 1e6);
  // The lower bound is the minimum just read: with min 300, a max of 200 is refused. This is why
  // min is read and checked first; clamping needs a range that is not reversed.
  requireRange("economy.json", "credit", "max", static_cast<double>(e.creditMax),
               static_cast<double>(e.creditMin), 1e6);
  e.defaultPenalty = readInt(credit, "defaultPenalty");
  e.inquiryPenalty = readInt(credit, "inquiryPenalty");
  e.onTimeBonus = readInt(credit, "onTimeBonus");
  e.loanClosedBonus = readInt(credit, "loanClosedBonus");
  e.overduePenaltyPerMonth = readInt(credit, "overduePenaltyPerMonth");
  e.lateFee = readWholeUnits(credit, "lateFee");
  e.overdueRate = readPct(credit, "overdueRatePct");

  e.passiveWithdrawalRate = readPct(json, "passiveWithdrawalRatePct");
  e.card = CardDef::fromJson(readObject(json, "card"));
  e.wellbeing = WellbeingDef::fromJson(readObject(json, "wellbeing"));
  // An absent block behaves like an empty one, so these three readers still run and supply their
  // defaults, range checks included.
  e.capitalGains = CapitalGainsDef::fromJson(objectOrEmpty(json, "capitalGains"));
  e.orders = OrdersDef::fromJson(objectOrEmpty(json, "orders"));
  e.board = BoardDef::fromJson(objectOrEmpty(json, "board"));
  return e;
}

// A linear search, fine for a short list. The result refers into regimes, so it is valid only
// while this EconomyDef lives and its list is not changed.
const RegimeDef& EconomyDef::regime(std::string_view id) const {
  for (const RegimeDef& r : regimes) {
    if (r.id == id) return r;
  }
  throw StateError("No element");
}

}  // namespace morvane
