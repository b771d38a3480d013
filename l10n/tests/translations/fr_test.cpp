// What the French texts must keep: the no-break spaces of French typography,
// fixed words, parameter order, the one form that also serves 0, and the texts
// that other keys share.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_localizations_fr.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const std::string kNbsp = "\u00a0";

nlohmann::json frenchFile() {
  std::ifstream file(std::string(MORVANE_L10N_MESSAGES) + "/fr.json");
  if (!file) return nlohmann::json::object();
  return nlohmann::json::parse(file);
}

// The two board-seat texts keep a plain space before their colon and question
// mark; every other French text uses a no-break space.
TEST(TranslationFr, PunctuationIsSpacedWithNoBreakSpaces) {
  const nlohmann::json texts = frenchFile();
  ASSERT_FALSE(texts.empty()) << "fr.json not found";
  const std::set<std::string> plainSpaced = {"seatsEndTitle", "seatsEndBody"};
  for (const auto& [key, value] : texts.items()) {
    const std::string text = value.get<std::string>();
    const std::string space = plainSpaced.count(key) != 0 ? " " : kNbsp;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == ':' || c == ';' || c == '?' || c == '!') {
        EXPECT_TRUE(at >= space.size() && text.compare(at - space.size(), space.size(), space) == 0)
            << key << ": \"" << c << "\" at " << at << " lacks its space";
      }
    }
    for (std::size_t at = text.find("\u00bb"); at != std::string::npos;
         at = text.find("\u00bb", at + 1)) {
      EXPECT_TRUE(at >= kNbsp.size() && text.compare(at - kNbsp.size(), kNbsp.size(), kNbsp) == 0)
          << key << ": closing guillemet lacks its no-break space";
    }
    for (std::size_t at = text.find("\u00ab"); at != std::string::npos;
         at = text.find("\u00ab", at + 1)) {
      EXPECT_EQ(text.compare(at + 2, kNbsp.size(), kNbsp), 0)
          << key << ": opening guillemet lacks its no-break space";
    }
  }
}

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

TEST(TranslationFr, FixedWordsAndParametersStandInOrder) {
  const std::vector<OrderCase> cases = {
      {"decisionCost", [](L l) { return l.decisionCost("<A>"); }, {"Montant\u00a0: <A>"}},
      {"hudGoalsLabel",
       [](L l) { return l.hudGoalsLabel("<M>", "<T>"); },
       {"Objectifs\u00a0: ", "<M>", "<T>"}},
      {"jobLaidOff",
       [](L l) { return l.jobLaidOff(3); },
       {"Entre deux emplois\u00a0: encore ", "3"}},
      {"lessonNew", [](L l) { return l.lessonNew("<T>"); }, {"Nouveau\u00a0: <T>"}},
      {"briefingFullLength",
       [](L l) { return l.briefingFullLength(1); },
       {"l'unique mois se joue"}},
      {"withinMonths", [](L l) { return l.withinMonths(4); }, {"en ", "4", " max"}},
      {"starsWithinMonths",
       [](L l) { return l.starsWithinMonths(2, 18); },
       {"2", "18", " maximum"}},
      {"campaignStarsLabel",
       [](L l) { return l.campaignStarsLabel(7, 30); },
       {"7", "\u00e9toiles", " sur ", "30"}},
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("<U>", "<T>", "<P>", "<M>"); },
       {"<U>", "<T>", " \u00b7 ", "<P>", "/", "<M>"}},
      {"guideProgress", [](L l) { return l.guideProgress("<O>", "<T>"); }, {"<O>", "<T>"}},
      {"continueSubtitle",
       [](L l) { return l.continueSubtitle("<L>", "<M>"); },
       {"<L>", " \u00b7 ", "<M>"}},
      {"hudChangeUp", [](L l) { return l.hudChangeUp("<A>"); }, {"<A>"}},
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
      {"ownedShares", [](L l) { return l.ownedShares("<S>", "<C>"); }, {"<S>", " \u00b7 ", "<C>"}},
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
       [](L l) { return l.sellBusinessConfirm("<B>", "<P>", "<F>", "<N>"); },
       {"<B>", "<P>", "<F>", "<N>"}},
      {"auctionBody",
       [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"<E>", "<D>%", "20", "<F>%"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "mois 1"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, {"\u2212<P>"}},
      {"violationInvalidDownPayment",
       [](L l) { return l.violationInvalidDownPayment("<P>"); },
       {"<P>%"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "moiti\u00e9 de ton salaire"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6 mois"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<R>"); }, {"6 mois", "<R>"}},
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {" 400 "}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"guideDiscoverIn",
       [](L l) { return l.guideDiscoverIn("<L>"); },
       {"\u00ab\u00a0<L>\u00a0\u00bb"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u00ab\u00a0<L>\u00a0\u00bb"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u00ab\u00a0Premiers pas \u00e0 Tarnel\u00a0\u00bb"}},
  };
  const AppLocalizationsFr fr;
  for (const OrderCase& c : cases)
    expectPiecesInOrder(c.render(fr), c.pieces, c.label);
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
TEST(TranslationFr, SignsStandOnce) {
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
  const AppLocalizationsFr fr;
  for (const CountCase& c : cases)
    EXPECT_EQ(occurrences(c.render(fr), c.piece), c.count) << c.label;
}

struct TextCase {
  Render render;
  const char* expected;
};

// French counts 0 as one; its many forms (a million and more) read like the other forms.
TEST(TranslationFr, CountsChooseTheirForm) {
  const std::vector<TextCase> cases = {
      {[](L l) { return l.goalsMonthsLeft(0); }, "0 mois restant"},
      {[](L l) { return l.goalsMonthsLeft(1); }, "1 mois restant"},
      {[](L l) { return l.goalsMonthsLeft(2); }, "2 mois restants"},
      {[](L l) { return l.goalsMonthsLeft(1000000); }, "1000000 mois restants"},
      {[](L l) { return l.campaignStarsLabel(0, 30); }, "0 \u00e9toile sur 30"},
      {[](L l) { return l.campaignStarsLabel(2, 3); }, "2 \u00e9toiles sur 3"},
      {[](L l) { return l.campaignStarsLabel(1, 1); }, "1 \u00e9toile sur 1"},
      {[](L l) { return l.starsWithinMonths(1, 1); }, "1 \u00e9toile en 1 mois maximum"},
      {[](L l) { return l.bonusStarsLabel(2); }, "Objectifs pour 2 \u00e9toiles"},
      {[](L l) { return l.bondTerm(0); }, "0 an"},
      {[](L l) { return l.bondTerm(5); }, "5 ans"},
      {[](L l) { return l.loanDetail("9,50 %", "Mensualit\u00e9", "120 \u20ac", 1); },
       "9,50 % \u00b7 Mensualit\u00e9 120 \u20ac \u00b7 1 mois restant"},
      {[](L l) { return l.courseInProgress("Compta", 0); },
       "En formation\u00a0: Compta \u00b7 0 mois restant"},
      {[](L l) { return l.insuranceWaiting(0); }, "La protection d\u00e9marre apr\u00e8s 0 mois"},
      {[](L l) { return l.withinMonths(12); }, "en 12 mois max"},
      {[](L l) { return l.briefingFullLength(12); },
       "Un niveau histoire\u00a0: les 12 mois se jouent tous, et les objectifs sont "
       "v\u00e9rifi\u00e9s "
       "\u00e0 la fin."},
  };
  const AppLocalizationsFr fr;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].render(fr), cases[i].expected) << "case " << i;
  }
}

TEST(TranslationFr, WordsFixedByTheToolkitOrTheGame) {
  const std::vector<TextCase> cases = {
      {[](L l) { return l.appTitle(); }, "Morvane"},
      {[](L l) { return l.settingsLicenses(); }, "Licences"},
      {[](L l) { return l.cardAvailable(); }, "Disponible"},
      {[](L l) { return l.maxLabel(); }, "Max"},
      {[](L l) { return l.settingsVolume("80%"); }, "Volume 80%"},
      {[](L l) { return l.levelNodeLabel("3", "Jour de loyer", "0"); },
       "Niveau 3\u00a0: Jour de loyer, 0 \u00e9toiles sur 3"},
      {[](L l) { return l.labelValue("Ce mois-ci", "+2.0%"); }, "Ce mois-ci\u00a0: +2.0%"},
      {[](L l) { return l.exitLoadPreview("12"); }, "Frais de sortie\u00a0: "},
      {[](L l) { return l.brokeragePreview("12"); }, "Frais de courtage\u00a0: "},
      {[](L l) { return l.totalCost("12"); }, "Total\u00a0: "},
      {[](L l) { return l.proceeds(""); }, "Tu re\u00e7ois\u00a0: "},
      {[](L l) { return l.seatsEndTitle(); }, "Quitter le conseil ?"},
  };
  const AppLocalizationsFr fr;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].render(fr), cases[i].expected) << "case " << i;
  }
}

struct PairCase {
  const char* label;
  Render first;
  Render second;
};

TEST(TranslationFr, KeysThatShareOneText) {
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
      {"termRdShort", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
      {"metricBusinesses", [](L l) { return l.metricBusinesses(); },
       [](L l) { return l.metricStocksDistinct(); }},
      {"propertyRentLabel", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
  };
  const AppLocalizationsFr fr;
  for (const PairCase& c : cases)
    EXPECT_EQ(c.first(fr), c.second(fr)) << c.label;
}

TEST(TranslationFr, KeysThatMustKeepTheirOwnText) {
  const std::vector<PairCase> cases = {
      {"buy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  const AppLocalizationsFr fr;
  for (const PairCase& c : cases)
    EXPECT_NE(c.first(fr), c.second(fr)) << c.label;
}

}  // namespace
}  // namespace morvane
