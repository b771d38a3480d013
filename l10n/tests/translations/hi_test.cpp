// What the Hindi catalogue must keep whatever its wording: fixed fragments,
// the Hindi word order of counts ("total में से part"), and plural forms in
// which 0 joins 1 unless a key gives 0 words of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_localizations_hi.h"
#include "translation_checks.h"

namespace morvane {
namespace {

// Builds the catalogue on the first call and hands out the same object afterwards. A
// function-local static lives until the program exits, so the returned reference stays valid in
// every test.
const AppLocalizations& hindi() {
  static const AppLocalizationsHi catalogue;
  return catalogue;
}

TEST(TranslationHi, FixedWordingIsKeptWordForWord) {
  // achievementsProgress takes 3, 40, 25, 400 and must reverse the first pair ("40 में से 3")
  // while 25/400 keeps its order. The two campaignStarsLabel cases pin the noun: a total of 30
  // takes सितारों, a total of 1 takes सितारे.
  const std::vector<ExactCase> cases = {
      {"settingsLicenses", [](L l) { return l.settingsLicenses(); }, "लाइसेंस"},
      {"back", [](L l) { return l.back(); }, "वापस"},
      {"termEmi", [](L l) { return l.termEmi(); }, "EMI"},
      {"termFdShort", [](L l) { return l.termFdShort(); }, "FD"},
      {"termRdShort", [](L l) { return l.termRdShort(); }, "RD"},
      {"termSip", [](L l) { return l.termSip(); }, "SIP"},
      {"catSip", [](L l) { return l.catSip(); }, "SIP"},
      {"navLabel", [](L l) { return l.navLabel(); }, "NAV"},
      {"achievementsProgress", [](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "40 में से 3 अनलॉक · 25/400 पॉइंट"},
      {"guideProgress", [](L l) { return l.guideProgress("5", "12"); }, "12 में से 5 खुले"},
      {"hudGoalsLabel", [](L l) { return l.hudGoalsLabel("2", "3"); }, "लक्ष्य: 3 में से 2 पूरे"},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("₹500"); }, "आपके पास ₹500 कम हैं"},
      {"campaignStarsLabel other", [](L l) { return l.campaignStarsLabel(12, 30); },
       "30 सितारों में से 12"},
      {"campaignStarsLabel one", [](L l) { return l.campaignStarsLabel(1, 1); }, "1 सितारे में से 1"},
      {"directorshipsUsed", [](L l) { return l.directorshipsUsed("1", "3"); },
       "3 में से 1 डायरेक्टर पद लिए"},
      {"unitsPreview", [](L l) { return l.unitsPreview("12.50", "₹40"); }, "≈ ₹40 पर 12.50 यूनिट"},
  };
  expectExact(hindi(), cases);
}

TEST(TranslationHi, ParametersStandInHindiOrder) {
  // The pieces list the order in the text, not in the call: depositProgress receives [H] then [T]
  // and must show [T] first. Bracketed markers stand out from translated wording, and 17 and 5
  // share no digit, so neither can be found inside the other.
  const std::vector<OrderCase> cases = {
      {"depositProgress", [](L l) { return l.depositProgress("[H]", "[T]"); }, {"[T]", "[H]"}},
      {"rdProgress",
       [](L l) { return l.rdProgress("[P]", "[T]", "[M]"); },
       {"[T]", "[P]", " · ", "[M]"}},
      {"dtiLabel", [](L l) { return l.dtiLabel("[P]", "[L]"); }, {"[L]", "[P]"}},
      {"prepayPreviewTenure", [](L l) { return l.prepayPreviewTenure(5, "17"); }, {"17", "5"}},
      {"exitLoad", [](L l) { return l.exitLoad("[F]", 12); }, {"12", "[F]"}},
      {"insuranceCover", [](L l) { return l.insuranceCover("[P]", "[D]"); }, {"[D]", "[P]"}},
      {"reportFreedomBody",
       [](L l) { return l.reportFreedomBody("[I]", "[S]", "[O]"); },
       {"[I]", "[O]", "[S]"}},
      {"prepayPreviewEmi",
       [](L l) { return l.prepayPreviewEmi("[E]", "[N]", "[O]"); },
       {"[E]", "[N]", "[O]"}},
  };
  expectPiecesInOrder(hindi(), cases);
}

// `start` means the parameter opens the text; `middle` means it neither opens nor closes it.
enum class Place { start, middle };

// `parameter` must be the same marker that `render` passes in, because the test searches the
// rendered text for it.
struct PlaceCase {
  const char* key;
  Render render;
  const char* parameter;
  Place place;
};

TEST(TranslationHi, StoreAndAmountStandWhereHindiPutsThem) {
  const std::vector<PlaceCase> cases = {
      {"storeSignedIn", [](L l) { return l.storeSignedIn("[S]"); }, "[S]", Place::start},
      {"storeSignInFailed", [](L l) { return l.storeSignInFailed("[S]"); }, "[S]", Place::start},
      {"storeSignedOut", [](L l) { return l.storeSignedOut("[S]"); }, "[S]", Place::middle},
      {"shortfallTitle", [](L l) { return l.shortfallTitle("[A]"); }, "[A]", Place::middle},
  };
  for (const PlaceCase& c : cases) {
    const std::string text = c.render(hindi());
    const std::string parameter = c.parameter;
    // The position checks below are clear only for a single occurrence, so this is an ASSERT: a
    // missing or doubled marker ends the test and later cases do not run.
    ASSERT_EQ(occurrences(text, parameter), 1u) << c.key;
    // rfind with start position 0 can match only at index 0, which makes it a prefix test.
    const bool atStart = text.rfind(parameter, 0) == 0;
    // The size comparison comes first because the subtraction is unsigned: a 2-byte text and a
    // 3-byte marker would wrap to a huge position, for which compare throws. With a 10-byte text
    // and "[S]" the comparison starts at byte 7.
    const bool atEnd =
        text.size() >= parameter.size() &&
        text.compare(text.size() - parameter.size(), parameter.size(), parameter) == 0;
    if (c.place == Place::start) {
      EXPECT_TRUE(atStart) << c.key << ": " << text;
    } else {
      EXPECT_FALSE(atStart || atEnd) << c.key << ": " << text;
    }
  }
}

TEST(TranslationHi, NetWorthChangeBeginsWithThisMonthAndEndsWithTheDirection) {
  const std::string thisMonth = hindi().changeMonth();
  const std::string up = hindi().hudChangeUp("[A]");
  const std::string down = hindi().hudChangeDown("[A]");
  for (const std::string& text : {up, down}) {
    // The opening is read from changeMonth(), so rewording that key means rewording both change
    // lines. The added space keeps a longer word with the same first letters from passing.
    EXPECT_EQ(text.rfind(thisMonth + " ", 0), 0u) << text;
    EXPECT_NE(text.find("[A]"), std::string::npos) << text;
    EXPECT_FALSE(endsWith(text, "[A]")) << text;
  }
}

TEST(TranslationHi, KeysThatShareOneTextAreEqual) {
  // A change to one key of a pair has to be made in the other too. Hindi differs here: the
  // Japanese and Korean tests require sharesLabel and assetsStocks, and propertyRentLabel and
  // catRent, to be unequal.
  const std::vector<PairCase> cases = {
      {"propertyRentLabel/catRent", [](L l) { return l.propertyRentLabel(); },
       [](L l) { return l.catRent(); }},
      {"catSip/termSip", [](L l) { return l.catSip(); }, [](L l) { return l.termSip(); }},
      {"sharesLabel/assetsStocks", [](L l) { return l.sharesLabel(); },
       [](L l) { return l.assetsStocks(); }},
  };
  expectSameTexts(hindi(), cases);
}

TEST(TranslationHi, ButtonsAndOrderSidesAreDifferentWords) {
  // The Korean tests ask for these same two pairs to be equal, so the rule cannot be carried from
  // one language to another.
  const std::vector<PairCase> cases = {
      {"buy/orderSideBuy", [](L l) { return l.buy(); }, [](L l) { return l.orderSideBuy(); }},
      {"sell/orderSideSell", [](L l) { return l.sell(); }, [](L l) { return l.orderSideSell(); }},
  };
  expectDifferentTexts(hindi(), cases);
}

TEST(TranslationHi, LiteralsAndMarksStandInTheText) {
  // A number that no argument supplies has to come from the catalogue: violationTooManySips gets
  // only [P], so the 10 is part of the wording. housingIndexLine is given "+0.0%", which has no 1,
  // so the 1 cannot be matched inside the argument.
  const std::vector<OrderCase> cases = {
      {"tutorialCash", [](L l) { return l.tutorialCash(); }, {"माया"}},
      {"violationTooManySips", [](L l) { return l.violationTooManySips("[P]"); }, {"[P]", "10"}},
      {"violationDebtToIncome", [](L l) { return l.violationDebtToIncome("[L]"); }, {"[L]", "आधा"}},
      {"metricSips", [](L l) { return l.metricSips("[P]"); }, {"[P]", "संख्या"}},
      {"bondCouponPreview", [](L l) { return l.bondCouponPreview(); }, {"6"}},
      {"bondsIntro", [](L l) { return l.bondsIntro("[R]"); }, {"6", "[R]"}},
      {"housingIndexLine", [](L l) { return l.housingIndexLine("+0.0%"); }, {"1", "+0.0%"}},
      {"guideDiscoverIn", [](L l) { return l.guideDiscoverIn("[T]"); }, {"“[T]”"}},
      {"levelLocked", [](L l) { return l.levelLocked("[T]"); }, {"“[T]”"}},
      {"settingsReplayTutorialDone",
       [](L l) { return l.settingsReplayTutorialDone(); },
       {"‘", "’"}},
      {"withinMonths", [](L l) { return l.withinMonths(12); }, {"12", " में"}},
  };
  expectPiecesInOrder(hindi(), cases);
  // The row above asks for " में" after the 12; this also makes it the last thing in the text.
  EXPECT_TRUE(endsWith(hindi().withinMonths(12), " में"));
  EXPECT_EQ(hindi().settingsReplayTutorialDone().find("“"), std::string::npos);
}

// Texts are compared with the count's digits swapped, so no case may carry
// other digits.
std::string formOf(const CountCase& c, int count, int shownAs) {
  // formOf(c, 1, 0) renders the text for 1 and writes 0 over the 1, giving the singular wording
  // around a 0. Comparing that with the real text for 0 shows whether both counts share a form,
  // without spelling the wording out here.
  return replaceAll(c.render(hindi(), count), std::to_string(count), std::to_string(shownAs));
}

TEST(TranslationHi, ZeroTakesTheOneFormUnlessTheKeyHasItsOwnZero) {
  const std::vector<CountCase> joinOne = {
      {"withinMonths", [](L l, int n) { return l.withinMonths(n); }},
      {"briefingMonthLimit", [](L l, int n) { return l.briefingMonthLimit(n); }},
      {"briefingFullLength", [](L l, int n) { return l.briefingFullLength(n); }},
      {"bonusStarsLabel", [](L l, int n) { return l.bonusStarsLabel(n); }},
      {"jobLaidOff", [](L l, int n) { return l.jobLaidOff(n); }},
      {"resultBodyWon", [](L l, int n) { return l.resultBodyWon(n); }},
      {"depositTenure", [](L l, int n) { return l.depositTenure(n); }},
      {"cardTrap", [](L l, int n) { return l.cardTrap("[B]", n, "[I]"); }},
      {"chartNetWorth", [](L l, int n) { return l.chartNetWorth(n, "[F]", "[T]"); }},
      {"coursePayback", [](L l, int n) { return l.coursePayback(n); }},
  };
  for (const CountCase& c : joinOne) {
    EXPECT_EQ(c.render(hindi(), 0), formOf(c, 1, 0)) << c.key;
    // The equality above would also hold for a key with a single wording, so 7 must differ from
    // the text of 1 with its digit changed to 7.
    EXPECT_NE(c.render(hindi(), 7), formOf(c, 1, 7)) << c.key << " has no plural form";
  }

  // 0 months left reads with the plural noun, not the singular of 1.
  const std::vector<CountCase> ownZero = {
      {"goalsMonthsLeft", [](L l, int n) { return l.goalsMonthsLeft(n); }},
      {"loanDetail", [](L l, int n) { return l.loanDetail("[R]", "EMI", "[I]", n); }},
      {"courseInProgress", [](L l, int n) { return l.courseInProgress("[C]", n); }},
  };
  for (const CountCase& c : ownZero) {
    // 0 must read like 7 with the digit changed, and the next check fails if 1 reads that way as
    // well.
    EXPECT_EQ(c.render(hindi(), 0), formOf(c, 7, 0)) << c.key;
    EXPECT_NE(c.render(hindi(), 0), formOf(c, 1, 0)) << c.key;
  }
}

TEST(TranslationHi, SomeKeysUseOneWordForEveryCount) {
  const std::vector<CountCase> cases = {
      {"cgtShort", [](L l, int n) { return l.cgtShort(n); }},
      {"orderHint", [](L l, int n) { return l.orderHint(n); }},
      {"bondTerm", [](L l, int n) { return l.bondTerm(n); }},
      {"insuranceWaiting", [](L l, int n) { return l.insuranceWaiting(n); }},
  };
  for (const CountCase& c : cases) {
    // The text of 7 is the reference. 21 is tried besides 1 because it ends in 1, which some
    // languages treat like 1.
    EXPECT_EQ(c.render(hindi(), 1), formOf(c, 7, 1)) << c.key;
    EXPECT_EQ(c.render(hindi(), 21), formOf(c, 7, 21)) << c.key;
  }
}

TEST(TranslationHi, BothCountsOfStarsWithinMonthsSelect) {
  // With 7 for both counts, find gives the digit of the stars and rfind that of the months. formOf
  // would not do here, since it replaces both digits at once.
  const std::string many = hindi().starsWithinMonths(7, 7);
  const std::size_t stars = many.find('7');
  const std::size_t months = many.rfind('7');
  // These checks must precede the writes below: without a 7, find returns npos, and indexing with
  // it would be out of range.
  ASSERT_EQ(stars, 0u) << "stars come first: " << many;
  ASSERT_NE(months, stars) << many;
  // oneStar is the text for 7 stars with only the first digit changed to 1, so its noun is still
  // plural. The real text for (1, 7) must differ from it, which proves that the stars select a
  // form; oneMonth does the same for the months.
  std::string oneStar = many;
  oneStar[stars] = '1';
  std::string oneMonth = many;
  oneMonth[months] = '1';
  EXPECT_NE(hindi().starsWithinMonths(1, 7), oneStar);
  EXPECT_NE(hindi().starsWithinMonths(7, 1), oneMonth);
}

}  // namespace
}  // namespace morvane
