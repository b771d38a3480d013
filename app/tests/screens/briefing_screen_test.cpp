/*
 * Tests the briefing page of a level, from the functions that word goals, tools, bills and debts
 * to the page running in a full app. Saves are prepared on disk first, in the test's own folder,
 * because the page chooses from the list of slots between Start, Resume and a question before
 * overwriting. A test then opens a location, clicks, and waits until router, overlays and session
 * reflect it. A started game shows as the location /play with a session, a cancelled one leaves
 * the session empty. Contexts must outlive the window built on them.
 */
#include "screens/briefing_screen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "art/hub_layout.h"
#include "context/app_context.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "texts/terms.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/cards.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::shippedCatalog;
using testing_support::TestApp;
using testing_support::waitUntil;

// Money metrics take whole units here, not the hundredths that Money holds: a netWorth goal of
// 5000 matches Money(500000).
GoalDef goal(const char* metric, const char* op, double value) {
  GoalDef g;
  g.metric = metric;
  g.op = op;
  g.value = value;
  return g;
}

TEST(BriefingTexts, GoalTargetsAreWrittenInTheirMetricsUnit) {
  const MoneyFormat money = MoneyFormat::fromCurrency(shippedCatalog()->currencies.values().front(),
                                                      CurrencyDisplay::code);
  struct Case {
    GoalDef goal;
    std::string text;
  };
  // The metric picks the unit: months get one decimal, counts none, ratios become percent, so 0.5
  // reads 50%. 120 months of emergency fund is shown as infinity rather than as a number. The
  // operators >= and <= turn into single signs, while > stays as it is.
  const Case cases[] = {
      {goal("emergencyFund.months", ">=", 3), "\u2265 3.0"},
      {goal("emergencyFund.months", ">=", 120), "\u2265 \u221E"},
      {goal("defaults.count", "<=", 0), "\u2264 0"},
      {goal("freedom.ratio", ">=", 0.5), "\u2265 50%"},
      {goal("netWorth", ">=", 5000), "\u2265 " + money.format(Money(500000), false)},
      {goal("noSuchMetric", ">", 2.6), "> 3"},  // unknown: a whole count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goal.metric);
    EXPECT_EQ(goalTargetText(c.goal, money), c.text);
  }
}

TEST(BriefingTexts, ToolsFollowTheFixedOrderAndOnlyTheSixKnownFeatures) {
  TestApp app;
  const AppLocalizations& texts = app.context().texts();
  const Terms& terms = app.context().terms().get();
  LevelDef level;  // no unlocks given: every feature is open
  EXPECT_EQ(briefingTools(level, terms, texts),
            (std::vector<std::string>{terms.fd(), terms.rd(), texts.tabFunds(), terms.sip(),
                                      texts.tabStocks(), texts.borrow()}));
  // bank.fd stands last in the list, yet its tag comes first, as the tag order is fixed. card and
  // insurance add no tag of their own.
  level.unlocks = {"card", "loans", "insurance", "bank.fd"};
  EXPECT_EQ(briefingTools(level, terms, texts),
            (std::vector<std::string>{terms.fd(), texts.borrow()}));
  // A list with no known feature gives no tools at all, whereas the empty list above opens
  // everything.
  level.unlocks = {"realEstate", "business"};
  EXPECT_TRUE(briefingTools(level, terms, texts).empty());
}

TEST(BriefingTexts, BillsCountEveryExpenseAndOnlyAPlayingSlotOfTheLevelResumes) {
  StartProfile start;
  StartExpense rent;
  rent.amount = Money(90000);
  StartExpense course;
  course.amount = Money(12050);
  course.months = 3;  // runs out, but is a bill at the start
  start.expenses = {rent, course};
  // 90000 plus 12050 hundredths; the course counts in full although it lasts three months.
  EXPECT_EQ(monthlyBills(start), Money(102050));
  EXPECT_EQ(startingDebt(start), Money(0));
  StartLoan a, b;
  a.principal = Money(100000);
  b.principal = Money(0);
  start.loans = {a, b};
  EXPECT_EQ(startingDebt(start), Money(100000));

  const auto slot = [](const char* id, const char* status, int month) {
    SlotMeta meta;
    meta.slotId = id;
    meta.levelId = id;
    meta.status = status;
    meta.month = month;
    return meta;
  };
  // A slot must belong to the level and be in play: "other" fails the first condition, the won
  // "lvl" the second.
  const SlotList slots{
      SlotList::Status::ready, {slot("other", "playing", 2), slot("lvl", "won", 9)}, {}, {}};
  EXPECT_FALSE(resumableSlot(slots, "lvl")) << "a finished game offers Start";
  const SlotList playing{
      SlotList::Status::ready, {slot("other", "playing", 2), slot("lvl", "playing", 5)}, {}, {}};
  ASSERT_TRUE(resumableSlot(playing, "lvl"));
  EXPECT_EQ(resumableSlot(playing, "lvl")->month, 5);
  // Without a list that is ready there is nothing to resume, whether it is still loading or has
  // failed.
  EXPECT_FALSE(resumableSlot(SlotList{SlotList::Status::loading, {}, {}, {}}, "lvl"));
  EXPECT_FALSE(
      resumableSlot(SlotList{SlotList::Status::failed, {}, QStringLiteral("x"), {}}, "lvl"));
}

// The whole app over a context, showing one location.
struct Shown {
  // context is held by reference, so it must outlive this object; tests declare the context's
  // owner first.
  Shown(AppContext& context, const QString& location) : context(context), root(context) {
    root.resize(1000, 800);
    root.show();
    // The page chooses its buttons from the slot list, so the list should be in before the page
    // opens. The result is left unchecked, because a test may run with slots that cannot be
    // listed; the wait then ends without ready and the page opens anyway.
    waitUntil([&] { return context.slots().get().status == SlotList::Status::ready; });
    context.router().go(location);
    // EXPECT_TRUE, as the ASSERT macros do not compile inside a constructor.
    EXPECT_TRUE(waitUntil([&] {
      const QWidget* page = context.router().currentPage();
      return page && page->isVisible();
    }));
    EXPECT_TRUE(testing_support::afterQueuedWork());
  }
  template <typename T = QWidget>
  T* find(const QString& key) {
    return root.findChild<T*>(key);
  }
  QString location() const { return context.router().location(); }
  AppContext& context;
  MorvaneApp root;
};

TEST(BriefingScreen, StartBeginsTheLevelAndReplacesTheStackWithTheGame) {
  TestApp app;
  // The briefing is pushed over "/", so there is a stack to clear; depth 1 at the end shows that
  // /play replaced both pages.
  Shown shown(app.context(), QStringLiteral("/"));
  app.context().router().push(QStringLiteral("/level/first_tarnel"));
  waitUntil([&] {
    auto* shownOne = shown.find(QStringLiteral("briefing.start"));
    return shownOne && shownOne->isVisible();
  });
  EXPECT_EQ(shown.find(QStringLiteral("briefing.resume")), nullptr);
  EXPECT_EQ(shown.find(QStringLiteral("briefing.restart")), nullptr);
  auto* start = shown.find<QPushButton>(QStringLiteral("briefing.start"));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->text(), QString::fromStdString(app.context().texts().briefingStart()));
  EXPECT_TRUE(waitUntil([&] { return start->hasFocus(); }, 1000));
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("page.title"))->text(),
            QString::fromStdString(
                app.context().resolve(app.context().catalog().level("first_tarnel").title)));

  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return shown.location() == QStringLiteral("/play"); }));
  EXPECT_EQ(app.context().router().depth(), 1);
  const auto& session = app.context().session().get();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->slotId, "first_tarnel");
  EXPECT_EQ(session->state->month, 1);
}

// The stories name the deposits as the tools below them do: the region's own words, in every
// language, with no placeholder left over.
TEST(BriefingScreen, TheStoryNamesTheProductsAsTheToolsDo) {
  TestApp app;
  AppContext& context = app.context();
  Shown shown(context, QStringLiteral("/"));
  const auto rd = [](const Terms& terms) { return terms.rd(); };
  const auto fd = [](const Terms& terms) { return terms.fd(); };
  struct Story {
    const char* level;
    std::string (*tool)(const Terms&);  // the product the story and a tool both name
  };
  const Story stories[] = {{"first_tarnel", rd}, {"fixed_and_steady", fd}, {"against_savings", fd}};
  const std::pair<const char*, const char*> looks[] = {
      {"en", "europe"}, {"ru", "europe"}, {"de", "uk"}, {"ja", "japan"}, {"en", "usa"}};
  for (const Story& story : stories) {
    // Each story starts from the same language and region, so that the changes below reach a page
    // already open and have to update its text in place.
    context.settings().setLanguage("en");
    context.settings().setRegion("generic");
    context.router().go(QStringLiteral("/level/") + QString::fromUtf8(story.level));
    for (const auto& [language, region] : looks) {
      SCOPED_TRACE(std::string(story.level) + " " + language + " " + region);
      context.settings().setLanguage(language);
      context.settings().setRegion(region);
      const Terms& terms = context.terms().get();
      const QString product = qs(story.tool(terms));
      // Looks page and label up again at each poll and gives an empty text while the label is
      // hidden, so the wait goes on until the story is really on view.
      const auto storyText = [&] {
        const QWidget* page = context.router().currentPage();
        auto* label = page ? page->findChild<QLabel*>(QStringLiteral("briefing.story")) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
      };
      // inText gives the form a term takes inside a sentence, which may differ from the form on
      // the tool tag; hence product is compared with the tags and this form with the story.
      ASSERT_TRUE(waitUntil([&] {
        return storyText().contains(qs(terms.inText(story.tool(terms))));
      })) << storyText().toStdString();
      // Capitalised where it opens a sentence.
      EXPECT_TRUE(storyText().contains(qs(terms.inText(terms.fd()))) ||
                  storyText().contains(qs(terms.fd())))
          << storyText().toStdString();
      EXPECT_FALSE(storyText().contains(u'{')) << storyText().toStdString();
      bool toolNamed = false;
      const QWidget* tools =
          context.router().currentPage()->findChild<QWidget*>(QStringLiteral("briefing.tools"));
      ASSERT_NE(tools, nullptr);
      for (Tag* tag : tools->findChildren<Tag*>())
        toolNamed = toolNamed || tag->text() == product;
      EXPECT_TRUE(toolNamed) << "the tools name the same deposit";
    }
  }
}

TEST(BriefingScreen, AGameInPlayIsResumedOrStartedOverOnlyAfterConfirmation) {
  TestApp app;
  // Three played months leave the game in month 4, which is what the button has to name. The save
  // is written before Shown starts the app, so the slot is in the first list.
  app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
  Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
  EXPECT_EQ(shown.find(QStringLiteral("briefing.start")), nullptr);
  auto* resume = shown.find<QPushButton>(QStringLiteral("briefing.resume"));
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume->text(), QStringLiteral("Resume (month 4)"));
  EXPECT_TRUE(waitUntil([&] { return resume->hasFocus(); }, 1000));

  // Cancelled or dismissed, the confirmation changes nothing.
  OverlayHost* overlays = OverlayHost::of(resume);
  ASSERT_NE(overlays, nullptr);
  // First round presses cancel, second round Escape; both must close the dialog without touching
  // the game.
  for (const bool escape : {false, true}) {
    QTest::mouseClick(shown.find<QPushButton>(QStringLiteral("briefing.restart")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
    if (escape)
      QTest::keyClick(overlays->top(), Qt::Key_Escape);
    else
      QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("cancel")),
                        Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 0; }));
    // Lets queued work run first, so a game started late by mistake would show up in the checks
    // below.
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_FALSE(app.context().session().get()) << "escape " << escape;
    EXPECT_EQ(shown.location(), QStringLiteral("/level/first_tarnel"));
  }

  QTest::mouseClick(shown.find<QPushButton>(QStringLiteral("briefing.restart")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
  QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return shown.location() == QStringLiteral("/play"); }));
  const auto& fresh = app.context().session().get();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->state->month, 1);
  EXPECT_TRUE(fresh->commands.empty());
}

TEST(BriefingScreen, ResumeLoadsTheSavedGame) {
  TestApp app;
  app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
  Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
  QTest::mouseClick(shown.find<QPushButton>(QStringLiteral("briefing.resume")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return shown.location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(app.context().session().get());
  EXPECT_EQ(app.context().session().get()->state->month, 4);
  // The three months saved come back as three commands along with a state in month 4.
  EXPECT_EQ(app.context().session().get()->commands.size(), 3u);
}

TEST(BriefingScreen, AFinishedGameOfTheLevelOffersStart) {
  TestApp app;
  // Played to its end, the slot still exists but is no longer in play, so it does not count as
  // resumable.
  app.saveSlot("first_tarnel", TestApp::kToTheEnd, "2026-03-01T09:00:00.000Z");
  Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
  EXPECT_NE(shown.find(QStringLiteral("briefing.start")), nullptr);
  EXPECT_EQ(shown.find(QStringLiteral("briefing.resume")), nullptr);
}

// Playing unsaved beats not playing, once the player knows: Start says first that the game
// cannot be saved, and the session then tells the player that saves fail.
TEST(BriefingScreen, AStartThatCannotBeSavedSaysSoAndIsPlayedAllTheSame) {
  TestApp app;
  // A file where the saves folder belongs makes every write fail.
  QFile blocker(app.folder() + QStringLiteral("/saves"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
  auto* start = shown.find<QPushButton>(QStringLiteral("briefing.start"));
  ASSERT_NE(start, nullptr);
  OverlayHost* overlays = OverlayHost::of(start);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
  bool told = false;
  for (const auto* label : overlays->top()->findChildren<QLabel*>())
    told = told ||
           label->text() == QString::fromStdString(app.context().texts().briefingUnsavedConfirm());
  EXPECT_TRUE(told);
  QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return shown.location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(app.context().session().get());
  EXPECT_EQ(app.context().session().get()->slotId, "first_tarnel");
}

// Replaces a file of a saved slot. QFile creates no folders, so the slot must have been saved
// before. A failed open ends just this helper, not the calling test, while still marking it
// failed.
void writeInSlot(TestApp& app, const char* slotId, const char* name, const QByteArray& bytes) {
  QFile file(app.folder() + QStringLiteral("/saves/slots/") + QLatin1String(slotId) + u'/' +
             QLatin1String(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
  file.write(bytes);
}

// A summary that does not read hides nothing: the game is offered for resuming, and starting
// over asks first.
TEST(BriefingScreen, ABadSummaryStillOffersResumeAndAsksBeforeStartingOver) {
  TestApp app;
  app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
  // Half a JSON object: the summary no longer parses while the rest of the slot stays intact. The
  // button still says month 4, so that number is found without the summary.
  writeInSlot(app, "first_tarnel", "meta.json", "{");
  Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
  EXPECT_EQ(shown.find(QStringLiteral("briefing.start")), nullptr);
  auto* resume = shown.find<QPushButton>(QStringLiteral("briefing.resume"));
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume->text(), QStringLiteral("Resume (month 4)"));
  EXPECT_NE(shown.find(QStringLiteral("briefing.restart")), nullptr);
}

// Nothing in the slot reads, or the slots cannot be listed at all: Start asks before a new
// game may replace what is there.
TEST(BriefingScreen, StartAsksFirstWhenTheLevelMayHoldAGameThatDoesNotRead) {
  for (const bool folderUnreadable : {false, true}) {
    SCOPED_TRACE(folderUnreadable ? "slots folder unreadable" : "slot unreadable");
    TestApp app;
    if (folderUnreadable) {
      // A file named slots stands where the folder belongs, so the slots can be neither listed nor
      // written.
      QDir().mkpath(app.folder() + QStringLiteral("/saves"));
      QFile blocker(app.folder() + QStringLiteral("/saves/slots"));
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
      app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
      // Both files are spoiled; with meta.json alone the game would still be offered for resuming.
      for (const char* name : {"state.json", "meta.json"})
        writeInSlot(app, "first_tarnel", name, "garbage");
    }
    Shown shown(app.context(), QStringLiteral("/level/first_tarnel"));
    // Waits for any outcome but loading, because an unreadable folder may not lead to ready.
    waitUntil([&] { return app.context().slots().get().status != SlotList::Status::loading; });
    ASSERT_TRUE(testing_support::afterQueuedWork());
    // Notices and leftover overlays are cleared first, so that a depth of 1 after the click can be
    // put down to the question from Start.
    app.context().notices().dismiss(app.context().notices().pending());
    auto* start = shown.find<QPushButton>(QStringLiteral("briefing.start"));
    ASSERT_NE(start, nullptr);
    OverlayHost* overlays = OverlayHost::of(start);
    while (overlays->top()) {
      // close may take effect later, so each round waits until the depth has dropped before it
      // looks at the top again; otherwise the same overlay could be closed twice.
      const int depth = overlays->depth();
      overlays->top()->close();
      ASSERT_TRUE(waitUntil([&] { return overlays->depth() < depth; }));
    }

    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
    EXPECT_TRUE(overlays->top()->findChildren<QLabel*>().size() > 0);
    // Where no game can be written either, that is what the player is asked about.
    const std::string question = folderUnreadable
                                     ? app.context().texts().briefingUnsavedConfirm()
                                     : app.context().texts().briefingOverwriteConfirm();
    bool asked = false;
    for (const auto* label : overlays->top()->findChildren<QLabel*>())
      asked = asked || label->text() == QString::fromStdString(question);
    EXPECT_TRUE(asked);
    QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("cancel")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 0; }));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_FALSE(app.context().session().get());

    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
    QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown.location() == QStringLiteral("/play"); }));
  }
}

TEST(BriefingScreen, AnUnknownLevelIsAnEmptyPage) {
  TestApp app;
  Shown shown(app.context(), QStringLiteral("/level/no_such_level"));
  EXPECT_NE(shown.find(QStringLiteral("briefing.empty")), nullptr);
  // For an unknown level even the title and the back button are absent.
  for (const char* key : {"briefing.start", "briefing.resume", "briefing.back", "page.title"})
    EXPECT_EQ(shown.find(QString::fromLatin1(key)), nullptr) << key;
}

// A context over the shipped content with one level replaced, in a folder of its own.
class EditedLevel {
 public:
  // Edits a copy of the level in a copy of the catalog, so the shared shipped content stays
  // unchanged for other tests. The level is put back under its id, so an edit has to leave the id
  // alone to replace it.
  explicit EditedLevel(const std::function<void(LevelDef&)>& edit) {
    auto catalog = std::make_shared<Catalog>(*shippedCatalog());
    LevelDef level = catalog->level("first_tarnel");
    edit(level);
    catalog->levels.put(level.id, level);
    AppOverrides o = testing_support::shippedOverrides(folder_.path(), catalog);
    // Fixes the system language, so texts do not depend on the machine that runs the test.
    o.systemLocales = [] { return QStringList{QStringLiteral("en")}; };
    context_ = std::make_unique<AppContext>(std::move(o));
  }
  // Pending preference writes must finish before the members go, since the folder is removed right
  // after the context.
  ~EditedLevel() { context_->prefs().waitForWrites(); }
  AppContext& context() { return *context_; }

 private:
  // Declared before context_ so that it is destroyed after it: the folder is deleted once nothing
  // in the context uses it.
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
};

TEST(BriefingScreen, CardsAndGoalGroupsShowOnlyWhatTheLevelHas) {
  struct Case {
    const char* name;
    std::function<void(LevelDef&)> edit;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"no goals: no goals card, month line or deadlines",
       [](LevelDef& l) {
         l.goals.clear();
         // A two-star goal alone brings up no bonus group when the level has no goals, since the
         // whole goals card is left out.
         l.twoStarGoals = {goal("netWorth", ">=", 1)};
       },
       {"briefing.character", "briefing.position", "briefing.lesson", "briefing.tools"},
       {"briefing.goals", "briefing.monthLine", "briefing.deadlines", "briefing.bonus:2"}},
      {"two-star goals only, one deadline only",
       [](LevelDef& l) {
         l.twoStarGoals = {goal("netWorth", ">=", 1)};
         l.threeStarGoals.clear();
         // With the three-star deadline removed the deadlines line goes away, while the two-star
         // goals keep their group.
         l.threeStarMonths.reset();
       },
       {"briefing.goals", "briefing.bonus:2", "briefing.monthLine"},
       {"briefing.bonus:3", "briefing.deadlines"}},
      {"both groups and both deadlines",
       [](LevelDef& l) {
         l.twoStarGoals = {goal("netWorth", ">=", 1)};
         l.threeStarGoals = {goal("netWorth", ">=", 2), goal("cash", ">=", 3)};
         l.twoStarMonths = 10;
         l.threeStarMonths = 8;
       },
       {"briefing.bonus:2", "briefing.bonus:3", "briefing.deadlines"},
       {}},
      {"no lesson, no known tools, loans that sum to zero",
       [](LevelDef& l) {
         // Blank lesson, card as the sole unlock, which maps to no tool, and a loan of zero: the
         // lesson, tools and debt parts disappear, while the position card remains.
         l.lesson = LocalizedText();
         l.unlocks = {"card"};
         StartLoan zero;
         zero.principal = Money(0);
         l.start.loans = {zero};
       },
       {"briefing.position"},
       {"briefing.lesson", "briefing.tools", "briefing.debt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditedLevel edited(c.edit);
    Shown shown(edited.context(), QStringLiteral("/level/first_tarnel"));
    // Present widgets are checked before absent ones; finding them shows that the page was really
    // built, so a missing widget means left out rather than not yet there.
    for (const char* key : c.present)
      EXPECT_NE(shown.find(QString::fromLatin1(key)), nullptr) << key;
    for (const char* key : c.absent)
      EXPECT_EQ(shown.find(QString::fromLatin1(key)), nullptr) << key;
  }
}

TEST(BriefingScreen, DebtsShowInTheNegativeColourAndTheMonthLineNamesTheLimit) {
  struct Case {
    std::optional<std::int64_t> limit;
    bool fullLength;
    std::string line;
  };
  TestApp app;
  const AppLocalizations& texts = app.context().texts();
  // A limit of 12 reads differently depending on fullLength; without a limit neither wording with
  // a number applies.
  const Case cases[] = {{std::nullopt, false, texts.briefingNoLimit()},
                        {12, true, texts.briefingFullLength(12)},
                        {12, false, texts.briefingMonthLimit(12)}};
  for (const Case& c : cases) {
    EditedLevel edited([&](LevelDef& l) {
      l.monthLimit = c.limit;
      l.fullLength = c.fullLength;
      StartLoan loan;
      loan.principal = Money(250000);
      l.start.loans = {loan};
    });
    Shown shown(edited.context(), QStringLiteral("/level/first_tarnel"));
    EXPECT_EQ(shown.find<QLabel>(QStringLiteral("briefing.monthLine"))->text(),
              QString::fromStdString(c.line));
    auto* debt = shown.find<KeyValueRow>(QStringLiteral("briefing.debt"));
    ASSERT_NE(debt, nullptr);
    // Opaque red, written as alpha, red, green, blue: FF, D2, 34, 34.
    EXPECT_EQ(debt->valueColour(), QColor::fromRgba(0xFFD23434));
    // The amount is formatted by the edited context itself, so currency and style match the page:
    // Money(250000) is 2,500 units.
    EXPECT_EQ(
        debt->valueWidget()->text(),
        QString::fromStdString(edited.context().moneyFormat().get().format(Money(250000), false)));
  }
}

TEST(BriefingScreen, BackReturnsToThePageBelow) {
  TestApp app;
  Shown shown(app.context(), QStringLiteral("/campaign"));
  app.context().router().push(QStringLiteral("/level/first_tarnel"));
  waitUntil([&] {
    auto* shownOne = shown.find(QStringLiteral("briefing.back"));
    return shownOne && shownOne->isVisible();
  });
  QTest::mouseClick(shown.find<QToolButton>(QStringLiteral("briefing.back")), Qt::LeftButton);
  // Read without waiting: the click is delivered synchronously and going back changes the location
  // at once.
  EXPECT_EQ(shown.location(), QStringLiteral("/campaign"));
  // Reached without a page below, it goes to the level's list.
  app.context().router().go(QStringLiteral("/level/first_tarnel"));
  waitUntil([&] {
    auto* shownOne = shown.find(QStringLiteral("briefing.back"));
    return shownOne && shownOne->isVisible();
  });
  QTest::mouseClick(shown.find<QToolButton>(QStringLiteral("briefing.back")), Qt::LeftButton);
  EXPECT_EQ(shown.location(), QStringLiteral("/campaign"));
}

}  // namespace
}  // namespace morvane
