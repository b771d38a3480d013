/*
 * Puts game states into a live app context and checks what the home panel's cards and the
 * education-loan form show and do with them. A test builds a state, hands it to putInSession, then
 * finds the card's widgets by object name and reads their text, enabled state and focus. Clicks
 * and key presses go through the real widgets, and the outcome is read back from the session, so
 * card, engine and session are tested together. Several tests compare builds() and widget pointers
 * before and after a change, to tell text rewritten in place from rows made anew. The session must
 * hold the wanted state before a lookup, and widgets are looked up again after a rebuild.
 */
#include "panels/home_cards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "art/hub_layout.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/credit.h"
#include "engine/lending.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "input/spatial_focus.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "screens/game_hud.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "support/widgets_made.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::putInSession;
using testing_support::TestApp;
using testing_support::waitUntil;

// A custom level (every feature unlocked): 5000 in cash, a salary of 4000, one fun expense.
GameState customGame(AppContext& context) {
  // Amounts here are whole units while Money counts hundredths, so the outings' 10 is read back as
  // Money(1000) and the rent's 900 as Money(90000). The order of the list matters: the tests reach
  // the rent as expenses.at(0) and the outings as expenses.at(1).
  const Json map = Json::parse(R"({"id": "custom", "chapter": "free", "order": 1,
      "start": {"cash": 5000, "salary": 4000, "expenses": [
        {"id": "rent", "amount": 900},
        {"id": "outings", "label": "Going out", "amount": 10, "category": "fun"}]}})");
  return context.engine().newCustomGame(map, 7);
}

// The reference points into the state the session holds at the time of the call. A command or a
// new game can put another state there, so call this again afterwards instead of keeping an
// earlier result.
const GameState& now(AppContext& context) {
  return *context.session().get()->state;
}

// A window with its overlay layer, on a clock the test moves.
struct Window {
  Window() : host(&root, clock) {
    // A layout constructed with a widget as parent installs itself on that widget, which then owns
    // it. place() relies on root having this layout.
    new QVBoxLayout(&root);
    root.resize(800, 700);
    root.show();
  }
  // A card follows the game while it is in sight, as it is in a shown panel.
  template <typename Card>
  Card* place(Card* card) {
    // Adding the card to the layout makes root its parent, so root deletes it and the tests may
    // pass a card made with a bare new. Qt shows a child added to a visible parent through a
    // queued call, which is why the events are processed before the card is returned.
    root.layout()->addWidget(card);
    QCoreApplication::processEvents();
    return card;
  }
  // The order of these members counts: host is constructed from root and clock, so both must be
  // declared before it. Destruction runs the other way, with the host going first while the window
  // and clock still exist.
  FakeClock clock;
  QWidget root;
  OverlayHost host;
};

// Searches all descendants and gives null when none has both this name and this type. The default
// type serves the checks that only ask whether a widget exists.
template <typename W = QWidget>
W* byKey(const QWidget& in, const QString& key) {
  return in.findChild<W*>(key);
}

TEST(BudgetSteps, MoveByTwentyFiveAndNeverBelowZero) {
  EXPECT_EQ(budgetRaised(Money(0)), Money(2500));
  EXPECT_EQ(budgetRaised(Money(1000)), Money(3500));
  // Each pair is an amount and what one step down makes of it, in hundredths. A step is 2500, so
  // 2501 leaves 1, and anything from 1 to 2500 lands on 0 instead of going negative. At 0 there is
  // no step to take, which is told by an empty optional and not by another 0.
  const std::pair<std::int64_t, std::optional<std::int64_t>> lowered[] = {
      {0, std::nullopt}, {1, 0}, {1000, 0}, {2500, 0}, {2501, 1}, {10000, 7500}};
  for (const auto& [from, to] : lowered) {
    const std::optional<Money> got = budgetLowered(Money(from));
    EXPECT_EQ(got.has_value(), to.has_value()) << from;
    // A failed EXPECT does not end the test, so both optionals are checked before they are read.
    if (got && to) {
      EXPECT_EQ(got->value(), *to) << from;
    }
  }
}

TEST(WellbeingCard, ShowsTheBandsFaceWordAndColourInTheSameWidgets) {
  TestApp app;
  AppContext& context = app.context();
  const StatusColors& s = context.theme().get()->status;
  Window w;
  // Made while the session has no game, so the card starts out hidden and has to appear by itself
  // when the first game arrives.
  WellbeingCard& card = *w.place(new WellbeingCard(context));
  EXPECT_TRUE(card.isHidden()) << "no game";
  const QLabel* first = nullptr;
  int builds = 0;
  struct Case {
    std::int64_t wellbeing;
    const char* text;
    QColor colour;
  };
  // The values sit on both sides of each band's edge: 65 is the lowest of the top band, 64 and 40
  // are the ends of the middle one, and 39 is the highest of the bottom one. Moving an edge by one
  // point fails a case.
  const Case cases[] = {{65, "65 · Feeling great", s.positive},
                        {64, "64 · Doing okay", s.caution},
                        {40, "40 · Doing okay", s.caution},
                        {39, "39 · Stressed", s.negative}};
  for (const Case& c : cases) {
    GameState state = customGame(context);
    state.player().wellbeing = c.wellbeing;
    putInSession(context, state);
    EXPECT_FALSE(card.isHidden());
    auto* value = byKey<QLabel>(card, QStringLiteral("wellbeing.value"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(value->palette().color(QPalette::WindowText), c.colour) << c.wellbeing;
    // Each new game is written into the card first made.
    if (!first) {
      // The baseline is taken once the first game is on show, so whatever the card built to get
      // that far is not counted against the later games.
      first = value;
      builds = card.builds();
    }
    EXPECT_EQ(value, first) << c.wellbeing;
    EXPECT_EQ(card.builds(), builds) << c.wellbeing;
  }
}

// Return, Space or A held on "−" cuts the expense to zero and stops there: the focus stays on
// the "−", which does nothing more, and never passes to the "+" that would raise it again.
TEST(BudgetCard, AHeldPressOnMinusStopsAtZeroAndNeverRaisesTheExpense) {
  TestApp app;
  AppContext& context = app.context();
  GameState game = customGame(context);
  game.player().expenses.at(1).amount = Money(6000);
  putInSession(context, game);
  Window w;
  // QApplication::focusWidget() reports a widget only while its window is active, so the window
  // has to be activated before the focus checks below mean anything.
  ASSERT_TRUE(testing_support::showActive(w.root));
  InputEventFilter filter(context.gameActionDispatcher(), context.inputMode());
  // Declared after the filter it points to, so it is destroyed before that filter.
  testing_support::ScopedEventFilter keys(&filter);
  auto* card = w.place(new BudgetCard(context));
  const auto fun = [&] { return now(context).player().expenses.at(1).amount; };
  auto* minus = byKey<QToolButton>(*card, QStringLiteral("budgetMinus:outings"));
  for (const auto& press : testing_support::focusPresses(context.gameActionDispatcher())) {
    SCOPED_TRACE(press.name);
    // The previous kind of press left the expense at zero. Each round starts from a copy of the
    // current game with the amount put back to 60.00.
    GameState again = now(context).clone();
    again.player().expenses.at(1).amount = Money(6000);
    putInSession(context, again);
    QCoreApplication::processEvents();
    // The pointer was found once, before the loop, so this also requires the card to enable the
    // same button again when the amount rises from zero, without replacing it.
    ASSERT_TRUE(minus->isEnabled());
    minus->setFocus(Qt::TabFocusReason);
    // From 6000 the presses give 3500, 1000 and then 0, since 1000 is less than a full step. The
    // last two presses stand for a key still held down after zero is reached.
    for (const Money expected : {Money(3500), Money(1000), Money(0), Money(0), Money(0)}) {
      press.press();
      QCoreApplication::processEvents();
      EXPECT_EQ(fun(), expected);
      // Qt moves the focus to the next widget when the focused one is disabled. Disabling the
      // button at zero would therefore hand the remaining presses to a neighbour, so it has to
      // keep the focus until the user leaves it.
      EXPECT_EQ(QApplication::focusWidget(), minus);
    }
    // Moving on leaves it disabled behind.
    QTest::keyClick(minus, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), minus);
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(fun(), Money(0));
  }
}

TEST(BudgetCard, StepsAFunExpenseThroughTheEngine) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, customGame(context));
  Window w;
  auto* card = w.place(new BudgetCard(context));
  const MoneyFormat& money = context.moneyFormat().get();
  // Finds the label again at each call, so it reads what the card shows at that moment.
  const auto amount = [&] {
    return byKey<QLabel>(*card, QStringLiteral("budgetAmount:outings"))->text();
  };
  const auto fun = [&] { return now(context).player().expenses.at(1).amount; };
  ASSERT_FALSE(card->isHidden());
  EXPECT_FALSE(byKey(*card, QStringLiteral("budgetMinus:rent"))) << "living costs are not shown";
  EXPECT_EQ(amount(), qs(money.format(Money(1000), false)));
  // Kept to compare with the label found after both presses. Equal pointers show that the row was
  // not replaced.
  const QLabel* shown = byKey<QLabel>(*card, QStringLiteral("budgetAmount:outings"));

  QTest::mouseClick(byKey<QToolButton>(*card, QStringLiteral("budgetMinus:outings")),
                    Qt::LeftButton);
  EXPECT_EQ(fun(), Money(0)) << "10.00 goes to zero in one press";
  EXPECT_EQ(amount(), qs(money.format(Money(0), false)));
  // Disabled at zero; one that has the focus keeps it, taking no press, until the focus moves on.
  const QToolButton* minus = byKey<QToolButton>(*card, QStringLiteral("budgetMinus:outings"));
  // The window's own focusWidget() is asked, not the application's, because it answers even when
  // the window is not active. If the button holds the focus it must be inert, otherwise it must be
  // plainly disabled.
  EXPECT_TRUE(minus->window()->focusWidget() == minus ? isInert(minus) : !minus->isEnabled());

  QTest::mouseClick(byKey<QToolButton>(*card, QStringLiteral("budgetPlus:outings")),
                    Qt::LeftButton);
  EXPECT_EQ(fun(), Money(2500)) << "a step from the amount shown now, not the one first built";
  EXPECT_EQ(now(context).player().expenses.at(0).amount, Money(90000)) << "rent untouched";
  // One command for the press on minus and one for the press on plus.
  EXPECT_EQ(context.session().get()->commands.size(), 2u);
  EXPECT_EQ(byKey<QLabel>(*card, QStringLiteral("budgetAmount:outings")), shown)
      << "the amounts are written into the row already shown";
  EXPECT_EQ(amount(), qs(money.format(Money(2500), false)));
  EXPECT_TRUE(byKey<QToolButton>(*card, QStringLiteral("budgetMinus:outings"))->isEnabled());

  GameState plain = customGame(context);
  // The outings are the last expense in the list, so this leaves the rent alone.
  plain.player().expenses.pop_back();
  putInSession(context, plain);
  EXPECT_TRUE(card->isHidden()) << "no fun expense, no card";
}

TEST(InsuranceCard, BuysAndCancelsAndARefusalChangesNothing) {
  TestApp app;
  AppContext& context = app.context();
  const MoneyFormat& money = context.moneyFormat().get();
  GameState poor = customGame(context);
  // Cash of 1.00, too little for the first premium of health_basic, so the purchase below is
  // refused.
  poor.player().cash = Money(100);
  putInSession(context, poor);
  Window w;
  auto* card = w.place(new InsuranceCard(context));
  for (const std::string& id : context.catalog().insuranceIds())
    EXPECT_TRUE(byKey(*card, QStringLiteral("insure:") + qs(id))) << id;

  // Income protection costs 1.5 % of the salary on top of nothing: 60 a month.
  auto* premium = byKey<QLabel>(*card, QStringLiteral("premium:income_protect"));
  ASSERT_TRUE(premium);
  EXPECT_EQ(premium->text(), qs(money.format(Money(6000), false)) + " / month");

  // Taken before the click for two uses: the session must still hold this state afterwards, and
  // the engine is asked to validate the same purchase against it.
  const auto before = context.session().get()->state;
  QTest::mouseClick(byKey<QPushButton>(*card, QStringLiteral("insure:health_basic")),
                    Qt::LeftButton);
  EXPECT_EQ(context.session().get()->state, before) << "not enough cash for the premium";
  EXPECT_EQ(context.session().get()->commands.size(), 0u);
  // The expected message is made from the engine's own violations for this command, so the test
  // checks that the card passes on the engine's reasons and does not depend on their wording.
  EXPECT_EQ(w.host.message(),
            violationsMessage(
                context.texts(), context.terms().get(), money,
                context.engine().validate(*before, Command("p1", BuyInsurance{"health_basic"}))));
  EXPECT_FALSE(w.host.message().isEmpty());
  EXPECT_TRUE(byKey(*card, QStringLiteral("insure:health_basic")));

  // Two changes are compared with this count: more cash, which must not rebuild the card, and then
  // a policy bought, which must.
  const int builds = card->builds();
  putInSession(context, customGame(context));
  EXPECT_EQ(card->builds(), builds) << "more cash changes nothing the card shows";
  QTest::mouseClick(byKey<QPushButton>(*card, QStringLiteral("insure:health_basic")),
                    Qt::LeftButton);
  ASSERT_EQ(now(context).player().policies.size(), 1u);
  EXPECT_GT(card->builds(), builds) << "a policy held";
  EXPECT_FALSE(byKey(*card, QStringLiteral("insure:health_basic")));
  auto* cancel = byKey<QPushButton>(*card, QStringLiteral("cancelInsurance:health_basic"));
  ASSERT_TRUE(cancel);
  // This label is sought by its text among all the card's labels, because the test has no object
  // name to find it by.
  const auto labels = card->findChildren<QLabel*>();
  // The policy is bought in the current month and the text has to name the month two later: bought
  // in month 0, it would say 2.
  const std::string activeFrom =
      context.texts().insuranceActiveFrom(std::to_string(now(context).month + 2));
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) {
    return l->text() == qs(activeFrom);
  })) << "held: active after its waiting months";
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(now(context).player().policies.empty());
  // Looked up anew, because dropping the policy gives the row a different button.
  EXPECT_TRUE(byKey(*card, QStringLiteral("insure:health_basic")));
}

// Every year the held policies are priced anew and the others follow the raise: the card
// writes the new premiums into the rows it has, and the focused button keeps its focus. A
// policy bought or dropped changes the row's shield and button.
TEST(InsuranceCard, ANewYearsPremiumsAreWrittenIntoTheRowsShown) {
  TestApp app;
  AppContext& context = app.context();
  const MoneyFormat& money = context.moneyFormat().get();
  const InsuranceDef& income = context.catalog().insurance.at("income_protect");
  GameState state = customGame(context);
  state.month = 20;
  // Starts with one policy held and the others not, so a single change of year shows both ways a
  // premium is found: the held one from the policy itself, the others from the catalog's terms and
  // the salary.
  state.player().policies = {InsurancePolicy{1, "health_basic", Money::units(35), 13}};
  putInSession(context, state);
  Window w;
  auto* card = w.place(new InsuranceCard(context));
  auto* cancel = byKey<QPushButton>(*card, QStringLiteral("cancelInsurance:health_basic"));
  ASSERT_TRUE(cancel);
  // The focus is put on a button inside a row, where replacing the row would lose it.
  cancel->setFocus();
  const int builds = card->builds();
  const auto premiumText = [&](const char* id) {
    return byKey<QLabel>(*card, QStringLiteral("premium:") + QString::fromLatin1(id))->text();
  };
  auto* heldPremium = byKey<QLabel>(*card, QStringLiteral("premium:health_basic"));
  EXPECT_EQ(premiumText("health_basic"),
            qs(context.texts().insurancePremium(money.format(Money::units(35), false))));

  // Created after the card and its lookups, so the widgets made during the setup are not in its
  // count.
  testing_support::WidgetsMade made;
  state.month = 21;
  // The raise from 4000 to 6000 reaches the policy that is not held: income protection at 1.5 %
  // goes from 60 to 90 a month. The held health policy does not follow the salary but shows the 38
  // written into it on the next line.
  state.player().salary = Money::units(6000);
  state.player().policies[0].premium = Money::units(38);
  putInSession(context, state);
  // No widget at all may be made by the update, which is stricter than an unchanged builds(), a
  // count the card keeps itself.
  EXPECT_EQ(made.count, 0);
  EXPECT_EQ(card->builds(), builds);
  EXPECT_EQ(byKey<QPushButton>(*card, QStringLiteral("cancelInsurance:health_basic")), cancel);
  EXPECT_TRUE(cancel->hasFocus());
  EXPECT_EQ(byKey<QLabel>(*card, QStringLiteral("premium:health_basic")), heldPremium);
  EXPECT_EQ(premiumText("health_basic"),
            qs(context.texts().insurancePremium(money.format(Money::units(38), false))));
  EXPECT_EQ(premiumText("income_protect"), qs(context.texts().insurancePremium(money.format(
                                               income.premiumFor(Money::units(6000)), false))))
      << "1.5 % of the new salary";

  state.player().policies.clear();
  putInSession(context, state);
  EXPECT_GT(card->builds(), builds) << "a policy dropped shows Buy in place of Cancel";
  EXPECT_TRUE(byKey(*card, QStringLiteral("insure:health_basic")));
  EXPECT_FALSE(byKey(*card, QStringLiteral("cancelInsurance:health_basic")));
}

TEST(InsuranceCard, ShowsOnlyTheLockedLineBeforeInsuranceUnlocks) {
  TestApp app;
  AppContext& context = app.context();
  const GameState first = context.engine().newGame("first_tarnel", 7);
  // Checks the premise first: if the catalog came to unlock insurance in this level, the test
  // would stop here and not fail over a missing label.
  ASSERT_FALSE(first.isUnlocked("insurance"));
  putInSession(context, first);
  // The game is already in the session and the card is never placed in a window, so its content
  // must be there as soon as it is constructed.
  InsuranceCard card(context);
  auto* locked = byKey<QLabel>(card, QStringLiteral("insurance.locked"));
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->text(), QStringLiteral("Unlocks in a later level"));
  // The buttons are matched by the start of their names, which covers whatever policies the
  // catalog has.
  for (const QPushButton* b : card.findChildren<QPushButton*>())
    EXPECT_FALSE(b->objectName().startsWith(QStringLiteral("insure:")))
        << b->objectName().toStdString();
}

TEST(CoursesCard, HidesWhileLockedAndHidesEnrolmentWhileACourseRuns) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, context.engine().newGame("first_tarnel", 7));
  Window w;
  auto* card = w.place(new CoursesCard(context));
  EXPECT_TRUE(card->isHidden()) << "education is locked";

  // The same card has to come back when the new game has education unlocked. It is not made again
  // for it.
  putInSession(context, customGame(context));
  ASSERT_FALSE(card->isHidden());
  for (const std::string& id : context.catalog().courseIds()) {
    EXPECT_TRUE(byKey(*card, QStringLiteral("enrollCash:") + qs(id))) << id;
    EXPECT_TRUE(byKey(*card, QStringLiteral("enrollLoan:") + qs(id))) << id;
  }
  // At a salary of 4000 the 4 % raise is exactly 160 a month. The cost of 800 is repaid in 5
  // months, and the 2 months of the course come before them, which makes 7.
  auto* payback = byKey<QLabel>(*card, QStringLiteral("payback:spreadsheets"));
  ASSERT_TRUE(payback);
  EXPECT_EQ(payback->text(), qs(context.texts().coursePayback(7)));

  QTest::mouseClick(byKey<QPushButton>(*card, QStringLiteral("enrollCash:spreadsheets")),
                    Qt::LeftButton);
  ASSERT_TRUE(now(context).player().course.has_value());
  EXPECT_EQ(now(context).player().course->courseId, "spreadsheets");
  EXPECT_TRUE(byKey(*card, QStringLiteral("course.inProgress")));
  // The prefix takes in both the cash and the loan buttons, for all courses.
  for (const QPushButton* b : card->findChildren<QPushButton*>())
    EXPECT_FALSE(b->objectName().startsWith(QStringLiteral("enroll"))) << "none while enrolled";

  // A fresh game without a running course, so the course rows are back. A percentage of no salary
  // is no raise, hence nothing that could ever repay the cost.
  GameState jobless = customGame(context);
  jobless.player().salary = Money(0);
  putInSession(context, jobless);
  EXPECT_FALSE(byKey(*card, QStringLiteral("payback:spreadsheets"))) << "no salary, no payback";
}

// A course finished before says so in place of its raise and payback, as soon as the game
// shows it finished, and can still be taken again (the engine allows it, without a raise). The
// payback of another course is the one the engine's whole-unit raise gives: 4 % of 3,996 is
// 159.84, booked as 160, which repays 800 in 5 months after the course's 2.
TEST(CoursesCard, ACompletedCourseSaysItRaisesNoMoreAndCanBeTakenAgain) {
  TestApp app;
  AppContext& context = app.context();
  Window w;
  // The card gets the window as its parent directly and is not put into the layout. The window
  // still owns and deletes it.
  auto* card = new CoursesCard(context, &w.root);
  GameState state = customGame(context);
  // Chosen so that rounding decides the answer. With the raise booked as 160, 800 is repaid in
  // exactly 5 months; with 159.84 it would take a sixth and the label would say 8 in place of 7.
  state.player().salary = Money::units(3996);
  putInSession(context, state);
  EXPECT_TRUE(byKey(*card, QStringLiteral("payback:language")));
  EXPECT_FALSE(byKey(*card, QStringLiteral("courseDone:language")));

  // The course is marked as finished in a game the card already shows, so the line has to change
  // without a new card being made.
  state.player().completedCourses = {"language"};
  putInSession(context, state);
  const CourseDef& language = context.catalog().courses.at("language");
  auto* done = byKey<QLabel>(*card, QStringLiteral("courseDone:language"));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text(),
            qs(context.texts().courseDone(context.moneyFormat().get().format(language.cost, false),
                                          static_cast<int>(language.months))));
  EXPECT_FALSE(byKey(*card, QStringLiteral("payback:language")));
  // Completion belongs to a single course: the others keep their payback line.
  EXPECT_FALSE(byKey(*card, QStringLiteral("courseDone:spreadsheets")));
  auto* payback = byKey<QLabel>(*card, QStringLiteral("payback:spreadsheets"));
  ASSERT_TRUE(payback);
  // The engine's own figure is pinned to 7 before the label is read, so a failure tells whether
  // the calculation or the card is wrong.
  const auto months = Credit::coursePaybackMonths(now(context).player(),
                                                  context.catalog().courses.at("spreadsheets"));
  ASSERT_EQ(months, 7);
  EXPECT_EQ(payback->text(), qs(context.texts().coursePayback(7)));

  auto* again = byKey<QPushButton>(*card, QStringLiteral("enrollCash:language"));
  ASSERT_TRUE(again);
  // The card must leave the button working, and the engine must accept the command. The check
  // below reads the enrolment from the session, not from the card.
  QTest::mouseClick(again, Qt::LeftButton);
  ASSERT_TRUE(now(context).player().course.has_value());
  EXPECT_EQ(now(context).player().course->courseId, "language");
}

// A month of a running course and a raise change only words: the card writes them into the
// rows it has, builds nothing, and the focused button keeps its focus.
TEST(CoursesCard, MonthsLeftAndPaybackChangeInPlace) {
  TestApp app;
  AppContext& context = app.context();
  Window w;
  auto* card = w.place(new CoursesCard(context));
  GameState state = customGame(context);
  putInSession(context, state);
  auto* cash = byKey<QPushButton>(*card, QStringLiteral("enrollCash:language"));
  ASSERT_TRUE(cash);
  // Gives the update something to lose: a rebuilt row would take the focused button with it.
  cash->setFocus();
  const int builds = card->builds();
  state.player().salary = Money::units(3996);
  putInSession(context, state);
  EXPECT_EQ(card->builds(), builds);
  EXPECT_EQ(byKey<QPushButton>(*card, QStringLiteral("enrollCash:language")), cash);
  EXPECT_TRUE(cash->hasFocus());
  EXPECT_EQ(byKey<QLabel>(*card, QStringLiteral("payback:spreadsheets"))->text(),
            qs(context.texts().coursePayback(7)));

  // Starting a course changes which widgets are needed, not just their words, so a rebuild is
  // expected here and the count is taken again after it.
  state.player().course = CourseEnrollment{"spreadsheets", 2};
  putInSession(context, state);
  auto* running = byKey<QLabel>(*card, QStringLiteral("course.inProgress"));
  ASSERT_TRUE(running);
  const int enrolled = card->builds();
  EXPECT_GT(enrolled, builds) << "a course starting takes the enrol buttons away";
  // From 2 months left to 1 while the course stays the same, so the existing label must receive
  // the new text.
  state.player().course->monthsLeft = 1;
  putInSession(context, state);
  EXPECT_EQ(card->builds(), enrolled);
  EXPECT_EQ(byKey<QLabel>(*card, QStringLiteral("course.inProgress")), running);
  const CourseDef& spreadsheets = context.catalog().courses.at("spreadsheets");
  EXPECT_EQ(running->text(),
            qs(context.texts().courseInProgress(context.resolve(spreadsheets.name), 1)));
}

// The education-loan form open over a window, for a course.
struct LoanForm {
  LoanForm(AppContext& context, const std::string& course) {
    // The window member is declared at the end of the struct but is complete here, since members
    // are constructed before the constructor's body runs.
    financeCourse(context, &w.root, course);
    // Opening may need the event loop, so the constructor waits until the overlay has something on
    // top. Its result is not checked here; the tests check the widgets they look up.
    waitUntil([&] { return w.host.top() != nullptr; });
  }
  // The lookups start at the window's root because the form is shown in the overlay over it. Each
  // gives null if no form is open.
  StepSlider* slider() const { return w.root.findChild<StepSlider*>(QStringLiteral("tenure")); }
  QPushButton* confirm() const { return w.root.findChild<QPushButton*>(QStringLiteral("confirm")); }
  Window w;
};

TEST(FinanceCourse, QuotesTheChosenTermAndEnrolsOnConfirm) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, customGame(context));
  LoanForm form(context, "language");
  StepSlider* slider = form.slider();
  ASSERT_TRUE(slider);
  EXPECT_TRUE(slider->isEnabled());
  // The terms run from 12 to 60 months in steps of 3, and (60 - 12) / 3 + 1 makes 17 stops. The
  // form starts at 24, which is neither end.
  EXPECT_EQ(slider->lowest(), 12);
  EXPECT_EQ(slider->highest(), 60);
  EXPECT_EQ(slider->stops(), 17) << "12, 15, ..., 60";
  EXPECT_EQ(slider->current(), 24);

  // A quote row that is missing or hidden reads as an empty text, so the comparisons fail with a
  // readable difference and not on a null pointer.
  const auto emiShown = [&] {
    auto* row = form.w.root.findChild<KeyValueRow*>(QStringLiteral("quote.emi"));
    return row && row->isVisible() ? row->valueWidget()->text() : QString();
  };
  // Asks the engine for the same loan, 2400 on the education product, so the form is held to the
  // engine's quote for each term and not to a figure written down here.
  const auto emiAt = [&](std::int64_t months) {
    return qs(context.moneyFormat().get().format(Lending::loanQuote(context.catalog(), now(context),
                                                                    "education", Money::units(2400),
                                                                    months, true)
                                                     .emi));
  };
  EXPECT_EQ(emiShown(), emiAt(24));
  // The far end is taken from the slider's own maximum, and current() then tells which term in
  // months that is.
  slider->setValue(slider->maximum());
  EXPECT_EQ(slider->current(), 60);
  // The quote may be refreshed through the event loop, so the new instalment is waited for.
  EXPECT_TRUE(waitUntil([&] { return emiShown() == emiAt(60); }));
  // If both terms gave the same instalment, the wait above would have passed with the old quote
  // still on show.
  ASSERT_NE(emiAt(24), emiAt(60));

  QTest::mouseClick(form.confirm(), Qt::LeftButton);
  // Taken after the click, so it refers to the state that the confirmed loan produced.
  const PlayerState& player = now(context).player();
  ASSERT_TRUE(player.course.has_value());
  EXPECT_EQ(player.course->courseId, "language");
  ASSERT_EQ(player.loans.size(), 1u);
  // The loan carries the 60 months chosen on the slider, not the 24 the form opened with.
  EXPECT_EQ(player.loans.front().monthsLeft, 60);
  EXPECT_TRUE(waitUntil([&] { return form.w.host.depth() == 0; })) << "accepted: closes";
}

// Under the game's own style sheet and fonts, as the player sees it: the whole quote down to
// the total interest shows without scrolling while the window has room for it.
TEST(FinanceCourse, TheFormShowsTheWholeQuoteWhileTheWindowHasRoom) {
  TestApp app;
  AppContext& context = app.context();
  // The style sheet, font and palette belong to the whole application and outlive this test's
  // objects, so they are saved here and put back at the end for the tests that follow.
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
    const auto theme = std::make_shared<const Theme>(buildTheme(brightness, false));
    applyTheme(*theme);
    // The theme goes to two places: applyTheme acts on the application, while the cards and forms
    // read their colours from the context.
    context.theme().set(theme);
    putInSession(context, customGame(context));
    for (const char* course : {"spreadsheets", "mba"}) {
      SCOPED_TRACE(course);
      // A new form over a new window of 800 by 700 for each course, so no scroll position or size
      // carries over from the previous one.
      LoanForm form(context, course);
      auto* scroll = form.w.root.findChild<QScrollArea*>(QStringLiteral("formDialog.scroll"));
      ASSERT_TRUE(scroll);
      // Lets the pending layout work finish, since the scroll range and the row positions are read
      // right after.
      QCoreApplication::processEvents();
      // A scroll bar whose maximum is 0 has nowhere to go: the content is no taller than the
      // viewport.
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
      const QList<KeyValueRow*> rows = scroll->widget()->findChildren<KeyValueRow*>();
      ASSERT_FALSE(rows.isEmpty());
      for (const KeyValueRow* row : rows) {
        // A hidden row takes no part in the layout, so its position says nothing.
        if (!row->isVisible()) continue;
        // Puts the row's top left corner into the viewport's coordinates and keeps its full size,
        // so that a row cut off at any edge fails as well as one wholly out of view.
        const QRect box(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(box))
            << row->labelWidget()->text().toStdString();
      }
    }
  }
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

TEST(FinanceCourse, StaysOpenWithTheQuotesProblemsWhenRefused) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = customGame(context);
  state.player().creditScore = 300;  // no band of the product fits
  putInSession(context, state);
  LoanForm form(context, "mba");
  // The reasons must be on the form as soon as it opens, before confirm is pressed.
  const auto problems = form.w.root.findChildren<PreviewLine*>(QStringLiteral("quote.violation"));
  ASSERT_FALSE(problems.isEmpty());
  // A refused confirm must leave the session with the very state it had before.
  const auto before = context.session().get()->state;
  QTest::mouseClick(form.confirm(), Qt::LeftButton);
  EXPECT_EQ(context.session().get()->state, before);
  EXPECT_EQ(form.w.host.depth(), 1) << "refused: stays open";
}

// Mend: a product whose term range leaves the slider no step gives a slider fixed at its one
// term, never one that divides by zero.
TEST(FinanceCourse, AProductWithOneTermGivesASliderFixedAtIt) {
  // Declared ahead of the context that writes into it, so the folder is removed after the context
  // is gone.
  QTemporaryDir folder;
  // A copy of the shipped catalog, because the change to the product must not reach the tests that
  // share the original.
  auto catalog = std::make_shared<Catalog>(*testing_support::shippedCatalog());
  LoanProductDef product = catalog->loanProducts.at("education");
  // The range of one month is shorter than the slider's step of 3, so 40 is the only stop: (41 -
  // 40) / 3 + 1 in whole numbers is 1.
  product.minTenure = 40;
  product.maxTenure = 41;
  catalog->loanProducts.put("education", product);
  AppContext context(testing_support::shippedOverrides(folder.path(), catalog));

  putInSession(context, customGame(context));
  {
    // The inner block ends the form and its window before the context's writes are waited for.
    LoanForm form(context, "language");
    StepSlider* slider = form.slider();
    ASSERT_TRUE(slider);
    // With nowhere to move, the slider is disabled, but it still has to supply its term: the
    // confirmed loan below runs for 40 months.
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->stops(), 1);
    EXPECT_EQ(slider->current(), 40);
    QTest::mouseClick(form.confirm(), Qt::LeftButton);
    ASSERT_TRUE(now(context).player().course.has_value());
    EXPECT_EQ(now(context).player().loans.back().monthsLeft, 40);
  }
  // Waits for pending preference writes, so that none is still under way when the folder is
  // removed.
  context.prefs().waitForWrites();
}

}  // namespace
}  // namespace morvane
