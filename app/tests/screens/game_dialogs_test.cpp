/*
 * Plays through the dialogs that open over a running game (decision, month report and level
 * result) with clicks, keys and drags, and checks the order in which next levels are offered. The
 * fixture owns one window with its overlay host. A test puts a game into the session, opens a
 * dialog over that window, finds its widgets by object name in the top overlay and presses them.
 * Showing a dialog returns a future that finishes once it has closed, and the tests wait on it
 * before going on. Effects are then read from the session, the host's message or the router.
 */
#include "screens/game_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "finance/valuation.h"
#include "input/intents.h"
#include "panels/report_panel.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/cards.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::waitUntil;

// Sets just what the ordering test varies and leaves every other field at its default. Here
// requires_ names the level that leads to this one.
LevelDef levelIn(std::string id, std::string chapter, std::int64_t order,
                 std::optional<std::string> requires_, bool hidden = false) {
  LevelDef level;
  level.id = std::move(id);
  level.chapter = std::move(chapter);
  level.order = order;
  level.requires_ = std::move(requires_);
  level.hidden = hidden;
  return level;
}

// Turns the pointers into ids, so that a failed comparison prints readable names in their order.
std::vector<std::string> idsOf(const std::vector<const LevelDef*>& levels) {
  std::vector<std::string> ids;
  for (const LevelDef* level : levels)
    ids.push_back(level->id);
  return ids;
}

TEST(NextLevels, OwnChapterFirstThenChapterOrderThenLevelOrderWithoutHiddenOnes) {
  // A copy, so the levels added here stay out of the shipped catalog.
  Catalog catalog = *testing_support::shippedCatalog();
  // Added in an order that no rule keeps by accident.
  catalog.levels.put("later_chapter", levelIn("later_chapter", "borrowing", 1, "first_tarnel"));
  // Its chapter is not in the catalog, so it must come last although its level order is 0.
  catalog.levels.put("no_chapter", levelIn("no_chapter", "nowhere", 0, "first_tarnel"));
  catalog.levels.put("own_third", levelIn("own_third", "first_steps", 3, "first_tarnel"));
  // With order 1 it would stand near the front of its chapter if hidden levels were not left out.
  catalog.levels.put("hidden", levelIn("hidden", "first_steps", 1, "first_tarnel", true));
  // Despite its id it comes after later_chapter: the chapter is compared before the level order,
  // so 0 against 1 does not help it.
  catalog.levels.put("earlier_chapter", levelIn("earlier_chapter", "investing", 0, "first_tarnel"));
  // Runs after the last put and before anything is asked of the catalog.
  catalog.reindex();
  const LevelDef played = catalog.level("first_tarnel");

  EXPECT_EQ(idsOf(nextLevels(catalog, played)),
            (std::vector<std::string>{"rainy_day", "own_third", "later_chapter", "earlier_chapter",
                                      "no_chapter"}));
  // The order given to an unknown chapter, which puts it behind the known ones.
  EXPECT_EQ(chapterOrder(catalog, *catalog.levels.find("no_chapter")), 999);
  EXPECT_EQ(chapterOrder(catalog, played), 1);
  // Levels that no other level names as its requirement lead nowhere, and the list is empty rather
  // than an error.
  EXPECT_TRUE(nextLevels(catalog, catalog.level("financial_freedom")).empty());
  EXPECT_TRUE(nextLevels(catalog, catalog.level("sandbox")).empty());
}

// A window with its overlay layer and a running game of the first level.
class GameDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<OverlayHost>(&root_, clock_);
    root_.resize(900, 700);
    root_.show();
    root_.activateWindow();
    // Focus and key checks work only in an active window, so a test without one stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root_));
    useState(context().engine().newGame("first_tarnel", 3));
  }
  // Closes from the top down. The loop ends only because close() takes the overlay off the host at
  // once. The host then goes while the window and the clock it was given are still alive.
  void TearDown() override {
    while (Overlay* top = host_->top())
      top->close();
    host_.reset();
  }

  AppContext& context() { return app_.context(); }
  const AppLocalizations& texts() { return context().texts(); }
  // Needs a game in the session. The reference is good only until the session takes another state,
  // which is why callers clone it before they change anything.
  const GameState& state() { return *context().session().get()->state; }

  void useState(GameState state) { testing_support::putInSession(context(), std::move(state)); }
  // The current game with a decision waiting for the event.
  PendingDecision pendingFor(const std::string& eventId, Money amount = Money()) {
    // Works on a clone and puts it back whole. takeId advances the counter inside that clone, so a
    // second decision in the same game gets another id. The event must exist in the catalog.
    GameState next = state().clone();
    const EventDef& event = context().catalog().events.at(eventId);
    PendingDecision decision;
    decision.id = "d" + std::to_string(next.takeId());
    decision.eventId = eventId;
    decision.amount = amount;
    // The options are the event's own, so the engine knows each answer the dialog offers.
    for (const EventOptionDef& option : event.options)
      decision.options.push_back({option.id, option.label, option.lesson});
    next.decisions.push_back(decision);
    useState(std::move(next));
    return decision;
  }
  // Searches the top overlay only. Null means either that the key is missing or that nothing is
  // open, so a check for absence says something only while a dialog is up.
  template <typename W = QWidget>
  W* find(const QString& key) {
    Overlay* top = host_->top();
    return top ? top->findChild<W*>(key) : nullptr;
  }
  void press(const QString& key) {
    auto* button = find<QPushButton>(key);
    // A failed ASSERT leaves this helper but not the test that called it, which runs on.
    ASSERT_TRUE(button) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void pressEscape() {
    // The key goes where a user's would, to the focused widget, and to the top overlay if nothing
    // has the focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : host_->top(), Qt::Key_Escape);
  }

  // Declared first, so the app outlives the window and the host below it.
  TestApp app_;
  FakeClock clock_;
  QWidget root_;
  std::unique_ptr<OverlayHost> host_;
};

TEST_F(GameDialogsTest, DecisionAnsweredResolvesItClosesAndShowsTheLesson) {
  const PendingDecision decision = pendingFor("side_gig");
  // No amount was given, so the decision carries a zero one and its line must be left out.
  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);
  ASSERT_EQ(host_->depth(), 1);
  EXPECT_FALSE(find(QStringLiteral("decision.amount"))) << "no amount line without an amount";
  const EventDef& event = context().catalog().events.at("side_gig");
  EXPECT_EQ(find<QLabel>(QStringLiteral("decision.title"))->text(),
            qs(context().resolve(event.title)));
  auto* first = find<QPushButton>(QStringLiteral("option:accept"));
  ASSERT_TRUE(first);
  EXPECT_EQ(QApplication::focusWidget(), first) << "the first option holds the focus";

  pressEscape();
  // A point in the window's corner, outside the dialog, where a tap could count as a dismissal.
  QTest::mouseClick(&root_, Qt::LeftButton, {}, QPoint(5, 5));
  // The back action handled here, so it never reaches the page below either.
  EXPECT_TRUE(invokeIntent(QApplication::focusWidget(), DismissIntent{}));
  EXPECT_EQ(host_->depth(), 1) << "only an option closes it";
  EXPECT_FALSE(closed.isFinished());

  press(QStringLiteral("option:accept"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  EXPECT_EQ(host_->depth(), 0);
  EXPECT_TRUE(state().decisions.empty());
  // The message is the lesson of the option pressed, which is the first one of the event.
  EXPECT_EQ(host_->message(),
            QStringLiteral("\U0001F4A1 ") + qs(context().resolve(event.options.front().lesson)));
}

TEST_F(GameDialogsTest, DecisionIsOnScreenBeforeTheQueueRunsOn) {
  const PendingDecision decision = pendingFor("side_gig");
  // Clears paints that are already waiting, so they cannot be mistaken for the dialog's.
  QCoreApplication::processEvents();
  // Paints of the first option, as they come.
  struct Painted : QObject {
    int count = 0;
    // Installed on the application, it sees the events of every widget. Returning false lets each
    // one through, so watching changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && watched->objectName() == u"option:accept") ++count;
      return false;
    }
  } painted;
  // The filter is in place only during the call itself. A count above zero therefore proves that
  // the option was painted before showDecisionDialog returned and not by a later turn of the event
  // loop.
  qApp->installEventFilter(&painted);
  showDecisionDialog(context(), &root_, decision);
  qApp->removeEventFilter(&painted);
  EXPECT_GT(painted.count, 0) << "the dialog waited for the queue to be painted";
}

TEST_F(GameDialogsTest, ADecisionMadeAheadOpensAsMadeOnlyWhileItStillFits) {
  const PendingDecision decision = pendingFor("side_gig");
  QWidget* focusBefore = QApplication::focusWidget();
  // True means that a dialog was made. The second call finds it ready, makes no other and returns
  // false.
  ASSERT_TRUE(prepareDecisionDialog(context(), &root_, decision));
  EXPECT_FALSE(prepareDecisionDialog(context(), &root_, decision)) << "the one made serves";
  auto* made = root_.findChild<Overlay*>();
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->isVisible());
  EXPECT_EQ(host_->depth(), 0) << "made ahead is not open: it covers nothing, takes no key";
  EXPECT_EQ(QApplication::focusWidget(), focusBefore);

  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);
  // The very same object is opened, not a copy of it.
  EXPECT_EQ(host_->top(), made);
  EXPECT_TRUE(made->isVisible());
  EXPECT_EQ(root_.findChildren<Overlay*>().size(), 1);
  const EventDef& event = context().catalog().events.at("side_gig");
  EXPECT_EQ(find<QLabel>(QStringLiteral("decision.title"))->text(),
            qs(context().resolve(event.title)));
  EXPECT_EQ(QApplication::focusWidget(), find<QPushButton>(QStringLiteral("option:accept")));
  // Its options answer the decision as those of one made as it comes.
  press(QStringLiteral("option:accept"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  EXPECT_TRUE(state().decisions.empty());

  // Made for another decision, or under a theme or a language that has changed since: what
  // opens is made anew for the decision that comes, and the one made ahead goes.
  struct Case {
    const char* name;
    // What happens between making the dialog ahead and showing it.
    std::function<void()> meanwhile;
    bool sameDecision;
  };
  // The first row changes nothing in between, but a decision for another event comes. The other
  // two keep the decision and change what the dialog was drawn with.
  const Case cases[] = {
      {"another decision", [] {}, false},
      {"another theme", [&] { context().settings().setThemeMode(ThemeMode::dark); }, true},
      {"another language", [&] { context().settings().setLanguage("de"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialogs in this loop are closed unanswered, so decisions pile up in the state, each with
    // its own id. The dark theme also stays on for the language round, which is fine because every
    // dialog is prepared after the earlier changes.
    const PendingDecision first = pendingFor("side_gig");
    ASSERT_TRUE(prepareDecisionDialog(context(), &root_, first));
    // Becomes null when the overlay is deleted, so it can be asked safely afterwards.
    QPointer<Overlay> ahead = root_.findChild<Overlay*>();
    c.meanwhile();
    QCoreApplication::processEvents();
    const PendingDecision coming = c.sameDecision ? first : pendingFor("vacation");
    QFuture<void> shown = showDecisionDialog(context(), &root_, coming);
    // A widget given to deleteLater lives until its deferred delete event is delivered, so those
    // events are sent here on purpose.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ahead);
    ASSERT_EQ(root_.findChildren<Overlay*>().size(), 1);
    ASSERT_TRUE(host_->top());
    EXPECT_TRUE(host_->top()->isVisible());
    // The options must be those of the decision that came, which for the first row differ from the
    // ones prepared.
    for (const DecisionOption& option : coming.options)
      EXPECT_TRUE(find(QStringLiteral("option:") + qs(option.id))) << option.id;
    // Closing from outside, without an answer, must finish the future as well.
    host_->top()->close();
    EXPECT_TRUE(waitUntil([&] { return shown.isFinished(); }, 1000));
  }
  // Forgotten, nothing of it is left.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Starts from a window without overlays, so the one found next is surely the prepared one.
  ASSERT_EQ(root_.findChild<Overlay*>(), nullptr);
  ASSERT_TRUE(prepareDecisionDialog(context(), &root_, pendingFor("side_gig")));
  ASSERT_NE(root_.findChild<Overlay*>(), nullptr);
  // The overlay must be gone as soon as this returns: no queued work runs before the check.
  dropPreparedDecision(&root_);
  EXPECT_EQ(root_.findChild<Overlay*>(), nullptr);
}

TEST_F(GameDialogsTest, DecisionShowsItsAmountWithoutDecimals) {
  // The expected text comes from the same money format and language as the dialog's, so the test
  // does not tie itself to one spelling of the amount.
  const PendingDecision decision = pendingFor("friend_loan", Money(123456));
  showDecisionDialog(context(), &root_, decision);
  auto* amount = find<QLabel>(QStringLiteral("decision.amount"));
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->text(),
            qs(texts().decisionCost(context().moneyFormat().get().format(Money(123456), false))));
}

TEST_F(GameDialogsTest, RefusedAnswerShowsItsViolationsAndTheDialogStaysAnswerable) {
  PendingDecision decision = pendingFor("side_gig");
  // An option the engine does not know for this decision, as a save from other content has.
  decision.options.push_back({"vanished", LocalizedText(std::string("Vanished")), std::nullopt});
  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);

  press(QStringLiteral("option:vanished"));
  EXPECT_EQ(host_->depth(), 1) << "still open";
  EXPECT_FALSE(closed.isFinished());
  EXPECT_EQ(host_->message(),
            violationsMessage(texts(), context().terms().get(), context().moneyFormat().get(),
                              {Violation("unknownOption")}));
  // The refusal left the decision waiting, so a valid option can still resolve it.
  EXPECT_EQ(state().decisions.size(), 1u);

  press(QStringLiteral("option:decline"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  EXPECT_TRUE(state().decisions.empty());
}

TEST_F(GameDialogsTest, OptionWithoutALessonClosesWithoutAMessage) {
  PendingDecision decision = pendingFor("side_gig");
  GameState next = state().clone();
  // The lesson is removed from the waiting decision in the session and from the copy handed to the
  // dialog, so neither can supply a message.
  next.decisions.edit().back().options.front().lesson.reset();
  useState(std::move(next));
  decision.options.front().lesson.reset();
  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);
  press(QStringLiteral("option:accept"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  EXPECT_TRUE(host_->message().isEmpty());
}

TEST_F(GameDialogsTest, DecisionOfAnUnknownEventOffersItsOptionsAndSurvivesAFailingAnswer) {
  // Built by hand, because pendingFor looks the event up in the catalog and this one is not there.
  GameState next = state().clone();
  PendingDecision decision;
  decision.id = "d" + std::to_string(next.takeId());
  decision.eventId = "from_other_content";
  decision.options = {{"ok", LocalizedText(std::string("Fine")), std::nullopt}};
  next.decisions.push_back(decision);
  useState(std::move(next));
  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);
  // Title and text come from the event, so without one both labels are left out while the option
  // stays.
  EXPECT_FALSE(find(QStringLiteral("decision.title")));
  EXPECT_FALSE(find(QStringLiteral("decision.text")));

  press(QStringLiteral("option:ok"));
  EXPECT_EQ(host_->depth(), 1) << "the engine could not play it out; the game goes on";
  // With no specific violation to name, the general message is shown.
  EXPECT_EQ(host_->message(), qs(texts().violationGeneric()));
  EXPECT_FALSE(closed.isFinished());
}

TEST_F(GameDialogsTest, RefusedAnswerToADecisionThatIsGoneClosesTheDialog) {
  const PendingDecision decision = pendingFor("side_gig");
  GameState answered = state().clone();
  // The decision disappears from the session while the dialog still holds it. Unlike an unknown
  // option, this leaves no answer that could succeed, so the dialog has to close.
  answered.decisions.clear();
  useState(std::move(answered));
  QFuture<void> closed = showDecisionDialog(context(), &root_, decision);

  press(QStringLiteral("option:accept"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000)) << "never stuck open";
  EXPECT_EQ(host_->message(),
            violationsMessage(texts(), context().terms().get(), context().moneyFormat().get(),
                              {Violation("unknownDecision")}));
}

TEST_F(GameDialogsTest, ReportSheetHoldsTheReportAndClosesWithDoneOrEscape) {
  // A month must have ended for a report to exist. dispatch returns the violations, so an empty
  // result means the command was accepted.
  ASSERT_TRUE(context().session().dispatch(Command("p1", EndTurn{})).empty());
  QFuture<void> closed = showMonthReportSheet(context(), &root_);
  ASSERT_EQ(host_->depth(), 1);
  EXPECT_EQ(host_->top()->kind(), Overlay::Kind::sheet);
  auto* panel = find<ReportPanel>(QStringLiteral("reportPanel.reportOnly"));
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->reportOnly());
  EXPECT_TRUE(find<QLabel>(QStringLiteral("report.title")));
  // The window is 700 high, so the sheet should be about 595, give or take 2 for rounding.
  EXPECT_NEAR(host_->top()->frame()->height(), 0.85 * root_.height(), 2);
  EXPECT_EQ(context().tutorialTargets().controlOf("report.done"),
            find(QStringLiteral("reportDone")));
  EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("reportDone")));
  press(QStringLiteral("reportDone"));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));

  // The back action is tried next, sent from the focused widget and handled inside the sheet.
  closed = showMonthReportSheet(context(), &root_);
  EXPECT_TRUE(invokeIntent(QApplication::focusWidget(), DismissIntent{}));
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  // Pulled down a little by its top edge it springs back; pulled far it closes.
  closed = showMonthReportSheet(context(), &root_);
  QFrame* sheet = host_->top()->frame();
  // Kept to tell whether the sheet has returned to exactly this place.
  const QRect rest = sheet->geometry();
  // Plays one drag: press near the top edge, one move, release. The grip and its place in the
  // window are worked out before the sheet moves, so all three events count from the same start.
  const auto pull = [&](int distance) {
    const QPointF grip(sheet->width() / 2.0, 6);
    const QPointF scene = sheet->mapTo(&root_, grip.toPoint());
    const auto send = [&](QEvent::Type type, double down, Qt::MouseButtons buttons) {
      QMouseEvent event(type, grip + QPointF(0, down), scene + QPointF(0, down),
                        root_.mapToGlobal(scene + QPointF(0, down)), Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(sheet, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, distance, Qt::LeftButton);
    // On release no button is held any longer, so the set of held buttons is empty.
    send(QEvent::MouseButtonRelease, distance, Qt::NoButton);
  };
  // With a sheet about 595 high this pulls down 74 pixels, too few to close it, and the pull of
  // half its height below moves it 297.
  pull(rest.height() / 8);
  EXPECT_EQ(sheet->geometry(), rest);
  EXPECT_FALSE(closed.isFinished());
  pull(rest.height() / 2);
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));

  closed = showMonthReportSheet(context(), &root_);
  pressEscape();
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  EXPECT_EQ(host_->depth(), 0);
}

// Sets the outcome directly instead of playing up to it, so a test can choose month, stars and
// reason freely.
GameState ended(GameState state, GameStatus status, std::int64_t month, std::int64_t stars,
                const char* reason) {
  state.status = status;
  state.month = month;
  state.stars = stars;
  state.endReason = reason;
  return state;
}

TEST_F(GameDialogsTest, WonLevelShowsStarsAndTheBodyAndNextLevelOpensTheNextBriefing) {
  struct Case {
    std::int64_t month;
    std::int64_t stars;
  };
  // Two stars leave the third one unfilled to be checked as not gold; three stars fill them all.
  for (const Case c : {Case{1, 2}, Case{7, 3}}) {
    SCOPED_TRACE(c.month);
    useState(ended(state().clone(), GameStatus::won, c.month, c.stars, "goals"));
    QFuture<void> closed = showLevelResultDialog(context(), &root_);
    EXPECT_EQ(find<QLabel>(QStringLiteral("result.title"))->text(), qs(texts().resultWon()));
    EXPECT_EQ(find<QLabel>(QStringLiteral("result.body"))->text(),
              qs(texts().resultBodyWon(static_cast<int>(c.month))));
    auto* stars = find(QStringLiteral("result.stars"));
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->accessibleName(),
              qs(texts().campaignStarsLabel(static_cast<int>(c.stars), 3)));
    // The middle of each star: gold where won, the dialog's own colour inside an outline.
    const QImage image = stars->grab().toImage();
    for (int i = 0; i < 3; ++i) {
      // Splits the width into sixths and takes the odd ones: at a width of 120 the middles are 20,
      // 60 and 100. Multiplying before dividing keeps the whole-number result from drifting.
      const QPoint middle(image.width() * (2 * i + 1) / 6, image.height() * 53 / 100);
      EXPECT_EQ(image.pixelColor(middle) == context().theme().get()->gold, i < c.stars)
          << "star " << i + 1;
    }
    auto* worth = find<KeyValueRow>(QStringLiteral("result.netWorth"));
    ASSERT_TRUE(worth);
    // The expected amount is worked out from the state in the session, so it holds for whatever
    // this game is worth.
    EXPECT_EQ(
        worth->valueWidget()->text(),
        qs(context().moneyFormat().get().format(Valuation::netWorth(state(), state().player()))));
    EXPECT_TRUE(find(QStringLiteral("resultNext")));
    QTest::mouseClick(&root_, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host_->depth(), 1) << "a tap outside does not close it";
    // Unlike the decision dialog, the result may be dismissed with Escape, and the ended game
    // stays in the session for the next opening.
    pressEscape();
    EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  }

  showLevelResultDialog(context(), &root_);
  press(QStringLiteral("resultNext"));
  // Going on leaves the finished game. The briefing opened is that of rainy_day, which also stands
  // first in the order checked at the top.
  EXPECT_FALSE(context().session().get().has_value());
  EXPECT_EQ(context().router().location(), QStringLiteral("/level/rainy_day"));
}

// In a window too short for the whole result, its body scrolls, and its amounts keep a gap
// from the bar, which stands at the end side: right, or left in Arabic.
TEST_F(GameDialogsTest, TheResultsAmountsKeepOffItsScrollBarInAShortWindow) {
  // In the game's own letters, as the window shows them.
  const QString sheet = qApp->styleSheet();
  // Style sheet, font and palette belong to the whole application, so they are kept here and put
  // back at the end for the tests that follow.
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  applyTheme(*context().theme().get());
  // Low enough that the result cannot fit and has to scroll.
  root_.resize(800, 300);
  useState(ended(state().clone(), GameStatus::won, 7, 3, "goals"));
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    // Children without a direction of their own inherit the window's, so the dialog opened next is
    // mirrored too.
    root_.setLayoutDirection(direction);
    QFuture<void> closed = showLevelResultDialog(context(), &root_);
    auto* worth = find<KeyValueRow>(QStringLiteral("result.netWorth"));
    ASSERT_TRUE(worth);
    QScrollArea* scroll = nullptr;
    // Climbs from the row to the nearest scroll area around it and ends with null if there is
    // none.
    for (QWidget* w = worth->parentWidget(); w && !scroll; w = w->parentWidget())
      scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
    // Without a visible bar the comparisons below would mean nothing, so a result that fits fails
    // the test here.
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->isVisible(); }, 1000))
        << "the result fits: no bar to keep off";
    ASSERT_TRUE(testing_support::afterQueuedWork());
    // Bar and amounts are both measured in the scroll area's coordinates, so their edges can be
    // compared directly.
    const QRect bar(scroll->verticalScrollBar()->mapTo(scroll, QPoint(0, 0)),
                    scroll->verticalScrollBar()->size());
    for (const char* key : {"result.netWorth", "result.interestEarned", "result.fees"}) {
      QWidget* value = find<KeyValueRow>(QString::fromLatin1(key))->valueWidget();
      const QRect box(value->mapTo(scroll, QPoint(0, 0)), value->size());
      // QRect::right() is the last pixel inside, so both checks ask for at least one free column
      // between bar and amount. A bar ending at pixel 9 needs the amount to start at 11 or later;
      // a bar starting at 590 needs it to end at 588 or earlier.
      if (direction == Qt::RightToLeft)
        EXPECT_GT(box.left(), bar.right() + 1) << key;
      else
        EXPECT_LT(box.right(), bar.left() - 1) << key;
    }
    pressEscape();
    ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
  }
  root_.setLayoutDirection(Qt::LeftToRight);
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

TEST_F(GameDialogsTest, LostLevelsNameTheirEndAndOfferNoNextLevel) {
  struct Case {
    const char* reason;
    std::string title;
    std::string body;
  };
  // Both rows are lost games. The end reason alone decides which title and body appear.
  const Case cases[] = {{"bankrupt", texts().resultBankrupt(), texts().resultBodyBankrupt()},
                        {"monthLimit", texts().resultLost(), texts().resultBodyLost()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    useState(ended(state().clone(), GameStatus::lost, 12, 0, c.reason));
    QFuture<void> closed = showLevelResultDialog(context(), &root_);
    EXPECT_EQ(find<QLabel>(QStringLiteral("result.title"))->text(), qs(c.title));
    EXPECT_EQ(find<QLabel>(QStringLiteral("result.body"))->text(), qs(c.body));
    EXPECT_FALSE(find(QStringLiteral("result.stars")));
    EXPECT_FALSE(find(QStringLiteral("resultNext")));
    EXPECT_TRUE(find(QStringLiteral("resultRetry")));
    press(QStringLiteral("resultMap"));
    EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
    // Going to the map ends the session as well as changing the page.
    EXPECT_FALSE(context().session().get().has_value());
    EXPECT_EQ(context().router().location(), QStringLiteral("/campaign"));
    // The map button closed the game, and the next round clones state(), which needs one in the
    // session.
    useState(context().engine().newGame("first_tarnel", 3));
  }
}

TEST_F(GameDialogsTest, TryAgainStartsTheSameLevelOrTheSameCustomGameAfresh) {
  useState(ended(state().clone(), GameStatus::lost, 12, 0, "monthLimit"));
  QFuture<void> closed = showLevelResultDialog(context(), &root_);
  press(QStringLiteral("resultRetry"));
  // Allows more time than a mere closing, since a new game has to start first.
  ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }, 10000));
  EXPECT_EQ(context().session().get()->slotId, "first_tarnel");
  EXPECT_EQ(state().status, GameStatus::playing);
  // The ended game stood at month 12, so month 1 shows a fresh start and not the old state shown
  // again.
  EXPECT_EQ(state().month, 1);

  // Takes the sandbox level as a base and changes it, so the custom map is complete without being
  // spelled out here.
  Json map = context().catalog().level("sandbox").toJson();
  map["id"] = "custom";
  map["freePlay"] = false;  // a custom game is free play all the same
  // Sets the map apart from the sandbox, so finding it again after the retry proves that the
  // custom map itself was used.
  map["start"]["cash"] = 4321;
  QFuture<void> started = context().session().startCustom(map);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
  useState(ended(state().clone(), GameStatus::won, 9, 1, "goals"));
  // Remembered so that the retry can be shown to have put a different state into the session.
  const auto endedState = context().session().get()->state;
  closed = showLevelResultDialog(context(), &root_);
  EXPECT_FALSE(find(QStringLiteral("resultNext"))) << "a custom game leads nowhere";
  press(QStringLiteral("resultRetry"));
  ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }, 10000));
  ASSERT_TRUE(context().session().get());
  EXPECT_NE(context().session().get()->state, endedState);
  EXPECT_EQ(context().session().get()->slotId, "custom");
  ASSERT_TRUE(state().customLevel);
  // The map comes back as it was given, with freePlay still false: starting the game must not
  // rewrite it.
  EXPECT_EQ(state().customLevel->map(), map);
  EXPECT_EQ(state().month, 1);

  useState(ended(state().clone(), GameStatus::lost, 9, 0, "monthLimit"));
  closed = showLevelResultDialog(context(), &root_);
  press(QStringLiteral("resultMap"));
  // A custom game returns to the free-play page, where a campaign level returns to the campaign.
  EXPECT_EQ(context().router().location(), QStringLiteral("/free"));
  // Waits for the session to finish its writing before the fixture is taken down.
  auto flushed = context().session().closeAndFlush();
  waitUntil([&] { return flushed.isFinished(); }, 10000);
}

TEST_F(GameDialogsTest, NothingOpensWithoutAWindowLayerOrASession) {
  QWidget loose;
  // A window without an overlay host gets a future that is already finished, so a caller waiting
  // on it does not hang.
  EXPECT_TRUE(showMonthReportSheet(context(), &loose).isFinished());
  context().session().close();
  // This window does have a host; here it is the closed session that keeps the dialog from
  // opening.
  EXPECT_TRUE(showLevelResultDialog(context(), &root_).isFinished());
  EXPECT_EQ(host_->depth(), 0);
}

}  // namespace
}  // namespace morvane
