// What the German texts must keep: fixed words, parameter order, the one forms
// that write a literal 1, and the texts that other keys share.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app_localizations_de.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

// A marker such as "<A>" stands for a parameter and must appear exactly once;
// every piece must follow the one before it.
void expectPiecesInOrder(const std::string& text, const std::vector<std::string>& pieces,
                         const std::string& label) {
  std::size_t from = 0;
  for (const std::string& piece : pieces) {
    const std::size_t at = text.find(piece, from);
    ASSERT_NE(at, std::string::npos)
        << label << ": \"" << piece << "\" missing or out of order in \"" << text << "\"";
    if (piece.size() > 2 && piece.front() == '<' && piece.back() == '>') {
      EXPECT_EQ(text.find(piece, at + piece.size()), std::string::npos)
          << label << ": " << piece << " appears twice in \"" << text << "\"";
    }
    from = at + piece.size();
  }
}

struct OrderCase {
  const char* label;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationDe, FixedWordsAndParametersStandInOrder) {
  const std::vector<OrderCase> cases = {
      {"hudChangeUp",
       [](L l) { return l.hudChangeUp("<A>"); },
       {"diesen Monat ", "<A>", " im Plus"}},
      {"hudChangeDown", [](L l) { return l.hudChangeDown("<A>"); }, {"diesen Monat ", "<A>"}},
      {"ownedShares",
       [](L l) { return l.ownedShares("<S>", "<C>"); },
       {"<S>", " \u00b7 ", "\u00d8 Kaufkurs", "<C>"}},
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("<U>", "<T>", "<P>", "<M>"); },
       {"<U>", "<T>", " \u00b7 ", "<P>", "/", "<M>"}},
      {"guideProgress", [](L l) { return l.guideProgress("<O>", "<T>"); }, {"<O>", "<T>"}},
      {"continueSubtitle",
       [](L l) { return l.continueSubtitle("<L>", "<M>"); },
       {"<L>", " \u00b7 ", "<M>"}},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("<M>", "<T>"); }, {"<M>", "<T>"}},
      {"levelNodeLabel",
       [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>", "3"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("<P>", "<L>"); }, {"<P>", "<L>"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("<I>", "<N>", "<O>"); },
       {"<I>", "<N>", "<O>"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, 17); }, {"5", "17"}},
      {"loanDetail",
       [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); },
       {"<R>", " \u00b7 ", "<I> <A>", " \u00b7 ", "7"}},
      {"cardOffer", [](L l) { return l.cardOffer("<L>", "<R>"); }, {"<L>", " \u00b7 ", "<R>"}},
      {"exitLoad", [](L l) { return l.exitLoad("<F>", 6); }, {"<F>", "6"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); }, {"\u2248 ", "<U>", "<N>"}},
      {"investedGain",
       [](L l) { return l.investedGain("<I>", "<G>"); },
       {"<I>", " \u00b7 ", "<G>"}},
      {"sipDetail", [](L l) { return l.sipDetail("<A>", "<N>"); }, {"<A>", " \u00b7 ", "<N>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); }, {"<U>", "<L>"}},
      {"orderLine",
       [](L l) { return l.orderLine("<S>", "<N>", "<T>", "<P>"); },
       {"<S>", "<N>", " \u00d7 ", "<T>", "<P>"}},
      {"chartPrice", [](L l) { return l.chartPrice(2, "<F>", "<L>"); }, {"2", "<F>", "<L>"}},
      {"listingRent", [](L l) { return l.listingRent("<R>", "<Y>"); }, {"<R>", " \u00b7 ", "<Y>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
      {"courseDetail",
       [](L l) { return l.courseDetail("<C>", 6, "<R>"); },
       {"<C>", " \u00b7 ", "6", " \u00b7 ", "+<R>"}},
      {"courseInProgress",
       [](L l) { return l.courseInProgress("<C>", 4); },
       {"<C>", " \u00b7 ", "4"}},
      {"newsEconomy",
       [](L l) { return l.newsEconomy("<R>", "<P>", "<I>"); },
       {"<R>", " \u00b7 ", "<P>", " \u00b7 ", "<I>"}},
      {"sellPropertyConfirm",
       [](L l) { return l.sellPropertyConfirm("<P>", "<C>", "<N>"); },
       {"<P>", "<C>", "<N>"}},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("<B>", "<P>", "10%", "<N>"); },
       {"<B>", "<P>", "10%", "<N>"}},
      {"auctionBody",
       [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"<E>", "<D>%", "20", "<F>%"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "Monat 1"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, {"\u2212<P>"}},
      {"violationInvalidDownPayment",
       [](L l) { return l.violationInvalidDownPayment("<P>"); },
       {"<P>%"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "H\u00e4lfte deines Gehalts"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6 Monate"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<R>"); }, {"6 Monate", "<R>"}},
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {" 400 "}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); }, {"\u201e<L>\u201c"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u201e<L>\u201c"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u201eErste Schritte in Tarnel\u201c"}},
  };
  const AppLocalizationsDe de;
  for (const OrderCase& c : cases)
    expectPiecesInOrder(c.render(de), c.pieces, c.label);
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

struct CountCase {
  const char* label;
  Render render;
  const char* piece;
  std::size_t count;
};

// Signs that an argument brings along, or that the text adds itself, stand once.
TEST(TranslationDe, SignsStandOnce) {
  const std::vector<CountCase> cases = {
      {"violationStakeTooSmall", [](L l) { return l.violationStakeTooSmall("<S>"); }, "%", 0},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("20"); },
       "20%", 1},
      {"sellBusinessConfirm", [](L l) { return l.sellBusinessConfirm("B", "P", "10%", "N"); },
       "10%", 1},
      {"auctionBody", [](L l) { return l.auctionBody("E", "D", "F"); }, "%", 2},
      {"businessHandsOn minus sign", [](L l) { return l.businessHandsOn("3"); }, "\u22123", 1},
      {"businessHandsOn hyphen", [](L l) { return l.businessHandsOn("3"); }, "-3", 0},
  };
  const AppLocalizationsDe de;
  for (const CountCase& c : cases)
    EXPECT_EQ(occurrences(c.render(de), c.piece), c.count) << c.label;
}

struct TextCase {
  Render render;
  const char* expected;
};

TEST(TranslationDe, CountsChooseTheirForm) {
  const std::vector<TextCase> cases = {
      {[](L l) { return l.withinMonths(1); }, "innerhalb von 1 Monat"},
      {[](L l) { return l.withinMonths(0); }, "innerhalb von 0 Monaten"},
      {[](L l) { return l.withinMonths(12); }, "innerhalb von 12 Monaten"},
      {[](L l) { return l.briefingMonthLimit(1); }, "Zeitlimit: 1 Monat"},
      {[](L l) { return l.briefingFullLength(1); },
       "Ein Story-Level: Der ganze Monat wird gespielt, und die Ziele werden am Ende "
       "gepr\u00fcft."},
      {[](L l) { return l.briefingFullLength(12); },
       "Ein Story-Level: Alle 12 Monate werden gespielt, und die Ziele werden am Ende "
       "gepr\u00fcft."},
      {[](L l) { return l.campaignStarsLabel(1, 1); }, "1 von 1 Stern"},
      {[](L l) { return l.campaignStarsLabel(0, 30); }, "0 von 30 Sternen"},
      {[](L l) { return l.starsWithinMonths(1, 1); }, "1 Stern innerhalb von 1 Monat"},
      {[](L l) { return l.starsWithinMonths(2, 18); }, "2 Sterne innerhalb von 18 Monaten"},
      {[](L l) { return l.goalsMonthsLeft(1); }, "Noch 1 Monat"},
      {[](L l) { return l.goalsMonthsLeft(0); }, "Noch 0 Monate"},
      {[](L l) { return l.bonusStarsLabel(2); }, "Ziele f\u00fcr 2 Sterne"},
      {[](L l) { return l.jobLaidOff(1); }, "Zwischen zwei Jobs: noch 1 Monat ohne Gehalt"},
      {[](L l) { return l.jobLaidOff(3); }, "Zwischen zwei Jobs: noch 3 Monate ohne Gehalt"},
      {[](L l) { return l.resultBodyWon(1); }, "Du hast alle Ziele in 1 Monat erreicht."},
      {[](L l) { return l.depositTenure(1); }, "1 Monat"},
      {[](L l) { return l.depositTenure(0); }, "0 Monate"},
      {[](L l) { return l.cardTrap("B", 600, "I"); },
       "Wenn du auf B nur das Minimum zahlst, dauert es 600 Monate und kostet I Zinsen."},
      {[](L l) { return l.bondTerm(1); }, "1 Jahr"},
      {[](L l) { return l.bondTerm(5); }, "5 Jahre"},
      {[](L l) { return l.insuranceWaiting(0); }, "Schutz beginnt nach 0 Monaten"},
      {[](L l) { return l.prepayPreviewTenure(1, 3); }, "Abbezahlt in 1 Monat statt 3"},
      {[](L l) { return l.cgtShort(-1); }, "Kurzfristig (unter -1 Monaten gehalten)"},
  };
  const AppLocalizationsDe de;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].render(de), cases[i].expected) << "case " << i;
  }
}

TEST(TranslationDe, WordsFixedByTheToolkitOrTheGame) {
  const std::vector<TextCase> cases = {
      {[](L l) { return l.appTitle(); }, "Morvane"},
      {[](L l) { return l.settingsLicenses(); }, "Lizenzen"},
      {[](L l) { return l.controlsController(); }, "Controller"},
      {[](L l) { return l.fundKindIndex(); }, "Index"},
      {[](L l) { return l.cardLimit(); }, "Limit"},
      {[](L l) { return l.sharesLabel(); }, "St\u00fcck"},
      {[](L l) { return l.buy(); }, "Kaufen"},
      {[](L l) { return l.orderSideBuy(); }, "Kauf"},
      {[](L l) { return l.sell(); }, "Verkaufen"},
      {[](L l) { return l.orderSideSell(); }, "Verkauf"},
      {[](L l) { return l.settingsVolume("80%"); }, "Lautst\u00e4rke 80%"},
      {[](L l) { return l.exitLoadPreview("12"); }, "R\u00fccknahmegeb\u00fchr: "},
      {[](L l) { return l.brokeragePreview("12"); }, "Ordergeb\u00fchr: "},
      {[](L l) { return l.totalCost("12"); }, "Gesamt: "},
  };
  const AppLocalizationsDe de;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].render(de), cases[i].expected) << "case " << i;
  }
}

struct PairCase {
  const char* label;
  Render first;
  Render second;
};

TEST(TranslationDe, KeysThatShareOneText) {
  const std::vector<PairCase> cases = {
      {"menuSettings", [](L l) { return l.menuSettings(); }, [](L l) { return l.settingsTitle(); }},
      {"achievementsTitle", [](L l) { return l.achievementsTitle(); },
       [](L l) { return l.menuAchievements(); }},
      {"guideTitle", [](L l) { return l.guideTitle(); }, [](L l) { return l.menuGuide(); }},
      {"settingsThemeSystem", [](L l) { return l.settingsThemeSystem(); },
       [](L l) { return l.settingsUiScaleAuto(); }},
      {"campaignTitle", [](L l) { return l.campaignTitle(); },
       [](L l) { return l.menuCampaign(); }},
      {"freePlayTitle", [](L l) { return l.freePlayTitle(); },
       [](L l) { return l.menuFreePlay(); }},
      {"briefingBills", [](L l) { return l.briefingBills(); },
       [](L l) { return l.customBillsTitle(); }},
      {"briefingDebt", [](L l) { return l.briefingDebt(); },
       [](L l) { return l.customDebtTitle(); }},
      {"briefingSalary", [](L l) { return l.briefingSalary(); }, [](L l) { return l.catSalary(); }},
      {"briefingGoals", [](L l) { return l.briefingGoals(); }, [](L l) { return l.goalsTitle(); }},
      {"bldBank", [](L l) { return l.bldBank(); }, [](L l) { return l.bankTitle(); }},
      {"bldMarket", [](L l) { return l.bldMarket(); }, [](L l) { return l.marketTitle(); }},
      {"workTitle", [](L l) { return l.workTitle(); }, [](L l) { return l.bldOffice(); }},
      {"hudCash", [](L l) { return l.hudCash(); }, [](L l) { return l.assetsCash(); }},
      {"hudCredit", [](L l) { return l.hudCredit(); }, [](L l) { return l.metricCreditScore(); }},
      {"hudNetWorth", [](L l) { return l.hudNetWorth(); }, [](L l) { return l.metricNetWorth(); }},
      {"jobTax", [](L l) { return l.jobTax(); }, [](L l) { return l.catTax(); }},
      {"jobPension", [](L l) { return l.jobPension(); }, [](L l) { return l.catPension(); }},
      {"monthTitle", [](L l) { return l.monthTitle("7"); }, [](L l) { return l.reportTitle("7"); }},
      {"bondMaturesMonth", [](L l) { return l.bondMaturesMonth("7"); },
       [](L l) { return l.reportTitle("7"); }},
      {"cancel", [](L l) { return l.cancel(); }, [](L l) { return l.insuranceCancel(); }},
      {"tabLoans", [](L l) { return l.tabLoans(); }, [](L l) { return l.liabLoans(); }},
      {"creditScoreTitle", [](L l) { return l.creditScoreTitle(); },
       [](L l) { return l.metricCreditScore(); }},
      {"overdueTitle", [](L l) { return l.overdueTitle(); }, [](L l) { return l.liabOverdue(); }},
      {"assetsDeposits", [](L l) { return l.assetsDeposits(); },
       [](L l) { return l.metricDeposits(); }},
      {"assetsFunds", [](L l) { return l.assetsFunds(); }, [](L l) { return l.metricFunds(); }},
      {"assetsStocks", [](L l) { return l.assetsStocks(); }, [](L l) { return l.metricStocks(); }},
      {"tabStocks", [](L l) { return l.tabStocks(); }, [](L l) { return l.metricStocks(); }},
      {"assetsProperty", [](L l) { return l.assetsProperty(); },
       [](L l) { return l.achCatProperty(); }},
      {"assetsEtfs", [](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {"tabBonds", [](L l) { return l.tabBonds(); }, [](L l) { return l.assetsBonds(); }},
      {"buyBondTitle", [](L l) { return l.buyBondTitle("X"); },
       [](L l) { return l.buyPropertyTitle("X"); }},
      {"wellbeingTitle", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      {"catSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"catRdInstallment", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
      {"termFdShort", [](L l) { return l.termFdShort(); }, [](L l) { return l.termFd(); }},
      {"propertyRentLabel", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
  };
  const AppLocalizationsDe de;
  for (const PairCase& c : cases)
    EXPECT_EQ(c.first(de), c.second(de)) << c.label;
}

TEST(TranslationDe, KeysThatMustKeepTheirOwnText) {
  const std::vector<PairCase> cases = {
      {"sharesLabel", [](L l) { return l.sharesLabel(); }, [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"termRdShort", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
  };
  const AppLocalizationsDe de;
  for (const PairCase& c : cases)
    EXPECT_NE(c.first(de), c.second(de)) << c.label;
}

// German spacing has no no-break space anywhere; only French needs one.
TEST(TranslationDe, NoTextHoldsANoBreakSpace) {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/de.json");
  ASSERT_TRUE(file) << "de.json not found";
  const nlohmann::json texts = nlohmann::json::parse(file);
  for (const auto& [key, text] : texts.items()) {
    EXPECT_EQ(text.get<std::string>().find("\u00a0"), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace morvane
