/*
 * Checks how game actions travel from keys and pads to the widgets that handle them. The
 * dispatcher tests call fromKeys, fromPad and run directly under a fake clock, then read an
 * IntentLog or a counter to see which handler ran. The KeyFilter tests start one step earlier:
 * they send Qt events to real widgets and let the installed filter turn them into actions, focus
 * moves or input modes. The last test looks events up in the merged shortcut map without widgets.
 * Tests that rely on focus make their window active first, because Qt reports no focus widget
 * otherwise.
 */
#include "input/game_action_dispatcher.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "support/fake_clock.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::IntentLog;
using testing_support::showActive;

// A window with a page, a panel inside it and a button inside that; the page and the window
// handle the game's intents.
struct Tree {
  // Declared first because the page is built with it as parent. The window owns the whole chain
  // below it and deletes it, so the raw pointers need no delete.
  QWidget window;
  QWidget* page = new QWidget(&window);
  QWidget* panel = new QWidget(page);
  QPushButton* button = new QPushButton(QStringLiteral("b"), panel);
  IntentLog log;

  Tree() {
    window.resize(200, 200);
    // The handlers keep a pointer to log, so log has to stay at this address for as long as
    // intents can reach the widgets.
    log.listenOn(&window, "window");
    log.listenOn(page, "page");
  }
};

TEST(GameActionDispatcher, SameActionFromBothSourcesWithin80msRunsOnce) {
  enum class From { keys, pad };
  struct Case {
    From first;
    From second;
    int gapMs;
    int runs;
  };
  // The limit is exclusive: a gap of 79 ms drops the second send, 80 ms lets it run. Two sends
  // from the same source both run even with no gap, since a player may really press twice that
  // fast.
  const Case cases[] = {
      {From::keys, From::pad, 79, 1}, {From::keys, From::pad, 80, 2}, {From::pad, From::keys, 0, 1},
      {From::pad, From::keys, 81, 2}, {From::keys, From::keys, 0, 2}, {From::pad, From::pad, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.first) << "->" << int(c.second) << " " << c.gapMs);
    FakeClock clock;
    clock.advance(1000);
    Tree tree;
    GameActionDispatcher dispatcher(clock);
    // The window is not shown, so no widget has the focus and intents start at the page.
    dispatcher.setFallbackContext([&] { return tree.page; });
    const auto send = [&](From from) {
      return from == From::keys ? dispatcher.fromKeys(GameAction::goals)
                                : dispatcher.fromPad(GameAction::goals);
    };
    EXPECT_TRUE(send(c.first));
    clock.advance(c.gapMs);
    // The return value tells whether the action ran, so a dropped duplicate gives false.
    EXPECT_EQ(send(c.second), c.runs == 2);
    // Page and window both handle goals, but the page takes the intent first, so one run leaves
    // one entry and not two.
    EXPECT_EQ(tree.log.calls.size(), static_cast<std::size_t>(c.runs));
  }
}

TEST(GameActionDispatcher, DuplicatesAreJudgedPerActionAndAgainstTheOtherSourcesLatestSend) {
  FakeClock clock;
  Tree tree;
  GameActionDispatcher dispatcher(clock);
  dispatcher.setFallbackContext([&] { return tree.page; });
  EXPECT_TRUE(dispatcher.fromKeys(GameAction::goals));
  EXPECT_TRUE(dispatcher.fromPad(GameAction::endMonth)) << "another action is not a duplicate";
  clock.advance(50);
  // The key sent goals 50 ms ago, so the pad's goals is dropped. The endMonth in between does not
  // hide that earlier send, because times are kept per action.
  EXPECT_FALSE(dispatcher.fromPad(GameAction::goals));
  clock.advance(60);  // 110 ms after the key, 60 after the dropped pad press
  EXPECT_FALSE(dispatcher.fromKeys(GameAction::goals)) << "the pad's dropped send still counts";
  // Repeats bypass the check.
  EXPECT_TRUE(dispatcher.run(GameAction::goals));
  // Five sends leave three entries: the two dropped ones never reach a handler, and run adds the
  // last.
  EXPECT_EQ(tree.log.calls,
            (std::vector<std::string>{"page:goals", "page:endMonth", "page:goals"}));
}

TEST(GameActionDispatcher, IntentsReachTheNearestEnabledHandlerAboveTheFocus) {
  FakeClock clock;
  Tree tree;
  ASSERT_TRUE(showActive(tree.window));
  tree.button->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), tree.button);
  GameActionDispatcher dispatcher(clock);
  // Not related to the tree, so an entry in its log could only come from the dispatcher choosing
  // the fallback over the focus.
  QWidget fallback;
  IntentLog fallbackLog;
  fallbackLog.listenOn(&fallback, "fallback");
  dispatcher.setFallbackContext([&] { return &fallback; });

  struct Step {
    GameAction action;
    const char* expected;  // nullptr: unhandled
  };
  const Step steps[] = {
      {GameAction::endMonth, "page:endMonth"},   {GameAction::goals, "page:goals"},
      {GameAction::prevPanel, "page:prevPanel"}, {GameAction::nextPanel, "page:nextPanel"},
      {GameAction::zoomIn, "page:zoomIn"},       {GameAction::zoomOut, "page:zoomOut"},
      {GameAction::menu, "page:menu"},           {GameAction::help, "page:help"},
  };
  for (const Step& s : steps) {
    // Cleared for each step so that the comparison covers one action alone and would also show a
    // second handler running.
    tree.log.calls.clear();
    EXPECT_TRUE(dispatcher.run(s.action)) << nameOf(s.action);
    EXPECT_EQ(tree.log.calls, std::vector<std::string>{s.expected}) << nameOf(s.action);
  }
  EXPECT_TRUE(fallbackLog.calls.empty()) << "focus wins over the fallback";

  // A disabled handler lets the intent go on up; a blocker stops it unhandled.
  tree.log.calls.clear();
  // Registering again for the same intent takes the place of the page's logging handler. The
  // second function decides whether the handler is enabled; here it says no, so the intent climbs
  // from the button past the page to the window.
  IntentHandlers::of(tree.page).on<GoalsIntent>([](const GoalsIntent&) {},
                                                [](const GoalsIntent&) { return false; });
  EXPECT_TRUE(dispatcher.run(GameAction::goals));
  EXPECT_EQ(tree.log.calls, std::vector<std::string>{"window:goals"});
  // The panel lies between the button and the page, so the blocker is met before either logging
  // handler and run returns false.
  IntentHandlers::of(tree.panel).block<EndMonthIntent>();
  EXPECT_FALSE(dispatcher.run(GameAction::endMonth));
  // The log was not cleared, so the single entry left from goals shows that endMonth added
  // nothing.
  EXPECT_EQ(tree.log.calls, std::vector<std::string>{"window:goals"});
}

TEST(GameActionDispatcher, WithoutFocusIntentsGoToTheFallbackContext) {
  FakeClock clock;
  GameActionDispatcher dispatcher(clock);
  // Precondition: a focus widget left over from elsewhere would take the intent and make the
  // fallback checks meaningless.
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_FALSE(dispatcher.run(GameAction::help)) << "no focus and no fallback";

  QWidget root;
  QWidget* page = new QWidget(&root);
  IntentLog log;
  log.listenOn(&root, "root");
  // The page has no handlers of its own, so the intent must climb from the fallback context to
  // root, just as it climbs from a focused widget.
  dispatcher.setFallbackContext([&] { return page; });
  EXPECT_TRUE(dispatcher.run(GameAction::help));
  // Select acts on the focused control only. The fallback context is a place to start looking for
  // handlers, not something to activate.
  EXPECT_FALSE(dispatcher.run(GameAction::select)) << "nothing focused to activate";
  EXPECT_EQ(log.calls, std::vector<std::string>{"root:help"});
}

TEST(GameActionDispatcher, BackDismissesFirstAndElsePopsThePage) {
  FakeClock clock;
  Tree tree;
  GameActionDispatcher dispatcher(clock);
  dispatcher.setFallbackContext([&] { return tree.panel; });
  // Tree listens for the game's intents but not for DismissIntent, so back finds no handler on the
  // way up from the panel.
  EXPECT_FALSE(dispatcher.run(GameAction::back)) << "nothing to dismiss and no navigator";

  int depth = 2;
  // The navigator reports whether it popped a page, and run passes that answer on: depth goes from
  // 2 to 1 and gives true, then stays at 1 and gives false.
  dispatcher.setNavigator([&] {
    if (depth <= 1) return false;
    --depth;
    return true;
  });
  EXPECT_TRUE(dispatcher.run(GameAction::back));
  EXPECT_EQ(depth, 1);
  EXPECT_FALSE(dispatcher.run(GameAction::back)) << "the first page stays";

  // From here a dismiss handler is found, so the navigator is not asked and depth stays at 3.
  tree.log.listenForDismiss(tree.panel, "panel");
  depth = 3;
  EXPECT_TRUE(dispatcher.run(GameAction::back));
  EXPECT_EQ(depth, 3) << "a dismissed layer does not pop the page";
  EXPECT_EQ(tree.log.calls, std::vector<std::string>{"panel:dismiss"});
}

TEST(GameActionDispatcher, SelectActivatesTheFocusedControl) {
  FakeClock clock;
  QWidget window;
  // The layout hands the button and the tile to the window as children, which then owns and
  // deletes them.
  auto* layout = new QVBoxLayout(&window);
  auto* button = new QPushButton(QStringLiteral("go"));
  auto* tile = new QWidget;
  tile->setFocusPolicy(Qt::StrongFocus);
  tile->setMinimumSize(40, 40);
  layout->addWidget(button);
  layout->addWidget(tile);
  int clicks = 0;
  int tileActivations = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  ASSERT_TRUE(showActive(window));
  GameActionDispatcher dispatcher(clock);

  button->setFocus();
  EXPECT_TRUE(dispatcher.run(GameAction::select));
  EXPECT_EQ(clicks, 1);

  tile->setFocus();
  EXPECT_FALSE(dispatcher.run(GameAction::select)) << "a plain widget has nothing to activate";
  // The handler sits on the focused widget itself, which is how a custom control without a click
  // signal becomes activatable.
  IntentHandlers::of(tile).on<ActivateIntent>([&](const ActivateIntent&) { ++tileActivations; });
  EXPECT_TRUE(dispatcher.run(GameAction::select));
  EXPECT_EQ(tileActivations, 1);
  // The button was clicked once before the focus moved, and activating the tile must not click it
  // again.
  EXPECT_EQ(clicks, 1);
}

// The app-wide filter between the keyboard and the dispatcher.
class KeyFilter : public testing::Test {
 protected:
  void SetUp() override {
    clock.advance(10000);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(top);
    layout->addWidget(bottom);
    window.resize(300, 200);
    // With an empty name IntentLog records the bare action, so the tests compare with "help" and
    // not "window:help".
    log.listenOn(&window, "");
    log.listenForDismiss(&window, "");
    dispatcher.setFallbackContext([this] { return &window; });
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a window
    // without focus.
    ASSERT_TRUE(showActive(window));
  }

  // The order of these members matters. Each is built from those above it, and destruction runs
  // backwards: the widgets go first, then the filter is uninstalled, and only then are the filter,
  // the mode, the dispatcher and the clock destroyed.
  FakeClock clock;
  GameActionDispatcher dispatcher{clock};
  InputModeNotifier mode;
  InputEventFilter filter{dispatcher, mode};
  testing_support::ScopedEventFilter installed{&filter};
  QWidget window;
  QLineEdit* field = new QLineEdit;
  QPushButton* top = new QPushButton(QStringLiteral("top"));
  QPushButton* bottom = new QPushButton(QStringLiteral("bottom"));
  IntentLog log;
};

TEST_F(KeyFilter, CharacterKeysAreTypedInTextFieldsAndActionsElsewhere) {
  struct Case {
    char key;
    const char* action;
  };
  // Plus and equals both zoom in, so the zoom also works without Shift on layouts where they share
  // a key.
  const Case cases[] = {{'?', "help"},   {'[', "prevPanel"}, {']', "nextPanel"},
                        {'+', "zoomIn"}, {'=', "zoomIn"},    {'-', "zoomOut"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    field->clear();
    field->setFocus();
    log.calls.clear();
    QTest::keyClick(field, c.key);
    // Exactly one character must arrive: the filter may neither swallow the key nor let it be
    // typed twice.
    EXPECT_EQ(field->text(), QString(QChar(c.key)));
    EXPECT_TRUE(log.calls.empty());

    top->setFocus();
    QTest::keyClick(top, c.key);
    EXPECT_EQ(log.calls, std::vector<std::string>{c.action});
    clock.advance(100);
  }
}

TEST_F(KeyFilter, EscapeGoesBackEvenFromATextField) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(log.calls, std::vector<std::string>{"dismiss"});
  // Command modifiers make a character another shortcut.
  QTest::keyClick(top, Qt::Key_Question, Qt::ControlModifier);
  // Still the one entry from Escape, so Control with the question mark did not open the help.
  EXPECT_EQ(log.calls, std::vector<std::string>{"dismiss"});
}

TEST_F(KeyFilter, ArrowsMoveTheFocusOutsideTextFieldsAndEnterActivates) {
  int clicks = 0;
  QObject::connect(bottom, &QPushButton::clicked, [&] { ++clicks; });
  top->setFocus();
  QTest::keyClick(top, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), bottom);
  QTest::keyClick(bottom, Qt::Key_Return);
  // One click, not two: the filter's activation and the button's own key handling must not both
  // act on the same press.
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(bottom, Qt::Key_Up);
  // The first Up moved the focus from bottom to top, so the second is sent there and leads on to
  // the field.
  QTest::keyClick(top, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), field);

  field->setText(QStringLiteral("abc"));
  field->setCursorPosition(3);
  QTest::keyClick(field, Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), field) << "the field keeps its arrows";
  EXPECT_EQ(field->cursorPosition(), 2);
}

TEST_F(KeyFilter, KeysPadKeysAndPointerPressesSetTheInputMode) {
  EXPECT_EQ(mode.get(), InputMode::pointer);
  top->setFocus();
  QTest::keyClick(top, Qt::Key_A);
  EXPECT_EQ(mode.get(), InputMode::keys);
  // A pad's A button as Windows reports it: a key Qt cannot name, with VK_GAMEPAD_A.
  QKeyEvent padA(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0xC3, 0);
  int clicks = 0;
  QObject::connect(top, &QPushButton::clicked, [&] { ++clicks; });
  // Sent by hand because QTest::keyClick cannot set the native virtual key, which is all that
  // marks this press as a pad's.
  QApplication::sendEvent(top, &padA);
  EXPECT_EQ(mode.get(), InputMode::pad);
  EXPECT_EQ(clicks, 1) << "the pad's A selects";
  QTest::mouseClick(bottom, Qt::LeftButton);
  EXPECT_EQ(mode.get(), InputMode::pointer);
}

TEST(ShortcutMap, TheGamesKeysReplaceTheDesktopsForTheSameActivator) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char16_t* text;
    quint32 virtualKey;
    // Holds a game action or a desktop key intent; nullopt means the event matches no shortcut.
    std::optional<ShortcutTarget> target;
  };
  // The keypad modifier makes no difference in these rows, while Control does: with it Down
  // scrolls instead of moving the focus, and minus no longer zooms.
  const Case cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, u"", 0, GameAction::back},
      {Qt::Key_Back, Qt::NoModifier, u"", 0, GameAction::back},
      {Qt::Key_Return, Qt::NoModifier, u"", 0, KeyIntent::activate},
      {Qt::Key_Enter, Qt::KeypadModifier, u"", 0, KeyIntent::activate},
      {Qt::Key_unknown, Qt::NoModifier, u"", 0xC3, GameAction::select},
      {Qt::Key_unknown, Qt::NoModifier, u"", 0xC4, GameAction::back},
      {Qt::Key_unknown, Qt::NoModifier, u"", 0xD0, GameAction::help},
      {Qt::Key_unknown, Qt::NoModifier, u"", 0xCB, std::nullopt},  // the D-pad is no game button
      // On X11 the same number is a Latin-1 keysym, which Qt names.
      {Qt::Key_Atilde, Qt::NoModifier, u"\u00c3", 0xC3, std::nullopt},
      {Qt::Key_Menu, Qt::NoModifier, u"", 0, GameAction::menu},
      {Qt::Key_Question, Qt::ShiftModifier, u"?", 0, GameAction::help},
      {Qt::Key_Plus, Qt::KeypadModifier, u"+", 0, GameAction::zoomIn},
      {Qt::Key_Minus, Qt::ControlModifier, u"-", 0, std::nullopt},
      {Qt::Key_Down, Qt::KeypadModifier, u"", 0, KeyIntent::focusDown},
      {Qt::Key_Down, Qt::ControlModifier, u"", 0, KeyIntent::scrollDown},
      {Qt::Key_Down, Qt::AltModifier, u"", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key << " " << c.virtualKey);
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, 0, c.virtualKey, 0,
                          QString::fromUtf16(c.text));
    EXPECT_EQ(lookupShortcut(applicationShortcutMap(), event), c.target);
  }
  // Escape keeps its place in the desktop's order; the game's new entries follow.
  const ShortcutMap& merged = applicationShortcutMap();
  // Two of the game's entries share an activator with a desktop entry and take its place, so they
  // add no length. With 10 desktop and 12 game entries the merged map would have 20.
  EXPECT_EQ(merged.size(), defaultShortcutMap().size() + gameShortcutMap().size() - 2);
  // The index depends on the desktop map's order, so adding or removing an entry before Escape
  // there shifts it.
  EXPECT_EQ(merged[5].activator, ShortcutActivator::ofKey(Qt::Key_Escape));
  EXPECT_EQ(merged[5].target, ShortcutTarget(GameAction::back));
}

}  // namespace
}  // namespace morvane
