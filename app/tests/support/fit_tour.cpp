/*
 * Takes one real application window through the places of the game and gathers the texts that
 * misfitTexts finds not shown whole. visit brings a place on screen by route, by a game put in the
 * session or by a dialog, lets the event loop settle, and has judge look at the topmost overlay or
 * else at the page. The late game is played once, kept in game_, and handed to the session as
 * clones, so what one place does to a game does not reach the next. The look set by setLook stays
 * until it is set again, so it belongs before the visits it is meant for.
 */
#include "support/fit_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <set>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "panels/panel.h"
#include "panels/stocks_tab.h"
#include "screens/game_dialogs.h"
#include "screens/game_screen.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/fit_check.h"
#include "support/game_window_test.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/dialogs.h"
#include "widgets/tab_strip.h"
#include "widgets/tutorial_overlay.h"

namespace morvane::testing_support {
namespace {

// The level whose late game holds every kind of thing a panel lists, and its months.
constexpr const char* kLateLevel = "sandbox";
constexpr int kLateMonths = 24;

// Lets the window lay out what changed and run what was queued for the next frame.
void settle() {
  // One round can post work for the next, such as a rebuild that deletes widgets and asks for a
  // layout, so several are run. Work on timers with a real delay is not waited for here; settleFor
  // is for that.
  for (int i = 0; i < 4; ++i) {
    // processEvents does not carry out deleteLater by itself, and widgets left waiting for it
    // would still turn up in findChildren.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

void closeOverlays(QWidget* root) {
  if (OverlayHost* host = OverlayHost::of(root))
    while (Overlay* top = host->top()) {
      top->close();
      settle();
      // An overlay that stays on top after its close would keep this loop going for ever. Only the
      // pointers are compared, as the closed overlay may be gone by now.
      if (host->top() == top) break;
    }
}

// Works on the copy passed in, so the kept late game does not get the ending.
GameState withStatus(GameState state, GameStatus status, std::int64_t stars, const char* reason) {
  state.status = status;
  state.stars = stars;
  state.endReason = reason;
  return state;
}

}  // namespace

// The default look gives "generic en 1280x800 100% light". The scale is rounded because 1.15 * 100
// comes out just under 115 as a double and would be cut to 114.
QString nameOf(const FitLook& look) {
  return QStringLiteral("%1 %2 %3x%4 %5% %6")
      .arg(QString::fromStdString(look.region), QString::fromStdString(look.language))
      .arg(look.window.width())
      .arg(look.window.height())
      .arg(qRound(look.scale * 100))
      .arg(look.dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

// Has no default case, so a compiler that checks enum switches can point out a place without a
// name.
QString nameOf(FitPlace place) {
  switch (place) {
    case FitPlace::title:
      return QStringLiteral("title");
    case FitPlace::campaign:
      return QStringLiteral("campaign");
    case FitPlace::freePlay:
      return QStringLiteral("free play");
    case FitPlace::customGame:
      return QStringLiteral("custom game");
    case FitPlace::settings:
      return QStringLiteral("settings");
    case FitPlace::achievements:
      return QStringLiteral("achievements");
    case FitPlace::guide:
      return QStringLiteral("guide");
    case FitPlace::briefing:
      return QStringLiteral("briefing");
    case FitPlace::panels:
      return QStringLiteral("panels");
    case FitPlace::forms:
      return QStringLiteral("forms");
    case FitPlace::report:
      return QStringLiteral("report");
    case FitPlace::decision:
      return QStringLiteral("decision");
    case FitPlace::result:
      return QStringLiteral("result");
    case FitPlace::tutorial:
      return QStringLiteral("tutorial");
  }
  return {};
}

// Written by hand: a place added to FitPlace needs an entry here too, or callers that loop over
// this list pass it by.
const std::vector<FitPlace>& allFitPlaces() {
  static const std::vector<FitPlace> places{
      FitPlace::title,    FitPlace::campaign,     FitPlace::freePlay, FitPlace::customGame,
      FitPlace::settings, FitPlace::achievements, FitPlace::guide,    FitPlace::briefing,
      FitPlace::panels,   FitPlace::forms,        FitPlace::report,   FitPlace::decision,
      FitPlace::result,   FitPlace::tutorial};
  return places;
}

FitTour::FitTour(AppContext& context) : context_(context) {
  // Both choices are made before the window exists, so its first views are built with them. The
  // tutorial place clears the second one for its own visit.
  context_.settings().setAutoReport(false);
  context_.progress().setTutorialDone(true).waitForFinished();
  root_ = std::make_unique<MorvaneApp>(context_);
  root_->resize(1280, 800);
  root_->show();
  settle();
}

// Views go before the game they show: the overlays first, then the window, and only then is the
// session closed and its writes waited for.
FitTour::~FitTour() {
  closeOverlays(root_.get());
  root_.reset();
  if (context_.session().get()) closeGame(context_);
}

void FitTour::setLook(const FitLook& look) {
  SettingsNotifier& settings = context_.settings();
  settings.setRegion(look.region);
  settings.setLanguage(look.language);
  settings.setThemeMode(look.dark ? ThemeMode::dark : ThemeMode::light);
  settings.setUiScale(look.scale);
  // Resized after the settings, so the one settle below covers the layout for the new fonts and
  // the new size together.
  root_->resize(look.window);
  settle();
}

QStringList FitTour::judge(const QString& where) {
  settle();
  // An open overlay lies over the page, so only its frame is judged; the page beneath has a visit
  // of its own.
  QWidget* top = context_.router().view();
  if (OverlayHost* host = OverlayHost::of(root_.get()))
    if (Overlay* overlay = host->top()) top = overlay->frame();
  // Called before the texts are checked, while the window stands exactly as it is about to be
  // judged.
  if (onJudged) onJudged(where);
  QStringList found;
  for (const QString& misfit : misfitTexts(top))
    found << where + QStringLiteral(": ") + misfit;
  return found;
}

void FitTour::toRoute(const QString& route) {
  // An overlay left open would be judged in place of the page the route leads to.
  closeOverlays(root_.get());
  context_.router().go(route);
  settle();
  // Gives real time to timers and animations, which settle alone does not wait for.
  settleFor(50);
}

// The first call plays, saves and resumes the late game, which is slow; later calls put a fresh
// clone in the session. False means the game could not be resumed or the route did not lead to a
// game screen.
bool FitTour::toGame() {
  closeOverlays(root_.get());
  if (!haveGame_) {
    if (!resumeNewGame(context_, kLateLevel, kLateMonths, "2026-12-15T10:00:00.000Z")) return false;
    haveGame_ = true;
    // Shares the session's state, which is const, so it stays as played whatever later commands
    // do.
    game_ = context_.session().get()->state;
  } else {
    putInSession(context_, game_->clone());
  }
  // When the window is already at the game, the page is kept and only the session's state changes
  // under it.
  if (context_.router().location() != QStringLiteral("/play")) {
    context_.router().go(QStringLiteral("/play"));
    settleFor(50);
  }
  settle();
  return root_->findChild<GameScreen*>() != nullptr;
}

// Collects the buttons first and presses them afterwards, since each press can rebuild the page
// being searched. With inner set it does not go down into further sheets, which bounds the
// recursion to one level.
QStringList FitTour::formsUnder(const QString& where, bool inner) {
  QStringList found;
  QWidget* page = context_.router().currentPage();
  if (OverlayHost* host = OverlayHost::of(root_.get()))
    if (Overlay* overlay = host->top()) page = overlay->frame();
  if (!page) return found;
  // One form of each kind: the buttons of a list open the same form for each of its rows.
  std::set<QString> kinds;
  // A QPointer turns null when its button is deleted, so buttons lost to a rebuild are skipped
  // below.
  std::vector<QPointer<QAbstractButton>> presses;
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    const bool opens =
        button->property(kOpensFormProperty).toBool() ||
        qobject_cast<StockRow*>(button) != nullptr ||
        button->objectName() == QStringLiteral("placeOrder");  // opens its form on the press
    if (!opens || !button->isVisible() || !button->isEnabled()) continue;
    // The part before the first colon is the kind: of "sell:1" and "sell:2" only the first is
    // pressed. Buttons of the kind "invest" are the exception, and each of them is pressed.
    const QString kind = button->objectName().section(u':', 0, 0);
    if (kinds.insert(kind).second || kind == QStringLiteral("invest")) presses.emplace_back(button);
  }
  OverlayHost* host = OverlayHost::of(root_.get());
  // The number of overlays open before any press: 0 on a bare page, 1 inside a sheet over it. A
  // press counts as opening a form only when the stack grows past this.
  const int depth = host ? host->depth() : 0;
  for (const QPointer<QAbstractButton>& button : presses) {
    if (!button || !button->isVisible()) continue;
    const QString name = button->objectName();
    button->click();
    settle();
    if (host && host->depth() > depth) {
      found << judge(where + QStringLiteral(" form ") + name);
      // A sheet (a stock's) has forms of its own.
      if (host->top()->kind() == Overlay::Kind::sheet && !inner)
        found << formsUnder(where + QStringLiteral(" sheet ") + name, true);
      // Checked again, as the overlay may have closed meanwhile; closing without the check could
      // take away the sheet or panel whose buttons are still being pressed.
      if (host->depth() > depth) host->top()->close();
      settle();
    }
  }
  return found;
}

// Opens each panel in turn and each of its tabs. With forms set, only what the buttons open is
// judged, since the panels place covers the tabs themselves.
QStringList FitTour::gameTour(bool forms) {
  QStringList found;
  if (!toGame()) return {QStringLiteral("game: no late game")};
  auto* screen = root_->findChild<GameScreen*>();
  for (const Panel panel : kPanels) {
    closeOverlays(root_.get());
    screen->openPanel(panel);
    settle();
    // Keeps what follows the first dot, so "a.b" gives "b".
    const QString name = panelName(panel).section(u'.', 1);
    // A panel can show in the page or in an overlay above it, so the tabs are looked for in
    // whichever is on top.
    QWidget* holder = context_.router().currentPage();
    if (OverlayHost* host = OverlayHost::of(root_.get()))
      if (Overlay* overlay = host->top()) holder = overlay->frame();
    TabbedPages* tabs = nullptr;  // the open panel's, not those of the panels out of sight
    if (holder)
      for (TabbedPages* pages : holder->findChildren<TabbedPages*>())
        if (pages->isVisible() && !tabs) tabs = pages;
    // A panel without tabs counts as one, so the loop runs once and leaves the index alone.
    const int count = tabs ? tabs->count() : 1;
    for (int i = 0; i < count; ++i) {
      if (tabs) {
        tabs->setCurrentIndex(i);
        settle();
      }
      const QString where = QStringLiteral("%1 %2").arg(name).arg(i);
      if (forms)
        found << formsUnder(where);
      else
        found << judge(where);
    }
  }
  closeOverlays(root_.get());
  return found;
}

// An empty list means that the texts judged all fit. Where a game or a start button is missing, a
// line saying so is returned, so the place does not pass unseen.
QStringList FitTour::visit(FitPlace place) {
  const QString where = nameOf(place);
  switch (place) {
    case FitPlace::title:
      toRoute(QStringLiteral("/"));
      return judge(where);
    case FitPlace::campaign:
      toRoute(QStringLiteral("/campaign"));
      return judge(where);
    case FitPlace::freePlay:
      toRoute(QStringLiteral("/free"));
      return judge(where);
    case FitPlace::customGame:
      toRoute(QStringLiteral("/free/custom"));
      return judge(where);
    case FitPlace::settings:
      toRoute(QStringLiteral("/settings"));
      return judge(where);
    case FitPlace::achievements:
      toRoute(QStringLiteral("/achievements"));
      return judge(where);
    case FitPlace::guide:
      toRoute(QStringLiteral("/guide"));
      return judge(where);
    case FitPlace::briefing: {
      QStringList found;
      for (const char* level : {"first_tarnel", "financial_freedom"}) {
        toRoute(QStringLiteral("/level/") + QString::fromLatin1(level));
        found << judge(where + QStringLiteral(" ") + QString::fromLatin1(level));
      }
      return found;
    }
    case FitPlace::panels:
      return gameTour(false);
    case FitPlace::forms:
      return gameTour(true);
    case FitPlace::report: {
      if (!toGame()) return {where + QStringLiteral(": no game")};
      showMonthReportSheet(context_, root_.get());
      QStringList found = judge(where);
      closeOverlays(root_.get());
      return found;
    }
    case FitPlace::decision: {
      if (!toGame()) return {where + QStringLiteral(": no game")};
      QStringList found;
      // The decision is added to a clone, with an id taken from that clone, and game_ stays
      // without it.
      GameState next = game_->clone();
      const EventDef* chosen = nullptr;
      // Picks the event with the most options, and at least two; on a tie the first stays. Option
      // counts of 2, 4 and 4 give the second event.
      for (const EventDef& event : context_.catalog().events)
        if (event.options.size() >= 2 && (!chosen || event.options.size() > chosen->options.size()))
          chosen = &event;
      if (!chosen) return {where + QStringLiteral(": no event with options")};
      PendingDecision decision;
      decision.id = "d" + std::to_string(next.takeId());
      decision.eventId = chosen->id;
      decision.amount = Money::units(123456);
      for (const EventOptionDef& option : chosen->options)
        decision.options.push_back({option.id, option.label, option.lesson});
      // Copied rather than moved, because the dialog below is given the same decision.
      next.decisions.push_back(decision);
      putInSession(context_, std::move(next));
      settle();
      showDecisionDialog(context_, root_.get(), decision);
      found << judge(where + QStringLiteral(" ") + QString::fromStdString(chosen->id));
      closeOverlays(root_.get());
      putInSession(context_, game_->clone());
      return found;
    }
    case FitPlace::result: {
      if (!toGame()) return {where + QStringLiteral(": no game")};
      QStringList found;
      struct End {
        GameStatus status;
        std::int64_t stars;
        const char* reason;
      };
      for (const End end :
           {End{GameStatus::won, 3, "goals"}, End{GameStatus::lost, 0, "monthLimit"}}) {
        putInSession(context_, withStatus(game_->clone(), end.status, end.stars, end.reason));
        settle();
        // Clears anything the window may have opened on seeing the game end, so that the dialog
        // shown next is the one judged.
        closeOverlays(root_.get());
        showLevelResultDialog(context_, root_.get());
        found << judge(where + QStringLiteral(" ") + QString::fromLatin1(end.reason));
        closeOverlays(root_.get());
      }
      putInSession(context_, game_->clone());
      return found;
    }
    case FitPlace::tutorial: {
      closeOverlays(root_.get());
      // Must come before the level starts, so that the bubbles are due when the game screen opens;
      // it is set back at the end for the other places.
      context_.progress().setTutorialDone(false).waitForFinished();
      toRoute(QStringLiteral("/level/first_tarnel"));
      QStringList found;
      // A level played before offers to start it again.
      auto* start = root_->findChild<QAbstractButton*>(QStringLiteral("briefing.start"));
      if (!start) start = root_->findChild<QAbstractButton*>(QStringLiteral("briefing.restart"));
      if (start) {
        start->click();
        settle();
        // Starting can ask first, and the level then begins only once the question is confirmed.
        if (OverlayHost* host = OverlayHost::of(root_.get()))
          if (Overlay* asked = host->top())
            if (auto* confirm = asked->findChild<QAbstractButton*>(QStringLiteral("confirm")))
              confirm->click();
        settleFor(300);
        auto* overlay = root_->findChild<TutorialOverlay*>();
        // Judges at most three bubbles and stops early when none shows. The bubble is checked
        // directly, because judge would take the top overlay or the page instead.
        for (int step = 0;
             step < 3 && overlay && overlay->bubble() && overlay->bubble()->isVisible(); ++step) {
          settleFor(250);
          if (onJudged) onJudged(QStringLiteral("%1 %2").arg(where).arg(step));
          for (const QString& misfit : misfitTexts(overlay->bubble()))
            found << QStringLiteral("%1 %2: %3").arg(where).arg(step).arg(misfit);
          auto* next =
              overlay->bubble()->findChild<QAbstractButton*>(QStringLiteral("tutorialNext"));
          // Without a visible next button there is no press here that leads on, so the tour ends
          // at this bubble.
          if (!next || !next->isVisible()) break;
          next->click();
        }
      } else {
        found << where + QStringLiteral(": no way to start the level");
      }
      context_.progress().setTutorialDone(true).waitForFinished();
      closeOverlays(root_.get());
      // Closes the level started here. The late game in game_ is kept, and toGame puts it back in
      // the session when it is next needed.
      if (context_.session().get()) closeGame(context_);
      toRoute(QStringLiteral("/"));
      return found;
    }
  }
  return {};
}

}  // namespace morvane::testing_support
