#pragma once

// What the core's fuzz targets check of one input, shared with the tests that replay the
// inputs they found (fixtures/found). Each check returns an empty text when the input is
// handled soundly, else what went wrong: a reader that failed other than with its errors, a
// fast reader that disagreed with the general one, a state that play made but that cannot be
// saved or loaded again, an operation that threw or ran for far too long.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "engine/engine.h"
#include "errors.h"
#include "json_scan.h"
#include "json_util.h"
#include "save/save_codec.h"
#include "save/state_check.h"

namespace morvane::found {

// Far beyond what a month takes even under the sanitizers; a runaway loop takes seconds.
inline constexpr std::chrono::milliseconds kSlowStep{2000};

// The save a reading gives, written back, or the kind and message of its error, to compare
// two readers.
template <typename Read>
std::string saveOutcome(Read read) {
  try {
    return "ok " + SaveCodec::encodeTree(read());
  } catch (const CoreError& e) {
    return std::string(typeid(e).name()) + " " + e.what();
  }
}

// A tree written out with the type of every value, so that trees the library calls equal (1
// and 1u, 0 and -0.0) still differ, and with the order of every object's keys.
inline void appendTyped(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      out += '{';
      for (const auto& [key, child] : value.items()) {
        out += key;
        out += ':';
        appendTyped(out, child);
        out += ',';
      }
      out += '}';
      break;
    case Json::value_t::array:
      out += '[';
      for (const Json& child : value) {
        appendTyped(out, child);
        out += ',';
      }
      out += ']';
      break;
    case Json::value_t::number_integer:
      out += 'i';
      out += std::to_string(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += 'u';
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::number_float: {
      char hex[40];
      std::snprintf(hex, sizeof hex, "f%a", value.get<double>());
      out += hex;
      break;
    }
    case Json::value_t::string:
      out += 's';
      out += value.dump();
      break;
    default:
      out += value.dump();
  }
}

// A reading of a JSON text: its typed tree, or the kind and message of its error.
template <typename Read>
std::string treeOutcome(Read read, std::string_view text) {
  try {
    std::string out = "ok ";
    appendTyped(out, read(text));
    return out;
  } catch (const CoreError& e) {
    return std::string(typeid(e).name()) + " " + e.what();
  }
}

// The in-place tree reader against the general parser: the same tree or the same error.
inline std::string checkTreeReaders(std::string_view text) {
  const std::string scanned = treeOutcome(scanJson, text);
  const std::string general = treeOutcome(parseJson, text);
  if (scanned == general) return {};
  return "the tree readers disagree: " + scanned.substr(0, 200) + " | " + general.substr(0, 200);
}

// A state made by play must save, and its save must load again as the same state.
inline std::string checkMadeByPlay(const GameState& state, const Catalog& catalog) {
  std::string text;
  try {
    text = SaveCodec::encode(SaveGame{state, {}, std::nullopt});
  } catch (const std::exception& e) {
    return std::string("a state of play cannot be saved: ") + e.what();
  }
  try {
    if (SaveCodec::encode(SaveCodec::decode(text, catalog)) != text) {
      return "a state of play reads back differently";
    }
  } catch (const std::exception& e) {
    return std::string("a state of play cannot be loaded: ") + e.what();
  }
  return {};
}

// Applies a command, timed; a throw, a slow step or a state that does not save is a fault.
inline std::string applyChecked(const GameEngine& engine, std::shared_ptr<const GameState>& state,
                                const Command& command, bool& accepted) {
  const auto started = std::chrono::steady_clock::now();
  CommandResult result;
  try {
    result = engine.apply(state, command);
  } catch (const std::exception& e) {
    return command.toString() + " threw: " + e.what();
  }
  if (std::chrono::steady_clock::now() - started > kSlowStep)
    return command.toString() + " ran away";
  accepted = result.accepted();
  if (!accepted) return {};
  state = result.state;
  return checkMadeByPlay(*state, engine.catalog());
}

// Commands on each record the player holds, as a panel would send them: each is refused or
// carried out, never an error.
inline std::string probeRecords(const GameEngine& engine, std::shared_ptr<const GameState> state) {
  const PlayerState& p = state->player();
  std::vector<Command> probes;
  const Money some = Money::units(100);
  for (const Loan& l : p.loans) {
    probes.emplace_back("p1", PrepayLoan{l.id, some, PrepayMode::reduceEmi});
    probes.emplace_back("p1", PrepayLoan{l.id, some, PrepayMode::reduceTenure});
  }
  for (const FixedDeposit& d : p.fds)
    probes.emplace_back("p1", BreakFd{d.id});
  for (const RecurringDeposit& d : p.rds)
    probes.emplace_back("p1", CloseRd{d.id});
  for (const BondHolding& b : p.bonds)
    probes.emplace_back("p1", SellBond{b.id});
  for (const Property& x : p.properties)
    probes.emplace_back("p1", SellProperty{x.id});
  for (const OwnedBusiness& b : p.businesses)
    probes.emplace_back("p1", SellBusiness{b.id});
  for (const TradeOrder& o : p.orders)
    probes.emplace_back("p1", CancelOrder{o.id});
  for (const Sip& s : p.sips)
    probes.emplace_back("p1", StopSip{s.id});
  if (!p.stockLots.empty()) probes.emplace_back("p1", SellStock{p.stockLots.front().stockId, 1});
  if (!p.fundLots.empty()) probes.emplace_back("p1", RedeemFund{p.fundLots.front().fundId, 1});
  for (const Listing& l : state->world.listings) {
    probes.emplace_back("p1", BuyProperty{l.id, 100, 240});
    probes.emplace_back("p1", PlaceBid{l.id, l.price});
  }
  probes.emplace_back("p1", PayCard{some});
  probes.emplace_back("p1", CashAdvance{some});
  probes.emplace_back("p1", PayOverdue{some});
  probes.emplace_back("p1", CoverShortfall{ShortfallMethod::liquidate});
  for (const Command& c : probes) {
    std::shared_ptr<const GameState> s = state;
    bool accepted = false;
    if (std::string fault = applyChecked(engine, s, c, accepted); !fault.empty()) return fault;
  }
  return {};
}

// Ends a few months as a player who answers every decision with its first option and covers
// every shortfall by the first way validation accepts.
inline std::string playMonths(const GameEngine& engine, std::shared_ptr<const GameState> state,
                              int months) {
  for (int m = 0; m < months && state->status == GameStatus::playing; ++m) {
    bool accepted = false;
    for (int guard = 0; guard < 16 && !state->decisions.empty(); ++guard) {
      const PendingDecision& d = state->decisions.front();
      const Command answer("p1", ResolveDecision{d.id, d.options.front().id});
      if (std::string fault = applyChecked(engine, state, answer, accepted); !fault.empty()) {
        return fault;
      }
    }
    for (const ShortfallMethod method : {ShortfallMethod::liquidate, ShortfallMethod::loan,
                                         ShortfallMethod::card, ShortfallMethod::defaultPayment}) {
      if (state->status != GameStatus::playing || !state->player().cash.isNegative()) break;
      const Command cover("p1", CoverShortfall{method});
      if (std::string fault = applyChecked(engine, state, cover, accepted); !fault.empty()) {
        return fault;
      }
    }
    if (state->status != GameStatus::playing) break;
    if (std::string fault = applyChecked(engine, state, Command("p1", EndTurn{}), accepted);
        !fault.empty()) {
      return fault;
    }
    if (!accepted) break;  // a decision or a shortfall left that these answers could not clear
  }
  return {};
}

// A save text: both readers agree on it; what decodes saves again unchanged; with each
// content it decodes against, the game as loaded saves and loads, and a few months play
// soundly.
inline std::string checkSave(std::string_view text,
                             const std::vector<std::shared_ptr<const Catalog>>& catalogs) {
  const std::string direct = saveOutcome([&] { return SaveCodec::decode(text); });
  const std::string general = saveOutcome([&] { return SaveCodec::decodeTree(text); });
  if (direct != general) return "the readers disagree: " + direct + " | " + general;
  if (!direct.starts_with("ok ")) return {};
  const SaveGame save = SaveCodec::decode(text);
  try {
    const std::string again = SaveCodec::encode(save);
    if (SaveCodec::encode(SaveCodec::decode(again)) != again) return "a save reads back changed";
  } catch (const std::exception& e) {
    return std::string("a decoded save does not round-trip: ") + e.what();
  }
  for (const auto& catalog : catalogs) {
    std::shared_ptr<const GameState> state;
    try {
      state = std::make_shared<const GameState>(SaveCodec::decode(text, *catalog).state);
    } catch (const CoreError&) {
      continue;
    }
    // What loading repaired saves and loads as it stands.
    if (std::string fault = checkMadeByPlay(*state, *catalog); !fault.empty())
      return "as loaded, " + fault;
    const GameEngine engine(catalog);
    if (std::string fault = probeRecords(engine, state); !fault.empty()) return fault;
    if (std::string fault = playMonths(engine, state, 3); !fault.empty()) return fault;
  }
  return {};
}

// What a command is tried on: a new game of each level, and the last one played on with
// holdings of every kind, so that most commands find something to act on.
inline std::vector<std::shared_ptr<const GameState>> commandTargets(const GameEngine& engine) {
  std::vector<std::shared_ptr<const GameState>> states;
  for (const std::string& level : engine.catalog().levels.ids())
    states.push_back(std::make_shared<const GameState>(engine.newGame(level, 5)));
  auto rich = states.back();
  for (const Command& c :
       {Command("p1", BuyStock{"arbor", 3}), Command("p1", BuyFund{"balance", Money(500000)}),
        Command("p1", OpenFd{Money(60000), 12}), Command("p1", OpenCard{}),
        Command("p1", BuyBond{"gov5", Money(100000)}), Command("p1", EndTurn{}),
        Command("p1", PlaceOrder{"arbor", OrderSide::sell, OrderKind::limit, 1, Money(1)})}) {
    rich = engine.apply(rich, c).state;
  }
  states.push_back(rich);
  return states;
}

// A command's JSON text: it reads back from its own text, and applied to each state it never
// throws and leaves a state that saves and loads.
inline std::string checkCommand(std::string_view text, const GameEngine& engine,
                                const std::vector<std::shared_ptr<const GameState>>& states) {
  std::optional<Command> command;
  try {
    command = Command::fromJson(parseJson(text));
  } catch (const CoreError&) {
    return {};
  }
  try {
    if (Command::fromJson(parseJson(command->toString())) != *command) {
      return "a command reads back changed";
    }
  } catch (const std::exception& e) {
    return std::string("a command does not read back: ") + e.what();
  }
  for (std::shared_ptr<const GameState> state : states) {
    bool accepted = false;
    if (std::string fault = applyChecked(engine, state, *command, accepted); !fault.empty()) {
      return fault;
    }
    if (accepted && !command->is<EndTurn>()) {
      if (std::string fault = playMonths(engine, state, 1); !fault.empty()) return fault;
    }
  }
  return {};
}

// Content with one file replaced: the input's first line names the file (a content file, or
// "i18n/<code>.json"), the rest is its text. Content that loads starts every level and plays
// a couple of months soundly.
inline std::string checkContent(std::string_view input, Catalog::Texts content,
                                Catalog::Texts translations) {
  const auto lineEnd = input.find('\n');
  if (lineEnd == std::string_view::npos) return {};
  const std::string name(input.substr(0, lineEnd));
  const std::string text(input.substr(lineEnd + 1));
  if (std::string fault = checkTreeReaders(text); !fault.empty()) return fault;
  if (name.starts_with("i18n/") && name.size() > 10) {
    translations[name.substr(5, name.size() - 10)] = text;
  } else {
    content[name] = text;
  }
  std::shared_ptr<const Catalog> catalog;
  const auto started = std::chrono::steady_clock::now();
  try {
    catalog = Catalog::fromStrings(content, translations);
  } catch (const CoreError&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("loading threw: ") + e.what();
  }
  if (std::chrono::steady_clock::now() - started > kSlowStep) return "loading ran away";
  const GameEngine engine(catalog);
  for (const LevelDef& level : catalog->levels) {
    std::shared_ptr<const GameState> state;
    const auto begun = std::chrono::steady_clock::now();
    try {
      state = std::make_shared<const GameState>(engine.newGame(level.id, 11));
    } catch (const std::exception& e) {
      return "level " + level.id + " does not start: " + e.what();
    }
    if (std::chrono::steady_clock::now() - begun > kSlowStep) return "a new game ran away";
    if (std::string fault = checkMadeByPlay(*state, *catalog); !fault.empty()) return fault;
    if (std::string fault = playMonths(engine, state, 2); !fault.empty()) {
      return "level " + level.id + ": " + fault;
    }
  }
  return {};
}

// The place of every number in a document, for the tests that set each one to extremes.
inline void numbersIn(const Json& value, const Json::json_pointer& at,
                      std::vector<Json::json_pointer>& out) {
  if (value.is_number()) out.push_back(at);
  if (value.is_object()) {
    for (const auto& [key, child] : value.items())
      numbersIn(child, at / key, out);
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      numbersIn(value[i], at / i, out);
  }
}

// A JSON text: canonical(parse(canonical(x))) == canonical(x), and a translation file and a
// tree read alike in place and through the parser.
inline std::string checkJson(std::string_view text) {
  const auto readWith = [&](auto read, std::vector<std::string>& skipped,
                            std::optional<ContentTranslations::Table>& table) {
    try {
      table = read(text, &skipped);
      return std::string();
    } catch (const CoreError& e) {
      return std::string(typeid(e).name()) + " " + e.what();
    }
  };
  std::vector<std::string> skippedDirect;
  std::vector<std::string> skippedGeneral;
  std::optional<ContentTranslations::Table> direct;
  std::optional<ContentTranslations::Table> general;
  const std::string errorDirect = readWith(ContentTranslations::parseTable, skippedDirect, direct);
  const std::string errorGeneral =
      readWith(ContentTranslations::parseTableTree, skippedGeneral, general);
  if (errorDirect != errorGeneral || direct != general || skippedDirect != skippedGeneral) {
    return "the translation readers disagree: " + errorDirect + " | " + errorGeneral;
  }
  if (std::string fault = checkTreeReaders(text); !fault.empty()) return fault;

  Json doc;
  try {
    doc = parseJson(text);
  } catch (const CoreError&) {
    return {};
  }
  std::string once;
  try {
    once = canonicalJson(doc);
  } catch (const ArgumentError&) {
    return {};  // a real beyond the double range, which canonical JSON cannot write
  }
  try {
    if (canonicalJson(parseJson(once)) != once) return "canonical JSON is not stable";
  } catch (const std::exception& e) {
    return std::string("canonical JSON does not read back: ") + e.what();
  }
  return {};
}

}  // namespace morvane::found
