#include "save/save_codec.h"

#include <algorithm>
#include <utility>

#include "content/catalog.h"
#include "errors.h"

namespace morvane {
namespace {

// The layouts of versions 1 to 4 read as version 5 does.
Json unchanged(Json state) {
  return state;
}

constexpr std::array<std::pair<std::int64_t, SaveCodec::Migration>, 4> kMigrations{{
    {1, &unchanged},
    {2, &unchanged},
    {3, &unchanged},
    {4, &unchanged},
}};

// A state that reads but that the game could not play must send the loader to a backup.
void requirePlayable(const GameState& state) {
  const bool hasP1 = std::any_of(state.players.begin(), state.players.end(),
                                 [](const PlayerState& p) { return p.id == "p1"; });
  if (!hasP1) throw FormatError("Save has no player \"p1\"");
  if (state.customLevel) state.customLevel->level();
}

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

std::string SaveCodec::encode(const SaveGame& save) {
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
  Json doc = parseJson(text);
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

  std::int64_t version = readInt(stateObj, "schemaVersion");
  if (version > kSchemaVersion) {
    throw FormatError("Save is from a newer version (" + std::to_string(version) + ")");
  }
  while (version < kSchemaVersion) {
    const Migration step = migration(version);
    if (!step) break;
    stateObj = step(std::move(stateObj));
    stateObj["schemaVersion"] = version + 1;
    ++version;
  }
  if (version < kSchemaVersion) {
    throw FormatError("No migration from v" + std::to_string(version));
  }

  SaveGame save{GameState::fromJson(stateObj), {}, std::nullopt};
  requirePlayable(save.state);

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
  if (!save.state.customLevel && !catalog.levels.contains(save.state.levelId)) {
    throw FormatError("Unknown level " + save.state.levelId);
  }
  return save;
}

}  // namespace morvane
