#include "save/state_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "content/play_bounds.h"
#include "errors.h"
#include "finance/valuation.h"
#include "json_util.h"
#include "market/market.h"
#include "state/amounts.h"
#include "state/record_fields.h"

namespace morvane {
namespace {

[[noreturn]] void refuse(const std::string& what) {
  throw FormatError("Save cannot be played: " + what);
}

std::string formatNumber(double v) {
  if (std::isfinite(v)) return formatReal(v);
  return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
}

std::string where(std::string_view record, std::int64_t id) {
  return std::string(record) + " " + std::to_string(id);
}

void inRange(std::int64_t v, std::int64_t low, std::int64_t high, const std::string& record,
             std::string_view key) {
  if (v < low || v > high) {
    refuse(record + ": " + std::string(key) + " " + std::to_string(v) + " is out of range");
  }
}

// A real that must be finite and, where a rule divides by it or takes its logarithm, within
// the bounds that keep a month's results finite.
void real(double v, double low, double high, const std::string& record, std::string_view key) {
  if (!std::isfinite(v) || v < low || v > high) {
    refuse(record + ": " + std::string(key) + " " + formatNumber(v) + " is out of range");
  }
}

// Play keeps a fixed number of months of every history, and of reports.
void history(std::size_t length, std::size_t limit, const std::string& record,
             std::string_view key) {
  if (length > limit) {
    refuse(record + ": " + std::string(key) + " holds " + std::to_string(length) +
           " entries, more than play keeps");
  }
}

// A named record's name: its noun and what names it.
template <typename R>
std::string recordName(const R& r) {
  constexpr auto by = record_fields::namingMember<R>();
  if constexpr (std::is_null_pointer_v<std::remove_const_t<decltype(by)>>) {
    return std::string(R::kNoun);
  } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.*by)>, std::string>) {
    return std::string(R::kNoun) + " " + r.*by;
  } else {
    return where(R::kNoun, r.*by);
  }
}

template <typename R>
void checkFields(const R& r, const std::string& record, std::string_view listKey = {});

// A record inside another: a named one under its own name, else as part of its holder.
template <typename R>
void checkInner(const R& r, const std::string& holder, std::string_view listKey) {
  if constexpr (!record_fields::holdsBounds<R>()) {
    return;
  } else if constexpr (record_fields::Named<R>) {
    checkFields(r, recordName(r));
  } else {
    checkFields(r, holder, listKey);
  }
}

// The bounds a described record's fields are held to, in the order they are listed, and those
// of the records it holds. The entries of a list of records without a noun of their own are
// named for the holder, under the list's key.
template <typename R>
void checkFields(const R& r, const std::string& record, std::string_view listKey) {
  record_fields::forEachField<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    using P = record_fields::PlainOfT<M>;
    const std::string_view key = listKey.empty() ? f.key : listKey;
    const M& v = r.*f.member;
    if constexpr (std::is_same_v<M, std::int64_t>) {
      if (f.bounded) inRange(v, f.low, f.high, record, key);
    } else if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) {
      if (f.bounded && v) inRange(*v, f.low, f.high, record, key);
    } else if constexpr (std::is_same_v<M, Rate> || std::is_same_v<M, Money>) {
      if (f.bounded) inRange(v.value(), f.low, f.high, record, key);
    } else if constexpr (std::is_same_v<M, double>) {
      if (f.bounded) real(v, f.realLow, f.realHigh, record, key);
    } else if constexpr (record_fields::Described<M>) {
      checkInner(v, record, {});
    } else if constexpr (record_fields::IsOptional<M>::value &&
                         record_fields::Described<record_fields::ValueOfT<M>>) {
      if (v) checkInner(*v, record, {});
    } else if constexpr (record_fields::IsList<P>::value) {
      const P& list = v;
      if (f.maxLength != 0) history(list.size(), f.maxLength, record, key);
      if constexpr (std::is_same_v<P, std::vector<double>>) {
        if (f.bounded) {
          for (const double x : list)
            real(x, f.realLow, f.realHigh, record, key);
        }
      } else if constexpr (record_fields::IsRecordList<P>::value) {
        for (const auto& e : list)
          checkInner(e, record, f.key);
      } else if constexpr (record_fields::IsHeldList<P>::value) {
        for (const auto& held : list)
          checkInner(*held, record, f.key);
      }
    } else if constexpr (record_fields::IsKeyed<P>::value) {
      using V = typename record_fields::IsKeyed<P>::Value;
      if constexpr (record_fields::Described<V>) {
        if constexpr (record_fields::holdsBounds<V>()) {
          for (const auto& [id, entry] : static_cast<const P&>(v))
            checkFields(entry, std::string(V::kNoun) + " " + id);
        }
      }
    }
  });
}

// What a player's records must agree on with the world and with each other. Records are
// named only for a message, as there are many.
void checkPlayer(const PlayerState& p, const WorldState& world) {
  // A lot's count is held to its field's bound, not to what it is worth: its price may rise
  // to the market's cap long after it was bought, and play stops its worth at the bound of
  // money.
  for (const FundLot& l : p.fundLots) {
    // A lot of units has a value only where the world prices its fund.
    if (l.units != 0 && !world.funds.contains(l.fundId)) refuse(recordName(l) + " names no fund");
  }
  for (const Sip& sip : p.sips) {
    if (!world.funds.contains(sip.fundId)) refuse(recordName(sip) + " names no fund");
  }
  for (const BondHolding& b : p.bonds) {
    // Its price walks the months to maturity.
    const std::int64_t term = b.maturityMonth - b.startMonth;
    if (term < 0 || term > StateCheck::kMaxTermMonths)
      inRange(term, 0, StateCheck::kMaxTermMonths, recordName(b), "maturityMonth");
  }
}

// Every numbered record takes its id from the one counter, so no id repeats and none is at
// or beyond the next one to be handed out.
void checkIds(const GameState& s) {
  std::vector<std::int64_t> ids;
  const auto add = [&](const auto& records) {
    for (const auto& r : records)
      ids.push_back(r.id);
  };
  for (const PlayerState& p : s.players) {
    add(p.stockLots);
    add(p.fundLots);
    add(p.sips);
    add(p.fds);
    add(p.rds);
    add(p.loans);
    add(p.policies);
    add(p.properties);
    add(p.businesses);
    add(p.bonds);
    add(p.orders);
  }
  add(s.world.listings);
  std::sort(ids.begin(), ids.end());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0 && ids[i] == ids[i - 1]) refuse("id " + std::to_string(ids[i]) + " repeats");
    if (ids[i] < 1 || ids[i] >= s.nextId) {
      refuse("id " + std::to_string(ids[i]) + " is not below the next id " +
             std::to_string(s.nextId));
    }
  }
  const auto unique = [](std::vector<std::string_view> names) {
    std::sort(names.begin(), names.end());
    const auto repeated = std::adjacent_find(names.begin(), names.end());
    if (repeated != names.end()) refuse("id " + std::string(*repeated) + " repeats");
  };
  std::vector<std::string_view> decisions;
  for (const PendingDecision& d : s.decisions)
    decisions.push_back(d.id);
  unique(std::move(decisions));
  std::vector<std::string_view> players;
  for (const PlayerState& p : s.players)
    players.push_back(p.id);
  unique(std::move(players));
}

// The market sets the index level from its companies' prices (MarketEngine::indexLevelOf); the
// news of the month that begins then moves some of them again, each by at most kNewsMove as a
// log return and rounded to the hundredth, or held at the floor. A level that no prices before
// those moves could give does not belong to the saved prices, and the next month's return on
// it would carry the index, the ETFs and the index funds anywhere.
std::pair<double, double> indexBand(const WorldState& w, const Catalog& catalog) {
  const std::vector<std::string>& ids = catalog.companyIds();
  if (ids.empty()) return {1000, 1000};
  const double down = std::exp(-StateCheck::kNewsMove);
  const double up = std::exp(StateCheck::kNewsMove);
  double low = 0;
  double high = 0;
  for (const std::string& id : ids) {
    const double start = static_cast<double>(catalog.companies.at(id).startPrice.value());
    const auto it = w.stocks.find(id);
    if (it == w.stocks.end()) {
      // Counted at its start price, as the market counts it.
      low += 1.0;
      high += 1.0;
      continue;
    }
    const double price = static_cast<double>(it->second.price.value());
    low += (price <= MarketEngine::kMinPrice ? 0.0 : (price - 0.5) * down) / start;
    high += (price + 0.5) * up / start;
  }
  const double n = static_cast<double>(ids.size());
  return {low * 1000 / n, high * 1000 / n};
}

bool agrees(double level, std::pair<double, double> band) {
  return level >= band.first && level <= band.second;
}

void checkIndexLevel(const WorldState& w, const Catalog& catalog) {
  if (!agrees(w.indexLevel, indexBand(w, catalog))) {
    refuse("world: indexLevel " + formatNumber(w.indexLevel) + " does not agree with its prices");
  }
}

}  // namespace

void StateCheck::amounts(const GameState& s) {
  forEachAmount(s, [](const Money& amount, const AmountRecord& record, std::string_view key) {
    // The record is named only for the message.
    if (amount.value() < -kMaxMoney || amount.value() > kMaxMoney)
      inRange(amount.value(), -kMaxMoney, kMaxMoney, record.name(), key);
  });
}

void StateCheck::playable(const GameState& s) {
  const bool hasP1 = std::any_of(s.players.begin(), s.players.end(),
                                 [](const PlayerState& p) { return p.id == kPlayerId; });
  if (!hasP1) throw FormatError("Save has no player \"p1\"");
  if (s.customLevel) s.customLevel->level();

  // Taking a salary change back divides by 1 + pct / 100: a change that cannot be taken back
  // is named as such before the bounds of its fields.
  for (const PlayerState& p : s.players) {
    for (const SalaryChange& c : p.salaryChanges) {
      if (!(c.pct > -100))
        refuse(recordName(p) + ": a salary change of " + formatNumber(c.pct) + " %");
    }
  }
  checkFields(s, recordName(s));
  // One net worth a month.
  if (s.netWorthHistory.size() > static_cast<std::size_t>(s.month) + 1) {
    refuse("state: netWorthHistory holds " + std::to_string(s.netWorthHistory.size()) +
           " entries for month " + std::to_string(s.month));
  }
  checkIds(s);
  for (const PlayerState& p : s.players)
    checkPlayer(p, s.world);
  amounts(s);
  for (const PendingDecision& d : s.decisions) {
    // A decision without a choice would hold the month back for ever.
    if (d.options.empty()) refuse("decision " + d.id + " offers no option");
  }
}

bool StateCheck::adoptContent(GameState& s, const Catalog& catalog) {
  WorldState& w = s.world;
  if (agrees(w.indexLevel, indexBand(w, catalog))) return false;
  const double level = MarketEngine::indexLevelOf(catalog, w);
  if (!(level >= kMinIndexLevel && level <= kMaxIndexLevel)) return false;
  // The history keeps its shape on the new scale, so the chart does not jump where the
  // content changed; a past level the scale carries beyond those play reaches stops there,
  // so that the repaired game saves and loads again.
  const double scale = level / w.indexLevel;
  for (double& v : w.indexHistory.edit())
    v = Valuation::roundPct(PlayBounds::bounded(v * scale, 0, kMaxIndexLevel));
  w.indexLevel = level;
  return true;
}

void StateCheck::playableWith(const GameState& s, const Catalog& catalog) {
  if (s.customLevel) catalog.checkLevel(s.customLevel->level(), kCustomLevelSource);
  const EconomyDef& economy = catalog.economy;
  const auto isRegime = [&](std::string_view id) {
    return std::any_of(economy.regimes.begin(), economy.regimes.end(),
                       [&](const RegimeDef& r) { return r.id == id; });
  };
  if (!isRegime(s.world.regimeId)) refuse("no regime \"" + s.world.regimeId + "\"");
  if (!isRegime(s.world.nextRegimeId)) refuse("no regime \"" + s.world.nextRegimeId + "\"");
  checkIndexLevel(s.world, catalog);
  for (const Listing& l : s.world.listings) {
    if (!catalog.propertyTypes.contains(l.typeId))
      refuse(where("listing", l.id) + " names no type");
  }
  for (const auto& [id, stock] : s.world.stocks) {
    // A company's price moves with the logarithm of its price over its earnings.
    if (catalog.companies.contains(id) && !(stock.eps > 0)) refuse("stock " + id + ": eps");
  }
  for (const PlayerState& p : s.players) {
    for (const Property& property : p.properties) {
      if (!catalog.propertyTypes.contains(property.typeId)) {
        refuse(where("property", property.id) + " names no type");
      }
    }
    for (const OwnedBusiness& b : p.businesses) {
      if (!catalog.businesses.contains(b.typeId)) refuse(where("business", b.id) + " names none");
    }
    if (p.course && !catalog.courses.contains(p.course->courseId)) {
      refuse("no course \"" + p.course->courseId + "\"");
    }
  }
  for (const PendingDecision& d : s.decisions) {
    const EventDef* event = catalog.events.find(d.eventId);
    if (event == nullptr) refuse("decision " + d.id + " names no event");
    for (const DecisionOption& option : d.options) {
      const bool known = std::any_of(event->options.begin(), event->options.end(),
                                     [&](const EventOptionDef& o) { return o.id == option.id; });
      if (!known) refuse("decision " + d.id + " offers an option its event lacks");
    }
  }
}

}  // namespace morvane
