#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "panels/panel.h"
#include "widgets/game_view.h"

class QBoxLayout;

namespace morvane {

class AppContext;
class AppLocalizations;
class GameEngine;
struct GameState;
struct Theme;

// What the end-month button shows for a state (none: no game): enabled only while the game is
// playing and nothing blocks the month's end; its text names the first blocker ("Make your
// decision first", "Cover your shortfall first"), else "End month"; the tooltip is the reason
// or empty. While the last month end's save is unwritten (`saving`) a button free to end the
// month reads "Saving…" and takes no press; it stays enabled so that it keeps the focus.
struct EndMonthModel {
  bool enabled = false;
  QString text;
  QString tooltip;
  bool saving = false;

  bool operator==(const EndMonthModel&) const = default;
  bool takesPress() const { return enabled && !saving; }
};
EndMonthModel endMonthModelOf(const GameEngine& engine, const GameState* state, bool saving,
                              const AppLocalizations& texts);

// The font of the rail's compact label: the strip's 12, or down to 10 where a word of the text
// would not fit in `room` and be cut in two.
QFont compactLabelFont(const Theme& theme, const QString& text, int room);

// Ends the month itself (key "endMonth"; tutorial target "endMonth"): sends EndTurn through
// runCommand while what it shows allows. compact: the rail's form, the icon above at most two
// lines of text. The EndMonthControl that holds it tells it what to show.
class EndMonthButton : public QAbstractButton {
  Q_OBJECT

 public:
  EndMonthButton(AppContext& context, bool compact, QWidget* parent = nullptr);

  bool compact() const { return compact_; }
  const EndMonthModel& view() const { return view_; }
  // Most commands leave the button as it is; a new text alone asks for another layout.
  void setView(EndMonthModel view);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void send();

  AppContext& context_;
  bool compact_;
  EndMonthModel view_;
};

// The end-month button as it follows the session, the language and the theme: a new game is
// written into the button, anything else makes it anew. Focus given to it goes to the button.
class EndMonthControl : public GameView {
  Q_OBJECT

 public:
  EndMonthControl(AppContext& context, bool compact, QWidget* parent = nullptr);

  EndMonthButton* button() const { return button_; }

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;

 private:
  // What the button shows for the game, the month being saved or not.
  void present(const GameState* state);

  bool compact_;
  EndMonthButton* button_ = nullptr;
  Subscription saving_;
};

// One panel's button in the bar or the rail (key "panel:" followed by the panel's name;
// tutorial target "bar." followed by it): the panel's icon, with a dot while the badge shows,
// over its short label. Its owner decides what is selected; a click only reports.
class PanelButton : public QAbstractButton {
  Q_OBJECT

 public:
  PanelButton(AppContext& context, Panel panel, bool compact, QWidget* parent = nullptr);

  Panel panel() const { return panel_; }
  bool selected() const { return isChecked(); }
  void setSelected(bool selected);
  bool badge() const { return badge_; }
  void setBadge(bool badge);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}  // the owner sets the selection

 private:
  void relabel();

  AppContext& context_;
  Panel panel_;
  bool compact_;
  bool badge_ = false;
  std::vector<Subscription> watches_;
};

// The six panel buttons in Panel order and the end-month button, as the bar and the rail
// arrange them. The game screen tells it what is selected and whether news is new.
class PanelButtonStrip : public QWidget {
  Q_OBJECT

 public:
  void setOnOpen(std::function<void(Panel)> onOpen) { onOpen_ = std::move(onOpen); }
  void setSelected(std::optional<Panel> selected);
  void setNewsBadge(bool badge);

  std::optional<Panel> selected() const { return selected_; }
  PanelButton* button(Panel panel) const;
  // The bank button, where the game screen puts the keyboard focus.
  QWidget* firstFocus() const { return button(Panel::bank); }
  EndMonthButton* endMonthButton() const { return endMonth_->button(); }

 protected:
  PanelButtonStrip(AppContext& context, bool compact, QWidget* parent);

  AppContext& context_;
  std::array<PanelButton*, 6> buttons_{};
  std::array<QWidget*, 6> framed_{};  // each button inside its focus ring
  EndMonthControl* endMonth_ = nullptr;

 private:
  std::function<void(Panel)> onOpen_;
  std::optional<Panel> selected_;
};

// Under the city: the six buttons sharing the width and the end-month button beside them, or
// below them across the whole width when the content is narrower than 640.
class GameBottomBar : public PanelButtonStrip {
  Q_OBJECT

 public:
  explicit GameBottomBar(AppContext& context, QWidget* parent = nullptr);

  // The end-month button sits below the panel buttons.
  bool twoRows() const { return twoRows_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrange();

  QWidget* content_ = nullptr;
  QBoxLayout* outer_ = nullptr;
  bool twoRows_ = false;
  std::vector<Subscription> watches_;
};

// At the start side of a short landscape window: the six buttons in a column that scrolls
// when the height is short, and the compact end-month button always visible at the bottom.
class GameRail : public PanelButtonStrip {
  Q_OBJECT

 public:
  static constexpr int kWidth = 92;

  explicit GameRail(AppContext& context, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Subscription> watches_;
};

}  // namespace morvane
