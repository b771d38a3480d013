/*
 * Checks a wrapper that gives its child the full area when inactive and, when active, insets it by
 * a twentieth of each dimension on black. The fixture uses 960 × 540 with a white child, so a
 * pixel near the corner tells margin from content. Geometry is read after the layout has been
 * forced.
 */
#include "ui/tv_safe_area.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace morvane {
namespace {

class TvSafeAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area.resize(960, 540);
    child = new QWidget;
    child->setObjectName("content");
    child->setAutoFillBackground(true);
    QPalette p = child->palette();
    p.setColor(QPalette::Window, Qt::white);
    child->setPalette(p);
    area.setChild(child);
    area.show();
  }

  // A changed layout otherwise waits for the event loop, and the geometry read next would be
  // stale.
  void settle() { area.layout()->activate(); }

  TvSafeArea area;
  // Turns null when the widget is deleted, so a test can see the deletion without touching freed
  // memory.
  QPointer<QWidget> child;
};

TEST_F(TvSafeAreaTest, InsetsTheChildOnBlackOnlyWhenActive) {
  struct Step {
    bool active;
    QRect childGeometry;
    QRgb corner;
  };
  const Step steps[] = {
      {false, QRect(0, 0, 960, 540), qRgb(255, 255, 255)},
      {true, QRect(48, 27, 960 - 96, 540 - 54), qRgb(0, 0, 0)},
      {false, QRect(0, 0, 960, 540), qRgb(255, 255, 255)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.active);
    area.setActive(step.active);
    settle();
    EXPECT_EQ(area.isActive(), step.active);
    EXPECT_EQ(child->geometry(), step.childGeometry);
    const QImage image = area.grab().toImage();
    // The mask drops alpha, leaving colour alone to compare.
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, step.corner & 0xFFFFFF);
    EXPECT_EQ(image.pixel(480, 270) & 0xFFFFFF, 0xFFFFFFu);  // the child itself
  }
}

TEST_F(TvSafeAreaTest, NewChildReplacesAndDeletesTheOld) {
  area.setActive(true);
  auto* next = new QLabel("next");
  area.setChild(next);
  settle();
  EXPECT_TRUE(child.isNull());
  EXPECT_EQ(area.child(), next);
  EXPECT_EQ(next->parentWidget(), &area);
  EXPECT_EQ(next->geometry(), QRect(48, 27, 864, 486));

  area.setChild(next);  // the same child again is kept
  EXPECT_EQ(area.child(), next);
  area.setChild(nullptr);
  EXPECT_EQ(area.child(), nullptr);
}

}  // namespace
}  // namespace morvane
