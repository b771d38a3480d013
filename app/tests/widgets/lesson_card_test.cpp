#include "widgets/lesson_card.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app_localizations.h"
#include "content/catalog.h"
#include "state/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::waitUntil;

// The first level unlocks fixed and recurring deposits and nothing else.
TEST(PendingLesson, OffersTheFirstUnlockedUnseenFeatureOfTheGate) {
  TestApp app;
  const Catalog& shipped = app.context().catalog();
  const GameState game = app.context().engine().newGame("first_tarnel", 7);
  ASSERT_TRUE(game.isUnlocked("bank.fd") && game.isUnlocked("bank.rd"));
  ASSERT_FALSE(game.isUnlocked("loans"));
  Catalog withoutRd = shipped;
  std::erase_if(withoutRd.glossary, [](const GlossaryEntry& e) { return e.id == "rd"; });

  struct Case {
    const char* name;
    std::vector<std::string> features;
    std::set<std::string> seen;
    bool game = true;
    bool tutorial = false;
    const Catalog* catalog = nullptr;  // the shipped one
    const char* feature = nullptr;     // none expected
    const char* glossary = nullptr;
  };
  const Case cases[] = {
      {"both unseen: the gate's order",
       {"bank.rd", "bank.fd"},
       {},
       true,
       false,
       nullptr,
       "bank.rd",
       "rd"},
      {"the first seen",
       {"bank.rd", "bank.fd"},
       {"bank.rd"},
       true,
       false,
       nullptr,
       "bank.fd",
       "fd"},
      {"all seen", {"bank.rd", "bank.fd"}, {"bank.rd", "bank.fd"}},
      {"locked", {"loans"}, {}},
      {"a locked one is passed over",
       {"loans", "bank.fd"},
       {},
       true,
       false,
       nullptr,
       "bank.fd",
       "fd"},
      {"no game", {"bank.rd", "bank.fd"}, {}, false},
      {"a tutorial step shows", {"bank.rd", "bank.fd"}, {}, true, true},
      {"a missing entry hides the later ones too",
       {"bank.rd", "bank.fd"},
       {},
       true,
       false,
       &withoutRd},
      {"a missing entry of another feature",
       {"bank.fd"},
       {},
       true,
       false,
       &withoutRd,
       "bank.fd",
       "fd"},
      {"a feature without a lesson", {"bank"}, {}},
      {"an empty gate", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Catalog& catalog = c.catalog ? *c.catalog : shipped;
    const auto lesson =
        pendingLesson(c.features, c.game ? &game : nullptr, c.seen, catalog, c.tutorial);
    ASSERT_EQ(lesson.has_value(), c.feature != nullptr);
    if (!lesson) continue;
    EXPECT_EQ(lesson->featureId, c.feature);
    ASSERT_TRUE(lesson->entry);
    EXPECT_EQ(lesson->entry->id, c.glossary);
  }
}

class LessonGateTest : public ::testing::Test {
 protected:
  void start() {
    auto started = context().session().start("first_tarnel");
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
  }
  void TearDown() override {
    auto saved = context().session().closeAndFlush();
    waitUntil([&] { return saved.isFinished(); }, 10000);
    auto progress = context().progress().flushed();
    waitUntil([&] { return progress.isFinished(); }, 10000);
  }
  AppContext& context() { return app_.context(); }

  // The lesson card showing in the gate, if any.
  QWidget* card(LessonGate& gate) {
    for (QWidget* w : gate.findChildren<QWidget*>())
      if (w->objectName().startsWith(QStringLiteral("lesson:")) && w->isVisibleTo(&gate)) return w;
    return nullptr;
  }
  void gotIt(LessonGate& gate) {
    QWidget* shown = card(gate);
    ASSERT_TRUE(shown);
    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("lessonGotIt")),
                      Qt::LeftButton);
  }

  TestApp app_;
};

TEST_F(LessonGateTest, ShowsEachLessonInTurnUntilAcknowledged) {
  start();
  auto* child = new QLabel(QStringLiteral("deposits"));
  LessonGate gate(context(), {"bank.rd", "bank.fd"}, child);
  gate.resize(420, 600);
  gate.show();

  ASSERT_TRUE(card(gate));
  EXPECT_EQ(card(gate)->objectName(), QStringLiteral("lesson:bank.rd"));
  const auto* title = card(gate)->findChild<QLabel*>(QStringLiteral("lesson.title"));
  ASSERT_TRUE(title);
  const auto& glossary = context().catalog().glossary;
  const auto rd = std::find_if(glossary.begin(), glossary.end(),
                               [](const GlossaryEntry& e) { return e.id == "rd"; });
  EXPECT_EQ(title->text().toStdString(), context().texts().lessonNew(context().resolve(rd->term)));
  ASSERT_TRUE(waitUntil([&] { return child->isVisible(); }, 500));
  EXPECT_GT(child->y(), card(gate)->mapTo(&gate, QPoint(0, 0)).y()) << "the card stands above";

  gotIt(gate);
  EXPECT_TRUE(context().progress().value().lessonsSeen.contains("bank.rd"));
  ASSERT_TRUE(card(gate));
  EXPECT_EQ(card(gate)->objectName(), QStringLiteral("lesson:bank.fd"));

  gotIt(gate);
  EXPECT_EQ(card(gate), nullptr);
  EXPECT_EQ(gate.shownFeature(), std::nullopt);
  EXPECT_TRUE(child->isVisible());

  // Seen for good: a new gate over the same features shows nothing.
  LessonGate again(context(), {"bank.fd", "bank.rd"}, new QLabel);
  EXPECT_EQ(again.shownFeature(), std::nullopt);

  // Until the progress is reset.
  context().progress().reset();
  ASSERT_TRUE(card(gate));
  EXPECT_EQ(card(gate)->objectName(), QStringLiteral("lesson:bank.rd"));
}

TEST_F(LessonGateTest, StandsAsideWithoutAGameAndWhileTheTutorialShows) {
  LessonGate gate(context(), {"bank.rd"}, new QLabel);
  gate.show();
  EXPECT_EQ(card(gate), nullptr) << "no game yet";

  start();
  EXPECT_EQ(gate.shownFeature(), "bank.rd") << "the game began";

  context().tutorial().maybeStart("first_tarnel", 1);
  ASSERT_TRUE(context().tutorial().index().has_value());
  EXPECT_EQ(card(gate), nullptr) << "nothing covers what the tutorial points at";

  context().tutorial().finish();
  EXPECT_EQ(gate.shownFeature(), "bank.rd") << "back when the tutorial ends";

  context().session().close();
  EXPECT_EQ(card(gate), nullptr);
}

TEST_F(LessonGateTest, ALockedFeatureNeverShowsItsLesson) {
  start();
  LessonGate gate(context(), {"loans"}, new QLabel);
  gate.show();
  EXPECT_EQ(card(gate), nullptr);
  // Other games and progress changes do not bring it either.
  context().progress().markLessonSeen("bank.fd");
  EXPECT_EQ(card(gate), nullptr);
}

}  // namespace
}  // namespace morvane
