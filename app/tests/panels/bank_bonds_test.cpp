/*
 * Checks the bond desk's figures on their own, then the bonds tab as a player works it. The plain
 * tests call the ordering, rounding and colour functions directly. The tab tests run on the bank
 * fixture: they show the tab, alter the game state through shape, click widgets by key and compare
 * the command that was sent. Expected coupons and sale amounts come from Markets and Lending on
 * the same state, so what is pinned is that the tab agrees with the engine, not a set of fixed
 * sums.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "app_localizations.h"
#include "engine/lending.h"
#include "engine/markets.h"
#include "finance/valuation.h"
#include "panels/bank_panel_fixture.h"
#include "panels/bonds_tab.h"
#include "support/shipped_catalog.h"
#include "texts/engine_texts.h"
#include "widgets/dialogs.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::shippedCatalog;

BondIssueDef issueOf(std::string id, bool corporate, std::int64_t months, double chance) {
  // The name is read from issue.id because the parameter has been moved from by then.
  BondIssueDef issue;
  issue.id = std::move(id);
  issue.name = LocalizedText(issue.id);
  issue.corporate = corporate;
  issue.months = months;
  issue.defaultChanceAnnual = chance;
  return issue;
}

std::vector<std::string> idsOf(const std::vector<const BondIssueDef*>& issues) {
  std::vector<std::string> ids;
  for (const BondIssueDef* issue : issues)
    ids.push_back(issue->id);
  return ids;
}

TEST(BondFigures, TheDeskPutsTheSafestFirstAndTheShorterAmongEquals) {
  // A copy, so that replacing the issues leaves the shipped catalog untouched for other tests.
  Catalog catalog = *shippedCatalog();
  catalog.bonds.issues = {issueOf("a_long", false, 120, 0), issueOf("b_risky", true, 12, 0.03),
                          issueOf("c_short", false, 24, 0), issueOf("d_mid", true, 36, 0.004)};
  catalog.reindex();
  // Default chance outranks term: b_risky is the shortest at 12 months yet comes last for its
  // 0.03. Among the two with no chance of default, 24 months goes before 120. The expected order
  // differs from both the order of insertion and the alphabet, so neither could pass by accident.
  EXPECT_EQ(idsOf(bondDeskOrder(catalog)),
            (std::vector<std::string>{"c_short", "a_long", "d_mid", "b_risky"}));
}

TEST(BondFigures, TermYearsRiskColourAndSteps) {
  // Years round half up: 18 months is 1.5 and gives 2, 30 is 2.5 and gives 3, while 5 months falls
  // short of half a year and gives 0.
  const std::pair<std::int64_t, std::int64_t> years[] = {{60, 5}, {18, 2}, {30, 3},  {6, 1},
                                                         {5, 0},  {12, 1}, {120, 10}};
  for (const auto& [months, whole] : years)
    EXPECT_EQ(bondTermYears(months), whole) << months;

  const StatusColors status;
  // The bound belongs to the milder colour: exactly 0.01 is still caution, and 0.0101 is the first
  // here to turn negative.
  EXPECT_EQ(bondRiskColour(0.01, status), status.caution);
  EXPECT_EQ(bondRiskColour(0.0101, status), status.negative);
  EXPECT_EQ(bondRiskColour(0.004, status), status.caution);

  struct Step {
    std::int64_t amount, step, down;
  };
  // Rounding goes down, not towards zero, so -5000 on a step of 100000 becomes -100000. A step of
  // zero or less returns the amount as it was, which also keeps a zero step out of any division.
  const Step steps[] = {{1234567, 100000, 1200000}, {100000, 100000, 100000}, {99999, 100000, 0},
                        {-5000, 100000, -100000},   {1234, 0, 1234},          {1234, -5, 1234}};
  for (const Step& s : steps)
    EXPECT_EQ(roundDownToStep(Money(s.amount), Money(s.step)), Money(s.down)) << s.amount;
}

using BondsTabTest = BankPanelTest;

TEST_F(BondsTabTest, LockedShowsOnlyTheNotice) {
  // The unlock is taken away before the tab exists, so this covers a tab built locked, not one
  // that becomes locked while shown.
  shape([](GameState& s) { std::erase(s.unlocks.edit(), std::string("bonds")); });
  show(new BondsTab(context()));
  EXPECT_TRUE(find("locked"));
  EXPECT_FALSE(find("buyBond:gov_2y"));
  EXPECT_FALSE(find("info:bond_price"));
}

TEST_F(BondsTabTest, BuyingPreviewsTheCouponsAndListsTheHoldingWhichSellsForTheEngineNet) {
  show(new BondsTab(context()));
  EXPECT_FALSE(find("bonds.held")) << "no holdings, no card";
  auto* safe = find<Tag>("bondRisk:gov_2y");
  ASSERT_TRUE(safe);
  EXPECT_EQ(safe->text().toStdString(), context().texts().bondSafe());
  // Compared through rgb(), which leaves a colour's alpha out of the comparison.
  EXPECT_EQ(safe->fill().rgb(), context().theme().get()->status.positive.rgb());
  auto* risky = find<Tag>("bondRisk:corp_kestrel_5y");
  ASSERT_TRUE(risky);
  EXPECT_EQ(risky->fill().rgb(), context().theme().get()->status.negative.rgb());

  click("buyBond:gov_5y");
  ASSERT_EQ(host().depth(), 1);
  const BondIssueDef& issue = *context().catalog().bonds.issue("gov_5y");
  // Reads state() at the time of the call, so the expected quote follows the game as it stands
  // when the preview is checked.
  const auto coupon = [&](Money amount) {
    return Markets::bondQuote(context().catalog(), state(), issue, amount);
  };
  // Opens on the market's minimum, previewed at once.
  EXPECT_EQ(textOf("preview.coupon").toStdString(), money(coupon(Money(100000)).coupon));
  // Typed figures are whole units and Money counts hundredths: "3000" is Money(300000).
  typeAmount(QStringLiteral("3000"));
  EXPECT_EQ(textOf("preview.coupon").toStdString(), money(coupon(Money(300000)).coupon));
  EXPECT_EQ(textOf("preview.total").toStdString(), money(coupon(Money(300000)).totalCoupons));
  EXPECT_FALSE(find("violation:bondStep"));
  // 3500 meets the minimum but does not fall on the issue's step, so the refusal shows while
  // typing. Going back to 3000 makes the form valid again before it is confirmed.
  typeAmount(QStringLiteral("3500"));
  EXPECT_TRUE(find("violation:bondStep")) << "the engine's own refusal, before confirming";
  typeAmount(QStringLiteral("3000"));
  const std::size_t before = commandsSent();
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", BuyBond{"gov_5y", Money(300000)}));
  ASSERT_EQ(player().bonds.size(), 1u);
  QCoreApplication::processEvents();
  // Copied, because the sale below takes the holding out of the player's list while its id and
  // figures are still needed.
  const BondHolding holding = player().bonds[0];
  const QString sellKey = QStringLiteral("sellBond:%1").arg(holding.id);
  ASSERT_TRUE(find(sellKey));

  click(sellKey);
  EXPECT_EQ(confirmMessage().toStdString(),
            context().texts().bondSellConfirm(
                context().resolve(issue.name),
                money(Lending::bondSaleNet(context().catalog(), state(), holding))));
  click("confirm");
  EXPECT_EQ(lastCommand(), Command("p1", SellBond{holding.id}));
  EXPECT_TRUE(player().bonds.empty());
}

TEST_F(BondsTabTest, AHoldingOfAnIssueTheCatalogLacksGoesByItsId) {
  show(new BondsTab(context()));
  // The holding arrives after the tab is shown, so the card has to appear through an update. Its
  // bondId has no entry in the catalog, and both the card and the sale question must fall back to
  // that id instead of a name.
  shape([](GameState& s) {
    BondHolding holding;
    holding.id = 4;
    holding.bondId = "vanished_bond";
    holding.face = Money(200000);
    holding.couponRate = Rate::percent(5);
    holding.couponMonths = 6;
    holding.startMonth = 1;
    holding.maturityMonth = 24;
    s.player().bonds = {holding};
  });
  ASSERT_TRUE(find("bonds.held"));
  bool named = false;
  for (QLabel* label : find("bonds.held")->findChildren<QLabel*>())
    named = named || label->text() == QStringLiteral("vanished_bond");
  EXPECT_TRUE(named);
  click("sellBond:4");
  EXPECT_TRUE(confirmMessage().contains(QStringLiteral("vanished_bond")));
  click("cancel");
}

TEST_F(BondsTabTest, WithoutCashTheFormListsTheRefusalAndOffersNoQuickAmounts) {
  show(new BondsTab(context()));
  // Cash is below zero, not merely short of the minimum, so there is no amount a quick button
  // could offer.
  shape([](GameState& s) { s.player().cash = Money(-5000); });
  click("buyBond:gov_2y");
  EXPECT_TRUE(find("violation:insufficientCash"));
  EXPECT_FALSE(find("quick:max"));
}

}  // namespace
}  // namespace morvane
