// What the Japanese catalogue must keep whatever its wording: fixed fragments
// with their counter words, the Japanese order of counts ("total個中part個"),
// full-width colons and brackets, and counts written without plural forms.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_localizations_ja.h"
#include "app_localizations_zh.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Creates the catalogue when first asked for and keeps it for the rest of the program, so tests
// can hold the reference freely and do not depend on the order in which they run.
const AppLocalizations& japanese() {
  static const AppLocalizationsJa catalogue;
  return catalogue;
}

TEST(TranslationJa, FixedWordingIsKeptWordForWord) {
  // The counter word belongs to the fixed text: 個 for achievements, 件 for the guide, つ for stars
  // within a time limit. starsWithinMonths(2, 18) must name the 18 months before the 2 stars. In
  // levelNodeLabel the first 3 is the level passed in, while the 3 in "0/3" comes from the
  // catalogue.
  const std::vector<ExactCase> cases = {
      {"newsTitle", [](L l) { return l.newsTitle(); }, "The Morning Ledger"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "ライセンス"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "音量 80%"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40個中3個解除 · 25/400ポイント"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "12件中5件を発見"},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("[L]", "7"); }, "[L] · 7か月目"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(12, 30); }, "星30個中12個"},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("3", "[T]", "0"); },
       "レベル3：[T]、星0/3"},
      {"briefingResume", [](L l) { return l.briefingResume("7"); }, "再開（7か月目）"},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, "12か月以内"},
      {"starsWithinMonths", [](L l) { return l.starsWithinMonths(2, 18); }, "18か月以内に星2つ"},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("7", "24"); }, "7 / 24か月"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "目標：3個中2個達成"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("¥500"); }, "¥500足りません"},
      {"resultBodyWon", [](L l) { return l.resultBodyWon(12); },
       "12か月ですべての目標を達成しました。"},
      {"exitLoad", [](L l) { return l.exitLoad("2%", 12); }, "12か月以内の解約で解約手数料2%"},
      {"sipDetail", [](L l) { return l.sipDetail("¥100", "5"); }, "毎月¥100 · これまで5回"},
      {"ownedShares", [](L l) { return l.ownedShares("120", "¥50"); },
       "保有120株 · 平均取得価格¥50"},
      {"bondTerm", [](L l) { return l.bondTerm(5); }, "5年"},
      {"labelValue", [](L l) { return l.labelValue("[L]", "[V]"); }, "[L]：[V]"},
  };
  expectExact(japanese(), cases);
}

TEST(TranslationJa, ParametersStandInJapaneseOrder) {
  // Japanese does not put the total first in every text: depositProgress, dtiLabel and
  // directorshipsUsed keep the order of the call here, while the Hindi tests reverse them.
  // rdProgress still moves [T] ahead of [P]. The piece "17か月" carries its counter, so a 17
  // followed by other wording does not satisfy it.
  const std::vector<OrderCase> cases = {
      {"rdProgress",
       [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); },
       {"[T]", "[P]", " · ", "[M]"}},
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[H]", "[T]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[P]", "[L]"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("[U]", "[L]"); }, {"[U]", "[L]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, "17"); }, {"17か月", "5"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[D]", "[P]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[O]", "[S]"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("[U]", "[N]"); }, {"[U]", "[N]"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("[E]", "[N]", "[O]"); },
       {"[E]", "[N]", "[O]"}},
  };
  expectPiecesInOrder(japanese(), cases);
}

TEST(TranslationJa, StoreNameAndShortfallComeFirst) {
  // The closing `true` goes with cases whose first piece must open the text; the order tests above
  // leave it out because only the relative order matters there. Hindi places the store name of
  // storeSignedOut and the amount of shortfallTitle in the middle instead.
  const std::vector<OrderCase> cases = {
      {"storeSignedIn", [](L l) { return l.storeSignedIn("[S]"); }, {"[S]"}, true},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("[S]"); }, {"[S]"}, true},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("[S]"); }, {"[S]"}, true},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[S]"); }, {"[S]"}, true},
  };
  expectPiecesInOrder(japanese(), cases);
}

TEST(TranslationJa, NetWorthChangeBeginsWithThisMonthAndEndsWithTheDirection) {
  // Taking the opening from changeMonth() ties the three keys together: if its wording changes,
  // hudChangeUp and hudChangeDown must change as well.
  const std::string thisMonth = japanese().changeMonth();
  const std::string up = japanese().hudChangeUp("[A]");
  const std::string down = japanese().hudChangeDown("[A]");
  for (const std::string& text : {up, down}) {
    // No space is added after the month, unlike in the Hindi test, because Japanese does not
    // separate words with spaces.
    EXPECT_TRUE(startsWith(text, thisMonth)) << text;
    EXPECT_NE(text.find("[A]"), std::string::npos) << text;
    // Some wording must follow the amount, which is where the rise or fall is named.
    EXPECT_FALSE(endsWith(text, "[A]")) << text;
  }
}

TEST(TranslationJa, MonthNumbersAreOrdinals) {
  // The 目 in the piece is what makes the number an ordinal: "12か月目" is the twelfth month, while
  // "12か月" alone is a length of twelve months, as in the fixed text "12か月以内". A text that drops 目
  // fails.
  const std::vector<OrderCase> cases = {
      {"reportTitle", [](L l) { return l.reportTitle("12"); }, {"12か月目"}},
      {"monthTitle", [](L l) { return l.monthTitle("12"); }, {"12か月目"}},
      {"bondMaturesMonth", [](L l) { return l.bondMaturesMonth("12"); }, {"12か月目"}},
      {"insuranceActiveFrom", [](L l) { return l.insuranceActiveFrom("12"); }, {"12か月目"}},
      {"briefingResume", [](L l) { return l.briefingResume("12"); }, {"12か月目"}},
  };
  expectPiecesInOrder(japanese(), cases);
}

TEST(TranslationJa, ColonsAndBracketsAreFullWidth) {
  // None of the arguments contains a colon, so any colon found in a text was put there by the
  // catalogue.
  const std::vector<std::pair<const char*, Render>> colons = {
      {"labelValue", [](L l) { return l.labelValue("[L]", "[V]"); }},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("[M]", "[T]"); }},
      {"decisionCost", [](L l) { return l.decisionCost("[A]"); }},
      {"lessonNew", [](L l) { return l.lessonNew("[T]"); }},
      {"jobLaidOff", [](L l) { return l.jobLaidOff(3); }},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("[N]", "[T]", "[S]"); }},
  };
  for (const auto& [key, render] : colons) {
    const std::string text = render(japanese());
    EXPECT_NE(text.find("："), std::string::npos) << key << ": " << text;
    // Searching for the single byte ':' is reliable in UTF-8, where each byte of a multi-byte
    // character is 0x80 or above. The full-width colon therefore cannot trigger a false match, and
    // a text that mixes both kinds fails.
    EXPECT_EQ(text.find(':'), std::string::npos) << key << ": " << text;
  }
  // The loop accepts a colon at any position; for lessonNew it must directly follow an opening
  // "NEW".
  EXPECT_TRUE(startsWith(japanese().lessonNew("[T]"), "NEW："));

  const std::vector<std::pair<const char*, Render>> quoted = {
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }},
  };
  for (const auto& [key, render] : quoted) {
    // Marker and brackets are searched as one piece, so the title has to fill the brackets with
    // nothing between.
    EXPECT_NE(render(japanese()).find("「[T]」"), std::string::npos) << key;
  }
  const std::string replay = japanese().settingsReplayTutorialDone();
  const std::size_t open = replay.find("「");
  ASSERT_NE(open, std::string::npos) << replay;
  // The search starts at the opening bracket, so a closing one that stands before it does not
  // count. The ASSERT above ends the test first when there is no opening bracket to start from.
  EXPECT_NE(replay.find("」", open), std::string::npos) << replay;
}

TEST(TranslationJa, KeysThatShareOneTextAreEqual) {
  // propertyRentLabel must equal customRent here and differ from catRent in the next test, so
  // customRent and catRent can never share a text. Changing one of the three means checking both
  // tests.
  const std::vector<PairCase> cases = {
      {"propertyRentLabel/customRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
      {"catSip/termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
  };
  expectSameTexts(japanese(), cases);
}

TEST(TranslationJa, SameEnglishWordsWithDifferentJapaneseOnes) {
  // Each pair needs two distinct texts even where another catalogue joins them: Hindi uses one
  // text for sharesLabel and assetsStocks, and Korean one for buy and orderSideBuy.
  const std::vector<PairCase> cases = {
      {"buy/orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell/orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
      {"sharesLabel/assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel/catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
  };
  expectDifferentTexts(japanese(), cases);
}

TEST(TranslationJa, SharesTextsWithChinese) {
  // The Chinese catalogue is a local object because this is the one test that reads it.
  const AppLocalizationsZh chinese;
  // Rewording any of these three keys in one language breaks this test until the other follows.
  // settingsVolume is fixed above as "音量 80%", so the Chinese text for "[V]" has to be "音量 [V]" as
  // well, as long as the Japanese one treats its argument as plain text.
  EXPECT_EQ(japanese().catTax(), chinese.catTax());
  EXPECT_EQ(japanese().settingsVolume("[V]"), chinese.settingsVolume("[V]"));
  EXPECT_EQ(japanese().bondTerm(7), chinese.bondTerm(7));
}

TEST(TranslationJa, LiteralsStandInTheText) {
  // The literals come from the wording, since no argument contains them: "+0.0%" has no 1, and
  // bondsIntro is given only [R]. 半分 must stand before [L], the reverse of the Hindi order for
  // violationDebtToIncome.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"マヤ"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("[L]"); },
       {"半分", "[L]"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, {"6", "[R]"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, {"1", "+0.0%"}},
  };
  expectPiecesInOrder(japanese(), cases);
}

// Japanese has no plural forms: every count reads like any other.
TEST(TranslationJa, CountsAreWrittenWithoutPluralForms) {
  // The trailing 2 marks the cases that pass n in two parameters, so that the count is written
  // twice: campaignStarsLabel(n, n) for 7 has a 7 for the stars and a 7 for the total. A new case
  // that uses n twice belongs with them. The other arguments are letters in brackets, which keeps
  // foreign digits out of the comparison.
  const std::vector<CountCase> cases = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }},
      {"campaignStarsLabel", [](L l, int n) { return l.campaignStarsLabel(n, n); }, 2},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, n); }, 2},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }},
      {"jobLaidOff", [](L l, int n) { return l.jobLaidOff(n); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }},
      {"prepayPreviewTenure",
       [](L l, int n) { return l.prepayPreviewTenure(n, std::to_string(n)); }, 2},
      {"cardTrap", [](L l, int n) { return l.cardTrap("[B]", n, "[I]"); }},
      {"exitLoad", [](L l, int n) { return l.exitLoad("[F]", n); }},
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }},
      {"chartPrice", [](L l, int n) { return l.chartPrice(n, "[F]", "[L]"); }},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }},
      {"chartNetWorth", [](L l, int n) { return l.chartNetWorth(n, "[F]", "[T]"); }},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("[C]", n); }},
      {"courseDetail", [](L l, int n) { return l.courseDetail("[C]", n, "[R]"); }},
      {"coursePayback", [](L l, int n) { return l.coursePayback(n); }},
  };
  expectOneTextForEveryCount(japanese(), cases);
}

}  // namespace
}  // namespace morvane
