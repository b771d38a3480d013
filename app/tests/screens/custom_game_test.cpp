/*
 * Checks the custom-life setup from its plain data up to the files a started game leaves behind.
 * The first tests turn a CustomSetup into a level map with customLevel and hand it to the engine.
 * The later ones drive the real page through ShownCustom: sliders, chips and the job field fill
 * the setup, and Start turns it into a session on /play, saved in the slot named custom. A screen
 * test needs its TestApp built before ShownCustom, and any earlier save put in the slot before the
 * page opens, so that the page meets it as it would in use.
 */
#include "screens/custom_game_screen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/cards.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::shippedCatalog;
using testing_support::TestApp;
using testing_support::waitUntil;

TEST(CustomSetup, SlidersStepThroughTheirRanges) {
  // Keys paired with the number of steps, not amounts. The salary slider runs from 1,000 at step 0
  // to 15,000 at step 140, so one step is 100.
  const std::pair<const char*, int> expected[] = {{"customSalary", 140},   {"customSavings", 200},
                                                  {"customRent", 96},      {"customFood", 38},
                                                  {"customTransport", 20}, {"customFun", 40}};
  const auto& sliders = customSliders();
  // Must stop the test on a mismatch, because the loop indexes expected by the position of the
  // slider. It also makes the order of the sliders part of what is checked.
  ASSERT_EQ(sliders.size(), std::size(expected));
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    EXPECT_STREQ(sliders[i].key, expected[i].first);
    EXPECT_EQ(sliders[i].divisions(), expected[i].second) << expected[i].first;
  }
}

// Money counts hundredths here: 3,500 is 350000, and the default bills of 1,100, 450, 150 and 250
// make the 195000. The result, 128333, is the figure the page test expects to see at first.
TEST(CustomSetup, LeftoverIsTheSalaryAfterTaxLessTheBills) {
  const auto& slabs = shippedCatalog()->economy.incomeTaxSlabs;
  // 42,000 a year: 10 % of 28,000 and 20 % of 2,000 is 3,200, or 266.67 a month.
  EXPECT_EQ(monthlyLeftover(CustomSetup{}, slabs), Money(350000 - 26667 - 195000));
  // Bills above the pay must give a negative amount, not zero. A year at 1,000 a month is 12,000,
  // the part left untaxed in the sum above, so 1,000 less bills of 5,850 leaves -4,850.
  CustomSetup tight;
  tight.salary = 1000;
  tight.rent = 5000;
  EXPECT_LT(monthlyLeftover(tight, slabs), Money(0));
}

// Compares the map key by key, including keys that must be left out altogether. The same setup is
// then converted again without a regime or a job title, to show which parts are optional.
TEST(CustomSetup, TheLevelHoldsOnlyTheKeysTheChoicesCallFor) {
  CustomSetup setup;
  setup.job = "  Baker  ";
  setup.difficulty = "hard";
  setup.regime = "recession";
  Json level = customLevel(setup);
  EXPECT_EQ(level["id"], "custom");
  EXPECT_EQ(level["chapter"], "free");
  EXPECT_EQ(level["order"], 0);
  EXPECT_EQ(level["freePlay"], true);
  EXPECT_EQ(level["difficulty"], "hard");
  EXPECT_EQ(level["startRegime"], "recession");
  EXPECT_EQ(level["title"].size(), 11u);
  EXPECT_EQ(level["story"], "");
  for (const char* absent : {"monthLimit", "goals", "seed", "unlocks", "requires", "hidden"})
    EXPECT_FALSE(level.contains(absent)) << absent;
  const Json& start = level["start"];
  EXPECT_EQ(start["job"], "Baker");
  EXPECT_EQ(start["character"], "you");
  EXPECT_EQ(start["name"]["en"], "You");
  EXPECT_EQ(start["salary"], 3500);
  EXPECT_EQ(start["cash"], 2000);
  ASSERT_EQ(start["expenses"].size(), 4u);
  const char* ids[] = {"rent", "food", "transport", "fun"};
  const int amounts[] = {1100, 450, 150, 250};
  // Order counts as well as amounts, since the entries are matched by index. Only the last, fun,
  // carries a category key.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(start["expenses"][i]["id"], ids[i]);
    EXPECT_EQ(start["expenses"][i]["amount"], amounts[i]);
    EXPECT_EQ(start["expenses"][i].contains("category"), i == 3);
  }
  EXPECT_EQ(start["expenses"][3]["category"], "fun");
  EXPECT_FALSE(start.contains("raisePct"));

  // Spaces and a tab count as no title at all, because the job is trimmed before it is judged.
  // With a title typed, job was a plain string; without one it becomes a map by language.
  setup.regime.reset();
  setup.job = " \t ";
  level = customLevel(setup);
  EXPECT_FALSE(level.contains("startRegime"));
  // Looked up again in the new level, since start was taken from the level that has just been
  // replaced.
  const Json& job = level["start"]["job"];
  ASSERT_EQ(job.size(), 11u) << "no title typed: the stand-in in every language";
  EXPECT_EQ(job["en"], "Your job");
  EXPECT_EQ(job["de"], lookupAppLocalizations("de")->customJobDefault());
  // The game's player carries it, so the job reads in whichever language is shown later.
  TestApp app;
  const GameState state = app.context().engine().newCustomGame(level, 7);
  for (const char* language : {"en", "de", "ja", "ar"})
    EXPECT_EQ(state.player().jobTitle.resolve(language),
              lookupAppLocalizations(language)->customJobDefault())
        << language;
}

// Follows each debt choice twice: first in the map customLevel writes, then in the player the
// engine builds from that map.
TEST(CustomSetup, EachStartingDebtBecomesTheLoanAndCardTheEngineStartsWith) {
  TestApp app;
  struct Case {
    StartingDebt debt;
    int score;
    std::int64_t principal;  // 0: no loan
    int ratePct;
    int tenure;
    std::int64_t card;  // -1: no card
  };
  // The heavy row reads: credit score 610, a loan of 10,500 at 18 % over 48 months, and a card
  // owing 3,500. The 0 and -1 markers decide below whether the loans and card keys may exist at
  // all.
  const Case cases[] = {{StartingDebt::none, 700, 0, 0, 0, -1},
                        {StartingDebt::carLoan, 680, 14000, 9, 60, -1},
                        {StartingDebt::heavy, 610, 10500, 18, 48, 3500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.debt));
    CustomSetup setup;
    setup.debt = c.debt;
    const Json level = customLevel(setup);
    const Json& start = level["start"];
    EXPECT_EQ(start["creditScore"], c.score);
    EXPECT_EQ(start.contains("loans"), c.principal > 0);
    EXPECT_EQ(start.contains("card"), c.card >= 0);
    if (c.principal > 0) {
      ASSERT_EQ(start["loans"].size(), 1u);
      const Json& loan = start["loans"][0];
      EXPECT_EQ(loan["kind"], "personal");
      EXPECT_EQ(loan["principal"], c.principal);
      EXPECT_EQ(loan["ratePct"], c.ratePct);
      EXPECT_EQ(loan["tenureMonths"], c.tenure);
      EXPECT_EQ(loan["monthsElapsed"], 6);
    }
    if (c.card >= 0) {
      EXPECT_EQ(start["card"], (Json{{"balance", c.card}, {"autopay", "minimum"}}));
    }

    // The engine takes the map as it is; its first month has already moved the score, and
    // the card has paid its minimum but still carries the debt the player chose.
    const GameState state = app.context().engine().newCustomGame(level, 11);
    const PlayerState& player = state.player();
    EXPECT_EQ(state.levelId, "custom");
    // The count and the card's presence are asserted before use, because the lines after them
    // index the list and dereference the optional.
    ASSERT_EQ(player.loans.size(), c.principal > 0 ? 1u : 0u);
    if (c.principal > 0) {
      // Exact equality: neither the six months already elapsed nor the first month played is
      // expected to change this field.
      EXPECT_EQ(player.loans[0].principal, Money::units(c.principal));
    }
    ASSERT_EQ(player.card.has_value(), c.card >= 0);
    if (c.card >= 0) {
      // A range, so the test does not depend on how the minimum payment is worked out. For the
      // heavy debt the balance must lie between 1,750 and 3,500, both excluded.
      EXPECT_GT(player.card->balance, Money::units(c.card / 2));
      EXPECT_LT(player.card->balance, Money::units(c.card));
    }
  }
}

// Opens the app window on the custom page for one test. It keeps a reference to the context of the
// TestApp, so it must be declared after that object, and is then destroyed before it.
struct ShownCustom {
  explicit ShownCustom(TestApp& app, bool settle = true)
      : context(app.context()), root(app.context()) {
    root.resize(900, 800);
    root.show();
    context.router().push(QStringLiteral("/free/custom"));
    // With settle off, the constructor returns without running the event loop, leaving the page as
    // it is while its data still loads.
    if (settle) {
      // EXPECT rather than ASSERT, because a fatal assertion returns from the function and gtest
      // does not allow that in a constructor.
      EXPECT_TRUE(waitUntil([this] {
        const QWidget* page = context.router().currentPage();
        return page && page->isVisible();
      }));
      EXPECT_TRUE(testing_support::afterQueuedWork());
    }
  }
  // Searches the current page anew on each call, so it finds the present widget even after the
  // page has rebuilt part of itself. It gives null when no child has both that name and type, and
  // it needs the router to have a page.
  template <typename T = QWidget>
  T* find(const char* key) const {
    return context.router().currentPage()->findChild<T*>(QString::fromLatin1(key));
  }
  // Null once the router shows some other page, such as after Start has led to /play.
  CustomGameScreen* screen() const {
    return qobject_cast<CustomGameScreen*>(context.router().currentPage());
  }
  AppContext& context;
  MorvaneApp root;
};

TEST(CustomGameScreen, TheLeftoverFollowsTheSlidersAndWarnsWhenBillsCostMore) {
  TestApp app;
  ShownCustom shown(app);
  const MoneyFormat& money = app.context().moneyFormat().get();
  auto* leftover = shown.find<KeyValueRow>("customLeftover");
  ASSERT_NE(leftover, nullptr);
  EXPECT_EQ(leftover->valueWidget()->text(), qs(money.format(Money(128333), false, true)));
  EXPECT_EQ(leftover->valueColour(), QColor::fromRgba(0xFF25804A));
  EXPECT_FALSE(shown.find("customOverspending")->isVisible());
  EXPECT_EQ(shown.find<QLabel>("customSalary.value")->text(),
            qs(money.format(Money::units(3500), false)));

  // setValue takes a step, not an amount: salary step 0 is 1,000 and rent step 96, the last one,
  // is 5,000.
  shown.find<StepSlider>("customSalary")->setValue(0);
  shown.find<StepSlider>("customRent")->setValue(96);
  // The replaced leftover row is deleted later.
  waitUntil([&] {
    return shown.context.router()
               .currentPage()
               ->findChildren<KeyValueRow*>(QStringLiteral("customLeftover"))
               .size() == 1;
  });
  EXPECT_EQ(shown.screen()->setup().salary, 1000);
  EXPECT_EQ(shown.screen()->setup().rent, 5000);
  EXPECT_EQ(shown.find<QLabel>("customRent.value")->text(),
            qs(money.format(Money::units(5000), false)));
  // Fetched again because a change of slider replaces the row, and the earlier pointer belongs to
  // the old one.
  leftover = shown.find<KeyValueRow>("customLeftover");
  const Money left =
      monthlyLeftover(shown.screen()->setup(), app.context().catalog().economy.incomeTaxSlabs);
  EXPECT_LT(left, Money(0));
  EXPECT_EQ(leftover->valueWidget()->text(), qs(money.format(left, false, true)));
  EXPECT_EQ(leftover->valueColour(), QColor::fromRgba(0xFFD23434));
  EXPECT_TRUE(shown.find("customOverspending")->isVisible());
  // Overspending warns but does not block: such a life may still be started.
  EXPECT_TRUE(shown.find<QPushButton>("customStart")->isEnabled());
}

TEST(CustomGameScreen, ChipsHoldOneChoiceEachAndStartPlaysTheChosenLife) {
  TestApp app;
  ShownCustom shown(app);
  EXPECT_TRUE(shown.find<QPushButton>("debt:none")->isChecked());
  EXPECT_TRUE(shown.find<QPushButton>("difficulty:normal")->isChecked());
  EXPECT_TRUE(shown.find<QPushButton>("regime:usual")->isChecked());
  // The chips are checked against the catalogue, so a regime added there must get its own chip on
  // the page.
  for (const RegimeDef& regime : app.context().catalog().economy.regimes)
    EXPECT_NE(shown.find(("regime:" + regime.id).c_str()), nullptr) << regime.id;

  // A second click on a chosen chip must not clear it, and a trip through recession and usual must
  // leave only slowdown, the last one clicked.
  QTest::mouseClick(shown.find<QPushButton>("debt:heavy"), Qt::LeftButton);
  QTest::mouseClick(shown.find<QPushButton>("difficulty:brutal"), Qt::LeftButton);
  QTest::mouseClick(shown.find<QPushButton>("difficulty:brutal"), Qt::LeftButton);  // stays
  QTest::mouseClick(shown.find<QPushButton>("regime:recession"), Qt::LeftButton);
  QTest::mouseClick(shown.find<QPushButton>("regime:usual"), Qt::LeftButton);
  QTest::mouseClick(shown.find<QPushButton>("regime:slowdown"), Qt::LeftButton);
  EXPECT_FALSE(shown.find<QPushButton>("debt:none")->isChecked());
  EXPECT_TRUE(shown.find<QPushButton>("difficulty:brutal")->isChecked());
  EXPECT_FALSE(shown.find<QPushButton>("regime:usual")->isChecked());
  QTest::keyClicks(shown.find<QLineEdit>("customJob"), QStringLiteral(" Lighthouse keeper "));

  // Read before Start is clicked, since the page that owns this setup gives way to /play.
  const CustomSetup& setup = shown.screen()->setup();
  EXPECT_EQ(setup.debt, StartingDebt::heavy);
  EXPECT_EQ(setup.difficulty, "brutal");
  EXPECT_EQ(setup.regime, std::optional<std::string>("slowdown"));

  QTest::mouseClick(shown.find<QPushButton>("customStart"), Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
  // Play is the only entry left on the router, so going back cannot return to the setup page.
  EXPECT_EQ(app.context().router().depth(), 1);
  const auto& session = app.context().session().get();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->slotId, "custom");
  const GameState& state = *session->state;
  // The state carries its own copy of the level map, which is where the choices made on the page
  // can be read back.
  ASSERT_TRUE(state.customLevel);
  EXPECT_EQ(state.customLevel->map()["difficulty"], "brutal");
  EXPECT_EQ(state.customLevel->map()["startRegime"], "slowdown");
  EXPECT_EQ(state.world.regimeId, "slowdown");
  // The job was typed with a space at either end, so this also shows that the title is trimmed on
  // its way from the page to the player.
  EXPECT_EQ(state.player().jobTitle.resolve("en"), "Lighthouse keeper");
  EXPECT_TRUE(state.player().card.has_value());
}

TEST(CustomGameScreen, ALanguageChangeRelaysThePageRightToLeftAndKeepsTheChoices) {
  TestApp app;
  ShownCustom shown(app);
  // Step 70 is 1,000 + 70 × 100. Below, current() gives back the amount, not the step.
  shown.find<StepSlider>("customSalary")->setValue(70);  // 8,000
  QTest::mouseClick(shown.find<QPushButton>("debt:carLoan"), Qt::LeftButton);
  QTest::keyClicks(shown.find<QLineEdit>("customJob"), QStringLiteral("Pilot"));
  app.context().settings().setLanguage("ar");
  // The title may be missing while the page is being laid out again, hence the null check before
  // its text is compared.
  ASSERT_TRUE(waitUntil([&] {
    auto* title = shown.find<QLabel>("page.title");
    return title && title->text() == qs(app.context().texts().customGameTitle());
  }));
  EXPECT_EQ(shown.screen()->layoutDirection(), Qt::RightToLeft);
  // The widgets are looked up afresh, so this checks what the relaid page shows, while the last
  // check reads the setup behind it.
  EXPECT_EQ(shown.find<StepSlider>("customSalary")->current(), 8000);
  EXPECT_TRUE(shown.find<QPushButton>("debt:carLoan")->isChecked());
  EXPECT_EQ(shown.find<QLineEdit>("customJob")->text(), QStringLiteral("Pilot"));
  EXPECT_EQ(shown.screen()->setup().salary, 8000);
}

// The state files of the custom slot, by name.
std::map<QString, QByteArray> customStates(const TestApp& app) {
  const QDir slot(app.folder() + QStringLiteral("/saves/slots/custom"));
  std::map<QString, QByteArray> out;
  // The trailing star takes in the numbered backups, such as state.json.1, along with state.json
  // itself.
  for (const QString& name : slot.entryList({QStringLiteral("state.json*")}, QDir::Files)) {
    QFile file(slot.filePath(name));
    if (file.open(QIODevice::ReadOnly)) out[name] = file.readAll();
  }
  return out;
}

// Replaces the whole file. The slot folder must already exist, as QFile creates no folders. A
// failed ASSERT here returns only from this helper, and the calling test runs on.
void writeInCustomSlot(const TestApp& app, const char* name, const QByteArray& bytes) {
  QFile file(app.folder() + QStringLiteral("/saves/slots/custom/") + QLatin1String(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
  file.write(bytes);
}

// Joins the text of every label at any depth, so a test can look for a question without knowing
// which label holds it.
QString shownText(QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    texts << label->text();
  return texts.join(u'\n');
}

// A custom life in the slot is replaced only once the player agrees, whether its summary reads
// or not; one that does not read at all is asked about as a level's is. Declining leaves every
// file as it was; agreeing keeps the old state as the newest backup.
TEST(CustomGameScreen, StartAsksBeforeReplacingTheCustomLifeInTheSlot) {
  struct Case {
    const char* name;
    const char* metaText;   // written over the summary, unless null
    const char* stateText;  // written over every state file, unless null
    // A pointer to the text's getter rather than the text itself, so the question is fetched from
    // the texts the app is using when the dialog is up.
    std::string (AppLocalizations::*question)() const;
    bool won = false;  // a life finished and won, kept nowhere else
  };
  const Case cases[] = {
      {"in play", nullptr, nullptr, &AppLocalizations::briefingRestartConfirm},
      {"summary damaged", "{", nullptr, &AppLocalizations::briefingRestartConfirm},
      {"nothing reads", "{", "garbage", &AppLocalizations::briefingOverwriteConfirm},
      {"won", nullptr, nullptr, &AppLocalizations::briefingReplaceFinishedConfirm, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    GameState begun = app.context().engine().newCustomGame(customLevel(CustomSetup{}), 7);
    // The outcome is set straight on the state before saving, so a finished life needs no months
    // played to get there.
    if (c.won) {
      begun.status = GameStatus::won;
      begun.endReason = "goals";
      begun.stars = 2;
    }
    testing_support::savePlayedGame(app.context(), std::move(begun), c.won ? 0 : 3,
                                    "2026-03-01T09:00:00.000Z");
    if (c.metaText) writeInCustomSlot(app, "meta.json", c.metaText);
    // The map is a copy read before the loop starts, so overwriting the files does not disturb the
    // walk through them.
    if (c.stateText)
      for (const auto& [name, bytes] : customStates(app))
        writeInCustomSlot(app, name.toLatin1().constData(), c.stateText);
    // Taken after any damage is done, so for the unreadable case it holds the garbage bytes, and
    // those are what must survive. The check below keeps an empty map from making the later
    // comparisons pass for nothing.
    const std::map<QString, QByteArray> before = customStates(app);
    ASSERT_FALSE(before.empty());

    ShownCustom shown(app);
    shown.find<StepSlider>("customSalary")->setValue(140);  // 15,000
    auto* start = shown.find<QPushButton>("customStart");
    OverlayHost* overlays = OverlayHost::of(start);
    ASSERT_NE(overlays, nullptr);
    // Declines twice, first by the cancel button and then by Escape. The same Start button is used
    // again, so a declined question must leave the page in working order.
    for (const bool escape : {false, true}) {
      QTest::mouseClick(start, Qt::LeftButton);
      ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
      EXPECT_TRUE(shownText(overlays->top()).contains(qs((app.context().texts().*c.question)())))
          << shownText(overlays->top()).toStdString();
      if (escape)
        QTest::keyClick(overlays->top(), Qt::Key_Escape);
      else
        QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("cancel")),
                          Qt::LeftButton);
      ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 0; }));
      // Lets work that was already queued run first, so a game started late or a file written late
      // would show up in the checks that follow.
      ASSERT_TRUE(testing_support::afterQueuedWork());
      EXPECT_FALSE(app.context().session().get());
      EXPECT_EQ(app.context().router().location(), QStringLiteral("/free/custom"));
      EXPECT_EQ(customStates(app), before);
    }

    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
    QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                      Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
    const auto& session = app.context().session().get();
    ASSERT_TRUE(session);
    // Month 1 and the salary of 15,000 tell the new life from the saved one, which was begun on
    // the default 3,500.
    EXPECT_EQ(session->state->month, 1);
    EXPECT_EQ(session->state->player().salary, Money::units(15000));
    // Waits until the session has finished writing; reading the folder sooner could catch the slot
    // before the old state has moved to its backup.
    app.context().session().closeAndFlush().waitForFinished();
    const std::map<QString, QByteArray> after = customStates(app);
    ASSERT_TRUE(after.contains(QStringLiteral("state.json.1")));
    // Compared byte for byte with the old state.json, so even a state that cannot be read is kept
    // unchanged as a backup.
    EXPECT_EQ(after.at(QStringLiteral("state.json.1")), before.at(QStringLiteral("state.json")));
  }
}

// A slot the game cannot write in (here a link to a drive that is not mounted) is told before
// the game starts; agreeing plays the game unsaved, and nothing is made where the link points.
TEST(CustomGameScreen, StartSaysSoWhenTheGameCannotBeSaved) {
  TestApp app;
  const QString slots = app.folder() + QStringLiteral("/saves/slots");
  // Makes only the parent folder: the name custom must stay free for the link. The link is in
  // place before the page opens.
  ASSERT_TRUE(QDir().mkpath(slots));
  const QString nowhere = app.folder() + QStringLiteral("/unmounted/custom");
  ASSERT_TRUE(QFile::link(nowhere, slots + QStringLiteral("/custom")));
  ShownCustom shown(app);
  auto* start = shown.find<QPushButton>("customStart");
  OverlayHost* overlays = OverlayHost::of(start);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
  EXPECT_TRUE(
      shownText(overlays->top()).contains(qs(app.context().texts().briefingUnsavedConfirm())))
      << shownText(overlays->top()).toStdString();
  QTest::mouseClick(overlays->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                    Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
  EXPECT_TRUE(app.context().session().get());
  // Gives any pending write its chance to happen, so the check for the missing folder is not made
  // too early.
  app.context().session().closeAndFlush().waitForFinished();
  // Looks for the parent folder rather than the slot, so even a partly created path would fail the
  // test.
  EXPECT_FALSE(QFileInfo::exists(app.folder() + QStringLiteral("/unmounted")));
}

// Start pressed while the slots are still being listed waits for the list, rather than taking
// an empty slot for granted.
TEST(CustomGameScreen, AStartBeforeTheSlotsAreListedWaitsToAsk) {
  TestApp app;
  testing_support::savePlayedGame(
      app.context(), app.context().engine().newCustomGame(customLevel(CustomSetup{}), 7), 2,
      "2026-03-01T09:00:00.000Z");
  // Without settling, the slot list has had no chance to finish. The assertion after it stops the
  // test if the list is already there, since the wait would then go untested.
  ShownCustom shown(app, false);
  ASSERT_EQ(app.context().slots().get().status, SlotList::Status::loading);
  auto* start = shown.find<QPushButton>("customStart");
  // click() triggers the button directly, so it works even though nothing has waited for the page
  // to become visible.
  start->click();
  OverlayHost* overlays = OverlayHost::of(start);
  ASSERT_TRUE(waitUntil([&] { return overlays->depth() == 1; }));
  EXPECT_TRUE(
      shownText(overlays->top()).contains(qs(app.context().texts().briefingRestartConfirm())));
  // The question alone must start nothing: there is no session until the player answers.
  EXPECT_FALSE(app.context().session().get());
}

}  // namespace
}  // namespace morvane
