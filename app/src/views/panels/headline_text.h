#pragma once

#include <QString>
#include <string_view>

#include "content/catalog.h"
#include "state/reports.h"

namespace morvane {

class AppContext;

// A news item's headline in the language: its template's text with the company's name, or the
// sector's (lower case in English, where it sits mid-sentence), put in for its placeholder.
// Empty when the catalog has no such template; a placeholder left without a value stays as
// written.
QString headlineText(const Catalog& catalog, const NewsItem& item, std::string_view language);
// The same in the language in use.
QString headlineText(AppContext& context, const NewsItem& item);

}  // namespace morvane
