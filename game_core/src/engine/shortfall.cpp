#include "engine/shortfall.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/credit.h"
#include "engine/lending.h"
#include "engine/markets.h"
#include "engine/property.h"
#include "engine/shared.h"
#include "engine/trading.h"
#include "engine/turn.h"
#include "finance/valuation.h"

namespace morvane {
namespace {

constexpr std::int64_t kLoanStep = 10000;  // 100 whole units
// Passes of a fund sale that each cover all but the exit load of what is left; with loads of
// at most half, 64 passes cover any 64-bit shortfall.
constexpr int kMaxFundPasses = 64;

bool covered(const PlayerState& player) {
  return !player.cash.isNegative();
}

// Funds of one kind, in the content's sorted order, each until the shortfall is covered.
// Returns whether it is.
bool sellFundsOfKind(const Catalog& catalog, GameState& state, PlayerState& player, FundKind kind) {
  for (const std::string& id : catalog.fundIds()) {
    if (catalog.funds.at(id).kind != kind) continue;
    Shortfall::sellFundFor(catalog, state, player, id);
    if (covered(player)) return true;
  }
  return false;
}

// The fewest shares from shortfall / price + 1 on whose proceeds cover the shortfall, or the
// whole holding. Proceeds grow with the shares, so the count is found by doubling and then
// halving rather than share by share: the work depends on the holding, not on the shortfall.
std::int64_t sharesToCover(const Catalog& catalog, const GameState& state, const std::string& id,
                           Money price, Money shortfall, std::int64_t held) {
  const std::int64_t first = shortfall.value() / price.value();
  if (first >= held - 1) return held;
  const auto covers = [&](std::int64_t n) {
    return Shortfall::saleProceeds(catalog, state, id, n) >= shortfall;
  };
  // Beyond this many shares the trade's value leaves the 64-bit range; the rest is sold.
  const std::int64_t last =
      std::min(held, std::numeric_limits<std::int64_t>::max() / price.value());
  std::int64_t lo = first + 1;  // the first count tried
  if (lo >= last) return held;
  if (covers(lo)) return lo;
  std::int64_t step = 1;
  std::int64_t hi = lo;
  // lo fails; find hi that covers, or run out of shares.
  for (;;) {
    lo = hi;
    hi = last - lo > step ? lo + step : last;
    if (hi == last) {
      if (!covers(hi)) return held;
      break;
    }
    if (covers(hi)) break;
    if (step < (std::int64_t{1} << 61)) step *= 2;
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (covers(mid) ? hi : lo) = mid;
  }
  return hi;
}

// The fewest shares whose proceeds cover the shortfall, or the whole holding; returns
// whether the shortfall is covered.
bool sellSecurity(const Catalog& catalog, GameState& state, PlayerState& player,
                  const std::string& id) {
  const std::int64_t held = Valuation::sharesOf(player, id);
  if (held <= 0) return false;
  const auto it = state.world.stocks.find(id);
  if (it == state.world.stocks.end() || !it->second.price.isPositive()) return false;
  const Money price = it->second.price;
  const Money shortfall = -player.cash;
  const std::int64_t n = sharesToCover(catalog, state, id, price, shortfall, held);
  if (!Shortfall::saleProceeds(catalog, state, id, n).isPositive()) return false;
  Trading::sellStock(catalog, state, player, id, n);
  return covered(player);
}

void defaultOnPayment(const Catalog& catalog, GameState& state, const LevelDef& level,
                      PlayerState& player) {
  const Money shortfall = -player.cash;
  player.post(shortfall, "unpaidBills");
  const Money fee = catalog.economy.lateFee;
  // The late fee joins the debt; it does not leave the cash.
  player.overdue += shortfall + fee;
  player.stats.feesPaid += fee;
  player.defaults = detail::wrapAdd(player.defaults, 1);
  player.creditScore =
      clampScore(catalog, detail::wrapSub(player.creditScore, catalog.economy.defaultPenalty));
  if (player.defaults >= 2) Realty::repossess(catalog, state, player);
  if (player.defaults >= level.maxDefaults) {
    Turn::end(catalog, state, GameStatus::lost, "bankrupt");
  }
}

}  // namespace

void Shortfall::coverShortfall(const Catalog& catalog, GameState& state, const LevelDef& level,
                               PlayerState& player, ShortfallMethod method) {
  switch (method) {
    case ShortfallMethod::liquidate:
      liquidate(catalog, state, player);
      return;
    case ShortfallMethod::loan: {
      const LoanProductDef& personal = catalog.loanProducts.at("personal");
      Lending::takeLoan(catalog, state, player, personal, emergencyLoanAmount(catalog, player),
                        kEmergencyTenure, true, true);
      return;
    }
    case ShortfallMethod::card:
      Credit::chargeShortfallToCard(player);
      return;
    case ShortfallMethod::defaultPayment:
      defaultOnPayment(catalog, state, level, player);
      return;
  }
}

void Shortfall::liquidate(const Catalog& catalog, GameState& state, PlayerState& player) {
  if (covered(player)) return;
  if (sellFundsOfKind(catalog, state, player, FundKind::liquid)) return;
  if (sellFundsOfKind(catalog, state, player, FundKind::debt)) return;

  const std::vector<RecurringDeposit> rds = player.rds;
  for (const RecurringDeposit& rd : rds) {
    Lending::closeRd(catalog, player, rd, true);
    if (covered(player)) return;
  }

  // Deposits pledged to a loan stay put while it is owed.
  if (Lending::fdLoanOutstanding(catalog, player).isZero()) {
    const std::vector<FixedDeposit> fds = player.fds;
    for (const FixedDeposit& fd : fds) {
      Lending::breakFd(catalog, player, fd);
      if (covered(player)) return;
    }
  }

  std::vector<BondHolding> bonds = player.bonds;
  std::sort(bonds.begin(), bonds.end(),
            [](const BondHolding& a, const BondHolding& b) { return a.id < b.id; });
  for (const BondHolding& bond : bonds) {
    Markets::sellBond(catalog, state, player, bond);
    if (covered(player)) return;
  }

  if (sellFundsOfKind(catalog, state, player, FundKind::hybrid)) return;
  if (sellFundsOfKind(catalog, state, player, FundKind::equityIndex)) return;

  for (const std::vector<std::string>* ids : {&catalog.etfIds(), &catalog.companyIds()}) {
    for (const std::string& id : *ids) {
      if (sellSecurity(catalog, state, player, id)) return;
    }
  }
}

void Shortfall::sellFundFor(const Catalog& catalog, GameState& state, PlayerState& player,
                            std::string_view fundId) {
  std::int64_t held = Valuation::unitsOf(player, fundId);
  if (held <= 0 || !sellsFund(catalog, state, fundId)) return;
  for (int pass = 0; held > 0 && player.cash.isNegative(); ++pass) {
    const double nav = state.world.funds.find(fundId)->second.nav;
    // The shortfall in ten-thousandths of a unit, in 128 bits: in 64 bits it wraps once the
    // shortfall passes about 9.2 trillion hundredths, and each pass would then sell a sliver.
    const __int128 scaled = -static_cast<__int128>(player.cash.value()) * 10000;
    const double need = std::ceil(static_cast<double>(scaled) / (nav * 100));
    // Compared as reals first: a need beyond the holding must not be converted. Each pass
    // leaves the exit load's share of the shortfall for the next; should that still not be
    // covered after many passes, the rest goes at once.
    const std::int64_t units = need < static_cast<double>(held) && pass < kMaxFundPasses
                                   ? std::min(static_cast<std::int64_t>(need) + 1, held)
                                   : held;
    Trading::redeemFund(catalog, state, player, fundId, std::max<std::int64_t>(units, 1));
    held = Valuation::unitsOf(player, fundId);
  }
}

Money Shortfall::emergencyLoanAmount(const Catalog& catalog, const PlayerState& player) {
  const LoanProductDef* personal = catalog.loanProducts.find("personal");
  const Rate fee = personal != nullptr ? Rate::percent(personal->processingFeePct) : Rate();
  // A fee of the whole loan or more leaves nothing to cover the shortfall with.
  if (fee.value() >= 1000000) return Money();
  const std::int64_t gross =
      mulDiv((-player.cash).value(), 1000000, 1000000 - fee.value(), Rounding::ceil);
  return Money(detail::wrapMul(mulDiv(gross, 1, kLoanStep, Rounding::ceil), kLoanStep));
}

bool Shortfall::sellsFund(const Catalog& catalog, const GameState& state, std::string_view fundId) {
  if (!catalog.funds.contains(fundId)) return false;
  const auto it = state.world.funds.find(fundId);
  return it != state.world.funds.end() && std::isfinite(it->second.nav) && it->second.nav > 0;
}

Money Shortfall::saleProceeds(const Catalog& catalog, const GameState& state,
                              std::string_view stockId, std::int64_t shares) {
  const auto it = state.world.stocks.find(stockId);
  if (it == state.world.stocks.end() || !it->second.price.isPositive()) return Money();
  return Trading::stockSellProceeds(catalog, state, stockId, shares);
}

}  // namespace morvane
