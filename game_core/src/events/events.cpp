/*
 * Turns content events into changes of the game state. Each month the scripted entries of the
 * level run first, then at most one random event is rolled from the deck. An event without options
 * has its effects applied at once; one with options is parked as a pending decision and finished
 * later, when the player's answer arrives. Effects run in content order against the live player,
 * so each sees what the earlier ones did. Random numbers come from streams derived from the seed,
 * a label and a month, which makes the order of draws within a stream part of the result.
 */
#include "events/events.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "det_math.h"
#include "engine/property.h"
#include "errors.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "json_util.h"

namespace morvane {

namespace {

const Difficulty& difficultyOf(const Catalog& catalog, const LevelDef& level) {
  if (const Difficulty* d = catalog.difficulties.find(level.difficulty)) return *d;
  throw StateError("Unknown difficulty " + level.difficulty);
}

const EventDef& eventById(const Catalog& catalog, std::string_view id) {
  if (const EventDef* e = catalog.events.find(id)) return *e;
  throw StateError("Unknown event " + std::string(id));
}

// Positive events always get 1.0, so the difficulty scales only the others. The difficulty is
// looked up, and can throw when unknown, only for those others.
double severityOf(const Catalog& catalog, const LevelDef& level, const EventDef& event) {
  return event.positive ? 1.0 : difficultyOf(catalog, level).severity;
}

// An empty entry shows nothing, so it counts as no text.
bool hasText(const LocalizedText& text) {
  const auto& entries = text.texts();
  return std::any_of(entries.begin(), entries.end(),
                     [](const auto& entry) { return !entry.second.empty(); });
}

// Rolled amounts pass through here and so lose their hundredths: 1234.4 units become 1234, held as
// 123400.
Money wholeUnits(double units) {
  return Money::units(DetMath::roundToInt(units));
}

// Content may hold any number; adding it must not overflow before the clamp.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // The limit is moved to the other side, so the test itself cannot overflow: with b = 5 and a =
  // kMax - 1, a exceeds kMax - 5 and the sum stops at kMax.
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// The integer "value" of a wellbeing or credit effect; absent is 0.
std::int64_t rawValue(const EffectDef& effect) {
  const auto value = readDoubleOrNull(effect.raw, "value");
  // A fraction is cut toward zero, so -2.7 counts as -2.
  return value ? DetMath::truncToInt(*value) : 0;
}

std::string rawText(const EffectDef& effect, std::string_view key) {
  const Json* v = field(effect.raw, key);
  if (!v || !v->is_string()) {
    throw StateError("Effect \"" + effect.type + "\" needs a text \"" + std::string(key) + "\"");
  }
  return v->get<std::string>();
}

}  // namespace

// Draws in a fixed order: whether anything happens, whether it is positive, then which candidate.
// Returns null for a quiet month. Nothing is changed here; the caller passes the event on to
// `trigger`.
const EventDef* EventEngine::roll(const Catalog& catalog, const GameState& state,
                                  const LevelDef& level, std::int64_t month) {
  Rng stream = Rng::stream(state.seed, "events", month);
  const Difficulty& difficulty = difficultyOf(catalog, level);
  const RegimeDef& regime = catalog.economy.regime(state.world.regimeId);

  // With an event rate of 0.4 and a regime multiplier of 1.5 the threshold is 0.6: a draw of 0.59
  // goes on, a draw of 0.6 ends the month without an event.
  if (!(stream.nextDouble() < difficulty.eventRate * regime.eventRateMultiplier)) return nullptr;
  const bool positive = stream.nextDouble() < difficulty.positiveShare;

  std::vector<std::string> ids = level.eventDeck ? *level.eventDeck : catalog.events.ids();
  // The weighted pick goes by position, so sorting keeps the outcome independent of the order in
  // which the deck lists its ids. Duplicates stay in, and an id listed twice is twice as likely.
  std::stable_sort(ids.begin(), ids.end(), utf16Less);

  const PlayerState& player = state.player();
  std::vector<const EventDef*> candidates;
  std::vector<double> weights;
  for (const std::string& id : ids) {
    const EventDef* event = catalog.events.find(id);
    // A deck id the catalog lacks is passed over silently, whereas a scripted entry with an
    // unknown id throws.
    if (!event || event->positive != positive) continue;
    if (event->requiresEmployed && !player.employed()) continue;
    if (!owns(player, event->requires_)) continue;
    candidates.push_back(event);
    // Pushed in step with `candidates`, since the picked index is used on that list.
    weights.push_back(event->category == "layoff" ? event->weight * regime.layoffMultiplier
                                                  : event->weight * 1);
  }
  // The sign was drawn before the candidates were known, so a month with no event of that sign
  // stays quiet instead of falling back to the other sign.
  if (candidates.empty()) return nullptr;
  return candidates[stream.pickWeighted(weights)];
}

// An absent requirement is met by everyone; an unrecognised one by nobody, which keeps such an
// event out of the random roll. Scripted events do not pass through this check.
bool EventEngine::owns(const PlayerState& player, const std::optional<std::string>& requirement) {
  if (!requirement) return true;
  const std::string& r = *requirement;
  if (r == "property") return !player.properties.empty();
  if (r == "tenant") {
    return std::any_of(player.properties.begin(), player.properties.end(),
                       [](const Property& p) { return p.tenanted; });
  }
  if (r == "business") return !player.businesses.empty();
  // A card with no room left does not count as owned here.
  if (r == "card") return player.card && player.card->available().isPositive();
  return false;
}

std::optional<PendingDecision> EventEngine::trigger(const Catalog& catalog, GameState& state,
                                                    const LevelDef& level, const EventDef& event,
                                                    std::int64_t month) {
  Rng stream = Rng::stream(state.seed, "event:" + event.id, month);
  const double severity = severityOf(catalog, level, event);
  // Drawn before any effect, because the effects go on drawing from the same stream. For a choice
  // event the amount is stored in the decision, so later changes in salary or prices do not alter
  // it.
  const Money amount =
      event.amount ? rollAmount(state, state.player(), *event.amount, stream, severity) : Money();

  if (!event.isChoice()) {
    applyEffects(catalog, state, event.effects, amount, event.title, stream, severity,
                 event.insurable);
    return std::nullopt;
  }

  PendingDecision decision;
  decision.id = "d" + std::to_string(state.takeId());
  decision.eventId = event.id;
  decision.amount = amount;
  for (const EventOptionDef& option : event.options) {
    std::optional<LocalizedText> lesson;
    if (hasText(option.lesson)) lesson = option.lesson;
    decision.options.push_back(DecisionOption{option.id, option.label, std::move(lesson)});
  }
  state.decisions.push_back(decision);
  return decision;
}

// Finishes a decision made by `trigger`. An unknown event or option throws before the first write,
// leaving the state and the decision as they were.
void EventEngine::resolve(const Catalog& catalog, GameState& state, const LevelDef& level,
                          const PendingDecision& decisionRef, std::string_view optionId) {
  // The reference may point into the list that this call shrinks.
  const PendingDecision decision = decisionRef;
  const EventDef& event = eventById(catalog, decision.eventId);
  const auto option = std::find_if(event.options.begin(), event.options.end(),
                                   [&](const EventOptionDef& o) { return o.id == optionId; });
  if (option == event.options.end()) {
    throw StateError("Unknown option " + std::string(optionId) + " of event " + event.id);
  }

  // Keyed by the month of the answer, not the month the event fired, so effects that roll their
  // own amounts depend on when the player decides.
  Rng stream = Rng::stream(state.seed, "decision:" + decision.id, state.month);
  const double severity = severityOf(catalog, level, event);
  if (catalog.branchingEvents().contains(event.id)) {
    // `fireMonthEvents` compares this entry with the condition of scripted events. A later answer
    // to the same event replaces it.
    state.player().choices[event.id] = std::string(optionId);
  }
  applyEffects(catalog, state, option->effects, decision.amount, event.title, stream, severity,
               event.insurable);
  // Removed last, so the decision is still listed if an effect throws.
  std::erase_if(state.decisions.edit(),
                [&](const PendingDecision& d) { return d.id == decision.id; });
}

// Keeps the running value in hundredths until the final division. In salary mode a factor of 1.0,
// severity 1.2 and a salary of 50,000 units (5,000,000 hundredths) give 60,000 units.
Money EventEngine::rollAmount(const GameState& state, const PlayerState& player,
                              const AmountSpec& spec, Rng& stream, double severity) {
  double a = stream.uniform(spec.min, spec.max) * severity;
  switch (spec.mode) {
    case AmountMode::salaryMonths:
      a = a * static_cast<double>(player.salary.value());
      break;
    case AmountMode::expenseMonths:
      a = a * static_cast<double>(Valuation::monthlyExpenses(player).value());
      break;
    case AmountMode::fixed:
      // The spec holds units for this mode, so the factor 100 brings it to hundredths like the
      // other two. A draw of 2,000 at severity 1.5 and a price index of 1.1 gives 3,300 units.
      a = a * state.world.cpi * 100;
      break;
  }
  return wholeUnits(a / 100);
}

// An unknown type or a missing text throws midway, and the effects before it stay applied.
void EventEngine::applyEffects(const Catalog& catalog, GameState& state,
                               const std::vector<EffectDef>& effects, Money amount,
                               const LocalizedText& defaultLabel, Rng& stream, double severity,
                               const std::optional<std::string>& insurable) {
  PlayerState& player = state.player();
  for (const EffectDef& effect : effects) {
    const LocalizedText& label = hasText(effect.label) ? effect.label : defaultLabel;
    // Drawn only where a type asks for it, so the draws follow the order of the effects.
    const auto effectAmount = [&]() -> Money {
      if (effect.amount) return rollAmount(state, player, *effect.amount, stream, severity);
      const double pct = effect.pct.value_or(100);
      // A share of the event's amount, which already contains the severity, so it is not applied
      // again. For 3,000 units and 25 percent this gives 750; without a percentage the whole
      // amount is used.
      return wholeUnits(static_cast<double>(amount.value()) / 100 * pct / 100);
    };
    const std::string& type = effect.type;

    if (type == "cost") {
      const Money cost = effectAmount();
      player.post(-cost, "event", label);
      // The full cost is posted first and the payout separately by `claim`; only the statistic
      // takes the net figure.
      const Money payout = insurable ? claim(catalog, state, player, *insurable, cost) : Money();
      player.stats.eventCosts += cost - payout;
    } else if (type == "gain") {
      player.post(effectAmount(), "eventIncome", label);
    } else if (type == "card") {
      const Money cost = effectAmount();
      Money room;
      // A balance above the limit gives negative room, which is raised to zero so that the charge
      // cannot reduce the balance. For a cost of 5,000 and room of 3,000 the card takes 3,000 and
      // the remaining 2,000 is posted.
      if (player.card) room = player.card->available().max(Money());
      const Money charged = cost.min(room);
      if (player.card) player.card->balance += charged;
      if (cost > charged) player.post(-(cost - charged), "event", label);
      player.stats.eventCosts += cost;
    } else if (type == "expense") {
      const Money cost = effectAmount();
      Expense expense;
      expense.id = "evt" + std::to_string(state.takeId());
      expense.label = label;
      expense.amount = cost;
      expense.monthsLeft = effect.months;
      expense.inflationIndexed = false;
      expense.category = "event";
      player.expenses.push_back(std::move(expense));
    } else if (type == "loan") {
      // Adds only the debt: the principal is not posted to the player here, so any money received
      // has to come from another effect such as a gain.
      const Money principal = effectAmount();
      Loan loan;
      loan.id = state.takeId();
      loan.kind = "consumer";
      loan.label = label;
      loan.principal = principal;
      loan.outstanding = principal;
      loan.rate = effect.ratePct ? Rate::percent(*effect.ratePct)
                                 : Rate::percent(state.world.policyRatePct + 12);
      loan.monthsLeft = effect.months.value_or(12);
      // Needs the rate and term set above. Without content values these are the policy rate plus
      // 12 points, so 18.5 percent at a policy rate of 6.5, and 12 months.
      loan.emi = Finance::emi(principal, loan.rate, loan.monthsLeft);
      loan.startMonth = state.month;
      player.loans.push_back(std::move(loan));
      player.creditScore =
          clampScore(catalog, saturatingAdd(player.creditScore, -catalog.economy.inquiryPenalty));
    } else if (type == "salaryPct") {
      const double pct = effect.pct.value_or(0);
      const Money before = player.salary;
      player.salary = scaleToWholeUnits(player.salary, pct / 100 + 1);
      // Keeping what was added lets the undo restore the salary to the hundredth.
      if (effect.months) {
        player.salaryChanges.push_back(SalaryChange{pct, *effect.months, player.salary - before});
      }
    } else if (type == "job") {
      // The fallback to the event title is not used here, so a job effect without its own label
      // keeps the current title.
      if (hasText(effect.label)) player.jobTitle = effect.label;
      player.salary = effect.amount
                          ? effectAmount()
                          : scaleToWholeUnits(player.salary, effect.pct.value_or(0) / 100 + 1);
      // Pending undos hold amounts added to the old salary and would distort the new one.
      player.salaryChanges.clear();
      player.layoffMonthsLeft = 0;
    } else if (type == "retire") {
      // Must come before the salary is cleared, since an amount given in salary months is computed
      // from it.
      player.pension = effect.amount ? effectAmount() : Money();
      player.salary = Money();
      player.salaryChanges.clear();
      player.layoffMonthsLeft = 0;
    } else if (type == "business") {
      const std::string typeId = rawText(effect, "id");
      const BusinessDef* def = catalog.businesses.find(typeId);
      if (!def) throw StateError("Unknown business " + typeId);
      // A gift of a business past the cap would leave a state that no longer validates.
      if (player.businesses.size() >= Realty::kMaxBusinesses) continue;
      const Money avg = scaleToWholeUnits(def->profitMean, state.world.cpi);
      const Money multipleValue(detail::wrapMul(avg.value(), def->saleMultiple));
      OwnedBusiness business;
      business.id = state.takeId();
      business.typeId = def->id;
      business.purchasePrice = effect.amount ? effectAmount() : multipleValue;
      business.avgProfit = avg;
      business.lastProfit = Money();
      business.boughtMonth = state.month;
      // The value never starts below 30 percent of the price: with a multiple worth 600,000 and a
      // price of 2,500,000 it is 750,000.
      business.value = multipleValue.max(business.purchasePrice.percent(Rate::percent(30)));
      player.businesses.push_back(std::move(business));
    } else if (type == "endExpense") {
      const Json* id = field(effect.raw, "id");
      // A missing id, or one that matches no expense, leaves the list unchanged without an error.
      if (id && id->is_string()) {
        const std::string expenseId = id->get<std::string>();
        std::erase_if(player.expenses, [&](const Expense& e) { return e.id == expenseId; });
      }
    } else if (type == "unlock") {
      std::string feature = rawText(effect, "feature");
      if (!state.isUnlocked(feature)) {
        std::vector<std::string> unlocks = state.unlocks;
        unlocks.push_back(std::move(feature));
        // Keeps the list sorted after each addition; the test above keeps out duplicates.
        std::stable_sort(unlocks.begin(), unlocks.end(), utf16Less);
        state.unlocks = std::move(unlocks);
      }
    } else if (type == "layoff") {
      const std::int64_t low = effect.months.value_or(2);
      const std::int64_t high = effect.monthsMax.value_or(low);
      // Both ends are included: 2 to 5 months gives a span of 4, and the draw of 0 to 3 is added
      // to 2. Without a maximum the span is 1 and the result is the lower bound.
      const std::int64_t span = detail::wrapAdd(detail::wrapSub(high, low), 1);
      player.layoffMonthsLeft = detail::wrapAdd(low, stream.nextInt(span));
    } else if (type == "wellbeing") {
      player.wellbeing =
          std::clamp<std::int64_t>(saturatingAdd(player.wellbeing, rawValue(effect)), 0, 100);
    } else if (type == "credit") {
      player.creditScore = clampScore(catalog, saturatingAdd(player.creditScore, rawValue(effect)));
    } else {
      throw StateError("Unknown effect type " + type);
    }
  }
}

// The first policy of the right kind that is past its waiting period settles the claim, even when
// it pays nothing; later ones are not tried. Returns what was posted, zero if none applies.
Money EventEngine::claim(const Catalog& catalog, const GameState& state, PlayerState& player,
                         std::string_view kind, Money cost) {
  for (const InsurancePolicy& policy : player.policies) {
    const InsuranceDef* def = catalog.insurance.find(policy.policyId);
    if (!def || def->covers != kind) continue;
    // A policy started in month 5 with 3 waiting months pays from month 8 on.
    if (state.month < detail::wrapAdd(policy.startMonth, def->waitingMonths)) continue;

    const Money net = cost - def->deductible;
    if (net < Money(1)) return Money();
    // A cost of 10,000 with a deductible of 2,000 and 80 percent cover pays 6,400.
    const Money payout = wholeUnits(static_cast<double>(net.value()) / 100 * def->coverPct / 100);
    player.post(payout, "insuranceClaim", def->name);
    player.stats.claimsPaid += payout;
    return payout;
  }
  return Money();
}

// The random roll comes after the scripted events, so it judges employment and possessions as
// those left them. Choice events are listed in the context too, though still unanswered.
void EventEngine::fireMonthEvents(const Catalog& catalog, GameState& state, const LevelDef& level,
                                  std::int64_t month, TurnContext& context) {
  for (const ScriptedEventDef& entry : level.scripted) {
    if (entry.month != month) continue;
    if (entry.ifChoice) {
      const auto& choices = state.player().choices;
      const auto chosen = choices.find(entry.ifChoice->event);
      // An event not yet answered counts as not chosen, and the entry is skipped for this month.
      if (chosen == choices.end() || chosen->second != entry.ifChoice->option) continue;
    }
    const EventDef& event = eventById(catalog, entry.event);
    trigger(catalog, state, level, event, month);
    context.events.push_back(event.id);
  }
  // The first month has scripted events only.
  if (month < 2) return;
  if (const EventDef* event = roll(catalog, state, level, month)) {
    trigger(catalog, state, level, *event, month);
    context.events.push_back(event->id);
  }
}

}  // namespace morvane
