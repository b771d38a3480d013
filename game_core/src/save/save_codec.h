#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "json_util.h"
#include "state/game_state.h"

namespace morvane {

class Catalog;

// One saved game. The command list is carried along; loading does not replay it.
struct SaveGame {
  GameState state;
  std::vector<Command> commands;
  std::optional<std::string> savedAt;  // ISO-8601 UTC, set by the app; never parsed here
};

class SaveCodec {
 public:
  static constexpr std::string_view kFormat = "morvane-save";
  static constexpr std::int64_t kSchemaVersion = 5;

  // Turns a state object of version v into one of version v + 1; decode sets the number.
  using Migration = Json (*)(Json state);
  static const std::array<std::pair<std::int64_t, Migration>, 4>& migrations();
  // The step for version v, or nullptr when there is none.
  static Migration migration(std::int64_t version);

  // Canonical JSON of the save document. Fails only for a real that is not finite.
  static std::string encode(const SaveGame& save);
  // The same text, written into `out` (cleared first), whose capacity a caller that saves
  // often keeps from one save to the next.
  static void encodeInto(const SaveGame& save, std::string& out);
  // The same text by way of the JSON tree of the records' toJson: the reference that the
  // direct writer of encode must match.
  static std::string encodeTree(const SaveGame& save);

  // Reads a save, migrating an older state. Raises FormatError for text that is not JSON,
  // "Not a Morvane save file", "Save is from a newer version (v)", "No migration from vN",
  // a missing field, and a state that could not be played (no player "p1", or a fault that
  // StateCheck::playable finds); TypeError for a value of the wrong type; ArgumentError for an
  // unknown enumeration name. A custom game's level map must read as a level.
  static SaveGame decode(std::string_view text);
  // The same by way of the general JSON parser and the records' fromJson, which decode
  // takes for any text not laid out as encode writes it: the reference for the direct reader.
  static SaveGame decodeTree(std::string_view text);
  // As decode, and a state of a catalog level must name a level the catalog has
  // (FormatError "Unknown level <id>"); what else the state names of the content must be
  // there too (StateCheck::playableWith).
  static SaveGame decode(std::string_view text, const Catalog& catalog);
};

}  // namespace morvane
