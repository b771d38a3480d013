/*
 * Checks what a player gets from holding company shares and board seats: quarterly dividends,
 * monthly seat fees and the owner's profit, and the notes about seats that were lost. Tests share
 * one catalog and start from a fresh state, give the player lots and seats, run one payment and
 * compare the journal as plain strings. For lost seats the order matters: the snapshot is taken
 * first, payBoard then drops seats without enough shares, and noteLostSeats compares the snapshot
 * with what is left.
 */
#include "engine/board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"

namespace morvane {
namespace {

// The fixture catalog with Bright Bank yielding 1 % and a small company "tiny" of 1,000
// shares. Fixture board terms: director 25 %, advisor 50 %, chair 70 % of the shares; fees
// 0.2 %, 0.3 % and 0.75 % a year of the company's value; a chair's dividends count twice.
const Catalog& boardCatalog() {
  // Built on first use and shared by all tests, so it is const. The fixture catalog is copied and
  // the original stays unchanged.
  static const Catalog c = [] {
    Catalog cat = *fixtures::fixtureCatalog();
    CompanyDef bank = cat.companies.at("brightbank");
    bank.dividendYieldPct = 1.0;
    cat.companies.put("brightbank", bank);
    CompanyDef tiny = bank;
    tiny.id = "tiny";
    // The company was copied from the bank after its yield was set, so the yield has to go back to
    // zero here.
    tiny.dividendYieldPct = 0;
    tiny.sharesOutstanding = 1000;
    cat.companies.put("tiny", tiny);
    // Reindexing comes after the last put, so that it covers both changed companies.
    cat.reindex();
    return cat;
  }();
  return c;
}

GameState boardState() {
  GameState s;
  s.month = 6;
  for (const std::string& id : boardCatalog().companyIds())
    s.world.stocks[id] = StockState{Money(1000), 0, {}};
  s.world.stocks["t50etf"] = StockState{Money(1000), 0, {}};
  s.world.stocks["tiny"] = StockState{Money(5000), 12.0, {}};  // worth 50,000.00
  s.players.push_back(PlayerState());
  return s;
}

// One string per journal line, made of category, amount in hundredths and reference. This lets a
// test compare content and order in a single expectation.
std::vector<std::string> entries(const PlayerState& p) {
  std::vector<std::string> out;
  for (const CashFlow& f : p.journal)
    out.push_back(f.category + " " + std::to_string(f.amount.value()) + " " + f.ref.value_or(""));
  return out;
}

TEST(Board, DividendsPayAQuarterOfTheYieldRoundedPerShare) {
  struct Case {
    const char* name;
    Money price;
    std::vector<std::int64_t> lots;
    std::vector<BoardRole> seats;
    std::int64_t paid;  // hundredths; 0: no line
  };
  // For the price 30.00, 1 % a year is 30 hundredths, a quarter of it 7.5, and half to even gives
  // 8; times 1,000 shares that is 8000. Rounding happens per share, before the multiplication. A
  // director seat adds nothing, a chair doubles 2000 to 4000, and an owner gets no dividend.
  const std::vector<Case> cases = {
      // 1 % of 10.00 a quarter is 2.5 hundredths a share, half to even 2.
      {"holder", Money(1000), {1000}, {}, 2000},
      {"rounded up to even", Money(3000), {1000}, {}, 8000},
      {"lots summed", Money(1000), {600, 400}, {}, 2000},
      {"director", Money(1000), {1000}, {BoardRole::director}, 2000},
      {"chair", Money(1000), {1000}, {BoardRole::director, BoardRole::chair}, 4000},
      {"owner takes the profit instead", Money(1000), {1000}, {BoardRole::owner}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = boardState();
    s.world.stocks["brightbank"].price = c.price;
    PlayerState& p = s.players[0];
    std::int64_t id = 1;
    for (std::int64_t shares : c.lots)
      p.stockLots.push_back(StockLot{id++, "brightbank", shares, Money(900), 1});
    for (BoardRole role : c.seats)
      p.boardSeats.push_back(BoardSeat{"brightbank", role, 1});

    Board::payDividends(boardCatalog(), s, p);

    // When nothing is due the journal must stay empty; a line with amount zero would fail.
    const std::vector<std::string> expected =
        c.paid == 0
            ? std::vector<std::string>{}
            : std::vector<std::string>{"dividend " + std::to_string(c.paid) + " stock:brightbank"};
    EXPECT_EQ(entries(p), expected);
    // The payment has to show up in the journal, in the statistics and in the cash alike.
    EXPECT_EQ(p.stats.dividends, Money(c.paid));
    EXPECT_EQ(p.cash, Money(c.paid));
  }
}

TEST(Board, DividendsSkipCompaniesWithoutYieldAndEtfs) {
  GameState s = boardState();
  PlayerState& p = s.players[0];
  // The lots name the bank before "arbor", so the expected order cannot come from the order of
  // purchase. "tiny" has no yield and "t50etf" is a fund, so neither pays.
  p.stockLots = {StockLot{1, "tiny", 100, Money(900), 1}, StockLot{2, "t50etf", 100, Money(900), 1},
                 StockLot{3, "brightbank", 100, Money(900), 1},
                 StockLot{4, "arbor", 100, Money(900), 1}};
  // 0.5 % of 800.00 is 4.00 a year and 1.00 a quarter, so 100 shares bring 10000 hundredths. The
  // bank pays 2 hundredths on each of 100 shares.
  s.world.stocks["arbor"].price = Money(80000);  // 0.5 %: 100 hundredths a share a quarter

  Board::payDividends(boardCatalog(), s, p);

  // Companies in ascending id order.
  EXPECT_EQ(entries(p), (std::vector<std::string>{"dividend 10000 stock:arbor",
                                                  "dividend 200 stock:brightbank"}));
}

TEST(Board, SeatsEarnTheirFeesAndAnOwnerTheMonthlyProfit) {
  struct Case {
    const char* name;
    double eps;
    std::vector<BoardRole> seats;
    std::vector<std::string> paid;
  };
  // Lines follow the order of the seats. The chair's 0.75 % of 50,000.00 is 375.00 a year, or
  // 31.25 a month; the director's 100.00 a year gives 8.33 and the advisor's 150.00 gives 12.50. A
  // loss leads to no line at all, so the owner is not charged.
  const std::vector<Case> cases = {
      {"every seat",
       12.0,
       {BoardRole::chair, BoardRole::owner, BoardRole::director, BoardRole::advisor},
       // 0.75 %, 0.2 % and 0.3 % of 50,000.00 for a month; 12.00 × 1,000 shares / 12.
       {"boardFee 3125 board:chair:tiny", "ownerProfit 100000 stock:tiny",
        "boardFee 833 board:director:tiny", "boardFee 1250 board:advisor:tiny"}},
      {"loss-making company", -3.0, {BoardRole::owner}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = boardState();
    s.world.stocks["tiny"].eps = c.eps;
    PlayerState& p = s.players[0];
    // All 1,000 shares, enough for every role, so no seat is dropped before pay.
    p.stockLots = {StockLot{1, "tiny", 1000, Money(900), 1}};
    for (BoardRole role : c.seats)
      p.boardSeats.push_back(BoardSeat{"tiny", role, 1});
    // Kept for comparison, because fees and profit must leave the statistics untouched, unlike
    // dividends.
    const PlayerStats stats = p.stats;

    Board::payBoard(boardCatalog(), s, p);

    EXPECT_EQ(entries(p), c.paid);
    EXPECT_EQ(p.boardSeats.size(), c.seats.size());
    EXPECT_EQ(p.stats, stats);
  }
}

TEST(Board, SeatWithoutItsStakeIsDroppedBeforePayAndNoted) {
  GameState s = boardState();
  PlayerState& p = s.players[0];
  // 600 of 1,000 shares: enough for director and advisor, not for chair.
  p.stockLots = {StockLot{1, "tiny", 600, Money(900), 1}};
  // The player holds no "brightbank" shares, so that director seat goes as well. The lost seats
  // stand between and among the kept ones to show that the remaining order is preserved.
  p.boardSeats = {BoardSeat{"tiny", BoardRole::director, 1}, BoardSeat{"tiny", BoardRole::chair, 1},
                  BoardSeat{"brightbank", BoardRole::director, 1},
                  BoardSeat{"tiny", BoardRole::advisor, 1}};
  // Must come before payBoard, which removes the seats; a later snapshot would no longer contain
  // them.
  const Board::SeatsSnapshot snapshot = Board::snapshotSeats(s);

  Board::payBoard(boardCatalog(), s, p);
  TurnContext context;
  Board::noteLostSeats(s, snapshot, context);

  // The chair's fee is missing, which shows that the stake is checked before anything is paid.
  EXPECT_EQ(entries(p), (std::vector<std::string>{"boardFee 833 board:director:tiny",
                                                  "boardFee 1250 board:advisor:tiny"}));
  ASSERT_EQ(p.boardSeats.size(), 2u);
  EXPECT_EQ(p.boardSeats[0].role, BoardRole::director);
  EXPECT_EQ(p.boardSeats[1].role, BoardRole::advisor);
  // Notes appear in the order in which the seats were held, each with company and role.
  EXPECT_EQ(context.notes, (std::vector<std::string>{"boardSeatLost:tiny:chair",
                                                     "boardSeatLost:brightbank:director"}));
}

TEST(Board, LostSeatsAreNotedOnlyForPlayersInTheSnapshot) {
  GameState s = boardState();
  PlayerState second;
  second.id = "p2";
  s.players.push_back(second);
  s.players[0].boardSeats = {BoardSeat{"tiny", BoardRole::director, 1}};
  Board::SeatsSnapshot snapshot = Board::snapshotSeats(s);
  // Makes the second player unknown to this snapshot, as if they had not been there when it was
  // taken.
  snapshot.erase("p2");
  s.players[1].boardSeats = {BoardSeat{"tiny", BoardRole::advisor, 1}};
  // Taken while the second player still has the advisor seat, which is cleared right after, so
  // this snapshot does show a loss.
  const Board::SeatsSnapshot withSeat = Board::snapshotSeats(s);
  s.players[1].boardSeats.clear();

  TurnContext kept;
  Board::noteLostSeats(s, snapshot, kept);
  // The first player's seat is still held, and the second player has no earlier seats to compare
  // with.
  EXPECT_TRUE(kept.notes.empty());

  TurnContext lost;
  Board::noteLostSeats(s, withSeat, lost);
  // Only the second player's seat is noted; the first player's is in the snapshot and still held.
  EXPECT_EQ(lost.notes, std::vector<std::string>{"boardSeatLost:tiny:advisor"});
}

}  // namespace
}  // namespace morvane
