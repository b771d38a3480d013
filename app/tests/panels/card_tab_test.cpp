/*
 * Checks the credit card tab from the offer, through a card in use, to a card paid off or closed.
 * Most tests put a card into the state with giveCard and then read the widgets by key; the others
 * click and compare the last command sent. A change of figures must reach the widgets already
 * shown, while a balance that comes or goes changes which buttons exist and so needs a new build.
 */
#include "panels/card_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "app_localizations.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "panels/bank_panel_fixture.h"
#include "texts/engine_texts.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;

// The share is balance / limit and is not capped, so 150000 of 100000 gives 1.5; a limit of zero
// gives 0 instead of a division by zero. The colour is positive up to and including 0.3, caution
// up to and including 0.5, and negative above that.
TEST(CardFigures, UsedShareAndItsColour) {
  const StatusColors status;
  struct Case {
    std::int64_t balance, limit;
    double share;
    QColor colour;
  };
  const Case cases[] = {
      {0, 100000, 0.0, status.positive},      {30000, 100000, 0.3, status.positive},
      {31000, 100000, 0.31, status.caution},  {50000, 100000, 0.5, status.caution},
      {51000, 100000, 0.51, status.negative}, {150000, 100000, 1.5, status.negative},
      {50000, 0, 0.0, status.positive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balance << " of " << c.limit);
    CreditCard card;
    card.balance = Money(c.balance);
    card.limit = Money(c.limit);
    EXPECT_DOUBLE_EQ(cardUsedShare(card), c.share);
    EXPECT_EQ(cardUseColour(cardUsedShare(card), status), c.colour);
  }
}

class CardTabTest : public BankPanelTest {
 protected:
  // Replaces whatever card the player has. Autopay keeps the default of CreditCard, which the
  // autopay test expects to be full, and the 1999 of interest paid is the figure the last test
  // reads back.
  void giveCard(std::int64_t balance, std::int64_t limit = 500000) {
    shape([=](GameState& s) {
      CreditCard card;
      card.limit = Money(limit);
      card.rate = Rate::percent(36);
      card.balance = Money(balance);
      card.interestPaid = Money(1999);
      s.player().card = card;
    });
  }
};

TEST_F(CardTabTest, TheOfferAppliesAtOnceAndALockedCardCannot) {
  show(new CardTab(context()));
  const Catalog& catalog = context().catalog();
  // The offer's label is found by how its English text begins, not by a key. If no label matches,
  // the lambda returns an empty string, and the comparison fails with the expected text in the
  // message.
  EXPECT_EQ(context().texts().cardOffer(money(Lending::cardLimitOffer(catalog, player()), false),
                                        rateText(catalog.economy.card.aprRate, "en")),
            [&] {
              for (QLabel* label : page_->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("Limit ")))
                  return label->text().toStdString();
              return std::string();
            }());
  // One click must send exactly one command, with no form in between. The new card has no balance,
  // so it can be closed again straight away.
  const std::size_t before = commandsSent();
  click("applyCard");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", OpenCard{}));
  ASSERT_TRUE(player().card);
  QCoreApplication::processEvents();
  EXPECT_TRUE(find("card.summary"));
  EXPECT_TRUE(find("closeCard")) << "a new card owes nothing";
  click("closeCard");
  EXPECT_EQ(lastCommand(), Command("p1", CloseCard{}));
  EXPECT_FALSE(player().card);

  // Taking "card" out of the unlocks keeps the button in place but disables it and changes its
  // text. It is looked up only after the change, since the earlier pages and their widgets may
  // have been replaced.
  shape([](GameState& s) { std::erase(s.unlocks.edit(), std::string("card")); });
  auto* apply = find<QPushButton>("applyCard");
  ASSERT_TRUE(apply);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_EQ(apply->text().toStdString(), context().texts().lockedFeature());
}

// The buttons show the state's mode, and a click sends a command only when it would change that
// mode. The count is taken before the first click, so clicking the checked button must leave it as
// it was, and the click on the other one must add exactly one.
TEST_F(CardTabTest, AutopayFollowsTheStateAndSendsTheOtherModeAtOnce) {
  show(new CardTab(context()));
  giveCard(0);
  EXPECT_TRUE(find<QPushButton>("autopay:full")->isChecked());
  const std::size_t before = commandsSent();
  click("autopay:full");
  EXPECT_EQ(commandsSent(), before) << "the mode it already has";
  click("autopay:minimum");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", SetCardAutopay{CardAutopayMode::minimum}));
  EXPECT_EQ(player().card->autopay, CardAutopay::minimum);
  QCoreApplication::processEvents();
  EXPECT_TRUE(find<QPushButton>("autopay:minimum")->isChecked());
  EXPECT_FALSE(find<QPushButton>("autopay:full")->isChecked());
  click("autopay:full");
  EXPECT_EQ(lastCommand(), Command("p1", SetCardAutopay{CardAutopayMode::full}));
  EXPECT_TRUE(find<QPushButton>("autopay:full")->isChecked());
}

TEST_F(CardTabTest, ANewBalanceIsWrittenIntoTheWidgetsAlreadyShown) {
  auto* tab = show(new CardTab(context()));
  giveCard(100000);
  // Taken after giveCard, because the step from the offer to a card changes the whole page. From
  // here on the count must stand still until the balance reaches zero.
  const int builds = tab->builds();
  const auto* balance = find<QLabel>("card.balance");
  const auto* bar = find<FillBar>("card.useBar");
  const auto* available = find<KeyValueRow>("card.available");
  const auto* trap = find<QLabel>("card.trap");
  const auto* minimum = find<QPushButton>("autopay:minimum");
  ASSERT_TRUE(balance && bar && available && trap && minimum);
  const CardDef& terms = context().catalog().economy.card;
  const Theme& theme = *context().theme().get();

  // Every figure that follows the balance, and the autopay choice, in the same widgets.
  struct Case {
    std::int64_t balance;
    CardAutopay autopay;
    double used;
    const char* usedText;
  };
  // The limit is 500000 from giveCard, so 300000 is a share of 0.6 with 200000 still available,
  // and 50000 is 0.1 with 450000 available. The two cases also switch autopay there and back.
  const Case cases[] = {{300000, CardAutopay::minimum, 0.6, "60%"},
                        {50000, CardAutopay::full, 0.1, "10%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    shape([&](GameState& s) {
      s.player().card->balance = Money(c.balance);
      s.player().card->autopay = c.autopay;
    });
    EXPECT_EQ(find<QLabel>("card.balance"), balance);
    EXPECT_EQ(balance->text().toStdString(), money(Money(c.balance)));
    EXPECT_EQ(balance->palette().color(QPalette::WindowText), theme.status.negative);
    EXPECT_EQ(find<FillBar>("card.useBar"), bar);
    EXPECT_DOUBLE_EQ(bar->fraction(), c.used);
    EXPECT_EQ(bar->colour(), cardUseColour(c.used, theme.status));
    EXPECT_EQ(find<KeyValueRow>("card.available"), available);
    EXPECT_EQ(textOf("card.available").toStdString(), money(Money(500000 - c.balance)));
    EXPECT_EQ(textOf("card.used").toStdString(), context().texts().cardUsed(c.usedText));
    // The expected warning is worked out with the card's own rate of 36 percent, as set in
    // giveCard, and the catalog's minimum payment terms. It gives the interest and the number of
    // months when only the minimum is paid.
    const auto [interest, months] = Finance::minimumPaymentPayoff(
        Money(c.balance), Rate::percent(36), terms.minPaymentRate, terms.minPaymentFloor);
    EXPECT_EQ(find<QLabel>("card.trap"), trap);
    EXPECT_EQ(trap->text().toStdString(),
              context().texts().cardTrap(money(Money(c.balance)), static_cast<int>(months),
                                         money(interest)));
    EXPECT_EQ(find<QPushButton>("autopay:minimum"), minimum);
    EXPECT_EQ(minimum->isChecked(), c.autopay == CardAutopay::minimum);
    EXPECT_EQ(find<QPushButton>("autopay:full")->isChecked(), c.autopay == CardAutopay::full);
  }
  EXPECT_EQ(tab->builds(), builds);

  // Paid off: the trap and the pay button go and the close button comes, in a new build.
  shape([](GameState& s) { s.player().card->balance = Money(0); });
  EXPECT_GT(tab->builds(), builds);
  EXPECT_FALSE(find("card.trap"));
  EXPECT_FALSE(find("payCard"));
  EXPECT_TRUE(find("closeCard"));
  // Looked up again because the new build may have replaced the label held in balance. A balance
  // of zero loses the negative colour.
  EXPECT_EQ(find<QLabel>("card.balance")->palette().color(QPalette::WindowText), theme.onSurface);
}

// A balance above the limit: 650000 of 500000 is a share of 1.3. The bar stops at 1.0, but the
// text still says 130% and the available amount goes below zero, to -150000.
TEST_F(CardTabTest, ABalanceBringsTheMinimumTrapAndPaymentAndTakesTheCloseButton) {
  show(new CardTab(context()));
  giveCard(650000);
  EXPECT_FALSE(find("closeCard"));
  EXPECT_DOUBLE_EQ(find<FillBar>("card.useBar")->fraction(), 1.0);
  EXPECT_EQ(textOf("card.available"), QString::fromStdString(money(Money(-150000))));
  EXPECT_EQ(textOf("card.used").toStdString(), context().texts().cardUsed("130%"));
  const CardDef& terms = context().catalog().economy.card;
  const auto [interest, months] = Finance::minimumPaymentPayoff(
      Money(650000), Rate::percent(36), terms.minPaymentRate, terms.minPaymentFloor);
  EXPECT_EQ(
      textOf("card.trap").toStdString(),
      context().texts().cardTrap(money(Money(650000)), static_cast<int>(months), money(interest)));

  shape([](GameState& s) { s.player().cash = Money(200000); });
  click("payCard");
  ASSERT_EQ(host().depth(), 1);
  // The largest quick amount is the cash, which is less than the balance.
  click("quick:max");
  // Counted after the quick amount is picked, so the one new command must come from the confirm
  // button.
  const std::size_t before = commandsSent();
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", PayCard{Money(200000)}));

  // The cash advance has its own form, without the quick button for the largest amount. Its
  // warning quotes the catalog's rates and not the 36 percent that giveCard put on this card.
  click("cashAdvance");
  EXPECT_FALSE(find("quick:max"));
  EXPECT_EQ(textOf("preview.advance").toStdString(),
            context().texts().cardCashAdvanceWarning(rateText(terms.cashAdvanceFeeRate, "en"),
                                                     rateText(terms.aprRate, "en")));
  // Money counts hundredths, so 100 typed into the field is sent as 10000.
  typeAmount(QStringLiteral("100"));
  click("confirm");
  EXPECT_EQ(lastCommand(), Command("p1", CashAdvance{Money(10000)}));
}

// With a limit of zero the used share is taken as 0, so the bar and the text read 0%. The balance
// is zero too, and so neither the trap nor the pay button is there.
TEST_F(CardTabTest, ACardWithoutALimitShowsAnEmptyBar) {
  show(new CardTab(context()));
  giveCard(0, 0);
  EXPECT_DOUBLE_EQ(find<FillBar>("card.useBar")->fraction(), 0.0);
  EXPECT_EQ(textOf("card.used").toStdString(), context().texts().cardUsed("0%"));
  EXPECT_FALSE(find("card.trap"));
  EXPECT_FALSE(find("payCard"));
}

// Under the game's own style sheet: what the card has cost so far stands in the value column,
// and the buttons side by side, filled and outlined, are of one height.
TEST_F(CardTabTest, InterestPaidIsAValueAndTheButtonsBesideEachOtherMatch) {
  // applyTheme changes the look of the whole application, which outlives this test's window. The
  // old style sheet, font and palette are kept here and put back at the end, so that later tests
  // in the same process measure their widgets as before.
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
    // Applied before the page is made, so that the buttons get their sizes under this theme from
    // the start.
    applyTheme(buildTheme(brightness, false));
    show(new CardTab(context()));
    giveCard(100000);
    const auto* paid = find<KeyValueRow>("card.interestPaid");
    ASSERT_TRUE(paid);
    // The whole sentence stands in the value column and the label column is left empty.
    EXPECT_TRUE(paid->labelWidget()->text().isEmpty());
    EXPECT_EQ(paid->valueWidget()->text().toStdString(),
              context().texts().cardInterestPaid(money(Money(1999))));
    const auto* pay = find<QPushButton>("payCard");
    const auto* advance = find<QPushButton>("cashAdvance");
    ASSERT_TRUE(pay && advance);
    EXPECT_EQ(pay->property("variant").toString(), QStringLiteral("filled"));
    EXPECT_EQ(advance->property("variant").toString(), QStringLiteral("outlined"));
    // Equal height and equal y together mean that the filled and the outlined button line up at
    // both top and bottom.
    EXPECT_EQ(pay->height(), advance->height());
    EXPECT_EQ(pay->y(), advance->y());
    // Each brightness gets a page of its own. Clearing page_ keeps TearDown from deleting the last
    // one a second time.
    delete page_;
    page_ = nullptr;
  }
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

}  // namespace
}  // namespace morvane
