/*
 * Drives the market's tabs through a live game session and checks what they show and which
 * commands they send. Each fixture starts from a level, which decides what is unlocked; tests then
 * change the state with edit() and expect widgets already on screen to follow. Forms are worked by
 * pressing and typing into widgets looked up by name, such as "invest:" plus a fund's id, so those
 * names are part of what is tested. Most expected figures come from the valuation and trading code
 * and the app's own texts and money format.
 */
#include "panels/market_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPieSeries>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "format/money_format.h"
#include "market_test_support.h"
#include "panels/funds_tab.h"
#include "panels/market_figures.h"
#include "panels/portfolio_tab.h"
#include "panels/stocks_tab.h"
#include "state/settings.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/sparkline.h"
#include "widgets/step_slider.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// Uses the context's own money format, so an expected amount is spelled as the widgets spell it
// under the current settings.
QString fmt(AppContext& context, Money amount) {
  return qs(context.moneyFormat().get().format(amount));
}

// The first level knows nothing of markets; only the portfolio opens.
class MarketLocksTest : public MarketFixture {
 protected:
  MarketLocksTest() : MarketFixture("first_tarnel") {}

  // The market in a language, in a window too narrow for all its tabs.
  MarketPanel* narrowMarket(const char* language) {
    // The language is set before the panel is built and the window is narrowed after it is shown;
    // settling last lets the layout finish, so callers can read final tab widths.
    context().settings().setLanguage(language);
    auto* panel = show(new MarketPanel(context()));
    root_.resize(300, 600);
    settle();
    return panel;
  }
};

// The first three pages must show a lock and the portfolio none; then an unlock written into the
// running game must open the stocks page without the panel being built anew.
TEST_F(MarketLocksTest, EveryTabButThePortfolioShowsTheLockUntilItsFeatureOpens) {
  auto* panel = show(new MarketPanel(context()));
  TabbedPages* tabs = panel->tabs();
  ASSERT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->currentIndex(), 0);
  const char* pages[] = {"market.funds", "market.stocks", "market.etfs"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(pages[i]);
    tabs->setCurrentIndex(i);
    settle();
    auto* page = find(pages[i]);
    ASSERT_TRUE(page);
    // Every locked page uses the same name for its lock, so the search starts from the page and
    // not from the whole window.
    auto* locked = page->findChild<QWidget*>(QStringLiteral("locked"));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isVisible());
  }
  EXPECT_EQ(tabs->tabText(1).toStdString(), context().texts().tabStocks());
  tabs->setCurrentIndex(4);
  settle();
  EXPECT_TRUE(find("allocation"));
  EXPECT_FALSE(find("market.portfolio")->findChild<QWidget*>(QStringLiteral("locked")));

  // A level's event can open a feature mid-game: the tab follows at once.
  edit([](GameState& s) { s.unlocks.push_back("stocks"); });
  tabs->setCurrentIndex(1);
  settle();
  // This fails just when a lock is found inside the stocks page; no lock at all, or one on another
  // page, passes.
  EXPECT_FALSE(find("locked") && find("market.stocks")->isAncestorOf(find("locked")));
  EXPECT_TRUE(find("stock:arbor_soft"));
}

// Funds open here; monthly plans do not yet.
TEST_F(MarketLocksTest, ANarrowStripShowsItScrollsAndReachesEveryTab) {
  for (const char* language : {"en", "de", "zh"}) {
    SCOPED_TRACE(language);
    MarketPanel* panel = narrowMarket(language);
    TabStrip* strip = panel->tabs()->strip();
    ASSERT_EQ(strip->count(), 5);
    QToolButton* forward = strip->forwardArrow();
    // Text widths differ by language, so the summed tab widths decide whether the row overflows
    // and the arrow is needed at all.
    int allTabs = 0;
    for (int i = 0; i < 5; ++i)
      allTabs += strip->tab(i)->width();
    if (allTabs > strip->width()) {
      // Cut tabs come with arrows that can be seen: drawn, and unlike the page behind them.
      EXPECT_TRUE(forward->isVisible());
      EXPECT_FALSE(forward->icon().isNull());
      // An icon can be non-null and still draw nothing visible, so the button is painted into an
      // image and its pixels are compared.
      const QImage arrow = forward->grab().toImage();
      // The corner pixel is taken as the background; a single pixel of another colour is enough to
      // count as a drawn arrow, and the search stops there.
      const QColor back = arrow.pixelColor(0, 0);
      bool inked = false;
      for (int y = 0; y < arrow.height() && !inked; ++y)
        for (int x = 0; x < arrow.width() && !inked; ++x)
          inked = arrow.pixelColor(x, y) != back;
      EXPECT_TRUE(inked) << "a blank arrow";
    }
    // Each tab, once chosen, comes wholly into sight.
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      panel->tabs()->setCurrentIndex(i);
      settle();
      // Scrolling must follow a tab chosen by index as well, not just a click on an arrow.
      EXPECT_TRUE(strip->wholeInView(i)) << strip->tab(i)->text().toStdString();
    }
    // The window goes back to its wide size because narrowMarket shows each new panel before it
    // narrows the window.
    root_.resize(560, 900);
    settle();
  }
}

// A step of the forward arrow leaves no sliver of a tab (or of the chosen tab's bar) at the
// strip's start: a tab there is whole or wholly gone, until the row can go no further.
TEST_F(MarketLocksTest, TheForwardArrowLeavesNoSliverAtTheStart) {
  for (const char* language : {"ru", "de", "en"}) {
    SCOPED_TRACE(language);
    TabStrip* strip = narrowMarket(language)->tabs()->strip();
    QToolButton* forward = strip->forwardArrow();
    // Without overflow there would be nothing to step through and the loop below would prove
    // nothing.
    ASSERT_TRUE(forward->isVisible()) << "the row is wider than the strip";
    // In a right-to-left strip the start is the right edge, so the test for a cut tab is mirrored.
    const bool rtl = strip->isRightToLeft();
    int steps = 0;
    // The step count bounds the loop: with five tabs it ends after at most five clicks even if the
    // arrow never becomes disabled.
    while (forward->isEnabled() && steps++ < strip->count()) {
      QTest::mouseClick(forward, Qt::LeftButton);
      settle();
      if (!forward->isEnabled()) break;  // at the row's end the row can move no further
      // The tab's grandparent is taken as the view the row slides in. Another widget layer between
      // them would make the positions below relative to the wrong one.
      const QWidget* view = strip->tab(0)->parentWidget()->parentWidget();
      for (int i = 0; i < strip->count(); ++i) {
        const int left = strip->tab(i)->mapTo(view, QPoint(0, 0)).x();
        const int right = left + strip->tab(i)->width();
        // Left to right, a tab at -20..60 is cut, while -80..0 is gone and 0..80 is whole. Right
        // to left in a view of 300, 260..340 is cut and 300..380 is gone.
        const bool cutAtStart =
            rtl ? left < view->width() && right > view->width() : left < 0 && right > 0;
        EXPECT_FALSE(cutAtStart) << strip->tab(i)->text().toStdString() << " after step " << steps
                                 << ": " << left << ".." << right << " in " << view->width();
      }
    }
    // Guards against an arrow that is visible but disabled from the outset, with which the loop
    // would check nothing.
    EXPECT_GT(steps, 0);
    root_.resize(560, 900);
    settle();
  }
}

// This level opens funds but not monthly plans; the first test asserts both before it relies on
// them.
class FundsTabTest : public MarketFixture {
 protected:
  FundsTabTest() : MarketFixture("first_fund") {}
};

TEST_F(FundsTabTest, WithoutPlansACardOffersInvestAndStillShowsARunningPlanWithItsStop) {
  ASSERT_TRUE(state().isUnlocked("funds"));
  ASSERT_FALSE(state().isUnlocked("funds.sip"));
  show(new FundsTab(context()));
  EXPECT_TRUE(find("invest:tarnel_index"));
  EXPECT_FALSE(find("sip:tarnel_index"));
  EXPECT_FALSE(find("redeem:tarnel_index")) << "nothing held";

  // The card has no button to start a plan here, so one is written straight into the state. Its
  // id, 77, becomes part of the stop button's name.
  edit([](GameState& s) {
    Sip plan;
    plan.id = 77;
    plan.fundId = "tarnel_index";
    plan.amount = Money::units(200);
    plan.installments = 3;
    s.players.front().sips.push_back(plan);
  });
  // The tab was shown before the edit, so finding the button proves that the card follows the
  // state.
  ASSERT_TRUE(find("stopSip:77"));
  const std::size_t before = commandsSent();
  press("stopSip:77");
  EXPECT_EQ(commandsSent(), before + 1);
  EXPECT_TRUE(player().sips.empty());
  EXPECT_FALSE(find("stopSip:77"));
}

// Units are whole numbers of ten-thousandths: 12345 is 1.2345 units and must read 1.23. The lot
// cost 40, so the gain is the present value less 40.
TEST_F(FundsTabTest, CardsFollowRiskAndShowUnitsAsTenThousandthsWithTwoDecimals) {
  edit([](GameState& s) {
    s.players.front().fundLots.push_back(FundLot{900, "tarnel_index", 12345, Money::units(40), 1});
  });
  auto* tab = show(new FundsTab(context()));
  std::vector<std::string> order;
  // Cards are gathered in object-tree order, not by their place on screen; mid(5) drops the
  // "fund:" prefix and leaves the id.
  for (QWidget* card : tab->findChildren<QWidget*>()) {
    const QString key = card->objectName();
    if (key.startsWith(QStringLiteral("fund:")) && card->isVisible())
      order.push_back(key.mid(5).toStdString());
  }
  // Comparing the whole list also catches a missing or a doubled card, not just a wrong order.
  EXPECT_EQ(order, fundsByRisk(context().catalog()));

  const Money value = Valuation::fundValue(state(), player(), "tarnel_index");
  const QString holding =
      qs(context().texts().holdingUnits("1.23", context().moneyFormat().get().format(value)));
  // The holding's label is not looked up by name, so any label on the card with exactly this text
  // will do.
  bool seen = false;
  for (QLabel* label : find("fund:tarnel_index")->findChildren<QLabel*>())
    seen = seen || label->text() == holding;
  EXPECT_TRUE(seen) << holding.toStdString();
  EXPECT_TRUE(find("redeem:tarnel_index"));
  const Money gain = value - Money::units(40);
  EXPECT_EQ(textOf("fundGain:tarnel_index").toStdString(),
            context().texts().investedGain(context().moneyFormat().get().format(Money::units(40)),
                                           context().moneyFormat().get().format(gain, true, true)));
}

TEST_F(FundsTabTest, TheInvestFormPreviewsTheEnginesUnitsAndBuysWithOneCommand) {
  show(new FundsTab(context()));
  press("invest:tarnel_liquid");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_FALSE(find("unitsPreview")) << "nothing typed";
  type("amount", QStringLiteral("500"));
  // Worked out before the purchase and from the same state, so the preview and the units finally
  // bought must both equal this one number.
  const std::int64_t units =
      Trading::unitsFor(context().catalog(), state(), "tarnel_liquid", Money::units(500));
  ASSERT_GT(units, 0);
  const double nav = state().world.funds.at("tarnel_liquid").nav;
  EXPECT_EQ(
      textOf("unitsPreview").toStdString(),
      context().texts().unitsPreview(fundUnitsText(units).toStdString(),
                                     context().moneyFormat().get().format(Money::fromDouble(nav))));
  // An emptied field must take the preview away, or the form would go on showing units for an
  // amount no longer there.
  type("amount", QString());
  EXPECT_FALSE(find("unitsPreview")) << "gone with the amount";

  type("amount", QStringLiteral("500"));
  const std::size_t before = commandsSent();
  press("confirm");
  // Exactly one command goes out for the purchase; typing and previewing before it must not reach
  // the session.
  EXPECT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(Valuation::unitsOf(player(), "tarnel_liquid"), units);
  EXPECT_TRUE(find("redeem:tarnel_liquid")) << "the card follows the new holding";
}

TEST_F(FundsTabTest, RedeemingYoungUnitsShowsTheEnginesExitFeeAndTheSliderKeepsOneUnit) {
  // Bought this month, so within the fund's exit-fee period.
  ASSERT_GT(context().catalog().funds.at("steady_income").exitLoadMonths, 0);
  // The purchase goes through the session, so the lot gets its date from the engine; an empty
  // reply is the sign that the command was accepted.
  ASSERT_TRUE(context()
                  .session()
                  .dispatch(Command("p1", BuyFund{"steady_income", Money::units(1000)}))
                  .empty());
  show(new FundsTab(context()));
  const std::int64_t held = Valuation::unitsOf(player(), "steady_income");
  press("redeem:steady_income");
  // The fee is worked out for the full holding because the form is expected to open with
  // everything selected; the slider has not been touched yet.
  const Money fee =
      Trading::exitLoad(context().catalog(), state(), player(), "steady_income", held);
  ASSERT_GT(fee, Money(0));
  auto* feeRow = find<KeyValueRow>("exitFee");
  ASSERT_TRUE(feeRow);
  EXPECT_EQ(feeRow->valueWidget()->text(), fmt(context(), fee));
  // The proceeds are the value of the units less the fee: a value of 1000 with a fee of 10 must
  // read as 990.
  const Money value = Valuation::unitsValue(held, state().world.funds.at("steady_income").nav);
  EXPECT_EQ(textOf("proceeds").toStdString(),
            context().texts().proceeds(context().moneyFormat().get().format(value - fee)));

  auto* slider = find<StepSlider>("redeemShare");
  ASSERT_TRUE(slider);
  // The lowest position stands for one hundredth of the holding, and redeemUnits turns that share
  // into the units to sell.
  slider->setValue(slider->minimum());
  settle();
  const std::int64_t least = redeemUnits(held, 0.01);
  EXPECT_EQ(textOf("redeemUnits"),
            fundUnitsText(least) + QStringLiteral(" / ") + fundUnitsText(held));
  press("confirm");
  // The confirmed sale must use the slider's latest position, not the full holding the form opened
  // with.
  EXPECT_EQ(Valuation::unitsOf(player(), "steady_income"), held - least);
}

// Markets open, plans too.
class MarketTabsTest : public MarketFixture {};

TEST_F(MarketTabsTest, StocksTabMarksTheNewsOfACompanyAndOfItsSector) {
  const Catalog& catalog = context().catalog();
  const std::string sector = catalog.companies.at("brightbank").sector;
  // Assigning the list drops news the level may have brought along, which would otherwise mark
  // further rows.
  edit([&](GameState& s) {
    s.news = {NewsItem{"sector", "x", sector, 1},
              NewsItem{"company", "y", std::string("arbor_soft"), -1}};
  });
  show(new StocksTab(context()));
  // Going through every company also proves that rows without news stay unmarked.
  for (const std::string& id : catalog.companyIds()) {
    SCOPED_TRACE(id);
    auto* row = find(QStringLiteral("stock:") + qs(id));
    ASSERT_TRUE(row);
    auto* mark = row->findChild<QWidget*>(QStringLiteral("newsMark"));
    // A mark that is absent and one that is merely hidden both count as unmarked.
    const bool marked = mark && mark->isVisibleTo(row);
    EXPECT_EQ(marked, id == "arbor_soft" || catalog.companies.at(id).sector == sector);
  }
  // A single point of history is no change at all.
  edit([](GameState& s) {
    // The two rows differ in their number of points, not in movement: one price against two equal
    // prices. So a flat history still earns a line, and a single point does not.
    s.world.stocks["novalink"].history = {s.world.stocks.at("novalink").price};
    const Money price = s.world.stocks.at("brightbank").price;
    s.world.stocks["brightbank"].history = {price, price};
  });
  auto* change = find("stock:novalink")->findChild<QLabel*>(QStringLiteral("change"));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->text(), QStringLiteral("0.0%"));
  // Nor is it a line: the empty slot gives its room to the name.
  const auto* row = find("stock:novalink");
  const auto* other = find("stock:brightbank");
  auto* line = row->findChild<Sparkline*>(QStringLiteral("sparkline"));
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->isVisibleTo(row));
  EXPECT_TRUE(other->findChild<Sparkline*>(QStringLiteral("sparkline"))->isVisibleTo(other));
  const auto nameWidth = [](const QWidget* r) {
    return r->findChild<QLabel*>(QStringLiteral("name"))->width();
  };
  // Hiding the line leaves a layout request pending; the label widths are not up to date until
  // events have been processed.
  QCoreApplication::processEvents();
  EXPECT_GT(nameWidth(row), nameWidth(other));
  edit([](GameState& s) {
    const Money price = s.world.stocks.at("novalink").price;
    s.world.stocks["novalink"].history = {price, price};
  });
  // The line was looked up before these edits, so this also relies on the tab updating its rows in
  // place instead of building new ones.
  EXPECT_TRUE(line->isVisibleTo(row)) << "two points draw a line";
}

// A row's name and subtitle ask the layout for room for their whole text, however they are cut:
// the text and the font they measure are always the ones they have now.
TEST_F(MarketTabsTest, AStockRowsCutLabelsAskForTheirWholeTextAfterEachChange) {
  show(new StocksTab(context()));
  auto* row = find("stock:arbor_soft");
  ASSERT_TRUE(row);
  auto* name = row->findChild<QLabel*>(QStringLiteral("name"));
  auto* subtitle = row->findChild<QLabel*>(QStringLiteral("subtitle"));
  ASSERT_TRUE(name && subtitle);
  // The whole text is taken from the row's accessible name, since the label's own text may already
  // be cut; the label asks for one pixel more than the text measures.
  const auto whole = [&](const QLabel* label) {
    return label->fontMetrics().horizontalAdvance(row->accessibleName()) + 1;
  };
  const int first = whole(name);
  EXPECT_EQ(name->sizeHint().width(), first);
  QFont larger = name->font();
  // A font sized in points reports a pixel size of -1, so each kind is enlarged in its own
  // measure; 14 pixels become 21.
  if (larger.pixelSize() > 0)
    larger.setPixelSize(larger.pixelSize() * 3 / 2);
  else
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
  name->setFont(larger);
  // Makes sure the new font really is wider here; otherwise a size hint left over from the old
  // font would pass too.
  ASSERT_GT(whole(name), first);
  EXPECT_EQ(name->sizeHint().width(), whole(name)) << "after a new font";
  // Shares held lengthen the subtitle by their count.
  const int before = subtitle->sizeHint().width();
  edit([](GameState& s) {
    s.players.front().stockLots.push_back(
        StockLot{1, "arbor_soft", 1234, s.world.stocks.at("arbor_soft").price, 1});
  });
  const int count = subtitle->fontMetrics().horizontalAdvance(QStringLiteral(" · 1234"));
  // Two pixels either way allow for text measured in pieces not adding up exactly: a hint of 100
  // and a count of 40 may give 138 to 142.
  EXPECT_GE(subtitle->sizeHint().width(), before + count - 2);
  EXPECT_LE(subtitle->sizeHint().width(), before + count + 2);
}

TEST_F(MarketTabsTest, EtfsTabSkipsEtfsTheWorldDoesNotTrade) {
  // The ETF is taken out of the running world while the catalog stays as it is, so the tab has to
  // go by the world.
  edit([](GameState& s) { s.world.stocks.edit().erase("t20_etf"); });
  show(new EtfsTab(context()));
  EXPECT_TRUE(find("goldCard"));
  EXPECT_TRUE(find("stock:gold_etf"));
  EXPECT_FALSE(find("stock:t20_etf"));

  // One gold price is no history: no line, and no change over the year.
  edit([](GameState& s) { s.world.goldHistory = {s.world.goldPrice}; });
  // The gold card must hold no line at all here, whereas a stock row keeps its line widget and
  // hides it.
  EXPECT_FALSE(find("goldCard")->findChild<Sparkline*>());
  const AppLocalizations& texts = context().texts();
  bool flat = false;
  for (QLabel* label : find("goldCard")->findChildren<QLabel*>())
    flat = flat || label->text().toStdString() == texts.labelValue(texts.changeYear(), "0.0%");
  EXPECT_TRUE(flat);
}

TEST_F(MarketTabsTest, PortfolioShowsCashAloneAsAFullRingAndNothingWhenCashIsNegative) {
  auto* tab = show(new PortfolioTab(context()));
  auto* ring = tab->findChild<AllocationRing*>();
  ASSERT_TRUE(ring);
  // This player starts with nothing but cash, so the ring has a single slice and the legend a
  // single share of 100%.
  ASSERT_EQ(ring->series()->count(), 1);
  std::vector<QString> shares;
  for (QLabel* label : tab->findChildren<QLabel*>(QStringLiteral("share")))
    if (label->isVisible()) shares.push_back(label->text());
  EXPECT_EQ(shares, std::vector<QString>{QStringLiteral("100%")});
  EXPECT_EQ(textOf("allocationTotal"), fmt(context(), player().cash));
  EXPECT_FALSE(find("ordersCard"));
  EXPECT_FALSE(find("cgtCard"));

  // A negative amount cannot be drawn as a slice, so the empty notice takes over; the ring may be
  // removed or just hidden.
  edit([](GameState& s) { s.players.front().cash = Money::units(-300); });
  EXPECT_TRUE(find("portfolioEmpty"));
  EXPECT_FALSE(tab->findChild<AllocationRing*>() && tab->findChild<AllocationRing*>()->isVisible());
}

// Two open orders of different kinds and a loss for the year are written in; cancelling one order
// must leave the other, and the tax card must go once the loss is cleared.
TEST_F(MarketTabsTest, PortfolioListsEveryOrderAndTheYearsGainsOnceThereAreAny) {
  edit([](GameState& s) {
    PlayerState& p = s.players.front();
    p.orders.push_back(
        TradeOrder{31, "arbor_soft", OrderSide::buy, OrderKind::limit, 5, Money::units(100), 1, 6});
    p.orders.push_back(
        TradeOrder{32, "gold_etf", OrderSide::sell, OrderKind::stop, 2, Money::units(15), 1, 6});
    p.gainsShortTerm = Money::units(-120);
  });
  show(new PortfolioTab(context()));
  EXPECT_TRUE(find("cancelOrder:31"));
  EXPECT_TRUE(find("cancelOrder:32"));
  const AppLocalizations& texts = context().texts();
  // The line names the ETF by its ticker, GLDX, not by its id, and calls a stop order a stop
  // rather than a sale.
  EXPECT_EQ(textOf("orderLine:32").toStdString(),
            texts.orderLine(texts.orderSideStop(), "2", "GLDX",
                            context().moneyFormat().get().format(Money::units(15))));
  ASSERT_TRUE(find("cgtCard")) << "a loss alone shows the card";
  auto* tax = find<KeyValueRow>("cgtEstimate");
  ASSERT_TRUE(tax);
  // A loss of 120 leads to an estimate of zero, not to a negative tax.
  EXPECT_EQ(tax->valueWidget()->text(), fmt(context(), Money(0)));

  press("cancelOrder:31");
  EXPECT_FALSE(find("cancelOrder:31"));
  EXPECT_TRUE(find("cancelOrder:32"));
  ASSERT_EQ(player().orders.size(), 1u);

  edit([](GameState& s) { s.players.front().gainsShortTerm = Money(0); });
  EXPECT_FALSE(find("cgtCard"));
}

}  // namespace
}  // namespace morvane
