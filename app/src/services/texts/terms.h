#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "content/levels.h"
#include "content/localized_text.h"

namespace morvane {

class AppLocalizations;

// What the region's banks call the loan instalment, the deposits and the monthly investment
// plan, in the language in use. Each name is the region's own wording when it has one, else
// the interface's message, always with a capital first letter. Fixed at creation: a change of
// language or region builds a new one.
class Terms {
 public:
  // `language` is a supported language code ("en", "de", ...). Nothing is kept by reference:
  // every name is resolved here.
  Terms(const RegionPreset& region, const AppLocalizations& l10n, std::string language,
        const ContentTranslations& translations);

  const std::string& emi() const { return emi_; }
  const std::string& rd() const { return rd_; }
  const std::string& rdShort() const { return rdShort_; }
  const std::string& fd() const { return fd_; }
  const std::string& fdShort() const { return fdShort_; }
  const std::string& sip() const { return sip_; }
  // The region's short name, else the long one.
  const std::string& sipShort() const { return sipShort_; }
  const std::string& language() const { return language_; }

  // The term as it reads inside a sentence. In en, es, fr and ru a word that is a capital
  // followed by a small letter loses its capital; acronyms, single letters and words that do
  // not start with a capital stay. Other languages (German nouns among them) keep the term.
  std::string inText(std::string_view term) const;

  // The name of the product a glossary entry explains ("fd", "rd", "sip", "emi"), as this region
  // calls it, followed by its short form where that is a different abbreviation: "Fixed deposit
  // (FD)", "Срочный депозит", "CD（定期預金）". None for any other entry, and none where the
  // region has no name of its own for the product: the glossary's own term, which spells the
  // interface's name out ("EMI (equated monthly installment)"), heads it then.
  std::optional<std::string> productName(std::string_view glossaryId) const;

  // A content text with "{fd}", "{fdShort}", "{rd}", "{rdShort}", "{sip}", "{sipShort}" and
  // "{emi}" set to these names: capitalised where the placeholder opens the text or a sentence,
  // else as inText gives it. In English an "a" or "an" just before a placeholder becomes the
  // article the name takes, or goes where the name takes none ("a {fd}" reads "a term deposit",
  // "an FD", "fixed-term savings"). Other braces are left as they are.
  std::string fill(std::string text) const;

  // The text with its first character upper-cased; text that does not start with a valid
  // UTF-8 letter is returned as it is.
  static std::string capitalized(std::string_view text);

  bool operator==(const Terms&) const = default;

 private:
  std::string language_;
  std::string emi_;
  std::string rd_;
  std::string rdShort_;
  std::string fd_;
  std::string fdShort_;
  std::string sip_;
  std::string sipShort_;
  // Whether the region leaves each product to the interface's own names.
  bool fdAsInterface_ = true;
  bool rdAsInterface_ = true;
  bool sipAsInterface_ = true;
  bool emiAsInterface_ = true;
};

}  // namespace morvane
