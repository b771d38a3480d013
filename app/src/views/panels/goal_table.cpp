#include "panels/goal_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app_localizations.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/common.h"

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
  auto* label = new QLabel(text);
  label->setFont(theme.font(style, weight));
  // Figures stay on one line; the goal's name wraps instead.
  label->setWordWrap(side == Qt::AlignLeading);
  alignToSide(label, side);
  paintText(label, colour);
  return label;
}

}  // namespace

std::vector<GoalRow> goalRows(const AppLocalizations& texts,
                              const std::vector<GoalStatus>& statuses, const MoneyFormat& format) {
  std::vector<GoalRow> rows;
  rows.reserve(statuses.size());
  for (const GoalStatus& status : statuses)
    rows.push_back({qs(metricLabel(texts, status.goal.metric)), qs(goalText(status, format)),
                    qs(metricValue(status.kind, format, status.value)), status.met});
  return rows;
}

GoalTable::GoalTable(const Theme& theme, const AppLocalizations& texts,
                     const std::vector<GoalStatus>& statuses, const MoneyFormat& format,
                     QWidget* parent)
    : QWidget(parent),
      rows_(goalRows(texts, statuses, format)),
      met_(theme.status.positive),
      open_(theme.onSurface) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(theme.px(8));
  grid->setVerticalSpacing(theme.px(6));
  // Relative widths 2.2 : 1.3 : 1.3.
  grid->setColumnStretch(0, 22);
  grid->setColumnStretch(1, 13);
  grid->setColumnStretch(2, 13);

  const QColor muted = theme.onSurfaceVariant;
  grid->addWidget(
      cell(theme, qs(texts.goalHeader()), TextStyle::labelSmall, 700, muted, Qt::AlignLeading), 0,
      0);
  grid->addWidget(
      cell(theme, qs(texts.goalTarget()), TextStyle::labelSmall, 700, muted, Qt::AlignTrailing), 0,
      1);
  grid->addWidget(
      cell(theme, qs(texts.goalYouHave()), TextStyle::labelSmall, 700, muted, Qt::AlignTrailing), 0,
      2);

  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const GoalRow& row = rows_[i];
    const int at = static_cast<int>(i) + 1;
    auto* goal = new QWidget;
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
    grid->addWidget(goal, at, 0);
    grid->addWidget(cell(theme, row.target, TextStyle::bodyMedium, std::nullopt, theme.onSurface,
                         Qt::AlignTrailing),
                    at, 1);
    auto* value = cell(theme, row.value, TextStyle::bodyMedium, 700,
                       row.met ? theme.status.positive : theme.onSurface, Qt::AlignTrailing);
    value->setObjectName(QStringLiteral("goalValue:%1").arg(i));
    values_.push_back(value);
    grid->addWidget(value, at, 2);
  }
}

bool GoalTable::update(const AppLocalizations& texts, const std::vector<GoalStatus>& statuses,
                       const MoneyFormat& format) {
  std::vector<GoalRow> next = goalRows(texts, statuses, format);
  if (next.size() != rows_.size()) return false;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].label != rows_[i].label || next[i].target != rows_[i].target) return false;
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].value != rows_[i].value) values_[i]->setText(next[i].value);
    if (next[i].met != rows_[i].met) {
      static_cast<GoalMark*>(marks_[i])->setMet(next[i].met);
      paintText(values_[i], next[i].met ? met_ : open_);
    }
  }
  rows_ = std::move(next);
  return true;
}

}  // namespace morvane
