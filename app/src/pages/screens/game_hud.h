#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "commands/commands.h"
#include "widgets/game_view.h"
#include "widgets/icons.h"
#include "widgets/status_colors.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace morvane {

class AppContext;
class AppLocalizations;
class Catalog;
class HudChip;
class GameEngine;
class MoneyFormat;
struct GameState;
struct Theme;

// The pixel size of text `logical` pixels high in the HUD, the bar and the rail, which keep
// their text at most 1.3 times larger than designed however large the interface.
int stripTextPx(const Theme& theme, double logical);

// What one chip of the HUD shows.
struct HudChipModel {
  QString key;  // the chip's objectName: "hud.month", "hud.cash", ...
  std::optional<IconKind> icon;
  std::optional<WellbeingBand> face;  // the wellbeing chip draws a face instead of an icon
  QString text;
  QColor colour;
  QString tooltip;
  QString spoken;  // the chip's whole label for screen readers

  bool operator==(const HudChipModel&) const = default;
};

// The HUD of the first player of a state: its five chips in order and the goals met out of
// the level's goals (none when the level has no goals). narrow: the window is below 600 wide.
struct HudModel {
  std::vector<HudChipModel> chips;
  std::optional<std::pair<int, int>> goals;  // met, total
};
HudModel hudModelOf(const GameState& state, const Catalog& catalog, const AppLocalizations& texts,
                    const MoneyFormat& money, const Theme& theme, bool narrow);

// Below this logical width the HUD shows bare numbers.
inline constexpr double kHudNarrowWidth = 600;

// The strip at the top of the game screen: a back button (key "hud.back"), the chips in a row
// that scrolls sideways, while saves fail a "not saved" mark (key "hud.notSaved") that tells
// why, and the goals button (key "hud.goals") when the level has goals.
// Follows the running session: a new state is written into the chips already shown, and the
// row is built again only when the goals button comes or goes, or when the money format, the
// language or the theme change. Shows nothing without a session.
class GameHud : public GameView {
  Q_OBJECT

 public:
  explicit GameHud(AppContext& context, QWidget* parent = nullptr);
  ~GameHud() override;

  // The back button: the game screen saves and leaves.
  void setOnExit(std::function<void()> onExit) { onExit_ = std::move(onExit); }
  // The goals button: the game screen opens the work panel.
  void setOnGoals(std::function<void()> onGoals) { onGoals_ = std::move(onGoals); }

  // The window is below the narrow width.
  bool isNarrow() const { return narrow_; }
  // The chips show their narrow texts: the window is narrow, or the wide texts would not all
  // fit in the row beside the buttons.
  bool showsNarrowTexts() const { return narrow_ || squeezed_; }
  const HudModel& view() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;

 private:
  void followWindowWidth();
  QWidget* leadingOf(const HudChipModel& chip, const GameState& state) const;
  QString leadingKeyOf(const HudChipModel& chip, const GameState& state) const;
  void write(const GameState& state);
  // The view to show: the wide one where its chips fit the row, else the narrow one.
  HudModel viewFor(const GameState& state);
  // The width the chips of a view take side by side, and the width the row leaves them.
  int chipsWidth(const HudModel& view) const;
  int chipRoom() const;
  // Whether the room the row leaves now would turn the wide chips to narrow ones or back.
  bool fitChanges() const;
  // Shows the "not saved" mark while the session's saves fail.
  void markSaves();

  std::function<void()> onExit_;
  std::function<void()> onGoals_;
  bool narrow_ = false;
  bool squeezed_ = false;
  // The width the wide chips took when last measured.
  int wideWidth_ = 0;
  HudModel view_;
  QHBoxLayout* row_ = nullptr;
  QToolButton* back_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* chips_ = nullptr;
  std::vector<HudChip*> chipWidgets_;
  HudChip* notSaved_ = nullptr;
  QPushButton* goals_ = nullptr;
  QWidget* watchedWindow_ = nullptr;
  std::vector<Subscription> watches_;
};

// The ways of covering negative cash that the engine would accept now, in the banner's order
// (liquidate, loan, card); the default payment is always offered and is not listed here.
std::vector<ShortfallMethod> acceptedShortfallCovers(const GameEngine& engine,
                                                     const GameState& state);

// Under the HUD while the game is playing and cash is below zero: what is short and the ways to
// cover it (keys "shortfall:" followed by the method: liquidate, loan, card, defaultPayment),
// each sent through runCommand. Hidden otherwise. Follows the session itself.
class ShortfallBanner : public GameView {
  Q_OBJECT

 public:
  explicit ShortfallBanner(AppContext& context, QWidget* parent = nullptr);

  // The banner applies to this state: playing, with the first player's cash below zero.
  static bool appliesTo(const GameState* state);

 protected:
  // The card with a button for every way of covering; its update shows the ones that apply.
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

}  // namespace morvane
