/*
 * Runs the game screen, its flow and the closing of its window against a real AppContext and
 * checks what the player is shown and what gets saved. State changes either by commands sent to
 * the session or by edited copies set straight into it; the flow compares the old session with the
 * new and opens dialogs, which tests can replace with promises they finish by hand. Saves go to
 * memory or to a temporary folder, where writes can be held or refused. Much of this runs through
 * posted events and futures, so outcomes are checked after settle() or waitUntil().
 */
#include "screens/game_flow.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "art/hub_layout.h"
#include "context/app_context.h"
#include "events/events.h"
#include "input/intents.h"
#include "persistence/file_system.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "screens/game_bar.h"
#include "screens/game_screen.h"
#include "state/session.h"
#include "state/session_fixture.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::MemoryRepository;
using testing_support::shippedCatalog;
using testing_support::waitUntil;

// Several rounds, because handling one event may post another. Deferred deletes are sent by hand:
// processEvents() outside a running event loop leaves deleteLater() objects alive, and a closed
// overlay could still be found.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

MonthReport reportOf(std::int64_t month) {
  MonthReport report;
  report.month = month;
  return report;
}

// The count alone cannot decide. From {1, 2} to {2, 3} it stays 2, but the last month goes from 2
// to 3, so the report is new; from {1, 2, 3} to {1} the list shrinks and the report is new all the
// same. An empty next list has nothing to show.
TEST(MonthReportIsNew, ByCountOrByTheLastMonth) {
  const auto with = [](std::initializer_list<std::int64_t> months) {
    GameState state;
    for (std::int64_t m : months)
      state.addReport(reportOf(m));
    return state;
  };
  struct Case {
    const char* name;
    GameState previous, next;
    bool isNew;
  };
  const Case cases[] = {
      {"no report yet", with({}), with({}), false},
      {"the first report", with({}), with({1}), true},
      {"one more", with({1}), with({1, 2}), true},
      {"unchanged", with({1, 2}), with({1, 2}), false},
      {"full list: the oldest dropped for a new one", with({1, 2}), with({2, 3}), true},
      {"a new game without reports", with({1, 2}), with({}), false},
      {"a new game with its first report", with({1, 2, 3}), with({1}), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(monthReportIsNew(c.previous, c.next), c.isNew) << c.name;
}

// A context over the shipped content whose saves land in memory, where they can be held back
// or made to fail; or, given a disk, in files on it.
class FlowWorld : public ::testing::Test {
 protected:
  // With a disk, saves go to files under the temporary folder and `repository` sees none of them;
  // without one, they land in `repository`. The overrides must be complete before the context is
  // built from them.
  explicit FlowWorld(std::shared_ptr<FileSystem> disk = nullptr,
                     std::shared_ptr<Clock> clock = nullptr) {
    AppOverrides o = testing_support::shippedOverrides(folder.path());
    if (clock) o.clock = std::move(clock);
    if (disk)
      o.saveRepository = std::make_shared<LocalFileSaveRepository>(
          folder.path() + QStringLiteral("/saves"), std::move(disk), o.catalog);
    else
      o.saveRepository = repository;
    context = std::make_unique<AppContext>(std::move(o));
  }
  // The screen refers to the context, so the window goes first. The preference writes are then
  // waited for, so that none is still running when the context and, after it, the temporary folder
  // are destroyed.
  ~FlowWorld() override {
    window.reset();
    context->prefs().waitForWrites();
  }

  SessionNotifier& session() { return context->session(); }
  std::shared_ptr<const GameState> state() { return session().get()->state; }

  void start(const std::string& level) {
    auto started = session().start(level);
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  }

  // Replaces the running state with a changed copy, as an accepted command would.
  std::shared_ptr<const GameState> change(const std::function<void(GameState&)>& edit) {
    // Copied, since set() below replaces the session. Slot and commands are carried over as they
    // are, so an edit made here adds nothing to the command list.
    const GameSession current = *session().get();
    // The running state is shared as const, so the edit goes into a fresh copy and the old state
    // can still be compared with the new one.
    auto next = std::make_shared<GameState>(*current.state);
    edit(*next);
    session().state().set(GameSession{current.slotId, next, current.commands});
    return next;
  }

  // Answers each decision with its first option, then ends the month.
  void endMonth() {
    // Dispatch replaces the state, so it is read again on each pass. A refused answer gives a
    // non-empty result, and the assertion then leaves the helper instead of looping forever.
    while (!state()->decisions.empty()) {
      const PendingDecision& d = state()->decisions.front();
      ASSERT_TRUE(
          session().dispatch(Command("p1", ResolveDecision{d.id, d.options[0].id})).empty());
    }
    ASSERT_TRUE(session().dispatch(Command("p1", EndTurn{})).empty());
  }

  // Adds a pending decision of the event to the state.
  void decide(GameState& state, const char* eventId) {
    const Catalog& catalog = context->catalog();
    EventEngine::trigger(catalog, state, LevelOfState::levelOf(catalog, state),
                         catalog.events.at(eventId), state.month);
  }

  // The window with its overlay layer and a screen of the game in it.
  QWidget& screen(GameDialogs dialogs) {
    // A second call destroys the earlier window with its screen, so a reference returned before is
    // no longer valid.
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    new OverlayHost(window.get(), context->clock());
    game = new GameScreen(*context, std::move(dialogs));
    column->addWidget(game);
    window->resize(1280, 800);
    window->show();
    settle();
    return *game;
  }

  QTemporaryDir folder;
  std::shared_ptr<MemoryRepository> repository = std::make_shared<MemoryRepository>();
  std::unique_ptr<AppContext> context;
  std::unique_ptr<QWidget> window;
  GameScreen* game = nullptr;
};

// Dialogs that note what they were asked to show and stay open until the test closes them.
struct ScriptedDialogs {
  std::vector<std::string> shown;  // "report", the decision's event id, "result"
  // A QPromise destroyed unfinished cancels its future, so each one is kept here for as long as
  // its dialog is open.
  std::vector<std::shared_ptr<QPromise<void>>> open;
  std::function<void(const PendingDecision&)> answer;  // run when a decision dialog closes

  // The callbacks capture `this`, so the object must stay in place while the flow can still open a
  // dialog.
  GameDialogs dialogs() {
    return {[this](QWidget*) { return hold("report"); },
            [this](QWidget*, const PendingDecision& decision) {
              auto future = hold(decision.eventId);
              pendingAnswer = decision;
              return future;
            },
            [this](QWidget*) { return hold("result"); }};
  }
  QFuture<void> hold(std::string what) {
    shown.push_back(std::move(what));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    open.push_back(promise);
    return promise->future();
  }
  // Closes the dialog on top, answering it first when it is a decision.
  void close() {
    // The answer is dispatched before the future finishes, because the flow moves on at that point
    // and would find the decision still pending. Without an `answer` the decision stays pending.
    if (pendingAnswer && answer) answer(*pendingAnswer);
    pendingAnswer.reset();
    // Taken off the list before it finishes: finishing may open the next dialog, which adds its
    // own promise, and a later pop would remove that one. Needs at least one open dialog.
    auto promise = open.back();
    open.pop_back();
    promise->finish();
    settle();
  }
  std::optional<PendingDecision> pendingAnswer;
};

// One change brings a report and two decisions, yet they open one at a time: each close lets the
// next through, the report first and then the decisions in the order they were added. The result
// makes four dialogs in all.
TEST_F(FlowWorld, ShowsTheReportThenEachDecisionThenTheResultOnce) {
  start("first_tarnel");
  ScriptedDialogs scripted;
  scripted.answer = [this](const PendingDecision& decision) {
    ASSERT_TRUE(session()
                    .dispatch(Command("p1", ResolveDecision{decision.id, decision.options[0].id}))
                    .empty());
  };
  screen(scripted.dialogs());
  EXPECT_TRUE(scripted.shown.empty()) << "entering the game shows no report by itself";

  // A month ends with a report and two decisions.
  change([this](GameState& s) {
    s.month = 2;
    s.addReport(reportOf(1));
    decide(s, "side_gig");
    decide(s, "vacation");
  });
  settle();
  EXPECT_EQ(scripted.shown, (std::vector<std::string>{"report"}));
  // More changes while the sheet is open queue nothing more.
  change([](GameState& s) { s.players.front().cash += Money(100); });
  change([](GameState& s) { s.players.front().cash += Money(100); });
  settle();
  EXPECT_EQ(scripted.shown.size(), 1u);

  scripted.close();
  EXPECT_EQ(scripted.shown, (std::vector<std::string>{"report", "side_gig"}));
  scripted.close();
  EXPECT_EQ(scripted.shown, (std::vector<std::string>{"report", "side_gig", "vacation"}));
  scripted.close();
  EXPECT_EQ(scripted.shown.size(), 3u);
  EXPECT_FALSE(game->flow().queueBusy());

  // The level ends: its result, once, whatever changes after.
  change([](GameState& s) { s.status = GameStatus::lost; });
  settle();
  EXPECT_EQ(scripted.shown.back(), "result");
  scripted.close();
  // The status is still lost in this new state, so the result would open again if the flow did not
  // remember having shown it.
  change([](GameState& s) { s.players.front().cash += Money(100); });
  settle();
  EXPECT_EQ(scripted.shown.size(), 4u);
  EXPECT_TRUE(game->flow().resultShown());
}

TEST_F(FlowWorld, WithoutTheAutomaticReportDecisionsStillCome) {
  start("first_tarnel");
  // The state below still gains a report, so its absence from `shown` proves that the setting
  // skips it without holding up the decision.
  context->settings().setAutoReport(false);
  ScriptedDialogs scripted;
  screen(scripted.dialogs());
  change([this](GameState& s) {
    s.month = 2;
    s.addReport(reportOf(1));
    decide(s, "side_gig");
  });
  settle();
  EXPECT_EQ(scripted.shown, (std::vector<std::string>{"side_gig"}));
}

TEST_F(FlowWorld, ADecisionLeftPendingIsNotShownAgainUntilTheGameMovesOn) {
  start("first_tarnel");
  ScriptedDialogs scripted;  // closes without an answer, as after a refusal
  screen(scripted.dialogs());
  change([this](GameState& s) { decide(s, "side_gig"); });
  settle();
  ASSERT_EQ(scripted.shown.size(), 1u);
  scripted.close();
  EXPECT_EQ(scripted.shown.size(), 1u) << "not reopened at once";
  EXPECT_FALSE(game->flow().queueBusy());
  // Even a direct call must not reopen the decision while the state is unchanged, or an answer
  // that keeps being refused would bring the dialog back without end.
  game->flow().processQueue();
  settle();
  EXPECT_EQ(scripted.shown.size(), 1u);

  change([](GameState& s) { s.players.front().cash += Money(100); });
  settle();
  EXPECT_EQ(scripted.shown.size(), 2u) << "the game moved on: try again";
}

TEST_F(FlowWorld, AGameThatHadEndedShowsNoResultOnEntry) {
  start("first_tarnel");
  // The ending is there before the screen exists, so the flow counts it as already shown:
  // resultShown() is true although no dialog opened.
  change([](GameState& s) { s.status = GameStatus::won; });
  ScriptedDialogs scripted;
  screen(scripted.dialogs());
  settle();
  EXPECT_TRUE(scripted.shown.empty());
  EXPECT_TRUE(game->flow().resultShown());

  // Starting again makes the new game's ending showable.
  start("first_tarnel");
  settle();
  EXPECT_FALSE(game->flow().resultShown());
}

// Moving on to month 2 is a payday; the cash change and the loss are not. Going back to month 1
// counts as an earlier game, not as a payday, and the win then celebrates without one. Each
// counter ends at 1.
TEST_F(FlowWorld, PaydayOnANewMonthAndCelebrationOnlyOnAWin) {
  start("first_tarnel");
  QWidget screen;
  GameFlow flow(*context, &screen, GameDialogs{});
  int paydays = 0, celebrations = 0, earlier = 0;
  flow.onPayday = [&] { ++paydays; };
  flow.onCelebrate = [&] { ++celebrations; };
  flow.onEarlierGame = [&] { ++earlier; };
  // This flow stands apart from a GameScreen, so each pair of sessions is handed to it directly.
  const auto step = [&](const std::function<void(GameState&)>& edit) {
    const auto before = session().get();
    change(edit);
    flow.sessionChanged(before, session().get());
  };
  step([](GameState& s) { s.month = 2; });
  step([](GameState& s) { s.players.front().cash += Money(1); });
  step([](GameState& s) { s.status = GameStatus::lost; });
  EXPECT_EQ(paydays, 1);
  EXPECT_EQ(celebrations, 0) << "a loss is not celebrated";
  step([](GameState& s) {
    s.status = GameStatus::playing;
    s.month = 1;
  });
  EXPECT_EQ(earlier, 1);
  step([](GameState& s) { s.status = GameStatus::won; });
  EXPECT_EQ(celebrations, 1);
  EXPECT_EQ(paydays, 1) << "winning mid-month is no payday";
}

TEST_F(FlowWorld, LeavingSavesEveryCommandThenGoesWhereTheLevelBelongs) {
  struct Case {
    const char* level;
    const char* location;
  };
  for (const Case c : {Case{"first_tarnel", "/campaign"}, Case{"sandbox", "/free"}}) {
    SCOPED_TRACE(c.level);
    start(c.level);
    screen(GameDialogs{});
    // A command that is not a month end is saved by nothing but the leaving.
    ASSERT_TRUE(session().dispatch(Command("p1", OpenFd{Money::units(500), 12})).empty());
    // Counted before exit(), because the session is gone by the time the saved game is decoded.
    const std::size_t commands = session().get()->commands.size();
    game->flow().exit();
    ASSERT_TRUE(waitUntil([&] { return !session().get(); }));
    EXPECT_EQ(context->router().location(), QString::fromLatin1(c.location));
    const SaveGame saved = SaveCodec::decode(repository->stored.at(c.level));
    EXPECT_EQ(saved.commands.size(), commands);
  }
}

TEST_F(FlowWorld, AFailedSaveKeepsThePlayerInTheGameAndSaysSo) {
  start("first_tarnel");
  screen(GameDialogs{});
  // One write fails, so the second exit() below succeeds without a reset.
  repository->failWrites = 1;
  game->flow().exit();
  // A failed exit leaves the session in place, so the end of the attempt is read from exiting().
  ASSERT_TRUE(waitUntil([&] { return !game->flow().exiting(); }));
  EXPECT_TRUE(session().get().has_value());
  EXPECT_EQ(OverlayHost::of(game)->message(), qs(context->texts().saveFailedDiskFull()));
  EXPECT_NE(context->router().location(), QStringLiteral("/campaign"));

  game->flow().exit();  // the disk has room again
  EXPECT_TRUE(waitUntil([&] { return !session().get(); }));
}

TEST_F(FlowWorld, TheMenuResumesLeavesOrOpensSettings) {
  start("first_tarnel");
  screen(GameDialogs{});
  // Opens the menu anew for each row and checks that the focus starts on resume. The early returns
  // keep a missing menu or button from being dereferenced.
  const auto choose = [&](const char* row) {
    EXPECT_TRUE(invokeIntent(game, GameMenuIntent{}));
    Overlay* menu = game->flow().menu();
    EXPECT_TRUE(menu);
    if (!menu) return;
    auto* button = menu->findChild<QPushButton*>(QString::fromLatin1(row));
    EXPECT_TRUE(button) << row;
    if (!button) return;
    EXPECT_TRUE(menu->findChild<QPushButton*>(QStringLiteral("menu:resume"))->hasFocus());
    button->click();
    settle();
  };
  choose("menu:resume");
  EXPECT_EQ(OverlayHost::of(game)->depth(), 0);
  EXPECT_TRUE(session().get());

  game->flow().showMenu();
  // A point near the overlay's corner lies beside the menu's panel; clicking there closes the menu
  // and leaves the game running.
  QTest::mouseClick(game->flow().menu(), Qt::LeftButton, {}, QPoint(2, 2));  // outside
  settle();
  EXPECT_FALSE(game->flow().menu());
  EXPECT_TRUE(session().get());

  context->router().push(QStringLiteral("/play"));
  choose("menu:settings");
  EXPECT_EQ(context->router().location(), QStringLiteral("/settings"));

  choose("menu:exit");
  EXPECT_TRUE(waitUntil([&] { return !session().get(); }));
}

// The real disk, whose writes fail for a reason while `failing` is set.
class FailingDisk final : public testing_support::ForwardingFileSystem {
 public:
  // Atomic, so a write on another thread can read these while the test changes them.
  std::atomic<bool> failing = false;
  std::atomic<DiskProblem> problem = DiskProblem::full;

  void writeFile(const QString& path, const QByteArray& bytes) override {
    // The error text carries the path, which lets a test check that the path does not reach the
    // player's message.
    if (failing) throw FileSystemError("Cannot write " + path.toStdString() + ": refused", problem);
    inner_->writeFile(path, bytes);
  }
};

class FailingDiskWorld : public FlowWorld {
 protected:
  FailingDiskWorld() : FailingDiskWorld(std::make_shared<FailingDisk>()) {}
  // The base is built before the member `disk`, so the pointer arrives as a parameter: FlowWorld
  // takes a copy, then the member takes the original. The test thus steers the same disk that the
  // saves use.
  explicit FailingDiskWorld(std::shared_ptr<FailingDisk> made)
      : FlowWorld(made), disk(std::move(made)) {}

  std::shared_ptr<FailingDisk> disk;
};

TEST_F(FailingDiskWorld, TheHudMarksTheGameNotSavedWhileSavesFailAndTellsWhyOnce) {
  start("first_tarnel");
  // Dialogs that finish at once, so a report or a decision does not stay open during the month
  // ends.
  const auto done = [](auto...) { return QtFuture::makeReadyFuture(); };
  screen(GameDialogs{done, done, done});
  auto* mark = window->findChild<QWidget*>(QStringLiteral("hud.notSaved"));
  ASSERT_TRUE(mark);
  EXPECT_FALSE(mark->isVisible()) << "the first save was written";
  OverlayHost& overlay = *OverlayHost::of(game);
  const AppLocalizations& texts = context->texts();

  struct Step {
    bool failing;
    DiskProblem problem;
    std::string reason;  // the mark's tooltip; none when the mark is gone
    std::string told;    // the transient message after the month end
  };
  // The first failure of a run is told, and later ones are not, even when the reason changes; the
  // tooltip follows each reason. The success in month four ends the run, so the failure in month
  // five is told again.
  const Step steps[] = {
      {true, DiskProblem::full, texts.saveFailedDiskFull(), texts.saveFailedDiskFull()},
      {true, DiskProblem::noPermission, texts.saveFailedNoPermission(), ""},
      {true, DiskProblem::other, texts.saveFailedOther(), ""},
      {false, DiskProblem::other, "", ""},
      {true, DiskProblem::noPermission, texts.saveFailedNoPermission(),
       texts.saveFailedNoPermission()},
  };
  int month = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("month " + std::to_string(++month));
    overlay.showMessage(QString());  // whatever was told before is gone
    disk->failing = step.failing;
    disk->problem = step.problem;
    endMonth();
    const bool marked = !step.reason.empty();
    // In the second and third months the mark is already visible, so the new tooltip is what shows
    // that this month's save was tried.
    ASSERT_TRUE(waitUntil([&] {
      return mark->isVisible() == marked && (!marked || mark->toolTip() == qs(step.reason));
    }));
    EXPECT_EQ(overlay.message(), qs(step.told));
    EXPECT_FALSE(overlay.message().contains(folder.path())) << "the system's words stay in the log";
    if (marked)
      EXPECT_EQ(mark->findChild<QLabel*>(QStringLiteral("hud.notSaved.text"))->text(),
                qs(texts.hudNotSaved()));
    else
      EXPECT_EQ(SaveCodec::decode(testing_support::readBytes(folder.path() +
                                                             "/saves/slots/first_tarnel/state.json")
                                      .toStdString())
                    .state.month,
                state()->month)
          << "the save that succeeded wrote the game as it was";
  }
  EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("hud.notSaved")).size(), 1)
      << "one mark, shown and hidden";
}

// Saves that the disk holds up, on a clock the test moves.
class StalledDiskWorld : public FlowWorld {
 protected:
  StalledDiskWorld() : StalledDiskWorld(std::make_shared<testing_support::FakeClock>()) {}
  // The null disk selects the memory repository, whose writes can be held. The clock has to exist
  // before the base builds the context with it.
  explicit StalledDiskWorld(std::shared_ptr<testing_support::FakeClock> made)
      : FlowWorld(nullptr, made), clock(std::move(made)) {}

  std::shared_ptr<testing_support::FakeClock> clock;
};

// A month end's save that does not end leaves "Saving…" on the control: after a few seconds the
// player is told the game is still being saved, once; a save still waits for it, and a month
// end saved in time tells nothing.
TEST_F(StalledDiskWorld, ASaveHeldUpByTheDiskIsToldAfterAFewSeconds) {
  start("first_tarnel");
  const auto done = [](auto...) { return QtFuture::makeReadyFuture(); };
  screen(GameDialogs{done, done, done});
  OverlayHost& overlay = *OverlayHost::of(game);
  auto* control = window->findChild<EndMonthButton*>(QStringLiteral("endMonth"));
  ASSERT_TRUE(control);
  const QString told = qs(context->texts().saveStillRunning());

  repository->holdWrites = true;
  endMonth();
  // The save starts kSaveDelayMs after the month end, so the repository holds nothing until the
  // clock has moved that far.
  clock->advance(SessionNotifier::kSaveDelayMs);
  ASSERT_TRUE(waitUntil([&] { return !repository->held.empty(); }));
  // The limit runs from the month end and includes the delay: delay + (slow - delay - 1) stops one
  // millisecond short of kSlowSaveMs, and advance(1) below reaches it.
  clock->advance(SessionNotifier::kSlowSaveMs - SessionNotifier::kSaveDelayMs - 1);
  settle();
  EXPECT_EQ(overlay.message(), QString()) << "told before the disk had time";
  clock->advance(1);
  settle();
  EXPECT_EQ(overlay.message(), told);
  EXPECT_TRUE(control->view().saving);
  overlay.showMessage(QString());
  clock->advance(60000);
  settle();
  EXPECT_EQ(overlay.message(), QString()) << "told once";

  // Leaving saves first, and that save waits for the one held up.
  repository->holdWrites = false;
  QFuture<void> leaving = session().save();
  settle();
  EXPECT_FALSE(leaving.isFinished());
  repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return leaving.isFinished(); }));
  ASSERT_TRUE(waitUntil([&] { return !session().monthSaveUnwritten(); }));
  EXPECT_FALSE(session().monthSaveSlow().get());
  EXPECT_FALSE(control->view().saving);

  endMonth();
  clock->advance(SessionNotifier::kSaveDelayMs);
  ASSERT_TRUE(waitUntil([&] { return !session().monthSaveUnwritten(); }));
  // Passes the limit after the write has landed; a watch still running from this month end would
  // raise the message here.
  clock->advance(SessionNotifier::kSlowSaveMs);
  settle();
  EXPECT_EQ(overlay.message(), QString()) << "a save written in time is no news";
}

// The window of the game, closed while a game runs.
class ClosingWindow : public FlowWorld {
 protected:
  // `top` is a member of this class, so it is destroyed before FlowWorld's destructor lets go of
  // the context.
  void SetUp() override {
    start("first_tarnel");
    top = std::make_unique<QWidget>();
    new OverlayHost(top.get(), context->clock());
    guard = new SessionGuard(*context, top.get());
    top->show();
    settle();
  }
  std::unique_ptr<QWidget> top;
  SessionGuard* guard = nullptr;
};

TEST_F(ClosingWindow, WaitsUntilTheLatestCommandIsWritten) {
  ASSERT_TRUE(session().dispatch(Command("p1", OpenFd{Money::units(500), 12})).empty());
  const std::size_t commands = session().get()->commands.size();
  repository->holdWrites = true;
  // close() returns false when the close event is refused. The window stays up during the save and
  // then closes without a second call, so the test just waits for it to disappear.
  EXPECT_FALSE(top->close()) << "not before the save";
  EXPECT_TRUE(top->isVisible());
  ASSERT_TRUE(waitUntil([&] { return !repository->held.empty(); }));
  EXPECT_TRUE(top->isVisible()) << "the write has not landed";
  repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return !top->isVisible(); }));
  EXPECT_FALSE(session().get());
  EXPECT_EQ(SaveCodec::decode(repository->stored.at("first_tarnel")).commands.size(), commands);
}

TEST_F(ClosingWindow, AFailedSaveIsShownAndASecondCloseGoesAhead) {
  repository->failWrites = 1;
  EXPECT_FALSE(top->close());
  // closing() turning false marks the end of the failed attempt, after which a new close can be
  // tried.
  ASSERT_TRUE(waitUntil([&] { return !guard->closing(); }));
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(session().get()) << "the game stays, to be saved again";
  EXPECT_EQ(OverlayHost::of(top.get())->message(), qs(context->texts().saveFailedDiskFull()));

  top->close();
  EXPECT_TRUE(waitUntil([&] { return !top->isVisible(); }));
  EXPECT_FALSE(session().get());
}

TEST_F(ClosingWindow, SavesWhenTheWindowIsMinimised) {
  // Counted first, because starting the game may already have written saves.
  const std::size_t writes = repository->writes.size();
  top->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(waitUntil([&] { return repository->writes.size() > writes; }));
  EXPECT_TRUE(session().get());
}

}  // namespace
}  // namespace morvane
