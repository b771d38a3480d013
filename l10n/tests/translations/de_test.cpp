// What the German texts must keep: fixed words, parameter order, the one forms
// that write a literal 1, and the texts that other keys share.

#include <gtest/gtest.h>

#include <vector>

#include "app_localizations_de.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Renders German messages with chosen arguments and compares the results with tables. Each row
// pairs a label with a lambda that calls one message, or with two lambdas where keys are compared,
// and the checkers from translation_checks.h go through the rows. Order tables name only the
// pieces that matter and leave the remaining wording free, while exact tables fix the whole text,
// so rewording a message listed there means changing its row too. The one catalogue is built on
// first use and shared as const by the tests, which need no order among themselves.
const AppLocalizations& german() {
  static const AppLocalizationsDe catalogue;
  return catalogue;
}

// Fixed words are listed as pieces next to the parameters where their place counts: the amount of
// hudChangeUp has to stand between "diesen Monat " and " im Plus".
TEST(TranslationDe, FixedWordsAndParametersStandInOrder) {
  // A row may cover just part of a message. loanDetail looks for "<I> <A>" as one piece, so these
  // two must be neighbours with a single blank between them, and the row says nothing about the
  // rate marker or the 7. In the same way the quoted titles are one piece with their quotation
  // marks, which lets nothing slip in between. Where integers are needed, the pairs 5 and 17 have
  // no digit in common, so neither can be found inside the other.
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
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("<M>", "<T>"); }, {"<M>", "<T>"}},
      // The fixed 3 of "von 3 Sternen" follows the stars.
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); }, {"<S>", "3"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("<P>", "<L>"); }, {"<P>", "<L>"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("<I>", "<N>", "<O>"); },
       {"<I>", "<N>", "<O>"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, "17"); }, {"5", "17"}},
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); }, {"<I> <A>"}},
      {"exitLoad", [](L l) { return l.exitLoad("<F>", 6); }, {"<F>", "6"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); }, {"<U>", "<N>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); }, {"<U>", "<L>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "Monat 1"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "H\u00e4lfte deines Gehalts"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips("[P]"); }, {"10 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6 Monate"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<R>"); }, {"6 Monate", "<R>"}},
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd("[P]", "[A]"); }, {"[P]", " [A] "}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); }, {"\u201e<L>\u201c"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u201e<L>\u201c"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u201eErste Schritte in Tarnel\u201c"}},
  };
  expectPiecesInOrder(german(), cases);
}

// German has two forms here: exactly 1 takes the singular, and the other counts, 0 included, take
// the plural. The row with -1 shows that the sign matters, since it expects "unter -1 Monaten" and
// not the singular.
TEST(TranslationDe, CountsChooseTheirForm) {
  // The plural noun depends on the sentence, with "Monaten" after "von" or "nach" but "Monate" in
  // "Noch 0 Monate", so the forms cannot be copied from one message to another. briefingFullLength
  // changes more than the noun: for 1 it says "Der ganze Monat wird gespielt" without a digit, for
  // 12 "Alle 12 Monate werden gespielt". starsWithinMonths has two counts, and its rows take both
  // nouns in the singular for 1 and 1 and both in the plural for 2 and 18. In prepayPreviewTenure
  // the noun follows the integer, giving "1 Monat statt 3".
  const std::vector<ExactCase> cases = {
      {"withinMonths 1", [](L l) { return l.withinMonths(1); }, "innerhalb von 1 Monat"},
      {"withinMonths 0", [](L l) { return l.withinMonths(0); }, "innerhalb von 0 Monaten"},
      {"withinMonths 12", [](L l) { return l.withinMonths(12); }, "innerhalb von 12 Monaten"},
      {"briefingMonthLimit 1", [](L l) { return l.briefingMonthLimit(1); }, "Zeitlimit: 1 Monat"},
      {"briefingFullLength 1", [](L l) { return l.briefingFullLength(1); },
       "Ein Story-Level: Der ganze Monat wird gespielt, und die Ziele werden am Ende "
       "gepr\u00fcft."},
      {"briefingFullLength 12", [](L l) { return l.briefingFullLength(12); },
       "Ein Story-Level: Alle 12 Monate werden gespielt, und die Ziele werden am Ende "
       "gepr\u00fcft."},
      {"campaignStarsLabel 1 1", [](L l) { return l.campaignStarsLabel(1, 1); }, "1 von 1 Stern"},
      {"campaignStarsLabel 0 30", [](L l) { return l.campaignStarsLabel(0, 30); },
       "0 von 30 Sternen"},
      {"starsWithinMonths 1 1", [](L l) { return l.starsWithinMonths(1, 1); },
       "1 Stern innerhalb von 1 Monat"},
      {"starsWithinMonths 2 18", [](L l) { return l.starsWithinMonths(2, 18); },
       "2 Sterne innerhalb von 18 Monaten"},
      {"goalsMonthsLeft 1", [](L l) { return l.goalsMonthsLeft(1); }, "Noch 1 Monat"},
      {"goalsMonthsLeft 0", [](L l) { return l.goalsMonthsLeft(0); }, "Noch 0 Monate"},
      {"bonusStarsLabel 2", [](L l) { return l.bonusStarsLabel(2); }, "Ziele f\u00fcr 2 Sterne"},
      {"jobLaidOff 1", [](L l) { return l.jobLaidOff(1); },
       "Zwischen zwei Jobs: noch 1 Monat ohne Gehalt"},
      {"jobLaidOff 3", [](L l) { return l.jobLaidOff(3); },
       "Zwischen zwei Jobs: noch 3 Monate ohne Gehalt"},
      {"resultBodyWon 1", [](L l) { return l.resultBodyWon(1); },
       "Du hast alle Ziele in 1 Monat erreicht."},
      {"depositTenure 1", [](L l) { return l.depositTenure(1); }, "1 Monat"},
      {"depositTenure 0", [](L l) { return l.depositTenure(0); }, "0 Monate"},
      {"cardTrap 600", [](L l) { return l.cardTrap("B", 600, "I"); },
       "Wenn du auf B nur das Minimum zahlst, dauert es 600 Monate und kostet I Zinsen."},
      {"bondTerm 1", [](L l) { return l.bondTerm(1); }, "1 Jahr"},
      {"bondTerm 5", [](L l) { return l.bondTerm(5); }, "5 Jahre"},
      {"insuranceWaiting 0", [](L l) { return l.insuranceWaiting(0); },
       "Schutz beginnt nach 0 Monaten"},
      {"prepayPreviewTenure 1 3", [](L l) { return l.prepayPreviewTenure(1, "3"); },
       "Abbezahlt in 1 Monat statt 3"},
      {"cgtShort -1", [](L l) { return l.cgtShort(-1); },
       "Kurzfristig (unter -1 Monaten gehalten)"},
  };
  expectExact(german(), cases);
}

// Buying and selling have two wordings each, a verb and a noun: "Kaufen" for buy but "Kauf" for
// orderSideBuy. Merging such keys would break these rows.
TEST(TranslationDe, WordsFixedByTheToolkitOrTheGame) {
  // settingsVolume inserts its argument as it comes, percent sign included, and adds none. The
  // last three messages are given 12, yet the expected text ends after the colon and blank, so the
  // number must not appear.
  const std::vector<ExactCase> cases = {
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "Lizenzen"},
      {"controlsController", [](L l) { return l.controlsController(); }, "Controller"},
      {"fundKindIndex", [](L l) { return l.fundKindIndex(); }, "Index"},
      {"cardLimit", [](L l) { return l.cardLimit(); }, "Limit"},
      {"sharesLabel", [](L l) { return l.sharesLabel(); }, "St\u00fcck"},
      {"buy", [](L l) { return l.buy(); }, "Kaufen"},
      {"orderSideBuy", [](L l) { return l.orderSideBuy(); }, "Kauf"},
      {"sell", [](L l) { return l.sell(); }, "Verkaufen"},
      {"orderSideSell", [](L l) { return l.orderSideSell(); }, "Verkauf"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "Lautst\u00e4rke 80%"},
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("12"); },
       "R\u00fccknahmegeb\u00fchr: "},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("12"); }, "Ordergeb\u00fchr: "},
      {"totalCost", [](L l) { return l.totalCost("12"); }, "Gesamt: "},
  };
  expectExact(german(), cases);
}

TEST(TranslationDe, KeysThatShareOneText) {
  // The first two pairs are the opposite of the Arabic rules, where the same keys must have
  // different texts. Which keys may share a text is decided for each language, so these rows
  // should not be copied between the tests.
  const std::vector<PairCase> cases = {
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"termFdShort termFd", [](L l) { return l.termFdShort(); }, [](L l) { return l.termFd(); }},
      {"propertyRentLabel customRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.customRent(); }},
  };
  expectSameTexts(german(), cases);
}

TEST(TranslationDe, KeysThatMustKeepTheirOwnText) {
  // sharesLabel is fixed as "Stück" in the exact table, so assetsStocks needs another word.
  // propertyRentLabel shares its text with customRent but must differ from catRent, from which it
  // follows that customRent and catRent differ as well.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
  };
  expectDifferentTexts(german(), cases);
}

}  // namespace
}  // namespace morvane
