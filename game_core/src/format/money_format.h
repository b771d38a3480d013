#pragma once

#include <string>
#include <string_view>

#include "content/levels.h"
#include "money.h"

namespace morvane {

// Whether amounts show the currency's code or its symbol. Kept by name in the settings.
enum class CurrencyDisplay { code, symbol };

std::string_view nameOf(CurrencyDisplay display);
// An unknown name is ArgumentError "No enum value with that name".
CurrencyDisplay currencyDisplayFromName(std::string_view name);

// Amounts as the player reads and types them. The separators are always "," and ".",
// whatever the interface language.
class MoneyFormat {
 public:
  MoneyFormat(std::string symbol, bool symbolAfter, std::string grouping, int decimals,
              double multiplier, bool isolate = false);

  // With code display and a currency that has a code, the code and a blank go before the
  // number; otherwise the currency places its own symbol. The blank between a code or symbol
  // and the figure is always a no-break space (U+00A0), also one that ends `symbol`.
  static MoneyFormat fromCurrency(const Currency& currency, CurrencyDisplay display,
                                  bool isolate = false);

  // "$1,234,567.89"; "-" before the symbol for a value below zero, "+" with showSign above.
  std::string format(Money amount, bool showDecimals = true, bool showSign = false) const;
  // "$1.2M", "12.3L", "1.5Cr", "$12.3K"; below ten thousand the full text without decimals.
  std::string compact(Money amount) const;
  // The amount in display units: (minor units / 100) × multiplier.
  double toDisplay(Money amount) const;
  // A typed number back to money, to the nearest minor unit.
  Money fromDisplay(double x) const;

  const std::string& symbol() const { return symbol_; }
  bool symbolAfter() const { return symbolAfter_; }
  const std::string& grouping() const { return grouping_; }
  int decimals() const { return decimals_; }
  double multiplier() const { return multiplier_; }
  bool isolate() const { return isolate_; }

 private:
  std::string formatPlain(Money amount, bool showDecimals, bool showSign) const;
  std::string compactPlain(Money amount) const;
  std::string group(std::string_view digits) const;
  std::string out(std::string text) const;

  std::string symbol_;
  bool symbolAfter_;
  std::string grouping_;
  int decimals_;
  double multiplier_;
  bool isolate_;
};

}  // namespace morvane
