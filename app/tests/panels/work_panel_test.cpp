/*
 * Checks the goal table's rows, the count of months left and the work panel's goal and job cards.
 * The first two are tested as plain functions on a state or on numbers. The panel tests put a game
 * state into the session with use(), build the panel with open(), then look widgets up by object
 * name and compare their text with what the context's own formatter and texts give. A later use()
 * changes the open panel: some tests wait until replaced widgets are gone, while the last one
 * requires the same widgets to be updated in place.
 */
#include "panels/work_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "context/app_context.h"
#include "engine/engine.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "panels/goal_table.h"
#include "state/session.h"
#include "support/game_window_test.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/game_view.h"
#include "widgets/star_count.h"

namespace morvane {
namespace {

using testing_support::shippedCatalog;
using testing_support::waitUntil;

TEST(GoalRows, WriteEveryOperatorAndUnitAndTellWhichAreMet) {
  const auto texts = lookupAppLocalizations("en");
  const MoneyFormat fmt("$", false, "western", 2, 1.0);
  const GameEngine engine(shippedCatalog());
  GameState state = engine.newGame("open_for_business", 3);
  // Money counts hundredths here, so this is 28,500.49: under the 30,000 target, which fails ">="
  // and meets "<=". The 49 hundredths must not show up in the row's value.
  state.player().cash = Money(2'850'049);
  const std::vector<GoalDef> goals = {
      {"cash", ">=", 30000},
      {"cash", "<=", 30000},
      {"businesses.count", ">", 0},
      {"properties.count", "<", 1},
      {"businesses.count", "==", 0},
      {"freedom.ratio", ">=", 1},
      {"emergencyFund.months", "<=", 99},
  };
  const auto rows = goalRows(*texts, testing_support::shippedTerms("generic", "en"),
                             Goals::evaluateAll(state, engine.catalog(), goals), fmt);
  // Rows, goals and expected are matched by index below, so a different count has to stop the test
  // before the loop reads past an array.
  ASSERT_EQ(rows.size(), goals.size());
  struct Expected {
    const char* target;
    bool met;
  };
  // One entry per goal, in the same order. Units follow the metric: a freedom.ratio of 1 is
  // written as 100%, and an emergencyFund.months of 99 as the infinity sign.
  const Expected expected[] = {
      {"\u2265 $30,000", false},
      {"\u2264 $30,000", true},
      {"> 0", false},
      {"< 1", true},
      {"== 0", true},
      {"\u2265 100%", false},
      {"\u2264 \u221E", true},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].label.toStdString(),
              metricLabel(*texts, testing_support::shippedTerms("generic", "en"), goals[i].metric));
    EXPECT_EQ(rows[i].target.toStdString(), expected[i].target);
    EXPECT_EQ(rows[i].met, expected[i].met);
  }
  EXPECT_EQ(rows[0].value.toStdString(), "$28,500") << "money without decimals";
  EXPECT_EQ(rows[2].value.toStdString(), "0");
}

TEST(WorkFigures, MonthsLeftNeverBelowZero) {
  // Each case is limit, month, expected. The result is limit minus month, held between 0 and 9999:
  // 12 - 13 gives 0 rather than -1, 12 - 1 gives 11, and 100000 - 1 is cut to 9999.
  const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {
      {12, 13, 0}, {12, 12, 0}, {12, 1, 11}, {100000, 1, 9999}};
  for (const auto& [limit, month, left] : cases)
    EXPECT_EQ(monthsLeft(limit, month), left) << limit << " " << month;
}

// The helpers work on the one panel in panel_, so find() and value() need open() to have run
// first.
class WorkPanelTest : public testing_support::SessionTest {
 protected:
  // The tests call use() before this, so the panel is built on their state. A second call would
  // destroy the earlier panel and leave pointers taken from find() dangling.
  WorkPanel& open() {
    panel_ = std::make_unique<WorkPanel>(context());
    panel_->resize(420, 1400);
    panel_->show();
    // Active, so that a control of the panel can take the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel_.get()));
    EXPECT_FALSE(panel_->behind());
    return *panel_;
  }
  template <typename W>
  W* find(const QString& key) {
    // Searches the whole widget tree by object name and type, and gives null when nothing matches.
    // Hidden widgets are found too, so a hit alone doesn't prove that the player sees it.
    return panel_->findChild<W*>(key);
  }
  QString value(const char* key) {
    auto* row = find<KeyValueRow>(QString::fromLatin1(key));
    return row ? row->valueWidget()->text() : QStringLiteral("<none>");
  }

  std::unique_ptr<WorkPanel> panel_;
};

TEST_F(WorkPanelTest, ShowsOnlyTheBonusListsALevelHasAndItsMonthsLeft) {
  const Json level = Json::parse(R"({
    "id": "custom", "chapter": "free", "order": 1, "monthLimit": 12,
    "lesson": "Keep a cushion.",
    "start": {"name": "Ana", "job": "Welder", "cash": 1000, "salary": 3000},
    "goals": [{"metric": "cash", "op": ">=", "value": 5000}],
    "threeStarGoals": [{"metric": "cash", "op": ">=", "value": 9000}]
  })");
  GameState state = context().engine().newCustomGame(level, 1);
  // One month past the limit of 12, so the label must say 0 months left and not a negative number.
  state.month = 13;
  use(state);
  open();
  const AppLocalizations& texts = context().texts();
  EXPECT_TRUE(find<QWidget>(QStringLiteral("goals")));
  // The level lists goals for three stars only, so no block for two stars may appear.
  EXPECT_FALSE(find<QWidget>(QStringLiteral("bonusStars:2")));
  auto* three = find<StarCount>(QStringLiteral("bonusStars:3"));
  ASSERT_TRUE(three);
  EXPECT_EQ(three->count(), 3);
  auto* table = find<GoalTable>(QStringLiteral("bonusGoals:3"));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows().size(), 1u);
  EXPECT_EQ(find<QLabel>(QStringLiteral("goalsMonthsLeft"))->text().toStdString(),
            texts.goalsMonthsLeft(0));
  EXPECT_EQ(find<QLabel>(QStringLiteral("lesson"))->text(), QStringLiteral("Keep a cushion."));

  // Without a month limit, goals or lesson, none of their pieces.
  const Json open = Json::parse(R"({
    "id": "custom", "chapter": "free", "order": 1,
    "start": {"name": "Ana", "job": "Welder", "cash": 1000, "salary": 3000}
  })");
  // The panel stays open and must follow the new state by itself. In this scope `open` is the JSON
  // above and hides the fixture's method.
  use(context().engine().newCustomGame(open, 1));
  // What the rebuild replaced is deleted later.
  waitUntil([&] { return !find<QWidget>(QStringLiteral("goals")); });
  EXPECT_FALSE(find<QWidget>(QStringLiteral("goals")));
  EXPECT_FALSE(find<QLabel>(QStringLiteral("goalsMonthsLeft")));
  EXPECT_FALSE(find<QLabel>(QStringLiteral("lesson")));
}

TEST_F(WorkPanelTest, JobCardAddsRowsForLayoffPensionAndInstalmentsOnlyWhenTheyApply) {
  const MoneyFormat& fmt = context().moneyFormat().get();
  const AppLocalizations& texts = context().texts();
  GameState plain = context().engine().newGame("first_tarnel", 1);
  use(plain);
  open();
  EXPECT_FALSE(find<QLabel>(QStringLiteral("jobLaidOff")));
  EXPECT_EQ(value("job.pension"), QStringLiteral("<none>"));
  EXPECT_EQ(value("job.emi"), QStringLiteral("<none>"));
  const PlayerState& maya = plain.player();
  // Worked out from the salary and the catalog's tax slabs, apart from the panel's own figures.
  // The card shows it negated, as money going out.
  const Money tax = Finance::monthlyTax(maya.salary, context().catalog().economy.incomeTaxSlabs);
  EXPECT_EQ(value("job.tax").toStdString(), fmt.format(-tax));
  // With no pension and no instalments, what is left is just salary less tax less expenses.
  EXPECT_EQ(value("job.left").toStdString(),
            fmt.format(maya.salary - tax - Valuation::monthlyExpenses(maya), true, true));

  GameState indebted = context().engine().newGame("debt_avalanche", 1);
  // Layoff and pension are set by hand before use(), while the instalments come from the level's
  // own debts, so all three extra rows are due at once.
  PlayerState& player = indebted.player();
  player.layoffMonthsLeft = 2;
  player.pension = Money::units(400);
  use(indebted);
  // What the rebuild replaced is deleted later.
  waitUntil([&] {
    // Until the replaced card is deleted, two rows can bear the name job.salary and value() might
    // read the old one. A count of one means that only the new card remains.
    return find<QLabel>(QStringLiteral("jobLaidOff")) &&
           panel_->findChildren<KeyValueRow*>(QStringLiteral("job.salary")).size() == 1;
  });
  EXPECT_EQ(find<QLabel>(QStringLiteral("jobLaidOff"))->text().toStdString(), texts.jobLaidOff(2));
  EXPECT_EQ(value("job.salary").toStdString(), fmt.format(player.salary))
      << "the salary stays while between jobs";
  EXPECT_EQ(value("job.pension").toStdString(), fmt.format(Money::units(400)));
  EXPECT_EQ(value("job.emi").toStdString(), fmt.format(-Valuation::monthlyEmis(player)));
  const JobSummary job = jobSummary(context().catalog(), player);
  EXPECT_EQ(value("job.net").toStdString(), fmt.format(job.salary + job.pension - job.tax));
  // Ties the summary together: net is salary plus pension less tax, and left is net less expenses
  // and instalments. The check after it holds the card to that same figure.
  EXPECT_EQ(
      job.left.value(),
      (job.net - Valuation::monthlyExpenses(player) - Valuation::monthlyEmis(player)).value());
  EXPECT_EQ(value("job.left").toStdString(), fmt.format(job.left, true, true));
}

// Layoffs, pensions, loans and bills come and go from month to month: the job card shows and
// hides the rows it has, writes the month into them and is not built again, and a control
// focused elsewhere in the panel keeps the focus.
TEST_F(WorkPanelTest, JobCardFollowsLayoffsPensionsLoansAndBillsInTheRowsItHas) {
  const Json level = Json::parse(R"({
    "id": "custom", "chapter": "free", "order": 1,
    "start": {"name": "Ana", "job": "Welder", "cash": 5000, "salary": 3000, "expenses": [
      {"id": "rent", "label": "Rent", "amount": 900}]}
  })");
  GameState state = context().engine().newCustomGame(level, 1);
  use(state);
  open();
  auto* card = find<GameView>(QStringLiteral("work.job"));
  auto* salary = find<KeyValueRow>(QStringLiteral("job.salary"));
  auto* enrol = find<QWidget>(QStringLiteral("enrollCash:language"));
  // These pointers are kept through all the months below, which is sound only as long as the card
  // is not built again.
  ASSERT_TRUE(card && salary && enrol);
  enrol->setFocus();
  const int builds = card->builds();
  const MoneyFormat& fmt = context().moneyFormat().get();
  const AppLocalizations& texts = context().texts();
  const auto bill = [](const char* id, const char* label, std::int64_t units) {
    return Expense{
        id, LocalizedText(std::string(label)), Money::units(units), std::nullopt, false, "living"};
  };
  // A copy, because the player's expenses are overwritten every month and a reference into them
  // would not survive.
  const Expense rent = state.player().expenses.at(0);

  struct Month {
    std::int64_t layoff;
    std::int64_t pension;
    std::int64_t emi;
    std::vector<Expense> bills;
  };
  // The extras are all present, then all gone, then back without the pension. The bills go from
  // three to one to two, so rows must be both dropped and taken up again.
  const Month months[] = {
      {2, 400, 150, {rent, bill("evt1", "Dentist", 80), bill("evt2", "Gym", 30)}},
      {0, 0, 0, {rent}},
      {1, 0, 150, {rent, bill("evt3", "Vet", 55)}},
  };
  for (const Month& month : months) {
    // The bill counts 3, 1 and 2 differ, so the number in a failure message tells which month it
    // was.
    SCOPED_TRACE(month.bills.size());
    PlayerState& player = state.player();
    player.layoffMonthsLeft = month.layoff;
    player.pension = Money::units(month.pension);
    // Without this, last month's loan would stay and its instalment would be added to the new one.
    player.loans.clear();
    if (month.emi > 0) {
      Loan loan;
      loan.kind = "personal";
      loan.emi = Money::units(month.emi);
      loan.outstanding = Money::units(month.emi * 10);
      loan.monthsLeft = 10;
      player.loans.push_back(loan);
    }
    player.expenses = month.bills;
    ++state.month;
    // No wait follows, unlike in the tests above: the rows must already hold the new month when
    // use() returns.
    use(state);

    EXPECT_EQ(card->builds(), builds);
    EXPECT_EQ(find<KeyValueRow>(QStringLiteral("job.salary")), salary);
    EXPECT_TRUE(enrol->hasFocus());
    auto* laidOff = find<QLabel>(QStringLiteral("jobLaidOff"));
    EXPECT_EQ(laidOff != nullptr, month.layoff > 0);
    if (laidOff && month.layoff > 0) {
      EXPECT_TRUE(laidOff->isVisibleTo(panel_.get()));
      EXPECT_EQ(laidOff->text().toStdString(), texts.jobLaidOff(static_cast<int>(month.layoff)));
    }
    // Since find() also sees hidden widgets, a row that doesn't apply must not be reachable under
    // its key at all; hiding it is not enough.
    EXPECT_EQ(value("job.pension"), month.pension > 0 ? qs(fmt.format(Money::units(month.pension)))
                                                      : QStringLiteral("<none>"));
    EXPECT_EQ(value("job.emi"),
              month.emi > 0 ? qs(fmt.format(-Money::units(month.emi))) : QStringLiteral("<none>"));
    // Bill rows are told from the job rows by their empty object name. Visibility is judged
    // relative to the panel, so spare rows hidden after a longer month are left out: the second
    // month must list Rent alone. The comparison also holds the order of the bills.
    QStringList shown;
    for (const KeyValueRow* row : card->findChildren<KeyValueRow*>())
      if (row->objectName().isEmpty() && row->isVisibleTo(panel_.get()))
        shown << row->labelWidget()->text() + u'=' + row->valueWidget()->text();
    QStringList expected;
    for (const Expense& expense : month.bills)
      expected << qs(context().resolve(expense.label)) + u'=' + qs(fmt.format(-expense.amount));
    EXPECT_EQ(shown, expected);
    const JobSummary job = jobSummary(context().catalog(), player);
    EXPECT_EQ(value("job.left"), qs(fmt.format(job.left, true, true)));
  }
}

}  // namespace
}  // namespace morvane
