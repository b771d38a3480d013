#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "state/holdings.h"

namespace morvane {

class AppContext;
class AppLocalizations;
class Catalog;
struct Theme;

// The side of an order as the player reads it: a buy of either kind, a sell at a limit, or a
// stop-loss.
std::string orderSideLabel(const AppLocalizations& texts, const TradeOrder& order);
// The ticker of the company or ETF; the raw id when the catalog knows neither.
std::string tickerOf(const Catalog& catalog, const std::string& stockId);

// The open orders given, oldest first, each with its side, shares, ticker, price, last month
// and a cancel button (key "cancelOrder:" followed by the order id) that sends CancelOrder at
// once. Key "ordersCard".
QWidget* ordersCard(AppContext& context, const Theme& theme, const std::vector<TradeOrder>& orders);

// The choices of the order dialog.
enum class OrderChoice { buyLimit, sellLimit, sellStop };

// The form that places a limit or stop order on a security: three choices (keys
// "orderChoice:buyLimit", "orderChoice:sellLimit", "orderChoice:sellStop"), the price field
// "orderPrice" filled with today's price, the shares with "orderFewer" and "orderMore", and
// the engine's objections to the order as it stands, live. A stop-loss is chosen first when
// the player holds the security.
void showOrderDialog(AppContext& context, QWidget* origin, const std::string& stockId,
                     const QString& ticker, std::int64_t shares);

}  // namespace morvane
