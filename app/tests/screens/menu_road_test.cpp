// The menus' roads, driven as a player drives them: only through the controls of the real
// application, found by their keys. The campaign road plays the first level with the lesson
// script its content test plays, so the win survives the level being retuned.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <map>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "commands/commands.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "goals/goals.h"
#include "screens/campaign_map.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/app_road.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::TestApp;
using testing_support::waitUntil;

// The part of a level's lesson script that a player's session can follow: for each month the
// commands to send ("do" must be accepted, "try" may be refused) and the options to choose.
// References to the state ("$...") are the content tests' own; a script that uses them is
// reported rather than guessed at.
struct LessonStep {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::vector<GoalDef> when;
  std::vector<std::pair<Json, bool>> commands;  // the command, whether it must be accepted
};

struct LessonScript {
  std::vector<LessonStep> steps;
  std::map<std::string, std::string> choices;  // event id → option id
  std::int64_t minStars = 1;                   // what the content test wins with at least
};

bool usesReferences(const Json& command) {
  for (const auto& [key, value] : command.items())
    if (value.is_string() && value.get<std::string>().starts_with('$')) return true;
  return false;
}

LessonScript readLessonScript(const std::string& levelId) {
  QFile file(QStringLiteral(MORVANE_SOURCE_DIR "/packages/game_content/tests/playthroughs/") +
             qs(levelId) + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no lesson script for " << levelId;
    return {};
  }
  const Json script = Json::parse(file.readAll().toStdString());
  LessonScript out;
  out.minStars = script.value("minStars", std::int64_t{1});
  if (script.contains("choices"))
    for (const auto& [event, option] : script["choices"].items())
      out.choices.emplace(event, option.get<std::string>());
  for (const Json& raw : script.value("steps", Json::array())) {
    LessonStep step;
    step.from =
        raw.contains("month") ? raw["month"].get<std::int64_t>() : raw["from"].get<std::int64_t>();
    step.to = raw.contains("month") ? step.from : raw["to"].get<std::int64_t>();
    for (const Json& goal : raw.value("when", Json::array()))
      step.when.push_back(GoalDef::fromJson(goal));
    for (const auto& [list, must] : {std::pair{"do", true}, std::pair{"try", false}})
      for (Json command : raw.value(list, Json::array())) {
        EXPECT_FALSE(usesReferences(command))
            << levelId << ": the menu road cannot resolve " << command.dump();
        if (!command.contains("playerId")) command["playerId"] = "p1";
        step.commands.emplace_back(std::move(command), must);
      }
    out.steps.push_back(std::move(step));
  }
  return out;
}

class MenuRoad : public testing_support::AppRoad {
 protected:
  void SetUp() override {
    // A player who has been through the tutorial and has won no level yet.
    context().progress().setTutorialDone(true).waitForFinished();
    open();
    root_->show();
    ASSERT_TRUE(afterQueuedWork());
  }

  // The widget under the key that a player can use now, if any: not one under a dialog.
  template <typename W = QAbstractButton>
  W* shown(const QString& key) {
    QWidget* top = topOverlay();
    for (auto* widget : root_->findChildren<W*>(key))
      if (widget->isVisible() && widget->isEnabled() && (!top || top->isAncestorOf(widget)))
        return widget;
    return nullptr;
  }
  void press(const QString& key) {
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = shown(key)) != nullptr; })) << key;
    button->click();
    ASSERT_TRUE(afterQueuedWork());
  }

  // The first level of the campaign and the level that waits for it.
  std::pair<const LevelDef*, const LevelDef*> firstLevels() {
    const Catalog& catalog = context().catalog();
    std::vector<const ChapterDef*> chapters;
    for (const ChapterDef& chapter : catalog.chapters)
      if (chapter.id != "free") chapters.push_back(&chapter);
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const auto* a, const auto* b) { return a->order < b->order; });
    const LevelDef* first = catalog.levelsInChapter(chapters.front()->id).front();
    const LevelDef* next = nullptr;
    for (const LevelDef& level : catalog.levels)
      if (level.requires_ == first->id && !level.hidden) next = &level;
    return {first, next};
  }

  // The script's option for the oldest pending decision when it is offered, else the first.
  std::string scriptedOption(const LessonScript& script) {
    const PendingDecision& decision = state()->decisions.front();
    const auto it = script.choices.find(decision.eventId);
    for (const DecisionOption& option : decision.options)
      if (it != script.choices.end() && option.id == it->second) return option.id;
    return decision.options.empty() ? std::string() : decision.options.front().id;
  }

  // Plays the running level as its lesson script says, through the game screen: the script's
  // commands once a month, then the end-month button; month reports closed, decisions answered
  // in their dialog and shortfalls covered. Stops when the level's result shows.
  void playLesson(const LessonScript& script) {
    const Catalog& catalog = context().catalog();
    std::int64_t planned = 0;
    for (int turn = 0; turn < 600 && !shown(QStringLiteral("resultMap")); ++turn) {
      ASSERT_TRUE(afterQueuedWork());
      if (auto* done = shown(QStringLiteral("reportDone"))) {
        done->click();
      } else if (state() && !state()->decisions.empty()) {
        // The dialog opens once the report is closed; until then there is nothing to press.
        if (auto* button = shown(QStringLiteral("option:") + qs(scriptedOption(script))))
          button->click();
      } else if (auto* cover = shown(QStringLiteral("shortfall:liquidate"))) {
        cover->click();
      } else if (auto* miss = shown(QStringLiteral("shortfall:defaultPayment"))) {
        miss->click();
      } else if (!topOverlay() && state() && state()->status == GameStatus::playing &&
                 state()->month != planned) {
        planned = state()->month;
        for (const LessonStep& step : script.steps) {
          if (planned < step.from || planned > step.to) continue;
          const bool due = std::all_of(step.when.begin(), step.when.end(), [&](const GoalDef& g) {
            return Goals::evaluateOne(*state(), catalog, g).met;
          });
          if (!due) continue;
          for (const auto& [json, must] : step.commands) {
            if (state()->status != GameStatus::playing) break;
            const bool accepted = runCommand(context(), root_.get(), Command::fromJson(json));
            EXPECT_TRUE(accepted || !must) << "month " << planned << ": " << json.dump();
          }
        }
      } else if (auto* end = shown(QStringLiteral("endMonth"))) {
        end->click();
      }
    }
  }
};

TEST_F(MenuRoad, CampaignFromALockedLevelToTheFirstWinAndTheNextLevelOpen) {
  const auto [first, next] = firstLevels();
  ASSERT_TRUE(first && next);
  const QString firstKey = QStringLiteral("level:") + qs(first->id);
  const QString nextKey = QStringLiteral("level:") + qs(next->id);

  press(QStringLiteral("title.campaign"));
  ASSERT_EQ(location(), QStringLiteral("/campaign"));
  auto* locked = shown<LevelNode>(nextKey);
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->isLocked());
  EXPECT_EQ(locked->stars(), 0);

  // A locked level names the level to finish first, and starts nothing.
  press(nextKey);
  const std::string notice =
      lockedText(context().texts(), context().catalog(), *next, context().language().get());
  EXPECT_EQ(OverlayHost::of(root_.get())->message(), qs(notice));
  EXPECT_NE(notice.find(context().resolve(first->title)), std::string::npos) << notice;
  EXPECT_EQ(location(), QStringLiteral("/campaign"));
  EXPECT_FALSE(state());

  press(firstKey);
  ASSERT_EQ(location(), QStringLiteral("/level/") + qs(first->id));
  press(QStringLiteral("briefing.start"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(state());
  EXPECT_EQ(state()->levelId, first->id);

  const LessonScript script = readLessonScript(first->id);
  playLesson(script);
  ASSERT_TRUE(shown(QStringLiteral("resultMap"))) << "the level did not end";
  ASSERT_EQ(state()->status, GameStatus::won) << "month " << state()->month;
  const auto stars = static_cast<int>(state()->stars);
  // Played through the screens, the script wins what it wins in the content test.
  ASSERT_GE(stars, std::max<std::int64_t>(script.minStars, 1));
  auto* title = shown<QLabel>(QStringLiteral("result.title"));
  auto* starRow = shown<QWidget>(QStringLiteral("result.stars"));
  ASSERT_TRUE(title && starRow);
  EXPECT_EQ(title->text(), qs(context().texts().resultWon()));
  EXPECT_EQ(starRow->accessibleName(), qs(context().texts().campaignStarsLabel(stars, 3)));
  EXPECT_TRUE(shown(QStringLiteral("resultNext"))) << "a won level with a level after it";

  press(QStringLiteral("resultMap"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/campaign"); }));
  EXPECT_FALSE(state());
  EXPECT_EQ(context().progress().value().starsOf(first->id), stars);
  auto* won = shown<LevelNode>(firstKey);
  auto* opened = shown<LevelNode>(nextKey);
  ASSERT_TRUE(won && opened);
  EXPECT_EQ(won->stars(), stars);
  EXPECT_FALSE(opened->isLocked());
  EXPECT_TRUE(opened->isCurrent());

  // The level now open goes to its briefing like any other.
  press(nextKey);
  EXPECT_EQ(location(), QStringLiteral("/level/") + qs(next->id));
}

TEST_F(MenuRoad, FreePlayStartsTheCustomGameThatWasSetUp) {
  press(QStringLiteral("title.free"));
  ASSERT_EQ(location(), QStringLiteral("/free"));
  press(QStringLiteral("customGame"));
  ASSERT_EQ(location(), QStringLiteral("/free/custom"));

  // A salary of 6,000 a month, a personal loan and a card balance.
  auto* salary = shown<StepSlider>(QStringLiteral("customSalary"));
  ASSERT_TRUE(salary);
  salary->setValue(50);
  ASSERT_EQ(salary->current(), 6000);
  press(QStringLiteral("debt:heavy"));
  press(QStringLiteral("customStart"));
  ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/play"); }));

  ASSERT_TRUE(state());
  EXPECT_EQ(context().session().get()->slotId, "custom");
  EXPECT_TRUE(state()->customLevel);
  EXPECT_EQ(state()->status, GameStatus::playing);
  EXPECT_EQ(state()->month, 1);
  // The game started from the setup, which travels with it in its save.
  const Json& start = state()->customLevel->map().at("start");
  EXPECT_EQ(start.at("salary"), 6000);
  EXPECT_EQ(start.at("creditScore"), 610);
  const PlayerState& player = state()->player();
  EXPECT_EQ(player.salary, Money::units(6000));
  ASSERT_EQ(player.loans.size(), 1u);
  EXPECT_EQ(player.loans.front().kind, "personal");
  EXPECT_EQ(player.loans.front().principal, Money::units(18000));
  // The card's opening balance, less the minimum its first statement took.
  ASSERT_TRUE(player.card);
  EXPECT_GT(player.card->balance, Money::units(3000));
  // What the game screen shows is the new game, saved in its slot.
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<SlotMeta>& slots = context().slots().get().slots;
    return std::any_of(slots.begin(), slots.end(),
                       [](const SlotMeta& slot) { return slot.slotId == "custom"; });
  }));
}

}  // namespace
}  // namespace morvane
