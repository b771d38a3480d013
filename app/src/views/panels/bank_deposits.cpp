/*
 * Lists the player's fixed and recurring deposits with their progress, and opens or breaks them.
 * fill builds one tile per deposit, with blank texts, and registers closures that look the deposit
 * up by id in each newer state and write its figures. shapeOf therefore needs only the ids: a
 * deposit opened or closed changes the shape, while values, progress and unlocking are handled in
 * place. Commands leave by two routes, the confirmation behind a break button and the submission
 * of depositForm, whose callbacks share the chosen tenure.
 */
#include "panels/bank_deposits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// A part of the whole between 0 and 1. A term of zero or less gives 0 instead of a division by
// zero, and a part beyond the whole gives a full bar.
double share(std::int64_t part, std::int64_t whole) {
  if (whole <= 0) return 0;
  return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

// One listed deposit: its value over its details, the break button at the end of the row, and
// a thin bar of the term behind it. The texts and the bar are written by the tab's updates.
struct DepositTile {
  QWidget* tile;
  QLabel* title;
  QLabel* detail;
  FillBar* bar;
};

// The layouts make the labels, the bar and the given button children of the tile; the tile itself
// has no parent until the caller adds it to a column. The returned struct holds plain pointers
// that own nothing, so the update closures can copy it.
DepositTile depositTile(const Theme& theme, QPushButton* action) {
  auto* tile = new QWidget;
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, theme.px(10));
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(theme.px(8));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(theme.px(2));
  auto* title = textLabel(theme, {}, TextStyle::bodyLarge, 800);
  texts->addWidget(title);
  auto* detail = textLabel(theme, {}, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
  texts->addWidget(detail);
  row->addLayout(texts, 1);
  row->addWidget(action, 0, Qt::AlignVCenter);
  column->addLayout(row);
  column->addSpacing(theme.px(4));
  auto* bar = new FillBar(theme, 0, theme.primary, 6, 4);
  column->addWidget(bar);
  return {tile, title, detail, bar};
}

// Serves both deposit kinds. The result points into the given vector, and is null once the deposit
// has been closed.
template <typename Deposit>
const Deposit* depositOf(const std::vector<Deposit>& deposits, std::int64_t id) {
  for (const Deposit& deposit : deposits)
    if (deposit.id == id) return &deposit;
  return nullptr;
}

}  // namespace

double depositProgress(const FixedDeposit& fd) {
  return share(fd.monthsHeld, fd.tenure);
}

// Missed instalments count as well, so the bar follows the instalments that have come due and not
// the money paid in: 5 paid and 1 missed of 12 gives 0.5.
double depositProgress(const RecurringDeposit& rd) {
  return share(rd.paid + rd.missed, rd.tenure);
}

DepositsTab::DepositsTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("depositsTab"));
}

std::optional<QString> DepositsTab::shapeOf(const GameState& state) const {
  QString shape;
  // The letter keeps the two kinds apart where their ids coincide: fixed deposit 3 and recurring
  // deposit 3 give "f3 r3 ".
  for (const FixedDeposit& fd : state.player().fds)
    shape += QStringLiteral("f%1 ").arg(fd.id);
  for (const RecurringDeposit& rd : state.player().rds)
    shape += QStringLiteral("r%1 ").arg(rd.id);
  return shape;
}

void DepositsTab::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  const Terms& terms = ctx.terms().get();
  const PlayerState& player = state.player();

  // The helper may capture fill's locals by reference because it is called only inside fill. The
  // closures it registers run later, so they capture this, the button and the flag by value and
  // fetch the texts and terms anew.
  const auto openButton = [&](bool recurring) {
    auto* button = iconButton(theme, {}, ButtonLook::filled,
                              recurring ? QStringLiteral("openRd") : QStringLiteral("openFd"),
                              recurring ? IconKind::calendar : IconKind::lock);
    opensForm(ctx, button, [this, recurring] { return depositForm(recurring); });
    // The button is made without a label; this update supplies it, along with the enabled state.
    // An unlock thus shows without the tab's shape changing.
    keepUpdated([this, button, recurring](const GameState& now) {
      const AppLocalizations& t = context().texts();
      const Terms& words = context().terms().get();
      const bool unlocked = now.isUnlocked(recurring ? "bank.rd" : "bank.fd");
      const std::string& term = recurring ? words.rdShort() : words.fdShort();
      const QString text = unlocked ? qs(Terms::capitalized(t.openDepositOf(words.inText(term))))
                                    : qs(t.lockedFeature());
      if (button->text() != text) button->setText(text);
      button->setEnabled(unlocked);
    });
    return button;
  };
  // What breaking pays is read when the button is pressed, from the deposit as it is then.
  const auto breakButton = [&](const QString& key, std::int64_t id, bool recurring) {
    auto* button = wrapButton(qs(texts.breakDeposit()), ButtonLook::text, key);
    connect(button, &QPushButton::clicked, this, [this, id, recurring] {
      AppContext& c = context();
      const auto now = currentState(c);
      if (!now) return;
      const Catalog& catalog = c.catalog();
      std::optional<Money> payout;
      // The flag picks the list to search, so at most one of the two lookups can succeed and a
      // fixed deposit with the same id is never priced as a recurring one.
      if (const auto* rd = recurring ? depositOf(now->player().rds, id) : nullptr)
        payout = Lending::rdCloseValue(catalog, *rd);
      if (const auto* fd = recurring ? nullptr : depositOf(now->player().fds, id))
        payout = Lending::fdBreakValue(catalog, *fd);
      // Without a payout the deposit is no longer in the current state, and the press does
      // nothing.
      if (!payout) return;
      // The confirmation quotes the payout as an amount, but the command carries only the
      // deposit's id.
      confirmThenSend(
          qs(c.texts().breakConfirm(c.moneyFormat().get().format(*payout))),
          recurring ? Command(kPlayerId, CloseRd{id}) : Command(kPlayerId, BreakFd{id}));
    });
    return button;
  };

  // Fixed deposits.
  auto* fixed = new QWidget;
  auto* fixedColumn = new QVBoxLayout(fixed);
  fixedColumn->setContentsMargins(0, 0, 0, 0);
  fixedColumn->setSpacing(0);
  if (player.fds.empty())
    fixedColumn->addWidget(textLabel(theme, qs(texts.noDeposits()), TextStyle::bodySmall,
                                     std::nullopt, theme.onSurfaceVariant));
  for (const FixedDeposit& fd : player.fds) {
    // Copied because the closure below outlives both the loop and the state it walks; the deposit
    // is found again by this id.
    const std::int64_t id = fd.id;
    const DepositTile tile =
        depositTile(theme, breakButton(QStringLiteral("breakFd:%1").arg(id), id, false));
    keepUpdated([this, tile, id](const GameState& now) {
      const FixedDeposit* d = depositOf(now.player().fds, id);
      // A closed deposit can be missing from a newer state while its tile still exists, so the
      // tile is left untouched.
      if (!d) return;
      const AppLocalizations& t = context().texts();
      const MoneyFormat& fmt = context().moneyFormat().get();
      // Worked out for the full tenure from the principal, the deposit's own rate and the
      // catalog's compounding interval. The title shows the deposit's present value instead.
      const Money maturity = Finance::fixedDepositMaturity(
          d->principal, d->rate, d->tenure, context().catalog().economy.fdCompoundingMonths);
      setTextIfChanged(tile.title, qs(fmt.format(d->value())));
      setTextIfChanged(
          tile.detail,
          qs(rateText(d->rate, context().language().get())) + QStringLiteral(" · ") +
              qs(t.depositProgress(std::to_string(d->monthsHeld), std::to_string(d->tenure))) +
              QLatin1Char('\n') + qs(t.maturityValue(fmt.format(maturity))));
      tile.bar->set(depositProgress(*d), tile.bar->colour());
    });
    fixedColumn->addWidget(tile.tile);
  }
  fixedColumn->addSpacing(theme.px(8));
  fixedColumn->addWidget(openButton(false), 0, Qt::AlignLeading);
  column.addWidget(new SectionCard(theme, qs(terms.fd()), new InfoButton(ctx, "fd"), fixed));
  column.addSpacing(theme.px(12));

  // Recurring deposits.
  auto* recurring = new QWidget;
  auto* recurringColumn = new QVBoxLayout(recurring);
  recurringColumn->setContentsMargins(0, 0, 0, 0);
  recurringColumn->setSpacing(0);
  if (player.rds.empty())
    recurringColumn->addWidget(textLabel(theme, qs(texts.noDeposits()), TextStyle::bodySmall,
                                         std::nullopt, theme.onSurfaceVariant));
  for (const RecurringDeposit& rd : player.rds) {
    const std::int64_t id = rd.id;
    const DepositTile tile =
        depositTile(theme, breakButton(QStringLiteral("closeRd:%1").arg(id), id, true));
    keepUpdated([this, tile, id](const GameState& now) {
      const RecurringDeposit* d = depositOf(now.player().rds, id);
      if (!d) return;
      const AppLocalizations& t = context().texts();
      const MoneyFormat& fmt = context().moneyFormat().get();
      // The title joins the present value to the instalment due per month, which a fixed deposit
      // does not have.
      setTextIfChanged(tile.title, qs(fmt.format(d->value())) + QStringLiteral(" · ") +
                                       qs(fmt.format(d->installment, false)) +
                                       QStringLiteral("/m"));
      setTextIfChanged(tile.detail,
                       qs(rateText(d->rate, context().language().get())) + QStringLiteral(" · ") +
                           qs(t.rdProgress(std::to_string(d->paid), std::to_string(d->tenure),
                                           std::to_string(d->missed))));
      tile.bar->set(depositProgress(*d), tile.bar->colour());
    });
    recurringColumn->addWidget(tile.tile);
  }
  recurringColumn->addSpacing(theme.px(8));
  QPushButton* openRd = openButton(true);
  // Registers this button under the id "bank.openRd" as a tutorial target; the fixed deposit
  // button gets no such entry.
  new TutorialTarget(ctx.tutorialTargetsPtr(), "bank.openRd", openRd);
  recurringColumn->addWidget(openRd, 0, Qt::AlignLeading);
  column.addWidget(new SectionCard(theme, qs(terms.rd()), new InfoButton(ctx, "rd"), recurring));
}

// Describes the form for either kind of deposit, or returns nullopt when there is no game state.
// The flag selects the tenures, the rates, the wording and the command. The tenure sits behind a
// shared pointer because the body builder, the chips' handlers and the submission each hold their
// own copy of the pointer and must see the same choice.
std::optional<FormSpec> DepositsTab::depositForm(bool recurring) {
  AppContext& ctx = context();
  const auto state = currentState(ctx);
  if (!state) return std::nullopt;
  const AppLocalizations& texts = ctx.texts();
  const Terms& terms = ctx.terms().get();
  const Catalog& catalog = ctx.catalog();
  // A copy, so that the rates and quotes keep to the world as it was at opening and the callbacks
  // need not hold the whole state.
  const WorldState world = state->world;
  const std::vector<std::int64_t> tenures =
      recurring ? Valuation::rdTenures(catalog) : Valuation::fdTenures(catalog);
  // A year to begin with; an economy without a year's term begins on its first.
  auto tenure = std::make_shared<std::int64_t>(12);
  // With terms of 6, 24 and 36 months the choice begins at 6; with 12 among them it stays 12. An
  // empty list also leaves 12, and the form then has no chips.
  if (std::find(tenures.begin(), tenures.end(), 12) == tenures.end() && !tenures.empty())
    *tenure = tenures.front();
  // Yields an optional rate: a tenure without one still gets its chip, with the months alone.
  const auto rateOf = [&catalog, world, recurring](std::int64_t months) {
    return recurring ? Valuation::rdRate(catalog, world, months)
                     : Valuation::fdRate(catalog, world, months);
  };

  const QString title = qs(
      Terms::capitalized(texts.openDepositOf(terms.inText(recurring ? terms.rd() : terms.fd()))));
  return FormSpec{
      this, title,
      [&ctx, &catalog, world, tenures, tenure, rateOf, recurring](FormBody& body) {
        const AppLocalizations& t = ctx.texts();
        const MoneyFormat& fmt = fmtOf(ctx);
        const Theme& theme = body.theme();
        // The amount field is kept under its key across rebuilds, so picking a tenure does not
        // lose what was typed. The submission finds it by the same key.
        auto* amount = keptAmountField(body, QStringLiteral("amount"),
                                       qs(recurring ? t.installment() : t.amountLabel()));
        body.add(amount);
        // Quick amounts are offered for the single sum of a fixed deposit, based on the player's
        // cash; a recurring deposit asks for an instalment instead.
        if (!recurring) {
          body.addSpacing(6);
          body.add(new QuickAmounts(theme, t, cashOf(ctx), [amount, &ctx](Money m) {
            amount->setAmountText(displayAmountText(m, fmtOf(ctx)));
          }));
        }
        body.addSpacing(12);
        body.add(textLabel(theme, qs(t.tenureLabel()), TextStyle::bodyMedium, 700));
        body.addSpacing(6);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, theme.px(6));
        for (const std::int64_t months : tenures) {
          const auto rate = rateOf(months);
          QString text = qs(t.depositTenure(static_cast<int>(months)));
          // The rate's "%" stays beside its digits inside the Arabic and Urdu months.
          if (rate) text += QStringLiteral(" · ") + qs(rateText(*rate, ctx.language().get()));
          auto* chip = chipButton(theme, text, QStringLiteral("tenure:%1").arg(months), true,
                                  months == *tenure);
          // The choice is stored before the rebuild, because the rebuild reads it to mark the
          // selected chip and to work out the quote.
          QObject::connect(chip, &QPushButton::clicked, &body, [&body, tenure, months] {
            *tenure = months;
            body.rebuild();
          });
          flow->addWidget(chip);
        }
        body.add(chips);

        const Money typed = amount->amount(fmt);
        const auto quote = Lending::depositQuote(catalog, world, typed, *tenure, recurring);
        // The preview needs both a positive amount and a quote for this tenure; otherwise the form
        // shows only its inputs.
        if (typed.isPositive() && quote) {
          auto* value = new PreviewLine(theme, qs(t.maturityValue(fmt.format(quote->maturity))));
          value->setObjectName(QStringLiteral("preview.maturity"));
          body.add(value);
          auto* interest = new PreviewLine(
              theme, qs(t.interestPreview(fmt.format(quote->interest))), theme.status.positive);
          interest->setObjectName(QStringLiteral("preview.interest"));
          body.add(interest);
        }
      },
      [&ctx, tenure, recurring](FormBody& body) {
        // The amount and the tenure are both read at the moment of sending, so the command carries
        // the last text typed and the last chip pressed.
        const Money typed = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
        const Command command = recurring ? Command(kPlayerId, OpenRd{typed, *tenure})
                                          : Command(kPlayerId, OpenFd{typed, *tenure});
        return runCommand(ctx, &body, command);
      }};
}

}  // namespace morvane
