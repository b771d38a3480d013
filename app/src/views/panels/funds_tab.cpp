/*
 * Shows the mutual funds as a list of cards and builds the two forms that trade them.
 * FundsTab::build lays out a card per fund; fundCard makes the widgets once and adds an update
 * that writes the changing figures into them from the state it is given. An update adds or removes
 * no widgets, so shapeOf has to cover the conditions under which fundCard creates them. The
 * buttons open investForm or redeemForm, whose first function builds the body and whose second
 * sends the command. Buying, redeeming and stopping a plan go through runCommand; nothing here
 * changes the game state directly.
 */
#include "panels/funds_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "panels/market_figures.h"
#include "state/session.h"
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
#include "widgets/sparkline.h"
#include "widgets/step_slider.h"
#include "widgets/tag.h"

namespace morvane {

namespace {

const QColor kRiskFilled = QColor::fromRgba(0xFFE76F51);
const QColor kPlanIcon = QColor::fromRgba(0xFF2A9D8F);

// Five dots, as many filled as the fund's risk.
class RiskDots final : public QWidget {
 public:
  RiskDots(const Theme& theme, std::int64_t risk) : risk_(risk), track_(theme.track) {
    dot_ = theme.px(10);
    gap_ = theme.px(4);
    // Five dots and the four gaps between them: with dots of 10 and gaps of 4 pixels, 66 by 10.
    setFixedSize(5 * dot_ + 4 * gap_, dot_);
    setAccessibleName(QString::number(risk) + QStringLiteral("/5"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 1; i <= 5; ++i) {
      p.setBrush(i <= risk_ ? kRiskFilled : track_);
      // Right to left, the first dot takes slot 4 and the fifth slot 0, so the filled dots start
      // at the right edge.
      const int slot = rtl ? 5 - i : i - 1;
      p.drawEllipse(QRect(slot * (dot_ + gap_), 0, dot_, dot_));
    }
  }

 private:
  std::int64_t risk_;
  QColor track_;
  int dot_;
  int gap_;
};

// The pointer leads into the catalog's own list and holds only as long as that list does; an
// unknown id gives null, which callers must check.
const GlossaryEntry* glossaryEntry(const Catalog& catalog, std::string_view id) {
  for (const GlossaryEntry& entry : catalog.glossary)
    if (entry.id == id) return &entry;
  return nullptr;
}

QString planTitle(AppContext& context, const std::string& term) {
  const Terms& terms = context.terms().get();
  return qs(Terms::capitalized(context.texts().startSip(terms.inText(term))));
}

// The card of a fund, its figures written by the update it adds to `updates`.
QWidget* fundCard(AppContext& context, const Theme& theme, const GameState& state,
                  const FundDef& fund, std::vector<StateUpdate>& updates) {
  const AppLocalizations& texts = context.texts();
  const QString id = qs(fund.id);

  auto* body = new QWidget;
  auto* column = columnOf(body, theme);

  auto* head = new QWidget;
  auto* headFlow = new FlowLayout(head, theme.px(8));
  headFlow->setLastAtEnd(true);
  headFlow->addWidget(tintedLabel(theme, keepKanaWordsWhole(qs(context.resolve(fund.name))),
                                  TextStyle::titleMedium, 800));
  headFlow->addWidget(new Tag(theme, qs(fundKindLabel(texts, fund.kind))));
  column->addWidget(head);
  column->addSpacing(theme.px(6));
  column->addWidget(tintedLabel(theme, qs(context.resolve(fund.description)), TextStyle::bodySmall,
                                std::nullopt, theme.onSurfaceVariant));
  column->addSpacing(theme.px(10));

  // The chart beside the facts while they keep room for a label and its figure side by side;
  // below them in a narrow card, so that no fact is squeezed.
  auto* factsBox = new QWidget;
  auto* factsRow = new BesideLayout(factsBox, theme.px(12));
  factsRow->setMainAtLeast(theme.px(200));
  auto* facts = new QWidget;
  auto* factColumn = columnOf(facts, theme);
  auto* navRow = new KeyValueRow(theme, qs(texts.navLabel()), QString());
  factColumn->addWidget(navRow);
  auto* yearRow = new KeyValueRow(theme, qs(texts.returnYear()), QString());
  factColumn->addWidget(yearRow);
  factColumn->addWidget(new KeyValueRow(theme, qs(texts.expenseRatio()),
                                        qs(fixedDecimals(fund.expenseRatioPct, 2)) + u'%'));
  auto* riskRow = new QHBoxLayout;
  riskRow->setContentsMargins(0, theme.px(3), 0, theme.px(3));
  riskRow->setSpacing(0);
  riskRow->addWidget(tintedLabel(theme, qs(texts.riskLabel()) + u' ', TextStyle::bodyMedium,
                                 std::nullopt, theme.onSurfaceVariant, false));
  riskRow->addWidget(new RiskDots(theme, fund.risk), 0, Qt::AlignVCenter);
  riskRow->addStretch(1);
  factColumn->addLayout(riskRow);
  factsRow->addWidget(facts);
  // Starts without values, like the NAV and year rows with their empty texts; the update below
  // fills them.
  auto* line = new Sparkline(theme, {}, 90, 44);
  factsRow->addWidget(line);
  column->addWidget(factsBox);

  // Built from the catalog's fund alone, not from the game state, so the update has no need to
  // write it again.
  const QString exitLine =
      fund.exitLoadPct > 0
          ? qs(texts.exitLoad(
                ltrRun(shortPercentText(fund.exitLoadPct).toStdString(), context.language().get()),
                static_cast<int>(fund.exitLoadMonths)))
          : qs(texts.noExitLoad());
  column->addWidget(
      tintedLabel(theme, exitLine, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));

  const PlayerState& player = state.player();
  const std::int64_t units = Valuation::unitsOf(player, fund.id);
  QLabel* holding = nullptr;
  QLabel* gainLabel = nullptr;
  // Both labels stay null without units, and the update tests for that. shapeOf records whether
  // units are above 0, so a first purchase or a full redemption changes the shape.
  if (units > 0) {
    column->addWidget(dividerLine(theme, 20));
    holding = tintedLabel(theme, QString(), TextStyle::bodyMedium, 800);
    column->addWidget(holding);
    gainLabel = tintedLabel(theme, QString(), TextStyle::bodyMedium);
    gainLabel->setObjectName(QStringLiteral("fundGain:") + id);
    column->addWidget(gainLabel);
  }

  // The plans' rows in the order of the player's list; the shape of the tab holds their ids.
  std::vector<QLabel*> plans;
  for (const Sip& sip : player.sips) {
    if (sip.fundId != fund.id) continue;
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.px(6));
    auto* icon = new QLabel;
    icon->setPixmap(paintedIcon(IconKind::refresh, kPlanIcon).pixmap(theme.px(18), theme.px(18)));
    row->addWidget(icon);
    // Left empty here: the update writes amount and installments. The labels gather in list order
    // because the update finds them by position, not by plan id.
    plans.push_back(tintedLabel(theme, QString(), TextStyle::bodyMedium));
    row->addWidget(plans.back(), 1);
    auto* stop = lookButton(qs(texts.stop()), ButtonLook::text,
                            QStringLiteral("stopSip:") + QString::number(sip.id));
    // Copied out because the loop's reference points into the state of this build, while the click
    // comes later.
    const std::int64_t sipId = sip.id;
    QObject::connect(stop, &QPushButton::clicked, stop, [&context, stop, sipId] {
      runCommand(context, stop, Command(kPlayerId, StopSip{sipId}));
    });
    row->addWidget(stop);
    column->addLayout(row);
  }

  column->addSpacing(theme.px(8));
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, theme.px(8));
  auto* invest = wrapButton(qs(texts.invest()), ButtonLook::filled, QStringLiteral("invest:") + id);
  // The form callbacks and the update each hold their own copy of the id, so none of them depends
  // on the reference to the fund.
  const std::string fundId = fund.id;
  opensForm(context, invest,
            [&context, invest, fundId] { return investForm(context, invest, fundId, false); });
  flow->addWidget(invest);
  // This lock is part of the shape too; without it there, unlocking plans would not bring up the
  // button.
  if (state.isUnlocked("funds.sip")) {
    auto* plan = wrapButton(planTitle(context, context.terms().get().sipShort()), ButtonLook::tonal,
                            QStringLiteral("sip:") + id);
    opensForm(context, plan,
              [&context, plan, fundId] { return investForm(context, plan, fundId, true); });
    flow->addWidget(plan);
  }
  if (units > 0) {
    auto* redeem =
        wrapButton(qs(texts.redeem()), ButtonLook::outlined, QStringLiteral("redeem:") + id);
    opensForm(context, redeem,
              [&context, redeem, fundId] { return redeemForm(context, redeem, fundId); });
    flow->addWidget(redeem);
  }
  column->addWidget(buttons);

  // The update keeps the theme by pointer, the context by reference and the widgets by plain
  // pointers, so it may run only while all of them exist.
  const Theme* look = &theme;
  StateUpdate update = [&context, look, fundId, navRow, yearRow, line, holding, gainLabel,
                        plans](const GameState& now) {
    const AppLocalizations& t = context.texts();
    const MoneyFormat& money = context.moneyFormat().get();
    const auto world = now.world.funds.find(fundId);
    // A fund that the world doesn't list shows a NAV of 0 and an empty history rather than
    // failing.
    const FundState* fundState = world == now.world.funds.end() ? nullptr : &world->second;
    // Gives the reference below something lasting to bind to when there is no fund state, and
    // spares a copy of the history when there is.
    static const std::vector<double> kNone;
    const std::vector<double>& history = fundState ? fundState->history : kNone;
    setRowValue(navRow, qs(money.format(Money::fromDouble(fundState ? fundState->nav : 0))));
    const double year = yearReturn(history);
    setRowValue(yearRow, qs(ltrRun(signedPct(year), context.language().get())),
                gainColor(*look, year));
    // The year's return above is worked out from the whole history; only the chart is cut to the
    // last points.
    line->setValues(lastPoints(history, 24));
    const PlayerState& me = now.player();
    if (holding) {
      const Money value = Valuation::fundValue(now, me, fundId);
      const Money invested = Valuation::fundInvested(me, fundId);
      // Gain is the present value less the sum invested: 1200 against 1000 gives 200, a loss comes
      // out negative. The label's colour follows this same figure.
      const Money gain = value - invested;
      setTextIfChanged(
          holding, qs(t.holdingUnits(fundUnitsText(Valuation::unitsOf(me, fundId)).toStdString(),
                                     money.format(value))));
      setTextIfChanged(gainLabel,
                       qs(t.investedGain(money.format(invested), money.format(gain, true, true))));
      tint(gainLabel, gainColor(*look, static_cast<double>(gain.value())));
    }
    // Walks the plans with the same filter and order as the loop that made the labels, so the
    // second plan of this fund meets the second label. The bound on `next` keeps a longer list
    // from running past the labels.
    std::size_t next = 0;
    for (const Sip& sip : me.sips) {
      if (sip.fundId != fundId || next >= plans.size()) continue;
      setTextIfChanged(plans[next++],
                       qs(t.sipDetail(money.format(sip.amount), std::to_string(sip.installments))));
    }
  };
  updates.push_back(std::move(update));

  auto* card = new SectionCard(theme, QString(), nullptr, body);
  card->setObjectName(QStringLiteral("fund:") + id);
  return card;
}

}  // namespace

// Ties keep the order in which the catalog lists its ids, which is why the sort has to be a stable
// one. Every id must be present in the catalog's funds, since at() throws otherwise.
std::vector<std::string> fundsByRisk(const Catalog& catalog) {
  std::vector<std::string> ids = catalog.fundIds();
  std::stable_sort(ids.begin(), ids.end(), [&catalog](const std::string& a, const std::string& b) {
    return catalog.funds.at(a).risk < catalog.funds.at(b).risk;
  });
  return ids;
}

std::int64_t redeemUnits(std::int64_t held, double fraction) {
  if (held <= 0) return 0;
  const auto chosen = static_cast<std::int64_t>(std::llround(static_cast<double>(held) * fraction));
  // Clamping needs a lower bound no greater than the upper one; the early return for an empty
  // holding ensures that held is at least 1 here.
  return std::clamp<std::int64_t>(chosen, 1, held);
}

FundsTab::FundsTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("market.funds"));
}

// Without a game the page stays empty, and while the funds are locked it shows only the lock. Both
// cases return before any update is registered, so keepUpdated sees only updates whose cards
// exist.
QWidget* FundsTab::build(const GameState* state, const Theme& theme) {
  AppContext& ctx = context();
  auto* content = new QWidget;
  auto* column = pageColumnOf(content, theme, 12);
  if (!state) return content;
  if (!state->isUnlocked("funds")) {
    column->addWidget(new Locked(theme, ctx.texts()));
    return content;
  }
  column->addWidget(new InfoButton(ctx, "mutual_fund"), 0, Qt::AlignTrailing);
  std::vector<StateUpdate> updates;
  for (const std::string& id : fundsByRisk(ctx.catalog()))
    column->addWidget(fundCard(ctx, theme, *state, ctx.catalog().funds.at(id), updates));
  // Handed over once, after the loop, so that one list covers all the cards.
  keepUpdated(updates);
  // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
  column->addStretch(1);
  return content;
}

// With both locks open, three funds of which the second is held, and plan 3 in fund "f", the shape
// reads "11|010|f:3". Anything that decides whether fundCard creates a widget belongs in it;
// amounts, NAVs and installments stay out, because the update writes those into existing labels.
std::optional<QString> FundsTab::shapeOf(const GameState& state) const {
  // The locks, which cards show a holding, and each plan's place.
  QString shape = QString::number(state.isUnlocked("funds")) +
                  QString::number(state.isUnlocked("funds.sip")) + u'|';
  const PlayerState& player = state.player();
  for (const std::string& id : context().catalog().fundIds())
    shape += Valuation::unitsOf(player, id) > 0 ? u'1' : u'0';
  // The id matters as well as the fund: each stop button is bound to one plan, so replacing a plan
  // by another has to change the shape.
  for (const Sip& sip : player.sips)
    shape += u'|' + qs(sip.fundId) + u':' + QString::number(sip.id);
  return shape;
}

// ---- Dialogs -------------------------------------------------------------------------------

std::optional<FormSpec> investForm(AppContext& context, QWidget* origin, const std::string& fundId,
                                   bool plan) {
  const FundDef* fund = context.catalog().funds.find(fundId);
  if (!fund) return std::nullopt;
  const AppLocalizations& texts = context.texts();
  const QString name = qs(context.resolve(fund->name));
  const QString title =
      (plan ? planTitle(context, context.terms().get().sip()) : qs(texts.invest())) +
      QStringLiteral(" · ") + name;
  // Both functions of the form run after this call has returned. They hold the context by pointer,
  // so it must outlive the form, and the fund id and plan flag by copy.
  AppContext* ctx = &context;
  return FormSpec{
      origin, title,
      [ctx, fundId, plan](FormBody& body) {
        AppContext& c = *ctx;
        const AppLocalizations& t = c.texts();
        const MoneyFormat format = fmtOf(c);
        if (plan) {
          if (const GlossaryEntry* entry = glossaryEntry(c.catalog(), "sip"))
            body.add(tintedLabel(body.theme(), qs(c.resolve(entry->text)), TextStyle::bodySmall,
                                 std::nullopt, body.theme().onSurfaceVariant));
        }
        body.addSpacing(8);
        // The confirmation looks the field up under this same key, so the two must change
        // together.
        auto* amount = keptAmountField(body, QStringLiteral("amount"),
                                       qs(plan ? t.installment() : t.amountLabel()));
        body.add(amount);
        body.addSpacing(6);
        // A quick amount is written into the field as text, so the preview and the confirmation
        // read it the same way as a typed one.
        body.add(new QuickAmounts(body.theme(), t, cashOf(c), [amount, format](Money m) {
          amount->setAmountText(displayAmountText(m, format));
        }));
        const auto state = currentState(c);
        // Read while the body is being built, so the preview shows the amount as it stood at that
        // build.
        const Money typed = amount->amount(format);
        // The preview needs a game, an amount of at least Money(1), units above 0 and a NAV to
        // quote. If one is missing the line is left out, while the rest of the form remains.
        if (state && typed >= Money(1)) {
          const std::int64_t units = Trading::unitsFor(c.catalog(), *state, fundId, typed);
          const auto world = state->world.funds.find(fundId);
          if (units > 0 && world != state->world.funds.end()) {
            auto* preview = new PreviewLine(
                body.theme(),
                qs(t.unitsPreview(fundUnitsText(units).toStdString(),
                                  format.format(Money::fromDouble(world->second.nav)))));
            preview->setObjectName(QStringLiteral("unitsPreview"));
            body.add(preview);
          }
        }
      },
      [ctx, fundId, plan](FormBody& body) {
        // The amount is read afresh on confirmation rather than taken from the preview; a missing
        // field counts as 0.
        const auto* field = body.kept<MoneyField>(QStringLiteral("amount"));
        const Money amount = field ? field->amount(fmtOf(*ctx)) : Money(0);
        return plan ? runCommand(*ctx, &body, Command(kPlayerId, StartSip{fundId, amount}))
                    : runCommand(*ctx, &body, Command(kPlayerId, BuyFund{fundId, amount}));
      }};
}

// Opens nothing when the catalog has no such fund.
void showInvestDialog(AppContext& context, QWidget* origin, const std::string& fundId, bool plan) {
  if (auto form = investForm(context, origin, fundId, plan)) showForm(context, std::move(*form));
}

std::optional<FormSpec> redeemForm(AppContext& context, QWidget* origin,
                                   const std::string& fundId) {
  const FundDef* fund = context.catalog().funds.find(fundId);
  // Fetched once and shared by every build of the form, unlike in investForm, so that the holding,
  // NAV and exit fee come from the same state.
  const auto kept = currentState(context);
  if (!fund || !kept) return std::nullopt;
  const std::int64_t held = Valuation::unitsOf(kept->player(), fundId);
  const QString title =
      qs(context.texts().redeem()) + QStringLiteral(" · ") + qs(context.resolve(fund->name));
  AppContext* ctx = &context;
  // The redeemed units, as the last build chose them, for the confirmation.
  auto chosen = std::make_shared<std::int64_t>(redeemUnits(held, 1.0));
  return FormSpec{
      origin, title,
      [ctx, fundId, kept, held, chosen](FormBody& body) {
        AppContext& c = *ctx;
        const AppLocalizations& t = c.texts();
        const Theme& theme = body.theme();
        const MoneyFormat format = fmtOf(c);
        // Moving the slider rebuilds the body, which has to find the same slider again: a new one
        // each time would lose the position and break off the drag. The function passed in only
        // makes and connects it.
        auto* slider = body.keep(QStringLiteral("redeemShare"), [&] {
          auto* made = new StepSlider(theme, 0.01, 1.0, std::nullopt, 1.0);
          made->setObjectName(QStringLiteral("redeemShare"));
          QObject::connect(made, &StepSlider::moved, &body, &FormBody::rebuild);
          return made;
        });
        *chosen = redeemUnits(held, slider->current());
        // Shows the units chosen beside the whole holding. The figures below all derive from this
        // rounded count, not from the slider's fraction, so they agree with what is redeemed.
        auto* count =
            tintedLabel(theme, fundUnitsText(*chosen) + QStringLiteral(" / ") + fundUnitsText(held),
                        TextStyle::titleMedium, 800);
        count->setObjectName(QStringLiteral("redeemUnits"));
        body.add(count);
        body.add(slider);
        const auto world = kept->world.funds.find(fundId);
        // Without a NAV the value comes to nothing, and the form still opens.
        const double nav = world == kept->world.funds.end() ? 0 : world->second.nav;
        const Money value = Valuation::unitsValue(*chosen, nav);
        body.add(new KeyValueRow(theme, qs(t.amountLabel()), qs(format.format(value))));
        // With a value of 1000 and a fee of 10, the fee gets its own row and the proceeds are 990;
        // without a fee the row is left out and the proceeds equal the value.
        const Money fee = Trading::exitLoad(c.catalog(), *kept, kept->player(), fundId, *chosen);
        if (fee > Money(0)) {
          auto* row = new KeyValueRow(theme, qs(t.exitLoadPreview("")), qs(format.format(fee)),
                                      theme.status.negative);
          row->setObjectName(QStringLiteral("exitFee"));
          body.add(row);
        }
        auto* proceeds = new PreviewLine(theme, qs(t.proceeds(format.format(value - fee))));
        proceeds->setObjectName(QStringLiteral("proceeds"));
        body.add(proceeds);
      },
      [ctx, fundId, chosen](FormBody& body) {
        // Sends the unit count of the last build instead of working it out again, so the command
        // matches the figures on screen.
        return runCommand(*ctx, &body, Command(kPlayerId, RedeemFund{fundId, *chosen}));
      }};
}

// Opens nothing without a game or for an unknown fund.
void showRedeemDialog(AppContext& context, QWidget* origin, const std::string& fundId) {
  if (auto form = redeemForm(context, origin, fundId)) showForm(context, std::move(*form));
}

}  // namespace morvane
