/*
 * Checks the strip of figures shown with a game at two levels: hudModelOf, which turns a state
 * into chips of text, colour and spoken words, and GameHud, the widget that shows them and follows
 * the session. The same kind of state drives ShortfallBanner, which offers ways to cover negative
 * cash. Widget tests put a GameState in the session and look up the controls by object name.
 * Expected amounts come from the context's own MoneyFormat, so the tests check which form is
 * chosen, not how digits are written. TestApp comes first in each test, since the context, theme
 * and session are reached through it.
 */
#include "screens/game_hud.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "engine/shortfall.h"
#include "finance/valuation.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::putInSession;
using testing_support::TestApp;
using testing_support::waitUntil;

// A custom level: 5000 in cash, a salary of 4000, and whatever the extras add or replace.
GameState customGame(AppContext& context, const Json& extras = Json::object()) {
  // The base level has neither goals nor a month limit, so a test adds just what it needs to the
  // barest strip.
  Json map = Json::parse(R"({"id": "custom", "chapter": "free", "order": 1,
      "start": {"cash": 5000, "salary": 4000, "character": "maya", "name": "Maya"}})");
  // update() replaces whole top-level keys: a "goals" entry is simply added, but a "start" entry
  // would drop the salary, character and name unless it repeats them.
  map.update(extras);
  return context.engine().newCustomGame(map, 7);
}

// A month limit, with the goal that a level with a limit needs.
Json withLimit(int months) {
  return {{"monthLimit", months},
          {"goals", {{{"metric", "cash"}, {"op", ">="}, {"value", 1000000}}}}};
}

// Returns a reference into `view`, so a caller passing a temporary must copy the chip in the same
// statement. A missing key throws with its name, which makes the test fail with a readable reason.
const HudChipModel& chip(const HudModel& view, const char* key) {
  for (const HudChipModel& c : view.chips)
    if (c.key == QLatin1String(key)) return c;
  throw std::runtime_error(key);
}

TEST(HudModel, ShowsFiveChipsWithWordsWhenWideAndBareNumbersWhenNarrow) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  const MoneyFormat& money = context.moneyFormat().get();
  const auto money0 = [&](std::int64_t h) { return qs(money.format(Money(h), false)); };
  const auto compact = [&](std::int64_t h) { return qs(money.compact(Money(h))); };

  const Json limited = withLimit(24);
  struct Case {
    const char* name;
    Json extras;
    std::int64_t cash;
    bool narrow;
    const char* month;
    QString cashText;
  };
  // Crosses a month limit with the width. With a limit of 24 the month reads "Month 3 / 24" or
  // "3/24"; without one, "Month 3" or "3". Cash switches from the full amount to the compact one.
  const Case cases[] = {
      {"limit, wide", limited, 1234567, false, "Month 3 / 24", "Cash " + money0(1234567)},
      {"limit, narrow", limited, 1234567, true, "3/24", compact(1234567)},
      {"no limit, wide", Json::object(), -1, false, "Month 3", "Cash " + money0(-1)},
      {"no limit, narrow", Json::object(), -1, true, "3", compact(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state = customGame(context, c.extras);
    state.month = 3;
    state.player().cash = Money(c.cash);
    state.player().wellbeing = 70;
    state.player().creditScore = 700;
    const HudModel view =
        hudModelOf(state, context.catalog(), context.texts(), money, theme, c.narrow);
    ASSERT_EQ(view.chips.size(), 5u);
    const char* keys[] = {"hud.month", "hud.cash", "hud.netWorth", "hud.wellbeing", "hud.credit"};
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(view.chips[i].key, QLatin1String(keys[i]));

    EXPECT_EQ(chip(view, "hud.month").text, QString::fromUtf8(c.month));
    // The tooltip leaves out the limit in each case, and the spoken cash below stays the full
    // amount even where the chip shows the compact one.
    EXPECT_EQ(chip(view, "hud.month").tooltip, QStringLiteral("Month 3"));
    EXPECT_EQ(chip(view, "hud.cash").text, c.cashText);
    EXPECT_EQ(chip(view, "hud.cash").spoken, "Cash " + money0(c.cash)) << "always the whole";
    EXPECT_EQ(chip(view, "hud.wellbeing").text,
              c.narrow ? QStringLiteral("70") : QStringLiteral("Wellbeing 70"));
    EXPECT_EQ(chip(view, "hud.credit").text,
              c.narrow ? QStringLiteral("700") : QStringLiteral("Credit score 700"));
  }
}

TEST(HudModel, CashTurnsRedOnlyBelowZero) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  // Zero still has the ordinary colour; -1 is the first value that changes it.
  for (const auto& [cash, colour] :
       {std::pair{Money(0), theme.primary}, std::pair{Money(-1), theme.status.negative},
        std::pair{Money(1), theme.primary}}) {
    GameState state = customGame(context);
    state.player().cash = cash;
    const HudModel view = hudModelOf(state, context.catalog(), context.texts(),
                                     context.moneyFormat().get(), theme, false);
    EXPECT_EQ(chip(view, "hud.cash").colour, colour) << cash.value();
  }
}

TEST(HudModel, NetWorthShowsTheChangeSinceTheEntryBeforeTheLast) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  const MoneyFormat& money = context.moneyFormat().get();
  GameState base = customGame(context);
  // Worked out once and used for each case, which holds because net worth does not depend on the
  // history that the cases replace.
  const Money worth = Valuation::netWorth(base, base.player());
  const QString worthText = qs(money.compact(worth));
  const QString spokenWorth = "Net worth " + qs(money.format(worth, false));

  struct Case {
    const char* name;
    std::vector<Money> history;
    QColor colour;
    QString wide;
    QString spoken;
  };
  const Money step(123400);
  // The chip compares the present net worth with the next-to-last entry. For "up" that is worth -
  // (worth - 123400) = 123400, behind an up arrow; for "down" it is -123400, shown without its
  // sign behind a down arrow. The last entry of 1 would give a quite different change if it were
  // used by mistake. Fewer than two entries, or a change of 0, give no arrow and the neutral
  // colour.
  const Case cases[] = {
      {"no history", {}, theme.onSurfaceVariant, "Net worth " + worthText, spokenWorth},
      {"one entry", {worth - step}, theme.onSurfaceVariant, "Net worth " + worthText, spokenWorth},
      {"up",
       {worth - step, Money(1)},
       theme.status.positive,
       "Net worth " + worthText + QStringLiteral(" \u25B2") + qs(money.compact(step)),
       spokenWorth + ", up " + qs(money.format(step, false)) + " this month"},
      {"down",
       {worth + step, Money(1)},
       theme.status.negative,
       "Net worth " + worthText + QStringLiteral(" \u25BC") + qs(money.compact(step)),
       spokenWorth + ", down " + qs(money.format(step, false)) + " this month"},
      {"level", {worth, Money(1)}, theme.onSurfaceVariant, "Net worth " + worthText, spokenWorth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state = base;
    state.netWorthHistory.edit() = c.history;
    // Copied, because the model the chip comes from is a temporary that ends with this statement.
    const HudChipModel wide = chip(
        hudModelOf(state, context.catalog(), context.texts(), money, theme, false), "hud.netWorth");
    EXPECT_EQ(wide.text, c.wide);
    EXPECT_EQ(wide.spoken, c.spoken);
    EXPECT_EQ(wide.colour, c.colour);
    const HudChipModel narrow = chip(
        hudModelOf(state, context.catalog(), context.texts(), money, theme, true), "hud.netWorth");
    EXPECT_EQ(narrow.text, worthText) << "no word and no change";
  }
}

TEST(HudModel, WellbeingAndCreditScoreTakeTheirBandsColours) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  const StatusColors& s = theme.status;
  struct Case {
    std::int64_t value;
    WellbeingBand band;  // wellbeing only
    QColor wellbeing;
    QColor credit;  // the same number read as a credit score
  };
  // The values sit on both sides of each border: 65 and 64, 40 and 39 for wellbeing; 750 and 749,
  // 650 and 649 for the credit score. Each number is read on both scales, so 64 is a middling
  // wellbeing but a poor score. The large values also show that wellbeing stays good far above 65.
  const Case cases[] = {
      {100, WellbeingBand::good, s.positive, s.negative},
      {65, WellbeingBand::good, s.positive, s.negative},
      {64, WellbeingBand::ok, s.caution, s.negative},
      {40, WellbeingBand::ok, s.caution, s.negative},
      {39, WellbeingBand::low, s.negative, s.negative},
      {0, WellbeingBand::low, s.negative, s.negative},
      {649, WellbeingBand::good, s.positive, s.negative},
      {650, WellbeingBand::good, s.positive, s.caution},
      {749, WellbeingBand::good, s.positive, s.caution},
      {750, WellbeingBand::good, s.positive, s.positive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(wellbeingBand(c.value), c.band);
    EXPECT_EQ(wellbeingColor(theme, c.value), c.wellbeing);
    EXPECT_EQ(creditScoreColor(theme, c.value), c.credit);
  }
  // 39 is in the low wellbeing band and 650 in the middle credit band, so the two chips must
  // differ in colour, each following its own scale.
  GameState state = customGame(context);
  state.player().wellbeing = 39;
  state.player().creditScore = 650;
  const HudModel view = hudModelOf(state, context.catalog(), context.texts(),
                                   context.moneyFormat().get(), theme, false);
  EXPECT_EQ(chip(view, "hud.wellbeing").face, WellbeingBand::low);
  EXPECT_EQ(chip(view, "hud.wellbeing").colour, s.negative);
  EXPECT_EQ(chip(view, "hud.credit").colour, s.caution);
}

TEST(GameHud, SwitchesToTheNarrowFormBelow600AndBack) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = customGame(context, withLimit(24));
  state.month = 3;
  putInSession(context, state);
  GameHud hud(context);
  // Without a parent the strip is its own window, so its own width decides; 599 is the last narrow
  // one.
  hud.resize(599, 60);
  hud.show();
  // Gives an empty text while the label is missing or hidden, so the waits below go on until the
  // chip is really on show.
  const auto monthText = [&] {
    auto* label = hud.findChild<QLabel*>(QStringLiteral("hud.month.text"));
    return label && label->isVisible() ? label->text() : QString();
  };
  EXPECT_TRUE(waitUntil([&] { return hud.isNarrow() && monthText() == QStringLiteral("3/24"); }));
  hud.resize(1280, 60);
  EXPECT_TRUE(
      waitUntil([&] { return !hud.isNarrow() && monthText() == QStringLiteral("Month 3 / 24"); }));
  EXPECT_FALSE(hud.showsNarrowTexts());

  // Inside a window, the window's width decides.
  QWidget window;
  auto* inner = new GameHud(context, &window);
  window.resize(800, 80);
  // At 500 the strip would be narrow by itself, but the window's 800 keeps it in the wide form.
  inner->resize(500, 60);
  window.show();
  EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));
  EXPECT_FALSE(inner->isNarrow());
  window.resize(599, 80);
  EXPECT_TRUE(waitUntil([&] { return inner->isNarrow(); }));
}

// From 600 wide the chips say what they are, but only while all of them fit beside the
// buttons; where they would not, they give up their words rather than leave a chip cut off.
TEST(GameHud, ChipsGiveUpTheirWordsRatherThanRunOutOfTheRow) {
  TestApp app;
  AppContext& context = app.context();
  // A goal gives the strip its goals button, which takes room away from the chips.
  const Json goals = {{"goals", {{{"metric", "cash"}, {"op", ">="}, {"value", 0}}}}};
  GameState state = customGame(context, goals);
  state.month = 3;
  state.player().cash = Money::units(22065);
  putInSession(context, state);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* hud = new GameHud(context, &window);
  column->addWidget(hud);
  column->addStretch(1);
  const auto cashText = [&] {
    auto* label = hud->findChild<QLabel*>(QStringLiteral("hud.cash.text"));
    return label && label->isVisible() ? label->text() : QString();
  };
  // Maps each chip into the viewport's coordinates and asks for its whole rectangle to lie inside.
  // A chip that is cut off, or not built yet, gives false and the caller keeps waiting.
  const auto allInView = [&] {
    auto* scroll = hud->findChild<QScrollArea*>(QStringLiteral("hud.scroll"));
    if (!scroll || !scroll->widget()) return false;
    for (const char* key :
         {"hud.month", "hud.cash", "hud.netWorth", "hud.wellbeing", "hud.credit"}) {
      auto* chip = scroll->widget()->findChild<QWidget*>(QString::fromLatin1(key));
      if (!chip) return false;
      const QRect box(chip->mapTo(scroll->viewport(), QPoint(0, 0)), chip->size());
      if (!scroll->viewport()->rect().contains(box)) return false;
    }
    return true;
  };
  const QString wide =
      QStringLiteral("Cash ") + qs(context.moneyFormat().get().format(Money::units(22065), false));
  const QString narrow = qs(context.moneyFormat().get().compact(Money::units(22065)));
  // The flags can differ: isNarrow() follows the window's width, while showsNarrowTexts() also
  // depends on whether the chips fit. At 708 the window counts as wide but the texts are narrow.
  // The last case goes back to 1280 to see the words return.
  struct Case {
    int width;
    bool narrowWindow;
    bool narrowTexts;
  };
  // 800 is the window of the short landscape layout, less its rail.
  const Case cases[] = {
      {1280, false, false}, {708, false, true}, {599, true, true}, {1280, false, false}};
  window.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    window.resize(c.width, 80);
    EXPECT_TRUE(waitUntil([&] {
      return hud->isNarrow() == c.narrowWindow && hud->showsNarrowTexts() == c.narrowTexts &&
             cashText() == (c.narrowTexts ? narrow : wide) && allInView();
    }));
  }
}

TEST(GameHud, FollowsTheSessionAndOffersBackAndGoals) {
  TestApp app;
  AppContext& context = app.context();
  // The starting cash meets the first goal; the other two ask for far more than a new game has,
  // which makes 1 of 3.
  const Json goals = {{"goals",
                       {{{"metric", "cash"}, {"op", ">="}, {"value", 0}},
                        {{"metric", "cash"}, {"op", ">="}, {"value", 1000000000}},
                        {{"metric", "creditScore"}, {"op", ">="}, {"value", 2000}}}}};
  putInSession(context, customGame(context, goals));
  GameHud hud(context);
  int exits = 0, opened = 0;
  hud.setOnExit([&] { ++exits; });
  hud.setOnGoals([&] { ++opened; });
  hud.resize(900, 60);
  hud.show();

  auto* button = hud.findChild<QPushButton*>(QStringLiteral("hud.goals"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), QStringLiteral("1/3"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Goals: 1 of 3 met"));
  // The strip registers its controls under their keys for the tutorial, so the registered pointer
  // must be the very widget on show.
  EXPECT_EQ(context.tutorialTargets().controlOf("hud.goals"), button);
  ASSERT_TRUE(context.tutorialTargets().controlOf("hud.cash"));
  EXPECT_EQ(context.tutorialTargets().controlOf("hud.cash")->objectName(),
            QStringLiteral("hud.cash"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  auto* back = hud.findChild<QToolButton*>(QStringLiteral("hud.back"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(exits, 1);

  // A new state shows at once; a level without goals has no goals button, and the focus it had
  // goes to the back arrow rather than out of the strip.
  QApplication::setActiveWindow(&hud);
  // hasFocus() is true only inside the active window, so the focus checks need the activation to
  // have arrived.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&hud));
  button->setFocus();
  ASSERT_TRUE(button->hasFocus());
  GameState later = customGame(context, {{"goals", Json::array()}});
  later.month = 5;
  putInSession(context, later);
  EXPECT_TRUE(waitUntil([&] { return !hud.findChild<QPushButton*>(QStringLiteral("hud.goals")); }));
  // Looked up again, since the strip may have been rebuilt for the new game and the old pointer
  // may be stale.
  back = hud.findChild<QToolButton*>(QStringLiteral("hud.back"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->hasFocus());
  auto* month = hud.findChild<QLabel*>(QStringLiteral("hud.month.text"));
  ASSERT_TRUE(month);
  EXPECT_EQ(month->text(), QStringLiteral("Month 5"));

  // Without a session the strip has no game to show and removes its widgets, the back arrow
  // included.
  context.session().close();
  EXPECT_TRUE(waitUntil([&] { return !hud.findChild<QWidget*>(QStringLiteral("hud.back")); }));
  EXPECT_FALSE(hud.findChild<QWidget*>(QStringLiteral("hud.cash")));
}

// The pointers are taken once and compared after each new state: the strip must write into its
// existing widgets. A replaced chip would no longer be the control that the tutorial has
// registered.
TEST(GameHud, WritesANewGameIntoTheChipsAlreadyShown) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  const MoneyFormat& money = context.moneyFormat().get();
  const Json goals = {{"goals",
                       {{{"metric", "cash"}, {"op", ">="}, {"value", 0}},
                        {{"metric", "creditScore"}, {"op", ">="}, {"value", 800}}}}};
  GameState state = customGame(context, goals);
  putInSession(context, state);
  GameHud hud(context);
  hud.resize(900, 60);
  hud.show();
  const auto label = [&](const char* key) {
    return hud.findChild<QLabel*>(QString::fromLatin1(key) + QStringLiteral(".text"));
  };
  const QLabel* cash = label("hud.cash");
  const QLabel* wellbeing = label("hud.wellbeing");
  const QLabel* credit = label("hud.credit");
  const QWidget* cashChip = hud.findChild<QWidget*>(QStringLiteral("hud.cash"));
  const auto* goalsButton = hud.findChild<QPushButton*>(QStringLiteral("hud.goals"));
  ASSERT_TRUE(cash && wellbeing && credit && cashChip && goalsButton);
  EXPECT_EQ(goalsButton->text(), QStringLiteral("1/2"));

  struct Case {
    std::int64_t cash, wellbeing, score;
    QColor cashColour;
    const char* goals;
  };
  // The goals are cash of at least 0 and a score of at least 800. Cash -4200 with score 820 meets
  // only the second, 987654 with 640 only the first, and 100 with 900 both.
  const Case cases[] = {{-4200, 30, 820, theme.status.negative, "1/2"},
                        {987654, 70, 640, theme.primary, "1/2"},
                        {100, 50, 900, theme.primary, "2/2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    state.player().cash = Money(c.cash);
    state.player().wellbeing = c.wellbeing;
    state.player().creditScore = c.score;
    putInSession(context, state);
    // Checked without a wait, because the strip follows the session within putInSession() itself.
    EXPECT_EQ(label("hud.cash"), cash);
    EXPECT_EQ(hud.findChild<QWidget*>(QStringLiteral("hud.cash")), cashChip);
    EXPECT_EQ(cash->text(), "Cash " + qs(money.format(Money(c.cash), false)));
    EXPECT_EQ(cash->palette().color(QPalette::WindowText), c.cashColour);
    EXPECT_EQ(label("hud.wellbeing"), wellbeing);
    EXPECT_EQ(wellbeing->text(), QStringLiteral("Wellbeing %1").arg(c.wellbeing));
    EXPECT_EQ(wellbeing->palette().color(QPalette::WindowText), wellbeingColor(theme, c.wellbeing));
    EXPECT_EQ(label("hud.credit"), credit);
    EXPECT_EQ(credit->text(), QStringLiteral("Credit score %1").arg(c.score));
    EXPECT_EQ(credit->palette().color(QPalette::WindowText), creditScoreColor(theme, c.score));
    EXPECT_EQ(hud.findChild<QPushButton*>(QStringLiteral("hud.goals")), goalsButton);
    EXPECT_EQ(goalsButton->text(), QString::fromLatin1(c.goals));
    EXPECT_EQ(context.tutorialTargets().controlOf("hud.cash"), cashChip);
  }
}

TEST(GameHud, ChipColoursHoldUnderTheAppStyleSheet) {
  TestApp app;
  AppContext& context = app.context();
  const Theme& theme = *context.theme().get();
  applyTheme(theme);
  GameState state = customGame(context);
  putInSession(context, state);
  QWidget window;
  auto* hud = new GameHud(context, &window);
  window.resize(900, 80);
  window.show();
  QCoreApplication::processEvents();
  // Reads the label's palette, which polishing under a style sheet can change.
  const auto ink = [&] {
    auto* label = hud->findChild<QLabel*>(QStringLiteral("hud.cash.text"));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
  };
  EXPECT_EQ(ink(), theme.primary) << "polished with the colour it was built with";
  state.player().cash = Money(-100);
  putInSession(context, state);
  QCoreApplication::processEvents();
  EXPECT_EQ(ink(), theme.status.negative) << "written in place";
  // The app's sheet set again (as a switch to keys does) polishes every widget anew.
  applyTheme(theme);
  QCoreApplication::processEvents();
  // The state has not changed since the last check, so the colour has to come through the second
  // polish by itself.
  EXPECT_EQ(ink(), theme.status.negative);
  QApplication* qapp = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The sheet belongs to the application, not to these widgets, and would otherwise remain set
  // after the test.
  qapp->setStyleSheet({});
}

// A window with its overlay layer, on a clock the test moves.
struct Window {
  // Members are built in the order of their declaration: the host needs the clock and the root
  // widget to exist, and it is destroyed before both.
  Window() : host(&root, clock) {
    root.resize(800, 600);
    root.show();
  }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
};

QStringList shownCovers(const ShortfallBanner& banner) {
  QStringList keys;
  // isHidden() asks about the button itself, whereas isVisible() would also be false while the
  // banner is not on show. The key is what follows the first colon: "shortfall:loan" gives "loan".
  for (const QPushButton* b : banner.findChildren<QPushButton*>())
    if (b->objectName().startsWith(QStringLiteral("shortfall:")) && !b->isHidden())
      keys << b->objectName().section(u':', 1);
  return keys;
}

TEST(ShortfallBanner, OffersEachCoverOnlyWhenTheEngineWouldAcceptIt) {
  TestApp app;
  AppContext& context = app.context();
  GameState base = context.engine().newGame("plastic", 7);
  ASSERT_TRUE(base.player().employed());
  // Any card the level gives is taken away, so that the cases decide about it. The job checked
  // above stays, because the loan depends on it.
  base.player().card.reset();

  FixedDeposit fd;
  fd.id = 900;
  fd.principal = Money(1000000);
  fd.rate = Rate::percent(6);
  fd.tenure = 12;
  fd.startMonth = 1;
  CreditCard card;
  card.limit = Money(100000);
  struct Case {
    const char* name;
    std::function<void(PlayerState&)> change;
    QStringList covers;
  };
  const Case cases[] = {
      {"only the loan: nothing to sell, no card", {}, {"loan", "defaultPayment"}},
      {"a deposit to sell",
       [&](PlayerState& p) { p.fds.push_back(fd); },
       {"liquidate", "loan", "defaultPayment"}},
      {"a card with room",
       [&](PlayerState& p) { p.card = card; },
       {"loan", "card", "defaultPayment"}},
      {"a card without room",
       [&](PlayerState& p) {
         p.card = card;
         // Leaves 100000 - 99000 = 1000 of room. In this fourth case the shortfall is 5000 + 3 *
         // 1234 = 8702, too much for the card, whereas the 7468 of the case before fits within the
         // full limit.
         p.card->balance = Money(99000);
       },
       {"loan", "defaultPayment"}},
      {"no job: no loan", [](PlayerState& p) { p.layoffMonthsLeft = 3; }, {"defaultPayment"}},
      {"a score no rate fits", [](PlayerState& p) { p.creditScore = 100; }, {"defaultPayment"}},
  };
  Window w;
  auto* banner = new ShortfallBanner(context, &w.root);
  const MoneyFormat& money = context.moneyFormat().get();
  const QLabel* title = nullptr;
  // Grows by 1234 with each case, so a title left over from the case before would not match.
  std::int64_t short_ = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state = base;
    state.player().cash = Money(-short_);
    // The first case has an empty function, and calling one would throw.
    if (c.change) c.change(state.player());
    putInSession(context, state);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(shownCovers(*banner), c.covers);
    // One card for every shortfall, its title written anew.
    auto* shown = banner->findChild<QLabel*>(QStringLiteral("shortfall.title"));
    ASSERT_TRUE(shown);
    // The first title found is remembered, and each later case must find that same widget with a
    // new text.
    if (!title) title = shown;
    EXPECT_EQ(shown, title);
    EXPECT_EQ(shown->text(), "You're short " + qs(money.format(Money(short_), true)));
    short_ += 1234;
  }
}

TEST(ShortfallBanner, ItsTonalAndOutlinedCoversAreOfOneHeight) {
  TestApp app;
  AppContext& context = app.context();
  // applyTheme works on the whole application, so the sheet, font and palette are kept here and
  // put back at the end.
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  applyTheme(*context.theme().get());
  GameState state = context.engine().newGame("plastic", 7);
  FixedDeposit fd;
  fd.id = 900;
  fd.principal = Money(1000000);
  fd.rate = Rate::percent(6);
  fd.tenure = 12;
  fd.startMonth = 1;
  state.player().fds.push_back(fd);
  state.player().cash = Money(-5000);
  putInSession(context, state);
  Window w;
  auto* banner = new ShortfallBanner(context, &w.root);
  banner->resize(780, 300);
  banner->show();
  // Lets the layout run, as the buttons have their final heights only after that.
  QCoreApplication::processEvents();
  // With a single button the set of heights would hold one entry in any case and prove nothing.
  ASSERT_GE(shownCovers(*banner).size(), 2);
  std::set<int> heights;
  for (const QString& key : shownCovers(*banner))
    heights.insert(banner->findChild<QPushButton*>(QStringLiteral("shortfall:") + key)->height());
  EXPECT_EQ(heights.size(), 1u) << "tonal and outlined buttons side by side";
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

// The first three checks each leave out one condition: there is no session, the cash is exactly 0,
// or the game is lost although the cash is -1. The banner appears once a game is being played with
// cash below zero.
TEST(ShortfallBanner, ShowsOnlyWhilePlayingBelowZeroAndSendsTheCoverPressed) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = context.engine().newGame("plastic", 7);
  Window w;
  auto* banner = new ShortfallBanner(context, &w.root);
  EXPECT_TRUE(banner->isHidden()) << "no game";

  state.player().cash = Money(0);
  putInSession(context, state);
  EXPECT_TRUE(banner->isHidden()) << "exactly zero";
  state.status = GameStatus::lost;
  state.player().cash = Money(-1);
  putInSession(context, state);
  EXPECT_TRUE(banner->isHidden()) << "the game is over";

  state.status = GameStatus::playing;
  state.player().cash = Money(-123456);
  putInSession(context, state);
  ASSERT_FALSE(banner->isHidden());
  const MoneyFormat& money = context.moneyFormat().get();
  auto* title = banner->findChild<QLabel*>(QStringLiteral("shortfall.title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "You're short " + qs(money.format(Money(123456), true)));
  auto* loan = banner->findChild<QPushButton*>(QStringLiteral("shortfall:loan"));
  ASSERT_TRUE(loan);
  // The engine works out a loan larger than the gap of 123456, and the tooltip must name that
  // amount rather than the gap.
  const Money offered = Shortfall::emergencyLoanAmount(context.catalog(), state.player());
  EXPECT_GT(offered, Money(123456));
  EXPECT_EQ(loan->toolTip(),
            "About " + qs(money.format(offered, false)) + " at a high interest rate");

  auto* missed = banner->findChild<QPushButton*>(QStringLiteral("shortfall:defaultPayment"));
  ASSERT_TRUE(missed);
  // The click sends the command through the session: cash goes from -123456 to 0, the gap moves
  // into overdue, and the banner hides because the cash is no longer negative.
  QTest::mouseClick(missed, Qt::LeftButton);
  const GameState& after = *context.session().get()->state;
  EXPECT_EQ(after.player().cash, Money(0));
  EXPECT_GE(after.player().overdue, Money(123456)) << "the gap, with any late fee";
  EXPECT_TRUE(banner->isHidden());
  EXPECT_EQ(w.host.message(), QString());
}

}  // namespace
}  // namespace morvane
