#pragma once

#include <QWidget>
#include <cstdint>

#include "money.h"
#include "panels/realty_list.h"

namespace morvane {

// The job's month in money: gross salary, pension, income tax, take-home pay, then the bills
// and loan instalments and what is left of it all. Asked of the engine's own formulas.
struct JobSummary {
  Money salary;
  Money pension;
  Money tax;
  Money net;  // salary + pension - tax
  Money expenses;
  Money instalments;
  Money left;  // net - expenses - instalments

  bool operator==(const JobSummary&) const = default;
};
JobSummary jobSummary(const Catalog& catalog, const PlayerState& player);

// The months the level still has, never below 0 nor above 9999.
std::int64_t monthsLeft(std::int64_t monthLimit, std::int64_t month);

// The work panel's body: the level's goals with the bonus-star goals, the job's income and
// outgoings, the courses and the level's lesson. It sends no command itself.
class WorkPanel : public GameView {
  Q_OBJECT

 public:
  explicit WorkPanel(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

}  // namespace morvane
