/*
 * Shows the bond market as a page: the policy rate, the bonds held and the issues on sale, with a
 * form for buying. The widgets are laid out once by fill, while figures that move with the game
 * are left blank there and written by small update functions handed to keepUpdated. The shape text
 * covers what decides the layout, namely the lock and the holdings, so moving prices and rates
 * leave it alone. Buying and selling both end in a command; the sale asks for confirmation first,
 * and the purchase goes through a form that previews a quote.
 */
#include "panels/bonds_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "engine/markets.h"
#include "finance/valuation.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/lesson_card.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"
#include "widgets/tag.h"

namespace morvane {

// The pointers lead into the catalog, which must outlive the list. An id for which the catalog has
// no issue is skipped.
std::vector<const BondIssueDef*> bondDeskOrder(const Catalog& catalog) {
  std::vector<const BondIssueDef*> issues;
  for (const std::string& id : catalog.bondIds())
    if (const BondIssueDef* issue = catalog.bonds.issue(id)) issues.push_back(issue);
  // With chances of 2 %, 0 % and 0 % and terms of 12, 60 and 24 months, the order is 0 % for 24, 0
  // % for 60, then 2 % for 12. The stable sort leaves issues equal in both in catalog order.
  std::stable_sort(issues.begin(), issues.end(), [](const auto* a, const auto* b) {
    if (a->defaultChanceAnnual != b->defaultChanceAnnual)
      return a->defaultChanceAnnual < b->defaultChanceAnnual;
    return a->months < b->months;
  });
  return issues;
}

// Adding a half before the floor does the rounding: 17 months is 1.42 years, 1.92 with the half,
// so 1. A term below six months comes out as 0.
std::int64_t bondTermYears(std::int64_t months) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(months) / 12.0 + 0.5));
}

// A chance of exactly 0.01 still gets the caution colour, as the comparison is strict.
QColor bondRiskColour(double defaultChanceAnnual, const StatusColors& status) {
  return defaultChanceAnnual > 0.01 ? status.negative : status.caution;
}

// In hundredths, 12345 with a step of 1000 leaves 345 and gives 12000. For -250 with a step of 100
// the C++ remainder is -50, which becomes 50, so the result is -300. The early return also keeps a
// zero step away from the division.
Money roundDownToStep(Money amount, Money step) {
  if (step < Money(1)) return amount;
  std::int64_t rest = amount.value() % step.value();
  if (rest < 0) rest += step.value();
  return amount - Money(rest);
}

namespace {

// The bonds held, by holding id.
std::vector<const BondHolding*> heldBonds(const PlayerState& player) {
  // These pointers lead into the player's own list, so they hold only as long as that state does.
  // Callers use them at once and keep just the id.
  std::vector<const BondHolding*> held;
  for (const BondHolding& holding : player.bonds)
    held.push_back(&holding);
  // Sorting by id makes the rows, and the shape text built from the same list, independent of the
  // order in which the state stores the bonds.
  std::stable_sort(held.begin(), held.end(),
                   [](const auto* a, const auto* b) { return a->id < b->id; });
  return held;
}

}  // namespace

BondsTab::BondsTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("bondsTab"));
}

// Update functions are gathered in one list while the widgets are made, and handed over at the
// end. Whatever they show must be read from the state they are given, not from the state passed
// here, which is only the one the page was built from.
void BondsTab::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  // The locked page registers no updates. Unlocking changes the first character of the shape text,
  // which tells this layout from the full one.
  if (!state.isUnlocked("bonds")) {
    column.addWidget(new Locked(theme, texts));
    return;
  }
  const Catalog& catalog = ctx.catalog();
  const PlayerState& player = state.player();
  // The updates run after fill has returned, so they copy these pointers; the context and the
  // theme must stay valid for as long as the updates can run.
  AppContext* c = &ctx;
  const Theme* look = &theme;
  std::vector<StateUpdate> updates;

  auto* intro = tintedLabel(theme, QString(), TextStyle::bodyMedium);
  intro->setObjectName(QStringLiteral("bondsIntro"));
  column.addWidget(
      new SectionCard(theme, qs(texts.tabBonds()), new InfoButton(ctx, "bond_price"), intro));
  updates.push_back([c, intro](const GameState& now) {
    setTextIfChanged(
        intro, qs(c->texts().bondsIntro(ltrRun(
                   percentText(now.world.policyRatePct, 2).toStdString(), c->language().get()))));
  });

  // The section is left out entirely when nothing is held, and the ids in the shape text mark each
  // bond gained or lost.
  if (!player.bonds.empty()) {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("bonds.held"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (const BondHolding* holding : heldBonds(player)) {
      // A holding whose issue is not in the catalog is still listed, under its bond id instead of
      // a name.
      const BondIssueDef* issue = catalog.bonds.issue(holding->bondId);
      const QString name = issue ? qs(ctx.resolve(issue->name)) : qs(holding->bondId);
      const std::int64_t id = holding->id;
      listColumn->addSpacing(theme.px(6));
      listColumn->addWidget(tintedLabel(theme, name, TextStyle::bodyLarge, 800));
      listColumn->addWidget(new KeyValueRow(theme, qs(texts.bondFaceLabel()),
                                            qs(fmtOf(ctx).format(holding->face, false))));
      listColumn->addWidget(
          new KeyValueRow(theme, qs(texts.bondCouponPreview()),
                          qs(fmtOf(ctx).format(holding->coupon())) + QStringLiteral(" · ") +
                              qs(rateText(holding->couponRate, ctx.language().get()))));
      // Face, coupon and maturity are written once, but the value moves with the market, so this
      // row starts empty and is filled by the update below.
      auto* value =
          new KeyValueRow(theme, qs(texts.bondValueLabel()), QString(), std::nullopt, true);
      value->setObjectName(QStringLiteral("bondValue:%1").arg(id));
      listColumn->addWidget(value);
      listColumn->addWidget(
          new KeyValueRow(theme, qs(texts.bondMaturesLabel()),
                          qs(texts.bondMaturesMonth(std::to_string(holding->maturityMonth)))));
      auto* sell =
          lookButton(qs(texts.sell()), ButtonLook::outlined, QStringLiteral("sellBond:%1").arg(id));
      // The holding is looked up again by id at the moment of the click. If it is gone by then, or
      // there is no current state, no question is asked and nothing is sent.
      connect(sell, &QPushButton::clicked, this, [this, name, id] {
        // The net of a sale today, not of the day the page was built.
        AppContext& a = context();
        const auto now = currentState(a);
        if (!now) return;
        for (const BondHolding& held : now->player().bonds) {
          if (held.id != id) continue;
          // The net is only for the question to the player; the command carries the id and no
          // amount.
          const Money net = Lending::bondSaleNet(a.catalog(), *now, held);
          confirmThenSend(
              qs(a.texts().bondSellConfirm(name.toStdString(), a.moneyFormat().get().format(net))),
              Command(kPlayerId, SellBond{id}));
        }
      });
      listColumn->addWidget(sell, 0, Qt::AlignTrailing);
      listColumn->addSpacing(theme.px(6));
      // The change is measured against the face value: a bond of face 1000 now priced at 985 shows
      // 985 with a change of -15 in brackets, and the change also sets the colour. A holding no
      // longer in the state leaves the row as it was.
      updates.push_back([c, look, value, id](const GameState& now) {
        for (const BondHolding& held : now.player().bonds) {
          if (held.id != id) continue;
          const MoneyFormat& fmt = c->moneyFormat().get();
          const Money price = Valuation::bondPrice(now, held);
          const Money change = price - held.face;
          setRowValue(value,
                      qs(fmt.format(price)) + QStringLiteral(" (") +
                          qs(fmt.format(change, true, true)) + QLatin1Char(')'),
                      gainColor(*look, static_cast<double>(change.value())));
        }
      });
    }
    column.addSpacing(theme.px(12));
    column.addWidget(new SectionCard(theme, qs(texts.myBondsTitle()), nullptr, list));
  }

  column.addSpacing(theme.px(12));
  auto* header = new QHBoxLayout;
  header->setSpacing(theme.px(8));
  // The stretch of 1 gives the title the spare width, which pushes the info button to the end of
  // the row.
  header->addWidget(tintedLabel(theme, qs(texts.bondDeskTitle()), TextStyle::titleMedium, 800), 1);
  header->addWidget(new InfoButton(ctx, "credit_risk"));
  column.addLayout(header);
  column.addSpacing(theme.px(8));

  for (const BondIssueDef* issue : bondDeskOrder(catalog)) {
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(tintedLabel(theme, qs(ctx.resolve(issue->description)),
                                      TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    bodyColumn->addSpacing(theme.px(6));
    auto* rate = tintedLabel(theme, QString(), TextStyle::titleMedium, 900);
    rate->setObjectName(QStringLiteral("bondRate:") + qs(issue->id));
    bodyColumn->addWidget(rate);
    // A copy of the id goes into the update and the buy handler, so neither depends on the loop's
    // pointer.
    const std::string id = issue->id;
    updates.push_back([c, rate, id](const GameState& now) {
      setTextIfChanged(
          rate, qs(c->texts().bondCouponNow(rateText(Lending::bondCouponRate(c->catalog(), now, id),
                                                     c->language().get()))));
    });
    bodyColumn->addSpacing(theme.px(8));
    auto* tags = new QWidget;
    auto* flow = new FlowLayout(tags, theme.px(6));
    flow->addWidget(
        new Tag(theme, qs(texts.bondTerm(static_cast<int>(bondTermYears(issue->months))))));
    // A corporate issue's tag starts without text, because its figure moves and is written by the
    // update below. Its colour is set once from the issue's own annual chance, without the credit
    // stress. Other issues get a fixed text and the positive colour.
    Tag* risk = issue->corporate ? new Tag(theme, QString(),
                                           bondRiskColour(issue->defaultChanceAnnual, theme.status))
                                 : new Tag(theme, qs(texts.bondSafe()), theme.status.positive);
    risk->setObjectName(QStringLiteral("bondRisk:") + qs(issue->id));
    flow->addWidget(risk);
    if (issue->corporate) {
      // The chance follows the credit stress of the day.
      const double chance = issue->defaultChanceAnnual;
      // With an annual chance of 0.02 and a credit stress of 1.5, the tag shows the percentage for
      // 0.03.
      updates.push_back([c, risk, chance](const GameState& now) {
        risk->setText(qs(c->texts().bondRisk(
            ltrRun(pct(now.world.creditStress * chance), c->language().get()))));
      });
    }
    // The tags on the start side and the buy button at the end of the same row, or below them
    // at the end where the card is too narrow for both.
    auto* footerBox = new QWidget;
    auto* footer = new BesideLayout(footerBox, theme.px(8));
    footer->setSideCentred(true);
    footer->addWidget(tags);
    auto* buy = iconButton(theme, qs(texts.buy()), ButtonLook::filled,
                           QStringLiteral("buyBond:") + qs(issue->id), IconKind::plus);
    // The form is made through this function rather than now, so it starts from the state at the
    // time it is opened.
    opensForm(context(), buy, [this, id] { return buyForm(id); });
    footer->addWidget(buy);
    bodyColumn->addWidget(footerBox);
    auto* card = new SectionCard(theme, qs(ctx.resolve(issue->name)), nullptr, body);
    card->setObjectName(QStringLiteral("bondIssue:") + qs(issue->id));
    column.addWidget(card);
    column.addSpacing(theme.px(12));
  }
  keepUpdated(updates);
}

// An unlocked market with holdings 4 and 9 gives "1|4|9". Prices, rates and the risk figures are
// left out on purpose, since the updates refresh them without a new layout; anything new that adds
// or removes widgets in fill belongs in this text.
std::optional<QString> BondsTab::shapeOf(const GameState& state) const {
  // The lock and the bonds held.
  QString shape = state.isUnlocked("bonds") ? QStringLiteral("1") : QStringLiteral("0");
  for (const BondHolding* holding : heldBonds(state.player()))
    shape += u'|' + QString::number(holding->id);
  return shape;
}

// No form comes back for an unknown issue or without a current state. Otherwise the result holds
// the title, a function that fills the body and one that sends the purchase; the catalog must
// outlive the form, as the first of them keeps a pointer to the issue.
std::optional<FormSpec> BondsTab::buyForm(const std::string& issueId) {
  AppContext& ctx = context();
  const Catalog& catalog = ctx.catalog();
  const BondIssueDef* issue = catalog.bonds.issue(issueId);
  if (!issue || !currentState(ctx)) return std::nullopt;
  const QString title = qs(ctx.texts().buyBondTitle(ctx.resolve(issue->name)));
  return FormSpec{
      this, title,
      [&ctx, &catalog, issue](FormBody& body) {
        const AppLocalizations& t = ctx.texts();
        const MoneyFormat& fmt = fmtOf(ctx);
        const Theme& theme = body.theme();
        // Read again here, as the game may have moved on since the form was requested; without a
        // state the body stays empty.
        const auto state = currentState(ctx);
        if (!state) return;
        const Money step = catalog.bonds.step;
        // The field starts at the smallest purchase allowed and is kept under the key "amount", by
        // which the sending function finds it.
        auto* amount = keptAmountField(body, QStringLiteral("amount"), qs(t.amountLabel()),
                                       displayAmountText(catalog.bonds.minimum, fmt));
        body.add(amount);
        body.addSpacing(6);
        // Cash of 1250 with a step of 100 offers at most 1200. The amount a button passes is
        // rounded once more, as a part of that sum need not be a multiple: 650 becomes 600.
        body.add(new QuickAmounts(
            theme, t, roundDownToStep(cashOf(ctx), step), [amount, &ctx, step](Money m) {
              amount->setAmountText(displayAmountText(roundDownToStep(m, step), fmtOf(ctx)));
            }));
        body.addSpacing(8);
        // All preview figures and the violations come from this one quote of the amount now in the
        // field, so they agree with each other.
        const BondQuote preview = Markets::bondQuote(catalog, *state, *issue, amount->amount(fmt));
        body.add(new KeyValueRow(theme, qs(t.borrowRate()),
                                 qs(rateText(preview.rate, ctx.language().get()))));
        auto* coupon = new KeyValueRow(theme, qs(t.bondCouponPreview()),
                                       qs(fmt.format(preview.coupon)), std::nullopt, true);
        coupon->setObjectName(QStringLiteral("preview.coupon"));
        body.add(coupon);
        auto* total = new KeyValueRow(theme, qs(t.bondTotalCoupons()),
                                      qs(fmt.format(preview.totalCoupons)), theme.status.positive);
        total->setObjectName(QStringLiteral("preview.total"));
        body.add(total);
        body.add(tintedLabel(theme,
                             qs(t.bondMaturityPreview(std::to_string(preview.maturityMonth))),
                             TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
        // Each rule the amount breaks gets its own line, named after the violation's code. The
        // lines only inform; the purchase is still put to runCommand when the form is sent.
        for (const Violation& violation : preview.violations) {
          auto* line =
              new PreviewLine(theme, qs(violationText(t, ctx.terms().get(), violation, fmt)),
                              theme.status.negative);
          line->setObjectName(QStringLiteral("violation:") + qs(violation.code()));
          body.add(line);
        }
      },
      [&ctx, issueId](FormBody& body) {
        // The typed amount is sent as it stands, without rounding to the step, and the result of
        // the command is handed back to the form.
        const Money typed = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
        return runCommand(ctx, &body, Command(kPlayerId, BuyBond{issueId, typed}));
      }};
}

}  // namespace morvane
