#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "money.h"
#include "widgets/game_view.h"

namespace morvane {

class AppContext;
struct GameState;
struct Theme;

// What the budget's buttons send for an expense of this amount: 25.00 more, or 25.00 less but
// never below zero (none while the amount is already below one hundredth).
Money budgetRaised(Money amount);
std::optional<Money> budgetLowered(Money amount);

// How the player feels: a face, the number and its word, a bar, and what wellbeing does.
class WellbeingCard : public GameView {
  Q_OBJECT

 public:
  explicit WellbeingCard(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The fun budget: each discretionary expense with minus and plus buttons (keys
// "budgetMinus:" and "budgetPlus:" followed by the expense id) that send SetExpense.
class BudgetCard : public GameView {
  Q_OBJECT

 public:
  explicit BudgetCard(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// Every insurance policy with its cover, waiting time and premium; Buy (key "insure:" followed
// by the policy id) or Cancel (key "cancelInsurance:" followed by it). Only the explanation and
// the locked line while insurance is locked.
class InsuranceCard : public GameView {
  Q_OBJECT

 public:
  explicit InsuranceCard(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The courses with their cost, length, raise and payback; while no course runs, Pay cash (key
// "enrollCash:" followed by the course id) and Education loan ("enrollLoan:" followed by it).
// Takes no space while education is locked.
class CoursesCard : public GameView {
  Q_OBJECT

 public:
  explicit CoursesCard(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The education-loan form for a course: the term on a slider (key "tenure", 12 to 60 months
// in steps of 3, from 24) and the engine's quote for it; Confirm sends EnrollCourse financed
// over that term and closes only when the engine accepts it.
QFuture<void> financeCourse(AppContext& context, QWidget* origin, const std::string& courseId);

}  // namespace morvane
