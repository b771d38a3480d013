// What the Urdu catalogue must keep whatever its wording: fixed fragments,
// the Urdu word order of counts ("total میں سے part") and of several other
// parameters, texts shared between keys, and one and other forms that both
// write the count.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations_ur.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizations& urdu() {
  static const AppLocalizationsUr catalogue;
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

bool startsWith(const std::string& text, const std::string& piece) {
  return text.rfind(piece, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& piece) {
  return text.size() >= piece.size() &&
         text.compare(text.size() - piece.size(), piece.size(), piece) == 0;
}

// The phrase stands as words of their own: what follows it is the end of the
// text, a blank or punctuation.
bool hasPhrase(const std::string& text, const std::string& phrase) {
  for (std::size_t at = text.find(phrase); at != std::string::npos;
       at = text.find(phrase, at + 1)) {
    const std::string after = text.substr(at + phrase.size());
    if (after.empty() || after[0] == ' ' || after[0] == ')' || after[0] == ':' ||
        startsWith(after, "\u060c") || startsWith(after, "\u06d4")) {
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

TEST(TranslationUr, FixedWordingIsKeptWordForWord) {
  const std::vector<ExactCase> cases = {
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "لائسنس"},
      {"back", [](L l) { return l.back(); }, "واپس"},
      {"close", [](L l) { return l.close(); }, "بند کریں"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40 میں سے 3 حاصل · 25/400 پوائنٹس"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "12 میں سے 5 دریافت"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "اہداف: 3 میں سے 2 مکمل"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[A]"); }, "آپ کے پاس [A] کم ہیں"},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("1", "3"); },
       "3 میں سے 1 ڈائریکٹر عہدے استعمال ہوئے"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(0, 30); }, "30 ستاروں میں سے 0"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(5, 1); }, "1 ستارے میں سے 5"},
      {"labelValue", [](L l) { return l.labelValue("A", "B"); }, "A: B"},
  };
  for (const ExactCase& c : cases) EXPECT_EQ(c.render(urdu()), c.expected) << c.key;
}

struct ContainsCase {
  const char* key;
  Render render;
  std::string piece;
  std::size_t times;
};

// Literals and characters that every language writes into these texts, and
// parameters that must stand exactly once as given.
TEST(TranslationUr, LiteralsAndCharactersStand) {
  const std::vector<ContainsCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, "مایا", 1},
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
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, " 1 ", 1},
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
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, "\u201c[T]\u201d", 1},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, "\u201c[T]\u201d", 1},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); },
       "\u201c", 1},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); },
       "\u201d", 1},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(occurrences(c.render(urdu()), c.piece), c.times) << c.key << ": " << c.piece;
  }
}

TEST(TranslationUr, LabelsWithoutTheirParameterKeepTheTrailingBlank) {
  const std::vector<std::pair<const char*, Render>> cases = {
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("[X]"); }},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("[X]"); }},
      {"totalCost", [](L l) { return l.totalCost("[X]"); }},
      {"proceeds", [](L l) { return l.proceeds(""); }},
  };
  for (const auto& [key, render] : cases) {
    const std::string text = render(urdu());
    EXPECT_EQ(text.find("[X]"), std::string::npos) << key;
    EXPECT_TRUE(endsWith(text, ": ")) << key << ": " << text;
  }
  EXPECT_TRUE(endsWith(urdu().settingsVolume("[V]"), " [V]"));
}

struct OrderCase {
  const char* key;
  std::string text;
  std::vector<std::string> pieces;
};

// Urdu puts a total before its part, the months before a fee and the old
// instalment before the new one; the other keys keep the English order.
TEST(TranslationUr, ParametersStandInUrduOrder) {
  const AppLocalizations& l = urdu();
  const std::vector<OrderCase> cases = {
      {"achievementsProgress", l.achievementsProgress("[U]", "[T]", "[P]", "[M]"),
       {"[T]", "[U]", "[P]", "[M]"}},
      {"guideProgress", l.guideProgress("[O]", "[T]"), {"[T]", "[O]"}},
      {"hudGoalsLabel", l.hudGoalsLabel("[M]", "[T]"), {"[T]", "[M]"}},
      {"campaignStarsLabel", l.campaignStarsLabel(37, 48), {"48", "37"}},
      {"directorshipsUsed", l.directorshipsUsed("[U]", "[L]"), {"[L]", "[U]"}},
      {"exitLoad", l.exitLoad("[F]", 37), {"37", "[F]"}},
      {"depositProgress", l.depositProgress("[H]", "[T]"), {"[T]", "[H]"}},
      {"rdProgress", l.rdProgress("[P]", "[T]", "[M]"), {"[T]", "[P]", "[M]"}},
      {"dtiLabel", l.dtiLabel("[P]", "[L]"), {"[L]", "[P]"}},
      {"prepayPreviewEmi", l.prepayPreviewEmi("[N]", "[NEW]", "[OLD]"), {"[N]", "[OLD]", "[NEW]"}},
      {"prepayPreviewTenure", l.prepayPreviewTenure(37, 48), {"48", "37"}},
      {"insuranceCover", l.insuranceCover("[P]", "[D]"), {"[D]", "[P]"}},
      {"reportFreedomBody", l.reportFreedomBody("[I]", "[S]", "[O]"), {"[I]", "[O]", "[S]"}},
      {"levelNodeLabel", l.levelNodeLabel("[N]", "[T]", "[S]"), {"[N]", "[T]", "[S]"}},
      {"loanDetail", l.loanDetail("[R]", "[N]", "[I]", 37), {"[R]", "[N]", "[I]", "37"}},
      {"orderLine", l.orderLine("[S]", "[N]", "[T]", "[P]"), {"[S]", "[N]", "[T]", "[P]"}},
      {"chartPrice", l.chartPrice(37, "[F]", "[L]"), {"37", "[F]", "[L]"}},
      {"cardTrap", l.cardTrap("[B]", 37, "[I]"), {"[B]", "37", "[I]"}},
      {"unitsPreview", l.unitsPreview("[U]", "[N]"), {"[U]", "[N]"}},
      {"sellBusinessConfirm", l.sellBusinessConfirm("[B]", "[P]", "[F]", "[R]"),
       {"[B]", "[P]", "[F]", "[R]"}},
      {"starsWithinMonths", l.starsWithinMonths(37, 48), {"37", "48"}},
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

TEST(TranslationUr, StoreNameAndMonthChangeStandWhereUrduPutsThem) {
  const AppLocalizations& l = urdu();
  EXPECT_TRUE(startsWith(l.storeSignedIn("[S]"), "[S]"));
  EXPECT_TRUE(startsWith(l.storeSignInFailed("[S]"), "[S]"));
  const std::string signedOut = l.storeSignedOut("[S]");
  EXPECT_EQ(occurrences(signedOut, "[S]"), 1u);
  EXPECT_FALSE(startsWith(signedOut, "[S]"));
  EXPECT_FALSE(endsWith(signedOut, "[S]"));
  for (const std::string& change : {l.hudChangeUp("[A]"), l.hudChangeDown("[A]")}) {
    EXPECT_TRUE(startsWith(change, "اس مہینے ")) << change;
    EXPECT_EQ(occurrences(change, "[A]"), 1u) << change;
    EXPECT_FALSE(endsWith(change, "[A]")) << change;
  }
  EXPECT_NE(l.hudChangeUp("[A]"), l.hudChangeDown("[A]"));
  EXPECT_TRUE(endsWith(l.withinMonths(1), " میں"));
  EXPECT_TRUE(endsWith(l.withinMonths(12), " میں"));
}

TEST(TranslationUr, KeysThatShareOneText) {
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
      {[](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first(urdu()), pairs[i].second(urdu())) << "pair " << i;
  }
}

// A button and the side of an order read differently in Urdu.
TEST(TranslationUr, KeysThatKeepTextsOfTheirOwn) {
  const AppLocalizations& l = urdu();
  EXPECT_NE(l.buy(), l.orderSideBuy());
  EXPECT_NE(l.sell(), l.orderSideSell());
  EXPECT_NE(l.termFdShort(), l.termFd());
  EXPECT_NE(l.termRdShort(), l.termRd());
}

// No two rule violations and no two month notes may read alike.
TEST(TranslationUr, ViolationsAndNotesAreAllDistinct) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/ur.json");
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

// Both forms write the count; only an exact 1 takes the one form, so 0 and 21
// read like 5. Where Urdu uses one word for both forms, one and other agree.
// Any second count of a message is 7, so that it cannot pass for the first.
struct PluralCase {
  const char* key;
  Count render;
  const char* one;
  const char* other;
};

TEST(TranslationUr, CountsTakeTheirUrduForm) {
  const std::vector<PluralCase> cases = {
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }, "مہینہ", "مہینے"},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }, "مہینہ", "مہینے"},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }, "مہینہ", "مہینے"},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }, "مہینہ",
       "مہینے"},
      {"courseDetail", [](L l, int n) { return l.courseDetail("[C]", n, "[R]"); }, "مہینہ",
       "مہینے"},
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }, "مہینے", "مہینوں"},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }, "مہینے", "مہینوں"},
      {"exitLoad", [](L l, int n) { return l.exitLoad("[F]", n); }, "مہینے", "مہینوں"},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, 7); }, "ستارہ",
       "ستارے"},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }, "ستارے", "ستاروں"},
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }, "مہینے", "مہینے"},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }, "مہینے", "مہینے"},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }, "مہینے", "مہینے"},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }, "سال", "سال"},
  };
  for (const PluralCase& c : cases) {
    const auto text = [&](int n) { return c.render(urdu(), n); };
    EXPECT_TRUE(hasPhrase(text(1), std::string("1 ") + c.one)) << c.key << ": " << text(1);
    for (int n : {0, 2, 5, 21}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.other)) << c.key << ": " << text(n);
    }
  }
}

}  // namespace
}  // namespace morvane
