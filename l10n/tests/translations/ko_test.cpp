// What the Korean texts must keep beyond being translated: the fragments that
// other screens and players rely on word for word, the Korean order of the
// parameters, the keys that must read alike, and counts written without any
// plural selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_localizations_ko.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// One catalogue serves the tests below. It is constructed at the first call, not at program start,
// and is const, so no test can leave changes behind for the next.
const AppLocalizations& korean() {
  static const AppLocalizationsKo catalogue;
  return catalogue;
}

// Texts whose wording is fixed, word for word.
TEST(TranslationKo_Texts, FixedWordingIsKept) {
  // Korean mixes two ways of writing a count: achievementsProgress(3, 40) names the total first
  // ("40개 중 3개"), while guideProgress(5, 12) keeps the call's order as "5/12". campaignStarsLabel
  // is tried with 0 of 30, so zero must be written as a plain "0개" and not as a special phrase.
  // Amounts arrive already formatted, and "₩1,500" must appear unchanged.
  const std::vector<ExactCase> cases = {
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40개 중 3개 달성 · 25/400점"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "5/12 발견"},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("첫 타르넬", "7"); },
       "첫 타르넬 · 7개월 차"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(0, 30); }, "별 30개 중 0개"},
      {"starsWithinMonths", [](L l) { return l.starsWithinMonths(2, 18); }, "18개월 이내에 별 2개"},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, "12개월 이내"},
      {"briefingResume", [](L l) { return l.briefingResume("4"); }, "이어하기(4개월 차)"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "목표: 3개 중 2개 달성"},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("5", "24"); }, "5/24개월 차"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("₩1,500"); }, "₩1,500 부족해요"},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("1", "3"); },
       "이사 자리 3개 중 1개 사용"},
      {"ownedShares", [](L l) { return l.ownedShares("1,200", "₩5,000"); },
       "보유 1,200주 · 평균 단가 ₩5,000"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "음량 80%"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "라이선스"},
  };
  expectExact(korean(), cases);
}

// Pieces that must stand in this order; pieces between '@' are parameter
// values, which must also stand exactly once.
TEST(TranslationKo_Texts, PiecesStandInKoreanOrder) {
  // The closing `@` keeps similar markers apart: "@N@" is not found inside "@NEW@", because an E
  // follows the N there. Pieces without `@` are wording, such as the 3 in levelNodeLabel, which
  // none of its arguments contains. "17개월" and "5개월" include the counter, so each number must be
  // followed directly by it. `true` closes the rows whose first piece has to open the text, and
  // the space in "이번 달 " and "월 " is part of what must match.
  const std::vector<OrderCase> cases = {
      {"minimum begins with the amount",
       [](L l) { return l.violationBelowMinimum("@A@"); },
       {"@A@"},
       true},
      {"store name first when signed in",
       [](L l) { return l.storeSignedIn("Steam"); },
       {"Steam"},
       true},
      {"store name first when signed out",
       [](L l) { return l.storeSignedOut("Steam"); },
       {"Steam"},
       true},
      {"store name first when sign-in failed",
       [](L l) { return l.storeSignInFailed("Steam"); },
       {"Steam"},
       true},
      {"rise: this month, then the amount",
       [](L l) { return l.hudChangeUp("@A@"); },
       {"이번 달 ", "@A@"},
       true},
      {"fall: this month, then the amount",
       [](L l) { return l.hudChangeDown("@A@"); },
       {"이번 달 ", "@A@"},
       true},
      {"deposit: term before months held",
       [](L l) { return l.depositProgress("@H@", "@T@"); },
       {"@T@", "@H@"}},
      {"recurring deposit: term, paid, missed",
       [](L l) { return l.rdProgress("@P@", "@T@", "@M@"); },
       {"@T@", "@P@", " · ", "@M@"}},
      {"loan payments: limit before payments",
       [](L l) { return l.dtiLabel("@P@", "@L@"); },
       {"@L@", "@P@"}},
      {"prepayment: months before, then the new count",
       [](L l) { return l.prepayPreviewTenure(5, "17"); },
       {"17개월", "5개월"}},
      {"prepayment: new instalment before the old one",
       [](L l) { return l.prepayPreviewEmi("@N@", "@NEW@", "@OLD@"); },
       {"@N@", "@NEW@", "@OLD@"}},
      {"exit fee: months before the fee",
       [](L l) { return l.exitLoad("@F@", 12); },
       {"12개월", "@F@"}},
      {"plan row: the count of instalments with its counter",
       [](L l) { return l.sipDetail("@A@", "7"); },
       {"@A@", " · ", "7회"}},
      {"insurance: deductible before the share",
       [](L l) { return l.insuranceCover("@P@", "@D@"); },
       {"@D@", "@P@"}},
      {"freedom: obligations before the share",
       [](L l) { return l.reportFreedomBody("@I@", "@S@", "@O@"); },
       {"@I@", "@O@", "@S@"}},
      {"premium: the word for monthly comes first",
       [](L l) { return l.insurancePremium("@A@"); },
       {"월 ", "@A@"},
       true},
      {"level node: number, title, the fixed 3, stars",
       [](L l) { return l.levelNodeLabel("@N@", "@T@", "@S@"); },
       {"@T@", "3", "@S@"}},
      {"level title in curly quotes when locked",
       [](L l) { return l.levelLocked("@T@"); },
       {"\u201c@T@\u201d"}},
      {"level title in curly quotes in the guide",
       [](L l) { return l.guideDiscoverIn("@T@"); },
       {"\u201c@T@\u201d"}},
      {"business sale: the fee, then the word for it",
       [](L l) { return l.sellBusinessConfirm("@B@", "@P@", "10%", "@G@"); },
       {"10% 중개 수수료"}},
      {"house prices since the literal month 1",
       [](L l) { return l.housingIndexLine("@C@"); },
       {"1개월 차", "@C@"}},
      {"units preview begins with the almost-equal sign",
       [](L l) { return l.unitsPreview("@U@", "@N@"); },
       {"@U@", "@N@"}},
  };
  expectPiecesInOrder(korean(), cases);
}

TEST(TranslationKo_Texts, FixedNumbersAndNamesStand) {
  // Markers such as @R@ and @L@ contain no digits, so the 6 of "6개월" has to come from the text
  // itself. For settingsReplayTutorialDone the single curly quotes are part of the piece, so the
  // name must stand directly between them.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"마야"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("@R@"); }, {"6개월"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6개월"}},
      {"the limit is half the salary",
       [](L l) { return l.violationDebtToIncome("@L@"); },
       {"절반"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"‘첫 타르넬’"}},
  };
  expectPiecesInOrder(korean(), cases);
  // The direction closes the line, after the amount.
  for (const std::string& change : {korean().hudChangeUp("@A@"), korean().hudChangeDown("@A@")}) {
    // Together with the order test, which puts "이번 달 " first and the amount after it, this fixes
    // the whole line as month, amount, direction. The braced list holds copies of both strings
    // that live until the loop ends, so the reference stays valid.
    EXPECT_FALSE(endsWith(change, "@A@")) << change;
  }
}

TEST(TranslationKo_Texts, KeysThatReadAlike) {
  // The buy and sell pairs must be equal in Korean, while the Hindi and Japanese tests require
  // them to differ. A new wording for the button therefore has to go into the order side too.
  const std::vector<PairCase> cases = {
      {"plan line", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"property rent is the custom game's rent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
      {"buy button and side", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell button and side", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  expectSameTexts(korean(), cases);
}

TEST(TranslationKo_Texts, KeysThatKeepTheirOwnText) {
  // The termRdShort row keeps the short term from being filled with the full one.
  // propertyRentLabel equals customRent in the test above, so with the catRent row here customRent
  // must differ from catRent as well.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
  };
  expectDifferentTexts(korean(), cases);
}

// Korean selects no plural form: every count, 1 included, fills one text.
TEST(TranslationKo_Plurals, EveryCountFillsTheSameText) {
  // Where a text has two numbers, only one varies here and the other is fixed, as in
  // campaignStarsLabel(4, n) and prepayPreviewTenure(n, "40"). starsWithinMonths therefore has two
  // rows: one varies the stars with 4 months, the other varies the months with 3 stars, so a
  // failure shows which count changes the wording. The Japanese list passes n in both places
  // instead and marks those rows with a 2.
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
  // A key that gains a count parameter needs its own row in the list above to be covered by this
  // check, since the list is written out by hand.
  expectOneTextForEveryCount(korean(), cases);
}

}  // namespace
}  // namespace morvane
