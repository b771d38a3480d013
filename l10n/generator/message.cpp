/*
 * Turns message texts into a tree of literals, placeholders and plural selections, and summarises
 * such a tree. Parsing is recursive descent: parseUntilClose reads a run of pieces, hands an
 * opening brace to parseArgument, and is called back by it for the text of a plural form. The
 * methods share one position, which moves forward through the text, and a syntax error leaves by
 * exception. outlineOf walks the finished tree in the same nested fashion, and the keyword
 * functions translate between the enum and its spelling.
 */
#include "message.h"

#include <algorithm>

namespace morvane {
namespace {

bool isNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Message parseAll() { return parseUntilClose(false); }

 private:
  // The offset counts bytes and is where reading stands, which may lie past the culprit: "{n,
  // plural, lots{x}}" reports offset 16, just after "lots".
  [[noreturn]] void fail(const std::string& what) const {
    throw MessageSyntaxError(what + " at offset " + std::to_string(pos_));
  }

  bool atEnd() const { return pos_ >= text_.size(); }

  void skipSpace() {
    while (!atEnd() && isSpace(text_[pos_]))
      ++pos_;
  }

  void expect(char c) {
    skipSpace();
    if (atEnd() || text_[pos_] != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  // Leading blanks are skipped, so "{ count }" equals "{count}". The name ends at the first
  // character that is not an ASCII letter or digit: "{user_name}" yields "user", and the caller
  // then fails at the underscore.
  std::string readName() {
    skipSpace();
    const std::size_t start = pos_;
    if (atEnd() || !isNameStart(text_[pos_])) fail("expected a name");
    while (!atEnd() && isNameChar(text_[pos_]))
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  static void appendLiteral(Message& message, std::string_view text) {
    // Keeps empty literals out of the tree: "{a}{b}" becomes two placeholders with nothing between
    // them.
    if (text.empty()) return;
    if (!message.parts.empty()) {
      if (auto* last = std::get_if<Literal>(&message.parts.back().value)) {
        last->text += text;
        return;
      }
    }
    message.parts.push_back({Literal{std::string(text)}});
  }

  // Reads pieces until the end of the text, or until the '}' that closes a
  // plural form when `nested` is set (the brace is consumed).
  Message parseUntilClose(bool nested) {
    Message message;
    while (true) {
      const std::size_t brace = text_.find_first_of("{}", pos_);
      // Without a further brace the rest of the text is one literal, and the end check below
      // decides whether stopping there is legal.
      const std::size_t stop = brace == std::string_view::npos ? text_.size() : brace;
      appendLiteral(message, text_.substr(pos_, stop - pos_));
      pos_ = stop;
      if (atEnd()) {
        if (nested) fail("unclosed plural form");
        return message;
      }
      if (text_[pos_] == '}') {
        if (!nested) fail("unmatched '}'");
        ++pos_;
        return message;
      }
      // Steps over the '{', because parseArgument expects to start at the name.
      ++pos_;
      message.parts.push_back(parseArgument());
    }
  }

  // After an opening '{': a parameter or a plural selection.
  MessagePart parseArgument() {
    std::string name = readName();
    skipSpace();
    if (!atEnd() && text_[pos_] == '}') {
      ++pos_;
      return {Placeholder{std::move(name)}};
    }
    // With no closing brace after the name, what follows must be a comma and the word "plural".
    expect(',');
    if (readName() != "plural") fail("only plural selections are supported");
    expect(',');
    PluralSelection selection{std::move(name), {}};
    while (true) {
      skipSpace();
      if (atEnd()) fail("unclosed plural selection");
      if (text_[pos_] == '}') {
        ++pos_;
        break;
      }
      const std::string keywordName = readName();
      const auto keyword = pluralKeywordFromName(keywordName);
      if (!keyword) fail("unknown plural form '" + keywordName + "'");
      const bool repeated =
          std::any_of(selection.forms.begin(), selection.forms.end(),
                      [&](const PluralFormText& form) { return form.keyword == *keyword; });
      if (repeated) fail("plural form '" + keywordName + "' given twice");
      expect('{');
      // The nested call consumes the form's own '}', so a '}' met at the top of this loop closes
      // the selection. In "{n, plural, one{a file} other{{n} files}}" the last two braces close
      // the "other" form and then the selection.
      selection.forms.push_back({*keyword, parseUntilClose(true)});
    }
    // Rejects "{n, plural,}". Which forms are present is not judged here, so a selection without
    // "other" still parses.
    if (selection.forms.empty()) fail("plural selection without forms");
    return {std::move(selection)};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Depth first: a selection is recorded before whatever its forms contain. Names are compared with
// those already found, so "{n}" inside a form of a selection on n adds no second entry.
void collect(const Message& message, MessageOutline& outline) {
  for (const MessagePart& part : message.parts) {
    if (const auto* literal = std::get_if<Literal>(&part.value)) {
      outline.literals.push_back(literal->text);
      continue;
    }
    // Literals have been dealt with above, so a part that is no placeholder must be a selection
    // and the second std::get cannot throw.
    const std::string& name = std::holds_alternative<Placeholder>(part.value)
                                  ? std::get<Placeholder>(part.value).name
                                  : std::get<PluralSelection>(part.value).parameter;
    auto& names = outline.parameters;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (const auto* selection = std::get_if<PluralSelection>(&part.value)) {
      outline.selections.push_back(selection);
      for (const PluralFormText& form : selection->forms)
        collect(form.message, outline);
    }
  }
}

}  // namespace

std::string_view pluralKeywordName(PluralKeyword keyword) {
  switch (keyword) {
    case PluralKeyword::zero:
      return "zero";
    case PluralKeyword::one:
      return "one";
    case PluralKeyword::two:
      return "two";
    case PluralKeyword::few:
      return "few";
    case PluralKeyword::many:
      return "many";
    case PluralKeyword::other:
      return "other";
  }
  return "other";
}

std::optional<PluralKeyword> pluralKeywordFromName(std::string_view name) {
  // Searches by way of pluralKeywordName, so the spellings live in one place and both directions
  // agree. The match is exact, capitals included.
  for (PluralKeyword keyword : kAllPluralKeywords) {
    if (pluralKeywordName(keyword) == name) return keyword;
  }
  return std::nullopt;
}

// The result owns its strings, so the text need not outlive the call. MessageSyntaxError passes
// through to the caller.
Message parseMessage(std::string_view text) {
  return Parser(text).parseAll();
}

MessageOutline outlineOf(const Message& message) {
  MessageOutline outline;
  collect(message, outline);
  return outline;
}

}  // namespace morvane
