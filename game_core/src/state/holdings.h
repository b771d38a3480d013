#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/companies.h"
#include "content/localized_text.h"
#include "json_util.h"
#include "money.h"

namespace morvane {

enum class CardAutopay { full, minimum };
enum class OrderSide { buy, sell };
enum class OrderKind { limit, stop };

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
  std::int64_t id = 0;
  std::string stockId;
  std::int64_t shares = 0;
  Money costPerShare;
  std::int64_t month = 0;

  static StockLot fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const StockLot&) const = default;
};

// One purchase of fund units; units are ten-thousandths of a unit.
struct FundLot {
  std::int64_t id = 0;
  std::string fundId;
  std::int64_t units = 0;
  Money invested;
  std::int64_t month = 0;

  static FundLot fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FundLot&) const = default;
};

// A monthly fund investment plan.
struct Sip {
  std::int64_t id = 0;
  std::string fundId;
  Money amount;
  std::int64_t startMonth = 0;
  std::int64_t installments = 0;
  std::int64_t missed = 0;

  static Sip fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Sip&) const = default;
};

struct FixedDeposit {
  std::int64_t id = 0;
  Money principal;
  Rate rate;
  std::int64_t tenure = 0;
  std::int64_t startMonth = 0;
  Money compounded;
  Money pending;
  std::int64_t monthsHeld = 0;

  Money value() const { return principal + compounded + pending; }

  static FixedDeposit fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const FixedDeposit&) const = default;
};

struct RecurringDeposit {
  std::int64_t id = 0;
  Money installment;
  Rate rate;
  std::int64_t tenure = 0;
  std::int64_t startMonth = 0;
  Money deposited;
  Money interest;
  std::int64_t paid = 0;
  std::int64_t missed = 0;

  Money value() const { return deposited + interest; }

  static RecurringDeposit fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const RecurringDeposit&) const = default;
};

struct Loan {
  std::int64_t id = 0;
  std::string kind;
  LocalizedText label;
  std::optional<std::string> productId;  // none: the loan came from no product
  Money principal;
  Money outstanding;
  Rate rate;
  Money emi;
  std::int64_t monthsLeft = 0;
  std::int64_t startMonth = 0;
  Money interestPaid;

  static Loan fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Loan&) const = default;
};

struct CreditCard {
  Money limit;
  Rate rate;
  std::int64_t openedMonth = 0;
  Money balance;
  Money carried;
  CardAutopay autopay = CardAutopay::full;
  Money interestPaid;

  // Negative once interest has pushed the balance past the limit.
  Money available() const { return limit - balance; }

  static CreditCard fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const CreditCard&) const = default;
};

struct BondHolding {
  std::int64_t id = 0;
  std::string bondId;
  Money face;
  Rate couponRate;
  double termSpreadPct = 0;
  double creditSpreadPct = 0;
  std::int64_t couponMonths = 0;
  std::int64_t startMonth = 0;
  std::int64_t maturityMonth = 0;

  // The amount paid on each coupon date.
  Money coupon() const;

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
  std::int64_t expiresMonth = 0;

  // Whether the order fills at the market price; equality always fills.
  bool triggers(Money marketPrice) const;

  static TradeOrder fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const TradeOrder&) const = default;
};

struct BoardSeat {
  std::string stockId;
  BoardRole role = BoardRole::director;
  std::int64_t month = 0;

  static BoardSeat fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const BoardSeat&) const = default;
};

// An owned property.
struct Property {
  std::int64_t id = 0;
  std::string typeId;
  Money purchasePrice;
  Money value;
  Money rent;
  std::int64_t boughtMonth = 0;
  bool tenanted = false;
  std::optional<std::int64_t> loanId;  // none: bought without a loan

  static Property fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const Property&) const = default;
};

struct OwnedBusiness {
  std::int64_t id = 0;
  std::string typeId;
  Money purchasePrice;
  Money avgProfit;
  Money lastProfit;
  Money value;
  std::int64_t boughtMonth = 0;

  static OwnedBusiness fromJson(const Json& obj);
  Json toJson() const;
  bool operator==(const OwnedBusiness&) const = default;
};

}  // namespace morvane
