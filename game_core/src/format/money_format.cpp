/*
 * Turns money held in minor units into the text a player reads, and typed numbers back into money.
 * An amount is first scaled to display units, then its absolute value is rounded as decimal text,
 * its whole digits are grouped, and the symbol and sign are put around it. The public format and
 * compact add the direction marks last, through out, while the plain variants leave them off so
 * that one can call the other. Objects hold just their settings, and no method here changes them
 * after construction.
 */
#include "format/money_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "errors.h"

namespace morvane {
namespace {

constexpr std::array<std::pair<CurrencyDisplay, std::string_view>, 2> kDisplayNames = {{
    {CurrencyDisplay::code, "code"},
    {CurrencyDisplay::symbol, "symbol"},
}};

// These two marks work as a pair: the first opens an isolated left-to-right run and the second
// closes it, so out must add both or neither.
constexpr std::string_view kLeftToRightIsolate = "\u2066";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
// Between a currency's code or symbol and its figure: a line never breaks an amount in two.
constexpr std::string_view kNoBreakSpace = "\u00A0";

// Replaces one ordinary space at the end of the symbol, so "Rs " keeps its gap but can't be split
// from the figure. Blanks elsewhere in the symbol stay as they are.
std::string withNoBreakBlank(std::string symbol) {
  if (!symbol.empty() && symbol.back() == ' ') {
    symbol.pop_back();
    symbol += kNoBreakSpace;
  }
  return symbol;
}

// The most fractional digits a double's exact decimal expansion can have (subnormals
// included), with room to spare.
constexpr int kMaxExactDigits = 1130;

// x ≥ 0 in fixed notation with `digits` decimals, rounded from the exact value of the
// double with an exact half going up. printf would round that half to even.
std::string fixedHalfUp(double x, int digits) {
  // Infinity and NaN have no decimal digits to round, so their plain text goes back unchanged.
  if (!std::isfinite(x)) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, res.ptr);
  }
  int exponent = 0;
  std::frexp(x, &exponent);
  // x = m × 2^(exponent − 53) for an integer m: that many fractional digits are exact.
  const int exact = std::clamp(53 - exponent, 0, kMaxExactDigits);
  // At least one digit beyond those wanted is printed, because the rounding below looks at that
  // digit. With 0.125 and two decimals the exponent is -2, so 55 decimals are printed and the
  // third is an exact 5.
  const int precision = std::max(digits + 1, exact);
  // The largest double has 309 digits before the point, so 400 extra characters leave room for
  // them and the point.
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, precision);
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));

  const std::size_t point = buf.find('.');
  const std::size_t d = static_cast<std::size_t>(digits);
  // The whole and fractional digits are joined without the point, so that a carry can run from one
  // into the other.
  std::string kept = buf.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : buf.substr(point + 1);
  kept += fraction.substr(0, std::min(d, fraction.size()));
  if (fraction.size() > d && fraction[d] >= '5') {
    std::size_t k = kept.size();
    // Trailing nines turn to zero as the carry moves left. For 9.75 with no decimals, "9" becomes
    // "0", k reaches 0, and a leading 1 makes it "10".
    while (k > 0 && kept[k - 1] == '9')
      kept[--k] = '0';
    if (k == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[k - 1];
    }
  }
  if (d == 0) return kept;
  // The point goes back d places from the end, which still holds when the carry has added a digit
  // in front.
  return kept.substr(0, kept.size() - d) + "." + kept.substr(kept.size() - d);
}

}  // namespace

std::string_view nameOf(CurrencyDisplay display) {
  for (const auto& [value, name] : kDisplayNames) {
    if (value == display) return name;
  }
  return "symbol";
}

CurrencyDisplay currencyDisplayFromName(std::string_view name) {
  for (const auto& [value, n] : kDisplayNames) {
    if (n == name) return value;
  }
  throw ArgumentError("No enum value with that name", "name", std::string(name));
}

MoneyFormat::MoneyFormat(std::string symbol, bool symbolAfter, std::string grouping, int decimals,
                         double multiplier, bool isolate)
    : symbol_(withNoBreakBlank(std::move(symbol))),
      symbolAfter_(symbolAfter),
      grouping_(std::move(grouping)),
      decimals_(decimals),
      multiplier_(multiplier),
      isolate_(isolate) {}

// A missing or empty code falls back to the symbol even when code display is asked for. With a
// code, the currency's own symbolAfter is ignored. Decimals are held to 0 to 6.
MoneyFormat MoneyFormat::fromCurrency(const Currency& currency, CurrencyDisplay display,
                                      bool isolate) {
  const bool useCode =
      display == CurrencyDisplay::code && currency.code.has_value() && !currency.code->empty();
  return MoneyFormat(useCode ? *currency.code + std::string(kNoBreakSpace) : currency.symbol,
                     useCode ? false : currency.symbolAfter, currency.grouping,
                     static_cast<int>(std::clamp<std::int64_t>(currency.decimals, 0, 6)),
                     currency.multiplier, isolate);
}

std::string MoneyFormat::format(Money amount, bool showDecimals, bool showSign) const {
  return out(formatPlain(amount, showDecimals, showSign));
}

std::string MoneyFormat::compact(Money amount) const {
  return out(compactPlain(amount));
}

// With a multiplier of 1, 12345 minor units give 123.45.
double MoneyFormat::toDisplay(Money amount) const {
  return static_cast<double>(amount.value()) / 100.0 * multiplier_;
}

Money MoneyFormat::fromDisplay(double x) const {
  return Money::fromDouble(x / multiplier_);
}

std::string MoneyFormat::formatPlain(Money amount, bool showDecimals, bool showSign) const {
  const double v = toDisplay(amount);
  const double a = v == 0 ? 0.0 : std::fabs(v);
  const int d = showDecimals ? std::max(decimals_, 0) : 0;
  const std::string fixed = fixedHalfUp(a, d);
  const std::size_t point = fixed.find('.');
  // Grouping takes the whole digits alone; the fraction is added afterwards without separators.
  std::string number = group(std::string_view(fixed).substr(0, point));
  if (point != std::string::npos) number += fixed.substr(point);

  std::string text =
      symbolAfter_ ? number + std::string(kNoBreakSpace) + symbol_ : symbol_ + number;
  // The sign follows the value, not the rounded text, and always precedes the symbol.
  if (v < 0) return "-" + text;
  if (showSign && v > 0) return "+" + text;
  return text;
}

std::string MoneyFormat::compactPlain(Money amount) const {
  const double v = toDisplay(amount);
  const double c = std::fabs(v);
  const std::string sign = v < 0 ? "-" : "";

  double scaled = 0;
  std::string_view suffix;
  // The thresholds are tested from the largest down, so the first match gives the largest unit
  // that fits. With "indian" grouping 12,345,678 becomes 1.2Cr; with another grouping it becomes
  // 12.3M.
  if (grouping_ == "indian" && c >= 10000000) {
    scaled = c / 10000000;
    suffix = "Cr";
  } else if (grouping_ == "indian" && c >= 100000) {
    scaled = c / 100000;
    suffix = "L";
  } else if (grouping_ != "indian" && c >= 1000000000) {
    scaled = c / 1000000000;
    suffix = "B";
  } else if (grouping_ != "indian" && c >= 1000000) {
    scaled = c / 1000000;
    suffix = "M";
  } else if (c >= 10000) {
    // Ten thousand upward, so four-digit amounts stay exact.
    scaled = c / 1000;
    suffix = "K";
  } else {
    // formatPlain already places sign and symbol, and adds no marks, so compact wraps the text
    // just once.
    return formatPlain(amount, false, false);
  }
  // The number of decimals is chosen before rounding: 99.96 becomes 100.0.
  std::string number = fixedHalfUp(scaled, scaled < 100 ? 1 : 0);
  number += suffix;
  return symbolAfter_ ? sign + number + std::string(kNoBreakSpace) + symbol_
                      : sign + symbol_ + number;
}

// Expects bare digits, without sign or point. Fewer than four digits need no separator.
std::string MoneyFormat::group(std::string_view digits) const {
  if (digits.size() < 4) return std::string(digits);
  std::string outText;
  if (grouping_ == "indian") {
    const std::string_view head = digits.substr(0, digits.size() - 3);
    // The leading group takes the odd digit, so the pairs line up from the right.
    std::size_t first = head.size() % 2 == 0 ? 2 : 1;
    // For "1234567" the head is "1234", which gives "12", "34" and then "567": 12,34,567.
    outText += head.substr(0, first);
    for (std::size_t k = first; k < head.size(); k += 2) {
      outText += ',';
      outText += head.substr(k, 2);
    }
    outText += ',';
    outText += digits.substr(digits.size() - 3);
    return outText;
  }
  // The first group takes what is left over after threes, or a full three when nothing is:
  // "1234567" gives 1,234,567 and "123456" gives 123,456.
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  outText += digits.substr(0, first);
  for (std::size_t k = first; k < digits.size(); k += 3) {
    outText += ',';
    outText += digits.substr(k, 3);
  }
  return outText;
}

std::string MoneyFormat::out(std::string text) const {
  if (!isolate_) return text;
  std::string wrapped(kLeftToRightIsolate);
  wrapped += text;
  wrapped += kPopDirectionalIsolate;
  return wrapped;
}

}  // namespace morvane
