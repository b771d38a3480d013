/*
 * Follows an amount of money and a command from the player's input to the game. Typed text is
 * normalised for the language, parsed into hundredths of the game's unit and handed to the engine;
 * what the engine refuses is turned into a message on the overlay layer. The RunCommand tests need
 * a started game, except the one about having none, and mostly use Window, whose fake clock lets
 * messages run out without waiting. The MoneyField tests then drive the same conversions through
 * key presses, pasting and the gamepad.
 */
#include "context/run_command.h"
#include "widgets/money_field.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/game_action_dispatcher.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "texts/engine_texts.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

using testing_support::closeGame;
using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::waitUntil;

// The multiplier is the number of display units to one unit of the game's money: at 83, 830
// displayed are 10 in the game, or 1000 hundredths.
MoneyFormat displayIn(double multiplier) {
  return MoneyFormat("$", false, "western", 2, multiplier);
}

TEST(ParseDisplayAmount, ReadsTypedTextAsHundredthsOrZero) {
  const std::string largest = "100000000000";  // 1e11 units: the engine's largest amount
  // Amounts above the limit all become this one value, so huge input cannot overflow the integer
  // and is still refused as too large.
  const std::int64_t beyond = kBeyondLargestAmount.value();
  struct Case {
    std::string text;
    double multiplier;
    std::int64_t hundredths;
  };
  // The value is the number divided by the multiplier, times 100, rounded to the nearest whole:
  // 830.83 at 83 is 10.01, so 1001. Text that is no plain number, and anything negative, gives 0.
  // Grouping commas give 0 as well, because removing them is the job of normalizedAmountText.
  const Case cases[] = {
      {"", 1, 0},
      {"   ", 1, 0},
      {".", 1, 0},
      {"1.2.3", 1, 0},
      {"0", 1, 0},
      {"0.00", 1, 0},
      {"007", 1, 700},
      {"12.345", 1, 1235},  // half away from zero
      {"0.004", 1, 0},
      {"0.005", 1, 1},
      {"19.99", 1, 1999},
      {"  42  ", 1, 4200},
      {".5", 1, 50},
      {"5.", 1, 500},
      {largest, 1, 10000000000000},  // exactly the engine's largest amount
      {largest + ".01", 1, beyond},
      {"10000000000000", 1, beyond},
      {"99999999999999999999", 1, beyond},
      {std::string(400, '9'), 1, beyond},          // beyond any double
      {"1e999", 1, beyond},                        // likewise
      {"0." + std::string(400, '0') + "1", 1, 0},  // below any double
      {"1e-999", 1, 0},
      {"1,250", 1, 0},  // grouping
      {"$5", 1, 0},
      {"5a", 1, 0},
      {"1 000", 1, 0},
      {"-5", 1, 0},
      {"-99999999999999", 1, 0},
      {"+5", 1, 500},
      {"1e2", 1, 10000},  // the standard conversion reads exponents; the field never lets one in
      {"1e", 1, 0},
      {"Infinity", 1, 0},
      {"NaN", 1, 0},
      {"830", 83, 1000},
      {"830.83", 83, 1001},
      {"1", 83, 1},                    // 1.2048 hundredths
      {"0.41", 83, 0},                 // 0.49 hundredths
      {"0.42", 83, 1},                 // 0.506 hundredths
      {"83000000000000", 83, beyond},  // 1e14 hundredths
      {"8300000000000", 83, 10000000000000},
      {"5", 0, 0},  // a format without a multiplier reads nothing
      {"5", -1, 0},
  };
  for (const Case& c : cases) {
    // Some cases are hundreds of digits long, so the trace shows only the first 40 characters.
    SCOPED_TRACE(testing::Message() << "\"" << c.text.substr(0, 40) << "\" at " << c.multiplier);
    EXPECT_EQ(parseDisplayAmount(QString::fromStdString(c.text), displayIn(c.multiplier)).value(),
              c.hundredths);
  }
}

TEST(ParseDisplayAmount, TheEngineCallsTooLargeExactlyWhatLiesBeyondItsLargestAmount) {
  TestApp app;
  const GameState game = app.context().engine().newGame("first_tarnel", 7);
  // One command can break several rules at once, such as asking for more than the player has, so
  // only the code for the size limit is looked for.
  const auto tooLarge = [&](Money amount) {
    for (const Violation& v :
         app.context().engine().validate(game, Command("p1", OpenFd{amount, 12})))
      if (v.code() == "amountTooLarge") return true;
    return false;
  };
  for (const double multiplier : {1.0, 83.0, 0.92}) {
    for (const char* text : {"99999999999.99", "100000000000", "100000000000.01", "8300000000000",
                             "8300000000001", "9200000000000", "1000000000000000000000"}) {
      const Money amount = parseDisplayAmount(QString::fromLatin1(text), displayIn(multiplier));
      // The limit is 1e13 hundredths and is itself allowed. At 83, 8300000000000 comes to exactly
      // 1e13 and passes, while 8300000000001 lies just above. At 0.92 the same texts are worth
      // more, so even 99999999999.99 is beyond.
      const bool beyond = std::stod(text) / multiplier * 100 > 1e13;
      EXPECT_EQ(tooLarge(amount), beyond) << text << " at " << multiplier;
      // An amount that is too large must stay positive: a wrapped or zeroed value would be refused
      // for the wrong reason or even accepted.
      EXPECT_GT(amount.value(), 0) << text << " at " << multiplier;
    }
  }
}

TEST(DisplayAmountText, WritesWholeAmountsBareAndOthersWithTwoDecimals) {
  struct Case {
    std::int64_t hundredths;
    double multiplier;
    const char* text;
  };
  // The reverse of parsing: hundredths times the multiplier over 100, rounded to two decimals.
  // 1000 at 83 is 830 and is written bare; 12345 at 0.92 is 113.574 and becomes 113.57.
  const Case cases[] = {
      {150000, 1, "1500"},
      {1999, 1, "19.99"},
      {-250, 1, "-2.50"},
      {0, 1, "0"},
      {5, 1, "0.05"},
      {1000, 83, "830"},
      {1001, 83, "830.83"},
      {1, 83, "0.83"},
      {100000000000000, 1, "1000000000000"},
      {12345, 0.92, "113.57"},  // 113.574
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hundredths << " at " << c.multiplier);
    EXPECT_EQ(displayAmountText(Money(c.hundredths), displayIn(c.multiplier)),
              QString::fromLatin1(c.text));
  }
}

TEST(DisplayAmountText, ReadsBackAsTheSameAmount) {
  // Two decimals of display units are at least as fine as a hundredth from a multiplier of 1.
  for (const double multiplier : {1.0, 83.0, 150.0}) {
    // Below a multiplier of 1 the round trip can lose a hundredth: at 0.92, 6 and 7 hundredths are
    // 0.0552 and 0.0644, both written 0.06. So 0.92 is missing from the multipliers here.
    for (const std::int64_t hundredths : {1LL, 99LL, 100LL, 1001LL, 123456LL, 987654321LL}) {
      const MoneyFormat format = displayIn(multiplier);
      const QString text = displayAmountText(Money(hundredths), format);
      EXPECT_EQ(parseDisplayAmount(text, format).value(), hundredths)
          << text.toStdString() << " at " << multiplier;
    }
  }
}

TEST(NormalizedAmountText, ReadsTheLanguagesSeparatorsAndDigits) {
  // The separator is the decimal separator of the language. The result uses ASCII digits and a
  // point, the form parseDisplayAmount reads.
  struct Case {
    const char* typed;
    char16_t separator;
    const char* text;
  };
  // Commas that form proper groups are removed even where the comma is the decimal separator, so
  // "1,157" is 1157. Only a single comma that cannot group becomes the point, as in "12,50" or
  // "1,1570". Where the point is the separator, the comma in "12,50" is simply dropped. Text that
  // fits no reading comes back as it was, and the parser then gives 0.
  const Case cases[] = {
      {"12,50", u',', "12.50"},
      {"12.50", u',', "12.50"},
      {"12.50", u'.', "12.50"},
      {"1,157", u',', "1157"},         // grouped as the game writes it
      {"12,34,567", u',', "1234567"},  // the Indian way
      {"1,1570", u',', "1.1570"},
      {"0,500", u',', "0.500"},  // no group begins with a zero
      {"1,250.50", u',', "1250.50"},
      {"1,2,3", u',', "1,2,3"},        // neither: read as nothing
      {"1.234,56", u',', "1.234,56"},  // a point then a comma: unreadable, never 1.23456
      {"1.234,56", u'.', "1.234,56"},
      {"12,5.5", u',', "12,5.5"},  // commas before a point that do not group
      {"1,234,567.5", u'.', "1234567.5"},
      {"12,34,567.50", u',', "1234567.50"},
      {"12,50", u'.', "1250"},
      {"\u0661\u0662\u066B\u0665", u'\u066B', "12.5"},  // Arabic-Indic digits and separator
      {"\u0661\u066C\u0662\u0665\u0660", u'\u066B', "1250"},
      {"\u06F3\u06F0", u'.', "30"},  // Extended Arabic-Indic (Urdu)
      {"\u0968\u0966", u'.', "20"},  // Devanagari
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizedAmountText(QString::fromUtf8(c.typed), QChar(c.separator)),
              QString::fromLatin1(c.text))
        << c.typed;
  }
}

TEST(ViolationsMessage, JoinsTextsInOrderEachOnce) {
  TestApp app;
  const AppLocalizations& texts = app.context().texts();
  const Terms& terms = app.context().terms().get();
  const MoneyFormat format = displayIn(1);
  const Violation cash("insufficientCash");
  const Violation minimum("belowMinimum", Json{{"minimum", 50000}});
  const auto text = [&](const Violation& v) {
    return QString::fromStdString(violationText(texts, terms, v, format));
  };
  // The order checks below mean something only if the two texts differ.
  ASSERT_NE(text(cash), text(minimum));
  ASSERT_EQ(text(Violation("noGame")), text(Violation("gameOver")))
      << "two codes that share the generic message";

  EXPECT_EQ(violationsMessage(texts, terms, format, {cash, minimum}),
            text(cash) + u' ' + text(minimum));
  EXPECT_EQ(violationsMessage(texts, terms, format, {minimum, cash}),
            text(minimum) + u' ' + text(cash));
  // Repeats are dropped by their text, not by their code: noGame and gameOver differ as codes but
  // read the same, so the next case shows that text once, at the place of its first appearance.
  EXPECT_EQ(violationsMessage(texts, terms, format, {cash, cash}), text(cash));
  EXPECT_EQ(
      violationsMessage(texts, terms, format, {Violation("noGame"), cash, Violation("gameOver")}),
      text(Violation("noGame")) + u' ' + text(cash));
  // No violations give an empty string, without a stray space.
  EXPECT_EQ(violationsMessage(texts, terms, format, {}), QString());
}

// A window with its overlay layer, on a clock the test moves.
struct Window {
  // Members are built in the order they are declared, so the clock and the root exist before the
  // host that uses them. They are destroyed in reverse, so the host goes first; moving it up would
  // break both.
  Window() : host(&root, clock) {
    root.resize(800, 600);
    root.show();
  }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
};

// Starting a game is asynchronous, so this waits for it to finish and then checks that the session
// holds a game. A failed assertion here leaves only this function; the calling test goes on.
void startGame(AppContext& context, const std::string& level = "first_tarnel") {
  auto started = context.session().start(level);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
  ASSERT_TRUE(context.session().get().has_value());
}

TEST(RunCommand, WithoutAGameRefusesWithTheGenericMessage) {
  TestApp app;
  Window w;
  // Without a game there is nothing to validate against, yet the player still gets an answer:
  // false is returned and the general message is shown.
  EXPECT_FALSE(runCommand(app.context(), &w.root, Command("p1", EndTurn{})));
  EXPECT_EQ(w.host.message().toStdString(), app.context().texts().violationGeneric());
}

TEST(RunCommand, AnAcceptedCommandChangesTheGameAndLeavesTheMessageAlone) {
  TestApp app;
  AppContext& context = app.context();
  startGame(context);
  Window w;
  // A message already showing must survive an accepted command, so one is put up first.
  w.host.showMessage(QStringLiteral("earlier"));
  const auto before = context.session().get()->state;

  EXPECT_TRUE(runCommand(context, &w.root, Command("p1", EndTurn{})));
  // The accepted command replaces the session's state, while the one held in `before` keeps its
  // month and can still be compared.
  EXPECT_NE(context.session().get()->state, before);
  EXPECT_EQ(context.session().get()->state->month, before->month + 1);
  EXPECT_EQ(w.host.message(), QStringLiteral("earlier")) << "until its own time runs out";
  w.clock.advance(OverlayHost::kMessageMs);
  EXPECT_EQ(w.host.message(), QString());
  closeGame(context);
}

TEST(RunCommand, ARefusalChangesNothingAndReplacesTheShowingMessageAtOnce) {
  TestApp app;
  AppContext& context = app.context();
  startGame(context);
  Window w;
  const auto before = context.session().get()->state;
  // Two refusals with different reasons: nothing at all, and 1e12 hundredths, which is still under
  // the engine's limit of 1e13 and so is not refused for its size.
  const Command nothing("p1", OpenFd{Money(0), 12});
  const Command tooMuch("p1", OpenFd{Money(1000000000000), 12});
  // The expected text comes from the same functions run on the state from before. That stays valid
  // for both commands because a refusal does not change the state.
  const auto expected = [&](const Command& command) {
    return violationsMessage(context.texts(), context.terms().get(), context.moneyFormat().get(),
                             context.engine().validate(*before, command));
  };
  // If both refusals read the same, the replacement tested below could not be seen.
  ASSERT_NE(expected(nothing), expected(tooMuch));

  EXPECT_FALSE(runCommand(context, &w.root, nothing));
  EXPECT_EQ(w.host.message(), expected(nothing));
  w.clock.advance(1000);
  EXPECT_FALSE(runCommand(context, &w.root, tooMuch));
  EXPECT_EQ(w.host.message(), expected(tooMuch)) << "the second replaces the first";
  EXPECT_EQ(context.session().get()->state, before);
  // Refused commands are not recorded in the session's list either.
  EXPECT_EQ(context.session().get()->commands.size(), 0u);
  // This is 1000 + kMessageMs - 1 after the first message, past its end, but one millisecond
  // before the end of the second. A timer left over from the first would have cleared the text by
  // now.
  w.clock.advance(OverlayHost::kMessageMs - 1);
  EXPECT_EQ(w.host.message(), expected(tooMuch)) << "the second message has its own time";
}

TEST(RunCommand, WithNoOverlayLayerStillSendsTheCommand) {
  TestApp app;
  AppContext& context = app.context();
  startGame(context);
  // This widget has no overlay host, so a refusal has nowhere to be shown. The return value still
  // reports it, and accepted commands still reach the game: the month goes from 1 to 2.
  QWidget alone;
  EXPECT_FALSE(runCommand(context, &alone, Command("p1", OpenFd{Money(0), 12})));
  EXPECT_TRUE(runCommand(context, &alone, Command("p1", EndTurn{})));
  EXPECT_EQ(context.session().get()->state->month, 2);
  closeGame(context);
}

// --- The amount field -----------------------------------------------------------------------

struct FieldCase {
  std::string language;
  std::string typed;   // typed key by key
  std::string pasted;  // inserted at once, after the typing
  // What the editor holds after unwanted characters were dropped, in the language's own digits and
  // separators.
  std::string shown;
  std::int64_t hundredths;
  bool unreadable = false;  // says so under the field
};

TEST(MoneyField, ReadsWhatThePlayerTypesOrPastesAsTheGameWritesAmounts) {
  const std::string largest = "100000000000";
  // Characters an amount cannot hold are dropped on the way in: "-5" becomes 5 and "1e5" becomes
  // 15. English also drops commas, while German and French keep a typed one, as it may be the
  // decimal separator. Unreadable is reported only where point and comma are mixed in a way that
  // cannot be read; "1.2.3" and "1,2,3" count as 0 without it.
  const FieldCase cases[] = {
      {"en", "1,157", "", "1157", 115700},
      {"en", "1250.50", "", "1250.50", 125050},
      {"en", "", "$1,250.50", "1250.50", 125050},
      {"en", "", "TRC 1,157", "1157", 115700},
      {"en", "-5", "", "5", 500},
      {"en", "12,50", "", "1250", 125000},  // a comma groups in English
      {"en", "1e5", "", "15", 1500},
      {"en", "1.2.3", "", "1.2.3", 0},
      {"de", "1,157", "", "1,157", 115700},  // what the game shows reads as it
      {"de", "1,234,567.89", "", "1234567.89", 123456789},
      {"de", "12,50", "", "12,50", 1250},  // cannot group: the decimal comma
      {"de", "12.50", "", "12.50", 1250},
      {"de", "", "$1,250.50", "1250.50", 125050},
      {"de", "", "1.157", "1.157", 116},
      {"de", "1,2,3", "", "1,2,3", 0},
      {"fr", "0,05", "", "0,05", 5},
      {"fr", "1,157", "", "1,157", 115700},
      {"fr", "", "TRC 2,500", "2,500", 250000},
      {"fr", "", "1\u00a0250,50\u00a0\u20ac", "1250,50", 125050},
      {"fr", "", "$1,250.50", "1250.50", 125050},
      {"ar", "1,157", "", "1157", 115700},
      {"ar", "", "$1,250.50", "1250.50", 125050},
      {"ar", "", "\u0661\u0662\u066B\u0665\u0660", "\u0661\u0662\u066B\u0665\u0660", 1250},
      {"ar", "", "\u0661\u0662,\u0665", "\u0661\u0662\u0665", 12500},
      {"ar", "", "\u2066TRC 1,157.50\u2069", "1157.50", 115750},
      {"ja", "12,50", "", "1250", 125000},
      {"en", largest, "", largest, 10000000000000},
      {"de", largest + ",5", "", largest + ",5", kBeyondLargestAmount.value()},
      // Both separators: read as the game writes amounts, or not at all.
      {"de", "1.234,56", "", "1.234,56", 0, true},
      {"de", "", "1.234,56", "1.234,56", 0, true},
      {"fr", "1.234,56", "", "1.234,56", 0, true},
      {"fr", "1,234.56", "", "1234.56", 123456},
      {"de", "1,23.4", "", "1,23.4", 0, true},
      {"en", "1.234,56", "", "1.234,56", 0, true},
      {"ar", "", "\u0661\u066B\u0662\u0663\u0664,\u0665", "\u0661\u066B\u0662\u0663\u0664,\u0665",
       0, true},
  };
  TestApp app;
  AppContext& context = app.context();
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.language << " typed \"" << c.typed << "\" pasted \"" << c.pasted << "\"");
    // The language is set before the field is built, and each case gets a new field, so no text
    // carries over.
    context.settings().setLanguage(c.language);
    MoneyField field(context, QStringLiteral("amount"), QStringLiteral("Amount"));
    QSignalSpy changed(&field, &MoneyField::changed);
    QTest::keyClicks(field.editor(), QString::fromStdString(c.typed));
    if (!c.pasted.empty()) {
      // Pasting inserts the text in one piece, so the field sees currency signs, spaces and both
      // separators together instead of one key at a time.
      QGuiApplication::clipboard()->setText(QString::fromStdString(c.pasted));
      field.editor()->paste();
    }
    EXPECT_EQ(field.editor()->text(), QString::fromStdString(c.shown));
    EXPECT_EQ(field.amount(displayIn(1)).value(), c.hundredths);
    EXPECT_EQ(field.unreadable(), c.unreadable);
    ASSERT_FALSE(changed.isEmpty());
    // The signal carries the normalised text, not what the editor shows, so listeners need not
    // know the language's separators. The assertion before it guards last(), which needs at least
    // one signal.
    EXPECT_EQ(changed.last().at(0).toString(), field.amountText());
  }
}

TEST(MoneyField, AStrayKeyOverASelectedAmountLeavesIt) {
  TestApp app;
  MoneyField field(app.context(), QStringLiteral("amount"), QStringLiteral("Amount"));
  QTest::keyClicks(field.editor(), QStringLiteral("1500"));
  // The spy is made after the typing, so it counts only what the stray keys cause, which must be
  // nothing.
  QSignalSpy changed(&field, &MoneyField::changed);
  for (const QString& stray : {QStringLiteral("?"), QStringLiteral("a"), QStringLiteral(" ")}) {
    SCOPED_TRACE(stray.toStdString());
    // A line edit normally replaces its selection with the typed key. Filtering the key only after
    // that would lose the amount, so it has to be refused first.
    field.editor()->selectAll();
    QTest::keyClicks(field.editor(), stray);
    EXPECT_EQ(field.editor()->text(), QStringLiteral("1500"));
  }
  EXPECT_TRUE(changed.isEmpty());
  // What an amount can hold still replaces the selection, and so does deleting it.
  field.editor()->selectAll();
  QTest::keyClicks(field.editor(), QStringLiteral("7"));
  EXPECT_EQ(field.editor()->text(), QStringLiteral("7"));
  field.editor()->selectAll();
  QTest::keyClick(field.editor(), Qt::Key_Backspace);
  EXPECT_EQ(field.editor()->text(), QString());
}

TEST(MoneyField, ShowsTheSymbolInFrontAndTakesTheFocusWhenAsked) {
  TestApp app;
  AppContext& context = app.context();
  context.settings().setCurrency("inr");
  context.settings().setCurrencyDisplay(CurrencyDisplay::symbol);
  Window w;
  // Both fields are children of the window, which deletes them when the test ends.
  auto* focused =
      new MoneyField(context, QStringLiteral("amount"), QStringLiteral("Amount"), true, &w.root);
  focused->show();
  EXPECT_EQ(focused->prefix(), QStringLiteral("\u20B9 "));
  EXPECT_TRUE(waitUntil([&] { return focused->editor()->hasFocus(); }, 1000));

  // The focus is moved away first, so the second field could be seen taking it.
  w.root.setFocus();
  auto* quiet = new MoneyField(context, QStringLiteral("orderPrice"), QStringLiteral("Price"),
                               false, &w.root);
  quiet->show();
  // The first field got its focus with a delay, so the queue has to be empty before the absence of
  // focus proves anything.
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_FALSE(quiet->editor()->hasFocus());

  // 830 rupees are ten units of the game's money.
  quiet->setAmountText(displayAmountText(Money(1000), context.moneyFormat().get()));
  // 1000 hundredths are 10 units, times 83 is 830. Reading it back with the same format returns
  // 1000.
  EXPECT_EQ(quiet->editor()->text(), QStringLiteral("830"));
  EXPECT_EQ(quiet->amount(context.moneyFormat().get()).value(), 1000);
}

TEST(MoneyField, APadStepsTheAmountByItsLeadingDigit) {
  constexpr double kLargest = 1e11;
  // A step changes the leading digit and clears the rest. Up from 1234 is 2000 and down is 1000.
  // Down from an exact power of ten uses the next smaller place, so 1000 goes to 900 and not to 0.
  // Amounts below 1 go to 1 or 0, and results stay between 0 and the largest amount.
  const struct {
    double from;
    int direction;
    double to;
  } cases[] = {
      {0, 1, 1},
      {0.4, 1, 1},
      {1, 1, 2},
      {9, 1, 10},
      {10, 1, 20},
      {90, 1, 100},
      {1234, 1, 2000},
      {3000, 1, 4000},
      {9000, 1, 10000},
      {99999, 1, 100000},
      {kLargest, 1, kLargest},
      {0, -1, 0},
      {0.5, -1, 0},
      {1, -1, 0},
      {2, -1, 1},
      {10, -1, 9},
      {100, -1, 90},
      {1000, -1, 900},
      {1234, -1, 1000},
      {3000, -1, 2000},
      {12.5, -1, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(steppedDisplayAmount(c.from, c.direction, kLargest), c.to)
        << c.from << (c.direction > 0 ? " up" : " down");
  }
  // The step would lead to 100; the limit wins even where it is not a round amount.
  EXPECT_EQ(steppedDisplayAmount(95, 1, 95), 95) << "never past the largest";
}

// The number pad types at the end of the amount in the language's own decimal separator, and
// a second separator is never typed; the pad's left and right step the amount, mirrored in a
// language written right to left.
TEST(MoneyField, TheNumberPadAndThePadsStepsEnterTheAmount) {
  const struct {
    const char* language;
    const char* point;
    // The sign of the change that pressing right makes: +1 raises the amount, -1 lowers it.
    int rightStep;
  } cases[] = {{"en", ".", 1}, {"de", ",", 1}, {"ar", "\u066B", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TestApp app;
    AppContext& context = app.context();
    context.settings().setLanguage(c.language);
    Window w;
    ASSERT_TRUE(testing_support::afterQueuedWork());
    auto* field =
        new MoneyField(context, QStringLiteral("amount"), QStringLiteral("Amount"), true, &w.root);
    // In a layout, as in a form: the number pad that opens has room in the window.
    auto* column = new QVBoxLayout(&w.root);
    // The stretch takes the spare height, so the field keeps its place at the top and the pad can
    // open below it.
    column->addWidget(field);
    column->addStretch(1);
    // This window is a plain widget made by the test, so the field is given its direction directly
    // instead of relying on the language setting.
    field->setLayoutDirection(QString(c.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    field->show();
    ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }, 1000));
    // Select sent as from a gamepad opens the number pad, and the focus moves to its middle key,
    // 5.
    context.gameActionDispatcher().fromPad(GameAction::select);
    ASSERT_TRUE(field->numberPad() && field->numberPad()->isVisible());
    const auto key = [&](const char* name) {
      return field->findChild<QPushButton*>(QStringLiteral("amount.pad:") + QLatin1String(name));
    };
    EXPECT_EQ(QApplication::focusWidget(), key("5"));
    EXPECT_EQ(key("point")->text(), QString::fromUtf8(c.point));
    // The keys build 0.15: a point on the empty field gets a zero in front, 1 follows, the second
    // point is ignored, 2 is added and erased, and 5 ends it. The result has a point in all three
    // languages because amountText is normalised.
    for (const char* name : {"point", "1", "point", "2", "erase", "5"})
      QTest::mouseClick(key(name), Qt::LeftButton);
    EXPECT_EQ(field->amountText(), QStringLiteral("0.15"));
    QTest::mouseClick(key("done"), Qt::LeftButton);
    EXPECT_FALSE(field->numberPad()->isVisible());
    // Closing the pad gives the focus back to the editor, which the step below depends on.
    EXPECT_TRUE(field->editor()->hasFocus());
    // Right as the player sees it: up in a left-to-right language, down in Arabic.
    context.gameActionDispatcher().run(GameAction::right);
    // From 0.15 a step up leads to 1 and a step down to 0, so the result alone shows which way
    // right was taken.
    EXPECT_EQ(field->amountText(), c.rightStep > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_TRUE(field->editor()->hasFocus()) << "the pad's steps keep the focus on the field";
    // Deleting a child takes it off its parent's list, so the window does not delete the field or
    // the layout again when it goes.
    delete field;
    delete column;
  }
}

}  // namespace
}  // namespace morvane
