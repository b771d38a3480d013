#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "app_localizations.h"
#include "content/catalog.h"
#include "panels/bank_panel.h"
#include "panels/bank_panel_fixture.h"
#include "panels/market_panel.h"
#include "state/settings.h"
#include "texts/qs.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::personalLoan;

// A line may break at a plain blank, so one between a currency's code or symbol and its figure
// can leave "EUR" at the end of one line and "368" at the start of the next.
class AmountJointTest : public BankPanelTest {
 protected:
  // Every code and symbol of the content's currencies beside a figure across a plain blank:
  // "EUR 368", "-INR 5", "368 €", "1.2M €".
  QRegularExpression splitAmount() {
    QStringList marks;
    for (const Currency& currency : context().catalog().currencies) {
      if (currency.code && !currency.code->empty())
        marks << QRegularExpression::escape(qs(*currency.code));
      marks << QRegularExpression::escape(qs(currency.symbol).trimmed());
    }
    const QString mark = QStringLiteral("(?:%1)").arg(marks.join(u'|'));
    return QRegularExpression(QStringLiteral("%1 [-+]?\\d|\\d[KMBLr]* %1").arg(mark));
  }

  void expectWholeAmounts(QWidget* page, const std::string& where) {
    const QRegularExpression split = splitAmount();
    std::vector<QString> texts;
    for (QLabel* label : page->findChildren<QLabel*>())
      texts.push_back(label->text());
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
      texts.push_back(button->text());
    int amounts = 0;
    for (const QString& text : texts) {
      if (text.contains(u'\u00A0')) ++amounts;
      EXPECT_FALSE(split.match(text).hasMatch()) << where << ": " << text.toStdString();
    }
    EXPECT_GT(amounts, 0) << where << ": no amount seen";
  }
};

// Every language, region and currency display through the app's own money format, in every
// form the panels write: full, whole, signed, compact, below zero and large.
TEST_F(AmountJointTest, NoFormatLeavesAPlainBlankInAnAmount) {
  const std::vector<Money> amounts = {Money(0),        Money(5),         Money(98427),
                                      Money(4700000),  Money(-12345678), Money(123456789012),
                                      Money(-99999999)};
  const QRegularExpression split = splitAmount();
  int languages = 0;
  for (const std::string_view language : AppLocalizations::supportedLocales) {
    ++languages;
    context().settings().setLanguage(std::string(language));
    for (const RegionPreset& region : context().catalog().regions) {
      const std::string& regionId = region.id;
      context().settings().setRegion(regionId);
      for (const CurrencyDisplay display : {CurrencyDisplay::code, CurrencyDisplay::symbol}) {
        context().settings().setCurrencyDisplay(display);
        const MoneyFormat& money = context().moneyFormat().get();
        const std::string where =
            std::string(language) + "/" + regionId + "/" + std::string(nameOf(display));
        for (const Money amount : amounts) {
          for (const std::string& text :
               {money.format(amount), money.format(amount, false), money.format(amount, true, true),
                money.compact(amount)}) {
            EXPECT_EQ(text.find(' '), std::string::npos) << where << ": " << text;
            EXPECT_FALSE(split.match(qs(text)).hasMatch()) << where << ": " << text;
            // A code or symbol written apart from the figure is joined by a no-break space.
            const std::string mark = std::string(money.symbol());
            if (mark.ends_with("\u00A0") || money.symbolAfter()) {
              EXPECT_NE(text.find("\u00A0"), std::string::npos) << where << ": " << text;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(languages, 11);
}

// In Japanese and Chinese a Latin code inside the sentence is set off from the words before it,
// and after it where letters meet the words; the amount itself stays whole.
TEST_F(AmountJointTest, ACodeInsideJapaneseOrChineseIsSetOff) {
  context().settings().setRegion("japan");
  context().settings().setCurrencyDisplay(CurrencyDisplay::code);
  for (const char* language : {"ja", "zh"}) {
    SCOPED_TRACE(language);
    context().settings().setLanguage(language);
    const auto l10n = lookupAppLocalizations(language);
    const MoneyFormat& money = context().moneyFormat().get();
    const std::string amount = money.format(Money(150000000), false);
    ASSERT_TRUE(amount.starts_with("JPY\u00A0")) << amount;
    // "最低額は{amount}です。", "最低金额为{amount}。": Han or kana before the amount.
    const std::string minimum = l10n->violationBelowMinimum(amount);
    EXPECT_NE(minimum.find(" " + amount), std::string::npos) << minimum;
    // "今月は{amount}の増加": a compact amount ends in a letter, set off from the kana after it.
    const std::string compact = money.compact(Money(150000000));
    const std::string change = l10n->hudChangeUp(compact);
    if (std::string_view(language) == "ja") {
      EXPECT_NE(change.find(" " + compact + " "), std::string::npos) << change;
    } else {
      EXPECT_TRUE(change.ends_with(" " + compact)) << change;
    }
    // A figure meeting the words is left as written: only letters are set off.
    const std::string symbolAmount = "\u00A5" + std::string("1,500,000");
    EXPECT_EQ(l10n->violationBelowMinimum(symbolAmount).find(' '), std::string::npos);
  }
}

// The pages the fault was seen on, in every language with a region whose amounts take a code:
// the deposits' cards, the loans' payments, the gold price and the funds.
TEST_F(AmountJointTest, TheBankAndMarketPagesWriteNoSplitAmount) {
  for (const char* feature : {"bank.fd", "bank.rd", "loans", "card", "bonds", "funds", "etfs"})
    context().progress().markLessonSeen(feature);
  const auto send = [&](const Command& command) {
    EXPECT_TRUE(context().session().dispatch(command).empty()) << command.toString();
  };
  send(Command("p1", OpenFd{Money(500000), 12}));
  send(Command("p1", OpenRd{Money(20000), 24}));
  shape([](GameState& s) { s.player().loans.push_back(personalLoan()); });
  context().settings().setCurrencyDisplay(CurrencyDisplay::code);
  for (const char* region : {"europe", "india"}) {
    context().settings().setRegion(region);
    for (const std::string_view language : AppLocalizations::supportedLocales) {
      context().settings().setLanguage(std::string(language));
      const std::string where = std::string(language) + "/" + region;
      for (int tab : {1, 2}) {
        auto* bank = show(new BankPanel(context()), 400);
        bank->setCurrentTab(tab);
        QCoreApplication::processEvents();
        expectWholeAmounts(bank, where + " bank tab " + std::to_string(tab));
        delete bank;
        page_ = nullptr;
      }
      auto* market = show(new MarketPanel(context()), 400);
      for (int tab = 0; tab < market->tabs()->count(); ++tab) {
        market->tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
      }
      expectWholeAmounts(market, where + " market");
      delete market;
      page_ = nullptr;
    }
  }
}

}  // namespace
}  // namespace morvane
