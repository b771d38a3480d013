// What the Russian texts must keep: the wordings fixed for Russian, parameters in
// the English order, the four plural forms that always write the count, the
// lower-case short deposit names, and the texts that other keys or the toolkit
// share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_localizations_ru.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// The tests in this file read their texts from this one catalogue. Most hand it, with a table of
// cases, to a check from translation_checks.h; the others call its messages directly. As a
// function-local static it is built at the first call and lives until the program ends, so the
// returned reference stays valid in every test.
const AppLocalizationsRu& russian() {
  static const AppLocalizationsRu instance;
  return instance;
}

// The whole text is compared, so a marker in the expected string also fixes which argument goes
// where: swapping "<U>" and "<T>" in achievementsProgress fails here. Labels that take a value
// without showing it are called with "<X>", and the expected text ends after the colon and blank,
// so a value that slipped in would fail.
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
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); },
       "\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u0438"},
      {"close", [](L l) { return l.close(); }, "\u0417\u0430\u043a\u0440\u044b\u0442\u044c"},
      {"back", [](L l) { return l.back(); }, "\u041d\u0430\u0437\u0430\u0434"},
      {"settingsVolume", [](L l) { return l.settingsVolume("80%"); },
       "\u0413\u0440\u043e\u043c\u043a\u043e\u0441\u0442\u044c 80%"},
      {"labelValue", [](L l) { return l.labelValue("<L>", "<V>"); }, "<L>: <V>"},
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("<X>"); },
       "\u041a\u043e\u043c\u0438\u0441\u0441\u0438\u044f \u0437\u0430 "
       "\u0432\u044b\u0445\u043e\u0434: "},
      {"proceeds", [](L l) { return l.proceeds(""); },
       "\u0422\u044b \u043f\u043e\u043b\u0443\u0447\u0438\u0448\u044c: "},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("<X>"); },
       "\u0411\u0440\u043e\u043a\u0435\u0440\u0441\u043a\u0430\u044f "
       "\u043a\u043e\u043c\u0438\u0441\u0441\u0438\u044f: "},
      {"totalCost", [](L l) { return l.totalCost("<X>"); }, "\u0418\u0442\u043e\u0433\u043e: "},
  };
  // A wrong wording does not stop the loop; each mismatch is reported with its key in the same
  // run.
  expectExact(russian(), cases);
}

// Each piece is searched from the end of the piece before it, so other words may stand between two
// pieces, but they may not swap or overlap. Parameters that a row leaves out, such as "<R>" in
// loanDetail, are not checked by that row.
TEST(TranslationRuTexts, ParametersKeepTheEnglishOrderWithTheirFixedWords) {
  // A piece that holds two markers, such as "<I>: <A>", allows nothing but the colon and blank
  // between them, and each marker in it is still counted on its own. Plain numbers are chosen so
  // that one is not part of another: with 5 and "17", a text that wrote 17 first would find "5"
  // only after it and then miss "17".
  const std::vector<OrderCase> cases = {
      {"storeSignedIn", [](L l) { return l.storeSignedIn("<S>"); }, {"<S>"}},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("<S>"); }, {"<S>"}},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("<S>"); }, {"<S>"}},
      {"levelNodeLabel",
       [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>", " \u0438\u0437 3 "}},
      {"hudMonthOf", [](L l) { return l.hudMonthOf("<M>", "<L>"); }, {"<M>", "<L>"}},
      {"depositProgress", [](L l) { return l.depositProgress("<H>", "<T>"); }, {"<H>", "<T>"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("<P>", "<T>", "<M>"); },
       {"<P>", "<T>", " \u00b7 ", "<M>"}},
      // Russian joins the instalment's name and amount with a colon.
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<I>", "<A>", 7); }, {"<I>: <A>"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("<P>", "<L>"); }, {"<P>", "<L>"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, "17"); }, {"5", "17"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("<I>", "<N>", "<O>"); },
       {"<I>", "<N>", "<O>"}},
      {"exitLoad", [](L l) { return l.exitLoad("<F>", 6); }, {"<F>", "6"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); }, {"<U>", "<N>"}},
      {"orderLine",
       [](L l) { return l.orderLine("<D>", "<N>", "<T>", "<P>"); },
       {"<N> \u00d7 <T>"}},
      // 4 takes the few form, which must write its count too.
      {"chartPrice", [](L l) { return l.chartPrice(4, "<F>", "<L>"); }, {"4", "<F>", "<L>"}},
      {"chartNetWorth", [](L l) { return l.chartNetWorth(4, "<F>", "<T>"); }, {"4", "<F>", "<T>"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("<U>", "<L>"); }, {"<U>", "<L>"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("<P>", "<D>"); }, {"<P>", "<D>"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("<I>", "<S>", "<O>"); },
       {"<I>", "<S>", "<O>"}},
  };
  // A missing piece ends only its own case, because the ASSERT leaves the helper called for that
  // case. The remaining cases still run, and the trace names the key.
  expectPiecesInOrder(russian(), cases);
}

// The rows fix what Russian itself must write around the parameters: a name, a spelled-out half of
// the salary, numbers with their words, and the marks « and » that enclose a title.
TEST(TranslationRuTexts, LiteralsNamesAndQuotationMarks) {
  // Blanks inside a piece count. " 6 " is not found in "16 " or "6%", and " [A] " asks for a blank
  // on both sides of the amount. "«<L>»" as one piece demands that the quotation marks touch the
  // parameter.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"\u041c\u0430\u0439\u0438"}},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd("[P]", "[A]"); }, {"[P]", " [A] "}},
      {"violationDebtToIncome",
       [](L l) { return l.violationDebtToIncome("<L>"); },
       {"<L>",
        "\u043f\u043e\u043b\u043e\u0432\u0438\u043d\u0443 "
        "\u0442\u0432\u043e\u0435\u0439 \u0437\u0430\u0440\u043f\u043b\u0430\u0442\u044b"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"\u00ab\u041f\u0435\u0440\u0432\u044b\u0435 \u0434\u043d\u0438 \u0432 "
        "\u0422\u0430\u0440\u043d\u0435\u043b\u0435\u00bb"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("<L>"); }, {"\u00ab<L>\u00bb"}},
      {"levelLocked", [](L l) { return l.levelLocked("<L>"); }, {"\u00ab<L>\u00bb"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("<P>"); }, {" 6 ", "\u2014", "<P>"}},
      {"saleGainLine", [](L l) { return l.saleGainLine("<G>"); }, {"<G>", " \u2014 "}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {" 6 "}},
      {"auctionBody",
       [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"20 \u043b\u0435\u0442"}},
      {"housingIndexLine",
       [](L l) { return l.housingIndexLine("<C>"); },
       {"<C>", "\u043c\u0435\u0441\u044f\u0446\u0430 1"}},
  };
  // Only markers are held to a single appearance here. A plain piece such as the dash may stand
  // elsewhere in the text as well, as long as one stands in its place in the order.
  expectPiecesInOrder(russian(), cases);
}

// Russian one forms also serve 21, 31, ...; few serves 2-4, 22-24; many serves
// 0, 5-20, 25-30. Every form writes the count.
TEST(TranslationRuPlurals, CountsChooseOneFewOrMany) {
  // The counts sit at the edges of the rule. 21 and 11 both end in 1, yet 21 reads "месяц" and 11
  // reads "месяцев", so a choice by the last digit alone fails at 11. Other words can change with
  // the form too: goalsMonthsLeft has "Остался" for 21 and "Осталось" for 0. In starsWithinMonths
  // each count picks its own form, so 2 and 18 give few for the stars and many for the months.
  const std::vector<ExactCase> cases = {
      {"withinMonths 1", [](L l) { return l.withinMonths(1); },
       "\u0437\u0430 1 \u043c\u0435\u0441\u044f\u0446"},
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
       "\u041e\u0441\u0442\u0430\u043b\u043e\u0441\u044c 0 "
       "\u043c\u0435\u0441\u044f\u0446\u0435\u0432"},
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
  // The first field of a case is only a label for the failure message, so it can carry the count
  // beside the key.
  expectExact(russian(), cases);
}

// 1 and 21 take the one form, 2 the few form and 5 the many form. 21 is there because a one form
// with a fixed "1" in its words would pass for 1 and be caught only by 21.
TEST(TranslationRuPlurals, StoryLevelWritesTheCountInEveryForm) {
  for (const int months : {1, 2, 5, 21}) {
    const std::string text = russian().briefingFullLength(months);
    // The blanks on both sides make this a search for the whole number: " 1 " is not found in " 21
    // ". The text must therefore write the count between two blanks, not at its edge or against a
    // punctuation mark.
    EXPECT_NE(text.find(" " + std::to_string(months) + " "), std::string::npos) << text;
  }
}

// These pairs add to the table in shared_test.cpp, which runs over Russian too. A pair belongs
// here when it is required of Russian but not of every language.
TEST(TranslationRuShared, KeysThatShowTheSameText) {
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
  };
  // Only equality is checked, so rewording one key means rewording its partner in the same change.
  expectSameTexts(russian(), cases);
}

// Whole strings are compared, so this catches a text that was copied from one key of a pair to the
// other.
TEST(TranslationRuShared, ButtonsAndOrderSidesAreDifferentWords) {
  // A button says what to do ("buy"); an order's side names the deal ("purchase").
  EXPECT_NE(russian().buy(), russian().orderSideBuy());
  EXPECT_NE(russian().sell(), russian().orderSideSell());
}

// True for a UTF-8 text that starts with a small Cyrillic letter (а–я, ё).
bool startsWithSmallCyrillic(const std::string& text) {
  // A Cyrillic letter takes two bytes in UTF-8, so an empty or one-byte text cannot start with
  // one. The test also keeps the read of text[1] in range.
  if (text.size() < 2) return false;
  // Where char is signed, the byte 0xD0 reads as -48 and would never equal 0xD0, which is 208. The
  // cast makes the comparisons below work on either kind of platform.
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto next = static_cast<unsigned char>(text[1]);
  // The letters а (U+0430) to п (U+043F) are the bytes D0 B0 to D0 BF. Capital А (U+0410) is D0
  // 90, below the range, and so gives false.
  if (lead == 0xD0) return next >= 0xB0 && next <= 0xBF;
  // The alphabet goes on under the next lead byte: р (U+0440) is D1 80 and я (U+044F) is D1 8F.
  // The letter ё (U+0451) lies outside that run, at D1 91, and needs its own test.
  if (lead == 0xD1) return (next >= 0x80 && next <= 0x8F) || next == 0x91;
  return false;
}

// The short and the full names are held to opposite rules, so using one text for both keys fails
// on one side or the other.
TEST(TranslationRuShared, ShortDepositNamesStartInLowerCase) {
  EXPECT_TRUE(startsWithSmallCyrillic(russian().termFdShort())) << russian().termFdShort();
  EXPECT_TRUE(startsWithSmallCyrillic(russian().termRdShort())) << russian().termRdShort();
  // This accepts any start but a small Cyrillic letter, so a capital passes, and so does a Latin
  // letter or a digit.
  EXPECT_FALSE(startsWithSmallCyrillic(russian().termFd())) << russian().termFd();
  EXPECT_FALSE(startsWithSmallCyrillic(russian().termRd())) << russian().termRd();
}

}  // namespace
}  // namespace morvane
