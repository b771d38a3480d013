// What every translation keeps alike: texts that stay as in English only where
// listed, the keys that share one text, the parameters, numbers and signs that
// stand the same way, and the characters no text may carry.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations.h"
#include "translation_checks.h"

namespace morvane {
namespace {

using Json = nlohmann::ordered_json;

// Every test in this file runs over this list, directly or through forEachLanguage. A code added
// here must be known to lookupAppLocalizations and needs a message file of the same name. English
// is left out because it is what the others are measured against, and some of the rules below do
// not hold for it.
const char* const kTranslated[] = {"ar", "de", "es", "fr", "hi", "ja", "ko", "ru", "ur", "zh"};

// Runs the check on the catalogue of every translated language.
void forEachLanguage(const std::function<void(L)>& check) {
  for (const char* code : kTranslated) {
    // The checks print only the key of a case, so the trace adds the language. It lasts for one
    // pass of the loop.
    SCOPED_TRACE(code);
    // The catalogue is owned by this pass and destroyed at its end, so a check must not keep the
    // reference or anything that points into the catalogue.
    const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(code);
    check(*l);
  }
}

// This reads the message file itself, not the catalogue class. The ordered JSON type keeps the
// keys as they stand in the file, so failures come out in that order.
Json readMessages(const std::string& code) {
  std::ifstream in(std::string(MORVANE_L10N_MESSAGES) + "/" + code + ".json");
  // An ASSERT cannot be used in a function that returns a value, so a missing file is noted here
  // with its code and the function goes on. The parse then throws on the empty input, which ends
  // the test.
  EXPECT_TRUE(in) << code;
  return Json::parse(in);
}

// Keys whose text may legitimately stay as in English: names, codes, symbols.
std::set<std::string> allowedSameAsEnglish(const std::string& code) {
  std::set<std::string> keys;
  // If the file cannot be opened, the loop below reads nothing and the set stays empty, which is
  // the strict case: every text of that language must then differ from English.
  std::ifstream in(std::string(MORVANE_L10N_TRANSLATION_TESTS) + "/" + code +
                   "_same_as_english.txt");
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    // The rest of the line after "#" is a remark. A line such as "appTitle  # a name" leaves
    // "appTitle", and a line that is all remark leaves no word and adds no key.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    // Reading a word skips blanks around the key, and a carriage return at the line's end as well.
    // Only the first word of a line counts.
    if (words >> key) keys.insert(key);
  }
  return keys;
}

// The lists are checked in both directions. An unlisted text equal to the English one fails, and
// so does a listed text that differs, so a key has to leave its list once it is translated.
TEST(Translations, NoTextStaysEnglishUnlessListed) {
  const Json english = readMessages("en");
  for (const char* code : kTranslated) {
    const Json texts = readMessages(code);
    const std::set<std::string> allowed = allowedSameAsEnglish(code);
    for (const auto& [key, value] : english.items()) {
      // The skip comes before the test for presence, so a language need not repeat the "@" keys of
      // the English file.
      if (key.starts_with("@")) continue;
      // This must come before texts[key]: the object is const, and reading a key it lacks is not
      // allowed there. The ASSERT leaves the whole test, so the languages after this one are not
      // compared until the key is added.
      ASSERT_TRUE(texts.contains(key)) << code << " lacks " << key;
      const bool same = texts[key] == value;
      if (allowed.count(key)) {
        EXPECT_TRUE(same) << code << ": " << key << " is listed as English but is translated";
      } else {
        EXPECT_FALSE(same) << code << ": " << key << " still carries the English text";
      }
    }
  }
}

// The name is checked in the message file and again in what the catalogue returns, so a change in
// only one of the two places is noticed.
TEST(Translations, MorvaneIsNeverTranslated) {
  for (const char* code : kTranslated) {
    const Json texts = readMessages(code);
    EXPECT_EQ(texts["appTitle"], "Morvane") << code;
  }
  forEachLanguage([](L l) { EXPECT_EQ(l.appTitle(), "Morvane"); });
}

TEST(Translations, KeysThatShareOneTextInEveryLanguage) {
  // Messages with a parameter get the same argument on both sides, so the comparison is about the
  // words around it. Larger groups hang on a common partner: monthTitle and bondMaturesMonth are
  // each compared with reportTitle, which makes all three equal. Giving one key of a group its own
  // wording breaks the pairs that name it.
  const std::vector<PairCase> cases = {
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
      {"workTitle bldOffice", [](L l) { return l.workTitle(); }, [](L l) { return l.bldOffice(); }},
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
      {"assetsProperty achCatProperty", [](L l) { return l.assetsProperty(); },
       [](L l) { return l.achCatProperty(); }},
      {"assetsEtfs tabEtfs", [](L l) { return l.assetsEtfs(); }, [](L l) { return l.tabEtfs(); }},
      {"tabBonds assetsBonds", [](L l) { return l.tabBonds(); },
       [](L l) { return l.assetsBonds(); }},
      {"buyBondTitle buyPropertyTitle", [](L l) { return l.buyBondTitle("<X>"); },
       [](L l) { return l.buyPropertyTitle("<X>"); }},
      {"wellbeingTitle metricWellbeing", [](L l) { return l.wellbeingTitle(); },
       [](L l) { return l.metricWellbeing(); }},
      // English alone writes the category with a small "d".
      {"catRdInstallment termRd", [](L l) { return l.catRdInstallment(); },
       [](L l) { return l.termRd(); }},
  };
  // The table is captured by reference, which holds because forEachLanguage runs the check before
  // it returns.
  forEachLanguage([&](L l) { expectSameTexts(l, cases); });
}

// Both messages get the same amount, so the difference has to come from the words or signs of the
// message itself.
TEST(Translations, RiseAndFallOfNetWorthReadDifferently) {
  const std::vector<PairCase> cases = {
      {"hudChangeUp hudChangeDown", [](L l) { return l.hudChangeUp("<A>"); },
       [](L l) { return l.hudChangeDown("<A>"); }},
  };
  forEachLanguage([&](L l) { expectDifferentTexts(l, cases); });
}

// Each marker stands once; the separators, signs and literal numbers stand
// where they do in English.
TEST(Translations, ParametersAndSignsStandAlikeInEveryLanguage) {
  // The order is that of the stored characters, which for Arabic and Urdu is the reading order and
  // not the order from left to right on the screen. A separator listed twice, as in loanDetail,
  // must be found twice, since each search starts after the last find. "<D>%" allows no blank
  // before the sign, in French either. The closing true on unitsPreview asks that the text open
  // with "≈ ".
  const std::vector<OrderCase> cases = {
      {"continueSubtitle",
       [](L l) { return l.continueSubtitle("<L>", "<M>"); },
       {"<L>", " \u00b7 ", "<M>"}},
      {"levelNodeLabel",
       [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); },
       {"<N>", "<T>", "<S>"}},
      {"loanDetail",
       [](L l) { return l.loanDetail("<R>", "<N>", "<A>", 37); },
       {"<R>", " \u00b7 ", "<N>", "<A>", " \u00b7 ", "37"}},
      {"cardOffer", [](L l) { return l.cardOffer("<L>", "<R>"); }, {"<L>", " \u00b7 ", "<R>"}},
      {"investedGain",
       [](L l) { return l.investedGain("<I>", "<G>"); },
       {"<I>", " \u00b7 ", "<G>"}},
      {"sipDetail", [](L l) { return l.sipDetail("<A>", "<N>"); }, {"<A>", " \u00b7 ", "<N>"}},
      {"unitsPreview", [](L l) { return l.unitsPreview("<U>", "<N>"); }, {"\u2248 "}, true},
      {"savingsBody", [](L l) { return l.savingsBody("<R>", "<I>"); }, {"<R>", "<I>"}},
      {"cardTrap", [](L l) { return l.cardTrap("<B>", 37, "<I>"); }, {"<B>", "37", "<I>"}},
      {"cardCashAdvanceWarning",
       [](L l) { return l.cardCashAdvanceWarning("<F>", "<R>"); },
       {"<F>", "<R>"}},
      {"holdingUnits", [](L l) { return l.holdingUnits("<U>", "<V>"); }, {"<U>", "<V>"}},
      {"cgtBody", [](L l) { return l.cgtBody("<S>", "<L>"); }, {"<S>", "<L>"}},
      {"chartPrice", [](L l) { return l.chartPrice(37, "<F>", "<L>"); }, {"37", "<F>", "<L>"}},
      {"chartNetWorth",
       [](L l) { return l.chartNetWorth(37, "<F>", "<T>"); },
       {"37", "<F>", "<T>"}},
      {"orderLine",
       [](L l) { return l.orderLine("<S>", "<N>", "<T>", "<P>"); },
       {"<S>", "<N>", " \u00d7 ", "<T>", "<P>"}},
      {"bondSellConfirm", [](L l) { return l.bondSellConfirm("<B>", "<N>"); }, {"<B>", "<N>"}},
      {"realtyIntro", [](L l) { return l.realtyIntro("<B>", "<S>"); }, {"<B>", "<S>"}},
      {"listingRent", [](L l) { return l.listingRent("<R>", "<Y>"); }, {"<R>", " \u00b7 ", "<Y>"}},
      {"sellPropertyConfirm",
       [](L l) { return l.sellPropertyConfirm("<P>", "<C>", "<R>"); },
       {"<P>", "<C>", "<R>"}},
      {"sellPropertyUnderwater",
       [](L l) { return l.sellPropertyUnderwater("<P>", "<S>"); },
       {"<P>", "<S>"}},
      {"sellBusinessConfirm",
       [](L l) { return l.sellBusinessConfirm("<B>", "<P>", "<F>", "<R>"); },
       {"<B>", "<P>", "<F>", "<R>"}},
      {"auctionBody",
       [](L l) { return l.auctionBody("<E>", "<D>", "<F>"); },
       {"<E>", "<D>%", "20", "<F>%"}},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, {"<P>"}},
      {"courseDetail",
       [](L l) { return l.courseDetail("<C>", 6, "<R>"); },
       {"<C>", " \u00b7 ", "6", " \u00b7 ", "<R>"}},
      {"courseInProgress",
       [](L l) { return l.courseInProgress("<C>", 4); },
       {"<C>", " \u00b7 ", "4"}},
      {"newsEconomy",
       [](L l) { return l.newsEconomy("<R>", "<P>", "<I>"); },
       {"<R>", " \u00b7 ", "<P>", " \u00b7 ", "<I>"}},
      {"violationInvalidDownPayment",
       [](L l) { return l.violationInvalidDownPayment("<P>"); },
       {"<P>%"}},
  };
  // Here only the markers are counted. Numbers and signs such as "37" or " · " are merely found in
  // their place, and the next test counts several of them.
  forEachLanguage([&](L l) { expectPiecesInOrder(l, cases); });
}

// Literals that every language writes, and signs that an argument brings
// along or that the text adds itself, each as often as it belongs.
TEST(Translations, LiteralsAndSignsStandAsOftenAsTheyBelong) {
  // Arguments without digits or signs show what the text adds itself: auctionBody with "E", "D"
  // and "F" must write two "%" of its own. Rows in pairs tell who brings a sign.
  // violationInvalidDownPayment gets "20" and must show one "%", so the text adds it;
  // violationStakeTooSmall gets "20%" and must also show one, so the text adds none. U+2212 is the
  // minus sign and not the hyphen, so the two do not match each other.
  const std::vector<OccurrenceCase> cases = {
      {"settingsMadeBy", [](L l) { return l.settingsMadeBy(); }, "Rovorode", 1},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd("[P]", "[A]"); }, "[A]", 1},
      {"tutorialOpenRd", [](L l) { return l.tutorialOpenRd("[P]", "[A]"); }, "[P]", 1},
      {"violationTooManySips", [](L l) { return l.violationTooManySips("[P]"); }, "10", 1},
      {"levelNodeLabel", [](L l) { return l.levelNodeLabel("<N>", "<T>", "<S>"); }, "3", 1},
      {"continueSubtitle", [](L l) { return l.continueSubtitle("<L>", "<M>"); }, " \u00b7 ", 1},
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<N>", "<A>", 37); }, " \u00b7 ", 2},
      {"loanDetail", [](L l) { return l.loanDetail("<R>", "<N>", "<A>", 37); }, "37", 1},
      {"cardOffer", [](L l) { return l.cardOffer("<L>", "<R>"); }, " \u00b7 ", 1},
      {"listingRent", [](L l) { return l.listingRent("<R>", "<Y>"); }, " \u00b7 ", 1},
      {"courseInProgress", [](L l) { return l.courseInProgress("<C>", 4); }, " \u00b7 ", 1},
      {"newsEconomy", [](L l) { return l.newsEconomy("<R>", "<P>", "<I>"); }, " \u00b7 ", 2},
      {"orderLine", [](L l) { return l.orderLine("<S>", "<N>", "<T>", "<P>"); }, " \u00d7 ", 1},
      {"cardTrap", [](L l) { return l.cardTrap("<B>", 37, "<I>"); }, "37", 1},
      {"chartPrice", [](L l) { return l.chartPrice(37, "<F>", "<L>"); }, "37", 1},
      {"chartNetWorth", [](L l) { return l.chartNetWorth(37, "<F>", "<T>"); }, "37", 1},
      {"noteYearlyReview", [](L l) { return l.noteYearlyReview("-1.2%"); }, "-1.2%", 1},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("20"); },
       "20%", 1},
      {"violationInvalidDownPayment", [](L l) { return l.violationInvalidDownPayment("20"); }, "%",
       1},
      // The stake arrives with its own "%".
      {"violationStakeTooSmall", [](L l) { return l.violationStakeTooSmall("<S>"); }, "%", 0},
      {"violationStakeTooSmall", [](L l) { return l.violationStakeTooSmall("20%"); }, "20%", 1},
      {"violationStakeTooSmall", [](L l) { return l.violationStakeTooSmall("20%"); }, "%", 1},
      {"sellBusinessConfirm", [](L l) { return l.sellBusinessConfirm("B", "P", "10%", "N"); },
       "10%", 1},
      {"sellBusinessConfirm", [](L l) { return l.sellBusinessConfirm("B", "P", "10%", "N"); }, "%",
       1},
      {"auctionBody", [](L l) { return l.auctionBody("E", "D", "F"); }, "%", 2},
      {"auctionBody", [](L l) { return l.auctionBody("E", "D", "F"); }, "20", 1},
      // The change arrives with its own sign, so that it can be kept left to right with it.
      {"businessHandsOn", [](L l) { return l.businessHandsOn("<P>"); }, "\u2212", 0},
      {"businessHandsOn", [](L l) { return l.businessHandsOn("\u22123"); }, "\u22123", 1},
      {"courseDetail", [](L l) { return l.courseDetail("<C>", 6, "<R>"); }, "+", 0},
      {"courseDetail", [](L l) { return l.courseDetail("<C>", 6, "+4%"); }, "+4%", 1},
  };
  // A count of 0 means the piece must not appear at all. Several rows share a key, which is why
  // the failure message prints the piece too.
  forEachLanguage([&](L l) { expectOccurrences(l, cases); });
}

// These messages take a value but must not write it. A language that did would show "[V]" in one
// rendering and not in the other, and the two would differ.
TEST(Translations, LabelsWithoutTheirValueIgnoreIt) {
  // These renders need the value as a second argument, which the Render type of the shared tables
  // does not have, so the table has its own type.
  const std::vector<std::pair<const char*, std::function<std::string(L, const char*)>>> cases = {
      {"exitLoadPreview", [](L l, const char* v) { return l.exitLoadPreview(v); }},
      {"brokeragePreview", [](L l, const char* v) { return l.brokeragePreview(v); }},
      {"totalCost", [](L l, const char* v) { return l.totalCost(v); }},
  };
  forEachLanguage([&](L l) {
    for (const auto& [key, render] : cases) {
      EXPECT_EQ(render(l, "[V]"), render(l, "")) << key;
      // Two empty texts would be equal as well, so the label is also required to say something.
      EXPECT_FALSE(render(l, "").empty()) << key;
    }
  });
}

TEST(Translations, VolumeIsTheLabelABlankAndTheValue) {
  forEachLanguage([](L l) {
    const std::string volume = l.settingsVolume("[V]");
    // The text must end with a plain blank and the value: "Громкость [V]" passes, while a value
    // without the blank, after a no-break space or with anything behind it fails. This holds for
    // Chinese and Japanese as well.
    EXPECT_TRUE(endsWith(volume, " [V]")) << volume;
  });
}

// No two rule violations and no two month notes may read alike.
TEST(Translations, ViolationsAndNotesAreAllDistinct) {
  // The texts come from the message files, so they are compared with their placeholders unfilled.
  for (const char* code : kTranslated) {
    const std::map<std::string, std::string> texts = messageTexts(code);
    // Keys are picked by how they begin, so a new violation or note is covered without a change
    // here. Each prefix has its own map, so a violation and a note may read alike.
    for (const std::string prefix : {"violation", "note"}) {
      std::map<std::string, std::string> keyOfText;
      for (const auto& [key, text] : texts) {
        if (!startsWith(key, prefix)) continue;
        // The map leads from a text to the first key that had it. emplace does not overwrite: if
        // two notes read alike, the second call returns the entry of the first with fresh false,
        // and the message can name both keys.
        const auto [existing, fresh] = keyOfText.emplace(text, key);
        EXPECT_TRUE(fresh) << code << ": " << key << " reads like " << existing->second;
      }
      // If no key had the prefix, the loop above would compare nothing and pass. This line turns
      // that into a failure, for instance after the keys were renamed.
      EXPECT_FALSE(keyOfText.empty()) << code << ": " << prefix;
    }
  }
}

// The texts carry no direction marks or isolates, and no spaces that cannot be
// seen; only French spacing needs the no-break space.
TEST(Translations, NoInvisibleSpacesOrMarks) {
  const std::string noBreakSpace = "\u00a0";
  // After the spaces come the zero-width space U+200B, the direction marks U+200E, U+200F and
  // U+061C, the embeddings and overrides U+202A to U+202E, and the isolates U+2066 to U+2069. The
  // joiners U+200C and U+200D are not in the list, so texts may use them.
  const std::vector<std::string> invisible = {
      noBreakSpace, "\u202f", "\u2009", "\u200b", "\u200e", "\u200f", "\u061c", "\u202a",
      "\u202b",     "\u202c", "\u202d", "\u202e", "\u2066", "\u2067", "\u2068", "\u2069"};
  for (const char* code : kTranslated) {
    // The map returned here lives until the loop over it ends, so the references to key and text
    // stay valid.
    for (const auto& [key, text] : messageTexts(code)) {
      for (const std::string& mark : invisible) {
        // The exception covers U+00A0 alone; the narrow U+202F is refused in French too. The code
        // is made a string first because comparing two char pointers would compare addresses.
        if (mark == noBreakSpace && std::string(code) == "fr") continue;
        // The search goes by bytes, yet it cannot match across the middle of another character,
        // because in UTF-8 the first byte of a character differs from the bytes that follow it.
        EXPECT_EQ(text.find(mark), std::string::npos) << code << ": " << key;
      }
    }
  }
}

}  // namespace
}  // namespace morvane
