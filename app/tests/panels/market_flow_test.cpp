#include <gtest/gtest.h>

#include "content/catalog.h"
#include "context/run_command.h"
#include "finance/valuation.h"
#include "market_test_support.h"
#include "panels/market_panel.h"
#include "panels/portfolio_tab.h"
#include "panels/stock_sheet.h"
#include "texts/qs.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// A player of a level that opens the markets invests as they would: a fund and a monthly plan,
// shares from a company's sheet, and a limit order that fills when the month ends.
class MarketFlowTest : public MarketFixture {};

TEST_F(MarketFlowTest, APlayerInvestsTradesAndSeesAnOrderFillInTheirPortfolio) {
  ASSERT_TRUE(state().isUnlocked("funds.sip") && state().isUnlocked("stocks"));
  auto* panel = show(new MarketPanel(context()));
  const std::size_t start = commandsSent();

  press("invest:tarnel_index");
  type("amount", QStringLiteral("1000"));
  press("confirm");
  ASSERT_EQ(host().depth(), 0) << host().message().toStdString();
  EXPECT_GT(Valuation::unitsOf(player(), "tarnel_index"), 0);

  press("sip:tarnel_index");
  type("amount", QStringLiteral("200"));
  press("confirm");
  ASSERT_EQ(player().sips.size(), 1u);
  EXPECT_EQ(player().sips[0].amount, Money::units(200));

  panel->tabs()->setCurrentIndex(1);
  settle();
  press("stock:cobble_retail");
  ASSERT_EQ(host().depth(), 1);
  press("addShares:5");
  press("buyStock");
  EXPECT_EQ(Valuation::sharesOf(player(), "cobble_retail"), 6);

  // A buy limit well above today's price fills at the next month's price.
  press("placeOrder");
  ASSERT_EQ(host().depth(), 2);
  press("orderChoice:buyLimit");
  const Money price = state().world.stocks.at("cobble_retail").price;
  type("orderPrice", QString::number(price.value() * 3 / 100));
  press("confirm");
  ASSERT_EQ(host().depth(), 1) << host().message().toStdString();
  ASSERT_EQ(player().orders.size(), 1u);
  EXPECT_TRUE(find(QStringLiteral("cancelOrder:%1").arg(player().orders[0].id)));
  host().top()->close();
  settle();
  EXPECT_EQ(commandsSent(), start + 4);

  panel->tabs()->setCurrentIndex(4);
  settle();
  EXPECT_TRUE(find("ordersCard")) << "the open order shows in the portfolio";

  clearBlockers();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(runCommand(context(), panel, Command("p1", EndTurn{})));
  settle();
  EXPECT_TRUE(player().orders.empty());
  EXPECT_EQ(Valuation::sharesOf(player(), "cobble_retail"), 12) << "6 bought, 6 by the order";
  EXPECT_FALSE(find("ordersCard"));
  const auto stocks = QString::number(static_cast<int>(AssetClass::stocks));
  EXPECT_TRUE(find(QStringLiteral("legend:") + stocks)) << "the shares have their slice";
  EXPECT_EQ(player().sips[0].installments, 2) << "one at the start, one with the new month";
}

}  // namespace
}  // namespace morvane
