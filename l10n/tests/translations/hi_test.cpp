// What the Hindi catalogue must keep whatever its wording: fixed fragments,
// the Hindi word order of counts ("total में से part"), and plural forms in
// which 0 joins 1 unless a key gives 0 words of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations_hi.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizations& hindi() {
  static const AppLocalizationsHi catalogue;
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

struct ExactCase {
  const char* key;
  Render render;
  const char* expected;
};

TEST(TranslationHi, FixedWordingIsKeptWordForWord) {
  const std::vector<ExactCase> cases = {
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "लाइसेंस"},
      {"back", [](L l) { return l.back(); }, "वापस"},
      {"termEmi", [](L l) { return l.termEmi(); }, "EMI"},
      {"termFdShort", [](L l) { return l.termFdShort(); }, "FD"},
      {"termRdShort", [](L l) { return l.termRdShort(); }, "RD"},
      {"termSip", [](L l) { return l.termSip(); }, "SIP"},
      {"catSip", [](L l) { return l.catSip(); }, "SIP"},
      {"navLabel", [](L l) { return l.navLabel(); }, "NAV"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40 में से 3 अनलॉक · 25/400 पॉइंट"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "12 में से 5 खुले"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "लक्ष्य: 3 में से 2 पूरे"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("₹500"); }, "आपके पास ₹500 कम हैं"},
      {"campaignStarsLabel other", [](L l) { return l.campaignStarsLabel(12, 30); },
       "30 सितारों में से 12"},
      {"campaignStarsLabel one", [](L l) { return l.campaignStarsLabel(1, 1); }, "1 सितारे में से 1"},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("1", "3"); },
       "3 में से 1 डायरेक्टर पद लिए"},
      {"unitsPreview", [](L l) { return l.unitsPreview("12.50", "₹40"); }, "≈ ₹40 पर 12.50 यूनिट"},
  };
  for (const ExactCase& c : cases)
    EXPECT_EQ(c.render(hindi()), c.expected) << c.key;
}

// Pieces that must stand in the text in this order, each exactly once.
struct OrderCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationHi, ParametersStandInHindiOrder) {
  const std::vector<OrderCase> cases = {
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[T]", "[H]"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); },
       {"[T]", "[P]", " · ", "[M]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[L]", "[P]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, 17); }, {"17", "5"}},
      {"exitLoad", [](L l) { return l.exitLoad("[F]", 12); }, {"12", "[F]"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[D]", "[P]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[O]", "[S]"}},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("[L]", "7"); }, {"[L]", " · ", "7"}},
      {"loanDetail",
       [](L l) { return l.loanDetail("[R]", "[N]", "[I]", 4); },
       {"[R]", " · ", "[N]", "[I]", " · ", "4"}},
      {"cardOffer", [](L l) { return l.cardOffer("[L]", "[R]"); }, {"[L]", " · ", "[R]"}},
      {"investedGain", [](L l) { return l.investedGain("[I]", "[G]"); }, {"[I]", " · ", "[G]"}},
      {"sipDetail", [](L l) { return l.sipDetail("[A]", "[N]"); }, {"[A]", " · ", "[N]"}},
      {"listingRent", [](L l) { return l.listingRent("[R]", "[Y]"); }, {"[R]", " · ", "[Y]"}},
      {"courseInProgress", [](L l) { return l.courseInProgress("[C]", 3); }, {"[C]", " · ", "3"}},
      {"courseDetail",
       [](L l) { return l.courseDetail("[C]", 6, "[R]"); },
       {"[C]", " · ", "6", " · ", "+[R]"}},
      {"newsEconomy",
       [](L l) { return l.newsEconomy("[G]", "[P]", "[I]"); },
       {"[G]", " · ", "[P]", " · ", "[I]"}},
      {"levelNodeLabel",
       [](L l) { return l.levelNodeLabel("[N]", "[T]", "[S]"); },
       {"[N]", "[T]", "[S]"}},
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
  };
  for (const OrderCase& c : cases) {
    const std::string text = c.render(hindi());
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

enum class Place { start, middle };

struct PlaceCase {
  const char* key;
  Render render;
  const char* parameter;
  Place place;
};

TEST(TranslationHi, StoreAndAmountStandWhereHindiPutsThem) {
  const std::vector<PlaceCase> cases = {
      {"storeSignedIn", [](L l) { return l.storeSignedIn("[S]"); }, "[S]", Place::start},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("[S]"); }, "[S]", Place::start},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("[S]"); }, "[S]", Place::middle},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[A]"); }, "[A]", Place::middle},
  };
  for (const PlaceCase& c : cases) {
    const std::string text = c.render(hindi());
    const std::string parameter = c.parameter;
    ASSERT_EQ(occurrences(text, parameter), 1u) << c.key;
    const bool atStart = text.rfind(parameter, 0) == 0;
    const bool atEnd =
        text.size() >= parameter.size() &&
        text.compare(text.size() - parameter.size(), parameter.size(), parameter) == 0;
    if (c.place == Place::start) {
      EXPECT_TRUE(atStart) << c.key << ": " << text;
    } else {
      EXPECT_FALSE(atStart || atEnd) << c.key << ": " << text;
    }
  }
}

TEST(TranslationHi, NetWorthChangeBeginsWithThisMonthAndEndsWithTheDirection) {
  const std::string thisMonth = hindi().changeMonth();
  const std::string up = hindi().hudChangeUp("[A]");
  const std::string down = hindi().hudChangeDown("[A]");
  for (const std::string& text : {up, down}) {
    EXPECT_EQ(text.rfind(thisMonth + " ", 0), 0u) << text;
    EXPECT_NE(text.find("[A]"), std::string::npos) << text;
    EXPECT_NE(text.substr(text.size() - 3), "[A]") << text;
  }
  EXPECT_NE(up, down);
}

struct PairCase {
  const char* keys;
  Render first;
  Render second;
};

TEST(TranslationHi, KeysThatShareOneTextAreEqual) {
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
      {"propertyRentLabel/catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"catSip/termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"catRdInstallment/termRd", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
      {"sharesLabel/assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(c.first(hindi()), c.second(hindi())) << c.keys;
}

TEST(TranslationHi, ButtonsAndOrderSidesAreDifferentWords) {
  const std::vector<PairCase> cases = {
      {"buy/orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell/orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  for (const PairCase& c : cases)
    EXPECT_NE(c.first(hindi()), c.second(hindi())) << c.keys;
}

struct ContainsCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationHi, LiteralsAndMarksStandInTheText) {
  const std::vector<ContainsCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"माया"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {"400"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10", "SIP"}},
      {"violationInvalidDownPayment",
       [](L l) { return l.violationInvalidDownPayment("20"); },
       {"20%"}},
      {"violationDebtToIncome", [](L l) { return l.violationDebtToIncome("[L]"); }, {"[L]", "आधा"}},
      {"metricSips", [](L l) { return l.metricSips(); }, {"SIP"}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, {"6", "[R]"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, {"1", "+0.0%"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("3"); }, {"\u22123"}},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("[N]", "[T]", "[S]"); }, {"3"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, {"“[T]”"}},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, {"“[T]”"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"‘", "’"}},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, {"12", " में"}},
  };
  for (const ContainsCase& c : cases) {
    const std::string text = c.render(hindi());
    std::size_t from = 0;
    for (const std::string& piece : c.pieces) {
      const std::size_t at = text.find(piece, from);
      EXPECT_NE(at, std::string::npos) << c.key << ": no '" << piece << "' in " << text;
      if (at != std::string::npos) from = at + piece.size();
    }
  }
  const std::string withinMonths = hindi().withinMonths(12);
  EXPECT_EQ(withinMonths.substr(withinMonths.size() - std::string(" में").size()), " में");
  EXPECT_EQ(hindi().violationStakeTooSmall("20%").find("%%"), std::string::npos);
  EXPECT_EQ(hindi().violationStakeTooSmall("[S]").find('%'), std::string::npos);
  EXPECT_EQ(occurrences(hindi().sellBusinessConfirm("[B]", "[P]", "10%", "[R]"), "%"), 1u);
  EXPECT_EQ(hindi().settingsReplayTutorialDone().find("“"), std::string::npos);
}

TEST(TranslationHi, LabelsWithoutTheirValueIgnoreIt) {
  const std::vector<std::pair<const char*, std::function<std::string(L, const char*)>>> cases = {
      {"exitLoadPreview", [](L l, const char* v) { return l.exitLoadPreview(v); }},
      {"brokeragePreview", [](L l, const char* v) { return l.brokeragePreview(v); }},
      {"totalCost", [](L l, const char* v) { return l.totalCost(v); }},
  };
  for (const auto& [key, render] : cases) {
    EXPECT_EQ(render(hindi(), "[V]"), render(hindi(), "")) << key;
    EXPECT_FALSE(render(hindi(), "").empty()) << key;
  }
}

// A count rendered with `count`, so that its form can be compared with the
// form of another count after swapping the digits.
using CountRender = std::function<std::string(L, int)>;

struct CountCase {
  const char* key;
  CountRender render;
};

// Texts are compared with the count's digits swapped, so no case may carry
// other digits.
std::string formOf(const CountCase& c, int count, int shownAs) {
  return replaceAll(c.render(hindi(), count), std::to_string(count), std::to_string(shownAs));
}

TEST(TranslationHi, ZeroTakesTheOneFormUnlessTheKeyHasItsOwnZero) {
  const std::vector<CountCase> joinOne = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }},
      {"jobLaidOff", [](L l, int n) { return l.jobLaidOff(n); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }},
      {"cardTrap", [](L l, int n) { return l.cardTrap("[B]", n, "[I]"); }},
      {"chartNetWorth", [](L l, int n) { return l.chartNetWorth(n, "[F]", "[T]"); }},
      {"coursePayback", [](L l, int n) { return l.coursePayback(n); }},
  };
  for (const CountCase& c : joinOne) {
    EXPECT_EQ(c.render(hindi(), 0), formOf(c, 1, 0)) << c.key;
    EXPECT_NE(c.render(hindi(), 7), formOf(c, 1, 7)) << c.key << " has no plural form";
  }

  // 0 months left reads with the plural noun, not the singular of 1.
  const std::vector<CountCase> ownZero = {
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "EMI", "[I]", n); }},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("[C]", n); }},
  };
  for (const CountCase& c : ownZero) {
    EXPECT_EQ(c.render(hindi(), 0), formOf(c, 7, 0)) << c.key;
    EXPECT_NE(c.render(hindi(), 0), formOf(c, 1, 0)) << c.key;
  }
}

TEST(TranslationHi, SomeKeysUseOneWordForEveryCount) {
  const std::vector<CountCase> cases = {
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(c.render(hindi(), 1), formOf(c, 7, 1)) << c.key;
    EXPECT_EQ(c.render(hindi(), 21), formOf(c, 7, 21)) << c.key;
  }
}

TEST(TranslationHi, BothCountsOfStarsWithinMonthsSelect) {
  const std::string many = hindi().starsWithinMonths(7, 7);
  const std::size_t stars = many.find('7');
  const std::size_t months = many.rfind('7');
  ASSERT_EQ(stars, 0u) << "stars come first: " << many;
  ASSERT_NE(months, stars) << many;
  std::string oneStar = many;
  oneStar[stars] = '1';
  std::string oneMonth = many;
  oneMonth[months] = '1';
  EXPECT_NE(hindi().starsWithinMonths(1, 7), oneStar);
  EXPECT_NE(hindi().starsWithinMonths(7, 1), oneMonth);
}

TEST(TranslationHi, TextsCarryNoNoBreakSpace) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/hi.json");
  ASSERT_TRUE(file.good());
  const nlohmann::json texts = nlohmann::json::parse(file);
  for (const auto& [key, text] : texts.items()) {
    EXPECT_EQ(text.get<std::string>().find("\u00a0"), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace morvane
