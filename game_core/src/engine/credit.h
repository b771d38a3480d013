#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "content/catalog.h"
#include "content/levels.h"
#include "engine/shared.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// The credit card, insurance, courses, wellbeing and burnout. The operations change the
// state they are given in place and make no checks of their own: commands reach them after
// validation, and the month pipeline takes its payments whether or not the cash suffices.
struct Credit {
  // ---- Credit card ----

  // Gives the player a new card with the limit on offer; costs the inquiry penalty.
  static void openCard(const Catalog& catalog, GameState& state, PlayerState& player);
  // A payment by hand; it clears the interest-bearing part first.
  static void payCard(PlayerState& player, Money amount);
  // Draws cash on the card; the advance and its fee bear interest from the next month end.
  static void cashAdvance(const Catalog& catalog, PlayerState& player, Money amount);
  // The month's statement, settled by autopay; what it leaves unpaid becomes interest-bearing,
  // and the utilisation moves the credit score.
  static void payCardStatement(const Catalog& catalog, PlayerState& player, TurnContext& context);
  // One month of interest on the carried balance; moves no cash.
  static void accrueCardInterest(PlayerState& player);
  // Moves the negative cash onto the card. The part that paid card bills bears interest at
  // once; the rest falls due at the next statement.
  static void chargeShortfallToCard(PlayerState& player);
  // The part of this month's card payments that the cash before them did not cover, less
  // what came in afterwards.
  static Money unfundedCardPayments(const PlayerState& player);

  // ---- Insurance ----

  // Adds the policy and charges its first premium at once.
  static void buyInsurance(const Catalog& catalog, GameState& state, PlayerState& player,
                           std::string_view policyId);
  // Charges every policy's premium, whatever the cash.
  static void payPremiums(const Catalog& catalog, PlayerState& player);
  // The first income-protection policy whose waiting time is over.
  static std::optional<InsurancePolicy> activePolicy(const Catalog& catalog, const GameState& state,
                                                     const PlayerState& player);
  // Pays the active income protection for a layoff month.
  static void incomeProtection(const Catalog& catalog, GameState& state, PlayerState& player,
                               TurnContext& context);

  // ---- Courses ----

  // Pays for the course, in cash or with an education loan over `tenure` months.
  static void enrollCourse(const Catalog& catalog, GameState& state, PlayerState& player,
                           const CourseDef& course, bool financed, std::int64_t tenure);
  // Counts a month of the course; on completion raises the salary and the wellbeing.
  // StateError when a completed course's record is missing from the catalog.
  static void progressCourse(const Catalog& catalog, PlayerState& player, TurnContext& context);
  // Whether the player has finished the course before; taking it again is allowed.
  static bool courseCompleted(const PlayerState& player, std::string_view courseId);
  // What finishing the course would add to today's salary: zero for a course finished before.
  static Money courseSalaryRaise(const PlayerState& player, const CourseDef& course);
  // The course's months plus the months of that raise its cost takes to repay, rounded up;
  // none without a raise.
  static std::optional<std::int64_t> coursePaybackMonths(const PlayerState& player,
                                                         const CourseDef& course);

  // ---- Wellbeing ----

  // The month's change of wellbeing, clamped to 0..100. `cashNegative`: the cash is below 0
  // after the month start's payments.
  static void updateWellbeing(const Catalog& catalog, GameState& state, PlayerState& player,
                              bool cashNegative);
  // May fire the "burnout" event; draws the "burnout" stream only when burnout is possible.
  static void checkBurnout(const Catalog& catalog, GameState& state, const LevelDef& level,
                           PlayerState& player, std::int64_t month, TurnContext& context);
};

}  // namespace morvane
