/*
 * Tests the glossary guide on two levels. The lookups discoveredFeatures and levelIntroducing are
 * called directly, on the shipped catalog or on copies with edited unlock lists. The screen is
 * then driven inside the whole app through ShownGuide, which opens the /guide route and finds
 * widgets by object name. Expected counts and texts are computed from the same catalog and
 * localizations the app uses, and changes that may arrive through a rebuild are awaited with
 * waitUntil before they are read.
 */
#include "screens/guide_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "content/catalog.h"
#include "screens/more_screens_fixture.h"
#include "screens/settings_screen.h"
#include "state/progress_notifier.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::MoreScreensContext;
using testing_support::shippedCatalog;
using testing_support::waitUntil;

// A copy of the shipped content whose levels unlock only what `unlocks` gives them.
std::shared_ptr<Catalog> withUnlocks(
    const std::map<std::string, std::vector<std::string>>& unlocks) {
  auto catalog = std::make_shared<Catalog>(*shippedCatalog());
  for (const std::string& id : catalog->levels.ids()) {
    LevelDef level = catalog->level(id);
    const auto it = unlocks.find(id);
    // A level absent from the map loses its shipped list too, so a test can be sure that nothing
    // but the levels it names introduces a feature.
    level.unlocks = it == unlocks.end() ? std::vector<std::string>{} : it->second;
    catalog->levels.put(id, level);
  }
  return catalog;
}

TEST(GuideScreen, DiscoveredFeaturesComeFromLessonsAndStarredLevels) {
  const auto catalog = shippedCatalog();
  const std::string first = catalog->levelsInChapter(catalog->chapters.front().id).front()->id;
  Progress fresh;
  EXPECT_TRUE(discoveredFeatures(*catalog, fresh).empty());

  Progress lesson;
  // The lesson id doubles as the feature name, and no starred level is needed.
  lesson.lessonsSeen = {"loans"};
  EXPECT_EQ(discoveredFeatures(*catalog, lesson), (std::set<std::string>{"loans"}));

  // A level of the content without its own list unlocks every feature.
  const auto edited = withUnlocks({{first, LevelDef::defaultUnlocks()}});
  const std::set<std::string> all(LevelDef::defaultUnlocks().begin(),
                                  LevelDef::defaultUnlocks().end());
  // One star is the threshold: the same level with the same full list yields everything at 1 and
  // nothing at 0.
  EXPECT_EQ(discoveredFeatures(*edited, Progress{}.withStars(first, 1)), all);
  EXPECT_TRUE(discoveredFeatures(*edited, Progress{}.withStars(first, 0)).empty());
}

TEST(GuideScreen, LevelIntroducingTakesTheFirstCampaignLevelAndNeverFreePlay) {
  const auto catalog = shippedCatalog();
  std::vector<const ChapterDef*> campaign;
  for (const ChapterDef& chapter : catalog->chapters)
    if (chapter.id != "free") campaign.push_back(&chapter);
  // These guards stop the test before campaign[1], front() or back() would read past the end of an
  // empty or short list.
  ASSERT_GE(campaign.size(), 2u);
  const auto firstOf = campaign.front()->id;
  const auto levelsA = catalog->levelsInChapter(firstOf);
  const auto levelsB = catalog->levelsInChapter(campaign[1]->id);
  const auto freeLevels = catalog->levelsInChapter("free");
  ASSERT_GE(levelsA.size(), 2u);
  ASSERT_FALSE(levelsB.empty());
  ASSERT_FALSE(freeLevels.empty());

  // "stocks" is listed twice on purpose: the last level of the first chapter must win over the
  // first level of the second, so chapter order outranks position within a chapter. "card" sits in
  // free play alone and "loans" nowhere, so both give nullptr.
  const auto edited = withUnlocks({{levelsB.front()->id, {"bonds", "stocks"}},
                                   {levelsA.back()->id, {"stocks"}},
                                   {freeLevels.front()->id, {"card"}}});
  const LevelDef* stocks = levelIntroducing(*edited, "stocks");
  ASSERT_NE(stocks, nullptr);
  EXPECT_EQ(stocks->id, levelsA.back()->id);
  ASSERT_NE(levelIntroducing(*edited, "bonds"), nullptr);
  EXPECT_EQ(levelIntroducing(*edited, "bonds")->id, levelsB.front()->id);
  EXPECT_EQ(levelIntroducing(*edited, "card"), nullptr);
  EXPECT_EQ(levelIntroducing(*edited, "loans"), nullptr);
}

// Runs the app with the guide as its current page, ready for queries once constructed.
struct ShownGuide {
  explicit ShownGuide(MoreScreensContext::Options options = {}) : env(std::move(options)) {
    root = std::make_unique<MorvaneApp>(env.context());
    root->resize(900, 800);
    root->show();
    env.context().router().push(QStringLiteral("/guide"));
    // The page counts as visible only when its window is shown as well, hence show() before the
    // wait. The null check covers the time before the route has a page.
    waitUntil([&] { return page() && page()->isVisible(); });
  }
  QWidget* page() { return env.context().router().currentPage(); }
  // A build replaced by a later one lingers hidden until it is deleted.
  QWidget* shownChild(const QString& key) {
    for (QWidget* w : page()->findChildren<QWidget*>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Counts locked terms by name prefix, skipping hidden widgets so that a replaced build does not
  // add its rows a second time.
  int locked() {
    int n = 0;
    for (QWidget* w : page()->findChildren<QWidget*>())
      if (w->objectName().startsWith(QStringLiteral("guideLocked:")) && w->isVisible()) ++n;
    return n;
  }
  // Needs the show-all row to be visible, since the lookup result is dereferenced directly.
  QString subtitle() {
    return shownChild(QStringLiteral("guideShowAll.row"))
        ->findChild<QLabel*>(QStringLiteral("switch.subtitle"))
        ->text();
  }

  // Declared before root so that it is destroyed after it: the app is built from this context.
  MoreScreensContext env;
  std::unique_ptr<MorvaneApp> root;
};

TEST(GuideScreen, FreshProgressOpensOnlyTermsWithoutAFeatureUntilShowAll) {
  ShownGuide shown;
  const Catalog& catalog = shown.env.context().catalog();
  const AppLocalizations& texts = shown.env.context().texts();
  // Terms with a feature start locked, the rest start open. With 40 terms of which 25 have a
  // feature, 25 rows are locked and the subtitle is built from 15 and 40.
  const auto withFeature = std::count_if(catalog.glossary.begin(), catalog.glossary.end(),
                                         [](const GlossaryEntry& e) { return e.feature; });
  const auto total = catalog.glossary.size();
  const QString counts =
      qs(texts.guideProgress(std::to_string(total - withFeature), std::to_string(total)));
  EXPECT_EQ(shown.locked(), withFeature);
  EXPECT_EQ(shown.subtitle(), counts);

  // A locked term names the level that introduces it, in quotation marks.
  QWidget* emi = shown.shownChild(QStringLiteral("guideLocked:emi"));
  ASSERT_NE(emi, nullptr);
  const LevelDef* where = levelIntroducing(catalog, "loans");
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(emi->findChild<QLabel*>(QStringLiteral("guide.discoverIn"))->text(),
            qs(texts.guideDiscoverIn(shown.env.context().resolve(where->title))));

  QTest::mouseClick(shown.shownChild(QStringLiteral("guideShowAll")), Qt::LeftButton);
  // Zero locked rows alone would also hold while no build is visible, so the wait asks for the row
  // that subtitle() reads too.
  waitUntil(
      [&] { return shown.locked() == 0 && shown.shownChild(QStringLiteral("guideShowAll.row")); });
  EXPECT_EQ(shown.locked(), 0);
  // Showing everything opens the rows but leaves the discovered count as it was.
  EXPECT_EQ(shown.subtitle(), counts);
  EXPECT_TRUE(static_cast<GuideScreen*>(shown.page())->showAll());
}

TEST(GuideScreen, AcknowledgedLessonOpensItsTermsWhichExpandToTheirText) {
  ShownGuide shown;
  ASSERT_NE(shown.shownChild(QStringLiteral("guideLocked:emi")), nullptr);
  // Progress changes while the guide is open, so the page has to update without being navigated to
  // again.
  shown.env.context().progress().markLessonSeen("loans");
  EXPECT_TRUE(waitUntil([&] { return shown.shownChild(QStringLiteral("guideEntry:emi")); }));
  EXPECT_EQ(shown.shownChild(QStringLiteral("guideLocked:credit_score")), nullptr);
  // A term outside the acknowledged lesson stays locked, which shows that the lesson did not open
  // the whole glossary.
  EXPECT_NE(shown.shownChild(QStringLiteral("guideLocked:fd")), nullptr);

  // Fetched after the wait, so the pointer belongs to the build that shows the term open.
  QWidget* row = shown.shownChild(QStringLiteral("guideEntry:emi"));
  ASSERT_NE(row, nullptr);
  auto* text = row->findChild<QLabel*>(QStringLiteral("guide.text"));
  // The label exists while collapsed and is merely hidden, so the same pointer serves before and
  // after the click.
  EXPECT_FALSE(text->isVisible());
  QTest::mouseClick(row->findChild<QAbstractButton*>(QStringLiteral("guideEntry:emi.head")),
                    Qt::LeftButton);
  EXPECT_TRUE(text->isVisible());
  const GlossaryEntry& emi = *std::find_if(shown.env.context().catalog().glossary.begin(),
                                           shown.env.context().catalog().glossary.end(),
                                           [](const GlossaryEntry& e) { return e.id == "emi"; });
  EXPECT_EQ(text->text(), qs(shown.env.context().resolve(emi.text)));
}

}  // namespace
}  // namespace morvane
