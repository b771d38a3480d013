/*
 * Checks the event engine by building a game state, running effects, rolls, triggers or choices on
 * it, and comparing the resulting player and world fields with exact values. Most tests are tables
 * of cases, each run on a fresh state so that no case sees what another left behind. Where chance
 * is involved, a test opens a second random stream with the same seed, name and month and repeats
 * the engine's draws in the same order, so the number and order of draws are part of what is fixed
 * here. The tests climb from single effects through amounts and random rolls to triggering,
 * resolving and the start of a month, which combines them all.
 */
#include "events/events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "det_math.h"
#include "errors.h"
#include "expect_error.h"
#include "finance/formulas.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

// Fixture terms used below: credit bounds 300..900, inquiry penalty 5; "health_basic" covers
// "health" with a deductible of 100, 80 % cover and 2 waiting months; "laundromat" earns 900 a
// month at a price level of 1 and sells for 36 months of profit; "recession" multiplies the
// event rate by 1.5 and layoff weights by 3; "hard" has severity 1.3.
const Catalog& fixtureCatalog() {
  // The returned reference is to a shared catalog, so a test that needs other events or
  // difficulties changes a copy instead.
  return *fixtures::fixtureCatalog();
}

Json parse(const char* text) {
  return Json::parse(text);
}

// Keeps the order of the JSON array. That order matters because effects in one list share a random
// stream and see each other's results.
std::vector<EffectDef> effects(const char* json) {
  std::vector<EffectDef> out;
  for (const Json& e : Json::parse(json))
    out.push_back(EffectDef::fromJson(e));
  return out;
}

// The fixture with a few extra events, a difficulty that always fires, and amounts fixed by
// min = max where a test wants exact values.
Catalog extendedCatalog() {
  Catalog c = fixtureCatalog();
  // The first four events have no effects because only their selection is tested. "job_offer" has
  // both an effect of its own and options, so a test can show that the effect is left out when
  // there is a choice.
  for (const char* e : {
           R"({"id": "card_fraud", "category": "money", "requires": "card"})",
           R"({"id": "yacht_storm", "category": "luck", "requires": "yacht"})",
           R"({"id": "shop_fire", "category": "business", "requires": "business"})",
           R"({"id": "roof_leak", "category": "property", "requires": "property"})",
           R"({"id": "fixed_bill", "category": "health", "insurable": "health",
               "amount": {"min": 500, "max": 500}, "effects": [{"type": "cost"}]})",
           R"({"id": "fixed_gift", "category": "luck", "positive": true,
               "amount": {"min": 400, "max": 400}, "effects": [{"type": "gain"}]})",
           R"({"id": "job_offer", "category": "work", "amount": {"min": 300, "max": 300},
               "effects": [{"type": "gain"}],
               "options": [
                 {"id": "take", "label": "Take it",
                  "effects": [{"type": "gain", "amount": {"min": 100, "max": 900}},
                              {"type": "cost", "pct": 50}]},
                 {"id": "stay", "label": "Stay", "lesson": "Loyalty has a price."}]})",
       }) {
    const EventDef def = EventDef::fromJson(Json::parse(e));
    c.events.put(def.id, def);
  }
  // The numbers are the event rate, the severity and the share of positive events. A rate of 1
  // fires every month because a draw is below 1; a share of 0 or 1 then fixes which kind of event
  // is picked.
  c.difficulties.put("sure", Difficulty{1.0, 1.0, 0.0});
  c.difficulties.put("sure_positive", Difficulty{1.0, 1.0, 1.0});
  c.difficulties.put("never", Difficulty{0.0, 1.0, 0.25});
  c.reindex();
  return c;
}

// Without a deck the whole catalog is open to a roll; with one, only the listed ids can be picked.
LevelDef levelWith(std::string difficulty,
                   std::optional<std::vector<std::string>> deck = std::nullopt) {
  LevelDef level;
  level.id = "test";
  level.difficulty = std::move(difficulty);
  level.eventDeck = std::move(deck);
  return level;
}

// The starting point behind most expected numbers: month 6, cash 5,000.00, salary 3,000.00, credit
// score 700, wellbeing 60. The first id handed out is 40, which is where "d40", "evt40" and loan
// id 40 come from. Changing a value here shifts expectations throughout the tests.
GameState eventState() {
  GameState s;
  s.seed = 20240607;
  s.month = 6;
  s.nextId = 40;
  s.world.regimeId = "expansion";
  s.world.policyRatePct = 8.5;
  s.unlocks = {"bank.fd", "insurance"};
  PlayerState p;
  p.jobTitle = LocalizedText("Clerk");
  p.cash = Money::units(5000);
  p.salary = Money::units(3000);
  p.creditScore = 700;
  p.wellbeing = 60;
  s.players.push_back(p);
  return s;
}

// Runs a list of effects directly, without an event around it, at a severity of 1. The stream is
// named "test" and depends on the state's seed and month, so a test can open the same one
// afterwards and predict the draws.
void applyTo(GameState& s, const std::vector<EffectDef>& list, Money amount = Money(),
             std::optional<std::string> insurable = std::nullopt,
             const Catalog& catalog = fixtureCatalog()) {
  Rng stream = Rng::stream(s.seed, "test", s.month);
  EventEngine::applyEffects(catalog, s, list, amount, LocalizedText("Event"), stream, 1.0,
                            insurable);
}

// Rounds through DetMath to whole units, so that an expectation built from a reference draw is
// rounded to the same granularity as the engine's amounts.
Money wholeUnits(double units) {
  return Money::units(DetMath::roundToInt(units));
}

// A flow may have no label; the placeholder turns that into a readable mismatch instead of reading
// an empty optional.
std::string labelOf(const CashFlow& flow) {
  return flow.label ? flow.label->resolve() : "<none>";
}

// ---- Effects ----

TEST(EventEffects, CostAndGainTakeAShareOfTheEventAmountInWholeUnits) {
  struct Case {
    const char* effects;
    Money eventAmount;
    Money cashChange;
    const char* category;  // nullptr: no journal line
    const char* label;
    Money eventCosts;
  };
  // Money's constructor counts hundredths while Money::units counts whole units. The share is
  // taken first and then rounded: 250.50 becomes 251, 50 % of 333.33 is 166.67 and becomes 167,
  // and 10 % of 1,234.56 is 123.46 and becomes 123. An empty label falls back to the event's own,
  // and an amount of zero leaves no trace in the journal.
  const Case cases[] = {
      {R"([{"type":"cost"}])", Money(25050), Money(-25100), "event", "Event", Money(25100)},
      {R"([{"type":"cost","pct":50}])", Money(33333), Money(-16700), "event", "Event",
       Money(16700)},
      {R"([{"type":"gain","pct":10}])", Money(123456), Money(12300), "eventIncome", "Event",
       Money()},
      {R"([{"type":"cost","label":"Recovery"}])", Money(10000), Money(-10000), "event", "Recovery",
       Money(10000)},
      {R"([{"type":"cost","label":""}])", Money(10000), Money(-10000), "event", "Event",
       Money(10000)},
      {R"([{"type":"cost"}])", Money(), Money(), nullptr, "", Money()},
      {R"([{"type":"gain","pct":0}])", Money(50000), Money(), nullptr, "", Money()},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    applyTo(s, effects(c.effects), c.eventAmount);
    const PlayerState& p = s.player();
    EXPECT_EQ(p.cash - Money::units(5000), c.cashChange) << c.effects;
    EXPECT_EQ(p.stats.eventCosts, c.eventCosts) << c.effects;
    // With no journal line there is nothing to index below, so the case ends here.
    if (!c.category) {
      EXPECT_TRUE(p.journal.empty()) << c.effects;
      continue;
    }
    ASSERT_EQ(p.journal.size(), 1u) << c.effects;
    EXPECT_EQ(p.journal[0].category, c.category) << c.effects;
    EXPECT_EQ(labelOf(p.journal[0]), c.label) << c.effects;
  }
}

TEST(EventEffects, CardCostFillsTheCardsRoomAndTakesTheRestFromCash) {
  struct Case {
    const char* name;
    std::optional<CreditCard> card;
    Money balanceAfter;
    Money cashChange;
  };
  const auto card = [](std::int64_t limit, std::int64_t balance) {
    CreditCard c;
    c.limit = Money::units(limit);
    c.balance = Money::units(balance);
    return c;
  };
  // The cost is 800.00 in each case. With a limit of 1,000 and a balance of 400 the card takes 600
  // and cash pays the other 200. A balance already above the limit counts as no room: it stays at
  // 1,100 and cash pays everything, rather than the negative room adding to the cost.
  const Case cases[] = {
      {"no card", std::nullopt, Money(), Money::units(-800)},
      {"room for all", card(3000, 1000), Money::units(1800), Money()},
      {"room for part", card(1000, 400), Money::units(1000), Money::units(-200)},
      {"over the limit", card(1000, 1100), Money::units(1100), Money::units(-800)},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    s.player().card = c.card;
    applyTo(s, effects(R"([{"type":"card"}])"), Money::units(800));
    const PlayerState& p = s.player();
    if (c.card) {
      EXPECT_EQ(p.card->balance, c.balanceAfter) << c.name;
    }
    EXPECT_EQ(p.cash - Money::units(5000), c.cashChange) << c.name;
    // Only the part paid in cash is a cash flow, so a cost that fits on the card writes no journal
    // line.
    EXPECT_EQ(p.journal.size(), c.cashChange.isZero() ? 0u : 1u) << c.name;
    // The statistic counts the full cost however it was split between card and cash.
    EXPECT_EQ(p.stats.eventCosts, Money::units(800)) << c.name;
  }
}

TEST(EventEffects, ClaimPaysTheCoverAboveTheDeductibleOncePastTheWaitingMonths) {
  struct Case {
    const char* name;
    std::int64_t startMonth;
    std::string kind;
    Money cost;
    Money payout;
  };
  // The state is in month 6 and the policy waits 2 months, so a start in month 4 is just enough
  // and month 5 is not. A cost of 500 pays (500 - 100) x 80 % = 320. The payout is rounded to
  // whole units: 100.63 leaves 0.63 above the deductible, 80 % of that is 0.504, and this rounds
  // up to 1, while 0.01 above it rounds to nothing.
  const Case cases[] = {
      {"waited exactly", 4, "health", Money::units(500), Money::units(320)},
      {"still waiting", 5, "health", Money::units(500), Money()},
      {"at the deductible", 1, "health", Money::units(100), Money()},
      {"a cent above it", 1, "health", Money(10001), Money()},
      {"cover rounds up", 1, "health", Money(10063), Money::units(1)},
      {"other risk", 1, "dental", Money::units(500), Money()},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    PlayerState& p = s.player();
    // A policy of another risk and one the catalog lacks come first and are passed over.
    p.policies = {InsurancePolicy{1, "income_protect", Money::units(40), 1},
                  InsurancePolicy{2, "retired_plan", Money::units(10), 1},
                  InsurancePolicy{3, "health_basic", Money::units(30), c.startMonth}};
    // The claim both returns the payout and books it, so the return value, the statistic and the
    // cash must agree. A payout of zero books nothing.
    EXPECT_EQ(EventEngine::claim(fixtureCatalog(), s, p, c.kind, c.cost), c.payout) << c.name;
    EXPECT_EQ(p.stats.claimsPaid, c.payout) << c.name;
    EXPECT_EQ(p.cash - Money::units(5000), c.payout) << c.name;
    if (c.payout.isPositive()) {
      ASSERT_EQ(p.journal.size(), 1u) << c.name;
      EXPECT_EQ(p.journal[0].category, "insuranceClaim") << c.name;
      EXPECT_EQ(labelOf(p.journal[0]), "Health cover") << c.name;
    } else {
      EXPECT_TRUE(p.journal.empty()) << c.name;
    }
  }
}

// The journal keeps both movements in full, the cost of 500 and then the payout of 320, while the
// event cost statistic holds the net 180. The cost has to be booked first for the lines to come in
// this order.
TEST(EventEffects, InsuredCostCountsOnlyTheUncoveredPartAsAnEventCost) {
  GameState s = eventState();
  s.player().policies = {InsurancePolicy{3, "health_basic", Money::units(30), 1}};
  applyTo(s, effects(R"([{"type":"cost"}])"), Money::units(500), "health");
  const PlayerState& p = s.player();
  EXPECT_EQ(p.cash, Money::units(5000 - 500 + 320));
  EXPECT_EQ(p.stats.eventCosts, Money::units(180));
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0].category, "event");
  EXPECT_EQ(p.journal[1].category, "insuranceClaim");
}

TEST(EventEffects, LoanAddsADebtWithoutCashAndCostsTheInquiryPenalty) {
  struct Case {
    const char* effects;
    std::int64_t scoreBefore;
    Rate rate;
    std::int64_t months;
    std::int64_t scoreAfter;
  };
  // Rate counts ten-thousandths of a percentage point, so 9.5 % is 95000 and the default of 8.5 +
  // 12 = 20.5 % is 205000. Without "months" the loan runs for 12. The penalty of 5 stops at the
  // lower credit bound: 302 - 5 would be 297, but the score ends at 300.
  const Case cases[] = {
      {R"([{"type":"loan","ratePct":9.5,"months":24}])", 700, Rate(95000), 24, 695},
      // Without a rate: the policy rate of 8.5 % plus 12 points.
      {R"([{"type":"loan"}])", 700, Rate(205000), 12, 695},
      {R"([{"type":"loan"}])", 302, Rate(205000), 12, 300},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    s.player().creditScore = c.scoreBefore;
    applyTo(s, effects(c.effects), Money::units(5000));
    const PlayerState& p = s.player();
    ASSERT_EQ(p.loans.size(), 1u) << c.effects;
    const Loan& loan = p.loans[0];
    EXPECT_EQ(loan.id, 40) << c.effects;
    // The loan takes the state's next id and moves the counter on by one, which keeps later ids
    // distinct.
    EXPECT_EQ(s.nextId, 41) << c.effects;
    EXPECT_EQ(loan.kind, "consumer") << c.effects;
    EXPECT_EQ(loan.label.resolve(), "Event") << c.effects;
    EXPECT_FALSE(loan.productId.has_value()) << c.effects;
    EXPECT_EQ(loan.principal, Money::units(5000)) << c.effects;
    EXPECT_EQ(loan.outstanding, Money::units(5000)) << c.effects;
    EXPECT_EQ(loan.rate, c.rate) << c.effects;
    EXPECT_EQ(loan.monthsLeft, c.months) << c.effects;
    // The instalment is checked against the shared finance formula, so this test fixes which
    // inputs are used and not how the formula works.
    EXPECT_EQ(loan.emi, Finance::emi(Money::units(5000), c.rate, c.months)) << c.effects;
    EXPECT_EQ(loan.startMonth, 6) << c.effects;
    // The principal is owed but not paid out: cash stays put and the journal has no line.
    EXPECT_EQ(p.cash, Money::units(5000)) << c.effects;
    EXPECT_TRUE(p.journal.empty()) << c.effects;
    EXPECT_EQ(p.creditScore, c.scoreAfter) << c.effects;
  }
}

TEST(EventEffects, SalaryJobAndRetireChangeTheIncome) {
  struct Case {
    const char* effects;
    Money salaryBefore;
    Money salary;
    std::vector<SalaryChange> changes;
    std::string jobTitle;
    Money pension;
  };
  const std::vector<SalaryChange> none;
  // The new salary is rounded to whole units and the recorded change is the difference after
  // rounding: 1,234.56 plus 10 % is 1,358.02, rounded to 1,358.00, so 123.44 is kept. Only a
  // change with "months" is recorded, as only that one has to be undone later. A job sets the
  // salary from its percentage or its own amount and keeps the title when it has no label.
  const Case cases[] = {
      {R"([{"type":"salaryPct","pct":10,"months":3}])",
       Money(123456),
       Money(135800),
       {SalaryChange{10, 3, Money(12344)}},
       "Clerk",
       Money()},
      {R"([{"type":"salaryPct","pct":-50}])", Money::units(3000), Money::units(1500), none, "Clerk",
       Money()},
      // Without a percentage the salary is only brought to whole units.
      {R"([{"type":"salaryPct"}])", Money(123456), Money::units(1235), none, "Clerk", Money()},
      {R"([{"type":"job","label":"Analyst","pct":20}])", Money::units(3000), Money::units(3600),
       none, "Analyst", Money()},
      {R"([{"type":"job","amount":{"min":4500,"max":4500}}])", Money::units(3000),
       Money::units(4500), none, "Clerk", Money()},
      {R"([{"type":"retire","amount":{"min":800,"max":800}}])", Money::units(3000), Money(), none,
       "Clerk", Money::units(800)},
      {R"([{"type":"retire"}])", Money::units(3000), Money(), none, "Clerk", Money()},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    PlayerState& p = s.player();
    p.salary = c.salaryBefore;
    // The pension, layoff and earlier salary change are set beforehand so that the checks can tell
    // a field that was cleared from one that was left alone.
    p.pension = Money::units(100);
    p.layoffMonthsLeft = 2;
    p.salaryChanges = {SalaryChange{5, 2, Money(5000)}};
    const std::string type = effects(c.effects)[0].type;
    applyTo(s, effects(c.effects));

    EXPECT_EQ(p.salary, c.salary) << c.effects;
    EXPECT_EQ(p.jobTitle.resolve(), c.jobTitle) << c.effects;
    EXPECT_TRUE(p.journal.empty()) << c.effects;
    if (type == "salaryPct") {
      // A salary change leaves the layoff, the pension and the earlier changes alone.
      std::vector<SalaryChange> expected{SalaryChange{5, 2, Money(5000)}};
      expected.insert(expected.end(), c.changes.begin(), c.changes.end());
      EXPECT_EQ(p.salaryChanges, expected) << c.effects;
      EXPECT_EQ(p.layoffMonthsLeft, 2) << c.effects;
      EXPECT_EQ(p.pension, Money::units(100)) << c.effects;
    } else {
      // A new job or retirement replaces the old salary, so pending changes to it are dropped and
      // the layoff ends. Otherwise a later undo would alter a salary it never applied to.
      EXPECT_TRUE(p.salaryChanges.empty()) << c.effects;
      EXPECT_EQ(p.layoffMonthsLeft, 0) << c.effects;
      // Retiring overwrites the earlier pension, even with zero when no amount is given, while a
      // new job leaves it at 100.00.
      EXPECT_EQ(p.pension, type == "retire" ? c.pension : Money::units(100)) << c.effects;
    }
  }
}

// The undo is exact because the rounded difference was stored. At -50 %, 1,234.56 is halved to
// 617.28 and rounded to 617.00, with -617.56 recorded; taking that back gives 1,234.56, where
// dividing 617.00 by 0.5 would give 1,234.00.
TEST(EventEffects, TemporarySalaryChangeIsUndoneToTheHundredth) {
  for (const double pct : {10.0, -50.0, 3.3, -12.5}) {
    GameState s = eventState();
    PlayerState& p = s.player();
    p.salary = Money(123456);
    applyTo(s, {EffectDef::fromJson(Json{{"type", "salaryPct"}, {"pct", pct}, {"months", 1}})});
    ASSERT_EQ(p.salaryChanges.size(), 1u) << pct;
    // Makes sure the change had an effect, since undoing a change of nothing would pass the next
    // check as well.
    EXPECT_NE(p.salary, Money(123456)) << pct;
    undoSalaryChange(p, p.salaryChanges[0]);
    EXPECT_EQ(p.salary, Money(123456)) << pct;
  }
}

// Once something else has moved the salary, taking the exact amount back would undo more (or
// less) than the change: the salary is divided back instead, and never falls below zero.
TEST(EventEffects, SalaryChangeMovedSinceIsUndoneByDivision) {
  const auto raise = [](double pct) {
    return EffectDef::fromJson(Json{{"type", "salaryPct"}, {"pct", pct}, {"months", 1}});
  };
  const auto cut = [](double pct) {
    return EffectDef::fromJson(Json{{"type", "salaryPct"}, {"pct", pct}});
  };
  struct Case {
    const char* name;
    Money salary;
    std::vector<EffectDef> effects;  // the temporary change first
    Money raiseSince;                // added to the salary after the effects
    Money undone;
  };
  // The cut case divides 55.00 by 1.1 and gets 50.00, which is the original 1,000 less 95 %. The
  // raise case has 1,100 + 33 = 1,133, and dividing by 1.1 gives 1,030. With nothing in between,
  // the stored amount is used and the hundredths come back. A cut of 99.99 % leaves 0.11, which
  // rounds to zero and stays zero after the division.
  const std::vector<Case> cases = {
      // 1,100.00 cut by 95 % is 55.00; taking 100.00 back would leave -45.00.
      {"cut since", Money::units(1000), {raise(10), cut(-95)}, Money(), Money::units(50)},
      {"raise since", Money::units(1000), {raise(10)}, Money::units(33), Money::units(1030)},
      {"nothing since", Money(123456), {raise(10)}, Money(), Money(123456)},
      {"cut to nothing since", Money::units(1000), {raise(10), cut(-99.99)}, Money(), Money()},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    PlayerState& p = s.player();
    p.salary = c.salary;
    applyTo(s, c.effects);
    // Moves the salary outside the effects, so no salary change is recorded for it and the undo
    // has to cope with a salary it doesn't expect.
    p.salary += c.raiseSince;
    // The later cut has no "months" and so adds no record; the one entry is the temporary raise.
    ASSERT_EQ(p.salaryChanges.size(), 1u) << c.name;
    undoSalaryChange(p, p.salaryChanges[0]);
    EXPECT_EQ(p.salary, c.undone) << c.name;
  }
}

// A change saved before its amount was kept is divided back.
TEST(EventEffects, SalaryChangeWithoutItsAmountIsDividedBack) {
  PlayerState p;
  p.salary = Money::units(1100);
  // With no stored amount the 10 % is divided out: 1,100.00 / 1.1 = 1,000.00.
  undoSalaryChange(p, SalaryChange{10, 0, std::nullopt});
  EXPECT_EQ(p.salary, Money::units(1000));
}

TEST(EventEffects, BusinessIsGrantedAtItsAverageProfitWithAValueFloor) {
  struct Case {
    const char* effects;
    Money purchasePrice;
    Money value;
  };
  // At a price level of 1.1 the laundromat's average is 990.00 and 36 months of it 35,640.00.
  const Case cases[] = {
      {R"([{"type":"business","id":"laundromat"}])", Money::units(35640), Money::units(35640)},
      {R"([{"type":"business","id":"laundromat","amount":{"min":100000,"max":100000}}])",
       Money::units(110000), Money::units(35640)},
      // 30 % of the price paid is the floor of the value.
      {R"([{"type":"business","id":"laundromat","amount":{"min":200000,"max":200000}}])",
       Money::units(220000), Money::units(66000)},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    s.world.cpi = 1.1;
    applyTo(s, effects(c.effects));
    const PlayerState& p = s.player();
    ASSERT_EQ(p.businesses.size(), 1u) << c.effects;
    const OwnedBusiness& b = p.businesses[0];
    EXPECT_EQ(b.id, 40) << c.effects;
    EXPECT_EQ(b.typeId, "laundromat") << c.effects;
    EXPECT_EQ(b.purchasePrice, c.purchasePrice) << c.effects;
    EXPECT_EQ(b.avgProfit, Money::units(990)) << c.effects;
    EXPECT_EQ(b.lastProfit, Money()) << c.effects;
    EXPECT_EQ(b.value, c.value) << c.effects;
    EXPECT_EQ(b.boughtMonth, 6) << c.effects;
    // The business is a grant: a purchase price is recorded, but no cash is taken.
    EXPECT_EQ(p.cash, Money::units(5000)) << c.effects;
  }

  // Past the cap of four businesses a gift adds nothing.
  GameState full = eventState();
  // The fifth grant is ignored without an error, unlike the unknown and missing ids further down,
  // which raise one.
  for (int i = 0; i < 5; ++i)
    applyTo(full, effects(R"([{"type":"business","id":"laundromat"}])"));
  EXPECT_EQ(full.player().businesses.size(), 4u);

  GameState s = eventState();
  EXPECT_TRUE(
      raises<StateError>([&] { applyTo(s, effects(R"([{"type":"business","id":"bakery"}])")); }));
  EXPECT_TRUE(raises<StateError>([&] { applyTo(s, effects(R"([{"type":"business"}])")); }));
}

TEST(EventEffects, ExpenseIsAddedWithAnIdAndEndExpenseRemovesEveryMatch) {
  GameState s = eventState();
  PlayerState& p = s.player();
  p.expenses = {
      Expense{"rent", LocalizedText("Rent"), Money::units(900), std::nullopt, true, "living"}};
  // Ids are "evt" followed by the state's next id, so the two expenses become evt40 and evt41. The
  // second takes 10 % of 120.00, has no end month count and falls back to the event's label.
  applyTo(s, effects(R"([{"type":"expense","months":3,"label":"Physio"},
                         {"type":"expense","pct":10}])"),
          Money::units(120));
  ASSERT_EQ(p.expenses.size(), 3u);
  EXPECT_EQ(p.expenses[1],
            (Expense{"evt40", LocalizedText("Physio"), Money::units(120), 3, false, "event"}));
  EXPECT_EQ(p.expenses[2], (Expense{"evt41", LocalizedText("Event"), Money::units(12), std::nullopt,
                                    false, "event"}));
  EXPECT_TRUE(p.journal.empty());

  // The copy gives two entries with the same id, which shows that ending an expense removes both
  // and not just the first. An "endExpense" without an id removes nothing. A vector's push_back
  // may be given one of its own elements.
  p.expenses.push_back(p.expenses[1]);
  applyTo(s, effects(R"([{"type":"endExpense","id":"evt40"}, {"type":"endExpense"}])"));
  ASSERT_EQ(p.expenses.size(), 2u);
  EXPECT_EQ(p.expenses[0].id, "rent");
  EXPECT_EQ(p.expenses[1].id, "evt41");
}

TEST(EventEffects, UnlockAddsAFeatureInUtf16Order) {
  struct Case {
    const char* effects;
    std::vector<std::string> unlocks;
  };
  // The list stays sorted after an insertion, and upper-case letters come before lower-case ones
  // in code unit order, so "Cards" goes first. A feature that is already unlocked isn't added
  // twice.
  const Case cases[] = {
      {R"([{"type":"unlock","feature":"stocks"}])", {"bank.fd", "insurance", "stocks"}},
      {R"([{"type":"unlock","feature":"Cards"}])", {"Cards", "bank.fd", "insurance"}},
      {R"([{"type":"unlock","feature":"insurance"}])", {"bank.fd", "insurance"}},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    applyTo(s, effects(c.effects));
    EXPECT_EQ(s.unlocks, c.unlocks) << c.effects;
  }
  GameState s = eventState();
  // A feature that is missing or isn't a string is rejected rather than stored as an empty name.
  EXPECT_TRUE(raises<StateError>([&] { applyTo(s, effects(R"([{"type":"unlock"}])")); }));
  EXPECT_TRUE(
      raises<StateError>([&] { applyTo(s, effects(R"([{"type":"unlock","feature":3}])")); }));
}

TEST(EventEffects, LayoffLengthIsDrawnBetweenItsBounds) {
  std::set<std::int64_t> seen;
  // The stream depends on the month, so going through sixty months gives sixty different draws
  // without changing the seed.
  for (std::int64_t month = 1; month <= 60; ++month) {
    GameState s = eventState();
    s.month = month;
    applyTo(s, effects(R"([{"type":"layoff","months":2,"monthsMax":4}])"));
    Rng reference = Rng::stream(s.seed, "test", month);
    // The bound of nextInt is exclusive: lengths 2 to 4 are three values, so the draw is 0, 1 or 2
    // and is added to the minimum.
    EXPECT_EQ(s.player().layoffMonthsLeft, 2 + reference.nextInt(3)) << month;
    seen.insert(s.player().layoffMonthsLeft);
  }
  EXPECT_EQ(seen, (std::set<std::int64_t>{2, 3, 4}));

  // A fixed length still takes one draw, which the next rolled amount comes after.
  GameState s = eventState();
  applyTo(s, effects(R"([{"type":"layoff"}, {"type":"gain","amount":{"min":1,"max":1000}}])"));
  Rng reference = Rng::stream(s.seed, "test", s.month);
  // With a single possible length the result is known, but the draw still has to be consumed here.
  // Without this line the gain below would be compared with the wrong number.
  reference.nextInt(1);
  EXPECT_EQ(s.player().layoffMonthsLeft, 2);
  EXPECT_EQ(s.player().cash - Money::units(5000), wholeUnits(reference.uniform(1, 1000)));

  // Bounds in the wrong order leave 2 - 4 + 1 = -1 possible lengths, which is an argument error
  // and not a layoff of some arbitrary length.
  EXPECT_EQ(errorOf<ArgumentError>(
                [&] { applyTo(s, effects(R"([{"type":"layoff","months":4,"monthsMax":2}])")); }),
            "must be positive");
}

TEST(EventEffects, WellbeingAndCreditChangesAreTruncatedAndClamped) {
  struct Case {
    const char* effects;
    std::int64_t wellbeing;
    std::int64_t creditScore;
  };
  // Fractions are cut toward zero: 2.9 adds 2 and -25.7 takes 25. Wellbeing is kept in 0..100 and
  // credit in 300..900. The huge values check that a number far outside the integer range, such as
  // -1e300, ends at the bound instead of wrapping around. A missing value changes nothing.
  const Case cases[] = {
      {R"([{"type":"wellbeing","value":-5}])", 55, 700},
      {R"([{"type":"wellbeing","value":2.9}])", 62, 700},
      {R"([{"type":"wellbeing","value":50}])", 100, 700},
      {R"([{"type":"wellbeing","value":-1e300}])", 0, 700},
      {R"([{"type":"wellbeing"}])", 60, 700},
      {R"([{"type":"credit","value":-25.7}])", 60, 675},
      {R"([{"type":"credit","value":500}])", 60, 900},
      {R"([{"type":"credit","value":-9223372036854775807}])", 60, 300},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    applyTo(s, effects(c.effects));
    EXPECT_EQ(s.player().wellbeing, c.wellbeing) << c.effects;
    EXPECT_EQ(s.player().creditScore, c.creditScore) << c.effects;
  }
}

TEST(EventEffects, UnknownTypeIsAStateError) {
  GameState s = eventState();
  EXPECT_EQ(errorOf<StateError>([&] { applyTo(s, effects(R"([{"type":"bogus"}])")); }),
            "Unknown effect type bogus");
}

TEST(EventEffects, OwnAmountsAreDrawnInEffectOrderOnlyByTypesThatUseThem) {
  GameState s = eventState();
  // The wellbeing, salary and job effects between the two amounts must not draw, or the cost would
  // get a later number. The event amount of 999.99 is there to show that an effect's own amount
  // takes its place.
  applyTo(s, effects(R"([{"type":"wellbeing","value":1},
                         {"type":"gain","amount":{"min":1,"max":1000}},
                         {"type":"salaryPct","pct":5},
                         {"type":"job","pct":0},
                         {"type":"cost","amount":{"min":1,"max":1000}}])"),
          Money::units(99999));
  Rng reference = Rng::stream(s.seed, "test", s.month);
  const Money gain = wholeUnits(reference.uniform(1, 1000));
  const Money cost = wholeUnits(reference.uniform(1, 1000));
  const PlayerState& p = s.player();
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0].amount, gain);
  EXPECT_EQ(p.journal[1].amount, -cost);
  // 5 % on 3,000.00; the job at 0 % leaves that salary as it is.
  EXPECT_EQ(p.salary, Money::units(3150));
}

// ---- Amounts ----

TEST(EventAmounts, RollAmountScalesByModeAndSeverityToWholeUnits) {
  struct Case {
    const char* spec;
    double severity;
    double cpi;
    Money amount;
  };
  // min = max makes the uniform draw exact whatever it is.
  const Case cases[] = {
      {R"({"mode":"salaryMonths","min":0.5,"max":0.5})", 1.0, 1.0, Money::units(2000)},
      {R"({"mode":"salaryMonths","min":0.5,"max":0.5})", 1.3, 1.0, Money::units(2600)},
      // A quarter of 1,234.56 a month of expenses is 308.64.
      {R"({"mode":"expenseMonths","min":0.25,"max":0.25})", 1.0, 1.0, Money::units(309)},
      {R"({"min":150,"max":150})", 1.0, 1.1, Money::units(165)},
      {R"({"min":0.5,"max":0.5})", 1.0, 1.0, Money::units(1)},
      {R"({"min":-2.5,"max":-2.5})", 1.0, 1.0, Money::units(-3)},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    s.world.cpi = c.cpi;
    PlayerState& p = s.player();
    p.salary = Money::units(4000);
    p.expenses = {Expense{"rent", LocalizedText("Rent"), Money::units(1000), {}, true, "living"},
                  Expense{"gym", LocalizedText("Gym"), Money(23456), {}, false, "fun"}};
    Rng stream = Rng::stream(s.seed, "amount", 1);
    // A copy of the stream in the same state. After one draw on it the next raw outputs must
    // match, which proves that the roll consumed a single draw even though min equals max.
    Rng reference = stream;
    EXPECT_EQ(
        EventEngine::rollAmount(s, p, AmountSpec::fromJson(parse(c.spec)), stream, c.severity),
        c.amount)
        << c.spec;
    reference.nextDouble();
    EXPECT_EQ(stream.nextU64(), reference.nextU64()) << c.spec << ": one draw";
  }
}

// ---- Random events ----

struct RollSetup {
  const char* name;
  const char* difficulty;
  std::vector<std::string> deck;
  const char* expected;  // nullptr: no event
  std::int64_t layoffMonthsLeft = 0;
  Money salary = Money::units(3000);
  std::optional<Property> property = std::nullopt;
  std::optional<CreditCard> card = std::nullopt;
  bool business = false;
};

TEST(EventRoll, CandidatesAreFilteredByKindEmploymentAndOwnership) {
  const Catalog catalog = extendedCatalog();
  Property empty;
  empty.id = 1;
  empty.typeId = "studio";
  Property let = empty;
  let.tenanted = true;
  CreditCard room;
  room.limit = Money::units(1000);
  CreditCard maxed = room;
  maxed.balance = Money::units(1000);

  // The rate and the kind of event are fixed by the difficulty, so the result depends on the
  // filters alone. A bonus needs a salary and no running layoff, a tenant repair needs a let
  // property, a roof leak any property, and card fraud a card with room left. A requirement the
  // engine doesn't recognise excludes the event instead of letting it through. When no candidate
  // is left, nothing fires, even at a rate of 1.
  const RollSetup cases[] = {
      {.name = "positive",
       .difficulty = "sure_positive",
       .deck = {"medical_bill", "bonus"},
       .expected = "bonus"},
      {.name = "laid off",
       .difficulty = "sure_positive",
       .deck = {"bonus"},
       .expected = nullptr,
       .layoffMonthsLeft = 2},
      {.name = "no salary",
       .difficulty = "sure_positive",
       .deck = {"bonus"},
       .expected = nullptr,
       .salary = Money()},
      {.name = "negative",
       .difficulty = "sure",
       .deck = {"bonus", "ghost", "medical_bill"},
       .expected = "medical_bill"},
      {.name = "untenanted",
       .difficulty = "sure",
       .deck = {"tenant_repair"},
       .expected = nullptr,
       .property = empty},
      {.name = "tenanted",
       .difficulty = "sure",
       .deck = {"tenant_repair"},
       .expected = "tenant_repair",
       .property = let},
      {.name = "property",
       .difficulty = "sure",
       .deck = {"roof_leak"},
       .expected = "roof_leak",
       .property = empty},
      {.name = "no property", .difficulty = "sure", .deck = {"roof_leak"}, .expected = nullptr},
      {.name = "card room",
       .difficulty = "sure",
       .deck = {"card_fraud"},
       .expected = "card_fraud",
       .card = room},
      {.name = "card maxed",
       .difficulty = "sure",
       .deck = {"card_fraud"},
       .expected = nullptr,
       .card = maxed},
      {.name = "no card", .difficulty = "sure", .deck = {"card_fraud"}, .expected = nullptr},
      {.name = "business",
       .difficulty = "sure",
       .deck = {"shop_fire"},
       .expected = "shop_fire",
       .business = true},
      {.name = "no business", .difficulty = "sure", .deck = {"shop_fire"}, .expected = nullptr},
      {.name = "unknown requirement",
       .difficulty = "sure",
       .deck = {"yacht_storm"},
       .expected = nullptr},
      {.name = "never", .difficulty = "never", .deck = {"medical_bill"}, .expected = nullptr},
  };

  for (const RollSetup& c : cases) {
    GameState s = eventState();
    PlayerState& p = s.player();
    p.layoffMonthsLeft = c.layoffMonthsLeft;
    p.salary = c.salary;
    if (c.property) p.properties = {*c.property};
    p.card = c.card;
    if (c.business) p.businesses = {OwnedBusiness{1, "laundromat", {}, {}, {}, {}, 1}};
    const EventDef* event = EventEngine::roll(catalog, s, levelWith(c.difficulty, c.deck), 6);
    // One side is a std::string so that the texts are compared; EXPECT_EQ on two character
    // pointers would compare addresses.
    EXPECT_EQ(event ? event->id.c_str() : "<none>", std::string(c.expected ? c.expected : "<none>"))
        << c.name;
  }
}

TEST(EventRoll, FirstDrawMustBeBelowTheRateTimesTheRegimeMultiplier) {
  Catalog catalog = extendedCatalog();
  GameState s = eventState();
  Rng reference = Rng::stream(s.seed, "events", 7);
  const double u1 = reference.nextDouble();
  // Keeps the rates below positive and u1 / 1.5 clearly under u1, which the third check relies on.
  ASSERT_GT(u1, 0.01);
  // The deck holds one negative event and the share of positive events is 0, so whether anything
  // fires depends on the first draw alone.
  const LevelDef level = levelWith("edge", std::vector<std::string>{"medical_bill"});
  const auto rollWith = [&](double eventRate, const char* regime) {
    catalog.difficulties.put("edge", Difficulty{eventRate, 1.0, 0.0});
    s.world.regimeId = regime;
    return EventEngine::roll(catalog, s, level, 7) != nullptr;
  };
  // The rate is divided by 1.5 so that the recession multiplier brings it back to just above the
  // draw, and in the next check to just below it. The same rate fails in an expansion, where
  // nothing multiplies it.
  EXPECT_TRUE(rollWith((u1 + 1e-9) / 1.5, "recession"));
  EXPECT_FALSE(rollWith((u1 - 1e-9) / 1.5, "recession"));
  EXPECT_FALSE(rollWith((u1 + 1e-9) / 1.5, "expansion"));
  EXPECT_TRUE(rollWith(u1 + 1e-9, "expansion"));
}

TEST(EventRoll, SecondDrawChoosesBetweenPositiveAndNegativeEvents) {
  Catalog catalog = extendedCatalog();
  GameState s = eventState();
  Rng reference = Rng::stream(s.seed, "events", 7);
  reference.nextDouble();
  const double u2 = reference.nextDouble();
  const LevelDef level = levelWith("edge", std::vector<std::string>{"medical_bill", "windfall"});
  // The comparison is strict: a share just above the second draw gives the positive event, while a
  // share equal to the draw gives the negative one.
  catalog.difficulties.put("edge", Difficulty{1.0, 1.0, u2 + 1e-9});
  EXPECT_EQ(EventEngine::roll(catalog, s, level, 7)->id, "windfall");
  catalog.difficulties.put("edge", Difficulty{1.0, 1.0, u2});
  EXPECT_EQ(EventEngine::roll(catalog, s, level, 7)->id, "medical_bill");
}

TEST(EventRoll, PicksAmongSortedCandidatesByWeightWithTheLayoffMultiplier) {
  const Catalog& catalog = fixtureCatalog();
  Catalog certain = catalog;
  certain.difficulties.put("negative", Difficulty{1.0, 1.0, 0.0});
  certain.difficulties.put("positive", Difficulty{1.0, 1.0, 1.0});
  struct Case {
    const char* difficulty;
    const char* regime;
    std::vector<std::string> sorted;  // the candidates in ascending id order
    std::vector<double> weights;
  };
  // Weights line up with the ids by index, so both lists must keep the ascending id order in which
  // the engine adds up weights. The layoff weighs 3 only in the recession, and the windfall
  // carries a weight of 0.5.
  const Case cases[] = {
      {"negative", "recession", {"burnout", "car_trouble", "layoff", "medical_bill"}, {1, 1, 3, 1}},
      {"negative", "expansion", {"burnout", "car_trouble", "layoff", "medical_bill"}, {1, 1, 1, 1}},
      {"positive",
       "expansion",
       {"bonus", "open_brokerage", "side_gig", "windfall"},
       {1, 1, 1, 0.5}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    for (std::int64_t month = 2; month <= 80; ++month) {
      GameState s = eventState();
      s.world.regimeId = c.regime;
      const EventDef* event = EventEngine::roll(certain, s, levelWith(c.difficulty), month);
      Rng reference = Rng::stream(s.seed, "events", month);
      // The first two draws decide whether an event fires and of which kind; the third one picks
      // the event.
      reference.nextDouble();
      reference.nextDouble();
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(event->id, c.sorted[reference.pickWeighted(c.weights)]) << month;
      seen.insert(event->id);
    }
    // Over 79 months each listed candidate should turn up at least once; a wrongly filtered one
    // would be missing here.
    EXPECT_EQ(seen.size(), c.sorted.size()) << c.difficulty << " " << c.regime;
  }
}

TEST(EventRoll, UnknownDifficultyIsAStateError) {
  GameState s = eventState();
  EXPECT_TRUE(raises<StateError>(
      [&] { EventEngine::roll(fixtureCatalog(), s, levelWith("nightmare"), 3); }));
}

// ---- Triggering and deciding ----

TEST(EventTrigger, NegativeAmountsAreScaledBySeverityAndPositiveOnesAreNot) {
  const Catalog catalog = extendedCatalog();
  struct Case {
    const char* event;
    const char* difficulty;
    Money cashChange;
  };
  // The bill of 500 becomes 650 at severity 1.3 and 350 at 0.7. The gift stays at 400 although the
  // level is hard. The player has no policy, so the insurable bill is paid in full.
  const Case cases[] = {
      {"fixed_bill", "hard", Money::units(-650)},
      {"fixed_bill", "easy", Money::units(-350)},
      {"fixed_gift", "hard", Money::units(400)},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    const auto decision =
        EventEngine::trigger(catalog, s, levelWith(c.difficulty), catalog.events.at(c.event), 6);
    // An event without options is applied at once and leaves nothing to decide.
    EXPECT_FALSE(decision.has_value()) << c.event;
    EXPECT_EQ(s.player().cash - Money::units(5000), c.cashChange) << c.event << c.difficulty;
  }
}

TEST(EventTrigger, DrawsTheAmountFromTheEventsOwnStreamForTheMonth) {
  GameState s = eventState();
  s.world.cpi = 1.05;
  const EventDef& bill = fixtureCatalog().events.at("medical_bill");
  EventEngine::trigger(fixtureCatalog(), s, levelWith("hard"), bill, 9);
  // The stream is named after the event and uses the month passed to the trigger, 9, not the
  // state's month 6. An event's amount therefore doesn't depend on what other events have drawn.
  Rng reference = Rng::stream(s.seed, "event:medical_bill", 9);
  const double a = reference.uniform(200, 800) * 1.3;
  // The draw is scaled by severity and then by the price level, and rounded only once at the end.
  // Rounding in between could shift the result by a unit.
  const Money cost = wholeUnits(a * 1.05 * 100 / 100);
  const PlayerState& p = s.player();
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(p.journal[0].amount, -cost);
  EXPECT_EQ(labelOf(p.journal[0]), "Medical bill");
  EXPECT_EQ(p.stats.eventCosts, cost);
}

TEST(EventTrigger, BurnoutCostsRecoveryHalvesTheSalaryForAMonthAndRestores) {
  GameState s = eventState();
  EventEngine::trigger(fixtureCatalog(), s, levelWith("normal"),
                       fixtureCatalog().events.at("burnout"), 6);
  const PlayerState& p = s.player();
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(labelOf(p.journal[0]), "Recovery costs");
  // The cost is a draw, so only its range is checked here: 100 to 300 at a severity and price
  // level that leave it unscaled.
  EXPECT_GE(p.journal[0].amount, Money::units(-300));
  EXPECT_LE(p.journal[0].amount, Money::units(-100));
  EXPECT_EQ(p.salary, Money::units(1500));
  // Half of 3,000.00 is recorded as -1,500.00 for one month, so the later undo adds it back.
  EXPECT_EQ(p.salaryChanges, (std::vector<SalaryChange>{{-50, 1, Money::units(-1500)}}));
  EXPECT_EQ(p.wellbeing, 80);
}

TEST(EventTrigger, ChoiceEventLeavesADecisionAndAppliesNothing) {
  const Catalog catalog = extendedCatalog();
  GameState s = eventState();
  const auto decision =
      EventEngine::trigger(catalog, s, levelWith("hard"), catalog.events.at("job_offer"), 6);
  ASSERT_TRUE(decision.has_value());
  // Decision ids are "d" followed by the state's next id, which then moves on.
  EXPECT_EQ(decision->id, "d40");
  EXPECT_EQ(s.nextId, 41);
  EXPECT_EQ(decision->eventId, "job_offer");
  // 300 at severity 1.3; the event's own gain is not applied.
  EXPECT_EQ(decision->amount, Money::units(390));
  ASSERT_EQ(decision->options.size(), 2u);
  EXPECT_EQ(decision->options[0].id, "take");
  EXPECT_EQ(decision->options[0].label.resolve(), "Take it");
  EXPECT_FALSE(decision->options[0].lesson.has_value());
  EXPECT_EQ(decision->options[1].lesson->resolve(), "Loyalty has a price.");
  ASSERT_EQ(s.decisions.size(), 1u);
  // The decision is both returned and queued in the state, and the two must be equal.
  EXPECT_EQ(s.decisions[0], *decision);
  EXPECT_EQ(s.player().cash, Money::units(5000));
  EXPECT_TRUE(s.player().journal.empty());
}

TEST(EventResolve, BranchingChoiceIsRecordedAndTheOptionApplied) {
  const Catalog& catalog = fixtureCatalog();
  const LevelDef& level = catalog.level("first_tarnel");
  GameState s = eventState();
  EventEngine::trigger(catalog, s, level, catalog.events.at("side_gig"), 6);
  // Passing the list's own element: resolving removes it.
  EventEngine::resolve(catalog, s, level, s.decisions[0], "accept");
  const PlayerState& p = s.player();
  EXPECT_TRUE(s.decisions.empty());
  // The choice is kept because this level has a scripted event that depends on it.
  EXPECT_EQ(p.choices.at("side_gig"), "accept");
  EXPECT_EQ(p.salary, Money::units(3300));
  EXPECT_EQ(p.wellbeing, 55);

  EventEngine::trigger(catalog, s, level, catalog.events.at("side_gig"), 6);
  EventEngine::resolve(catalog, s, level, s.decisions[0], "decline");
  // A second answer to the same event replaces the first. Declining leaves the salary at 3,300.00
  // and doesn't take back the earlier raise.
  EXPECT_EQ(p.choices.at("side_gig"), "decline");
  EXPECT_EQ(p.salary, Money::units(3300));
}

TEST(EventResolve, OptionDrawsFromTheDecisionsStreamAndUsesTheStoredAmount) {
  const Catalog catalog = extendedCatalog();
  const LevelDef level = levelWith("hard");
  GameState s = eventState();
  // Resolving takes no month of its own, so the state's month supplies the one for the decision's
  // stream.
  s.month = 8;
  const auto decision = EventEngine::trigger(catalog, s, level, catalog.events.at("job_offer"), 8);
  EventEngine::resolve(catalog, s, level, *decision, "take");

  Rng reference = Rng::stream(s.seed, "decision:d40", 8);
  // The option's own amount is drawn when the choice is made and scaled by the level's severity of
  // 1.3. The stored amount had that scaling applied when the event was triggered, so the cost
  // below is half of 390 and isn't scaled again.
  const Money gain = wholeUnits(reference.uniform(100, 900) * 1.3);
  const PlayerState& p = s.player();
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0].amount, gain);
  // Half of the stored 390.00.
  EXPECT_EQ(p.journal[1].amount, Money::units(-195));
  EXPECT_TRUE(p.choices.empty());  // no level branches on this event
  EXPECT_TRUE(s.decisions.empty());
}

TEST(EventResolve, UnknownOptionOrEventIsAStateError) {
  const Catalog& catalog = fixtureCatalog();
  const LevelDef level = levelWith("normal");
  GameState s = eventState();
  EventEngine::trigger(catalog, s, level, catalog.events.at("side_gig"), 6);
  EXPECT_TRUE(raises<StateError>(
      [&] { EventEngine::resolve(catalog, s, level, s.decisions[0], "maybe"); }));
  // A queued decision can refer to an event that the catalog doesn't have; resolving it must fail
  // rather than drop it silently.
  const PendingDecision orphan{"d99", "vanished", Money(), {}};
  EXPECT_TRUE(
      raises<StateError>([&] { EventEngine::resolve(catalog, s, level, orphan, "accept"); }));
}

// ---- The month start ----

TEST(MonthEvents, ScriptedEntriesFireByMonthAndEarlierChoice) {
  Catalog catalog = fixtureCatalog();
  catalog.difficulties.put("easy", Difficulty{0.0, 0.7, 0.4});  // no random events
  const LevelDef& level = catalog.level("first_tarnel");
  struct Case {
    std::int64_t month;
    std::optional<std::string> choice;
    std::vector<std::string> fired;
  };
  // Month 3 has an unconditional entry and month 5 one that needs "accept". A player who declined
  // or hasn't answered gets nothing in month 5.
  const Case cases[] = {
      {3, std::nullopt, {"side_gig"}},
      {4, std::nullopt, {}},
      {5, std::nullopt, {}},
      {5, "decline", {}},
      {5, "accept", {"open_brokerage"}},
  };
  for (const Case& c : cases) {
    GameState s = eventState();
    // Sets the earlier answer directly, so month 5 can be tested without playing month 3 first.
    if (c.choice) s.player().choices["side_gig"] = *c.choice;
    TurnContext context;
    EventEngine::fireMonthEvents(catalog, s, level, c.month, context);
    EXPECT_EQ(context.events, c.fired) << c.month << " " << c.choice.value_or("-");
    const bool brokerage = c.month == 5 && c.choice == "accept";
    EXPECT_EQ(s.isUnlocked("stocks"), brokerage) << c.month;
    // The side gig offers a choice, so firing it leaves one decision waiting.
    EXPECT_EQ(s.decisions.size(), c.month == 3 ? 1u : 0u) << c.month;
  }
}

TEST(MonthEvents, RandomEventFollowsTheScriptFromMonthTwoOn) {
  Catalog catalog = fixtureCatalog();
  catalog.difficulties.put("easy", Difficulty{1.0, 0.7, 0.4});  // an event every month
  const LevelDef& level = catalog.level("first_tarnel");
  const std::set<std::string> deck{"medical_bill", "bonus", "windfall"};
  for (std::int64_t month = 1; month <= 3; ++month) {
    GameState s = eventState();
    TurnContext context;
    EventEngine::fireMonthEvents(catalog, s, level, month, context);
    // Repeats the roll on a fresh state to learn which event to expect. This is valid because the
    // roll depends on the seed and month, and the scripted side gig of month 3 only queues a
    // decision without changing what the filters look at.
    const EventDef* rolled = EventEngine::roll(catalog, eventState(), level, month);
    std::vector<std::string> expected;
    if (month == 3) expected.push_back("side_gig");
    // Month 1 is free of random events even at a rate of 1. From month 2 on the random event comes
    // after the scripted one.
    if (month >= 2) expected.push_back(rolled->id);
    EXPECT_EQ(context.events, expected) << month;
    for (const std::string& id : context.events) {
      // The script isn't bound to the level's deck, so the side gig is left out of the check that
      // random events come from the deck.
      if (id != "side_gig") {
        EXPECT_TRUE(deck.contains(id)) << id;
      }
    }
  }
}

TEST(MonthEvents, ScriptedEventMissingFromTheCatalogIsAStateError) {
  LevelDef level = levelWith("normal");
  // A script entry names its event directly, so an id the catalog lacks is an error once its month
  // comes.
  level.scripted = {ScriptedEventDef{4, "vanished", std::nullopt}};
  GameState s = eventState();
  TurnContext context;
  EXPECT_TRUE(raises<StateError>(
      [&] { EventEngine::fireMonthEvents(fixtureCatalog(), s, level, 4, context); }));
}

}  // namespace
}  // namespace morvane
