// Plays shipped levels from the command line so that content can be tuned by hand:
//   content_probe check                     loads the content and lists what it holds
//   content_probe play <script.json> [seed] plays a script, one line per month
//   content_probe idle <level> [seed]       only ends months
//   content_probe ends <level> [seed...]    how the lesson script and each bad-habit script end,
//                                           and the battery's summary
//   content_probe battery [level...]        the battery of degenerate strategies, one line each
//                                           (every visible level when none is named)
//   content_probe metrics <level> <strategy> every metric where the lesson and the strategy end,
//                                           on the battery's seeds, and which of them keep the
//                                           two apart
//   add --threads N (3 by default) to play the battery on N threads
//   add --world to also list prices and property listings each month
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "errors.h"
#include "finance/valuation.h"
#include "format/money_format.h"
#include "goals/goals.h"
#include "save/save_codec.h"
#include "support/battery.h"
#include "support/playthrough.h"

using namespace morvane;

namespace {

// Turns hundredths into a plain decimal with two places, so 123456 becomes "1234.56". It takes a
// double because goal values arrive as doubles, while cash and prices are passed from their own
// minor units.
std::string units(double minor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", minor / 100.0);
  return buf;
}

// Only money metrics go through units(), for value and target alike. Other numbers take the six
// decimals of std::to_string cut to eight characters, so 12.5 shows as "12.50000".
std::string goalText(const GoalStatus& g) {
  const bool money = g.kind == MetricKind::money;
  const auto show = [&](double v) { return money ? units(v) : std::to_string(v).substr(0, 8); };
  return g.goal.metric + " " + show(g.value) + " " + g.goal.op + " " + show(g.target) +
         (g.met ? " ok" : "");
}

// Serves as the month observer of run(). As play() also reports the start, the first line shows
// the opening position before any month has ended.
void printMonth(const Catalog& catalog, const GameState& s, const std::vector<std::string>& notes,
                bool world) {
  const LevelDef& level = catalog.level(s.levelId);
  const PlayerState& p = s.player();
  std::cout << "m" << s.month << " " << s.world.regimeId << " cash " << units(p.cash.value())
            << " net " << units(Valuation::netWorth(s, p).value()) << " score " << p.creditScore
            << " wb " << p.wellbeing;
  for (const GoalStatus& g : Goals::evaluate(s, catalog, level))
    std::cout << " | " << goalText(g);
  // Star goals are listed apart from the level's own goals and carry an asterisk. Two-star goals
  // come first, then three-star goals, with the same mark for both.
  for (const auto* list : {&level.twoStarGoals, &level.threeStarGoals}) {
    for (const GoalStatus& g : Goals::evaluateAll(s, catalog, *list)) {
      std::cout << " | *" << goalText(g);
    }
  }
  if (!notes.empty()) {
    std::cout << " | notes:";
    for (const auto& n : notes)
      std::cout << " " << n;
  }
  // The report pointer is tested before its events are read, because a state may have no last
  // report.
  if (const auto* r = s.lastReport(); r && !r->events.empty()) {
    std::cout << " | events:";
    for (const auto& e : r->events)
      std::cout << " " << e;
  }
  std::cout << "\n";
  // Prices and listings go on indented lines of their own, so the month itself stays on one line
  // that is easy to compare with the next.
  if (world) {
    std::cout << "   prices:";
    for (const auto& [id, st] : s.world.stocks)
      std::cout << " " << id << "=" << units(st.price.value());
    std::cout << "\n   listings:";
    for (const Listing& l : s.world.listings) {
      std::cout << " #" << l.id << " " << l.typeId << " " << units(l.price.value())
                << (l.auction ? " auction" : "");
    }
    std::cout << "\n";
  }
}

// One line per script and seed: how it ended, its stars and month, and whether that is what the
// script claims (a lesson wins with its stars; a habit stays under its stars, and loses if told).
void printEnds(const GameEngine& engine, const std::string& level,
               const std::vector<std::int64_t>& seedsGiven) {
  const Catalog& catalog = engine.catalog();
  // The lesson path goes in without a check that the file exists, so that a level without a lesson
  // script shows up below as missing instead of being passed over.
  std::vector<std::filesystem::path> paths{content::lessonScriptPath(level)};
  for (const auto& path : content::habitScriptPaths(level))
    paths.push_back(path);
  for (const auto& path : paths) {
    if (!std::filesystem::exists(path)) {
      std::cout << path.filename().string() << ": missing\n";
      continue;
    }
    const content::Script script = content::loadScript(path);
    const auto name = content::parseScriptFileName(path);
    // The label comes from the file name, while the rules applied below follow the habit sentence
    // inside the script. A habit script needs both.
    const std::string label = name && !name->habit.empty() ? "habit " + name->habit : "lesson";
    if (script.isHabit()) std::cout << label << ": " << script.habit << "\n";
    // Seeds from the command line replace the seeds of every script of the level, the lesson
    // included.
    const std::vector<std::int64_t> seeds =
        seedsGiven.empty() ? content::seedsFor(script, catalog) : seedsGiven;
    for (std::int64_t seed : seeds) {
      const content::PlayLog log = content::play(engine, script, seed);
      const GameState& s = *log.state;
      const bool won = s.status == GameStatus::won;
      // A run with any recorded problem fails its claim, however many stars it earned, since the
      // script was not played as written.
      bool asClaimed = log.problems.empty();
      if (script.isHabit()) {
        // Without maxStars the cap is two stars, and three stars fail whatever cap the script
        // sets. With "loses", a win fails even when it earns few stars.
        asClaimed = asClaimed && s.stars <= script.maxStars.value_or(2) && s.stars < 3 &&
                    !(script.loses && won);
      } else {
        // Stars alone are not enough: a game still being played when the script's last month
        // passes has not been won, so the lesson fails.
        asClaimed = asClaimed && won && s.stars >= script.minStars;
      }
      std::cout << "  " << label << " seed " << seed << ": " << nameOf(s.status) << " "
                << s.endReason.value_or("-") << " stars " << s.stars << " month " << s.month
                << (log.problems.empty() ? "" : " refused " + std::to_string(log.problems.size()))
                << (asClaimed ? "" : "  << not as claimed") << "\n";
    }
  }
}

// The list is taken by value because an empty one is filled here with the visible levels.
void printBattery(const GameEngine& engine, std::vector<std::string> levels, int threads) {
  if (levels.empty()) levels = content::visibleLevelIds();
  int over = 0;
  // Two timers run, this one for the whole battery and one for each level. The steady clock keeps
  // both right when the system time is changed.
  const auto began = std::chrono::steady_clock::now();
  for (const std::string& level : levels) {
    const auto start = std::chrono::steady_clock::now();
    const content::BatteryReport report = content::runBattery(engine, level, threads);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Adds up over the levels, so a strategy over the allowance on two levels counts twice.
    over += static_cast<int>(report.overAllowance().size());
    std::cout << content::batteryTable(report) << "  " << content::batterySummary(report) << " ("
              << took.count() << " s)\n";
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  std::cout << levels.size() << " levels, " << over << " strategies over the allowance, "
            << took.count() << " s on " << threads << " threads\n";
}

// Each metric of the registry as the lesson and the strategy end each battery seed, marking a
// metric whose values for the two never overlap: a goal on it could tell them apart.
void printMetrics(const GameEngine& engine, const std::string& level, const std::string& name) {
  const Catalog& catalog = engine.catalog();
  const content::Script lesson = content::loadScript(content::lessonScriptPath(level));
  std::optional<content::Player> trick;
  // The name must match in full, without the "prefix*" form that allowances accept. Strategies are
  // built for this level and its lesson, so a name may exist on one level and not on another.
  for (content::Strategy& s : content::strategiesFor(catalog, catalog.level(level), lesson)) {
    if (s.name == name) trick = std::move(s.player);
  }
  // Thrown before any game is played; main() prints the message and returns 1.
  if (!trick) throw std::runtime_error("no strategy " + name + " on " + level);
  // Index 0 holds the lesson's final states and index 1 the strategy's, both in seed order. The
  // columns printed below rely on that order to line up with the seeds in the heading.
  std::vector<std::shared_ptr<const GameState>> ends[2];
  for (std::int64_t seed : content::kBatterySeeds) {
    ends[0].push_back(content::play(engine, lesson, seed).state);
    ends[1].push_back(content::playAs(engine, level, *trick, seed).state);
  }
  // %g keeps six significant digits, so 1234567 prints as 1.23457e+06. The comparison below uses
  // the full values, and two cells that look equal may still differ.
  const auto cell = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  std::cout << level << ": lesson against " << name << " at the end, seeds";
  for (std::int64_t seed : content::kBatterySeeds)
    std::cout << " " << seed;
  std::cout << "\n";
  for (const MetricDef& def : Metrics::registry()) {
    // The bounds start far outside the expected values, so the first state sets both the lowest
    // and the highest.
    double lo[2] = {1e300, 1e300};
    double hi[2] = {-1e300, -1e300};
    std::string rows[2];
    for (int who = 0; who < 2; ++who) {
      for (const auto& state : ends[who]) {
        const double v = def.value(*state, catalog, state->player());
        lo[who] = std::min(lo[who], v);
        hi[who] = std::max(hi[who], v);
        rows[who] += " " + cell(v);
      }
    }
    // Ranges that merely touch are not apart. A lesson ending at 3 to 5 against a strategy at 5 to
    // 8 gets no mark, since 5 < 5 is false; against 6 to 8 it does, since 5 < 6. Either side may
    // be the higher one.
    const bool apart = lo[0] > hi[1] || hi[0] < lo[1];
    std::cout << (apart ? "* " : "  ") << def.key << "\n      lesson:" << rows[0]
              << "\n      trick: " << rows[1] << "\n";
  }
  std::cout << "stars lesson:";
  for (const auto& state : ends[0])
    std::cout << " " << state->stars << "/m" << state->month;
  std::cout << "\nstars trick: ";
  for (const auto& state : ends[1])
    std::cout << " " << state->stars << "/m" << state->month;
  std::cout << "\n";
}

// Returns 2 for wrong usage and 0 once a mode has run. A script that does not end as claimed, or a
// strategy over the allowance, shows only in the output and not in the exit code.
int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: content_probe check | play <script.json> [seed] | idle <level> [seed]"
                 " | ends <level> [seed...] | battery [level...] | metrics <level> <strategy>"
                 " [--world] [--threads N]\n";
    return 2;
  }
  const std::string mode = argv[1];
  bool world = false;
  int threads = 3;
  std::vector<std::string> args;
  // Options may stand anywhere after the mode; what is left keeps its order, and the modes read it
  // by position. The i + 1 < argc test keeps the step to the thread count inside argv, and a count
  // of 0 or less becomes 1.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--world") == 0)
      world = true;
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::max(1, std::stoi(argv[++i]));
    else
      args.emplace_back(argv[i]);
  }
  const auto catalog = content::shippedCatalog();
  if (mode == "check") {
    std::cout << "loaded: " << catalog->levels.size() << " levels, " << catalog->chapters.size()
              << " chapters, " << catalog->companies.size() << " companies, "
              << catalog->funds.size() << " funds, " << catalog->events.size() << " events, "
              << catalog->achievements.size() << " achievements, " << catalog->glossary.size()
              << " glossary entries, " << catalog->translations.languages().size()
              << " translations\n";
    return 0;
  }
  const GameEngine engine(catalog);
  // A mode that lacks its arguments matches none of these branches and ends at the error message
  // further down, together with unknown modes.
  if (mode == "ends" && !args.empty()) {
    std::vector<std::int64_t> seeds;
    // args[0] is the level, so the seeds begin at index 1.
    for (std::size_t i = 1; i < args.size(); ++i)
      seeds.push_back(std::stoll(args[i]));
    printEnds(engine, args[0], seeds);
    // The battery is given no seeds here, so seeds on the command line change the script lines
    // above but not this summary.
    std::cout << content::batterySummary(content::runBattery(engine, args[0], threads)) << "\n";
    return 0;
  }
  if (mode == "battery") {
    printBattery(engine, args, threads);
    return 0;
  }
  if (mode == "metrics" && args.size() == 2) {
    printMetrics(engine, args[0], args[1]);
    return 0;
  }
  content::Script script;
  if (mode == "play" && !args.empty()) {
    // The path is used as given, so a draft script can be tried from any folder; the level comes
    // from its JSON and not from its file name.
    script = content::Script::fromJson(parseJson(content::readTextFile(args[0])));
  } else if (mode == "idle" && !args.empty()) {
    script = content::Script::idle(args[0]);
  } else {
    std::cerr << "unknown mode or missing argument\n";
    return 2;
  }
  std::vector<std::int64_t> seeds = content::seedsFor(script, *catalog);
  // One seed on the command line replaces the whole list, and the game is then played once.
  if (args.size() > 1) seeds = {std::stoll(args[1])};
  for (std::int64_t seed : seeds) {
    std::cout << "== " << script.level << " seed " << seed << "\n";
    // The observer prints while the game is running, so the month lines come before the result
    // line. It borrows the catalog and the world flag, which both outlive the call.
    const content::PlayLog log = content::play(
        engine, script, seed, [&](const GameState& s, const std::vector<std::string>& notes) {
          printMonth(*catalog, s, notes, world);
        });
    const GameState& s = *log.state;
    std::cout << "-> " << nameOf(s.status) << " " << s.endReason.value_or("-") << " month "
              << s.month << " stars " << s.stars << "\n";
    // Problems are gathered during play and listed after the result, not beside the month in which
    // they arose.
    for (const auto& p : log.problems)
      std::cout << "   problem: " << p << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Exceptions from loading, parsing or number conversion end here as one line on the error
    // stream, with code 1 to set them apart from the 2 of wrong usage.
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
