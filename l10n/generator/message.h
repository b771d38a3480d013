#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvane {

// The plural keywords a message file may use, in CLDR order.
enum class PluralKeyword { zero, one, two, few, many, other };

inline constexpr PluralKeyword kAllPluralKeywords[] = {PluralKeyword::zero, PluralKeyword::one,
                                                       PluralKeyword::two,  PluralKeyword::few,
                                                       PluralKeyword::many, PluralKeyword::other};

std::string_view pluralKeywordName(PluralKeyword keyword);
std::optional<PluralKeyword> pluralKeywordFromName(std::string_view name);

struct MessagePart;

// A message text: literal pieces, parameters and plural selections in order.
struct Message {
  std::vector<MessagePart> parts;
};

struct Literal {
  std::string text;
};

struct Placeholder {
  std::string name;
};

struct PluralFormText {
  PluralKeyword keyword;
  Message message;
};

struct PluralSelection {
  std::string parameter;
  std::vector<PluralFormText> forms;
};

struct MessagePart {
  std::variant<Literal, Placeholder, PluralSelection> value;
};

class MessageSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the message syntax: literal text, "{name}" for a parameter and
// "{name, plural, one{...} other{...}}" for a plural selection. Braces are
// reserved; apostrophes and "#" are plain text.
Message parseMessage(std::string_view text);

// What a message refers to, plural forms and nested selections included. The
// pointers and views point into the message, which must outlive the outline.
struct MessageOutline {
  // Parameter names, plural selectors included, each once, in order of first use.
  std::vector<std::string> parameters;
  std::vector<const PluralSelection*> selections;
  std::vector<std::string_view> literals;
};

MessageOutline outlineOf(const Message& message);

}  // namespace morvane
