/*
 * Gives the report, news and decision records their JSON conversions by handing each whole record
 * to the shared field walk. A member added to a record's fields() is therefore read and written
 * with no change here, provided the walk knows its type.
 */
#include "state/reports.h"

#include "state/record_json.h"

namespace morvane {

using namespace record_json;

ReportLine ReportLine::fromJson(const Json& obj) {
  return readRecord<ReportLine>(obj);
}

Json ReportLine::toJson() const {
  return recordToJson(*this);
}

MonthReport MonthReport::fromJson(const Json& obj) {
  return readRecord<MonthReport>(obj);
}

Json MonthReport::toJson() const {
  return recordToJson(*this);
}

NewsItem NewsItem::fromJson(const Json& obj) {
  return readRecord<NewsItem>(obj);
}

Json NewsItem::toJson() const {
  return recordToJson(*this);
}

DecisionOption DecisionOption::fromJson(const Json& obj) {
  return readRecord<DecisionOption>(obj);
}

Json DecisionOption::toJson() const {
  return recordToJson(*this);
}

PendingDecision PendingDecision::fromJson(const Json& obj) {
  return readRecord<PendingDecision>(obj);
}

Json PendingDecision::toJson() const {
  return recordToJson(*this);
}

}  // namespace morvane
