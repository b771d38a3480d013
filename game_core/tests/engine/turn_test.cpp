/*
 * Plays the monthly turn both as whole games up to the level's limit and as single steps on a bare
 * state. beginMonth posts cash flows to the player's journal and collects notes and events in a
 * TurnContext; finishMonth folds both into one MonthReport. endTurn runs the accruals of the month
 * that ends, then opens the next month or writes the final report, so an ordinary report spans one
 * month's end and the next one's start. Whole-game tests open month 1 once, after adding holdings
 * and before the first endTurn. A bare Money counts hundredths.
 */
#include "engine/turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "det_math.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "finance/valuation.h"
#include "market/market.h"
#include "rng.h"

namespace morvane {
namespace {

// Fixture economy: savings at the policy rate less 3 % (at least 2.5 %), unpaid bills at 36 %,
// deposits compounding every 3 months, a missed RD instalment costs 10.00 and the fourth
// miss closes it, credit bonuses 2 (on time) and 10 (loan closed), overdue penalty 15, scores
// 300..900; no income tax on the first 30,000 a year, 15 % up to 80,000.

using fixtures::catalog;

// The fixture's first level, stretched to 36 months and always played to its end, with one
// plain scripted event and no random ones.
LevelDef longLevel() {
  LevelDef level = catalog().level("first_tarnel");
  level.id = "long_tarnel";
  level.monthLimit = 36;
  // Without this, holding 5,000 in cash could win the game before month 36, and the counts of
  // reports and months would not hold.
  level.fullLength = true;
  level.eventDeck = std::vector<std::string>{};
  level.scripted = {ScriptedEventDef{5, "windfall", std::nullopt}};
  level.goals = {GoalDef{"cash", ">=", 5000}};
  level.twoStarGoals = {GoalDef{"netWorth", ">=", 1}};
  // Out of reach, so the finished game earns the second star but not the third.
  level.threeStarGoals = {GoalDef{"cash", ">=", 1e9}};
  return level;
}

// The player and world of a level as a new game sets them up (expenses only, no start
// loans or holdings), before month 1 opens. The level travels in the state as a custom one,
// so that the end of the game finds it.
GameState startState(const LevelDef& level, std::int64_t seed = 42) {
  const Catalog& c = catalog();
  const StartProfile& start = level.start;
  PlayerState p(start.name, start.job, start.cash, start.salary, start.raisePct,
                start.creditScore.value_or(c.economy.creditInitial), c.economy.wellbeing.initial);
  for (const StartExpense& e : start.expenses) {
    p.expenses.push_back(
        Expense{e.id, e.label, e.amount, e.months, e.inflationIndexed, e.category});
  }
  // finishMonth takes a report's opening cash from this field and not from the journal. Left at
  // zero, month 1 would show the starting cash as a change that no line explains.
  p.journalStartCash = p.cash;
  std::vector<std::string> unlocks = level.unlocks;
  std::sort(unlocks.begin(), unlocks.end());
  GameState s(seed, level.id,
              MarketEngine::initialWorld(c, level.startRegime.value_or(c.economy.startRegime)), {p},
              unlocks, CustomLevel::make(level.toJson()));
  return s;
}

// Opens month 1, after which each endTurn opens the next. Both calls need the same context:
// beginMonth fills it with notes and events, and finishMonth writes them into the first report.
// Holdings a test adds before this call take part in month 1.
void openFirstMonth(GameState& s, const LevelDef& level) {
  MarketEngine::publishNews(catalog(), s, 1);
  TurnContext context;
  Turn::beginMonth(catalog(), s, level, 1, context);
  Turn::finishMonth(catalog(), s, context);
}

// A bare one-player state for the steps of a month start; nothing unlocked.
GameState bareState(std::int64_t month = 2) {
  GameState s;
  s.seed = 9;
  s.levelId = "first_tarnel";
  s.month = month;
  // Records made during a test take ids from 100 up, clear of the small ids that the tests give
  // their own records.
  s.nextId = 100;
  s.world = MarketEngine::initialWorld(catalog(), "expansion");
  // Less the 3 % margin this leaves savings at 6 % a year, so interest is a plain 0.5 % a month.
  s.world.policyRatePct = 9.0;
  PlayerState p;
  // 700 is where the monthly upward drift stops, so a test without loans or unpaid bills sees no
  // change in the score.
  p.creditScore = 700;
  p.wellbeing = 70;
  s.players.push_back(p);
  return s;
}

// The first fixture level without scripted or random events, so that only the step under test
// moves cash and notes. Tests that need an event or a goal set it on the copy they get.
LevelDef quietLevel() {
  LevelDef level = catalog().level("first_tarnel");
  level.scripted.clear();
  level.eventDeck = std::vector<std::string>{};
  return level;
}

// Adds up the lines of a report. The tests compare the sum with cashEnd − cashStart, so a cash
// movement that bypassed the journal, or a line lost in merging, shows up as a difference.
Money lineSum(const MonthReport& r) {
  Money sum;
  for (const ReportLine& l : r.lines)
    sum += l.amount;
  return sum;
}

bool hasLine(const MonthReport& r, std::string_view category) {
  return std::any_of(r.lines.begin(), r.lines.end(),
                     [&](const ReportLine& l) { return l.category == category; });
}

// rfind from position 0 can match only at the start, which makes this a prefix test. A note such
// as "fdMatured:7" joins a key and a value, so a prefix that ends in the colon finds the key
// whatever value follows.
bool hasNoteStarting(const std::vector<std::string>& notes, std::string_view prefix) {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

// Returns the first journal entry of the category, or nullptr if there is none. The pointer leads
// into the journal itself, so fetch it after the last step that posts: a growing journal may move
// its entries.
const CashFlow* entry(const PlayerState& p, std::string_view category) {
  for (const CashFlow& f : p.journal) {
    if (f.category == category) return &f;
  }
  return nullptr;
}

// A loan a level started the player with, at 12 %.
Loan loan(std::int64_t id, Money outstanding, Money emi, std::int64_t monthsLeft) {
  return fixtures::loanOf(id, std::nullopt, outstanding, {.emi = emi, .monthsLeft = monthsLeft});
}

// ---- The whole month pipeline ----

TEST(Turn, FixtureLevelPlaysThirtySixMonthsToItsLimit) {
  const LevelDef level = longLevel();
  // A lambda, so that the same game can be played again at the end and compared with the first
  // run. Each call builds its own state, and nothing carries over.
  const auto play = [&] {
    GameState s = startState(level);
    PlayerState& p = s.players[0];
    // Three holdings that leave traces in the reports: shares for the quarterly dividend, a plan
    // that buys 100.00 of a fund each month, and a 12-month deposit. Month −11 dates the shares a
    // year before month 1.
    p.stockLots.push_back(StockLot{s.takeId(), "brightbank", 500, Money(8000), -11});
    p.sips.push_back(Sip{s.takeId(), "parkcash", Money::units(100), 1, 0, 0});
    p.fds.push_back(
        FixedDeposit{s.takeId(), Money::units(1000), Rate::percent(6), 12, 1, Money(), Money(), 0});
    openFirstMonth(s, level);
    // The first 35 turns open months 2 to 36. The last one closes month 36 and ends the game
    // without opening another, so the month stays at 36.
    for (int i = 0; i < 36; ++i)
      Turn::endTurn(catalog(), s, level);
    return s;
  };
  const GameState s = play();

  EXPECT_EQ(s.status, GameStatus::won);
  EXPECT_EQ(s.endReason, "goals");
  EXPECT_EQ(s.stars, 2);  // two-star goal met, three-star goal not
  EXPECT_EQ(s.month, 36);

  // Month 1's report, 35 ordinary months and the final report.
  ASSERT_EQ(s.reports.size(), 37u);
  ASSERT_EQ(s.netWorthHistory.size(), 36u);
  for (std::size_t i = 0; i < s.reports.size(); ++i) {
    const MonthReport& r = *s.reports[i];
    // Month 36 has two reports, the one from its opening and the final one, so the position in the
    // list tells them apart and not the month.
    const bool final = i + 1 == s.reports.size();
    SCOPED_TRACE("report " + std::to_string(i));
    EXPECT_EQ(r.month, final ? 36 : static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(lineSum(r), r.cashEnd - r.cashStart);
    // No command runs between the turns here, so a report must open with the cash on which the one
    // before it closed.
    if (i > 0) {
      EXPECT_EQ(r.cashStart, s.reports[i - 1]->cashEnd);
    }
    EXPECT_EQ(!r.notes.empty() && r.notes.back() == "final", final);
    if (!final) {
      EXPECT_EQ(s.netWorthHistory[i], r.netWorth);
    }
    // insert reports false for a key already present, so a category and label that appear twice in
    // one report, which merging should have joined, fail here.
    std::set<std::string> keys;
    for (const ReportLine& l : r.lines)
      EXPECT_TRUE(keys.insert(l.category + "|" + (l.label ? l.label->resolve() : "")).second);

    // A report covers the end of the month before it and the start of its own month.
    const std::int64_t ended = final ? 36 : r.month - 1;
    // The report of month 4 has ended = 3 and shows the first quarter's dividends. Month 1 has
    // ended = 0, which 3 divides too, hence the extra test that a month has ended at all.
    EXPECT_EQ(hasLine(r, "dividend"), ended > 0 && ended % 3 == 0);
    // The reviews open the second and third year. The final report opens no month, so it has no
    // review, and no salary or plan purchase either.
    EXPECT_EQ(hasNoteStarting(r.notes, "yearlyReview:"),
              !final && (r.month == 13 || r.month == 25));
    EXPECT_EQ(hasLine(r, "salary"), !final);
    EXPECT_EQ(hasLine(r, "sip"), !final);
    EXPECT_EQ(hasLine(r, "interest"), ended > 0);
    EXPECT_EQ(hasNoteStarting(r.notes, "fdMatured:"), ended == 12);
    // The level's gym bill is a temporary one: it is paid in months 1 to 6 and has then run out.
    const bool gym = std::any_of(r.lines.begin(), r.lines.end(), [](const ReportLine& l) {
      return l.label && l.label->resolve() == "Gym";
    });
    EXPECT_EQ(gym, !final && r.month <= 6);
    const bool windfall = std::find(r.events.begin(), r.events.end(), "windfall") != r.events.end();
    EXPECT_EQ(windfall, !final && r.month == 5);
  }

  // One seed and one list of turns give the same game to the hundredth.
  EXPECT_EQ(play().toJson(), s.toJson());
}

TEST(Turn, DebtsLevelPlaysItsThirtySixMonthsThroughTheEngine) {
  const GameEngine engine(fixtures::fixtureCatalog());
  // The engine hands out const states and answers a command with a new one, so the test keeps a
  // pointer to the current state and moves it forward.
  auto s = std::make_shared<const GameState>(engine.newGame("tarnel_debts", 11));
  const auto apply = [&](const Command& command) {
    CommandResult r = engine.apply(s, command);
    // A refused command leaves s where it was, so the caller can try another command on the same
    // state.
    if (r.accepted()) s = r.state;
    return r.accepted();
  };
  // The player answers every decision with its first option and covers a shortfall with an
  // emergency loan where the bank allows one.
  while (s->status == GameStatus::playing) {
    while (!s->decisions.empty()) {
      // d refers into the current state, which an accepted command replaces. The loop therefore
      // reads the front decision afresh on each pass and does not use d after apply.
      const PendingDecision& d = s->decisions.front();
      ASSERT_TRUE(apply(Command("p1", ResolveDecision{d.id, d.options.front().id})));
    }
    if (s->player().cash.isNegative()) {
      // || stops at the first accepted command, so selling is tried only if the loan is refused,
      // and defaulting only if selling is refused too.
      ASSERT_TRUE(apply(Command("p1", CoverShortfall{ShortfallMethod::loan})) ||
                  apply(Command("p1", CoverShortfall{ShortfallMethod::liquidate})) ||
                  apply(Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})));
      // Covering need not settle everything: a sale can leave cash below zero, and a default can
      // end the game. Going round again checks the status, the decisions and the cash before the
      // turn may end.
      continue;
    }
    ASSERT_TRUE(apply(Command("p1", EndTurn{})));
  }

  // Asserted before the counts, because a game that ended early by its goals or by bankruptcy
  // would have fewer months and reports.
  ASSERT_EQ(s->endReason, "monthLimit");
  EXPECT_EQ(s->month, 36);
  ASSERT_EQ(s->reports.size(), 37u);
  EXPECT_EQ(s->netWorthHistory.size(), 36u);
  for (std::size_t i = 0; i < s->reports.size(); ++i) {
    const MonthReport& r = *s->reports[i];
    SCOPED_TRACE("report " + std::to_string(i));
    const bool final = i == 36;
    EXPECT_EQ(r.month, final ? 36 : static_cast<std::int64_t>(i) + 1);
    // Only a year's first month reviews the salary, and only of a player in work.
    const bool yearStart = !final && (r.month == 13 || r.month == 25);
    EXPECT_EQ(hasNoteStarting(r.notes, "yearlyReview:"), yearStart && hasLine(r, "salary"));
    EXPECT_EQ(lineSum(r), r.cashEnd - r.cashStart);
    EXPECT_EQ(!r.notes.empty() && r.notes.back() == "final", final);
    EXPECT_EQ(hasLine(r, "emi"), !final);  // the student loan runs for 60 months
  }
}

TEST(Turn, MonthLimitDecidesTheLevelByItsGoals) {
  struct Case {
    const char* name;
    std::vector<GoalDef> goals;
    bool fullLength;
    GameStatus status;
    const char* reason;
    std::int64_t stars;
  };
  const std::vector<Case> cases = {
      {"goals met", {GoalDef{"cash", ">=", 1}}, true, GameStatus::won, "goals", 1},
      {"goals missed", {GoalDef{"cash", ">=", 1e9}}, false, GameStatus::lost, "monthLimit", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting without events keeps the final report's notes down to "final" and the cash within
    // reach of the goal test.
    LevelDef level = quietLevel();
    level.monthLimit = 3;
    // Cash of at least 1 is held from the start, so the met goal would win before the limit if the
    // level did not have to run its full length.
    level.fullLength = c.fullLength;
    level.goals = c.goals;
    // With no star months set, a win on goals is worth one star, whatever limits the fixture level
    // brings.
    level.twoStarMonths.reset();
    level.threeStarMonths.reset();
    GameState s = startState(level);
    s.players[0].stockLots.push_back(StockLot{s.takeId(), "brightbank", 100, Money(8000), -11});
    openFirstMonth(s, level);

    Turn::endTurn(catalog(), s, level);
    Turn::endTurn(catalog(), s, level);
    ASSERT_EQ(s.month, 3);
    ASSERT_EQ(s.status, GameStatus::playing);
    // Taken before the last turn, which must open no new month: it may neither publish news nor
    // add to the net worth history.
    const std::vector<NewsItem> news = s.news;
    const std::size_t history = s.netWorthHistory.size();

    Turn::endTurn(catalog(), s, level);
    EXPECT_EQ(s.month, 3);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.endReason, c.reason);
    EXPECT_EQ(s.stars, c.stars);
    EXPECT_EQ(s.news, news);
    EXPECT_EQ(s.netWorthHistory.size(), history);
    const MonthReport& last = *s.lastReport();
    EXPECT_EQ(last.month, 3);
    EXPECT_EQ(last.notes, std::vector<std::string>{"final"});
    EXPECT_TRUE(hasLine(last, "dividend"));  // month 3 closes a quarter
    EXPECT_FALSE(hasLine(last, "salary"));
  }
}

TEST(Turn, LevelWithoutMonthLimitNeverEndsByTime) {
  LevelDef level = quietLevel();
  level.monthLimit.reset();
  // With the goals gone as well, no win can cut the run short: 14 turns lead from month 1 to month
  // 15, with one report for each month opened.
  level.goals.clear();
  GameState s = startState(level);
  openFirstMonth(s, level);
  for (int i = 0; i < 14; ++i)
    Turn::endTurn(catalog(), s, level);
  EXPECT_EQ(s.month, 15);
  EXPECT_EQ(s.status, GameStatus::playing);
  EXPECT_EQ(s.reports.size(), 15u);
}

TEST(Turn, EndTurnEmptiesTheJournalOfTheMonthsCommands) {
  const LevelDef level = quietLevel();
  GameState s = startState(level);
  openFirstMonth(s, level);
  // A purchase during the month appears in no report.
  s.players[0].post(Money(-1234), "stockBuy", std::nullopt, "stock:arbor");
  // Read after the purchase, since the next report has to start from the cash the player has left.
  // If endTurn kept the purchase in the journal, the lines would miss the change in cash by 12.34.
  const Money before = s.players[0].cash;
  Turn::endTurn(catalog(), s, level);
  const MonthReport& r = *s.lastReport();
  EXPECT_EQ(r.cashStart, before);
  EXPECT_FALSE(hasLine(r, "stockBuy"));
  EXPECT_EQ(lineSum(r), r.cashEnd - r.cashStart);
}

// ---- The month report ----

TEST(Turn, ReportLinesMergeByCategoryAndEnglishLabelInOrderOfFirstAppearance) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  p.cash = Money(50000);
  // Cash figures and journal are set by hand and do not agree. finishMonth copies the two cash
  // figures into the report and does not work them out from the lines.
  p.journalStartCash = Money(40000);
  const LocalizedText car("Car loan");
  // The same English text as car with a German one added. Lines merge by the English label, so
  // both instalments end in one line of −150.00, which keeps the label that came first.
  const LocalizedText carDe(LocalizedText::Entries{{"en", "Car loan"}, {"de", "Autokredit"}});
  const LocalizedText repair("Repair");
  // The two fees share a line although their refs differ, because the ref is no part of the key.
  // The student loan has its own label and stays apart. The repair and its refund cancel out to 0,
  // yet the line is kept.
  p.journal = {
      CashFlow{Money(300000), "salary", LocalizedText("Clerk"), std::nullopt},
      CashFlow{Money(-7500), "tax", std::nullopt, std::nullopt},
      CashFlow{Money(-10000), "emi", car, "loan:1"},
      CashFlow{Money(-250), "fee", std::nullopt, "brokerage"},
      CashFlow{Money(-5000), "emi", carDe, "loan:2"},
      CashFlow{Money(-2000), "emi", LocalizedText("Student loan"), "loan:3"},
      CashFlow{Money(-1000), "fee", std::nullopt, "rdMissed"},
      CashFlow{Money(-4000), "event", repair, std::nullopt},
      CashFlow{Money(4000), "event", repair, std::nullopt},
  };
  TurnContext context;
  // A note with a number is stored as "loanClosed:3", the form in which the report shows it.
  context.note("loanClosed", 3);
  context.events = {"bonus"};

  Turn::finishMonth(catalog(), s, context);

  ASSERT_EQ(s.reports.size(), 1u);
  const MonthReport& r = *s.lastReport();
  const std::vector<ReportLine> expected = {
      {"salary", Money(300000), LocalizedText("Clerk")},
      {"tax", Money(-7500), std::nullopt},
      {"emi", Money(-15000), car},
      {"fee", Money(-1250), std::nullopt},
      {"emi", Money(-2000), LocalizedText("Student loan")},
      {"event", Money(0), repair},
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.cashStart, Money(40000));
  EXPECT_EQ(r.cashEnd, Money(50000));
  EXPECT_EQ(r.netWorth, Valuation::netWorth(s, p));
  EXPECT_EQ(r.notes, std::vector<std::string>{"loanClosed:3"});
  EXPECT_EQ(r.events, std::vector<std::string>{"bonus"});
  EXPECT_EQ(s.netWorthHistory, std::vector<Money>{r.netWorth});
}

TEST(Turn, ReportsKeepTheNewest240AndTheFinalOneAddsNoHistory) {
  GameState s = bareState(300);
  // Fills the list to its limit of 240. The report of month 300 then pushes out month 1, and the
  // final one pushes out month 2.
  for (std::int64_t m = 1; m <= 240; ++m) {
    MonthReport r;
    r.month = m;
    s.addReport(r);
  }
  // The history is as long as the report list but is not cut at 240: it grows to 241.
  s.netWorthHistory.edit().assign(240, Money(1));

  Turn::finishMonth(catalog(), s, TurnContext());
  ASSERT_EQ(s.reports.size(), 240u);
  EXPECT_EQ(s.reports.front()->month, 2);
  EXPECT_EQ(s.reports.back()->month, 300);
  EXPECT_EQ(s.netWorthHistory.size(), 241u);

  // The last argument marks the final report. It adds the "final" note and leaves the history
  // alone, since month 300 already has its net worth there.
  Turn::finishMonth(catalog(), s, TurnContext(), true);
  ASSERT_EQ(s.reports.size(), 240u);
  EXPECT_EQ(s.reports.front()->month, 3);
  EXPECT_EQ(s.reports.back()->notes, std::vector<std::string>{"final"});
  EXPECT_EQ(s.netWorthHistory.size(), 241u);
}

// ---- Goal check and the end of a game ----

TEST(Turn, GoalCheckWinsOnlyWhenNothingHoldsItBack) {
  struct Case {
    const char* name;
    GameStatus status;
    bool fullLength;
    bool decision;
    Money cash;
    GameStatus expected;
  };
  // Each row after the first changes one condition of "all clear", which shows that this condition
  // alone holds the win back. Goals count whole units, so 9.00 misses a goal of 10.
  const std::vector<Case> cases = {
      {"all clear", GameStatus::playing, false, false, Money::units(20), GameStatus::won},
      {"already lost", GameStatus::lost, false, false, Money::units(20), GameStatus::lost},
      {"full length", GameStatus::playing, true, false, Money::units(20), GameStatus::playing},
      {"decision pending", GameStatus::playing, false, true, Money::units(20), GameStatus::playing},
      {"cash below 0", GameStatus::playing, false, false, Money(-1), GameStatus::playing},
      {"goal not met", GameStatus::playing, false, false, Money::units(9), GameStatus::playing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDef level = quietLevel();
    level.fullLength = c.fullLength;
    // Negative cash must block the check itself, so the goal is met there too.
    level.goals = {GoalDef{"cash", c.cash.isNegative() ? "<=" : ">=", 10}};
    GameState s = startState(level);
    s.status = c.status;
    s.players[0].cash = c.cash;
    // A decision without options is enough here, because an entry waiting in the list is what
    // blocks the win.
    if (c.decision) s.decisions.push_back(PendingDecision{"d1", "side_gig", Money(), {}});

    Turn::checkGoals(catalog(), s, level);
    EXPECT_EQ(s.status, c.expected);
    if (c.expected == GameStatus::won) {
      EXPECT_EQ(s.endReason, "goals");
    }
  }
}

TEST(Turn, WinStarsCountTheMonthOfTheWin) {
  struct Case {
    std::int64_t month;
    std::optional<std::int64_t> two;
    std::optional<std::int64_t> three;
    std::int64_t stars;
  };
  // A win gives one star, and each limit it meets adds one; the limit month itself still counts.
  // Month 9 meets both 12 and 9 for three stars, and month 10 meets only 12 for two. A missing
  // limit adds nothing, so the last row gets its second star from the three-star limit.
  const std::vector<Case> cases = {
      {9, 12, 9, 3},           {10, 12, 9, 2}, {13, 12, 9, 1}, {5, std::nullopt, std::nullopt, 1},
      {5, std::nullopt, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    LevelDef level = quietLevel();
    level.twoStarMonths = c.two;
    level.threeStarMonths = c.three;
    level.goals = {GoalDef{"cash", ">=", 10}};
    GameState s = startState(level);
    s.month = c.month;
    s.players[0].cash = Money::units(10);
    Turn::checkGoals(catalog(), s, level);
    EXPECT_EQ(s.status, GameStatus::won);
    EXPECT_EQ(s.stars, c.stars);
  }
}

TEST(Turn, GameEndsOnceAndALossHasNoStars) {
  GameState s = startState(quietLevel());
  s.stars = 0;
  Turn::end(catalog(), s, GameStatus::lost, "bankrupt");
  EXPECT_EQ(s.status, GameStatus::lost);
  EXPECT_EQ(s.endReason, "bankrupt");
  EXPECT_EQ(s.stars, 0);

  // The first ending stands. Otherwise a goal met later in the same turn could turn a bankruptcy
  // into a win.
  Turn::end(catalog(), s, GameStatus::won, "goals");
  EXPECT_EQ(s.status, GameStatus::lost);
  EXPECT_EQ(s.endReason, "bankrupt");
}

// ---- End-of-month accruals ----

TEST(Turn, SavingsInterestOnlyOnPositiveCashAndUnpaidBillsGrowWithoutCash) {
  struct Case {
    Money cash;
    Money interest;
  };
  // Policy rate 9 %: savings at 6 % a year, 0.5 % a month.
  const std::vector<Case> cases = {
      {Money::units(1200), Money(600)}, {Money(0), Money(0)}, {Money(-5000), Money(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash.value());
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.cash = c.cash;
    // Set in each case, so that unpaid bills are seen to grow with positive, zero and negative
    // cash alike, without taking anything from the cash.
    p.overdue = Money::units(1000);
    TurnContext context;
    Turn::endOfMonthAccruals(catalog(), s, p, context);

    EXPECT_EQ(p.cash, c.cash + c.interest);
    EXPECT_EQ(p.stats.interestEarned, c.interest);
    // 1,200.00 earns 6.00. Interest of zero must post nothing, or the month's report would carry
    // an empty line.
    EXPECT_EQ(p.journal.size(), c.interest.isZero() ? 0u : 1u);
    if (!c.interest.isZero()) {
      EXPECT_EQ(p.journal[0].category, "interest");
    }
    // 36 % a year on 1,000.00 is 30.00 a month, with no journal entry.
    EXPECT_EQ(p.overdue, Money::units(1030));
    EXPECT_EQ(p.stats.interestPaid, Money::units(30));
  }
}

TEST(Turn, FixedDepositCompoundsEveryThreeMonthsAndRepaysDepositLoansAtMaturity) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  p.fds.push_back(
      FixedDeposit{7, Money::units(10000), Rate::percent(6), 12, 1, Money(), Money(), 0});
  p.loans.push_back(fixtures::loanOf(8, "fdLoan", Money::units(2000),
                                     {.emi = Money::units(200), .monthsLeft = 10}));

  struct Step {
    std::int64_t month;
    Money compounded;
    Money pending;
  };
  // 50.00 a month on 10,000.00, then on the compounded balance, rounded half to even.
  const std::vector<Step> steps = {
      {1, Money(), Money(5000)},  {3, Money(15000), Money()}, {4, Money(15000), Money(5075)},
      {6, Money(30225), Money()}, {9, Money(45678), Money()}, {11, Money(45678), Money(10456)}};
  // Interest gathers in pending and moves to compounded every third month. Months 4 to 6 earn
  // 50.75 each on 10,150.00, which adds 152.25 to the 150.00 and gives 302.25.
  TurnContext context;
  std::int64_t month = 0;
  for (const Step& step : steps) {
    // month counts the accruals already run and keeps its value between steps, so each step runs
    // only the months missing since the one before it.
    for (; month < step.month; ++month)
      Turn::endOfMonthAccruals(catalog(), s, p, context);
    SCOPED_TRACE(step.month);
    ASSERT_EQ(p.fds.size(), 1u);
    EXPECT_EQ(p.fds[0].monthsHeld, step.month);
    EXPECT_EQ(p.fds[0].compounded, step.compounded);
    EXPECT_EQ(p.fds[0].pending, step.pending);
  }
  // Interest inside the deposit is not cash, and the player has none that could earn savings
  // interest, so eleven months leave no entry.
  ASSERT_TRUE(p.journal.empty());
  Turn::endOfMonthAccruals(catalog(), s, p, context);

  EXPECT_TRUE(p.fds.empty());
  const CashFlow* payout = entry(p, "fdMaturity");
  ASSERT_NE(payout, nullptr);
  // The twelfth month brings the third 52.28 of its quarter: 456.78 + 156.84 makes 613.62 of
  // interest on the 10,000.00.
  EXPECT_EQ(payout->amount, Money(1061362));
  EXPECT_EQ(payout->ref, "fd:7");
  EXPECT_EQ(p.stats.interestEarned, Money(61362));
  EXPECT_EQ(context.notes, std::vector<std::string>{"fdMatured:7"});
  // The deposit's payout clears the loan that it secured.
  const CashFlow* prepay = entry(p, "prepay");
  ASSERT_NE(prepay, nullptr);
  EXPECT_EQ(prepay->ref, "loan:8");
  EXPECT_TRUE(p.loans.empty());
}

TEST(Turn, RecurringDepositMaturesWhenPaidAndMissedReachItsTenure) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  // 6 % a year: 0.5 % a month on what was deposited plus the interest so far.
  p.rds.push_back(RecurringDeposit{5, Money::units(100), Rate::percent(6), 3, 1, Money::units(200),
                                   Money(100), 2, 1});
  // Deposit 4 has paid one of twelve instalments, so it earns 0.50 on its 100.00 and stays open.
  p.rds.push_back(RecurringDeposit{4, Money::units(100), Rate::percent(6), 12, 1, Money::units(100),
                                   Money(), 1, 0});
  TurnContext context;
  Turn::endOfMonthAccruals(catalog(), s, p, context);

  // Deposit 5 is gone: two instalments paid and one missed make up its tenure of 3. A missed
  // instalment lowers the payout but does not put off maturity.
  ASSERT_EQ(p.rds.size(), 1u);
  EXPECT_EQ(p.rds[0].id, 4);
  EXPECT_EQ(p.rds[0].interest, Money(50));
  const CashFlow* payout = entry(p, "rdMaturity");
  ASSERT_NE(payout, nullptr);
  // 0.5 % of 201.00 is 1.005, half to even 1.00.
  EXPECT_EQ(payout->amount, Money(20200));
  EXPECT_EQ(payout->ref, "rd:5");
  EXPECT_EQ(context.notes, std::vector<std::string>{"rdMatured:5"});
}

// ---- Start of the month ----

TEST(Turn, YearlyReviewScalesBillsPremiumsAndRentsAndRaisesTheSalary) {
  struct Case {
    const char* name;
    std::int64_t layoffMonths;
  };
  // The tax rate is set on a copy, because the shared fixture catalog serves the other tests too.
  Catalog taxed = catalog();
  taxed.economy.capitalGains.shortTermPct = 15;
  for (const Case& c : {Case{"employed", 0}, Case{"laid off", 2}}) {
    SCOPED_TRACE(c.name);
    GameState s = bareState(13);
    // Prices rose by 5 % since the year began, the factor for indexed bills and premiums below.
    s.world.cpi = 1.05;
    s.world.cpiAtYearStart = 1.0;
    PlayerState& p = s.players[0];
    p.cash = Money::units(5000);
    p.salary = Money::units(1000);
    p.raisePct = 2;
    p.layoffMonthsLeft = c.layoffMonths;
    p.gainsShortTerm = Money::units(1000);
    p.expenses = {
        Expense{"rent", LocalizedText("Rent"), Money::units(100), std::nullopt, true, "living"},
        Expense{"gym", LocalizedText("Gym"), Money::units(40), std::nullopt, false, "fun"}};
    p.policies = {InsurancePolicy{20, "health_basic", Money::units(20), 1}};
    TurnContext context;
    Turn::beginMonth(taxed, s, quietLevel(), 13, context);

    // Only the bill marked as indexed follows prices, from 100.00 to 105.00; the gym stays at
    // 40.00. The premium goes from 20.00 to 21.00.
    EXPECT_EQ(p.expenses[0].amount, Money::units(105));
    EXPECT_EQ(p.expenses[1].amount, Money::units(40));
    EXPECT_EQ(p.policies[0].premium, Money::units(21));
    // The review moves the base to the current index, so that the next one measures a single year
    // and does not count this rise twice.
    EXPECT_EQ(s.world.cpiAtYearStart, 1.05);
    // The past year's tax on gains comes first: 15 % of 1,000.00.
    ASSERT_FALSE(context.notes.empty());
    EXPECT_EQ(context.notes[0], "cgtPaid:15000");
    EXPECT_EQ(p.journal[0].category, "capitalGainsTax");
    // Emptied once taxed, or the same gain would be charged again a year later.
    EXPECT_TRUE(p.gainsShortTerm.isZero());

    // Without work the bills still rise, but the salary gets no review and is not paid, and one
    // month of the layoff is used up.
    if (c.layoffMonths > 0) {
      EXPECT_EQ(p.salary, Money::units(1000));
      EXPECT_FALSE(hasNoteStarting(context.notes, "yearlyReview:"));
      EXPECT_TRUE(hasNoteStarting(context.notes, "laidOff"));
      EXPECT_EQ(p.layoffMonthsLeft, 1);
      EXPECT_EQ(entry(p, "salary"), nullptr);
      continue;
    }
    // 60 % of the price rise plus raisePct × (u + 0.3), u drawn from "monthStart" of month 13.
    const double u = Rng::stream(s.seed, "monthStart", 13).nextDouble();
    // The price rise gives 5 × 0.6 = 3 points. With u = 0.5 the second part is 2 × 0.8 = 1.6, so r
    // is 4.6 and the salary becomes 1,046.00.
    const double r = (1.05 - 1) * 100 * 0.6 + 2 * (u + 0.3);
    EXPECT_EQ(p.salary, Money::units(DetMath::roundToInt(1000 * (1 + r / 100))));
    EXPECT_GT(p.salary, Money::units(1000));
    // The note holds the raise in tenths of a percent, so 4.6 % is written as 46.
    EXPECT_TRUE(hasNoteStarting(context.notes,
                                "yearlyReview:" + std::to_string(DetMath::roundToInt(r * 10))));
    ASSERT_NE(entry(p, "salary"), nullptr);
    // The review comes before payday, so month 13 already pays the new salary.
    EXPECT_EQ(entry(p, "salary")->amount, p.salary);
  }
}

TEST(Turn, NoYearlyReviewOutsideTheFirstMonthOfAYear) {
  // Month 1 opens a year as well, but no year lies behind it to review. Months 12 and 14 are the
  // neighbours of the real review month.
  for (std::int64_t month : {1, 12, 14}) {
    SCOPED_TRACE(month);
    GameState s = bareState(month);
    // A rise of 5 % is waiting, so a review run by mistake would show at once as a rent of 105.00
    // and a moved base.
    s.world.cpi = 1.05;
    PlayerState& p = s.players[0];
    p.salary = Money::units(1000);
    p.raisePct = 2;
    p.expenses = {
        Expense{"rent", LocalizedText("Rent"), Money::units(100), std::nullopt, true, "living"}};
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), month, context);
    EXPECT_EQ(p.salary, Money::units(1000));
    EXPECT_EQ(p.expenses[0].amount, Money::units(100));
    EXPECT_EQ(s.world.cpiAtYearStart, 1.0);
  }
}

// Records that share an id (which no valid save holds) are walked without following a
// lookup that found nothing: the first walk step takes both away, the second finds none.
TEST(Turn, MonthWalksPassOverRecordsAnEarlierStepRemoved) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  p.cash = Money::units(100000);
  // The instalment of 50.00 is more than the 10.00 owed and the term has one month left, so the
  // first walk step pays the loan off.
  const Loan due{5,
                 "consumer",
                 LocalizedText("Loan"),
                 std::nullopt,
                 Money(1000),
                 Money(1000),
                 Rate(100000),
                 Money(5000),
                 1,
                 1,
                 Money()};
  p.loans = {due, due};
  // Held for two of three months, so the accrual in this turn makes it mature. The recurring
  // deposit below has both of its instalments paid and matures in the same pass.
  FixedDeposit matured{6, Money::units(500), Rate(50000), 3, 1, Money(), Money(), 2};
  p.fds = {matured, matured};
  RecurringDeposit rd{7, Money::units(10), Rate(50000), 2, 1, Money::units(20), Money(), 2, 0};
  p.rds = {rd, rd};
  // One turn covers all three walks: the accruals take the deposits away, and the opening of the
  // next month takes the loans.
  EXPECT_NO_THROW(Turn::endTurn(catalog(), s, quietLevel()));
  EXPECT_TRUE(p.loans.empty());
  EXPECT_TRUE(p.fds.empty());
  EXPECT_TRUE(p.rds.empty());
}

TEST(Turn, TemporarySalaryChangeIsUndoneToTheHundredth) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  // 1,234.56 raised by 7 % became 1,321.00; dividing back would give 1,235.00.
  p.salary = Money(132100);
  // A change remembers the amount it added, here 86.44, and gives back exactly that when no months
  // are left: 1,321.00 − 86.44 = 1,234.56. The second change still has two months, so it only
  // counts down and leaves the salary alone.
  p.salaryChanges = {SalaryChange{7, 0, Money(8644)}, SalaryChange{-50, 2, Money(-1)}};
  TurnContext context;
  Turn::beginMonth(catalog(), s, quietLevel(), 2, context);

  EXPECT_EQ(p.salary, Money(123456));
  ASSERT_NE(entry(p, "salary"), nullptr);
  // The change ends before payday, so this month already pays the old salary.
  EXPECT_EQ(entry(p, "salary")->amount, Money(123456));
  ASSERT_EQ(p.salaryChanges.size(), 1u);
  EXPECT_EQ(p.salaryChanges[0].monthsLeft, 1);
}

TEST(Turn, IncomeOfTheMonthByEmployment) {
  struct Case {
    const char* name;
    Money salary;
    std::int64_t layoff;
    Money pension;
    std::vector<std::string> categories;
    std::vector<std::string> notes;
  };
  // 4,000.00 a month is 48,000 a year: 15 % on 18,000 is 2,700, 225.00 a month.
  const std::vector<Case> cases = {
      {"employed", Money::units(4000), 0, Money(), {"salary", "tax"}, {}},
      {"below the taxed slab", Money::units(2000), 0, Money(), {"salary"}, {}},
      {"laid off", Money::units(4000), 1, Money(), {}, {"laidOff"}},
      {"retired", Money(), 0, Money::units(900), {"pension"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.jobTitle = LocalizedText("Clerk");
    p.salary = c.salary;
    p.layoffMonthsLeft = c.layoff;
    p.pension = c.pension;
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), 2, context);

    // Compared as a list, because the order counts: the salary is posted first and its tax after
    // it. A salary of 2,000.00 makes 24,000 a year, under the 30,000 that are free, and must post
    // no tax line at all.
    std::vector<std::string> categories;
    for (const CashFlow& f : p.journal)
      categories.push_back(f.category);
    EXPECT_EQ(categories, c.categories);
    EXPECT_EQ(context.notes, c.notes);
    if (c.name == std::string("employed")) {
      EXPECT_EQ(p.journal[0].label, LocalizedText("Clerk"));
      EXPECT_EQ(p.journal[1].amount, Money::units(-225));
      EXPECT_EQ(p.stats.taxPaid, Money::units(225));
      EXPECT_EQ(p.stats.salaryEarned, Money::units(4000));
    }
    if (c.layoff > 0) {
      // The last month of a layoff still pays nothing: the count reaches 0 now, and the check for
      // salary saw the 1.
      EXPECT_EQ(p.layoffMonthsLeft, 0);
    }
  }
}

TEST(Turn, BillsArePaidAndTemporaryOnesRunOut) {
  GameState s = bareState();
  PlayerState& p = s.players[0];
  p.cash = Money::units(100);
  p.expenses = {
      Expense{"gym", LocalizedText("Gym"), Money::units(40), 1, false, "fun"},
      Expense{"rent", LocalizedText("Rent"), Money::units(900), std::nullopt, true, "living"},
      Expense{"phone", LocalizedText("Phone"), Money::units(30), 3, false, "living"},
      Expense{"free", LocalizedText("Free"), Money(), std::nullopt, false, "living"},
  };
  TurnContext context;
  Turn::beginMonth(catalog(), s, quietLevel(), 2, context);

  // Bills are taken whatever the cash: it ends below 0.
  EXPECT_EQ(p.cash, Money::units(100 - 40 - 900 - 30));
  // The free bill costs nothing and therefore posts nothing, while the gym is still charged in its
  // last month.
  ASSERT_EQ(p.journal.size(), 3u);
  EXPECT_EQ(p.journal[0].ref, "expense:gym");
  EXPECT_EQ(p.journal[0].label, LocalizedText("Gym"));
  // The gym had one month left and is dropped after being paid. The free bill stays on the list,
  // and phone, now second, goes from 3 months to 2.
  ASSERT_EQ(p.expenses.size(), 3u);
  EXPECT_EQ(p.expenses[0].id, "rent");
  EXPECT_EQ(p.expenses[1].monthsLeft, 2);
}

TEST(Turn, LoanInstalmentsNeverLetTheBalanceGrowAndCloseAtTheEnd) {
  struct Case {
    const char* name;
    Loan loan;
    Money paid;
    std::optional<Money> outstanding;  // none: paid off
  };
  // 12 % a year: 10.00 a month on 1,000.00.
  const std::vector<Case> cases = {
      {"regular", loan(1, Money::units(1000), Money::units(100), 12), Money::units(100),
       Money::units(910)},
      {"instalment below the interest", loan(1, Money::units(1000), Money::units(5), 12),
       Money::units(10), Money::units(1000)},
      {"last instalment", loan(1, Money::units(1000), Money::units(10), 1), Money::units(1010),
       std::nullopt},
      {"past its term", loan(1, Money::units(1000), Money::units(10), 0), Money::units(1010),
       std::nullopt},
      {"instalment above the balance", loan(1, Money::units(50), Money::units(100), 6), Money(5050),
       std::nullopt},
  };
  // A payment covers at least the month's interest, so an instalment of 5.00 becomes 10.00 and the
  // balance stands still. It is at most the balance plus interest, 50.00 + 0.50 for the small
  // loan. With one month or none left, all 1,010.00 is due.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.cash = Money::units(5000);
    p.loans = {c.loan};
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), 2, context);

    const CashFlow* emi = entry(p, "emi");
    ASSERT_NE(emi, nullptr);
    EXPECT_EQ(emi->amount, -c.paid);
    EXPECT_EQ(emi->ref, "loan:1");
    if (c.outstanding) {
      ASSERT_EQ(p.loans.size(), 1u);
      EXPECT_EQ(p.loans[0].outstanding, *c.outstanding);
      EXPECT_EQ(p.loans[0].monthsLeft, c.loan.monthsLeft - 1);
      // The score starts at 700 and gains the 2 points for a month on time.
      EXPECT_EQ(p.creditScore, 702);
      EXPECT_TRUE(context.notes.empty());
    } else {
      EXPECT_TRUE(p.loans.empty());
      EXPECT_EQ(p.stats.loansRepaid, 1);
      // The closing bonus, and the month's on-time bonus for the loan it still held.
      EXPECT_EQ(p.creditScore, 712);
      EXPECT_EQ(context.notes, std::vector<std::string>{"loanClosed:1"});
    }
  }
}

TEST(Turn, UnpaidBillsTakeOnlyTheCashThatIsThere) {
  struct Case {
    Money cash;
    Money paid;
  };
  for (const Case& c : {Case{Money::units(100), Money::units(100)},
                        Case{Money::units(500), Money::units(300)}, Case{Money(), Money()}}) {
    SCOPED_TRACE(c.cash.value());
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.cash = c.cash;
    p.overdue = Money::units(300);
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), 2, context);
    // The payment is the smaller of cash and debt: 100.00 leaves 200.00 unpaid, and 500.00 clears
    // the 300.00 and keeps 200.00.
    EXPECT_EQ(p.overdue, Money::units(300) - c.paid);
    EXPECT_EQ(p.cash, c.cash - c.paid);
    const CashFlow* pay = entry(p, "overduePayment");
    // No entry counts as zero, so the case without cash holds whether or not an empty payment is
    // posted.
    EXPECT_EQ(pay ? pay->amount : Money(), -c.paid);
  }
}

TEST(Turn, RecurringDepositInstalmentsAreMissedWithAFeeAndCloseAfterTooMany) {
  Catalog c = catalog();
  // The deposit closes on the miss that goes past the limit, so with 2 allowed it is the third.
  c.economy.rdMaxMissed = 2;
  GameState s = bareState();
  PlayerState& p = s.players[0];
  // Enough for one instalment of 100.00 but not for two, so the order of the deposits decides
  // which one is missed.
  p.cash = Money::units(150);
  const Rate rate = Rate::percent(6);
  p.rds = {
      RecurringDeposit{3, Money::units(100), rate, 12, 1, Money::units(100), Money(), 1, 0},
      RecurringDeposit{4, Money::units(100), rate, 12, 1, Money::units(100), Money(), 1, 2},
      RecurringDeposit{5, Money::units(100), rate, 3, 1, Money::units(200), Money(), 2, 1},
  };
  TurnContext context;
  Turn::beginMonth(c, s, quietLevel(), 2, context);

  // Deposit 3 takes 100.00; deposit 4 then misses its third instalment and closes early;
  // deposit 5 has reached its tenure and waits for the month's end.
  ASSERT_EQ(p.rds.size(), 2u);
  EXPECT_EQ(p.rds[0].paid, 2);
  EXPECT_EQ(p.rds[0].deposited, Money::units(200));
  EXPECT_EQ(p.rds[1].id, 5);
  EXPECT_EQ(p.rds[1].paid, 2);
  EXPECT_EQ(context.notes, (std::vector<std::string>{"rdMissed:4", "rdClosed:4"}));
  std::vector<std::string> kinds;
  for (const CashFlow& f : p.journal)
    kinds.push_back(f.category + ":" + f.ref.value_or(""));
  // The fee for the miss is posted before the deposit is closed. Deposit 5 does not appear, as it
  // has no instalment left to pay.
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"rdInstallment:rd:3", "fee:rdMissed", "rdClose:rd:4"}));
  // One fee of 10.00 for the miss; closing the deposit early adds none.
  EXPECT_EQ(p.stats.feesPaid, Money::units(10));
}

TEST(Turn, PlanInstalmentIsMissedWithoutChargeWhenCashOrAmountFallsShort) {
  struct Case {
    const char* name;
    Money cash;
    Money amount;
    double nav;
    bool bought;
  };
  const std::vector<Case> cases = {
      {"bought", Money::units(500), Money::units(100), 10.0, true},
      {"cash below the amount", Money::units(99), Money::units(100), 10.0, false},
      // 0.01 at a NAV of 500 is a fifth of a ten-thousandth of a unit.
      {"too small for a unit", Money::units(500), Money(1), 500.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bareState();
    s.world.funds["parkcash"].nav = c.nav;
    PlayerState& p = s.players[0];
    p.cash = c.cash;
    p.sips = {Sip{7, "parkcash", c.amount, 1, 3, 0}};
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), 2, context);

    // A missed instalment raises the missed count and leaves a note, but touches neither the cash
    // nor the lots. The plan goes on, and its count of instalments made stays at 3.
    EXPECT_EQ(p.sips[0].installments, c.bought ? 4 : 3);
    EXPECT_EQ(p.sips[0].missed, c.bought ? 0 : 1);
    EXPECT_EQ(p.fundLots.size(), c.bought ? 1u : 0u);
    EXPECT_EQ(p.cash, c.bought ? c.cash - c.amount : c.cash);
    EXPECT_EQ(context.notes,
              c.bought ? std::vector<std::string>{} : std::vector<std::string>{"sipMissed:7"});
    if (c.bought) {
      EXPECT_EQ(entry(p, "sip")->ref, "fund:parkcash");
    }
  }
}

TEST(Turn, CreditScoreMovesOnceAMonth) {
  struct Case {
    const char* name;
    std::int64_t score;
    bool loan;
    Money overdue;
    std::int64_t expected;
  };
  // Just one rule applies in a month: −15 while bills are unpaid, else +2 with a loan, else +1 up
  // to 700. The overdue row has a loan as well and still gets 700 − 15 = 685. The bounds come
  // last: 899 + 2 stops at 900, and 305 − 15 at 300.
  const std::vector<Case> cases = {
      {"drifts up to 700", 699, false, Money(), 700},
      {"no drift above 700", 700, false, Money(), 700},
      {"on time with a loan", 700, true, Money(), 702},
      {"on time, clamped at the top", 899, true, Money(), 900},
      {"still overdue", 700, true, Money::units(50), 685},
      {"overdue, clamped at the bottom", 305, false, Money::units(50), 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.creditScore = c.score;
    // The player has no cash, so the unpaid bills are still there when the score is set.
    p.overdue = c.overdue;
    if (c.loan) p.loans = {loan(1, Money::units(1000), Money::units(100), 12)};
    TurnContext context;
    Turn::beginMonth(catalog(), s, quietLevel(), 2, context);
    EXPECT_EQ(p.creditScore, c.expected);
  }
}

TEST(Turn, ScriptedEventsFireInListOrderWhenTheirChoiceMatches) {
  struct Case {
    const char* name;
    std::optional<std::string> choice;
    std::vector<std::string> fired;
  };
  const std::vector<Case> cases = {
      {"never answered", std::nullopt, {"bonus"}},
      {"other option", "decline", {"bonus"}},
      {"chosen option", "accept", {"windfall", "bonus"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDef level = quietLevel();
    // The entry for month 3 comes first in the list and must be passed over in month 2. The
    // windfall needs the answer "accept" to side_gig; the last bonus has no condition and fires in
    // each case, after the windfall.
    level.scripted = {ScriptedEventDef{3, "bonus", std::nullopt},
                      ScriptedEventDef{2, "windfall", ChoiceRef{"side_gig", "accept"}},
                      ScriptedEventDef{2, "bonus", std::nullopt}};
    GameState s = bareState();
    PlayerState& p = s.players[0];
    p.salary = Money::units(1000);
    // Answers are kept under the id of the decision's event. Without an entry the condition counts
    // as not met, the same as with another answer.
    if (c.choice) p.choices["side_gig"] = *c.choice;
    TurnContext context;
    Turn::beginMonth(catalog(), s, level, 2, context);
    EXPECT_EQ(context.events, c.fired);
  }
}

}  // namespace
}  // namespace morvane
