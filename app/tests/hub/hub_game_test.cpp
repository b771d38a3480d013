// The city as a widget: what it shows of a game, taps that open panels, the camera under
// drags, wheels and the screen's keys, the frame tick, bursts and reduced motion.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "hub/hub_game.h"
#include "hub_game_support.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

using testing_support::HubWorld;

class HubGameTest : public ::testing::Test {
 protected:
  HubWorld world;
  std::vector<HubBuilding> taps;

  std::unique_ptr<HubGame> shown(QSize size = {1280, 800}) {
    auto game = world.city(size, &taps);
    game->showState(world.midGame(), true);
    return game;
  }

  // A view point on the painted body of a building: above the middle of its footprint.
  QPointF onBody(HubGame& game, HubBuilding building) {
    for (const HubLot& lot : world.layout().mainLots())
      if (lot.hubBuilding() == building)
        return game.worldToScreen(lot.anchor + QPointF(0, -lot.size * world.layout().tileHeight));
    ADD_FAILURE() << "no lot for " << hubBuildingName(building);
    return {};
  }

  void click(HubGame& game, QPointF at) {
    QTest::mouseClick(&game, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }

  void wheel(HubGame& game, QPointF at, int angle) {
    QWheelEvent event(at, game.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&game, &event);
  }
};

TEST_F(HubGameTest, HubGame_RendersMidGameCityInBothThemesAndSizes) {
  for (bool night : {false, true}) {
    world.setNight(night);
    for (QSize size : {QSize(1280, 800), QSize(800, 450)}) {
      auto game = shown(size);
      ASSERT_TRUE(game->loaded());
      world.clock->advance(1000);
      game->payday();
      world.clock->advance(300);
      const QImage image = HubWorld::frame(*game);
      const QString name = QStringLiteral("%1/hub_city_%2x%3_%4.png")
                               .arg(QDir::tempPath())
                               .arg(size.width())
                               .arg(size.height())
                               .arg(night ? QStringLiteral("dark") : QStringLiteral("light"));
      EXPECT_TRUE(image.save(name)) << name;
      // Every building is framed and labelled, and the sky colour sits in the top corner.
      EXPECT_EQ(game->labels().rects().size(), 6u) << size;
      EXPECT_EQ(QColor(image.pixel(2, 2)).name(), night ? "#22324a" : "#bde4f4");
    }
  }
}

}  // namespace
}  // namespace morvane
