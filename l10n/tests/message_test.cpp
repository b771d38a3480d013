/*
 * Checks the parser for message texts and the outline made from its result. Well-formed texts go
 * through parseMessage, and shape writes the nested parts back as one string that a table can
 * compare. Malformed texts must throw MessageSyntaxError with a telling fragment in its message.
 * The outline test then checks the flat lists that outlineOf gathers from all nesting levels.
 */
#include "message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Writes a parsed message back in a compact form that shows its structure.
std::string shape(const Message& message) {
  std::string out;
  for (const MessagePart& part : message.parts) {
    if (const auto* literal = std::get_if<Literal>(&part.value)) {
      out += "'" + literal->text + "'";
    } else if (const auto* placeholder = std::get_if<Placeholder>(&part.value)) {
      out += "<" + placeholder->name + ">";
    } else {
      // Whatever is neither a literal nor a placeholder must be a selection. std::get throws on a
      // mismatch, so another kind of part would need its own branch above.
      const auto& selection = std::get<PluralSelection>(part.value);
      out += "[" + selection.parameter;
      for (const PluralFormText& form : selection.forms) {
        // Recurses because a form holds a whole message, which may contain further selections. An
        // empty form leaves nothing after its colon, as in "zero:".
        out += " " + std::string(pluralKeywordName(form.keyword)) + ":" + shape(form.message);
      }
      out += "]";
    }
  }
  return out;
}

TEST(MessageSyntax_ReadsLiteralsParametersAndPlurals, Table) {
  // The apostrophe and # are ordinary characters here, although ICU message syntax gives them a
  // meaning. Spaces inside braces are dropped, but those in literals are kept.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Plain text.", "'Plain text.'"},
      {"Don't # stop", "'Don't # stop'"},
      {"{level} \u00b7 month {month}", "<level>' \u00b7 month '<month>"},
      {"{ name }", "<name>"},
      {"in {n, plural, one{1 month} other{{n} months}}.",
       "'in '[n one:'1 month' other:<n>' months']'.'"},
      {"{n,plural,zero{}other{x}}", "[n zero: other:'x']"},
      {"{a, plural, one{{b, plural, one{x} other{y}}} other{z}}",
       "[a one:[b one:'x' other:'y'] other:'z']"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(shape(parseMessage(text)), expected) << text;
  }
}

TEST(MessageSyntax_RejectsMalformedTexts, Table) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Open {brace", "expected"},
      {"Close } brace", "unmatched"},
      {"{}", "expected a name"},
      {"{1st}", "expected a name"},
      {"{n, select, a{b}}", "only plural"},
      {"{n, plural, one{x}", "unclosed plural selection"},
      {"{n, plural, one{x", "unclosed plural form"},
      {"{n, plural, one{x} one{y}}", "given twice"},
      {"{n, plural, several{x}}", "unknown plural form 'several'"},
      {"{n, plural, }", "without forms"},
      {"{n, plural, one x}", "expected '{'"},
  };
  for (const auto& [text, fragment] : cases) {
    try {
      parseMessage(text);
      // Reached only if parsing succeeded. It records the failure without leaving the loop, so
      // later rows still run.
      ADD_FAILURE() << text << " was accepted";
    } catch (const MessageSyntaxError& error) {
      EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos)
          << text << ": " << error.what();
    }
  }
}

TEST(MessageSyntax_OutlineListsEachParameterOnceWithSelectorsAndNestedForms, Outline) {
  // Kept in a variable because the outline's literals are string_views, which don't own their
  // text.
  const Message message =
      parseMessage("{a} {n, plural, one{x {b}} other{{n} {a} {m, plural, one{y} other{z}}}}");
  const MessageOutline outline = outlineOf(message);
  // Names are listed by first appearance: n as a selector comes before b inside its form, and the
  // later n and a are not repeated. Literals do keep repeats, hence the three single spaces.
  EXPECT_EQ(outline.parameters, (std::vector<std::string>{"a", "n", "b", "m"}));
  ASSERT_EQ(outline.selections.size(), 2u);
  EXPECT_EQ(outline.selections[0]->parameter, "n");
  EXPECT_EQ(outline.selections[1]->parameter, "m");
  EXPECT_EQ(outline.literals, (std::vector<std::string_view>{" ", "x ", " ", " ", "y", "z"}));
}

}  // namespace
}  // namespace morvane
