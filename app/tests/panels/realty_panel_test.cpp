// The realty panel as a player meets it: its tabs, the purchase and bid forms, the sales that ask
// first, and the business cards.
#include "panels/realty_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
#include "engine/property.h"
#include "panels/auction_tab.h"
#include "panels/goal_table.h"
#include "panels/owned_tabs.h"
#include "panels/realty_listings.h"
#include "panels/work_panel.h"
#include "persistence/file_system.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/game_window_test.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/engine_texts.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/money_field.h"
#include "widgets/step_slider.h"
#include "widgets/tab_strip.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::waitUntil;

// A window with its overlay layer and a realty panel over a game put straight into the session.
class RealtyPanelTest : public testing_support::GameWindowTest {
 protected:
  // The layout goes onto the window before the base fixture sets up, because open() adds its
  // panels through root_.layout(), which is null until a layout exists. Qt makes the window the
  // layout's owner, so nothing here deletes it.
  void SetUp() override {
    new QVBoxLayout(&root_);
    GameWindowTest::SetUp();
  }
  // Reverse of the set-up: the overlay host goes first, while the window and the context it works
  // with are still standing.
  void TearDown() override {
    host_.reset();
    GameWindowTest::TearDown();
  }

  // The fixed seed 5 makes two calls for the same level start from the same game, so a test can
  // change one field and know the rest.
  GameState game(const std::string& level) { return context().engine().newGame(level, 5); }
  // The reference points into the state the session holds at the time of the call. A command or
  // use() puts another state there, so tests copy a listing or home they still need afterwards.
  const GameState& now() { return *context().session().get()->state; }
  // Counts the commands in the session's log. A refused command leaves the count alone, which is
  // how the tests tell a refusal from a sale, and use() starts a new log, so counts from before
  // and after it can't be compared.
  std::size_t sent() { return context().session().get()->commands.size(); }
  // Needs at least one command in the log; tests check sent() or confirm a form before they read
  // it.
  const Command& lastSent() { return context().session().get()->commands.back(); }
  const AppLocalizations& texts() { return context().texts(); }
  MoneyFormat fmt() { return context().moneyFormat().get(); }

  // The window owns the panel, so the returned pointer is borrowed and lasts as long as the
  // window. A game must already be in the session: tests call use() first, since settle() waits
  // for views to catch up with it.
  RealtyPanel* open() {
    auto* panel = new RealtyPanel(context(), &root_);
    root_.layout()->addWidget(panel);
    settle();
    return panel;
  }
  // Until what was queued has run (a panel added to the window shows a turn later), the panel
  // shows and every view in sight has followed the game, so that what the test reads next, or
  // finds unchanged, is the game of the moment.
  void settle() {
    // Queued work runs first, because a panel just added is not visible until then and the poll
    // below would start from a half-shown window. Both checks are EXPECTs: a timeout is recorded
    // as a failure, and the test goes on.
    EXPECT_TRUE(testing_support::afterQueuedWork());
    EXPECT_TRUE(waitUntil([this] {
      const auto* panel = root_.findChild<RealtyPanel*>();
      if (!panel || !panel->isVisible()) return false;
      // Views out of sight are passed over, since a hidden tab may lag behind until it is shown;
      // waiting for it would time out.
      for (const GameView* view : root_.findChildren<GameView*>())
        if (view->isVisible() && view->behind()) return false;
      return true;
    }));
  }
  // A tab follows the game while it is in sight, and catches up when it comes back into it.
  enum Tab { listingsTab, auctionsTab, myPropertyTab, businessTab };
  // The enumerators of Tab serve directly as page indices, so their order has to match the order
  // of the panel's tabs. The settle() afterwards gives a page shown for the first time the chance
  // to be built before a test looks inside it.
  void showTab(Tab tab) {
    root_.findChild<TabbedPages*>(QStringLiteral("realty.tabs"))->setCurrentIndex(tab);
    settle();
  }

  // Finds the first widget with this object name that was not itself hidden, or null. isHidden()
  // looks at the widget's own flag and not at its parents', so a control on a tab that is out of
  // sight can still be found; call showTab() first when what it shows matters.
  template <typename W = QPushButton>
  W* find(const QString& key) {
    for (W* w : root_.findChildren<W*>(key))
      if (!w->isHidden()) return w;
    return nullptr;
  }
  // Null when no overlay is open. inDialog(), dialogTexts() and confirm() dereference the result
  // unchecked, hence the ASSERT_TRUE(dialog()) that tests place after opening a form.
  QWidget* dialog() { return host_->top() ? host_->top()->content() : nullptr; }
  template <typename W>
  W* inDialog(const QString& key) {
    for (W* w : dialog()->findChildren<W*>(key))
      if (!w->isHidden()) return w;
    return nullptr;
  }
  // The texts of the rows and lines the open dialog shows now.
  QStringList dialogTexts() {
    QStringList out;
    // isVisibleTo(dialog()) also rules out a label whose parent inside the dialog is hidden, which
    // isHidden() alone would miss, and it does not depend on the window itself being on the
    // screen.
    for (QLabel* label : dialog()->findChildren<QLabel*>())
      if (label->isVisibleTo(dialog())) out << label->text();
    return out;
  }
  QString valueOf(QWidget* scope, const std::string& label) {
    for (KeyValueRow* row : scope->findChildren<KeyValueRow*>())
      if (row->isVisibleTo(scope) && row->labelWidget()->text().toStdString() == label)
        return row->valueWidget()->text();
    return QStringLiteral("<none>");
  }
  // The purchase form of the cheapest home, in a new game of the level with cash to spare.
  Listing openPurchaseForm(const std::string& level);
  // Looks the button up at each call, because every form opened has its own. A simulated mouse
  // press is sent instead of click(), so the event takes the way a player's would.
  void confirm() {
    QTest::mouseClick(inDialog<QPushButton>(QStringLiteral("confirm")), Qt::LeftButton);
  }
};

// Auctions are left out, as their price is a minimum bid. The comparison is strict, so of two
// equal prices the earlier listing wins. The state must hold at least one listing for sale, and
// the reference returned lives only as long as that state.
const Listing& cheapestListing(const GameState& state) {
  const Listing* best = nullptr;
  for (const Listing& l : state.world.listings)
    if (!l.auction && (!best || l.price < best->price)) best = &l;
  return *best;
}

// The cash is raised before the game enters the session, so the form opens with money for any down
// payment the tests choose. The listing is returned as a copy, because the purchase takes the
// original out of the game.
Listing RealtyPanelTest::openPurchaseForm(const std::string& level) {
  GameState state = game(level);
  state.player().cash = Money::units(1'000'000);
  use(state);
  open();
  const Listing listing = cheapestListing(now());
  find(QStringLiteral("buyListing:%1").arg(listing.id))->click();
  return listing;
}

// In this level the listings, auctions and businesses are all still locked. The tabs must be there
// all the same, each with its notice inside the page, while the player's own property page shows
// its empty text instead.
TEST_F(RealtyPanelTest, AlwaysFourTabsAndEachLockedTabSaysSo) {
  use(game("first_tarnel"));
  RealtyPanel* panel = open();
  ASSERT_EQ(panel->tabs()->count(), 4);
  EXPECT_EQ(panel->tabs()->tabText(0).toStdString(), texts().tabListings());
  EXPECT_EQ(panel->tabs()->tabText(3).toStdString(), texts().tabBusiness());
  // A tab is built when it first shows.
  const std::pair<Tab, const char*> tabs[] = {{listingsTab, "realty.listings"},
                                              {auctionsTab, "realty.auctions"},
                                              {businessTab, "realty.business"}};
  for (const auto& [index, key] : tabs) {
    showTab(index);
    auto* tab = root_.findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_TRUE(tab) << key;
    EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("locked"))) << key;
  }
  // Owning nothing is not a lock.
  showTab(myPropertyTab);
  auto* mine = root_.findChild<QWidget*>(QStringLiteral("realty.mine"));
  EXPECT_FALSE(mine->findChild<QWidget*>(QStringLiteral("locked")));
  EXPECT_TRUE(mine->findChild<QLabel*>(QStringLiteral("myPropertyNone")));
}

TEST_F(RealtyPanelTest, ListsHomesCheapestFirstAndSaysWhenNoneIsForSale) {
  GameState state = game("own_front_door");
  // An index of 1.012 stands 1.2 % above 1, which is the "+1.2%" expected in the line below, in
  // the theme's positive colour.
  state.world.housingIndex = 1.012;
  use(state);
  open();
  std::vector<std::pair<int, Money>> shown;  // card top, price
  for (const Listing& l : now().world.listings) {
    if (l.auction) continue;
    QPushButton* buy = find(QStringLiteral("buyListing:%1").arg(l.id));
    ASSERT_TRUE(buy) << l.id;
    // The height of the button within the window stands for the place of its card, so the test
    // checks the order a player sees and not the order in which widgets were created.
    shown.emplace_back(buy->mapTo(&root_, QPoint()).y(), l.price);
  }
  ASSERT_GE(shown.size(), 2u);
  // Once sorted from top to bottom, the prices must never fall from one card to the next; equal
  // prices are allowed.
  std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < shown.size(); ++i)
    EXPECT_LE(shown[i - 1].second, shown[i].second) << "card " << i;
  auto* index = find<QLabel>(QStringLiteral("housingIndex"));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->text().toStdString(), texts().housingIndexLine("+1.2%"));
  EXPECT_TRUE(
      index->styleSheet().contains(context().theme().get()->status.positive.name(QColor::HexArgb)));

  // A copy of the running game, so that emptying its listings changes nothing until use() hands it
  // over. Auctions stay in, which shows that they do not count as homes for sale on this tab.
  GameState empty = now();
  std::erase_if(empty.world.listings.edit(), [](const Listing& l) { return !l.auction; });
  use(empty);
  settle();
  EXPECT_TRUE(find<QLabel>(QStringLiteral("listingsNone")));
  EXPECT_TRUE(find<QLabel>(QStringLiteral("housingIndex"))) << "the introduction stays";
}

TEST_F(RealtyPanelTest, PurchaseFormFollowsItsSlidersAndBuysWhatItShows) {
  const Listing listing = openPurchaseForm("under_the_hammer");
  ASSERT_TRUE(dialog());
  auto* down = inDialog<StepSlider>(QStringLiteral("downPayment"));
  auto* tenure = inDialog<StepSlider>(QStringLiteral("tenure"));
  ASSERT_TRUE(down && tenure);
  // The slider's own value is the number of a stop, and current() is what that stop means. With
  // steps of 5 from 20, stop 16 is 20 + 16 × 5 = 100 and stop 2 is 30; with steps of 12 from 60,
  // stop 0 of the tenure is 60 months.
  EXPECT_EQ(down->stops(), 17) << "20, 25, ..., 100";
  EXPECT_EQ(down->current(), 20);
  EXPECT_EQ(tenure->stops(), 21) << "60, 72, ..., 300";
  EXPECT_EQ(tenure->current(), 240);
  const std::string emi = context().terms().get().emi();
  EXPECT_NE(valueOf(dialog(), emi), QStringLiteral("<none>"));

  // Paid in full: no loan, no term, no instalment.
  down->setValue(down->maximum());
  EXPECT_EQ(down->current(), 100);
  EXPECT_TRUE(tenure->isHidden());
  EXPECT_EQ(valueOf(dialog(), emi), QStringLiteral("<none>"));
  EXPECT_EQ(valueOf(dialog(), texts().homeLoanLabel()), QStringLiteral("<none>"));
  // The expected figures come from the same preview the engine gives, not from numbers written
  // down here. At 100 % down the cash needed is the whole price plus closing costs, and the term
  // of 240 plays no part as there is no loan.
  const PurchasePreview full = purchasePreview(context().engine(), now(), listing, 100, 240);
  EXPECT_EQ(valueOf(dialog(), texts().cashNeededLabel()).toStdString(),
            fmt().format(listing.price + full.closingCosts, false));

  // Back to a loan, 30 % down over the shortest term.
  down->setValue(2);
  EXPECT_FALSE(tenure->isHidden());
  tenure->setValue(0);
  EXPECT_TRUE(dialogTexts().contains(QString::fromStdString(
      texts().labelValue(texts().tenureLabel(), texts().depositTenure(60)))));
  // 30 and 60 are the values of the stops just chosen, so an instalment left over from the earlier
  // position would show up as a difference.
  const PurchasePreview chosen = purchasePreview(context().engine(), now(), listing, 30, 60);
  EXPECT_EQ(valueOf(dialog(), emi).toStdString(), fmt().format(chosen.instalment));
  const std::size_t before = sent();
  confirm();
  ASSERT_EQ(sent(), before + 1) << host_->message().toStdString();
  const auto* buy = lastSent().getIf<BuyProperty>();
  ASSERT_TRUE(buy);
  EXPECT_EQ(buy->listingId, listing.id);
  EXPECT_EQ(buy->downPaymentPct, 30);
  EXPECT_EQ(buy->tenure, 60);
  EXPECT_EQ(host_->depth(), 0) << "an accepted purchase closes the form";
  // The form closes with the click, but the cards follow the game a turn later, so the missing buy
  // button can be tested only after settling.
  settle();
  EXPECT_FALSE(find(QStringLiteral("buyListing:%1").arg(listing.id)));
  showTab(myPropertyTab);
  // A purchase is added at the end of the player's properties, so back() is the home just bought.
  EXPECT_TRUE(find(QStringLiteral("sellProperty:%1").arg(now().player().properties.back().id)));
}

TEST_F(RealtyPanelTest, PurchaseFormWarnsWhenTheRentDoesNotCoverTheLoan) {
  GameState state = game("own_front_door");
  // The first listing is turned into an ordinary sale with a rent of 10 units, far too little to
  // carry the instalment, whatever the level put there. Its id is copied before the game is handed
  // over, as the button's key needs it.
  Listing& listing = state.world.listings.edit().front();
  listing.auction = false;
  listing.rent = Money::units(10);
  const std::int64_t id = listing.id;
  use(state);
  open();
  find(QStringLiteral("buyListing:%1").arg(id))->click();
  ASSERT_TRUE(dialog());
  const Terms& terms = context().terms().get();
  // Built the way the form does it: the level's word for the instalment goes into the sentence in
  // its running-text form, and only then is the first letter made a capital.
  const QString warning = QString::fromStdString(
      Terms::capitalized(texts().cashFlowNegative(terms.inText(terms.emi()))));
  PreviewLine* caution = nullptr;
  // The line is looked for by its full text among the visible preview lines, so a hidden warning
  // or another wording leaves the pointer null and stops the test before the colour is read.
  for (PreviewLine* line : dialog()->findChildren<PreviewLine*>())
    if (line->isVisibleTo(dialog()) && line->text() == warning) caution = line;
  ASSERT_TRUE(caution);
  EXPECT_EQ(caution->colour(), context().theme().get()->status.caution);
  EXPECT_TRUE(valueOf(dialog(), texts().cashFlowLabel()).startsWith(u'-'));
}

TEST_F(RealtyPanelTest, BidBelowTheMinimumIsRefusedWithItsMessageAndAFairBidShowsOnTheCard) {
  GameState state = game("under_the_hammer");
  // An ordinary listing is copied and made into an auction with a known id, closing next month, so
  // the test does not depend on which auctions the level has. Its price then serves as the minimum
  // bid.
  Listing auction = cheapestListing(state);
  auction.id = 7001;
  auction.auction = true;
  auction.closesMonth = state.month + 1;
  state.world.listings.push_back(auction);
  state.world.housingIndex = 1.1377;
  use(state);
  open();
  showTab(auctionsTab);
  auto* value = find<KeyValueRow>(QStringLiteral("marketValue:7001"));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->valueWidget()->text().toStdString(),
            fmt().format(Realty::marketValue(context().catalog().propertyTypes.at(auction.typeId),
                                             now().world),
                         false));
  find(QStringLiteral("bid:7001"))->click();
  ASSERT_TRUE(dialog());
  auto* field = inDialog<MoneyField>(QStringLiteral("amount"));
  ASSERT_TRUE(field);
  // A player who has not bid yet finds the minimum already filled in.
  EXPECT_EQ(field->amountText(), displayAmountText(auction.price, fmt()));

  // The engine is asked about a bid of nothing to get the refusal whose text the form should show.
  // Its code is checked before use, so that another violation coming first cannot quietly become
  // the expected message.
  const std::vector<Violation> refused =
      context().engine().validate(now(), Command("p1", PlaceBid{7001, Money()}));
  ASSERT_FALSE(refused.empty());
  ASSERT_EQ(refused.front().code(), "belowMinimumBid");
  const std::string belowMinimum =
      violationText(texts(), context().terms().get(), refused.front(), fmt());
  // An empty field counts as a bid of zero: the cash needed if won falls to zero, and the refusal
  // shows before anything is confirmed.
  field->editor()->clear();
  EXPECT_EQ(valueOf(dialog(), texts().bidCashIfWon()).toStdString(), fmt().format(Money(), false));
  EXPECT_TRUE(dialogTexts().contains(QString::fromStdString(belowMinimum)));

  // One unit under the minimum is the nearest whole amount that must be refused. The keys are
  // typed into a field that was cleared first, because keyClicks adds to the text already there;
  // the fair bid below clears it again for the same reason.
  QTest::keyClicks(field->editor(), displayAmountText(auction.price - Money::units(1), fmt()));
  const std::size_t before = sent();
  confirm();
  EXPECT_EQ(sent(), before) << "nothing sent";
  EXPECT_EQ(host_->depth(), 1) << "the form stays open";
  EXPECT_TRUE(host_->message().contains(QString::fromStdString(belowMinimum)));

  field->editor()->clear();
  QTest::keyClicks(field->editor(), displayAmountText(auction.price + Money::units(500), fmt()));
  confirm();
  ASSERT_EQ(sent(), before + 1);
  EXPECT_TRUE(lastSent().is<PlaceBid>());
  EXPECT_EQ(host_->depth(), 0);
  settle();
  QPushButton* change = find(QStringLiteral("bid:7001"));
  EXPECT_EQ(change->text().toStdString(), texts().changeBidButton());
  auto* yours = find<KeyValueRow>(QStringLiteral("yourBid:7001"));
  ASSERT_TRUE(yours);
  EXPECT_EQ(yours->valueWidget()->text().toStdString(),
            fmt().format(auction.price + Money::units(500), false));
  // Opened again, the form starts from the player's standing bid, the price plus 500, and no
  // longer from the minimum.
  change->click();
  EXPECT_EQ(inDialog<MoneyField>(QStringLiteral("amount"))->amountText(),
            displayAmountText(auction.price + Money::units(500), fmt()));
}

TEST_F(RealtyPanelTest, AuctionsExplainTheirTermsAndWhenTheNextOneOpens) {
  GameState state = game("under_the_hammer");
  state.month = 5;
  // With every auction taken out, the tab has to fall back on telling when the next one opens,
  // reckoned from month 5.
  std::erase_if(state.world.listings.edit(), [](const Listing& l) { return l.auction; });
  use(state);
  open();
  showTab(auctionsTab);
  const HousingDef& housing = context().catalog().housing;
  auto* body = find<QLabel>(QStringLiteral("auctionBody"));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text().toStdString(),
            texts().auctionBody(fmt().format(housing.auctionEntryFee, false),
                                std::to_string(housing.minDownPaymentPct), "10"));
  EXPECT_TRUE(body->text().contains(QStringLiteral("10% of your bid")));
  auto* none = find<QLabel>(QStringLiteral("auctionNone"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text().toStdString(),
            texts().auctionNone(std::to_string(*Realty::nextAuctionMonth(housing, 5))));
}

TEST_F(RealtyPanelTest, OwnedHomesShowGainsLoansAndEquity) {
  GameState state = game("under_the_hammer");
  state.player().cash = Money::units(1'000'000);
  const Listing listing = cheapestListing(state);
  // Both homes are bought through the engine and not through the form, so the loan and the
  // property are linked as in play. The second purchase starts from the state the first one
  // returned; starting from the old state would lose the first home.
  auto bought = context().engine().apply(std::make_shared<const GameState>(state),
                                         Command("p1", BuyProperty{listing.id, 100, 240}));
  ASSERT_TRUE(bought.accepted());
  // The first home has left the listings by now, so the cheapest one is another. Paid with 20 %
  // down it carries a loan, where the first, at 100, has none.
  const Listing second = cheapestListing(*bought.state);
  bought = context().engine().apply(bought.state, Command("p1", BuyProperty{second.id, 20, 240}));
  ASSERT_TRUE(bought.accepted()) << bought.violations.front().toString();
  GameState owned = *bought.state;
  // Both references point into the local copy, so the changes below have to be made before use()
  // and stay readable for the expectations afterwards.
  Property& cash = owned.player().properties[0];
  Property& mortgaged = owned.player().properties[1];
  // Worth 1500 units less than was paid, so the row shows the price with the signed loss in
  // brackets, in the negative colour.
  cash.value = cash.purchasePrice - Money::units(1500);
  mortgaged.tenanted = true;
  use(owned);
  open();
  showTab(myPropertyTab);
  const Theme& theme = *context().theme().get();
  const QString a = QString::number(cash.id);
  const QString b = QString::number(mortgaged.id);

  auto* boughtRow = find<KeyValueRow>(QStringLiteral("bought:") + a);
  ASSERT_TRUE(boughtRow);
  EXPECT_EQ(boughtRow->valueWidget()->text().toStdString(),
            fmt().format(cash.purchasePrice, false) + " (" +
                fmt().format(Money::units(-1500), false, true) + ")");
  EXPECT_EQ(boughtRow->valueColour(), theme.status.negative);
  EXPECT_FALSE(find<KeyValueRow>(QStringLiteral("loanLeft:") + a));
  EXPECT_EQ(find<KeyValueRow>(QStringLiteral("equity:") + a)->valueWidget()->text().toStdString(),
            fmt().format(cash.value, false));
  // The untenanted home gets the caution colour. rgb() drops the transparency, so a tag may draw
  // its fill lighter and still match.
  EXPECT_EQ(find<Tag>(QStringLiteral("occupancy:") + a)->fill().rgb(), theme.status.caution.rgb());

  const Loan* loan = linkedLoan(owned.player(), mortgaged);
  ASSERT_TRUE(loan);
  EXPECT_EQ(find<KeyValueRow>(QStringLiteral("loanLeft:") + b)->valueWidget()->text().toStdString(),
            fmt().format(loan->outstanding, false));
  // Equity is the value less what is still owed, while the home without a loan above counts at its
  // full value.
  EXPECT_EQ(find<KeyValueRow>(QStringLiteral("equity:") + b)->valueWidget()->text().toStdString(),
            fmt().format(mortgaged.value - loan->outstanding, false));
  EXPECT_EQ(find<Tag>(QStringLiteral("occupancy:") + b)->text().toStdString(),
            texts().tenantedTag());
}

TEST_F(RealtyPanelTest, ListingsFollowTheIndexAndNewListingsInPlaceAndRebuildWhenOneGoes) {
  GameState state = game("under_the_hammer");
  use(state);
  open();
  auto* tab = root_.findChild<ListingsTab*>(QStringLiteral("realty.listings"));
  ASSERT_TRUE(tab);
  const Listing listing = cheapestListing(now());
  const QString key = QStringLiteral("listingPrice:%1").arg(listing.id);
  // The pointer itself is kept: finding the same label later proves that the card was written to
  // and not replaced. The build counter read below backs this up, as a new label could happen to
  // land at the same address.
  QLabel* price = find<QLabel>(key);
  ASSERT_TRUE(price);
  const int builds = tab->builds();

  // The index moves every price: written into the cards shown.
  GameState dearer = now();
  for (Listing& l : dearer.world.listings.edit())
    l.price = Money(l.price.value() * 2);
  use(dearer);
  settle();
  EXPECT_EQ(tab->builds(), builds);
  EXPECT_EQ(find<QLabel>(key), price);
  EXPECT_EQ(price->text().toStdString(), fmt().format(Money(listing.price.value() * 2), false));

  // New listings in the same places, as every few months brings: written into the same cards,
  // keys and all, and the buy button buys the new one.
  GameState relisted = now();
  // Only the ids move, by 1000, so the number and order of the cards stay as they were, and a card
  // must take on its new key without a rebuild.
  for (Listing& l : relisted.world.listings.edit())
    if (!l.auction) l.id += 1000;
  use(relisted);
  settle();
  EXPECT_EQ(tab->builds(), builds);
  EXPECT_FALSE(find<QLabel>(key));
  const Listing moved = cheapestListing(now());
  const QString movedKey = QStringLiteral("listingPrice:%1").arg(moved.id);
  EXPECT_EQ(find<QLabel>(movedKey), price) << "the same card, another listing";
  auto* buy = find<QPushButton>(QStringLiteral("buyListing:%1").arg(moved.id));
  ASSERT_TRUE(buy);
  // The button carries the listing's id as a property, and a key renamed without it would leave
  // the button pointing at a listing that is gone.
  EXPECT_EQ(buy->property("listingId").toLongLong(), moved.id);

  // A listing gone: the cards are built anew without it.
  GameState sold = now();
  std::erase_if(sold.world.listings.edit(), [&](const Listing& l) { return l.id == moved.id; });
  use(sold);
  settle();
  EXPECT_EQ(tab->builds(), builds + 1);
  EXPECT_FALSE(find<QLabel>(movedKey));
}

// A month moves values and prices: the owned homes and the businesses write them into the
// cards they have. A business bought is another card, and the tab builds anew.
TEST_F(RealtyPanelTest, OwnedHomesAndBusinessesFollowAMonthInPlace) {
  GameState state = game("under_the_hammer");
  state.player().cash = Money::units(1'000'000);
  auto bought =
      context().engine().apply(std::make_shared<const GameState>(state),
                               Command("p1", BuyProperty{cheapestListing(state).id, 100, 240}));
  ASSERT_TRUE(bought.accepted());
  use(*bought.state);
  open();
  showTab(myPropertyTab);
  auto* mine = root_.findChild<MyPropertyTab*>(QStringLiteral("realty.mine"));
  ASSERT_TRUE(mine);
  const Property home = now().player().properties.front();
  const QString id = QString::number(home.id);
  auto* equity = find<KeyValueRow>(QStringLiteral("equity:") + id);
  auto* gain = find<KeyValueRow>(QStringLiteral("bought:") + id);
  ASSERT_TRUE(equity && gain);
  const int builds = mine->builds();
  // Both moves count from the purchase price, so the value goes from 2000 below it to 3000 above.
  // Crossing it makes the same row change from the negative to the positive colour.
  for (const Money move : {Money::units(-2000), Money::units(3000)}) {
    GameState moved = now();
    moved.player().properties.front().value = home.purchasePrice + move;
    use(moved);
    settle();
    EXPECT_EQ(mine->builds(), builds);
    EXPECT_EQ(find<KeyValueRow>(QStringLiteral("equity:") + id), equity);
    EXPECT_EQ(equity->valueWidget()->text().toStdString(),
              fmt().format(home.purchasePrice + move, false));
    EXPECT_EQ(gain->valueColour(), move.isNegative() ? context().theme().get()->status.negative
                                                     : context().theme().get()->status.positive);
  }

  // Another level is put under the same open panel, which has to follow the session without being
  // opened again. The cash is for the purchase at the end.
  GameState business = game("open_for_business");
  business.player().cash = Money::units(1'000'000);
  use(business);
  showTab(businessTab);
  auto* tab = root_.findChild<BusinessTab*>(QStringLiteral("realty.business"));
  ASSERT_TRUE(tab);
  const std::string first = context().catalog().businessIds().front();
  const BusinessDef& def = context().catalog().businesses.at(first);
  auto* profit = find<QLabel>(QStringLiteral("profit:") + QString::fromStdString(first));
  ASSERT_TRUE(profit);
  // Read after the tab has settled, so its first build is already counted and only later ones make
  // a difference.
  const int shown = tab->builds();
  GameState dearer = now();
  // Half as much again on the price level changes both profit and purchase price; the expected
  // texts are worked out from the new state.
  dearer.world.cpi *= 1.5;
  use(dearer);
  settle();
  EXPECT_EQ(tab->builds(), shown);
  EXPECT_EQ(find<QLabel>(QStringLiteral("profit:") + QString::fromStdString(first)), profit);
  EXPECT_EQ(profit->text().toStdString(),
            texts().businessProfitLine(
                fmt().format(Realty::businessProfitMean(def, now().world), false)));
  EXPECT_EQ(
      find(QStringLiteral("buyBusiness:") + QString::fromStdString(first))->text().toStdString(),
      texts().buyBusinessButton(
          fmt().format(Realty::businessPrice(context().catalog(), now(), def), false)));

  // Buying a business opens no form: the click sends the command at once, and the owned card takes
  // one rebuild.
  find(QStringLiteral("buyBusiness:") + QString::fromStdString(first))->click();
  settle();
  ASSERT_EQ(now().player().businesses.size(), 1u);
  EXPECT_EQ(tab->builds(), shown + 1);
  EXPECT_TRUE(find<KeyValueRow>(QStringLiteral("lastProfit:") +
                                QString::number(now().player().businesses.front().id)));
}

TEST_F(RealtyPanelTest, SellingAHomeAsksFirstWithTheEnginesPayout) {
  // A level that buying a home does not win at once.
  GameState state = game("under_the_hammer");
  const Listing listing = cheapestListing(state);
  state.player().cash = Money::units(1'000'000);
  const auto bought = context().engine().apply(std::make_shared<const GameState>(state),
                                               Command("p1", BuyProperty{listing.id, 20, 240}));
  ASSERT_TRUE(bought.accepted());
  use(*bought.state);
  open();
  showTab(myPropertyTab);
  const Property home = now().player().properties.front();
  const QString key = QStringLiteral("sellProperty:%1").arg(home.id);
  // The question is made by the function that writes it, from the home as it stands in the game,
  // so the payout named is the engine's and not one copied into the test.
  const std::string question = sellPropertyQuestion(
      texts(), context().catalog(), now().player(), home,
      context().resolve(context().catalog().propertyTypes.at(home.typeId).name), fmt());
  const std::size_t before = sent();

  find(key)->click();
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialogTexts().contains(QString::fromStdString(question)));
  QTest::mouseClick(inDialog<QPushButton>(QStringLiteral("cancel")), Qt::LeftButton);
  // The dialog may take a moment to leave after the click, so its going is waited for before the
  // test opens the next one.
  EXPECT_TRUE(waitUntil([this] { return host_->depth() == 0; }));
  EXPECT_EQ(sent(), before) << "cancel sends nothing";

  find(key)->click();
  confirm();
  settle();
  ASSERT_EQ(sent(), before + 1) << host_->message().toStdString();
  ASSERT_TRUE(lastSent().is<SellProperty>());
  EXPECT_EQ(lastSent().as<SellProperty>().propertyId, home.id);
  EXPECT_FALSE(find(key));
  EXPECT_TRUE(find<QLabel>(QStringLiteral("myPropertyNone")));
}

TEST_F(RealtyPanelTest, BusinessesTellTheirEffortAndABuyWithoutCashIsRefused) {
  GameState state = game("open_for_business");
  state.player().cash = Money::units(100);
  state.world.cpi = 1.0025;
  use(state);
  open();
  showTab(businessTab);
  const Theme& theme = *context().theme().get();
  for (const std::string& id : context().catalog().businessIds()) {
    const BusinessDef& def = context().catalog().businesses.at(id);
    auto* profit = find<QLabel>(QStringLiteral("profit:") + QString::fromStdString(id));
    ASSERT_TRUE(profit) << id;
    EXPECT_EQ(profit->text().toStdString(),
              texts().businessProfitLine(
                  fmt().format(Realty::businessProfitMean(def, now().world), false)));
    auto* effort = find<QLabel>(QStringLiteral("effort:") + QString::fromStdString(id));
    ASSERT_TRUE(effort) << id;
    // A business that costs wellbeing each month is marked with caution; one that costs nothing or
    // gives some counts as positive.
    const QColor colour = def.wellbeingPerMonth < 0 ? theme.status.caution : theme.status.positive;
    EXPECT_TRUE(effort->styleSheet().contains(colour.name(QColor::HexArgb))) << id;
    // The sign is written apart as U+2212, so the number behind it must be made positive first: -3
    // becomes "−3", and not a minus followed by a hyphen.
    if (def.wellbeingPerMonth < 0)
      EXPECT_EQ(effort->text().toStdString(),
                texts().businessHandsOn("\u2212" + std::to_string(-def.wellbeingPerMonth)));
    else
      EXPECT_EQ(effort->text().toStdString(), texts().businessManaged());
  }

  const std::string cheapest = "food_cart";
  const std::size_t before = sent();
  find(QStringLiteral("buyBusiness:") + QString::fromStdString(cheapest))->click();
  EXPECT_EQ(sent(), before);
  // The message is compared with the engine's own violations for the same command in the same
  // state, so the panel may neither leave out a reason nor word it differently.
  EXPECT_EQ(
      host_->message().toStdString(),
      violationsMessage(texts(), context().terms().get(), fmt(),
                        context().engine().validate(now(), Command("p1", BuyBusiness{cheapest})))
          .toStdString());
  EXPECT_FALSE(host_->message().isEmpty());

  GameState rich = now();
  rich.player().cash = Money::units(100'000);
  use(rich);
  settle();
  find(QStringLiteral("buyBusiness:") + QString::fromStdString(cheapest))->click();
  // Exactly one: use() started a new log, and the refused purchase before it was never entered.
  ASSERT_EQ(sent(), 1u);
  settle();
  // Copied, because the sale removes the business from the state and its question and key are
  // needed until then.
  const OwnedBusiness shop = now().player().businesses.front();
  find(QStringLiteral("sellBusiness:%1").arg(shop.id))->click();
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialogTexts().contains(QString::fromStdString(sellBusinessQuestion(
      texts(), shop, context().resolve(context().catalog().businesses.at(cheapest).name), fmt()))));
  confirm();
  settle();
  EXPECT_TRUE(lastSent().is<SellBusiness>());
  EXPECT_TRUE(now().player().businesses.empty());
}

// A player's way through a property level: a home on a loan, a tenant, a bid at a later month's
// auction and a business, all through the panels' controls, with the work panel's goals following.
class RealtyEndToEnd : public RealtyPanelTest {
 protected:
  // Ends the month as the game screen would let the player: decisions answered first and a
  // shortfall covered.
  void endMonth() {
    // Order matters: open decisions are answered first, each with its first option, then a
    // remaining blocker is taken for a shortfall and covered with a loan, and only then can the
    // turn end. A failed ASSERT leaves just this function, so the loops that call it carry their
    // own limit of months.
    AppContext& ctx = context();
    for (const PendingDecision& d : now().decisions)
      ASSERT_TRUE(
          runCommand(ctx, &root_, Command("p1", ResolveDecision{d.id, d.options.front().id})));
    if (!ctx.engine().endTurnBlockers(now()).empty()) {
      ASSERT_TRUE(runCommand(ctx, &root_, Command("p1", CoverShortfall{ShortfallMethod::loan})));
    }
    ASSERT_TRUE(runCommand(ctx, &root_, Command("p1", EndTurn{})));
    settle();
  }
  // Takes the first row of the goals table in sight, which in this level is the passive income
  // goal. Without such a table it gives a default row, so compare values only once the work panel
  // has settled.
  GoalRow passiveGoal() {
    for (GoalTable* table : root_.findChildren<GoalTable*>(QStringLiteral("goals")))
      if (!table->isHidden()) return table->rows().front();
    return {};
  }
};

TEST_F(RealtyEndToEnd, BuyLetBidAndBuyABusinessWhileTheGoalsFollow) {
  // The windfall level: everything unlocked, and a goal of passive income that rent and a
  // managed business both feed. A fixed seed keeps the months the same on every run.
  use(game("windfall"));
  open();
  // The work panel shares the window and the session with the realty panel, so a command sent from
  // one must reach the other; settle() waits for both.
  root_.layout()->addWidget(new WorkPanel(context()));
  settle();
  const QString start = passiveGoal().value;
  EXPECT_FALSE(passiveGoal().met);

  // A home with a home loan, at the lowest down payment.
  const Listing home = cheapestListing(now());
  find(QStringLiteral("buyListing:%1").arg(home.id))->click();
  ASSERT_TRUE(dialog());
  // Nothing is moved in the form, so this buys with the values it opens with.
  confirm();
  ASSERT_EQ(now().player().properties.size(), 1u) << host_->message().toStdString();
  const Property bought = now().player().properties.front();
  ASSERT_TRUE(linkedLoan(now().player(), bought));
  settle();

  // Let: months pass until a tenant moves in, and the rent shows in the goal.
  const QString occupancy = QStringLiteral("occupancy:%1").arg(bought.id);
  // Twelve months at most: the loop stops as soon as a tenant is in, and the assertion after it
  // reports a home that stayed empty instead of letting the test run on.
  for (int i = 0; i < 12 && !now().player().properties.front().tenanted; ++i)
    endMonth();
  ASSERT_TRUE(now().player().properties.front().tenanted);
  showTab(myPropertyTab);
  EXPECT_EQ(find<Tag>(occupancy)->text().toStdString(), texts().tenantedTag());
  // Goal values are compared as shown text, before and after each step. The test asks whether the
  // goal moved, not by how much, and so does not depend on the level's figures.
  const QString let = passiveGoal().value;
  EXPECT_NE(let, start);

  // A bid at the minimum at the next auction, in a later month.
  const auto openAuction = [&]() -> const Listing* {
    for (const Listing& l : now().world.listings)
      if (l.auction) return &l;
    return nullptr;
  };
  for (int i = 0; i < 8 && !openAuction(); ++i)
    endMonth();
  ASSERT_TRUE(openAuction());
  EXPECT_GT(now().month, 1);
  // The lambda returns a pointer into the current state, which the next command replaces, so the
  // id and the minimum are copied before the bid is sent.
  const std::int64_t auctionId = openAuction()->id;
  const Money minimum = openAuction()->price;
  showTab(auctionsTab);
  find(QStringLiteral("bid:%1").arg(auctionId))->click();
  ASSERT_TRUE(dialog());
  confirm();
  ASSERT_TRUE(lastSent().is<PlaceBid>()) << host_->message().toStdString();
  // The amount was left as the form offered it, so the command carries exactly the listing's
  // price.
  EXPECT_EQ(lastSent().as<PlaceBid>().amount, minimum);
  settle();
  EXPECT_EQ(find(QStringLiteral("bid:%1").arg(auctionId))->text().toStdString(),
            texts().changeBidButton());

  // A business run by a manager adds its profit to the passive income at once.
  const QString beforeBusiness = passiveGoal().value;
  showTab(businessTab);
  find(QStringLiteral("buyBusiness:vending_route"))->click();
  ASSERT_EQ(now().player().businesses.size(), 1u) << host_->message().toStdString();
  settle();
  EXPECT_NE(passiveGoal().value, beforeBusiness);
  EXPECT_TRUE(find(QStringLiteral("sellBusiness:%1").arg(now().player().businesses.front().id)));
}

// A context over the shipped content with a housing minimum that leaves the slider no step.
class SteepDownPaymentTest : public RealtyPanelTest {
 protected:
  // Works on a copy of the shipped catalog, so other tests keep the usual minimum. From 96 a step
  // of 5 would reach 101, past 100, which leaves a single stop. The context has to exist before
  // the base set-up runs, since context() is overridden to return it. The save repository gets the
  // same changed catalog, and preferences and saves go to a temporary folder.
  void SetUp() override {
    auto catalog = std::make_shared<Catalog>(*testing_support::shippedCatalog());
    catalog->housing.minDownPaymentPct = 96;
    AppOverrides o;
    o.catalog = catalog;
    o.prefs = PrefsStore::open(PrefsStore::filePathIn(folder_.path()));
    o.saveRepository = std::make_shared<LocalFileSaveRepository>(
        folder_.path() + QStringLiteral("/saves"), localFileSystem(), o.catalog);
    o.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
    o.systemLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    steep_ = std::make_unique<AppContext>(std::move(o));
    RealtyPanelTest::SetUp();
  }
  // The window and its panels go first, as they still use the context; then pending preference
  // writes are waited for, so that none is under way when the folder is removed.
  void TearDown() override {
    RealtyPanelTest::TearDown();
    steep_->prefs().waitForWrites();
  }
  AppContext& context() override { return *steep_; }

  // Declared before the context on purpose: members are destroyed in reverse order, so the context
  // is gone before its folder is deleted.
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> steep_;
};

TEST_F(SteepDownPaymentTest, SliderWithoutAStepStandsStillAtItsOneValue) {
  const Listing listing = openPurchaseForm("own_front_door");
  ASSERT_TRUE(dialog());
  auto* down = inDialog<StepSlider>(QStringLiteral("downPayment"));
  ASSERT_TRUE(down);
  // With one stop there is nothing to choose, so the slider is disabled, yet it must still report
  // 96 and the label and cash needed must follow from it.
  EXPECT_FALSE(down->isEnabled());
  EXPECT_EQ(down->stops(), 1);
  EXPECT_EQ(down->current(), 96);
  EXPECT_TRUE(dialogTexts().contains(QString::fromStdString(texts().downPaymentLabel("96%"))));
  const PurchasePreview p = purchasePreview(context().engine(), now(), listing, 96, 240);
  EXPECT_EQ(valueOf(dialog(), texts().cashNeededLabel()).toStdString(),
            fmt().format(p.cashNeeded, false));
  // The purchase is tried only if the engine has no objection to it in this level; otherwise the
  // test ends with the checks of the form.
  if (p.violations.empty()) {
    confirm();
    ASSERT_TRUE(lastSent().is<BuyProperty>());
    EXPECT_EQ(lastSent().as<BuyProperty>().downPaymentPct, 96);
  }
}

}  // namespace
}  // namespace morvane
