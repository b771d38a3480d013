// What the Spanish texts must keep: fixed words and literals, parameters in the
// English order, the one forms that write a literal 1, and the texts that other
// keys or the toolkit share.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_localizations_es.h"

namespace morvane {
namespace {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;

const AppLocalizationsEs& spanish() {
  static const AppLocalizationsEs instance;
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

struct OrderCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
};

TEST(TranslationEsTexts, ParametersKeepTheEnglishOrderWithTheirFixedWords) {
  const std::vector<OrderCase> cases = {
      {"noteYearlyReview", [](L l) { return l.noteYearlyReview("<C>"); }, {"<C>"}},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("<L>", "<M>"); },
       {"<L>", " \u00b7 ", "<M>"}},
      {"guideProgress", [](L l) { return l.guideProgress("<O>", "<T>"); }, {"<O>", "<T>"}},
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("<U>", "<T>", "<P>", "<M>"); },
       {"<U>", "<T>", " \u00b7 ", "<P>/<M>"}},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("<S>"); }, {"<S>"}},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>", " de 3 "}},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("<M>", "<L>"); }, {"<M>", "<L>"}},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("<M>", "<T>"); }, {"<M>", "<T>"}},
      {"savingsBody", [](L l) { return l.savingsBody("<R>", "<I>"); }, {"<R>", "<I>"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress", [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); },
       {"<R>", " \u00b7 ", "<I> <A>", " \u00b7 ", "7"}},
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
      {"sipDetail", [](L l) { return l.sipDetail("<A>", "<N>"); }, {"<A>", " \u00b7 ", "<N>"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); },
       {"\u2248 ", "<U>", "<N>"}},
      {"cgtBody", [](L l) { return l.cgtBody("<S>", "<L>"); }, {"<S>", "<L>"}},
      {"chartPrice", [](L l) { return l.chartPrice(4, "<F>", "<L>"); }, {"4", "<F>", "<L>"}},
      {"ownedShares", [](L l) { return l.ownedShares("<S>", "<C>"); },
       {"<S>", " \u00b7 ", "<C>"}},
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
    expectInOrder(c.render(spanish()), c.pieces);
  }
}

TEST(TranslationEsTexts, LiteralsThatEveryLanguageWrites) {
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd(); }, {" 400 "}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips(); }, {"10"}},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("<P>"); },
       {"<P>%"}},
      {"violationDebtToIncome", [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "la mitad de tu sueldo"}},
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, {"Rovorode"}},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u201cPrimeros d\u00edas en Tarnel\u201d"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); },
       {"\u201c<L>\u201d"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u201c<L>\u201d"}},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, {"en ", "12", " o menos"}},
      {"starsWithinMonths", [](L l) { return l.starsWithinMonths(2, 18); },
       {"2", "18", " o menos"}},
      {"orderHint one", [](L l) { return l.orderHint(1); }, {"al cabo de 1 mes"}},
      {"orderHint other", [](L l) { return l.orderHint(3); }, {"a los 3 meses"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<P>"); }, {" 6 ", "<P>"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {" 6 "}},
      {"auctionBody", [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"<E>", "<D>%", "20 a\u00f1os", "<F>%"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "mes 1"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, {"\u2212<P>"}},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("<B>", "<P>", "<F>", "<R>"); },
       {"<B>", "<P>", "<F>", "<R>"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.key);
    expectInOrder(c.render(spanish()), c.pieces);
  }
}

TEST(TranslationEsTexts, PercentSignsComeOnlyFromWhereTheyBelong) {
  // The stake arrives with its own "%"; the down payment gets it from the text.
  const std::string stake = spanish().violationStakeTooSmall("20%");
  EXPECT_NE(stake.find("20%"), std::string::npos) << stake;
  EXPECT_EQ(stake.find("%%"), std::string::npos) << stake;
  EXPECT_EQ(stake.find('%'), stake.rfind('%')) << stake;
  const std::string down = spanish().violationInvalidDownPayment("20");
  EXPECT_EQ(down.find('%'), down.rfind('%')) << down;
}

struct ExactCase {
  const char* key;
  Render render;
  const char* expected;
};

TEST(TranslationEsTexts, FixedTextsAndUnusedParameters) {
  const std::vector<ExactCase> cases = {
      {"appTitle", [](L l) { return l.appTitle(); }, "Morvane"},
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "Licencias"},
      {"close", [](L l) { return l.close(); }, "Cerrar"},
      {"back", [](L l) { return l.back(); }, "Atr\u00e1s"},
      {"cardAvailable", [](L l) { return l.cardAvailable(); }, "Disponible"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "Volumen 80%"},
      {"labelValue", [](L l) { return l.labelValue("<L>", "<V>"); }, "<L>: <V>"},
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("<X>"); },
       "Comisi\u00f3n de salida: "},
      {"proceeds", [](L l) { return l.proceeds(""); }, "Recibes: "},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("<X>"); },
       "Comisi\u00f3n de corretaje: "},
      {"totalCost", [](L l) { return l.totalCost("<X>"); }, "Total: "},
  };
  for (const ExactCase& c : cases) {
    EXPECT_EQ(c.render(spanish()), c.expected) << c.key;
  }
}

TEST(TranslationEsPlurals, OneFormWritesALiteralOneAndOtherCountsTakeTheOtherForm) {
  const std::vector<ExactCase> cases = {
      {"depositTenure 1", [](L l) { return l.depositTenure(1); }, "1 mes"},
      {"depositTenure 0", [](L l) { return l.depositTenure(0); }, "0 meses"},
      {"depositTenure 21", [](L l) { return l.depositTenure(21); }, "21 meses"},
      {"withinMonths 1", [](L l) { return l.withinMonths(1); }, "en 1 mes o menos"},
      {"briefingMonthLimit 24", [](L l) { return l.briefingMonthLimit(24); },
       "L\u00edmite de tiempo: 24 meses"},
      {"campaignStarsLabel 0 of 30", [](L l) { return l.campaignStarsLabel(0, 30); },
       "0 de 30 estrellas"},
      {"campaignStarsLabel 1 of 1", [](L l) { return l.campaignStarsLabel(1, 1); },
       "1 de 1 estrella"},
      {"starsWithinMonths 1 and 1", [](L l) { return l.starsWithinMonths(1, 1); },
       "1 estrella en 1 mes o menos"},
      {"goalsMonthsLeft 1", [](L l) { return l.goalsMonthsLeft(1); }, "Queda 1 mes"},
      {"goalsMonthsLeft 0", [](L l) { return l.goalsMonthsLeft(0); }, "Quedan 0 meses"},
      {"bonusStarsLabel 2", [](L l) { return l.bonusStarsLabel(2); },
       "Objetivos para 2 estrellas"},
      {"bondTerm 1", [](L l) { return l.bondTerm(1); }, "1 a\u00f1o"},
      {"bondTerm 5", [](L l) { return l.bondTerm(5); }, "5 a\u00f1os"},
      {"cgtShort 1", [](L l) { return l.cgtShort(1); }, "Corto plazo (menos de 1 mes)"},
      {"insuranceWaiting 0", [](L l) { return l.insuranceWaiting(0); },
       "La protecci\u00f3n empieza tras 0 meses"},
  };
  for (const ExactCase& c : cases) {
    EXPECT_EQ(c.render(spanish()), c.expected) << c.key;
  }
}

TEST(TranslationEsPlurals, StoryLevelNamesTheSingleMonthInWords) {
  const std::string one = spanish().briefingFullLength(1);
  EXPECT_NE(one.find("se juega el \u00fanico mes"), std::string::npos) << one;
  const std::string twelve = spanish().briefingFullLength(12);
  EXPECT_NE(twelve.find("12 meses"), std::string::npos) << twelve;
  EXPECT_EQ(twelve.find("\u00fanico"), std::string::npos) << twelve;
}

struct SamePair {
  const char* keys;
  Render first;
  Render second;
};

TEST(TranslationEsShared, KeysThatShowTheSameText) {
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
      {"buy orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
      {"buyBondTitle buyPropertyTitle", [](L l) { return l.buyBondTitle("<X>"); },
       [](L l) { return l.buyPropertyTitle("<X>"); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"wellbeingTitle metricWellbeing", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"catRdInstallment termRd", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
  };
  for (const SamePair& p : pairs) {
    EXPECT_EQ(p.first(spanish()), p.second(spanish())) << p.keys;
  }
}

TEST(TranslationEsShared, ShortFixedDepositNameIsItsOwnWord) {
  EXPECT_NE(spanish().termFdShort(), spanish().termFd());
}

std::map<std::string, std::string> rawTexts() {
  std::ifstream in(std::string(MORVANE_L10N_MESSAGES) + "/es.json");
  const nlohmann::json json = nlohmann::json::parse(in);
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : json.items()) texts[key] = value.get<std::string>();
  return texts;
}

TEST(TranslationEsFile, NoInvisibleSpacesOrMarks) {
  // Only French uses no-break spaces; nothing else invisible belongs in Spanish.
  const std::vector<std::string> invisible = {"\u00a0", "\u202f", "\u2009", "\u200b",
                                              "\u200e", "\u200f", "\u2066", "\u2069"};
  for (const auto& [key, text] : rawTexts()) {
    for (const std::string& mark : invisible) {
      EXPECT_EQ(text.find(mark), std::string::npos) << key;
    }
  }
}

TEST(TranslationEsFile, ViolationsAndNotesEachHaveTheirOwnText) {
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
