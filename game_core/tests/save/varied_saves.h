#pragma once

// Saves of many shapes, for comparing the direct writer and reader of saves with the general
// ones: states met in random play over the test content, the sample state with every field
// set, and states holding unusual texts, keys and numbers.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../content/fixture_catalog.h"
#include "../engine/random_commands.h"
#include "../state/sample_state.h"
#include "engine/engine.h"
#include "rng.h"
#include "save/save_codec.h"

namespace morvane::fixtures {

// Arguments drawn mostly from what the state and the content hold, so that many commands are
// accepted and the states fill up.
class PlayDraws : public CommandDraws {
 public:
  PlayDraws(Rng& rng, const Catalog& catalog) : r_(rng), c_(catalog) {}

  std::string content(Content kind) override {
    switch (kind) {
      case Content::security:
        return pick(r_.nextInt(2) ? c_.companyIds() : c_.etfIds());
      case Content::fund:
        return pick(c_.fundIds());
      case Content::loanProduct:
        return pick(c_.loanProducts.ids());
      case Content::policy:
        return pick(c_.insuranceIds());
      case Content::course:
        return pick(c_.courseIds());
      case Content::business:
        return pick(c_.businessIds());
      case Content::bond:
        return pick(c_.bondIds());
    }
    return "none";
  }
  std::int64_t recordId(const std::vector<std::int64_t>& ids) override {
    if (ids.empty()) return 1;
    return ids[static_cast<std::size_t>(r_.nextInt(static_cast<std::int64_t>(ids.size())))];
  }
  std::string expenseId(const std::vector<std::string>& ids) override { return pick(ids); }
  ResolveDecision decision(const std::vector<PendingDecision>& pending) override {
    if (pending.empty() || pending.front().options.empty()) return ResolveDecision{"d", "x"};
    return ResolveDecision{pending.front().id, pending.front().options.front().id};
  }
  std::int64_t shares() override { return 1 + r_.nextInt(30); }
  std::int64_t fundUnits() override { return 1000 + r_.nextInt(100000); }
  Money amount() override { return Money::units(100 + r_.nextInt(3000)); }
  Money bondAmount() override { return Money::units(1000 * (1 + r_.nextInt(5))); }
  std::int64_t tenure(CommandKind) override {
    static constexpr std::int64_t kTenures[] = {3, 6, 12, 24, 36, 60};
    return kTenures[r_.nextInt(6)];
  }
  std::int64_t downPaymentPct() override { return 20 + r_.nextInt(81); }
  PrepayMode prepayMode() override { return PrepayMode::reduceEmi; }
  ShortfallMethod shortfallMethod() override { return static_cast<ShortfallMethod>(r_.nextInt(4)); }
  CardAutopayMode autopayMode() override { return CardAutopayMode::minimum; }
  bool financed() override { return r_.nextInt(2) == 0; }
  OrderSide orderSide() override { return r_.nextInt(2) ? OrderSide::buy : OrderSide::sell; }
  OrderKind orderKind() override { return OrderKind::limit; }
  BoardRole role() override { return BoardRole::director; }

 private:
  std::string pick(const std::vector<std::string>& ids) {
    if (ids.empty()) return "none";
    return ids[static_cast<std::size_t>(r_.nextInt(static_cast<std::int64_t>(ids.size())))];
  }

  Rng& r_;
  const Catalog& c_;
};

// Saves taken every few commands of random games on every level of the test content.
inline std::vector<SaveGame> playedSaves() {
  const GameEngine engine(fixtureCatalog());
  std::vector<SaveGame> out;
  Rng rng = Rng::stream(31, "variedSaves", 0);
  const std::vector<std::string>& levels = engine.catalog().levels.ids();
  for (int game = 0; game < 16; ++game) {
    auto state = std::make_shared<const GameState>(
        engine.newGame(levels[static_cast<std::size_t>(game) % levels.size()], 500 + game));
    std::vector<Command> commands;
    for (int step = 0; step < 160 && state->status == GameStatus::playing; ++step) {
      PlayDraws draws(rng, engine.catalog());
      const auto kind = static_cast<CommandKind>(rng.nextInt(kCommandKindCount));
      Command command(
          "p1", rng.nextInt(3) == 0 ? CommandVariant(EndTurn{}) : drawCommand(kind, *state, draws));
      if (state->player().cash.isNegative()) command = Command("p1", CoverShortfall{});
      const CommandResult result = engine.apply(state, command);
      if (result.accepted()) commands.push_back(command);
      state = result.state;
      if (step % 9 == 0) out.push_back(SaveGame{*state, commands, std::nullopt});
    }
    out.push_back(SaveGame{*state, commands, "2030-01-01T00:00:00.000Z"});
  }
  return out;
}

// The sample state bent into shapes that play does not make but a save may hold.
inline std::vector<SaveGame> oddSaves() {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::vector<SaveGame> out;

  // Keys whose byte order and UTF-16 order differ: U+E000 sorts after U+1F600 in UTF-8 but
  // before it in UTF-16.
  GameState keys = samples::sampleState();
  PlayerState& p = keys.player();
  p.choices = {{"zeta", "\xee\x80\x80"},
               {"Z", "a"},
               {"\xc3\xa9t\xc3\xa9", "x"},
               {"\xf0\x9f\x98\x80", "smile"},
               {"\xee\x80\x80", "private"}};
  p.name = LocalizedText({{"en", "A"}, {"\xd8\xb9", "ar"}, {"de", "B"}, {"en", "C"}});
  p.jobTitle = LocalizedText(LocalizedText::Entries{});
  p.journal.push_back(CashFlow{Money(kMin), "fee\"\\\n\t\x01\x1f\x7f",
                               LocalizedText("\xe2\x82\xac"), "ref:\xf0\x9f\x98\x80"});
  keys.world.stocks["\xee\x80\x80x"] = StockState{Money(kMax), -0.0, {Money(kMin), Money(0)}};
  keys.world.stocks["\xf0\x9f\x98\x80"] = StockState{Money(1), 5e-324, {}};
  keys.world.listings.edit()[0].bids = {{"\xc3\xa9", Money(1)}, {"p1", Money(2)}};
  keys.world.indexHistory = {1e21,      1e-7,    123456789012345678901.0, 1.7976931348623157e308,
                             0.1 + 0.2, -1e-300, 999999999999999900000.0};
  keys.world.cpi = 1e-6;
  keys.world.goldPrice = 9.999999999999999e20;
  keys.seed = kMin;
  keys.nextId = kMax;
  keys.endReason = "goals";
  keys.status = GameStatus::won;
  keys.customLevel = CustomLevel::make(Json::parse(
      R"({"id":"custom","chapter":"free","order":1,"start":{"cash":5000.5,"salary":4000},
          "scripted":[{"month":2,"event":"bonus"}],"title":{"en":"Mine","\u00e9":"x"},
          "unlocks":["funds","b\u0000c"]})"));
  out.push_back(SaveGame{keys, {}, "2031-04-05T10:11:12.000Z"});

  // A bare state: no player records, no reports, nothing optional.
  GameState bare;
  bare.levelId = "";
  bare.players.emplace_back();
  out.push_back(SaveGame{bare,
                         {Command("", EndTurn{}), Command("p1", EnrollCourse{"", true, kMin}),
                          Command("\xc3\xa9", PayCard{Money(kMax)})},
                         std::nullopt});

  // An auction listing without bids and a sale listing with some.
  GameState listings = samples::sampleState();
  listings.world.listings.edit()[1].bids.clear();
  listings.world.listings.edit()[0].bids = {{"p1", Money(5)}};
  listings.player().salaryChanges = {SalaryChange{12.5, 0, Money(-1)}, SalaryChange{-0.0, -3, {}}};
  out.push_back(SaveGame{listings, {}, ""});
  return out;
}

inline std::vector<SaveGame> variedSaves() {
  std::vector<SaveGame> out = playedSaves();
  for (SaveGame& s : oddSaves())
    out.push_back(std::move(s));
  return out;
}

}  // namespace morvane::fixtures
