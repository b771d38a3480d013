#include "panels/orders_card.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "finance/valuation.h"
#include "panels/board_card.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/layouts.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

struct ChoiceOf {
  OrderChoice choice;
  OrderSide side;
  OrderKind kind;
  const char* key;
};
constexpr ChoiceOf kChoices[] = {
    {OrderChoice::buyLimit, OrderSide::buy, OrderKind::limit, "orderChoice:buyLimit"},
    {OrderChoice::sellLimit, OrderSide::sell, OrderKind::limit, "orderChoice:sellLimit"},
    {OrderChoice::sellStop, OrderSide::sell, OrderKind::stop, "orderChoice:sellStop"},
};

const ChoiceOf& choiceOf(OrderChoice choice) {
  for (const ChoiceOf& c : kChoices)
    if (c.choice == choice) return c;
  return kChoices[0];
}

std::string choiceLabel(const AppLocalizations& texts, OrderChoice choice) {
  switch (choice) {
    case OrderChoice::buyLimit:
      return texts.orderBuyLimit();
    case OrderChoice::sellLimit:
      return texts.orderSellLimit();
    case OrderChoice::sellStop:
      return texts.orderSellStop();
  }
  return {};
}

// What the dialog keeps between its builds.
struct OrderInputs {
  OrderChoice choice = OrderChoice::buyLimit;
  std::int64_t shares = 1;
};

}  // namespace

std::string orderSideLabel(const AppLocalizations& texts, const TradeOrder& order) {
  if (order.side == OrderSide::buy) return texts.orderSideBuy();
  return order.kind == OrderKind::stop ? texts.orderSideStop() : texts.orderSideSell();
}

std::string tickerOf(const Catalog& catalog, const std::string& stockId) {
  if (const CompanyDef* company = catalog.companies.find(stockId)) return company->ticker;
  if (const EtfDef* etf = catalog.etfs.find(stockId)) return etf->ticker;
  return stockId;
}

QWidget* ordersCard(AppContext& context, const Theme& theme,
                    const std::vector<TradeOrder>& orders) {
  const AppLocalizations& texts = context.texts();
  const MoneyFormat& money = context.moneyFormat().get();
  auto* body = new QWidget;
  auto* column = columnOf(body, theme, 6);
  for (const TradeOrder& order : orders) {
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.px(8));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* line = tintedLabel(
        theme,
        qs(texts.orderLine(orderSideLabel(texts, order), std::to_string(order.shares),
                           tickerOf(context.catalog(), order.stockId), money.format(order.price))),
        TextStyle::bodyMedium, 700);
    line->setObjectName(QStringLiteral("orderLine:") + QString::number(order.id));
    lines->addWidget(line);
    lines->addWidget(tintedLabel(theme, qs(texts.orderExpires(std::to_string(order.expiresMonth))),
                                 TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    row->addLayout(lines, 1);
    auto* cancel = lookButton(qs(texts.cancelOrder()), ButtonLook::text,
                              QStringLiteral("cancelOrder:") + QString::number(order.id));
    const std::int64_t id = order.id;
    QObject::connect(cancel, &QPushButton::clicked, cancel, [&context, cancel, id] {
      runCommand(context, cancel, Command(kPlayerId, CancelOrder{id}));
    });
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    column->addLayout(row);
  }
  auto* card =
      new SectionCard(theme, qs(texts.ordersTitle()), new InfoButton(context, "limit_order"), body);
  card->setObjectName(QStringLiteral("ordersCard"));
  return card;
}

void showOrderDialog(AppContext& context, QWidget* origin, const std::string& stockId,
                     const QString& ticker, std::int64_t shares) {
  const auto state = currentState(context);
  if (!state) return;
  const auto stock = state->world.stocks.find(stockId);
  const Money price = stock == state->world.stocks.end() ? Money(0) : stock->second.price;
  auto inputs = std::make_shared<OrderInputs>();
  inputs->choice = Valuation::sharesOf(state->player(), stockId) > 0 ? OrderChoice::sellStop
                                                                     : OrderChoice::buyLimit;
  inputs->shares = std::max<std::int64_t>(shares, 1);
  const QString priceText = displayAmountText(price, fmtOf(context));
  AppContext* ctx = &context;

  const auto orderOf = [ctx, stockId, inputs](const FormBody& body) {
    const auto* field = body.kept<MoneyField>(QStringLiteral("orderPrice"));
    const ChoiceOf& choice = choiceOf(inputs->choice);
    return PlaceOrder{stockId, choice.side, choice.kind, inputs->shares,
                      field ? field->amount(fmtOf(*ctx)) : Money(0)};
  };

  showFormDialog(
      context, origin, qs(context.texts().orderTitle(ticker.toStdString())),
      [ctx, stockId, inputs, priceText, orderOf](FormBody& body) {
        AppContext& c = *ctx;
        const AppLocalizations& t = c.texts();
        const Theme& theme = body.theme();
        // The kinds are one choice: chips of one parent, one Tab stop on the chosen kind.
        auto* kinds = new QWidget;
        auto* column = new QVBoxLayout(kinds);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(theme.px(6));
        for (const ChoiceOf& option : kChoices) {
          // A choice longer than the form ("Стоп-лосс: продать, если упадёт до") takes a second
          // line rather than being cut at both ends.
          auto* chip = new WrapButton(qs(choiceLabel(t, option.choice)));
          chip->setObjectName(QString::fromLatin1(option.key));
          chip->setProperty("role", "chip");
          chip->setFont(theme.font(TextStyle::labelLarge));
          chip->setCursor(Qt::PointingHandCursor);
          chip->setCheckable(true);
          chip->setChecked(inputs->choice == option.choice);
          const OrderChoice picked = option.choice;
          QObject::connect(chip, &QPushButton::clicked, &body, [inputs, picked, &body] {
            inputs->choice = picked;
            body.rebuild();
          });
          auto* line = new QHBoxLayout;
          line->addWidget(chip);
          line->addStretch(1);
          column->addLayout(line);
        }
        kinds->setContentsMargins(0, 0, 0, theme.px(6));
        body.add(kinds);
        auto* field = keptAmountField(body, QStringLiteral("orderPrice"), qs(t.priceLabel()),
                                      priceText, false);
        body.add(field);

        auto* sharesRow = new QWidget;
        auto* row = new QHBoxLayout(sharesRow);
        row->setContentsMargins(0, theme.px(6), 0, 0);
        row->setSpacing(theme.px(8));
        auto* count = tintedLabel(theme, qs(t.orderSharesLine(std::to_string(inputs->shares))),
                                  TextStyle::bodyLarge, 700);
        count->setObjectName(QStringLiteral("orderShares"));
        row->addWidget(count, 1);
        auto* fewer = iconStepButton(theme, IconKind::minus, QStringLiteral("orderFewer"),
                                     QStringLiteral("-1"));
        fewer->setEnabled(inputs->shares >= 2);
        QObject::connect(fewer, &QPushButton::clicked, &body, [inputs, &body] {
          if (inputs->shares >= 2) --inputs->shares;
          body.rebuild();
        });
        auto* more = iconStepButton(theme, IconKind::plus, QStringLiteral("orderMore"),
                                    QStringLiteral("+1"));
        QObject::connect(more, &QPushButton::clicked, &body, [inputs, &body] {
          ++inputs->shares;
          body.rebuild();
        });
        row->addWidget(fewer);
        row->addWidget(more);
        body.add(sharesRow);

        auto* hint = tintedLabel(
            theme, qs(t.orderHint(static_cast<int>(c.catalog().economy.orders.expiryMonths))),
            TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
        hint->setContentsMargins(0, theme.px(6), 0, 0);
        body.add(hint);

        const auto state = currentState(c);
        if (!state) return;
        const PlaceOrder order = orderOf(body);
        const MoneyFormat format = fmtOf(c);
        int n = 0;
        for (const Violation& violation : c.engine().validate(*state, Command(kPlayerId, order))) {
          auto* line =
              new PreviewLine(theme, qs(violationText(t, c.terms().get(), violation, format)),
                              theme.status.negative);
          line->setObjectName(QStringLiteral("orderProblem:") + QString::number(n++));
          body.add(line);
        }
        if (order.side == OrderSide::sell) {
          const auto lost =
              Valuation::seatsLostBySelling(c.catalog(), state->player(), stockId, order.shares);
          if (!lost.empty()) {
            auto* warning =
                new PreviewLine(theme, qs(t.seatsEndBody(joinedRoleLabels(t, lost).toStdString())),
                                theme.status.caution);
            warning->setObjectName(QStringLiteral("orderSeatsEnd"));
            body.add(warning);
          }
        }
      },
      [ctx, orderOf](FormBody& body) {
        return runCommand(*ctx, &body, Command(kPlayerId, orderOf(body)));
      });
}

}  // namespace morvane
