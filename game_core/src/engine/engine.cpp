/*
 * Starts games and turns a state plus a command into a new state. setUp builds the world and
 * player from a level, then runs the first month's opening so that play begins in month 1. apply
 * validates, copies the state, carries the command out on the copy, checks goals and stops amounts
 * at their bound. The state passed in is not changed, which lets callers keep older states and
 * lets holdAmounts skip lists the two still share. The engine itself holds only the catalog.
 */
#include "engine/engine.h"

#include <algorithm>
#include <utility>

#include "content/play_bounds.h"
#include "engine/credit.h"
#include "engine/lending.h"
#include "engine/markets.h"
#include "engine/property.h"
#include "engine/shared.h"
#include "engine/shortfall.h"
#include "engine/trading.h"
#include "engine/turn.h"
#include "engine/validation.h"
#include "errors.h"
#include "events/events.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "market/market.h"
#include "state/amounts.h"

namespace morvane {
namespace {

// False for every kind, but only once instantiated: a kind without a branch stops the build.
template <typename K>
[[maybe_unused]] inline constexpr bool kUnhandled = false;

// Keeps the order of what remains. If nothing matches, the list stays as it was, so cancelling an
// id that is not there has no effect.
template <typename T, typename Pred>
void removeAll(std::vector<T>& list, Pred pred) {
  list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

// The reference points into the list, so it holds only until the list grows or loses an element.
// An absent id is a StateError, since validated commands name existing records.
template <typename T>
T& requireById(std::vector<T>& list, std::int64_t id) {
  if (T* item = findById(list, id)) return *item;
  throw StateError("Unknown record " + std::to_string(id));
}

// The counterpart for lists that may only be read.
template <typename T>
const T& requireById(const std::vector<T>& list, std::int64_t id) {
  if (const T* item = findById(list, id)) return *item;
  throw StateError("Unknown record " + std::to_string(id));
}

// Rebuilds a loan that was running before the game began. A tenure of 12 with 3 months elapsed
// gives 9 months left and a start in month -2, so that months -2, -1 and 0 are the ones already
// paid.
Loan startLoan(const StartLoan& start, std::int64_t id) {
  const Rate rate = Rate::percent(start.ratePct);
  const Money emi = Finance::emi(start.principal, rate, start.tenureMonths);
  Money outstanding = start.principal;
  // Replays each past month as interest first, instalment after: a balance of 10000 with interest
  // of 100 and an instalment of 600 becomes 9500. monthsElapsed of zero leaves the full principal.
  for (std::int64_t m = 0; m < start.monthsElapsed; ++m) {
    outstanding = outstanding + outstanding.monthlyInterest(rate) - emi;
  }
  Loan loan;
  loan.id = id;
  loan.kind = start.kind;
  loan.label = start.label;
  loan.principal = start.principal;
  loan.outstanding = outstanding;
  loan.rate = rate;
  loan.emi = emi;
  loan.monthsLeft = start.tenureMonths - start.monthsElapsed;
  loan.startMonth = 1 - start.monthsElapsed;
  return loan;
}

// Gives the player a holding directly: the profile's cash is not charged for it. Ids come from the
// state, so the order of the profile's holdings decides their numbers.
void addStartHolding(const Catalog& catalog, GameState& state, PlayerState& player,
                     const StartHolding& h) {
  if (h.kind == "fd") {
    const std::optional<Rate> offered = Valuation::fdRate(catalog, state.world, h.tenureMonths);
    // If no rate is on offer for this tenure, the deposit earns the world's policy rate.
    const Rate rate = offered.value_or(Rate::percent(state.world.policyRatePct));
    FixedDeposit fd;
    fd.id = state.takeId();
    fd.principal = h.amount;
    fd.rate = rate;
    fd.tenure = h.tenureMonths;
    // The deposit begins with the game and runs its whole tenure, unlike the fund and stock lots,
    // which are dated earlier.
    fd.startMonth = 1;
    player.fds.push_back(fd);
  } else if (h.kind == "fund") {
    if (!state.world.funds.count(h.id)) throw StateError("Unknown fund " + h.id);
    const std::int64_t units = Trading::unitsFor(catalog, state, h.id, h.amount);
    // A holding too small for one ten-thousandth of a unit would be an empty lot.
    if (units <= 0) return;
    player.fundLots.push_back(FundLot{state.takeId(), h.id, units, h.amount, -11});
  } else if (h.kind == "stock") {
    const auto it = state.world.stocks.find(h.id);
    if (it == state.world.stocks.end()) throw StateError("Unknown security " + h.id);
    const Money price = it->second.price;
    // Checked before the division below, which a zero price would break.
    if (price.isZero()) throw StateError("Security " + h.id + " has no price");
    const std::int64_t id = state.takeId();
    // Whole shares only: an amount value of 10000 at a price of 3000 gives 3 shares, and the
    // remaining 1000 is not handed out as cash. The lot's cost is today's price, so it starts
    // without gain or loss.
    player.stockLots.push_back(StockLot{id, h.id, h.amount.value() / price.value(), price, -11});
  }
}

// Play stops every amount of money at the bound a save is held to, saturating, so that a game
// however long, or carried on from a save at the edge, always saves a state that loads. Lists
// still shared with `before`, the state the step began from, hold what it held and are not
// looked at; states far inside the bound, which is every state of a game as it is meant to be
// played, are only read.
void holdAmounts(GameState& state, const GameState* before) {
  static constexpr std::int64_t bound = PlayBounds::kMaxMoney;
  bool beyond = false;
  // The first pass sees the state as const and only looks for an amount outside the bound. One
  // such amount is enough to start the second pass.
  forEachAmount(
      std::as_const(state),
      [&beyond](const Money& amount, const AmountRecord&, std::string_view) {
        beyond = beyond || amount.value() < -bound || amount.value() > bound;
      },
      before);
  if (!beyond) return;
  // Clamps each amount it visits. Those within the bound keep their value, and one past either end
  // becomes exactly that end.
  forEachAmount(
      state,
      [](Money& amount, const AmountRecord&, std::string_view) {
        amount = Money(std::clamp(amount.value(), -bound, bound));
      },
      before);
}

}  // namespace

GameEngine::GameEngine(std::shared_ptr<const Catalog> catalog) : catalog_(std::move(catalog)) {
  // Refused here so that the other methods can use the catalog without testing it.
  if (!catalog_) throw ArgumentError("The engine needs a catalog");
}

GameState GameEngine::newGame(std::string_view levelId, std::int64_t seed) const {
  return setUp(catalog_->level(levelId), seed, nullptr);
}

GameState GameEngine::newCustomGame(const Json& levelMap, std::int64_t seed) const {
  // The level lives inside the shared custom object. Moving the pointer into setUp hands over
  // ownership but does not move the level, so the reference stays good, and the new state keeps
  // the object alive.
  auto custom = CustomLevel::make(levelMap);
  const LevelDef& level = custom->level();
  // A level that names content the catalog lacks would start a game that cannot advance.
  catalog_->checkLevel(level, kCustomLevelSource);
  return setUp(level, seed, std::move(custom));
}

// Builds a game in a fixed order: world, player, expenses, loans, holdings, card, then the opening
// of month 1. The order matters because ids are handed out in sequence and later steps read what
// earlier ones put on the player. A null custom means the level comes from the catalog.
GameState GameEngine::setUp(const LevelDef& level, std::int64_t seed,
                            std::shared_ptr<const CustomLevel> custom) const {
  const Catalog& c = *catalog_;
  const StartProfile& profile = level.start;
  // The level's own regime wins over the economy's.
  const std::string regime = level.startRegime.value_or(c.economy.startRegime);
  // A level with its own seed ignores the one passed in, so it starts the same for every caller.
  const std::int64_t gameSeed = level.seed.value_or(seed);
  WorldState world = MarketEngine::initialWorld(c, regime);

  PlayerState player(profile.name, profile.job, profile.cash, profile.salary, profile.raisePct,
                     profile.creditScore.value_or(c.economy.creditInitial),
                     c.economy.wellbeing.initial);
  // Sorted on a copy, so the state's order does not depend on how the level lists its unlocks.
  std::vector<std::string> unlocks = level.unlocks;
  std::sort(unlocks.begin(), unlocks.end(),
            [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
  GameState state(gameSeed, level.id, std::move(world), {std::move(player)}, std::move(unlocks),
                  std::move(custom));
  // Taken only now because the local player was moved into the state; changes made to the local
  // one would be lost.
  PlayerState& p = state.player();

  for (const StartExpense& e : profile.expenses) {
    Expense expense;
    expense.id = e.id;
    expense.label = e.label;
    expense.amount = e.amount;
    expense.monthsLeft = e.months;
    expense.inflationIndexed = e.inflationIndexed;
    expense.category = e.category;
    p.expenses.push_back(expense);
  }
  // Loans draw ids from the state, before the holdings do. Expenses keep the ids their profile
  // gives them.
  for (const StartLoan& l : profile.loans)
    p.loans.push_back(startLoan(l, state.takeId()));
  for (const StartHolding& h : profile.holdings)
    addStartHolding(c, state, p, h);
  if (profile.card) {
    CreditCard card;
    // The offer is worked out for a player who already has the starting loans and holdings, so
    // this block must follow them. It is computed even when the profile sets a limit, and then
    // dropped.
    card.limit = profile.card->limit.value_or(Lending::cardLimitOffer(c, p));
    card.rate = c.economy.card.aprRate;
    // Twelve months before month 1; the starting fund and stock lots carry the same number.
    card.openedMonth = -11;
    card.balance = profile.card->balance;
    // The whole opening balance bears interest, as if a statement had left it unpaid.
    card.carried = profile.card->balance;
    card.autopay = profile.card->autopayMinimum ? CardAutopay::minimum : CardAutopay::full;
    p.card = card;
  }
  // Set before the month opens, because Credit::unfundedCardPayments replays the journal from this
  // amount.
  p.journalStartCash = p.cash;

  // The news for month 1 is published before that month begins, and the caller receives a state
  // with the month's opening already done.
  MarketEngine::publishNews(c, state, 1);
  TurnContext context;
  Turn::beginMonth(c, state, level, 1, context);
  Turn::finishMonth(c, state, context);
  // With no earlier state to compare against, every list is looked at.
  holdAmounts(state, nullptr);
  return state;
}

std::vector<Violation> GameEngine::validate(const GameState& state, const Command& command) const {
  return Validation::validate(*catalog_, state, command);
}

// Asks the ordinary validation whether EndTurn would pass. An empty list means the turn can end,
// so this answer and apply can't disagree.
std::vector<Violation> GameEngine::endTurnBlockers(const GameState& state) const {
  return validate(state, Command(kPlayerId, EndTurn{}));
}

// A refused command is not an error: the result carries the violations and the same state pointer,
// with no copy made. Success gives a new state and an empty list.
CommandResult GameEngine::apply(const std::shared_ptr<const GameState>& state,
                                const Command& command) const {
  if (!state) throw ArgumentError("No state to apply a command to");
  std::vector<Violation> violations = validate(*state, command);
  if (!violations.empty()) return CommandResult{state, std::move(violations)};
  // Everything from here on works on the copy, so if a step throws, the caller's state is
  // unchanged.
  auto next = std::make_shared<GameState>(state->clone());
  const LevelDef& level = LevelOfState::levelOf(*catalog_, *next);
  carryOut(*next, level, command);
  // A command within the month gets its goal check here, on the state it has just produced;
  // EndTurn is left to Turn::endTurn.
  if (!command.is<EndTurn>()) Turn::checkGoals(*catalog_, *next, level);
  // Comes last so that it also covers amounts changed by the command or the goal check. Passing
  // the old state lets it skip the lists that both still share.
  holdAmounts(*next, state.get());
  return CommandResult{std::move(next), {}};
}

// Sends each kind of command to its operation, with the player named by the command. It expects a
// command that validate accepted: several branches change the state with no check of their own.
// The branch is chosen at compile time for each kind, so a new kind needs a branch here before the
// program builds.
void GameEngine::carryOut(GameState& state, const LevelDef& level, const Command& command) const {
  const Catalog& c = *catalog_;
  PlayerState& p = state.playerById(command.playerId());
  std::visit(
      [&](const auto& cmd) {
        using K = std::decay_t<decltype(cmd)>;
        if constexpr (std::is_same_v<K, EndTurn>) {
          Turn::endTurn(c, state, level);
        } else if constexpr (std::is_same_v<K, BuyStock>) {
          Trading::buyStock(c, state, p, cmd.stockId, cmd.shares);
        } else if constexpr (std::is_same_v<K, SellStock>) {
          Trading::sellStock(c, state, p, cmd.stockId, cmd.shares);
        } else if constexpr (std::is_same_v<K, BuyFund>) {
          Trading::buyFund(c, state, p, cmd.fundId, cmd.amount, "fundBuy");
        } else if constexpr (std::is_same_v<K, RedeemFund>) {
          Trading::redeemFund(c, state, p, cmd.fundId, cmd.units);
        } else if constexpr (std::is_same_v<K, StartSip>) {
          Trading::startSip(c, state, p, cmd.fundId, cmd.amount);
        } else if constexpr (std::is_same_v<K, StopSip>) {
          // Only the plan goes; units it bought earlier stay in the fund lots.
          removeAll(p.sips, [&](const Sip& s) { return s.id == cmd.sipId; });
        } else if constexpr (std::is_same_v<K, OpenFd>) {
          Lending::openFd(c, state, p, cmd.amount, cmd.tenure);
        } else if constexpr (std::is_same_v<K, BreakFd>) {
          Lending::breakFd(c, p, requireById(p.fds, cmd.fdId));
        } else if constexpr (std::is_same_v<K, OpenRd>) {
          Lending::openRd(c, state, p, cmd.installment, cmd.tenure);
        } else if constexpr (std::is_same_v<K, CloseRd>) {
          Lending::closeRd(c, p, requireById(p.rds, cmd.rdId), true);
        } else if constexpr (std::is_same_v<K, TakeLoan>) {
          Lending::takeLoan(c, state, p, c.loanProducts.at(cmd.productId), cmd.amount, cmd.tenure);
        } else if constexpr (std::is_same_v<K, PrepayLoan>) {
          Lending::prepay(c, p, requireById(p.loans, cmd.loanId), cmd.amount, cmd.mode);
        } else if constexpr (std::is_same_v<K, PayOverdue>) {
          Lending::payOverdue(p, cmd.amount);
        } else if constexpr (std::is_same_v<K, CoverShortfall>) {
          Shortfall::coverShortfall(c, state, level, p, cmd.method);
        } else if constexpr (std::is_same_v<K, ResolveDecision>) {
          const auto it =
              std::find_if(state.decisions.begin(), state.decisions.end(),
                           [&](const PendingDecision& d) { return d.id == cmd.decisionId; });
          if (it == state.decisions.end()) throw StateError("Unknown decision " + cmd.decisionId);
          // Copied because resolve may change the whole state, and a reference would dangle if the
          // decision left the list.
          const PendingDecision decision = *it;
          EventEngine::resolve(c, state, level, decision, cmd.optionId);
        } else if constexpr (std::is_same_v<K, OpenCard>) {
          Credit::openCard(c, state, p);
        } else if constexpr (std::is_same_v<K, CloseCard>) {
          // Drops the card with all its fields and moves no cash.
          p.card.reset();
        } else if constexpr (std::is_same_v<K, SetCardAutopay>) {
          if (p.card) {
            p.card->autopay =
                cmd.mode == CardAutopayMode::minimum ? CardAutopay::minimum : CardAutopay::full;
          }
        } else if constexpr (std::is_same_v<K, PayCard>) {
          Credit::payCard(p, cmd.amount);
        } else if constexpr (std::is_same_v<K, CashAdvance>) {
          Credit::cashAdvance(c, p, cmd.amount);
        } else if constexpr (std::is_same_v<K, BuyInsurance>) {
          Credit::buyInsurance(c, state, p, cmd.policyId);
        } else if constexpr (std::is_same_v<K, CancelInsurance>) {
          // Matches the policy id from the catalog, not the number of one purchase, so every
          // policy of that kind is cancelled together.
          removeAll(p.policies,
                    [&](const InsurancePolicy& pol) { return pol.policyId == cmd.policyId; });
        } else if constexpr (std::is_same_v<K, SetExpense>) {
          // Changes the first expense with this id and stops; an id that is not found changes
          // nothing.
          for (Expense& e : p.expenses) {
            if (e.id == cmd.expenseId) {
              e.amount = cmd.amount;
              break;
            }
          }
        } else if constexpr (std::is_same_v<K, EnrollCourse>) {
          Credit::enrollCourse(c, state, p, c.courses.at(cmd.courseId), cmd.financed, cmd.tenure);
        } else if constexpr (std::is_same_v<K, BuyProperty>) {
          // A copy, so the purchase can take the listing off the market while still reading it.
          // The price is passed separately, here the asking price.
          const Listing listing = requireById(state.world.listings.get(), cmd.listingId);
          Realty::buyProperty(c, state, p, listing, listing.price, cmd.downPaymentPct, cmd.tenure);
        } else if constexpr (std::is_same_v<K, SellProperty>) {
          Realty::sellProperty(c, state, p, requireById(p.properties, cmd.propertyId));
        } else if constexpr (std::is_same_v<K, PlaceBid>) {
          Realty::placeBid(c, state, p, cmd.listingId, cmd.amount);
        } else if constexpr (std::is_same_v<K, BuyBusiness>) {
          Realty::buyBusiness(c, state, p, c.businesses.at(cmd.businessId));
        } else if constexpr (std::is_same_v<K, SellBusiness>) {
          Realty::sellBusiness(c, state, p, requireById(p.businesses, cmd.ownedId));
        } else if constexpr (std::is_same_v<K, BuyBond>) {
          // The lookup gives null for an unknown id, so it is tested before it is dereferenced.
          const BondIssueDef* issue = c.bonds.issue(cmd.bondId);
          if (!issue) throw StateError("Unknown bond " + cmd.bondId);
          Markets::buyBond(c, state, p, *issue, cmd.amount);
        } else if constexpr (std::is_same_v<K, SellBond>) {
          Markets::sellBond(c, state, p, requireById(p.bonds, cmd.holdingId));
        } else if constexpr (std::is_same_v<K, PlaceOrder>) {
          Markets::placeOrder(c, state, p, cmd);
        } else if constexpr (std::is_same_v<K, CancelOrder>) {
          // Removes the order and nothing else: no cash or shares move here.
          removeAll(p.orders, [&](const TradeOrder& o) { return o.id == cmd.orderId; });
        } else if constexpr (std::is_same_v<K, JoinBoard>) {
          // The seat records the month it was taken. Board::payBoard later checks the stake and
          // pays it.
          p.boardSeats.push_back(BoardSeat{cmd.stockId, cmd.role, state.month});
        } else if constexpr (std::is_same_v<K, LeaveBoard>) {
          // Both stock and role must match, so another role held in the same company is kept.
          removeAll(p.boardSeats, [&](const BoardSeat& s) {
            return s.stockId == cmd.stockId && s.role == cmd.role;
          });
        } else {
          static_assert(kUnhandled<K>, "a command kind that carryOut does not carry out");
        }
      },
      command.variant());
}

}  // namespace morvane
