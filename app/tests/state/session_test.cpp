/*
 * Tests how a running game session behaves toward everything around it. A dispatched command goes
 * to the engine; the result becomes the session's new state and then shows up as sounds,
 * achievements, progress and, for month ends and wins, a save. The first group checks the choice
 * of sounds as a plain function, and the rest drive a whole application context, mostly with a
 * repository in memory and a fake clock. Month end saves wait for that clock, so a test has to
 * advance it, flush or save explicitly before it can expect the write. The tests near the end use
 * real files, some slowed or gated, to check the order in which things reach the disk.
 */
#include "state/session.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "audio/step_sounds.h"
#include "finance/valuation.h"
#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "state/progress_notifier.h"
#include "state/session_fixture.h"
#include "stores/achievement_toasts.h"
#include "support/test_app.h"

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

using testing_support::failureShown;
using testing_support::finishes;
using testing_support::MemoryRepository;
using testing_support::PlayedSound;
using testing_support::SessionWorld;
using testing_support::waitUntil;
using testing_support::WarningLog;

// Serves as level and as slot name alike, since a game is stored in the slot named after its
// level.
constexpr const char* kLevel = "first_tarnel";

template <std::size_t... I>
std::vector<Command> oneOfEachKind(std::index_sequence<I...>) {
  // Builds each alternative of the command variant by its index, with default contents. A command
  // kind added to the variant is picked up here without anyone editing a list.
  return {Command("p1", CommandVariant(std::in_place_index<I>))...};
}

std::vector<Command> oneOfEachKind() {
  return oneOfEachKind(std::make_index_sequence<std::variant_size_v<CommandVariant>>());
}

std::vector<std::string> tagsOf(const std::vector<Command>& commands) {
  std::vector<std::string> tags;
  for (const Command& c : commands)
    tags.emplace_back(c.type());
  return tags;
}

std::vector<PlayedSound> cuesAsPlayed(const std::vector<SoundCue>& cues) {
  std::vector<PlayedSound> out;
  for (const SoundCue& c : cues)
    out.push_back({c.sound, c.delayMs, c.haptic});
  return out;
}

const Command kEndTurn("p1", EndTurn{});
const Command kOpenRd("p1", OpenRd{Money::units(400), 12});

// Answers the month's decisions the way the level's playthrough does.
void answerDecisions(SessionNotifier& session) {
  // Two events get a fixed answer by name and any other takes its first option, which keeps
  // playthroughs repeatable.
  const std::map<std::string, std::string> choices{{"gym_membership", "skip"},
                                                   {"side_gig", "decline"}};
  while (!session.get()->state->decisions.empty()) {
    // The front decision is looked up again on each pass because answering it gives the session a
    // new state. The loop ends when none are left, so an accepted answer has to remove its
    // decision.
    const PendingDecision& d = session.get()->state->decisions.front();
    std::string option = d.options.front().id;
    if (const auto it = choices.find(d.eventId); it != choices.end()) option = it->second;
    ASSERT_TRUE(session.dispatch(Command("p1", ResolveDecision{d.id, option})).empty());
  }
}

// Ends the month and runs the event loop until it has ended: a month end asked for while the
// last one's save is unwritten waits for it.
::testing::AssertionResult endsMonth(SessionNotifier& session) {
  // The month is noted before the dispatch, since the wait below recognises the end of the month
  // by the number having changed. A refusal is reported by its code straight away and does not run
  // into the timeout.
  const std::int64_t before = session.get()->state->month;
  const std::vector<Violation> refused = session.dispatch(kEndTurn);
  if (!refused.empty()) return ::testing::AssertionFailure() << refused.front().code();
  if (!waitUntil([&] { return session.get() && session.get()->state->month != before; }))
    return ::testing::AssertionFailure() << "month " << before << " did not end";
  return ::testing::AssertionSuccess();
}

// ---- the sounds of a step

class StepSounds : public ::testing::Test {
 protected:
  // The world lives just long enough to make a game, and base is a copy that outlasts it. Its
  // reports are cleared so that the sounds depend on the reports a test adds itself.
  StepSounds() : base(testing_support::SessionWorld().context->engine().newGame(kLevel, 7)) {
    base.reports.clear();
  }
  GameState base;
};

TEST_F(StepSounds, EveryKindOfCommandPlaysTheSoundOfItsGroup) {
  // The three sets together with resolveDecision and endTurn are meant to cover each command kind.
  // The sounds are decided by group, so a new kind has to be put into one of them.
  const std::set<std::string> purchases{"buyStock", "buyFund",      "startSip",     "openFd",
                                        "openRd",   "enrollCourse", "buyInsurance", "buyProperty",
                                        "placeBid", "buyBusiness",  "buyBond",      "placeOrder"};
  const std::set<std::string> coins{"sellStock",   "redeemFund",   "breakFd",      "closeRd",
                                    "takeLoan",    "prepayLoan",   "payOverdue",   "payCard",
                                    "cashAdvance", "sellProperty", "sellBusiness", "sellBond"};
  const std::set<std::string> silent{
      "stopSip",         "coverShortfall", "openCard",    "closeCard", "setCardAutopay",
      "cancelInsurance", "setExpense",     "cancelOrder", "joinBoard", "leaveBoard"};
  // Without a month report and with positive cash a month end plays the month alone.
  for (const Command& command : oneOfEachKind()) {
    const std::string tag(command.type());
    std::vector<PlayedSound> expected;
    if (purchases.contains(tag)) expected = {{Sfx::purchase, 0, Haptic::light}};
    if (coins.contains(tag)) expected = {{Sfx::coin, 0, Haptic::light}};
    if (tag == "resolveDecision") expected = {{Sfx::tap, 0, std::nullopt}};
    if (tag == "endTurn") expected = {{Sfx::month, 0, std::nullopt}};
    // An empty expectation is accepted only for a kind listed as silent. Without this check a new
    // command that plays nothing would pass unnoticed.
    if (expected.empty()) {
      EXPECT_TRUE(silent.contains(tag)) << tag << " belongs to no group";
    }
    // The same state is given as before and after, so nothing but the command itself can cause a
    // sound: no report was added, and the status did not change.
    EXPECT_EQ(cuesAsPlayed(stepSounds(base, base, command)), expected) << tag;
  }
}

TEST_F(StepSounds, AMonthEndAddsPaydayForASalaryLineAndWarningForNegativeCash) {
  struct Case {
    std::vector<std::string> categories;
    std::int64_t cash;
    std::vector<PlayedSound> expected;
  };
  const PlayedSound month{Sfx::month, 0, std::nullopt};
  const PlayedSound payday{Sfx::payday, 250, Haptic::light};
  const PlayedSound warning{Sfx::warning, 700, std::nullopt};
  // The rows sit on the borders of the rules. Cash of -1 warns and 0 does not, "salaryAdvance" is
  // not taken for "salary", and a salary line gives payday wherever it stands in the report.
  const std::vector<Case> cases{
      {{"salary", "rent"}, 100, {month, payday}},
      {{"rent", "salary"}, -1, {month, payday, warning}},
      {{"rent"}, -500, {month, warning}},
      {{"salaryAdvance"}, 0, {month}},
      {{}, 0, {month}},
  };
  for (const Case& c : cases) {
    GameState after = base;
    MonthReport report;
    for (const std::string& category : c.categories)
      report.lines.push_back(ReportLine{category, Money(100), std::nullopt});
    // The report goes into the after state alone, as if this step had produced it. Payday is
    // expected from that added report and the warning from the cash set on the next line.
    after.addReport(report);
    after.player().cash = Money(c.cash);
    EXPECT_EQ(cuesAsPlayed(stepSounds(base, after, kEndTurn)), c.expected)
        << ::testing::PrintToString(c.categories) << " cash " << c.cash;
  }
}

TEST_F(StepSounds, AStepThatEndsTheLevelPlaysOnlyItsOutcome) {
  GameState won = base;
  won.status = GameStatus::won;
  // Negative cash and a salary line would add a warning and a payday to an ordinary month end.
  // They are set here to show that the outcome's sound replaces them.
  won.player().cash = Money(-100);
  MonthReport report;
  report.lines.push_back(ReportLine{"salary", Money(100), std::nullopt});
  won.addReport(report);
  GameState lost = won;
  lost.status = GameStatus::lost;
  // One command that ends the month, one that normally plays the purchase and one that is normally
  // silent: the outcome's sound must not depend on which of them ended the level.
  for (const Command& command : {kEndTurn, kOpenRd, Command("p1", SetExpense{})}) {
    EXPECT_EQ(cuesAsPlayed(stepSounds(base, won, command)),
              (std::vector<PlayedSound>{{Sfx::win, 0, Haptic::medium}}))
        << command.type();
    EXPECT_EQ(cuesAsPlayed(stepSounds(base, lost, command)),
              (std::vector<PlayedSound>{{Sfx::lose, 0, Haptic::medium}}))
        << command.type();
  }
}

// ---- the session

TEST(Session, WithoutAGameEveryCommandIsRefusedAsNoGameInSilence) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  for (const Command& command : {kEndTurn, kOpenRd}) {
    const std::vector<Violation> violations = session.dispatch(command);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations.front().code(), "noGame");
    EXPECT_TRUE(violations.front().params().empty());
  }
  EXPECT_TRUE(world.audio->played.empty());
  // Saving without a game is no error and gives a future that is already finished, so callers can
  // wait on it without asking first whether a game is open.
  EXPECT_TRUE(session.save().isFinished());
  SessionWorld::settle();
  EXPECT_TRUE(world.repository->writes.empty());
}

TEST(Session, StartingALevelCountsAGameAndWritesTheFirstSave) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  world.context->slots();  // a reader of the slot list, which learns of the save
  ASSERT_TRUE(
      waitUntil([&] { return world.context->slots().get().status == SlotList::Status::ready; }));
  // Taken after the list is ready, so that any listing from here on would be caused by the save
  // itself.
  const int listingsBefore = world.repository->listings;

  QFuture<void> started = session.start(kLevel);
  // The session holds the game as soon as start returns; the future stands for the first save, not
  // for the game being playable.
  ASSERT_TRUE(session.get());
  EXPECT_EQ(session.get()->slotId, kLevel);
  EXPECT_TRUE(session.get()->commands.empty());
  EXPECT_EQ(world.context->progress().value().gamesStarted, 1);
  EXPECT_EQ(world.context->progress().value().monthsPlayed, 0);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  EXPECT_EQ(failureShown(started), "<no failure>");

  ASSERT_EQ(world.repository->writes.size(), 1u);
  const MemoryRepository::Write& write = world.repository->writes.front();
  EXPECT_EQ(write.slotId, kLevel);
  EXPECT_EQ(write.meta.slotId, kLevel);
  EXPECT_EQ(write.meta.levelId, kLevel);
  EXPECT_EQ(write.meta.month, 1);
  EXPECT_EQ(write.meta.status, "playing");
  EXPECT_TRUE(parseIsoTime(write.meta.savedAt).has_value()) << write.meta.savedAt;
  const SaveGame saved = SaveCodec::decode(write.text);
  // The time is stored in the save's text and again in its summary, and the two have to be the
  // same reading.
  EXPECT_EQ(saved.savedAt, write.meta.savedAt);
  EXPECT_EQ(saved.state.levelId, kLevel);
  // The list takes the summary in without reading every slot again.
  EXPECT_TRUE(waitUntil([&] { return world.context->slots().get().slots.size() == 1; }));
  EXPECT_EQ(world.context->slots().get().slots.front(), write.meta);
  EXPECT_EQ(world.repository->listings, listingsBefore);
  EXPECT_TRUE(world.audio->played.empty()) << "a start makes no sound";
}

TEST(Session, StartingSomethingThatIsNoLevelFailsAndKeepsTheSession) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  // Keeps the pointer to the state, so the comparison below shows that the very same state is
  // still in place and not merely an equal one.
  const auto before = session.get()->state;

  EXPECT_EQ(failureShown(session.start("no_such_level")), "Unknown level no_such_level");
  // An array is not a level at all. The error must come back through the future, as with an
  // unknown level name, and neither attempt may count as a started game.
  EXPECT_NE(failureShown(session.startCustom(Json::array())), "<no failure>");
  EXPECT_EQ(session.get()->state, before);
  EXPECT_EQ(world.context->progress().value().gamesStarted, 1);
}

TEST(Session, ACustomGamePlaysInTheSlotNamedByItsLevel) {
  QFile file(
      QStringLiteral(MORVANE_SOURCE_DIR "/packages/game_content/assets/content/levels.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Json level = Json::parse(file.readAll().toStdString())["levels"][0];
  // The first shipped level is reused with another id, which shows that the slot takes its name
  // from the level's own id.
  level["id"] = "custom";
  SessionWorld world;
  SessionNotifier& session = world.context->session();

  QFuture<void> started = session.startCustom(level);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  EXPECT_EQ(failureShown(started), "<no failure>");
  EXPECT_EQ(session.get()->slotId, "custom");
  ASSERT_EQ(world.repository->writes.size(), 1u);
  EXPECT_EQ(world.repository->writes.front().slotId, "custom");
  EXPECT_EQ(world.context->progress().value().gamesStarted, 1);
}

TEST(Session, AMonthEndPlaysMonthThenAsksForPaydayAndWarningLaterAndSavesOnce) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  // Going out for more than the pay leaves the month with negative cash.
  const Command spend("p1", SetExpense{"fun", Money::units(6000)});
  ASSERT_TRUE(session.dispatch(spend).empty());
  ASSERT_TRUE(world.audio->played.empty()) << "changing an expense is silent";
  SessionWorld::settle();
  ASSERT_EQ(world.repository->writes.size(), 1u) << "only month ends save";

  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  // Only the month's sound is due at once; payday is asked for 250 ms later and the warning after
  // 700 ms. The delays are passed to the audio, so all three calls are already recorded when
  // dispatch returns.
  EXPECT_EQ(world.audio->played, (std::vector<PlayedSound>{{Sfx::month, 0, std::nullopt},
                                                           {Sfx::payday, 250, Haptic::light},
                                                           {Sfx::warning, 700, std::nullopt}}));
  EXPECT_TRUE(session.get()->state->player().cash.isNegative());
  EXPECT_EQ(session.get()->state->month, 2);
  EXPECT_EQ(world.context->progress().value().monthsPlayed, 1);

  // The fake clock has not moved, so the month end's save is still waiting for its delay. Flushing
  // sends it to the repository, which makes two writes with the one from the start.
  ASSERT_TRUE(finishes(session.closeAndFlush()));
  ASSERT_EQ(world.repository->writes.size(), 2u);
  // The saved commands include the expense that caused no save of its own: it is carried to the
  // disk by the next month end.
  const SaveGame saved = SaveCodec::decode(world.repository->writes.back().text);
  EXPECT_EQ(saved.state.month, 2);
  EXPECT_EQ(tagsOf(saved.commands), (std::vector<std::string>{"setExpense", "endTurn"}));
  EXPECT_EQ(world.repository->writes.back().meta.month, 2);
}

TEST(Session, ARefusedCommandPlaysDeniedAndChangesNothing) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  // A copy of the session whose state pointer is compared later. A refused command must leave that
  // pointer alone, add nothing to the commands and leave progress as it was.
  const GameSession before = *session.get();
  const Progress progressBefore = world.context->progress().value();

  // Shares are not yet open on the first level.
  const Command buy("p1", BuyStock{"arbor", 10});
  const std::vector<Violation> violations = session.dispatch(buy);
  ASSERT_FALSE(violations.empty());
  // The session must hand on the engine's own list of violations, unchanged, for the state the
  // command was tried on.
  EXPECT_EQ(violations, world.context->engine().validate(*before.state, buy));
  EXPECT_EQ(world.audio->played, (std::vector<PlayedSound>{{Sfx::denied, 0, std::nullopt}}));
  EXPECT_EQ(session.get()->state, before.state);
  EXPECT_EQ(session.get()->commands.size(), before.commands.size());
  EXPECT_EQ(world.context->progress().value(), progressBefore);
  EXPECT_TRUE(world.context->achievementToasts().queue().empty());
  SessionWorld::settle();
  EXPECT_EQ(world.repository->writes.size(), 1u);
}

TEST(Session, BuyingPlaysPurchaseWithALightPulseAndDoesNotSave) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  ASSERT_TRUE(session.dispatch(kOpenRd).empty());
  EXPECT_EQ(world.audio->played, (std::vector<PlayedSound>{{Sfx::purchase, 0, Haptic::light}}));
  EXPECT_EQ(tagsOf(session.get()->commands), (std::vector<std::string>{"openRd"}));
  // Opening the deposit unlocks an achievement in the same step, although nothing is saved until a
  // month end or an explicit save.
  EXPECT_EQ(world.context->achievementToasts().queue(), (std::vector<std::string>{"first_rd"}));
  SessionWorld::settle();
  EXPECT_EQ(world.repository->writes.size(), 1u);
}

TEST(Session, TheWinningStepPlaysOnlyTheWinSavesOnceAndRecordsTheStars) {
  // Stars already higher than the win's stay; without any the win's are stored.
  for (const std::optional<std::int64_t> earlier :
       {std::optional<std::int64_t>(), std::optional<std::int64_t>(5)}) {
    // The earlier stars are put in before the world is built, because the context takes its
    // progress from the start value. The run with 5 shows that the win does not lower them, and
    // the run without any shows that the win's own stars are stored.
    Progress progress;
    if (earlier) progress.stars.emplace_back(kLevel, *earlier);
    SessionWorld world(progress);
    SessionNotifier& session = world.context->session();
    ASSERT_TRUE(finishes(session.start(kLevel)));
    // Deposits held long enough and the net worth come first, from a fixed deposit: the
    // recurring deposit the last goal asks for then wins in the middle of a month, on a step
    // that is no month end.
    ASSERT_TRUE(session.dispatch(Command("p1", OpenFd{Money::units(1200), 12})).empty());
    const Command winningDeposit("p1", OpenRd{Money::units(100), 12});
    // Plays on until it is at least month 6 and the cash is at least 3900, which leaves the final
    // deposit as the one missing goal. The check on month 12 stops the loop if the savings never
    // get there.
    while (session.get()->state->month < 6 ||
           session.get()->state->player().cash < Money::units(3900)) {
      answerDecisions(session);
      ASSERT_TRUE(endsMonth(session));
      ASSERT_LT(session.get()->state->month, 12) << "the savings should have been enough";
    }
    answerDecisions(session);
    // Lets the delay of the last month end run out, so that its save is not mistaken for the one
    // the win causes.
    world.clock->advance(SessionNotifier::kSaveDelayMs);
    // Month ends that queue up are written as one, so wait for the newest month, not a count.
    const std::int64_t month = session.get()->state->month;
    ASSERT_TRUE(waitUntil([&] {
      return !world.repository->writes.empty() &&
             SaveCodec::decode(world.repository->writes.back().text).state.month == month;
    }));
    SessionWorld::settle();
    // The baseline is read once the queue is quiet. The win must then raise the count by exactly
    // one, and the second look after settling catches a further write that arrives late.
    const std::size_t writes = world.repository->writes.size();
    world.audio->played.clear();

    ASSERT_TRUE(session.dispatch(winningDeposit).empty());
    const GameState& end = *session.get()->state;
    ASSERT_EQ(end.status, GameStatus::won);
    ASSERT_GT(end.stars, 0);
    EXPECT_EQ(world.audio->played, (std::vector<PlayedSound>{{Sfx::win, 0, Haptic::medium}}))
        << "the win alone, not the deposit's purchase";
    // With 5 stars from before the result stays 5; with none it is whatever the win gave, which
    // was just checked to be above zero.
    EXPECT_EQ(world.context->progress().value().starsOf(kLevel), earlier.value_or(end.stars));
    const std::vector<std::string>& toasts = world.context->achievementToasts().queue();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "goal_getter"), toasts.end());
    world.clock->advance(SessionNotifier::kSaveDelayMs);

    ASSERT_TRUE(waitUntil([&] { return world.repository->writes.size() == writes + 1; }));
    SessionWorld::settle();
    EXPECT_EQ(world.repository->writes.size(), writes + 1) << "the winning step saves once";
    EXPECT_EQ(world.repository->writes.back().meta.status, "won");
    EXPECT_EQ(tagsOf(SaveCodec::decode(world.repository->writes.back().text).commands).back(),
              "openRd");

    // The ended game refuses everything: denied, nothing saved.
    world.audio->played.clear();
    const std::vector<Violation> refused = session.dispatch(kEndTurn);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front().code(), "gameOver");
    EXPECT_EQ(world.audio->played, (std::vector<PlayedSound>{{Sfx::denied, 0, std::nullopt}}));
  }
}

TEST(Session, AResumedGameCarriesItsCommandsOnWithoutSoundOrSave) {
  SessionWorld world;
  const GameEngine& engine = world.context->engine();
  auto state = std::make_shared<const GameState>(engine.newGame(kLevel, 7));
  std::vector<Command> played;
  // The game is played through the engine alone, so neither the session nor its audio, progress or
  // repository has seen these two steps. Whatever they show after the resume would come from the
  // resume itself.
  for (const Command& command : {kOpenRd, kEndTurn}) {
    state = engine.apply(state, command).state;
    played.push_back(command);
  }
  world.repository->stored[kLevel] =
      SaveCodec::encode(SaveGame{*state, played, "2024-01-01T00:00:00.000Z"});
  SessionNotifier& session = world.context->session();

  QFuture<bool> resumed = session.resume(kLevel);
  ASSERT_TRUE(waitUntil([&] { return resumed.isFinished(); }));
  ASSERT_TRUE(resumed.result());
  EXPECT_EQ(session.get()->slotId, kLevel);
  EXPECT_EQ(tagsOf(session.get()->commands), (std::vector<std::string>{"openRd", "endTurn"}));
  EXPECT_EQ(session.get()->state->month, 2);
  SessionWorld::settle();
  EXPECT_TRUE(world.audio->played.empty());
  EXPECT_TRUE(world.repository->writes.empty());
  EXPECT_TRUE(world.context->achievementToasts().queue().empty());
  // Going on with a saved game does not count as starting one, so the number of games stays at
  // zero.
  EXPECT_EQ(world.context->progress().value().gamesStarted, 0);

  answerDecisions(session);
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  ASSERT_TRUE(finishes(session.closeAndFlush()));
  ASSERT_FALSE(world.repository->writes.empty());
  const std::vector<std::string> savedTags =
      tagsOf(SaveCodec::decode(world.repository->writes.back().text).commands);
  // At least three commands: the two that came with the save and the new month end, with any
  // answers to decisions between them. The old ones must still stand first, in their order.
  ASSERT_GE(savedTags.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(savedTags.begin(), savedTags.begin() + 2),
            (std::vector<std::string>{"openRd", "endTurn"}));
  EXPECT_EQ(savedTags.back(), "endTurn");
}

TEST(Session, ResumingASlotWithoutASaveKeepsTheCurrentGame) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  const auto current = session.get()->state;
  // This slot is neither stored nor preloaded, so the load finds nothing. That gives a result of
  // false, not a failed future, and the game being played stays open.
  QFuture<bool> resumed = session.resume("rainy_day");
  ASSERT_TRUE(waitUntil([&] { return resumed.isFinished(); }));
  EXPECT_FALSE(resumed.result());
  EXPECT_EQ(session.get()->state, current);
  // A slot that was never saved is nothing to tell the player about.
  EXPECT_TRUE(world.context->notices().pending().empty());
}

TEST(Session, CloseAndFlushFinishesOnlyOnceTheMonthEndSaveIsWritten) {
  SessionWorld world;
  world.repository->holdWrites = true;
  SessionNotifier& session = world.context->session();
  QFuture<void> started = session.start(kLevel);
  // The first write is under way before the month ends, so the month end's cannot join it.
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  QFuture<void> flushed = session.closeAndFlush();
  // The game is gone from the session at once, while its save is still under way. The write
  // therefore cannot depend on the session still holding the state.
  EXPECT_FALSE(session.get().has_value());

  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  // The month end's write is asked for only now that the first has landed.
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  SessionWorld::settle();
  // The month end's write has been handed over but is still held, so a flush that finished here
  // would have promised too much.
  EXPECT_FALSE(flushed.isFinished());
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return flushed.isFinished(); }));
  EXPECT_EQ(SaveCodec::decode(world.repository->stored.at(kLevel)).state.month, 2);
}

TEST(Session, ASaveWritesTheGameAsItWasWhenAskedAndSavesLandInOrder) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  world.repository->holdWrites = true;

  // This save takes the game before the deposit is opened. It is released only after the deposit,
  // which is how the test can see whether the state was captured when the save was asked for.
  QFuture<void> first = session.save();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  ASSERT_TRUE(session.dispatch(kOpenRd).empty());
  QFuture<void> second = session.save();
  SessionWorld::settle();
  EXPECT_EQ(world.repository->writes.size(), 2u) << "the second waits for the first";
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
  EXPECT_TRUE(first.isFinished());

  ASSERT_EQ(world.repository->writes.size(), 3u);
  // The first write belongs to the start, so index 1 is the save without any commands and index 2
  // the one that includes the deposit.
  EXPECT_TRUE(SaveCodec::decode(world.repository->writes[1].text).commands.empty());
  EXPECT_EQ(tagsOf(SaveCodec::decode(world.repository->writes[2].text).commands),
            (std::vector<std::string>{"openRd"}));
}

// On a slow disk month ends come faster than saves land: those that wait behind a write are
// one write of the newest game, so a crash costs at most the month being written.
TEST(Session, SavesWaitingBehindAWriteBecomeOneWriteOfTheNewestGame) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  world.repository->holdWrites = true;
  QFuture<void> started = session.start(kLevel);
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  std::vector<QFuture<void>> monthEnds;
  // The start's write is held for the whole loop, so all three month ends and their explicit saves
  // pile up behind it.
  for (int i = 0; i < 3; ++i) {
    while (!session.get()->state->decisions.empty()) {
      const PendingDecision& d = session.get()->state->decisions.front();
      ASSERT_TRUE(
          session.dispatch(Command("p1", ResolveDecision{d.id, d.options.front().id})).empty());
    }
    ASSERT_TRUE(session.dispatch(kEndTurn).empty());
    monthEnds.push_back(session.save());
  }
  const std::int64_t newest = session.get()->state->month;
  const std::size_t commands = session.get()->commands.size();
  // Two releases settle everything: the first lets the start's write land, and the second the
  // single write that took the place of all the waiting ones. Each waiting caller's future must
  // still finish.
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  world.repository->releaseOne();
  for (const QFuture<void>& f : monthEnds)
    ASSERT_TRUE(finishes(f));
  ASSERT_TRUE(finishes(started));
  SessionWorld::settle();
  ASSERT_EQ(world.repository->writes.size(), 2u) << "the first, then only the newest";
  const SaveGame written = SaveCodec::decode(world.repository->writes[1].text);
  EXPECT_EQ(written.state.month, newest);
  EXPECT_EQ(written.commands.size(), commands);
  EXPECT_EQ(world.repository->writes[1].meta.month, newest);
  EXPECT_FALSE(session.saveFailure().get().has_value());

  // A save of another game does not join one that waits: each game gets its own write.
  world.repository->holdWrites = true;
  // Writes 0 and 1 are already done. This one becomes write 2 and is held, the next save waits as
  // write 3, and the start of the other level adds write 4 in place of merging with it.
  QFuture<void> held = session.save();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  QFuture<void> waiting = session.save();
  QFuture<void> other = session.start("rainy_day");
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  world.repository->releaseOne();
  ASSERT_TRUE(waitUntil([&] { return world.repository->held.size() == 1; }));
  world.repository->releaseOne();
  ASSERT_TRUE(finishes(other));
  // Write 3 landed before the other game's write was asked for, so its future must have finished
  // by the time the later one has.
  EXPECT_TRUE(waiting.isFinished());
  ASSERT_EQ(world.repository->writes.size(), 5u);
  EXPECT_EQ(world.repository->writes[3].slotId, kLevel);
  EXPECT_EQ(world.repository->writes[4].slotId, "rainy_day");
}

// A month end's save waits while the window paints the new month, and goes ahead at once for
// whoever needs it on the disk sooner; either way it writes the newest game, in order.
TEST(Session, AMonthEndsSaveWaitsForTheNewMonthsFrameUnlessSomethingNeedsItSooner) {
  struct Case {
    const char* name;
    // What happens while the save waits; what it returns (if anything) finishes once written.
    std::function<std::optional<QFuture<void>>(SessionWorld&)> meanwhile;
    std::vector<std::string> slotsWritten;  // after the game's first save
    std::vector<std::string> commands;      // in the month end's write
  };
  const std::vector<std::string> monthEnd{"endTurn"};
  // Each case starts with the month end's save one millisecond short of its delay and gives one
  // reason for it to be written. Starting another game must write the old slot first, so the order
  // of slotsWritten matters.
  const std::vector<Case> cases{
      {"the delay runs out",
       [](SessionWorld& w) {
         // The clock stands at the delay less one, so one more millisecond is exactly what is
         // missing.
         w.clock->advance(1);
         return std::nullopt;
       },
       {kLevel},
       monthEnd},
      {"a save asked for after another command",
       [](SessionWorld& w) {
         // Opening the deposit does not save by itself. The explicit save takes over the waiting
         // one, so there is a single write that holds both commands.
         EXPECT_TRUE(w.context->session().dispatch(kOpenRd).empty());
         return std::optional(w.context->session().save());
       },
       {kLevel},
       {"endTurn", "openRd"}},
      {"a flush",
       [](SessionWorld& w) { return std::optional(w.context->session().closeAndFlush()); },
       {kLevel},
       monthEnd},
      {"a new game in another slot",
       [](SessionWorld& w) { return std::optional(w.context->session().start("rainy_day")); },
       {kLevel, "rainy_day"},
       monthEnd},
      {"the notifier going away",
       [](SessionWorld& w) {
         // Destroys the session along with the context while the save is waiting. The repository
         // is shared with the world and survives, so the write can still be seen there.
         w.context.reset();
         return std::nullopt;
       },
       {kLevel},
       monthEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionWorld world;
    ASSERT_TRUE(finishes(world.context->session().start(kLevel)));
    ASSERT_TRUE(world.context->session().dispatch(kEndTurn).empty());
    SessionWorld::settle();
    // Stops one millisecond before the save is due, to show that the delay is kept in full and
    // that an idle event loop does not cut it short.
    world.clock->advance(SessionNotifier::kSaveDelayMs - 1);
    // Given the time an encoding of the first month takes many times over, none comes.
    EXPECT_FALSE(waitUntil([&] { return world.repository->writes.size() > 1; }, 150))
        << "nothing encoded while the month paints";

    const std::optional<QFuture<void>> written = c.meanwhile(world);
    if (written) {
      EXPECT_TRUE(finishes(*written));
    }
    // One more than the listed slots, because the start's own save comes first. The count is
    // checked again after settling, so an extra write fails the case as well.
    ASSERT_TRUE(waitUntil([&] {
      return world.repository->writes.size() == c.slotsWritten.size() + 1;
    })) << world.repository->writes.size()
        << " writes";
    SessionWorld::settle();
    ASSERT_EQ(world.repository->writes.size(), c.slotsWritten.size() + 1);
    for (std::size_t i = 0; i < c.slotsWritten.size(); ++i)
      EXPECT_EQ(world.repository->writes[i + 1].slotId, c.slotsWritten[i]) << "write " << i + 1;
    const SaveGame saved = SaveCodec::decode(world.repository->writes[1].text);
    EXPECT_EQ(saved.state.month, 2);
    EXPECT_EQ(tagsOf(saved.commands), c.commands);
  }
}

#if defined(Q_OS_LINUX)
// Encoding a late game takes longer than a frame: it must not take the processor from the
// window's thread, nor leave the shared pool's threads that run the city's work slowed.
TEST(Session, SavesAreEncodedBelowTheWindowsPriorityAndTheSharedPoolKeepsItsOwn) {
  // On Linux the nice value belongs to a thread, and getpriority given a thread's id reads that
  // thread's value. A larger number means a lower priority, which is why the checks below expect
  // the writer to be greater than the window.
  const auto niceOfThisThread = [] {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  };
  const int window = niceOfThisThread();
  SessionWorld world;
  // Starts out equal to the window's value, so the check also fails if the hook did not run at
  // all. It is atomic because the hook runs on whichever thread asks for the write.
  std::atomic<int> writer = window;
  world.repository->whileWriting = [&] { writer = niceOfThisThread(); };
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  EXPECT_GT(writer.load(), window);
  // Every thread of the shared pool at once, the one that may have encoded among them.
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  // No task can return before all have arrived, so one thread cannot run two of them. With as many
  // tasks as the pool has threads, each thread is looked at once.
  std::latch allRunning(threads);
  std::vector<QFuture<int>> pool;
  for (int i = 0; i < threads; ++i)
    pool.push_back(QtConcurrent::run([&] {
      allRunning.arrive_and_wait();
      return niceOfThisThread();
    }));
  for (QFuture<int>& each : pool)
    EXPECT_EQ(each.result(), window);

  // Put back to the window's value so that the next check speaks for the month end's save and
  // cannot pass on what the first one left.
  writer = window;
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  ASSERT_TRUE(finishes(session.closeAndFlush()));
  EXPECT_GT(writer.load(), window) << "every save, not only the first";
}
#endif

TEST(Session, FailedSavesAreLoggedAndMarkedWithTheirReasonUntilOneSucceeds) {
  WarningLog log;
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  std::vector<std::optional<SaveFailure>> seen;
  // Notes each change of the mark in order. The end state alone would not show that the count rose
  // by one with each failure and was cleared in between.
  const Subscription watch = session.saveFailure().watch(
      [&](const std::optional<SaveFailure>& failure) { seen.push_back(failure); });
  // Three failures cover the start's save and the first two month ends; the third month end then
  // succeeds.
  world.repository->failWrites = 3;

  QFuture<void> started = session.start(kLevel);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  EXPECT_EQ(failureShown(started), "Disk full") << "the start's own save reaches its caller";
  EXPECT_EQ(saveFailureOf(started), (SaveFailure{DiskProblem::full, "Disk full", 1}));
  EXPECT_TRUE(session.get().has_value());
  // The mark follows the finished write on the window's thread, a turn of the loop later.
  ASSERT_TRUE(waitUntil([&] { return session.saveFailure().get().has_value(); }));
  EXPECT_EQ(session.saveFailure().get(), (SaveFailure{DiskProblem::full, "Disk full", 1}));

  // Closing and flushing brings the waiting save out without moving the clock, and the resume
  // reopens a game for the next round. The preloaded game is found ahead of anything stored, so
  // each round plays the same first month again.
  const auto monthEnd = [&] {
    answerDecisions(session);
    ASSERT_TRUE(session.dispatch(kEndTurn).empty());
    ASSERT_TRUE(finishes(session.closeAndFlush()));
    SessionWorld::settle();
    ASSERT_TRUE(finishes(session.resume(kLevel)));
  };
  // Resuming needs a save to load: the fake keeps the game's first state for it.
  world.repository->preloaded.emplace(
      kLevel, SaveGame{*session.get()->state, session.get()->commands, std::nullopt});

  monthEnd();
  monthEnd();
  EXPECT_EQ(session.saveFailure().get(), (SaveFailure{DiskProblem::full, "Disk full", 3}))
      << "every failure of the run counts";
  monthEnd();  // the disk has room again
  EXPECT_FALSE(session.saveFailure().get());
  world.repository->failWrites = 1;
  monthEnd();
  EXPECT_EQ(session.saveFailure().get(), (SaveFailure{DiskProblem::full, "Disk full", 1}))
      << "a new run starts counting again";

  // The expected changes: failures 1, 2 and 3 in a row, 0 for the mark being cleared by the
  // success, then 1 for the new run. Four of the five are failures, which is the number of log
  // lines expected below.
  const std::vector<int> inRow{1, 2, 3, 0, 1};
  ASSERT_EQ(seen.size(), inRow.size());
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i] ? seen[i]->inRow : 0, inRow[i]) << "change " << i;
  EXPECT_EQ(log.startingWith(QStringLiteral("Save of slot first_tarnel failed: Disk full")).size(),
            4);
}

TEST(Session, AGameThatCannotBeEncodedFailsItsSaveInsteadOfThrowing) {
  WarningLog log;
  SessionWorld world;
  GameState broken = world.context->engine().newGame(kLevel, 7);
  broken.player().raisePct = std::numeric_limits<double>::quiet_NaN();
  // The broken game is given to the repository as an object because it could not pass through the
  // codec. NaN has no form in JSON.
  world.repository->preloaded.emplace(kLevel, SaveGame{broken, {}, std::nullopt});
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.resume(kLevel)));
  ASSERT_TRUE(session.get());

  // The error has to arrive in the future that save returns. The month end after it must still be
  // accepted and applied, even though its save is bound to fail too.
  EXPECT_NE(failureShown(session.save()), "<no failure>");
  std::vector<Violation> violations;
  EXPECT_NO_THROW(violations = session.dispatch(kEndTurn));
  EXPECT_TRUE(violations.empty());
  EXPECT_EQ(session.get()->state->month, 2);
  ASSERT_TRUE(finishes(session.closeAndFlush()));
  EXPECT_TRUE(world.repository->writes.empty());
  // Encoding runs off the window's thread; its failure is told when the write has finished.
  EXPECT_TRUE(waitUntil([&] {
    // Two lines: one for the explicit save and one for the month end's, which the flush brought
    // out.
    return log.startingWith(QStringLiteral("Save of slot first_tarnel failed: ")).size() == 2;
  }));
}

// The shipped content on a fake clock, its games saved in folder through files.
AppOverrides savingThrough(const QString& folder, std::shared_ptr<FileSystem> files,
                           std::shared_ptr<Clock> clock) {
  AppOverrides o;
  o.catalog = testing_support::shippedCatalog();
  // The repository is given the same catalog as the context, so the catalog has to be set before
  // this line.
  o.saveRepository = std::make_shared<LocalFileSaveRepository>(folder, std::move(files), o.catalog);
  o.clock = std::move(clock);
  o.newSeed = [] { return 7; };
  o.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
  return o;
}

// The real disk, each flush taking as long as on a slow one, with what the game's files hold
// each time one is replaced: what a kill at that moment would leave.
class SlowDisk final : public testing_support::SlowFlushFileSystem {
 public:
  SlowDisk() : SlowFlushFileSystem(kFlushMs) {}

  struct OnDisk {
    // Stays at -1 until a slot file has been put in place, so progress written before the first
    // save can be told from a slot in a real month.
    std::int64_t slotMonth = -1;  // none yet
    std::int64_t monthsPlayed = 0;
  };

  std::vector<OnDisk> moments() const {
    std::lock_guard lock(mutex_);
    return moments_;
  }

  void rename(const QString& from, const QString& to) override {
    // The real replacement happens first and the file is then read back from its final name, so
    // the record shows what is on the disk and not what was meant to be written.
    inner_->rename(from, to);
    std::lock_guard lock(mutex_);
    // Starts from the previous moment because one rename changes one of the two files; the other
    // still holds what it held before. A slot in month 3 with 2 months played, followed by a
    // progress write, becomes month 3 with 3 played.
    OnDisk now = moments_.empty() ? OnDisk{} : moments_.back();
    const QByteArray bytes = inner_->readFile(to);
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (to.endsWith(QStringLiteral("/state.json"))) {
      now.slotMonth = SaveCodec::decode(text).state.month;
    } else if (to.endsWith(QStringLiteral("/progress.json"))) {
      now.monthsPlayed = Progress::read(text).value().monthsPlayed;
    } else {
      // Other files say nothing about the month or the progress, so replacing them adds no moment.
      return;
    }
    moments_.push_back(now);
  }

 private:
  static constexpr int kFlushMs = 25;
  mutable std::mutex mutex_;
  std::vector<OnDisk> moments_;
};

// Month ends asked for as soon as the last one is shown, faster than a slow disk writes:
// whatever moment a kill comes, the progress on the disk has counted every month of the slot on
// the disk, and the slot is at most one month behind the game; once the writes are done both
// hold the newest game, every month of it written.
TEST(Session, OnASlowDiskAStepsProgressIsNeverOnTheDiskAfterItsSlot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto disk = std::make_shared<SlowDisk>();
  auto clock = std::make_shared<testing_support::FakeClock>();
  AppContext context(savingThrough(dir.path(), disk, clock));
  SessionNotifier& session = context.session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  const std::int64_t first = session.get()->state->month;
  // How far the slot on the disk is behind each month as the game reaches it.
  std::vector<std::int64_t> behind;
  // Measures at the instant of the step how far the disk is behind. Steps without a command,
  // refused ones and those that are no month end are left out, so there is one entry for each
  // month played.
  const Subscription steps = session.steps().listen([&](const SessionStep& step) {
    if (!step.command || step.refused || !step.command->is<EndTurn>()) return;
    std::int64_t onDisk = -1;
    // Takes the newest month any moment has shown. With month 4 on the disk when the game reaches
    // month 5, the entry is 1, the most that is allowed.
    for (const SlowDisk::OnDisk& m : disk->moments())
      onDisk = std::max(onDisk, m.slotMonth);
    behind.push_back(step.after.month - onDisk);
  });

  constexpr int kMonths = 10;
  for (int i = 0; i < kMonths; ++i) {
    answerDecisions(session);
    ASSERT_TRUE(session.dispatch(kEndTurn).empty());
    ASSERT_EQ(session.get()->state->month, first + i + 1);
    // The save waits for the fake clock, so without this step monthSaving would not clear and the
    // wait below would time out.
    clock->advance(SessionNotifier::kSaveDelayMs);
    // As the end-month control does: the next press once this month is written.
    ASSERT_TRUE(waitUntil([&] { return !session.monthSaving().get(); }, 5000));
  }
  const std::int64_t last = session.get()->state->month;
  ASSERT_EQ(last, first + kMonths);
  ASSERT_EQ(behind.size(), std::size_t{kMonths});
  for (std::size_t i = 0; i < behind.size(); ++i)
    EXPECT_LE(behind[i], 1) << "month end " << i + 1;
  ASSERT_TRUE(finishes(session.closeAndFlush(), 10000));
  // The slot and the progress are written through separate futures, so both have to finish before
  // the last moment can be judged.
  ASSERT_TRUE(finishes(context.progress().flushed(), 10000));

  const std::vector<SlowDisk::OnDisk> moments = disk->moments();
  for (std::size_t i = 0; i < moments.size(); ++i) {
    SCOPED_TRACE("moment " + std::to_string(i));
    if (moments[i].slotMonth >= 0) {
      // A slot in month 4 of a game that began in month 1 holds 3 ended months, so the progress
      // beside it must count at least 3. It may be ahead, because progress goes to the disk first.
      EXPECT_GE(moments[i].monthsPlayed, moments[i].slotMonth - first);
    }
  }
  ASSERT_FALSE(moments.empty());
  EXPECT_EQ(moments.back().slotMonth, last);
  EXPECT_EQ(moments.back().monthsPlayed, kMonths);
  std::set<std::int64_t> slotMonths;
  for (const SlowDisk::OnDisk& m : moments)
    slotMonths.insert(m.slotMonth);
  // Removes the placeholder of moments from before the first save. What remains is the starting
  // month and the ten reached after it, eleven in all, so a save skipped or merged away would
  // show.
  slotMonths.erase(-1);
  EXPECT_EQ(slotMonths.size(), std::size_t{kMonths + 1}) << "every month end's save lands";
}

// A month end is applied when it is dispatched, whatever the disk is doing: monthSaving holds
// from the step until the newest month end's save has been written (or has failed), so the
// end-month control can hold the player's next press; nothing is applied later on its own.
TEST(Session, AMonthEndIsAppliedAtOnceAndMonthSavingFollowsTheNewestSave) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto gate = std::make_shared<testing_support::GatedFileSystem>();
  auto clock = std::make_shared<testing_support::FakeClock>();
  AppContext context(savingThrough(dir.path(), gate, clock));
  SessionNotifier& session = context.session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  const std::int64_t first = session.get()->state->month;
  EXPECT_FALSE(session.monthSaving().get()) << "a game's first save is not a month end's";
  // The flag is read inside the step's own listener, which shows that it is already set when
  // others hear of the month end and not just after dispatch returns.
  std::vector<bool> savingAtStep;
  const Subscription steps = session.steps().listen([&](const SessionStep& step) {
    if (step.command && !step.refused && step.command->is<EndTurn>())
      savingAtStep.push_back(session.monthSaving().get());
  });

  gate->close();
  answerDecisions(session);
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  EXPECT_EQ(session.get()->state->month, first + 1);
  EXPECT_TRUE(session.monthSaving().get());
  clock->advance(SessionNotifier::kSaveDelayMs);
  // Waits until the first month's write is stuck at the closed gate, so that the second month end
  // really comes while a save is under way.
  ASSERT_TRUE(waitUntil([&] { return gate->waiting(); }));
  answerDecisions(session);
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  EXPECT_EQ(session.get()->state->month, first + 2) << "applied before dispatch returns";
  EXPECT_EQ(savingAtStep, (std::vector<bool>{true, true}));

  gate->open();
  // The first write finishing does not clear it: the second month's save is still to come.
  ASSERT_TRUE(waitUntil([&] { return !gate->waiting(); }));
  EXPECT_TRUE(session.monthSaving().get());
  // The second month's save has a delay of its own, which began with its month end, so the clock
  // has to be moved once more before that save can finish.
  clock->advance(SessionNotifier::kSaveDelayMs);
  ASSERT_TRUE(finishes(session.monthSave()));
  ASSERT_TRUE(waitUntil([&] { return !session.monthSaving().get(); }));
  SessionWorld::settle();
  EXPECT_EQ(session.get()->state->month, first + 2) << "nothing was applied later";
  // The two dispatched month ends are the whole list. A month end queued for later would have
  // added a third command and moved the month on.
  EXPECT_EQ(session.get()->commands.size(), 2u);
}

// A failed save lets the next month end go as a written one does.
TEST(Session, MonthSavingEndsWithAFailedSave) {
  SessionWorld world;
  SessionNotifier& session = world.context->session();
  ASSERT_TRUE(finishes(session.start(kLevel)));
  // Set after the start has finished, so the failure falls on the month end's save and not on the
  // game's first one.
  world.repository->failWrites = 1;
  answerDecisions(session);
  ASSERT_TRUE(session.dispatch(kEndTurn).empty());
  ASSERT_TRUE(session.monthSaving().get());
  world.clock->advance(SessionNotifier::kSaveDelayMs);
  // The flag must clear although nothing reached the repository's store; otherwise one full disk
  // would hold the player's next month end for good. The failure is told through saveFailure
  // instead.
  ASSERT_TRUE(waitUntil([&] { return !session.monthSaving().get(); }));
  EXPECT_TRUE(session.saveFailure().get().has_value());
}

TEST(Session, AGameStartedInARealSaveFolderIsThereToResume) {
  testing_support::TestApp app;
  SessionNotifier& session = app.context().session();
  QFuture<void> started = session.start(kLevel);
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
  ASSERT_EQ(failureShown(started), "<no failure>");
  ASSERT_TRUE(session.dispatch(kOpenRd).empty());
  // Opening a deposit does not save, so this explicit save is what puts the command into the file.
  // It is awaited before the session is closed, so the resume reads a finished write.
  ASSERT_TRUE(finishes(session.save()));
  session.close();

  QFuture<bool> resumed = session.resume(kLevel);
  ASSERT_TRUE(waitUntil([&] { return resumed.isFinished(); }));
  ASSERT_TRUE(resumed.result());
  EXPECT_EQ(tagsOf(session.get()->commands), (std::vector<std::string>{"openRd"}));
  QFuture<std::vector<SlotMeta>> slots = app.context().saveRepository().listSlots();
  // The start and the explicit save wrote to the same slot, so the folder lists one game and not
  // two. Asking for the result blocks until the listing is done.
  ASSERT_EQ(slots.result().size(), 1u);
  EXPECT_EQ(slots.result().front().slotId, kLevel);
}

}  // namespace
}  // namespace morvane
