#include "panels/work_panel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "panels/goal_table.h"
#include "panels/home_cards.h"
#include "state/app_context.h"
#include "state/game_state.h"
#include "texts/qs.h"
#include "widgets/common.h"

namespace morvane {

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

std::int64_t monthsLeft(std::int64_t monthLimit, std::int64_t month) {
  return std::clamp<std::int64_t>(monthLimit - month, 0, 9999);
}

WorkPanel::WorkPanel(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("workPanel"));
  start();
}

QWidget* WorkPanel::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const PlayerState* player = firstPlayer(state);
    if (!player) return;
    const AppLocalizations& texts = ctx.texts();
    const Catalog& catalog = ctx.catalog();
    const MoneyFormat& fmt = ctx.moneyFormat().get();
    const StatusColors& status = theme.status;
    const LevelDef& level = LevelOfState::levelOf(catalog, *state);

    if (!level.goals.empty()) {
      QLabel* left = nullptr;
      if (level.monthLimit) {
        left = cardText(theme,
                        qs(texts.goalsMonthsLeft(
                            static_cast<int>(monthsLeft(*level.monthLimit, state->month)))),
                        TextStyle::bodyMedium, 700);
        left->setObjectName(QStringLiteral("goalsMonthsLeft"));
      }
      std::vector<QWidget*> parts;
      auto* table = new GoalTable(theme, texts, Goals::evaluate(*state, catalog, level), fmt);
      table->setObjectName(QStringLiteral("goals"));
      parts.push_back(table);
      const std::pair<int, const std::vector<GoalDef>*> bonuses[] = {{2, &level.twoStarGoals},
                                                                     {3, &level.threeStarGoals}};
      for (const auto& [stars, goals] : bonuses) {
        if (goals->empty()) continue;
        auto* heading = new StarCount(theme, stars, 18, qs(texts.bonusStarsLabel(stars)));
        heading->setObjectName(QStringLiteral("bonusStars:%1").arg(stars));
        auto* bonus = new GoalTable(theme, texts, Goals::evaluateAll(*state, catalog, *goals), fmt);
        bonus->setObjectName(QStringLiteral("bonusGoals:%1").arg(stars));
        parts.push_back(stack({heading, bonus}, theme.px(6)));
      }
      column.addWidget(panelCard(theme, qs(texts.goalsTitle()), left, stack(parts, theme.px(8))));
    }

    const JobSummary job = jobSummary(catalog, *player);
    const auto row = [&theme](const std::string& label, const std::string& value,
                              std::optional<QColor> colour = std::nullopt, bool bold = false,
                              const char* key = nullptr) {
      auto* made = new KeyValueRow(theme, qs(label), qs(value), colour, bold);
      if (key) made->setObjectName(QString::fromLatin1(key));
      return made;
    };
    std::vector<QWidget*> lines;
    if (player->layoffMonthsLeft > 0) {
      auto* laidOff =
          cardText(theme, qs(texts.jobLaidOff(static_cast<int>(player->layoffMonthsLeft))),
                   TextStyle::bodyMedium, 700, status.negative);
      laidOff->setObjectName(QStringLiteral("jobLaidOff"));
      lines.push_back(laidOff);
    }
    lines.push_back(
        row(texts.jobSalary(), fmt.format(job.salary), std::nullopt, false, "job.salary"));
    if (job.pension.isPositive())
      lines.push_back(
          row(texts.jobPension(), fmt.format(job.pension), std::nullopt, false, "job.pension"));
    lines.push_back(row(texts.jobTax(), fmt.format(-job.tax), status.negative, false, "job.tax"));
    lines.push_back(row(texts.jobNet(), fmt.format(job.net), std::nullopt, true, "job.net"));
    lines.push_back(divider(theme));
    for (const Expense& expense : player->expenses)
      lines.push_back(
          row(ctx.resolve(expense.label), fmt.format(-expense.amount), status.negative));
    if (job.instalments.isPositive())
      lines.push_back(row(ctx.terms().get().emi(), fmt.format(-job.instalments), status.negative,
                          false, "job.emi"));
    lines.push_back(divider(theme));
    lines.push_back(row(texts.jobLeft(), fmt.format(job.left, true, true),
                        gainColor(theme, static_cast<double>(job.left.value())), true, "job.left"));
    const std::string title =
        ctx.resolve(player->name) + " \u00B7 " + ctx.resolve(player->jobTitle);
    column.addWidget(panelCard(theme, qs(title), nullptr, stack(lines)));

    column.addWidget(new CoursesCard(ctx));

    const std::string lesson = ctx.resolve(level.lesson);
    if (!lesson.empty()) {
      auto* text = cardText(theme, qs(lesson), TextStyle::bodyMedium);
      text->setObjectName(QStringLiteral("lesson"));
      column.addWidget(panelCard(theme, qs(texts.briefingLesson()), nullptr, text));
    }
  });
}

}  // namespace morvane
