#include "commands/commands.h"

#include <array>

#include "errors.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

std::string_view nameOf(PrepayMode value) {
  return enumName(kPrepayModeNames, value);
}
std::string_view nameOf(ShortfallMethod value) {
  return enumName(kShortfallMethodNames, value);
}
std::string_view nameOf(CardAutopayMode value) {
  return enumName(kCardAutopayModeNames, value);
}

PrepayMode prepayModeFromName(std::string_view name) {
  return enumFromName<PrepayMode>(kPrepayModeNames, name);
}
ShortfallMethod shortfallMethodFromName(std::string_view name) {
  return enumFromName<ShortfallMethod>(kShortfallMethodNames, name);
}
CardAutopayMode cardAutopayModeFromName(std::string_view name) {
  return enumFromName<CardAutopayMode>(kCardAutopayModeNames, name);
}

Json EndTurn::fields() const {
  Json j = Json::object();
  return j;
}

EndTurn EndTurn::fromFields(const Json&) {
  EndTurn k;
  return k;
}

Json BuyStock::fields() const {
  Json j = Json::object();
  j["stockId"] = stockId;
  j["shares"] = shares;
  return j;
}

BuyStock BuyStock::fromFields(const Json& obj) {
  BuyStock k;
  k.stockId = readString(obj, "stockId");
  k.shares = readInt(obj, "shares");
  return k;
}

Json SellStock::fields() const {
  Json j = Json::object();
  j["stockId"] = stockId;
  j["shares"] = shares;
  return j;
}

SellStock SellStock::fromFields(const Json& obj) {
  SellStock k;
  k.stockId = readString(obj, "stockId");
  k.shares = readInt(obj, "shares");
  return k;
}

Json BuyFund::fields() const {
  Json j = Json::object();
  j["fundId"] = fundId;
  j["amount"] = amount.value();
  return j;
}

BuyFund BuyFund::fromFields(const Json& obj) {
  BuyFund k;
  k.fundId = readString(obj, "fundId");
  k.amount = readMoney(obj, "amount");
  return k;
}

Json RedeemFund::fields() const {
  Json j = Json::object();
  j["fundId"] = fundId;
  j["units"] = units;
  return j;
}

RedeemFund RedeemFund::fromFields(const Json& obj) {
  RedeemFund k;
  k.fundId = readString(obj, "fundId");
  k.units = readInt(obj, "units");
  return k;
}

Json StartSip::fields() const {
  Json j = Json::object();
  j["fundId"] = fundId;
  j["amount"] = amount.value();
  return j;
}

StartSip StartSip::fromFields(const Json& obj) {
  StartSip k;
  k.fundId = readString(obj, "fundId");
  k.amount = readMoney(obj, "amount");
  return k;
}

Json StopSip::fields() const {
  Json j = Json::object();
  j["sipId"] = sipId;
  return j;
}

StopSip StopSip::fromFields(const Json& obj) {
  StopSip k;
  k.sipId = readInt(obj, "sipId");
  return k;
}

Json OpenFd::fields() const {
  Json j = Json::object();
  j["amount"] = amount.value();
  j["tenure"] = tenure;
  return j;
}

OpenFd OpenFd::fromFields(const Json& obj) {
  OpenFd k;
  k.amount = readMoney(obj, "amount");
  k.tenure = readInt(obj, "tenure");
  return k;
}

Json BreakFd::fields() const {
  Json j = Json::object();
  j["fdId"] = fdId;
  return j;
}

BreakFd BreakFd::fromFields(const Json& obj) {
  BreakFd k;
  k.fdId = readInt(obj, "fdId");
  return k;
}

Json OpenRd::fields() const {
  Json j = Json::object();
  j["installment"] = installment.value();
  j["tenure"] = tenure;
  return j;
}

OpenRd OpenRd::fromFields(const Json& obj) {
  OpenRd k;
  k.installment = readMoney(obj, "installment");
  k.tenure = readInt(obj, "tenure");
  return k;
}

Json CloseRd::fields() const {
  Json j = Json::object();
  j["rdId"] = rdId;
  return j;
}

CloseRd CloseRd::fromFields(const Json& obj) {
  CloseRd k;
  k.rdId = readInt(obj, "rdId");
  return k;
}

Json TakeLoan::fields() const {
  Json j = Json::object();
  j["productId"] = productId;
  j["amount"] = amount.value();
  j["tenure"] = tenure;
  return j;
}

TakeLoan TakeLoan::fromFields(const Json& obj) {
  TakeLoan k;
  k.productId = readString(obj, "productId");
  k.amount = readMoney(obj, "amount");
  k.tenure = readInt(obj, "tenure");
  return k;
}

Json PrepayLoan::fields() const {
  Json j = Json::object();
  j["loanId"] = loanId;
  j["amount"] = amount.value();
  j["mode"] = enumName(kPrepayModeNames, mode);
  return j;
}

PrepayLoan PrepayLoan::fromFields(const Json& obj) {
  PrepayLoan k;
  k.loanId = readInt(obj, "loanId");
  k.amount = readMoney(obj, "amount");
  k.mode = readEnum<PrepayMode>(obj, "mode", kPrepayModeNames);
  return k;
}

Json PayOverdue::fields() const {
  Json j = Json::object();
  j["amount"] = amount.value();
  return j;
}

PayOverdue PayOverdue::fromFields(const Json& obj) {
  PayOverdue k;
  k.amount = readMoney(obj, "amount");
  return k;
}

Json CoverShortfall::fields() const {
  Json j = Json::object();
  j["method"] = enumName(kShortfallMethodNames, method);
  return j;
}

CoverShortfall CoverShortfall::fromFields(const Json& obj) {
  CoverShortfall k;
  k.method = readEnum<ShortfallMethod>(obj, "method", kShortfallMethodNames);
  return k;
}

Json ResolveDecision::fields() const {
  Json j = Json::object();
  j["decisionId"] = decisionId;
  j["optionId"] = optionId;
  return j;
}

ResolveDecision ResolveDecision::fromFields(const Json& obj) {
  ResolveDecision k;
  k.decisionId = readString(obj, "decisionId");
  k.optionId = readString(obj, "optionId");
  return k;
}

Json OpenCard::fields() const {
  Json j = Json::object();
  return j;
}

OpenCard OpenCard::fromFields(const Json&) {
  OpenCard k;
  return k;
}

Json CloseCard::fields() const {
  Json j = Json::object();
  return j;
}

CloseCard CloseCard::fromFields(const Json&) {
  CloseCard k;
  return k;
}

Json SetCardAutopay::fields() const {
  Json j = Json::object();
  j["mode"] = enumName(kCardAutopayModeNames, mode);
  return j;
}

SetCardAutopay SetCardAutopay::fromFields(const Json& obj) {
  SetCardAutopay k;
  k.mode = readEnum<CardAutopayMode>(obj, "mode", kCardAutopayModeNames);
  return k;
}

Json PayCard::fields() const {
  Json j = Json::object();
  j["amount"] = amount.value();
  return j;
}

PayCard PayCard::fromFields(const Json& obj) {
  PayCard k;
  k.amount = readMoney(obj, "amount");
  return k;
}

Json CashAdvance::fields() const {
  Json j = Json::object();
  j["amount"] = amount.value();
  return j;
}

CashAdvance CashAdvance::fromFields(const Json& obj) {
  CashAdvance k;
  k.amount = readMoney(obj, "amount");
  return k;
}

Json BuyInsurance::fields() const {
  Json j = Json::object();
  j["policyId"] = policyId;
  return j;
}

BuyInsurance BuyInsurance::fromFields(const Json& obj) {
  BuyInsurance k;
  k.policyId = readString(obj, "policyId");
  return k;
}

Json CancelInsurance::fields() const {
  Json j = Json::object();
  j["policyId"] = policyId;
  return j;
}

CancelInsurance CancelInsurance::fromFields(const Json& obj) {
  CancelInsurance k;
  k.policyId = readString(obj, "policyId");
  return k;
}

Json SetExpense::fields() const {
  Json j = Json::object();
  j["expenseId"] = expenseId;
  j["amount"] = amount.value();
  return j;
}

SetExpense SetExpense::fromFields(const Json& obj) {
  SetExpense k;
  k.expenseId = readString(obj, "expenseId");
  k.amount = readMoney(obj, "amount");
  return k;
}

Json EnrollCourse::fields() const {
  Json j = Json::object();
  j["courseId"] = courseId;
  j["financed"] = financed;
  j["tenure"] = tenure;
  return j;
}

EnrollCourse EnrollCourse::fromFields(const Json& obj) {
  EnrollCourse k;
  k.courseId = readString(obj, "courseId");
  k.financed = readBool(obj, "financed", false);
  k.tenure = readInt(obj, "tenure", 24);
  return k;
}

Json BuyProperty::fields() const {
  Json j = Json::object();
  j["listingId"] = listingId;
  j["downPaymentPct"] = downPaymentPct;
  j["tenure"] = tenure;
  return j;
}

BuyProperty BuyProperty::fromFields(const Json& obj) {
  BuyProperty k;
  k.listingId = readInt(obj, "listingId");
  k.downPaymentPct = readInt(obj, "downPaymentPct");
  k.tenure = readInt(obj, "tenure");
  return k;
}

Json SellProperty::fields() const {
  Json j = Json::object();
  j["propertyId"] = propertyId;
  return j;
}

SellProperty SellProperty::fromFields(const Json& obj) {
  SellProperty k;
  k.propertyId = readInt(obj, "propertyId");
  return k;
}

Json PlaceBid::fields() const {
  Json j = Json::object();
  j["listingId"] = listingId;
  j["amount"] = amount.value();
  return j;
}

PlaceBid PlaceBid::fromFields(const Json& obj) {
  PlaceBid k;
  k.listingId = readInt(obj, "listingId");
  k.amount = readMoney(obj, "amount");
  return k;
}

Json BuyBusiness::fields() const {
  Json j = Json::object();
  j["businessId"] = businessId;
  return j;
}

BuyBusiness BuyBusiness::fromFields(const Json& obj) {
  BuyBusiness k;
  k.businessId = readString(obj, "businessId");
  return k;
}

Json SellBusiness::fields() const {
  Json j = Json::object();
  j["ownedId"] = ownedId;
  return j;
}

SellBusiness SellBusiness::fromFields(const Json& obj) {
  SellBusiness k;
  k.ownedId = readInt(obj, "ownedId");
  return k;
}

Json BuyBond::fields() const {
  Json j = Json::object();
  j["bondId"] = bondId;
  j["amount"] = amount.value();
  return j;
}

BuyBond BuyBond::fromFields(const Json& obj) {
  BuyBond k;
  k.bondId = readString(obj, "bondId");
  k.amount = readMoney(obj, "amount");
  return k;
}

Json SellBond::fields() const {
  Json j = Json::object();
  j["holdingId"] = holdingId;
  return j;
}

SellBond SellBond::fromFields(const Json& obj) {
  SellBond k;
  k.holdingId = readInt(obj, "holdingId");
  return k;
}

Json PlaceOrder::fields() const {
  Json j = Json::object();
  j["stockId"] = stockId;
  j["side"] = enumName(kOrderSideNames, side);
  j["kind"] = enumName(kOrderKindNames, kind);
  j["shares"] = shares;
  j["price"] = price.value();
  return j;
}

PlaceOrder PlaceOrder::fromFields(const Json& obj) {
  PlaceOrder k;
  k.stockId = readString(obj, "stockId");
  k.side = readEnum<OrderSide>(obj, "side", kOrderSideNames);
  k.kind = readEnum<OrderKind>(obj, "kind", kOrderKindNames);
  k.shares = readInt(obj, "shares");
  k.price = readMoney(obj, "price");
  return k;
}

Json CancelOrder::fields() const {
  Json j = Json::object();
  j["orderId"] = orderId;
  return j;
}

CancelOrder CancelOrder::fromFields(const Json& obj) {
  CancelOrder k;
  k.orderId = readInt(obj, "orderId");
  return k;
}

Json JoinBoard::fields() const {
  Json j = Json::object();
  j["stockId"] = stockId;
  j["role"] = enumName(kBoardRoleNames, role);
  return j;
}

JoinBoard JoinBoard::fromFields(const Json& obj) {
  JoinBoard k;
  k.stockId = readString(obj, "stockId");
  k.role = readEnum<BoardRole>(obj, "role", kBoardRoleNames);
  return k;
}

Json LeaveBoard::fields() const {
  Json j = Json::object();
  j["stockId"] = stockId;
  j["role"] = enumName(kBoardRoleNames, role);
  return j;
}

LeaveBoard LeaveBoard::fromFields(const Json& obj) {
  LeaveBoard k;
  k.stockId = readString(obj, "stockId");
  k.role = readEnum<BoardRole>(obj, "role", kBoardRoleNames);
  return k;
}
namespace {

static_assert(std::variant_size_v<CommandVariant> == kCommandKindCount);

template <std::size_t... I>
constexpr bool kindsInOrder(std::index_sequence<I...>) {
  return ((static_cast<std::size_t>(std::variant_alternative_t<I, CommandVariant>::kKind) == I) &&
          ...);
}
static_assert(kindsInOrder(std::make_index_sequence<kCommandKindCount>{}),
              "each kind must sit at its own index of CommandVariant");

template <std::size_t... I>
constexpr std::array<std::string_view, kCommandKindCount> tagTable(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, CommandVariant>::kTag...};
}
constexpr auto kTags = tagTable(std::make_index_sequence<kCommandKindCount>{});

using Reader = CommandVariant (*)(const Json&);

template <std::size_t... I>
constexpr std::array<Reader, kCommandKindCount> readerTable(std::index_sequence<I...>) {
  return {[](const Json& obj) -> CommandVariant {
    return std::variant_alternative_t<I, CommandVariant>::fromFields(obj);
  }...};
}
constexpr auto kReaders = readerTable(std::make_index_sequence<kCommandKindCount>{});


}  // namespace

std::string_view commandTag(CommandKind kind) {
  return kTags[static_cast<std::size_t>(kind)];
}

Json Command::fields() const {
  return std::visit([](const auto& k) { return k.fields(); }, kind_);
}

Json Command::toJson() const {
  Json j = Json::object();
  j["type"] = type();
  j["playerId"] = playerId_;
  Json own = fields();
  for (auto& [key, value] : own.items())
    j[key] = std::move(value);
  return j;
}

std::string Command::toString() const {
  return canonicalJson(toJson());
}

Command Command::fromJson(const Json& obj) {
  std::string playerId = readString(obj, "playerId", "p1");
  const std::string tag = readString(obj, "type");
  for (std::size_t i = 0; i < kCommandKindCount; ++i) {
    if (kTags[i] == tag) return Command(std::move(playerId), kReaders[i](obj));
  }
  throw FormatError("Unknown command type " + tag);
}

Violation::Violation(std::string code, Json params)
    : code_(std::move(code)), params_(std::move(params)) {
  if (params_.is_null()) params_ = Json::object();
}

std::string Violation::toString() const {
  if (params_.empty()) return code_;
  std::string out = code_;
  out += ' ';
  describeJson(out, params_);
  return out;
}

}  // namespace morvane
