// The app-wide filter between the pointer, the keyboard and the interface: a wheel over a value
// control scrolls the page unless the player chose the control; scroll areas are no Tab stops;
// the scroll keys find the page from a focus above it.
#include "input/input_event_filter.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/game_action_dispatcher.h"
#include "input/input_test_support.h"
#include "panels/bank_deposits.h"
#include "panels/bank_loans.h"
#include "panels/bank_panel_fixture.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/player_keys.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/router.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::FakeClock;
using testing_support::pressKey;
using testing_support::showActive;
using testing_support::TestApp;
using testing_support::wheelOver;

QAbstractScrollArea* pageAround(QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  return nullptr;
}

// The value a control shows, whatever kind it is.
double valueOf(QWidget* control) {
  if (auto* slider = qobject_cast<StepSlider*>(control)) return slider->current();
  if (auto* line = qobject_cast<QLineEdit*>(control))
    return static_cast<double>(qHash(line->text()));
  if (auto* chip = qobject_cast<QAbstractButton*>(control)) return chip->isChecked() ? 1 : 0;
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentIndex();
  if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
  ADD_FAILURE() << "not a value control: " << control->metaObject()->className();
  return 0;
}

struct WheelCase {
  const char* where;
  const char* key;
};

// A notch over a control the player has not chosen moves the page (where it scrolls), and the
// control keeps its value, also when a page placed the focus there; once chosen (by Tab, an arrow
// or a click), the same notch turns a slider's or spin box's value and leaves the page. A closed
// drop-down, a chip or a money field never takes it.
void expectWheelPolicy(QWidget* control, const std::string& what, bool pageScrolls = true) {
  SCOPED_TRACE(what);
  QAbstractScrollArea* page = pageAround(control);
  ASSERT_NE(page, nullptr);
  QScrollBar* bar = page->verticalScrollBar();
  if (pageScrolls) {
    ASSERT_GT(bar->maximum(), 0) << "the page scrolls";
  }
  // The control in sight with room to scroll both ways where there is any.
  if (auto* scroll = qobject_cast<QScrollArea*>(page)) scroll->ensureWidgetVisible(control, 0, 60);
  ASSERT_TRUE(afterQueuedWork());
  const int down = bar->value() < bar->maximum() ? -120 : 120;
  if (QWidget* focus = QApplication::focusWidget(); focus == control) control->clearFocus();

  const double value = valueOf(control);
  const int scrolled = bar->value();
  wheelOver(control, down);
  EXPECT_EQ(valueOf(control), value) << "the wheel changed a value it only passed over";
  if (pageScrolls) {
    EXPECT_NE(bar->value(), scrolled) << "the page did not scroll";
  }
  EXPECT_NE(QApplication::focusWidget(), control) << "the wheel took the focus on its way";

  // Focused by the page as it opened: not the player's choice.
  control->setFocus(Qt::OtherFocusReason);
  const int placed = bar->value();
  wheelOver(control, placed > bar->minimum() ? -120 : 120);
  wheelOver(control, placed > bar->minimum() ? 120 : -120);
  EXPECT_EQ(valueOf(control), value) << "a notch changed a control the page focused";

  const bool dropDown =
      !qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QSpinBox*>(control);
  for (const auto reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
    control->clearFocus();
    control->setFocus(reason);
    const int still = bar->value();
    const double before = valueOf(control);
    // One notch one way, and the other way when the value was at its end.
    wheelOver(control, -120);
    if (valueOf(control) == before) wheelOver(control, 120);
    if (dropDown) {
      EXPECT_EQ(valueOf(control), before) << "a closed drop-down, a chip or a field changed";
    } else {
      EXPECT_NE(valueOf(control), before) << "a chosen control keeps the wheel";
      EXPECT_EQ(bar->value(), still);
    }
  }
}

TEST(WheelPolicy, AWheelOverAnUnchosenValueControlScrollsThePageInstead) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(1280, 800);
  ASSERT_TRUE(showActive(root));
  const WheelCase cases[] = {
      {"/settings", "language"},         // combo box
      {"/settings", "uiScale"},          // combo box
      {"/settings", "volume:effects"},   // slider
      {"/settings", "volume:music"},     // slider
      {"/free/custom", "customSalary"},  // slider
      {"/free/custom", "customFun"},     // slider
  };
  for (const WheelCase& c : cases) {
    app.context().router().go(QLatin1String(c.where));
    ASSERT_TRUE(afterQueuedWork());
    QWidget* control = root.findChild<QWidget*>(QLatin1String(c.key));
    ASSERT_NE(control, nullptr) << c.key;
    const Settings stored = app.context().settings().get();
    expectWheelPolicy(control, std::string(c.where) + " " + c.key);
    const Settings now = app.context().settings().get();
    EXPECT_EQ(now.language, stored.language) << c.key;
    EXPECT_EQ(now.uiScale, stored.uiScale) << c.key;
    if (std::string(c.key) != "volume:effects") {
      EXPECT_EQ(now.effectsVolume, stored.effectsVolume) << c.key;
    }
  }
}

// A stepper (spin box) in a scrolling form under the same filter.
TEST(WheelPolicy, ASpinBoxPassesTheWheelOnTooUntilChosen) {
  FakeClock clock;
  GameActionDispatcher dispatcher(clock);
  InputModeNotifier mode;
  InputEventFilter filter(dispatcher, mode);
  const testing_support::ScopedEventFilter installed(&filter);
  QScrollArea page;
  page.resize(300, 200);
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  auto* spin = new QSpinBox;
  spin->setRange(0, 10);
  spin->setValue(5);
  column->addSpacing(150);
  column->addWidget(spin);
  column->addSpacing(400);
  page.setWidget(form);
  ASSERT_TRUE(showActive(page));
  expectWheelPolicy(spin, "spin box");
  EXPECT_EQ(page.focusPolicy(), Qt::NoFocus) << "the form's scroll area is no Tab stop";
}

// The same over the controls of the bank's form dialogs, which scroll only when they are long.
class DialogWheel : public testing_support::BankPanelTest {};

TEST_F(DialogWheel, AWheelTurnsOnlyAChosenSliderInADialog) {
  GameActionDispatcher dispatcher(clock_);
  InputModeNotifier mode;
  InputEventFilter filter(dispatcher, mode);
  const testing_support::ScopedEventFilter installed(&filter);
  QApplication::setActiveWindow(&root_);
  const struct {
    const char* opener;
    const char* key;
  } cases[] = {
      {"borrow", "term"},              // slider
      {"borrow", "amount.input"},      // money field
      {"borrow", "product:personal"},  // chip not chosen
      {"openFd", "tenure:24"},         // chip not chosen
      {"openFd", "amount.input"},      // money field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    delete page_;
    page_ = nullptr;
    if (std::string(c.opener) == "borrow")
      show(new LoansTab(context()));
    else
      show(new DepositsTab(context()));
    click(c.opener);
    ASSERT_EQ(host().depth(), 1);
    auto* control = find<QWidget>(c.key);
    ASSERT_NE(control, nullptr) << c.key;
    const std::size_t sent = commandsSent();
    expectWheelPolicy(control, c.key, false);
    EXPECT_EQ(commandsSent(), sent);
    host().top()->close(0);
    QCoreApplication::processEvents();
  }
}

TEST(ScrollKeys, PageDownFromAboveTheListScrollsTheListBeneath) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(800, 450);
  ASSERT_TRUE(showActive(root));
  app.context().router().go(QStringLiteral("/settings"));
  ASSERT_TRUE(afterQueuedWork());
  QWidget* back = root.findChild<QWidget*>(QStringLiteral("settingsBack"));
  ASSERT_NE(back, nullptr);
  back->setFocus(Qt::TabFocusReason);
  QWidget* language = root.findChild<QWidget*>(QStringLiteral("language"));
  ASSERT_NE(language, nullptr);
  QAbstractScrollArea* page = pageAround(language);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->focusPolicy(), Qt::NoFocus);
  const int top = page->verticalScrollBar()->value();
  pressKey(&root, Qt::Key_PageDown);
  EXPECT_GT(page->verticalScrollBar()->value(), top);
  EXPECT_EQ(QApplication::focusWidget(), back) << "scrolling leaves the focus where it is";
}

}  // namespace
}  // namespace morvane
