/*
 * Holds the plain records for what a month brought and what the player is asked: reports made of
 * lines, news items, and decisions made of options. Each type's fields() ties JSON keys to
 * members, and fromJson and toJson both work from that list. The defaulted comparison goes by the
 * members themselves, so a member left out of fields() would still be compared but lost in a save.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"
#include "state/record_fields.h"

namespace morvane {

// One line of a month report: the journal entries of one category and label, summed.
struct ReportLine {
  std::string category;
  Money amount;
  // Left out of the JSON when absent, which stays distinct from a label with an empty text.
  std::optional<LocalizedText> label;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("category", &ReportLine::category),
                      field("amount", &ReportLine::amount), field("label", &ReportLine::label)};
  }
  static ReportLine fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const ReportLine&) const = default;
};

// Written once at a change of month and never changed afterwards, so states share it.
struct MonthReport {
  std::int64_t month = 0;
  std::vector<ReportLine> lines;
  Money cashStart;
  Money cashEnd;
  Money netWorth;
  std::vector<std::string> events;
  std::vector<std::string> notes;

  // Names the record in messages, with its month.
  static constexpr std::string_view kNoun = "report of month";
  // Taken by namingMember before it looks for an id, which this record does not have.
  static constexpr auto kNamedBy = &MonthReport::month;
  static constexpr auto fields() {
    using namespace record_fields;
    // The month and the three amounts declare no fallback, so a save must hold them, while missing
    // lines are read as an empty list.
    return std::tuple{
        field("month", &MonthReport::month),         field("lines", &MonthReport::lines),
        field("cashStart", &MonthReport::cashStart), field("cashEnd", &MonthReport::cashEnd),
        field("netWorth", &MonthReport::netWorth),   field("events", &MonthReport::events),
        field("notes", &MonthReport::notes)};
  }
  static MonthReport fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const MonthReport&) const = default;
};

// The kind is kept as text, so reading does not check it against a table of names.
struct NewsItem {
  std::string kind;
  std::string templateId;
  std::optional<std::string> target;  // none for macro news and tips
  std::int64_t sentiment = 0;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("kind", &NewsItem::kind), field("templateId", &NewsItem::templateId),
                      field("target", &NewsItem::target), field("sentiment", &NewsItem::sentiment)};
  }
  static NewsItem fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const NewsItem&) const = default;
};

struct DecisionOption {
  std::string id;
  LocalizedText label;
  // Absent when an option has none; a missing label, by contrast, is read as the empty text.
  std::optional<LocalizedText> lesson;

  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &DecisionOption::id), field("label", &DecisionOption::label),
                      field("lesson", &DecisionOption::lesson)};
  }
  static DecisionOption fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const DecisionOption&) const = default;
};

// An event that waits for the player's choice.
struct PendingDecision {
  // Names the decision in messages beside kNoun, since the type sets no kNamedBy.
  std::string id;
  std::string eventId;
  Money amount;
  std::vector<DecisionOption> options;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "decision";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{
        field("id", &PendingDecision::id), field("eventId", &PendingDecision::eventId),
        field("amount", &PendingDecision::amount), field("options", &PendingDecision::options)};
  }
  static PendingDecision fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const PendingDecision&) const = default;
};

}  // namespace morvane
