#pragma once

// A context with a hand-driven clock over the shipped content and city layout, a mid-game
// state to show, and the city itself in a window of a given size.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/art_index.h"
#include "art/hub_layout.h"
#include "commands/commands.h"
#include "context/app_context.h"
#include "hub/city_model.h"
#include "hub/hub_game.h"
#include "persistence/prefs_store.h"
#include "state/game_state.h"
#include "support/fake_clock.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "ui/theme.h"

namespace morvane::testing_support {

struct HubWorld {
  explicit HubWorld(std::shared_ptr<const ArtIndex> art = nullptr) {
    AppOverrides o = shippedOverrides(folder.path());
    o.artIndex = std::move(art);
    o.clock = clock;
    context = std::make_unique<AppContext>(std::move(o));
  }

  ~HubWorld() { context->prefs().waitForWrites(); }

  const HubLayout& layout() const { return context->hubLayout(); }

  void setNight(bool night) {
    context->theme().set(std::make_shared<const Theme>(
        buildTheme(night ? Brightness::dark : Brightness::light, false)));
  }

  // Five months into a level with property and business open: two homes (one let), a shop and
  // two businesses on the city's spare lots.
  GameState midGame() {
    auto state =
        std::make_shared<const GameState>(context->engine().newGame("open_for_business", 7));
    for (int month = 0; month < 5; ++month)
      state = context->engine().apply(state, Command(kPlayerId, EndTurn{})).state;
    GameState shaped = *state;
    PlayerState& player = shaped.player();
    const std::vector<std::pair<std::string, bool>> homes = {
        {"studio", true}, {"one_bed", false}, {"shop_unit", true}};
    std::int64_t id = 10;
    for (const auto& [type, tenanted] : homes) {
      Property p;
      p.id = id--;
      p.typeId = type;
      p.tenanted = tenanted;
      player.properties.push_back(p);
    }
    for (const std::string type : {"food_cart", "laundromat"}) {
      OwnedBusiness b;
      b.id = ++id;
      b.typeId = type;
      player.businesses.push_back(b);
    }
    return shaped;
  }

  // The city in a window of its own, shown and loaded.
  std::unique_ptr<HubGame> city(QSize size, std::vector<HubBuilding>* taps = nullptr) {
    auto game = std::make_unique<HubGame>(*context, [taps](HubBuilding b) {
      if (taps) taps->push_back(b);
    });
    game->resize(size);
    game->show();
    QCoreApplication::processEvents();
    return game;
  }

  // At the screen's density, as the window draws it.
  static QImage frame(HubGame& game) {
    const double ratio = game.devicePixelRatioF();
    QImage image(game.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter canvas(&image);
    game.paintFrame(canvas);
    return image;
  }

  QTemporaryDir folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<AppContext> context;
};

}  // namespace morvane::testing_support
