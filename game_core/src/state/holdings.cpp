#include "state/holdings.h"

#include "state/record_json.h"

namespace morvane {

using namespace record_json;

std::string_view nameOf(CardAutopay value) {
  return enumName(kCardAutopayNames, value);
}
std::string_view nameOf(OrderSide value) {
  return enumName(kOrderSideNames, value);
}
std::string_view nameOf(OrderKind value) {
  return enumName(kOrderKindNames, value);
}

CardAutopay cardAutopayFromName(std::string_view name) {
  return enumFromName<CardAutopay>(kCardAutopayNames, name);
}
OrderSide orderSideFromName(std::string_view name) {
  return enumFromName<OrderSide>(kOrderSideNames, name);
}
OrderKind orderKindFromName(std::string_view name) {
  return enumFromName<OrderKind>(kOrderKindNames, name);
}

StockLot StockLot::fromJson(const Json& obj) {
  StockLot r;
  r.id = readInt(obj, "id");
  r.stockId = readString(obj, "stockId");
  r.shares = readInt(obj, "shares");
  r.costPerShare = readMoney(obj, "costPerShare");
  r.month = readInt(obj, "month");
  return r;
}

Json StockLot::toJson() const {
  Json j = objectOfSize(5);
  j["id"] = id;
  j["stockId"] = stockId;
  j["shares"] = shares;
  j["costPerShare"] = costPerShare.value();
  j["month"] = month;
  return j;
}

FundLot FundLot::fromJson(const Json& obj) {
  FundLot r;
  r.id = readInt(obj, "id");
  r.fundId = readString(obj, "fundId");
  r.units = readInt(obj, "units");
  r.invested = readMoney(obj, "invested");
  r.month = readInt(obj, "month");
  return r;
}

Json FundLot::toJson() const {
  Json j = objectOfSize(5);
  j["id"] = id;
  j["fundId"] = fundId;
  j["units"] = units;
  j["invested"] = invested.value();
  j["month"] = month;
  return j;
}

Sip Sip::fromJson(const Json& obj) {
  Sip r;
  r.id = readInt(obj, "id");
  r.fundId = readString(obj, "fundId");
  r.amount = readMoney(obj, "amount");
  r.startMonth = readInt(obj, "startMonth");
  r.installments = readInt(obj, "installments");
  r.missed = readInt(obj, "missed");
  return r;
}

Json Sip::toJson() const {
  Json j = objectOfSize(6);
  j["id"] = id;
  j["fundId"] = fundId;
  j["amount"] = amount.value();
  j["startMonth"] = startMonth;
  j["installments"] = installments;
  j["missed"] = missed;
  return j;
}

FixedDeposit FixedDeposit::fromJson(const Json& obj) {
  FixedDeposit r;
  r.id = readInt(obj, "id");
  r.principal = readMoney(obj, "principal");
  r.rate = readRate(obj, "rate");
  r.tenure = readInt(obj, "tenure");
  r.startMonth = readInt(obj, "startMonth");
  r.compounded = readMoney(obj, "compounded");
  r.pending = readMoney(obj, "pending");
  r.monthsHeld = readInt(obj, "monthsHeld");
  return r;
}

Json FixedDeposit::toJson() const {
  Json j = objectOfSize(8);
  j["id"] = id;
  j["principal"] = principal.value();
  j["rate"] = rate.value();
  j["tenure"] = tenure;
  j["startMonth"] = startMonth;
  j["compounded"] = compounded.value();
  j["pending"] = pending.value();
  j["monthsHeld"] = monthsHeld;
  return j;
}

RecurringDeposit RecurringDeposit::fromJson(const Json& obj) {
  RecurringDeposit r;
  r.id = readInt(obj, "id");
  r.installment = readMoney(obj, "installment");
  r.rate = readRate(obj, "rate");
  r.tenure = readInt(obj, "tenure");
  r.startMonth = readInt(obj, "startMonth");
  r.deposited = readMoney(obj, "deposited");
  r.interest = readMoney(obj, "interest");
  r.paid = readInt(obj, "paid");
  r.missed = readInt(obj, "missed");
  return r;
}

Json RecurringDeposit::toJson() const {
  Json j = objectOfSize(9);
  j["id"] = id;
  j["installment"] = installment.value();
  j["rate"] = rate.value();
  j["tenure"] = tenure;
  j["startMonth"] = startMonth;
  j["deposited"] = deposited.value();
  j["interest"] = interest.value();
  j["paid"] = paid;
  j["missed"] = missed;
  return j;
}

Loan Loan::fromJson(const Json& obj) {
  Loan r;
  r.id = readInt(obj, "id");
  r.kind = readString(obj, "kind");
  r.label = readText(obj, "label");
  r.productId = readStringOrNull(obj, "productId");
  r.principal = readMoney(obj, "principal");
  r.outstanding = readMoney(obj, "outstanding");
  r.rate = readRate(obj, "rate");
  r.emi = readMoney(obj, "emi");
  r.monthsLeft = readInt(obj, "monthsLeft");
  r.startMonth = readInt(obj, "startMonth");
  r.interestPaid = readMoney(obj, "interestPaid");
  return r;
}

Json Loan::toJson() const {
  Json j = objectOfSize(11);
  j["id"] = id;
  j["kind"] = kind;
  j["label"] = label.toJson();
  if (productId) j["productId"] = *productId;
  j["principal"] = principal.value();
  j["outstanding"] = outstanding.value();
  j["rate"] = rate.value();
  j["emi"] = emi.value();
  j["monthsLeft"] = monthsLeft;
  j["startMonth"] = startMonth;
  j["interestPaid"] = interestPaid.value();
  return j;
}

CreditCard CreditCard::fromJson(const Json& obj) {
  CreditCard r;
  r.limit = readMoney(obj, "limit");
  r.rate = readRate(obj, "rate");
  r.openedMonth = readInt(obj, "openedMonth");
  r.balance = readMoney(obj, "balance");
  r.carried = readMoney(obj, "carried");
  r.autopay = readEnum<CardAutopay>(obj, "autopay", kCardAutopayNames);
  r.interestPaid = readMoney(obj, "interestPaid");
  return r;
}

Json CreditCard::toJson() const {
  Json j = objectOfSize(7);
  j["limit"] = limit.value();
  j["rate"] = rate.value();
  j["openedMonth"] = openedMonth;
  j["balance"] = balance.value();
  j["carried"] = carried.value();
  j["autopay"] = nameOf(autopay);
  j["interestPaid"] = interestPaid.value();
  return j;
}

Money BondHolding::coupon() const {
  // The product is formed in plain 64 bits first; only the division is exact.
  return face.scale(detail::wrapMul(couponRate.value(), couponMonths), 12000000);
}

BondHolding BondHolding::fromJson(const Json& obj) {
  BondHolding r;
  r.id = readInt(obj, "id");
  r.bondId = readString(obj, "bondId");
  r.face = readMoney(obj, "face");
  r.couponRate = readRate(obj, "couponRate");
  r.termSpreadPct = readDouble(obj, "termSpreadPct");
  r.creditSpreadPct = readDouble(obj, "creditSpreadPct");
  r.couponMonths = readInt(obj, "couponMonths");
  r.startMonth = readInt(obj, "startMonth");
  r.maturityMonth = readInt(obj, "maturityMonth");
  return r;
}

Json BondHolding::toJson() const {
  Json j = objectOfSize(9);
  j["id"] = id;
  j["bondId"] = bondId;
  j["face"] = face.value();
  j["couponRate"] = couponRate.value();
  j["termSpreadPct"] = termSpreadPct;
  j["creditSpreadPct"] = creditSpreadPct;
  j["couponMonths"] = couponMonths;
  j["startMonth"] = startMonth;
  j["maturityMonth"] = maturityMonth;
  return j;
}

bool TradeOrder::triggers(Money marketPrice) const {
  if (side == OrderSide::buy) return marketPrice <= price;
  return kind == OrderKind::limit ? marketPrice >= price : marketPrice <= price;
}

TradeOrder TradeOrder::fromJson(const Json& obj) {
  TradeOrder r;
  r.id = readInt(obj, "id");
  r.stockId = readString(obj, "stockId");
  r.side = readEnum<OrderSide>(obj, "side", kOrderSideNames);
  r.kind = readEnum<OrderKind>(obj, "kind", kOrderKindNames);
  r.shares = readInt(obj, "shares");
  r.price = readMoney(obj, "price");
  r.placedMonth = readInt(obj, "placedMonth");
  r.expiresMonth = readInt(obj, "expiresMonth");
  return r;
}

Json TradeOrder::toJson() const {
  Json j = objectOfSize(8);
  j["id"] = id;
  j["stockId"] = stockId;
  j["side"] = nameOf(side);
  j["kind"] = nameOf(kind);
  j["shares"] = shares;
  j["price"] = price.value();
  j["placedMonth"] = placedMonth;
  j["expiresMonth"] = expiresMonth;
  return j;
}

BoardSeat BoardSeat::fromJson(const Json& obj) {
  BoardSeat r;
  r.stockId = readString(obj, "stockId");
  r.role = readEnum<BoardRole>(obj, "role", kBoardRoleNames);
  r.month = readInt(obj, "month");
  return r;
}

Json BoardSeat::toJson() const {
  Json j = objectOfSize(3);
  j["stockId"] = stockId;
  j["role"] = enumName(kBoardRoleNames, role);
  j["month"] = month;
  return j;
}

Property Property::fromJson(const Json& obj) {
  Property r;
  r.id = readInt(obj, "id");
  r.typeId = readString(obj, "typeId");
  r.purchasePrice = readMoney(obj, "purchasePrice");
  r.value = readMoney(obj, "value");
  r.rent = readMoney(obj, "rent");
  r.boughtMonth = readInt(obj, "boughtMonth");
  r.tenanted = readBool(obj, "tenanted", false);
  r.loanId = readIntOrNull(obj, "loanId");
  return r;
}

Json Property::toJson() const {
  Json j = objectOfSize(8);
  j["id"] = id;
  j["typeId"] = typeId;
  j["purchasePrice"] = purchasePrice.value();
  j["value"] = value.value();
  j["rent"] = rent.value();
  j["boughtMonth"] = boughtMonth;
  j["tenanted"] = tenanted;
  if (loanId) j["loanId"] = *loanId;
  return j;
}

OwnedBusiness OwnedBusiness::fromJson(const Json& obj) {
  OwnedBusiness r;
  r.id = readInt(obj, "id");
  r.typeId = readString(obj, "typeId");
  r.purchasePrice = readMoney(obj, "purchasePrice");
  r.avgProfit = readMoney(obj, "avgProfit");
  r.lastProfit = readMoney(obj, "lastProfit");
  r.value = readMoney(obj, "value");
  r.boughtMonth = readInt(obj, "boughtMonth");
  return r;
}

Json OwnedBusiness::toJson() const {
  Json j = objectOfSize(7);
  j["id"] = id;
  j["typeId"] = typeId;
  j["purchasePrice"] = purchasePrice.value();
  j["avgProfit"] = avgProfit.value();
  j["lastProfit"] = lastProfit.value();
  j["value"] = value.value();
  j["boughtMonth"] = boughtMonth;
  return j;
}

}  // namespace morvane
