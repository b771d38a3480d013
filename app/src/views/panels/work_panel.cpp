/*
 * Stacks four cards on a scrolling page: the level's goals, the month's pay and bills, the courses
 * and the lesson. The panel's own shape is constant, and each card is a view that reads the game
 * from the context. In the cards defined here, shapeOf names what stays fixed while the card
 * stands and build lays out its widgets. The goals and job cards also give keepUpdated a closure
 * that writes the changing figures in place, the job card's worked out by jobSummary.
 */
#include "panels/work_panel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "panels/goal_table.h"
#include "panels/home_cards.h"
#include "panels/row_pool.h"
#include "state/game_state.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"
#include "widgets/star_count.h"

namespace morvane {

// Tax is worked out on the salary alone, and the pension is added untaxed. A salary of 50000, a
// pension of 5000 and a tax of 4000 give a net of 51000; expenses of 20000 and instalments of
// 10000 then leave 21000. Costs are kept as positive amounts, and `left` turns negative when they
// exceed the net pay.
JobSummary jobSummary(const Catalog& catalog, const PlayerState& player) {
  JobSummary job;
  job.salary = player.salary;
  job.pension = player.pension;
  job.tax = Finance::monthlyTax(player.salary, catalog.economy.incomeTaxSlabs);
  job.net = job.salary + job.pension - job.tax;
  job.expenses = Valuation::monthlyExpenses(player);
  job.instalments = Valuation::monthlyEmis(player);
  job.left = job.net - job.expenses - job.instalments;
  return job;
}

// With a limit of 24, month 20 gives 4, and month 30 gives 0 rather than -6. The upper bound also
// lets the goals card narrow the result to int without loss.
std::int64_t monthsLeft(std::int64_t monthLimit, std::int64_t month) {
  return std::clamp<std::int64_t>(monthLimit - month, 0, 9999);
}

namespace {

// The level's goals and its bonus-star goals, with the months the level has left. The goals
// and their targets are the level's; only the figures change from month to month.
class GoalsCard final : public GameView {
 public:
  explicit GoalsCard(AppContext& context) : GameView(context, Scrolling::none) {
    setObjectName(QStringLiteral("work.goals"));
    // Called from this constructor and not from the base class's, where virtual calls would not
    // yet reach the shapeOf and build below.
    start();
  }

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override {
    // The level's goals themselves: a custom game keeps its id whatever its goals are.
    const LevelDef& level = LevelOfState::levelOf(context().catalog(), state);
    // Whether there is a month limit is part of the shape because the months-left label is made
    // only when there is one.
    QString shape = qs(state.levelId) + u'|' + QString::number(level.monthLimit.has_value());
    // The bar before each list keeps them apart, so a goal that moves from the two-star to the
    // three-star list changes the shape. Seventeen significant digits are enough to tell any two
    // different doubles apart.
    for (const auto* goals : {&level.goals, &level.twoStarGoals, &level.threeStarGoals}) {
      shape += u'|';
      for (const GoalDef& goal : *goals)
        shape += qs(goal.metric + goal.op) + QString::number(goal.value, 'g', 17) + u';';
    }
    return shape;
  }

  QWidget* build(const GameState* state, const Theme& theme) override {
    if (!firstPlayer(state)) return nullptr;
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    const Catalog& catalog = ctx.catalog();
    const MoneyFormat& fmt = ctx.moneyFormat().get();
    const LevelDef& level = LevelOfState::levelOf(catalog, *state);
    // Bonus goals alone do not make a card: without main goals there is none.
    if (level.goals.empty()) return nullptr;
    QLabel* left = nullptr;
    if (level.monthLimit) {
      left = textLabel(theme, QString(), TextStyle::bodyMedium, 700);
      left->setObjectName(QStringLiteral("goalsMonthsLeft"));
    }
    std::vector<QWidget*> parts;
    auto* table = new GoalTable(theme, texts, ctx.terms().get(),
                                Goals::evaluate(*state, catalog, level), fmt);
    table->setObjectName(QStringLiteral("goals"));
    parts.push_back(table);
    // Pairs each bonus table with its goals by pointer, not by copy. The update also refers to
    // `level` itself, so the LevelDef must live as long as that closure.
    std::vector<std::pair<GoalTable*, const std::vector<GoalDef>*>> bonusTables;
    const std::pair<int, const std::vector<GoalDef>*> bonuses[] = {{2, &level.twoStarGoals},
                                                                   {3, &level.threeStarGoals}};
    for (const auto& [stars, goals] : bonuses) {
      // A bonus level without goals gets neither heading nor table, and so no entry for the update
      // to visit.
      if (goals->empty()) continue;
      auto* heading = new StarCount(theme, stars, 18, qs(texts.bonusStarsLabel(stars)));
      heading->setObjectName(QStringLiteral("bonusStars:%1").arg(stars));
      auto* bonus = new GoalTable(theme, texts, ctx.terms().get(),
                                  Goals::evaluateAll(*state, catalog, *goals), fmt);
      bonus->setObjectName(QStringLiteral("bonusGoals:%1").arg(stars));
      bonusTables.emplace_back(bonus, goals);
      parts.push_back(stack({heading, bonus}, theme.px(6)));
    }
    keepUpdated([this, left, table, bonusTables, &level](const GameState& game) {
      AppContext& c = context();
      const AppLocalizations& t = c.texts();
      const MoneyFormat& f = c.moneyFormat().get();
      // `left` exists only for a level with a month limit, so this check also guards the reading
      // of monthLimit.
      if (left)
        setTextIfChanged(
            left,
            qs(t.goalsMonthsLeft(static_cast<int>(monthsLeft(*level.monthLimit, game.month)))));
      // Goals are evaluated again for each state, but the tables stay. That works because any
      // change to the goals themselves gives the card another shape.
      table->update(t, c.terms().get(), Goals::evaluate(game, c.catalog(), level), f);
      for (const auto& [bonus, goals] : bonusTables)
        bonus->update(t, c.terms().get(), Goals::evaluateAll(game, c.catalog(), *goals), f);
    });
    return panelCard(theme, qs(texts.goalsTitle()), left, stack(parts, theme.px(8)));
  }
};

// The job's month in money: income, tax and take-home pay, then the bills and instalments and
// what is left. Layoffs, pensions, loans and bills come and go month by month, so their rows
// wait hidden in their places and everything but the title is written in place.
class JobCard final : public GameView {
 public:
  explicit JobCard(AppContext& context) : GameView(context, Scrolling::none) {
    setObjectName(QStringLiteral("work.job"));
    start();
  }

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override {
    const PlayerState* player = firstPlayer(&state);
    if (!player) return QString();
    // Only the title is fixed when the card is built, so the name and the job title are all that
    // the shape needs. Both are resolved texts, so a different wording of either counts as a
    // change.
    return qs(context().resolve(player->name) + "|" + context().resolve(player->jobTitle));
  }

  QWidget* build(const GameState* state, const Theme& theme) override {
    const PlayerState* player = firstPlayer(state);
    if (!player) return nullptr;
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    const StatusColors& status = theme.status;
    // The pension and instalment rows are made without a key, because the update passes theirs to
    // showKeyed together with whether the row is to be seen.
    const auto row = [&theme](const std::string& label, std::optional<QColor> colour = std::nullopt,
                              bool bold = false, const char* key = nullptr) {
      auto* made = new KeyValueRow(theme, qs(label), QString(), colour, bold);
      if (key) made->setObjectName(QString::fromLatin1(key));
      return made;
    };
    auto* laidOff = textLabel(theme, QString(), TextStyle::bodyMedium, 700, status.negative);
    KeyValueRow* salary = row(texts.jobSalary(), std::nullopt, false, "job.salary");
    KeyValueRow* pension = row(texts.jobPension());
    KeyValueRow* tax = row(texts.jobTax(), status.negative, false, "job.tax");
    KeyValueRow* net = row(texts.jobNet(), std::nullopt, true, "job.net");
    // The expense rows have a container of their own, so however many there are, they stay between
    // the first divider and the instalments.
    auto* expenseList = new QWidget;
    auto* expenseRows = new QVBoxLayout(expenseList);
    expenseRows->setContentsMargins(0, 0, 0, 0);
    expenseRows->setSpacing(0);
    KeyValueRow* emi = row(ctx.terms().get().emi(), status.negative);
    KeyValueRow* left = row(texts.jobLeft(), std::nullopt, true, "job.left");
    // `expenses` lives inside the closure, so rows made by one update are there for the next;
    // `mutable` is what lets the list change between calls.
    keepUpdated([this, laidOff, salary, pension, tax, net, expenseRows, emi, left,
                 expenses = std::vector<KeyValueRow*>(),
                 theme = context().theme().get()](const GameState& game) mutable {
      const PlayerState& p = game.player();
      AppContext& c = context();
      const MoneyFormat& fmt = c.moneyFormat().get();
      const JobSummary now = jobSummary(c.catalog(), p);
      showKeyed(laidOff, QStringLiteral("jobLaidOff"), p.layoffMonthsLeft > 0);
      if (p.layoffMonthsLeft > 0)
        setTextIfChanged(laidOff, qs(c.texts().jobLaidOff(static_cast<int>(p.layoffMonthsLeft))));
      setRowValue(salary, qs(fmt.format(now.salary)));
      // The row shows only for a pension above zero, but its value is written either way, so it is
      // current when the row appears.
      showKeyed(pension, QStringLiteral("job.pension"), now.pension.isPositive());
      setRowValue(pension, qs(fmt.format(now.pension)));
      // jobSummary holds the tax as a positive amount, and the sign is turned here for display:
      // 4000 reads as minus 4000. The bills and instalments below are treated the same way.
      setRowValue(tax, qs(fmt.format(-now.tax)));
      setRowValue(net, qs(fmt.format(now.net)));
      // Matches the number of rows to the player's expenses, then writes label and amount by
      // index, so row i belongs to expense i. Labels are rewritten too, since an expense that goes
      // moves the later ones up.
      fitRows(
          expenses, p.expenses.size(), expenseRows,
          [&] { return new KeyValueRow(*theme, {}, {}, theme->status.negative); },
          [](KeyValueRow* made) { return made; },
          [&](std::size_t i) {
            setTextIfChanged(expenses[i]->labelWidget(), qs(c.resolve(p.expenses[i].label)));
            setRowValue(expenses[i], qs(fmt.format(-p.expenses[i].amount)));
          });
      showKeyed(emi, QStringLiteral("job.emi"), now.instalments.isPositive());
      setRowValue(emi, qs(fmt.format(-now.instalments)));
      // The only row here whose colour is chosen anew on each update, as what is left can be a
      // gain one month and a shortfall the next.
      setRowValue(left, qs(fmt.format(now.left, true, true)),
                  gainColor(*theme, static_cast<double>(now.left.value())));
    });
    const std::string title =
        ctx.resolve(player->name) + " \u00B7 " + ctx.resolve(player->jobTitle);
    return panelCard(theme, qs(title), nullptr,
                     stack({laidOff, salary, pension, tax, net, dividerLine(theme, 13), expenseList,
                            emi, dividerLine(theme, 13), left}));
  }
};

// The level's lesson, which does not change while the level is played.
class LessonPiece final : public GameView {
 public:
  explicit LessonPiece(AppContext& context) : GameView(context, Scrolling::none) { start(); }

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override {
    // Includes the resolved lesson as well as the level's id, so the same id with another text
    // still gives a different shape. Nothing here varies by month, so build registers no update.
    return qs(state.levelId + '|' +
              context().resolve(LevelOfState::levelOf(context().catalog(), state).lesson));
  }

  QWidget* build(const GameState* state, const Theme& theme) override {
    if (!state) return nullptr;
    AppContext& ctx = context();
    const LevelDef& level = LevelOfState::levelOf(ctx.catalog(), *state);
    const std::string lesson = ctx.resolve(level.lesson);
    // A level without a lesson text gets no card, rather than a title over an empty body.
    if (lesson.empty()) return nullptr;
    auto* text = textLabel(theme, qs(lesson), TextStyle::bodyMedium);
    text->setObjectName(QStringLiteral("lesson"));
    return panelCard(theme, qs(ctx.texts().briefingLesson()), nullptr, text);
  }
};

}  // namespace

WorkPanel::WorkPanel(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("workPanel"));
  start();
}

std::optional<QString> WorkPanel::shapeOf(const GameState&) const {
  // Each card follows the game on its own.
  return QString();
}

QWidget* WorkPanel::build(const GameState*, const Theme& theme) {
  // The order of these calls is the order on the page. No state is handed on, as each card takes
  // only the context.
  return cardColumn(theme, [this](QVBoxLayout& column) {
    AppContext& ctx = context();
    column.addWidget(new GoalsCard(ctx));
    column.addWidget(new JobCard(ctx));
    column.addWidget(new CoursesCard(ctx));
    column.addWidget(new LessonPiece(ctx));
  });
}

}  // namespace morvane
