/*
 * Turns a news item into the line shown to the player: the template is found by its id, the target
 * resolved to a company or, failing that, a sector, and the formatted text given a last pass by
 * the terms.
 */
#include "panels/headline_text.h"

#include <string>
#include <utility>
#include <vector>

#include "context/app_context.h"

namespace morvane {

QString headlineText(const Catalog& catalog, const NewsItem& item, const Terms& terms) {
  const std::string& language = terms.language();
  const NewsTemplate* news = catalog.newsById().find(item.templateId);
  if (!news) return {};
  std::vector<std::pair<std::string, std::string>> values;
  if (item.target) {
    if (const CompanyDef* company = catalog.companies.find(*item.target)) {
      values.emplace_back("company", company->name.resolve(language, catalog.translations));
    } else if (const SectorDef* sector = catalog.sectors.find(*item.target)) {
      QString name = QString::fromStdString(sector->name.resolve(language, catalog.translations));
      // Lowered as a QString, by Unicode's rules; a pass over the UTF-8 bytes would miss letters
      // outside ASCII.
      if (language == "en") name = name.toLower();
      values.emplace_back("sector", name.toStdString());
    }
  }
  return QString::fromStdString(
      terms.fill(news->text.format(language, values, catalog.translations)));
}

QString headlineText(AppContext& context, const NewsItem& item) {
  return headlineText(context.catalog(), item, context.terms().get());
}

}  // namespace morvane
