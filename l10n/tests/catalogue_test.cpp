/*
 * Feeds small in-memory message files to buildCatalogue and checks the catalogue or the problems
 * that come back. A shared template and a helper supply matching files, and table rows depart from
 * them in one respect, so a reported problem can be traced to that change. Problems are returned
 * as a list of texts, which the table searches for the expected one. A separate test builds from
 * the template alone and looks at the order of the keys and their parameters.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Covers the shapes the checks need: a plain text, a plural by an int, a text parameter and a
// parameter that is declared but not written. An entry starting with @ declares the parameters of
// the key it names. The "unused" list is what lets "Total: " leave out amount. languageFile
// repeats these four keys, so a key added or renamed here has to change there too.
const char* const kTemplate = R"({
  "greeting": "Hello",
  "months": "{n, plural, one{1 month} other{{n} months}}",
  "@months": {"params": {"n": "int"}},
  "fee": "Fee {amount}",
  "@fee": {"params": {"amount": "text"}},
  "label": "Total: ",
  "@label": {"params": {"amount": "text"}, "unused": ["amount"]}
})";

struct ProblemCase {
  const char* what;
  std::string templateJson;
  // Language code and JSON text of each translation. Rows that put the fault in the template leave
  // this empty, so the problem can come only from en.json.
  std::vector<MessageSource> others;
  // Empty when the files are sound.
  std::string problem;
};

// Builds a translation with the same four keys as kTemplate. The arguments are pasted in without
// JSON escaping, so a quote inside months or fee would end the string early. extra follows the
// last value and has to bring its own leading comma, as in the "extra key" row.
std::string languageFile(const std::string& months, const std::string& fee = "Fee {amount}",
                         const std::string& extra = "") {
  return R"({"greeting": "Hi", "months": ")" + months + R"(", "fee": ")" + fee +
         R"(", "label": "Sum: ")" + extra + "}";
}

// Puts one problem on each line, so a single search covers the whole list and a failed check can
// print all of it. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& problem : problems)
    all += problem + "\n";
  return all;
}

TEST(MessageCatalogue_ReportsEachKindOfDisagreement, Table) {
  // Arabic needs all six forms. The first three don't write {n} and the file is still sound, so a
  // parameter may be left out of some forms as long as others use it.
  const std::string arabicForms =
      "{n, plural, zero{a} one{b} two{c} few{d {n}} many{e {n}} other{f {n}}}";
  // The forms a translation must supply depend on its language, not on the template. French has to
  // include many beside the template's one and other, Hindi may add zero but not two, and Japanese
  // must make no selection at all, though it still has to write {n}. German follows the template's
  // one and other, so a German text without a selection is reported. Expected problems name the
  // file and usually the key, which keeps a similar fault elsewhere from satisfying the row.
  const std::vector<ProblemCase> cases = {
      {"sound files",
       kTemplate,
       {{"fr", languageFile("{n, plural, one{{n} mois} many{{n} mois} other{{n} mois}}")},
        {"ar", languageFile(arabicForms)},
        {"ja", languageFile("{n}か月")},
        {"hi", languageFile("{n, plural, zero{{n} a} one{{n} b} other{{n} c}}")},
        {"ru", languageFile("{n, plural, one{a {n}} few{b {n}} many{c {n}} other{d {n}}}")}},
       ""},
      {"missing key",
       kTemplate,
       {{"de", R"({"months": "{n, plural, one{1} other{{n}}}", "fee": "{amount}", "label": "x"})"}},
       "de.json: greeting: is missing"},
      {"extra key",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}}", "{amount}", R"(, "bye": "x")")}},
       "de.json: bye: is not a key of en.json"},
      {"undeclared parameter",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}}", "{amount} {total}")}},
       "de.json: fee: uses undeclared parameter total"},
      {"unused parameter",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}}", "Gebühr")}},
       "de.json: fee: parameter amount is unused"},
      {"parameter declared unused but used",
       kTemplate,
       {{"de", R"({"greeting": "Hi", "months": "{n, plural, one{1} other{{n}}}",
                  "fee": "{amount}", "label": "{amount}"})"}},
       "de.json: label: uses parameter amount, which is declared unused"},
      {"count never written",
       kTemplate,
       {{"ja", languageFile("数か月")}},
       "ja.json: months: parameter n is unused"},
      {"French without many",
       kTemplate,
       {{"fr", languageFile("{n, plural, one{{n} mois} other{{n} mois}}")}},
       "fr.json: months: plural forms {one, other} by n differ from {one, many, other} of fr"},
      {"Arabic without few",
       kTemplate,
       {{"ar", languageFile("{n, plural, zero{a} one{b} two{c} many{e {n}} other{f {n}}}")}},
       "ar.json: months: plural forms {zero, one, two, many, other} by n differ"},
      {"Hindi with a two form",
       kTemplate,
       {{"hi", languageFile("{n, plural, one{{n} a} two{b} other{{n} c}}")}},
       "hi.json: months: plural forms {one, two, other} by n differ from {one, other} "
       "(optionally with {zero}) of hi"},
      {"English with an extra form",
       R"({"m": "{n, plural, one{a} few{b} other{c {n}}}",
                                         "@m": {"params": {"n": "int"}}})",
       {},
       "en.json: m: plural forms {one, few, other} by n differ from {one, other} of en"},
      {"Japanese selecting",
       kTemplate,
       {{"ja", languageFile("{n, plural, one{{n}} other{{n}}}")}},
       "ja.json: months: ja writes counts into one text and makes no plural selection"},
      {"translation without the selection",
       kTemplate,
       {{"de", languageFile("{n} Monate")}},
       "de.json: months: makes no plural selection, but the template does"},
      {"translation selecting where the template does not",
       R"({"count": "{n} items", "@count": {"params": {"n": "int"}}})",
       {{"de", R"({"count": "{n, plural, one{1 Ding} other{{n} Dinge}}"})"}},
       "de.json: count: makes a plural selection, but the template does not"},
      {"plural by a text parameter",
       R"({"f": "{amount, plural, one{a} other{b {amount}}}",
           "@f": {"params": {"amount": "text"}}})",
       {},
       "en.json: f: selects a plural form by amount, which is not an int"},
      {"right-to-left mark",
       kTemplate,
       {{"ar", languageFile(arabicForms, "\u200f{amount}")}},
       "ar.json: fee: holds the direction mark U+200F"},
      {"first-strong isolate inside a plural form",
       kTemplate,
       {{"ur", languageFile("{n, plural, one{{n} a} other{\u2068{n}\u2069 b}}")}},
       "ur.json: months: holds the direction mark U+2068"},
      {"empty text",
       kTemplate,
       {{"de", R"({"greeting": "", "months": "{n, plural, one{1} other{{n}}}",
                  "fee": "{amount}", "label": "x"})"}},
       "de.json: greeting: the text is empty"},
      {"syntax error",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}", "{amount}")}},
       "de.json: months: unclosed plural selection"},
      {"key given twice",
       kTemplate,
       {{"de",
         R"({"greeting": "Hi", "greeting": "Hallo", "months": "{n, plural, one{1} other{{n}}}",
                  "fee": "{amount}", "label": "x"})"}},
       "de.json: greeting: appears twice"},
      {"not JSON", kTemplate, {{"de", "{\"greeting\": "}}, "de.json: is not valid JSON"},
      {"declaration in a translation",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}}", "{amount}",
                            R"(, "@fee": {"params": {"amount": "text"}})")}},
       "de.json: @fee: declarations belong in en.json only"},
      {"declaration without a key",
       R"({"a": "x", "@b": {"params": {"n": "int"}}})",
       {},
       "en.json: @b: declares parameters of a key that does not exist"},
      {"unknown parameter type",
       R"({"a": "{n}", "@a": {"params": {"n": "number"}}})",
       {},
       "en.json: a: parameter n has type \"number\", expected \"text\" or \"int\""},
      {"unused names no parameter",
       R"({"a": "x", "@a": {"params": {"n": "text"}, "unused": ["m"]}})",
       {},
       "en.json: a: \"unused\" names \"m\", which is not a parameter"},
      {"key that is a C++ keyword",
       R"({"delete": "Delete"})",
       {},
       "en.json: delete: is not a usable member name"},
      {"parameter that is a C++ keyword",
       R"({"a": "{new}", "@a": {"params": {"new": "text"}}})",
       {},
       "en.json: a: parameter name \"new\" is not a usable identifier"},
      {"language without plural rules",
       kTemplate,
       {{"pt", languageFile("{n, plural, one{1} other{{n}}}")}},
       "pt.json: no plural rules are known for this language"},
      {"language given twice",
       kTemplate,
       {{"de", languageFile("{n, plural, one{1} other{{n}}}")},
        {"de", languageFile("{n, plural, one{1} other{{n}}}")}},
       "de.json: the language is given twice"},
  };
  for (const ProblemCase& c : cases) {
    // The template is passed as language "en" in each row, which is why its own faults are
    // reported under en.json.
    const CatalogueBuild build = buildCatalogue({"en", c.templateJson}, c.others);
    if (c.problem.empty()) {
      EXPECT_TRUE(build.problems.empty()) << c.what << ":\n" << joined(build.problems);
      // The template's language counts as well: five translations in the sound row make six
      // languages.
      EXPECT_EQ(build.catalogue.languages.size(), c.others.size() + 1) << c.what;
    } else {
      // Looks for a fragment anywhere in the list, so an expected text may stop early, as the
      // Arabic one does after "differ". Further problems don't fail the row, so it proves that the
      // fault is reported, not that it is the only one.
      EXPECT_NE(joined(build.problems).find(c.problem), std::string::npos)
          << c.what << ": expected \"" << c.problem << "\" among:\n"
          << joined(build.problems);
    }
  }
}

TEST(MessageCatalogue_KeysKeepTemplateOrderWithTheirParameters, Declarations) {
  // No translations are passed: a template alone is enough to build a catalogue.
  const CatalogueBuild build = buildCatalogue({"en", kTemplate}, {});
  ASSERT_TRUE(build.problems.empty()) << joined(build.problems);
  const auto& keys = build.catalogue.keys;
  // The template has seven JSON members but only four keys, since the three @ entries are folded
  // into the keys they describe. The size is asserted first because indexing past the end of a
  // vector is undefined behaviour.
  ASSERT_EQ(keys.size(), 4u);
  // Sorting by name would put "fee" first, so this check fails if the order of the template is
  // lost.
  EXPECT_EQ(keys[0].name, "greeting");
  EXPECT_TRUE(keys[0].parameters.empty());
  EXPECT_EQ(keys[1].name, "months");
  ASSERT_EQ(keys[1].parameters.size(), 1u);
  EXPECT_EQ(keys[1].parameters[0].type, ParameterType::integer);
  EXPECT_EQ(keys[3].name, "label");
  ASSERT_EQ(keys[3].parameters.size(), 1u);
  // A parameter that the text never writes stays in the list and carries a flag, so its
  // declaration is not lost.
  EXPECT_TRUE(keys[3].parameters[0].unused);
}

}  // namespace
}  // namespace morvane
