#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

// One line of a month report: the journal entries of one category and label, summed.
struct ReportLine {
  std::string category;
  Money amount;
  std::optional<LocalizedText> label;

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

  static MonthReport fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const MonthReport&) const = default;
};

struct NewsItem {
  std::string kind;
  std::string templateId;
  std::optional<std::string> target;  // none for macro news and tips
  std::int64_t sentiment = 0;

  static NewsItem fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const NewsItem&) const = default;
};

struct DecisionOption {
  std::string id;
  LocalizedText label;
  std::optional<LocalizedText> lesson;

  static DecisionOption fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const DecisionOption&) const = default;
};

// An event that waits for the player's choice.
struct PendingDecision {
  std::string id;
  std::string eventId;
  Money amount;
  std::vector<DecisionOption> options;

  static PendingDecision fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const PendingDecision&) const = default;
};

}  // namespace morvane
