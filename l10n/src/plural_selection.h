#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace morvane {

// The forms a plural message can supply, named after the CLDR categories.
enum class PluralForm : std::uint8_t { zero, one, two, few, many, other };

// The forms one plural selection of a message supplies.
class PluralFormSet {
 public:
  constexpr PluralFormSet(std::initializer_list<PluralForm> forms) {
    for (PluralForm form : forms)
      bits_ = static_cast<std::uint8_t>(bits_ | bit(form));
  }

  constexpr bool contains(PluralForm form) const { return (bits_ & bit(form)) != 0; }

 private:
  static constexpr std::uint8_t bit(PluralForm form) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(form));
  }

  std::uint8_t bits_ = 0;
};

// Chooses which of the supplied forms a message shows for `count`. Exact 0, 1
// and 2 take the zero, one and two forms where a message has them (1 always
// takes the one form); a negative count takes the other form; any other count
// goes by the CLDR cardinal category of the locale, falling back to the
// nearest supplied form. Every plural message supplies one and other.
PluralForm selectPluralForm(std::string_view locale, int count, PluralFormSet supplied);

}  // namespace morvane
