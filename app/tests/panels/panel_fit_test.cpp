#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "screens/game_screen.h"
#include "state/progress_notifier.h"
#include "state/settings.h"
#include "support/interface_scale.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// The side pane's page scrollers in sight, but for the rows of tabs, which scroll sideways.
std::vector<QScrollArea*> pageScrollers(QWidget* pane) {
  std::vector<QScrollArea*> areas;
  for (QScrollArea* area : pane->findChildren<QScrollArea*>())
    if (area->isVisible() && area->widget() && !area->widget()->property(kTabRowProperty).toBool())
      areas.push_back(area);
  return areas;
}

// What reaches past a page scroller's viewport at either side, is squeezed below the width its
// text needs, or lets the page scroll sideways.
QStringList pastThePane(QWidget* pane) {
  QStringList found;
  for (QScrollArea* area : pageScrollers(pane)) {
    const QScrollBar* across = area->horizontalScrollBar();
    if (across->maximum() > 0 || across->value() != 0)
      found << QStringLiteral("%1 scrolls sideways by %2 of %3")
                   .arg(area->objectName())
                   .arg(across->value())
                   .arg(across->maximum());
    QWidget* view = area->viewport();
    for (QWidget* inside : area->widget()->findChildren<QWidget*>()) {
      if (!inside->isVisible()) continue;
      const int left = inside->mapTo(view, QPoint(0, 0)).x();
      auto* label = qobject_cast<QLabel*>(inside);
      auto* button = qobject_cast<QAbstractButton*>(inside);
      const QString text = label ? label->text() : button ? button->text() : QString();
      const QString what = QStringLiteral("%1 %2 \"%3\"")
                               .arg(QString::fromLatin1(inside->metaObject()->className()),
                                    inside->objectName(), text.left(40));
      if (left < 0 || left + inside->width() > view->width())
        found << QStringLiteral("%1 at %2..%3 in %4 of %5")
                     .arg(what)
                     .arg(left)
                     .arg(left + inside->width())
                     .arg(view->width())
                     .arg(area->objectName());
      // A button or a one-line label narrower than it asks to be cuts its text.
      const bool oneLine = button || (label && !label->wordWrap() && label->pixmap().isNull());
      if (oneLine && !text.isEmpty() && inside->width() < inside->minimumSizeHint().width())
        found << QStringLiteral("%1 squeezed to %2 of %3")
                     .arg(what)
                     .arg(inside->width())
                     .arg(inside->minimumSizeHint().width());
    }
  }
  return found;
}

// The widths the side pane leaves a panel in an 800 by 450 window (the rail's narrowest) and in a
// 1280 by 800 one, the size most players see; with the region's own product names, which run
// longer in Europe, and at 150 %, where the same pane holds fewer letters.
TEST(PanelFit, EveryPanelAndTabFitsItsWidthInEveryLanguage) {
  TestApp app;
  AppContext& context = app.context();
  ASSERT_TRUE(testing_support::resumeNewGame(context, "sandbox", 24, "2026-12-15T10:00:00.000Z"));

  // Under the game's own style, whose buttons and tabs take their letters from it.
  testing_support::InterfaceScale scaled(context, 1.0);
  struct Look {
    const char* region;
    double scale;
  };
  for (const Look look : {Look{"generic", 1.0}, Look{"europe", 1.5}}) {
    context.settings().setRegion(look.region);
    scaled.set(look.scale);
    for (const std::string_view code : AppLocalizations::supportedLocales) {
      const std::string language(code);
      context.settings().setLanguage(language);
      for (const Panel panel : kPanels) {
        for (const int logical : {308, 415}) {
          const int width = static_cast<int>(logical * look.scale);
          PanelView view(context, panel);
          if (language == "ar" || language == "ur") view.setLayoutDirection(Qt::RightToLeft);
          view.resize(width, 800);
          view.show();
          ASSERT_TRUE(testing_support::afterQueuedWork());
          QStringList found = pastThePane(&view);
          for (TabbedPages* tabs : view.findChildren<TabbedPages*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
              tabs->setCurrentIndex(i);
              ASSERT_TRUE(testing_support::afterQueuedWork());
              for (const QString& where : pastThePane(&view))
                found << tabs->tabText(i) + QStringLiteral(" ") + where;
            }
          }
          EXPECT_TRUE(found.isEmpty())
              << look.region << " " << look.scale << " " << language << " " << panelName(panel)
              << " at " << width << ": " << found.join(QStringLiteral("; "));
        }
      }
    }
  }
}

// At interface scale 2 a pane is half as wide for the same letters: a long title goes on to a
// second line, each line whole, and nothing of it is cut off.
TEST(PanelFit, EveryPanelTitleShowsWholeAtInterfaceScaleTwo) {
  TestApp app;
  AppContext& context = app.context();
  ASSERT_TRUE(testing_support::resumeNewGame(context, "sandbox", 24, "2026-12-15T10:00:00.000Z"));
  testing_support::InterfaceScale scaled(context, 1.0);
  const int lettersAtOne = PanelView(context, Panel::bank).titleLabel()->font().pixelSize();
  scaled.set(2.0);
  for (const char* language : {"en", "de", "ru", "fr", "ar", "hi"}) {
    context.settings().setLanguage(language);
    for (const Panel panel : kPanels) {
      for (const int width : {560, 832}) {
        SCOPED_TRACE(testing::Message()
                     << language << " " << panelName(panel).toStdString() << " at " << width);
        PanelView view(context, panel, [] {});
        view.resize(width, 800);
        view.show();
        ASSERT_TRUE(testing_support::afterQueuedWork());
        QLabel* title = view.titleLabel();
        ASSERT_EQ(title->font().pixelSize(), 2 * lettersAtOne) << "the title is not at scale 2";
        const QRect need = title->fontMetrics().boundingRect(
            QRect(0, 0, title->contentsRect().width(), 1 << 20), Qt::TextWordWrap, title->text());
        EXPECT_LE(need.width(), title->contentsRect().width()) << title->text().toStdString();
        EXPECT_LE(need.height(), title->contentsRect().height()) << title->text().toStdString();
      }
    }
  }
}

// The Deposits page in Russian and Spanish with the European region's longer product names, in
// the narrowest side pane and at 130 % and 150 %: every card, button and text lies within the
// pane, and nothing lets the page scroll sideways, also once the keys have brought the widest
// button into view.
TEST(PanelFit, TheDepositsPageNeverReachesPastThePaneNorScrollsSideways) {
  TestApp app;
  AppContext& context = app.context();
  context.settings().setAutoReport(false);
  context.progress().setTutorialDone(true).waitForFinished();
  ASSERT_TRUE(testing_support::resumeNewGame(context, "sandbox", 3, "2026-12-15T10:00:00.000Z"));
  context.settings().setRegion("europe");
  struct Case {
    QSize window;
    double scale;
  };
  const Case cases[] = {
      {{800, 450}, 1.0},   // the rail's narrowest pane
      {{1024, 640}, 1.0},  // the side pane beside the bar
      {{1280, 800}, 1.3},
      {{1280, 800}, 1.5},
  };
  MorvaneApp root(context);
  root.resize(cases[0].window);
  root.show();
  context.router().go(QStringLiteral("/play"));
  GameScreen* screen = nullptr;
  ASSERT_TRUE(testing_support::waitUntil([&] {
    screen = root.findChild<GameScreen*>();
    return screen && screen->isVisible();
  }));
  for (const char* language : {"ru", "es"}) {
    context.settings().setLanguage(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << language << " at " << c.window.width() << "x"
                                      << c.window.height() << " scale " << c.scale);
      context.settings().setUiScale(c.scale);
      root.resize(c.window);
      ASSERT_TRUE(testing_support::afterQueuedWork());
      screen->openPanel(Panel::bank);
      ASSERT_TRUE(testing_support::afterQueuedWork());
      auto* pane = root.findChild<QWidget*>(QStringLiteral("sidePane"));
      ASSERT_TRUE(pane && pane->isVisible());
      TabbedPages* tabs = pane->findChild<TabbedPages*>();
      ASSERT_TRUE(tabs);
      tabs->setCurrentIndex(1);
      ASSERT_TRUE(testing_support::afterQueuedWork());
      ASSERT_FALSE(pageScrollers(pane).empty());
      QStringList found = pastThePane(pane);
      EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();

      // Tab, as a keyboard player moves, until the widest button has the focus.
      QAbstractButton* widest = nullptr;
      for (QScrollArea* area : pageScrollers(pane))
        for (QAbstractButton* button : area->widget()->findChildren<QAbstractButton*>())
          if (button->isVisible() && button->isEnabled() && button->focusPolicy() & Qt::TabFocus &&
              (!widest || button->sizeHint().width() > widest->sizeHint().width()))
            widest = button;
      ASSERT_TRUE(widest);
      QApplication::setActiveWindow(&root);
      tabs->strip()->tab(1)->setFocus(Qt::TabFocusReason);
      for (int presses = 0; presses < 40 && !widest->hasFocus(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
      }
      ASSERT_TRUE(widest->hasFocus()) << widest->objectName().toStdString();
      ASSERT_TRUE(testing_support::afterQueuedWork());
      found = pastThePane(pane);
      EXPECT_TRUE(found.isEmpty()) << "focused " << widest->objectName().toStdString() << ":\n"
                                   << found.join(QStringLiteral("\n")).toStdString();
    }
  }
  context.settings().setUiScale(1.0);
}

}  // namespace
}  // namespace morvane
