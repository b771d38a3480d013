#pragma once

#include <QString>
#include <string_view>

#include "content/catalog.h"
#include "state/reports.h"
#include "texts/terms.h"

namespace morvane {

class AppContext;

// A news item's headline in the terms' language: its template's text with the company's name, or
// the sector's (lower case in English, where it sits mid-sentence), put in for its placeholder,
// and a product named as the region's bank names it (Terms::fill). Empty when the catalog has no
// such template; a placeholder left without a value stays as written.
QString headlineText(const Catalog& catalog, const NewsItem& item, const Terms& terms);
// The same in the language in use.
QString headlineText(AppContext& context, const NewsItem& item);

}  // namespace morvane
