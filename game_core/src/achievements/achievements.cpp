/*
 * Decides which achievements a step of play has newly met, and computes the career figures some of
 * them depend on. A check first derives facts shared by all conditions: whether the level counts,
 * the month report the step wrote and the choice it made. It then tests each locked achievement's
 * condition against them, and in a second pass grants those that require all the others. No state
 * is kept between calls, so the caller must pass in what is already unlocked and store what comes
 * back.
 */
#include "achievements/achievements.h"

#include "goals/goals.h"

namespace morvane {
namespace {

// How a command condition compares values: texts as they are, numbers in their shortest
// form (a real always with a decimal point), truth values as words, nothing as "null".
std::string textForm(const Json* v) {
  // An absent field and a JSON null give the same text, so a condition value of null also matches
  // a command without that field. Likewise the text "5" matches the number 5.
  if (!v || v->is_null()) return "null";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number_float()) return formatReal(v->get<double>());
  // The unsigned test must come before the integer one: the JSON library counts unsigned numbers
  // as integers too, and values above the signed range would come out wrong.
  if (v->is_number_unsigned()) return std::to_string(v->get<std::uint64_t>());
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  return canonicalJson(*v);
}

// A custom level carried by the state decides before the catalog is asked. A level id the catalog
// does not know counts as not hidden.
bool levelIsHidden(const Catalog& catalog, const GameState& state) {
  if (state.customLevel) return state.customLevel->level().hidden;
  const LevelDef* level = catalog.levels.find(state.levelId);
  return level && level->hidden;
}

// The month report written by this step, if it wrote one.
const MonthReport* newReport(const AchievementStep& step) {
  if (!step.after || !step.command || !step.command->is<EndTurn>()) return nullptr;
  const MonthReport* last = step.after->lastReport();
  if (!last || !step.before) return last;
  // A changed count is proof of a new report. With equal counts the months of the last reports
  // decide, which also catches a list that changed its last entry but not its length.
  if (step.before->reports.size() != step.after->reports.size()) return last;
  const MonthReport* previous = step.before->lastReport();
  if (!previous || previous->month != last->month) return last;
  return nullptr;
}

struct Choice {
  std::string event;
  std::string option;
};

// The command names just the decision, so the event it belongs to is looked up among the decisions
// pending before the step. Without a match there is no choice, and choice conditions fail.
std::optional<Choice> choiceOf(const AchievementStep& step) {
  if (!step.before || !step.command) return std::nullopt;
  const ResolveDecision* resolve = step.command->getIf<ResolveDecision>();
  if (!resolve) return std::nullopt;
  for (const PendingDecision& d : step.before->decisions) {
    if (d.id == resolve->decisionId) return Choice{d.eventId, resolve->optionId};
  }
  return std::nullopt;
}

bool goalHolds(const Catalog& catalog, const GameState& state, const GoalDef& goal) {
  const MetricDef* metric = Metrics::find(goal.metric);
  // A metric name that is not known makes the goal fail instead of raising an error.
  if (!metric) return false;
  const double value = metric->value(state, catalog, state.player());
  return Goals::compare(goal.op, value, Goals::targetOf(goal));
}

// A note may carry a detail after a colon: wanted "bonus" matches "bonus" and "bonus:12" but not
// "bonus2". The length test keeps the index of the colon inside the text.
bool noteMatches(const std::string& note, const std::string& wanted) {
  return note == wanted ||
         (note.size() > wanted.size() && note.compare(0, wanted.size(), wanted) == 0 &&
          note[wanted.size()] == ':');
}

// Joins the lambdas into one visitor with an overload for each condition kind. None of them is
// generic, so a new kind will not compile until it is handled here.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::vector<std::string> Achievements::check(const Catalog& catalog,
                                             const std::set<std::string, std::less<>>& unlocked,
                                             const AchievementStep& step) {
  // Play on a hidden level meets no condition that looks at the game; career conditions do not ask
  // for this flag.
  const bool counts = step.after && !levelIsHidden(catalog, *step.after);
  const MonthReport* report = newReport(step);
  const std::optional<Choice> choice = choiceOf(step);
  std::set<std::string, std::less<>> found;

  for (const AchievementDef& a : catalog.achievements) {
    if (unlocked.count(a.id)) continue;
    const bool met = std::visit(
        Overloaded{
            [&](const StateCondition& c) {
              if (!counts) return false;
              for (const GoalDef& g : c.all) {
                if (!goalHolds(catalog, *step.after, g)) return false;
              }
              return true;
            },
            [&](const NoteCondition& c) {
              if (!counts || !report) return false;
              for (const std::string& n : report->notes) {
                if (noteMatches(n, c.note)) return true;
              }
              return false;
            },
            [&](const EventCondition& c) {
              if (!counts || !report) return false;
              for (const std::string& e : report->events) {
                if (e == c.event) return true;
              }
              return false;
            },
            [&](const ChoiceCondition& c) {
              return counts && choice && choice->event == c.event && choice->option == c.option;
            },
            [&](const CommandCondition& c) {
              // The condition's fields need to match, while further fields of the command are
              // ignored. Since toJson is used, "playerId" can be matched as well.
              if (!counts || !step.command || step.command->type() != c.type) return false;
              const Json json = step.command->toJson();
              for (const auto& [key, value] : c.fields.items()) {
                const auto it = json.find(key);
                if (textForm(it == json.end() ? nullptr : &*it) != textForm(&value)) return false;
              }
              return true;
            },
            [&](const EndCondition& c) {
              // Holds just for the step that leaves the playing status, so a game that had already
              // ended does not meet it again. A missing end reason compares as empty text.
              return counts && step.before && step.before->status == GameStatus::playing &&
                     step.after->status != GameStatus::playing &&
                     step.after->endReason.value_or("") == c.reason;
            },
            [&](const CareerCondition& c) {
              return step.career &&
                     Goals::compare(c.op, careerValue(catalog, *step.career, c.stat), c.value);
            },
            [](const AllAchievementsCondition&) { return false; },
        },
        a.when.kind);
    if (met) found.insert(a.id);
  }

  // Looks into `found` by reference. The second pass collects into its own set, so granting one
  // completion cannot affect another, whatever their catalog order; completions also do not wait
  // for each other.
  auto known = [&](const std::string& id) { return unlocked.count(id) || found.count(id); };
  std::set<std::string, std::less<>> completions;
  for (const AchievementDef& a : catalog.achievements) {
    if (!std::holds_alternative<AllAchievementsCondition>(a.when.kind) || known(a.id)) continue;
    bool all = true;
    for (const AchievementDef& other : catalog.achievements) {
      if (!std::holds_alternative<AllAchievementsCondition>(other.when.kind) && !known(other.id)) {
        all = false;
        break;
      }
    }
    if (all) completions.insert(a.id);
  }
  found.insert(completions.begin(), completions.end());

  // The set is sorted by id, so the catalog is walked again to return the ids in its order.
  std::vector<std::string> out;
  for (const AchievementDef& a : catalog.achievements) {
    if (found.count(a.id)) out.push_back(a.id);
  }
  return out;
}

double Achievements::careerValue(const Catalog& catalog, const CareerStats& career,
                                 std::string_view stat) {
  auto starsOf = [&](std::string_view id) -> std::int64_t {
    const auto it = career.stars.find(id);
    return it == career.stars.end() ? 0 : it->second;
  };
  // The prefix "level:" is 6 characters long and "chapter:" is 8, so "level:intro" looks up
  // "intro". A level without an entry has 0 stars.
  if (stat.starts_with("level:")) return static_cast<double>(starsOf(stat.substr(6)));
  if (stat.starts_with("chapter:")) {
    const std::vector<const LevelDef*> levels = catalog.levelsInChapter(stat.substr(8));
    // An unknown or empty chapter is not complete, though the loop below would find no unfinished
    // level in it.
    if (levels.empty()) return 0.0;
    for (const LevelDef* l : levels) {
      if (starsOf(l->id) < 1) return 0.0;
    }
    return 1.0;
  }
  // Hidden and free-play levels stay out of all three counts. Campaign levels with 3, 1 and 0
  // stars give campaign 3, won 2 and three 1, so "campaignComplete" is 0.
  std::int64_t campaign = 0, won = 0, three = 0;
  for (const LevelDef& l : catalog.levels) {
    if (l.hidden || l.freePlay) continue;
    ++campaign;
    const std::int64_t s = starsOf(l.id);
    if (s >= 1) ++won;
    if (s >= 3) ++three;
  }
  if (stat == "levelsWon") return static_cast<double>(won);
  if (stat == "threeStars") return static_cast<double>(three);
  if (stat == "monthsPlayed") return static_cast<double>(career.monthsPlayed);
  if (stat == "gamesStarted") return static_cast<double>(career.gamesStarted);
  if (stat == "campaignComplete") return won == campaign ? 1.0 : 0.0;
  if (stat == "campaignThreeStars") return three == campaign ? 1.0 : 0.0;
  return 0.0;
}

std::string StoreIds::steam(std::string_view achievementId) {
  std::string id = "ACH_";
  // Converts a to z by hand, independent of the locale; digits and underscores stay, so
  // "first_win" becomes "ACH_FIRST_WIN".
  for (char c : achievementId)
    id += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return id;
}

}  // namespace morvane
