/*
 * Converts between a SaveGame and its JSON text. Encoding either writes straight into a string or
 * builds a tree first, and the two must give the same text. Decoding tries the strict canonical
 * reader and falls back to the general parser, which alone migrates older states. Both routes end
 * in StateCheck::playable, and the overload with a catalog then checks the state against the
 * content as well.
 */
#include "save/save_codec.h"

#include <algorithm>
#include <utility>

#include "content/catalog.h"
#include "errors.h"
#include "json_stop.h"
#include "save/save_reader.h"
#include "save/save_writer.h"
#include "save/state_check.h"

namespace morvane {
namespace {

// The layouts of versions 1 to 4 read as version 5 does.
Json unchanged(Json state) {
  return state;
}

// Each entry's number is the version its step starts from, so the numbers must run without a gap
// up to kSchemaVersion - 1.
constexpr std::array<std::pair<std::int64_t, SaveCodec::Migration>, 4> kMigrations{{
    {1, &unchanged},
    {2, &unchanged},
    {3, &unchanged},
    {4, &unchanged},
}};

}  // namespace

const std::array<std::pair<std::int64_t, SaveCodec::Migration>, 4>& SaveCodec::migrations() {
  return kMigrations;
}

SaveCodec::Migration SaveCodec::migration(std::int64_t version) {
  for (const auto& [from, step] : kMigrations) {
    if (from == version) return step;
  }
  return nullptr;
}

namespace {

// Roughly the size of the text, so that the writer seldom grows its buffer.
std::size_t expectedSize(const SaveGame& save) {
  // Estimates only: too small a sum costs a reallocation, not correctness.
  std::size_t n = 4096 + 64 * save.commands.size();
  const GameState& s = save.state;
  n += 48 * s.netWorthHistory.size() + 40 * s.world.indexHistory.size();
  for (const auto& r : s.reports)
    n += 160 + 64 * r->lines.size();
  for (const PlayerState& p : s.players) {
    n += 1024 + 96 * (p.stockLots.size() + p.fundLots.size() + p.journal.size());
    n += 160 * (p.fds.size() + p.rds.size() + p.loans.size() + p.bonds.size() + p.orders.size());
  }
  for (const auto& [id, stock] : s.world.stocks)
    n += 64 + 12 * stock.history.size();
  for (const auto& [id, fund] : s.world.funds)
    n += 64 + 20 * fund.history.size();
  return n;
}

}  // namespace

std::string SaveCodec::encode(const SaveGame& save) {
  std::string out;
  out.reserve(expectedSize(save));
  writeSave(out, save);
  return out;
}

void SaveCodec::encodeInto(const SaveGame& save, std::string& out) {
  // Clearing leaves the capacity in place in practice, which is what a caller reusing the buffer
  // gains.
  out.clear();
  writeSave(out, save);
}

std::string SaveCodec::encodeTree(const SaveGame& save) {
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["schemaVersion"] = kSchemaVersion;
  if (save.savedAt) doc["savedAt"] = *save.savedAt;
  doc["state"] = save.state.toJson();
  Json commands = Json::array();
  commands.get_ref<Json::array_t&>().reserve(save.commands.size());
  for (const Command& c : save.commands)
    commands.push_back(c.toJson());
  doc["commands"] = std::move(commands);
  return canonicalJson(doc);
}

SaveGame SaveCodec::decode(std::string_view text) {
  // No value means only that the fast reader declined the text, so the error, if there is one,
  // comes from decodeTree.
  if (std::optional<SaveGame> save = readCanonicalSave(text)) {
    stopIfJsonReadingStopped();
    StateCheck::playable(save->state);
    return std::move(*save);
  }
  return decodeTree(text);
}

SaveGame SaveCodec::decodeTree(std::string_view text) {
  Json doc = parseJson(text);
  const DisposedJson disposed(doc);
  if (!doc.is_object()) throw TypeError("A save must be a JSON object");

  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() ||
      format->get_ref<const std::string&>() != kFormat) {
    throw FormatError("Not a Morvane save file");
  }

  const auto stateIt = doc.find("state");
  if (stateIt == doc.end() || !stateIt->is_object()) {
    throw TypeError("The save's \"state\" must be an object");
  }
  Json& stateObj = *stateIt;

  // The version that counts is the state's own, not the one beside "format".
  std::int64_t version = readInt(stateObj, "schemaVersion");
  if (version > kSchemaVersion) {
    throw FormatError("Save is from a newer version (" + std::to_string(version) + ")");
  }
  // From version 3, step 3 runs and the number becomes 4, then step 4 makes it 5 and the loop
  // ends. The number is written after each step because the step returns the whole state object
  // anew.
  while (version < kSchemaVersion) {
    const Migration step = migration(version);
    // A version with no step, such as 0, leaves the loop here and is refused below; a null step
    // must not be called.
    if (!step) break;
    stateObj = step(std::move(stateObj));
    stateObj["schemaVersion"] = version + 1;
    ++version;
  }
  if (version < kSchemaVersion) {
    throw FormatError("No migration from v" + std::to_string(version));
  }

  SaveGame save{GameState::fromJson(stateObj), {}, std::nullopt};
  stopIfJsonReadingStopped();
  StateCheck::playable(save.state);

  if (const Json* commands = field(doc, "commands")) {
    const auto entries = asMapList(*commands);
    save.commands.reserve(entries.size());
    for (const Json* e : entries)
      save.commands.push_back(Command::fromJson(*e));
  }
  save.savedAt = readStringOrNull(doc, "savedAt");
  return save;
}

SaveGame SaveCodec::decode(std::string_view text, const Catalog& catalog) {
  SaveGame save = decode(text);
  stopIfJsonReadingStopped();
  // A custom game is not tied to a catalog level, so its levelId is not looked up.
  if (!save.state.customLevel && !catalog.levels.contains(save.state.levelId)) {
    throw FormatError("Unknown level " + save.state.levelId);
  }
  // A content update must not cost the player their games; what it repairs is checked as
  // the save was, so the game it gives saves and loads again.
  if (StateCheck::adoptContent(save.state, catalog)) StateCheck::playable(save.state);
  // Comes after the adoption, so it judges the repaired state.
  StateCheck::playableWith(save.state, catalog);
  return save;
}

}  // namespace morvane
