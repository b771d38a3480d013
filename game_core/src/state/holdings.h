/*
 * Defines the records for what a player owns, owes or has ordered. Each is plain data with a
 * fields() list that ties JSON keys to members and states their bounds; the conversions in both
 * directions run on that list. PlayerState keeps these records in lists, except the single
 * optional credit card. Records refer to products, and a property to its loan, by id rather than
 * by pointer, so a copied or reloaded state needs no relinking. Amounts that follow from others,
 * such as a deposit's value, are computed on call and not stored.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "content/companies.h"
#include "content/localized_text.h"
#include "content/play_bounds.h"
#include "json_util.h"
#include "money.h"
#include "state/record_fields.h"

namespace morvane {

enum class CardAutopay { full, minimum };
enum class OrderSide { buy, sell };
enum class OrderKind { limit, stop };

// The lookups get only the array and the value, so each name must stand at its enumerator's
// position: OrderSide::sell is 1 and kOrderSideNames[1] is "sell". A new enumerator needs its name
// in the same place. The records hand these arrays to field() too, so renaming an entry also
// changes what the JSON holds.
inline constexpr std::array<std::string_view, 2> kCardAutopayNames{"full", "minimum"};
inline constexpr std::array<std::string_view, 2> kOrderSideNames{"buy", "sell"};
inline constexpr std::array<std::string_view, 2> kOrderKindNames{"limit", "stop"};

std::string_view nameOf(CardAutopay value);
std::string_view nameOf(OrderSide value);
std::string_view nameOf(OrderKind value);
// By exact name; anything else is ArgumentError "No enum value with that name".
CardAutopay cardAutopayFromName(std::string_view name);
OrderSide orderSideFromName(std::string_view name);
OrderKind orderKindFromName(std::string_view name);

// One purchase of shares of a company or an ETF.
struct StockLot {
  // The default 0 lies below the first id that GameState::takeId hands out, which is 1.
  std::int64_t id = 0;
  std::string stockId;
  std::int64_t shares = 0;
  // The cost of one share, not of the lot: 10 shares at 25.00 cost 250.00.
  Money costPerShare;
  std::int64_t month = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "stock lot";
  // The list is static, so it belongs to the type and is the same for each lot. A new member must
  // be added here as well: the defaulted operator== would compare it at once, but the JSON would
  // not carry it.
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &StockLot::id), field("stockId", &StockLot::stockId),
                      field("shares", &StockLot::shares).within(0, kMaxLotShares),
                      field("costPerShare", &StockLot::costPerShare),
                      monthField("month", &StockLot::month)};
  }
  static StockLot fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StockLot&) const = default;
};

// One purchase of fund units; units are ten-thousandths of a unit.
struct FundLot {
  std::int64_t id = 0;
  std::string fundId;
  std::int64_t units = 0;
  // The total paid for the lot, unlike the per-share cost of a StockLot: 100.00 for 12500 units,
  // which is 1.25 of a unit, makes 80.00 a unit.
  Money invested;
  std::int64_t month = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "fund lot";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &FundLot::id), field("fundId", &FundLot::fundId),
                      field("units", &FundLot::units).within(0, kMaxUnits),
                      field("invested", &FundLot::invested), monthField("month", &FundLot::month)};
  }
  static FundLot fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FundLot&) const = default;
};

// A monthly fund investment plan.
struct Sip {
  std::int64_t id = 0;
  // The plan only names its fund. Units are held in FundLot records, which keep no id of a plan,
  // so a lot cannot be traced back to the plan from its own data.
  std::string fundId;
  Money amount;
  std::int64_t startMonth = 0;
  std::int64_t installments = 0;
  std::int64_t missed = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "plan";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &Sip::id),
                      field("fundId", &Sip::fundId),
                      field("amount", &Sip::amount),
                      monthField("startMonth", &Sip::startMonth),
                      countField("installments", &Sip::installments),
                      countField("missed", &Sip::missed)};
  }
  static Sip fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Sip&) const = default;
};

// A single sum on deposit, whose growth is kept apart from the principal in two amounts,
// compounded and pending.
struct FixedDeposit {
  std::int64_t id = 0;
  Money principal;
  Rate rate;
  std::int64_t tenure = 0;
  std::int64_t startMonth = 0;
  Money compounded;
  Money pending;
  // Stored rather than derived from startMonth, so the record tells its age without needing the
  // game's current month.
  std::int64_t monthsHeld = 0;

  // Pending counts as well: 1,000.00 + 50.00 + 4.00 gives 1,054.00. Being computed on each call,
  // the value cannot drift from its parts.
  Money value() const { return principal + compounded + pending; }

  // Names the record in messages.
  static constexpr std::string_view kNoun = "deposit";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &FixedDeposit::id),
                      field("principal", &FixedDeposit::principal),
                      rateField("rate", &FixedDeposit::rate),
                      countField("tenure", &FixedDeposit::tenure),
                      monthField("startMonth", &FixedDeposit::startMonth),
                      field("compounded", &FixedDeposit::compounded),
                      field("pending", &FixedDeposit::pending),
                      countField("monthsHeld", &FixedDeposit::monthsHeld)};
  }
  static FixedDeposit fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FixedDeposit&) const = default;
};

// A deposit built up by instalments. Its noun in messages is "deposit", the same as that of
// FixedDeposit, so the noun alone does not tell the two apart.
struct RecurringDeposit {
  std::int64_t id = 0;
  Money installment;
  Rate rate;
  std::int64_t tenure = 0;
  std::int64_t startMonth = 0;
  // A running total of its own, not worked out from installment times paid, so code that takes an
  // instalment has to update both this and the count.
  Money deposited;
  Money interest;
  std::int64_t paid = 0;
  std::int64_t missed = 0;

  // 300.00 deposited with 6.00 of interest is worth 306.00; neither paid nor missed enters the
  // sum.
  Money value() const { return deposited + interest; }

  // Names the record in messages.
  static constexpr std::string_view kNoun = "deposit";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &RecurringDeposit::id),
                      field("installment", &RecurringDeposit::installment),
                      rateField("rate", &RecurringDeposit::rate),
                      countField("tenure", &RecurringDeposit::tenure),
                      monthField("startMonth", &RecurringDeposit::startMonth),
                      field("deposited", &RecurringDeposit::deposited),
                      field("interest", &RecurringDeposit::interest),
                      countField("paid", &RecurringDeposit::paid),
                      countField("missed", &RecurringDeposit::missed)};
  }
  static RecurringDeposit fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const RecurringDeposit&) const = default;
};

// A debt being paid off by instalments. The default monthsLeft of 0 lies outside the range in
// fields(), which starts at 1, so it must be set before the loan is saved and read back.
struct Loan {
  std::int64_t id = 0;
  // A plain string rather than an enum, so fields() gives it no table of names to be matched
  // against.
  std::string kind;
  LocalizedText label;
  std::optional<std::string> productId;  // none: the loan came from no product
  Money principal;
  Money outstanding;
  // In millionths a year: 120000 is 12 %, and the bounds in fields() run from -100 % to 300 %.
  Rate rate;
  Money emi;
  std::int64_t monthsLeft = 0;
  std::int64_t startMonth = 0;
  Money interestPaid;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "loan";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{
        field("id", &Loan::id), field("kind", &Loan::kind), field("label", &Loan::label),
        field("productId", &Loan::productId), field("principal", &Loan::principal),
        field("outstanding", &Loan::outstanding),
        // An instalment compounds the rate over the months left: up to 300 % a year it stays
        // finite, and no content makes a loan dearer.
        field("rate", &Loan::rate).within(-1000000, 3000000), field("emi", &Loan::emi),
        // A held loan has a month left to pay; the last one closes it.
        field("monthsLeft", &Loan::monthsLeft).within(1, PlayBounds::kMaxMonths),
        monthField("startMonth", &Loan::startMonth), field("interestPaid", &Loan::interestPaid)};
  }
  static Loan fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Loan&) const = default;
};

// The player's card account. It has no id because PlayerState holds at most one card, in an
// optional.
struct CreditCard {
  Money limit;
  Rate rate;
  std::int64_t openedMonth = 0;
  Money balance;
  // Not read by available(), which subtracts only the balance.
  Money carried;
  CardAutopay autopay = CardAutopay::full;
  Money interestPaid;

  // Negative once interest has pushed the balance past the limit.
  Money available() const { return limit - balance; }

  // Names the record in messages.
  static constexpr std::string_view kNoun = "card";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("limit", &CreditCard::limit),
                      rateField("rate", &CreditCard::rate),
                      monthField("openedMonth", &CreditCard::openedMonth),
                      field("balance", &CreditCard::balance),
                      field("carried", &CreditCard::carried),
                      field("autopay", &CreditCard::autopay, kCardAutopayNames),
                      field("interestPaid", &CreditCard::interestPaid)};
  }
  static CreditCard fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const CreditCard&) const = default;
};

// A held bond that carries its own terms: coupon() works from face, couponRate and couponMonths
// alone, without looking up the product behind bondId.
struct BondHolding {
  std::int64_t id = 0;
  std::string bondId;
  Money face;
  Rate couponRate;
  // The two spreads are percentages held as doubles: 1.5 here means 1.5 %, which couponRate would
  // hold as 15000. operator== compares them exactly, with no tolerance.
  double termSpreadPct = 0;
  double creditSpreadPct = 0;
  // The months one coupon covers: 12 pays a full year's rate, 6 half of it, and 0 makes coupon()
  // come to nothing.
  std::int64_t couponMonths = 0;
  std::int64_t startMonth = 0;
  std::int64_t maturityMonth = 0;

  // The amount paid on each coupon date.
  Money coupon() const;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "bond";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{
        field("id", &BondHolding::id),
        field("bondId", &BondHolding::bondId),
        field("face", &BondHolding::face),
        rateField("couponRate", &BondHolding::couponRate),
        field("termSpreadPct", &BondHolding::termSpreadPct).withinReal(-1000, 1000),
        field("creditSpreadPct", &BondHolding::creditSpreadPct).withinReal(-1000, 1000),
        field("couponMonths", &BondHolding::couponMonths).within(0, kMaxTermMonths),
        monthField("startMonth", &BondHolding::startMonth),
        monthField("maturityMonth", &BondHolding::maturityMonth)};
  }
  static BondHolding fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const BondHolding&) const = default;
};

// An open limit or stop order on a stock or ETF.
struct TradeOrder {
  std::int64_t id = 0;
  std::string stockId;
  OrderSide side = OrderSide::buy;
  OrderKind kind = OrderKind::limit;
  std::int64_t shares = 0;
  Money price;
  std::int64_t placedMonth = 0;
  // Not looked at by triggers(), which sees only a price, so expiry has to be handled by the code
  // that calls it.
  std::int64_t expiresMonth = 0;

  // Whether the order fills at the market price; equality always fills.
  bool triggers(Money marketPrice) const;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "order";
  // The shares of an order are bounded by kMaxCount, while those of a held StockLot are bounded by
  // kMaxLotShares.
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &TradeOrder::id),
                      field("stockId", &TradeOrder::stockId),
                      field("side", &TradeOrder::side, kOrderSideNames),
                      field("kind", &TradeOrder::kind, kOrderKindNames),
                      field("shares", &TradeOrder::shares).within(0, kMaxCount),
                      field("price", &TradeOrder::price),
                      monthField("placedMonth", &TradeOrder::placedMonth),
                      monthField("expiresMonth", &TradeOrder::expiresMonth)};
  }
  static TradeOrder fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const TradeOrder&) const = default;
};

// A seat at a company, identified by company and role together: PlayerState::holdsSeat needs both
// to match, so a director's seat does not answer for another role there.
struct BoardSeat {
  std::string stockId;
  BoardRole role = BoardRole::director;
  std::int64_t month = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "seat";
  // A seat has no id member, so stockId is the one that names it.
  static constexpr auto kNamedBy = &BoardSeat::stockId;
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("stockId", &BoardSeat::stockId),
                      field("role", &BoardSeat::role, kBoardRoleNames),
                      monthField("month", &BoardSeat::month)};
  }
  static BoardSeat fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const BoardSeat&) const = default;
};

// An owned property.
struct Property {
  std::int64_t id = 0;
  std::string typeId;
  Money purchasePrice;
  // Kept beside purchasePrice, so the price paid is still known once the value moves: bought at
  // 200,000.00 and worth 230,000.00 is a gain of 30,000.00.
  Money value;
  Money rent;
  std::int64_t boughtMonth = 0;
  // Separate from rent, so an amount of rent alone does not tell whether the property is let.
  bool tenanted = false;
  std::optional<std::int64_t> loanId;  // none: bought without a loan

  // Names the record in messages.
  static constexpr std::string_view kNoun = "property";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &Property::id),
                      field("typeId", &Property::typeId),
                      field("purchasePrice", &Property::purchasePrice),
                      field("value", &Property::value),
                      field("rent", &Property::rent),
                      monthField("boughtMonth", &Property::boughtMonth),
                      flagField("tenanted", &Property::tenanted),
                      field("loanId", &Property::loanId)};
  }
  static Property fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Property&) const = default;
};

// A business the player has bought. fields() sets no bound on the two profits and Money is signed,
// so a loss is held as a negative amount.
struct OwnedBusiness {
  std::int64_t id = 0;
  std::string typeId;
  Money purchasePrice;
  Money avgProfit;
  Money lastProfit;
  Money value;
  std::int64_t boughtMonth = 0;

  // Names the record in messages.
  static constexpr std::string_view kNoun = "business";
  static constexpr auto fields() {
    using namespace record_fields;
    return std::tuple{field("id", &OwnedBusiness::id),
                      field("typeId", &OwnedBusiness::typeId),
                      field("purchasePrice", &OwnedBusiness::purchasePrice),
                      field("avgProfit", &OwnedBusiness::avgProfit),
                      field("lastProfit", &OwnedBusiness::lastProfit),
                      field("value", &OwnedBusiness::value),
                      monthField("boughtMonth", &OwnedBusiness::boughtMonth)};
  }
  static OwnedBusiness fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const OwnedBusiness&) const = default;
};

}  // namespace morvane
