// What the Arabic catalogue must keep whatever its wording: fixed fragments,
// the order of parameters, texts shared between keys, and six plural forms in
// which one and two are words while the other forms write the count.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations_ar.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizations& arabic() {
  static const AppLocalizationsAr catalogue;
  return catalogue;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

bool writesCount(const std::string& text, int count) {
  return text.find(std::to_string(count)) != std::string::npos;
}

// The phrase stands on its own: what follows it is the end of the text, a
// blank or punctuation, so "100 شهر" is not found inside "100 شهرًا".
bool hasPhrase(const std::string& text, const std::string& phrase) {
  for (std::size_t at = text.find(phrase); at != std::string::npos;
       at = text.find(phrase, at + 1)) {
    const std::string after = text.substr(at + phrase.size());
    if (after.empty() || after[0] == ' ' || after[0] == '.' || after[0] == ')' ||
        after[0] == ':' || after.rfind("\u060c", 0) == 0) {
      return true;
    }
  }
  return false;
}

struct ExactCase {
  const char* key;
  Render render;
  const char* expected;
};

TEST(TranslationAr, FixedWordingIsKeptWordForWord) {
  const std::vector<ExactCase> cases = {
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "التراخيص"},
      {"back", [](L l) { return l.back(); }, "رجوع"},
      {"close", [](L l) { return l.close(); }, "إغلاق"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "فُتح 3 من 40 · 25/400 نقطة"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "اكتُشف 5 من 12"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "الأهداف: تحقق 2 من 3"},
      {"labelValue", [](L l) { return l.labelValue("A", "B"); }, "A: B"},
  };
  for (const ExactCase& c : cases) EXPECT_EQ(c.render(arabic()), c.expected) << c.key;
}

struct ContainsCase {
  const char* key;
  Render render;
  std::string piece;
  std::size_t times;
};

// Literals and characters that every language writes into these texts, and
// parameters that must stand exactly once as given.
TEST(TranslationAr, LiteralsAndCharactersStand) {
  const std::vector<ContainsCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, "مايا", 1},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, "400", 1},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, "Rovorode", 1},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, "10", 1},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("20"); },
       "20%", 1},
      {"violationStakeTooSmall", [](L l) { return l.violationStakeTooSmall("20%"); }, "%", 1},
      {"noteYearlyReview", [](L l) { return l.noteYearlyReview("-1.2%"); }, "-1.2%", 1},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, " 6 ", 1},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, " 6 ", 1},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, "[D]%", 1},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, "[F]%", 1},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, "%", 2},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, " 20 ", 1},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, " 1", 1},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("3"); }, "\u22123", 1},
      {"courseDetail", [](L l) { return l.courseDetail("[C]", 6, "8%"); }, "+8%", 1},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("[N]", "[T]", "[S]"); }, "3", 1},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("[B]", "[P]", "10%", "[R]"); }, "10%", 1},
      {"orderLine", [](L l) { return l.orderLine("[S]", "[N]", "[T]", "[P]"); }, " \u00d7 ", 1},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("[L]", "7"); }, " \u00b7 ", 1},
      {"loanDetail", [](L l) { return l.loanDetail("[R]", "[N]", "[I]", 5); }, " \u00b7 ", 2},
      {"rdProgress", [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); }, " \u00b7 ", 1},
      {"cardOffer", [](L l) { return l.cardOffer("[L]", "[R]"); }, " \u00b7 ", 1},
      {"listingRent", [](L l) { return l.listingRent("[R]", "[Y]"); }, " \u00b7 ", 1},
      {"newsEconomy", [](L l) { return l.newsEconomy("[G]", "[P]", "[I]"); }, " \u00b7 ", 2},
      {"courseInProgress", [](L l) { return l.courseInProgress("[C]", 4); }, " \u00b7 ", 1},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, "\u00ab[T]\u00bb", 1},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, "\u00ab[T]\u00bb", 1},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(occurrences(c.render(arabic()), c.piece), c.times) << c.key << ": " << c.piece;
  }
}

TEST(TranslationAr, FixedLevelTitleHasGuillemetsWithoutInnerSpace) {
  const std::string text = arabic().settingsReplayTutorialDone();
  const std::size_t open = text.find("\u00ab");
  const std::size_t close = text.find("\u00bb");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  const std::size_t inside = open + std::string("\u00ab").size();
  ASSERT_LT(inside, close);
  EXPECT_NE(text[inside], ' ');
  EXPECT_NE(text[close - 1], ' ');
}

TEST(TranslationAr, LabelsWithoutTheirParameterKeepTheTrailingBlank) {
  const std::vector<std::pair<const char*, Render>> cases = {
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("[X]"); }},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("[X]"); }},
      {"totalCost", [](L l) { return l.totalCost("[X]"); }},
      {"proceeds", [](L l) { return l.proceeds(""); }},
  };
  for (const auto& [key, render] : cases) {
    const std::string text = render(arabic());
    EXPECT_EQ(text.find("[X]"), std::string::npos) << key;
    ASSERT_GE(text.size(), 2u) << key;
    EXPECT_EQ(text.substr(text.size() - 2), ": ") << key;
  }
  const std::string volume = arabic().settingsVolume("[V]");
  EXPECT_EQ(volume.rfind(" [V]"), volume.size() - 4) << volume;
}

struct OrderCase {
  const char* key;
  std::string text;
  std::vector<std::string> pieces;
};

// Arabic keeps the English order of parameters; each stands once.
TEST(TranslationAr, ParametersKeepTheirOrder) {
  const AppLocalizations& l = arabic();
  const std::vector<OrderCase> cases = {
      {"levelNodeLabel", l.levelNodeLabel("[N]", "[T]", "[S]"), {"[N]", "[T]", "[S]"}},
      {"achievementsProgress", l.achievementsProgress("[U]", "[T]", "[P]", "[M]"),
       {"[U]", "[T]", "[P]", "[M]"}},
      {"loanDetail", l.loanDetail("[R]", "[N]", "[I]", 37), {"[R]", "[N]", "[I]", "37"}},
      {"orderLine", l.orderLine("[S]", "[N]", "[T]", "[P]"), {"[S]", "[N]", "[T]", "[P]"}},
      {"exitLoad", l.exitLoad("[F]", 37), {"[F]", "37"}},
      {"rdProgress", l.rdProgress("[P]", "[T]", "[M]"), {"[P]", "[T]", "[M]"}},
      {"depositProgress", l.depositProgress("[H]", "[T]"), {"[H]", "[T]"}},
      {"dtiLabel", l.dtiLabel("[P]", "[L]"), {"[P]", "[L]"}},
      {"prepayPreviewTenure", l.prepayPreviewTenure(37, 48), {"37", "48"}},
      {"prepayPreviewEmi", l.prepayPreviewEmi("[N]", "[NEW]", "[OLD]"), {"[N]", "[NEW]", "[OLD]"}},
      {"insuranceCover", l.insuranceCover("[P]", "[D]"), {"[P]", "[D]"}},
      {"reportFreedomBody", l.reportFreedomBody("[I]", "[S]", "[O]"), {"[I]", "[S]", "[O]"}},
      {"chartPrice", l.chartPrice(37, "[F]", "[L]"), {"37", "[F]", "[L]"}},
      {"cardTrap", l.cardTrap("[B]", 37, "[I]"), {"[B]", "37", "[I]"}},
      {"sellBusinessConfirm", l.sellBusinessConfirm("[B]", "[P]", "[F]", "[R]"),
       {"[B]", "[P]", "[F]", "[R]"}},
      {"directorshipsUsed", l.directorshipsUsed("[U]", "[L]"), {"[U]", "[L]"}},
      {"campaignStarsLabel", l.campaignStarsLabel(37, 48), {"37", "48"}},
  };
  for (const OrderCase& c : cases) {
    std::size_t last = 0;
    for (const std::string& piece : c.pieces) {
      EXPECT_EQ(occurrences(c.text, piece), 1u) << c.key << ": " << piece;
      const std::size_t at = c.text.find(piece);
      EXPECT_TRUE(at != std::string::npos && at >= last) << c.key << ": " << piece;
      if (at != std::string::npos) last = at;
    }
  }
}

TEST(TranslationAr, KeysThatShareOneText) {
  const std::vector<std::pair<Render, Render>> pairs = {
      {[](L l) { return l.menuSettings(); }, [](L l) { return l.settingsTitle(); }},
      {[](L l) { return l.achievementsTitle(); }, [](L l) { return l.menuAchievements(); }},
      {[](L l) { return l.guideTitle(); }, [](L l) { return l.menuGuide(); }},
      {[](L l) { return l.settingsThemeSystem(); }, [](L l) { return l.settingsUiScaleAuto(); }},
      {[](L l) { return l.campaignTitle(); }, [](L l) { return l.menuCampaign(); }},
      {[](L l) { return l.freePlayTitle(); }, [](L l) { return l.menuFreePlay(); }},
      {[](L l) { return l.briefingBills(); }, [](L l) { return l.customBillsTitle(); }},
      {[](L l) { return l.briefingDebt(); }, [](L l) { return l.customDebtTitle(); }},
      {[](L l) { return l.briefingSalary(); }, [](L l) { return l.catSalary(); }},
      {[](L l) { return l.briefingGoals(); }, [](L l) { return l.goalsTitle(); }},
      {[](L l) { return l.bldBank(); }, [](L l) { return l.bankTitle(); }},
      {[](L l) { return l.bldMarket(); }, [](L l) { return l.marketTitle(); }},
      {[](L l) { return l.workTitle(); }, [](L l) { return l.bldOffice(); }},
      {[](L l) { return l.hudCash(); }, [](L l) { return l.assetsCash(); }},
      {[](L l) { return l.hudCredit(); }, [](L l) { return l.metricCreditScore(); }},
      {[](L l) { return l.hudNetWorth(); }, [](L l) { return l.metricNetWorth(); }},
      {[](L l) { return l.jobTax(); }, [](L l) { return l.catTax(); }},
      {[](L l) { return l.jobPension(); }, [](L l) { return l.catPension(); }},
      {[](L l) { return l.monthTitle("7"); }, [](L l) { return l.reportTitle("7"); }},
      {[](L l) { return l.bondMaturesMonth("7"); }, [](L l) { return l.reportTitle("7"); }},
      {[](L l) { return l.cancel(); }, [](L l) { return l.insuranceCancel(); }},
      {[](L l) { return l.tabLoans(); }, [](L l) { return l.liabLoans(); }},
      {[](L l) { return l.creditScoreTitle(); }, [](L l) { return l.metricCreditScore(); }},
      {[](L l) { return l.overdueTitle(); }, [](L l) { return l.liabOverdue(); }},
      {[](L l) { return l.assetsDeposits(); }, [](L l) { return l.metricDeposits(); }},
      {[](L l) { return l.assetsFunds(); }, [](L l) { return l.metricFunds(); }},
      {[](L l) { return l.assetsStocks(); }, [](L l) { return l.metricStocks(); }},
      {[](L l) { return l.tabStocks(); }, [](L l) { return l.metricStocks(); }},
      {[](L l) { return l.sharesLabel(); }, [](L l) { return l.assetsStocks(); }},
      {[](L l) { return l.assetsProperty(); }, [](L l) { return l.achCatProperty(); }},
      {[](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {[](L l) { return l.tabBonds(); }, [](L l) { return l.assetsBonds(); }},
      {[](L l) { return l.buyBondTitle("[X]"); }, [](L l) { return l.buyPropertyTitle("[X]"); }},
      {[](L l) { return l.wellbeingTitle(); }, [](L l) { return l.metricWellbeing(); }},
      {[](L l) { return l.propertyRentLabel(); }, [](L l) { return l.catRent(); }},
      {[](L l) { return l.catRdInstallment(); }, [](L l) { return l.termRd(); }},
      {[](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
      {[](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {[](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first(arabic()), pairs[i].second(arabic())) << "pair " << i;
  }
}

TEST(TranslationAr, KeysThatKeepTextsOfTheirOwn) {
  const AppLocalizations& l = arabic();
  EXPECT_NE(l.termFdShort(), l.termFd());
  EXPECT_NE(l.catSip(), l.termSip());
  EXPECT_NE(l.hudChangeUp("[A]"), l.hudChangeDown("[A]"));
}

// No two rule violations and no two month notes may read alike.
TEST(TranslationAr, ViolationsAndNotesAreAllDistinct) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/ar.json");
  ASSERT_TRUE(file.good());
  const nlohmann::json texts = nlohmann::json::parse(file);
  for (const char* prefix : {"violation", "note"}) {
    std::map<std::string, std::string> keyOfText;
    for (const auto& [key, text] : texts.items()) {
      if (key.rfind(prefix, 0) != 0) continue;
      const auto [existing, fresh] = keyOfText.emplace(text.get<std::string>(), key);
      EXPECT_TRUE(fresh) << key << " reads like " << existing->second;
    }
    EXPECT_FALSE(keyOfText.empty()) << prefix;
  }
}

using Count = std::function<std::string(L, int)>;

// How each form writes its count: one and two are words that do not write the
// count, the zero form either names no number or reads like the other form.
// Any second count of a message is 7, so that it cannot pass for the first.
struct PluralCase {
  const char* key;
  Count render;
  const char* one;
  const char* two;
  const char* few;    // noun after 3 to 10
  const char* many;   // noun after 11 to 99
  const char* other;  // noun after 100 and 0
  const char* zeroWords;
};

TEST(TranslationAr, CountsTakeTheirArabicForm) {
  const char* noMonthLeft = "لم يتبقَّ أي شهر";
  const std::vector<PluralCase> cases = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }, "شهر واحد", "شهرين", "أشهر",
       "شهرًا", "شهر", nullptr},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", nullptr},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", nullptr},
      {"campaignStarsLabel", [](L l, int n) { return l.campaignStarsLabel(7, n); },
       "نجمة واحدة", "نجمتين", "نجوم", "نجمة", "نجمة", nullptr},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, 7); }, "نجمة واحدة",
       "نجمتان", "نجوم", "نجمة", "نجمة", nullptr},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(7, n); }, "شهر واحد",
       "شهرين", "أشهر", "شهرًا", "شهر", nullptr},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }, "شهر واحد", "شهران",
       "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("[C]", n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }, "شهر واحد", "شهران",
       "أشهر", "شهرًا", "شهر", nullptr},
      {"cardTrap", [](L l, int n) { return l.cardTrap("[B]", n, "[I]"); }, "شهرًا واحدًا",
       "شهرين", "أشهر", "شهرًا", "شهر", nullptr},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }, "سنة واحدة", "سنتان", "سنوات",
       "سنة", "سنة", nullptr},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }, "شهر واحد", "شهرين",
       "أشهر", "شهرًا", "شهر", nullptr},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }, "شهر واحد", "شهرين",
       "أشهر", "شهرًا", "شهر", nullptr},
  };
  for (const PluralCase& c : cases) {
    const auto text = [&](int n) { return c.render(arabic(), n); };
    EXPECT_TRUE(hasPhrase(text(1), c.one)) << c.key << " 1: " << text(1);
    EXPECT_FALSE(writesCount(text(1), 1)) << c.key << " 1: " << text(1);
    EXPECT_TRUE(hasPhrase(text(2), c.two)) << c.key << " 2: " << text(2);
    EXPECT_FALSE(writesCount(text(2), 2)) << c.key << " 2: " << text(2);
    if (c.zeroWords != nullptr) {
      EXPECT_TRUE(hasPhrase(text(0), c.zeroWords)) << c.key << " 0: " << text(0);
      EXPECT_FALSE(writesCount(text(0), 0)) << c.key << " 0: " << text(0);
    } else {
      EXPECT_TRUE(hasPhrase(text(0), std::string("0 ") + c.other)) << c.key << " 0: " << text(0);
    }
    for (int n : {3, 10, 103}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.few)) << c.key << ": " << text(n);
    }
    for (int n : {11, 99}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.many)) << c.key << ": " << text(n);
    }
    for (int n : {100, 102}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.other)) << c.key << ": " << text(n);
    }
  }
}

}  // namespace
}  // namespace morvane
