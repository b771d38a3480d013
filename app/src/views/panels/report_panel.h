#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "content/catalog.h"
#include "format/money_format.h"
#include "money.h"
#include "state/game_state.h"
#include "texts/terms.h"
#include "widgets/game_view.h"

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;

namespace morvane {

class AppContext;
class AppLocalizations;

// --- What the panel shows, derived from the state ------------------------------------------

// The name of a report line: the region's word for instalments, deposits and plans, the
// line's own label for events and expenses, else its category's name. Content texts are read
// in the language of `terms`.
std::string lineLabel(const ReportLine& line, const AppLocalizations& l10n, const Terms& terms,
                      const ContentTranslations& translations);

struct ReportEntry {
  std::string label;
  Money amount;

  bool operator==(const ReportEntry&) const = default;
};

struct ReportEvent {
  bool positive = false;
  std::string title;
  std::string text;

  bool operator==(const ReportEvent&) const = default;
};

// The latest month report as the player reads it.
struct ReportModel {
  std::string title;                // "Final statement" or the month
  std::vector<ReportEvent> events;  // those the catalog knows, in report order
  std::vector<std::string> notes;   // those that have a text, in report order
  std::vector<ReportEntry> income;  // lines above zero, in report order
  std::vector<ReportEntry> outgo;   // lines below zero, in report order
  Money change;                     // cash at the end of the month less cash at its start
  Money cashNow;                    // the player's cash now

  bool operator==(const ReportModel&) const = default;
};

// None before the first month has ended.
std::optional<ReportModel> reportModelOf(const GameState& state, const Catalog& catalog,
                                         const AppLocalizations& l10n, const Terms& terms);

// One row of the balance sheet; `key` names the row for tests and screen readers.
struct BalanceRow {
  std::string key;
  std::string label;
  Money amount;

  bool operator==(const BalanceRow&) const = default;
};

// What the player owns and owes. The liabilities are every debt net worth subtracts, the card
// balance included, so the rows add up to the net worth.
struct BalanceSheetModel {
  std::vector<BalanceRow> assets;
  std::vector<BalanceRow> liabilities;  // amounts owed, as positive amounts
  Money netWorth;

  bool operator==(const BalanceSheetModel&) const = default;
};

BalanceSheetModel balanceSheetOf(const GameState& state, const AppLocalizations& l10n);

// Passive income against the monthly bills.
struct FreedomModel {
  double ratio = 0;  // passive income / obligations; 1 without obligations
  double fill = 0;   // the ratio held within 0 and 1
  bool reached = false;
  Money passiveIncome;
  Money obligations;

  bool operator==(const FreedomModel&) const = default;
};

FreedomModel freedomOf(const GameState& state, const Catalog& catalog);

// --- The net-worth chart --------------------------------------------------------------------

// One point per month: x counts from 1, y is the net worth in whole currency units.
std::vector<QPointF> netWorthPoints(const std::vector<Money>& history);

// How many months apart the bottom axis is labelled.
int netWorthLabelStep(std::size_t values);
// The same, widened to a multiple of itself so that labels `labelWidth` wide, centred on their
// months, do not touch across a plot `plotWidth` wide.
int netWorthLabelStep(std::size_t values, double plotWidth, double labelWidth);

// Round values for the left axis's labels that span [low, high], about `count` of them.
std::vector<double> axisTicks(double low, double high, int count);

// The net worth over the finished months, or the single amount while there are fewer than
// two of them.
class NetWorthChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 170;

  NetWorthChart(AppContext& context, std::vector<Money> history, const MoneyFormat& format,
                QWidget* parent = nullptr);

  const std::vector<Money>& history() const { return history_; }
  // The chart view, or null while a single amount shows.
  QWidget* chartView() const { return chartView_; }
  // Shows another history; a chart already shown moves its line and axes to it.
  void setHistory(std::vector<Money> history);
  // From now on a chart out of sight (hidden, or scrolled out of its scroll area) leaves its
  // line and axes as they are when its history changes, and moves them once it comes into
  // sight: laying a chart out costs more than anything else on its page.
  void waitUntilSeen();
  // Whether the line and axes wait for the chart to come into sight.
  bool behind() const { return behind_; }
  // Moves the line and axes to the history if they wait and the chart can now be seen.
  void catchUp();

 protected:
  bool event(QEvent* event) override;

 private:
  // Makes the chart, or the single amount, for the history.
  void build();
  // Writes the history into the chart's line and axes.
  void plot();
  // Labels the months as far apart as the chart's width needs.
  void labelMonths();
  // Names the chart for screen readers by the history, which it always follows.
  void describe();

  AppContext& context_;
  MoneyFormat format_;
  std::vector<Money> history_;
  QWidget* shown_ = nullptr;
  QWidget* chartView_ = nullptr;
  QAreaSeries* area_ = nullptr;
  QLineSeries* line_ = nullptr;
  QCategoryAxis* months_ = nullptr;
  QCategoryAxis* amounts_ = nullptr;
  bool waitsUntilSeen_ = false;
  bool behind_ = false;
};

// --- The panel ------------------------------------------------------------------------------

// The body of the home panel and of the month-report sheet: the latest month report and,
// unless reportOnly, the home cards, the net-worth chart, the balance sheet and the freedom
// meter, each a piece that follows the game on its own. It only reads the game.
class ReportPanel : public GameView {
  Q_OBJECT

 public:
  ReportPanel(AppContext& context, bool reportOnly, QWidget* parent = nullptr);
  ~ReportPanel() override;

  bool reportOnly() const { return reportOnly_; }

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;

 private:
  bool reportOnly_;
  // The chart on the page now, told when scrolling may have brought it into sight.
  QPointer<NetWorthChart> netWorthChart_;
};

}  // namespace morvane
