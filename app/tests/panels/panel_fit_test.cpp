#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "app_localizations.h"
#include "context/app_context.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// Where a page that scrolls up and down is wider than its viewport, whatever sticks out
// on the trailing side is cut off, amounts included: a long word in one language is enough.
QStringList overflowing(QWidget* root) {
  QStringList found;
  for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
    if (!area->isVisible() || !area->widget()) continue;
    // A page scrolls up and down only; a strip of tabs that scrolls sideways is meant to.
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
        area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      continue;
    const int room = area->viewport()->width();
    QWidget* page = area->widget();
    if (page->width() <= room) continue;
    // Name the widgets that need the most room: one of them is too wide.
    std::vector<std::pair<int, QString>> needs;
    for (QWidget* inside : page->findChildren<QWidget*>()) {
      if (!inside->isVisibleTo(page)) continue;
      const int need = inside->mapTo(page, QPoint(0, 0)).x() +
                       std::max(inside->minimumSizeHint().width(), inside->minimumWidth());
      auto* label = qobject_cast<QLabel*>(inside);
      needs.emplace_back(need,
                         QStringLiteral("%1 %2 \"%3\" needs %4")
                             .arg(QString::fromLatin1(inside->metaObject()->className()),
                                  inside->objectName(), label ? label->text().left(30) : QString())
                             .arg(need));
    }
    std::stable_sort(needs.begin(), needs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList culprits;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, needs.size()); ++i)
      culprits << needs[i].second;
    found << QStringLiteral("%1: %2 in %3 (%4)")
                 .arg(area->objectName())
                 .arg(page->width())
                 .arg(room)
                 .arg(culprits.join(QStringLiteral(", ")));
  }
  return found;
}

// The widths the side pane leaves a panel in an 800 by 450 window (the rail's narrowest) and in a
// 1280 by 800 one, the size most players see.
TEST(PanelFit, EveryPanelAndTabFitsItsWidthInEveryLanguage) {
  TestApp app;
  AppContext& context = app.context();
  ASSERT_TRUE(testing_support::resumeNewGame(context, "sandbox", 24, "2026-12-15T10:00:00.000Z"));

  for (const std::string_view code : AppLocalizations::supportedLocales) {
    const std::string language(code);
    context.settings().setLanguage(language);
    for (const Panel panel : kPanels) {
      for (const int width : {308, 415}) {
        PanelView view(context, panel);
        if (language == "ar" || language == "ur") view.setLayoutDirection(Qt::RightToLeft);
        view.resize(width, 800);
        view.show();
        ASSERT_TRUE(testing_support::afterQueuedWork());
        QStringList found = overflowing(&view);
        for (TabbedPages* tabs : view.findChildren<TabbedPages*>()) {
          for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            ASSERT_TRUE(testing_support::afterQueuedWork());
            for (const QString& where : overflowing(&view))
              found << tabs->tabText(i) + QStringLiteral(" ") + where;
          }
        }
        EXPECT_TRUE(found.isEmpty()) << language << " " << panelName(panel) << " at " << width
                                     << ": " << found.join(QStringLiteral("; "));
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
  context.settings().setUiScale(2.0);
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
        const QRect need = title->fontMetrics().boundingRect(
            QRect(0, 0, title->contentsRect().width(), 1 << 20), Qt::TextWordWrap, title->text());
        EXPECT_LE(need.width(), title->contentsRect().width()) << title->text().toStdString();
        EXPECT_LE(need.height(), title->contentsRect().height()) << title->text().toStdString();
      }
    }
  }
  context.settings().setUiScale(1.0);
}

}  // namespace
}  // namespace morvane
