/*
 * Checks the text MoneyFormat makes of an amount held in hundredths of a unit, and the way back
 * from a displayed number to that amount. The small builders fix symbol, side, grouping and
 * decimals, so a test states only what it varies. An amount is multiplied into the displayed
 * currency before it is rounded, then grouped, signed and joined to its symbol. The later tests
 * build the same formatter from a Currency.
 */
#include "format/money_format.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "../content/fixture_catalog.h"
#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

MoneyFormat dollars(double multiplier = 1.0, bool isolate = false) {
  return MoneyFormat("$", false, "western", 2, multiplier, isolate);
}
MoneyFormat rupees() {
  return MoneyFormat("₹", false, "indian", 2, 1.0);
}
MoneyFormat euroAfter() {
  return MoneyFormat("€", true, "western", 2, 1.0);
}

// Money(n) counts hundredths, so units(1234.5) equals Money(123450).
Money units(double u) {
  return Money::fromDouble(u);
}

TEST(MoneyFormat_Format, WorkedExamplesWithDollars) {
  const MoneyFormat f = dollars();
  struct Case {
    std::int64_t minor;
    bool showDecimals;
    bool showSign;
    std::string expected;
  };
  const Case cases[] = {
      {123456789, true, false, "$1,234,567.89"},
      {-123456789, true, false, "-$1,234,567.89"},
      {123456789, true, true, "+$1,234,567.89"},
      {-123456789, true, true, "-$1,234,567.89"},
      {123456789, false, false, "$1,234,568"},
      {0, true, false, "$0.00"},
      {0, true, true, "$0.00"},
      {99900, true, false, "$999.00"},
      {100000, true, false, "$1,000.00"},
      {5, true, false, "$0.05"},
      {100000000000, false, false, "$1,000,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.format(Money(c.minor), c.showDecimals, c.showSign), c.expected) << c.minor;
  }
}

// -0.01 units times 0.001 is -0.00001, which rounds to 0.00 but keeps its minus. An amount of
// exactly zero gets no sign even when one is asked for.
TEST(MoneyFormat_Format, SignFollowsTheValueNotTheRoundedText) {
  EXPECT_EQ(dollars(0.001).format(Money(-1)), "-$0.00");
  EXPECT_EQ(dollars(0.001).format(Money(1), true, true), "+$0.00");
}

TEST(MoneyFormat_Format, ExactHalfOfTheDoubleRoundsUp) {
  // 2.5, 10.5 and 0.125 are exact doubles; printf would round them to even.
  EXPECT_EQ(dollars().format(Money(250), false), "$3");
  EXPECT_EQ(dollars().format(Money(1050), false), "$11");
  // A half moves away from zero, so -2.5 becomes -3, not -2.
  EXPECT_EQ(dollars().format(Money(-250), false), "-$3");
  // The half can arise from the multiplier: 0.25 units times 0.5 is 0.125.
  EXPECT_EQ(dollars(0.5).format(Money(25)), "$0.13");
  // 1.005 as a double lies just below the half, so it rounds down.
  EXPECT_EQ(dollars(1.005).format(Money(100)), "$1.00");
  // A carry runs through every digit.
  EXPECT_EQ(dollars().format(Money(99950), false), "$1,000");
}

// Read from the right, 1234567 splits into 567, then 34, then 12. Up to five digits the result
// matches western grouping, so only the longer amounts tell the two apart.
TEST(MoneyFormat_Format, IndianGroupingPairsDigitsAboveTheLastThree) {
  const MoneyFormat f = rupees();
  EXPECT_EQ(f.format(units(1234567)), "₹12,34,567.00");
  EXPECT_EQ(f.format(units(12345678)), "₹1,23,45,678.00");
  EXPECT_EQ(f.format(units(123456)), "₹1,23,456.00");
  EXPECT_EQ(f.format(units(1234)), "₹1,234.00");
  EXPECT_EQ(f.format(units(999)), "₹999.00");
}

// A line may never break an amount between its figure and its code or symbol.
TEST(MoneyFormat_Format, SymbolAndFigureAreJoinedByANoBreakSpace) {
  EXPECT_EQ(euroAfter().format(units(1234.5)), "1,234.50\u00A0€");
  EXPECT_EQ(euroAfter().format(units(-1234.5), true, true), "-1,234.50\u00A0€");
  // A code given with a plain blank is joined the same way.
  const MoneyFormat typed("TRC ", false, "western", 2, 1.0);
  // The trailing blank is already replaced in the symbol itself, ahead of any formatting.
  EXPECT_EQ(typed.symbol(), "TRC\u00A0");
  EXPECT_EQ(typed.format(units(-1984.27)), "-TRC\u00A01,984.27");
  EXPECT_EQ(typed.compact(units(25000)), "TRC\u00A025.0K");
}

// Dollars move to K at 10,000 and to M at 1,000,000; rupees move to L at 100,000. A scaled figure
// below 100 gets one decimal, while 123 and 250 get none: 12,345 / 1,000 = 12.345 gives 12.3K, and
// 2,500,000,000 / 10,000,000 gives 250Cr.
TEST(MoneyFormat_Compact, ScalesAtTheThresholds) {
  const MoneyFormat d = dollars();
  const MoneyFormat r = rupees();
  struct Case {
    // Points at the formatters above, which must outlive the rows.
    const MoneyFormat* format;
    double units;
    std::string expected;
  };
  const Case cases[] = {
      {&d, 1234567, "$1.2M"},
      {&d, 123456789, "$123M"},
      {&d, 12345, "$12.3K"},
      // Below ten thousand: the full text without decimals.
      {&d, 9999.99, "$10,000"},
      {&d, 999, "$999"},
      {&d, 0, "$0"},
      {&d, 10000, "$10.0K"},
      {&d, -2500000, "-$2.5M"},
      // The number of decimals is chosen before the rounding.
      {&d, 99960000, "$100.0M"},
      {&d, 1000000, "$1.0M"},
      // 1.25 is an exact double: the half goes up.
      {&d, 1250000, "$1.3M"},
      {&d, 2500000000, "$2.5B"},
      {&r, 1234567, "₹12.3L"},
      {&r, 15000000, "₹1.5Cr"},
      {&r, 50000, "₹50.0K"},
      {&r, 100000, "₹1.0L"},
      {&r, 2500000000, "₹250Cr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.format->compact(units(c.units)), c.expected) << c.units;
  }
  // Ties small amounts to format itself: both must give $5,000.
  EXPECT_EQ(d.compact(units(5000)), d.format(units(5000), false));
}

TEST(MoneyFormat_Compact, NeverShowsAPlusSign) {
  EXPECT_EQ(euroAfter().compact(units(1234567)), "1.2M\u00A0€");
  EXPECT_EQ(euroAfter().compact(units(-1234567)), "-1.2M\u00A0€");
}

TEST(MoneyFormat_FromCurrency, CodeDisplayPutsTheCodeFirst) {
  Currency euro;
  euro.id = "eur";
  euro.code = "EUR";
  euro.symbol = "€";
  euro.symbolAfter = true;
  // symbolAfter is set, yet the code still goes in front, because the flag applies to the symbol
  // only.
  const MoneyFormat byCode = MoneyFormat::fromCurrency(euro, CurrencyDisplay::code);
  EXPECT_EQ(byCode.format(units(1234.5)), "EUR\u00A01,234.50");
  EXPECT_EQ(byCode.compact(units(1234567)), "EUR\u00A01.2M");
  EXPECT_EQ(byCode.format(units(-5)), "-EUR\u00A05.00");

  const MoneyFormat bySymbol = MoneyFormat::fromCurrency(euro, CurrencyDisplay::symbol);
  EXPECT_EQ(bySymbol.format(units(1234.5)), "1,234.50\u00A0€");

  // Without a code the display falls back to the symbol, and to the symbol's place after the
  // figure.
  Currency noCode = euro;
  noCode.code.reset();
  EXPECT_EQ(MoneyFormat::fromCurrency(noCode, CurrencyDisplay::code).format(units(1)),
            "1.00\u00A0€");
}

TEST(MoneyFormat_FromCurrency, TakesGroupingDecimalsAndMultiplier) {
  Currency yen;
  yen.id = "jpy";
  yen.symbol = "¥";
  yen.decimals = 0;
  yen.multiplier = 150;
  // 12.34 units times 150 is 1851, written without decimals. The last argument asks for the
  // isolates around the text.
  const MoneyFormat f = MoneyFormat::fromCurrency(yen, CurrencyDisplay::symbol, true);
  EXPECT_EQ(f.decimals(), 0);
  EXPECT_EQ(f.format(units(12.34)), "\u2066¥1,851\u2069");
  EXPECT_DOUBLE_EQ(f.toDisplay(units(12.34)), 1851.0);
}

TEST(MoneyFormat_FromCurrency, FormatsTheFixtureCurrencies) {
  const auto catalog = fixtures::fixtureCatalog();
  const Currency& inr = catalog->currencies.at("inr");
  const Currency& eur = catalog->currencies.at("eur");
  EXPECT_EQ(MoneyFormat::fromCurrency(inr, CurrencyDisplay::symbol).format(units(1234567)),
            "₹12,34,567.00");
  EXPECT_EQ(MoneyFormat::fromCurrency(inr, CurrencyDisplay::code).compact(units(15000000)),
            "INR\u00A01.5Cr");
  // 1,234.50 units at 0.92 euro per unit.
  EXPECT_EQ(MoneyFormat::fromCurrency(eur, CurrencyDisplay::symbol).format(units(1234.5)),
            "1,135.74\u00A0€");
  // The way back divides: 1135.74 / 0.92 = 1234.5 units.
  EXPECT_EQ(MoneyFormat::fromCurrency(eur, CurrencyDisplay::symbol).fromDisplay(1135.74),
            Money(123450));
}

TEST(MoneyFormat_Display, ConvertsBothWays) {
  EXPECT_EQ(dollars().fromDisplay(12.345), Money(1235));
  EXPECT_EQ(dollars(0.5).fromDisplay(12.345), Money(2469));
  EXPECT_EQ(dollars().fromDisplay(-0.005), Money(-1));
  EXPECT_DOUBLE_EQ(dollars(0.5).toDisplay(Money(2469)), 12.345);
  EXPECT_DOUBLE_EQ(dollars(2).toDisplay(Money(-150)), -3.0);
}

// U+2066 and U+2069 open and close a left-to-right isolate, which keeps minus, symbol and digits
// in order inside right-to-left text.
TEST(MoneyFormat_Isolate, WrapsEveryProducedText) {
  const MoneyFormat f = dollars(1.0, true);
  const std::string lri = "\u2066";
  const std::string pdi = "\u2069";
  EXPECT_EQ(f.format(Money(-123456789)), lri + "-$1,234,567.89" + pdi);
  EXPECT_EQ(f.compact(units(1234567)), lri + "$1.2M" + pdi);
  // Below the K threshold the full text is wrapped once, not twice.
  EXPECT_EQ(f.compact(units(999)), lri + "$999" + pdi);
  EXPECT_EQ(f.fromDisplay(1.5), Money(150));
  EXPECT_DOUBLE_EQ(f.toDisplay(Money(150)), 1.5);
}

// Reading must accept what nameOf writes. An unknown name raises ArgumentError instead of falling
// back to a default.
TEST(CurrencyDisplay, NamesReadAndWrite) {
  EXPECT_EQ(currencyDisplayFromName("code"), CurrencyDisplay::code);
  EXPECT_EQ(currencyDisplayFromName(nameOf(CurrencyDisplay::symbol)), CurrencyDisplay::symbol);
  EXPECT_EQ(errorOf<ArgumentError>([] { currencyDisplayFromName("Symbol"); }),
            "No enum value with that name");
}

}  // namespace
}  // namespace morvane
