// What the Spanish texts must keep: fixed words and literals, parameters in the
// English order, the one forms that write a literal 1, and the texts that other
// keys or the toolkit share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_localizations_es.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Checks Spanish messages mostly through tables of lambdas that are rendered and judged by the
// checkers from translation_checks.h. The tests fall into three suites: texts with their literals
// and parameters, plural forms, and keys that share or must not share a wording. Two tests work
// without a table because they need only a few direct calls on the catalogue. The accessor returns
// the Spanish class itself, and the single const instance behind it is built at the first call and
// used by all the tests.
const AppLocalizationsEs& spanish() {
  static const AppLocalizationsEs instance;
  return instance;
}

// Only the listed pieces are fixed, so a translator can reword the rest of a message as long as
// the parameters do not change places.
TEST(TranslationEsTexts, ParametersKeepTheEnglishOrderWithTheirFixedWords) {
  // Pieces that join two markers also fix what stands between them: "<P>/<M>" allows only the
  // slash, and "<N> × <T>" only the sign with its two blanks. orderLine takes four arguments, but
  // the row looks at just those two. In levelNodeLabel the blanks around the 3 keep it apart from
  // a longer number such as 30.
  const std::vector<OrderCase> cases = {
      {"guideProgress", [](L l) { return l.guideProgress("<O>", "<T>"); }, {"<O>", "<T>"}},
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("<U>", "<T>", "<P>", "<M>"); },
       {"<U>", "<T>", " \u00b7 ", "<P>/<M>"}},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("<S>"); }, {"<S>"}},
      {"levelNodeLabel",
       [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>", " de 3 "}},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("<M>", "<L>"); }, {"<M>", "<L>"}},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("<M>", "<T>"); }, {"<M>", "<T>"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); }, {"<I> <A>"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("<P>", "<L>"); }, {"<P>", "<L>"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, "17"); }, {"5", "17"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("<I>", "<N>", "<O>"); },
       {"<I>", "<N>", "<O>"}},
      {"exitLoad", [](L l) { return l.exitLoad("<F>", 6); }, {"<F>", "6"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); }, {"<U>", "<N>"}},
      {"ownedShares", [](L l) { return l.ownedShares("<S>", "<C>"); }, {"<S>", " \u00b7 ", "<C>"}},
      {"orderLine",
       [](L l) { return l.orderLine("<D>", "<N>", "<T>", "<P>"); },
       {"<N> \u00d7 <T>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); }, {"<U>", "<L>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
  };
  expectPiecesInOrder(spanish(), cases);
}

TEST(TranslationEsTexts, LiteralsThatEveryLanguageWrites) {
  // orderHint changes its whole phrase with the count and not just the noun, "al cabo de 1 mes"
  // against "a los 3 meses", hence a row for each form. The " o menos" in the month limits says
  // that the last month still counts, so 12 means up to and including 12. The level titles are one
  // piece with their curly quotation marks, so straight marks or an inner blank fail.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd("[P]", "[A]"); }, {"[P]", " [A] "}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "la mitad de tu sueldo"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u201cPrimeros d\u00edas en Tarnel\u201d"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); }, {"\u201c<L>\u201d"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u201c<L>\u201d"}},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, {"en ", "12", " o menos"}},
      {"starsWithinMonths",
       [](L l) { return l.starsWithinMonths(2, 18); },
       {"2", "18", " o menos"}},
      {"orderHint one", [](L l) { return l.orderHint(1); }, {"al cabo de 1 mes"}},
      {"orderHint other", [](L l) { return l.orderHint(3); }, {"a los 3 meses"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<P>"); }, {" 6 ", "<P>"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {" 6 "}},
      {"auctionBody", [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); }, {"20 a\u00f1os"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "mes 1"}},
  };
  expectPiecesInOrder(spanish(), cases);
}

// The messages handed <X> accept an argument and must not show it: the expected texts stop after
// the colon and the blank.
TEST(TranslationEsTexts, FixedTextsAndUnusedParameters) {
  // labelValue puts the colon directly after the label, without the no-break space that the French
  // text has there. settingsVolume relies on the caller for the percent sign.
  const std::vector<ExactCase> cases = {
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
  expectExact(spanish(), cases);
}

TEST(TranslationEsPlurals, OneFormWritesALiteralOneAndOtherCountsTakeTheOtherForm) {
  // Only the number 1 takes the singular. 21 is tried because some languages choose by the last
  // digit, while Spanish says "21 meses"; 0 takes the plural too. The verb has to follow along
  // with the noun, as in "Queda 1 mes" against "Quedan 0 meses". The row with 1 and 1 for
  // starsWithinMonths checks that both of its nouns turn singular.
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
      {"bonusStarsLabel 2", [](L l) { return l.bonusStarsLabel(2); }, "Objetivos para 2 estrellas"},
      {"bondTerm 1", [](L l) { return l.bondTerm(1); }, "1 a\u00f1o"},
      {"bondTerm 5", [](L l) { return l.bondTerm(5); }, "5 a\u00f1os"},
      {"cgtShort 1", [](L l) { return l.cgtShort(1); }, "Corto plazo (menos de 1 mes)"},
      {"insuranceWaiting 0", [](L l) { return l.insuranceWaiting(0); },
       "La protecci\u00f3n empieza tras 0 meses"},
  };
  expectExact(spanish(), cases);
}

// The sentence for one month says "el único mes" where the other messages write a literal 1. Only
// this fragment is fixed, which leaves the rest of the long sentence open to rewording.
TEST(TranslationEsPlurals, StoryLevelNamesTheSingleMonthInWords) {
  const std::string one = spanish().briefingFullLength(1);
  EXPECT_NE(one.find("se juega el \u00fanico mes"), std::string::npos) << one;
  const std::string twelve = spanish().briefingFullLength(12);
  EXPECT_NE(twelve.find("12 meses"), std::string::npos) << twelve;
  // Finding the 12 is not enough, since the text could still carry the words of the form for one
  // month; "único" must be gone.
  EXPECT_EQ(twelve.find("\u00fanico"), std::string::npos) << twelve;
}

TEST(TranslationEsShared, KeysThatShowTheSameText) {
  // The rows tie keys together, not wordings, so changing one text of a pair means changing the
  // other. Several pairs hold for Spanish and not elsewhere: German has separate words for
  // sharesLabel and assetsStocks, and both German and French keep buy apart from orderSideBuy.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"buy orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
  };
  expectSameTexts(spanish(), cases);
}

// Here the short and the full name must differ, whereas termRdShort and termRd are required to be
// the same in the test above.
TEST(TranslationEsShared, ShortFixedDepositNameIsItsOwnWord) {
  EXPECT_NE(spanish().termFdShort(), spanish().termFd());
}

}  // namespace
}  // namespace morvane
