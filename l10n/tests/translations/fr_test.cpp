// What the French texts must keep: the no-break spaces of French typography,
// fixed words, parameter order, the one form that also serves 0, and the texts
// that other keys share.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_localizations_fr.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Guards the French catalogue in two ways. The first two tests fetch the texts by key through
// messageTexts and scan them byte by byte for French spacing, so a new message is covered without
// adding a row. The others render chosen messages through lambdas and leave the comparison to the
// checkers from translation_checks.h. The no-break space is written out in those expected texts as
// well, so a change of spacing shows up in both kinds of test. The catalogue is one const static,
// built on first use and shared by the rendering tests.
const AppLocalizations& french() {
  static const AppLocalizationsFr catalogue;
  return catalogue;
}

// Two bytes long in UTF-8, which is why it is a string and not a char, and why the checks below
// step back by its size and not by 1.
const std::string kNbsp = "\u00a0";

// Of the tutorial's texts only those with "!" or ":" hold a no-break space, before that mark.
TEST(TranslationFr, TutorialTextsHoldNoOtherInvisibleSpace) {
  const std::map<std::string, std::string> texts = messageTexts("fr");
  // These keys are left out because they hold no-break spaces for a good reason. Their marks are
  // still checked by the punctuation test below. A tutorial text that gains a colon or an
  // exclamation mark has to be added here.
  const std::set<std::string> spaced = {"tutorialWelcome", "tutorialCash", "tutorialOpenRd",
                                        "tutorialFinish"};
  for (const auto& [key, text] : texts) {
    // rfind with position 0 can match only at the very start, so this skips the keys that do not
    // begin with "tutorial" as well as the exempt ones.
    if (key.rfind("tutorial", 0) != 0 || spaced.count(key) != 0) continue;
    EXPECT_EQ(text.find(kNbsp), std::string::npos) << key;
  }
  // Here at() throws if the key is gone, so removing or renaming tutorialDeposits fails the test
  // instead of passing unnoticed.
  EXPECT_EQ(texts.at("tutorialDeposits").find("\u00ab"), std::string::npos);
}

TEST(TranslationFr, PunctuationIsSpacedWithNoBreakSpaces) {
  const std::map<std::string, std::string> texts = messageTexts("fr");
  // Without this stop an empty map would let the loop below run zero times and the test pass with
  // nothing checked.
  ASSERT_FALSE(texts.empty());
  // Every text, the board seats' title and body among them: a plain space would let the mark
  // open the next line alone.
  for (const auto& [key, text] : texts) {
    const std::string& space = kNbsp;
    // Going byte by byte is sound for these four marks: they are ASCII, and in UTF-8 no byte of a
    // longer character has an ASCII value.
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == ':' || c == ';' || c == '?' || c == '!') {
        EXPECT_TRUE(at >= space.size() && text.compare(at - space.size(), space.size(), space) == 0)
            << key << ": \"" << c << "\" at " << at << " lacks its space";
      }
    }
    for (std::size_t at = text.find("\u00bb"); at != std::string::npos;
         at = text.find("\u00bb", at + 1)) {
      // Same guard as above: a closing guillemet at the very start fails the check and does not
      // reach the subtraction.
      EXPECT_TRUE(at >= kNbsp.size() && text.compare(at - kNbsp.size(), kNbsp.size(), kNbsp) == 0)
          << key << ": closing guillemet lacks its no-break space";
    }
    for (std::size_t at = text.find("\u00ab"); at != std::string::npos;
         at = text.find("\u00ab", at + 1)) {
      // The 2 is the length of the opening guillemet in UTF-8. No length test is needed, since a
      // match guarantees that at + 2 is at most the size of the text; if the guillemet is the last
      // character, the comparison sees an empty rest and fails.
      EXPECT_EQ(text.compare(at + 2, kNbsp.size(), kNbsp), 0)
          << key << ": opening guillemet lacks its no-break space";
    }
  }
}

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
      {"hudChangeUp", [](L l) { return l.hudChangeUp("<A>"); }, {"<A>"}},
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
      {"ownedShares", [](L l) { return l.ownedShares("<S>", "<C>"); }, {"<S>", " \u00b7 ", "<C>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); }, {"<U>", "<L>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("<C>"); }, {"<C>", "mois 1"}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>", "moiti\u00e9 de ton salaire"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips("[P]"); }, {"10 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6 mois"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<R>"); }, {"6 mois", "<R>"}},
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"Maya"}},
      {"tutorialOpenRd",
       [](L l) { return l.tutorialOpenRd("[P]", "[A]"); },
       {"[P]\u00a0:", " [A] "}},
      {"guideDiscoverIn",
       [](L l) { return l.guideDiscoverIn("<L>"); },
       {"\u00ab\u00a0<L>\u00a0\u00bb"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u00ab\u00a0<L>\u00a0\u00bb"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u00ab\u00a0Premiers pas \u00e0 Tarnel\u00a0\u00bb"}},
  };
  expectPiecesInOrder(french(), cases);
}

// French counts 0 as one; its many forms (a million and more) read like the other forms.
TEST(TranslationFr, CountsChooseTheirForm) {
  // "mois" is the same in singular and plural, so the ending of "restant" or "restants" is what
  // shows the chosen form. In campaignStarsLabel the first count decides the noun: 0 of 30 gives
  // "0 étoile sur 30", although 30 alone would ask for the plural. The row with a million also
  // fixes that the number is written without separators between its digits.
  const std::vector<ExactCase> cases = {
      {"goalsMonthsLeft 0", [](L l) { return l.goalsMonthsLeft(0); }, "0 mois restant"},
      {"goalsMonthsLeft 1", [](L l) { return l.goalsMonthsLeft(1); }, "1 mois restant"},
      {"goalsMonthsLeft 2", [](L l) { return l.goalsMonthsLeft(2); }, "2 mois restants"},
      {"goalsMonthsLeft 1000000", [](L l) { return l.goalsMonthsLeft(1000000); },
       "1000000 mois restants"},
      {"campaignStarsLabel 0 30", [](L l) { return l.campaignStarsLabel(0, 30); },
       "0 \u00e9toile sur 30"},
      {"campaignStarsLabel 2 3", [](L l) { return l.campaignStarsLabel(2, 3); },
       "2 \u00e9toiles sur 3"},
      {"campaignStarsLabel 1 1", [](L l) { return l.campaignStarsLabel(1, 1); },
       "1 \u00e9toile sur 1"},
      {"starsWithinMonths 1 1", [](L l) { return l.starsWithinMonths(1, 1); },
       "1 \u00e9toile en 1 mois maximum"},
      {"bonusStarsLabel 2", [](L l) { return l.bonusStarsLabel(2); },
       "Objectifs pour 2 \u00e9toiles"},
      {"bondTerm 0", [](L l) { return l.bondTerm(0); }, "0 an"},
      {"bondTerm 5", [](L l) { return l.bondTerm(5); }, "5 ans"},
      {"loanDetail 1",
       [](L l) { return l.loanDetail("9,50 %", "Mensualit\u00e9", "120 \u20ac", 1); },
       "9,50 % \u00b7 Mensualit\u00e9 120 \u20ac \u00b7 1 mois restant"},
      {"courseInProgress 0", [](L l) { return l.courseInProgress("Compta", 0); },
       "En formation\u00a0: Compta \u00b7 0 mois restant"},
      {"insuranceWaiting 0", [](L l) { return l.insuranceWaiting(0); },
       "La protection d\u00e9marre apr\u00e8s 0 mois"},
      {"withinMonths 12", [](L l) { return l.withinMonths(12); }, "en 12 mois max"},
      {"briefingFullLength 12", [](L l) { return l.briefingFullLength(12); },
       "Un niveau histoire\u00a0: les 12 mois se jouent tous, et les objectifs sont "
       "v\u00e9rifi\u00e9s "
       "\u00e0 la fin."},
  };
  expectExact(french(), cases);
}

// levelNodeLabel gets its stars as a string and expects "0 étoiles sur 3" with a fixed plural,
// while campaignStarsLabel gets an integer and writes "0 étoile". The two rows are not meant to be
// brought into line with each other.
TEST(TranslationFr, WordsFixedByTheToolkitOrTheGame) {
  // The messages called with 12 must not show it; their text ends with the no-break space, the
  // colon and a plain blank. That last blank is an ordinary one, since French asks for the
  // no-break space before the mark and not after it.
  const std::vector<ExactCase> cases = {
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "Licences"},
      {"cardAvailable", [](L l) { return l.cardAvailable(); }, "Disponible"},
      {"maxLabel", [](L l) { return l.maxLabel(); }, "Max"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); }, "Volume 80%"},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("3", "Jour de loyer", "0"); },
       "Niveau 3\u00a0: Jour de loyer, 0 \u00e9toiles sur 3"},
      {"labelValue", [](L l) { return l.labelValue("Ce mois-ci", "+2.0%"); },
       "Ce mois-ci\u00a0: +2.0%"},
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("12"); }, "Frais de sortie\u00a0: "},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("12"); },
       "Frais de courtage\u00a0: "},
      {"totalCost", [](L l) { return l.totalCost("12"); }, "Total\u00a0: "},
      {"proceeds", [](L l) { return l.proceeds(""); }, "Tu re\u00e7ois\u00a0: "},
      {"seatsEndTitle", [](L l) { return l.seatsEndTitle(); }, "Quitter le conseil\u00a0?"},
  };
  expectExact(french(), cases);
}

TEST(TranslationFr, KeysThatShareOneText) {
  // metricBusinesses and metricStocksDistinct are tied together only in the French table, so
  // giving one of them a new wording means changing the other too.
  const std::vector<PairCase> cases = {
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"termFdShort termFd", [](L l) { return l.termFdShort(); }, [](L l) { return l.termFd(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
      {"metricBusinesses metricStocksDistinct", [](L l) { return l.metricBusinesses(); },
       [](L l) { return l.metricStocksDistinct(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
  };
  expectSameTexts(french(), cases);
}

TEST(TranslationFr, KeysThatMustKeepTheirOwnText) {
  // The same pairs must be equal in Arabic and Spanish. In French, as in German, the action and
  // the side of an order need different words, so reusing one text for both keys fails here.
  const std::vector<PairCase> cases = {
      {"buy orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  expectDifferentTexts(french(), cases);
}

}  // namespace
}  // namespace morvane
