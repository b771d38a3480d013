#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "format/money_format.h"
#include "goals/goals.h"

class QLabel;

namespace morvane {

class AppLocalizations;
class Terms;
struct Theme;

// One line of a goal table: the metric's name, the target with its operator, and the player's
// value in the metric's unit.
struct GoalRow {
  QString label;
  QString target;
  QString value;
  bool met = false;

  bool operator==(const GoalRow&) const = default;
};
std::vector<GoalRow> goalRows(const AppLocalizations& texts, const Terms& terms,
                              const std::vector<GoalStatus>& statuses, const MoneyFormat& format);

// Goals in three columns (goal, target, what the player has), a tick or an empty circle before
// each; the value is green once the goal is met. Where the three columns do not fit, each goal's
// figures go on a line of their own below its name.
class GoalTable : public QWidget {
  Q_OBJECT

 public:
  GoalTable(const Theme& theme, const AppLocalizations& texts, const Terms& terms,
            const std::vector<GoalStatus>& statuses, const MoneyFormat& format,
            QWidget* parent = nullptr);

  const std::vector<GoalRow>& rows() const { return rows_; }
  // Writes new figures into the rows shown; false, changing nothing, when the goals or their
  // targets are no longer those shown.
  bool update(const AppLocalizations& texts, const Terms& terms,
              const std::vector<GoalStatus>& statuses, const MoneyFormat& format);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the cells at this width, or only measures; the height they take.
  int arrange(int width, bool apply) const;
  // The narrowest each column can be: the goal, the target and the value.
  std::array<int, 3> columnMinimums() const;

  // What the layouts around the table last heard of its size.
  struct Measures {
    QSize hint;
    QSize minimum;
    int height = -1;  // for the width it has
    bool operator==(const Measures&) const = default;
  };

  int hGap_;
  int vGap_;
  std::array<QLabel*, 3> headers_{};
  std::vector<QWidget*> goals_;  // the mark and the name
  std::vector<QLabel*> targets_;
  std::vector<GoalRow> rows_;
  std::vector<QLabel*> values_;
  std::vector<QWidget*> marks_;
  QColor met_;
  QColor open_;
  std::optional<Measures> measured_;
};

}  // namespace morvane
