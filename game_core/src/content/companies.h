/*
 * Defines the securities and sectors that content describes, with the enums for fund kinds, ETF
 * targets and board roles. The structs are plain values filled by their fromJson functions. The
 * enums are tied to their names by position in constant tables, so a new enumerator needs an entry
 * at the same place in both the value table and the name table.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

enum class FundKind { liquid, debt, hybrid, equityIndex };
enum class EtfTracks { marketIndex, gold };
enum class BoardRole { director, advisor, chair, owner };

// Values in declaration order, and the one name table that both reading and writing use.
inline constexpr std::array kFundKinds{FundKind::liquid, FundKind::debt, FundKind::hybrid,
                                       FundKind::equityIndex};
// nameOf indexes this table by the enumerator's number, so reordering it alone would silently
// change what is read and written.
inline constexpr std::array<std::string_view, 4> kFundKindNames{"liquid", "debt", "hybrid",
                                                                "equityIndex"};
inline constexpr std::array kEtfTracksValues{EtfTracks::marketIndex, EtfTracks::gold};
inline constexpr std::array<std::string_view, 2> kEtfTracksNames{"marketIndex", "gold"};
inline constexpr std::array kBoardRoles{BoardRole::director, BoardRole::advisor, BoardRole::chair,
                                        BoardRole::owner};
inline constexpr std::array<std::string_view, 4> kBoardRoleNames{"director", "advisor", "chair",
                                                                 "owner"};

// The inverse of the FromName functions: for a listed enumerator, converting to a name and back
// gives the same value.
std::string_view nameOf(FundKind kind);
std::string_view nameOf(EtfTracks tracks);
std::string_view nameOf(BoardRole role);
// By exact name; anything else is ArgumentError "No enum value with that name".
FundKind fundKindFromName(std::string_view name);
EtfTracks etfTracksFromName(std::string_view name);
BoardRole boardRoleFromName(std::string_view name);

struct SectorDef {
  std::string id;
  LocalizedText name;
  double volMonthlyPct = 0;

  static SectorDef fromJson(const Json& json);
};

// The checks on price, fair P/E and share count run only in fromJson. A default-built value holds
// zeros there, which divisions cannot use.
struct CompanyDef {
  std::string id;
  std::string ticker;
  LocalizedText name;
  std::string sector;
  LocalizedText description;
  Money startPrice;
  double beta = 0;
  double volMonthlyPct = 0;
  double epsGrowthPct = 0;
  double fairPe = 0;
  double dividendYieldPct = 0;
  std::int64_t sharesOutstanding = 0;

  static CompanyDef fromJson(const Json& json);
};

// Members named Pct hold percentages, not fractions: an exitLoadPct of 1 means 1 %.
struct FundDef {
  std::string id;
  LocalizedText name;
  FundKind kind = FundKind::liquid;
  LocalizedText description;
  std::int64_t risk = 0;
  double startNav = 0;
  double expenseRatioPct = 0;
  double exitLoadPct = 0;
  std::int64_t exitLoadMonths = 0;
  double durationYears = 0;
  double creditSpreadPct = 0;
  double equityShare = 0;
  double noiseMonthlyPct = 0;
  Money minInvestment = Money::units(1);

  static FundDef fromJson(const Json& json);
};

// Read from markets.json, not from funds.json, and priced in Money like a share, where a fund has
// a startNav of type double.
struct EtfDef {
  std::string id;
  std::string ticker;
  LocalizedText name;
  LocalizedText description;
  // Content names only "gold" specially: any other text follows the market index.
  EtfTracks tracks = EtfTracks::marketIndex;
  Money startPrice;
  double expenseRatioPct = 0;

  static EtfDef fromJson(const Json& json);
};

}  // namespace morvane
