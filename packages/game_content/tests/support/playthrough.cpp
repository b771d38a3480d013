/*
 * Plays a level through the engine from start to finish and logs what happened, mostly by
 * following scripts stored as JSON. A script is parsed into steps, each with a span of months,
 * conditions and commands, and playerOf turns it into a Player with two callbacks: one answers
 * decisions, the other makes the month's moves. playAs runs the monthly loop around those
 * callbacks, and every accepted command replaces the state held in the shared PlayLog, so the next
 * command sees its effect. Commands may hold "$name:arg" references, which are worked out against
 * the current state just before sending. The rest finds and loads the shipped content, the lesson
 * scripts and the bad-habit scripts.
 */
#include "support/playthrough.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "content/levels.h"
#include "errors.h"
#include "finance/valuation.h"
#include "goals/goals.h"

namespace morvane::content {
namespace {

constexpr std::array<std::int64_t, 3> kDefaultSeeds{11, 22, 33};

// The whole text must be a number: "12x" and an empty text both throw. A minus sign is accepted, a
// leading plus is not. The full reference is passed along only for the error message.
std::int64_t parseInt(std::string_view text, std::string_view ref) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw ArgumentError("Bad number in reference " + std::string(ref));
  }
  return value;
}

// Picks the highest id rather than the final element, so the result does not depend on how the
// list is ordered.
template <typename T>
std::int64_t lastId(const std::vector<T>& items, std::string_view ref) {
  if (items.empty()) throw ArgumentError("Nothing to refer to: " + std::string(ref));
  return std::max_element(items.begin(), items.end(),
                          [](const T& a, const T& b) { return a.id < b.id; })
      ->id;
}

// The highest rate wins, and on equal rates the lowest id: of loans 3 and 7 at the same rate, 3 is
// chosen. The fixed tie-break lets separate references in one command settle on the same loan.
const Loan& costliestLoan(const PlayerState& p, std::string_view ref) {
  if (p.loans.empty()) throw ArgumentError("No loan for " + std::string(ref));
  return *std::max_element(p.loans.begin(), p.loans.end(), [](const Loan& a, const Loan& b) {
    return a.rate.value() < b.rate.value() || (a.rate.value() == b.rate.value() && a.id > b.id);
  });
}

// Reads the stock from the same command that holds the reference, so that command needs a literal
// stockId. Prices of zero or less are refused, which also keeps the division in $sharesWith from
// dividing by zero.
Money priceOf(const GameState& state, const Json& command, std::string_view ref) {
  if (!command.contains("stockId") || !command["stockId"].is_string()) {
    throw ArgumentError("A stockId is needed for " + std::string(ref));
  }
  const auto it = state.world.stocks.find(command["stockId"].get<std::string>());
  if (it == state.world.stocks.end() || it->second.price.value() <= 0) {
    throw ArgumentError("No price for " + std::string(ref));
  }
  return it->second.price;
}

// Turns one reference into an id, an amount or a count. Amounts in a reference are whole currency
// units, while Money values are hundredths, hence the factors of 100. Throws ArgumentError when
// there is nothing to point at; playerOf reports that for a "do" command and ignores it for a
// "try" command.
std::int64_t resolveOne(std::string_view ref, const Json& command, const GameState& state) {
  const PlayerState& p = state.player();
  const auto colon = ref.find(':');
  // Skips the leading "$" and stops before the colon: in "$loan:maxRate" the colon is at 5, so
  // four characters from position 1 give "loan", and the argument is "maxRate". Without a colon
  // the argument is empty.
  const std::string_view name =
      ref.substr(1, colon == std::string_view::npos ? ref.npos : colon - 1);
  const std::string_view arg = colon == std::string_view::npos ? "" : ref.substr(colon + 1);
  if (arg == "last") {
    if (name == "fd") return lastId(p.fds, ref);
    if (name == "rd") return lastId(p.rds, ref);
    if (name == "loan") return lastId(p.loans, ref);
    if (name == "sip") return lastId(p.sips, ref);
    if (name == "property") return lastId(p.properties, ref);
    if (name == "business") return lastId(p.businesses, ref);
    if (name == "bond") return lastId(p.bonds, ref);
    if (name == "order") return lastId(p.orders, ref);
  }
  if (name == "loan" && arg == "maxRate") return costliestLoan(p, ref).id;
  // An empty argument or "cheapest" accepts any type; anything else must equal the typeId.
  // Auctions and ordinary listings are never mixed. On equal prices the earlier listing stays.
  if (name == "listing" || name == "auction") {
    const Listing* best = nullptr;
    for (const Listing& l : state.world.listings) {
      if (l.auction != (name == "auction")) continue;
      if (!arg.empty() && arg != "cheapest" && l.typeId != arg) continue;
      if (!best || l.price < best->price) best = &l;
    }
    if (!best) throw ArgumentError("No listing for " + std::string(ref));
    return best->id;
  }
  // Everything above a float: with cash of 250000 hundredths, "$cashMinus:1000" gives 250000 -
  // 100000 = 150000. Cash below the float gives 0 rather than a negative amount.
  if (name == "cashMinus") {
    return std::max<std::int64_t>(0, p.cash.value() - parseInt(arg, ref) * 100);
  }
  // The amount is worked out for the costliest loan, so the command should name that loan with
  // $loan:maxRate. It is capped by both the debt and the cash above the float: with 80000
  // outstanding, 250000 in cash and an argument of 2000, the spare 50000 is the result.
  if (name == "prepay") {
    const Loan& loan = costliestLoan(p, ref);
    const std::int64_t spare = p.cash.value() - parseInt(arg, ref) * 100;
    return std::max<std::int64_t>(0, std::min(loan.outstanding.value(), spare));
  }
  if (name == "cardBalance") {
    if (!p.card) throw ArgumentError("No card for " + std::string(ref));
    return p.card->balance.value();
  }
  // Whole shares the amount buys at the current price, rounded down: 5000 units at a price of
  // 12345 gives 500000 / 12345 = 40.
  if (name == "sharesWith") {
    return parseInt(arg, ref) * 100 / priceOf(state, command, ref).value();
  }
  // The argument is a percentage of the price, rounded to the nearest hundredth: a price of 333
  // with 105 gives (34965 + 50) / 100 = 350. The product is formed in 128 bits so that it cannot
  // overflow before the division.
  if (name == "priceTimes") {
    const __int128 scaled =
        static_cast<__int128>(priceOf(state, command, ref).value()) * parseInt(arg, ref);
    return static_cast<std::int64_t>((scaled + 50) / 100);
  }
  // Same rounding as $priceTimes, but based on the player's average cost, so a script can set a
  // price relative to what was paid.
  if (name == "costTimes") {
    const std::string id = command.value("stockId", std::string());
    const __int128 scaled =
        static_cast<__int128>(Valuation::averageCost(p, id).value()) * parseInt(arg, ref);
    return static_cast<std::int64_t>((scaled + 50) / 100);
  }
  if (name == "sharesAll") return Valuation::sharesOf(p, command.value("stockId", std::string()));
  if (name == "unitsAll") return Valuation::unitsOf(p, command.value("fundId", std::string()));
  throw ArgumentError("Unknown reference " + std::string(ref));
}

// A missing key counts as an empty list, which makes "when", "do", "try", "steps" and "gaps"
// optional.
std::vector<const Json*> listOf(const Json& obj, std::string_view key) {
  const Json* value = field(obj, key);
  return value ? asMapList(*value) : std::vector<const Json*>{};
}

// "month" is shorthand for a span of one month and takes precedence over "from" and "to". Both
// ends of the span are inclusive.
ScriptStep stepFromJson(const Json& obj) {
  ScriptStep step;
  if (obj.contains("month")) {
    step.from = step.to = readInt(obj, "month");
  } else {
    step.from = readInt(obj, "from");
    step.to = readInt(obj, "to");
  }
  for (const Json* g : listOf(obj, "when"))
    step.when.push_back(GoalDef::fromJson(*g));
  for (const Json* c : listOf(obj, "do"))
    step.mustDo.push_back(*c);
  for (const Json* c : listOf(obj, "try"))
    step.tryDo.push_back(*c);
  return step;
}

std::string describe(const std::vector<Violation>& violations) {
  std::string out;
  for (const Violation& v : violations)
    out += (out.empty() ? "" : "; ") + v.toString();
  return out;
}

}  // namespace

// Binary mode keeps the bytes as stored, with no line-ending conversion. Throws when the file
// cannot be opened.
std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path shippedContentDir() {
  return std::filesystem::path(MORVANE_CONTENT_DIR);
}

Catalog::Texts shippedContentTexts() {
  Catalog::Texts texts;
  for (std::string_view name : Catalog::kContentFiles) {
    texts.emplace(std::string(name), readTextFile(shippedContentDir() / name));
  }
  return texts;
}

// Unlike the content files, a translation may be absent: its language is skipped instead of
// throwing.
Catalog::Texts shippedTranslationTexts() {
  Catalog::Texts texts;
  for (std::string_view code : Catalog::kTranslationLanguages) {
    const auto path = shippedContentDir() / "i18n" / (std::string(code) + ".json");
    if (std::filesystem::exists(path)) texts.emplace(std::string(code), readTextFile(path));
  }
  return texts;
}

// Built on the first call and shared by all later ones, since loading reads and parses every
// content file. Initialisation of a local static is thread-safe, and if it throws, the next call
// tries again.
std::shared_ptr<const Catalog> shippedCatalog() {
  static const std::shared_ptr<const Catalog> catalog =
      Catalog::fromStrings(shippedContentTexts(), shippedTranslationTexts());
  return catalog;
}

// If the catalog cannot be loaded, the caller gets an empty list instead of an exception.
std::vector<std::string> visibleLevelIds() {
  std::vector<std::string> ids;
  try {
    for (const LevelDef& level : shippedCatalog()->levels) {
      if (!level.hidden) ids.push_back(level.id);
    }
  } catch (const std::exception&) {
  }
  return ids;
}

// Optional settings fall back to defaults: minStars to 1 and maxMonths to the value the struct
// starts with. maxStars stays unset unless the script gives it, so "no limit" differs from a limit
// of zero.
Script Script::fromJson(const Json& obj) {
  Script s;
  s.level = readString(obj, "level");
  if (obj.contains("seeds")) {
    for (const Json& seed : obj["seeds"])
      s.seeds.push_back(jsonToInt(seed));
  }
  if (obj.contains("choices")) {
    for (const auto& [event, option] : obj["choices"].items()) {
      s.choices.emplace(event, option.get<std::string>());
    }
  }
  s.minStars = readInt(obj, "minStars", 1);
  s.maxMonths = readInt(obj, "maxMonths", s.maxMonths);
  s.habit = readString(obj, "habit", "");
  if (obj.contains("maxStars")) s.maxStars = readInt(obj, "maxStars");
  s.loses = readBool(obj, "loses");
  if (const Json* battery = field(obj, "battery")) {
    s.battery.practised = readStringList(*battery, "practised");
    s.battery.loses = readBool(*battery, "loses");
    for (const Json* gap : listOf(*battery, "gaps")) {
      s.battery.gaps.push_back(
          BatteryGap{readStringList(*gap, "strategies"), readString(*gap, "why")});
    }
  }
  for (const Json* step : listOf(obj, "steps"))
    s.steps.push_back(stepFromJson(*step));
  return s;
}

namespace {

// A trailing "*" matches by prefix, so "decision.*" covers "decision.a.b" and a lone "*" covers
// everything. A star anywhere else is an ordinary character.
bool nameMatches(std::string_view pattern, std::string_view strategy) {
  return pattern.ends_with('*') ? strategy.starts_with(pattern.substr(0, pattern.size() - 1))
                                : strategy == pattern;
}

}  // namespace

bool BatteryAllowance::practises(std::string_view strategy) const {
  return std::any_of(practised.begin(), practised.end(),
                     [&](const std::string& p) { return nameMatches(p, strategy); });
}

// The first matching gap in the script's order supplies the reason, so a narrow pattern must come
// before a broad one. An empty result means that no gap is declared.
std::string BatteryAllowance::gapFor(std::string_view strategy) const {
  for (const BatteryGap& gap : gaps) {
    for (const std::string& pattern : gap.strategies) {
      if (nameMatches(pattern, strategy)) return gap.why;
    }
  }
  return {};
}

// With no steps and no choices, the resulting player takes the first option of each decision and
// otherwise just ends the months.
Script Script::idle(std::string level) {
  Script s;
  s.level = std::move(level);
  return s;
}

std::filesystem::path playthroughDir() {
  return std::filesystem::path(MORVANE_PLAYTHROUGHS);
}

Script loadScript(const std::filesystem::path& path) {
  return Script::fromJson(parseJson(readTextFile(path)));
}

std::filesystem::path lessonScriptPath(std::string_view level) {
  return playthroughDir() / (std::string(level) + ".json");
}

// Accepts "x.json" as a lesson and "x.habit_y.json" as habit y of level x; the habit is empty for
// a lesson. Other names, such as "x.draft.json" or one with an empty level or habit, give nullopt,
// so stray files in the directory are passed over.
std::optional<ScriptFileName> parseScriptFileName(const std::filesystem::path& path) {
  if (path.extension() != ".json") return std::nullopt;
  const std::string stem = path.stem().string();
  constexpr std::string_view kHabit = ".habit_";
  const auto at = stem.find(kHabit);
  if (at == std::string::npos) {
    if (stem.empty() || stem.find('.') != std::string::npos) return std::nullopt;
    return ScriptFileName{stem, ""};
  }
  ScriptFileName name{stem.substr(0, at), stem.substr(at + kHabit.size())};
  if (name.level.empty() || name.habit.empty() || name.habit.find('.') != std::string::npos) {
    return std::nullopt;
  }
  return name;
}

std::vector<std::filesystem::path> habitScriptPaths(std::string_view level) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(playthroughDir())) {
    const auto name = parseScriptFileName(entry.path());
    if (name && name->level == level && !name->habit.empty()) paths.push_back(entry.path());
  }
  // Directory iteration has no guaranteed order; sorting makes runs repeatable.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The script's own seeds come first, then the level's fixed seed, and the defaults only when
// neither exists.
std::vector<std::int64_t> seedsFor(const Script& script, const Catalog& catalog) {
  if (!script.seeds.empty()) return script.seeds;
  if (const auto seed = catalog.level(script.level).seed) return {*seed};
  return {kDefaultSeeds.begin(), kDefaultSeeds.end()};
}

// Only top-level string values are resolved; nested ones are left as they are. References read the
// untouched command, not the partly resolved copy, so the order of keys does not matter.
Json resolveRefs(const Json& command, const GameState& state, const Catalog& catalog) {
  (void)catalog;
  Json out = command;
  for (auto& [key, value] : out.items()) {
    if (value.is_string() && value.get<std::string>().starts_with("$")) {
      value = resolveOne(value.get<std::string>(), command, state);
    }
  }
  if (!out.contains("playerId")) out["playerId"] = "p1";
  return out;
}

// The only place here that advances the game: an accepted command replaces the state and joins the
// log, while a refused one leaves both unchanged.
CommandResult Turn::send(const Command& command) {
  CommandResult r = engine_.apply(log_.state, command);
  if (r.accepted()) {
    log_.state = r.state;
    log_.commands.push_back(command);
  }
  return r;
}

void Turn::problem(const std::string& what) {
  log_.problems.push_back("month " + std::to_string(log_.state->month) + ": " + what);
}

// When `start` is given, play continues from that state, and `level` and `seed` are not used.
PlayLog playAs(const GameEngine& engine, const std::string& level, const Player& player,
               std::int64_t seed, const MonthObserver& observer,
               std::shared_ptr<const GameState> start) {
  PlayLog log;
  log.state =
      start ? std::move(start) : std::make_shared<const GameState>(engine.newGame(level, seed));
  Turn turn(engine, log);
  const auto answerDecisions = [&] {
    while (!log.state->decisions.empty()) {
      // This reference points into the current state, which an accepted answer replaces. It is
      // read after sending only on a refusal, when the state is still the same one.
      const PendingDecision& d = log.state->decisions.front();
      std::string option = d.options.empty() ? std::string() : d.options.front().id;
      if (player.choose) option = player.choose(d);
      const CommandResult r = turn.send(Command("p1", ResolveDecision{d.id, option}));
      if (!r.accepted()) {
        turn.problem("cannot answer " + d.eventId + ": " + describe(r.violations));
        return false;
      }
    }
    return true;
  };
  // Tries the methods in a fixed order, with default last, and starts again from the first while
  // cash is still negative, as one method may cover only part. It gives up after eight rounds or
  // once every method is refused.
  const auto coverShortfall = [&] {
    for (int attempt = 0; attempt < 8 && log.state->player().cash.isNegative(); ++attempt) {
      bool covered = false;
      for (ShortfallMethod method : {ShortfallMethod::liquidate, ShortfallMethod::loan,
                                     ShortfallMethod::card, ShortfallMethod::defaultPayment}) {
        if (turn.trySend(Command("p1", CoverShortfall{method}))) {
          covered = true;
          break;
        }
      }
      if (!covered) break;
    }
  };

  // The observer sees the starting state once, with no notes, and then the state after each
  // month's end, including the one that finishes the game.
  if (observer) observer(*log.state, {});
  while (turn.playing() && log.state->month <= player.maxMonths) {
    if (!answerDecisions()) break;
    if (player.move) player.move(turn);
    if (!turn.playing()) break;
    // Decisions pending after the move are also answered before the month ends. An answer that is
    // refused stops the whole run, with the problem logged.
    if (!answerDecisions()) break;
    coverShortfall();
    // Covering a shortfall judges the goals too, so it can end the level.
    if (!turn.playing()) break;
    const CommandResult r = turn.send(Command("p1", EndTurn{}));
    if (!r.accepted()) {
      turn.problem("cannot end the month: " + describe(r.violations));
      break;
    }
    if (observer) {
      const auto report = log.state->lastReport();
      observer(*log.state, report ? report->notes : std::vector<std::string>{});
    }
  }
  return log;
}

// The choice for an event is used only if that option is offered; otherwise the first option is
// taken, as in playAs. The step conditions are judged on the current state, so an earlier step in
// the same month can switch a later one on or off.
Player playerOf(const Script& script) {
  // The player outlives this call (the battery keeps it), so it holds its own copy.
  const auto held = std::make_shared<const Script>(script);
  Player player;
  player.maxMonths = script.maxMonths;
  player.choose = [held](const PendingDecision& d) {
    std::string option = d.options.empty() ? std::string() : d.options.front().id;
    if (const auto it = held->choices.find(d.eventId); it != held->choices.end()) {
      const bool offered = std::any_of(d.options.begin(), d.options.end(),
                                       [&](const auto& o) { return o.id == it->second; });
      if (offered) option = it->second;
    }
    return option;
  };
  player.move = [held](Turn& turn) {
    const Catalog& catalog = turn.catalog();
    const std::int64_t month = turn.state().month;
    for (const ScriptStep& step : held->steps) {
      if (month < step.from || month > step.to) continue;
      if (!step.when.empty() &&
          !std::all_of(step.when.begin(), step.when.end(), [&](const GoalDef& g) {
            return Goals::evaluateOne(turn.state(), catalog, g).met;
          })) {
        continue;
      }
      for (const Json& c : step.mustDo) {
        // A win halfway through a step leaves the rest of the plan unneeded.
        if (!turn.playing()) break;
        try {
          // References are resolved command by command, so "$loan:last" can mean a loan taken by
          // the command just before it. A failure here is logged as a problem and the step goes
          // on.
          const Command command = Command::fromJson(resolveRefs(c, turn.state(), catalog));
          const CommandResult r = turn.send(command);
          if (!r.accepted()) {
            turn.problem(command.toString() + " refused: " + describe(r.violations));
          }
        } catch (const CoreError& e) {
          turn.problem(c.dump() + ": " + e.what());
        }
      }
      for (const Json& c : step.tryDo) {
        if (!turn.playing()) break;
        try {
          // The result is dropped on purpose: a "try" command may be refused without counting as a
          // problem.
          turn.send(Command::fromJson(resolveRefs(c, turn.state(), catalog)));
        } catch (const ArgumentError&) {
          // A reference with nothing to point at this month: the command is simply not sent.
        }
      }
      if (!turn.playing()) break;
    }
  };
  return player;
}

PlayLog play(const GameEngine& engine, const Script& script, std::int64_t seed,
             const MonthObserver& observer, std::shared_ptr<const GameState> start) {
  return playAs(engine, script.level, playerOf(script), seed, observer, std::move(start));
}

}  // namespace morvane::content
