/*
 * Defines the commands a player can give as plain records, one type per kind, held in a variant
 * together with the acting player. Each kind carries its enumeration value, its JSON tag and a
 * field walk, from which reading, writing and comparing follow without code per kind. The order of
 * CommandKind and of CommandVariant must be the same, because a command's kind is taken from the
 * variant's index. Values are carried as given: whether a command is allowed is not decided by
 * these types. Broken rules are described by a separate code with parameters.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "content/companies.h"
#include "json_util.h"
#include "money.h"
#include "state/holdings.h"
#include "state/player_id.h"

namespace morvane {

enum class PrepayMode { reduceEmi, reduceTenure };
enum class ShortfallMethod { liquidate, loan, card, defaultPayment };
enum class CardAutopayMode { full, minimum };

// These texts stand in the order of the enumerators and are what the JSON holds. Changing one
// makes JSON written with the old text unreadable.
inline constexpr std::array<std::string_view, 2> kPrepayModeNames{"reduceEmi", "reduceTenure"};
inline constexpr std::array<std::string_view, 4> kShortfallMethodNames{"liquidate", "loan", "card",
                                                                       "defaultPayment"};
inline constexpr std::array<std::string_view, 2> kCardAutopayModeNames{"full", "minimum"};

std::string_view nameOf(PrepayMode value);
std::string_view nameOf(ShortfallMethod value);
std::string_view nameOf(CardAutopayMode value);
// By exact name; anything else is ArgumentError "No enum value with that name".
PrepayMode prepayModeFromName(std::string_view name);
ShortfallMethod shortfallMethodFromName(std::string_view name);
CardAutopayMode cardAutopayModeFromName(std::string_view name);

// The kinds in declaration order; the index of each is its place in CommandVariant.
enum class CommandKind {
  endTurn,
  buyStock,
  sellStock,
  buyFund,
  redeemFund,
  startSip,
  stopSip,
  openFd,
  breakFd,
  openRd,
  closeRd,
  takeLoan,
  prepayLoan,
  payOverdue,
  coverShortfall,
  resolveDecision,
  openCard,
  closeCard,
  setCardAutopay,
  payCard,
  cashAdvance,
  buyInsurance,
  cancelInsurance,
  setExpense,
  enrollCourse,
  buyProperty,
  sellProperty,
  placeBid,
  buyBusiness,
  sellBusiness,
  buyBond,
  sellBond,
  placeOrder,
  cancelOrder,
  joinBoard,
  leaveBoard
};
// Sizes the tag and reader tables, and is checked against the variant in commands.cpp. A new kind
// needs an enumerator, a struct, a place in the variant and a higher count.
inline constexpr std::size_t kCommandKindCount = 36;

// Whether a field may be left out of a command's JSON; a field left out keeps its default.
enum class FieldUse { required, optional };

// The enumeration a command field holds, by exact name; ArgumentError "No enum value with that
// name" for any other text.
template <typename E>
E commandEnumFromName(std::string_view name);

// One type per kind, holding the kind's own fields. Amounts are Money, ids of state records
// and counts integers, ids of content texts. `eachField(kind, f)` calls f(key, field) for every
// field in declaration order (and f(key, field, FieldUse::optional) for those with a default),
// for the JSON readers and writers and for validation.

struct EndTurn {
  // Must equal the struct's index in CommandVariant; the build checks it.
  static constexpr CommandKind kKind = CommandKind::endTurn;
  // The text under "type" in the JSON, by which fromJson finds the kind.
  static constexpr std::string_view kTag = "endTurn";

  // Self is a template parameter so that the same walk serves a constant record being written and
  // a changeable one being filled. This kind has no fields, so nothing is called.
  template <typename Self, typename F>
  static void eachField(Self&, F&&) {}
  // Comparing two commands comes down to this operator of the kind they hold.
  bool operator==(const EndTurn&) const = default;
};

// Read from JSON such as type "buyStock", stockId "arbor", shares 10. Both fields are required:
// the 0 below is where reading starts, not a fallback for a missing key.
struct BuyStock {
  static constexpr CommandKind kKind = CommandKind::buyStock;
  static constexpr std::string_view kTag = "buyStock";
  std::string stockId;
  std::int64_t shares = 0;

  // A field left out of this walk would be neither written nor read, though the comparison would
  // still see it.
  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("stockId", self.stockId);
    f("shares", self.shares);
  }
  bool operator==(const BuyStock&) const = default;
};

// Has the same fields as BuyStock but is its own type, so a visitor tells buying from selling by
// type and not by a flag or the sign of `shares`.
struct SellStock {
  static constexpr CommandKind kKind = CommandKind::sellStock;
  static constexpr std::string_view kTag = "sellStock";
  std::string stockId;
  std::int64_t shares = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("stockId", self.stockId);
    f("shares", self.shares);
  }
  bool operator==(const SellStock&) const = default;
};

// A purchase is given as a sum of money, while RedeemFund counts units.
struct BuyFund {
  static constexpr CommandKind kKind = CommandKind::buyFund;
  static constexpr std::string_view kTag = "buyFund";
  std::string fundId;
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("fundId", self.fundId);
    f("amount", self.amount);
  }
  bool operator==(const BuyFund&) const = default;
};

// Units are whole numbers here, so a fraction of one cannot be asked for.
struct RedeemFund {
  static constexpr CommandKind kKind = CommandKind::redeemFund;
  static constexpr std::string_view kTag = "redeemFund";
  std::string fundId;
  std::int64_t units = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("fundId", self.fundId);
    f("units", self.units);
  }
  bool operator==(const RedeemFund&) const = default;
};

// Names the fund by its content id; stopping takes the number of the running plan instead.
struct StartSip {
  static constexpr CommandKind kKind = CommandKind::startSip;
  static constexpr std::string_view kTag = "startSip";
  std::string fundId;
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("fundId", self.fundId);
    f("amount", self.amount);
  }
  bool operator==(const StartSip&) const = default;
};

// The number, not the fund, picks the plan, so several plans on one fund can be told apart.
struct StopSip {
  static constexpr CommandKind kKind = CommandKind::stopSip;
  static constexpr std::string_view kTag = "stopSip";
  std::int64_t sipId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("sipId", self.sipId);
  }
  bool operator==(const StopSip&) const = default;
};

// The type sets no limits on amount or tenure; a default-built record has tenure 0.
struct OpenFd {
  static constexpr CommandKind kKind = CommandKind::openFd;
  static constexpr std::string_view kTag = "openFd";
  Money amount;
  std::int64_t tenure = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("amount", self.amount);
    f("tenure", self.tenure);
  }
  bool operator==(const OpenFd&) const = default;
};

// Carries no amount, so it refers to the deposit as a whole.
struct BreakFd {
  static constexpr CommandKind kKind = CommandKind::breakFd;
  static constexpr std::string_view kTag = "breakFd";
  std::int64_t fdId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("fdId", self.fdId);
  }
  bool operator==(const BreakFd&) const = default;
};

// The money field is called "installment" here, not "amount" as in OpenFd, and the JSON key
// follows it.
struct OpenRd {
  static constexpr CommandKind kKind = CommandKind::openRd;
  static constexpr std::string_view kTag = "openRd";
  Money installment;
  std::int64_t tenure = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("installment", self.installment);
    f("tenure", self.tenure);
  }
  bool operator==(const OpenRd&) const = default;
};

// Uses the key "rdId", distinct from "fdId", so JSON meant for the other deposit kind fails on the
// missing field.
struct CloseRd {
  static constexpr CommandKind kKind = CommandKind::closeRd;
  static constexpr std::string_view kTag = "closeRd";
  std::int64_t rdId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("rdId", self.rdId);
  }
  bool operator==(const CloseRd&) const = default;
};

// Refers to a loan product by its content id; the loan that results is later named by number in
// PrepayLoan.
struct TakeLoan {
  static constexpr CommandKind kKind = CommandKind::takeLoan;
  static constexpr std::string_view kTag = "takeLoan";
  std::string productId;
  Money amount;
  std::int64_t tenure = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("productId", self.productId);
    f("amount", self.amount);
    f("tenure", self.tenure);
  }
  bool operator==(const TakeLoan&) const = default;
};

// All three fields are required, the mode included.
struct PrepayLoan {
  static constexpr CommandKind kKind = CommandKind::prepayLoan;
  static constexpr std::string_view kTag = "prepayLoan";
  std::int64_t loanId = 0;
  Money amount;
  // The initial value matters for records built in code; JSON without "mode" is refused.
  PrepayMode mode = PrepayMode::reduceEmi;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("loanId", self.loanId);
    f("amount", self.amount);
    f("mode", self.mode);
  }
  bool operator==(const PrepayLoan&) const = default;
};

// Names no debt, just a sum, so how it is shared out is not expressed in the command.
struct PayOverdue {
  static constexpr CommandKind kKind = CommandKind::payOverdue;
  static constexpr std::string_view kTag = "payOverdue";
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("amount", self.amount);
  }
  bool operator==(const PayOverdue&) const = default;
};

// The method travels by name, for example "card" or "defaultPayment"; another text raises an
// ArgumentError when read.
struct CoverShortfall {
  static constexpr CommandKind kKind = CommandKind::coverShortfall;
  static constexpr std::string_view kTag = "coverShortfall";
  ShortfallMethod method = ShortfallMethod::liquidate;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("method", self.method);
  }
  bool operator==(const CoverShortfall&) const = default;
};

// The decision's id is text, unlike the numbered records elsewhere. The achievement check matches
// it against the pending decisions to learn the event, so it must be looked up in the state before
// the command.
struct ResolveDecision {
  static constexpr CommandKind kKind = CommandKind::resolveDecision;
  static constexpr std::string_view kTag = "resolveDecision";
  std::string decisionId;
  std::string optionId;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("decisionId", self.decisionId);
    f("optionId", self.optionId);
  }
  bool operator==(const ResolveDecision&) const = default;
};

// With no fields, its JSON holds just "type" and "playerId", and two such commands of the same
// player are equal.
struct OpenCard {
  static constexpr CommandKind kKind = CommandKind::openCard;
  static constexpr std::string_view kTag = "openCard";

  template <typename Self, typename F>
  static void eachField(Self&, F&&) {}
  bool operator==(const OpenCard&) const = default;
};

// Also empty; the tag alone separates it from OpenCard.
struct CloseCard {
  static constexpr CommandKind kKind = CommandKind::closeCard;
  static constexpr std::string_view kTag = "closeCard";

  template <typename Self, typename F>
  static void eachField(Self&, F&&) {}
  bool operator==(const CloseCard&) const = default;
};

// The mode must be given in JSON even when it is "full", the value a record built in code starts
// with.
struct SetCardAutopay {
  static constexpr CommandKind kKind = CommandKind::setCardAutopay;
  static constexpr std::string_view kTag = "setCardAutopay";
  CardAutopayMode mode = CardAutopayMode::full;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("mode", self.mode);
  }
  bool operator==(const SetCardAutopay&) const = default;
};

// Same shape as CashAdvance and PayOverdue. JSON for one reads as another if the tag is changed,
// so the tag carries the whole meaning.
struct PayCard {
  static constexpr CommandKind kKind = CommandKind::payCard;
  static constexpr std::string_view kTag = "payCard";
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("amount", self.amount);
  }
  bool operator==(const PayCard&) const = default;
};

// The sum is written as a plain number under "amount", as for PayCard.
struct CashAdvance {
  static constexpr CommandKind kKind = CommandKind::cashAdvance;
  static constexpr std::string_view kTag = "cashAdvance";
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("amount", self.amount);
  }
  bool operator==(const CashAdvance&) const = default;
};

// The policy is named by text.
struct BuyInsurance {
  static constexpr CommandKind kKind = CommandKind::buyInsurance;
  static constexpr std::string_view kTag = "buyInsurance";
  std::string policyId;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("policyId", self.policyId);
  }
  bool operator==(const BuyInsurance&) const = default;
};

// Takes the same policy id as BuyInsurance rather than a record number, so one id cannot tell two
// holdings of the same policy apart.
struct CancelInsurance {
  static constexpr CommandKind kKind = CommandKind::cancelInsurance;
  static constexpr std::string_view kTag = "cancelInsurance";
  std::string policyId;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("policyId", self.policyId);
  }
  bool operator==(const CancelInsurance&) const = default;
};

// Carries one expense and its amount; changing several takes several commands.
struct SetExpense {
  static constexpr CommandKind kKind = CommandKind::setExpense;
  static constexpr std::string_view kTag = "setExpense";
  std::string expenseId;
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("expenseId", self.expenseId);
    f("amount", self.amount);
  }
  bool operator==(const SetExpense&) const = default;
};

// The one kind with optional fields. JSON with just a courseId reads as financed false and tenure
// 24, and toJson then writes both out, so the written form is longer than the input but reads back
// equal.
struct EnrollCourse {
  static constexpr CommandKind kKind = CommandKind::enrollCourse;
  static constexpr std::string_view kTag = "enrollCourse";
  std::string courseId;
  bool financed = false;
  // Part of the JSON format: another default would change the meaning of commands written without
  // a tenure.
  std::int64_t tenure = 24;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("courseId", self.courseId);
    // The optional mark makes readers keep the value already in the record when the key is
    // missing.
    f("financed", self.financed, FieldUse::optional);
    f("tenure", self.tenure, FieldUse::optional);
  }
  bool operator==(const EnrollCourse&) const = default;
};

// The first field is the number of a listing, not of a property; SellProperty uses the property's
// own number.
struct BuyProperty {
  static constexpr CommandKind kKind = CommandKind::buyProperty;
  static constexpr std::string_view kTag = "buyProperty";
  std::int64_t listingId = 0;
  // A whole number, so 20 can be given but 20.5 cannot be held.
  std::int64_t downPaymentPct = 0;
  std::int64_t tenure = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("listingId", self.listingId);
    f("downPaymentPct", self.downPaymentPct);
    f("tenure", self.tenure);
  }
  bool operator==(const BuyProperty&) const = default;
};

// Has no price field, so the seller cannot name one through this command.
struct SellProperty {
  static constexpr CommandKind kKind = CommandKind::sellProperty;
  static constexpr std::string_view kTag = "sellProperty";
  std::int64_t propertyId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("propertyId", self.propertyId);
  }
  bool operator==(const SellProperty&) const = default;
};

// Shares the listing number with BuyProperty but carries a sum in place of down payment and
// tenure.
struct PlaceBid {
  static constexpr CommandKind kKind = CommandKind::placeBid;
  static constexpr std::string_view kTag = "placeBid";
  std::int64_t listingId = 0;
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("listingId", self.listingId);
    f("amount", self.amount);
  }
  bool operator==(const PlaceBid&) const = default;
};

// Names the business by its content id and carries no price.
struct BuyBusiness {
  static constexpr CommandKind kKind = CommandKind::buyBusiness;
  static constexpr std::string_view kTag = "buyBusiness";
  std::string businessId;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("businessId", self.businessId);
  }
  bool operator==(const BuyBusiness&) const = default;
};

// Takes the number of the owned record, not the content id that BuyBusiness uses.
struct SellBusiness {
  static constexpr CommandKind kKind = CommandKind::sellBusiness;
  static constexpr std::string_view kTag = "sellBusiness";
  std::int64_t ownedId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("ownedId", self.ownedId);
  }
  bool operator==(const SellBusiness&) const = default;
};

// Bought for a sum of money under the bond's content id.
struct BuyBond {
  static constexpr CommandKind kKind = CommandKind::buyBond;
  static constexpr std::string_view kTag = "buyBond";
  std::string bondId;
  Money amount;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("bondId", self.bondId);
    f("amount", self.amount);
  }
  bool operator==(const BuyBond&) const = default;
};

// Names a holding by number and has no amount, so selling part of a holding cannot be expressed.
struct SellBond {
  static constexpr CommandKind kKind = CommandKind::sellBond;
  static constexpr std::string_view kTag = "sellBond";
  std::int64_t holdingId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("holdingId", self.holdingId);
  }
  bool operator==(const SellBond&) const = default;
};

// The field `kind` is the order's kind and has nothing to do with kKind. In JSON it sits under
// "kind", while the command's tag is under "type", so the two do not clash.
struct PlaceOrder {
  static constexpr CommandKind kKind = CommandKind::placeOrder;
  static constexpr std::string_view kTag = "placeOrder";
  std::string stockId;
  // Side and kind are required in JSON and read by exact name; the initial values serve records
  // built in code.
  OrderSide side = OrderSide::buy;
  OrderKind kind = OrderKind::limit;
  std::int64_t shares = 0;
  Money price;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("stockId", self.stockId);
    f("side", self.side);
    f("kind", self.kind);
    f("shares", self.shares);
    f("price", self.price);
  }
  bool operator==(const PlaceOrder&) const = default;
};

// The order's number is enough; stock and side are not repeated.
struct CancelOrder {
  static constexpr CommandKind kKind = CommandKind::cancelOrder;
  static constexpr std::string_view kTag = "cancelOrder";
  std::int64_t orderId = 0;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("orderId", self.orderId);
  }
  bool operator==(const CancelOrder&) const = default;
};

// Stock and role together name the seat, and the role must be present in JSON.
struct JoinBoard {
  static constexpr CommandKind kKind = CommandKind::joinBoard;
  static constexpr std::string_view kTag = "joinBoard";
  std::string stockId;
  BoardRole role = BoardRole::director;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("stockId", self.stockId);
    f("role", self.role);
  }
  bool operator==(const JoinBoard&) const = default;
};

// Mirrors JoinBoard field for field, so the same stock and role name the seat being given up.
struct LeaveBoard {
  static constexpr CommandKind kKind = CommandKind::leaveBoard;
  static constexpr std::string_view kTag = "leaveBoard";
  std::string stockId;
  BoardRole role = BoardRole::director;

  template <typename Self, typename F>
  static void eachField(Self& self, F&& f) {
    f("stockId", self.stockId);
    f("role", self.role);
  }
  bool operator==(const LeaveBoard&) const = default;
};
using CommandVariant =
    std::variant<EndTurn, BuyStock, SellStock, BuyFund, RedeemFund, StartSip, StopSip, OpenFd,
                 BreakFd, OpenRd, CloseRd, TakeLoan, PrepayLoan, PayOverdue, CoverShortfall,
                 ResolveDecision, OpenCard, CloseCard, SetCardAutopay, PayCard, CashAdvance,
                 BuyInsurance, CancelInsurance, SetExpense, EnrollCourse, BuyProperty, SellProperty,
                 PlaceBid, BuyBusiness, SellBusiness, BuyBond, SellBond, PlaceOrder, CancelOrder,
                 JoinBoard, LeaveBoard>;

// Accepts a type just when the variant holds that same type at the index its kKind states. A
// foreign type passed to is, as or getIf is therefore refused when compiling.
template <typename K>
concept CommandKindType = requires {
  K::kKind;
}
&&std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(K::kKind), CommandVariant>, K>;

// The tag of a kind ("endTurn", "buyStock", ...).
std::string_view commandTag(CommandKind kind);

// A player's command: the acting player and one kind with its fields. Immutable.
// Build one as Command(kPlayerId, BuyStock{"arbor", 10}); dispatch with std::visit on variant()
// or a switch on kind().
class Command {
 public:
  // For code that knows the kind while compiling, such as BuyStock. The variant itself does not
  // satisfy the concept, so the two constructors do not compete.
  template <CommandKindType K>
  Command(std::string playerId, K kind) : playerId_(std::move(playerId)), kind_(std::move(kind)) {}
  // Used by fromJson, whose readers return the variant already filled.
  Command(std::string playerId, CommandVariant kind)
      : playerId_(std::move(playerId)), kind_(std::move(kind)) {}

  const std::string& playerId() const { return playerId_; }
  // Derived from the variant's index instead of being stored, so it cannot disagree with the
  // fields held.
  CommandKind kind() const { return static_cast<CommandKind>(kind_.index()); }
  // The kind's tag.
  std::string_view type() const { return commandTag(kind()); }
  const CommandVariant& variant() const { return kind_; }

  template <CommandKindType K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }
  // The kind's record; std::bad_variant_access for another kind.
  template <CommandKindType K>
  const K& as() const {
    return std::get<K>(kind_);
  }
  // Gives null for another kind. The pointer refers into this command and must not outlive it.
  template <CommandKindType K>
  const K* getIf() const {
    return std::get_if<K>(&kind_);
  }

  // The kind's own fields, keys in declaration order; empty for kinds without fields.
  Json fields() const;
  // "type", then "playerId", then the fields.
  Json toJson() const;
  // The canonical JSON text of toJson.
  std::string toString() const;
  // FormatError for a missing "type" or field, "Unknown command type <tag>" for a tag that
  // matches no kind; TypeError for a field of the wrong JSON type; ArgumentError for an
  // unknown enumeration name. A missing "playerId" is "p1".
  static Command fromJson(const Json& obj);

  // Equal means the same player, the same kind and equal fields.
  bool operator==(const Command&) const = default;

 private:
  std::string playerId_;
  CommandVariant kind_;
};

// A broken rule of play: a code and its parameters. Immutable.
class Violation {
 public:
  explicit Violation(std::string code, Json params = Json::object());

  const std::string& code() const { return code_; }
  // An object of parameter name → value; empty when the rule has none.
  const Json& params() const { return params_; }

  // "code" alone, or "code {key: value, ...}".
  std::string toString() const;

  // Compares code and parameters. Null parameters were turned into an empty object when built, so
  // they equal leaving the parameters out.
  bool operator==(const Violation&) const = default;

 private:
  std::string code_;
  Json params_;
};

}  // namespace morvane
