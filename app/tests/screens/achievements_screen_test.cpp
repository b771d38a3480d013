/*
 * Tests the achievements page at two levels: the functions that sum points and group by category
 * run on small made-up catalogs, and the page itself runs inside a complete app window. The widget
 * tests set up catalog, progress or store platform, hand them to a fixture that opens the page,
 * then act through the context or by mouse and wait for the page to show the result. The fixture
 * looks widgets up by object name at each call, so a check still works after an update has
 * replaced them.
 */
#include "screens/achievements_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "content/catalog.h"
#include "screens/achievement_toaster.h"
#include "screens/more_screens_fixture.h"
#include "state/progress_notifier.h"
#include "state/settings.h"
#include "stores/recording_platform.h"
#include "stores/store_connection.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/icons.h"

namespace morvane {
namespace {

using testing_support::MoreScreensContext;
using testing_support::RecordingPlatform;
using testing_support::waitUntil;

// Title and description are built from the id, so the text on a tile tells which achievement it
// shows: "open" gives "Title of open" and "About open".
AchievementDef achievement(std::string id, std::string category, AchievementTier tier,
                           bool hidden = false) {
  AchievementDef a;
  a.id = std::move(id);
  a.category = std::move(category);
  a.tier = tier;
  a.hidden = hidden;
  // Uses a.id because the parameter id was moved from above.
  a.title = LocalizedText("Title of " + a.id);
  a.description = LocalizedText("About " + a.id);
  return a;
}

std::shared_ptr<Catalog> catalogWith(std::vector<AchievementDef> achievements) {
  // Works on a copy, so the shared shipped catalog keeps its own achievements while the rest of
  // its content stays available to the page.
  auto catalog = std::make_shared<Catalog>(*testing_support::shippedCatalog());
  catalog->achievements = std::move(achievements);
  return catalog;
}

Progress unlocked(const std::vector<std::string>& ids) {
  return Progress{}.withUnlocked(ids, "2026-01-01T00:00:00Z");
}

TEST(AchievementsScreen, SummaryCountsOnlyWhatTheCatalogHasAndNeverPassesTheTotal) {
  const auto catalog = catalogWith({achievement("a", "start", AchievementTier::bronze),
                                    achievement("b", "saving", AchievementTier::gold),
                                    achievement("c", "saving", AchievementTier::platinum)});
  // expected lists unlocked count, achievement count, points earned and points possible. Gold is
  // worth 30, as b shows next to the unknown "gone"; a and c make 95, hence 125 in total. Five
  // unlocked ids still give a count of 3, since it is capped at the catalog's size.
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    AchievementSummary expected;
  };
  const Case cases[] = {
      {"none", {}, {0, 3, 0, 125}},
      {"two", {"a", "c"}, {2, 3, 95, 125}},
      {"a dropped id counts but adds no points", {"b", "gone"}, {2, 3, 30, 125}},
      {"more ids than achievements", {"a", "b", "c", "x", "y"}, {3, 3, 125, 125}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(summarizeAchievements(*catalog, unlocked(c.ids)), c.expected) << c.name;
  // With no achievements the cap is zero, so the unlocked "a" is not counted either.
  EXPECT_EQ(summarizeAchievements(*catalogWith({}), unlocked({"a"})),
            (AchievementSummary{0, 0, 0, 0}));
}

TEST(AchievementsScreen, CategoriesKeepTheOrderTheyFirstOccurInWithTheirLabels) {
  const auto catalog = catalogWith({achievement("a", "wealth", AchievementTier::bronze),
                                    achievement("b", "start", AchievementTier::bronze),
                                    achievement("c", "wealth", AchievementTier::bronze),
                                    achievement("d", "meta", AchievementTier::bronze)});
  // "wealth" comes first and collects a and c although b stands between them; within a group the
  // catalog order is kept as well.
  const auto groups = achievementGroups(*catalog);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, "wealth");
  ASSERT_EQ(groups[0].second.size(), 2u);
  EXPECT_EQ(groups[0].second[1]->id, "c");
  EXPECT_EQ(groups[1].first, "start");
  EXPECT_EQ(groups[2].first, "meta");

  const auto texts = lookupAppLocalizations("en");
  // An empty category takes the same label as "meta".
  const std::pair<const char*, const char*> labels[] = {
      {"start", "First steps"}, {"debt", "Debt & credit"}, {"career", "Career"},
      {"meta", "The big one"},  {"", "The big one"},
  };
  for (const auto& [category, label] : labels)
    EXPECT_EQ(achievementCategoryLabel(*texts, category), label) << category;
}

// Opens the page in a full app window. env is declared before root, so the context exists before
// the window that uses it and is destroyed after it.
struct ShownAchievements {
  explicit ShownAchievements(MoreScreensContext::Options options) : env(std::move(options)) {
    root = std::make_unique<MorvaneApp>(env.context());
    root->resize(900, 800);
    root->show();
    env.context().router().push(QStringLiteral("/achievements"));
    waitUntil([&] { return page() && page()->isVisible(); });
  }
  QWidget* page() { return env.context().router().currentPage(); }
  template <typename W = QWidget>
  W* find(const QString& key) {
    return page()->findChild<W*>(key);
  }
  QString text(const QString& tileKey, const char* part) {
    // A missing tile gives an empty text, so a wait simply keeps polling; a tile that exists must
    // hold the named label.
    QWidget* tile = find(tileKey);
    return tile ? tile->findChild<QLabel*>(QString::fromLatin1(part))->text() : QString();
  }

  MoreScreensContext env;
  std::unique_ptr<MorvaneApp> root;
};

TEST(AchievementsScreen, HiddenAchievementStaysSecretUntilUnlockedAndTheScreenFollows) {
  // One silver achievement is unlocked, one hidden gold one is not. Silver counts 10 and gold 30,
  // so the page must read 1 of 2 with 10 of 40 points.
  ShownAchievements shown(
      {catalogWith({achievement("open", "start", AchievementTier::silver),
                    achievement("secret", "start", AchievementTier::gold, true)}),
       unlocked({"open"}),
       {}});
  const AppLocalizations& texts = shown.env.context().texts();
  EXPECT_EQ(shown.text("achievement:secret", "achievement.title"), qs(texts.achievementHidden()));
  EXPECT_EQ(shown.text("achievement:secret", "achievement.description"),
            qs(texts.achievementHiddenBody()));
  EXPECT_EQ(
      shown.find(QStringLiteral("achievement:secret"))->findChild<AchievementBadge*>()->artKey(),
      QString());
  EXPECT_EQ(shown.text("achievement:open", "achievement.title"), QStringLiteral("Title of open"));
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("achievementsProgress"))->text(),
            qs(texts.achievementsProgress("1", "2", "10", "40")));
  // No store back end: no store row.
  EXPECT_EQ(shown.find(QStringLiteral("storeRow")), nullptr);

  // Goes through the notifier while the page is open; the page has to pick the change up by
  // itself, which may happen later, hence the wait.
  shown.env.context().progress().unlock({"secret"});
  waitUntil([&] {
    return shown.text("achievement:secret", "achievement.title") ==
           QStringLiteral("Title of secret");
  });
  EXPECT_EQ(shown.text("achievement:secret", "achievement.description"),
            QStringLiteral("About secret"));
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("achievementsProgress"))->text(),
            qs(texts.achievementsProgress("2", "2", "40", "40")));
}

// A figure written into the text would stay in crowns in every region; the placeholder takes the
// condition's own amount, converted like the goal lines of the briefing.
TEST(AchievementsScreen, AnAmountInADescriptionIsTheConditionsInTheRegionsCurrency) {
  AchievementDef interest = achievement("interest", "saving", AchievementTier::silver);
  interest.description = LocalizedText("Earn {amount} in interest, {amount} at least.");
  // The recession goal is listed first but is no amount of money, so the figure has to come from
  // the second goal, 2500 interest earned.
  interest.when.kind = StateCondition{
      {GoalDef{"economy.recession", "==", 1}, GoalDef{"stats.interestEarned", ">=", 2500}}};
  AchievementDef plan = achievement("plan", "investing", AchievementTier::bronze);
  plan.description = LocalizedText("Keep a plan going for {amount}.");
  plan.when.kind = StateCondition{{GoalDef{"sip.maxInstallments", ">=", 12}}};
  ShownAchievements shown({catalogWith({interest, plan}), unlocked({}), {}});

  // Each figure is 2500 converted: 0.92 times for europe, 83 for india, 150 for japan and
  // unchanged for generic. India also groups digits its own way, as 2,07,500.
  const std::pair<const char*, const char*> regions[] = {
      {"europe", "2,300"}, {"india", "2,07,500"}, {"japan", "375,000"}, {"generic", "2,500"}};
  for (const auto& [region, figure] : regions) {
    shown.env.context().settings().setRegion(region);
    const QString expected = QString::fromLatin1(figure);
    EXPECT_TRUE(waitUntil([&] {
      return shown.text("achievement:interest", "achievement.description").count(expected) == 2;
    })) << region
        << ": " << shown.text("achievement:interest", "achievement.description").toStdString();
    EXPECT_FALSE(shown.text("achievement:interest", "achievement.description").contains(u'{'));
  }
  // No money goal to take an amount from: the text is left as written.
  EXPECT_EQ(shown.text("achievement:plan", "achievement.description"),
            QStringLiteral("Keep a plan going for {amount}."));
}

TEST(AchievementsScreen, FailedSignInSaysSoAndASuccessfulOneShowsTheStoreAsSynced) {
  auto platform = std::make_shared<RecordingPlatform>();
  // Passing a platform is what makes the store row appear; the test then plays the store by
  // answering sign-ins itself.
  ShownAchievements shown({{}, {}, platform});
  const AppLocalizations& texts = shown.env.context().texts();
  ASSERT_NE(shown.find(QStringLiteral("storeRow")), nullptr);
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("storeStatus"))->text(),
            qs(texts.storeSignedOut("local")));
  const auto cloud = [&] {
    return shown.find(QStringLiteral("storeCloud"))->property("icon").toInt();
  };
  EXPECT_EQ(cloud(), static_cast<int>(IconKind::cloudOff));

  QTest::mouseClick(shown.find<QPushButton>(QStringLiteral("storeSignIn")), Qt::LeftButton);
  ASSERT_EQ(platform->connects, 1);
  platform->answerSignIn(false);
  OverlayHost* host = OverlayHost::of(shown.page());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(waitUntil([&] { return host->message() == qs(texts.storeSignInFailed("local")); }));
  // The button must survive a failure, since the second attempt below clicks it again.
  EXPECT_NE(shown.find(QStringLiteral("storeSignIn")), nullptr);

  QTest::mouseClick(shown.find<QPushButton>(QStringLiteral("storeSignIn")), Qt::LeftButton);
  ASSERT_EQ(platform->connects, 2);
  platform->answerSignIn(true);
  // storeOpen appears once signed in and marks the moment at which status and cloud icon can be
  // checked.
  EXPECT_TRUE(waitUntil([&] { return shown.find(QStringLiteral("storeOpen")) != nullptr; }));
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("storeStatus"))->text(),
            qs(texts.storeSignedIn("local")));
  EXPECT_EQ(cloud(), static_cast<int>(IconKind::cloudDone));
}

}  // namespace
}  // namespace morvane
