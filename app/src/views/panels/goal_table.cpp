/*
 * Shows goals in a table of name, target and present value that places its cells by hand, because
 * its form depends on the width. arrange does both the measuring and the placing: the size
 * functions call it without moving anything, resizing and layout events call it to set the
 * geometry. goalRows turns the statuses into texts, which the constructor makes into cells and
 * update later compares with new ones. The lists of marks, goals, targets and values run parallel
 * to rows_, so one index means the same goal in each.
 */
#include "panels/goal_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "app_localizations.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/label_helpers.h"
#include "widgets/wrapped_label.h"

namespace morvane {

namespace {

constexpr QRgb kMet = 0xFF2E9E5B;
constexpr QRgb kOpen = 0xFFE76F51;

// A filled circle with a tick for a met goal, an empty ring for an open one.
class GoalMark final : public QWidget {
 public:
  GoalMark(int side, bool met) {
    setFixedSize(side, side);
    setMet(met);
  }

  void setMet(bool met) {
    // The empty name marks the first call: a goal that starts open equals the default of met_, and
    // would otherwise never get its object name.
    if (met == met_ && !objectName().isEmpty()) return;
    met_ = met;
    setObjectName(met ? QStringLiteral("goalMet") : QStringLiteral("goalOpen"));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = width();
    const double stroke = side / 9;
    // The pen is centred on its path, so half the stroke falls outside this rectangle. The met
    // circle has no outline and is inset by only half a stroke, so both marks end at the same
    // edge: 1 pixel in for a side of 18 and a stroke of 2.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    if (!met_) {
      p.setPen(QPen(QColor::fromRgba(kOpen), stroke));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(ring);
      return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kMet));
    p.drawEllipse(QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    QPen tick(Qt::white, stroke * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    const QPointF points[] = {
        {side * 0.29, side * 0.52}, {side * 0.44, side * 0.66}, {side * 0.72, side * 0.36}};
    p.drawPolyline(points, 3);
  }

 private:
  bool met_ = false;
};

void paintText(QLabel* label, const QColor& colour) {
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

QLabel* cell(const Theme& theme, const QString& text, TextStyle style, std::optional<int> weight,
             const QColor& colour, Qt::AlignmentFlag side) {
  // Figures stay on one line; the goal's name wraps instead, asked its height for the same
  // widths over and over by every pass of the layouts around it.
  const bool wraps = side == Qt::AlignLeading;
  QLabel* label = wraps ? new WrappedLabel(text) : new QLabel(text);
  label->setFont(theme.font(style, weight));
  label->setWordWrap(wraps);
  alignToSide(label, side);
  paintText(label, colour);
  return label;
}

}  // namespace

std::vector<GoalRow> goalRows(const AppLocalizations& texts, const Terms& terms,
                              const std::vector<GoalStatus>& statuses, const MoneyFormat& format) {
  std::vector<GoalRow> rows;
  rows.reserve(statuses.size());
  for (const GoalStatus& status : statuses)
    rows.push_back({qs(goalLabel(texts, terms, status.goal)), qs(goalText(status, format)),
                    qs(metricValue(status.kind, format, status.value)), status.met});
  return rows;
}

GoalTable::GoalTable(const Theme& theme, const AppLocalizations& texts, const Terms& terms,
                     const std::vector<GoalStatus>& statuses, const MoneyFormat& format,
                     QWidget* parent)
    : QWidget(parent),
      hGap_(theme.px(8)),
      vGap_(theme.px(6)),
      rows_(goalRows(texts, terms, statuses, format)),
      met_(theme.status.positive),
      open_(theme.onSurface) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag the layouts around the table would not ask heightForWidth, and wrapped names
  // would get the wrong height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  const QColor muted = theme.onSurfaceVariant;
  headers_ = {
      cell(theme, qs(texts.goalHeader()), TextStyle::labelSmall, 700, muted, Qt::AlignLeading),
      cell(theme, qs(texts.goalTarget()), TextStyle::labelSmall, 700, muted, Qt::AlignTrailing),
      cell(theme, qs(texts.goalYouHave()), TextStyle::labelSmall, 700, muted, Qt::AlignTrailing)};
  // No layout holds the cells, so each one is made a child by hand; arrange gives it its place.
  for (QLabel* header : headers_)
    header->setParent(this);

  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const GoalRow& row = rows_[i];
    // Mark and name share a small widget with a layout of its own, so arrange can treat them as
    // one cell whose height follows its width.
    auto* goal = new QWidget(this);
    auto* line = new QHBoxLayout(goal);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme.px(6));
    auto* mark = new GoalMark(theme.px(18), row.met);
    marks_.push_back(mark);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* name = cell(theme, row.label, TextStyle::bodyMedium, std::nullopt, theme.onSurface,
                      Qt::AlignLeading);
    // A name without a break (a metric key with no label) gives way before the figures do.
    name->setMinimumWidth(theme.px(48));
    line->addWidget(name, 1);
    goals_.push_back(goal);
    auto* target = cell(theme, row.target, TextStyle::bodyMedium, std::nullopt, theme.onSurface,
                        Qt::AlignTrailing);
    target->setParent(this);
    targets_.push_back(target);
    auto* value = cell(theme, row.value, TextStyle::bodyMedium, 700,
                       row.met ? theme.status.positive : theme.onSurface, Qt::AlignTrailing);
    value->setObjectName(QStringLiteral("goalValue:%1").arg(i));
    value->setParent(this);
    values_.push_back(value);
  }
}

// The name column counts with its smallest width, since names can wrap. The figures count with
// their full width, as they stay on one line.
std::array<int, 3> GoalTable::columnMinimums() const {
  std::array<int, 3> least{};
  for (int c = 0; c < 3; ++c)
    least[c] = c == 0 ? headers_[c]->minimumSizeHint().width() : headers_[c]->sizeHint().width();
  for (std::size_t i = 0; i < goals_.size(); ++i) {
    least[0] = std::max(least[0], goals_[i]->minimumSizeHint().width());
    least[1] = std::max(least[1], targets_[i]->sizeHint().width());
    least[2] = std::max(least[2], values_[i]->sizeHint().width());
  }
  return least;
}

// Returns the height needed at this width and moves or hides cells only if `apply` is set. Keeping
// both uses in one function makes the height that layouts are told match the cells' real places.
int GoalTable::arrange(int width, bool apply) const {
  const std::array<int, 3> least = columnMinimums();
  const bool wide = least[0] + least[1] + least[2] + 2 * hGap_ <= width;
  const auto heightAt = [](QWidget* w, int across) {
    return w->hasHeightForWidth() ? w->heightForWidth(across) : w->sizeHint().height();
  };
  const auto place = [&](QWidget* w, int x, int y, int across, int high) {
    if (!apply) return;
    // Mirrors the cell within the table's width when the layout runs right to left: in a width of
    // 300, a cell 100 wide at x 0 moves to x 200. The great height only bounds the rectangle; y
    // stays as it is.
    w->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, width, 1 << 20),
                                      QRect(x, y, across, high)));
  };
  int y = 0;
  if (wide) {
    // The columns share the room 22 : 13 : 13, none narrower than its content.
    constexpr std::array<int, 3> kShare{22, 13, 13};
    std::array<int, 3> across{};
    std::array<bool, 3> held{};
    int room = width - 2 * hGap_;
    // With a width of 316, gaps of 8 and minimums of 60, 100 and 50, there are 300 to share. The
    // second column would get 81, so it is held at 100, and the next pass shares the other 200 as
    // 125 and 74. Each pass that changes something holds at least one more column, so three are
    // enough; with all held, no division by zero shares takes place.
    for (int pass = 0; pass < 3; ++pass) {
      int shares = 0;
      for (int c = 0; c < 3; ++c)
        if (!held[c]) shares += kShare[c];
      bool changed = false;
      for (int c = 0; c < 3; ++c) {
        if (held[c]) continue;
        across[c] = room * kShare[c] / shares;
        if (across[c] < least[c]) {
          across[c] = least[c];
          held[c] = true;
          room -= least[c];
          changed = true;
        }
      }
      if (!changed) break;
    }
    // The name column takes the pixels lost in the whole-number divisions, 126 instead of 125 in
    // that example, so the row fills the width.
    across[0] = width - 2 * hGap_ - across[1] - across[2];
    const std::array<int, 3> x{0, across[0] + hGap_, across[0] + across[1] + 2 * hGap_};
    const auto row = [&](std::array<QWidget*, 3> cells) {
      int high = 0;
      for (int c = 0; c < 3; ++c)
        high = std::max(high, heightAt(cells[c], across[c]));
      // Each cell gets the height of the tallest in its row, and only then does y move on.
      for (int c = 0; c < 3; ++c)
        place(cells[c], x[c], y, across[c], high);
      y += high + vGap_;
    };
    if (apply) headers_[0]->show();
    row({headers_[0], headers_[1], headers_[2]});
    for (std::size_t i = 0; i < goals_.size(); ++i)
      row({goals_[i], targets_[i], values_[i]});
  } else {
    // The figures' two columns under the names, the header above them; where the two figures
    // do not fit side by side, one under the other: an amount is never cut.
    const bool stacked = least[1] + hGap_ + least[2] > width;
    // The value column takes half the room, or its own minimum if that is more, but never so much
    // that the target falls below its minimum. With a width of 200, a gap of 8 and minimums of 120
    // and 60, half is 96, the limit is 72, and the target keeps 120.
    const int second =
        stacked ? width
                : std::min(width - hGap_ - least[1], std::max(least[2], (width - hGap_) / 2));
    const int first = stacked ? width : std::max(0, width - hGap_ - second);
    const auto figures = [&](QWidget* target, QWidget* value) {
      if (stacked) {
        const int targetHigh = heightAt(target, width);
        place(target, 0, y, width, targetHigh);
        y += targetHigh;
        const int valueHigh = heightAt(value, width);
        place(value, 0, y, width, valueHigh);
        y += valueHigh + vGap_;
        return;
      }
      const int high = std::max(heightAt(target, first), heightAt(value, second));
      place(target, 0, y, first, high);
      place(value, first + hGap_, y, second, high);
      y += high + vGap_;
    };
    if (apply) headers_[0]->hide();
    figures(headers_[1], headers_[2]);
    for (std::size_t i = 0; i < goals_.size(); ++i) {
      const int high = heightAt(goals_[i], width);
      place(goals_[i], 0, y, width, high);
      // Half a gap ties the figures to their name, while the full gap after them sets the next
      // goal apart.
      y += high + vGap_ / 2;
      figures(targets_[i], values_[i]);
    }
  }
  // Each row adds a gap below itself, so the last one is taken off again.
  return std::max(0, y - vGap_);
}

int GoalTable::heightForWidth(int width) const {
  return arrange(width, false);
}

// Asks for room for each column's widest content on one line, then for the height the table has at
// that width.
QSize GoalTable::sizeHint() const {
  int across = 2 * hGap_;
  for (int c = 0; c < 3; ++c) {
    int widest = headers_[c]->sizeHint().width();
    for (std::size_t i = 0; i < goals_.size(); ++i) {
      const QWidget* w = c == 0 ? goals_[i] : c == 1 ? targets_[i] : values_[i];
      widest = std::max(widest, w->sizeHint().width());
    }
    across += widest;
  }
  return {across, heightForWidth(across)};
}

QSize GoalTable::minimumSizeHint() const {
  const std::array<int, 3> least = columnMinimums();
  // The figures may stand one over the other: the narrowest table is its widest cell. Its
  // height follows the width it is given.
  const int across = std::max({least[0], least[1], least[2]});
  // Measured at the preferred width: the height at the narrowest would be that of the stacked
  // form, and would be demanded of wide tables too.
  return {across, heightForWidth(sizeHint().width())};
}

bool GoalTable::event(QEvent* event) {
  // A cell that changed its text asks for room here, as it would of a layout; a mirrored
  // table places its cells anew.
  if (event->type() == QEvent::LayoutRequest) {
    // A month's new figures mostly fit where the old ones were: the layouts around the table
    // are told only when its own measures change.
    const Measures now{sizeHint(), minimumSizeHint(), heightForWidth(width())};
    if (now != measured_) {
      measured_ = now;
      updateGeometry();
    }
    // Runs even if the measures stayed the same, since a changed text can still shift the columns
    // or need its cell set again.
    arrange(width(), true);
  } else if (event->type() == QEvent::LayoutDirectionChange) {
    arrange(width(), true);
  }
  return QWidget::event(event);
}

void GoalTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width(), true);
}

// False means that the number of goals, a label or a target differs, and the caller needs a new
// table. All rows are compared before anything is written, so a refusal leaves the table as it
// was.
bool GoalTable::update(const AppLocalizations& texts, const Terms& terms,
                       const std::vector<GoalStatus>& statuses, const MoneyFormat& format) {
  std::vector<GoalRow> next = goalRows(texts, terms, statuses, format);
  if (next.size() != rows_.size()) return false;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].label != rows_[i].label || next[i].target != rows_[i].target) return false;
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].value != rows_[i].value) values_[i]->setText(next[i].value);
    if (next[i].met != rows_[i].met) {
      // The cast relies on the constructor putting nothing but GoalMark widgets into marks_.
      static_cast<GoalMark*>(marks_[i])->setMet(next[i].met);
      paintText(values_[i], next[i].met ? met_ : open_);
    }
  }
  // Kept for the next comparison; otherwise a value that returned to its earlier text would be
  // taken as unchanged.
  rows_ = std::move(next);
  return true;
}

}  // namespace morvane
