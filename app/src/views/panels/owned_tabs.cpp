#include "panels/owned_tabs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "engine/property.h"
#include "state/game_state.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/art_images.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"
#include "widgets/tag.h"

namespace morvane {

namespace {

// The broker's fee of a business sale, as the engine charges it.
constexpr std::string_view kBrokerFee = "10%";

template <typename Record>
std::vector<const Record*> byId(const std::vector<Record>& records) {
  std::vector<const Record*> sorted;
  for (const Record& r : records)
    sorted.push_back(&r);
  std::sort(sorted.begin(), sorted.end(),
            [](const Record* a, const Record* b) { return a->id < b->id; });
  return sorted;
}

std::string propertyName(AppContext& context, const std::string& typeId) {
  const PropertyTypeDef* type = context.catalog().propertyTypes.find(typeId);
  return type ? context.resolve(type->name) : typeId;
}

std::string businessName(AppContext& context, const std::string& businessId) {
  const BusinessDef* def = context.catalog().businesses.find(businessId);
  return def ? context.resolve(def->name) : businessId;
}

// Asks first, then sends the command from the tab, which outlives the confirmation unless the
// panel closes under it.
void confirmThenRun(AppContext& context, QWidget* tab, const std::string& question,
                    Command command) {
  QPointer<QWidget> guard(tab);
  showConfirm(context, tab, qs(question), [&context, guard, command] {
    if (guard) runCommand(context, guard, command);
  });
}

template <typename Record>
const Record* withId(const std::vector<Record>& records, std::int64_t id) {
  const auto found =
      std::find_if(records.begin(), records.end(), [id](const Record& r) { return r.id == id; });
  return found == records.end() ? nullptr : &*found;
}

}  // namespace

const Loan* linkedLoan(const PlayerState& player, const Property& property) {
  if (!property.loanId) return nullptr;
  for (const Loan& loan : player.loans)
    if (loan.id == *property.loanId) return &loan;
  return nullptr;
}

std::string sellPropertyQuestion(const AppLocalizations& texts, const Catalog& catalog,
                                 const PlayerState& player, const Property& property,
                                 const std::string& name, const MoneyFormat& format) {
  const Money net = Realty::propertySaleNet(catalog, player, property);
  if (net.isNegative()) return texts.sellPropertyUnderwater(name, format.format(-net, false));
  return texts.sellPropertyConfirm(name, shortPct(catalog.housing.sellCostsPct),
                                   format.format(net, false));
}

std::string sellBusinessQuestion(const AppLocalizations& texts, const OwnedBusiness& business,
                                 const std::string& name, const MoneyFormat& format) {
  return texts.sellBusinessConfirm(name, format.format(business.value, false), kBrokerFee,
                                   format.format(Lending::businessSaleNet(business), false));
}

// --- My property ----------------------------------------------------------------------------

MyPropertyTab::MyPropertyTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("realty.mine"));
}

std::optional<QString> MyPropertyTab::shapeOf(const GameState& state) const {
  // Which homes, each with or without its loan and tenant; the figures change in place.
  const PlayerState* player = firstPlayer(&state);
  if (!player) return QString();
  QString shape = QStringLiteral("p");
  for (const Property* property : byId(player->properties))
    shape += QStringLiteral("|%1%2%3")
                 .arg(property->id)
                 .arg(linkedLoan(*player, *property) ? u'L' : u' ')
                 .arg(property->tenanted ? u'T' : u' ');
  return shape;
}

QWidget* MyPropertyTab::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    const PlayerState* player = firstPlayer(state);
    if (!player) return;
    const StatusColors& status = theme.status;

    if (player->properties.empty()) {
      auto* none = textLabel(theme, qs(texts.myPropertyNone()), TextStyle::bodyMedium);
      none->setObjectName(QStringLiteral("myPropertyNone"));
      column.addWidget(panelCard(theme, {}, nullptr, none));
      return;
    }
    std::vector<StateUpdate> updates;
    for (const Property* property : byId(player->properties)) {
      const bool linked = linkedLoan(*player, *property) != nullptr;
      auto* tag = property->tenanted ? new Tag(theme, qs(texts.tenantedTag()), status.positive)
                                     : new Tag(theme, qs(texts.vacantTag()), status.caution);
      const QString id = QString::number(property->id);
      tag->setObjectName(QStringLiteral("occupancy:") + id);

      std::vector<QWidget*> rows;
      auto* worth = textLabel(theme, {}, TextStyle::titleLarge, 800);
      rows.push_back(new WithArt(ctx.artIndexPtr(), ctx.bundle(),
                                 QStringLiteral("buildings/property_") + qs(property->typeId),
                                 theme.px(48), worth));
      auto* bought = new KeyValueRow(theme, qs(texts.propertyBoughtLabel()), {});
      bought->setObjectName(QStringLiteral("bought:") + id);
      rows.push_back(bought);
      auto* rent = new KeyValueRow(theme, qs(texts.propertyRentLabel()), {});
      rows.push_back(rent);
      auto* costs = new KeyValueRow(theme, qs(texts.propertyCostsLabel()), {}, status.negative);
      rows.push_back(costs);
      KeyValueRow* left = nullptr;
      if (linked) {
        left = new KeyValueRow(theme, qs(texts.propertyLoanLabel()), {}, status.negative);
        left->setObjectName(QStringLiteral("loanLeft:") + id);
        rows.push_back(left);
      }
      auto* equity =
          new KeyValueRow(theme, qs(texts.propertyEquityLabel()), {}, std::nullopt, true);
      equity->setObjectName(QStringLiteral("equity:") + id);
      rows.push_back(equity);
      const std::int64_t propertyId = property->id;
      const Theme* drawn = &theme;
      updates.push_back([this, drawn, propertyId, worth, bought, rent, costs, left,
                         equity](const GameState& now) {
        const PlayerState* owner = firstPlayer(&now);
        const Property* home = owner ? withId(owner->properties, propertyId) : nullptr;
        if (!home) return;
        const MoneyFormat& fmt = context().moneyFormat().get();
        const Money gain = home->value - home->purchasePrice;
        const Loan* loan = linkedLoan(*owner, *home);
        const Money owed = loan ? loan->outstanding : Money();
        setTextIfChanged(worth, qs(fmt.format(home->value, false)));
        setRowValue(
            bought,
            qs(fmt.format(home->purchasePrice, false) + " (" + fmt.format(gain, false, true) + ")"),
            gainColor(*drawn, static_cast<double>(gain.value())));
        setRowValue(rent, qs(fmt.format(home->rent, false)));
        setRowValue(
            costs, qs(fmt.format(yearlyCostsMonthly(context().catalog(), home->typeId, home->value),
                                 false)));
        if (left) setRowValue(left, qs(fmt.format(owed, false)));
        setRowValue(equity, qs(fmt.format(home->value - owed, false)));
      });

      auto* sell = lookButton(qs(texts.sellButton()), ButtonLook::outlined,
                              QStringLiteral("sellProperty:") + id);
      connect(sell, &QPushButton::clicked, this, [this, propertyId] {
        AppContext& c = context();
        const auto now = currentState(c);
        const PlayerState* owner = firstPlayer(now.get());
        const Property* found = owner ? withId(owner->properties, propertyId) : nullptr;
        if (!found) return;
        confirmThenRun(c, this,
                       sellPropertyQuestion(c.texts(), c.catalog(), *owner, *found,
                                            propertyName(c, found->typeId), c.moneyFormat().get()),
                       Command(kPlayerId, SellProperty{propertyId}));
      });
      rows.push_back(atEnd(sell));
      column.addWidget(
          panelCard(theme, qs(propertyName(ctx, property->typeId)), tag, stack(rows, theme.px(4))));
    }
    keepUpdated(updates);
  });
}

// --- Businesses -----------------------------------------------------------------------------

BusinessTab::BusinessTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("realty.business"));
}

std::optional<QString> BusinessTab::shapeOf(const GameState& state) const {
  // The lock and which businesses the player owns; the figures and prices change in place.
  const PlayerState* player = firstPlayer(&state);
  if (!player) return QString();
  QString shape = QString::number(state.isUnlocked("business"));
  for (const OwnedBusiness* business : byId(player->businesses))
    shape += u'|' + QString::number(business->id);
  return shape;
}

QWidget* BusinessTab::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    const PlayerState* player = firstPlayer(state);
    if (!player) return;
    if (showsLocked(column, theme, texts, *state, "business")) return;
    const StatusColors& status = theme.status;
    const Catalog& catalog = ctx.catalog();
    const Theme* drawn = &theme;
    std::vector<StateUpdate> updates;

    column.addWidget(panelCard(theme, qs(texts.tabBusiness()), new InfoButton(ctx, "business"),
                               textLabel(theme, qs(texts.businessIntro()), TextStyle::bodyMedium)));

    if (!player->businesses.empty()) {
      std::vector<QWidget*> entries;
      for (const OwnedBusiness* business : byId(player->businesses)) {
        const QString id = QString::number(business->id);
        std::vector<QWidget*> rows;
        rows.push_back(
            textLabel(theme, qs(businessName(ctx, business->typeId)), TextStyle::bodyMedium, 700));
        auto* last = new KeyValueRow(theme, qs(texts.businessLastProfit()), {});
        last->setObjectName(QStringLiteral("lastProfit:") + id);
        rows.push_back(last);
        auto* average = new KeyValueRow(theme, qs(texts.businessAvgProfit()), {});
        rows.push_back(average);
        auto* worth = new KeyValueRow(theme, qs(texts.businessSaleValue()), {}, std::nullopt, true);
        rows.push_back(worth);
        const std::int64_t ownedId = business->id;
        updates.push_back([this, drawn, ownedId, last, average, worth](const GameState& now) {
          const PlayerState* owner = firstPlayer(&now);
          const OwnedBusiness* shown = owner ? withId(owner->businesses, ownedId) : nullptr;
          if (!shown) return;
          const MoneyFormat& fmt = context().moneyFormat().get();
          setRowValue(last, qs(fmt.format(shown->lastProfit, false, true)),
                      gainColor(*drawn, static_cast<double>(shown->lastProfit.value())));
          setRowValue(average, qs(fmt.format(shown->avgProfit, false)));
          setRowValue(worth, qs(fmt.format(shown->value, false)));
        });
        auto* sell = lookButton(qs(texts.sellButton()), ButtonLook::outlined,
                                QStringLiteral("sellBusiness:") + id);
        connect(sell, &QPushButton::clicked, this, [this, ownedId] {
          AppContext& c = context();
          const auto now = currentState(c);
          const PlayerState* owner = firstPlayer(now.get());
          const OwnedBusiness* found = owner ? withId(owner->businesses, ownedId) : nullptr;
          if (!found) return;
          confirmThenRun(c, this,
                         sellBusinessQuestion(c.texts(), *found, businessName(c, found->typeId),
                                              c.moneyFormat().get()),
                         Command(kPlayerId, SellBusiness{ownedId}));
        });
        rows.push_back(atEnd(sell));
        entries.push_back(stack(rows, theme.px(2)));
      }
      std::vector<QWidget*> spaced;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) spaced.push_back(dividerLine(theme, 13));
        spaced.push_back(entries[i]);
      }
      column.addWidget(panelCard(theme, qs(texts.myBusinessesTitle()), nullptr, stack(spaced)));
    }

    for (const std::string& businessId : catalog.businessIds()) {
      const BusinessDef& def = catalog.businesses.at(businessId);
      std::vector<QWidget*> facts;
      facts.push_back(textLabel(theme, qs(ctx.resolve(def.description)), TextStyle::bodySmall,
                                std::nullopt, theme.onSurfaceVariant));
      auto* profitLine = textLabel(theme, {}, TextStyle::bodyMedium);
      profitLine->setObjectName(QStringLiteral("profit:") + qs(businessId));
      facts.push_back(profitLine);
      facts.push_back(textLabel(
          theme,
          qs(texts.businessRiskLine(ltrRun(pct(def.failureChanceAnnual, 0), ctx.language().get()))),
          TextStyle::bodyMedium));
      auto* effort =
          def.wellbeingPerMonth < 0
              ? textLabel(
                    theme,
                    qs(texts.businessHandsOn(ltrRun(
                        "\u2212" + std::to_string(-def.wellbeingPerMonth), ctx.language().get()))),
                    TextStyle::bodyMedium, 700, status.caution)
              : textLabel(theme, qs(texts.businessManaged()), TextStyle::bodyMedium, 700,
                          status.positive);
      effort->setObjectName(QStringLiteral("effort:") + qs(businessId));
      facts.push_back(effort);
      auto* art = new WithArt(ctx.artIndexPtr(), ctx.bundle(),
                              QStringLiteral("buildings/business_") + qs(businessId), theme.px(72),
                              stack(facts, theme.px(4)));

      auto* buy =
          wrapButton({}, ButtonLook::filled, QStringLiteral("buyBusiness:") + qs(businessId));
      updates.push_back([this, &def, profitLine, buy](const GameState& now) {
        const AppLocalizations& words = context().texts();
        const MoneyFormat& fmt = context().moneyFormat().get();
        setTextIfChanged(profitLine, qs(words.businessProfitLine(fmt.format(
                                         Realty::businessProfitMean(def, now.world), false))));
        const QString price = qs(words.buyBusinessButton(
            fmt.format(Realty::businessPrice(context().catalog(), now, def), false)));
        if (buy->text() != price) buy->setText(price);
      });
      connect(buy, &QPushButton::clicked, this, [this, businessId] {
        runCommand(context(), this, Command(kPlayerId, BuyBusiness{businessId}));
      });
      column.addWidget(panelCard(theme, qs(ctx.resolve(def.name)), nullptr,
                                 stack({art, atEnd(buy)}, theme.px(10))));
    }
    keepUpdated(updates);
  });
}

}  // namespace morvane
