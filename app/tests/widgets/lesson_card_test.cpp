#include "widgets/lesson_card.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/game_window_test.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"

namespace morvane {
namespace {

struct Page;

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

class LessonGateTest : public testing_support::SessionTest {
 protected:
  void start() { startLevel("first_tarnel"); }

  // The lesson card showing in the gate, if any.
  QWidget* card(LessonGate& gate) {
    for (QWidget* w : gate.findChildren<QWidget*>())
      if (w->objectName().startsWith(QStringLiteral("lesson:")) && w->isVisibleTo(&gate)) return w;
    return nullptr;
  }
  // The rd lesson's gate over a page, of the size and in the language, its card shown.
  void withCard(const char* language, QSize size,
                const std::function<void(LessonGate&, Page&, QWidget& card)>& check);
  void gotIt(LessonGate& gate) {
    QWidget* shown = card(gate);
    ASSERT_TRUE(shown);
    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("lessonGotIt")),
                      Qt::LeftButton);
  }

  // The layout requests a widget receives over some rounds of the event loop, once those
  // already under way have been handled.
  static int layoutRequests(QWidget& widget) {
    for (int round = 0; round < 10; ++round)
      QCoreApplication::processEvents();
    struct Counter : QObject {
      int count = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
      }
    } counter;
    widget.installEventFilter(&counter);
    for (int round = 0; round < 10; ++round)
      QCoreApplication::processEvents();
    widget.removeEventFilter(&counter);
    return counter.count;
  }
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
  ASSERT_NE(rd, glossary.end());
  // A region without names of its own leaves the heading to the glossary's term.
  EXPECT_EQ(context().terms().get().productName(rd->id), std::nullopt);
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

// A tab's page as the panels make it: a scroll area, on its own or inside the page's widget,
// with a control at its top and one far below.
struct Page {
  QScrollArea* area = new QScrollArea;
  QWidget* root = area;
  QPushButton* top = new QPushButton(QStringLiteral("top"));
  QPushButton* bottom = new QPushButton(QStringLiteral("bottom"));

  explicit Page(bool wrapped = false) {
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    top->setObjectName(QStringLiteral("page.top"));
    bottom->setObjectName(QStringLiteral("page.bottom"));
    column->addWidget(top);
    column->addSpacing(1200);
    column->addWidget(bottom);
    area->setWidget(content);
    if (wrapped) {
      root = new QWidget;
      (new QVBoxLayout(root))->addWidget(area);
    }
  }
};

void wheel(QWidget* target, int delta) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

// The explanation's height as the label paints its text.
int paintedHeight(const QLabel& label) {
  const QMargins margins = label.contentsMargins();
  return label.fontMetrics()
             .boundingRect(QRect(0, 0, label.contentsRect().width(), 1 << 20), Qt::TextWordWrap,
                           label.text())
             .height() +
         margins.top() + margins.bottom();
}

void LessonGateTest::withCard(const char* language, QSize size,
                              const std::function<void(LessonGate&, Page&, QWidget&)>& check) {
  context().settings().setLanguage(language);
  Page page;
  LessonGate gate(context(), {"bank.rd"}, page.area);
  gate.resize(size);
  gate.show();
  QWidget* shown = card(gate);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(waitUntil([&] { return shown->width() > 0; }, 500));
  check(gate, page, *shown);
}

TEST_F(LessonGateTest, TheExplanationHasRoomForEveryLineItPaintsInEachScript) {
  start();
  // Urdu's and Arabic's lines stand taller than the interface font's line spacing: measured
  // by that spacing, the last line was cut off and the first lost its dots.
  for (const char* language : {"en", "ar", "ur"})
    for (const QSize size : {QSize(420, 800), QSize(300, 260)}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(size.height()));
      withCard(language, size, [](LessonGate&, Page&, QWidget& shown) {
        const auto* text = shown.findChild<QLabel*>(QStringLiteral("lesson.text"));
        ASSERT_TRUE(text);
        EXPECT_GE(text->height(), paintedHeight(*text)) << text->text().toStdString();
      });
    }
}

// A title word wider than a narrow card goes on over the next line, letter by letter where it
// must, and each line lies within the title: a wrap, never a cut.
TEST_F(LessonGateTest, ATitleWordWiderThanTheCardWrapsRatherThanBeingCut) {
  start();
  for (const char* language : {"ru", "de", "en"}) {
    SCOPED_TRACE(language);
    withCard(language, {150, 400}, [&](LessonGate&, Page&, QWidget& card) {
      auto* title = card.findChild<QLabel*>(QStringLiteral("lesson.title"));
      ASSERT_TRUE(title);
      ASSERT_TRUE(testing_support::afterQueuedWork());
      const QRect room = title->contentsRect();
      const QRect need = title->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                           Qt::TextWordWrap, title->text());
      EXPECT_LE(need.width(), room.width()) << title->text().toStdString();
      EXPECT_LE(need.height(), room.height()) << title->text().toStdString();
      QString letters = title->text();
      letters.remove(QChar(0x200B));
      letters.replace(u'\n', u' ');
      // The region's name for the product as the card names it, else the glossary's term.
      const auto product = context().terms().get().productName("rd");
      const auto& glossary = context().catalog().glossary;
      const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                      [](const GlossaryEntry& e) { return e.id == "rd"; });
      ASSERT_NE(entry, glossary.end());
      const std::string term =
          context().texts().lessonNew(product ? *product : context().resolve(entry->term));
      EXPECT_EQ(letters.simplified().toStdString(),
                QString::fromStdString(term).simplified().toStdString())
          << "every letter of the title";
    });
  }
}

TEST_F(LessonGateTest, TheCardShowsItsWholeTextAndThePageKeepsARoomOfItsOwn) {
  start();
  const int usable = context().theme().get()->px(LessonGate::kUsableHeight);
  // whole: the card and the page below it; scrolls: the page takes the whole height and the
  // card scrolls away above it. The smallest panes are a short window's side pane and sheet,
  // where Nastaliq's tall lines need the most room.
  enum class Fit { whole, scrolls };
  struct Case {
    const char* name;
    QSize size;
    Fit fit;
  };
  const Case cases[] = {
      {"a tall pane", {420, 800}, Fit::whole},
      {"a short window's side pane", {300, 260}, Fit::scrolls},
      {"very narrow and short", {200, 180}, Fit::scrolls},
  };
  const auto& glossary = context().catalog().glossary;
  const auto rd = std::find_if(glossary.begin(), glossary.end(),
                               [](const GlossaryEntry& e) { return e.id == "rd"; });
  ASSERT_NE(rd, glossary.end());
  for (const char* language : {"en", "ar", "ur"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ", " + c.name);
      withCard(language, c.size, [&](LessonGate& gate, Page& page, QWidget& card) {
        QWidget* shown = &card;
        const auto* text = shown->findChild<QLabel*>(QStringLiteral("lesson.text"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text().toStdString(), context().resolve(rd->text)) << "the whole text";
        EXPECT_GE(text->height(), paintedHeight(*text)) << "every line it paints";
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
        for (const char* key : {"lesson.title", "lesson.text"}) {
          const auto* label = shown->findChild<QLabel*>(QString::fromLatin1(key));
          ASSERT_TRUE(label);
          EXPECT_GE(label->height(), label->heightForWidth(label->width())) << key << " is clipped";
        }
        const auto* gotIt = shown->findChild<QWidget*>(QStringLiteral("lessonGotIt"));
        EXPECT_GE(shown->height(), gotIt->mapTo(shown, QPoint(0, gotIt->height())).y());

        QScrollArea* scroll = gate.scrollArea();
        const int room = scroll->viewport()->height();
        const int cardBottom = shown->mapTo(scroll->widget(), QPoint(0, shown->height())).y();
        EXPECT_GE(page.area->y(), cardBottom) << "the page starts below the card";
        switch (c.fit) {
          case Fit::scrolls:
            EXPECT_EQ(page.area->height(), room);
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), page.area->y())
                << "scrolled to its end, the gate shows the whole page";
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisibleTo(&gate));
            EXPECT_FALSE(page.area->verticalScrollBar()->isVisibleTo(&gate))
                << "a second scroll bar beside the gate's";
            break;
          case Fit::whole:
            EXPECT_EQ(page.area->y() + page.area->height(), room);
            EXPECT_GE(page.area->height(), usable);
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            break;
        }
        // Placed, the gate rests: a card placed anew at every layout request it causes keeps the
        // window's thread busy for good.
        EXPECT_EQ(layoutRequests(*scroll->widget()), 0) << "the card and the page never settle";

        // Once the lesson is seen the page has the whole gate again.
        context().progress().markLessonSeen("bank.rd");
        EXPECT_EQ(page.area->geometry(), QRect(QPoint(0, 0), scroll->viewport()->size()));
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(page.area->verticalScrollBar()->isVisibleTo(&gate)) << "the page's own bar";
        context().progress().reset();
      });
    }
}

// Counts the layout requests an object receives.
class LayoutRequests : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};

TEST_F(LessonGateTest, AShownCardComesToRestOnceLaidOut) {
  start();
  // Placing the card measures it; each measure must not ask for another placing, round after
  // round, while the gate shows (a processor kept busy and the panel repainted without end).
  for (const QSize size : {QSize(420, 800), QSize(300, 260), QSize(200, 180)}) {
    SCOPED_TRACE(size.height());
    Page page;
    LessonGate gate(context(), {"bank.rd"}, page.area);
    gate.resize(size);
    gate.show();
    ASSERT_TRUE(card(gate));
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    auto* sheet = gate.findChild<QWidget*>(QStringLiteral("lesson.sheet"));
    ASSERT_TRUE(sheet);
    LayoutRequests requests;
    sheet->installEventFilter(&requests);
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);

    // A page that grows is still placed anew below the card.
    page.area->setMinimumHeight(page.area->minimumHeight() + 40);
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
    EXPECT_GE(page.area->height(), page.area->minimumHeight());
  }
}

TEST_F(LessonGateTest, TheExplanationMeasuresItselfAgainInANewFont) {
  start();
  Page page;
  LessonGate gate(context(), {"bank.rd"}, page.area);
  gate.resize(420, 800);
  gate.show();
  QWidget* shown = card(gate);
  ASSERT_TRUE(shown);
  auto* text = shown->findChild<QLabel*>(QStringLiteral("lesson.text"));
  ASSERT_TRUE(text);
  const int width = 240;
  const int before = text->heightForWidth(width);
  EXPECT_EQ(text->heightForWidth(width), before) << "the same width, the same answer";
  QFont larger = text->font();
  larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
  text->setFont(larger);
  const int after = text->heightForWidth(width);
  EXPECT_GT(after, before) << "a height kept from the smaller font";
  EXPECT_GT(after, text->heightForWidth(width * 2)) << "a wider line wraps less";
}

TEST_F(LessonGateTest, TheWheelOverThePageScrollsTheCardAwayFirstAndBackLast) {
  start();
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "a page that holds its scroll area" : "a page that is its scroll area");
    Page page(wrapped);
    LessonGate gate(context(), {"bank.rd"}, page.root);
    gate.resize(200, 180);
    gate.show();
    QScrollBar* outer = gate.scrollArea()->verticalScrollBar();
    QScrollBar* inner = page.area->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return outer->maximum() > 0 && inner->maximum() > 0; }, 500));
    QWidget* under = page.area->viewport();

    wheel(under, -120);
    EXPECT_GT(outer->value(), 0);
    EXPECT_EQ(inner->value(), 0) << "the page waits for the card to go";
    for (int i = 0; i < 20 && outer->value() < outer->maximum(); ++i)
      wheel(under, -120);
    ASSERT_EQ(outer->value(), outer->maximum());
    wheel(under, -120);
    EXPECT_GT(inner->value(), 0) << "then the page scrolls";

    const int gateAtEnd = outer->value();
    wheel(under, 120);
    EXPECT_EQ(outer->value(), gateAtEnd) << "up, the page comes back first";
    for (int i = 0; i < 40 && inner->value() > 0; ++i)
      wheel(under, 120);
    ASSERT_EQ(inner->value(), 0);
    wheel(under, 120);
    EXPECT_LT(outer->value(), gateAtEnd) << "then the card";
  }
}

TEST_F(LessonGateTest, GotItStaysInReachOfThePadAndTheFocusGoesOnAfterIt) {
  start();
  Page page;
  LessonGate gate(context(), {"bank.rd", "bank.fd"}, page.area);
  gate.resize(200, 180);
  gate.show();
  gate.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&gate));
  QScrollBar* outer = gate.scrollArea()->verticalScrollBar();
  ASSERT_TRUE(waitUntil([&] { return outer->maximum() > 0; }, 500));

  // The card scrolled away, the player on the page's first control: up reaches Got it and
  // brings the card back into sight.
  outer->setValue(outer->maximum());
  page.top->setFocus();
  ASSERT_TRUE(moveFocusInDirection(page.top, FocusDirection::up));
  QWidget* gotIt = QApplication::focusWidget();
  ASSERT_TRUE(gotIt);
  EXPECT_EQ(gotIt->objectName(), QStringLiteral("lessonGotIt"));
  const QRect inSight(QPoint(0, 0), gate.scrollArea()->viewport()->size());
  EXPECT_TRUE(inSight.contains(
      QRect(gotIt->mapTo(gate.scrollArea()->viewport(), QPoint(0, 0)), gotIt->size())));

  // Down from the page's first control reaches the one far below and brings it into sight.
  page.top->setFocus();
  ASSERT_TRUE(moveFocusInDirection(page.top, FocusDirection::down));
  ASSERT_EQ(QApplication::focusWidget(), page.bottom);
  EXPECT_TRUE(inSight.contains(
      QRect(page.bottom->mapTo(gate.scrollArea()->viewport(), QPoint()), page.bottom->size())));

  // Answered from the keys, the next lesson's Got it takes the focus, then the page.
  gotIt = card(gate)->findChild<QWidget*>(QStringLiteral("lessonGotIt"));
  gotIt->setFocus();
  QTest::keyClick(gotIt, Qt::Key_Space);
  ASSERT_EQ(gate.shownFeature(), "bank.fd");
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("lessonGotIt"));
  EXPECT_EQ(outer->value(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(gate.shownFeature(), std::nullopt);
  EXPECT_EQ(QApplication::focusWidget(), page.top);
}

// The card over the deposits names the product as the cards below it do, and follows a change
// of region or language while it shows.
TEST_F(LessonGateTest, NamesTheProductAsTheRegionsBankDoes) {
  start();
  LessonGate gate(context(), {"bank.rd", "bank.fd"}, new QLabel(QStringLiteral("deposits")));
  gate.resize(420, 600);
  gate.show();
  const auto title = [&] {
    const auto* label =
        card(gate) ? card(gate)->findChild<QLabel*>(QStringLiteral("lesson.title")) : nullptr;
    return label ? label->text().toStdString() : std::string("<no title>");
  };
  struct Case {
    const char* language;
    const char* region;
    std::string expected;
  };
  const Case cases[] = {
      {"ru", "europe", "Новое: Депозит с регулярными взносами"},
      {"es", "europe", "Nuevo: Depósito de ahorro periódico"},
      {"de", "europe", "Neu: Ratensparvertrag"},
      {"en", "india", "New: Recurring deposit (RD)"},
      {"ja", "japan", "NEW：積立定期預金"},
      // The glossary's term where the region has no name of its own.
      {"ja", "generic", "NEW：積立定期預金（積立定期）"},
      {"en", "generic", "New: Recurring deposit (RD)"},
  };
  for (const Case& c : cases) {
    context().settings().setLanguage(c.language);
    context().settings().setRegion(c.region);
    QCoreApplication::processEvents();
    EXPECT_EQ(title(), c.expected) << c.language << " " << c.region;
    if (context().terms().get().productName("rd")) {
      EXPECT_NE(title().find(context().terms().get().rd()), std::string::npos) << title();
    }
  }
}

}  // namespace
}  // namespace morvane
