#include "save/save_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "errors.h"
#include "json_scan.h"
#include "json_util.h"
#include "state/record_fields.h"

namespace morvane {
namespace {

[[noreturn]] void unexpected() {
  JsonScanner::unexpected();
}

void need(bool condition) {
  if (!condition) unexpected();
}

// The members of one object, taken in the sorted order the canonical writer gives them. A
// reader asks for each key it knows in that order; a key it does not know, or one out of
// order, is left over and refused at the closing brace.
class MemberReader {
 public:
  explicit MemberReader(JsonScanner& s) : s_(s) { s_.expect('{'); }

  // Whether the next member has this key; if so, the key is consumed up to its value.
  bool has(std::string_view key) {
    char buf[48];
    std::size_t n = 0;
    if (key.size() + 4 > sizeof buf) unexpected();
    if (!first_) buf[n++] = ',';
    buf[n++] = '"';
    std::memcpy(buf + n, key.data(), key.size());
    n += key.size();
    buf[n++] = '"';
    buf[n++] = ':';
    if (!s_.consume(std::string_view(buf, n))) return false;
    first_ = false;
    return true;
  }
  void require(std::string_view key) { need(has(key)); }
  void end() { s_.expect('}'); }

  // A member whose key comes from data: false at the closing brace, else the key is read.
  bool nextKey(std::string& key) {
    if (s_.consume('}')) return false;
    if (!first_) s_.expect(',');
    first_ = false;
    s_.readString(key);
    s_.expect(':');
    return true;
  }

  std::int64_t integer(std::string_view key) {
    require(key);
    return s_.readInt();
  }
  std::int64_t integerOr(std::string_view key, std::int64_t fallback) {
    return has(key) ? s_.readInt() : fallback;
  }
  std::optional<std::int64_t> optionalInteger(std::string_view key) {
    if (!has(key)) return std::nullopt;
    return s_.readInt();
  }
  Money money(std::string_view key) { return Money(integer(key)); }
  Money moneyOr(std::string_view key, Money fallback) {
    return Money(integerOr(key, fallback.value()));
  }
  Rate rate(std::string_view key) { return Rate(integer(key)); }
  double real(std::string_view key) {
    require(key);
    return s_.readNumber();
  }
  double realOr(std::string_view key, double fallback) {
    return has(key) ? s_.readNumber() : fallback;
  }
  std::string text(std::string_view key) {
    require(key);
    return s_.readString();
  }
  std::optional<std::string> optionalText(std::string_view key) {
    if (!has(key)) return std::nullopt;
    return s_.readString();
  }
  bool booleanOr(std::string_view key, bool fallback) {
    return has(key) ? s_.readBool() : fallback;
  }

 private:
  JsonScanner& s_;
  bool first_ = true;
};

template <typename Read>
void readList(JsonScanner& s, Read read) {
  s.expect('[');
  if (s.consume(']')) return;
  do {
    read();
  } while (s.consume(','));
  s.expect(']');
}

template <typename T, typename Read>
std::vector<T> listOf(JsonScanner& s, Read read) {
  std::vector<T> out;
  readList(s, [&] { out.push_back(read(s)); });
  return out;
}

template <typename T, typename Read>
std::vector<T> listOr(MemberReader& m, JsonScanner& s, std::string_view key, Read read) {
  return m.has(key) ? listOf<T>(s, read) : std::vector<T>();
}

std::vector<std::string> strings(JsonScanner& s) {
  return listOf<std::string>(s, [](JsonScanner& sc) { return sc.readString(); });
}

template <typename E, std::size_t N>
E enumValue(JsonScanner& s, const std::array<std::string_view, N>& names) {
  const std::string name = s.readString();
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  unexpected();
}

LocalizedText localized(JsonScanner& s) {
  if (s.peek() == '"') return LocalizedText(s.readString());
  MemberReader m(s);
  LocalizedText::Entries entries;
  std::string language;
  while (m.nextKey(language)) {
    // The tree keeps one member per key; a repeated language is left to the general reader.
    for (const auto& [code, text] : entries)
      need(code != language);
    entries.emplace_back(language, s.readString());
  }
  return LocalizedText(std::move(entries));
}

LocalizedText localizedOr(MemberReader& m, JsonScanner& s, std::string_view key) {
  return m.has(key) ? localized(s) : LocalizedText();
}

// An object keyed by data, keys strictly ascending as canonical JSON writes them (so none
// repeats).
template <typename Read>
void keyedObject(JsonScanner& s, Read read) {
  MemberReader m(s);
  std::string key;
  std::string previous;
  bool first = true;
  while (m.nextKey(key)) {
    need(first || utf16Less(previous, key));
    first = false;
    read(key);
    previous = key;
  }
}

// A described record, its members asked for in the order of their keys.
template <typename R>
R record(JsonScanner& s) {
  MemberReader m(s);
  R r;
  record_fields::forEachFieldByKey<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    using V = record_fields::ValueOfT<M>;
    M& out = r.*f.member;
    if constexpr (record_fields::IsRecordList<M>::value) {
      using T = typename M::value_type;
      if (m.has(f.key)) out = listOf<T>(s, record<T>);
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
      if (m.has(f.key)) out = strings(s);
    } else {
      const auto value = [&]() -> V {
        if constexpr (std::is_same_v<V, std::int64_t>) {
          return s.readInt();
        } else if constexpr (std::is_same_v<V, Money> || std::is_same_v<V, Rate>) {
          return V(s.readInt());
        } else if constexpr (std::is_same_v<V, double>) {
          return s.readNumber();
        } else if constexpr (std::is_same_v<V, bool>) {
          return s.readBool();
        } else if constexpr (std::is_same_v<V, std::string>) {
          return s.readString();
        } else if constexpr (std::is_same_v<V, LocalizedText>) {
          return localized(s);
        } else {
          static_assert(std::is_enum_v<V>, "a field of a kind records do not hold");
          const std::string name = s.readString();
          for (std::size_t i = 0; i < f.nameCount; ++i) {
            if (f.names[i] == name) return static_cast<V>(i);
          }
          unexpected();
        }
      };
      if constexpr (record_fields::IsOptional<M>::value || std::is_same_v<M, LocalizedText>) {
        if (m.has(f.key)) out = value();
      } else {
        if constexpr (record_fields::kIsScalar<M>) {
          if (f.hasFallback) {
            out = m.has(f.key) ? value() : f.fallback;
            return;
          }
        }
        m.require(f.key);
        out = value();
      }
    }
  });
  m.end();
  return r;
}

// ---- World

StockState stock(JsonScanner& s) {
  MemberReader m(s);
  StockState r;
  r.eps = m.real("eps");
  if (m.has("history"))
    r.history = listOf<Money>(s, [](JsonScanner& sc) { return Money(sc.readInt()); });
  r.price = m.money("price");
  m.end();
  return r;
}

FundState fund(JsonScanner& s) {
  MemberReader m(s);
  FundState r;
  if (m.has("history"))
    r.history = listOf<double>(s, [](JsonScanner& sc) { return sc.readNumber(); });
  r.nav = m.real("nav");
  m.end();
  return r;
}

std::vector<double> reals(JsonScanner& s) {
  return listOf<double>(s, [](JsonScanner& sc) { return sc.readNumber(); });
}

Listing listing(JsonScanner& s) {
  MemberReader m(s);
  Listing r;
  r.auction = m.booleanOr("auction", false);
  if (m.has("bids")) {
    keyedObject(s, [&](const std::string& bidder) { r.bids.emplace(bidder, Money(s.readInt())); });
  }
  r.closesMonth = m.integerOr("closesMonth", 0);
  r.id = m.integer("id");
  r.listedMonth = m.integer("listedMonth");
  r.price = m.money("price");
  r.rent = m.money("rent");
  r.typeId = m.text("typeId");
  m.end();
  return r;
}

PendingShock shock(JsonScanner& s) {
  MemberReader m(s);
  PendingShock r;
  r.logReturn = m.real("logReturn");
  r.target = m.text("target");
  m.end();
  return r;
}

WorldState world(JsonScanner& s) {
  MemberReader m(s);
  WorldState w;
  w.cpi = m.real("cpi");
  w.cpiAtYearStart = m.real("cpiAtYearStart");
  w.creditStress = m.realOr("creditStress", 1.0);
  m.require("funds");
  {
    std::map<std::string, FundState, std::less<>> funds;
    keyedObject(s, [&](const std::string& id) { funds.emplace(id, fund(s)); });
    w.funds = std::move(funds);
  }
  if (m.has("goldHistory")) w.goldHistory = reals(s);
  w.goldPrice = m.realOr("goldPrice", 0.0);
  w.housingIndex = m.realOr("housingIndex", 1.0);
  if (m.has("indexHistory")) w.indexHistory = reals(s);
  w.indexLevel = m.real("indexLevel");
  w.inflationPct = m.real("inflationPct");
  w.lastIndexReturn = m.real("lastIndexReturn");
  w.listings = listOr<Listing>(m, s, "listings", listing);
  w.nextRegimeId = m.text("nextRegimeId");
  w.policyRatePct = m.real("policyRatePct");
  w.regimeAge = m.integer("regimeAge");
  w.regimeId = m.text("regimeId");
  w.shocks = listOr<PendingShock>(m, s, "shocks", shock);
  m.require("stocks");
  {
    std::map<std::string, StockState, std::less<>> stocks;
    keyedObject(s, [&](const std::string& id) { stocks.emplace(id, stock(s)); });
    w.stocks = std::move(stocks);
  }
  m.end();
  return w;
}

// ---- Player

PlayerState player(JsonScanner& s) {
  MemberReader m(s);
  PlayerState p;
  p.boardSeats = listOr<BoardSeat>(m, s, "boardSeats", record<BoardSeat>);
  p.bonds = listOr<BondHolding>(m, s, "bonds", record<BondHolding>);
  p.businesses = listOr<OwnedBusiness>(m, s, "businesses", record<OwnedBusiness>);
  if (m.has("card")) p.card = record<CreditCard>(s);
  p.cash = m.money("cash");
  if (m.has("choices")) {
    keyedObject(s, [&](const std::string& event) { p.choices.emplace(event, s.readString()); });
  }
  if (m.has("completedCourses")) p.completedCourses = strings(s);
  if (m.has("course")) p.course = record<CourseEnrollment>(s);
  p.creditScore = m.integer("creditScore");
  p.defaults = m.integer("defaults");
  p.expenses = listOr<Expense>(m, s, "expenses", record<Expense>);
  p.fds = listOr<FixedDeposit>(m, s, "fds", record<FixedDeposit>);
  p.fundLots = listOr<FundLot>(m, s, "fundLots", record<FundLot>);
  p.gainsLongTerm = m.moneyOr("gainsLongTerm", Money());
  p.gainsShortTerm = m.moneyOr("gainsShortTerm", Money());
  p.id = m.text("id");
  p.jobTitle = localizedOr(m, s, "jobTitle");
  p.journal = listOr<CashFlow>(m, s, "journal", record<CashFlow>);
  p.journalStartCash = m.money("journalStartCash");
  p.layoffMonthsLeft = m.integer("layoffMonthsLeft");
  p.loans = listOr<Loan>(m, s, "loans", record<Loan>);
  p.name = localizedOr(m, s, "name");
  p.orders = listOr<TradeOrder>(m, s, "orders", record<TradeOrder>);
  p.overdue = m.money("overdue");
  p.pension = m.moneyOr("pension", Money());
  p.policies = listOr<InsurancePolicy>(m, s, "policies", record<InsurancePolicy>);
  p.properties = listOr<Property>(m, s, "properties", record<Property>);
  p.raisePct = m.real("raisePct");
  p.rds = listOr<RecurringDeposit>(m, s, "rds", record<RecurringDeposit>);
  p.salary = m.money("salary");
  p.salaryChanges = listOr<SalaryChange>(m, s, "salaryChanges", record<SalaryChange>);
  p.sips = listOr<Sip>(m, s, "sips", record<Sip>);
  m.require("stats");
  p.stats = record<PlayerStats>(s);
  p.stockLots = listOr<StockLot>(m, s, "stockLots", record<StockLot>);
  p.wellbeing = m.integerOr("wellbeing", 60);
  m.end();
  return p;
}

// ---- Decisions, news, reports

std::shared_ptr<const MonthReport> report(JsonScanner& s) {
  return std::make_shared<const MonthReport>(record<MonthReport>(s));
}

GameState state(JsonScanner& s) {
  MemberReader m(s);
  GameState g;
  if (m.has("customLevel")) {
    need(s.peek() == '{');
    const std::string_view map = s.skipValue();
    Json parsed;
    try {
      parsed = parseJson(map);
    } catch (const CoreError&) {
      unexpected();
    }
    g.customLevel = CustomLevel::make(std::move(parsed));
  }
  g.decisions = listOr<PendingDecision>(m, s, "decisions", record<PendingDecision>);
  g.endReason = m.optionalText("endReason");
  g.levelId = m.text("levelId");
  g.month = m.integer("month");
  if (m.has("netWorthHistory")) {
    g.netWorthHistory = listOf<Money>(s, [](JsonScanner& sc) { return Money(sc.readInt()); });
  }
  g.news = listOr<NewsItem>(m, s, "news", record<NewsItem>);
  g.nextId = m.integer("nextId");
  g.players = listOr<PlayerState>(m, s, "players", player);
  if (m.has("reports")) {
    g.reports = listOf<std::shared_ptr<const MonthReport>>(s, report);
  }
  g.schemaVersion = m.integer("schemaVersion");
  // An older layout goes through the migrations of the general reader.
  need(g.schemaVersion == GameState::kSchemaVersion);
  g.seed = m.integer("seed");
  g.stars = m.integer("stars");
  m.require("status");
  g.status = enumValue<GameStatus>(s, kGameStatusNames);
  if (m.has("unlocks")) g.unlocks = strings(s);
  m.require("world");
  g.world = world(s);
  m.end();
  return g;
}

// ---- Commands

// One member of a command: commands hold only texts, integers and truth values.
struct Scalar {
  std::string key;
  std::string text;
  std::int64_t integer = 0;
  enum class Kind { text, integer, boolean } kind = Kind::text;
  bool used = false;
};

const Scalar* findScalar(std::vector<Scalar>& members, std::string_view key) {
  for (Scalar& m : members) {
    if (m.key == key) {
      m.used = true;
      return &m;
    }
  }
  return nullptr;
}

template <typename T>
void fieldFrom(const Scalar* member, T& out, FieldUse use) {
  if (member == nullptr) {
    need(use == FieldUse::optional);
    return;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    need(member->kind == Scalar::Kind::text);
    out = member->text;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    need(member->kind == Scalar::Kind::integer);
    out = member->integer;
  } else if constexpr (std::is_same_v<T, Money>) {
    need(member->kind == Scalar::Kind::integer);
    out = Money(member->integer);
  } else if constexpr (std::is_same_v<T, bool>) {
    need(member->kind == Scalar::Kind::boolean);
    out = member->integer != 0;
  } else {
    need(member->kind == Scalar::Kind::text);
    try {
      out = commandEnumFromName<T>(member->text);
    } catch (const CoreError&) {
      unexpected();
    }
  }
}

template <typename K>
CommandVariant kindFrom(std::vector<Scalar>& members) {
  K kind;
  K::eachField(kind, [&](std::string_view key, auto& field, FieldUse use = FieldUse::required) {
    fieldFrom(findScalar(members, key), field, use);
  });
  return kind;
}

using KindReader = CommandVariant (*)(std::vector<Scalar>&);

template <std::size_t... I>
constexpr std::array<KindReader, sizeof...(I)> kindReaders(std::index_sequence<I...>) {
  return {&kindFrom<std::variant_alternative_t<I, CommandVariant>>...};
}
constexpr auto kKindReaders = kindReaders(std::make_index_sequence<kCommandKindCount>{});

Command command(JsonScanner& s) {
  std::vector<Scalar> members;
  {
    MemberReader m(s);
    std::string key;
    while (m.nextKey(key)) {
      Scalar value;
      value.key = key;
      const char c = s.peek();
      if (c == '"') {
        s.readString(value.text);
      } else if (c == 't' || c == 'f') {
        value.kind = Scalar::Kind::boolean;
        value.integer = s.readBool() ? 1 : 0;
      } else {
        value.kind = Scalar::Kind::integer;
        value.integer = s.readInt();
      }
      for (const Scalar& other : members)
        need(other.key != value.key);
      members.push_back(std::move(value));
    }
  }
  const Scalar* type = findScalar(members, "type");
  need(type != nullptr && type->kind == Scalar::Kind::text);
  std::string playerId = kPlayerId;
  if (const Scalar* player = findScalar(members, "playerId")) {
    need(player->kind == Scalar::Kind::text);
    playerId = player->text;
  }
  std::size_t index = 0;
  while (index < kCommandKindCount && commandTag(static_cast<CommandKind>(index)) != type->text)
    ++index;
  need(index < kCommandKindCount);
  CommandVariant kind = kKindReaders[index](members);
  // Keys the general reader would pass over are left to it.
  for (const Scalar& m : members)
    need(m.used);
  return Command(std::move(playerId), std::move(kind));
}

SaveGame save(JsonScanner& s) {
  MemberReader m(s);
  SaveGame out;
  std::vector<Command> commands;
  if (m.has("commands")) {
    readList(s, [&] { commands.push_back(command(s)); });
  }
  need(m.text("format") == SaveCodec::kFormat);
  out.savedAt = m.optionalText("savedAt");
  m.integer("schemaVersion");
  m.require("state");
  out.state = state(s);
  m.end();
  out.commands = std::move(commands);
  return out;
}

}  // namespace

std::optional<SaveGame> readCanonicalSave(std::string_view text) {
  try {
    JsonScanner s(text);
    SaveGame out = save(s);
    if (!s.atEnd()) return std::nullopt;
    return out;
  } catch (const JsonScanner::Unexpected&) {
    return std::nullopt;
  }
}

}  // namespace morvane
