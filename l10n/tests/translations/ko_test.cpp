// What the Korean texts must keep beyond being translated: the fragments that
// other screens and players rely on word for word, the Korean order of the
// parameters, the keys that must read alike, and counts written without any
// plural selection.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations_ko.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Texts whose wording is fixed, word for word.
struct ExactCase {
  Render render;
  std::string expected;
};

TEST(TranslationKo_Texts, FixedWordingIsKept) {
  const std::vector<ExactCase> cases = {
      {[](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40개 중 3개 달성 · 25/400점"},
      {[](L l) { return l.guideProgress("5", "12"); }, "5/12 발견"},
      {[](L l) { return l.continueSubtitle("첫 타르넬", "7"); }, "첫 타르넬 · 7개월 차"},
      {[](L l) { return l.campaignStarsLabel(0, 30); }, "별 30개 중 0개"},
      {[](L l) { return l.starsWithinMonths(2, 18); }, "18개월 이내에 별 2개"},
      {[](L l) { return l.withinMonths(12); }, "12개월 이내"},
      {[](L l) { return l.briefingResume("4"); }, "이어하기(4개월 차)"},
      {[](L l) { return l.hudGoalsLabel("2", "3"); }, "목표: 3개 중 2개 달성"},
      {[](L l) { return l.hudMonthOf("5", "24"); }, "5/24개월 차"},
      {[](L l) { return l.shortfallTitle("₩1,500"); }, "₩1,500 부족해요"},
      {[](L l) { return l.directorshipsUsed("1", "3"); }, "이사 자리 3개 중 1개 사용"},
      {[](L l) { return l.ownedShares("1,200", "₩5,000"); }, "보유 1,200주 · 평균 단가 ₩5,000"},
      {[](L l) { return l.settingsVolume("80%"); }, "음량 80%"},
      {[](L l) { return l.settingsLicenses(); }, "라이선스"},
      {[](L l) { return l.appTitle(); }, "Morvane"},
  };
  const AppLocalizationsKo korean;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].render(korean), cases[i].expected) << "case " << i;
  }
}

// Pieces that must stand in this order; pieces between '@' are parameter
// values, which must also stand exactly once.
struct OrderCase {
  const char* what;
  Render render;
  std::vector<std::string> pieces;
  bool firstBegins = false;  // the first piece opens the text
};

TEST(TranslationKo_Texts, PiecesStandInKoreanOrder) {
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
       [](L l) { return l.prepayPreviewTenure(5, 17); },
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
       {"@N@", "@T@", "3", "@S@"}},
      {"level title in curly quotes when locked",
       [](L l) { return l.levelLocked("@T@"); },
       {"\u201c@T@\u201d"}},
      {"level title in curly quotes in the guide",
       [](L l) { return l.guideDiscoverIn("@T@"); },
       {"\u201c@T@\u201d"}},
      {"realty intro keeps the English order",
       [](L l) { return l.realtyIntro("@B@", "@S@"); },
       {"@B@", "@S@"}},
      {"listing rent keeps the English order",
       [](L l) { return l.listingRent("@R@", "@Y@"); },
       {"@R@", " · ", "@Y@"}},
      {"property sale keeps the English order",
       [](L l) { return l.sellPropertyConfirm("@P@", "@C@", "@G@"); },
       {"@P@", "@C@", "@G@"}},
      {"underwater sale keeps the English order",
       [](L l) { return l.sellPropertyUnderwater("@P@", "@S@"); },
       {"@P@", "@S@"}},
      {"business sale: the fee, then the word for it",
       [](L l) { return l.sellBusinessConfirm("@B@", "@P@", "10%", "@G@"); },
       {"@B@", "@P@", "10% 중개 수수료", "@G@"}},
      {"auction: fee, down payment with %, 20 years, forfeit with %",
       [](L l) { return l.auctionBody("@E@", "@D@", "@F@"); },
       {"@E@", "@D@%", "20", "@F@%"}},
      {"house prices since the literal month 1",
       [](L l) { return l.housingIndexLine("@C@"); },
       {"1개월 차", "@C@"}},
      {"hands-on business: minus sign right before the points",
       [](L l) { return l.businessHandsOn("@P@"); },
       {"\u2212@P@"}},
      {"course: plus sign right before the raise",
       [](L l) { return l.courseDetail("@C@", 6, "@R@"); },
       {"@C@", " · ", "6", " · ", "+@R@"}},
      {"course in progress keeps the separator",
       [](L l) { return l.courseInProgress("@C@", 2); },
       {"@C@", " · ", "2"}},
      {"economy line keeps the separators",
       [](L l) { return l.newsEconomy("@R@", "@P@", "@I@"); },
       {"@R@", " · ", "@P@", " · ", "@I@"}},
      {"loan line keeps the separators",
       [](L l) { return l.loanDetail("@R@", "@N@", "@I@", 3); },
       {"@R@", " · ", "@N@", "@I@", " · ", "3"}},
      {"card offer keeps the separator",
       [](L l) { return l.cardOffer("@L@", "@R@"); },
       {"@L@", " · ", "@R@"}},
      {"order line keeps the multiplication sign",
       [](L l) { return l.orderLine("@S@", "@N@", "@T@", "@P@"); },
       {"@S@", "@N@", " × ", "@T@", "@P@"}},
      {"units preview begins with the almost-equal sign",
       [](L l) { return l.unitsPreview("@U@", "@N@"); },
       {"≈ ", "@U@", "@N@"},
       true},
      {"violation keeps its % after the percentage",
       [](L l) { return l.violationInvalidDownPayment("@P@"); },
       {"@P@%"}},
  };
  const AppLocalizationsKo korean;
  for (const OrderCase& c : cases) {
    const std::string text = c.render(korean);
    std::size_t from = 0;
    for (const std::string& piece : c.pieces) {
      const std::size_t at = text.find(piece, from);
      ASSERT_NE(at, std::string::npos)
          << c.what << ": '" << piece << "' missing or out of order in " << text;
      from = at + piece.size();
      if (piece.front() == '@' && piece.back() == '@') {
        EXPECT_EQ(occurrences(text, piece), 1u) << c.what << ": " << text;
      }
    }
    if (c.firstBegins) {
      EXPECT_EQ(text.rfind(c.pieces.front(), 0), 0u) << c.what << ": " << text;
    }
  }
}

TEST(TranslationKo_Texts, FixedNumbersAndNamesStand) {
  const AppLocalizationsKo l;
  EXPECT_NE(l.tutorialCash().find("마야"), std::string::npos) << l.tutorialCash();
  EXPECT_NE(l.tutorialOpenRd().find("400"), std::string::npos) << l.tutorialOpenRd();
  EXPECT_NE(l.violationTooManySips().find("10"), std::string::npos);
  EXPECT_NE(l.bondsIntro("@R@").find("6개월"), std::string::npos);
  EXPECT_NE(l.bondCouponPreview().find("6개월"), std::string::npos);
  EXPECT_NE(l.violationDebtToIncome("@L@").find("절반"), std::string::npos)
      << "the limit is half the salary";
  EXPECT_NE(l.settingsReplayTutorialDone().find("‘첫 타르넬’"), std::string::npos)
      << l.settingsReplayTutorialDone();
  EXPECT_NE(l.settingsMadeBy().find("Rovorode"), std::string::npos);
  // The direction closes the line, after the amount.
  for (const std::string& change : {l.hudChangeUp("@A@"), l.hudChangeDown("@A@")}) {
    EXPECT_NE(change.substr(change.size() - 3), "@A@") << change;
  }
  EXPECT_NE(l.hudChangeUp("@A@"), l.hudChangeDown("@A@"));
  // The stake arrives with its own "%".
  EXPECT_EQ(occurrences(l.violationStakeTooSmall("20%"), "%"), 1u);
  EXPECT_EQ(occurrences(l.auctionBody("₩500", "20", "5.5"), "%"), 2u);
}

struct SamePair {
  const char* what;
  Render first;
  Render second;
};

TEST(TranslationKo_Texts, KeysThatReadAlike) {
  const std::vector<SamePair> pairs = {
      {"settings", [](L l) { return l.menuSettings(); }, [](L l) { return l.settingsTitle(); }},
      {"achievements", [](L l) { return l.achievementsTitle(); },
       [](L l) { return l.menuAchievements(); }},
      {"guide", [](L l) { return l.guideTitle(); }, [](L l) { return l.menuGuide(); }},
      {"automatic", [](L l) { return l.settingsThemeSystem(); },
       [](L l) { return l.settingsUiScaleAuto(); }},
      {"campaign", [](L l) { return l.campaignTitle(); }, [](L l) { return l.menuCampaign(); }},
      {"free play", [](L l) { return l.freePlayTitle(); }, [](L l) { return l.menuFreePlay(); }},
      {"bills", [](L l) { return l.briefingBills(); }, [](L l) { return l.customBillsTitle(); }},
      {"debts", [](L l) { return l.briefingDebt(); }, [](L l) { return l.customDebtTitle(); }},
      {"salary", [](L l) { return l.briefingSalary(); }, [](L l) { return l.catSalary(); }},
      {"goals", [](L l) { return l.briefingGoals(); }, [](L l) { return l.goalsTitle(); }},
      {"bank", [](L l) { return l.bldBank(); }, [](L l) { return l.bankTitle(); }},
      {"market", [](L l) { return l.bldMarket(); }, [](L l) { return l.marketTitle(); }},
      {"work", [](L l) { return l.workTitle(); }, [](L l) { return l.bldOffice(); }},
      {"cash", [](L l) { return l.hudCash(); }, [](L l) { return l.assetsCash(); }},
      {"credit", [](L l) { return l.hudCredit(); }, [](L l) { return l.metricCreditScore(); }},
      {"net worth", [](L l) { return l.hudNetWorth(); }, [](L l) { return l.metricNetWorth(); }},
      {"tax", [](L l) { return l.jobTax(); }, [](L l) { return l.catTax(); }},
      {"pension", [](L l) { return l.jobPension(); }, [](L l) { return l.catPension(); }},
      {"month", [](L l) { return l.monthTitle("7"); }, [](L l) { return l.reportTitle("7"); }},
      {"bond month", [](L l) { return l.bondMaturesMonth("7"); },
       [](L l) { return l.reportTitle("7"); }},
      {"cancel", [](L l) { return l.cancel(); }, [](L l) { return l.insuranceCancel(); }},
      {"loans", [](L l) { return l.tabLoans(); }, [](L l) { return l.liabLoans(); }},
      {"credit score", [](L l) { return l.creditScoreTitle(); },
       [](L l) { return l.metricCreditScore(); }},
      {"unpaid bills", [](L l) { return l.overdueTitle(); }, [](L l) { return l.liabOverdue(); }},
      {"deposits", [](L l) { return l.assetsDeposits(); }, [](L l) { return l.metricDeposits(); }},
      {"funds", [](L l) { return l.assetsFunds(); }, [](L l) { return l.metricFunds(); }},
      {"shares", [](L l) { return l.assetsStocks(); }, [](L l) { return l.metricStocks(); }},
      {"stocks tab", [](L l) { return l.tabStocks(); }, [](L l) { return l.metricStocks(); }},
      {"property", [](L l) { return l.assetsProperty(); }, [](L l) { return l.achCatProperty(); }},
      {"ETFs", [](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {"bonds", [](L l) { return l.tabBonds(); }, [](L l) { return l.assetsBonds(); }},
      {"buy title", [](L l) { return l.buyBondTitle("X"); },
       [](L l) { return l.buyPropertyTitle("X"); }},
      {"wellbeing", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      {"plan line", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"recurring deposit line", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
      {"property rent is the custom game's rent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
      {"buy button and side", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell button and side", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  const AppLocalizationsKo korean;
  for (const SamePair& p : pairs) {
    EXPECT_EQ(p.first(korean), p.second(korean)) << p.what;
  }
  // And those that must not.
  EXPECT_NE(korean.sharesLabel(), korean.assetsStocks());
  EXPECT_NE(korean.termRdShort(), korean.termRd());
  EXPECT_NE(korean.propertyRentLabel(), korean.catRent());
}

struct CountCase {
  const char* key;
  std::function<std::string(L, int)> render;
};

// Korean selects no plural form: every count, 1 included, fills one text.
TEST(TranslationKo_Plurals, EveryCountFillsTheSameText) {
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
      {"prepayPreviewTenure", [](L l, int n) { return l.prepayPreviewTenure(n, 40); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"starsWithinMonths (stars)", [](L l, int n) { return l.starsWithinMonths(n, 4); }},
      {"starsWithinMonths (months)", [](L l, int n) { return l.starsWithinMonths(3, n); }},
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
  };
  const AppLocalizationsKo korean;
  for (const CountCase& c : cases) {
    const std::string pattern = c.render(korean, 7);
    ASSERT_EQ(occurrences(pattern, "7"), 1u) << c.key << ": " << pattern;
    for (int n : {0, 1, 2, 3, 5, 11, 21, 22, 100, 600, -1}) {
      EXPECT_EQ(c.render(korean, n), replaceAll(pattern, "7", std::to_string(n)))
          << c.key << " with " << n;
    }
  }
}

TEST(TranslationKo_Catalogue, RuleTextsAndNotesAreAllDifferent) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/ko.json");
  ASSERT_TRUE(file) << "ko.json not found";
  const nlohmann::json texts = nlohmann::json::parse(file);
  for (const std::string prefix : {"violation", "note"}) {
    std::vector<std::pair<std::string, std::string>> group;
    for (const auto& [key, text] : texts.items()) {
      if (key.rfind(prefix, 0) == 0) group.emplace_back(key, text.get<std::string>());
    }
    ASSERT_FALSE(group.empty()) << prefix;
    for (std::size_t i = 0; i < group.size(); ++i) {
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        EXPECT_NE(group[i].second, group[j].second) << group[i].first << " and " << group[j].first;
      }
    }
  }
}

}  // namespace
}  // namespace morvane
