#include "save/save_writer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "json_util.h"
#include "state/record_fields.h"

namespace morvane {
namespace {

// Writes one object's members. Keys written with `key` are the records' own field names,
// plain ASCII given here in their sorted order; keys from data go through `textKey`.
class MemberWriter {
 public:
  explicit MemberWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~MemberWriter() { out_ += '}'; }
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;

  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }
  std::string& textKey(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    appendJsonString(out_, name);
    out_ += ':';
    return out_;
  }

  void integer(std::string_view name, std::int64_t v) { appendInt(key(name), v); }
  void money(std::string_view name, Money v) { appendInt(key(name), v.value()); }
  void real(std::string_view name, double v) { appendReal(key(name), v); }
  void text(std::string_view name, std::string_view v) { appendJsonString(key(name), v); }
  void boolean(std::string_view name, bool v) { key(name) += v ? "true" : "false"; }

 private:
  std::string& out_;
  bool first_ = true;
};

// Keys from data in the order canonical JSON sorts them (UTF-16 code units). They nearly
// always come sorted already; otherwise they are sorted as the tree writer sorts them.
template <typename Entry>
void sortByKey(std::vector<Entry>& entries) {
  const auto less = [](const Entry& a, const Entry& b) { return utf16Less(a.first, b.first); };
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!less(entries[i - 1], entries[i])) {
      std::sort(entries.begin(), entries.end(), less);
      return;
    }
  }
}

void writeText(std::string& out, const LocalizedText& text) {
  // The tree keeps one member per language, the last entry's text at the first one's place.
  std::vector<std::pair<std::string_view, const std::string*>> entries;
  entries.reserve(text.texts().size());
  for (const auto& entry : text.texts()) {
    const std::string_view language = entry.first;
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const auto& e) { return e.first == language; });
    if (same == entries.end()) {
      entries.emplace_back(language, &entry.second);
    } else {
      same->second = &entry.second;
    }
  }
  sortByKey(entries);
  MemberWriter m(out);
  for (const auto& [language, value] : entries)
    appendJsonString(m.textKey(language), *value);
}

template <typename List, typename Write>
void writeList(std::string& out, const List& list, Write write) {
  out += '[';
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    write(out, item);
  }
  out += ']';
}

void writeStrings(std::string& out, const std::vector<std::string>& list) {
  writeList(out, list, [](std::string& o, const std::string& s) { appendJsonString(o, s); });
}

void writeMoneys(std::string& out, const std::vector<Money>& list) {
  writeList(out, list, [](std::string& o, Money m) { appendInt(o, m.value()); });
}

void writeReals(std::string& out, const std::vector<double>& list) {
  writeList(out, list, [](std::string& o, double d) { appendReal(o, d); });
}

// A described record, its members in the order of their keys; an absent optional is left out.
template <typename R>
void writeRecord(std::string& out, const R& r) {
  MemberWriter m(out);
  record_fields::forEachFieldByKey<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    const M& v = r.*f.member;
    const auto put = [&](const auto& value) {
      using V = std::remove_cvref_t<decltype(value)>;
      std::string& o = m.key(f.key);
      if constexpr (std::is_same_v<V, Money> || std::is_same_v<V, Rate>) {
        appendInt(o, value.value());
      } else if constexpr (std::is_same_v<V, std::int64_t>) {
        appendInt(o, value);
      } else if constexpr (std::is_same_v<V, double>) {
        appendReal(o, value);
      } else if constexpr (std::is_same_v<V, bool>) {
        o += value ? "true" : "false";
      } else if constexpr (std::is_same_v<V, std::string>) {
        appendJsonString(o, value);
      } else if constexpr (std::is_same_v<V, LocalizedText>) {
        writeText(o, value);
      } else if constexpr (record_fields::IsRecordList<V>::value) {
        writeList(o, value, writeRecord<typename V::value_type>);
      } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        writeStrings(o, value);
      } else {
        static_assert(std::is_enum_v<V>, "a field of a kind records do not hold");
        appendJsonString(o, f.nameOf(value));
      }
    };
    if constexpr (record_fields::IsOptional<M>::value) {
      if (v) put(*v);
    } else {
      put(v);
    }
  });
}

// ---- World

void writeStock(std::string& out, const StockState& s) {
  MemberWriter m(out);
  m.real("eps", s.eps);
  writeMoneys(m.key("history"), s.history);
  m.money("price", s.price);
}

void writeFund(std::string& out, const FundState& s) {
  MemberWriter m(out);
  writeReals(m.key("history"), s.history);
  m.real("nav", s.nav);
}

template <typename V, typename Write>
void writeMap(std::string& out, const std::map<std::string, V, std::less<>>& map, Write write) {
  std::vector<std::pair<std::string_view, const V*>> entries;
  entries.reserve(map.size());
  for (const auto& [id, value] : map)
    entries.emplace_back(id, &value);
  sortByKey(entries);
  MemberWriter m(out);
  for (const auto& [id, value] : entries)
    write(m.textKey(id), *value);
}

void writeListing(std::string& out, const Listing& l) {
  MemberWriter m(out);
  if (l.auction) m.boolean("auction", true);
  if (!l.bids.empty()) {
    writeMap(m.key("bids"), l.bids, [](std::string& o, Money bid) { appendInt(o, bid.value()); });
  }
  if (l.auction) m.integer("closesMonth", l.closesMonth);
  m.integer("id", l.id);
  m.integer("listedMonth", l.listedMonth);
  m.money("price", l.price);
  m.money("rent", l.rent);
  m.text("typeId", l.typeId);
}

void writeWorld(std::string& out, const WorldState& w) {
  MemberWriter m(out);
  m.real("cpi", w.cpi);
  m.real("cpiAtYearStart", w.cpiAtYearStart);
  m.real("creditStress", w.creditStress);
  writeMap(m.key("funds"), w.funds.get(), writeFund);
  writeReals(m.key("goldHistory"), w.goldHistory);
  m.real("goldPrice", w.goldPrice);
  m.real("housingIndex", w.housingIndex);
  writeReals(m.key("indexHistory"), w.indexHistory);
  m.real("indexLevel", w.indexLevel);
  m.real("inflationPct", w.inflationPct);
  m.real("lastIndexReturn", w.lastIndexReturn);
  writeList(m.key("listings"), w.listings, writeListing);
  m.text("nextRegimeId", w.nextRegimeId);
  m.real("policyRatePct", w.policyRatePct);
  m.integer("regimeAge", w.regimeAge);
  m.text("regimeId", w.regimeId);
  writeList(m.key("shocks"), w.shocks, [](std::string& o, const PendingShock& s) {
    MemberWriter shock(o);
    shock.real("logReturn", s.logReturn);
    shock.text("target", s.target);
  });
  writeMap(m.key("stocks"), w.stocks.get(), writeStock);
}

// ---- Player

void writePlayer(std::string& out, const PlayerState& p) {
  MemberWriter m(out);
  if (!p.boardSeats.empty()) writeList(m.key("boardSeats"), p.boardSeats, writeRecord<BoardSeat>);
  writeList(m.key("bonds"), p.bonds, writeRecord<BondHolding>);
  writeList(m.key("businesses"), p.businesses, writeRecord<OwnedBusiness>);
  if (p.card) writeRecord(m.key("card"), *p.card);
  m.money("cash", p.cash);
  if (!p.choices.empty()) {
    writeMap(m.key("choices"), p.choices,
             [](std::string& o, const std::string& option) { appendJsonString(o, option); });
  }
  if (!p.completedCourses.empty()) writeStrings(m.key("completedCourses"), p.completedCourses);
  if (p.course) writeRecord(m.key("course"), *p.course);
  m.integer("creditScore", p.creditScore);
  m.integer("defaults", p.defaults);
  writeList(m.key("expenses"), p.expenses, writeRecord<Expense>);
  writeList(m.key("fds"), p.fds, writeRecord<FixedDeposit>);
  writeList(m.key("fundLots"), p.fundLots, writeRecord<FundLot>);
  m.money("gainsLongTerm", p.gainsLongTerm);
  m.money("gainsShortTerm", p.gainsShortTerm);
  m.text("id", p.id);
  writeText(m.key("jobTitle"), p.jobTitle);
  writeList(m.key("journal"), p.journal, writeRecord<CashFlow>);
  m.money("journalStartCash", p.journalStartCash);
  m.integer("layoffMonthsLeft", p.layoffMonthsLeft);
  writeList(m.key("loans"), p.loans, writeRecord<Loan>);
  writeText(m.key("name"), p.name);
  writeList(m.key("orders"), p.orders, writeRecord<TradeOrder>);
  m.money("overdue", p.overdue);
  if (!p.pension.isZero()) m.money("pension", p.pension);
  writeList(m.key("policies"), p.policies, writeRecord<InsurancePolicy>);
  writeList(m.key("properties"), p.properties, writeRecord<Property>);
  m.real("raisePct", p.raisePct);
  writeList(m.key("rds"), p.rds, writeRecord<RecurringDeposit>);
  m.money("salary", p.salary);
  if (!p.salaryChanges.empty()) {
    writeList(m.key("salaryChanges"), p.salaryChanges, writeRecord<SalaryChange>);
  }
  writeList(m.key("sips"), p.sips, writeRecord<Sip>);
  writeRecord(m.key("stats"), p.stats);
  writeList(m.key("stockLots"), p.stockLots, writeRecord<StockLot>);
  m.integer("wellbeing", p.wellbeing);
}

// ---- Decisions, news, reports

void writeState(std::string& out, const GameState& s) {
  MemberWriter m(out);
  if (s.customLevel) appendCanonicalJson(m.key("customLevel"), s.customLevel->map());
  writeList(m.key("decisions"), s.decisions, writeRecord<PendingDecision>);
  if (s.endReason) m.text("endReason", *s.endReason);
  m.text("levelId", s.levelId);
  m.integer("month", s.month);
  writeMoneys(m.key("netWorthHistory"), s.netWorthHistory);
  writeList(m.key("news"), s.news, writeRecord<NewsItem>);
  m.integer("nextId", s.nextId);
  writeList(m.key("players"), s.players, writePlayer);
  writeList(
      m.key("reports"), s.reports,
      [](std::string& o, const std::shared_ptr<const MonthReport>& r) { writeRecord(o, *r); });
  m.integer("schemaVersion", s.schemaVersion);
  m.integer("seed", s.seed);
  m.integer("stars", s.stars);
  m.text("status", nameOf(s.status));
  writeStrings(m.key("unlocks"), s.unlocks);
  writeWorld(m.key("world"), s.world);
}

// ---- Commands

void writeField(std::string& out, const std::string& v) {
  appendJsonString(out, v);
}
void writeField(std::string& out, std::int64_t v) {
  appendInt(out, v);
}
void writeField(std::string& out, Money v) {
  appendInt(out, v.value());
}
void writeField(std::string& out, bool v) {
  out += v ? "true" : "false";
}
template <typename E>
requires std::is_enum_v<E>
void writeField(std::string& out, E v) {
  appendJsonString(out, nameOf(v));
}

void writeCommand(std::string& out, const Command& command) {
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        // "type", "playerId" and the kind's own fields, in sorted order.
        std::array<std::string_view, 8> keys{"type", "playerId"};
        std::size_t count = 2;
        K::eachField(kind, [&](std::string_view key, const auto&, FieldUse = FieldUse::required) {
          keys[count++] = key;
        });
        std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
        MemberWriter m(out);
        for (std::size_t i = 0; i < count; ++i) {
          const std::string_view key = keys[i];
          if (key == "type") {
            m.text(key, K::kTag);
          } else if (key == "playerId") {
            m.text(key, command.playerId());
          } else {
            K::eachField(
                kind, [&](std::string_view name, const auto& field, FieldUse = FieldUse::required) {
                  if (name == key) writeField(m.key(key), field);
                });
          }
        }
      },
      command.variant());
}

}  // namespace

void writeSave(std::string& out, const SaveGame& save) {
  MemberWriter m(out);
  writeList(m.key("commands"), save.commands, writeCommand);
  m.text("format", SaveCodec::kFormat);
  if (save.savedAt) m.text("savedAt", *save.savedAt);
  m.integer("schemaVersion", SaveCodec::kSchemaVersion);
  writeState(m.key("state"), save.state);
}

}  // namespace morvane
