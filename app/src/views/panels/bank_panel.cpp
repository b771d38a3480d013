/*
 * Puts the bank's four pages under one tab strip and supplies the first of them, with cash, credit
 * score and any overdue debt. The panel itself shows no game values: it fixes the order of the
 * tabs and renames them when the language changes. The savings page lays out its cards once, then
 * lets the registered updates write amounts, colours and button states from each new state. Only
 * the appearance or disappearance of an overdue debt changes its layout.
 */
#include "panels/bank_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "finance/valuation.h"
#include "panels/bank_deposits.h"
#include "panels/bank_loans.h"
#include "panels/card_tab.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/lesson_card.h"
#include "widgets/shapes.h"

namespace morvane {

// Each bound belongs to the band above it: 750 takes the first colour and 749 the second, 650
// still the second and 649 the last.
QColor creditScoreColour(std::int64_t score) {
  if (score >= 750) return QColor::fromRgba(0xFF2E9E5B);
  if (score >= 650) return QColor::fromRgba(0xFFE9C46A);
  return QColor::fromRgba(0xFFD64545);
}

// Maps 300 to an empty bar and 900 to a full one, so 750 gives 450 / 600 = 0.75. Scores outside
// that range are held at the nearer end.
double creditScoreFill(std::int64_t score) {
  return std::clamp((static_cast<double>(score) - 300.0) / 600.0, 0.0, 1.0);
}

// ---- BankPanel -----------------------------------------------------------------------------

BankPanel::BankPanel(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("bankPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The four tabs share the width of a wide pane; a narrow one scrolls them.
  tabs_ = new TabbedPages(context, 400);
  tabs_->setObjectName(QStringLiteral("bank.tabs"));
  tabs_->strip()->setObjectName(QStringLiteral("bankTabs"));
  // The order of the addTab calls sets the indices that the tutorial target and the labels in
  // retranslate rely on, so a tab that moves here has to move there too.
  tabs_->addTab(new SavingsTab(context), QStringLiteral("tab:savings"));
  tabs_->addTab(new LessonGate(context, {"bank.rd", "bank.fd"}, new DepositsTab(context)),
                QStringLiteral("tab:deposits"));
  tabs_->addTab(new LessonGate(context, {"loans"}, new LoansTab(context)),
                QStringLiteral("tab:loans"));
  tabs_->addTab(new LessonGate(context, {"card"}, new CardTab(context)),
                QStringLiteral("tab:card"));
  // Index 1 is the deposits tab, which exists only once the calls above have added it.
  new TutorialTarget(context.tutorialTargetsPtr(), "bank.deposits", tabs_->strip()->tab(1));
  column->addWidget(tabs_, 1);

  watches_.push_back(context.l10n().watch([this](const auto&) { retranslate(); }));
  // The first labels are set directly, so they do not depend on whether watch calls back on
  // registration.
  retranslate();
}

TabStrip* BankPanel::tabStrip() const {
  return tabs_->strip();
}

int BankPanel::currentTab() const {
  return tabs_->currentIndex();
}

void BankPanel::setCurrentTab(int index) {
  tabs_->setCurrentIndex(index);
}

QWidget* BankPanel::tabBody(int index) const {
  return tabs_->widget(index);
}

// The labels go in as one list matched by position, so they must stay in the order the tabs were
// added.
void BankPanel::retranslate() {
  const AppLocalizations& texts = context_.texts();
  tabs_->strip()->setLabels(
      {qs(texts.tabSavings()), qs(texts.tabDeposits()), qs(texts.tabLoans()), qs(texts.tabCard())});
}

// ---- SavingsTab ----------------------------------------------------------------------------

SavingsTab::SavingsTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("savingsTab"));
}

// This is the same test that decides on the overdue card in fill, and the two must agree. A debt
// that only grows or shrinks keeps the shape and is written by the update, while one paid off
// completely changes it and so removes the card.
std::optional<QString> SavingsTab::shapeOf(const GameState& state) const {
  return state.player().overdue.isPositive() ? QStringLiteral("overdue") : QString();
}

void SavingsTab::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  const Catalog& catalog = ctx.catalog();
  const PlayerState& player = state.player();

  auto* savings = new QWidget;
  auto* savingsColumn = new QVBoxLayout(savings);
  savingsColumn->setContentsMargins(0, 0, 0, 0);
  savingsColumn->setSpacing(0);
  auto* cash = tintedLabel(theme, {}, TextStyle::headlineSmall, 900);
  cash->setObjectName(QStringLiteral("savings.cash"));
  savingsColumn->addWidget(cash);
  savingsColumn->addSpacing(theme.px(6));
  auto* rate = tintedLabel(theme, {}, TextStyle::bodyMedium);
  rate->setObjectName(QStringLiteral("savings.rate"));
  savingsColumn->addWidget(rate);
  // The colour is set along with the text because cash can cross zero without a change of shape.
  keepUpdated(
      [this, cash, rate](const GameState& now) {
        // The theme is fetched again here, as the update runs after the reference passed to fill
        // may have ended.
        const Theme& t = *context().theme().get();
        const Money money = now.player().cash;
        setTextIfChanged(cash, qs(context().moneyFormat().get().format(money)));
        tint(cash, money.isNegative() ? t.status.negative : t.onSurface);
        setTextIfChanged(rate, qs(context().texts().savingsBody(
                                   rateText(Valuation::savingsRate(context().catalog(), now.world),
                                            context().language().get()),
                                   ltrRun(percentText(now.world.inflationPct, 1).toStdString(),
                                          context().language().get()))));
      });
  column.addWidget(new SectionCard(theme, qs(texts.savingsTitle()),
                                   new InfoButton(ctx, "compound_interest"), savings));
  column.addSpacing(theme.px(12));

  auto* credit = new QWidget;
  auto* creditColumn = new QVBoxLayout(credit);
  creditColumn->setContentsMargins(0, 0, 0, 0);
  creditColumn->setSpacing(0);
  auto* scoreRow = new QHBoxLayout;
  scoreRow->setSpacing(theme.px(12));
  auto* score = textLabel(theme, {}, TextStyle::headlineSmall, 900);
  score->setObjectName(QStringLiteral("savings.score"));
  score->setWordWrap(false);
  scoreRow->addWidget(score);
  auto* bar = new FillBar(theme, 0, creditScoreColour(player.creditScore), 12, 8);
  bar->setObjectName(QStringLiteral("savings.scoreBar"));
  scoreRow->addWidget(bar, 1);
  // Text, fill and colour come from the same score, so they change together: 640 fills 340 / 600,
  // about 0.57, in the lowest colour, and 660 fills 0.6 in the middle one.
  keepUpdated([score, bar](const GameState& now) {
    const std::int64_t value = now.player().creditScore;
    setTextIfChanged(score, QString::number(value));
    bar->set(creditScoreFill(value), creditScoreColour(value));
  });
  creditColumn->addLayout(scoreRow);
  creditColumn->addSpacing(theme.px(8));
  creditColumn->addWidget(textLabel(theme, qs(texts.creditScoreBody()), TextStyle::bodySmall,
                                    std::nullopt, theme.onSurfaceVariant));
  column.addWidget(new SectionCard(theme, qs(texts.creditScoreTitle()),
                                   new InfoButton(ctx, "credit_score"), credit));

  // The test runs once per layout, so the card's widgets and its update exist only while something
  // is overdue.
  if (player.overdue.isPositive()) {
    column.addSpacing(theme.px(12));
    auto* overdue = new QWidget;
    overdue->setObjectName(QStringLiteral("savings.overdue"));
    auto* overdueColumn = new QVBoxLayout(overdue);
    overdueColumn->setContentsMargins(0, 0, 0, 0);
    overdueColumn->setSpacing(0);
    auto* owed = textLabel(theme, {}, TextStyle::titleLarge, 800, theme.status.negative);
    owed->setObjectName(QStringLiteral("savings.overdueAmount"));
    overdueColumn->addWidget(owed);
    overdueColumn->addWidget(textLabel(
        theme, qs(texts.overdueBody(rateText(catalog.economy.overdueRate, ctx.language().get()))),
        TextStyle::bodyMedium));
    overdueColumn->addSpacing(theme.px(8));
    auto* button =
        iconButton(theme, {}, ButtonLook::filled, QStringLiteral("payOverdue"), IconKind::check);
    // The amount is the one of the moment the button is pressed, as it shows then.
    connect(button, &QPushButton::clicked, this, [this] {
      const auto now = currentState(context());
      if (!now) return;
      // The button's label uses the same function, so the two amounts agree as long as the state
      // has not moved on since the last update.
      const Money pay = Lending::overduePayment(now->player());
      runCommand(context(), this, Command(kPlayerId, PayOverdue{pay}));
    });
    // The label follows both the debt and the payment the engine allows. Without positive cash the
    // button is disabled but stays in view, and a later state with cash enables it again without a
    // rebuild.
    keepUpdated([this, owed, button](const GameState& now) {
      const MoneyFormat& fmt = context().moneyFormat().get();
      const PlayerState& p = now.player();
      setTextIfChanged(owed, qs(fmt.format(p.overdue)));
      const QString label =
          qs(context().texts().payOverdueAmount(fmt.format(Lending::overduePayment(p))));
      if (button->text() != label) button->setText(label);
      button->setEnabled(p.cash.isPositive());
    });
    overdueColumn->addWidget(button, 0, Qt::AlignLeading);
    column.addWidget(
        new SectionCard(theme, qs(texts.overdueTitle()), new InfoButton(ctx, "default"), overdue));
  }
}

}  // namespace morvane
