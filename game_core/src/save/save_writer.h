#pragma once

#include <string>

#include "save/save_codec.h"

namespace morvane {

// The save document as canonical JSON, written straight from the records: keys in their fixed
// sorted order, numbers and texts appended in place. The text is the very text that
// canonicalJson gives for the tree of SaveCodec::encodeTree. Appends to `out`. ArgumentError
// for a real that is not finite, as canonical JSON raises.
void writeSave(std::string& out, const SaveGame& save);

}  // namespace morvane
