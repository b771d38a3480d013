/*
 * Opens the controls help over a window and checks what it shows, which input opens and closes it
 * and what it leaves behind. Some tests call showControlsHelp directly and read the layer through
 * object names; others send keys through the app-wide filter and the dispatcher to the help's
 * action, on a fake clock they move themselves. The pad family lives in a notifier whose state is
 * handed over on opening, so a later change reaches a help that is already up.
 */
#include "widgets/controls_help.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/morvane_app.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "input/pad_glyph.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::showActive;
using testing_support::TestApp;
using testing_support::TestAppOptions;
using testing_support::waitUntil;

// What the window's buffer holds: what the screen shows of it.
QImage onScreen(QWidget& window) {
  // Reads the backing store instead of calling grab(), which would paint the widgets anew and so
  // hide pixels left stale on the screen.
  QBackingStore* store = window.backingStore();
  // The cast below holds only when the store paints into a QImage; with no store or another kind
  // of device the result is a null image.
  if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
  return static_cast<const QImage*>(store->paintDevice())->copy();
}

// The help showing; a closed one stays in the window, hidden.
QWidget* layerOf(QWidget& root) {
  // isVisible() needs the parents shown too, so the window has to be shown before this can find a
  // layer.
  for (QWidget* layer : root.findChildren<QWidget*>(QStringLiteral("controlsHelp")))
    if (layer->isVisible()) return layer;
  return nullptr;
}

// A missing label comes back as text that names its key, so a comparison fails with the name of
// what is absent instead of crashing on null.
QString textOf(QWidget* layer, const QString& key) {
  auto* label = layer->findChild<QLabel*>(key);
  return label ? label->text() : QStringLiteral("<missing %1>").arg(key);
}

// Rows count from 1, as in the object names. A row without its pad cell gives a placeholder, to
// tell it from a cell that holds no glyphs, which gives an empty list.
QStringList glyphTexts(QWidget* layer, int row) {
  QStringList texts;
  auto* cell = layer->findChild<QWidget*>(QStringLiteral("controlsHelp.row%1.pad").arg(row));
  if (!cell) return {QStringLiteral("<missing>")};
  for (auto* glyph : cell->findChildren<PadGlyph*>())
    texts << glyph->face().text;
  return texts;
}

// Key caps come first and plain labels after them, whatever their order in the cell, so expected
// lists have to name the caps before loose text.
QStringList keyTexts(QWidget* layer, int row) {
  QStringList texts;
  auto* cell = layer->findChild<QWidget*>(QStringLiteral("controlsHelp.row%1.keys").arg(row));
  if (!cell) return {QStringLiteral("<missing>")};
  for (auto* cap : cell->findChildren<KeyCap*>())
    texts << cap->label();
  for (auto* label : cell->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

// Builds a new app for each language, because the locales are part of the options an app is
// constructed with and have to be set before that.
TEST(ControlsHelp, ListsItsTenRowsInEnglishAndArabic) {
  struct Language {
    const char* locale;
    bool rightToLeft;
    std::vector<const char*> texts;  // title, two headings, ten rows, done
  };
  const Language languages[] = {
      {"en-US",
       false,
       {"Controls", "Keyboard", "Controller", "Move between buttons", "Select", "Back", "End month",
        "Goals", "Switch building", "Zoom the city", "Move the city", "Game menu",
        "Show the controls", "Done"}},
      {"ar",
       true,
       {"عناصر التحكم", "لوحة المفاتيح", "ذراع التحكم", "التنقل بين الأزرار", "اختيار", "رجوع",
        "إنهاء الشهر", "الأهداف", "تبديل المبنى", "تكبير المدينة وتصغيرها", "تحريك المدينة",
        "قائمة اللعبة", "عرض عناصر التحكم", "تم"}},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.locale);
    TestAppOptions options;
    options.systemLocales = {QString::fromLatin1(language.locale)};
    TestApp app(options);
    MorvaneApp root(app.context());
    root.resize(900, 700);
    root.show();
    PadFamilyNotifier family;
    showControlsHelp(&root, app.context(), family.state());
    QWidget* layer = layerOf(root);
    ASSERT_NE(layer, nullptr);

    QStringList shown{textOf(layer, QStringLiteral("controlsHelp.title")),
                      textOf(layer, QStringLiteral("controlsHelp.keyboard")),
                      textOf(layer, QStringLiteral("controlsHelp.controller"))};
    for (int row = 1; row <= 10; ++row)
      shown << textOf(layer, QStringLiteral("controlsHelp.row%1.label").arg(row));
    auto* done = layer->findChild<QPushButton*>(QStringLiteral("controlsHelp.done"));
    ASSERT_NE(done, nullptr);
    shown << done->text();
    QStringList expected;
    for (const char* text : language.texts)
      expected << QString::fromUtf8(text);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(layer->isRightToLeft(), language.rightToLeft);
    // An eleventh label would go unread by the loop above, so its absence is checked on its own.
    EXPECT_EQ(layer->findChild<QWidget*>(QStringLiteral("controlsHelp.row11.label")), nullptr);

    // Keys are the same in every language; rows without a key show an en dash.
    const std::vector<QStringList> keys{
        {QStringLiteral("↑ ↓ ← →"), QStringLiteral("Tab")},
        {QStringLiteral("Enter"), QStringLiteral("Space")},
        {QStringLiteral("Esc")},
        {QStringLiteral("N")},
        {QStringLiteral("G")},
        {QStringLiteral("1–6"), QStringLiteral("[ ]")},
        {QStringLiteral("+ \u2212")},
        {QStringLiteral("–")},
        {QStringLiteral("–")},
        {QStringLiteral("?")},
    };
    // Rows count from 1 and the vector from 0: row 6, which switches buildings, is compared with
    // keys[5].
    for (int row = 1; row <= 10; ++row)
      EXPECT_EQ(keyTexts(layer, row), keys[static_cast<std::size_t>(row - 1)]) << "row " << row;
    root.close();
  }
}

// The expected font comes from the theme and not from an open game menu, so if the menu's title
// takes another style or weight, this has to change with it.
TEST(ControlsHelp, ItsTitleIsSetLikeTheGameMenusInTheDisplayFace) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(900, 700);
  root.show();
  PadFamilyNotifier family;
  showControlsHelp(&root, app.context(), family.state());
  QWidget* layer = layerOf(root);
  ASSERT_NE(layer, nullptr);
  auto* title = layer->findChild<QLabel*>(QStringLiteral("controlsHelp.title"));
  ASSERT_NE(title, nullptr);
  // Qt may put off applying a style until a widget is polished; forcing it here makes the font
  // read below the final one.
  title->ensurePolished();
  // The game menu titles itself in the large title style at 800; the help it opens matches.
  const QFont menu = app.context().theme().get()->font(TextStyle::titleLarge, 800);
  EXPECT_EQ(title->font().families().value(0), QStringLiteral("Fredoka"));
  EXPECT_EQ(title->font().families().value(0), menu.families().value(0));
  EXPECT_EQ(title->font().weight(), menu.weight());
  EXPECT_EQ(title->font().pixelSize(), menu.pixelSize());
}

// Changes the family after the help is open and reads the glyphs with no event loop in between, so
// they have to follow within the call to set().
TEST(ControlsHelp, GlyphsFollowThePadThatConnectsWhileItIsOpen) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(900, 700);
  root.show();
  PadFamilyNotifier family;
  showControlsHelp(&root, app.context(), family.state());
  QWidget* layer = layerOf(root);
  ASSERT_NE(layer, nullptr);
  struct Step {
    PadFamily family;
    QStringList buildings;  // row 6: the two bumpers
    QStringList select;     // row 2: the bottom face button
  };
  const Step steps[] = {
      {PadFamily::xbox, {"LB", "RB"}, {"A"}},
      {PadFamily::playstation, {"L1", "R1"}, {""}},
      {PadFamily::nintendo, {"L", "R"}, {"B"}},
  };
  for (const Step& s : steps) {
    family.set(s.family);
    EXPECT_EQ(glyphTexts(layer, 6), s.buildings) << nameOf(s.family);
    EXPECT_EQ(glyphTexts(layer, 2), s.select) << nameOf(s.family);
  }
  EXPECT_EQ(glyphTexts(layer, 1).size(), 2) << "one D-pad cross and the left stick";
  EXPECT_EQ(layerOf(root), layer) << "never reopened";
}

// The app's window with the help's action, and the keys as the app-wide filter and the
// dispatcher take them (the filter is installed by each test).
struct KeyedApp {
  // Members are built in the order they are declared: app before root, which takes its context,
  // and dispatcher and mode before filter, which is given both. The tests also unpack the struct
  // by position, so moving a member would shift the names there.
  KeyedApp() : root(app.context()), dispatcher(clock), filter(dispatcher, mode) {
    root.resize(900, 700);
    installControlsHelpAction(&root, app.context(), family.state());
  }
  TestApp app;
  MorvaneApp root;
  FakeClock clock;
  GameActionDispatcher dispatcher;
  InputModeNotifier mode;
  InputEventFilter filter;
  PadFamilyNotifier family;
};

// The whole path: "?" through the app-wide filter and the dispatcher to the root's help action,
// and back (Escape) to close it again.
TEST(ControlsHelp, OpensFromTheHelpKeyAnywhereAndClosesOnBack) {
  KeyedApp keyed;
  auto& [app, root, clock, dispatcher, mode, filter, family] = keyed;
  // Gives the dispatcher a place to start from when no widget has the focus; the last part of this
  // test depends on it.
  dispatcher.setFallbackContext([&] { return app.context().router().currentPage(); });
  // A page of our own, so that nothing rebuilds it under the test.
  QPointer<QPushButton> start;
  app.context().router().setBuilder(QStringLiteral("/guide"), [&](const RouteMatch&) {
    auto* page = new QWidget;
    start = new QPushButton(QStringLiteral("start"), page);
    return page;
  });
  app.context().router().go(QStringLiteral("/guide"));
  const testing_support::ScopedEventFilter installed(&filter);
  ASSERT_TRUE(showActive(root));
  ASSERT_NE(start, nullptr);
  start->setFocus();

  QTest::keyClick(start, '?');
  QWidget* layer = layerOf(root);
  ASSERT_NE(layer, nullptr);
  auto* done = layer->findChild<QPushButton*>(QStringLiteral("controlsHelp.done"));
  EXPECT_EQ(QApplication::focusWidget(), done) << "Done takes the focus";
  // The dispatcher is given the fake clock, so without this step both presses would fall on the
  // same instant.
  clock.advance(100);
  QTest::keyClick(done, '?');
  // Counts hidden layers too, so a second help that was made but not shown would also be caught.
  EXPECT_EQ(root.findChildren<QWidget*>(QStringLiteral("controlsHelp")).size(), 1)
      << "asking again does not stack a second help";

  clock.advance(100);
  QTest::keyClick(done, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return layerOf(root) == nullptr; }));
  EXPECT_EQ(QApplication::focusWidget(), start) << "the focus returns where it was";

  // With nothing focused, the help comes through the fallback page.
  start->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  clock.advance(100);
  // Run directly and not by a key, since a simulated key needs a widget to go to and none has the
  // focus.
  EXPECT_TRUE(dispatcher.run(GameAction::help));
  EXPECT_NE(layerOf(root), nullptr);
}

TEST(ControlsHelp, OverADialogThatMustBeAnsweredItTakesTheKeysUntilItCloses) {
  KeyedApp keyed;
  auto& [app, root, clock, dispatcher, mode, filter, family] = keyed;
  const testing_support::ScopedEventFilter installed(&filter);
  ASSERT_TRUE(showActive(root));
  // A decision: one answer, no way to dismiss it.
  auto* content = new QWidget;
  auto* answer = new QPushButton(QStringLiteral("answer"), content);
  int answered = 0;
  // Nothing in the test presses the answer on purpose, so a count above 0 means a key got through
  // the help.
  QObject::connect(answer, &QPushButton::clicked, [&] { ++answered; });
  OverlayHost* overlays = OverlayHost::of(&root);
  ASSERT_NE(overlays, nullptr);
  overlays->openDialog(content, /*dismissible=*/false, /*overWindow=*/true);
  ASSERT_TRUE(waitUntil([&] { return answer->hasFocus(); }, 500));
  // The snapshot below must show the button with its focus painted, so painting that is still
  // queued has to finish first.
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QRect box(answer->mapTo(&root, QPoint()), answer->size());
  const QImage answerShown = onScreen(root).copy(box);

  // Each key that closes the help closes it alone; the decision waits, with its focus back.
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Space)}) {
    SCOPED_TRACE(key);
    clock.advance(100);
    QTest::keyClick(QApplication::focusWidget(), '?');
    QWidget* layer = layerOf(root);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    auto* done = layer->findChild<QPushButton*>(QStringLiteral("controlsHelp.done"));
    EXPECT_EQ(QApplication::focusWidget(), done) << "the help keeps the focus it took";
    clock.advance(100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    EXPECT_TRUE(waitUntil([&] { return layerOf(root) == nullptr; }));
    // Hiding the help only schedules the repaint of what lay under it, and the pixel comparison
    // below needs that repaint done.
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_EQ(answered, 0) << "a key meant for the help answered the decision beneath it";
    EXPECT_EQ(QApplication::focusWidget(), answer);
    EXPECT_EQ(overlays->depth(), 1);
    // The screen shows the decision again where the help lay, its focused answer too.
    EXPECT_EQ(onScreen(root).copy(box), answerShown)
        << "the help's pixels stayed where the answer lies";
  }
}

TEST(ControlsHelp, DoneOrAClickBesideTheCardClosesItAndFinishesItsFuture) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(900, 700);
  root.show();
  PadFamilyNotifier family;
  for (const bool clickBeside : {false, true}) {
    SCOPED_TRACE(clickBeside);
    QFuture<void> closed = showControlsHelp(&root, app.context(), family.state());
    QWidget* layer = layerOf(root);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(closed.isFinished());
    if (clickBeside) {
      auto* card = layer->findChild<QWidget*>(QStringLiteral("controlsHelp.card"));
      ASSERT_NE(card, nullptr);
      // Halfway between the window's edge and the card, 5 pixels from the top: with a card
      // starting at 200 the click would land at x 100, on the layer itself.
      QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(card->geometry().left() / 2, 5));
    } else {
      QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("controlsHelp.done")),
                        Qt::LeftButton);
    }
    // Checked without waiting: the future has to finish within the click, while the layer may take
    // a little longer to hide.
    EXPECT_TRUE(closed.isFinished());
    EXPECT_TRUE(waitUntil([&] { return layerOf(root) == nullptr; }));
  }
}

// A page of one colour, which it can change.
class ColourPage final : public QWidget {
 public:
  QColor colour = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

// Builds the help in steps while it is hidden, then opens it over two page colours in turn. The
// same layer and card must serve both times, and the backdrop must follow the page as it looks at
// each opening.
TEST(ControlsHelp, BuiltAheadItOpensAsBuiltAndDimsTheWindowAsItIsEachTime) {
  TestApp app;
  QWidget root;
  auto* page = new ColourPage;
  page->setParent(&root);
  root.resize(900, 700);
  page->resize(root.size());
  ASSERT_TRUE(showActive(root));
  PadFamilyNotifier family;
  const auto pixel = [&] { return root.grab().toImage().pixelColor(5, 5); };
  // The scrim lets 117 of 255 through.
  const auto dimmed = [](QColor c) {
    // Multiplies before dividing, as integers: white gives 255 * 117 / 255 = 117 in each channel,
    // and pure blue gives 0, 0, 117.
    return QColor(c.red() * 117 / 255, c.green() * 117 / 255, c.blue() * 117 / 255);
  };
  // Blending may round differently from the division above, so each channel may be off by up to 2.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
  };

  int steps = 0;
  // A true result asks for another call; the limit turns a preparation that never ends into a
  // failure instead of a hang. The last call, which returns false, is not counted.
  while (prepareControlsHelp(page, app.context(), family.state()))
    ASSERT_LT(++steps, 10) << "preparing ends";
  EXPECT_GT(steps, 1) << "built in more than one piece";
  auto* layer = root.findChild<QWidget*>(QStringLiteral("controlsHelp"));
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->isVisible()) << "built ahead, it stays hidden";
  // A QPointer turns null when its widget is deleted, so a card built anew at the same address
  // could not pass for this one.
  QPointer<QWidget> card = layer->findChild<QWidget*>(QStringLiteral("controlsHelp.card"));
  ASSERT_NE(card, nullptr);
  const QRect placed = card->geometry();
  EXPECT_TRUE(root.rect().contains(placed) && placed.height() > 100) << "laid out while hidden";

  for (const QColor colour : {QColor(Qt::white), QColor(Qt::blue)}) {
    SCOPED_TRACE(colour.name().toStdString());
    page->colour = colour;
    page->update();
    ASSERT_TRUE(testing_support::afterQueuedWork());
    QFuture<void> closed = showControlsHelp(page, app.context(), family.state());
    ASSERT_EQ(layerOf(root), layer) << "the help built ahead opens";
    EXPECT_EQ(layer->findChild<QWidget*>(QStringLiteral("controlsHelp.card")), card.data());
    EXPECT_EQ(card->geometry(), placed);
    EXPECT_FALSE(closed.isFinished());
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_TRUE(near(pixel(), dimmed(colour))) << pixel().name().toStdString();
    // No app-wide filter is installed in this test, so the help has to take Escape as a plain key
    // event.
    QTest::keyClick(layer->findChild<QPushButton*>(QStringLiteral("controlsHelp.done")),
                    Qt::Key_Escape);
    EXPECT_TRUE(closed.isFinished());
    EXPECT_EQ(layerOf(root), nullptr);
    // Closing hides the help and keeps it whole, so the next opening needs no further preparation.
    EXPECT_FALSE(prepareControlsHelp(page, app.context(), family.state()))
        << "nothing is left to build after it closes";
  }
}

}  // namespace
}  // namespace morvane
