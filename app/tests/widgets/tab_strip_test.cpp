#include "widgets/tab_strip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>

#include "context/app_context.h"
#include "support/interface_scale.h"
#include "support/queued_work.h"
#include "support/test_app.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// A label longer than the whole strip (a large interface scale in a narrow window) gives its
// tab no more than the strip's view between the arrows; the label is then elided, not cut.
TEST(TabStrip, NoTabIsWiderThanTheViewBetweenTheArrows) {
  TestApp app;
  AppContext& context = app.context();
  testing_support::InterfaceScale scaled(context, 2.0);
  TabStrip strip(context);
  strip.addTab(QStringLiteral("short"), QStringLiteral("Short"));
  strip.addTab(QStringLiteral("long"),
               QStringLiteral("Паевые инвестиционные фонды и биржевые фонды"));
  strip.resize(360, 80);
  strip.show();
  strip.choose(1);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QWidget* view = strip.findChild<QScrollArea*>()->viewport();
  ASSERT_TRUE(strip.forwardArrow()->isVisible());
  for (int i = 0; i < strip.count(); ++i)
    EXPECT_LE(strip.tab(i)->width(), view->width()) << strip.tab(i)->text().toStdString();
  EXPECT_TRUE(strip.wholeInView(1));
}

}  // namespace
}  // namespace morvane
