#include "texts/terms.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <utility>

#include "app_localizations.h"

namespace morvane {
namespace {

// One code point of a UTF-8 text and the bytes it takes; `c` is negative for a byte that
// does not start a well-formed sequence.
struct CodePoint {
  UChar32 c;
  std::size_t begin;
  std::size_t end;
};

class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}

  bool done() const { return at_ >= static_cast<std::int32_t>(text_.size()); }
  CodePoint next() {
    const auto begin = static_cast<std::size_t>(at_);
    UChar32 c = 0;
    U8_NEXT(text_.data(), at_, static_cast<std::int32_t>(text_.size()), c);
    return {c, begin, static_cast<std::size_t>(at_)};
  }

 private:
  std::string_view text_;
  std::int32_t at_ = 0;
};

std::string encode(UChar32 c) {
  std::array<char, U8_MAX_LENGTH> buf{};
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buf.data(), length, c);
  return std::string(buf.data(), static_cast<std::size_t>(length));
}

// The text with the code point at [begin, end) replaced by `c`.
std::string replaced(std::string_view text, const CodePoint& at, UChar32 c) {
  std::string out(text.substr(0, at.begin));
  out += encode(c);
  out.append(text.substr(at.end));
  return out;
}

bool tooLongForIcu(std::string_view text) {
  return text.size() > static_cast<std::size_t>(INT32_MAX);
}

bool isUpperLetter(UChar32 c) {
  return c >= 0 && u_tolower(c) != c;
}
bool isLowerLetter(UChar32 c) {
  return c >= 0 && u_toupper(c) != c;
}

// A word of running text: lower-case its first letter when it is a capital followed by a
// small letter, so "Deposit" becomes "deposit" while "FD" and "X1" stay.
void appendWordInText(std::string_view word, std::string& out) {
  CodePoints points(word);
  const CodePoint first = points.next();
  if (points.done() || !isUpperLetter(first.c)) {
    out.append(word);
    return;
  }
  const CodePoint second = points.next();
  if (isLowerLetter(second.c) && !isUpperLetter(second.c)) {
    out += replaced(word, first, u_tolower(first.c));
    return;
  }
  out.append(word);
}

// Two to five capital Latin letters, as "FD" or "SIP".
bool isAbbreviation(std::string_view text) {
  if (text.size() < 2 || text.size() > 5) return false;
  for (const char c : text)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

bool lowersWordsInText(std::string_view language) {
  return language == "en" || language == "es" || language == "fr" || language == "ru";
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isVowel(char c) {
  const char lower = lowerAscii(c);
  return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u';
}

// An English name that is a mass noun and takes no article: "Fixed-term savings", "Monthly
// investing", "Auto-invest".
bool takesNoArticle(std::string_view name) {
  const auto cut = name.find_last_of(" -");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::string lower;
  for (const char c : last)
    lower += lowerAscii(c);
  return lower == "savings" || lower == "invest" || (lower.size() > 4 && lower.ends_with("ing"));
}

// Whether an English name opens with a vowel sound, so that it takes "an". Capitals are read
// letter by letter ("an FD", "a CD") unless a consonant and a vowel open them ("a SIP").
bool takesAn(std::string_view name) {
  std::size_t capitals = 0;
  while (capitals < name.size() && name[capitals] >= 'A' && name[capitals] <= 'Z')
    ++capitals;
  const bool initials = capitals >= 2 && (capitals == name.size() || name[capitals] == ' ') &&
                        (isVowel(name[0]) || !isVowel(name[1]));
  if (initials) return std::string_view("AEFHILMNORSX").find(name[0]) != std::string_view::npos;
  if (name.empty() || !isVowel(name[0])) return false;
  std::string start;
  for (const char c : name.substr(0, 3))
    start += lowerAscii(c);
  // "Unit", "user", "euro", "one" open with a consonant sound.
  return !(start == "uni" || start == "use" || start.starts_with("eu") || start == "one");
}

// The start of an "a" or "an" that ends just before `at` with one blank, or npos.
std::size_t articleBefore(const std::string& text, std::size_t at) {
  if (at < 2 || text[at - 1] != ' ') return std::string::npos;
  std::size_t start = at - 1;
  while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1])))
    --start;
  const std::string_view word(text.data() + start, at - 1 - start);
  const bool article = word == "a" || word == "A" || word == "an" || word == "An";
  return article ? start : std::string::npos;
}

}  // namespace

Terms::Terms(const RegionPreset& region, const AppLocalizations& l10n, std::string language,
             const ContentTranslations& translations)
    : language_(std::move(language)) {
  // A region's term that resolves to "" is shown as "", not replaced by the message.
  const auto term = [&](std::string_view key, std::string fallback) {
    const LocalizedText* own = region.term(key);
    return capitalized(own ? own->resolve(language_, translations) : fallback);
  };
  emi_ = term("emi", l10n.termEmi());
  rd_ = term("rd", l10n.termRd());
  rdShort_ = term("rdShort", l10n.termRdShort());
  fd_ = term("fd", l10n.termFd());
  fdShort_ = term("fdShort", l10n.termFdShort());
  sip_ = term("sip", l10n.termSip());
  sipShort_ = term("sipShort", sip_);
  const auto own = [&region](std::string_view key) { return region.term(key) != nullptr; };
  emiAsInterface_ = !own("emi");
  fdAsInterface_ = !own("fd") && !own("fdShort");
  rdAsInterface_ = !own("rd") && !own("rdShort");
  sipAsInterface_ = !own("sip") && !own("sipShort");
}

std::optional<std::string> Terms::productName(std::string_view glossaryId) const {
  const auto named = [&](const std::string& name, const std::string& shortName) {
    if (!isAbbreviation(shortName) || name.find(shortName) != std::string::npos) return name;
    const bool fullWidth = language_ == "ja" || language_ == "zh";
    return name + (fullWidth ? "\uFF08" : " (") + shortName + (fullWidth ? "\uFF09" : ")");
  };
  if (glossaryId == "fd" && !fdAsInterface_) return named(fd_, fdShort_);
  if (glossaryId == "rd" && !rdAsInterface_) return named(rd_, rdShort_);
  if (glossaryId == "sip" && !sipAsInterface_) return named(sip_, sipShort_);
  if (glossaryId == "emi" && !emiAsInterface_) return emi_;
  return std::nullopt;
}

std::string Terms::fill(std::string text) const {
  if (text.find('{') == std::string::npos) return text;
  const std::pair<std::string_view, const std::string*> names[] = {
      {"{fd}", &fd_},   {"{fdShort}", &fdShort_},   {"{rd}", &rd_},  {"{rdShort}", &rdShort_},
      {"{sip}", &sip_}, {"{sipShort}", &sipShort_}, {"{emi}", &emi_}};
  // Whether a word at `at` opens a sentence: the text's start, or after ". ", "! ", "? ".
  const auto opensSentence = [&text](std::size_t at) {
    std::size_t k = at;
    while (k > 0 && text[k - 1] == ' ')
      --k;
    return k == 0 || (k < at && (text[k - 1] == '.' || text[k - 1] == '!' || text[k - 1] == '?'));
  };
  for (const auto& [placeholder, name] : names) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at)) {
      const std::size_t article = language_ == "en" ? articleBefore(text, at) : std::string::npos;
      bool opens = opensSentence(at);
      if (article != std::string::npos) {
        const bool capital = text[article] == 'A';
        std::string fitting;
        if (!takesNoArticle(*name)) fitting = std::string(takesAn(*name) ? "an" : "a") + ' ';
        if (capital && !fitting.empty()) fitting[0] = 'A';
        text.replace(article, at - article, fitting);
        at = article + fitting.size();
        opens = fitting.empty() && opensSentence(at);
      }
      const std::string shown = opens ? *name : inText(*name);
      text.replace(at, placeholder.size(), shown);
      at += shown.size();
    }
  }
  return text;
}

std::string Terms::inText(std::string_view term) const {
  if (!lowersWordsInText(language_) || tooLongForIcu(term)) return std::string(term);
  std::string out;
  out.reserve(term.size());
  CodePoints points(term);
  std::size_t wordStart = 0;
  bool inWord = false;
  while (!points.done()) {
    const CodePoint p = points.next();
    const bool space = p.c >= 0 && u_isUWhiteSpace(p.c);
    if (space && inWord) {
      appendWordInText(term.substr(wordStart, p.begin - wordStart), out);
      inWord = false;
    }
    if (space) {
      out.append(term.substr(p.begin, p.end - p.begin));
    } else if (!inWord) {
      wordStart = p.begin;
      inWord = true;
    }
  }
  if (inWord) appendWordInText(term.substr(wordStart), out);
  return out;
}

std::string Terms::capitalized(std::string_view text) {
  if (text.empty() || tooLongForIcu(text)) return std::string(text);
  CodePoints points(text);
  const CodePoint first = points.next();
  if (first.c < 0) return std::string(text);
  const UChar32 upper = u_toupper(first.c);
  return upper == first.c ? std::string(text) : replaced(text, first, upper);
}

}  // namespace morvane
