/*
 * Checks the rules that decide whether a player's command may be carried out. Most tests are
 * tables: each case prepares a fresh state, validates one command and compares the violations as
 * text, so their order and parameters count as much as their presence. Other tests alter the
 * catalog to reach refusals the standard fixture cannot produce. Two random tests close the set:
 * one feeds arbitrary arguments to the validation alone, the other plays whole games through the
 * engine, carrying each accepted state into the next step. Both use fixed random streams, so a
 * failing command comes up again on the next run.
 */
#include "engine/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/lending.h"
#include "engine/random_commands.h"
#include "engine/shortfall.h"
#include "rng.h"

namespace morvane {
namespace {

// Fixture terms used below: brokerage 0.05 % (at least 2.50); FD tenures 12 and 36 months,
// minimum 500; RD tenures 12 and 24, minimum 50; card minimum score 650, cash-advance fee
// 2.5 %; "personal" loan from score 600 (fee 1.5 %, prepayment penalty 2 %), "education"
// 12..84 months, "home" property only with a 0.5 % fee; fund "steadybond" minimum 50;
// insurance "health_basic" 30 a month, "income_protect" 1.5 % of salary; course
// "spreadsheets" 800; business "food_cart" 15,000; bonds minimum and step 1,000, at most 5;
// housing: 20 % down at least, buying costs 6 %, auction entry fee 100; director stake 25 %
// of "arbor"'s 1,500,000 shares, at most 7 directorships; at most 10 open orders.

using fixtures::addShares;
using fixtures::cardOf;
using fixtures::catalog;
using fixtures::fdOf;
using fixtures::loanOf;
using fixtures::units;

// With every feature open in the base state, a "locked" violation can only come from a case that
// takes a feature away. A new feature has to be added here, or the cases that use it are refused
// as locked.
const std::vector<std::string> kAllFeatures{
    "bank.fd", "bank.rd",   "bonds",     "business", "card",       "education", "etfs",
    "funds",   "funds.sip", "insurance", "loans",    "realEstate", "stocks"};

// Common starting point of the tables. The record ids that cases add by hand stay below nextId,
// and listingOf relies on month 10 for its closing month. Cases without a setup depend on the cash
// of 10,000, so changing it changes their expected lists.
GameState baseState() {
  GameState s = fixtures::pricedState(units(10000));
  s.seed = 11;
  s.month = 10;
  s.nextId = 500;
  s.unlocks = kAllFeatures;
  s.world.stocks["t50etf"].price = Money(15025);
  s.world.funds["balance"].nav = 18.4;
  return s;
}

// Goes through edit() for a writable list. Erasing by value leaves the list as it is when the
// feature is not there, so a misspelt name shows up only as a missing "locked" violation.
void lock(GameState& s, std::string_view feature) {
  std::erase(s.unlocks.edit(), std::string(feature));
}

// An auction closes in month 11, one month after the base state's month, so it is still open to
// bids; a fixed-price listing carries 0. For an auction the price serves as the minimum bid:
// 50,000 comes back as "belowMinimumBid {minimum: 5000000}" in hundredths.
Listing listingOf(std::int64_t id, Money price, bool auction) {
  Listing l;
  l.id = id;
  l.typeId = "studio";
  l.price = price;
  l.auction = auction;
  l.closesMonth = auction ? 11 : 0;
  return l;
}

// The text of a violation includes its parameters in braces, so a comparison of strings also
// catches a wrong limit, not just a wrong code.
std::vector<std::string> texts(const std::vector<Violation>& violations) {
  std::vector<std::string> out;
  for (const Violation& v : violations)
    out.push_back(v.toString());
  return out;
}

// Uses the shared fixture catalog. Tests that change the catalog have to call Validation::validate
// themselves and pass the result to texts.
std::vector<std::string> check(const GameState& s, const Command& c) {
  return texts(Validation::validate(catalog(), s, c));
}

// Issues the command as "p1", the player of the base state; any other id would be answered with
// "unknownPlayer" before the command itself is looked at.
Command cmd(CommandVariant kind) {
  return Command("p1", std::move(kind));
}

using Prepare = std::function<void(GameState&, PlayerState&)>;

// One row of a table. The expected list is compared whole and in order, and an empty list means
// that the command is accepted.
struct Case {
  const char* name;
  Command command;
  Prepare setup;
  std::vector<std::string> expected;
};

// Builds the state anew for each case, so a setup cannot affect the cases after it. The check is
// an EXPECT, not an ASSERT: a failing case prints its name and the rest of the table still runs.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    GameState s = baseState();
    // An empty std::function throws when called, so cases that pass none must be skipped here.
    if (c.setup) c.setup(s, s.players[0]);
    EXPECT_EQ(check(s, c.command), c.expected) << c.name;
  }
}

// An empty function that stands for "use the base state as it is".
const Prepare none;

// Captures the amount by value because the returned function runs later, from the table, when this
// call has long ended.
Prepare withCash(Money cash) {
  return [cash](GameState&, PlayerState& p) { p.cash = cash; };
}

// The counterpart of lock() for use as a setup. It owns a copy of the feature name for the same
// reason as withCash does its amount.
Prepare locked(std::string feature) {
  return [feature](GameState& s, PlayerState&) { std::erase(s.unlocks.edit(), feature); };
}

// The checks of the first stage run in a fixed order: ended game, then unknown player, then
// numbers out of bounds. The first that fails is the whole answer, so nothing after it may add to
// the list.
TEST(Validation, FirstStageViolationsStandAlone) {
  GameState over = baseState();
  over.status = GameStatus::lost;
  // Gives the next command a further reason for refusal, so the test shows that the ended game
  // hides a locked feature as well as a bad player, id and amount.
  lock(over, "stocks");
  // Anything at all, even from a stranger with absurd numbers, is answered by the ended game.
  EXPECT_EQ(check(over, Command("p9", BuyStock{"nosuch", -5})),
            std::vector<std::string>{"gameOver"});
  EXPECT_EQ(check(over, cmd(EndTurn{})), std::vector<std::string>{"gameOver"});

  // The game is running here, so the player is the first thing to fail. The purchase of
  // 2,000,000,000 shares is over the share bound too, yet only the unknown player is reported.
  const GameState s = baseState();
  EXPECT_EQ(check(s, Command("p2", EndTurn{})), std::vector<std::string>{"unknownPlayer"});
  EXPECT_EQ(check(s, Command("p2", BuyStock{"arbor", 2000000000})),
            std::vector<std::string>{"unknownPlayer"});

  // tooLarge means that "amountTooLarge" is the entire answer. When it is false the command may
  // still be refused for other reasons, such as an unknown stock; only that one violation must be
  // absent.
  struct Bound {
    Command command;
    bool tooLarge;
  };
  // The pairs sit on either side of each bound: 10^9 for shares, 10^13 hundredths for money, 10^15
  // for ids and tenures. Each bound itself is allowed and applies to negative numbers too. The
  // smallest 64-bit value is a case of its own because its absolute value does not fit in 64 bits.
  const Bound bounds[] = {
      {cmd(BuyStock{"nosuch", 1000000000}), false},
      {cmd(BuyStock{"nosuch", 1000000001}), true},
      {cmd(BuyStock{"nosuch", -1000000001}), true},
      // Amounts of money stop at 10^13 hundredths, far beyond any game, so that an amount
      // times 10,000 stays exact in 64 bits.
      {cmd(PayCard{Money(10000000000000)}), false},
      {cmd(PayCard{Money(10000000000001)}), true},
      {cmd(PayCard{Money(-10000000000001)}), true},
      {cmd(SetExpense{"fun", Money(922337203685477)}), true},
      {cmd(PlaceOrder{"arbor", OrderSide::buy, OrderKind::limit, 1, Money(10000000000001)}), true},
      {cmd(PayCard{Money(std::numeric_limits<std::int64_t>::min())}), true},
      {cmd(BreakFd{1000000000000000}), false},
      {cmd(BreakFd{1000000000000001}), true},
      {cmd(EnrollCourse{"nosuch", true, 1000000000000001}), true},
      // the share bound applies to "shares" only
      {cmd(RedeemFund{"nosuch", 1000000001}), false},
  };
  for (const Bound& b : bounds) {
    const std::vector<std::string> got = check(s, b.command);
    if (b.tooLarge) {
      EXPECT_EQ(got, std::vector<std::string>{"amountTooLarge"}) << b.command.toString();
    } else {
      EXPECT_TRUE(std::find(got.begin(), got.end(), "amountTooLarge") == got.end())
          << b.command.toString();
    }
  }
}

// Checks that do not depend on each other add up, while a check whose input is missing or already
// refused is left out. The cash cases use 10 shares at 100.00: 0.05 % of 1,000 is 0.50, which the
// minimum brokerage raises to 2.50, so 1,002.50 is just enough and 1,002.49 is not.
TEST(Validation, TradingAndFundChecksInTheirOrder) {
  runCases({
      {"locked stocks, unknown id: no cash check",
       cmd(BuyStock{"nosuch", 5}),
       [](GameState& s, PlayerState& p) {
         // A locked feature does not end the checks, so the unknown id is reported as well.
         // Without a known stock there is no price, and the empty cash below goes unmentioned.
         lock(s, "stocks");
         p.cash = Money();
       },
       {"locked {feature: stocks}", "unknownStock"}},
      {"an ETF has its own feature",
       cmd(BuyStock{"goldtrack", 1}),
       locked("etfs"),
       {"locked {feature: etfs}"}},
      {"no shares", cmd(BuyStock{"arbor", 0}), none, {"positiveAmount"}},
      {"too few shares free: the cash is not asked",
       cmd(BuyStock{"arbor", 10}),
       [](GameState&, PlayerState& p) {
         // 1,500,000 shares less the 1,499,995 already held leave 5, fewer than the 10 asked for.
         // Zero cash would fail the cash check too if it were reached.
         addShares(p, "arbor", 1499995);
         p.cash = Money();
       },
       {"sharesUnavailable {available: 5}"}},
      {"cash exactly covers price and brokerage",
       cmd(BuyStock{"arbor", 10}),
       withCash(Money(100250)),
       {}},
      {"cash one hundredth short",
       cmd(BuyStock{"arbor", 10}),
       withCash(Money(100249)),
       {"insufficientCash"}},
      {"a cost past 64 bits is never affordable",
       cmd(BuyStock{"t50etf", 1000000000}),
       [](GameState& s, PlayerState& p) {
         // 2^60 hundredths times 10^9 shares is about 1.15 * 10^27, far past the 9.2 * 10^18 a
         // 64-bit number holds. A product that wrapped around could look affordable, so the cash
         // is set to the largest value there is.
         s.world.stocks["t50etf"].price = Money(std::int64_t{1} << 60);
         p.cash = Money(std::numeric_limits<std::int64_t>::max());
       },
       {"insufficientCash"}},
      {"selling more than held",
       cmd(SellStock{"arbor", 6}),
       [](GameState&, PlayerState& p) { addShares(p, "arbor", 5); },
       {"notEnoughShares"}},
      {"proceeds eaten by brokerage",
       cmd(SellStock{"Cobalt", 1}),
       [](GameState& s, PlayerState& p) {
         // One share brings 2.00, less than the minimum brokerage of 2.50, so the seller would
         // receive nothing.
         s.world.stocks["Cobalt"].price = Money(200);
         addShares(p, "Cobalt", 1);
       },
       {"tooSmall"}},
      {"tooSmall only when nothing else failed",
       cmd(SellStock{"Cobalt", 2}),
       [](GameState& s, PlayerState& p) {
         s.world.stocks["Cobalt"].price = Money(200);
         addShares(p, "Cobalt", 1);
       },
       {"notEnoughShares"}},
      {"a sale of what is held",
       cmd(SellStock{"arbor", 5}),
       [](GameState&, PlayerState& p) { addShares(p, "arbor", 5); },
       {}},
      {"unknown fund stops", cmd(BuyFund{"nosuch", Money(-1)}), none, {"unknownFund"}},
      {"below the minimum and the cash",
       cmd(BuyFund{"steadybond", units(40)}),
       withCash(units(30)),
       {"belowMinimum {minimum: 5000}", "insufficientCash"}},
      {"an amount that buys no unit",
       cmd(BuyFund{"parkcash", units(1)}),
       [](GameState& s, PlayerState&) { s.world.funds["parkcash"].nav = 20000; },
       {"tooSmall"}},
      {"funds locked",
       cmd(BuyFund{"parkcash", units(100)}),
       locked("funds"),
       {"locked {feature: funds}"}},
      {"redeeming nothing of a fund not held",
       cmd(RedeemFund{"index50", 0}),
       none,
       {"positiveAmount"}},
      {"redeeming units not held", cmd(RedeemFund{"nosuch", 1}), none, {"notEnoughUnits"}},
      {"a plan needs its own feature",
       cmd(StartSip{"parkcash", units(100)}),
       locked("funds.sip"),
       {"locked {feature: funds.sip}"}},
      {"ten plans are the most",
       cmd(StartSip{"nosuch", units(100)}),
       [](GameState&, PlayerState& p) { p.sips.resize(10); },
       {"tooManySips", "unknownFund"}},
      {"stopping a plan that is not there", cmd(StopSip{3}), none, {"unknownSip"}},
  });
}

// The advance cases share a free limit of 1,125 - 100 = 1,025. An advance of 1,000 with its 2.5 %
// fee of 25 uses exactly that; at 1,000.01 amount and fee together no longer fit.
TEST(Validation, BankCardAndLoanChecksInTheirOrder) {
  runCases({
      {"no FD of that tenure", cmd(OpenFd{units(1000), 24}), none, {"invalidTenure"}},
      {"FD below the minimum and the cash",
       cmd(OpenFd{units(400), 12}),
       withCash(units(100)),
       {"belowMinimum {minimum: 50000}", "insufficientCash"}},
      {"FD at the minimum", cmd(OpenFd{units(500), 36}), none, {}},
      {"breaking an FD that is not there", cmd(BreakFd{7}), none, {"unknownDeposit"}},
      {"any FD is pledged while a deposit loan is owed",
       cmd(BreakFd{7}),
       [](GameState&, PlayerState& p) {
         // The deposit exists, so the refusal comes from the loan alone. The loan record does not
         // name deposit 7: owing any "fdLoan" is enough to hold back the deposit.
         p.fds.push_back(fdOf(7, units(1000)));
         p.loans.push_back(loanOf(8, "fdLoan", units(100)));
       },
       {"fdPledged"}},
      {"a personal loan does not pledge deposits",
       cmd(BreakFd{7}),
       [](GameState&, PlayerState& p) {
         // The same deposit and amount owed as in the case before, with only the loan's product
         // changed. That shows the pledge depends on the product and not on having a loan.
         p.fds.push_back(fdOf(7, units(1000)));
         p.loans.push_back(loanOf(8, "personal", units(100)));
       },
       {}},
      {"no RD of that tenure, below minimum",
       cmd(OpenRd{units(40), 36}),
       locked("bank.rd"),
       {"locked {feature: bank.rd}", "invalidTenure", "belowMinimum {minimum: 5000}"}},
      {"closing an RD that is not there", cmd(CloseRd{4}), none, {"unknownDeposit"}},
      {"a second card, laid off, low score",
       cmd(OpenCard{}),
       [](GameState&, PlayerState& p) {
         // Three independent reasons at once, and all are listed. The score of 649 is one point
         // below the card's minimum.
         p.card = cardOf(units(1000), Money());
         p.layoffMonthsLeft = 2;
         p.creditScore = 649;
       },
       {"cardExists", "notEmployed", "creditScoreTooLow {minimum: 650}"}},
      {"closing a card that still owes",
       cmd(CloseCard{}),
       [](GameState&, PlayerState& p) { p.card = cardOf(units(1000), Money(1)); },
       {"cardBalance"}},
      {"no card to close", cmd(CloseCard{}), none, {"noCard"}},
      {"autopay without a card", cmd(SetCardAutopay{CardAutopayMode::minimum}), none, {"noCard"}},
      {"paying nothing on no card", cmd(PayCard{Money()}), none, {"noCard", "positiveAmount"}},
      {"paying more than owed and held",
       cmd(PayCard{units(200)}),
       [](GameState&, PlayerState& p) {
         // Paying 200 is held against both the 150 owed and the 100 in cash; neither check hides
         // the other.
         p.card = cardOf(units(1000), units(150));
         p.cash = units(100);
       },
       {"exceedsOutstanding", "insufficientCash"}},
      {"an advance whose fee reaches the free limit exactly",
       cmd(CashAdvance{units(1000)}),
       [](GameState&, PlayerState& p) { p.card = cardOf(units(1125), units(100)); },
       {}},
      {"a hundredth more: the fee rounds up past it",
       cmd(CashAdvance{Money(100001)}),
       [](GameState&, PlayerState& p) { p.card = cardOf(units(1125), units(100)); },
       {"exceedsLimit"}},
      {"an advance without card or feature",
       cmd(CashAdvance{Money()}),
       locked("card"),
       {"locked {feature: card}", "noCard", "positiveAmount"}},
      {"loans locked, unknown product alone",
       cmd(TakeLoan{"nosuch", units(1000), 12}),
       locked("loans"),
       {"locked {feature: loans}", "unknownProduct"}},
      {"the quote's problems in its order",
       cmd(TakeLoan{"home", units(400), 12}),
       none,
       {"belowMinimum {minimum: 1000000}", "invalidTenure {min: 60, max: 300}", "propertyOnly"}},
      {"a fitting personal loan", cmd(TakeLoan{"personal", units(1000), 12}), none, {}},
      {"prepaying an unknown loan by nothing",
       cmd(PrepayLoan{3, Money(), PrepayMode::reduceEmi}),
       none,
       {"unknownLoan", "positiveAmount"}},
      {"prepaying more than owed",
       cmd(PrepayLoan{3, units(1001), PrepayMode::reduceTenure}),
       [](GameState&, PlayerState& p) { p.loans.push_back(loanOf(3, "personal", units(1000))); },
       {"exceedsOutstanding"}},
      {"the penalty counts against the cash",
       cmd(PrepayLoan{3, units(500), PrepayMode::reduceEmi}),
       [](GameState&, PlayerState& p) {
         // Prepaying 500 costs 2 % more, 10.00, so 510.00 is needed and 509.99 is one hundredth
         // short. The amount itself would have been covered.
         p.loans.push_back(loanOf(3, "personal", units(1000)));
         p.cash = Money(50999);
       },
       {"insufficientCash"}},
      {"cash covers amount and penalty",
       cmd(PrepayLoan{3, units(500), PrepayMode::reduceEmi}),
       [](GameState&, PlayerState& p) {
         // The same prepayment with exactly 500 + 10 in cash: the comparison includes equality.
         p.loans.push_back(loanOf(3, "personal", units(1000)));
         p.cash = units(510);
       },
       {}},
      {"paying overdue that is not owed",
       cmd(PayOverdue{units(50)}),
       [](GameState&, PlayerState& p) {
         // 50 is more than the 40 overdue and more than the 10 in cash, so both violations appear,
         // in the order used for card payments as well.
         p.overdue = units(40);
         p.cash = units(10);
       },
       {"exceedsOutstanding", "insufficientCash"}},
      {"paying no overdue", cmd(PayOverdue{Money()}), none, {"positiveAmount"}},
  });
}

// Covering a shortfall requires cash below zero, and zero itself does not count. That question
// comes before the chosen method is looked at, which is why a card method without a card still
// answers "noShortfall".
TEST(Validation, ShortfallMonthEndAndDecisionChecks) {
  runCases({
      {"month end with a decision and a shortfall",
       cmd(EndTurn{}),
       [](GameState& s, PlayerState& p) {
         // Two separate obstacles to ending the month, with the open decision first. The shortfall
         // is reported as a positive amount: cash of -50.00 gives 5000.
         s.decisions.push_back(PendingDecision{"d1", "side_gig", Money(), {}});
         p.cash = Money(-5000);
       },
       {"decisionPending", "negativeCash {amount: 5000}"}},
      {"a month end at zero cash", cmd(EndTurn{}), withCash(Money()), {}},
      {"no shortfall, whatever the method",
       cmd(CoverShortfall{ShortfallMethod::card}),
       withCash(Money()),
       {"noShortfall"}},
      {"no shortfall for a default either",
       cmd(CoverShortfall{ShortfallMethod::defaultPayment}),
       none,
       {"noShortfall"}},
      {"card: free limit equal to the shortfall",
       cmd(CoverShortfall{ShortfallMethod::card}),
       [](GameState&, PlayerState& p) {
         // 1,000 less 400 owed leaves 600, exactly the shortfall. With the 2.5 % fee of a cash
         // advance 615 would be needed, so acceptance here proves that no fee is charged.
         p.card = cardOf(units(1000), units(400));
         p.cash = units(-600);
       },
       {}},
      {"card: no fee is added, one hundredth too much",
       cmd(CoverShortfall{ShortfallMethod::card}),
       [](GameState&, PlayerState& p) {
         // One hundredth more than the 600 still free on the card.
         p.card = cardOf(units(1000), units(400));
         p.cash = Money(-60001);
       },
       {"exceedsLimit"}},
      {"card: none held",
       cmd(CoverShortfall{ShortfallMethod::card}),
       withCash(units(-10)),
       {"noCard"}},
      {"loan: laid off with a score below every emergency band",
       cmd(CoverShortfall{ShortfallMethod::loan}),
       [](GameState&, PlayerState& p) {
         // 599 is one point below 600, the lowest score at which the fixture's personal loan is
         // offered. The layoff is reported alongside it.
         p.cash = units(-10);
         p.layoffMonthsLeft = 1;
         p.creditScore = 599;
       },
       {"notEmployed", "creditScoreTooLow {minimum: 600}"}},
      {"loan: held to employment and a rate only",
       cmd(CoverShortfall{ShortfallMethod::loan}),
       [](GameState&, PlayerState& p) {
         // A shortfall of 100,000 against a salary of 100 is still accepted, so neither the size
         // of the loan nor what the salary can carry is held against this way out.
         p.cash = units(-100000);
         p.salary = units(100);
       },
       {}},
      {"liquidate: nothing held",
       cmd(CoverShortfall{ShortfallMethod::liquidate}),
       withCash(units(-10)),
       {"nothingToSell"}},
      {"liquidate: an RD can be closed",
       cmd(CoverShortfall{ShortfallMethod::liquidate}),
       [](GameState&, PlayerState& p) {
         // A single RD is enough for liquidation to be allowed; no shares, funds or bonds are
         // needed.
         p.cash = units(-10);
         p.rds.push_back(fixtures::rdOf(4, units(50)));
       },
       {}},
      {"default: always open",
       cmd(CoverShortfall{ShortfallMethod::defaultPayment}),
       withCash(Money(-1)),
       {}},
      {"an unknown decision stops", cmd(ResolveDecision{"d9", "x"}), none, {"unknownDecision"}},
      {"an unknown option",
       cmd(ResolveDecision{"d1", "x"}),
       [](GameState& s, PlayerState&) {
         // The decision starts without options and gets one on the next line. Index 0 is right
         // because the base state has no decision pending.
         s.decisions.push_back(PendingDecision{"d1", "side_gig", Money(), {}});
         s.decisions.edit()[0].options.push_back(DecisionOption{"take", LocalizedText("Take"), {}});
       },
       {"unknownOption"}},
      {"a known option",
       cmd(ResolveDecision{"d1", "take"}),
       [](GameState& s, PlayerState&) {
         // The state is the same as in the case before; only the option named by the command
         // differs, and this time it is one the decision offers.
         s.decisions.push_back(PendingDecision{"d1", "side_gig", Money(), {}});
         s.decisions.edit()[0].options.push_back(DecisionOption{"take", LocalizedText("Take"), {}});
       },
       {}},
  });
}

// Refusals for the person, such as an existing policy or a layoff, do not stop the cash check.
// Paying for a course in cash needs its full 800, whereas the financed one is held to the loan's
// 12 to 84 months and passes the cash check with nothing, as the fixture's education loan has no
// fee.
TEST(Validation, InsuranceExpenseAndCourseChecks) {
  runCases({
      {"unknown policy", cmd(BuyInsurance{"nosuch"}), none, {"unknownPolicy"}},
      {"already insured, cash short",
       cmd(BuyInsurance{"health_basic"}),
       [](GameState&, PlayerState& p) {
         // The policy is already held and the cash is one hundredth below the monthly 30, so both
         // violations are expected.
         p.policies.push_back(InsurancePolicy{3, "health_basic", units(30), 1});
         p.cash = Money(2999);
       },
       {"alreadyInsured", "insufficientCash"}},
      {"income protection needs a job",
       cmd(BuyInsurance{"income_protect"}),
       [](GameState&, PlayerState& p) { p.layoffMonthsLeft = 1; },
       {"notEmployed"}},
      {"income protection costs 1.5 % of the salary",
       cmd(BuyInsurance{"income_protect"}),
       withCash(Money(7499)),
       {"insufficientCash"}},
      {"cancelling a policy not held", cmd(CancelInsurance{"health_basic"}), none, {"notInsured"}},
      {"a fun expense to zero",
       cmd(SetExpense{"fun1", Money()}),
       [](GameState&, PlayerState& p) {
         // Zero is a valid amount for an expense, unlike for a payment or a purchase. The rent
         // case below shows that only a negative amount is refused as "positiveAmount".
         p.expenses.push_back(Expense{"fun1", LocalizedText("Fun"), units(100), {}, false, "fun"});
       },
       {}},
      {"a living expense is not discretionary",
       cmd(SetExpense{"rent", Money(-1)}),
       [](GameState&, PlayerState& p) {
         // Both checks fail and both are listed: the kind of expense does not keep the amount of
         // -0.01 from being examined.
         p.expenses.push_back(
             Expense{"rent", LocalizedText("Rent"), units(900), {}, true, "living"});
       },
       {"notDiscretionary", "positiveAmount"}},
      {"unknown course, one in progress",
       cmd(EnrollCourse{"nosuch", false, 24}),
       [](GameState& s, PlayerState& p) {
         // Neither the lock nor the unknown id hides the course in progress, since that depends on
         // the player and not on the course asked for.
         lock(s, "education");
         p.course = CourseEnrollment{"mba", 3};
       },
       {"locked {feature: education}", "unknownCourse", "courseInProgress"}},
      {"a course paid in cash",
       cmd(EnrollCourse{"spreadsheets", false, 24}),
       withCash(Money(79999)),
       {"insufficientCash"}},
      {"a financed course is held to the education loan",
       cmd(EnrollCourse{"spreadsheets", true, 6}),
       withCash(Money()),
       {"invalidTenure {min: 12, max: 84}"}},
  });
}

TEST(Validation, PropertyBusinessBondOrderAndBoardChecks) {
  // Listing 40 has a fixed price and listing 41 is an auction. Their order matters: the case of
  // the second bid reaches the auction by its index 1.
  const auto withListings = [](GameState& s, PlayerState&) {
    s.world.listings.push_back(listingOf(40, units(60000), false));
    s.world.listings.push_back(listingOf(41, units(50000), true));
  };
  // Joins the listings with a further setup. The listings come first so that the second step can
  // change them. Both functions are captured by value, as the result is stored in the table and
  // called later.
  const auto then = [withListings](Prepare more) {
    return [withListings, more](GameState& s, PlayerState& p) {
      withListings(s, p);
      more(s, p);
    };
  };
  // An order's total, shares times price, has a bound of its own at 10^15 hundredths. 10^9 shares
  // at 1,000,000 reach it exactly and get the ordinary checks; at 1,000,001 the total is past it
  // and "amountTooLarge" replaces everything else, even the lock. For purchases the cash is
  // compared before the loan's tenure, as the order of the two violations shows.
  runCases({
      {"an auction is not for sale at a fixed price",
       cmd(BuyProperty{41, 20, 240}),
       withListings,
       {"unknownListing"}},
      {"eight properties are the most",
       cmd(BuyProperty{40, 20, 240}),
       then([](GameState&, PlayerState& p) { p.properties.resize(8); }),
       {"tooManyProperties", "insufficientCash"}},
      {"a down payment below the minimum",
       cmd(BuyProperty{40, 19, 240}),
       withListings,
       {"invalidDownPayment {minimum: 20}"}},
      // 12,000 down + 3,600 costs + 240 fee on the 48,000 loan
      {"cash for the down payment, costs and fee",
       cmd(BuyProperty{40, 20, 240}),
       then(withCash(units(15840))),
       {}},
      {"a hundredth short of it, with a tenure the home loan refuses",
       cmd(BuyProperty{40, 20, 12}),
       then(withCash(Money(1583999))),
       {"insufficientCash", "invalidTenure {min: 60, max: 300}"}},
      {"selling a property not owned", cmd(SellProperty{9}), none, {"unknownProperty"}},
      {"a sale that would leave cash negative",
       cmd(SellProperty{9}),
       [](GameState&, PlayerState& p) {
         // The 12 given here is the id of the loan on the next line, which ties the property to
         // its debt. From 60,000 only 1,700 remains after repaying 58,300, and the cash starts at
         // -0.01, so the costs of the sale decide whether the result falls below zero.
         p.properties.push_back(fixtures::studioOf(9, units(60000), 12));
         p.loans.push_back(loanOf(12, "home", units(58300)));
         p.cash = Money(-1);
       },
       {"insufficientCash"}},
      {"a bid below the minimum",
       cmd(PlaceBid{41, units(49999)}),
       withListings,
       {"belowMinimumBid {minimum: 5000000}", "insufficientCash"}},
      {"no auction of that id", cmd(PlaceBid{40, units(60000)}), withListings, {"unknownListing"}},
      // 10,000 down + 3,000 costs + 200 fee, and the 100 entry fee of a first bid
      {"a first bid pays the entry fee",
       cmd(PlaceBid{41, units(50000)}),
       then(withCash(Money(1329999))),
       {"insufficientCash"}},
      {"a second bid does not",
       cmd(PlaceBid{41, units(50000)}),
       then([](GameState& s, PlayerState& p) {
         // Exactly 10,000 + 3,000 + 200, without the 100 entry fee. The bid recorded for "p1" on
         // the next line is what waives the fee; without it this cash would be 100 short.
         p.cash = Money(1320000);
         s.world.listings.edit()[1].bids["p1"] = units(50000);
       }),
       {}},
      {"unknown business",
       cmd(BuyBusiness{"nosuch"}),
       [](GameState&, PlayerState& p) { p.businesses.resize(4); },
       {"unknownBusiness", "tooManyBusinesses"}},
      {"a business at its price",
       cmd(BuyBusiness{"food_cart"}),
       withCash(Money(1499999)),
       {"insufficientCash"}},
      {"selling a business not owned", cmd(SellBusiness{5}), none, {"unknownBusiness"}},
      {"bonds: every check fails",
       cmd(BuyBond{"nosuch", units(500)}),
       [](GameState& s, PlayerState& p) {
         // The amount of 500 is below the minimum, not a multiple of the step and more than the
         // cash of 100. Five bonds are already the most allowed. An unknown id does not stop these
         // checks, as the minimum and step are still reported.
         lock(s, "bonds");
         p.bonds.resize(5);
         p.cash = units(100);
       },
       {"locked {feature: bonds}", "unknownBond", "tooManyBonds", "belowMinimum {minimum: 100000}",
        "bondStep {step: 100000}", "insufficientCash"}},
      {"a bond of whole steps", cmd(BuyBond{"gov5", units(3000)}), none, {}},
      {"selling a bond not held", cmd(SellBond{6}), none, {"unknownBond"}},
      {"an order too large drops everything else",
       cmd(PlaceOrder{"nosuch", OrderSide::buy, OrderKind::stop, 1000000000, Money(1000001)}),
       locked("stocks"),
       {"amountTooLarge"}},
      {"an order at the bound itself",
       cmd(PlaceOrder{"arbor", OrderSide::buy, OrderKind::limit, 1000000000, Money(1000000)}),
       [](GameState&, PlayerState& p) { addShares(p, "arbor", 500000); },
       {"sharesUnavailable {available: 1000000}", "insufficientCash"}},
      {"a buy stop, too many orders",
       cmd(PlaceOrder{"arbor", OrderSide::buy, OrderKind::stop, 1, Money()}),
       [](GameState&, PlayerState& p) { p.orders.resize(10); },
       {"positiveAmount", "tooManyOrders", "invalidOrder"}},
      {"selling more than held by order",
       cmd(PlaceOrder{"arbor", OrderSide::sell, OrderKind::stop, 6, units(90)}),
       [](GameState&, PlayerState& p) { addShares(p, "arbor", 5); },
       {"notEnoughShares"}},
      {"a buy order priced at the limit",
       cmd(PlaceOrder{"t50etf", OrderSide::buy, OrderKind::limit, 10, units(100)}),
       withCash(Money(100250)),
       {}},
      {"cancelling an order not open", cmd(CancelOrder{2}), none, {"unknownOrder"}},
      {"an ETF has no board",
       cmd(JoinBoard{"t50etf", BoardRole::director}),
       locked("stocks"),
       {"locked {feature: stocks}", "unknownStock"}},
      {"a seat held, a stake too small",
       cmd(JoinBoard{"arbor", BoardRole::advisor}),
       [](GameState&, PlayerState& p) {
         // 50 % of 1,500,000 is 750,000, so this holding is a single share short. The seat already
         // held is reported first.
         addShares(p, "arbor", 749999);
         p.boardSeats.push_back(BoardSeat{"arbor", BoardRole::advisor, 1});
       },
       {"alreadyOnBoard", "stakeTooSmall {minimum: 50}"}},
      {"seven directorships are the most",
       cmd(JoinBoard{"arbor", BoardRole::director}),
       [](GameState&, PlayerState& p) {
         // 375,000 shares are exactly 25 %, so the stake is sufficient and the number of seats is
         // the only obstacle. The seats are in other companies, "x0" to "x6"; one in "arbor" would
         // raise "alreadyOnBoard" instead.
         addShares(p, "arbor", 375000);
         for (int i = 0; i < 7; ++i)
           p.boardSeats.push_back(BoardSeat{"x" + std::to_string(i), BoardRole::director, 1});
       },
       {"tooManyDirectorships {limit: 7}"}},
      {"a director at exactly the stake",
       cmd(JoinBoard{"arbor", BoardRole::director}),
       [](GameState&, PlayerState& p) { addShares(p, "arbor", 375000); },
       {}},
      {"leaving a seat not held", cmd(LeaveBoard{"arbor", BoardRole::chair}), none, {"notOnBoard"}},
  });
}

// Deposits pledged to a loan and shares that sell for less than their brokerage are held,
// but liquidation would sell none of them.
TEST(Validation, LiquidationIsRefusedWhenItWouldSellNothing) {
  // sellable is the answer expected from hasLiquidatableAssets, and it also decides which answer
  // the command must get.
  struct LiquidationCase {
    const char* name;
    Prepare setup;
    bool sellable;
  };
  const LiquidationCase cases[] = {
      {"FDs pledged to a deposit loan",
       [](GameState&, PlayerState& p) {
         // The same pledge that blocks breaking a deposit by hand also keeps it out of a
         // liquidation.
         p.fds.push_back(fdOf(7, units(1000)));
         p.loans.push_back(loanOf(8, "fdLoan", units(100)));
       },
       false},
      {"FDs free of any deposit loan",
       [](GameState&, PlayerState& p) { p.fds.push_back(fdOf(7, units(1000))); }, true},
      {"one share worth less than the brokerage",
       [](GameState& s, PlayerState& p) {
         // 2.50 less the minimum brokerage of 2.50 leaves nothing. A share that brings in no cash
         // does not count as something to sell.
         s.world.stocks["Cobalt"].price = Money(250);
         addShares(p, "Cobalt", 1);
       },
       false},
      {"two such shares clear the brokerage",
       [](GameState& s, PlayerState& p) {
         // Two shares bring 5.00, and the brokerage stays at its minimum of 2.50, so 2.50 is left.
         s.world.stocks["Cobalt"].price = Money(250);
         addShares(p, "Cobalt", 2);
       },
       true},
      {"shares of a security the content does not know",
       [](GameState& s, PlayerState& p) {
         // The holding has a price in the world but no entry in the catalog, so a price alone does
         // not make it sellable. It must be passed over without an error.
         s.world.stocks["ghost"].price = units(100);
         addShares(p, "ghost", 10);
       },
       false},
      {"a fund lot",
       [](GameState&, PlayerState& p) {
         // A lot with a unit count of just 1 is enough.
         p.fundLots.push_back(FundLot{3, "index50", 1, Money(1), 1});
       },
       true},
      {"a bond", [](GameState&, PlayerState& p) { p.bonds.push_back(fixtures::gov5Of(26)); }, true},
  };
  for (const LiquidationCase& c : cases) {
    GameState s = baseState();
    PlayerState& p = s.players[0];
    // A shortfall is needed first, or the command would be answered with "noShortfall" whatever
    // the player holds.
    p.cash = units(-500);
    c.setup(s, p);
    // The helper and the command are both asked, so the two cannot drift apart without a case
    // failing.
    EXPECT_EQ(Validation::hasLiquidatableAssets(catalog(), s, p), c.sellable) << c.name;
    const std::vector<std::string> expected =
        c.sellable ? std::vector<std::string>{} : std::vector<std::string>{"nothingToSell"};
    EXPECT_EQ(check(s, cmd(CoverShortfall{ShortfallMethod::liquidate})), expected) << c.name;
    if (!c.sellable) continue;
    // What validation accepts, liquidation carries out: something leaves the holdings.
    GameState after = s;
    // Runs on a copy because p still refers to the original state, whose cash is the figure to
    // compare with. If validation accepted assets that sell for nothing, the cash would not rise
    // and the next check would fail.
    Shortfall::liquidate(catalog(), after, after.players[0]);
    EXPECT_GT(after.players[0].cash, p.cash) << c.name;
  }
}

// The loan pays the course; its processing fee must come out of the cash.
TEST(Validation, FinancedCourseNeedsCashForTheLoanFee) {
  // A 2 % fee on the education loan, which is free of charge in the standard fixture.
  const Catalog priced = fixtures::withLoanFee("education", 2);

  GameState s = baseState();
  PlayerState& p = s.players[0];
  const Command enrol = cmd(EnrollCourse{"spreadsheets", true, 24});
  p.cash = units(16);  // 2 % of 800
  EXPECT_TRUE(Validation::validate(priced, s, enrol).empty());
  // One hundredth below the 16.00 fee. p refers into s, so the next call sees the new amount.
  p.cash = Money(1599);
  EXPECT_EQ(texts(Validation::validate(priced, s, enrol)),
            std::vector<std::string>{"insufficientCash"});
  // The fixture's fee-free loan asks for no cash at all.
  p.cash = Money();
  EXPECT_TRUE(Validation::validate(catalog(), s, enrol).empty());
}

// Without a "home" product a financed purchase cannot be priced; the refusal names the loan.
TEST(Validation, FinancedPurchaseWithoutHomeLoanProductIsRefusedNotThrown) {
  Catalog trimmed = catalog();
  // The loop reads the products from the untouched catalog, because the copy's own map has just
  // been emptied. Everything but "home" is put back, so the other loans still exist.
  trimmed.loanProducts = IdMap<LoanProductDef>();
  for (const LoanProductDef& d : catalog().loanProducts) {
    if (d.id != "home") trimmed.loanProducts.put(d.id, d);
  }
  // The products were replaced by hand, so the catalog has to be indexed again before it is used.
  trimmed.reindex();

  GameState s = baseState();
  s.world.listings.push_back(listingOf(40, units(60000), false));
  s.world.listings.push_back(listingOf(41, units(50000), true));
  // The cash of 10,000 would not cover the 12,000 down payment either, yet only "unknownProduct"
  // is expected: with no loan to work out a fee from, the cash is not judged.
  EXPECT_EQ(texts(Validation::validate(trimmed, s, cmd(BuyProperty{40, 20, 240}))),
            std::vector<std::string>{"unknownProduct"});
  EXPECT_EQ(texts(Validation::validate(trimmed, s, cmd(PlaceBid{41, units(50000)}))),
            std::vector<std::string>{"unknownProduct"});
  // Paying 100 % down needs no loan, so neither the missing product nor a tenure of 0 matters. The
  // cash covers 60,000 and 6 % in costs, 63,600 in all.
  s.players[0].cash = units(70000);
  EXPECT_TRUE(Validation::validate(trimmed, s, cmd(BuyProperty{40, 100, 0})).empty());
}

// With a fee of 100 % the loan would pay out nothing and could not close the shortfall. Validation
// treats that as having no product to offer.
TEST(Validation, EmergencyLoanIsRefusedWhenItsFeeLeavesNothing) {
  const Catalog greedy = fixtures::withLoanFee("personal", 100);

  GameState s = baseState();
  s.players[0].cash = units(-100);
  EXPECT_EQ(texts(Validation::validate(greedy, s, cmd(CoverShortfall{ShortfallMethod::loan}))),
            std::vector<std::string>{"noLoanProduct"});
}

// Anything at all: ids and amounts near what the states hold or far from them, the same draw
// for every kind of argument.
class AnyDraws : public fixtures::CommandDraws {
 public:
  // Keeps a reference to the caller's generator, which must outlive this object. The test draws
  // its command kinds from the same one, so adding or dropping a draw here changes every command
  // that follows.
  explicit AnyDraws(Rng& rng) : rng_(rng) {}

  std::string content(Content) override { return text(); }
  // Ignores the ids it is offered. A match with a held record comes about only because number()
  // has some of the ids of the rich state among its picks.
  std::int64_t recordId(const std::vector<std::int64_t>&) override { return number(); }
  std::string expenseId(const std::vector<std::string>&) override { return text(); }
  ResolveDecision decision(const std::vector<PendingDecision>&) override {
    return ResolveDecision{text(), text()};
  }
  std::int64_t shares() override { return number(); }
  std::int64_t fundUnits() override { return number(); }
  Money amount() override { return money(); }
  Money bondAmount() override { return money(); }
  std::int64_t tenure(CommandKind) override { return number(); }
  std::int64_t downPaymentPct() override { return number(); }
  PrepayMode prepayMode() override { return PrepayMode::reduceTenure; }
  ShortfallMethod shortfallMethod() override {
    // The draw gives 0 to 3, one value for each of the four methods. A new method stays untested
    // until this number is raised, and the same goes for the other enums drawn here.
    return static_cast<ShortfallMethod>(rng_.nextInt(4));
  }
  CardAutopayMode autopayMode() override { return CardAutopayMode::minimum; }
  bool financed() override { return rng_.nextInt(2) == 0; }
  OrderSide orderSide() override { return static_cast<OrderSide>(rng_.nextInt(2)); }
  OrderKind orderKind() override { return static_cast<OrderKind>(rng_.nextInt(2)); }
  BoardRole role() override { return static_cast<BoardRole>(rng_.nextInt(4)); }

 private:
  std::size_t draw(std::size_t n) {
    return static_cast<std::size_t>(rng_.nextInt(static_cast<std::int64_t>(n)));
  }
  std::string text() {
    static const std::string kTexts[] = {"arbor",   "t50etf",   "Cobalt", "nosuch", "",
                                         "balance", "personal", "home",   "gov5",   "d1"};
    return kTexts[draw(std::size(kTexts))];
  }
  // Mixes ordinary values with extremes: ids of records in the rich state such as 21 and 29,
  // tenures such as 12 and 240, the share bound of 10^9, and both ends of the 64-bit range, where
  // a careless multiplication or negation would overflow.
  std::int64_t number() {
    static const std::int64_t kPicks[] = {0,
                                          1,
                                          -1,
                                          5,
                                          12,
                                          20,
                                          21,
                                          23,
                                          24,
                                          29,
                                          30,
                                          100,
                                          240,
                                          1000000000,
                                          std::numeric_limits<std::int64_t>::max(),
                                          std::numeric_limits<std::int64_t>::min()};
    return kPicks[draw(std::size(kPicks))];
  }
  // The factor 100 turns some picks into whole units. The largest 64-bit value times 100 does not
  // fit, and plain signed multiplication would then be undefined, so the product goes through
  // wrapMul.
  Money money() { return Money(detail::wrapMul(number(), rng_.nextInt(2) == 0 ? 1 : 100)); }

  Rng& rng_;
};

// What a game holds: ids of the state's own records and of the fixture content, and amounts
// of every scale, so that many commands are accepted.
class HeldDraws : public fixtures::CommandDraws {
 public:
  // Holds references to both arguments and copies neither. The random games replace their state
  // after each accepted command, so they build a new object for every step.
  HeldDraws(Rng& rng, const GameState& state) : rng_(rng), state_(state) {}

  std::string content(Content) override {
    // The kind of content asked for is ignored, so a fund id may turn up as a loan product. Such
    // commands are refused, which keeps refusals in the mix.
    static const std::vector<std::string> kContentIds{
        "arbor",        "brightbank", "Cobalt",    "goldtrack",    "t50etf",
        "parkcash",     "steadybond", "balance",   "index50",      "personal",
        "home",         "education",  "fdLoan",    "health_basic", "income_protect",
        "spreadsheets", "mba",        "food_cart", "laundromat",   "gov5",
        "arbor3",       "x"};
    return kContentIds[static_cast<std::size_t>(
        draw(static_cast<std::int64_t>(kContentIds.size())))];
  }
  // Now and then a stray id.
  std::int64_t recordId(const std::vector<std::int64_t>& ids) override {
    // One draw in five ignores the list, and an empty list must come this way, since there is
    // nothing to index. The result runs from 0 to nextId + 1 and so includes ids that have not
    // been given out yet.
    if (ids.empty() || draw(5) == 0) return draw(state_.nextId + 2);
    return ids[static_cast<std::size_t>(draw(static_cast<std::int64_t>(ids.size())))];
  }
  std::string expenseId(const std::vector<std::string>& ids) override {
    return ids.empty() ? "x" : ids.front();
  }
  ResolveDecision decision(const std::vector<PendingDecision>& pending) override {
    // Used when nothing is pending, so the command is still well formed and is simply refused. A
    // decision without options keeps its real id and the unknown option.
    std::string decision = "nosuch";
    std::string option = "nosuch";
    if (!pending.empty()) {
      const PendingDecision& d = pending.front();
      decision = d.id;
      if (!d.options.empty()) {
        option =
            d.options[static_cast<std::size_t>(draw(static_cast<std::int64_t>(d.options.size())))]
                .id;
      }
    }
    return ResolveDecision{decision, option};
  }
  // A quarter of the draws are -1, 0 or 1, around the lower limit; the rest are 1 to 400 shares,
  // an ordinary trade.
  std::int64_t shares() override { return draw(4) == 0 ? draw(3) - 1 : 1 + draw(400); }
  std::int64_t fundUnits() override { return draw(2000000); }
  Money amount() override {
    const std::int64_t scales[] = {0, 1, 100, 5000, 50000, 500000, 5000000};
    // A multiple from 0 to 9 of a random scale, shifted by -1, 0 or 1 hundredth. With scale 50000
    // and multiple 2 this gives 99999, 100000 or 100001, just around a round amount where limits
    // tend to lie.
    return Money(draw(3) - 1 + draw(10) * scales[draw(std::size(scales))]);
  }
  // Whole steps of 1,000 from 0 to 4,000, so only the zero is refused for its amount.
  Money bondAmount() override { return Money(100000 * draw(5)); }
  std::int64_t tenure(CommandKind kind) override {
    switch (kind) {
      case CommandKind::openFd:
        // Gives 12, 24 or 36 months; the fixture has no FD of 24, so about a third of these are
        // refused.
        return 12 + 12 * draw(3);
      case CommandKind::openRd:
        // The same three tenures, but for an RD it is 36 that does not exist.
        return 12 * (1 + draw(3));
      case CommandKind::takeLoan:
        return 6 * draw(20);
      case CommandKind::enrollCourse:
        // Steps of 6 from 0 to 90 months, passing both ends of the education loan's 12 to 84.
        return 6 * draw(16);
      default:  // a property's loan
        // 0 to 300 months in steps of 60. All but the zero fit the home loan, and zero suits a
        // purchase paid in full.
        return 60 * draw(6);
    }
  }
  // 10 to 109 percent, so it falls short of the minimum of 20 at one end and passes 100 at the
  // other.
  std::int64_t downPaymentPct() override { return 10 + draw(100); }
  PrepayMode prepayMode() override { return static_cast<PrepayMode>(draw(2)); }
  ShortfallMethod shortfallMethod() override { return static_cast<ShortfallMethod>(draw(4)); }
  CardAutopayMode autopayMode() override { return static_cast<CardAutopayMode>(draw(2)); }
  bool financed() override { return draw(2) == 0; }
  OrderSide orderSide() override { return static_cast<OrderSide>(draw(2)); }
  OrderKind orderKind() override { return static_cast<OrderKind>(draw(2)); }
  BoardRole role() override { return static_cast<BoardRole>(draw(4)); }

 private:
  // Returns 0 for an empty range without touching the generator. It does not make an empty list
  // valid to index, so callers have to check for that first.
  std::int64_t draw(std::int64_t n) { return n <= 0 ? 0 : rng_.nextInt(n); }

  Rng& rng_;
  const GameState& state_;
};

// Random commands of every kind, with ids and amounts drawn near what the state holds, on
// states with and without holdings: validation answers each with a list and never throws.
TEST(Validation, NeverThrowsOnRandomCommands) {
  // Holds at least one record of nearly every kind, with ids from 20 to 30. AnyDraws picks several
  // of these numbers, so changing an id here without changing its list makes hits on real records
  // rarer.
  GameState rich = baseState();
  {
    PlayerState& p = rich.players[0];
    addShares(p, "arbor", 400000);
    addShares(p, "t50etf", 3);
    p.fundLots.push_back({20, "balance", 500000, units(900), 9});
    p.fds.push_back(fdOf(21, units(1000)));
    p.rds.push_back(fixtures::rdOf(22, units(50)));
    p.loans.push_back(loanOf(23, "personal", units(1000), {.emi = units(10)}));
    p.loans.push_back(loanOf(24, "fdLoan", units(500), {.emi = units(10)}));
    p.card = cardOf(units(2000), units(300));
    p.properties.push_back(
        Property{25, "studio", units(60000), units(61000), Money(), 1, false, std::nullopt});
    p.bonds.push_back(fixtures::gov5Of(26));
    p.orders.push_back(
        TradeOrder{27, "arbor", OrderSide::sell, OrderKind::stop, 5, units(90), 10, 15});
    p.businesses.push_back(
        OwnedBusiness{28, "food_cart", units(15000), units(600), Money(), units(15000), 1});
    p.boardSeats.push_back(BoardSeat{"arbor", BoardRole::director, 1});
    p.overdue = units(100);
    rich.world.listings.push_back(listingOf(29, units(60000), false));
    rich.world.listings.push_back(listingOf(30, units(50000), true));
    rich.decisions.push_back(PendingDecision{"d1", "side_gig", Money(), {}});
  }
  // The opposite extreme: no features, cash below zero, no salary and no records added. Code that
  // expects a card, a loan or an income to be there is run without one.
  GameState poor = baseState();
  poor.unlocks.clear();
  poor.players[0].cash = units(-250);
  poor.players[0].salary = Money();

  Rng rng = Rng::stream(99, "validationFuzz", 0);
  AnyDraws draws(rng);
  int accepted = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto kind = static_cast<CommandKind>(rng.nextInt(kCommandKindCount));
    // Each command is drawn once, with the rich state as its source, and then validated against
    // both states.
    const Command command("p1", fixtures::drawCommand(kind, rich, draws));
    for (const GameState* s : {&rich, &poor}) {
      std::vector<Violation> v;
      // An ASSERT ends the test at the first exception, with the command printed. The list is
      // declared outside the macro so that it can be read afterwards.
      ASSERT_NO_THROW(v = Validation::validate(catalog(), *s, command)) << command.toString();
      if (v.empty()) ++accepted;
    }
  }
  // Guards against a test that passes because every command is refused early.
  EXPECT_GT(accepted, 0);
}

// Whole games of random commands, drawn from what the state holds so that many are accepted:
// whatever validation lets through, the engine carries out without failing.
TEST(Validation, AcceptedCommandsOfRandomGamesAlwaysApply) {
  const GameEngine engine(fixtures::fixtureCatalog());
  const std::vector<std::string> levels{"sandbox", "tarnel_investor", "tarnel_debts",
                                        "first_tarnel"};
  // One generator serves all 60 games, so the commands of a game depend on every draw made in the
  // games before it.
  Rng rng = Rng::stream(2024, "randomGames", 0);
  const auto draw = [&](std::int64_t n) { return n <= 0 ? 0 : rng.nextInt(n); };

  int accepted = 0;
  // Counts accepted shortfall commands by the numeric value of their method, so its size must
  // match the number of methods.
  std::array<int, 4> covers{};
  for (int game = 0; game < 60; ++game) {
    // The levels take turns, 15 games each, with seeds 100 to 159. As there are four levels and
    // the bill goes to odd games, it lands only on the second and fourth level of the list.
    GameState start =
        engine.newGame(levels[static_cast<std::size_t>(game) % levels.size()], 100 + game);
    // Half the games carry a bill that the salary cannot always pay, as an event would add.
    if (game % 2 == 1) {
      // The bill is a quarter of the salary times 2 to 6, so between half and one and a half times
      // the salary. At a salary of 4,000 it would be 2,000 to 6,000.
      PlayerState& p = start.players[0];
      p.expenses.push_back(Expense{"evtBill", LocalizedText("Bill"),
                                   Money(p.salary.value() / 4 * (2 + draw(5))), std::nullopt, false,
                                   "event"});
    }
    // The engine takes a shared, constant state and hands back another in its result, so a step
    // cannot change the state it started from.
    auto state = std::make_shared<const GameState>(std::move(start));
    for (int step = 0; step < 250 && state->status == GameStatus::playing; ++step) {
      // Refers into the current state and is valid only until state is replaced at the end of the
      // step. The comparison of cash after a liquidation therefore has to come before that.
      const PlayerState& p = state->player();
      HeldDraws draws(rng, *state);
      // A shortfall blocks the month, so covering it comes up often then.
      const CommandKind kind = p.cash.isNegative() && draw(2) == 0 ? CommandKind::coverShortfall
                               : draw(5) == 0                      ? CommandKind::endTurn
                                              : static_cast<CommandKind>(draw(kCommandKindCount));
      const Command command("p1", fixtures::drawCommand(kind, *state, draws));
      CommandResult result;
      ASSERT_NO_THROW(result = engine.apply(state, command))
          << command.toString() << " in month " << state->month << " of game " << game;
      // A refused command uses up one of the 250 steps and leaves the state as it was, so the next
      // step draws again from the same holdings.
      if (!result.accepted()) continue;
      ++accepted;
      if (const auto* cover = command.getIf<CoverShortfall>()) {
        ++covers[static_cast<std::size_t>(cover->method)];
        if (cover->method == ShortfallMethod::liquidate) {
          // Accepting a liquidation promises that something can be sold, so the cash must strictly
          // rise. Equal cash would mean that validation and the sale disagree about what is
          // sellable.
          EXPECT_GT(result.state->player().cash, p.cash) << "liquidation sold nothing";
        }
      }
      state = result.state;
    }
  }
  // The draws reach every way of covering a shortfall, not only the easy commands.
  EXPECT_GT(accepted, 1000);
  // Each of the four methods must have been accepted at least once. If a change to the rules or
  // draws leaves one out, this fails even though no command threw.
  for (int n : covers)
    EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace morvane
