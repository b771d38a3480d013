#pragma once

#include <memory>
#include <string_view>

#include "content/catalog.h"
#include "texts/terms.h"

namespace morvane::testing_support {

// The content that ships with the game, read once from the source tree (with every
// translation file there is) and shared by every caller. Throws std::runtime_error naming
// the file when one cannot be read.
std::shared_ptr<const Catalog> shippedCatalog();

// The product names a shipped region gives in a supported language.
Terms shippedTerms(std::string_view regionId, std::string_view language);

}  // namespace morvane::testing_support
