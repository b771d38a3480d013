// What the Russian texts must keep: the wordings fixed for Russian, parameters in
// the English order, the four plural forms that always write the count, the
// lower-case short deposit names, and the texts that other keys or the toolkit
// share.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_localizations_ru.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizationsRu& russian() {
  static const AppLocalizationsRu instance;
  return instance;
}

bool isMarker(const std::string& piece) {
  return piece.size() > 2 && piece.front() == '<' && piece.back() == '>';
}

// Each piece must follow the one before it; a marker such as "<A>" stands for a
// parameter and must appear exactly once in the whole text.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  std::size_t from = 0;
  for (const std::string& piece : pieces) {
    const std::size_t at = text.find(piece, from);
    ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" missing or out of order in \"" << text
                                     << "\"";
    if (isMarker(piece)) {
      EXPECT_EQ(text.find(piece), at) << piece << " appears before its place in \"" << text << "\"";
      EXPECT_EQ(text.find(piece, at + piece.size()), std::string::npos)
          << piece << " appears twice in \"" << text << "\"";
    }
    from = at + piece.size();
  }
}

struct ExactCase {
  const char* key;
  Render render;
  const char* expected;
};

struct OrderCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationRuTexts, WordingsFixedForRussian) {
  const std::vector<ExactCase> cases = {
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("<U>", "<T>", "<P>", "<M>"); },
       "\u041e\u0442\u043a\u0440\u044b\u0442\u043e <U> \u0438\u0437 <T> \u00b7 "
       "\u043e\u0447\u043a\u0438: <P>/<M>"},
      {"guideProgress", [](L l) { return l.guideProgress("<O>", "<T>"); },
       "\u041e\u0442\u043a\u0440\u044b\u0442\u043e: <O> \u0438\u0437 <T>"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("<M>", "<T>"); },
       "\u0426\u0435\u043b\u0438: \u0432\u044b\u043f\u043e\u043b\u043d\u0435\u043d\u043e <M> "
       "\u0438\u0437 <T>"},
      {"sipDetail", [](L l) { return l.sipDetail("<A>", "<N>"); },
       "<A> \u043a\u0430\u0436\u0434\u044b\u0439 \u043c\u0435\u0441\u044f\u0446 \u00b7 "
       "\u0432\u0437\u043d\u043e\u0441\u043e\u0432: <N>"},
      {"ownedShares", [](L l) { return l.ownedShares("<S>", "<C>"); },
       "\u0423 \u0442\u0435\u0431\u044f \u0430\u043a\u0446\u0438\u0439: <S> \u00b7 "
       "\u0441\u0440\u0435\u0434\u043d\u044f\u044f \u0446\u0435\u043d\u0430 <C>"},
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); },
       "\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u0438"},
      {"close", [](L l) { return l.close(); }, "\u0417\u0430\u043a\u0440\u044b\u0442\u044c"},
      {"back", [](L l) { return l.back(); }, "\u041d\u0430\u0437\u0430\u0434"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); },
       "\u0413\u0440\u043e\u043c\u043a\u043e\u0441\u0442\u044c 80%"},
      {"labelValue", [](L l) { return l.labelValue("<L>", "<V>"); }, "<L>: <V>"},
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("<X>"); },
       "\u041a\u043e\u043c\u0438\u0441\u0441\u0438\u044f \u0437\u0430 \u0432\u044b\u0445\u043e\u0434: "},
      {"proceeds", [](L l) { return l.proceeds(""); },
       "\u0422\u044b \u043f\u043e\u043b\u0443\u0447\u0438\u0448\u044c: "},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("<X>"); },
       "\u0411\u0440\u043e\u043a\u0435\u0440\u0441\u043a\u0430\u044f "
       "\u043a\u043e\u043c\u0438\u0441\u0441\u0438\u044f: "},
      {"totalCost", [](L l) { return l.totalCost("<X>"); }, "\u0418\u0442\u043e\u0433\u043e: "},
  };
  for (const ExactCase& c : cases) {
    EXPECT_EQ(c.render(russian()), c.expected) << c.key;
  }
}

TEST(TranslationRuTexts, ParametersKeepTheEnglishOrderWithTheirFixedWords) {
  const std::vector<OrderCase> cases = {
      {"noteYearlyReview", [](L l) { return l.noteYearlyReview("<C>"); }, {"<C>"}},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("<L>", "<M>"); },
       {"<L>", " \u00b7 ", "<M>"}},
      {"storeSignedIn", [](L l) { return l.storeSignedIn("<S>"); }, {"<S>"}},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("<S>"); }, {"<S>"}},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("<S>"); }, {"<S>"}},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>", " \u0438\u0437 3 "}},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("<M>", "<L>"); }, {"<M>", "<L>"}},
      {"savingsBody", [](L l) { return l.savingsBody("<R>", "<I>"); }, {"<R>", "<I>"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress", [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      // Russian joins the instalment's name and amount with a colon.
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); },
       {"<R>", " \u00b7 ", "<I>: <A>", " \u00b7 ", "7"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("<P>", "<L>"); }, {"<P>", "<L>"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, 17); }, {"5", "17"}},
      {"prepayPreviewEmi", [](L l) { return l.prepayPreviewEmi("<I>", "<N>", "<O>"); },
       {"<I>", "<N>", "<O>"}},
      {"cardOffer", [](L l) { return l.cardOffer("<L>", "<R>"); }, {"<L>", " \u00b7 ", "<R>"}},
      {"cardTrap", [](L l) { return l.cardTrap("<B>", 9, "<I>"); }, {"<B>", "9", "<I>"}},
      {"cardCashAdvanceWarning", [](L l) { return l.cardCashAdvanceWarning("<F>", "<R>"); },
       {"<F>", "<R>"}},
      {"exitLoad", [](L l) { return l.exitLoad("<F>", 6); }, {"<F>", "6"}},
      {"holdingUnits", [](L l) { return l.holdingUnits("<U>", "<V>"); }, {"<U>", "<V>"}},
      {"investedGain", [](L l) { return l.investedGain("<I>", "<G>"); },
       {"<I>", " \u00b7 ", "<G>"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); },
       {"\u2248 ", "<U>", "<N>"}},
      {"cgtBody", [](L l) { return l.cgtBody("<S>", "<L>"); }, {"<S>", "<L>"}},
      {"chartPrice", [](L l) { return l.chartPrice(4, "<F>", "<L>"); }, {"4", "<F>", "<L>"}},
      {"orderLine", [](L l) { return l.orderLine("<D>", "<N>", "<T>", "<P>"); },
       {"<D>", "<N> \u00d7 <T>", "<P>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); },
       {"<U>", "<L>"}},
      {"bondSellConfirm", [](L l) { return l.bondSellConfirm("<B>", "<N>"); }, {"<B>", "<N>"}},
      {"realtyIntro", [](L l) { return l.realtyIntro("<B>", "<S>"); }, {"<B>", "<S>"}},
      {"listingRent", [](L l) { return l.listingRent("<R>", "<Y>"); },
       {"<R>", " \u00b7 ", "<Y>"}},
      {"sellPropertyConfirm", [](L l) { return l.sellPropertyConfirm("<P>", "<C>", "<R>"); },
       {"<P>", "<C>", "<R>"}},
      {"sellPropertyUnderwater", [](L l) { return l.sellPropertyUnderwater("<P>", "<S>"); },
       {"<P>", "<S>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"chartNetWorth", [](L l) { return l.chartNetWorth(4, "<F>", "<T>"); },
       {"4", "<F>", "<T>"}},
      {"reportFreedomBody", [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
      {"courseInProgress", [](L l) { return l.courseInProgress("<C>", 4); },
       {"<C>", " \u00b7 ", "4"}},
      {"courseDetail", [](L l) { return l.courseDetail("<C>", 6, "<R>"); },
       {"<C>", " \u00b7 ", "6", " \u00b7 ", "+<R>"}},
      {"newsEconomy", [](L l) { return l.newsEconomy("<R>", "<P>", "<I>"); },
       {"<R>", " \u00b7 ", "<P>", " \u00b7 ", "<I>"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.key);
    expectInOrder(c.render(russian()), c.pieces);
  }
}

TEST(TranslationRuTexts, LiteralsNamesAndQuotationMarks) {
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"\u041c\u0430\u0439\u0438"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {" 400 "}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10"}},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("<P>"); },
       {"<P>%"}},
      {"violationDebtToIncome", [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "\u043f\u043e\u043b\u043e\u0432\u0438\u043d\u0443 "
               "\u0442\u0432\u043e\u0435\u0439 \u0437\u0430\u0440\u043f\u043b\u0430\u0442\u044b"}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u00ab\u041f\u0435\u0440\u0432\u044b\u0435 \u0434\u043d\u0438 \u0432 "
        "\u0422\u0430\u0440\u043d\u0435\u043b\u0435\u00bb"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); }, {"\u00ab<L>\u00bb"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u00ab<L>\u00bb"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<P>"); }, {" 6 ", "\u2014", "<P>"}},
      {"saleGainLine", [](L l) { return l.saleGainLine("<G>"); }, {"<G>", " \u2014 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {" 6 "}},
      {"auctionBody", [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"<E>", "<D>%", "20 \u043b\u0435\u0442", "<F>%"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); },
       {"<C>", "\u043c\u0435\u0441\u044f\u0446\u0430 1"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, {"\u2212<P>"}},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("<B>", "<P>", "<F>", "<R>"); },
       {"<B>", "<P>", "<F>", "<R>"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.key);
    expectInOrder(c.render(russian()), c.pieces);
  }
}

TEST(TranslationRuTexts, PercentSignsComeOnlyFromWhereTheyBelong) {
  // The stake arrives with its own "%"; the down payment gets it from the text.
  const std::string stake = russian().violationStakeTooSmall("20%");
  EXPECT_NE(stake.find("20%"), std::string::npos) << stake;
  EXPECT_EQ(stake.find('%'), stake.rfind('%')) << stake;
  const std::string down = russian().violationInvalidDownPayment("20");
  EXPECT_EQ(down.find('%'), down.rfind('%')) << down;
}

// Russian one forms also serve 21, 31, ...; few serves 2-4, 22-24; many serves
// 0, 5-20, 25-30. Every form writes the count.
TEST(TranslationRuPlurals, CountsChooseOneFewOrMany) {
  const std::vector<ExactCase> cases = {
      {"withinMonths 1", [](L l) { return l.withinMonths(1); }, "\u0437\u0430 1 \u043c\u0435\u0441\u044f\u0446"},
      {"withinMonths 21", [](L l) { return l.withinMonths(21); },
       "\u0437\u0430 21 \u043c\u0435\u0441\u044f\u0446"},
      {"withinMonths 3", [](L l) { return l.withinMonths(3); },
       "\u0437\u0430 3 \u043c\u0435\u0441\u044f\u0446\u0430"},
      {"withinMonths 22", [](L l) { return l.withinMonths(22); },
       "\u0437\u0430 22 \u043c\u0435\u0441\u044f\u0446\u0430"},
      {"withinMonths 5", [](L l) { return l.withinMonths(5); },
       "\u0437\u0430 5 \u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"withinMonths 11", [](L l) { return l.withinMonths(11); },
       "\u0437\u0430 11 \u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"withinMonths 0", [](L l) { return l.withinMonths(0); },
       "\u0437\u0430 0 \u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"depositTenure 25", [](L l) { return l.depositTenure(25); },
       "25 \u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"bondTerm 21", [](L l) { return l.bondTerm(21); }, "21 \u0433\u043e\u0434"},
      {"bondTerm 2", [](L l) { return l.bondTerm(2); }, "2 \u0433\u043e\u0434\u0430"},
      {"bondTerm 5", [](L l) { return l.bondTerm(5); }, "5 \u043b\u0435\u0442"},
      {"goalsMonthsLeft 21", [](L l) { return l.goalsMonthsLeft(21); },
       "\u041e\u0441\u0442\u0430\u043b\u0441\u044f 21 \u043c\u0435\u0441\u044f\u0446"},
      {"goalsMonthsLeft 0", [](L l) { return l.goalsMonthsLeft(0); },
       "\u041e\u0441\u0442\u0430\u043b\u043e\u0441\u044c 0 \u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"bonusStarsLabel 2", [](L l) { return l.bonusStarsLabel(2); },
       "\u0426\u0435\u043b\u0438 \u043d\u0430 2 \u0437\u0432\u0435\u0437\u0434\u044b"},
      {"bonusStarsLabel 3", [](L l) { return l.bonusStarsLabel(3); },
       "\u0426\u0435\u043b\u0438 \u043d\u0430 3 \u0437\u0432\u0435\u0437\u0434\u044b"},
      {"starsWithinMonths 2 and 18", [](L l) { return l.starsWithinMonths(2, 18); },
       "2 \u0437\u0432\u0435\u0437\u0434\u044b \u0437\u0430 18 "
       "\u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
      {"starsWithinMonths 1 and 21", [](L l) { return l.starsWithinMonths(1, 21); },
       "1 \u0437\u0432\u0435\u0437\u0434\u0430 \u0437\u0430 21 \u043c\u0435\u0441\u044f\u0446"},
      // After "из" the one form reads "звезды", few and many "звёзд".
      {"campaignStarsLabel 0 of 30", [](L l) { return l.campaignStarsLabel(0, 30); },
       "0 \u0438\u0437 30 \u0437\u0432\u0451\u0437\u0434"},
      {"campaignStarsLabel 1 of 1", [](L l) { return l.campaignStarsLabel(1, 1); },
       "1 \u0438\u0437 1 \u0437\u0432\u0435\u0437\u0434\u044b"},
      {"campaignStarsLabel 5 of 21", [](L l) { return l.campaignStarsLabel(5, 21); },
       "5 \u0438\u0437 21 \u0437\u0432\u0435\u0437\u0434\u044b"},
      {"campaignStarsLabel 2 of 3", [](L l) { return l.campaignStarsLabel(2, 3); },
       "2 \u0438\u0437 3 \u0437\u0432\u0451\u0437\u0434"},
      {"chartPrice 21", [](L l) { return l.chartPrice(21, "<F>", "<L>"); },
       "\u0426\u0435\u043d\u0430 \u0437\u0430 21 \u043c\u0435\u0441\u044f\u0446: "
       "\u043e\u0442 <F> \u0434\u043e <L>"},
  };
  for (const ExactCase& c : cases) {
    EXPECT_EQ(c.render(russian()), c.expected) << c.key;
  }
}

TEST(TranslationRuPlurals, StoryLevelWritesTheCountInEveryForm) {
  for (const int months : {1, 2, 5, 21}) {
    const std::string text = russian().briefingFullLength(months);
    EXPECT_NE(text.find(" " + std::to_string(months) + " "), std::string::npos) << text;
  }
}

struct SamePair {
  const char* keys;
  Render first;
  Render second;
};

TEST(TranslationRuShared, KeysThatShowTheSameText) {
  const std::vector<SamePair> pairs = {
      {"menuSettings settingsTitle", [](L l) { return l.menuSettings(); },
       [](L l) { return l.settingsTitle(); }},
      {"achievementsTitle menuAchievements", [](L l) { return l.achievementsTitle(); },
       [](L l) { return l.menuAchievements(); }},
      {"guideTitle menuGuide", [](L l) { return l.guideTitle(); },
       [](L l) { return l.menuGuide(); }},
      {"settingsThemeSystem settingsUiScaleAuto", [](L l) { return l.settingsThemeSystem(); },
       [](L l) { return l.settingsUiScaleAuto(); }},
      {"campaignTitle menuCampaign", [](L l) { return l.campaignTitle(); },
       [](L l) { return l.menuCampaign(); }},
      {"freePlayTitle menuFreePlay", [](L l) { return l.freePlayTitle(); },
       [](L l) { return l.menuFreePlay(); }},
      {"briefingBills customBillsTitle", [](L l) { return l.briefingBills(); },
       [](L l) { return l.customBillsTitle(); }},
      {"briefingDebt customDebtTitle", [](L l) { return l.briefingDebt(); },
       [](L l) { return l.customDebtTitle(); }},
      {"briefingSalary catSalary", [](L l) { return l.briefingSalary(); },
       [](L l) { return l.catSalary(); }},
      {"briefingGoals goalsTitle", [](L l) { return l.briefingGoals(); },
       [](L l) { return l.goalsTitle(); }},
      {"bldBank bankTitle", [](L l) { return l.bldBank(); }, [](L l) { return l.bankTitle(); }},
      {"bldMarket marketTitle", [](L l) { return l.bldMarket(); },
       [](L l) { return l.marketTitle(); }},
      {"workTitle bldOffice", [](L l) { return l.workTitle(); },
       [](L l) { return l.bldOffice(); }},
      {"hudCash assetsCash", [](L l) { return l.hudCash(); }, [](L l) { return l.assetsCash(); }},
      {"hudCredit metricCreditScore", [](L l) { return l.hudCredit(); },
       [](L l) { return l.metricCreditScore(); }},
      {"hudNetWorth metricNetWorth", [](L l) { return l.hudNetWorth(); },
       [](L l) { return l.metricNetWorth(); }},
      {"jobTax catTax", [](L l) { return l.jobTax(); }, [](L l) { return l.catTax(); }},
      {"jobPension catPension", [](L l) { return l.jobPension(); },
       [](L l) { return l.catPension(); }},
      {"monthTitle reportTitle", [](L l) { return l.monthTitle("7"); },
       [](L l) { return l.reportTitle("7"); }},
      {"bondMaturesMonth reportTitle", [](L l) { return l.bondMaturesMonth("7"); },
       [](L l) { return l.reportTitle("7"); }},
      {"cancel insuranceCancel", [](L l) { return l.cancel(); },
       [](L l) { return l.insuranceCancel(); }},
      {"tabLoans liabLoans", [](L l) { return l.tabLoans(); }, [](L l) { return l.liabLoans(); }},
      {"creditScoreTitle metricCreditScore", [](L l) { return l.creditScoreTitle(); },
       [](L l) { return l.metricCreditScore(); }},
      {"overdueTitle liabOverdue", [](L l) { return l.overdueTitle(); },
       [](L l) { return l.liabOverdue(); }},
      {"assetsDeposits metricDeposits", [](L l) { return l.assetsDeposits(); },
       [](L l) { return l.metricDeposits(); }},
      {"assetsFunds metricFunds", [](L l) { return l.assetsFunds(); },
       [](L l) { return l.metricFunds(); }},
      {"assetsStocks metricStocks", [](L l) { return l.assetsStocks(); },
       [](L l) { return l.metricStocks(); }},
      {"tabStocks metricStocks", [](L l) { return l.tabStocks(); },
       [](L l) { return l.metricStocks(); }},
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"assetsProperty achCatProperty", [](L l) { return l.assetsProperty(); },
       [](L l) { return l.achCatProperty(); }},
      {"assetsEtfs tabEtfs", [](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {"tabBonds assetsBonds", [](L l) { return l.tabBonds(); },
       [](L l) { return l.assetsBonds(); }},
      {"buyBondTitle buyPropertyTitle", [](L l) { return l.buyBondTitle("<X>"); },
       [](L l) { return l.buyPropertyTitle("<X>"); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"wellbeingTitle metricWellbeing", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"catRdInstallment termRd", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
  };
  for (const SamePair& p : pairs) {
    EXPECT_EQ(p.first(russian()), p.second(russian())) << p.keys;
  }
}

TEST(TranslationRuShared, ButtonsAndOrderSidesAreDifferentWords) {
  // A button says what to do ("buy"); an order's side names the deal ("purchase").
  EXPECT_NE(russian().buy(), russian().orderSideBuy());
  EXPECT_NE(russian().sell(), russian().orderSideSell());
}

// True for a UTF-8 text that starts with a small Cyrillic letter (а–я, ё).
bool startsWithSmallCyrillic(const std::string& text) {
  if (text.size() < 2) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto next = static_cast<unsigned char>(text[1]);
  if (lead == 0xD0) return next >= 0xB0 && next <= 0xBF;
  if (lead == 0xD1) return (next >= 0x80 && next <= 0x8F) || next == 0x91;
  return false;
}

TEST(TranslationRuShared, ShortDepositNamesStartInLowerCase) {
  EXPECT_TRUE(startsWithSmallCyrillic(russian().termFdShort())) << russian().termFdShort();
  EXPECT_TRUE(startsWithSmallCyrillic(russian().termRdShort())) << russian().termRdShort();
  EXPECT_FALSE(startsWithSmallCyrillic(russian().termFd())) << russian().termFd();
  EXPECT_FALSE(startsWithSmallCyrillic(russian().termRd())) << russian().termRd();
}

std::map<std::string, std::string> rawTexts() {
  std::ifstream in(std::string(MORVANE_L10N_MESSAGES) + "/ru.json");
  const nlohmann::json json = nlohmann::json::parse(in);
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : json.items()) texts[key] = value.get<std::string>();
  return texts;
}

TEST(TranslationRuFile, NoInvisibleSpacesOrMarks) {
  // Only French uses no-break spaces; nothing else invisible belongs in Russian.
  const std::vector<std::string> invisible = {"\u00a0", "\u202f", "\u2009", "\u200b",
                                              "\u200e", "\u200f", "\u2066", "\u2069"};
  for (const auto& [key, text] : rawTexts()) {
    for (const std::string& mark : invisible) {
      EXPECT_EQ(text.find(mark), std::string::npos) << key;
    }
  }
}

TEST(TranslationRuFile, ViolationsAndNotesEachHaveTheirOwnText) {
  std::map<std::string, std::string> owner;
  for (const auto& [key, text] : rawTexts()) {
    const std::string part = key.rfind("violation", 0) == 0 ? "violation"
                             : key.rfind("note", 0) == 0    ? "note"
                                                            : "";
    if (part.empty()) continue;
    const auto [it, fresh] = owner.emplace(part + "|" + text, key);
    EXPECT_TRUE(fresh) << key << " repeats the text of " << it->second;
  }
}

}  // namespace
}  // namespace morvane
