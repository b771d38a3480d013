/*
 * Builds a world, a player and month reports from fixed values and joins them into one game state,
 * so repeated calls give the same content. The parts depend on each other: record ids are not
 * reused between kinds, nextId lies above them, and the reports run up to the current month.
 * Someone adding a record should pick a free id and keep these relations.
 */
#pragma once

// A small game state with every record kind and every optional field filled, for the tests
// of the state records and the save codec.

#include <limits>
#include <string>
#include <utility>

#include "state/game_state.h"

namespace morvane::samples {

// Builds the text from one string. The player's name is built from a language map instead, so the
// sample holds both ways of making a LocalizedText.
inline LocalizedText text(std::string en) {
  return LocalizedText(std::move(en));
}

inline WorldState sampleWorld() {
  // The stocks are given as arbor, Cobalt, t50etf, but byte order puts Cobalt first, because
  // capitals come before small letters. The funds are out of alphabetical order too, so given
  // order and sorted order differ in both lists. Some histories are empty and others filled.
  WorldState w("expansion", "recession", 6.5, 4.25,
               {{"arbor", StockState{Money(12550), 7.25, {Money(12000), Money(12550)}}},
                {"Cobalt", StockState{Money(990), 0.5, {}}},
                {"t50etf", StockState{Money(20000), 0.0, {Money(19950)}}}},
               {{"parkcash", FundState{10.0, {9.99, 10.0}}}, {"index50", FundState{31.4159, {}}}});
  w.regimeAge = 7;
  w.cpi = 1.0825;
  w.cpiAtYearStart = 1.04;
  // About what the test content's companies give these prices.
  w.indexLevel = 773.12;
  // The last entry equals indexLevel, just as the last entry of goldHistory equals goldPrice
  // below. Change them together.
  w.indexHistory = {1000.0, 820.25, 773.12};
  w.lastIndexReturn = 0.0228;
  w.shocks = {PendingShock{"arbor", -0.05}, PendingShock{"sector:tech", 0.02}};
  w.housingIndex = 1.125;
  // Three situations: a plain sale with closing month 0, an auction without bids, and an auction
  // where p1 bids 8100000 against a price of 8000000.
  Listing sale{41, "studio", Money(9000000), Money(45000), 3, false, 0, {}};
  Listing auction{42, "townhouse", Money(15000000), Money(70000), 4, true, 9, {}};
  Listing bidOn{43, "studio", Money(8000000), Money(40000), 5, true, 10, {{"p1", Money(8100000)}}};
  w.listings = {sale, auction, bidOn};
  w.goldPrice = 1893.1234;
  w.goldHistory = {1850.0, 1893.1234};
  w.creditStress = 1.35;
  return w;
}

inline PlayerState samplePlayer() {
  PlayerState p(LocalizedText({{"en", "Maya"}, {"de", "Maja"}}), text("Analyst"), Money(1234567),
                Money(450000), 3.5, 712, 64);
  p.layoffMonthsLeft = 0;
  p.defaults = 1;
  p.overdue = Money(2500);
  p.expenses = {Expense{"rent", text("Rent"), Money(90000), std::nullopt, true, "living"},
                Expense{"evt17", text("Repairs"), Money(5000), 3, false, "event"}};
  p.stockLots = {StockLot{3, "arbor", 40, Money(11800), -11},
                 StockLot{9, "arbor", 5, Money(12550), 6}};
  p.fundLots = {FundLot{4, "parkcash", 1234567, Money(123456), -11}};
  p.sips = {Sip{10, "index50", Money(25000), 4, 3, 1}};
  p.fds = {FixedDeposit{1, Money(500000), Rate(72500), 12, 1, Money(1200), Money(350), 6}};
  p.rds = {RecurringDeposit{11, Money(10000), Rate(65000), 24, 2, Money(50000), Money(420), 5, 0}};
  // The first loan has no productId, is partly repaid (654321 of 800000) and has the negative
  // start month -5. The second names its product, still owes the full 100000 and starts in the
  // current month, 7.
  p.loans = {Loan{2, "consumer", text("Car loan"), std::nullopt, Money(800000), Money(654321),
                  Rate(115000), Money(26500), 30, -5, Money(43210)},
             Loan{12, "personal", text("Personal loan"), "personal", Money(100000), Money(100000),
                  Rate(140000), Money(9000), 12, 7, Money(0)}};
  // The fields count from 1 to 14, so two swapped fields would show up in a comparison. The
  // seventh is negative, which brings in a sign as well.
  p.stats = PlayerStats{Money(1), Money(2), Money(3),  Money(4),  Money(5),  Money(6), Money(-7),
                        Money(8), Money(9), Money(10), Money(11), Money(12), 13,       14};
  p.card = CreditCard{Money(200000), Rate(360000),         -11,       Money(15000),
                      Money(5000),   CardAutopay::minimum, Money(321)};
  p.policies = {InsurancePolicy{13, "health_basic", Money(4500), 2}};
  p.course = CourseEnrollment{"spreadsheets", 2};
  p.completedCourses = {"spreadsheets", "mba"};
  // The last field is filled in the first property and empty in the second, so both states of the
  // optional occur.
  p.properties = {Property{14, "studio", Money(9000000), Money(9100000), Money(45000), 5, true, 15},
                  Property{16, "townhouse", Money(15000000), Money(15000000), Money(0), 6, false,
                           std::nullopt}};
  p.businesses = {
      OwnedBusiness{17, "food_cart", Money(300000), Money(12000), Money(-3000), Money(310000), 6}};
  p.bonds = {BondHolding{18, "gov5", Money(1000000), Rate(75000), 0.5, 0.25, 6, 5, 65}};
  p.orders = {TradeOrder{19, "arbor", OrderSide::sell, OrderKind::stop, 10, Money(9500), 7, 12},
              TradeOrder{20, "Cobalt", OrderSide::buy, OrderKind::limit, 100, Money(950), 7, 12}};
  p.gainsShortTerm = Money(1500);
  p.gainsLongTerm = Money(-200);
  p.journalStartCash = Money(1200000);
  // The three calls differ in their optional arguments: a label alone, a last argument without a
  // label, then both.
  p.post(Money(450000), "salary", text("Analyst"));
  p.post(Money(-4500), "fee", std::nullopt, "brokerage");
  p.post(Money(-90000), "expense", text("Rent"), "expense:rent");
  p.choices = {{"side_gig", "accept"}};
  p.salaryChanges = {SalaryChange{-10.0, 2, std::nullopt}};
  p.pension = Money(70000);
  p.boardSeats = {BoardSeat{"arbor", BoardRole::advisor, 6}};
  return p;
}

inline MonthReport sampleReport(std::int64_t month) {
  // The lines account for the change in cash: 1000000 + 450000 + 1234 = 1451234. The month is
  // added to the net worth, so the report of month 3 has 2500003 and reports of different months
  // can be told apart.
  return MonthReport{month,
                     {ReportLine{"salary", Money(450000), text("Analyst")},
                      ReportLine{"interest", Money(1234), std::nullopt}},
                     Money(1000000),
                     Money(1451234),
                     Money(2500000 + month),
                     {"bonus"},
                     {"fdMatured:21"}};
}

// Every record kind present and every optional field set somewhere.
inline GameState sampleState() {
  // The first argument needs all 64 bits of a signed integer, so code that narrows it to 32 bits
  // would change the value.
  GameState s(-8070450532247928832LL, "first_tarnel", sampleWorld(), {samplePlayer()},
              {"bank.fd", "funds", "funds.sip", "stocks"});
  s.month = 7;
  // One above the highest id in the sample, listing 43. Raise it when adding a record with a
  // higher id.
  s.nextId = 44;
  s.decisions = {
      PendingDecision{"d21",
                      "side_gig",
                      Money(30000),
                      {DecisionOption{"accept", text("Take it"), text("Extra work pays")},
                       DecisionOption{"decline", text("Rest"), std::nullopt}}}};
  s.news = {NewsItem{"company", "arbor_up", "arbor", 1},
            NewsItem{"tip", "tip_save", std::nullopt, 0}};
  for (std::int64_t m = 1; m <= 7; ++m)
    s.addReport(sampleReport(m));
  // Set by hand. The first two values equal the net worth in the reports of months 1 and 2, while
  // the third departs from them to bring in a negative amount.
  s.netWorthHistory = {Money(2500001), Money(2500002), Money(-3)};
  return s;
}

// The sandbox level of the test content, as the custom-game screen would hand it over.
inline Json sandboxLevelMap() {
  return Json::parse(R"({"id": "custom", "chapter": "free", "order": 1, "freePlay": true,
                         "title": "My game", "start": {"cash": 5000, "salary": 4000}})");
}

}  // namespace morvane::samples
