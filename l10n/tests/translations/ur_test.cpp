// What the Urdu catalogue must keep whatever its wording: fixed fragments,
// the Urdu word order of counts ("total میں سے part") and of several other
// parameters, texts shared between keys, and one and other forms that both
// write the count.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_localizations_ur.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Renders messages of the Urdu catalogue through small lambdas and compares the results with
// wording, order and grammar that a retranslation must not lose. Each test fills a table of cases,
// pairing a key name with a lambda that calls the message, then hands it with this catalogue to a
// shared check or loops over it itself. Arguments are mostly bracketed marks such as "[T]", which
// stand out in Urdu text, or counts chosen to be told apart. The function-local static is built on
// first use and then shared; it is const, so the tests do not depend on their order.
const AppLocalizations& urdu() {
  static const AppLocalizationsUr catalogue;
  return catalogue;
}

// What may follow a phrase that stands on its own besides a blank or the end.
const std::vector<std::string> kAfterPhrase = {")", ":", "\u060c", "\u06d4"};

TEST(TranslationUr, FixedWordingIsKeptWordForWord) {
  // The total comes first and the part second: "3", "40" gives "40 میں سے 3", while the points in
  // the same text stay part before total, "25/400". In the two star labels the noun follows the
  // total and not the stars earned: 30 takes "ستاروں", and a total of 1 takes "ستارے" even with 5
  // earned.
  const std::vector<ExactCase> cases = {
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "لائسنس"},
      {"back", [](L l) { return l.back(); }, "واپس"},
      {"close", [](L l) { return l.close(); }, "بند کریں"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40 میں سے 3 حاصل · 25/400 پوائنٹس"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "12 میں سے 5 دریافت"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "اہداف: 3 میں سے 2 مکمل"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[A]"); }, "آپ کے پاس [A] کم ہیں"},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("1", "3"); },
       "3 میں سے 1 ڈائریکٹر عہدے استعمال ہوئے"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(0, 30); }, "30 ستاروں میں سے 0"},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(5, 1); }, "1 ستارے میں سے 5"},
      {"labelValue", [](L l) { return l.labelValue("A", "B"); }, "A: B"},
  };
  expectExact(urdu(), cases);
}

// Literals and characters written into these texts, and parameters that must
// stand exactly once as given.
TEST(TranslationUr, LiteralsAndCharactersStand) {
  // The blanks around " 6 ", " 20 " and " 1 " make the number a word of its own, so a 6 inside 60
  // or 6% does not count. None of the arguments holds such a number, so a match has to come from
  // the catalogue's own wording. Curly quotes are written as escapes because they are easily
  // mistaken for straight ones; around "[T]" they must touch the title on both sides.
  const std::vector<OccurrenceCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, "مایا", 1},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, " 6 ", 1},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, " 6 ", 1},
      {"auctionBody", [](L l) { return l.auctionBody("[E]", "[D]", "[F]"); }, " 20 ", 1},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, " 1 ", 1},
      {"rdProgress", [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); }, " \u00b7 ", 1},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, "\u201c[T]\u201d", 1},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, "\u201c[T]\u201d", 1},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); }, "\u201c",
       1},
      {"settingsReplayTutorialDone", [](L l) { return l.settingsReplayTutorialDone(); }, "\u201d",
       1},
  };
  expectOccurrences(urdu(), cases);
}

// These texts end in a colon and a blank, with no value after them. A translation that drops the
// blank or writes the value into the sentence fails here.
TEST(TranslationUr, LabelsWithoutTheirParameterKeepTheTrailingBlank) {
  // The mark "[X]" is a probe: it is passed in and must not come back out. For proceeds the
  // argument is empty, so there the ending is what gets tested.
  const std::vector<std::pair<const char*, Render>> cases = {
      {"exitLoadPreview", [](L l) { return l.exitLoadPreview("[X]"); }},
      {"brokeragePreview", [](L l) { return l.brokeragePreview("[X]"); }},
      {"totalCost", [](L l) { return l.totalCost("[X]"); }},
      {"proceeds", [](L l) { return l.proceeds(""); }},
  };
  for (const auto& [key, render] : cases) {
    const std::string text = render(urdu());
    EXPECT_EQ(text.find("[X]"), std::string::npos) << key;
    EXPECT_TRUE(endsWith(text, ": ")) << key << ": " << text;
  }
}

// Urdu puts a total before its part, the months before a fee and the old
// instalment before the new one; the other keys keep the English order. Each
// parameter, and each count, stands once.
TEST(TranslationUr, ParametersStandInUrduOrder) {
  // Message parameters that are ints cannot carry a bracketed mark, so 37 and 48 stand in for
  // them; they share no digit and neither can be found inside the other. The closing bracket does
  // the same for text marks: "[N]" does not match within "[NEW]". For example, exitLoad("[F]", 37)
  // must show 37 before "[F]", the reverse of its argument order.
  const std::vector<OrderCase> cases = {
      {"achievementsProgress",
       [](L l) { return l.achievementsProgress("[U]", "[T]", "[P]", "[M]"); },
       {"[T]", "[U]", "[P]", "[M]"}},
      {"guideProgress", [](L l) { return l.guideProgress("[O]", "[T]"); }, {"[T]", "[O]"}},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("[M]", "[T]"); }, {"[T]", "[M]"}},
      {"campaignStarsLabel", [](L l) { return l.campaignStarsLabel(37, 48); }, {"48", "37"}},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("[U]", "[L]"); }, {"[L]", "[U]"}},
      {"exitLoad", [](L l) { return l.exitLoad("[F]", 37); }, {"37", "[F]"}},
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[T]", "[H]"}},
      {"rdProgress", [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); }, {"[T]", "[P]", "[M]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[L]", "[P]"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("[N]", "[NEW]", "[OLD]"); },
       {"[N]", "[OLD]", "[NEW]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(37, "48"); }, {"48", "37"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[D]", "[P]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[O]", "[S]"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("[U]", "[N]"); }, {"[U]", "[N]"}},
      {"starsWithinMonths", [](L l) { return l.starsWithinMonths(37, 48); }, {"37", "48"}},
  };
  // Once::everyPiece is passed because the pieces here include bare numbers, which have to be
  // unique just as the bracketed marks do.
  expectPiecesInOrder(urdu(), cases, Once::everyPiece);
}

// Covers placement that a list of ordered pieces cannot express: whether a text begins or ends
// with its parameter.
TEST(TranslationUr, StoreNameAndMonthChangeStandWhereUrduPutsThem) {
  const AppLocalizations& l = urdu();
  EXPECT_TRUE(startsWith(l.storeSignedIn("[S]"), "[S]"));
  EXPECT_TRUE(startsWith(l.storeSignInFailed("[S]"), "[S]"));
  // The signed-out sentence has the store name inside it: once, with words both before and after.
  // The two sentences above open with the name instead.
  const std::string signedOut = l.storeSignedOut("[S]");
  EXPECT_EQ(occurrences(signedOut, "[S]"), 1u);
  EXPECT_FALSE(startsWith(signedOut, "[S]"));
  EXPECT_FALSE(endsWith(signedOut, "[S]"));
  // The braced list keeps both rendered strings alive until the loop ends, so binding them by
  // reference is sound.
  for (const std::string& change : {l.hudChangeUp("[A]"), l.hudChangeDown("[A]")}) {
    // The blank closing this prefix makes it end at a word boundary. The amount then follows
    // somewhere after it but never last, since further words have to come behind it.
    EXPECT_TRUE(startsWith(change, "اس مہینے ")) << change;
    EXPECT_EQ(occurrences(change, "[A]"), 1u) << change;
    EXPECT_FALSE(endsWith(change, "[A]")) << change;
  }
  // One count for each plural form, 1 and 12, because each form is a separate text and could lose
  // its closing word alone. The blank before "میں" requires a separate word.
  EXPECT_TRUE(endsWith(l.withinMonths(1), " میں"));
  EXPECT_TRUE(endsWith(l.withinMonths(12), " میں"));
}

TEST(TranslationUr, KeysThatShareOneText) {
  // The first string names both keys of the pair. Two of these pairs are Urdu's own choice: the
  // Chinese tests require sharesLabel and assetsStocks, and also catSip and termSip, to differ, so
  // do not copy this table between languages.
  const std::vector<PairCase> cases = {
      {"sharesLabel assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
      {"propertyRentLabel catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"catSip termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
  };
  expectSameTexts(urdu(), cases);
}

// A button and the side of an order read differently in Urdu.
TEST(TranslationUr, KeysThatKeepTextsOfTheirOwn) {
  // Chinese expects the opposite for buy, sell and the recurring deposit, where both keys must
  // read alike. The short and long deposit terms are listed so that the short one is not simply
  // filled with the long text.
  const std::vector<PairCase> cases = {
      {"buy orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
      {"termFdShort termFd", [](L l) { return l.termFdShort(); }, [](L l) { return l.termFd(); }},
      {"termRdShort termRd", [](L l) { return l.termRdShort(); }, [](L l) { return l.termRd(); }},
  };
  expectDifferentTexts(urdu(), cases);
}

// Both forms write the count; only an exact 1 takes the one form, so 0 and 21
// read like 5. Where Urdu uses one word for both forms, one and other agree.
// Any second count of a message is 7, so that it cannot pass for the first.
struct PluralCase {
  // Printed with the rendered text when a check fails, to tell which row broke.
  const char* key;
  // Takes the count under test as its second argument; the row's lambda puts it in whichever
  // parameter selects the plural form.
  CountRender render;
  // The noun expected directly after "1 ".
  const char* one;
  // The noun expected directly after 0, 2, 5 and 21; it may equal the one form.
  const char* other;
};

TEST(TranslationUr, CountsTakeTheirUrduForm) {
  // The same word can be right in opposite columns. Standing plainly, a month is "مہینہ" for one
  // and "مہینے" for more; before a word such as "میں" the noun changes case, and "مہینے" becomes
  // the form for one with "مہینوں" for more. So choose the pair from the sentence around the
  // count, not from a neighbouring row.
  const std::vector<PluralCase> cases = {
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }, "مہینہ", "مہینے"},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }, "مہینہ", "مہینے"},
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }, "مہینہ", "مہینے"},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "[N]", "[I]", n); }, "مہینہ",
       "مہینے"},
      {"courseDetail", [](L l, int n) { return l.courseDetail("[C]", n, "[R]"); }, "مہینہ",
       "مہینے"},
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }, "مہینے", "مہینوں"},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }, "مہینے", "مہینوں"},
      {"exitLoad", [](L l, int n) { return l.exitLoad("[F]", n); }, "مہینے", "مہینوں"},
      {"starsWithinMonths", [](L l, int n) { return l.starsWithinMonths(n, 7); }, "ستارہ", "ستارے"},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }, "ستارے", "ستاروں"},
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }, "مہینے", "مہینے"},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }, "مہینے", "مہینے"},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }, "مہینے", "مہینے"},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }, "سال", "سال"},
  };
  for (const PluralCase& c : cases) {
    // Renders afresh for each count, so the phrase checked and the text printed on failure come
    // from the same call.
    const auto text = [&](int n) { return c.render(urdu(), n); };
    EXPECT_TRUE(hasPhrase(text(1), std::string("1 ") + c.one, kAfterPhrase))
        << c.key << ": " << text(1);
    // Takes in zero, a small plural and a number ending in 1. For bondTerm, 21 must give "21 سال";
    // the list of allowed followers keeps a longer word that merely starts with "سال" from
    // passing.
    for (int n : {0, 2, 5, 21}) {
      EXPECT_TRUE(hasPhrase(text(n), std::to_string(n) + " " + c.other, kAfterPhrase))
          << c.key << ": " << text(n);
    }
  }
}

}  // namespace
}  // namespace morvane
