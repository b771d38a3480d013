// Keys and a pad show where the focus is on every screen: walked by Tab, each stop is a control
// the player can see, with a ring drawn round it. No stop is invisible.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/morvane_app.h"
#include "base/observable.h"
#include "context/app_context.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "input/input_test_support.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/app_road.h"
#include "support/player_keys.h"
#include "support/test_app.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/theme_fade.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::showActive;
using testing_support::waitUntil;

bool near(QRgb pixel, const QColor& colour) {
  return std::abs(qRed(pixel) - colour.red()) <= 40 &&
         std::abs(qGreen(pixel) - colour.green()) <= 40 &&
         std::abs(qBlue(pixel) - colour.blue()) <= 40;
}

// Pixels of the ring's colour that the focus put into a band along the control's edge, 6 deep
// on either side of it (the theme's borders lie inside, the rings outside).
int ringPixels(const QImage& focused, const QImage& before, const QRect& box, const QColor& ring) {
  const int reach = 6;
  const QRect outer = box.adjusted(-reach, -reach, reach, reach) & focused.rect();
  const QRect inner = box.adjusted(reach, reach, -reach, -reach);
  int count = 0;
  for (int y = outer.top(); y <= outer.bottom(); ++y)
    for (int x = outer.left(); x <= outer.right(); ++x) {
      if (inner.contains(x, y)) continue;
      const QRgb now = focused.pixel(x, y);
      if (now != before.pixel(x, y) && near(now, ring)) ++count;
    }
  return count;
}

QString describe(const QWidget* w) {
  return QStringLiteral("%1 \"%2\"")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

struct Screen {
  const char* route;
  std::function<void(AppContext&)> before;  // what the route needs first
};

class FocusWalk : public testing_support::AppRoad {
 protected:
  void SetUp() override {
    context().progress().setTutorialDone(true).waitForFinished();
    // The player is on the keys from the start.
    context().inputMode().set(InputMode::keys);
    root_ = std::make_unique<MorvaneApp>(context());
  }

  // Tabs through the page from its first control until the focus comes round again, checking
  // each stop; returns how many stops there were.
  int walk(const QString& where) {
    const QColor ring = focusRingColor(*context().theme().get());
    std::vector<QWidget*> seen;
    for (int step = 0; step < 160; ++step) {
      pressKey(root_.get(), Qt::Key_Tab);
      EXPECT_TRUE(afterQueuedWork());
      QWidget* focus = QApplication::focusWidget();
      if (!focus) {
        ADD_FAILURE() << where << ": Tab left nothing focused after " << seen.size() << " stops";
        return static_cast<int>(seen.size());
      }
      if (!seen.empty() && focus == seen.front()) break;
      if (std::find(seen.begin(), seen.end(), focus) != seen.end()) {
        ADD_FAILURE() << where << ": Tab came back to " << describe(focus).toStdString()
                      << " without passing the first stop";
        break;
      }
      seen.push_back(focus);
      const std::string stop =
          (where + QStringLiteral(" stop %1: ").arg(seen.size()) + describe(focus)).toStdString();
      EXPECT_TRUE(root_->isAncestorOf(focus)) << stop << " is outside the window";
      EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(focus) &&
                   !focus->inherits("QAbstractItemView") && !focus->inherits("QTextEdit"))
          << stop << " is a scroll area";
      EXPECT_TRUE(focus->isVisible() && !focus->visibleRegion().isEmpty())
          << stop << " cannot be seen";
      // The same screen with the focus taken away is what the ring is measured against.
      const QImage now = root_->grab().toImage();
      focus->clearFocus();
      EXPECT_TRUE(afterQueuedWork());
      const QImage before = root_->grab().toImage();
      focus->setFocus(Qt::TabFocusReason);
      EXPECT_TRUE(afterQueuedWork());
      const QRect box(focus->mapTo(root_.get(), QPoint(0, 0)), focus->size());
      const int perimeter = box.width() * 2 + box.height() * 2;
      const int drawn = ringPixels(now, before, box, ring);
      EXPECT_GE(drawn, perimeter / 2)
          << stop << " shows no ring (" << drawn << " of " << perimeter << " pixels)";
    }
    return static_cast<int>(seen.size());
  }
};

TEST_F(FocusWalk, EveryTabStopOnEveryScreenIsAControlWithItsRing) {
  const Screen screens[] = {
      {"/", nullptr},
      {"/campaign", nullptr},
      {"/free", nullptr},
      {"/free/custom", nullptr},
      {"/level/first_tarnel", nullptr},
      {"/settings", nullptr},
      {"/guide", nullptr},
      {"/achievements", nullptr},
      {"/play",
       [](AppContext& context) { context.session().start("first_tarnel").waitForFinished(); }},
  };
  struct Look {
    QSize size;
    ThemeMode theme;
  };
  const Look looks[] = {{{1280, 800}, ThemeMode::light}, {{800, 450}, ThemeMode::dark}};
  for (const Look& look : looks) {
    context().settings().setThemeMode(look.theme);
    root_->resize(look.size);
    ASSERT_TRUE(showActive(*root_));
    // A new brightness fades in over the old look, which goes once the fade is over; the rings
    // are measured on the new one.
    ASSERT_TRUE(waitUntil([&] { return !root_->findChild<ThemeFade*>(); }));
    ASSERT_TRUE(afterQueuedWork());
    for (const Screen& screen : screens) {
      const QString where = QStringLiteral("%1 at %2x%3")
                                .arg(QLatin1String(screen.route))
                                .arg(look.size.width())
                                .arg(look.size.height());
      SCOPED_TRACE(where.toStdString());
      if (screen.before) screen.before(context());
      context().router().go(QLatin1String(screen.route));
      ASSERT_TRUE(afterQueuedWork());
      EXPECT_GE(walk(where), 1);
      if (QString::fromLatin1(screen.route) == QStringLiteral("/play")) {
        // With a panel open its controls are stops too, its scroll area none.
        pressKey(root_.get(), Qt::Key_1);
        ASSERT_TRUE(afterQueuedWork());
        EXPECT_GE(walk(where + QStringLiteral(" with the bank open")), 4);
        context().session().closeAndFlush().waitForFinished();
      }
    }
  }
}

// The halo alone, over a scrolling column of plain buttons: it comes when the keys are in use,
// follows its control as the column scrolls, is cut off at the column's edge, and goes with the
// mouse.
TEST(FocusHalo, ComesWithTheKeysFollowsTheScrollAndGoesWithTheMouse) {
  InputModeNotifier mode;
  State<std::shared_ptr<const Theme>> theme(
      std::make_shared<const Theme>(buildTheme(Brightness::light, false)));
  QWidget window;
  window.resize(300, 200);
  auto* column = new QVBoxLayout(&window);
  auto* scroll = new QScrollArea;
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < 12; ++i) {
    buttons.push_back(new QPushButton(QStringLiteral("row %1").arg(i)));
    rows->addWidget(buttons.back());
  }
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  column->addWidget(scroll);
  auto* halo = new FocusHalo(&window, mode.state(), theme);
  ASSERT_TRUE(showActive(window));
  const auto around = [&](QWidget* control) {
    return halo->geometry().contains(QRect(control->mapTo(&window, QPoint(0, 0)), control->size()));
  };

  buttons[1]->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(halo->target(), nullptr) << "no ring for the mouse";
  mode.set(InputMode::keys);
  EXPECT_EQ(halo->target(), buttons[1]);
  EXPECT_TRUE(around(buttons[1]));
  EXPECT_TRUE(halo->isVisible());

  // The column scrolls: the ring goes with its control, and out of sight with it.
  QScrollBar* bar = scroll->verticalScrollBar();
  bar->setValue(bar->value() + 10);
  EXPECT_TRUE(around(buttons[1]));
  bar->setValue(bar->maximum());
  EXPECT_FALSE(halo->isVisible()) << "scrolled out of sight, and its ring with it";
  buttons[11]->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(halo->target(), buttons[11]);
  EXPECT_TRUE(around(buttons[11]));

  // A control that shows its own focus is left to it.
  buttons[10]->setProperty(kOwnFocusProperty, true);
  buttons[10]->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(halo->target(), nullptr);

  buttons[11]->setFocus(Qt::TabFocusReason);
  mode.set(InputMode::pointer);
  EXPECT_FALSE(halo->isVisible());
  EXPECT_EQ(halo->target(), nullptr);
}

}  // namespace
}  // namespace morvane
