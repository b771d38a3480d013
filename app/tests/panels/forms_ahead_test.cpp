#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "finance/valuation.h"
#include "input/game_action.h"
#include "market_test_support.h"
#include "panels/bank_deposits.h"
#include "panels/funds_tab.h"
#include "panels/market_panel.h"
#include "texts/qs.h"
#include "texts/terms.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/money_field.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// The market's forms are made ahead while the player rests, and a press shows the one made.
class FormsAheadTest : public MarketFixture {
 protected:
  // The form with that title made ahead and waiting hidden in the window, once made.
  Overlay* madeAhead(const QString& title, int waitMs = 3000) {
    Overlay* found = nullptr;
    testing_support::waitUntil(
        [&] {
          found = nullptr;
          for (auto* overlay : root_.findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
            auto* heading = overlay->findChild<QLabel*>(QStringLiteral("dialog.title"));
            if (!overlay->isVisible() && heading && heading->text() == title) found = overlay;
          }
          return found != nullptr;
        },
        waitMs);
    return found;
  }

  QString investTitle(const std::string& fundId) {
    return qs(context().texts().invest()) + QStringLiteral(" · ") +
           qs(context().resolve(context().catalog().funds.at(fundId).name));
  }

  // The amount the form's Max chip puts in its field: the cash the form was made with.
  QString maxOfOpenForm() {
    press("quick:max");
    auto* editor = find<QLineEdit>("amount.input");
    return editor ? editor->text() : QString();
  }
};

TEST_F(FormsAheadTest, APressShowsTheFormMadeAheadAndItWorksAsAnyOther) {
  show(new MarketPanel(context()));
  QPointer<Overlay> made = madeAhead(investTitle("tarnel_index"));
  ASSERT_TRUE(made) << "nothing made while the player rested";
  const std::size_t start = commandsSent();

  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_EQ(host().top(), made.data()) << "a new form was built on the press";
  EXPECT_TRUE(made->isVisible());
  EXPECT_TRUE(made->isAncestorOf(QApplication::focusWidget())) << "the focus stayed beneath";
  type("amount", QStringLiteral("1000"));
  press("confirm");
  ASSERT_EQ(host().depth(), 0) << host().message().toStdString();
  EXPECT_EQ(commandsSent(), start + 1);
  EXPECT_GT(Valuation::unitsOf(player(), "tarnel_index"), 0);

  // The form shown is made again at the next rest, for the game as it is now.
  QPointer<Overlay> again = madeAhead(investTitle("tarnel_index"));
  ASSERT_TRUE(again);
  EXPECT_NE(again.data(), made.data());
}

TEST_F(FormsAheadTest, WhatIsMadeAheadGoesAsTheGameOrItsLookChanges) {
  show(new MarketPanel(context()));
  const QString title = investTitle("tarnel_index");
  QPointer<Overlay> stale = madeAhead(title);
  ASSERT_TRUE(stale);

  // Months later, with more cash: the form must offer what the player has now. The one made
  // before is never shown, and goes at the next rest rather than under the month's frame.
  edit([](GameState& s) { s.player().cash += Money::units(12345); });
  settle();
  EXPECT_TRUE(stale) << "deleted as the game changed, holding up the frame that shows it";
  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_NE(host().top(), stale.data()) << "the form made for the game as it was is shown";
  EXPECT_EQ(maxOfOpenForm(), displayAmountText(player().cash, fmtOf(context())));
  host().top()->close();
  settle();
  EXPECT_TRUE(testing_support::waitUntil([&] { return !stale; }, 3000))
      << "a form made for the game as it was is kept";

  // A new look (the theme, the scale) reaches a form made ahead only by making it again.
  stale = madeAhead(title);
  ASSERT_TRUE(stale);
  context().setTheme(std::make_shared<const Theme>(*context().theme().get()));
  settle();
  press("invest:tarnel_index");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_NE(host().top(), stale.data()) << "a form made in the old look is shown";
  host().top()->close();
  settle();
  EXPECT_TRUE(testing_support::waitUntil([&] { return !stale; }, 3000));
}

TEST_F(FormsAheadTest, FormsOfOneOriginAreKeptApartByTitle) {
  // Both deposits' forms come from their tab, not from their buttons.
  show(new DepositsTab(context()));
  const QString fd = qs(Terms::capitalized(context().texts().openDepositOf(
      context().terms().get().inText(context().terms().get().fd()))));
  const QString rd = qs(Terms::capitalized(context().texts().openDepositOf(
      context().terms().get().inText(context().terms().get().rd()))));
  QPointer<Overlay> fixed = madeAhead(fd);
  QPointer<Overlay> recurring = madeAhead(rd);
  ASSERT_TRUE(fixed && recurring);

  press("openRd");
  EXPECT_EQ(host().top(), recurring.data());
  host().top()->close();
  settle();
  press("openFd");
  EXPECT_EQ(host().top(), fixed.data());
  EXPECT_TRUE(find("tenure:12")) << "the fixed deposit's terms";
}

TEST_F(FormsAheadTest, ThePageInSightHasItsFormsMadeWhenAnotherPagesFillTheRoom) {
  // More forms than are ever kept on one page, and two on another: the market's funds, then
  // the bank.
  auto* pages = show(new QStackedWidget);
  const auto page = [&](const QString& name, int forms) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    for (int i = 0; i < forms; ++i) {
      auto* button = new QPushButton(QStringLiteral("%1 %2").arg(name).arg(i));
      button->setObjectName(button->text());
      column->addWidget(button);
      opensForm(context(), button, [this, button] {
        showFormDialog(context(), button, button->text(),
                       [](FormBody& body) { body.add(new QLabel(QStringLiteral("-"))); }, {});
      });
    }
    pages->addWidget(widget);
  };
  page(QStringLiteral("fund"), 30);
  page(QStringLiteral("bank"), 2);
  ASSERT_TRUE(madeAhead(QStringLiteral("fund 23"))) << "the first page's forms were not made";

  pages->setCurrentIndex(1);
  QPointer<Overlay> first = madeAhead(QStringLiteral("bank 0"));
  QPointer<Overlay> second = madeAhead(QStringLiteral("bank 1"));
  ASSERT_TRUE(first && second) << "the page in sight waits for a form of a page out of sight";
  press("bank 1");
  EXPECT_EQ(host().top(), second.data());
}

TEST_F(FormsAheadTest, AFormShowsAllItHoldsWithoutScrollingWhateverTheInputAndHowItOpened) {
  // Its field takes the focus as it shows, and in pad play shows how a pad enters an amount.
  show(new MarketPanel(context()));
  for (const InputMode mode : {InputMode::pointer, InputMode::pad}) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(testing::Message() << (mode == InputMode::pad ? "pad" : "pointer")
                                      << (ahead ? ", made ahead" : ", built on the press"));
      context().inputMode().set(mode);
      if (ahead) {
        ASSERT_TRUE(madeAhead(investTitle("tarnel_index")));
        press("invest:tarnel_index");
      } else {
        showInvestDialog(context(), &root_, "tarnel_index", false);
      }
      settle();
      ASSERT_EQ(host().depth(), 1);
      auto* scroll = find<QScrollArea>("formDialog.scroll");
      ASSERT_TRUE(scroll);
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls in a tall window";
      EXPECT_EQ(scroll->widget()->height(), scroll->widget()->sizeHint().height());
      EXPECT_EQ(find("amount.hints") != nullptr, mode == InputMode::pad);
      host().top()->close();
      settle();
    }
  }
}

}  // namespace
}  // namespace morvane
