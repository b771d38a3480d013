#pragma once

#include <memory>

#include "content/catalog.h"

namespace morvane::testing_support {

// The content that ships with the game, read once from the source tree (with every
// translation file there is) and shared by every caller. Throws std::runtime_error naming
// the file when one cannot be read.
std::shared_ptr<const Catalog> shippedCatalog();

}  // namespace morvane::testing_support
