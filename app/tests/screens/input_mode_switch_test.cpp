// A switch between pointer and keys only turns the focus emphasis on and off: on every menu
// screen the page keeps its scroll position, the focused control and the text typed into it,
// and not one widget is made. A real change of theme builds the page anew in the same place.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/focus_emphasis.h"
#include "input/game_action.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "support/widgets_made.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::TestApp;
using testing_support::waitUntil;
using testing_support::WidgetsMade;

struct MenuCase {
  const char* location;
  const char* page;   // the page's key
  const char* field;  // a text field to type into, or null: the focus goes to a control
};

void PrintTo(const MenuCase& c, std::ostream* os) {
  *os << c.location;
}

const MenuCase kMenus[] = {
    {"/", "screen.title", nullptr},
    {"/campaign", "screen.campaign", nullptr},
    {"/level/first_tarnel", "screen.briefing", nullptr},
    {"/free", "screen.free", nullptr},
    {"/free/custom", "screen.custom", "customJob"},
    {"/settings", "screen.settings", nullptr},
    {"/guide", "screen.guide", nullptr},
    {"/achievements", "screen.achievements", nullptr},
};

class MenuScreenPlace : public ::testing::TestWithParam<MenuCase> {
 protected:
  void SetUp() override {
    root_ = std::make_unique<MorvaneApp>(app_.context());
    // Small enough that every menu page scrolls.
    root_->resize(640, 300);
    root_->show();
    QApplication::setActiveWindow(root_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_.get()));
    app_.context().router().go(QString::fromLatin1(GetParam().location));
    ASSERT_TRUE(afterQueuedWork());
    page_ = app_.context().router().currentPage();
    ASSERT_TRUE(page_);
    ASSERT_EQ(page_->objectName(), QString::fromLatin1(GetParam().page));
  }
  void TearDown() override {
    root_.reset();
    EXPECT_TRUE(afterQueuedWork());
  }

  // The page's scroll area that scrolls furthest.
  QAbstractScrollArea* scroller() {
    QAbstractScrollArea* best = nullptr;
    for (auto* area : page_->findChildren<QAbstractScrollArea*>())
      if (area->isVisible() &&
          (!best || area->verticalScrollBar()->maximum() > best->verticalScrollBar()->maximum()))
        best = area;
    return best;
  }

  // Scrolls the page halfway down, then gives the focus to a control in sight (or the field)
  // the way a click does, and leaves the pointer in use.
  void placeThePlayer() {
    QAbstractScrollArea* area = scroller();
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page does not scroll at this size";
    if (GetParam().field) {
      auto* field = page_->findChild<QLineEdit*>(QString::fromLatin1(GetParam().field));
      ASSERT_TRUE(field);
      QTest::mouseClick(field, Qt::LeftButton);
    } else {
      bar->setValue(bar->maximum() / 2);
      ASSERT_TRUE(afterQueuedWork());
      const QRect sight(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
      QWidget* control = nullptr;
      for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::ClickFocus) || !w->isVisible() || !w->isEnabled() ||
            qobject_cast<QAbstractScrollArea*>(w))
          continue;
        if (sight.contains(w->mapToGlobal(w->rect().center()))) {
          control = w;
          break;
        }
      }
      // A page whose scrolling part holds no control (a briefing, the achievements): one of
      // its fixed controls.
      for (QWidget* w : page_->findChildren<QWidget*>()) {
        if (control) break;
        if ((w->focusPolicy() & Qt::ClickFocus) && w->isVisible() && w->isEnabled() &&
            !qobject_cast<QAbstractScrollArea*>(w))
          control = w;
      }
      ASSERT_TRUE(control) << "no control on the page";
      control->setFocus(Qt::MouseFocusReason);
      pointer();
    }
    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(afterQueuedWork());
    ASSERT_EQ(app_.context().inputMode().get(), InputMode::pointer);
    focus_ = QApplication::focusWidget();
    ASSERT_TRUE(focus_ && page_->isAncestorOf(focus_));
    area_ = area;
    scroll_ = bar->value();
  }

  // A press of the pointer on the page's background, which takes no focus.
  void pointer() {
    QTest::mouseClick(page_, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(afterQueuedWork());
  }
  // A key that goes to the focused control and changes nothing there.
  void keys() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    ASSERT_TRUE(afterQueuedWork());
  }

  TestApp app_;
  std::unique_ptr<MorvaneApp> root_;
  QPointer<QWidget> page_;
  QPointer<QWidget> focus_;
  QPointer<QAbstractScrollArea> area_;
  int scroll_ = 0;
};

TEST_P(MenuScreenPlace, PointerKeysPointerKeepsThePlaceAndMakesNoWidget) {
  placeThePlayer();
  WidgetsMade made;
  if (GetParam().field) {
    // Typed fast right after the click that focused it: the first key is the switch.
    QTest::keyClicks(focus_, QStringLiteral("XYZ"));
    ASSERT_TRUE(afterQueuedWork());
  } else {
    keys();
  }
  ASSERT_EQ(app_.context().inputMode().get(), InputMode::keys);
  ASSERT_TRUE(area_ && focus_) << "the page was built anew";
  EXPECT_EQ(QApplication::focusWidget(), focus_.data());
  EXPECT_TRUE(showsFocusEmphasis(focus_));
  EXPECT_EQ(area_->verticalScrollBar()->value(), scroll_);
  if (auto* field = qobject_cast<QLineEdit*>(focus_.data())) {
    EXPECT_EQ(field->text(), QStringLiteral("XYZ"));
  }

  pointer();
  ASSERT_EQ(app_.context().inputMode().get(), InputMode::pointer);
  ASSERT_TRUE(area_ && focus_) << "the page was built anew";
  EXPECT_EQ(QApplication::focusWidget(), focus_.data());
  EXPECT_FALSE(showsFocusEmphasis(focus_));
  EXPECT_EQ(area_->verticalScrollBar()->value(), scroll_);
  if (auto* field = qobject_cast<QLineEdit*>(focus_.data())) {
    EXPECT_EQ(field->text(), QStringLiteral("XYZ"));
  }
  EXPECT_EQ(made.count, 0) << "widgets made by a switch of input mode";
}

TEST_P(MenuScreenPlace, ANewThemeBuildsThePageAnewInThePlayersPlace) {
  placeThePlayer();
  const QString key = focus_->objectName();
  const QString className = QString::fromLatin1(focus_->metaObject()->className());
  if (GetParam().field) {
    QTest::keyClicks(focus_, QStringLiteral("XYZ"));
    ASSERT_TRUE(afterQueuedWork());
  }
  const auto before = app_.context().theme().get();
  app_.context().settings().setThemeMode(ThemeMode::dark);
  // The page is built anew: the old one's widgets are gone, and what the new one queued has run.
  ASSERT_TRUE(waitUntil([&] { return !area_; }));
  ASSERT_TRUE(afterQueuedWork());
  ASSERT_NE(app_.context().theme().get(), before);

  QAbstractScrollArea* area = scroller();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->verticalScrollBar()->value(), scroll_);
  QWidget* now = QApplication::focusWidget();
  ASSERT_TRUE(now && page_->isAncestorOf(now));
  EXPECT_EQ(now->objectName(), key);
  EXPECT_EQ(QString::fromLatin1(now->metaObject()->className()), className);
  if (auto* field = qobject_cast<QLineEdit*>(now)) {
    EXPECT_EQ(field->text(), QStringLiteral("XYZ"));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuScreenPlace, ::testing::ValuesIn(kMenus));

}  // namespace
}  // namespace morvane
