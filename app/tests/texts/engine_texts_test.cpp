/*
 * Pins down how engine codes, notes, categories, metrics, rates and numbers become the text a
 * player reads. Most tests walk a table of inputs and exact English sentences through english(),
 * englishTerms() and dollars(), which are built once and shared. Others loop over the supported
 * languages and compare with what the localization object itself returns, or require that texts
 * differ, since they hold no translated sentences of their own. The shipped catalog supplies the
 * currency and the level goals where real content matters. The tests change no shared state, so
 * they can run in any order.
 */
#include "texts/engine_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_localizations.h"
#include "support/shipped_catalog.h"

namespace morvane {
namespace {

const AppLocalizations& english() {
  // The static pointer owns the object for the rest of the process, so the reference handed out
  // stays valid in every test.
  static const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations("en");
  return *l10n;
}

// The product names of the region without names of its own.
Terms termsIn(std::string_view language) {
  return testing_support::shippedTerms("generic", language);
}
const Terms& englishTerms() {
  static const Terms terms = termsIn("en");
  return terms;
}

// "$" in front, western grouping, two decimals, multiplier 1.
const MoneyFormat& dollars() {
  // Amounts reach this format in hundredths: 250000 stands for 2,500 units. With multiplier 1
  // nothing is converted, so an expected text can be worked out from the parameter by dividing by
  // 100.
  static const MoneyFormat format("$", false, "western", 2, 1.0);
  return format;
}

// Non-finite values have fixed texts in the tables below: infinity is written with its sign as the
// character U+221E, and not-a-number as the dash U+2014.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The codes that the engine returns with a message of their own, and a parameter set each
// that fills its message.
struct EngineCode {
  // The code and its parameters go into a Violation as they are. The third field is the whole
  // sentence expected from english() and dollars(), so a changed wording or a changed currency
  // format shows up here.
  const char* code;
  Json params;
  const char* english;
};

// Two tests share this table: one compares the English sentences, the other asks each language for
// a sentence per code. The second needs every sentence to be different, so two rows must not share
// one. The units follow the message: 250000 is money in hundredths and reads $2,500, while 20 in a
// stake or a down payment is already a percentage.
const std::vector<EngineCode>& engineCodesWithMessages() {
  static const std::vector<EngineCode> codes{
      {"belowMinimum", {{"minimum", 250000}}, "The minimum is $2,500."},
      {"creditScoreTooLow", {{"minimum", 650}}, "Your credit score must be at least 650."},
      {"exceedsMaxAmount", {{"maximum", 1200000}}, "The bank will lend at most $12,000."},
      {"debtToIncome",
       {{"limit", 150000}},
       "Your monthly payments would go over $1,500, half your salary."},
      {"exceedsCollateral",
       {{"maximum", 90000}},
       "You can borrow at most $900 against your deposits."},
      {"invalidDownPayment", {{"minimum", 20}}, "The down payment must be at least 20%."},
      {"belowMinimumBid", {{"minimum", 31000000}}, "The minimum bid is $310,000."},
      {"bondStep", {{"step", 100000}}, "Bonds are sold in steps of $1,000."},
      {"sharesUnavailable", {{"available", 12500}}, "Only 12500 shares are left to buy."},
      {"stakeTooSmall", {{"minimum", 20}}, "That seat needs a 20% stake."},
      {"tooManyDirectorships", {{"limit", 3}}, "You can be a director of at most 3 companies."},
      {"insufficientCash", Json::object(), "Not enough cash."},
      {"invalidTenure", {{"min", 12}, {"max", 60}}, "Choose a valid term."},
      {"locked", {{"feature", "bank.fd"}}, "This unlocks in a later level."},
      {"notEmployed", Json::object(), "Banks won't lend to you without a salary."},
      {"tooSmall", Json::object(), "That amount is too small."},
      {"notEnoughShares", Json::object(), "You don't own that many shares."},
      {"notEnoughUnits", Json::object(), "You don't own that many units."},
      {"decisionPending", Json::object(), "Make your decision first."},
      {"negativeCash", {{"amount", 5000}}, "Cover your shortfall first."},
      {"tooManySips", Json::object(), "SIP: you can run at most 10 at once."},
      {"exceedsOutstanding", Json::object(), "That's more than you owe."},
      {"positiveAmount", Json::object(), "Enter an amount."},
      {"nothingToSell", Json::object(), "You have nothing to sell."},
      {"cardExists", Json::object(), "You already have a card."},
      {"noCard", Json::object(), "You don't have a credit card."},
      {"cardBalance", Json::object(), "Pay off the balance before closing the card."},
      {"exceedsLimit", Json::object(), "That would go over your credit limit."},
      {"alreadyInsured", Json::object(), "You already have this insurance."},
      {"notInsured", Json::object(), "You don't have this insurance."},
      {"notDiscretionary", Json::object(), "Only fun spending can be changed."},
      {"courseInProgress", Json::object(), "Finish your current course first."},
      {"courseOnly", Json::object(), "Education loans are only for courses."},
      {"fdPledged", Json::object(), "This deposit is pledged for a loan. Repay the loan first."},
      {"unknownListing", Json::object(), "That listing is no longer available."},
      {"tooManyProperties", Json::object(), "You can't manage any more properties."},
      {"tooManyBusinesses", Json::object(), "You can't run any more businesses."},
      {"propertyOnly", Json::object(), "A home loan can only be used to buy property."},
      {"unknownBond", Json::object(), "That bond isn't available."},
      {"tooManyBonds", Json::object(), "You already hold the most bonds allowed."},
      {"tooManyOrders", Json::object(), "You already have the most open orders allowed."},
      {"invalidOrder", Json::object(), "Stop orders can only sell."},
      {"unknownOrder", Json::object(), "That order no longer exists."},
      {"alreadyOnBoard", Json::object(), "You already hold that seat."},
      {"notOnBoard", Json::object(), "You don't hold that seat."},
      {"amountTooLarge", Json::object(), "That number is too large."},
  };
  return codes;
}

// The engine's codes that have no message of their own, and the session's "noGame".
const std::vector<std::string> kGenericCodes{
    "gameOver",       "unknownPlayer", "unknownFund",     "unknownStock",    "unknownSip",
    "unknownDeposit", "unknownPolicy", "unknownCourse",   "unknownProduct",  "unknownLoan",
    "noShortfall",    "noLoanProduct", "unknownProperty", "unknownBusiness", "unknownDecision",
    "unknownOption",  "noGame"};

TEST(EngineTexts, ViolationText_EveryCodeTheEngineReturnsHasItsOwnEnglishSentence) {
  for (const EngineCode& c : engineCodesWithMessages()) {
    EXPECT_EQ(violationText(english(), englishTerms(), Violation(c.code, c.params), dollars()),
              c.english)
        << c.code;
  }
}

// Parameters are looked up by name and checked for type, and the two kinds of message treat a bad
// value differently. A money amount that is absent or is a string counts as zero and the sentence
// still appears; a count, score or percentage that is absent, null or a string makes the whole
// sentence fall back to the generic one.
TEST(EngineTexts, ViolationText_ParametersBecomeTheMessagesArguments) {
  struct Case {
    const char* code;
    Json params;
    const char* expected;
  };
  // Money rounds halves up in size: 250050 is 2,500.50 and reads $2,501, while 250049 is 2,500.49
  // and reads $2,500. A number stored as a double, such as 250000.0 or 700.0, is accepted like an
  // integer. An unsigned limit above the signed 64-bit range is held at its maximum,
  // 9223372036854775807, instead of wrapping to a negative number. Parameters that are an array,
  // not an object, count as having no names at all.
  const Case cases[] = {
      // Money is whole currency units, rounded; a missing amount is zero.
      {"belowMinimum", Json::object(), "The minimum is $0."},
      {"belowMinimum", {{"minimum", 250050}}, "The minimum is $2,501."},
      {"belowMinimum", {{"minimum", 250049}}, "The minimum is $2,500."},
      {"belowMinimum", {{"minimum", -250000}}, "The minimum is -$2,500."},
      {"belowMinimum", {{"other", 250000}}, "The minimum is $0."},
      {"belowMinimum", {{"minimum", "250000"}}, "The minimum is $0."},
      {"belowMinimum", {{"minimum", 250000.0}}, "The minimum is $2,500."},
      {"bondStep", {{"step", 123456789}}, "Bonds are sold in steps of $1,234,568."},
      // Counts and scores are plain digits, never grouped.
      {"sharesUnavailable", {{"available", 1}}, "Only 1 shares are left to buy."},
      {"sharesUnavailable", {{"available", 1234567}}, "Only 1234567 shares are left to buy."},
      {"creditScoreTooLow", {{"minimum", 700.0}}, "Your credit score must be at least 700."},
      {"tooManyDirectorships",
       {{"limit", std::numeric_limits<std::uint64_t>::max()}},
       "You can be a director of at most 9223372036854775807 companies."},
      // One "%" in both stake and down payment, whichever side writes it.
      {"stakeTooSmall", {{"minimum", 100}}, "That seat needs a 100% stake."},
      {"invalidDownPayment", {{"minimum", 5}}, "The down payment must be at least 5%."},
      // A count that is missing or not a number leaves no hole in a sentence.
      {"sharesUnavailable", Json::object(), "That's not possible right now."},
      {"stakeTooSmall", {{"minimum", nullptr}}, "That's not possible right now."},
      {"creditScoreTooLow", {{"minimum", "high"}}, "That's not possible right now."},
      {"tooManyDirectorships", Json::array({3}), "That's not possible right now."},
  };
  for (const Case& c : cases) {
    // The parameters are printed with the code because several rows share one code and could not
    // be told apart otherwise.
    EXPECT_EQ(violationText(english(), englishTerms(), Violation(c.code, c.params), dollars()),
              c.expected)
        << c.code << " " << c.params.dump();
  }
}

// Codes are matched exactly: a capital first letter or a trailing blank makes a code unknown. An
// unknown code must still give a sentence, so a code the texts have not heard of never leaves the
// player with an empty message.
TEST(EngineTexts, ViolationText_CodesWithoutAMessageGiveTheGenericSentence) {
  // Works on a copy, so that the extra strings are not added to the shared list.
  std::vector<std::string> codes = kGenericCodes;
  // Not codes at all: another letter case, the message key itself, nothing.
  codes.insert(codes.end(), {"InsufficientCash", "violationLocked", "", "insufficientCash "});
  for (const std::string& code : codes) {
    EXPECT_EQ(violationText(english(), englishTerms(), Violation(code), dollars()),
              "That's not possible right now.")
        << code;
  }
}

TEST(EngineTexts, ViolationText_EachLanguageGivesEveryCodeItsOwnSentence) {
  for (const std::string_view language : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(language);
    // "gameOver" is one of the codes without a message, so it leads to the generic sentence by the
    // same path as an unknown code. The check after it ties that result to the language's own
    // generic text.
    const std::string generic =
        violationText(*l10n, termsIn(language), Violation("gameOver"), dollars());
    EXPECT_EQ(generic, l10n->violationGeneric()) << language;
    // The set starts with the generic sentence, so a code that falls back to it in some language
    // fails as a repeat, just as two codes with the same wording do.
    std::set<std::string> seen{generic};
    for (const EngineCode& c : engineCodesWithMessages()) {
      const std::string text =
          violationText(*l10n, termsIn(language), Violation(c.code, c.params), dollars());
      EXPECT_FALSE(text.empty()) << language << " " << c.code;
      // insert() reports false in its second member when the text is already there.
      EXPECT_TRUE(seen.insert(text).second) << language << " " << c.code << " repeats " << text;
    }
  }
}

// Checks that the sentence takes its amount ready-made from the format it is given, with the
// currency's conversion, grouping and any direction marks, and adds nothing of its own.
TEST(EngineTexts, ViolationText_MoneyComesFromTheCurrencysFormatWithItsIsolates) {
  const auto catalog = testing_support::shippedCatalog();
  const Currency& rupee = catalog->currencies.at("inr");
  const auto arabic = lookupAppLocalizations("ar");
  // The last argument asks for direction isolates around the amount: U+2066 opens a left-to-right
  // run and U+2069 closes it, which keeps the sign and symbol in place inside Arabic text.
  const MoneyFormat isolated = MoneyFormat::fromCurrency(rupee, CurrencyDisplay::symbol, true);
  const std::string amount = isolated.format(Money(250000), false);
  // Without this the comparison below would also hold for an amount with no isolates, since both
  // sides are built from the same string. It stops the test before that can happen.
  ASSERT_NE(amount.find("\u2066"), std::string::npos);
  EXPECT_EQ(violationText(*arabic, termsIn("ar"), Violation("belowMinimum", {{"minimum", 250000}}),
                          isolated),
            arabic->violationBelowMinimum(amount));
  // A percentage in the sentence is isolated alike.
  EXPECT_EQ(
      violationText(*arabic, termsIn("ar"), Violation("stakeTooSmall", {{"minimum", 5}}), isolated),
      arabic->violationStakeTooSmall("\u20665%\u2069"));
  // The same percentage is bare when the format was made without isolates and the language runs
  // left to right.
  EXPECT_EQ(violationText(english(), englishTerms(), Violation("stakeTooSmall", {{"minimum", 5}}),
                          dollars()),
            english().violationStakeTooSmall("5%"));

  // The rupee multiplies by 83 and groups the Indian way; the code display puts "INR" and a
  // no-break space first.
  const MoneyFormat byCode = MoneyFormat::fromCurrency(rupee, CurrencyDisplay::code);
  // 250000 hundredths are 2,500 units, and 2,500 times 83 is 207,500. Indian grouping takes the
  // last three digits first and then pairs, which gives 2,07,500.
  EXPECT_EQ(
      violationText(english(), englishTerms(), Violation("bondStep", {{"step", 250000}}), byCode),
      "Bonds are sold in steps of INR\u00A02,07,500.");
}

// The part before the first colon chooses the sentence, and for most notes the rest is ignored, so
// ids and amounts behind it do not show. Only yearlyReview reads its second part, as a whole
// number of tenths of a percent.
TEST(EngineTexts, NoteText_NotesReadByTheirKeyWhateverFollows) {
  struct Case {
    const char* note;
    const char* expected;
  };
  // For yearlyReview the last digit goes behind the point: 35 reads 3.5% and -12 reads -1.2%. The
  // row with -5 guards the sign, which would be lost if only the whole part, zero, carried it. A
  // further part, as in "35:later", is ignored. The last row is the smallest signed 64-bit number:
  // it has no positive counterpart in that type and more digits than a double holds, yet every
  // digit must come out.
  const Case cases[] = {
      {"laidOff", "No salary this month: you're between jobs."},
      {"sipMissed:sip-3", "An installment of a SIP was skipped: not enough cash."},
      {"rdMissed:rd-1", "An installment of a recurring deposit was missed, and a fee was charged."},
      {"rdClosed:rd-1", "Too many missed installments: a recurring deposit was closed early."},
      {"loanClosed:loan-2", "A loan is fully repaid!"},
      {"fdMatured:fd-1", "A fixed deposit matured."},
      {"rdMatured:rd-4", "A recurring deposit matured."},
      {"cardCarried", "You carried a credit card balance: interest is now growing on it."},
      {"insurancePaid:income", "Income protection paid part of your salary."},
      {"courseCompleted:mba", "Course completed! Your salary went up."},
      {"auctionWon:flat", "You won the property auction!"},
      {"auctionLost:31000000", "Another buyer outbid you at the auction."},
      {"auctionForfeit", "You won the auction but couldn't pay, so you lost part of your bid."},
      {"tenantLeft:prop-1",
       "A tenant moved out. The property earns nothing until a new one moves in."},
      {"tenantFound:prop-1", "A new tenant moved in."},
      {"businessClosed:cafe",
       "One of your businesses closed down. What was left sold for a fraction of the price."},
      {"cgtPaid:12000", "You paid capital-gains tax on last year's profits."},
      {"bondDefaulted:b1", "A bond issuer went bust. You got back only part of your money."},
      {"bondMatured:b2", "A bond matured and paid back your money."},
      {"orderFilled:STK1", "One of your orders was filled."},
      {"stopTriggered:STK1", "A stop-loss sold shares after the price fell."},
      {"orderNoCash:STK1", "An order couldn't be filled: not enough cash."},
      {"orderCancelled:STK1", "An order was cancelled: you no longer hold the shares."},
      {"orderExpired:STK1", "An order expired without being filled."},
      {"orderNoShares:STK1", "An order couldn't be filled: not enough shares were left to buy."},
      {"boardSeatLost:STK1:director", "A board seat ended because your stake fell too low."},
      // The yearly review's change is in tenths of a percent; a rise has no "+".
      {"yearlyReview:35", "New year: prices rose and your salary changed by 3.5%."},
      {"yearlyReview:-12", "New year: prices rose and your salary changed by -1.2%."},
      {"yearlyReview:-5", "New year: prices rose and your salary changed by -0.5%."},
      {"yearlyReview:0", "New year: prices rose and your salary changed by 0.0%."},
      {"yearlyReview:+7", "New year: prices rose and your salary changed by 0.7%."},
      {"yearlyReview:1000", "New year: prices rose and your salary changed by 100.0%."},
      {"yearlyReview:35:later", "New year: prices rose and your salary changed by 3.5%."},
      {"yearlyReview:-9223372036854775808",
       "New year: prices rose and your salary changed by -922337203685477580.8%."},
  };
  for (const Case& c : cases) {
    // noteText returns an optional, so the expected text is wrapped in one too: a missing text
    // then fails the comparison, and nothing is read from an empty optional.
    EXPECT_EQ(noteText(english(), englishTerms(), c.note), std::optional<std::string>(c.expected))
        << c.note;
  }
}

// The number may have one sign and must otherwise be decimal digits that fill the whole part.
// Blanks, a point, a second sign, a lone sign, a hexadecimal prefix and a value beyond 64 bits are
// all refused, as is a missing number. Keys are matched exactly, so "LaidOff" and "laidoff" are
// unknown.
TEST(EngineTexts, NoteText_NotesWithoutAMessageOrAWholeChangeGiveNoText) {
  // A save's notes are outside input: whatever they hold gives no text, never an exception.
  const char* notes[] = {
      "final",
      "yearlyReview",
      "yearlyReview:",
      "yearlyReview:abc",
      "yearlyReview:3.5",
      "yearlyReview: 35",
      "yearlyReview:35 ",
      "yearlyReview:+-3",
      "yearlyReview:++3",
      "yearlyReview:--3",
      "yearlyReview:-",
      "yearlyReview:0x10",
      "yearlyReview:99999999999999999999",
      "unknownKey",
      "",
      ":laidOff",
      "LaidOff",
      "laidoff",
      "noteLaidOff",
  };
  for (const char* note : notes) {
    // The comparison is with nullopt, not with an empty string, because callers can tell the two
    // apart: nullopt means that there is nothing to show.
    EXPECT_EQ(noteText(english(), englishTerms(), note), std::nullopt) << note;
  }
}

TEST(EngineTexts, NoteText_EveryLanguageWritesTheChangeOnce) {
  for (const std::string_view language : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(language);
    // A negative change is used because its sign is what would land on the wrong side of the
    // number in right-to-left text.
    const std::optional<std::string> text = noteText(*l10n, termsIn(language), "yearlyReview:-12");
    ASSERT_TRUE(text.has_value()) << language;
    // These two are the right-to-left languages among those supported, and there the change must
    // come wrapped in a left-to-right isolate. A new right-to-left language has to be added here
    // as well.
    const bool rightToLeft = language == "ar" || language == "ur";
    EXPECT_EQ(*text, l10n->noteYearlyReview(rightToLeft ? "\u2066-1.2%\u2069" : "-1.2%"))
        << language;
  }
}

// Categories are matched exactly and with regard to case: "salary" has a line of its own, but
// "Salary" is unknown and reads "Other". In the same way "emi" gives EMI while "EMI" gives
// "Other". Unlike an unknown metric, an unknown category does not show its key.
TEST(EngineTexts, CategoryLabel_CategoriesNameTheirLinesAndEverythingElseIsOther) {
  struct Case {
    const char* category;
    const char* expected;
  };
  const Case cases[] = {
      {"salary", "Salary"},
      {"tax", "Income tax"},
      {"expense", "Bills"},
      {"interest", "Savings interest"},
      {"dividend", "Dividends"},
      {"fdMaturity", "Deposit matured"},
      {"rdMaturity", "Recurring Deposit matured"},
      {"rdInstallment", "Recurring deposit"},
      {"sip", "SIP"},
      {"event", "Unexpected expense"},
      {"eventIncome", "Windfall"},
      {"loanDisbursed", "Loan received"},
      {"stockBuy", "Bought shares"},
      {"stockSell", "Sold shares"},
      {"fundBuy", "Bought fund units"},
      {"fundRedeem", "Redeemed fund units"},
      {"fdOpen", "Opened deposit"},
      {"fdBreak", "Broke a deposit early"},
      {"rdClose", "Closed a recurring deposit early"},
      {"prepay", "Loan prepayment"},
      {"fee", "Fees"},
      {"overduePayment", "Paid unpaid bills"},
      {"unpaidBills", "Bills left unpaid"},
      {"cardPayment", "Credit card payment"},
      {"cardCharge", "Charged to credit card"},
      {"cashAdvance", "Cash advance"},
      {"insurance", "Insurance premium"},
      {"insuranceClaim", "Insurance payout"},
      {"pension", "Pension"},
      {"course", "Course fees"},
      {"rent", "Rent"},
      {"propertyCosts", "Upkeep & property tax"},
      {"propertyBuy", "Property down payment"},
      {"propertySell", "Property sale"},
      {"repossession", "Repossession sale"},
      {"businessBuy", "Business purchase"},
      {"businessSell", "Business sale"},
      {"businessProfit", "Business profit"},
      {"businessLoss", "Business loss"},
      {"businessClosed", "Business closed (salvage)"},
      {"bondBuy", "Bond purchase"},
      {"bondSell", "Bond sale"},
      {"coupon", "Bond coupons"},
      {"bondMaturity", "Bond repaid"},
      {"bondDefault", "Bond default (recovered)"},
      {"capitalGainsTax", "Capital-gains tax"},
      {"boardFee", "Board fee"},
      {"ownerProfit", "Owner's profit"},
      {"emi", "EMI"},
      {"Salary", "Other"},
      {"", "Other"},
      {"EMI", "Other"},
      {"brokerage", "Other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(categoryLabel(english(), englishTerms(), c.category), c.expected) << c.category;
  }
}

// The abbreviation must stay the same in every language, so the text is compared with a literal
// and not with the localization object. The second check covers the fallback in each language.
TEST(EngineTexts, CategoryLabel_TheInstalmentIsEmiInEveryLanguage) {
  for (const std::string_view language : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(language);
    EXPECT_EQ(categoryLabel(*l10n, termsIn(language), "emi"), "EMI") << language;
    EXPECT_EQ(categoryLabel(*l10n, termsIn(language), "nonsense"), l10n->catOther()) << language;
  }
}

// An unknown key comes back unchanged, as "stats.feesPaid" does, and an empty key gives an empty
// label. The key "Cash" shows that case matters: it is returned as it stands, while "cash" reads
// "Cash in the bank".
TEST(EngineTexts, MetricLabel_KnownMetricsHaveLabelsAndTheRestShowTheirKey) {
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"cash", "Cash in the bank"},
      {"netWorth", "Net worth"},
      {"liabilities.total", "Total debt"},
      {"liabilities.count", "Loans & unpaid bills"},
      {"investments.value", "Investments"},
      {"deposits.value", "Deposits"},
      {"funds.value", "Mutual funds"},
      {"stocks.value", "Shares and ETFs"},
      {"passiveIncome.monthly", "Passive income / month"},
      {"freedom.ratio", "Freedom ratio"},
      {"emergencyFund.months", "Emergency fund (months)"},
      {"creditScore", "Credit score"},
      {"defaults.count", "Missed payments"},
      {"sips.count", "SIP (count)"},
      {"fds.count", "Fixed Deposit (count)"},
      {"rds.count", "Recurring Deposit (count)"},
      {"stocks.distinct", "Companies owned"},
      {"wellbeing", "Wellbeing"},
      {"insurance.count", "Insurance policies"},
      {"card.balance", "Credit card balance"},
      {"properties.count", "Properties owned"},
      {"properties.value", "Property value"},
      {"rent.monthly", "Monthly rent"},
      {"businesses.count", "Businesses owned"},
      {"bonds.value", "Bonds value"},
      {"month", "Month"},
      {"stats.interestEarned", "Interest earned"},
      {"stats.dividends", "Dividends received"},
      {"stats.coupons", "Bond coupons received"},
      {"stats.claimsPaid", "Insurance payouts received"},
      {"stats.realizedGains", "Gains from sales"},
      {"stats.loansRepaid", "Loans repaid"},
      {"stats.coursesCompleted", "Courses completed"},
      {"gains.longTerm", "Long-term gains this year"},
      {"etfs.value", "Index ETF value"},
      {"gold.value", "Gold ETF value"},
      {"bonds.count", "Bonds held"},
      {"funds.distinct", "Different funds held"},
      {"stocks.bestGainPct", "Best share gain (%)"},
      {"properties.unmortgaged", "Mortgage-free properties"},
      {"properties.equity", "Property equity"},
      {"business.profitMonthly", "Business profit / month"},
      {"sip.maxInstallments", "SIP (most installments)"},
      {"economy.recession", "Economy in recession"},
      {"Cash", "Cash"},
      {"stats.feesPaid", "stats.feesPaid"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metricLabel(english(), englishTerms(), c.key), c.expected) << c.key;
  }
}

// A player reads a goal by its label: no metric a goal may name, and in particular none that a
// shipped level names, falls back to its key, and no two metrics of one level read alike.
TEST(EngineTexts, MetricLabel_EveryGoalMetricHasALabelInEveryLanguage) {
  // Metrics are kept per level for the check on labels that read alike, and merged into one set
  // for the check that every label exists. Two metrics that never meet in one level may share a
  // label.
  std::vector<std::set<std::string>> metricsOfLevels;
  std::set<std::string> shippedMetrics;
  for (const LevelDef& level : testing_support::shippedCatalog()->levels) {
    // The reference points into the vector and holds until the next emplace_back, which may move
    // the elements. It is used only within this turn of the loop.
    std::set<std::string>& metrics = metricsOfLevels.emplace_back();
    // Star goals count as well as the main ones, since all three lists name metrics. Looping over
    // their addresses avoids copying the lists.
    for (const auto* goals : {&level.goals, &level.twoStarGoals, &level.threeStarGoals}) {
      for (const GoalDef& goal : *goals)
        metrics.insert(goal.metric);
    }
    shippedMetrics.insert(metrics.begin(), metrics.end());
  }
  // These two known metrics prove that the collection above found something. With an empty set the
  // loops below would pass without checking a single label.
  ASSERT_EQ(shippedMetrics.count("stats.dividends"), 1U);
  ASSERT_EQ(shippedMetrics.count("business.profitMonthly"), 1U);

  for (const std::string_view language : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(language);
    for (const std::string& key : shippedMetrics) {
      const std::string label = metricLabel(*l10n, termsIn(language), key);
      EXPECT_FALSE(label.empty()) << language << " " << key;
      // A label equal to its key is how the fallback for an unknown metric shows itself.
      EXPECT_NE(label, key) << language << " " << key;
    }
    // This table is checked as well as the shipped goals, so a metric listed there needs a label
    // even if no shipped level uses it yet.
    for (const MetricKey& metric : kMetricKeys) {
      EXPECT_NE(metricLabel(*l10n, termsIn(language), metric.key), metric.key) << language;
    }
    for (const std::set<std::string>& metrics : metricsOfLevels) {
      // Maps a label back to the metric that took it first. emplace leaves an existing entry
      // alone, so on a clash existing->second still names the earlier metric for the failure
      // message.
      std::map<std::string, std::string> keyOfLabel;
      for (const std::string& key : metrics) {
        const auto [existing, fresh] =
            keyOfLabel.emplace(metricLabel(*l10n, termsIn(language), key), key);
        EXPECT_TRUE(fresh) << language << ": " << key << " reads like " << existing->second;
      }
    }
  }
}

// A goal that counts only what has been held some months says so beside its metric's label,
// in every language; a goal without it reads as its metric.
TEST(EngineTexts, GoalLabel_SaysHowLongWhatItCountsMustHaveBeenHeld) {
  const GoalDef plain{"insurance.count", ">=", 1};
  // The two goals differ in nothing but the months held, so any difference between their texts
  // comes from that field.
  GoalDef held = plain;
  held.heldMonths = 12;
  for (const std::string_view language : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(language);
    const Terms terms = termsIn(language);
    const std::string label = metricLabel(*l10n, terms, plain.metric);
    EXPECT_EQ(goalLabel(*l10n, terms, plain), label) << language;
    const std::string heldLabel = goalLabel(*l10n, terms, held);
    // Only the presence of the label and the number is required, because the order of words around
    // them differs between languages. The exact wording is checked in English below.
    EXPECT_NE(heldLabel.find(label), std::string::npos) << language << ": " << heldLabel;
    EXPECT_NE(heldLabel.find("12"), std::string::npos) << language << ": " << heldLabel;
  }
  EXPECT_EQ(goalLabel(english(), englishTerms(), held),
            "Insurance policies (held 12 months or more)");
  // One month needs the singular, "1 month", so the number cannot simply be put into the plural
  // sentence.
  held.heldMonths = 1;
  EXPECT_EQ(goalLabel(english(), englishTerms(), held),
            "Insurance policies (held 1 month or more)");
}

// The kind decides both the unit and the rounding. Money arrives in hundredths and is shown in
// whole units, a ratio is multiplied by 100, months keep one decimal, and counts and scores become
// whole numbers.
TEST(EngineTexts, MetricValue_EachKindIsWrittenInItsUnit) {
  struct Case {
    MetricKind kind;
    double value;
    const char* expected;
  };
  // Money of 1e30 is far beyond 64 bits and is held at the largest amount; that is about
  // 92,233,720,368,547,758 units, and the digits end in 760 because doubles of this size are 16
  // apart. Months of 99 or more read as infinite, and the limit is tested before rounding: 98.96
  // still reads "99.0". A small negative month value keeps its minus, "-0.0", while a count of
  // -0.4 loses it and reads "0".
  const Case cases[] = {
      {MetricKind::money, 1000000, "$10,000"},
      {MetricKind::money, 1000050, "$10,001"},
      {MetricKind::money, 1000049.4, "$10,000"},
      {MetricKind::money, -250000, "-$2,500"},
      {MetricKind::money, 0, "$0"},
      {MetricKind::money, 1e30, "$92,233,720,368,547,760"},
      {MetricKind::money, kInf, "\u221E"},
      {MetricKind::money, -kInf, "-\u221E"},
      {MetricKind::money, kNaN, "\u2014"},
      {MetricKind::months, 99, "\u221E"},
      {MetricKind::months, 250, "\u221E"},
      {MetricKind::months, kInf, "\u221E"},
      {MetricKind::months, 98.96, "99.0"},
      {MetricKind::months, 3.25, "3.3"},
      {MetricKind::months, 0, "0.0"},
      {MetricKind::months, -0.04, "-0.0"},
      {MetricKind::months, kNaN, "\u2014"},
      {MetricKind::ratio, 1.5, "150%"},
      {MetricKind::ratio, 0.125, "13%"},
      {MetricKind::ratio, kNaN, "\u2014"},
      {MetricKind::count, 2.5, "3"},
      {MetricKind::count, -2.5, "-3"},
      {MetricKind::count, -0.4, "0"},
      {MetricKind::score, 749.5, "750"},
      {MetricKind::score, kNaN, "\u2014"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metricValue(c.kind, dollars(), c.value), c.expected)
        << static_cast<int>(c.kind) << " " << c.value;
  }
}

// Only ">=" and "<=" are turned into single characters; any other operator is shown as written.
// The number that follows is written by kind, so a target of 6 months reads "6.0" and a ratio of
// 0.5 reads "50%".
TEST(EngineTexts, GoalText_TheOperatorThenTheTargetInItsUnit) {
  struct Case {
    const char* metric;
    const char* op;
    MetricKind kind;
    double target;
    const char* expected;
  };
  const Case cases[] = {
      {"netWorth", ">=", MetricKind::money, 1000000, "\u2265 $10,000"},
      {"liabilities.total", "<=", MetricKind::money, 0, "\u2264 $0"},
      {"stocks.distinct", "==", MetricKind::count, 3, "== 3"},
      {"creditScore", ">", MetricKind::score, 700, "> 700"},
      {"defaults.count", "<", MetricKind::count, 1, "< 1"},
      {"emergencyFund.months", ">=", MetricKind::months, 6, "\u2265 6.0"},
      {"freedom.ratio", ">=", MetricKind::ratio, 0.5, "\u2265 50%"},
  };
  for (const Case& c : cases) {
    // The goal definition carries 0 while the status carries the real target, so the expected
    // texts hold only if the target is taken from the status. The current value, 0.0, must not
    // appear in the text either.
    const GoalStatus status{GoalDef{c.metric, c.op, 0}, c.kind, 0.0, c.target, false};
    EXPECT_EQ(goalText(status, dollars()), c.expected) << c.metric << " " << c.op;
  }
}

// Ten thousand millionths make one percent, so 75000 reads 7.50%. Halves round away from zero, on
// the integer itself: 1250 is 0.125% and reads 0.13%, 1249 reads 0.12%. A negative rate keeps its
// minus even when its digits round to zero, as -1 does.
TEST(EngineTexts, RateText_MillionthsAsAPercentageWithTwoDecimals) {
  struct Case {
    std::int64_t millionths;
    const char* expected;
  };
  // The smallest 64-bit value checks that making the number positive does not overflow: its
  // magnitude divided by 10,000 is 922337203685477.5808, which reads .58.
  const Case cases[] = {
      {75000, "7.50%"},
      {1250, "0.13%"},
      {1249, "0.12%"},
      // 0.145 lies below its half as a double; the integer does not.
      {1450, "0.15%"},
      {0, "0.00%"},
      {-5000, "-0.50%"},
      {-1, "-0.00%"},
      {-1250, "-0.13%"},
      {999950, "100.00%"},
      {1000000, "100.00%"},
      {std::numeric_limits<std::int64_t>::min(), "-922337203685477.58%"},
  };
  for (const Case& c : cases) {
    // Both overloads, the one for Rate and the one for a bare count of millionths, must agree on
    // every row.
    EXPECT_EQ(rateText(Rate(c.millionths), "en"), c.expected) << c.millionths;
    EXPECT_EQ(rateText(c.millionths, "en"), c.expected) << c.millionths;
  }
}

// In a right-to-left sentence a bare "-1.50%" would show its sign at the far end; in Arabic and
// Urdu the rate stands in a left-to-right isolate, as amounts do, and elsewhere bare.
TEST(EngineTexts, RateText_IsolatedLeftToRightInArabicAndUrdu) {
  const std::string lri = "\u2066", pdi = "\u2069";
  for (const char* language : {"ar", "ur"}) {
    EXPECT_EQ(rateText(Rate(-15000), language), lri + "-1.50%" + pdi) << language;
    EXPECT_EQ(rateText(75000, language), lri + "7.50%" + pdi) << language;
  }
  // An empty language code counts as left to right, so it gets the bare text.
  for (const char* language : {"en", "de", "hi", "ja", ""})
    EXPECT_EQ(rateText(Rate(-15000), language), "-1.50%") << language;
}

// The fraction is multiplied by 100 and then written with the asked number of decimals, so
// 0.999996 with three reads 100.000%. A negative number of decimals is treated as none. A tiny
// negative fraction keeps its minus, but negative zero does not. Infinity keeps its percent sign,
// whereas not-a-number is the dash alone.
TEST(EngineTexts, Pct_FractionsAsPercentages) {
  struct Case {
    double fraction;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {0.05, 1, "5.0%"},    {0.123456, 2, "12.35%"},   {0.123456, 0, "12%"},
      {1.5, 0, "150%"},     {-0.02, 1, "-2.0%"},       {-0.000001, 1, "-0.0%"},
      {-0.0, 1, "0.0%"},    {0.999996, 3, "100.000%"}, {0.05, -3, "5%"},
      {kInf, 1, "\u221E%"}, {-kInf, 1, "-\u221E%"},    {kNaN, 1, "\u2014"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pct(c.fraction, c.digits), c.expected) << c.fraction << " " << c.digits;
  }
  // One decimal is the default when the caller names none.
  EXPECT_EQ(pct(0.05), "5.0%");
}

// The sign follows the value and not the rounded digits: 0.0001 is 0.01%, which rounds to zero,
// yet it reads "+0.0%", and its negative reads "-0.0%". A true zero has no sign, whichever zero it
// is.
TEST(EngineTexts, SignedPct_APlusOnlyAboveZero) {
  struct Case {
    double fraction;
    const char* expected;
  };
  const Case cases[] = {
      {0.1, "+10.0%"},    {0, "0.0%"},       {-0.0, "0.0%"},     {-0.02, "-2.0%"},
      {-0.0001, "-0.0%"}, {0.0001, "+0.0%"}, {kInf, "+\u221E%"}, {kNaN, "\u2014"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signedPct(c.fraction), c.expected) << c.fraction;
  }
}

// Rounding looks at the value the double really holds. 0.125 is held exactly, so it is a tie and
// goes to 0.13, where rounding ties to even would give 0.12. 0.15 is held slightly below 0.15 and
// gives 0.1; multiplying by ten first would make it exactly 1.5 and wrongly give 0.2.
TEST(EngineTexts, FixedDecimals_RoundsTheExactBinaryValueWithTiesAwayFromZero) {
  struct Case {
    double x;
    int digits;
    const char* expected;
  };
  // The row with 20 decimals prints digits of 0.1 that lie beyond its short form, and 1e21 is
  // written out in full, without an exponent. Both fail if the text is made from a shortened
  // number. A value that rounds to zero keeps its minus, but negative zero itself has none.
  const Case cases[] = {
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {3.25, 1, "3.3"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      // Just below their halves in binary, so they round down.
      {1.005, 2, "1.00"},
      {0.15, 1, "0.1"},
      // Rounding carries through every digit.
      {9.5, 0, "10"},
      {999.96, 1, "1000.0"},
      {-0.0001, 1, "-0.0"},
      {-0.0, 1, "0.0"},
      {0.0, 0, "0"},
      {1e21, 1, "1000000000000000000000.0"},
      {std::numeric_limits<double>::denorm_min(), 2, "0.00"},
      {0.1, 20, "0.10000000000000000555"},
      {kInf, 1, "\u221E"},
      {-kInf, 1, "-\u221E"},
      {kNaN, 2, "\u2014"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedDecimals(c.x, c.digits), c.expected) << c.x << " " << c.digits;
  }
}

// Unlike fixedDecimals, this never shows a negative zero: -0.4 reads "0". The value 1e20 is larger
// than a 64-bit integer can hold, so the text cannot be made by casting to one.
TEST(EngineTexts, WholeNumber_RoundsHalfAwayFromZero) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {
      {2.5, "3"},
      {-2.5, "-3"},
      {2.4999, "2"},
      {-0.4, "0"},
      {-0.0, "0"},
      {12500, "12500"},
      {1e20, "100000000000000000000"},
      {kNaN, "\u2014"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholeNumber(c.x), c.expected) << c.x;
  }
}

TEST(EngineTexts, VolatilityLabel_BandsOfMonthlyVolatility) {
  struct Case {
    double percent;
    const char* expected;
  };
  const Case cases[] = {
      {5.49, "Low"},     {0, "Low"},        {-1, "Low"},         {-kInf, "Low"},
      {5.5, "Medium"},   {7.49, "Medium"},  {7.5, "High"},       {9.99, "High"},
      {10, "Very high"}, {55, "Very high"}, {kInf, "Very high"}, {kNaN, "Very high"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(volatilityLabel(english(), c.percent), c.expected) << c.percent;
  }
}

// The labels are not the enumerator names with a capital: equityIndex reads "Index" and owner
// reads "Sole owner".
TEST(EngineTexts, EnumLabels_FundKindsAndBoardRoles) {
  EXPECT_EQ(fundKindLabel(english(), FundKind::liquid), "Liquid");
  EXPECT_EQ(fundKindLabel(english(), FundKind::debt), "Debt");
  EXPECT_EQ(fundKindLabel(english(), FundKind::hybrid), "Hybrid");
  EXPECT_EQ(fundKindLabel(english(), FundKind::equityIndex), "Index");
  EXPECT_EQ(boardRoleLabel(english(), BoardRole::director), "Director");
  EXPECT_EQ(boardRoleLabel(english(), BoardRole::advisor), "Advisor");
  EXPECT_EQ(boardRoleLabel(english(), BoardRole::chair), "Chair");
  EXPECT_EQ(boardRoleLabel(english(), BoardRole::owner), "Sole owner");
}

// The order of sources is the text's own entry in the language, then the translation looked up by
// the English text, then English, then whatever language there is. An empty translation counts as
// none, so "Rent" is shown and not a blank. The German-only text has no English to look up, so
// French gets "Miete". A text without entries gives an empty string.
TEST(EngineTexts, LocalizedTextX_ContentTextsInTheLanguageInUse) {
  ContentTranslations withLoyer;
  withLoyer.add("fr", {{"Rent", "Loyer"}});
  ContentTranslations withEmpty;
  withEmpty.add("fr", {{"Rent", ""}});
  const LocalizedText rent(LocalizedText::Entries{{"en", "Rent"}, {"de", "Miete"}});
  const LocalizedText germanOnly(LocalizedText::Entries{{"de", "Miete"}});

  struct Case {
    const LocalizedText& text;
    const char* language;
    const ContentTranslations& translations;
    const char* expected;
  };
  const ContentTranslations none;
  // The rows hold references, so the texts and translations above must outlive the table. The
  // unnamed LocalizedText() in the last row lives as long as the array, because it is bound inside
  // a braced aggregate; a constructor taking a reference would not keep it alive.
  const Case cases[] = {
      {rent, "de", withLoyer, "Miete"},
      {rent, "fr", withLoyer, "Loyer"},
      {rent, "fr", none, "Rent"},
      {rent, "fr", withEmpty, "Rent"},
      {rent, "en", withLoyer, "Rent"},
      {germanOnly, "fr", withLoyer, "Miete"},
      {LocalizedText(), "fr", withLoyer, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalizedTextX::of(c.text, c.language, c.translations), c.expected)
        << c.language << " " << c.expected;
  }
}

TEST(EngineTexts, InEveryLanguage_ElevenLanguagesInOrderEachFromItsOwnCatalogue) {
  // The callback is run with each language's localization object, and its result is stored beside
  // the language code, in the same form in which content texts keep their entries.
  const LocalizedText::Entries entries =
      inEveryLanguage([](const AppLocalizations& l10n) { return l10n.violationGeneric(); });
  const std::vector<std::string> codes{"ar", "de", "en", "es", "fr", "hi",
                                       "ja", "ko", "ru", "ur", "zh"};
  // Must stop the test on a mismatch, because the loop below indexes entries by the length of
  // codes and would otherwise run past its end.
  ASSERT_EQ(entries.size(), codes.size());
  std::set<std::string> texts;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(entries[i].first, codes[i]);
    texts.insert(entries[i].second);
  }
  // The fixed positions rely on the order just checked: 2 is "en" and 1 is "de".
  EXPECT_EQ(entries[2].second, "That's not possible right now.");
  EXPECT_EQ(entries[1].second, "Das geht gerade nicht.");
  // Each language answered from its own catalogue, not one catalogue eleven times.
  EXPECT_EQ(texts.size(), codes.size());
  // The shape of a content text: it resolves like one.
  EXPECT_EQ(LocalizedText(entries).resolve("de"), "Das geht gerade nicht.");
}

}  // namespace
}  // namespace morvane
