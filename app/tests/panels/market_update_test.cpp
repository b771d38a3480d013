// A change of the game that keeps what a market page holds is written into the widgets it
// already has; one that adds or takes away a part builds the page again.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <map>

#include "app_localizations.h"
#include "content/catalog.h"
#include "finance/valuation.h"
#include "format/money_format.h"
#include "market_test_support.h"
#include "panels/bonds_tab.h"
#include "panels/funds_tab.h"
#include "panels/market_figures.h"
#include "panels/portfolio_tab.h"
#include "panels/stock_sheet.h"
#include "panels/stocks_tab.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/label_helpers.h"
#include "widgets/lesson_card.h"
#include "widgets/shapes.h"
#include "widgets/sparkline.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// The colour the widget's text is drawn in.
QColor inkOf(const QWidget* widget) {
  // The palette is read under the widget's own foreground role, so the answer holds for a widget
  // that draws its text with a role other than the usual one.
  return widget->palette().color(widget->foregroundRole());
}

// Tests here share one pattern: show a page, keep pointers to its widgets and the count from
// builds(), edit the game state, then look again. The same pointer and the same count mean the
// widget was written in place; a higher count means the page was built anew, and pointers taken
// before that must no longer be used.
class MarketUpdateTest : public MarketFixture {
 protected:
  const Theme& theme() { return *context().theme().get(); }
  // Expected amounts go through the context's own format, so they follow the region and language
  // in force instead of a text fixed here. `sign` is handed on as the format's third argument.
  QString money(Money amount, bool sign = false) {
    return qs(context().moneyFormat().get().format(amount, true, sign));
  }
  // The row of a card whose label reads `label`.
  KeyValueRow* rowIn(QWidget* card, const std::string& label) {
    // The search goes down through nested children and the first match wins, so a label should
    // occur once in a card.
    for (auto* row : card->findChildren<KeyValueRow*>())
      if (row->labelWidget()->text().toStdString() == label) return row;
    // Callers dereference the result at once, so they may ask only for a row the card is sure to
    // have.
    return nullptr;
  }
  // The whole text must match, not a part of it. A label hidden inside the card does not count, so
  // text left behind in a hidden widget cannot satisfy a check.
  bool hasText(QWidget* card, const std::string& text) {
    for (QLabel* label : card->findChildren<QLabel*>())
      if (label->isVisibleTo(card) && label->text().toStdString() == text) return true;
    return false;
  }
};

TEST_F(MarketUpdateTest, AStocksTabWritesAnotherMonthIntoTheRowsItHas) {
  // The news is emptied before the tab is shown, so a news mark seen later can only come from the
  // edit further down.
  edit([](GameState& s) {
    s.unlocks.push_back("stocks");
    s.news = {};
  });
  auto* tab = show(new StocksTab(context()));
  const Catalog& catalog = context().catalog();
  std::map<std::string, StockRow*> rows;
  for (const std::string& id : catalog.companyIds()) {
    rows[id] = find<StockRow>(QStringLiteral("stock:") + qs(id));
    ASSERT_TRUE(rows[id]) << id;
  }
  auto* level = find<QLabel>("indexLevel");
  ASSERT_TRUE(level);
  // Taken after the first showing, so the builds needed to put up the page are already in the
  // number.
  const int builds = tab->builds();

  // Every price moves by a different step, the player buys into one company and the news
  // is about another.
  edit([&](GameState& s) {
    // The steps run 137, 348, 559 and so on, so two rows that had swapped their companies would
    // not show the right prices by chance. One company falls instead of rising, which brings the
    // negative sign and colour into play.
    std::int64_t step = 137;
    for (const std::string& id : catalog.companyIds()) {
      StockState& stock = s.world.stocks[id];
      stock.price = stock.price + Money(step * (id == "novalink" ? -1 : 1));
      // The price label is checked against the price, but the change and the sparkline against the
      // history, so both have to move together.
      stock.history.push_back(stock.price);
      step += 211;
    }
    s.players.front().stockLots.push_back(
        StockLot{s.takeId(), "arbor_soft", 7, s.world.stocks.at("arbor_soft").price, 1});
    s.news = {NewsItem{"company", "cp_record_profit", std::string("novalink"), 1}};
    s.world.indexLevel += 123;
    s.world.indexHistory.push_back(s.world.indexLevel);
  });
  EXPECT_EQ(tab->builds(), builds) << "nothing came or went";
  // An equal build count would also hold for a tab that ignored the edit; this shows that the
  // change was taken in.
  EXPECT_GE(tab->updates(), 1);
  EXPECT_EQ(level->text(), qs(wholeNumber(state().world.indexLevel)));
  for (const auto& [id, row] : rows) {
    SCOPED_TRACE(id);
    // Object names alone would also be found on a new row, hence the comparison with the pointer
    // kept from before.
    ASSERT_EQ(find<StockRow>(QStringLiteral("stock:") + qs(id)), row);
    const StockState& stock = state().world.stocks.at(id);
    const std::vector<double> history = toReals(stock.history);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("price"))->text(), money(stock.price));
    auto* change = row->findChild<QLabel*>(QStringLiteral("change"));
    EXPECT_EQ(change->text(), qs(signedPct(monthChange(history))));
    EXPECT_EQ(inkOf(change), gainColor(theme(), monthChange(history)));
    // Both sides are truth values, so one line checks two things: the row of the company just
    // bought ends with its 7 shares, and the other rows do not. The news mark below is checked the
    // same way.
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("subtitle"))->text().endsWith(" · 7"),
              id == "arbor_soft");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("newsMark"))->isVisibleTo(row),
              id == "novalink");
    EXPECT_EQ(row->findChild<Sparkline*>()->values(), lastPoints(history, 24));
  }

  // A company the world stops trading takes its row away.
  edit([](GameState& s) { s.world.stocks.edit().erase("novalink"); });
  // From here on the pointers in `rows` may be dead, so rows are looked up by name again.
  EXPECT_GT(tab->builds(), builds);
  EXPECT_FALSE(find("stock:novalink"));
  EXPECT_TRUE(find("stock:arbor_soft"));
}

TEST_F(MarketUpdateTest, AFundCardWritesItsNavHoldingAndPlansInPlace) {
  edit([](GameState& s) {
    PlayerState& p = s.players.front();
    // The holding of 12345 is expected on the card as 1.23, so one whole unit is stored as 10000
    // and this lot is 1.2345 units. The 40 is what was paid for the whole lot.
    p.fundLots.push_back(FundLot{900, "tarnel_index", 12345, Money::units(40), 1});
    Sip plan;
    plan.id = 77;
    plan.fundId = "tarnel_index";
    plan.amount = Money::units(200);
    plan.installments = 3;
    p.sips.push_back(plan);
  });
  auto* tab = show(new FundsTab(context()));
  QWidget* card = find("fund:tarnel_index");
  ASSERT_TRUE(card);
  auto* gain = find<QLabel>("fundGain:tarnel_index");
  ASSERT_TRUE(gain);
  const AppLocalizations& texts = context().texts();
  const int builds = tab->builds();

  // The NAV falls below what was paid and the plan runs once more.
  edit([](GameState& s) {
    FundState& fund = s.world.funds["tarnel_index"];
    // An eighth of the NAV has to bring 1.2345 units below the 40 paid, as the negative ink
    // expected further down depends on it.
    fund.nav = fund.nav / 8;
    fund.history.push_back(fund.nav);
    s.players.front().sips.front().installments = 4;
  });
  EXPECT_EQ(tab->builds(), builds);
  ASSERT_EQ(find("fund:tarnel_index"), card);
  ASSERT_EQ(find<QLabel>("fundGain:tarnel_index"), gain);
  const FundState& fund = state().world.funds.at("tarnel_index");
  const MoneyFormat& fmt = context().moneyFormat().get();
  // The NAV is a real number, so it is turned into Money before it is formatted, and the rounding
  // is that of fromDouble.
  EXPECT_EQ(rowIn(card, texts.navLabel())->valueWidget()->text(),
            money(Money::fromDouble(fund.nav)));
  auto* year = rowIn(card, texts.returnYear());
  EXPECT_EQ(year->valueWidget()->text(), qs(signedPct(yearReturn(fund.history))));
  EXPECT_EQ(inkOf(year->valueWidget()), gainColor(theme(), yearReturn(fund.history)));
  // The holding line and the gain line are both worked out from this one value: the first shows it
  // as it is, the second shows it less the 40 paid, with a sign.
  const Money value = Valuation::fundValue(state(), player(), "tarnel_index");
  EXPECT_TRUE(hasText(card, texts.holdingUnits("1.23", fmt.format(value))));
  EXPECT_EQ(gain->text().toStdString(),
            texts.investedGain(fmt.format(Money::units(40)),
                               fmt.format(value - Money::units(40), true, true)));
  EXPECT_EQ(inkOf(gain), theme().status.negative);
  // The amount is still 200; only the count of installments went from 3 to 4.
  EXPECT_TRUE(hasText(card, texts.sipDetail(fmt.format(Money::units(200)), "4")));
  EXPECT_EQ(card->findChild<Sparkline*>()->values(), lastPoints(fund.history, 24));

  // A first holding in another fund brings its redeem button: built again.
  const std::string other = fundsByRisk(context().catalog()).back();
  // The fund is picked from the catalogue, so these two checks make sure it is not the one already
  // held and has no redeem button yet. Otherwise the button found at the end would prove nothing.
  ASSERT_NE(other, "tarnel_index");
  ASSERT_FALSE(find(QStringLiteral("redeem:") + qs(other)));
  edit([&](GameState& s) {
    s.players.front().fundLots.push_back(FundLot{901, other, 50000, Money::units(10), 1});
  });
  EXPECT_GT(tab->builds(), builds);
  EXPECT_TRUE(find(QStringLiteral("redeem:") + qs(other)));
}

TEST_F(MarketUpdateTest, AStockSheetWritesANewPriceIntoItsChartFactsAndPosition) {
  edit([](GameState& s) {
    StockState& stock = s.world.stocks["arbor_soft"];
    // Two equal points make a flat history, and the lot is bought at that same price, so the sheet
    // starts with neither gain nor loss and the next edit alone decides the direction.
    stock.history = {stock.price, stock.price};
    s.players.front().stockLots.push_back(StockLot{s.takeId(), "arbor_soft", 10, stock.price, 1});
  });
  auto* sheet = show(new StockSheet(context(), "arbor_soft"));
  auto* price = find<QLabel>("price");
  auto* chart = sheet->findChild<PriceChart*>();
  auto* profit = find<KeyValueRow>("profitRow");
  auto* pe = find<KeyValueRow>("peRow");
  ASSERT_TRUE(price);
  ASSERT_TRUE(chart);
  ASSERT_TRUE(profit);
  ASSERT_TRUE(pe);
  // Copied by value before the edit, because the price in the state is about to be halved.
  const Money paid = state().world.stocks.at("arbor_soft").price;
  const int builds = sheet->builds();

  // Half the price: below the history's start, and below what was paid.
  edit([](GameState& s) {
    StockState& stock = s.world.stocks["arbor_soft"];
    stock.price = stock.price.scale(1, 2);
    stock.history.push_back(stock.price);
  });
  EXPECT_EQ(sheet->builds(), builds);
  ASSERT_EQ(find<QLabel>("price"), price);
  ASSERT_EQ(sheet->findChild<PriceChart*>(), chart);
  const StockState& stock = state().world.stocks.at("arbor_soft");
  EXPECT_EQ(price->text(), money(stock.price));
  EXPECT_EQ(chart->lineColour(), theme().status.negative);
  // The price counts hundredths, so it is divided by 100 before the earnings per share. A value of
  // 4000 with earnings of 2.5 gives 40 / 2.5, shown as 16.0.
  EXPECT_EQ(pe->valueWidget()->text(),
            qs(fixedDecimals(stock.price.value() / 100.0 / stock.eps, 1)));
  // Ten shares were bought, so the difference per share is taken ten times. A fall from 80.00 to
  // 40.00 would read as a loss of 400.00.
  EXPECT_EQ(profit->valueWidget()->text().toStdString(),
            context().texts().profitLoss(context().moneyFormat().get().format(
                (stock.price - paid).scale(10, 1), true, true)));
  EXPECT_EQ(inkOf(profit->valueWidget()), theme().status.negative);
}

TEST_F(MarketUpdateTest, ThePortfolioAndTheBondsFollowCashAndRatesInPlace) {
  // Without this the bonds tab would show its lock notice, and the intro label looked for below
  // would not be there.
  edit([](GameState& s) { s.unlocks.push_back("bonds"); });
  auto* portfolio = show(new PortfolioTab(context()));
  auto* ring = portfolio->findChild<AllocationRing*>();
  ASSERT_TRUE(ring);
  const int portfolioBuilds = portfolio->builds();
  edit([](GameState& s) { s.players.front().cash = s.players.front().cash + Money::units(250); });
  EXPECT_EQ(portfolio->builds(), portfolioBuilds);
  ASSERT_EQ(portfolio->findChild<AllocationRing*>(), ring);
  // The first slice is cash in whole units, while the state counts hundredths, hence the division
  // by 100.
  EXPECT_DOUBLE_EQ(ring->series()->slices().front()->value(),
                   static_cast<double>(player().cash.value()) / 100);
  EXPECT_EQ(textOf("allocationTotal"),
            money(portfolioSlices(context().catalog(), state()).front().amount));

  auto* bonds = show(new BondsTab(context()));
  auto* intro = find<QLabel>("bondsIntro");
  ASSERT_TRUE(intro);
  const int bondBuilds = bonds->builds();
  edit([](GameState& s) { s.world.policyRatePct = 9.75; });
  EXPECT_EQ(bonds->builds(), bondBuilds);
  EXPECT_EQ(find<QLabel>("bondsIntro"), intro);
  // The rate stands inside a translated sentence, so only the figure is searched for; indexOf
  // gives -1 when it is absent.
  EXPECT_NE(intro->text().indexOf(QStringLiteral("9.75%")), -1) << intro->text().toStdString();
}

TEST_F(MarketUpdateTest, ALockedTabStaysAsItIsUntilItsLockOpens) {
  ASSERT_FALSE(state().isUnlocked("bonds"));
  auto* bonds = show(new BondsTab(context()));
  auto* locked = bonds->findChild<Locked*>();
  ASSERT_TRUE(locked);
  const int builds = bonds->builds();
  // The rate is one that the open page writes into its intro, so a tab that did not look at its
  // lock first would have something to react to.
  edit([](GameState& s) {
    s.world.policyRatePct = 9.75;
    s.players.front().cash = s.players.front().cash + Money::units(250);
  });
  EXPECT_EQ(bonds->builds(), builds) << "nothing the notice shows changed";
  EXPECT_EQ(bonds->findChild<Locked*>(), locked);

  edit([](GameState& s) { s.unlocks.push_back("bonds"); });
  EXPECT_GT(bonds->builds(), builds);
  // Opening the lock swaps the notice for the page, so `locked` must not be read after this edit.
  EXPECT_FALSE(bonds->findChild<Locked*>());
  EXPECT_TRUE(find<QLabel>("bondsIntro"));
}

TEST_F(MarketUpdateTest, ATintedLabelKeepsItsColourThroughANewAppStyleSheet) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  const QColor red = QColor::fromRgb(0xD0, 0x10, 0x10);
  const QColor blue = QColor::fromRgb(0x10, 0x10, 0xD0);
  auto* label =
      tintedLabel(theme(), QStringLiteral("XXXXXXXX"), TextStyle::headlineMedium, 900, red);
  column->addWidget(label);
  show(holder);
  EXPECT_EQ(inkOf(label), red) << "the first polish keeps it";

  tint(label, blue);
  const QString sheet = qApp->styleSheet();
  // The added rule names an object that does not exist here, so it cannot colour the label itself.
  // Its use is that Qt polishes the widgets again when the application's sheet changes.
  qApp->setStyleSheet(sheet + QStringLiteral("\nQLabel#elsewhere { color: #00FF00; }"));
  settle();
  EXPECT_EQ(inkOf(label), blue) << "a new sheet polishes again";
  // The colour must not be held in a style sheet of the label's own.
  EXPECT_TRUE(label->styleSheet().isEmpty());

  // And the text is drawn in it.
  QImage picture(label->size(), QImage::Format_ARGB32);
  // A new QImage starts with undefined pixels, so it needs a background before the label is drawn
  // on it.
  picture.fill(Qt::white);
  label->render(&picture);
  int bluish = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // White and grey have equal red and blue and give 0, and the first red gives -192. The new
      // blue gives 208 - 16 = 192, so the limit of 80 also lets in the paler pixels at the edges
      // of the letters.
      if (pixel.blue() - pixel.red() > 80) ++bluish;
    }
  // The application object outlives this test, so its sheet is put back. The checks since the
  // change are EXPECTs, which do not return early, so this line is reached even when one of them
  // fails.
  qApp->setStyleSheet(sheet);
  EXPECT_GT(bluish, 0);
}

}  // namespace
}  // namespace morvane
