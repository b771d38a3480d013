/*
 * Tests the step-by-step tutorial: when it starts, what moves each step on, how it ends, what its
 * bubbles say and where they point. A SessionWorld supplies the context, the fake repository and a
 * clock moved by hand, so a deferred action runs only when a test advances it. In the full run,
 * commands dispatched to the session reach the tutorial by themselves, while steps that wait on
 * the screen need ScreenConditions to be ticked after a control is shown or hidden. The later
 * tests take the texts, the target registry and the dialog counter one at a time, without a
 * session.
 */
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app_localizations.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/session_fixture.h"
#include "support/shipped_catalog.h"
#include "texts/terms.h"

namespace morvane {
namespace {

using testing_support::finishes;
using testing_support::SessionWorld;
using testing_support::shippedTerms;
using testing_support::waitUntil;

constexpr const char* kLevel = "first_tarnel";

// Gives nullopt when no step is running, so a comparison with an expected id fails cleanly instead
// of reading through a null step.
std::optional<std::string> stepId(const TutorialNotifier& tutorial) {
  if (const TutorialStep* step = tutorial.step()) return step->id;
  return std::nullopt;
}

// A stand-in for the game screen: one control under each target id the steps point at.
struct ScreenWithTargets {
  explicit ScreenWithTargets(AppContext& context) {
    window.resize(800, 600);
    for (const char* id : {"hud.cash", "hud.goals", "bar.bank", "endMonth", "bank.deposits",
                           "bank.openRd", "report.done"}) {
      // The window owns its controls through Qt's parent link; the map only holds plain pointers
      // to them.
      auto* control = new QWidget(&window);
      control->setObjectName(QString::fromLatin1(id));
      // The map grows only at the end of each pass, so its size is the number of controls already
      // placed: x runs 0, 10, 20 and so on. The size must not be empty, because the registry gives
      // no rectangle for a control of zero size.
      control->setGeometry(10 * int(controls.size()), 20, 40, 30);
      new TutorialTarget(context.tutorialTargetsPtr(), id, control);
      controls[id] = control;
    }
    // The panel and the report come on screen only when opened.
    for (const char* id : {"bank.deposits", "bank.openRd", "report.done"})
      controls[id]->hide();
    // A child hidden explicitly stays hidden when its window is shown, so the three panel controls
    // remain off screen until a test shows them.
    window.show();
  }
  QWidget window;
  std::map<std::string, QWidget*> controls;
};

// The overlay's check after each frame, for the steps that wait on the screen.
class ScreenConditions {
 public:
  ScreenConditions(TutorialNotifier& tutorial, TutorialTargets& targets)
      : tutorial_(tutorial), targets_(targets) {}

  // Reads the step once and moves on by one step at most, even if the next step's condition
  // already holds; that one waits for another tick. Steps with neither condition, such as the
  // button steps, are left alone.
  void tick() {
    const TutorialStep* step = tutorial_.step();
    if (!step) return;
    if (step->advanceWhenShown && targets_.rectOf(*step->advanceWhenShown)) {
      tutorial_.next();
    } else if (step->advanceWhenGone) {
      // A control that is absent counts as gone only if it was seen during this same step. At
      // "report", index 7, the first tick finds nothing and seenAt_ is not 7, so the step stays;
      // with the control shown, seenAt_ becomes 7; once it is hidden, 7 matches the index and the
      // tutorial moves on.
      if (targets_.rectOf(*step->advanceWhenGone))
        seenAt_ = tutorial_.index();
      else if (seenAt_ == tutorial_.index())
        tutorial_.next();
    }
  }

 private:
  TutorialNotifier& tutorial_;
  TutorialTargets& targets_;
  // Holds the step's index and not a plain flag, so a sighting made in one step cannot count for
  // another and nothing has to be reset between steps.
  std::optional<int> seenAt_;
};

TEST(Tutorial, TheFirstLevelRunsThroughItsNineSteps) {
  SessionWorld world;
  AppContext& context = *world.context;
  SessionNotifier& session = context.session();
  TutorialNotifier& tutorial = context.tutorial();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  ScreenWithTargets screen(context);
  ScreenConditions conditions(tutorial, context.tutorialTargets());
  std::vector<std::string> shown;
  // Set up before the start so that "welcome" is recorded too. When the tutorial ends there is no
  // step and nothing is added, which leaves exactly the nine ids compared at the end.
  auto watch = tutorial.state().watch([&](const std::optional<int>&) {
    if (const auto id = stepId(tutorial)) {
      shown.push_back(*id);
      // Every control a step points at is one the screen registered.
      if (const auto& target = tutorial.step()->target) {
        // Asks for the control and not its rectangle, since a registered control may still be
        // hidden when its step begins.
        EXPECT_TRUE(context.tutorialTargets().controlOf(*target)) << *target;
      }
    }
  });

  tutorial.maybeStart(session.get()->state->levelId, session.get()->state->month);
  ASSERT_EQ(stepId(tutorial), "welcome");
  for (const char* buttonStep : {"welcome", "cash", "goals"}) {
    ASSERT_EQ(stepId(tutorial), buttonStep);
    ASSERT_TRUE(tutorial.step()->isButtonStep());
    conditions.tick();
    // An empty result means the command was accepted, so the step stays because it ignores the
    // command and not because the command was refused.
    ASSERT_TRUE(session.dispatch(Command("p1", SetExpense{"fun", Money::units(180)})).empty());
    ASSERT_EQ(stepId(tutorial), buttonStep) << "a button step waits for its button";
    tutorial.next();
  }

  ASSERT_EQ(stepId(tutorial), "bank");
  conditions.tick();
  EXPECT_EQ(stepId(tutorial), "bank") << "the bank is not open yet";
  screen.controls["bank.deposits"]->show();
  conditions.tick();
  ASSERT_EQ(stepId(tutorial), "deposits");
  // A second tick with the bank open but no deposit button on screen must change nothing.
  conditions.tick();
  EXPECT_EQ(stepId(tutorial), "deposits");
  screen.controls["bank.openRd"]->show();
  conditions.tick();
  ASSERT_EQ(stepId(tutorial), "openRd");

  // A refused deposit never reaches the tutorial; a month end is not what this step asks.
  EXPECT_FALSE(session.dispatch(Command("p1", OpenRd{Money::units(400), 7})).empty());
  EXPECT_EQ(stepId(tutorial), "openRd");
  // Only the second number differs from the refused deposit. The accepted command moves the step
  // by itself, with no tick in between.
  ASSERT_TRUE(session.dispatch(Command("p1", OpenRd{Money::units(400), 12})).empty());
  ASSERT_EQ(stepId(tutorial), "endMonth");
  // The result is not checked: accepted or refused, this deposit must leave the step where it is.
  session.dispatch(Command("p1", OpenRd{Money::units(100), 12}));
  EXPECT_EQ(stepId(tutorial), "endMonth") << "a second deposit is not the month's end";
  ASSERT_TRUE(session.dispatch(Command("p1", EndTurn{})).empty());
  ASSERT_EQ(stepId(tutorial), "report");

  conditions.tick();
  EXPECT_EQ(stepId(tutorial), "report") << "the report must be seen before it can go";
  screen.controls["report.done"]->show();
  conditions.tick();
  EXPECT_EQ(stepId(tutorial), "report");
  screen.controls["report.done"]->hide();
  conditions.tick();
  ASSERT_EQ(stepId(tutorial), "finish");

  // Reaching the last step is not enough; the tutorial is marked done on leaving it.
  EXPECT_FALSE(context.progress().value().tutorialDone);
  tutorial.next();
  EXPECT_FALSE(tutorial.index().has_value());
  EXPECT_TRUE(context.progress().value().tutorialDone);
  EXPECT_EQ(shown, (std::vector<std::string>{"welcome", "cash", "goals", "bank", "deposits",
                                             "openRd", "endMonth", "report", "finish"}));
  // The value in memory changes at once, but its write may land later, so the test waits for it.
  // The emptiness check comes first because back() needs at least one write.
  ASSERT_TRUE(waitUntil([&] {
    return !world.repository->progressWrites.empty() &&
           world.repository->progressWrites.back().tutorialDone;
  }));

  // The same level and month that start a tutorial for a new player, so only the done mark can
  // hold it back.
  tutorial.maybeStart(kLevel, 1);
  EXPECT_FALSE(tutorial.index().has_value()) << "once done it never starts again";
}

// The first row meets every condition; each other row differs from it in just one of level, month
// and done, so a failing row names the condition at fault.
TEST(Tutorial, StartsOnlyOnTheFirstLevelInItsFirstMonthWhileNotDone) {
  struct Case {
    const char* level;
    std::int64_t month;
    bool done;
    bool starts;
  };
  const Case cases[] = {
      {"first_tarnel", 1, false, true}, {"first_tarnel", 2, false, false},
      {"rainy_day", 1, false, false},   {"first_tarnel", 1, true, false},
      {"custom", 1, false, false},
  };
  for (const Case& c : cases) {
    Progress progress;
    progress.tutorialDone = c.done;
    // A new world for each row, with the progress in place before the notifier is asked to start.
    SessionWorld world(progress);
    TutorialNotifier& tutorial = world.context->tutorial();
    tutorial.maybeStart(c.level, c.month);
    EXPECT_EQ(tutorial.index().has_value(), c.starts) << c.level << " month " << c.month;
  }
}

TEST(Tutorial, ButtonsMoveOnAndSkippingMarksItDone) {
  SessionWorld world;
  TutorialNotifier& tutorial = world.context->tutorial();
  tutorial.next();
  EXPECT_FALSE(tutorial.index().has_value()) << "next without a tutorial does nothing";

  tutorial.maybeStart(kLevel, 1);
  tutorial.next();
  tutorial.next();
  tutorial.maybeStart(kLevel, 1);
  EXPECT_EQ(tutorial.index(), 2) << "a running tutorial is not restarted";
  // Handed straight to the notifier, so no session is needed. The same command does move the
  // "endMonth" step on, but index 2 is "goals", which waits for its button.
  tutorial.onCommand(Command("p1", EndTurn{}));
  EXPECT_EQ(tutorial.index(), 2) << "a button step ignores commands";

  // Ending in the middle has the same result as pressing on through the last step: no index, and
  // done is set.
  tutorial.finish();
  EXPECT_FALSE(tutorial.index().has_value());
  EXPECT_TRUE(world.context->progress().value().tutorialDone);
}

TEST(Tutorial, CancelEndsTheStepOneTurnLaterWithoutMarkingItDone) {
  SessionWorld world;
  TutorialNotifier& tutorial = world.context->tutorial();
  tutorial.maybeStart(kLevel, 1);
  for (int i = 0; i < 3; ++i)
    tutorial.next();
  ASSERT_EQ(stepId(tutorial), "bank");

  tutorial.cancel();
  EXPECT_EQ(stepId(tutorial), "bank") << "nothing changes while the screen is torn down";
  // Advancing by zero runs what is already due, which is how the cancel queued above takes effect.
  world.clock->advance(0);
  EXPECT_FALSE(tutorial.index().has_value());
  EXPECT_FALSE(world.context->progress().value().tutorialDone);

  // Back on the game screen in the same month: from the start again.
  tutorial.maybeStart(kLevel, 1);
  EXPECT_EQ(tutorial.index(), 0);

  // A screen that opens before the last one's cancel has landed still gets its tutorial.
  tutorial.next();
  // The cancel is queued while step 1 is showing. The start that follows must go back to 0
  // although the old run has not ended yet, and the queued cancel must then leave the new run
  // alone.
  tutorial.cancel();
  tutorial.maybeStart(kLevel, 1);
  world.clock->advance(0);
  EXPECT_EQ(tutorial.index(), 0);

  tutorial.finish();
  // A cancel after the end has nothing to stop and must not bring any step back.
  tutorial.cancel();
  world.clock->advance(0);
  EXPECT_FALSE(tutorial.index().has_value());
}

TEST(Tutorial, ACancelStillOnItsWayWhenTheNotifierGoesIsDropped) {
  SessionWorld world;
  // A notifier of the test's own, beside the context's, so that it can be destroyed while the
  // clock lives on.
  auto tutorial = std::make_unique<TutorialNotifier>(world.context->progress(), world.clock);
  tutorial->maybeStart(kLevel, 1);
  tutorial->cancel();
  // Shows that the cancel really is queued; without this, the zero after the reset would prove
  // nothing.
  ASSERT_EQ(world.clock->pendingCount(), 1u);
  tutorial.reset();
  EXPECT_EQ(world.clock->pendingCount(), 0u) << "its turn never comes";
  // A call left in the queue would now run against the destroyed notifier.
  world.clock->advance(0);
}

TEST(TutorialText, EachStepHasItsMessageAndAnyOtherIdTheClosingOne) {
  const auto english = lookupAppLocalizations("en");
  const std::pair<const char*, const char*> cases[] = {
      {"welcome", "Welcome! Each turn is one month."},
      {"cash", "This is Maya's cash right now."},
      {"goals", "These are the goals for this level."},
      {"bank", "Let's start saving. Open the Bank."},
      {"deposits", "Deposits earn more interest than a savings account."},
      {"openRd", "The recurring deposit saves the same amount"},
      {"endMonth", "That's this month's plan."},
      {"report", "The month report shows every coin"},
      {"finish", "That's the whole loop"},
      {"no_such_step", "That's the whole loop"},
      {"", "That's the whole loop"},
  };
  // With a multiplier of 1.0, amounts are shown as they are stored.
  const MoneyFormat crowns("TRC ", false, "western", 2, 1.0);
  const Terms terms = shippedTerms("generic", "en");
  // Only the opening words are compared, so the rest of a message can be reworded without touching
  // this table.
  for (const auto& [id, start] : cases)
    EXPECT_TRUE(tutorialText(*english, id, crowns, terms).starts_with(start)) << id;
  const Terms japanese = shippedTerms("generic", "ja");
  for (const TutorialStep& step : tutorialSteps())
    EXPECT_FALSE(tutorialText(*lookupAppLocalizations("ja"), step.id, crowns, japanese).empty())
        << step.id;
}

// The deposit form the step points at takes amounts in the player's currency, so the suggested
// installment is written in it too, as the round figure an "about" promises: a bare 400 would be
// four hundred rupees or yen, and "about 368 €" is no round figure; rounding up keeps it at or
// above the lesson's own saving. Any amount opens the deposit the step waits for, so the
// rounding changes nothing the step checks.
TEST(TutorialText, TheSuggestedInstallmentIsARoundFigureInThePlayersCurrency) {
  struct Case {
    const char* language;
    MoneyFormat money;
    const char* shown;
  };
  // 400 × 83 = 33,200 goes up to 35,000, 400 × 0.92 = 368 to 400, and 400 × 0.79 = 316 to 350,
  // while 400 × 150 = 60,000 is round already and stays. The space between code and figure is
  // expected as a no-break one, so a line cannot end between them.
  const Case cases[] = {
      {"en", MoneyFormat("TRC ", false, "western", 2, 1.0), "TRC\u00A0400"},
      {"en", MoneyFormat("INR ", false, "indian", 2, 83.0), "INR\u00A035,000"},
      {"de", MoneyFormat("EUR ", false, "western", 2, 0.92), "EUR\u00A0400"},
      {"fr", MoneyFormat("€", true, "western", 2, 0.92), "400\u00A0€"},
      {"en", MoneyFormat("£", false, "western", 2, 0.79), "£350"},
      {"ja", MoneyFormat("JPY ", false, "western", 0, 150.0), "JPY\u00A060,000"},
  };
  for (const Case& c : cases) {
    const std::string text = tutorialText(*lookupAppLocalizations(c.language), "openRd", c.money,
                                          shippedTerms("generic", c.language));
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.language << ": " << text;
    // A brace left in the text would be a placeholder that was never filled in.
    EXPECT_EQ(text.find('{'), std::string::npos) << text;
  }
  // Tiny or odd multipliers still give a whole figure, never nothing.
  const MoneyFormat tiny("X ", false, "western", 2, 0.001);
  // 400 × 0.001 shows as 0.4, less than one whole unit, so the amount comes back unrounded.
  EXPECT_EQ(roundSuggestion(Money::units(400), tiny), Money::units(400));
  // 400 × 3.7 = 1,480 goes up to 1,500. The result is in stored money, so the expected figure is
  // converted back from the displayed one.
  EXPECT_EQ(roundSuggestion(Money::units(400), MoneyFormat("Y ", false, "western", 2, 3.7)),
            MoneyFormat("Y ", false, "western", 2, 3.7).fromDisplay(1500));
}

// The bubble names the deposit as the button it points at does: the region's own word, small
// inside an English sentence, with its capital where it opens the text.
TEST(TutorialText, TheOpenRdBubbleNamesTheDepositAsTheRegionsBankDoes) {
  const MoneyFormat crowns("TRC ", false, "western", 2, 1.0);
  const auto openRd = [&](const char* region, const char* language) {
    return tutorialText(*lookupAppLocalizations(language), "openRd", crowns,
                        shippedTerms(region, language));
  };
  EXPECT_TRUE(openRd("europe", "en").starts_with("The regular savings deposit saves "))
      << openRd("europe", "en");
  EXPECT_TRUE(openRd("usa", "en").starts_with("The automatic savings plan saves "))
      << openRd("usa", "en");
  EXPECT_TRUE(openRd("usa", "fr").starts_with("Plan d'\u00e9pargne automatique\u00a0: "))
      << openRd("usa", "fr");
  const std::pair<const char*, const char*> looks[] = {
      {"europe", "de"}, {"europe", "ru"}, {"japan", "ja"}, {"india", "hi"}, {"usa", "ko"}};
  // Here the text opens with the deposit's name, which must appear exactly as the catalogue spells
  // it, so it is taken from the same terms and not written out.
  for (const auto& [region, language] : looks) {
    const std::string text = openRd(region, language);
    EXPECT_TRUE(text.starts_with(shippedTerms(region, language).rd())) << language << ": " << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << text;
  }
}

TEST(TutorialTargets, AnEntryLeavesOnlyWithItsOwnOwner) {
  auto registry = std::make_shared<TutorialTargets>();
  QWidget window;
  auto* first = new QWidget(&window);
  auto* second = new QWidget(&window);
  new TutorialTarget(registry, "endMonth", first);
  new TutorialTarget(registry, "endMonth", second);
  EXPECT_EQ(registry->controlOf("endMonth"), second) << "the newer target replaces the older";

  // Removal has to compare the control as well as the id, since both targets were registered under
  // the same one.
  delete first;
  EXPECT_EQ(registry->controlOf("endMonth"), second) << "the older one does not remove the newer";
  delete second;
  EXPECT_EQ(registry->controlOf("endMonth"), nullptr);

  // A target that outlives its registry leaves quietly.
  auto* third = new QWidget(&window);
  new TutorialTarget(registry, "hud.cash", third);
  // Lets go of the test's reference first, so that the target finds its registry gone when its
  // control is deleted.
  registry.reset();
  EXPECT_NO_FATAL_FAILURE(delete third);
}

TEST(TutorialTargets, ARectangleOnlyForAControlOnScreen) {
  TutorialTargets registry;
  QWidget window;
  window.setGeometry(100, 100, 400, 300);
  auto* chip = new QWidget(&window);
  chip->setGeometry(30, 40, 120, 32);
  // Registered directly, with no TutorialTarget to take the entry out again.
  registry.add("hud.cash", chip);

  EXPECT_FALSE(registry.rectOf("hud.goals")) << "nothing registered";
  EXPECT_FALSE(registry.rectOf("hud.cash")) << "its window is not shown";
  window.show();
  const std::optional<QRect> rect = registry.rectOf("hud.cash");
  ASSERT_TRUE(rect);
  // Worked out from the control itself, because the platform may place the window somewhere other
  // than where it was asked to go.
  EXPECT_EQ(rect->topLeft(), chip->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(rect->size(), QSize(120, 32));
  chip->hide();
  EXPECT_FALSE(registry.rectOf("hud.cash"));
  chip->show();
  chip->resize(0, 0);
  EXPECT_FALSE(registry.rectOf("hud.cash")) << "not laid out";
  // With no TutorialTarget watching the control, the registry itself must notice that it is gone.
  delete chip;
  EXPECT_FALSE(registry.rectOf("hud.cash"));
}

TEST(TutorialRouteObserver, CountsTheOpenDialogsAndNeverBelowNone) {
  TutorialRouteObserver observer;
  std::vector<int> depths;
  auto watch = observer.depth().watch([&](int depth) { depths.push_back(depth); });
  observer.dialogPushed();
  observer.dialogPushed();
  observer.dialogPopped();
  observer.dialogPopped();
  observer.dialogPopped();
  // Five calls give four values: the last pop finds the depth at 0 and reports nothing. Watching
  // does not report the starting 0 either.
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1, 0}));
}

}  // namespace
}  // namespace morvane
