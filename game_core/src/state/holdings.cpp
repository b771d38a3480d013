/*
 * Turns holdings and their enum values into JSON or names and back, and works out the two results
 * that need rules: a bond's coupon and whether an order fills. The fromJson and toJson pairs
 * delegate to readRecord and recordToJson, which work from each record's fields(), so a change of
 * format belongs there. coupon and triggers only read their record; paying the coupon or filling
 * the order is left to the caller.
 */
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
  return readRecord<StockLot>(obj);
}

Json StockLot::toJson() const {
  return recordToJson(*this);
}

FundLot FundLot::fromJson(const Json& obj) {
  return readRecord<FundLot>(obj);
}

Json FundLot::toJson() const {
  return recordToJson(*this);
}

Sip Sip::fromJson(const Json& obj) {
  return readRecord<Sip>(obj);
}

Json Sip::toJson() const {
  return recordToJson(*this);
}

FixedDeposit FixedDeposit::fromJson(const Json& obj) {
  return readRecord<FixedDeposit>(obj);
}

Json FixedDeposit::toJson() const {
  return recordToJson(*this);
}

RecurringDeposit RecurringDeposit::fromJson(const Json& obj) {
  return readRecord<RecurringDeposit>(obj);
}

Json RecurringDeposit::toJson() const {
  return recordToJson(*this);
}

Loan Loan::fromJson(const Json& obj) {
  return readRecord<Loan>(obj);
}

Json Loan::toJson() const {
  return recordToJson(*this);
}

CreditCard CreditCard::fromJson(const Json& obj) {
  return readRecord<CreditCard>(obj);
}

Json CreditCard::toJson() const {
  return recordToJson(*this);
}

// A rate counts millionths a year and a coupon covers couponMonths of 12, hence the divisor 12
// times 1,000,000. A face of 1,000.00 at 7 % (70000) every 6 months gives 420000 / 12000000 of the
// face, 35.00.
Money BondHolding::coupon() const {
  // The product is formed in plain 64 bits first; only the division is exact.
  return face.scale(detail::wrapMul(couponRate.value(), couponMonths), 12000000);
}

BondHolding BondHolding::fromJson(const Json& obj) {
  return readRecord<BondHolding>(obj);
}

Json BondHolding::toJson() const {
  return recordToJson(*this);
}

bool TradeOrder::triggers(Money marketPrice) const {
  // A buy fills at or below its price, whatever its kind.
  if (side == OrderSide::buy) return marketPrice <= price;
  // A sell limit waits for a rise and a sell stop for a fall: with a price of 100.00, a market at
  // 105.00 fills only the limit, 95.00 only the stop and 100.00 both.
  return kind == OrderKind::limit ? marketPrice >= price : marketPrice <= price;
}

TradeOrder TradeOrder::fromJson(const Json& obj) {
  return readRecord<TradeOrder>(obj);
}

Json TradeOrder::toJson() const {
  return recordToJson(*this);
}

BoardSeat BoardSeat::fromJson(const Json& obj) {
  return readRecord<BoardSeat>(obj);
}

Json BoardSeat::toJson() const {
  return recordToJson(*this);
}

Property Property::fromJson(const Json& obj) {
  return readRecord<Property>(obj);
}

Json Property::toJson() const {
  return recordToJson(*this);
}

OwnedBusiness OwnedBusiness::fromJson(const Json& obj) {
  return readRecord<OwnedBusiness>(obj);
}

Json OwnedBusiness::toJson() const {
  return recordToJson(*this);
}

}  // namespace morvane
