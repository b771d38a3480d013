#include "widgets/tab_strip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <memory>

#include "context/app_context.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// The game's theme at a scale, with the style sheet the tabs take their letters from.
class StyledAt {
 public:
  StyledAt(AppContext& context, double scale)
      : context_(context),
        sheet_(qApp->styleSheet()),
        font_(QApplication::font()),
        palette_(QApplication::palette()) {
    auto theme = std::make_shared<const Theme>(buildTheme(Brightness::light, true, false, scale));
    applyTheme(*theme);
    context.setTheme(theme);
  }
  ~StyledAt() {
    context_.setTheme(std::make_shared<const Theme>(buildTheme(Brightness::light, false)));
    qApp->setStyleSheet(sheet_);
    QApplication::setFont(font_);
    QApplication::setPalette(palette_);
  }

 private:
  AppContext& context_;
  QString sheet_;
  QFont font_;
  QPalette palette_;
};

// A label longer than the whole strip (a large interface scale in a narrow window) gives its
// tab no more than the strip's view between the arrows; the label is then elided, not cut.
TEST(TabStrip, NoTabIsWiderThanTheViewBetweenTheArrows) {
  TestApp app;
  AppContext& context = app.context();
  StyledAt styled(context, 2.0);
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
