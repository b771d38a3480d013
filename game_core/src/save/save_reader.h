#pragma once

#include <optional>
#include <string_view>

#include "save/save_codec.h"

namespace morvane {

// Reads a save written in canonical form (as SaveCodec::encode writes it, schema version 5)
// straight into the records. Gives nothing for any text laid out otherwise or holding
// anything unexpected, and the caller then reads it with the general parser; so it never
// raises, and whatever it returns is the save that the general reader builds from the text.
// Checks of playability are the caller's.
std::optional<SaveGame> readCanonicalSave(std::string_view text);

}  // namespace morvane
