/*
 * Checks that an amount typed into the dialog for opening a deposit is previewed and sent as
 * exactly that amount, or refused with the dialog left open. Amounts are compared in hundredths,
 * so 1,234.56 is Money(123456). The tests type, read the preview, confirm, and then compare the
 * number of commands sent with the number before.
 */
#include <gtest/gtest.h>

#include "app_localizations.h"
#include "engine/lending.h"
#include "panels/bank_deposits.h"
#include "panels/bank_panel_fixture.h"
#include "state/settings.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;

class AmountEntryTest : public BankPanelTest {
 protected:
  void SetUp() override {
    BankPanelTest::SetUp();
    // 5,000,000.00 in cash, well above the deposits that are meant to go through.
    shape([](GameState& s) { s.player().cash = Money(500000000); });
  }
  // Takes the expected text from the engine's own quote for 12 and false, so no maturity is
  // written out here. Without a quote it returns a text that fails the comparison instead of
  // reading an empty optional.
  std::string maturityOf(std::int64_t amount) {
    const auto quote =
        Lending::depositQuote(context().catalog(), state().world, Money(amount), 12, false);
    return quote ? context().texts().maturityValue(money(quote->maturity)) : "<no quote>";
  }
  // A text with both separators in a language that writes its decimals after a comma.
  void mixedSeparatorsAreNeverAnotherAmount(const char* language) {
    context().settings().setLanguage(language);
    show(new DepositsTab(context()));
    click("openFd");
    ASSERT_EQ(host().depth(), 1);
    // Looked up once and used again after the refused confirm, which works only because the same
    // dialog stays open.
    auto* error = host().top()->findChild<QWidget*>(QStringLiteral("amount.error"));
    ASSERT_NE(error, nullptr);

    typeAmount(QStringLiteral("1.234,56"));
    EXPECT_EQ(find("preview.maturity"), nullptr) << "no preview of another amount";
    EXPECT_TRUE(error->isVisible());
    const std::size_t before = commandsSent();
    click("confirm");
    EXPECT_EQ(commandsSent(), before);
    EXPECT_EQ(host().depth(), 1) << "the input stays to be corrected";
    EXPECT_EQ(host().message().toStdString(), context().texts().amountUnreadable());

    // Written as the game writes it, the same amount goes through.
    typeAmount(QStringLiteral("1,234.56"));
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(textOf("preview.maturity").toStdString(), maturityOf(123456));
    click("confirm");
    ASSERT_EQ(commandsSent(), before + 1) << host().message().toStdString();
    EXPECT_EQ(lastCommand(), Command("p1", OpenFd{Money(123456), 12}));
  }
};

TEST_F(AmountEntryTest, AnAmountTypedAsTheGameShowsItIsPreviewedAndSentAsThatAmount) {
  context().settings().setLanguage("de");
  show(new DepositsTab(context()));
  click("openFd");
  ASSERT_EQ(host().depth(), 1);

  // Three digits after the comma make it a thousands separator, even in German: 1,157 is 115700
  // hundredths. Two digits make it a decimal comma, so 1157,50 is 115750.
  typeAmount(QStringLiteral("1,157"));
  EXPECT_EQ(textOf("preview.maturity").toStdString(), maturityOf(115700));
  typeAmount(QStringLiteral("1157,50"));
  EXPECT_EQ(textOf("preview.maturity").toStdString(), maturityOf(115750));

  typeAmount(QStringLiteral("1,157.25"));
  const std::size_t before = commandsSent();
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", OpenFd{Money(115725), 12}));
}

TEST_F(AmountEntryTest, AnAmountMixingPointAndCommaIsNeverSentAsAnotherAmountInGerman) {
  mixedSeparatorsAreNeverAnotherAmount("de");
}

TEST_F(AmountEntryTest, AnAmountMixingPointAndCommaIsNeverSentAsAnotherAmountInFrench) {
  mixedSeparatorsAreNeverAnotherAmount("fr");
}

TEST_F(AmountEntryTest, AnAmountBeyondTheLargestIsRefusedAsTooLargeAndTheDialogStays) {
  show(new DepositsTab(context()));
  click("openFd");
  // This is also more than the player's cash, so comparing the message shows which refusal is
  // given.
  typeAmount(QStringLiteral("100000000000.01"));
  const std::size_t before = commandsSent();
  click("confirm");
  EXPECT_EQ(commandsSent(), before);
  EXPECT_EQ(host().depth(), 1) << "the input stays to be corrected";
  EXPECT_EQ(host().message().toStdString(), context().texts().violationAmountTooLarge());

  typeAmount(QString());
  click("confirm");
  EXPECT_NE(host().message().toStdString(), context().texts().violationAmountTooLarge())
      << "nothing typed is too small, not too large";
}

}  // namespace
}  // namespace morvane
