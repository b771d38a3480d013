#include "panels/goal_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "goals/goals.h"
#include "state/game_state.h"
#include "support/test_app.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// In a narrow card the three columns would run past its edge: each goal's figures go on a line
// of their own below its name, and return beside it where the columns fit.
TEST(GoalTable, PutsTheFiguresUnderTheNamesWhereTheThreeColumnsDoNotFit) {
  TestApp app;
  AppContext& context = app.context();
  const GameState state = context.engine().newGame("first_tarnel", 1);
  const LevelDef& level = LevelOfState::levelOf(context.catalog(), state);
  ASSERT_FALSE(level.goals.empty());
  GoalTable table(*context.theme().get(), context.texts(), context.terms().get(),
                  Goals::evaluate(state, context.catalog(), level), context.moneyFormat().get());
  auto* value = table.findChild<QLabel*>(QStringLiteral("goalValue:0"));
  ASSERT_TRUE(value);
  QWidget* name = table.findChild<QWidget*>(QStringLiteral("goalOpen"))->parentWidget();
  table.show();

  const auto place = [&](int width, Qt::LayoutDirection direction) {
    table.setLayoutDirection(direction);
    table.resize(width, table.heightForWidth(width));
    for (QWidget* cell : table.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!cell->isVisibleTo(&table)) continue;
      EXPECT_GE(cell->x(), 0) << width;
      EXPECT_LE(cell->geometry().right(), width - 1) << width;
      EXPECT_LE(cell->geometry().bottom(), table.height() - 1) << width;
    }
  };
  const int wide = table.sizeHint().width();
  place(wide, Qt::LeftToRight);
  EXPECT_EQ(value->y(), name->y()) << "one row";
  EXPECT_GT(value->x(), name->geometry().right());

  const int narrow = table.minimumSizeHint().width();
  ASSERT_LT(narrow, wide - 40);
  place(narrow, Qt::LeftToRight);
  EXPECT_GT(value->y(), name->geometry().bottom()) << "below the name";
  place(narrow, Qt::RightToLeft);
  EXPECT_GT(value->y(), name->geometry().bottom());
  EXPECT_EQ(value->x(), 0) << "the last column ends on the left";

  place(wide, Qt::RightToLeft);
  EXPECT_EQ(value->y(), name->y());
  EXPECT_LT(value->geometry().right(), name->x());
}

// A month's figures are written into the table in place. The card around it makes room when a
// figure no longer fits beside its name, and keeps the table where it was when one does.
TEST(GoalTable, TheColumnAroundMakesRoomOnlyForFiguresThatNoLongerFit) {
  TestApp app;
  AppContext& context = app.context();
  const GameState state = context.engine().newGame("first_tarnel", 1);
  const LevelDef& level = LevelOfState::levelOf(context.catalog(), state);
  std::vector<GoalStatus> first = Goals::evaluate(state, context.catalog(), level);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.front().kind, MetricKind::money);
  // Goals read by their metric's short label, so that only the figures decide the room: a label
  // that says how long something must be held wraps by itself.
  for (GoalStatus& status : first)
    status.goal.heldMonths = 0;
  QWidget card;
  auto* column = new QVBoxLayout(&card);
  auto* table = new GoalTable(*context.theme().get(), context.texts(), context.terms().get(), first,
                              context.moneyFormat().get());
  column->addWidget(table);
  column->addStretch(1);
  card.resize(table->sizeHint().width() + 2 * column->contentsMargins().left(), 600);
  card.show();
  QApplication::processEvents();
  auto* value = table->findChild<QLabel*>(QStringLiteral("goalValue:0"));
  ASSERT_TRUE(value);
  const QRect before = table->geometry();

  struct Case {
    const char* name;
    double value;  // of the first goal, in minor units
    bool fits;
  };
  const Case cases[] = {
      {"one more unit", first.front().value + 100, true},
      {"a figure many times wider", 9e15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GoalStatus> next = first;
    next.front().value = c.value;
    ASSERT_TRUE(
        table->update(context.texts(), context.terms().get(), next, context.moneyFormat().get()));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(value->text(), table->rows().front().value);
    EXPECT_EQ(table->height(), table->heightForWidth(table->width()))
        << "the column gives the table the height its figures need";
    EXPECT_LE(value->geometry().right(), table->width() - 1);
    EXPECT_GE(value->width(), value->sizeHint().width()) << "the figure shows whole";
    if (c.fits)
      EXPECT_EQ(table->geometry(), before);
    else
      EXPECT_GT(table->height(), before.height());
  }
}

}  // namespace
}  // namespace morvane
