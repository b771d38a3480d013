/*
 * Shows the player's credit card as a page: an offer to apply while there is none, otherwise the
 * summary, the automatic payment choice and the actions. The layout depends on whether a card
 * exists and on the sign of its balance, and shapeOf names exactly those cases. Within one layout
 * the figures are refreshed by update functions, which read the card from the state they are given
 * because it may have been closed meanwhile. Paying and drawing cash share one form that differs
 * by a flag, and each action is sent as a command.
 */
#include "panels/card_tab.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"

namespace morvane {

// A balance of 300 on a limit of 1000 gives 0.3. The result is not held within 0 and 1: a balance
// over the limit gives more than 1 and a credit gives less than 0. A limit under one hundredth
// counts as unused, which avoids a division by zero.
double cardUsedShare(const CreditCard& card) {
  if (card.limit < Money(1)) return 0;
  return static_cast<double>(card.balance.value()) / static_cast<double>(card.limit.value());
}

// Both bounds are strict, so exactly 0.5 is still caution and exactly 0.3 still positive. A share
// below zero is positive too.
QColor cardUseColour(double usedShare, const StatusColors& status) {
  if (usedShare > 0.5) return status.negative;
  if (usedShare > 0.3) return status.caution;
  return status.positive;
}

CardTab::CardTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("cardTab"));
}

// The answers follow the branches of fill, so a new condition on which widgets appear there needs
// a matching case here. A balance below zero has its own word because it brings neither the pay
// button nor the close button.
std::optional<QString> CardTab::shapeOf(const GameState& state) const {
  const auto& card = state.player().card;
  if (!card) return QStringLiteral("none");
  // A balance brings the trap line and the pay button; none at all, the close button.
  return card->balance.isPositive() ? QStringLiteral("owed")
         : card->balance.isZero()   ? QStringLiteral("clear")
                                    : QStringLiteral("credit");
}

// The state passed in decides which widgets are made; nearly all figures are left blank and
// written by the updates. The card reference taken below is for building only and must not be
// captured, since a later state may hold no card.
void CardTab::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  const PlayerState& player = state.player();

  const auto newColumn = [](QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
  };

  if (!player.card) {
    auto* offer = new QWidget;
    offer->setObjectName(QStringLiteral("card.offer"));
    auto* offerColumn = newColumn(offer);
    auto* terms = textLabel(theme, {}, TextStyle::bodyMedium, 700);
    terms->setObjectName(QStringLiteral("card.terms"));
    offerColumn->addWidget(terms);
    offerColumn->addSpacing(theme.px(6));
    offerColumn->addWidget(textLabel(theme, qs(texts.cardOfferBody()), TextStyle::bodyMedium,
                                     std::nullopt, theme.onSurfaceVariant));
    offerColumn->addSpacing(theme.px(12));
    auto* apply = iconButton(theme, {}, ButtonLook::filled, QStringLiteral("applyCard"),
                             IconKind::creditCard);
    connect(apply, &QPushButton::clicked, this,
            [this] { runCommand(context(), this, Command(kPlayerId, OpenCard{})); });
    // The limit on offer is worked out from the player's present situation at each update, so it
    // can change while the offer is on screen. The lock is handled here as well, because shapeOf
    // answers "none" whether or not the card is unlocked, so unlocking must change the button in
    // place.
    keepUpdated([this, terms, apply](const GameState& now) {
      const AppLocalizations& t = context().texts();
      const Catalog& catalog = context().catalog();
      setTextIfChanged(
          terms,
          qs(t.cardOffer(context().moneyFormat().get().format(
                             Lending::cardLimitOffer(catalog, now.player()), false),
                         rateText(catalog.economy.card.aprRate, context().language().get()))));
      const bool unlocked = now.isUnlocked("card");
      const QString label = unlocked ? qs(t.cardApply()) : qs(t.lockedFeature());
      if (apply->text() != label) apply->setText(label);
      apply->setEnabled(unlocked);
    });
    offerColumn->addWidget(apply, 0, Qt::AlignLeading);
    column.addWidget(new SectionCard(theme, qs(texts.cardTitle()), nullptr, offer));
    return;
  }

  const CreditCard& card = *player.card;

  // Summary.
  auto* summary = new QWidget;
  summary->setObjectName(QStringLiteral("card.summary"));
  auto* summaryColumn = newColumn(summary);
  auto* balance = tintedLabel(theme, {}, TextStyle::headlineSmall, 900);
  balance->setObjectName(QStringLiteral("card.balance"));
  summaryColumn->addWidget(balance);
  summaryColumn->addSpacing(theme.px(6));
  // The empty bar and its colour are placeholders until the first update sets both from the share
  // used.
  auto* bar = new FillBar(theme, 0, theme.status.positive, 10, 8);
  bar->setObjectName(QStringLiteral("card.useBar"));
  summaryColumn->addWidget(bar);
  summaryColumn->addSpacing(theme.px(4));
  auto* usedLine = textLabel(theme, {}, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
  usedLine->setObjectName(QStringLiteral("card.used"));
  summaryColumn->addWidget(usedLine);
  summaryColumn->addSpacing(theme.px(8));
  auto* limit = new KeyValueRow(theme, qs(texts.cardLimit()), {});
  limit->setObjectName(QStringLiteral("card.limit"));
  summaryColumn->addWidget(limit);
  auto* available = new KeyValueRow(theme, qs(texts.cardAvailable()), {});
  available->setObjectName(QStringLiteral("card.available"));
  summaryColumn->addWidget(available);
  auto* rate = new KeyValueRow(theme, qs(texts.borrowRate()), {});
  rate->setObjectName(QStringLiteral("card.rate"));
  summaryColumn->addWidget(rate);
  auto* interestPaid = new KeyValueRow(theme, {}, QString());
  interestPaid->setObjectName(QStringLiteral("card.interestPaid"));
  summaryColumn->addWidget(interestPaid);
  // One update writes the whole summary, so its figures come from the same state. It stops when
  // there is no card, which can happen after a closure while these widgets still exist. The theme
  // is fetched on each run instead of being captured.
  keepUpdated([this, balance, bar, usedLine, limit, available, rate,
               interestPaid](const GameState& now) {
    if (!now.player().card) return;
    const CreditCard& c = *now.player().card;
    const Theme& t = *context().theme().get();
    const AppLocalizations& l10n = context().texts();
    const MoneyFormat& fmt = context().moneyFormat().get();
    const double used = cardUsedShare(c);
    setTextIfChanged(balance, qs(fmt.format(c.balance)));
    // Only a debt is shown in the negative colour; a zero balance or a credit uses the normal text
    // colour.
    tint(balance, c.balance.isPositive() ? t.status.negative : t.onSurface);
    bar->set(used, cardUseColour(used, t.status));
    setTextIfChanged(usedLine, qs(l10n.cardUsed(ltrRun(pct(used, 0), context().language().get()))));
    setRowValue(limit, qs(fmt.format(c.limit)));
    setRowValue(available, qs(fmt.format(c.available())));
    setRowValue(rate, qs(rateText(c.rate, context().language().get())));
    setRowValue(interestPaid, qs(l10n.cardInterestPaid(fmt.format(c.interestPaid))));
  });
  column.addWidget(new SectionCard(theme, qs(texts.cardTitle()), nullptr, summary));
  column.addSpacing(theme.px(12));

  // Autopay.
  auto* autopay = new QWidget;
  auto* autopayColumn = newColumn(autopay);
  auto* segments = new QWidget;
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(theme.px(6));
  auto* group = new QButtonGroup(segments);
  // The state and the command use different types for the same choice, so each row pairs the two.
  // The first is compared with the card, the second is sent.
  const struct {
    CardAutopay value;
    CardAutopayMode mode;
    const char* key;
    std::string text;
  } choices[] = {
      {CardAutopay::full, CardAutopayMode::full, "autopay:full", texts.cardPayFull()},
      {CardAutopay::minimum, CardAutopayMode::minimum, "autopay:minimum", texts.cardPayMinimum()},
  };
  for (const auto& choice : choices) {
    auto* segment = chipButton(theme, qs(choice.text), QString::fromLatin1(choice.key), true,
                               card.autopay == choice.value);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the other. The
    // group is a child of the segments' widget and is destroyed with it.
    group->addButton(segment);
    const CardAutopayMode mode = choice.mode;
    const CardAutopay value = choice.value;
    // Pressing the choice already in force sends nothing. For the other one Qt has checked the
    // segment before this handler runs, so after a refusal the mark no longer matches the state.
    connect(segment, &QPushButton::clicked, this, [this, mode, value] {
      const auto now = currentState(context());
      if (!now || !now->player().card || now->player().card->autopay == value) return;
      // A refusal leaves the choice where the state has it.
      if (!runCommand(context(), this, Command(kPlayerId, SetCardAutopay{mode}))) refresh();
    });
    // This keeps the mark right when the setting changes by another way. setChecked does not emit
    // clicked, so no command follows from it.
    keepUpdated([segment, value](const GameState& now) {
      if (now.player().card) segment->setChecked(now.player().card->autopay == value);
    });
    segmentRow->addWidget(segment, 1);
  }
  autopayColumn->addWidget(segments);
  // The warning exists only while something is owed; a balance that reaches zero changes the shape
  // text from "owed" to "clear".
  if (card.balance.isPositive()) {
    autopayColumn->addSpacing(theme.px(8));
    auto* trap = new PreviewLine(theme, {}, theme.status.negative);
    trap->setObjectName(QStringLiteral("card.trap"));
    keepUpdated([this, trap](const GameState& now) {
      if (!now.player().card) return;
      const CreditCard& c = *now.player().card;
      const CardDef& terms = context().catalog().economy.card;
      const MoneyFormat& fmt = context().moneyFormat().get();
      // The projection takes the balance and rate of this card but the minimum payment terms of
      // the catalog. Its months and interest are those of paying only the minimum.
      const auto [interest, months] = Finance::minimumPaymentPayoff(
          c.balance, c.rate, terms.minPaymentRate, terms.minPaymentFloor);
      setTextIfChanged(
          trap, qs(context().texts().cardTrap(fmt.format(c.balance), static_cast<int>(months),
                                              fmt.format(interest))));
    });
    autopayColumn->addWidget(trap);
  }
  column.addWidget(new SectionCard(theme, qs(texts.cardAutopay()), nullptr, autopay));
  column.addSpacing(theme.px(12));

  // Actions.
  auto* actions = new QWidget;
  auto* flow = new FlowLayout(actions, theme.px(8));
  // With a debt the row holds pay and cash advance, at zero cash advance and close, and with a
  // credit only cash advance.
  if (card.balance.isPositive()) {
    auto* pay = iconButton(theme, qs(texts.cardPayNow()), ButtonLook::filled,
                           QStringLiteral("payCard"), IconKind::check);
    // The flag picks the form: false pays off the balance, true draws cash.
    opensForm(context(), pay, [this] { return amountForm(false); });
    flow->addWidget(pay);
  }
  auto* advance = iconButton(theme, qs(texts.cardCashAdvance()), ButtonLook::outlined,
                             QStringLiteral("cashAdvance"), IconKind::cashMachine);
  opensForm(context(), advance, [this] { return amountForm(true); });
  flow->addWidget(advance);
  if (card.balance.isZero()) {
    auto* close = lookButton(qs(texts.cardClose()), ButtonLook::text, QStringLiteral("closeCard"));
    connect(close, &QPushButton::clicked, this,
            [this] { runCommand(context(), this, Command(kPlayerId, CloseCard{})); });
    flow->addWidget(close);
  }
  // The row's buttons stand equally tall, whatever their look.
  int tallest = 0;
  // This has to come after the last addWidget, as the layout makes the buttons children of the row
  // and findChildren would miss a later one. With heights of 36 and 40, both end up at least 40
  // tall.
  for (QPushButton* button : actions->findChildren<QPushButton*>())
    tallest = std::max(tallest, button->sizeHint().height());
  for (QPushButton* button : actions->findChildren<QPushButton*>())
    button->setMinimumHeight(tallest);
  column.addWidget(actions);
}

// No form comes back without a current state or a card. The flag is copied into both functions, so
// the text shown and the command sent belong to the same action.
std::optional<FormSpec> CardTab::amountForm(bool cashAdvance) {
  AppContext& ctx = context();
  const auto state = currentState(ctx);
  if (!state || !state->player().card) return std::nullopt;
  const AppLocalizations& texts = ctx.texts();
  const QString title = qs(cashAdvance ? texts.cardCashAdvance() : texts.cardPayNow());
  return FormSpec{
      this, title,
      [&ctx, cashAdvance](FormBody& body) {
        const AppLocalizations& t = ctx.texts();
        const Theme& theme = body.theme();
        const CardDef& terms = ctx.catalog().economy.card;
        // The fee and the interest rate in this warning come from the catalog's terms, not from
        // the player's own card.
        if (cashAdvance) {
          auto* warning = new PreviewLine(
              theme,
              qs(t.cardCashAdvanceWarning(rateText(terms.cashAdvanceFeeRate, ctx.language().get()),
                                          rateText(terms.aprRate, ctx.language().get()))),
              theme.status.negative);
          warning->setObjectName(QStringLiteral("preview.advance"));
          body.add(warning);
          body.addSpacing(8);
        }
        // The field is created through the function and kept under "amount", the key by which the
        // sending function below finds it again. It gets no starting amount.
        auto* amount = body.keep(QStringLiteral("amount"), [&] {
          return new MoneyField(ctx, QStringLiteral("amount"), qs(t.amountLabel()));
        });
        body.add(amount);
        if (!cashAdvance) {
          const auto now = currentState(ctx);
          // Without a state or a card the balance counts as zero, so the quick amounts get zero as
          // their upper bound.
          const Money balance = now && now->player().card ? now->player().card->balance : Money();
          body.addSpacing(6);
          // The bound is the smaller of the debt and the cash, with negative cash taken as zero: a
          // debt of 500 with cash of 300 gives 300, and with cash of -50 gives 0.
          body.add(new QuickAmounts(theme, t, balance.min(cashOf(ctx).max(Money())),
                                    [amount, &ctx](Money m) {
                                      amount->setAmountText(displayAmountText(m, fmtOf(ctx)));
                                    }));
        }
      },
      [&ctx, cashAdvance](FormBody& body) {
        // The text is read with the money format in force at sending, and the amount goes out as
        // typed, even above the bound of the quick amounts. The result of the command is handed
        // back to the form.
        const Money typed = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
        return runCommand(ctx, &body,
                          cashAdvance ? Command(kPlayerId, CashAdvance{typed})
                                      : Command(kPlayerId, PayCard{typed}));
      }};
}

}  // namespace morvane
