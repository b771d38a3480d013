#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "money.h"
#include "state/state.h"
#include "ui/theme.h"
#include "widgets/common.h"
#include "widgets/icons.h"

class QChart;
class QChartView;
class QScrollArea;
class QVBoxLayout;

namespace morvane {

class AppContext;
struct GameState;

// What the market's tabs, the stock sheet and their cards share: small pure figures that the
// views show, the few label and button shapes they all use, and a page that builds its content
// afresh from the game whenever the game, the language, the money format or the theme changes.

// ---- Figures ----

// The return over about a year of a price or NAV history, as a fraction: the last point
// against the one 12 before it (the first while the history is 13 points or shorter); 0 with
// fewer than 2 points or a base of 0.
double yearReturn(const std::vector<double>& history);
// The change of the last point against the one before it; 0 with fewer than 2 points.
double monthChange(const std::vector<double>& history);
// The last `count` points, or all of them when there are no more.
std::vector<double> lastPoints(const std::vector<double>& history, std::size_t count);
std::vector<double> toReals(const std::vector<Money>& prices);

// Fund units (ten-thousandths of a unit) with exactly two decimals: 12345 is "1.23". Exact on
// the integer, halves away from zero.
QString fundUnitsText(std::int64_t units);
// A percentage in its shortest decimal form with at least one digit after the point, and "%":
// 1 is "1.0%", 0.5 is "0.5%", 0.25 is "0.25%".
QString shortPercentText(double percent);
// A whole number with the grouping of the language in use ("1,000" in English).
QString groupedNumber(std::int64_t n, const std::string& language);

// A number, percentage or amount set inside a sentence: kept left to right in Arabic and Urdu,
// where the sentence around it runs the other way.
std::string ltrRun(const std::string& text, const std::string& language);

// ---- Shapes ----

// A label in a text style, weight and colour (the theme's text colour by default), on the
// start side, wrapping unless told otherwise.
QLabel* textLabel(const Theme& theme, const QString& text, TextStyle style,
                  std::optional<int> weight = std::nullopt,
                  std::optional<QColor> colour = std::nullopt, bool wrap = true);
// textLabel's label coloured by tint, for the views that write new values into their labels.
QLabel* tintedLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight = std::nullopt,
                    std::optional<QColor> colour = std::nullopt, bool wrap = true);
// A button in one of the app's looks; "tonal" is the primary colour on a pale wash of it.
enum class ButtonLook { filled, tonal, outlined, text };
QPushButton* lookButton(const QString& text, ButtonLook look, const QString& key);
// A round tonal button with an icon; for steppers.
QPushButton* iconStepButton(const Theme& theme, IconKind icon, const QString& key,
                            const QString& accessibleName);
// A chip; checkable ones show their choice.
QPushButton* chipButton(const Theme& theme, const QString& text, const QString& key,
                        bool checkable = false, bool checked = false);
// A thin line across, in a box `height` high.
QWidget* dividerLine(const Theme& theme, double height);
// Lays the children one under another with no margins; spacing in logical pixels.
QVBoxLayout* columnOf(QWidget* host, const Theme& theme, double spacing = 0);

// Fills `host` with a view of the chart drawn bare (no legend, background, margins or input),
// its changes animated linearly over 150 ms when `animate`; the view takes the chart.
QChartView* bareChartView(QChart* chart, bool animate, QWidget* host);

// ---- Rebuilding page ----

// Writes a game into widgets built before; see RebuildingPage.
using StateUpdate = std::function<void(const GameState&)>;

// A scrolling page whose content is built from the game and kept up to date with it. A page
// that registers updates while building (keepUpdated) and names the shape of its content
// (shapeOf) writes each new game into the widgets it already has, and builds anew only when the
// shape changed (rows or parts come or go) or the language, money format, terms or theme did.
// A page without updates builds anew on every change. The scroll position and the focused
// control (by key) carry over a rebuild, so a press that changes the game leaves the player
// where they were. The content of the previous build is deleted later, so the control whose
// press caused the rebuild outlives its own handler.
class RebuildingPage : public QWidget {
  Q_OBJECT

 public:
  explicit RebuildingPage(AppContext& context, QWidget* parent = nullptr);

  AppContext& context() const { return context_; }
  // Builds the content now.
  void rebuild();
  // Brings the content up to the game of the moment, in place when its shape still fits.
  void refresh();
  QScrollArea* scrollArea() const { return scroll_; }
  // How many times the content has been built, and updated in place.
  int builds() const { return builds_; }
  int updates() const { return updates_; }

 protected:
  // Fills a fresh content widget; the margins of the column are the page's insets.
  virtual void build(QWidget* content, const Theme& theme) = 0;
  // What of the game decides which widgets the content holds; compared between changes.
  virtual QString shapeOf(const GameState& state) const;
  // While building: writes a game into the widgets just built; runs on every later change of
  // the game that keeps the shape. The build itself writes the first values.
  void keepUpdated(StateUpdate update);
  void keepUpdated(std::vector<StateUpdate>& updates);
  // For subclasses that hold a value of their own and must follow the page.
  void watchToo(Subscription subscription) { watches_.push_back(std::move(subscription)); }
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& context_;
  QScrollArea* scroll_;
  std::vector<Subscription> watches_;
  std::vector<StateUpdate> updaters_;
  // The theme the content was built with, alive as long as the updates that draw with it.
  std::shared_ptr<const Theme> theme_;
  std::optional<QString> shape_;
  bool stale_ = true;
  bool gameStale_ = false;
  int builds_ = 0;
  int updates_ = 0;
};

}  // namespace morvane
