#include "state/reports.h"

#include "state/record_json.h"

namespace morvane {

using namespace record_json;

ReportLine ReportLine::fromJson(const Json& obj) {
  ReportLine r;
  r.category = readString(obj, "category");
  r.amount = readMoney(obj, "amount");
  r.label = readOptionalText(obj, "label");
  return r;
}

Json ReportLine::toJson() const {
  Json j = objectOfSize(3);
  j["category"] = category;
  j["amount"] = amount.value();
  if (label) j["label"] = label->toJson();
  return j;
}

MonthReport MonthReport::fromJson(const Json& obj) {
  MonthReport r;
  r.month = readInt(obj, "month");
  r.lines = readRecords<ReportLine>(obj, "lines");
  r.cashStart = readMoney(obj, "cashStart");
  r.cashEnd = readMoney(obj, "cashEnd");
  r.netWorth = readMoney(obj, "netWorth");
  r.events = readStringList(obj, "events");
  r.notes = readStringList(obj, "notes");
  return r;
}

Json MonthReport::toJson() const {
  Json j = objectOfSize(7);
  j["month"] = month;
  j["lines"] = recordsToJson(lines);
  j["cashStart"] = cashStart.value();
  j["cashEnd"] = cashEnd.value();
  j["netWorth"] = netWorth.value();
  j["events"] = stringListToJson(events);
  j["notes"] = stringListToJson(notes);
  return j;
}

NewsItem NewsItem::fromJson(const Json& obj) {
  NewsItem r;
  r.kind = readString(obj, "kind");
  r.templateId = readString(obj, "templateId");
  r.target = readStringOrNull(obj, "target");
  r.sentiment = readInt(obj, "sentiment");
  return r;
}

Json NewsItem::toJson() const {
  Json j = objectOfSize(4);
  j["kind"] = kind;
  j["templateId"] = templateId;
  if (target) j["target"] = *target;
  j["sentiment"] = sentiment;
  return j;
}

DecisionOption DecisionOption::fromJson(const Json& obj) {
  DecisionOption r;
  r.id = readString(obj, "id");
  r.label = readText(obj, "label");
  r.lesson = readOptionalText(obj, "lesson");
  return r;
}

Json DecisionOption::toJson() const {
  Json j = objectOfSize(3);
  j["id"] = id;
  j["label"] = label.toJson();
  if (lesson) j["lesson"] = lesson->toJson();
  return j;
}

PendingDecision PendingDecision::fromJson(const Json& obj) {
  PendingDecision r;
  r.id = readString(obj, "id");
  r.eventId = readString(obj, "eventId");
  r.amount = readMoney(obj, "amount");
  r.options = readRecords<DecisionOption>(obj, "options");
  return r;
}

Json PendingDecision::toJson() const {
  Json j = objectOfSize(4);
  j["id"] = id;
  j["eventId"] = eventId;
  j["amount"] = amount.value();
  j["options"] = recordsToJson(options);
  return j;
}

}  // namespace morvane
