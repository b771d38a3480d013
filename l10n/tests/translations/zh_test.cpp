// What the Chinese texts must keep beyond being translated: the fragments that
// are fixed word for word, the Chinese order of the parameters, full-width
// punctuation, the keys that must read alike, and counts written without any
// plural selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_localizations_zh.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Holds the rendered Chinese messages, and at the end the catalogue's raw texts, to Chinese
// conventions of wording, order, counting and punctuation. The rendering tests build tables of
// labelled lambdas and pass them with this one shared catalogue to common checks; the punctuation
// test reads the message texts by language code and does not use the catalogue object. Arguments
// written as "@T@" mark where a parameter lands. The static is built on first use and is const, so
// the tests can run in any order.
const AppLocalizations& chinese() {
  static const AppLocalizationsZh catalogue;
  return catalogue;
}

// Texts whose wording is fixed, word for word.
TEST(TranslationZh_Texts, FixedWordingIsKept) {
  // Several rows show the text turning its arguments round: starsWithinMonths(2, 18) puts the 18
  // months before the 2 stars, and exitLoad("2%", 12) puts the months before the fee. In
  // levelNodeLabel the "/3" belongs to the text itself, since the arguments are the level "3", the
  // title and the stars "0". A count of 0 gets no wording of its own: campaignStarsLabel(0, 30)
  // simply writes 0颗星. The colon of labelValue is the full-width one.
  const std::vector<ExactCase> cases = {
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "已解锁3/40 · 25/400分"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "已发现 5/12"},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("第一塔内尔", "7"); },
       "第一塔内尔 · 第7个月"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(0, 30); },
       "已获得0颗星，共30颗"},
      {"starsWithinMonths", [](L l) { return l.starsWithinMonths(2, 18); }, "18个月内获得2颗星"},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, "12个月内"},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("3", "房租日", "0"); },
       "第3关：房租日，0/3颗星"},
      {"briefingResume", [](L l) { return l.briefingResume("4"); }, "继续（第4个月）"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "目标：已达成2/3"},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("5", "24"); }, "第5/24个月"},
      {"hudChangeUp", [](L l) { return l.hudChangeUp("¥300"); }, "本月增加¥300"},
      {"hudChangeDown", [](L l) { return l.hudChangeDown("¥300"); }, "本月减少¥300"},
      {"exitLoad", [](L l) { return l.exitLoad("2%", 12); }, "12个月内卖出收取2%赎回费"},
      {"ownedShares", [](L l) { return l.ownedShares("1,200", "¥50"); },
       "你持有1,200股 · 平均成本¥50"},
      {"bondTerm", [](L l) { return l.bondTerm(5); }, "5年"},
      {"labelValue", [](L l) { return l.labelValue("本月", "+2.0%"); }, "本月：+2.0%"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "音量 80%"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "许可证"},
      {"catTax", [](L l) { return l.catTax(); }, "所得税"},
  };
  expectExact(chinese(), cases);
}

// Pieces that must stand in this order; pieces between '@' are parameter
// values, which must also stand exactly once.
TEST(TranslationZh_Texts, PiecesStandInChineseOrder) {
  // A piece that joins a mark to its neighbours, such as "第@M@个月" or "：@A@", also proves that
  // nothing, not even a blank, stands between them. Plain numbers are used where a parameter is an
  // int or where the words after it matter: "10%" is passed so that "10%的中介费" can be matched
  // whole. In prepayPreviewTenure(5, "17") the new count comes first, 5个月 before 17个月, where Urdu
  // puts the old one first. The 1 in "第1个月" is written in the text, as the argument there is
  // "@C@".
  const std::vector<OrderCase> cases = {
      {"exit fee: months before the fee",
       [](L l) { return l.exitLoad("@F@", 12); },
       {"12个月", "@F@"}},
      {"prepayment: new count, then the months before with their word",
       [](L l) { return l.prepayPreviewTenure(5, "17"); },
       {"5个月", "17个月"}},
      {"plan row: the count of instalments with its counter",
       [](L l) { return l.sipDetail("@A@", "7"); },
       {"@A@", " · ", "7期"}},
      {"insurance: deductible before the share",
       [](L l) { return l.insuranceCover("@P@", "@D@"); },
       {"@D@", "@P@"}},
      {"freedom: obligations before the share",
       [](L l) { return l.reportFreedomBody("@I@", "@S@", "@O@"); },
       {"@I@", "@O@", "@S@"}},
      {"report month as an ordinal", [](L l) { return l.reportTitle("@M@"); }, {"第@M@个月"}, true},
      {"insurance start month as an ordinal",
       [](L l) { return l.insuranceActiveFrom("@M@"); },
       {"第@M@个月"}},
      {"amount with a full-width colon", [](L l) { return l.decisionCost("@A@"); }, {"：@A@"}},
      {"new term with a full-width colon", [](L l) { return l.lessonNew("@T@"); }, {"：@T@"}},
      {"level title in curly quotes when locked",
       [](L l) { return l.levelLocked("@T@"); },
       {"\u201c@T@\u201d"}},
      {"level title in curly quotes in the guide",
       [](L l) { return l.guideDiscoverIn("@T@"); },
       {"\u201c@T@\u201d"}},
      {"prepayment: new instalment before the old one",
       [](L l) { return l.prepayPreviewEmi("@N@", "@NEW@", "@OLD@"); },
       {"@N@", "@NEW@", "@OLD@"}},
      {"deposit: months held, then the term",
       [](L l) { return l.depositProgress("@H@", "@T@"); },
       {"@H@", "@T@"}},
      {"recurring deposit: paid, term, missed",
       [](L l) { return l.rdProgress("@P@", "@T@", "@M@"); },
       {"@P@", "@T@", " · ", "@M@"}},
      {"directorships: used, then the limit",
       [](L l) { return l.directorshipsUsed("@U@", "@L@"); },
       {"@U@", "@L@"}},
      {"business sale: the fee, then the word for it",
       [](L l) { return l.sellBusinessConfirm("@B@", "@P@", "10%", "@G@"); },
       {"10%的中介费"}},
      {"house prices since the literal month 1",
       [](L l) { return l.housingIndexLine("@C@"); },
       {"第1个月", "@C@"}},
      {"units preview begins with the almost-equal sign",
       [](L l) { return l.unitsPreview("@U@", "@N@"); },
       {"@U@", "@N@"}},
  };
  // By the rule above, uniqueness is asked of the values between '@'; pieces like "12个月" or " · "
  // are held to their place in the order. The Urdu test asks it of all pieces instead.
  expectPiecesInOrder(chinese(), cases);
}

// Facts written into the translation itself, which no argument supplies and which a rewording
// could therefore lose unnoticed.
TEST(TranslationZh_Texts, FixedNumbersAndNamesStand) {
  // Each list has a single piece, so the order check serves here as a plain test of presence.
  // "每6个月" includes the word for "every" and the counter, so a 6 elsewhere in the text is not
  // enough. The debt limit has to be put in words, "一半", whatever its parameter shows.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"玛雅"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("@R@"); }, {"每6个月"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"每6个月"}},
      {"the limit is half the salary",
       [](L l) { return l.violationDebtToIncome("@L@"); },
       {"一半"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"“第一塔内尔”"}},
  };
  expectPiecesInOrder(chinese(), cases);
}

TEST(TranslationZh_Texts, KeysThatReadAlike) {
  // The buy and sell rows are the reverse of the Urdu rule, which requires the button and the
  // order side to differ. The deposit row lets the short term equal the long one, which Urdu also
  // forbids.
  const std::vector<PairCase> cases = {
      {"short and long recurring deposit", [](L l) { return l.termRdShort(); },
       [](L l) { return l.termRd(); }},
      {"property rent is the report's rent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"buy button and side", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell button and side", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  expectSameTexts(chinese(), cases);
}

TEST(TranslationZh_Texts, KeysThatKeepTheirOwnText) {
  // The last row works together with the test above: propertyRentLabel must equal catRent and
  // differ from customRent, so catRent and customRent cannot be given one text either. The other
  // two pairs share a text in Urdu but not here.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"propertyRentLabel customRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
  };
  expectDifferentTexts(chinese(), cases);
}

// Chinese selects no plural form: every count, 1 included, fills one text.
TEST(TranslationZh_Plurals, EveryCountFillsTheSameText) {
  // Each lambda lets one count vary and fixes everything else, so a difference between two
  // renderings can come from that count alone. A message with two counts needs a row for each:
  // starsWithinMonths varies the stars with 4 months fixed, then the months with 3 stars fixed.
  // For withinMonths the rule means that 1 reads 1个月内 just as 12 reads 12个月内. A new message that
  // takes a count belongs in this table.
  const std::vector<CountCase> cases = {
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }},
      {"campaignStarsLabel", [](L l, int n) { return l.campaignStarsLabel(4, n); }},
      {"cardTrap", [](L l, int n) { return l.cardTrap("@B@", n, "@I@"); }},
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }},
      {"chartNetWorth", [](L l, int n) { return l.chartNetWorth(n, "@F@", "@T@"); }},
      {"chartPrice", [](L l, int n) { return l.chartPrice(n, "@F@", "@T@"); }},
      {"courseDetail", [](L l, int n) { return l.courseDetail("@C@", n, "@R@"); }},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("@C@", n); }},
      {"coursePayback", [](L l, int n) { return l.coursePayback(n); }},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }},
      {"exitLoad", [](L l, int n) { return l.exitLoad("@F@", n); }},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }},
      {"jobLaidOff", [](L l, int n) { return l.jobLaidOff(n); }},
      {"loanDetail", [](L l, int n) { return l.loanDetail("@R@", "@N@", "@I@", n); }},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }},
      {"prepayPreviewTenure", [](L l, int n) { return l.prepayPreviewTenure(n, "40"); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"starsWithinMonths (stars)", [](L l, int n) { return l.starsWithinMonths(n, 4); }},
      {"starsWithinMonths (months)", [](L l, int n) { return l.starsWithinMonths(3, n); }},
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
  };
  expectOneTextForEveryCount(chinese(), cases);
}

// Chinese sets its punctuation full-width; a half-width mark in running
// Chinese text is a slip. Parameters are left out of the scan.
TEST(TranslationZh_Catalogue, PunctuationIsFullWidth) {
  // The binding is by value, so the erasing below works on a copy of the entry. These are the
  // texts as stored, with parameters still in braces, which means that marks arriving with a
  // value, such as the comma of "1,200", are not judged.
  for (auto [key, text] : messageTexts("zh")) {
    // Cuts out one parameter per pass and searches again from the start until no opening brace is
    // left. In "A{x}B" the braces are at 1 and 3, so 3 - 1 + 1 = 3 characters go and "AB" remains.
    // This counts on simple parameters, each with its own closing brace and none nested, which
    // fits a catalogue without plural forms.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{')) {
      text.erase(open, text.find('}', open) - open + 1);
    }
    // One character from this set is enough to fail the text. Full stop, slash, percent sign and
    // middle dot are not in it, because fixed texts such as "已发现 5/12" use some of them on
    // purpose. Both round brackets and the straight double quote are in it, so "（第4个月）" passes
    // while the same words in half-width brackets do not.
    EXPECT_EQ(text.find_first_of(",:;!?()\""), std::string::npos) << key << ": " << text;
  }
}

}  // namespace
}  // namespace morvane
