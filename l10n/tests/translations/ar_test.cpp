// What the Arabic catalogue must keep whatever its wording: fixed fragments,
// the order of parameters, texts shared between keys, and six plural forms in
// which one and two are words while the other forms write the count.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_localizations_ar.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Calls messages of the Arabic catalogue with known arguments and checks the text that comes back.
// Most tests fill a table of labels and lambdas and hand it, with the catalogue, to a checker from
// translation_checks.h; the guillemet, trailing blank and plural tests look into the rendered text
// themselves. The plural test covers most ground: it renders each counted message for numbers out
// of all six Arabic plural categories and looks for the wording that belongs to each. The
// catalogue is a function-local static, built on the first call and then shared as const, so the
// tests do not depend on their order.
const AppLocalizations& arabic() {
  static const AppLocalizationsAr catalogue;
  return catalogue;
}

// Searches for the ASCII digits of the count anywhere in the text, also inside a longer number: a
// text holding 12 writes 1 as well as 2. Fixed arguments of a message under test must therefore
// not contain the digit that is being ruled out.
bool writesCount(const std::string& text, int count) {
  return text.find(std::to_string(count)) != std::string::npos;
}

// What may follow a phrase that stands on its own besides a blank or the end,
// so that "100 شهر" is not found inside "100 شهرًا".
const std::vector<std::string> kAfterPhrase = {".", ")", ":", "\u060c"};

TEST(TranslationAr, FixedWordingIsKeptWordForWord) {
  // The arguments differ from one another so that a swapped pair shows: 3, 40, 25 and 400 have to
  // come back as "3 من 40" and then "25/400".
  const std::vector<ExactCase> cases = {
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "التراخيص"},
      {"back", [](L l) { return l.back(); }, "رجوع"},
      {"close", [](L l) { return l.close(); }, "إغلاق"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "فُتح 3 من 40 · 25/400 نقطة"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "اكتُشف 5 من 12"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "الأهداف: تحقق 2 من 3"},
      {"labelValue", [](L l) { return l.labelValue("A", "B"); }, "A: B"},
  };
  expectExact(arabic(), cases);
}

// Literals and characters written into these texts, and parameters that must
// stand exactly once as given.
TEST(TranslationAr, LiteralsAndCharactersStand) {
  // The last field is how often the fragment must occur. The blanks around 6 and 20 are part of
  // the fragment, so 60 or 120 would not match. For the housing line a blank before the 1 is
  // enough, and the argument "+0.0%" has no 1 of its own that could add to the tally.
  const std::vector<OccurrenceCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, "مايا", 1},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, " 6 ", 1},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, " 6 ", 1},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, " 20 ", 1},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, " 1", 1},
      {"rdProgress", [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); }, " \u00b7 ", 1},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, "\u00ab[T]\u00bb", 1},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, "\u00ab[T]\u00bb", 1},
  };
  expectOccurrences(arabic(), cases);
}

// This message takes no parameter, so the quoted title cannot be replaced by a marker such as [T]
// and matched together with its guillemets. The characters just inside the two marks are looked at
// instead.
TEST(TranslationAr, FixedLevelTitleHasGuillemetsWithoutInnerSpace) {
  const std::string text = arabic().settingsReplayTutorialDone();
  const std::size_t open = text.find("\u00ab");
  const std::size_t close = text.find("\u00bb");
  // These are ASSERTs because both positions are used as indexes further down; npos would lead
  // outside the string.
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  // The guillemet is two bytes long in UTF-8, so the size of the literal is added rather than 1.
  // With the mark at byte 10, the title starts at byte 12.
  const std::size_t inside = open + std::string("\u00ab").size();
  // Makes sure that the marks come in the right order with something between them, which also
  // keeps close - 1 inside the title.
  ASSERT_LT(inside, close);
  EXPECT_NE(text[inside], ' ');
  EXPECT_NE(text[close - 1], ' ');
}

TEST(TranslationAr, LabelsWithoutTheirParameterKeepTheTrailingBlank) {
  // The argument [X] is a marker that would show up in the text if the message inserted it. These
  // messages accept a parameter but must leave it out and stop after the colon and its blank.
  const std::vector<std::pair<const char*, Render>> cases = {
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("[X]"); }},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("[X]"); }},
      {"totalCost", [](L l) { return l.totalCost("[X]"); }},
      {"proceeds", [](L l) { return l.proceeds(""); }},
  };
  for (const auto& [key, render] : cases) {
    const std::string text = render(arabic());
    EXPECT_EQ(text.find("[X]"), std::string::npos) << key;
    // The blank after the colon is the last character of the message, so an editor or tool that
    // trims trailing blanks from the catalogue breaks this check.
    EXPECT_TRUE(endsWith(text, ": ")) << key << ": " << text;
  }
}

// Arabic keeps the English order of parameters; each, and each count, stands once.
TEST(TranslationAr, ParametersKeepTheirOrder) {
  // String parameters get bracketed markers that ordinary wording will not contain. Integer
  // parameters cannot carry a marker, so they get 37 and 48, which have no digit in common and
  // cannot be mistaken for each other.
  const std::vector<OrderCase> cases = {
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("[U]", "[T]", "[P]", "[M]"); },
       {"[U]", "[T]", "[P]", "[M]"}},
      {"exitLoad", [](L l) { return l.exitLoad("[F]", 37); }, {"[F]", "37"}},
      {"rdProgress", [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); }, {"[P]", "[T]", "[M]"}},
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[H]", "[T]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[P]", "[L]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(37, "48"); }, {"37", "48"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("[N]", "[NEW]", "[OLD]"); },
       {"[N]", "[NEW]", "[OLD]"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[P]", "[D]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[S]", "[O]"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("[U]", "[L]"); }, {"[U]", "[L]"}},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(37, 48); }, {"37", "48"}},
  };
  expectPiecesInOrder(arabic(), cases, Once::everyPiece);
}

TEST(TranslationAr, KeysThatShareOneText) {
  // Each row compares two rendered texts with each other and names no wording, so a translation
  // may change as long as both keys change together.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
      {"buy orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  expectSameTexts(arabic(), cases);
}

TEST(TranslationAr, KeysThatKeepTextsOfTheirOwn) {
  // The rule belongs to the single pair and cannot be carried over to similar keys: termFdShort
  // and termFd must differ, while termRdShort and termRd have to agree in the test above.
  const std::vector<PairCase> cases = {
      {"termFdShort termFd", [](L l) { return l.termFdShort(); }, [](L l) { return l.termFd(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
  };
  expectDifferentTexts(arabic(), cases);
}

// How each form writes its count: one and two are words that do not write the
// count, the zero form either names no number or reads like the other form.
// Any second count of a message is 7, so that it cannot pass for the first.
struct PluralCase {
  // Only a label for failure messages, so it may repeat: starsWithinMonths has two rows, one for
  // each of its two counts.
  const char* key;
  // Receives the count under test; the lambda fixes the remaining parameters of the message.
  CountRender render;
  const char* one;
  // The dual changes with its role in the sentence, شهران or شهرين, so it has to be given for each
  // message and cannot be derived from the noun.
  const char* two;
  const char* few;    // noun after 3 to 10
  const char* many;   // noun after 11 to 99
  const char* other;  // noun after 100 and 0
  // The whole phrase that stands for zero, or nullptr where zero is written as a digit with the
  // noun from other, as in "0 شهر".
  const char* zeroWords;
};

// Arabic chooses the form by 0, 1 and 2 themselves and otherwise by the last two digits: 03 to 10
// take few, 11 to 99 take many, and the rest take other. The numbers tried below are the edges of
// these ranges plus one above a hundred where the last two digits matter.
TEST(TranslationAr, CountsTakeTheirArabicForm) {
  const char* noMonthLeft = "لم يتبقَّ أي شهر";
  // The star and year rows spell many and other alike, so only the month rows, with شهرًا against
  // شهر, can reveal a mix-up of these two forms.
  const std::vector<PluralCase> cases = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }, "شهر واحد", "شهرين", "أشهر",
       "شهرًا", "شهر", nullptr},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", nullptr},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", nullptr},
      {"campaignStarsLabel", [](L l, int n) { return l.campaignStarsLabel(7, n); }, "نجمة واحدة",
       "نجمتين", "نجوم", "نجمة", "نجمة", nullptr},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, 7); }, "نجمة واحدة",
       "نجمتان", "نجوم", "نجمة", "نجمة", nullptr},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(7, n); }, "شهر واحد",
       "شهرين", "أشهر", "شهرًا", "شهر", nullptr},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }, "شهر واحد", "شهران",
       "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("[C]", n); }, "شهر واحد",
       "شهران", "أشهر", "شهرًا", "شهر", noMonthLeft},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }, "شهر واحد", "شهران", "أشهر",
       "شهرًا", "شهر", nullptr},
      {"cardTrap", [](L l, int n) { return l.cardTrap("[B]", n, "[I]"); }, "شهرًا واحدًا", "شهرين",
       "أشهر", "شهرًا", "شهر", nullptr},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }, "سنة واحدة", "سنتان", "سنوات", "سنة",
       "سنة", nullptr},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }, "شهر واحد", "شهرين", "أشهر",
       "شهرًا", "شهر", nullptr},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }, "شهر واحد", "شهرين",
       "أشهر", "شهرًا", "شهر", nullptr},
  };
  for (const PluralCase& c : cases) {
    // Renders anew on each call, so the text in a failure message is the one for the same count as
    // the failed check.
    const auto text = [&](int n) { return c.render(arabic(), n); };
    EXPECT_TRUE(hasPhrase(text(1), c.one, kAfterPhrase)) << c.key << " 1: " << text(1);
    EXPECT_FALSE(writesCount(text(1), 1)) << c.key << " 1: " << text(1);
    EXPECT_TRUE(hasPhrase(text(2), c.two, kAfterPhrase)) << c.key << " 2: " << text(2);
    EXPECT_FALSE(writesCount(text(2), 2)) << c.key << " 2: " << text(2);
    // A message with zero words must also drop the digit 0; the others must show it directly
    // before the noun of the other form.
    if (c.zeroWords != nullptr) {
      EXPECT_TRUE(hasPhrase(text(0), c.zeroWords, kAfterPhrase)) << c.key << " 0: " << text(0);
      EXPECT_FALSE(writesCount(text(0), 0)) << c.key << " 0: " << text(0);
    } else {
      EXPECT_TRUE(hasPhrase(text(0), std::string("0 ") + c.other, kAfterPhrase))
          << c.key << " 0: " << text(0);
    }
    // 3 and 10 are the ends of the range; 103 takes the same noun because its last two digits are
    // 03.
    for (int n : {3, 10, 103}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.few, kAfterPhrase))
          << c.key << ": " << text(n);
    }
    for (int n : {11, 99}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.many, kAfterPhrase))
          << c.key << ": " << text(n);
    }
    // 100 ends in 00 and 102 in 02, so neither falls into few or many. 102 must also not take the
    // dual, which belongs to the number 2 alone.
    for (int n : {100, 102}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.other, kAfterPhrase))
          << c.key << ": " << text(n);
    }
  }
}

}  // namespace
}  // namespace morvane
