// A change of theme in Settings over a late game that has rested, so that panels, tabs and forms
// were made ahead, hidden, in the look it had: whatever the player sees afterwards (Settings, the
// game, a panel that was out of sight, a form) wears the new look, and nothing made in the old
// one is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <map>
#include <string>

#include "panels/panel_view.h"
#include "state/settings.h"
#include "support/late_game_road.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::waitUntil;

// The colour that covers most of what the widget shows.
QRgb mostOf(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb most = 0;
  int best = -1;
  for (const auto& [colour, count] : counts)
    if (count > best) best = count, most = colour;
  return most;
}

std::string hexOf(QRgb colour) {
  return QColor::fromRgb(colour).name().toStdString();
}

class LookChangeRoad : public testing_support::LateGameRoad {
 protected:
  // A form made ahead, waiting hidden in the window, once the game has rested.
  QWidget* formMadeAhead() {
    for (auto* form : root_->findChildren<QWidget*>(QStringLiteral("formDialog")))
      if (!form->isVisible()) return form;
    return nullptr;
  }
  // A panel made ahead out of sight, once the game has rested.
  PanelView* panelMadeAhead(Panel panel) {
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->panel() == panel && view->isHidden()) return view;
    return nullptr;
  }
  // The card of the dialog on top.
  QWidget* topCard() {
    QWidget* top = topOverlay();
    if (!top) return nullptr;
    for (auto* frame : top->findChildren<QFrame*>())
      if (frame->property("role").toString() == QLatin1String("dialog")) return frame;
    return nullptr;
  }
  // Mostly the theme's background or surface, and no text in the other theme's ink.
  void expectLook(QWidget* widget, const Theme& theme, const char* what) {
    ASSERT_TRUE(widget) << what;
    const QRgb most = mostOf(widget);
    EXPECT_TRUE(most == (theme.background.rgb() | 0xFF000000u) ||
                most == (theme.surface.rgb() | 0xFF000000u))
        << what << " is mostly " << hexOf(most) << ", not the theme's background "
        << hexOf(theme.background.rgb()) << " or surface " << hexOf(theme.surface.rgb());
    const Theme other = buildTheme(
        theme.brightness == Brightness::dark ? Brightness::light : Brightness::dark, true);
    int labels = 0;
    for (auto* label : widget->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      ++labels;
      const QColor ink = label->palette().color(QPalette::WindowText);
      EXPECT_TRUE(ink != other.onSurface && ink != other.onSurfaceVariant)
          << what << ": \"" << label->text().toStdString() << "\" is in the other theme's ink "
          << ink.name().toStdString();
    }
    EXPECT_GT(labels, 0) << what << " shows no text";
  }
};

TEST_F(LookChangeRoad, WhatWasMadeAheadInTheOldThemeNeverShowsAndEverythingWearsTheNewOne) {
  for (const char* mode : {"dark", "light"}) {
    SCOPED_TRACE(mode);
    // At rest on the funds, the forms of the buttons in sight and the panels out of sight are made.
    PanelView* market = shownPanel();
    if (!market || market->panel() != Panel::market) market = openPanel(Qt::Key_2, "tab:funds");
    ASSERT_TRUE(market);
    ASSERT_TRUE(waitUntil([&] { return formMadeAhead() && panelMadeAhead(Panel::bank); }, 10000))
        << "nothing made ahead while the player rested";
    const QPointer<QWidget> oldForm = formMadeAhead();

    context().router().push(QStringLiteral("/settings"));
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings"); }));
    ASSERT_TRUE(afterQueuedWork());
    auto* choice = shown<QAbstractButton>(QStringLiteral("theme:") + QLatin1String(mode));
    ASSERT_TRUE(choice);
    choice->click();
    ASSERT_TRUE(afterQueuedWork());
    const Theme& theme = *context().theme().get();
    ASSERT_EQ(theme.brightness,
              QLatin1String(mode) == QLatin1String("dark") ? Brightness::dark : Brightness::light);
    expectLook(context().router().currentPage(), theme, "Settings");

    pressKey(root_.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
    ASSERT_TRUE(afterQueuedWork());
    expectLook(shownPanel(), theme, "the panel the player left open");

    // The bank was made out of sight in the old theme.
    expectLook(openPanel(Qt::Key_1), theme, "a panel made ahead");

    ASSERT_TRUE(openPanel(Qt::Key_2, "tab:funds"));
    auto* invest = shown<QAbstractButton>(QStringLiteral("invest:tarnel_liquid"));
    ASSERT_TRUE(invest);
    invest->click();
    ASSERT_TRUE(afterQueuedWork());
    ASSERT_TRUE(topOverlay()) << "the form did not open";
    EXPECT_TRUE(!oldForm || !topOverlay()->isAncestorOf(oldForm)) << "a form of the old theme";
    expectLook(topCard(), theme, "a form");
    closeOverlays();
  }
}

}  // namespace
}  // namespace morvane
