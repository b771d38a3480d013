// Writes a late custom game into a player's data folder, where the real program finds it and
// offers to continue it: the custom life the game starts with its defaults, played by the
// engine over the shipped content for hundreds of months by a steady saver who buys a little
// of everything, so that every panel has a long history to show.
//   build/release/bench/morvane_late_save DATA_FOLDER [months] [seed]
// DATA_FOLDER is the program's application-data folder (its "saves" folder goes inside), e.g.
// "$XDG_DATA_HOME/Morvane Studio/Morvane".
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "engine/engine.h"
#include "finance/valuation.h"
#include "persistence/save_repository.h"
#include "persistence/slot_meta.h"
#include "save/save_codec.h"
#include "screens/custom_game_screen.h"
#include "support/playthrough.h"

namespace {

using namespace morvane;
using content::Turn;

// A share of the cash above a buffer of three months' salary, in whole units; zero when the
// cash is below the buffer.
Money spare(const Turn& turn, int percent) {
  const PlayerState& p = turn.player();
  const Money above = p.cash - Money(p.salary.value() * 3);
  return above.isPositive() ? Money::units(above.value() / 100 * percent / 100) : Money(0);
}

template <typename T>
const T& nth(const std::vector<T>& list, std::int64_t i) {
  return list[static_cast<std::size_t>(i % static_cast<std::int64_t>(list.size()))];
}

// Every month a stock and a fund; every quarter a deposit and a bond; a monthly plan now and
// then; the cover once; a home to let when the cash allows, a few times over the years.
void saverMoves(Turn& turn) {
  const Catalog& catalog = turn.catalog();
  const std::int64_t month = turn.state().month;
  if (month == 1)
    for (const std::string& id : catalog.insuranceIds())
      turn.trySend(Command("p1", BuyInsurance{id}));
  const std::string& stock = nth(catalog.companyIds(), month * 7);
  if (const auto it = turn.state().world.stocks.find(stock);
      it != turn.state().world.stocks.end() && it->second.price.isPositive()) {
    const std::int64_t shares = spare(turn, 20).value() / it->second.price.value();
    if (shares > 0) turn.trySend(Command("p1", BuyStock{stock, shares}));
  }
  if (const Money amount = spare(turn, 15); amount.isPositive())
    turn.trySend(Command("p1", BuyFund{nth(catalog.fundIds(), month * 3), amount}));
  if (month % 3 == 0 && !catalog.economy.fdTenures.empty())
    if (const Money amount = spare(turn, 20); amount.isPositive())
      turn.trySend(Command("p1", OpenFd{amount, nth(catalog.economy.fdTenures, month / 3).months}));
  if (const std::int64_t step = std::max<std::int64_t>(catalog.bonds.step.value(), 1);
      month % 3 == 1 && !catalog.bondIds().empty())
    if (const Money amount(spare(turn, 10).value() / step * step); amount.isPositive())
      turn.trySend(Command("p1", BuyBond{nth(catalog.bondIds(), month / 3), amount}));
  if (month % 24 == 2 && turn.player().sips.size() < 6)
    turn.trySend(Command("p1", StartSip{nth(catalog.fundIds(), month), Money::units(100)}));
  if (month % 30 == 5 && turn.player().properties.size() < 6)
    for (const Listing& listing : turn.state().world.listings)
      if (!listing.auction && turn.trySend(Command("p1", BuyProperty{listing.id, 20, 240}))) break;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER [months] [seed]\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const std::int64_t months = argc > 2 ? std::atoll(argv[2]) : 400;
  const std::int64_t seed = argc > 3 ? std::atoll(argv[3]) : 20261215;
  try {
    const std::shared_ptr<const Catalog> catalog = content::shippedCatalog();
    const GameEngine engine(catalog);
    CustomSetup setup;
    setup.job = "Analyst";
    const Json level = customLevel(setup);
    auto start = std::make_shared<const GameState>(engine.newCustomGame(level, seed));
    content::Player saver;
    saver.move = saverMoves;
    saver.maxMonths = months;
    content::PlayLog log = content::playAs(engine, start->levelId, saver, seed, nullptr, start);
    for (const std::string& problem : log.problems)
      std::fprintf(stderr, "note: %s\n", problem.c_str());
    const GameState& state = *log.state;
    if (state.status != GameStatus::playing) {
      std::fprintf(stderr, "the game ended at month %lld\n", static_cast<long long>(state.month));
      return 1;
    }
    const std::string savedAt = isoUtcText(QDateTime::currentDateTimeUtc());
    const SlotMeta meta = SlotMeta::of(state.levelId, state, savedAt);
    QDir().mkpath(folder + QStringLiteral("/saves"));
    LocalFileSaveRepository repository(folder + QStringLiteral("/saves"), localFileSystem(),
                                       catalog);
    repository.save(meta.slotId, SaveCodec::encode(SaveGame{state, log.commands, savedAt}), meta)
        .waitForFinished();
    const PlayerState& p = state.player();
    std::printf(
        "slot %s: month %lld, %zu commands, %zu stock lots, %zu fund lots, %zu deposits, "
        "%zu bonds, %zu properties, %zu reports\n",
        meta.slotId.c_str(), static_cast<long long>(state.month), log.commands.size(),
        p.stockLots.size(), p.fundLots.size(), p.fds.size(), p.bonds.size(), p.properties.size(),
        state.reports.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
