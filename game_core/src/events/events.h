#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "content/events.h"
#include "content/levels.h"
#include "content/localized_text.h"
#include "engine/shared.h"
#include "money.h"
#include "rng.h"
#include "state/game_state.h"

namespace morvane {

// Life events: the random event of a month, scripted events, and the decisions that some
// events put to the player. The player is always the state's first player.
//
// Each rule opens its own stream ("events", "event:<id>", "decision:<id>") and draws from it
// in a fixed order, so callers must not share a stream between rules.
struct EventEngine {
  // The month's random event, or nullptr. Draws once from the "events" stream when nothing
  // happens, and at most three times otherwise. The pointer lives as long as the catalog.
  // StateError for a level whose difficulty the catalog lacks.
  static const EventDef* roll(const Catalog& catalog, const GameState& state, const LevelDef& level,
                              std::int64_t month);

  // Makes the event happen: applies its effects at once, or, for a choice event, appends a
  // pending decision to the state and returns a copy of it. The caller records the event id
  // among the turn's fired events.
  static std::optional<PendingDecision> trigger(const Catalog& catalog, GameState& state,
                                                const LevelDef& level, const EventDef& event,
                                                std::int64_t month);

  // Applies the chosen option and removes the decision. `decision` may refer into
  // state.decisions. StateError when the event or the option is unknown.
  static void resolve(const Catalog& catalog, GameState& state, const LevelDef& level,
                      const PendingDecision& decision, std::string_view optionId);

  // Carries out the effects in order. `amount` is the event's drawn amount, which effects
  // without their own amount take a share of; `insurable` is the cover that pays its costs.
  // StateError "Unknown effect type <type>" for a type outside the vocabulary.
  static void applyEffects(const Catalog& catalog, GameState& state,
                           const std::vector<EffectDef>& effects, Money amount,
                           const LocalizedText& defaultLabel, Rng& stream, double severity,
                           const std::optional<std::string>& insurable);

  // A uniform draw between min and max, scaled by severity and the mode's base (the
  // salary, the monthly expenses, or the price level), in whole units. One draw.
  static Money rollAmount(const GameState& state, const PlayerState& player, const AmountSpec& spec,
                          Rng& stream, double severity);

  // Pays the first matching policy past its waiting time its share of the cost above the
  // deductible; returns the payout (0 when none).
  static Money claim(const Catalog& catalog, const GameState& state, PlayerState& player,
                     std::string_view kind, Money cost);

  // Whether the player has what an event requires; an unknown requirement never holds.
  static bool owns(const PlayerState& player, const std::optional<std::string>& requirement);

  // The month start's events: the level's scripted entries for the month whose condition on
  // an earlier choice holds, in list order, then from month 2 on one random event. Each
  // fired event's id goes into the context.
  static void fireMonthEvents(const Catalog& catalog, GameState& state, const LevelDef& level,
                              std::int64_t month, TurnContext& context);
};

}  // namespace morvane
