#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "panels/panel.h"
#include "screens/game_flow.h"
#include "ui/clock.h"
#include "ui/overlay_host.h"
#include "ui/screen_layout.h"
#include "ui/screen_place.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;

namespace morvane {

class AppContext;
class CityArea;
class ControllerHints;
class GameBottomBar;
class GameHud;
class GameRail;
class PanelButtonStrip;
class PanelView;
class ShortfallBanner;
class TutorialOverlay;
struct Theme;

// What the screen shows of the panels for one arrangement: the panel in the side pane (none:
// no pane), whether the pane offers to close it, and the button highlighted in the bar or rail.
struct PanelPlacement {
  std::optional<Panel> pane;
  bool closable = false;
  std::optional<Panel> highlighted;

  bool operator==(const PanelPlacement&) const = default;
};
PanelPlacement panelPlacement(GameLayout layout, std::optional<Panel> open);

// The panel a step through the panels opens: from the open one (work when none is open in the
// pane layout) by delta, wrapping; without a current panel, work for a step back and bank for
// a step forward.
Panel panelAfter(std::optional<Panel> current, GameLayout layout, int delta);

// The route "/play": the running game. The head-up display, the shortfall banner while cash is
// short, the city area (the building grid while the city view is off) with the open panel in a
// side pane, and the bar of panel buttons and end-month button under it, or the rail at the
// start side in a short landscape window. Narrow windows show panels in a bottom sheet. Keys N
// (end month), G (goals) and 1 to 6 (the panels) work while the focus is inside the screen.
// Without a running game only a Back button (key "play.back") to the title shows.
class GameScreen : public QWidget {
  Q_OBJECT

 public:
  explicit GameScreen(AppContext& context, QWidget* parent = nullptr);
  GameScreen(AppContext& context, GameDialogs dialogs, QWidget* parent = nullptr);
  ~GameScreen() override;

  // Opens a panel: in the pane, or in a sheet in the sheet layout. Plays the opening sound.
  void openPanel(Panel panel);
  // Opens the panel delta steps from the current one.
  void cycle(int delta);
  // Ends the month when the game is playing and nothing blocks it.
  void endMonth();

  std::optional<GameLayout> layoutKind() const { return layout_; }
  std::optional<Panel> currentPanel() const { return panel_; }
  PanelPlacement placement() const;
  bool newsBadge() const;
  std::int64_t newsSeenMonth() const { return newsSeenMonth_; }

  GameFlow& flow() { return *flow_; }
  CityArea* cityArea() const { return city_; }
  PanelView* paneView() const { return paneView_; }
  PanelButtonStrip* panelButtons() const;
  QWidget* hud() const { return hud_; }
  // The sheet showing a panel, if any.
  Overlay* sheet() const { return sheet_; }
  PanelView* sheetView() const;
  // Whether all that is built ahead at rest is ready, the city beside the pane with it.
  bool preparedAhead() const { return prepared_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The screen's Tab stops: the head-up display, the banner, the city area, the panel buttons,
  // the side pane's panel, and End month last, each in reading order.
  std::vector<QWidget*> tabStops() const;
  void buildNoGame();
  void buildGame();
  void installIntents();
  void sessionChanged(const std::optional<GameSession>& previous,
                      const std::optional<GameSession>& next);
  void followLayout(GameLayout layout);
  // cityNextFrame: the city shows the change a frame later, not in the frame that shows it.
  void refresh(bool cityNextFrame = false);
  void showCity();
  void placePanels();
  // The side pane's width and margins for the window's size.
  void sizePane();
  // The room a panel shown in the side pane has, also while the pane is closed; empty where
  // panels open in a sheet.
  QSize paneRoom();
  void showSheet(Panel panel);
  // The panel's view, built the first time it is asked for and kept for the next, started
  // afresh when it was out of sight.
  PanelView* viewOf(Panel panel, std::function<void()> onClose);
  // Puts a view that a sheet held back among the kept ones, or lets it go with the sheet when
  // it is no longer the one kept.
  void shelve(PanelView* view);
  // Lets every kept view go: they were built for another theme, language or game.
  void dropViews();
  // The panels out of sight, made ahead for the look the window is leaving.
  void dropShelved();
  // Has the window's idle queue make ready, out of sight, what the screen will show: the help,
  // then each panel not yet built or behind the game, then the city beside the pane.
  void prepareAgain();
  bool prepareHelp();
  bool preparePanels();
  bool prepareCity();
  // The city area, made ready again beside the pane whenever the player moves its camera.
  CityArea* makeCity();
  void closeSheetForLayout();
  // Makes the arrows and the D-pad from the bar or rail toward the side pane enter the panel.
  void leadIntoPane(QWidget* strip, bool rail);
  // Keeps the arrows and the D-pad inside the side pane's panel while it has a control that way.
  void keepMovesInPane();
  // entering: the screen has just opened, and a focus the page stack handed it (its first
  // control, the way out) is no choice of the player's.
  void focusFirstPanel(bool entering = false);
  void later(std::function<void()> fn);
  void retheme();
  void showHint();
  // The hint for the input mode the player just took up, once nothing lies over the city.
  void hintAfterInput();
  void fitHint();
  // Hides the hint while the tutorial's bubble lies over it: a piece of it would peek out.
  void yieldHint();
  bool onTop() const;
  // Puts the focus back where the player left the screen before a page covered it, once the
  // controls there were made anew (a new theme or language chosen in Settings).
  void comeBack();
  GameLayout measure() const;
  const GameState* state() const;

  AppContext& context_;
  GameFlow* flow_ = nullptr;
  bool hasGame_ = false;

  std::optional<Panel> panel_;
  std::optional<GameLayout> layout_;
  std::int64_t newsSeenMonth_ = 0;

  QWidget* hud_ = nullptr;
  QWidget* banner_ = nullptr;
  CityArea* city_ = nullptr;
  QLabel* hint_ = nullptr;
  QPointer<TutorialOverlay> tutorial_;  // the window's, found when the screen first shows
  QWidget* cityBox_ = nullptr;
  QWidget* paneBox_ = nullptr;
  QFrame* paneCard_ = nullptr;
  // The pane's panels, within the card.
  QWidget* paneStack_ = nullptr;
  PanelView* paneView_ = nullptr;
  // Every panel's view once built, one at most in sight: in the pane, or in the sheet.
  std::array<QPointer<PanelView>, kPanels.size()> views_;
  std::unique_ptr<Clock::Timer> cityLater_;
  // The hint follows a change of input mode in the frame after the input's own.
  std::unique_ptr<Clock::Timer> hintLater_;
  QMetaObject::Connection hintUncovered_;
  bool prepared_ = false;
  // The control the player was last on, and where to find its like after a rebuild out of sight:
  // in the pane's panel (with the panel) or elsewhere on the screen.
  QPointer<QWidget> leftAt_;
  struct ReturnPlace {
    ScreenPlace place;
    std::optional<Panel> panel;
    QPointer<QWidget> control;  // the one left, while it lives
    QStringList tabs;           // the tabs chosen in the pane's panel
  };
  std::optional<ReturnPlace> comeBackTo_;
  QWidget* bar_ = nullptr;  // the bottom bar and the rail, made when first needed
  QWidget* rail_ = nullptr;
  ControllerHints* hints_ = nullptr;
  QPointer<Overlay> sheet_;
  std::optional<Panel> sheetPanel_;
  bool sheetClosingForLayout_ = false;

  QWidget* content_ = nullptr;
  QBoxLayout* outer_ = nullptr;
  QBoxLayout* column_ = nullptr;
  QBoxLayout* body_ = nullptr;
  std::shared_ptr<const Theme> theme_;
  std::vector<Subscription> gameWatches_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
