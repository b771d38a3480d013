/*
 * Drives the dialogs, the menu and the ways out around a running game. A session change enters
 * through sessionChanged, which notes what must be shown and queues processQueue; step then opens
 * one dialog, waits on its future and runs again until nothing is left and stop clears the busy
 * flag. While that queue rests, lookAhead plays the month's end on the side and has the coming
 * decision's dialog made in advance. Leaving and closing the window both save first and end the
 * session only afterwards. States are compared by pointer throughout: the same pointer means the
 * game has not moved.
 */
#include "screens/game_flow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "app_localizations.h"
#include "commands/commands.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "engine/engine.h"
#include "input/intents.h"
#include "platform/futures.h"
#include "state/settings.h"
#include "texts/qs.h"
#include "texts/save_texts.h"
#include "ui/idle_queue.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/controls_help.h"
#include "widgets/icons.h"

#include "screens/game_dialogs.h"

namespace morvane {

namespace {

// Passes as a plain int through Overlay::close to the closed signal. none and resume both end in
// the default branch there, so dismissing the menu and continuing are the same thing.
enum MenuChoice { none = 0, resume, controls, settings, leave };

}  // namespace

bool monthReportIsNew(const GameState& previous, const GameState& next) {
  const MonthReport* last = next.lastReport();
  if (!last) return false;
  const MonthReport* before = previous.lastReport();
  // From month 4 to month 5 the sizes usually differ; with a full list they stay equal and 4
  // against 5 tells. The test of before must precede the read of its month.
  return previous.reports.size() != next.reports.size() || !before || before->month != last->month;
}

GameDialogs GameDialogs::standard(AppContext& context) {
  GameDialogs dialogs;
  // The lambdas hold the context by reference, so it has to outlive every copy of these dialogs.
  dialogs.monthReport = [&context](QWidget* origin) {
    return showMonthReportSheet(context, origin);
  };
  dialogs.decision = [&context](QWidget* origin, const PendingDecision& decision) {
    return showDecisionDialog(context, origin, decision);
  };
  dialogs.levelResult = [&context](QWidget* origin) {
    return showLevelResultDialog(context, origin);
  };
  // The slot returns nothing, so the answer whether a dialog was really made is dropped here.
  dialogs.prepareDecision = [&context](QWidget* origin, const PendingDecision& decision) {
    prepareDecisionDialog(context, origin, decision);
  };
  return dialogs;
}

QString leavingLocation(AppContext& context, const GameState& state) {
  bool freePlay = state.customLevel != nullptr;
  try {
    // A custom level short-circuits the lookup, so only a catalog level can reach the catch, and
    // there freePlay is still false.
    freePlay = freePlay || LevelOfState::levelOf(context.catalog(), state).freePlay;
  } catch (const std::exception& e) {
    // A level the content no longer has: the campaign is the safer place to land.
    qWarning().noquote() << "Leaving a game of an unknown level:" << e.what();
  }
  return freePlay ? QStringLiteral("/free") : QStringLiteral("/campaign");
}

void showSaveFailure(AppContext& context, QWidget* origin, const SaveFailure& failure) {
  if (OverlayHost* host = OverlayHost::of(origin))
    host->showMessage(qs(saveFailureText(context.texts(), failure.problem)));
}

GameFlow::GameFlow(AppContext& context, QWidget* screen, GameDialogs dialogs)
    : QObject(screen), context_(context), screen_(screen), dialogs_(std::move(dialogs)) {
  const auto& session = context_.session().get();
  // A game opened after it has ended counts as already shown, so coming back to a won or lost
  // level does not bring its result up again.
  resultShown_ = session && session->state->status != GameStatus::playing;
  lookAheadLater();
}

void GameFlow::sessionChanged(const std::optional<GameSession>& previous,
                              const std::optional<GameSession>& next) {
  // Only a change from one game state to another is compared; a session that starts or ends has no
  // counterpart.
  if (!previous || !next) return;
  const GameState& before = *previous->state;
  const GameState& after = *next->state;
  // Back in play, for example after Try again, the next ending may show its result once more.
  if (after.status == GameStatus::playing) resultShown_ = false;
  // Month 8 to 1 means another game took the place of this one, 8 to 9 is a payday, and 8 to 8
  // calls neither.
  if (after.month < before.month && onEarlierGame) onEarlierGame();
  if (before.month < after.month && onPayday) onPayday();
  // The flag stays set until step takes it, so several changes before the queue runs lead to one
  // sheet.
  if (monthReportIsNew(before, after) && context_.settings().get().autoReport)
    reportPending_ = true;
  if (before.status == GameStatus::playing && after.status == GameStatus::won && onCelebrate)
    onCelebrate();
  // After the step that changed the session has finished with it.
  QMetaObject::invokeMethod(this, &GameFlow::processQueue, Qt::QueuedConnection);
  lookAheadLater();
}

void GameFlow::lookAheadLater() {
  if (!dialogs_.prepareDecision || !screen_ || !screen_->isVisible()) return;
  IdleQueue& queue = IdleQueue::of(screen_->window(), context_.clock());
  queue.define(IdleQueue::Kind::decision, this, [this] { return lookAhead(); });
  queue.wake(IdleQueue::Kind::decision);
}

// Works in two calls for each state, so that one idle step never carries both costs: the first
// plays out the month's end and returns true if it brings a decision, the second finds the state
// unchanged and makes the dialog.
bool GameFlow::lookAhead() {
  const auto& session = context_.session().get();
  // Not while the dialogs' queue runs: its end looks again.
  if (!screen_ || !session || !screen_->isVisible() || queueBusy_) return false;
  const std::shared_ptr<const GameState> state = session->state;
  if (state != lookedFrom_) {
    // Recorded before any of the returns below, so a state that is blocked or makes the engine
    // throw is tried once and not at every idle step. The former finding goes at the same time, as
    // it belongs to another month.
    lookedFrom_ = state;
    foreseen_.reset();
    const GameEngine& engine = context_.engine();
    if (state->status != GameStatus::playing || !engine.endTurnBlockers(*state).empty())
      return false;
    // The engine changes nothing in the state it is given: the month's end is played out on the
    // side, and the game goes on exactly as it would have.
    try {
      const CommandResult ended = engine.apply(state, Command(kPlayerId, EndTurn{}));
      if (ended.accepted() && ended.state->status == GameStatus::playing &&
          !ended.state->decisions.empty())
        foreseen_ = ended.state->decisions.front();
    } catch (const std::exception& e) {
      qWarning().noquote() << "Looking ahead at the month's end failed:" << e.what();
    }
    return foreseen_.has_value();
  }
  // Made again when the one made was shown or dropped meanwhile.
  if (foreseen_) dialogs_.prepareDecision(screen_, *foreseen_);
  return false;
}

// Reads the flags that step acts on but clears none. Since sessionChanged sets them at once and
// only queues the dialogs, this already answers for the new state before anything opens.
bool GameFlow::dialogComing() const {
  const auto& session = context_.session().get();
  if (!session) return false;
  const GameState& state = *session->state;
  if (reportPending_) return true;
  if (state.status == GameStatus::playing) return !state.decisions.empty();
  return !resultShown_;
}

void GameFlow::processQueue() {
  if (queueBusy_ || !screen_) return;
  // Stays set across all dialogs of one run. A change that arrives meanwhile queues another call,
  // which returns above; the running chain meets the new state when its dialog closes.
  queueBusy_ = true;
  step();
}

// Each way out of the chain has to pass here, or the queue stays busy and no later dialog opens.
// The flag is cleared before the look ahead is asked for, because lookAhead refuses while it is
// set.
void GameFlow::stop() {
  queueBusy_ = false;
  lookAheadLater();
}

void GameFlow::step() {
  const auto& session = context_.session().get();
  if (!screen_ || !session) return stop();
  // Sharing ownership keeps this state alive while the dialog is open, so no newer state can take
  // its address and the pointer comparison below stays sound.
  const std::shared_ptr<const GameState> state = session->state;
  // Chains the next step to the closing of a dialog. afterwards runs before step, which reads what
  // it recorded.
  const auto then = [this](QFuture<void> shown, std::function<void()> afterwards = {}) {
    whenFinished<void>(shown, this,
                       [this, afterwards = std::move(afterwards)](const QFuture<void>& closed) {
                         // A failure ends the run without another step: the same decision would
                         // still be pending, not yet marked as held, and would open again at once.
                         if (const auto error = failureOf(closed)) {
                           qWarning().noquote() << "A dialog of the game failed:" << qs(*error);
                           return stop();
                         }
                         if (afterwards) afterwards();
                         step();
                       });
  };

  if (reportPending_) {
    // Cleared before the sheet opens, so a report that comes while it is up sets the flag anew and
    // gets its own turn.
    reportPending_ = false;
    return then(dialogs_.monthReport(screen_));
  }
  if (state->status == GameStatus::playing && !state->decisions.empty()) {
    const PendingDecision decision = state->decisions.front();
    // Both must match: the same decision in a state that has moved on is offered again.
    if (heldDecision_ == decision.id && heldIn_ == state) return stop();
    return then(dialogs_.decision(screen_, decision), [this, decision, state] {
      const auto& now = context_.session().get();
      // An accepted answer puts a new state in the session, so the pointers differ and the hold is
      // lifted. If they are equal, the next step meets the hold above and stops. The session may
      // also have ended meanwhile, hence the test of now.
      const bool unanswered = now && now->state == state;
      heldDecision_ = unanswered ? std::optional(decision.id) : std::nullopt;
      heldIn_ = unanswered ? state : nullptr;
    });
  }
  if (state->status != GameStatus::playing && !resultShown_) {
    // Set before the dialog opens, so the step after its closing finds nothing left and ends the
    // run.
    resultShown_ = true;
    return then(dialogs_.levelResult(screen_));
  }
  stop();
}

void GameFlow::showMenu() {
  // menu_ empties itself when the overlay is destroyed, so this stops a second menu over an open
  // one without anyone having to reset it.
  if (!screen_ || menu_) return;
  OverlayHost* host = OverlayHost::of(screen_);
  if (!host) return;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("gameMenu"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme.px(4));
  auto* title = new QLabel(qs(texts.controlsMenu()));
  title->setFont(theme.font(TextStyle::titleLarge, 800));
  column->addWidget(title);
  column->addSpacing(theme.px(8));

  struct Row {
    MenuChoice choice;
    const char* id;
    IconKind icon;
    std::string text;
  };
  const Row rows[] = {
      {resume, "resume", IconKind::play, texts.menuContinue()},
      {controls, "controls", IconKind::gameController, texts.controlsTitle()},
      {settings, "settings", IconKind::gear, texts.menuSettings()},
      {leave, "exit", IconKind::logOut, texts.menuSaveExit()},
  };
  QPushButton* first = nullptr;
  std::vector<std::pair<QPushButton*, MenuChoice>> buttons;
  for (const Row& row : rows) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("menu:") + QLatin1String(row.id));
    button->setProperty("variant", "text");
    button->setAccessibleName(qs(row.text));
    button->setCursor(Qt::PointingHandCursor);
    // Laid out by hand so that the icon leads the text in either reading direction.
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(theme.px(12), theme.px(10), theme.px(12), theme.px(10));
    inside->setSpacing(theme.px(14));
    auto* icon = new QLabel;
    const int side = theme.px(22);
    icon->setPixmap(paintedIcon(row.icon, theme.primary)
                        .pixmap(QSize(side, side), content->devicePixelRatioF()));
    auto* label = new QLabel(qs(row.text));
    label->setFont(theme.font(TextStyle::bodyLarge, QFont::DemiBold));
    for (QLabel* part : {icon, label}) {
      // Hover and clicks must reach the button beneath; its labels would otherwise catch them.
      part->setAttribute(Qt::WA_TransparentForMouseEvents);
      part->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    inside->addWidget(icon);
    inside->addWidget(label, 1);
    // A push button's own size hint comes from its text and icon, both unset here, and ignores the
    // layout inside it.
    button->setMinimumHeight(inside->sizeHint().height());
    column->addWidget(button);
    buttons.emplace_back(button, row.choice);
    if (!first) first = button;
  }

  Overlay* overlay = host->openDialog(content, true);
  menu_ = overlay;
  // choice is copied into the capture, as the loop's binding is gone when the click comes.
  for (const auto& [button, choice] : buttons)
    connect(button, &QPushButton::clicked, overlay,
            [overlay, choice = choice] { overlay->close(choice); });
  IntentHandlers::of(content).on<DismissIntent>(
      [overlay](const DismissIntent&) { overlay->close(none); });
  first->setFocus(Qt::PopupFocusReason);
  // The choice is acted on only once the menu has closed, so the help, the settings or the save
  // never start beneath it.
  connect(overlay, &Overlay::closed, this, [this](int result) {
    if (!screen_) return;
    switch (result) {
      case controls:
        showControlsHelp(screen_, context_, context_.padFamily().state());
        break;
      case settings:
        context_.router().push(QStringLiteral("/settings"));
        break;
      case leave:
        exit();
        break;
      default:
        break;
    }
  });
}

void GameFlow::exit() {
  const auto& session = context_.session().get();
  if (exiting_ || !session) return;
  // Blocks a second exit while the save is under way; cleared on success and failure alike, so the
  // player can try again.
  exiting_ = true;
  // Kept for the callback, so the destination is worked out from the game that was left, whatever
  // the session holds by then.
  const std::shared_ptr<const GameState> state = session->state;
  whenFinished<void>(context_.session().save(), this, [this, state](const QFuture<void>& saved) {
    exiting_ = false;
    if (const auto failure = saveFailureOf(saved))
      return showSaveFailure(context_, screen_, *failure);
    if (!screen_) return;
    const QString location = leavingLocation(context_, *state);
    // Everything is written; nothing is left for the flush but to end the session.
    context_.session().closeAndFlush();
    context_.router().go(location);
  });
}

SessionGuard::SessionGuard(AppContext& context, QWidget* window)
    : QObject(window), context_(context), window_(window) {
  // The filter sees the window's events ahead of the window itself, which is how a close can be
  // held back.
  window->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
              context_.session().save();
          });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    // Nothing will run the event loop again: wait here, so the context goes only after the
    // last write.
    if (!context_.session().get()) return;
    context_.session().save();
    context_.session().closeAndFlush().waitForFinished();
  });
}

bool SessionGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::WindowStateChange) {
    if (window_->windowState() & Qt::WindowMinimized) context_.session().save();
    return false;
  }
  // mayClose_ lets through the close that closeWhenSaved makes itself; without a session there is
  // nothing to wait for.
  if (event->type() != QEvent::Close || mayClose_ || !context_.session().get()) return false;
  // Both are needed: ignore() makes QWidget::close leave the window open, and returning true keeps
  // the window's own closeEvent from accepting it after all.
  event->ignore();
  // Further attempts while saving are swallowed without starting a second save.
  if (!closing_) closeWhenSaved();
  return true;
}

void SessionGuard::closeWhenSaved() {
  closing_ = true;
  // Copied into the callback below, because the save may finish after this method has returned.
  const auto closeWindow = [this] {
    whenFinished<void>(context_.session().closeAndFlush(), this, [this](const QFuture<void>&) {
      closing_ = false;
      // Must be set before close(), which sends its event through eventFilter before it returns.
      mayClose_ = true;
      if (window_) window_->close();
    });
  };
  // After a failure has been shown, the player closing again means it.
  if (failedOnce_) return closeWindow();
  whenFinished<void>(context_.session().save(), this,
                     [this, closeWindow](const QFuture<void>& saved) {
                       if (const auto failure = saveFailureOf(saved)) {
                         closing_ = false;
                         // The window stays open with the message. The next close skips the save
                         // above, flushes and goes through.
                         failedOnce_ = true;
                         return showSaveFailure(context_, window_, *failure);
                       }
                       closeWindow();
                     });
}

}  // namespace morvane
