#include "screens/game_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app_localizations.h"
#include "audio/game_audio.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "input/intents.h"
#include "input/spatial_focus.h"
#include "panels/panel_view.h"
#include "screens/building_grid.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/idle_queue.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_place.h"
#include "ui/theme.h"
#include "widgets/controller_hints.h"
#include "widgets/controls_help.h"
#include "widgets/icons.h"
#include "widgets/still_label.h"
#include "widgets/tutorial_overlay.h"

#include "screens/game_bar.h"
#include "screens/game_hud.h"

namespace morvane {

namespace {

// The sheet's content asks for the whole window; the sheet holds it to its share.
class SheetPanel final : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override {
    const QWidget* top = window();
    return QSize(QWidget::sizeHint().width(), top ? top->height() : 800);
  }
};

// Holds the side pane's panels, one in sight, each filling it. Without a layout of its own: a
// panel shown again asks the layouts above for room only when its size hints differ from the
// last one's, where a layout would lay out the whole window anew on every showing.
class PaneStack final : public QWidget {
 public:
  using QWidget::QWidget;

  void hold(QWidget* view) {
    if (view->parentWidget() != this) view->setParent(this);
    view->setGeometry(rect());
  }

  QSize sizeHint() const override {
    const QWidget* view = shown();
    return view ? view->sizeHint() : QSize();
  }
  QSize minimumSizeHint() const override {
    const QWidget* view = shown();
    return view ? view->minimumSizeHint() : QSize(0, 0);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      const std::pair<QSize, QSize> hints{sizeHint(), minimumSizeHint()};
      if (hints != hints_) {
        hints_ = hints;
        updateGeometry();
      }
    }
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    for (QWidget* view : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      view->setGeometry(rect());
  }

 private:
  const QWidget* shown() const {
    for (const QWidget* view : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!view->isHidden()) return view;
    return nullptr;
  }

  std::pair<QSize, QSize> hints_;
};

constexpr double kSheetShare = 0.92;
// A frame of the city after the panel's.
constexpr int kCityAfterPaneMs = 16;

}  // namespace

PanelPlacement panelPlacement(GameLayout layout, std::optional<Panel> open) {
  switch (layout) {
    case GameLayout::sheet:
      return {};
    case GameLayout::rail:
      return {open, open.has_value(), open};
    case GameLayout::pane: {
      const Panel shown = open.value_or(Panel::work);
      return {shown, false, shown};
    }
  }
  return {};
}

Panel panelAfter(std::optional<Panel> current, GameLayout layout, int delta) {
  if (!current && layout == GameLayout::pane) current = Panel::work;
  if (current) return cyclePanel(*current, delta);
  return delta < 1 ? Panel::work : Panel::bank;
}

GameScreen::GameScreen(AppContext& context, QWidget* parent)
    : GameScreen(context, GameDialogs::standard(context), parent) {}

GameScreen::GameScreen(AppContext& context, GameDialogs dialogs, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("screen.play"));
  setProperty("role", "screen");
  setAttribute(Qt::WA_StyledBackground);
  auto* host = new QVBoxLayout(this);
  host->setContentsMargins(0, 0, 0, 0);
  host->setSpacing(0);

  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && isAncestorOf(now) && isVisible()) leftAt_ = now;
  });
  flow_ = new GameFlow(context_, this, std::move(dialogs));
  flow_->onPayday = [this] {
    if (city_) city_->payday();
  };
  flow_->onCelebrate = [this] {
    if (city_) city_->celebrate();
  };
  flow_->onEarlierGame = [this] { newsSeenMonth_ = 0; };

  theme_ = context_.theme().get();
  watches_.push_back(context_.session().state().listen(
      [this](const std::optional<GameSession>& previous, const std::optional<GameSession>& next) {
        sessionChanged(previous, next);
      }));
  // Told once when saves start failing; the HUD's mark stays until one succeeds.
  // A save the disk holds up leaves "Saving…" on the end-month control: the player hears why.
  watches_.push_back(context_.session().monthSaveSlow().listen([this](bool before, bool now) {
    if (now && !before)
      if (OverlayHost* host = OverlayHost::of(this))
        host->showMessage(qs(context_.texts().saveStillRunning()));
  }));
  watches_.push_back(context_.session().saveFailure().listen(
      [this](const std::optional<SaveFailure>& before, const std::optional<SaveFailure>& now) {
        if (now && !before) showSaveFailure(context_, this, *now);
      }));
  watches_.push_back(context_.theme().watch([this](const std::shared_ptr<const Theme>& next) {
    // The focus emphasis alone changes with every switch between mouse and keys; the parts
    // here follow only what they draw with.
    const bool same = theme_ && next && theme_->brightness == next->brightness &&
                      theme_->scale == next->scale && theme_->highContrast == next->highContrast;
    theme_ = next;
    if (!same) retheme();
  }));
  watches_.push_back(context_.l10n().watch([this](const auto&) { retheme(); }));
  installIntents();

  const auto& session = context_.session().get();
  if (session)
    buildGame();
  else
    buildNoGame();

  later([this] {
    if (const GameState* now = state(); now && now->status == GameStatus::playing)
      context_.tutorial().maybeStart(now->levelId, now->month);
    focusFirstPanel(true);
    flow_->processQueue();
  });
}

GameScreen::~GameScreen() {
  context_.tutorial().cancel();
  // A panel's sheet goes with the screen, unless the whole window is going.
  if (sheet_ && OverlayHost::of(this)) sheet_->close();
}

const GameState* GameScreen::state() const {
  const auto& session = context_.session().get();
  return session ? session->state.get() : nullptr;
}

GameLayout GameScreen::measure() const {
  return ScreenLayout(logicalSize(QSizeF(size()), context_.uiScale().get())).game();
}

void GameScreen::later(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool GameScreen::onTop() const {
  if (!isVisible()) return false;
  const QWidget* page = context_.router().currentPage();
  if (page && page != this) return false;
  const OverlayHost* host = OverlayHost::of(this);
  return !host || host->depth() == 0;
}

void GameScreen::buildNoGame() {
  hasGame_ = false;
  gameWatches_.clear();
  if (sheet_) sheet_->close();
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  dropViews();
  hud_ = banner_ = bar_ = rail_ = nullptr;
  city_ = nullptr;
  // A change of input just before the game was left has the hint follow it later.
  hintLater_.reset();
  if (hintUncovered_) disconnect(std::exchange(hintUncovered_, {}));
  hint_ = nullptr;
  cityBox_ = paneBox_ = nullptr;
  paneCard_ = nullptr;
  paneStack_ = nullptr;
  hints_ = nullptr;
  outer_ = column_ = body_ = nullptr;
  layout_.reset();

  const Theme& theme = *context_.theme().get();
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  auto* back =
      new QPushButton(paintedIcon(IconKind::back, theme.primary), qs(context_.texts().back()));
  back->setObjectName(QStringLiteral("play.back"));
  back->setProperty("variant", "text");
  connect(back, &QPushButton::clicked, this, [this] { context_.router().go(QStringLiteral("/")); });
  column->addStretch(1);
  column->addWidget(back, 0, Qt::AlignCenter);
  column->addStretch(1);
  layout()->addWidget(content_);
}

void GameScreen::buildGame() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  hasGame_ = true;
  gameWatches_.clear();
  layout_.reset();
  dropViews();
  hud_ = banner_ = bar_ = rail_ = nullptr;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();

  content_ = new QWidget;
  outer_ = new QHBoxLayout(content_);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  auto* columnBox = new QWidget;
  column_ = new QVBoxLayout(columnBox);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  outer_->addWidget(columnBox, 1);

  auto* hud = new GameHud(context_);
  hud->setOnExit([this] { flow_->exit(); });
  hud->setOnGoals([this] { openPanel(Panel::work); });
  hud_ = hud;
  banner_ = new ShortfallBanner(context_);
  column_->addWidget(hud_);
  column_->addWidget(banner_);

  auto* bodyBox = new QWidget;
  body_ = new QHBoxLayout(bodyBox);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  cityBox_ = new QWidget;
  cityBox_->setObjectName(QStringLiteral("cityArea"));
  cityBox_->installEventFilter(this);
  auto* stack = new QGridLayout(cityBox_);
  stack->setContentsMargins(0, 0, 0, 0);
  city_ = makeCity();
  stack->addWidget(city_, 0, 0);
  // Placed by hand over the city, outside the layout: its one-line width must never hold the
  // city, and with it the window, wider than the room there is. The clouds pass beneath it, so
  // it is painted with their frames: from a picture.
  hint_ = new StillLabel(cityBox_);
  hint_->setObjectName(QStringLiteral("hub.hint"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_->setWordWrap(true);
  hint_->setAlignment(Qt::AlignCenter);
  city_->keepClearOf(hint_);
  body_->addWidget(cityBox_, 1);

  paneBox_ = new QWidget;
  paneBox_->setObjectName(QStringLiteral("sidePane"));
  paneBox_->setProperty(TutorialOverlay::kReadBesideProperty, true);
  auto* paneLayout = new QVBoxLayout(paneBox_);
  paneCard_ = new QFrame;
  paneCard_->setProperty("role", "card");
  auto* cardLayout = new QVBoxLayout(paneCard_);
  cardLayout->setContentsMargins(theme.px(2), theme.px(6), theme.px(2), theme.px(6));
  paneStack_ = new PaneStack;
  paneStack_->setObjectName(QStringLiteral("sidePane.panels"));
  cardLayout->addWidget(paneStack_);
  paneLayout->addWidget(paneCard_);
  keepMovesInPane();
  paneBox_->hide();
  body_->addWidget(paneBox_);
  column_->addWidget(bodyBox, 1);

  hints_ = new ControllerHints({}, context_.inputMode().state(), context_.isTv(),
                               context_.padFamily().state(), context_.theme());
  column_->addWidget(hints_);
  retheme();

  gameWatches_.push_back(context_.inputMode().state().watch([this](InputMode) {
    // The input that changed the mode (a click after keys) has its frame to itself: the hint
    // redraws the city beneath it, and follows in the next.
    if (hintLater_)
      hintLater_->restart(kCityAfterPaneMs);
    else
      hintLater_ =
          context_.clock().singleShot(kCityAfterPaneMs, this, [this] { hintAfterInput(); });
  }));
  layout()->addWidget(content_);
  (void)texts;
  followLayout(measure());
}

void GameScreen::retheme() {
  if (!hasGame_) return;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  hint_->setFont(theme.font(TextStyle::labelLarge, QFont::DemiBold));
  QColor pill = theme.surface;
  pill.setAlphaF(0.85f);
  hint_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; "
                                      "padding: %4px %5px; }")
                           .arg(pill.name(QColor::HexArgb), theme.onSurface.name())
                           .arg(theme.px(14))
                           .arg(theme.px(6))
                           .arg(theme.px(14)));
  showHint();
  hints_->setHints({
      {{PadButton::a}, qs(texts.controlsSelect())},
      {{PadButton::y}, qs(texts.endMonth())},
      {{PadButton::x}, qs(texts.goalsTitle())},
      {{PadButton::leftBumper, PadButton::rightBumper}, qs(texts.hintBuildings())},
      {{PadButton::start}, qs(texts.hintMenu())},
  });
  // The panel's header and the grid draw with the theme and the language of their making; the
  // panel made anew keeps the player's place in it.
  // Covered by a page (Settings, where the change was made), the screen keeps no focus of its
  // own: the place is where the player left it, for when it shows again.
  const bool covered = !isVisible();
  const QWidget* focus = covered ? leftAt_.data() : QApplication::focusWidget();
  const ScreenPlace panePlace = ScreenPlace::of(paneView_, focus);
  // The panel made anew opens on its first tab; the player's ones are chosen again.
  QStringList paneTabs;
  if (paneView_)
    for (auto* tab : paneView_->findChildren<QAbstractButton*>())
      if (tab->isChecked() && tab->parentWidget() &&
          tab->parentWidget()->property(kTabRowProperty).toBool())
        paneTabs << tab->objectName();
  const bool hadPane = paneView_ != nullptr;
  const Panel panePanel = paneView_ ? paneView_->panel() : Panel::bank;
  if (covered && focus && isAncestorOf(focus) && !(paneView_ && paneView_->isAncestorOf(focus)))
    comeBackTo_ = {ScreenPlace::of(this, focus), std::nullopt, leftAt_, {}};
  dropViews();
  if (city_ && qobject_cast<BuildingGrid*>(city_)) {
    auto* grid = makeCity();
    static_cast<QGridLayout*>(cityBox_->layout())->replaceWidget(city_, grid);
    city_->deleteLater();
    city_ = grid;
    hint_->raise();
  }
  refresh();
  if (covered && hadPane && panePlace.hadFocus())
    comeBackTo_ = {panePlace, panePanel, leftAt_, paneTabs};
  else if (hadPane && paneView_ && paneView_->panel() == panePanel)
    panePlace.restore(paneView_);
}

void GameScreen::comeBack() {
  const std::optional<ReturnPlace> place = std::exchange(comeBackTo_, std::nullopt);
  if (!place || !onTop()) return;
  // The control the player left is still there: the page stack gave it back already.
  if (place->control && QApplication::focusWidget() == place->control) return;
  const bool inPane = place->panel && paneView_ && paneView_->panel() == *place->panel;
  if (inPane)
    for (const QString& key : place->tabs)
      if (auto* tab = paneView_->findChild<QAbstractButton*>(key); tab && !tab->isChecked())
        tab->click();
  const bool back =
      place->panel ? inPane && place->place.restore(paneView_) : place->place.restore(this);
  if (!back) focusFirstPanel(true);
}

void GameScreen::installIntents() {
  IntentHandlers& handlers = IntentHandlers::of(this);
  const auto playing = [this](const auto&) { return hasGame_; };
  handlers.on<EndMonthIntent>([this](const EndMonthIntent&) { endMonth(); }, playing);
  handlers.on<GoalsIntent>([this](const GoalsIntent&) { openPanel(Panel::work); }, playing);
  handlers.on<CyclePanelIntent>([this](const CyclePanelIntent& i) { cycle(i.step); }, playing);
  handlers.on<ZoomCityIntent>(
      [this](const ZoomCityIntent& i) {
        if (city_ && city_->ready()) city_->zoomBy(i.factor);
      },
      playing);
  handlers.on<PanCityIntent>(
      [this](const PanCityIntent& i) {
        if (city_ && city_->ready()) city_->panBy(-i.offset);
      },
      playing);
  handlers.on<GameMenuIntent>([this](const GameMenuIntent&) { flow_->showMenu(); }, playing);
}

void GameScreen::sessionChanged(const std::optional<GameSession>& previous,
                                const std::optional<GameSession>& next) {
  if (!next) {
    if (hasGame_) buildNoGame();
    return;
  }
  if (!hasGame_) buildGame();
  flow_->sessionChanged(previous, next);
  // A month's end shows in the panels and the bar first, and the city's changed lots in its
  // frame after: unless a dialog comes over the window, which must show them beneath it.
  const bool monthEnded = previous && previous->state->month < next->state->month;
  // What the change left behind out of sight (a tab not chosen, a panel not open) catches up at
  // the next rest rather than as it shows: a late game's deposits took 15 ms on the click.
  if (previous && previous->state != next->state) prepared_ = false;
  refresh(monthEnded && !flow_->dialogComing());
}

void GameScreen::showCity() {
  if (const GameState* now = state(); hasGame_ && now)
    city_->showState(*now, newsBadge(), placement().highlighted);
}

PanelPlacement GameScreen::placement() const {
  return panelPlacement(layout_.value_or(GameLayout::sheet), panel_);
}

bool GameScreen::newsBadge() const {
  const GameState* now = state();
  return now && newsSeenMonth_ < now->month;
}

PanelButtonStrip* GameScreen::panelButtons() const {
  QWidget* strip = layout_ == GameLayout::rail ? rail_ : bar_;
  return static_cast<PanelButtonStrip*>(strip);
}

PanelView* GameScreen::sheetView() const {
  return sheet_ ? sheet_->content()->findChild<PanelView*>() : nullptr;
}

void GameScreen::refresh(bool cityNextFrame) {
  if (!hasGame_) return;
  if (!prepared_) prepareAgain();
  if (cityNextFrame) {
    // The panel's frame draws the panel alone: the city's highlight and labels redraw much of
    // it, and follow in its next frame.
    if (cityLater_)
      cityLater_->restart(kCityAfterPaneMs);
    else
      cityLater_ = context_.clock().singleShot(kCityAfterPaneMs, this, [this] { showCity(); });
  } else {
    showCity();
  }
  const PanelPlacement place = placement();
  if (PanelButtonStrip* strip = panelButtons()) {
    strip->setSelected(place.highlighted);
    strip->setNewsBadge(newsBadge());
  }
  placePanels();
}

void GameScreen::placePanels() {
  const PanelPlacement place = placement();
  if (!place.pane) {
    paneBox_->hide();
    if (paneView_) {
      paneView_->hide();
      paneView_ = nullptr;
    }
    return;
  }
  const bool closable = paneView_ && paneView_->closeButton();
  if (!paneView_ || paneView_->panel() != *place.pane || closable != place.closable) {
    // A focus inside the panel that goes moves to the new panel's button, not to whatever Qt
    // would find next (the back arrow).
    QWidget* focus = QApplication::focusWidget();
    const bool focusGoes =
        paneView_ && paneView_->panel() != *place.pane && focus && paneView_->isAncestorOf(focus);
    if (focusGoes)
      if (PanelButtonStrip* strip = panelButtons())
        if (QWidget* button = strip->button(*place.pane); button && button->isVisible())
          button->setFocus(Qt::OtherFocusReason);
    std::function<void()> onClose;
    if (place.closable)
      onClose = [this] {
        // Closed by keys from its ×, the focus goes back to the panel's own button, as when
        // the button closes it, not to whatever Qt finds after the × (the back arrow).
        QWidget* focus = QApplication::focusWidget();
        PanelButtonStrip* strip = panelButtons();
        if (panel_ && strip && paneView_ && focus && paneView_->isAncestorOf(focus))
          if (QWidget* button = strip->button(*panel_); button && button->isVisible())
            button->setFocus(Qt::OtherFocusReason);
        panel_.reset();
        refresh();
      };
    if (paneView_ && paneView_->panel() == *place.pane) {
      paneView_->setOnClose(std::move(onClose));
    } else {
      if (paneView_) paneView_->hide();
      paneView_ = viewOf(*place.pane, std::move(onClose));
      static_cast<PaneStack*>(paneStack_)->hold(paneView_);
      paneView_->show();
    }
  }
  sizePane();
  paneBox_->show();
}

void GameScreen::sizePane() {
  const Theme& theme = *context_.theme().get();
  const ScreenLayout screen(logicalSize(QSizeF(size()), context_.uiScale().get()));
  paneBox_->setFixedWidth(theme.px(screen.paneWidth()));
  // The gap is at the window's edge, on the end side in either reading direction.
  const int edge = theme.px(12);
  paneBox_->layout()->setContentsMargins(isRightToLeft() ? edge : 0, theme.px(8),
                                         isRightToLeft() ? 0 : edge, theme.px(8));
}

QSize GameScreen::paneRoom() {
  if (layout_ == GameLayout::sheet) return {};
  if (paneBox_->isVisible()) return paneCard_->layout()->contentsRect().size();
  // A rail with no panel open: the room the pane's card will give once it opens beside the city.
  sizePane();
  // Placed where the body's layout will put it, so that what it holds is laid out at its own size
  // when it is painted out of sight.
  QWidget* body = paneBox_->parentWidget();
  const int paneWidth = paneBox_->minimumWidth();
  const QRect end(body->width() - paneWidth, 0, paneWidth, body->height());
  paneBox_->setGeometry(QStyle::visualRect(body->layoutDirection(), body->rect(), end));
  paneCard_->ensurePolished();
  const QMargins box = paneBox_->layout()->contentsMargins();
  const QMargins card = paneCard_->contentsMargins() + paneCard_->layout()->contentsMargins();
  const int width =
      paneBox_->minimumWidth() - box.left() - box.right() - card.left() - card.right();
  const int height =
      cityBox_->parentWidget()->height() - box.top() - box.bottom() - card.top() - card.bottom();
  return QSize(std::max(0, width), std::max(0, height));
}

void GameScreen::followLayout(GameLayout layout) {
  if (!hasGame_) return;
  const std::optional<GameLayout> previous = layout_;
  layout_ = layout;
  if (previous == layout) return;

  // The bar under the city, or the rail at the start side in a short landscape window.
  const bool rail = layout == GameLayout::rail;
  // A panel button that goes with its strip hands the focus to the first one of the other
  // strip, not to whatever Qt finds next (the back arrow).
  QWidget* going = rail ? static_cast<QWidget*>(bar_) : static_cast<QWidget*>(rail_);
  QWidget* focus = QApplication::focusWidget();
  const bool focusGoes = going && going->isVisible() && focus && going->isAncestorOf(focus);
  if (rail && !rail_) {
    auto* made = new GameRail(context_);
    made->setOnOpen([this](Panel panel) {
      // The rail's button of the open panel closes it.
      if (panel_ == panel) {
        panel_.reset();
        refresh();
      } else {
        openPanel(panel);
      }
    });
    rail_ = made;
    leadIntoPane(rail_, true);
    outer_->insertWidget(0, rail_);
  }
  if (!rail && !bar_) {
    auto* made = new GameBottomBar(context_);
    made->setOnOpen([this](Panel panel) { openPanel(panel); });
    bar_ = made;
    leadIntoPane(bar_, false);
    column_->insertWidget(column_->indexOf(hints_), bar_);
  }
  if (rail_) rail_->setVisible(rail);
  if (bar_) bar_->setVisible(!rail);

  if (layout != GameLayout::sheet && sheet_) closeSheetForLayout();
  refresh();
  if (!previous) return;
  if (focusGoes) focusFirstPanel(true);
  later([this] { focusFirstPanel(); });
  if (layout == GameLayout::sheet && panel_) {
    later([this] {
      if (onTop() && layout_ == GameLayout::sheet && panel_ && !sheet_) showSheet(*panel_);
    });
  }
}

void GameScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!hasGame_) return;
  followLayout(measure());
  if (paneBox_ && paneBox_->isVisible()) placePanels();
  fitHint();
  // The city beside the pane is made ready again at the window's new size.
  prepareAgain();
  // A shorter pane would leave the control of a player on keys or a pad below its fold, the
  // focus out of sight; the pointer's place in the pane is left where the wheel put it.
  later([this] {
    QWidget* focus = QApplication::focusWidget();
    if (context_.inputMode().get() == InputMode::pointer || !paneView_ || !focus ||
        !paneView_->isAncestorOf(focus))
      return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    revealInScrollAreas(focus);
  });
}

void GameScreen::showHint() {
  if (!hint_) return;
  // Pointing at a building, or moving to it with keys or a pad.
  const AppLocalizations& texts = context_.texts();
  const bool pointer = context_.inputMode().get() == InputMode::pointer && !context_.isTv();
  hint_->setText(qs(pointer ? texts.hubHint() : texts.hubHintSelect()));
  fitHint();
}

void GameScreen::hintAfterInput() {
  // Under a dialog or a sheet the new hint would redraw the city beneath it, and the window would
  // come back from beneath the layer only as the city repainted: it waits until they are gone.
  OverlayHost* host = OverlayHost::of(this);
  if (!host || host->depth() == 0) {
    showHint();
    return;
  }
  if (hintUncovered_) return;
  hintUncovered_ = connect(host, &OverlayHost::depthChanged, this, [this](int depth) {
    if (depth > 0) return;
    disconnect(std::exchange(hintUncovered_, {}));
    showHint();
  });
}

void GameScreen::fitHint() {
  // One line when the city area is wide enough, else wrapped to its width less the margins.
  const Theme& theme = *context_.theme().get();
  const int room = std::max(theme.px(120), cityBox_->width() - 2 * theme.px(16));
  hint_->ensurePolished();
  const QMargins margins = hint_->contentsMargins();
  const int line =
      hint_->fontMetrics().horizontalAdvance(hint_->text()) + margins.left() + margins.right() + 2;
  const int width = std::min(line, room);
  const int x = (cityBox_->width() - width) / 2;
  hint_->setGeometry(x, theme.px(8), width, hint_->heightForWidth(width));
  yieldHint();
}

void GameScreen::yieldHint() {
  if (!hint_) return;
  const QRect bubble = tutorial_ ? tutorial_->bubbleOnScreen() : QRect();
  // The bubble's shadow reaches past its edge: a hint just beside it looks cut off too.
  const int reach = context_.theme().get()->px(8);
  const QRect hint(hint_->mapToGlobal(QPoint(0, 0)), hint_->size());
  const bool covered =
      !bubble.isNull() && bubble.adjusted(-reach, -reach, reach, reach).intersects(hint);
  hint_->setVisible(!covered);
}

void GameScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After the page stack has handed the focus back, which it cannot for controls made anew.
  if (comeBackTo_) later([this] { comeBack(); });
  if (!tutorial_)
    if ((tutorial_ = window()->findChild<TutorialOverlay*>()))
      connect(tutorial_, &TutorialOverlay::bubbleMoved, this, &GameScreen::yieldHint);
  if (hasGame_) followLayout(measure());
  yieldHint();
  prepareAgain();
  if (flow_) flow_->lookAheadLater();
}

void GameScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Covered by a page (Settings): where the player was, for when the screen shows again. What
  // changes meanwhile (the currency) may make that control anew, and the page stack would hand
  // the focus to the screen's first control, the way out.
  if (event->spontaneous() || !hasGame_ || comeBackTo_ || !leftAt_ || !isAncestorOf(leftAt_))
    return;
  comeBackTo_ = {ScreenPlace::of(this, leftAt_), std::nullopt, leftAt_, {}};
}

void GameScreen::openPanel(Panel panel) {
  if (!hasGame_) return;
  context_.audio().play(Sfx::open);
  if (const GameState* now = state(); panel == Panel::news && now) newsSeenMonth_ = now->month;
  if (measure() == GameLayout::sheet) {
    showSheet(panel);
  } else {
    panel_ = panel;
  }
  refresh(true);
}

void GameScreen::cycle(int delta) {
  openPanel(panelAfter(panel_, layout_.value_or(measure()), delta));
}

void GameScreen::endMonth() {
  const GameState* now = state();
  if (!now || now->status != GameStatus::playing) return;
  if (!context_.engine().endTurnBlockers(*now).empty()) return;
  // The end-month control shows the last month being saved; no press is kept for later.
  if (context_.session().monthSaving().get()) return;
  runCommand(context_, this, Command(kPlayerId, EndTurn{}));
}

void GameScreen::showSheet(Panel panel) {
  panel_ = panel;
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  auto* content = new SheetPanel;
  content->setObjectName(QStringLiteral("panelSheet"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  PanelView* view = viewOf(panel, {});
  if (view == paneView_) paneView_ = nullptr;
  column->addWidget(view);
  view->show();
  Overlay* overlay = host->openSheet(content, kSheetShare, true);
  sheet_ = overlay;
  sheetPanel_ = panel;
  IntentHandlers& handlers = IntentHandlers::of(content);
  handlers.on<CyclePanelIntent>([this, overlay](const CyclePanelIntent& i) {
    overlay->close();
    cycle(i.step);
  });
  handlers.on<DismissIntent>([overlay](const DismissIntent&) { overlay->close(); });
  connect(overlay, &Overlay::closed, this, [this, overlay, panel, view = QPointer(view)](int) {
    shelve(view);
    const bool forLayout = sheetClosingForLayout_ && sheet_ == overlay;
    if (sheet_ == overlay) {
      sheet_ = nullptr;
      sheetPanel_.reset();
    }
    sheetClosingForLayout_ = sheetClosingForLayout_ && !forLayout;
    if (forLayout) return;
    // Whatever closed it; a step to another panel may have opened a new sheet meanwhile.
    later([this, panel] {
      if (layout_ == GameLayout::sheet && panel_ == panel && !sheet_) {
        panel_.reset();
        refresh();
      }
      // A body may have taken the focus that the sheet would have given back.
      focusFirstPanel();
    });
  });
}

PanelView* GameScreen::viewOf(Panel panel, std::function<void()> onClose) {
  QPointer<PanelView>& kept = views_[static_cast<std::size_t>(panel)];
  // A tab's frame draws the tab alone; the city's step waits for the next.
  const auto holdingCity = [this](PanelView* view) {
    connect(view, &PanelView::tabChosen, this, [this] {
      if (city_) city_->holdFrame();
    });
    connect(view, &PanelView::roomChanged, this, [this] { prepareAgain(); });
    return view;
  };
  // Still in a sheet that shows it: this one is made for once.
  if (kept && Overlay::of(kept))
    return holdingCity(new PanelView(context_, panel, std::move(onClose)));
  if (!kept) {
    kept = holdingCity(new PanelView(context_, panel, std::move(onClose), paneStack_));
    static_cast<PaneStack*>(paneStack_)->hold(kept);
    // Until asked for: a pane that opens for the first time would show every child it has.
    kept->hide();
    return kept;
  }
  kept->setOnClose(std::move(onClose));
  kept->startAfresh();
  return kept;
}

void GameScreen::shelve(PanelView* view) {
  if (!view || !paneStack_ || views_[static_cast<std::size_t>(view->panel())] != view) return;
  view->hide();
  static_cast<PaneStack*>(paneStack_)->hold(view);
}

void GameScreen::dropViews() {
  for (QPointer<PanelView>& view : views_) {
    // One in a sheet goes with the sheet.
    if (view && !Overlay::of(view)) {
      view->hide();
      view->deleteLater();
    }
    view = nullptr;
  }
  paneView_ = nullptr;
  prepareAgain();
}

void GameScreen::dropShelved() {
  // The one in the pane stays: the new look rebuilds it where the player left it.
  for (QPointer<PanelView>& view : views_)
    if (view && view != paneView_ && view->isHidden() && !Overlay::of(view)) delete view.data();
}

CityArea* GameScreen::makeCity() {
  CityArea* city = makeCityArea(context_, [this](Panel panel) { openPanel(panel); });
  // What the city made ready for the pane was for the camera it had: made again at the next rest.
  connect(city, &CityArea::viewMoved, this, [this] { prepareAgain(); });
  return city;
}

void GameScreen::prepareAgain() {
  prepared_ = false;
  // Out of sight, nothing is made: showing the screen looks again, in the window it is in then.
  if (!hasGame_ || !isVisible()) return;
  using Kind = IdleQueue::Kind;
  IdleQueue& queue = IdleQueue::of(window(), context_.clock());
  queue.define(Kind::help, this, [this] { return prepareHelp(); });
  queue.define(
      Kind::panels, this, [this] { return preparePanels(); }, [this] { dropShelved(); });
  queue.define(Kind::city, this, [this] { return prepareCity(); });
  for (const Kind kind : {Kind::help, Kind::panels, Kind::city})
    queue.wake(kind);
}

bool GameScreen::prepareHelp() {
  // A new player's likeliest first key, and the cheapest to make ready.
  return hasGame_ && isVisible() &&
         prepareControlsHelp(this, context_, context_.padFamily().state());
}

bool GameScreen::preparePanels() {
  if (!hasGame_ || !isVisible()) return false;
  for (Panel panel : kPanels) {
    PanelView* view = views_[static_cast<std::size_t>(panel)];
    if (!view) {
      viewOf(panel, {});
      return true;
    }
    // Out of sight (hidden, or beside a pane that has not opened yet) at the pane's room; the
    // one in sight for its tabs not chosen: at 1280 x 800 the pane shows one from the start.
    if (view->prepareStep(view->isVisible() ? QSize() : paneRoom())) return true;
  }
  return false;
}

bool GameScreen::prepareCity() {
  if (!hasGame_ || !isVisible()) return false;
  // The city as it will be beside the pane, once that opens.
  if (layout_ != GameLayout::sheet && !paneBox_->isVisible()) {
    sizePane();
    const QSize narrowed(city_->width() - paneBox_->minimumWidth(), city_->height());
    if (city_->prepareStep(narrowed)) return true;
  }
  prepared_ = true;
  return false;
}

void GameScreen::leadIntoPane(QWidget* strip, bool rail) {
  // Toward the open panel, arrows and the D-pad enter it: by geometry alone, Up from the bar
  // would pass the panel by for the chips over the city.
  const auto toward = [this, rail](FocusDirection d) {
    if (!rail) return d == FocusDirection::up;
    return d == (isRightToLeft() ? FocusDirection::left : FocusDirection::right);
  };
  const auto target = [this](FocusDirection d) -> QWidget* {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !paneView_ || !paneView_->isVisible() || !paneBox_->isVisible()) return nullptr;
    // Into the panel's body: from the rail's button level with the header, the panel's × lay
    // nearest, and entering the panel would have offered to close it.
    for (QWidget* within : {paneView_->body(), static_cast<QWidget*>(paneView_)}) {
      if (!within) continue;
      if (QWidget* near = nextFocusInDirection(focus, d, within)) return near;
      // Nothing to choose where the panel shows now (a report at its top): its first control.
      const std::vector<QWidget*> stops = focusStopsInReadingOrder(within);
      if (!stops.empty()) return stops.front();
    }
    return nullptr;
  };
  IntentHandlers::of(strip).on<DirectionalFocusIntent>(
      [target](const DirectionalFocusIntent& intent) {
        if (QWidget* into = target(intent.direction)) {
          into->setFocus(Qt::TabFocusReason);
          revealInScrollAreas(into);
        }
      },
      [toward, target](const DirectionalFocusIntent& intent) {
        return toward(intent.direction) && target(intent.direction) != nullptr;
      });
}

void GameScreen::keepMovesInPane() {
  // A move inside the panel stays inside while the panel has a control that way, scrolled or
  // not: by geometry alone a sideways move from its edge scored nearer to End month below.
  IntentHandlers::of(paneCard_).on<DirectionalFocusIntent>(
      [this](const DirectionalFocusIntent& intent, QWidget* origin) {
        const FocusDirection d = intent.direction;
        if (moveFocusInDirection(origin, d, paneCard_)) return;
        // At the panel's edge toward the bar or the rail: the panel's own button there, from
        // which End month is one deliberate move more. Up goes on to the head-up display alone:
        // the rail's first buttons lie higher than the panel's × but beside it, and A there would
        // open another panel.
        const bool rail = layout_ == GameLayout::rail;
        const FocusDirection toStrip = !rail             ? FocusDirection::down
                                       : isRightToLeft() ? FocusDirection::right
                                                         : FocusDirection::left;
        if (d == toStrip) {
          PanelButtonStrip* strip = panelButtons();
          const std::optional<Panel> shown = strip ? strip->selected() : std::nullopt;
          if (QWidget* button = shown ? strip->button(*shown) : nullptr) {
            button->setFocus(Qt::TabFocusReason);
            return;
          }
        }
        if (d == FocusDirection::up && hud_) moveFocusInDirection(origin, d, hud_);
      });
}

void GameScreen::closeSheetForLayout() {
  // The panel stays open and moves into the side pane.
  sheetClosingForLayout_ = true;
  sheet_->close();
}

void GameScreen::focusFirstPanel(bool entering) {
  if (!onTop()) return;
  QWidget* focus = QApplication::focusWidget();
  if (!entering && focus && isAncestorOf(focus) && focus->isVisible() &&
      focus->focusPolicy() != Qt::NoFocus)
    return;
  if (PanelButtonStrip* strip = panelButtons(); strip && strip->firstFocus()) {
    strip->firstFocus()->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!hasGame_)
    if (auto* back = findChild<QPushButton*>(QStringLiteral("play.back")))
      back->setFocus(Qt::OtherFocusReason);
}

std::vector<QWidget*> GameScreen::tabStops() const {
  std::vector<QWidget*> stops;
  if (!hasGame_) return stops;
  const auto add = [&stops](QWidget* section) {
    if (!section || !section->isVisible()) return;
    for (QWidget* stop : focusStopsInReadingOrder(section))
      stops.push_back(stop);
  };
  add(hud_);
  add(banner_);
  add(cityBox_);
  // The panel buttons choose what the pane shows, so they come before it; End month, which
  // closes the month on all of it, comes after, and is never one step back from the pane.
  QWidget* strip = panelButtons();
  add(strip);
  const auto last = std::stable_partition(stops.begin(), stops.end(), [](const QWidget* stop) {
    return stop->objectName() != QLatin1String("endMonth");
  });
  std::vector<QWidget*> closing(last, stops.end());
  stops.erase(last, stops.end());
  add(paneBox_);
  stops.insert(stops.end(), closing.begin(), closing.end());
  return stops;
}

bool GameScreen::focusNextPrevChild(bool next) {
  // The order the pieces were made in (a panel's pages before its tabs, the panels after the
  // bar) is not the order they show in: Tab follows what the player reads. A focus being hidden
  // is handed on as Qt does, and those who hide it put it where it belongs.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->isVisible() && isAncestorOf(focus)) {
    const std::vector<QWidget*> stops = tabStops();
    if (isFocusStopAmong(stops, focus)) return cycleFocusAlong(stops, next);
  }
  return QWidget::focusNextPrevChild(next);
}

bool GameScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cityBox_ && event->type() == QEvent::Leave && city_) city_->clearHover();
  if (watched == cityBox_ && event->type() == QEvent::Resize && hint_) fitHint();
  return QWidget::eventFilter(watched, event);
}

void GameScreen::keyPressEvent(QKeyEvent* event) {
  if (hasGame_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    const int key = event->key();
    if (key == Qt::Key_N) return endMonth();
    if (key == Qt::Key_G) return openPanel(Panel::work);
    if (key >= Qt::Key_1 && key <= Qt::Key_6)
      return openPanel(kPanels[static_cast<std::size_t>(key - Qt::Key_1)]);
  }
  QWidget::keyPressEvent(event);
}

}  // namespace morvane
