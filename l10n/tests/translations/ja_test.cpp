// What the Japanese catalogue must keep whatever its wording: fixed fragments
// with their counter words, the Japanese order of counts ("total個中part個"),
// full-width colons and brackets, and counts written without plural forms.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations_ja.h"
#include "app_localizations_zh.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizations& japanese() {
  static const AppLocalizationsJa catalogue;
  return catalogue;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct ExactCase {
  const char* key;
  Render render;
  const char* expected;
};

TEST(TranslationJa, FixedWordingIsKeptWordForWord) {
  const std::vector<ExactCase> cases = {
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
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
  for (const ExactCase& c : cases)
    EXPECT_EQ(c.render(japanese()), c.expected) << c.key;
}

// Pieces that must stand in the text in this order, each parameter exactly once.
struct OrderCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationJa, ParametersStandInJapaneseOrder) {
  const std::vector<OrderCase> cases = {
      {"rdProgress",
       [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); },
       {"[T]", "[P]", " · ", "[M]"}},
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[H]", "[T]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[P]", "[L]"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("[U]", "[L]"); }, {"[U]", "[L]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, 17); }, {"17か月", "5"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[D]", "[P]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[O]", "[S]"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("[U]", "[N]"); }, {"≈ ", "[U]", "[N]"}},
      {"loanDetail",
       [](L l) { return l.loanDetail("[R]", "[N]", "[I]", 4); },
       {"[R]", " · ", "[N]", "[I]", " · ", "4"}},
      {"cardOffer", [](L l) { return l.cardOffer("[L]", "[R]"); }, {"[L]", " · ", "[R]"}},
      {"investedGain", [](L l) { return l.investedGain("[I]", "[G]"); }, {"[I]", " · ", "[G]"}},
      {"listingRent", [](L l) { return l.listingRent("[R]", "[Y]"); }, {"[R]", " · ", "[Y]"}},
      {"courseInProgress", [](L l) { return l.courseInProgress("[C]", 3); }, {"[C]", " · ", "3"}},
      {"courseDetail",
       [](L l) { return l.courseDetail("[C]", 6, "[R]"); },
       {"[C]", " · ", "6", " · ", "+[R]"}},
      {"newsEconomy",
       [](L l) { return l.newsEconomy("[G]", "[P]", "[I]"); },
       {"[G]", " · ", "[P]", " · ", "[I]"}},
      {"orderLine",
       [](L l) { return l.orderLine("[S]", "[N]", "[T]", "[P]"); },
       {"[S]", "[N]", " × ", "[T]", "[P]"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("[E]", "[N]", "[O]"); },
       {"[E]", "[N]", "[O]"}},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("[B]", "[P]", "10%", "[R]"); },
       {"[B]", "[P]", "10%", "[R]"}},
      {"auctionBody",
       [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); },
       {"[E]", "[D]%", "20", "[F]%"}},
      {"chartPrice", [](L l) { return l.chartPrice(8, "[F]", "[L]"); }, {"8", "[F]", "[L]"}},
      {"chartNetWorth", [](L l) { return l.chartNetWorth(8, "[F]", "[T]"); }, {"8", "[F]", "[T]"}},
  };
  for (const OrderCase& c : cases) {
    const std::string text = c.render(japanese());
    std::size_t from = 0;
    for (const std::string& piece : c.pieces) {
      const std::size_t at = text.find(piece, from);
      ASSERT_NE(at, std::string::npos) << c.key << ": '" << piece << "' out of order in " << text;
      from = at + piece.size();
      if (piece.front() == '[') {
        EXPECT_EQ(occurrences(text, piece), 1u) << c.key << ": " << piece;
      }
    }
  }
}

TEST(TranslationJa, StoreNameAndShortfallComeFirst) {
  const std::vector<std::pair<const char*, Render>> cases = {
      {"storeSignedIn", [](L l) { return l.storeSignedIn("[S]"); }},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("[S]"); }},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("[S]"); }},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[S]"); }},
  };
  for (const auto& [key, render] : cases) {
    const std::string text = render(japanese());
    EXPECT_TRUE(startsWith(text, "[S]")) << key << ": " << text;
    EXPECT_EQ(occurrences(text, "[S]"), 1u) << key;
  }
}

TEST(TranslationJa, NetWorthChangeBeginsWithThisMonthAndEndsWithTheDirection) {
  const std::string thisMonth = japanese().changeMonth();
  const std::string up = japanese().hudChangeUp("[A]");
  const std::string down = japanese().hudChangeDown("[A]");
  for (const std::string& text : {up, down}) {
    EXPECT_TRUE(startsWith(text, thisMonth)) << text;
    EXPECT_NE(text.find("[A]"), std::string::npos) << text;
    EXPECT_FALSE(endsWith(text, "[A]")) << text;
  }
  EXPECT_NE(up, down);
}

TEST(TranslationJa, MonthNumbersAreOrdinals) {
  const std::vector<std::pair<const char*, Render>> cases = {
      {"reportTitle", [](L l) { return l.reportTitle("12"); }},
      {"monthTitle", [](L l) { return l.monthTitle("12"); }},
      {"bondMaturesMonth", [](L l) { return l.bondMaturesMonth("12"); }},
      {"insuranceActiveFrom", [](L l) { return l.insuranceActiveFrom("12"); }},
      {"briefingResume", [](L l) { return l.briefingResume("12"); }},
  };
  for (const auto& [key, render] : cases) {
    EXPECT_NE(render(japanese()).find("12か月目"), std::string::npos) << key;
  }
}

TEST(TranslationJa, ColonsAndBracketsAreFullWidth) {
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
    EXPECT_EQ(text.find(':'), std::string::npos) << key << ": " << text;
  }
  EXPECT_TRUE(startsWith(japanese().lessonNew("[T]"), "NEW："));

  const std::vector<std::pair<const char*, Render>> quoted = {
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }},
  };
  for (const auto& [key, render] : quoted) {
    EXPECT_NE(render(japanese()).find("「[T]」"), std::string::npos) << key;
  }
  const std::string replay = japanese().settingsReplayTutorialDone();
  const std::size_t open = replay.find("「");
  ASSERT_NE(open, std::string::npos) << replay;
  EXPECT_NE(replay.find("」", open), std::string::npos) << replay;
}

struct PairCase {
  const char* keys;
  Render first;
  Render second;
};

TEST(TranslationJa, KeysThatShareOneTextAreEqual) {
  const std::vector<PairCase> cases = {
      {"menuSettings/settingsTitle", [](L l) { return l.menuSettings(); },
       [](L l) { return l.settingsTitle(); }},
      {"achievementsTitle/menuAchievements", [](L l) { return l.achievementsTitle(); },
       [](L l) { return l.menuAchievements(); }},
      {"guideTitle/menuGuide", [](L l) { return l.guideTitle(); },
       [](L l) { return l.menuGuide(); }},
      {"settingsThemeSystem/settingsUiScaleAuto", [](L l) { return l.settingsThemeSystem(); },
       [](L l) { return l.settingsUiScaleAuto(); }},
      {"campaignTitle/menuCampaign", [](L l) { return l.campaignTitle(); },
       [](L l) { return l.menuCampaign(); }},
      {"freePlayTitle/menuFreePlay", [](L l) { return l.freePlayTitle(); },
       [](L l) { return l.menuFreePlay(); }},
      {"briefingBills/customBillsTitle", [](L l) { return l.briefingBills(); },
       [](L l) { return l.customBillsTitle(); }},
      {"briefingDebt/customDebtTitle", [](L l) { return l.briefingDebt(); },
       [](L l) { return l.customDebtTitle(); }},
      {"briefingSalary/catSalary", [](L l) { return l.briefingSalary(); },
       [](L l) { return l.catSalary(); }},
      {"briefingGoals/goalsTitle", [](L l) { return l.briefingGoals(); },
       [](L l) { return l.goalsTitle(); }},
      {"bldBank/bankTitle", [](L l) { return l.bldBank(); }, [](L l) { return l.bankTitle(); }},
      {"bldMarket/marketTitle", [](L l) { return l.bldMarket(); },
       [](L l) { return l.marketTitle(); }},
      {"workTitle/bldOffice", [](L l) { return l.workTitle(); }, [](L l) { return l.bldOffice(); }},
      {"hudCash/assetsCash", [](L l) { return l.hudCash(); }, [](L l) { return l.assetsCash(); }},
      {"hudCredit/metricCreditScore", [](L l) { return l.hudCredit(); },
       [](L l) { return l.metricCreditScore(); }},
      {"hudNetWorth/metricNetWorth", [](L l) { return l.hudNetWorth(); },
       [](L l) { return l.metricNetWorth(); }},
      {"jobTax/catTax", [](L l) { return l.jobTax(); }, [](L l) { return l.catTax(); }},
      {"jobPension/catPension", [](L l) { return l.jobPension(); },
       [](L l) { return l.catPension(); }},
      {"monthTitle/reportTitle", [](L l) { return l.monthTitle("9"); },
       [](L l) { return l.reportTitle("9"); }},
      {"bondMaturesMonth/reportTitle", [](L l) { return l.bondMaturesMonth("9"); },
       [](L l) { return l.reportTitle("9"); }},
      {"cancel/insuranceCancel", [](L l) { return l.cancel(); },
       [](L l) { return l.insuranceCancel(); }},
      {"tabLoans/liabLoans", [](L l) { return l.tabLoans(); }, [](L l) { return l.liabLoans(); }},
      {"creditScoreTitle/metricCreditScore", [](L l) { return l.creditScoreTitle(); },
       [](L l) { return l.metricCreditScore(); }},
      {"overdueTitle/liabOverdue", [](L l) { return l.overdueTitle(); },
       [](L l) { return l.liabOverdue(); }},
      {"assetsDeposits/metricDeposits", [](L l) { return l.assetsDeposits(); },
       [](L l) { return l.metricDeposits(); }},
      {"assetsFunds/metricFunds", [](L l) { return l.assetsFunds(); },
       [](L l) { return l.metricFunds(); }},
      {"assetsStocks/metricStocks", [](L l) { return l.assetsStocks(); },
       [](L l) { return l.metricStocks(); }},
      {"tabStocks/metricStocks", [](L l) { return l.tabStocks(); },
       [](L l) { return l.metricStocks(); }},
      {"assetsProperty/achCatProperty", [](L l) { return l.assetsProperty(); },
       [](L l) { return l.achCatProperty(); }},
      {"assetsEtfs/tabEtfs", [](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {"tabBonds/assetsBonds", [](L l) { return l.tabBonds(); },
       [](L l) { return l.assetsBonds(); }},
      {"buyBondTitle/buyPropertyTitle", [](L l) { return l.buyBondTitle("[X]"); },
       [](L l) { return l.buyPropertyTitle("[X]"); }},
      {"wellbeingTitle/metricWellbeing", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      {"propertyRentLabel/customRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
      {"catSip/termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"catRdInstallment/termRd", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(c.first(japanese()), c.second(japanese())) << c.keys;
}

TEST(TranslationJa, SameEnglishWordsWithDifferentJapaneseOnes) {
  const std::vector<PairCase> cases = {
      {"buy/orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell/orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
      {"sharesLabel/assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel/catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
  };
  for (const PairCase& c : cases)
    EXPECT_NE(c.first(japanese()), c.second(japanese())) << c.keys;
}

TEST(TranslationJa, SharesTextsWithChinese) {
  const AppLocalizationsZh chinese;
  EXPECT_EQ(japanese().catTax(), chinese.catTax());
  EXPECT_EQ(japanese().settingsVolume("[V]"), chinese.settingsVolume("[V]"));
  EXPECT_EQ(japanese().bondTerm(7), chinese.bondTerm(7));
}

struct ContainsCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationJa, LiteralsStandInTheText) {
  const std::vector<ContainsCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"マヤ"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {"400"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10"}},
      {"violationInvalidDownPayment",
       [](L l) { return l.violationInvalidDownPayment("20"); },
       {"20%"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("[L]"); },
       {"半分", "[L]"}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, {"6", "[R]"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, {"1", "+0.0%"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("3"); }, {"\u22123"}},
  };
  for (const ContainsCase& c : cases) {
    const std::string text = c.render(japanese());
    std::size_t from = 0;
    for (const std::string& piece : c.pieces) {
      const std::size_t at = text.find(piece, from);
      EXPECT_NE(at, std::string::npos) << c.key << ": no '" << piece << "' in " << text;
      if (at != std::string::npos) from = at + piece.size();
    }
  }
  EXPECT_TRUE(startsWith(japanese().unitsPreview("[U]", "[N]"), "≈ "));
  EXPECT_EQ(japanese().violationStakeTooSmall("[S]").find('%'), std::string::npos);
  EXPECT_EQ(occurrences(japanese().sellBusinessConfirm("[B]", "[P]", "10%", "[R]"), "%"), 1u);
}

TEST(TranslationJa, LabelsWithoutTheirValueIgnoreIt) {
  const std::vector<std::pair<const char*, std::function<std::string(L, const char*)>>> cases = {
      {"exitLoadPreview", [](L l, const char* v) { return l.exitLoadPreview(v); }},
      {"brokeragePreview", [](L l, const char* v) { return l.brokeragePreview(v); }},
      {"totalCost", [](L l, const char* v) { return l.totalCost(v); }},
  };
  for (const auto& [key, render] : cases) {
    EXPECT_EQ(render(japanese(), "[V]"), render(japanese(), "")) << key;
    EXPECT_FALSE(render(japanese(), "").empty()) << key;
  }
}

// Japanese has no plural forms: every count reads like any other. Texts are
// compared with the digits swapped, so no case may carry other digits.
TEST(TranslationJa, CountsAreWrittenWithoutPluralForms) {
  const std::vector<std::pair<const char*, std::function<std::string(L, int)>>> cases = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }},
      {"campaignStarsLabel", [](L l, int n) { return l.campaignStarsLabel(n, n); }},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, n); }},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }},
      {"jobLaidOff", [](L l, int n) { return l.jobLaidOff(n); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }},
      {"prepayPreviewTenure", [](L l, int n) { return l.prepayPreviewTenure(n, n); }},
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
  for (const auto& [key, render] : cases) {
    const std::string seven = render(japanese(), 7);
    ASSERT_NE(seven.find('7'), std::string::npos) << key << ": " << seven;
    for (int count : {0, 1, 2, 21, 600}) {
      EXPECT_EQ(render(japanese(), count), replaceAll(seven, "7", std::to_string(count)))
          << key << " with " << count;
    }
  }
}

TEST(TranslationJa, TextsCarryNoNoBreakSpace) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/ja.json");
  ASSERT_TRUE(file.good());
  const nlohmann::json texts = nlohmann::json::parse(file);
  for (const auto& [key, text] : texts.items()) {
    EXPECT_EQ(text.get<std::string>().find("\u00a0"), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace morvane
