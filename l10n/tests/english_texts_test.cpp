// The English texts with their parameters filled in, as players read them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_localizations_en.h"

namespace morvane {
namespace {

// One message call and the exact English text it must give. The call is stored instead of its
// result, so expectTexts can supply the object and one table can mix getters with methods of
// different signatures.
struct TextCase {
  // Takes the base class, so a row exercises the call as made through AppLocalizations and not
  // through the English class directly. The text comes back by value and does not depend on
  // anything inside the lambda.
  std::function<std::string(const AppLocalizations&)> render;
  // A plain pointer is enough because string literals live as long as the program. Comparing it
  // with a std::string compares the characters, not the addresses.
  const char* expected;
};

// Compares whole texts, so a changed space, full stop or middle dot is a failure. Rows have no
// names and are reported by index from 0: "case 2" in the plural table is withinMonths(0).
// Inserting a row shifts the numbers of those after it.
void expectTexts(const std::vector<TextCase>& cases) {
  // One object built with its default locale serves the whole table. Rows see it through a const
  // reference, so they should not rely on an earlier row having set anything up.
  const AppLocalizationsEn english;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Carries on after a mismatch, so one run lists every wrong text in the table.
    EXPECT_EQ(cases[i].render(english), cases[i].expected) << "case " << i;
  }
}

using L = const AppLocalizations&;

// English has the forms one and other, and only a count of exactly 1 takes the first. Zero gives
// "within 0 months", and -1 gives "within -1 months" because a negative count takes other whatever
// its size. Several messages are tried with 1 and with another count, since a text with a fixed
// noun would pass if only one of them were used.
TEST(EnglishTexts_CountsChooseSingularOnlyForOne, PluralMessages) {
  // A form can change more than the noun: briefingFullLength turns "all 12 months are played" into
  // "the 1 month is played". Only int arguments choose a form. In prepayPreviewTenure(5, "17") the
  // 5 selects "months", while "17" is inserted as it stands. Amounts and percentages arrive
  // already formatted, so cardTrap keeps the comma of "$1,400" but writes its count 600 as bare
  // digits. starsWithinMonths holds two counts, and both nouns have to be right: "2 stars within
  // 18 months" and "1 star within 1 month".
  expectTexts({
      {[](L l) { return l.withinMonths(1); }, "within 1 month"},
      {[](L l) { return l.withinMonths(12); }, "within 12 months"},
      {[](L l) { return l.withinMonths(0); }, "within 0 months"},
      {[](L l) { return l.withinMonths(-1); }, "within -1 months"},
      {[](L l) { return l.briefingMonthLimit(1); }, "Time limit: 1 month"},
      {[](L l) { return l.briefingMonthLimit(24); }, "Time limit: 24 months"},
      {[](L l) { return l.briefingFullLength(12); },
       "A story level: all 12 months are played, and the goals are checked at the end."},
      {[](L l) { return l.briefingFullLength(1); },
       "A story level: the 1 month is played, and the goals are checked at the end."},
      {[](L l) { return l.campaignStarsLabel(0, 30); }, "0 of 30 stars"},
      {[](L l) { return l.campaignStarsLabel(1, 1); }, "1 of 1 star"},
      {[](L l) { return l.starsWithinMonths(2, 18); }, "2 stars within 18 months"},
      {[](L l) { return l.starsWithinMonths(1, 1); }, "1 star within 1 month"},
      {[](L l) { return l.goalsMonthsLeft(1); }, "1 month left"},
      {[](L l) { return l.goalsMonthsLeft(0); }, "0 months left"},
      {[](L l) { return l.bonusStarsLabel(2); }, "Goals for 2 stars"},
      {[](L l) { return l.jobLaidOff(1); }, "Between jobs: 1 more month without salary"},
      {[](L l) { return l.jobLaidOff(3); }, "Between jobs: 3 more months without salary"},
      {[](L l) { return l.resultBodyWon(12); }, "You reached every goal in 12 months."},
      {[](L l) { return l.depositTenure(1); }, "1 month"},
      {[](L l) { return l.depositTenure(0); }, "0 months"},
      {[](L l) { return l.loanDetail("9.50%", "EMI", "$120", 1); },
       "9.50% \u00b7 EMI $120 \u00b7 1 month left"},
      {[](L l) { return l.prepayPreviewTenure(5, "17"); }, "Paid off in 5 months instead of 17"},
      {[](L l) { return l.cardTrap("$900", 600, "$1,400"); },
       "Paying only the minimum on $900 would take 600 months and cost $1,400 in interest."},
      {[](L l) { return l.exitLoad("2%", 1); }, "Exit fee 2% if sold within 1 month"},
      {[](L l) { return l.exitLoad("2%", 12); }, "Exit fee 2% if sold within 12 months"},
      {[](L l) { return l.cgtShort(12); }, "Short term (held under 12 months)"},
      {[](L l) { return l.cgtShort(1); }, "Short term (held under 1 month)"},
      {[](L l) { return l.chartPrice(2, "10", "12"); }, "Price over 2 months: from 10 to 12"},
      {[](L l) { return l.bondTerm(1); }, "1 year"},
      {[](L l) { return l.bondTerm(5); }, "5 years"},
      {[](L l) { return l.chartNetWorth(2, "$10", "$12"); },
       "Net worth over 2 months: from $10 to $12"},
      {[](L l) { return l.insuranceWaiting(0); }, "Protection starts after 0 months"},
      {[](L l) { return l.courseInProgress("Accounting", 1); },
       "Studying: Accounting \u00b7 1 month left"},
      {[](L l) { return l.courseDetail("$900", 6, "+8%"); },
       "$900 \u00b7 6 months \u00b7 salary +8%"},
      {[](L l) { return l.coursePayback(18); }, "Pays for itself in about 18 months"},
      {[](L l) { return l.orderHint(3); },
       "Orders are checked against the price at the end of each month and expire after 3 "
       "months. A stop-loss can sell below its price if the price drops sharply."},
  });
}

// Text arguments are not read as numbers, so they can't select a plural form:
// violationSharesUnavailable("1") gives "Only 1 shares are left to buy." A message whose wording
// must follow a count needs an int parameter. Empty text is accepted too and leaves its place
// blank, as in levelLocked(""), which yields an empty pair of quotation marks.
TEST(EnglishTexts_TextParametersAreInsertedAsGiven, Methods) {
  // Who writes the unit differs between messages. violationInvalidDownPayment("20") adds the
  // percent sign itself, so passing "20%" would double it, while violationStakeTooSmall expects
  // "20%" complete. auctionBody mixes both: "$500" comes with its sign, "20" and "5.5" get theirs
  // from the text. exitLoadPreview, brokeragePreview and totalCost take an argument but return
  // only the label, ending in a space, so the caller has to show the value separately.
  expectTexts({
      {[](L l) { return l.violationSharesUnavailable("12500"); },
       "Only 12500 shares are left to buy."},
      {[](L l) { return l.violationSharesUnavailable("1"); }, "Only 1 shares are left to buy."},
      {[](L l) { return l.violationInvalidDownPayment("20"); },
       "The down payment must be at least 20%."},
      {[](L l) { return l.violationStakeTooSmall("20%"); }, "That seat needs a 20% stake."},
      {[](L l) { return l.noteYearlyReview("3.5%"); },
       "New year: prices rose and your salary changed by 3.5%."},
      {[](L l) { return l.noteYearlyReview("-1.2%"); },
       "New year: prices rose and your salary changed by -1.2%."},
      {[](L l) { return l.continueSubtitle("First Tarnel", "7"); }, "First Tarnel \u00b7 month 7"},
      {[](L l) { return l.achievementsProgress("3", "40", "25", "400"); },
       "3 of 40 unlocked \u00b7 25/400 points"},
      {[](L l) { return l.guideProgress("5", "12"); }, "5 of 12 discovered"},
      {[](L l) { return l.guideDiscoverIn("First Tarnel"); },
       "You'll discover this in \u201cFirst Tarnel\u201d"},
      {[](L l) { return l.settingsVolume("80%"); }, "Volume 80%"},
      {[](L l) { return l.storeSignedOut("Steam"); },
       "Sign in to Steam to keep your achievements there too."},
      {[](L l) { return l.levelNodeLabel("3", "Rent Day", "0"); },
       "Level 3: Rent Day, 0 of 3 stars"},
      {[](L l) { return l.levelLocked(""); }, "Finish \u201c\u201d to unlock"},
      {[](L l) { return l.hudGoalsLabel("2", "3"); }, "Goals: 2 of 3 met"},
      {[](L l) { return l.labelValue("This month", "+2.0%"); }, "This month: +2.0%"},
      {[](L l) { return l.unitsPreview("3.50", "$10"); }, "\u2248 3.50 units at $10"},
      {[](L l) { return l.proceeds(""); }, "You receive: "},
      {[](L l) { return l.exitLoadPreview("ignored"); }, "Exit fee: "},
      {[](L l) { return l.brokeragePreview("ignored"); }, "Brokerage fee: "},
      {[](L l) { return l.totalCost("ignored"); }, "Total: "},
      {[](L l) { return l.directorshipsUsed("1", "3"); }, "1 of 3 directorships used"},
      {[](L l) { return l.orderLine("Buy", "10", "ACME", "$12"); }, "Buy 10 \u00d7 ACME at $12"},
      {[](L l) { return l.cardInterestPaid("$0"); }, "Interest paid so far: $0"},
      {[](L l) { return l.housingIndexLine("+0.0%"); }, "House prices: +0.0% since month 1"},
      {[](L l) { return l.auctionBody("$500", "20", "5.5"); },
       "Auction properties often sell below market value, but rival buyers bid too. Entering "
       "costs $500. If you win, you pay 20% down and borrow the rest over 20 years. If you win "
       "but can't pay, you lose 5.5% of your bid."},
      {[](L l) { return l.sellBusinessConfirm("Cafe", "$10,000", "10%", "$9,000"); },
       "Sell Cafe? A buyer pays $10,000; after the broker's 10% fee you get $9,000."},
      {[](L l) { return l.businessHandsOn("\u22123"); },
       "You work in it yourself: wellbeing \u22123 a month"},
      {[](L l) { return l.listingRent("$800", "6.0%"); },
       "Rent $800/month \u00b7 6.0% gross yield"},
      {[](L l) { return l.reportTitle("12"); }, "Month 12"},
      {[](L l) { return l.insuranceCover("80%", "$500"); }, "Covers 80% above $500"},
      {[](L l) { return l.reportFreedomBody("$200", "25%", "$800"); },
       "Passive income $200 covers 25% of your $800 monthly bills."},
      {[](L l) { return l.newsEconomy("Boom", "6.50%", "4.2%"); },
       "Economy: Boom \u00b7 central bank rate 6.50% \u00b7 inflation 4.2%"},
  });
}

// Covers texts that take no argument, apart from violationTooManySips. There the label is a
// parameter but the limit of 10 is part of the wording, so a different limit means changing the
// message and this row. The level name in settingsReplayTutorialDone is fixed in the same way,
// whereas guideDiscoverIn receives it from the caller.
TEST(EnglishTexts_PlainTexts, Getters) {
  // catRdInstallment and termRd differ only in the capital D of "Deposit". The comparison is
  // case-sensitive, so swapping the two or merging them into one text fails here.
  expectTexts({
      {[](L l) { return l.appTitle(); }, "Morvane"},
      {[](L l) { return l.tutorialFinish(); },
       "That's the whole loop: earn, pay, save, repeat. Reach the goals before time runs out. "
       "Good luck!"},
      {[](L l) { return l.catOther(); }, "Other"},
      {[](L l) { return l.catRdInstallment(); }, "Recurring deposit"},
      {[](L l) { return l.termRd(); }, "Recurring Deposit"},
      {[](L l) { return l.metricEmergency(); }, "Emergency fund (months)"},
      {[](L l) { return l.settingsReplayTutorialDone(); },
       "The tutorial will start the next time you play First Tarnel."},
      {[](L l) { return l.achCatMeta(); }, "The big one"},
      {[](L l) { return l.violationTooManySips("SIP"); }, "SIP: you can run at most 10 at once."},
  });
}

}  // namespace
}  // namespace morvane
