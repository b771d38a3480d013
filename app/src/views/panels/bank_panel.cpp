#include "panels/bank_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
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

QColor creditScoreColour(std::int64_t score) {
  if (score >= 750) return QColor::fromRgba(0xFF2E9E5B);
  if (score >= 650) return QColor::fromRgba(0xFFE9C46A);
  return QColor::fromRgba(0xFFD64545);
}

double creditScoreFill(std::int64_t score) {
  return std::clamp((static_cast<double>(score) - 300.0) / 600.0, 0.0, 1.0);
}

// ---- BankTabStrip --------------------------------------------------------------------------

BankTabStrip::BankTabStrip(AppContext& context, const std::vector<QString>& keys, QWidget* parent)
    : QScrollArea(parent), context_(context) {
  setObjectName(QStringLiteral("bankTabs"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  row_ = new QWidget;
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto* tab = new QPushButton;
    tab->setObjectName(keys[i]);
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    const int index = static_cast<int>(i);
    connect(tab, &QPushButton::clicked, this, [this, index] { choose(index); });
    layout->addWidget(tab);
    tabs_.push_back(tab);
  }
  layout->addStretch(0);
  setWidget(row_);
  watches_.push_back(context.theme().watch([this](const auto&) { restyle(); }));
  restyle();
  choose(0);
}

QPushButton* BankTabStrip::tab(int index) const {
  return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[index] : nullptr;
}

void BankTabStrip::setLabels(const std::vector<QString>& labels) {
  for (std::size_t i = 0; i < tabs_.size() && i < labels.size(); ++i)
    tabs_[i]->setText(labels[i]);
  arrange();
}

void BankTabStrip::choose(int index) {
  if (!tab(index)) return;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    tabs_[i]->setChecked(static_cast<int>(i) == index);
  const bool changed = chosen_ != index;
  chosen_ = index;
  ensureWidgetVisible(tabs_[index], 0, 0);
  if (changed) Q_EMIT chosenChanged(index);
}

void BankTabStrip::restyle() {
  const Theme& theme = *context_.theme().get();
  const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
  // The chosen tab carries the primary colour and a bar under its label.
  const QString sheet =
      QStringLiteral(
          "QPushButton { background: transparent; color: %1; border: none;"
          " border-bottom: %2px solid transparent; padding: %3px %4px %5px %4px; font-weight: 600; "
          "}"
          "QPushButton:hover { color: %6; }"
          "QPushButton:checked { color: %7; font-weight: 700; border-bottom-color: %7; }"
          "QPushButton[focusEmphasis=\"true\"]:focus { background: %8; }")
          .arg(css(theme.onSurfaceVariant))
          .arg(theme.px(3))
          .arg(theme.px(12))
          .arg(theme.px(14))
          .arg(theme.px(9))
          .arg(css(theme.onSurface), css(theme.primary),
               css(theme.focusVisible ? theme.focusColour : QColor(Qt::transparent)));
  for (QPushButton* tab : tabs_) {
    tab->setStyleSheet(sheet);
    tab->setFont(theme.font(TextStyle::titleSmall));
  }
  arrange();
}

void BankTabStrip::arrange() {
  const Theme& theme = *context_.theme().get();
  spread_ = width() >= theme.px(400);
  auto* layout = static_cast<QHBoxLayout*>(row_->layout());
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    layout->setStretch(static_cast<int>(i), spread_ ? 1 : 0);
  layout->setStretch(static_cast<int>(tabs_.size()), spread_ ? 0 : 1);
  int height = 0;
  for (QPushButton* tab : tabs_)
    height = std::max(height, tab->sizeHint().height());
  setFixedHeight(height);
}

void BankTabStrip::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  arrange();
}

void BankTabStrip::wheelEvent(QWheelEvent* event) {
  // Tabs scroll sideways only, so a plain wheel moves them too.
  const QPoint delta = event->angleDelta();
  const int step = delta.x() != 0 ? delta.x() : delta.y();
  QScrollBar* bar = horizontalScrollBar();
  bar->setValue(bar->value() - step / 2);
  event->accept();
}

// ---- BankPanel -----------------------------------------------------------------------------

BankPanel::BankPanel(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("bankPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new BankTabStrip(context, {QStringLiteral("tab:savings"), QStringLiteral("tab:deposits"),
                                      QStringLiteral("tab:loans"), QStringLiteral("tab:card")});
  new TutorialTarget(context.tutorialTargetsPtr(), "bank.deposits", strip_->tab(1));
  column->addWidget(strip_);

  stack_ = new QStackedWidget;
  stack_->addWidget(new SavingsTab(context));
  stack_->addWidget(new LessonGate(context, {"bank.rd", "bank.fd"}, new DepositsTab(context)));
  stack_->addWidget(new LessonGate(context, {"loans"}, new LoansTab(context)));
  stack_->addWidget(new LessonGate(context, {"card"}, new CardTab(context)));
  column->addWidget(stack_, 1);
  connect(strip_, &BankTabStrip::chosenChanged, stack_, &QStackedWidget::setCurrentIndex);

  watches_.push_back(context.l10n().watch([this](const auto&) { retranslate(); }));
  retranslate();
}

int BankPanel::currentTab() const {
  return stack_->currentIndex();
}

void BankPanel::setCurrentTab(int index) {
  strip_->choose(index);
}

QWidget* BankPanel::tabBody(int index) const {
  return stack_->widget(index);
}

void BankPanel::retranslate() {
  const AppLocalizations& texts = context_.texts();
  strip_->setLabels(
      {qs(texts.tabSavings()), qs(texts.tabDeposits()), qs(texts.tabLoans()), qs(texts.tabCard())});
}

// ---- SavingsTab ----------------------------------------------------------------------------

SavingsTab::SavingsTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("savingsTab"));
}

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
  keepUpdated(
      [this, cash, rate](const GameState& now) {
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
      const Money pay = Lending::overduePayment(now->player());
      runCommand(context(), this, Command(kPlayerId, PayOverdue{pay}));
    });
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
