/*
 * Turns JSON records for sectors, companies, funds and ETFs into typed definitions, and converts
 * three enums to and from the names that content uses. A fromJson function fills a fresh value
 * field by field, taking the id first so that a later failure can name the record. The company,
 * fund and ETF readers then refuse numbers that play could not compute with, so a caller gets
 * either a checked definition or an exception.
 */
#include "content/companies.h"

#include <cstddef>

#include "content/levels.h"
#include "content/play_bounds.h"
#include "errors.h"

namespace morvane {
namespace {

using content_detail::readText;

// Finds the name's position in one table and returns the value at that position in the other. Both
// arrays share the parameter N, so tables of different length do not compile, but their order must
// be kept equal by hand.
template <typename E, std::size_t N>
E fromName(const std::array<E, N>& values, const std::array<std::string_view, N>& names,
           std::string_view name) {
  // "debt" stands at index 1 of kFundKindNames, so the result is kFundKinds[1], FundKind::debt.
  // The comparison is exact, and "Debt" finds nothing.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return values[i];
  }
  throw ArgumentError("No enum value with that name", "name", std::string(name));
}

}  // namespace

// The enumerator's number is the index, so hybrid (2) gives the third name. This holds only while
// the enumerators count up from 0 in table order, without explicit values that leave gaps.
std::string_view nameOf(FundKind kind) {
  return kFundKindNames[static_cast<std::size_t>(kind)];
}
std::string_view nameOf(EtfTracks tracks) {
  return kEtfTracksNames[static_cast<std::size_t>(tracks)];
}
std::string_view nameOf(BoardRole role) {
  return kBoardRoleNames[static_cast<std::size_t>(role)];
}

FundKind fundKindFromName(std::string_view name) {
  return fromName(kFundKinds, kFundKindNames, name);
}
EtfTracks etfTracksFromName(std::string_view name) {
  return fromName(kEtfTracksValues, kEtfTracksNames, name);
}
BoardRole boardRoleFromName(std::string_view name) {
  return fromName(kBoardRoles, kBoardRoleNames, name);
}

SectorDef SectorDef::fromJson(const Json& json) {
  SectorDef s;
  s.id = readString(json, "id");
  s.name = readText(json, "name");
  s.volMonthlyPct = readDouble(json, "volMonthlyPct");
  return s;
}

// The sector stays a plain id here; this function does not look it up.
CompanyDef CompanyDef::fromJson(const Json& json) {
  CompanyDef c;
  c.id = readString(json, "id");
  c.ticker = readString(json, "ticker");
  c.name = readText(json, "name");
  c.sector = readString(json, "sector");
  c.description = readText(json, "description");
  c.startPrice = Money::fromDouble(readDouble(json, "startPrice"));
  c.beta = readDouble(json, "beta");
  c.volMonthlyPct = readDouble(json, "volMonthlyPct");
  c.epsGrowthPct = readDouble(json, "epsGrowthPct");
  c.fairPe = readDouble(json, "fairPe");
  c.dividendYieldPct = readDouble(json, "dividendYieldPct", 0.0);
  c.sharesOutstanding = readInt(json, "sharesOutstanding");
  // Prices, valuations and board stakes divide by these.
  if (!c.startPrice.isPositive()) {
    invalidContent("companies.json", c.id, "startPrice", "must be positive");
  }
  // The negated comparison also catches NaN, which a test for fairPe <= 0 would let through.
  if (!(c.fairPe > 0)) invalidContent("companies.json", c.id, "fairPe", "must be positive");
  // A share's price and earnings start where play can carry them.
  requireRange("companies.json", c.id, "startPrice",
               static_cast<double>(c.startPrice.value()) / 100, 0.01,
               static_cast<double>(PlayBounds::kMaxPrice) / 100);
  // Tighter than the check before it: 0.005 is positive but still refused, because earnings
  // derived from so small a ratio would be huge.
  requireRange("companies.json", c.id, "fairPe", c.fairPe, 0.01, 1e6);
  if (c.sharesOutstanding < 1) {
    invalidContent("companies.json", c.id, "sharesOutstanding", "must be positive");
  }
  return c;
}

// Unlike an ETF's "tracks", an unknown "kind" is not given a default: fundKindFromName throws. The
// id is read before it, but that error carries only the unknown name.
FundDef FundDef::fromJson(const Json& json) {
  FundDef f;
  f.id = readString(json, "id");
  f.name = readText(json, "name");
  f.kind = fundKindFromName(readString(json, "kind"));
  f.description = readText(json, "description");
  f.risk = readInt(json, "risk");
  f.startNav = readDouble(json, "startNav");
  f.expenseRatioPct = readDouble(json, "expenseRatioPct");
  f.exitLoadPct = readDouble(json, "exitLoadPct", 0.0);
  f.exitLoadMonths = readInt(json, "exitLoadMonths", 0);
  f.durationYears = readDouble(json, "durationYears", 0.0);
  f.creditSpreadPct = readDouble(json, "creditSpreadPct", 0.0);
  f.equityShare = readDouble(json, "equityShare", 0.0);
  f.noiseMonthlyPct = readDouble(json, "noiseMonthlyPct", 0.0);
  // Counted in whole units of money, 1 when the key is absent, the same as the member's own
  // default.
  f.minInvestment = Money::units(readInt(json, "minInvestment", 1));
  if (!(f.startNav > 0)) invalidContent("funds.json", f.id, "startNav", "must be positive");
  requireRange("funds.json", f.id, "startNav", f.startNav, PlayBounds::kMinNav,
               PlayBounds::kMaxNav);
  // A sale to cover a shortfall repeats while the load leaves some of it: half at most, so
  // that a few passes cover any shortfall.
  requireRange("funds.json", f.id, "exitLoadPct", f.exitLoadPct, 0, 50);
  return f;
}

EtfDef EtfDef::fromJson(const Json& json) {
  EtfDef e;
  e.id = readString(json, "id");
  e.ticker = readString(json, "ticker");
  e.name = readText(json, "name");
  e.description = readText(json, "description");
  e.tracks = readString(json, "tracks") == "gold" ? EtfTracks::gold : EtfTracks::marketIndex;
  e.startPrice = Money::fromDouble(readDouble(json, "startPrice"));
  e.expenseRatioPct = readDouble(json, "expenseRatioPct");
  // Checked before the range, so a price of zero is reported as "must be positive". The range then
  // works in units of money, where a value() of 1234 is 12.34.
  if (!e.startPrice.isPositive()) {
    invalidContent("markets.json", e.id, "startPrice", "must be positive");
  }
  requireRange("markets.json", e.id, "startPrice", static_cast<double>(e.startPrice.value()) / 100,
               0.01, static_cast<double>(PlayBounds::kMaxPrice) / 100);
  return e;
}

}  // namespace morvane
