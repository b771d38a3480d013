#pragma once

#include <string>
#include <string_view>

namespace morvane {

// Base of the classes generated from fixtures/plural_messages, whose texts name
// the plural form they come from.
class PluralFixture {
 public:
  virtual ~PluralFixture() = default;

  const std::string& canonicalLocale() const { return locale_; }

#include "plural_fixture_members.inc"

 protected:
  explicit PluralFixture(std::string_view locale) : locale_(locale) {}

 private:
  std::string locale_;
};

}  // namespace morvane
