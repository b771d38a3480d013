/*
 * Drives the free play page inside the real application window, by pointer and by keys. Each test
 * makes a TestApp, then a ShownFree that opens the page over the title, and compares the cards
 * with the catalog or the router's location with the card that was opened. The app is declared
 * first because the window uses its context and must be destroyed before it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "input/input_test_support.h"
#include "screens/free_play_screen.h"
#include "support/player_keys.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::pressKey;
using testing_support::TestApp;
using testing_support::waitUntil;

// Opens "/free" in a shown window and waits for its page to be visible, so the tests start with
// cards that can be clicked.
struct ShownFree {
  explicit ShownFree(TestApp& app) : context(app.context()), root(app.context()) {
    root.resize(900, 700);
    root.show();
    context.router().push(QStringLiteral("/free"));
    waitUntil([&] {
      QWidget* page = context.router().currentPage();
      return page && page->isVisible();
    });
  }
  // The cards from top to bottom.
  std::vector<ListCard*> cards() const {
    // Sorted by height on the window, not by order of creation, so the tests check what the player
    // sees. The page owns the cards; the pointers are only borrowed.
    auto found = context.router().currentPage()->findChildren<ListCard*>();
    std::vector<ListCard*> out(found.begin(), found.end());
    std::sort(out.begin(), out.end(), [this](ListCard* a, ListCard* b) {
      return a->mapTo(&root, QPoint()).y() < b->mapTo(&root, QPoint()).y();
    });
    return out;
  }
  AppContext& context;
  MorvaneApp root;
};

TEST(FreePlayScreen, ListsTheFreeLevelsByOrderThenTheCustomGameLast) {
  TestApp app;
  ShownFree shown(app);
  const auto levels = app.context().catalog().levelsInChapter("free");
  ASSERT_FALSE(levels.empty());
  const std::vector<ListCard*> cards = shown.cards();
  // One card more than the levels, for the custom game. Stopping here on a mismatch keeps cards[i]
  // within range below.
  ASSERT_EQ(cards.size(), levels.size() + 1);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(cards[i]->objectName(), QStringLiteral("freeLevel:") + qs(levels[i]->id));
    EXPECT_EQ(cards[i]->findChild<QLabel*>(QStringLiteral("card.title"))->text(),
              qs(app.context().resolve(levels[i]->title)));
    EXPECT_EQ(cards[i]->findChild<QLabel*>(QStringLiteral("card.subtitle"))->text(),
              qs(app.context().resolve(levels[i]->story)));
  }
  EXPECT_EQ(cards.back()->objectName(), QStringLiteral("customGame"));
  EXPECT_EQ(cards.back()->findChild<QLabel*>(QStringLiteral("card.title"))->text(),
            qs(app.context().texts().customGameTitle()));
}

TEST(FreePlayScreen, CardsPushTheBriefingOrTheCustomSetupAndBackReturns) {
  TestApp app;
  ShownFree shown(app);
  Router& router = app.context().router();
  const std::vector<ListCard*> cards = shown.cards();
  // Everything after the first colon of "freeLevel:<id>", the id that the briefing's location ends
  // with.
  const QString firstId = cards.front()->objectName().section(u':', 1);
  QTest::mouseClick(cards.front(), Qt::LeftButton);
  EXPECT_EQ(router.location(), QStringLiteral("/level/") + firstId);
  // The title, the free play page and the briefing make three.
  EXPECT_EQ(router.depth(), 3);
  router.pop();
  // The cards are looked up again after the pop, so this holds even if the page was built anew.
  QTest::mouseClick(shown.cards().back(), Qt::LeftButton);
  EXPECT_EQ(router.location(), QStringLiteral("/free/custom"));
  router.pop();
  QTest::mouseClick(router.currentPage()->findChild<QToolButton*>(QStringLiteral("freeBack")),
                    Qt::LeftButton);
  EXPECT_EQ(router.location(), QStringLiteral("/"));
}

// By keys alone: the arrows walk from the back arrow down the cards and up again, Return and
// Space open the card with the focus, Escape comes back.
TEST(FreePlayScreen, TheArrowsWalkTheCardsAndReturnOrSpaceOpensOne) {
  TestApp app;
  ShownFree shown(app);
  // Qt reports a focus widget only while a window of the application is active, so the focus
  // checks below depend on this.
  ASSERT_TRUE(testing_support::showActive(shown.root));
  Router& router = app.context().router();
  const std::vector<ListCard*> cards = shown.cards();
  auto* back = router.currentPage()->findChild<QToolButton*>(QStringLiteral("freeBack"));
  ASSERT_NE(back, nullptr);
  // Starting above the list makes the first Down land on the first card.
  back->setFocus(Qt::OtherFocusReason);
  for (ListCard* card : cards) {
    pressKey(&shown.root, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), card) << card->objectName().toStdString();
  }
  pressKey(&shown.root, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), cards.back()) << "the last card is the end";
  // The last card already has the focus, so the walk up starts at the one before it: with four
  // cards, Up reaches the third, second and first.
  for (auto it = cards.rbegin() + 1; it != cards.rend(); ++it) {
    pressKey(&shown.root, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), *it);
  }
  pressKey(&shown.root, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), back);

  // From the back arrow, one Down returns to the first card, which Return then opens.
  pressKey(&shown.root, Qt::Key_Down);
  pressKey(&shown.root, Qt::Key_Return);
  EXPECT_EQ(router.location(),
            QStringLiteral("/level/") + cards.front()->objectName().section(u':', 1));
  pressKey(&shown.root, Qt::Key_Escape);
  EXPECT_EQ(router.location(), QStringLiteral("/free"));
  // The focus is set directly, so the Space check does not depend on where Escape left it.
  shown.cards().back()->setFocus(Qt::OtherFocusReason);
  pressKey(&shown.root, Qt::Key_Space);
  EXPECT_EQ(router.location(), QStringLiteral("/free/custom"));
}

}  // namespace
}  // namespace morvane
