/*
 * Supplies the arithmetic and bookkeeping that the engine's operations share, working out amounts
 * and booking gains and fees on the player passed in.
 */
#include "engine/shared.h"

#include "content/play_bounds.h"
#include "det_math.h"

namespace morvane {

Money tradeValue(std::int64_t shares, Money price) {
  return Money(PlayBounds::stoppedProduct(shares, price.value()));
}

Json moneyParam(Money amount) {
  return Json(amount.value());
}

std::int64_t clampScore(const Catalog& catalog, std::int64_t score) {
  const EconomyDef& e = catalog.economy;
  if (score < e.creditMin) return e.creditMin;
  if (score > e.creditMax) return e.creditMax;
  return score;
}

void realize(const Catalog& catalog, const GameState& state, PlayerState& player, Money gain,
             std::int64_t purchaseMonth) {
  player.stats.realizedGains += gain;
  // A holding exactly at the threshold counts as long-term: with 12 months, a purchase of month 3
  // is short-term in month 14 and long-term in month 15.
  if (state.month - purchaseMonth < catalog.economy.capitalGains.longTermMonths) {
    player.gainsShortTerm += gain;
  } else {
    player.gainsLongTerm += gain;
  }
}

void payFee(PlayerState& player, Money fee, std::string_view name) {
  if (fee.isZero()) return;
  player.post(-fee, "fee", std::nullopt, std::string(name));
  player.stats.feesPaid += fee;
}

Money scaleToWholeUnits(Money amount, double factor) {
  // 12,345 hundredths times 1.1 is 135.795 units, which becomes 136 units.
  return Money::units(DetMath::roundToInt(static_cast<double>(amount.value()) / 100 * factor));
}

}  // namespace morvane
