#include "panels/auction_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "engine/engine.h"
#include "engine/property.h"
#include "state/run_command.h"
#include "widgets/money_field.h"
#include "state/app_context.h"
#include "state/game_state.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/common.h"
#include "widgets/dialogs.h"

namespace morvane {

namespace {

QWidget* auctionCard(AppContext& context, const Theme& theme, const GameState& state,
                     const Listing& listing, const MoneyFormat& fmt) {
  const AppLocalizations& texts = context.texts();
  const PropertyTypeDef* type = context.catalog().propertyTypes.find(listing.typeId);
  const std::optional<Money> bid = playerBid(listing);

  std::vector<QWidget*> rows;
  if (type)
    rows.push_back(cardText(theme, qs(context.resolve(type->description)), TextStyle::bodySmall,
                            std::nullopt, theme.onSurfaceVariant));
  rows.push_back(new KeyValueRow(theme, qs(texts.auctionMinBid()),
                                 qs(fmt.format(listing.price, false)), std::nullopt, true));
  if (type) {
    auto* value = new KeyValueRow(theme, qs(texts.auctionMarketValue()),
                                  qs(fmt.format(Realty::marketValue(*type, state.world), false)));
    value->setObjectName(QStringLiteral("marketValue:%1").arg(listing.id));
    rows.push_back(value);
  }
  rows.push_back(
      new KeyValueRow(theme, qs(texts.propertyRentLabel()), qs(fmt.format(listing.rent, false))));
  if (bid) {
    auto* yours = new KeyValueRow(theme, qs(texts.auctionYourBid()), qs(fmt.format(*bid, false)),
                                  theme.primary, true);
    yours->setObjectName(QStringLiteral("yourBid:%1").arg(listing.id));
    rows.push_back(yours);
  }
  rows.push_back(cardText(theme, qs(texts.auctionCloses(std::to_string(listing.closesMonth))),
                          TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));

  auto* button = actionButton(theme, QStringLiteral("bid:%1").arg(listing.id),
                              qs(bid ? texts.changeBidButton() : texts.placeBidButton()), true,
                              IconKind::gavel);
  const std::int64_t id = listing.id;
  QObject::connect(button, &QPushButton::clicked, button,
                   [&context, button, id] { openBidDialog(context, button, id); });
  rows.push_back(atEnd(button));

  const QString title = type ? qs(context.resolve(type->name)) : qs(listing.typeId);
  return panelCard(theme, title, nullptr, stack(rows, theme.px(4)));
}

}  // namespace

std::optional<Money> playerBid(const Listing& listing) {
  const auto found = listing.bids.find(kPlayerId);
  if (found == listing.bids.end()) return std::nullopt;
  return found->second;
}

Command BidPreview::command(std::int64_t listingId) const {
  return Command(kPlayerId, PlaceBid{listingId, amount});
}

BidPreview bidPreview(const GameEngine& engine, const GameState& state, std::int64_t listingId,
                      const QString& typed, const MoneyFormat& format) {
  BidPreview p;
  p.amount = parseDisplayAmount(typed, format);
  p.cashIfWon = cashToBuy(engine.catalog(), p.amount, engine.catalog().housing.minDownPaymentPct);
  p.violations = engine.validate(state, p.command(listingId));
  return p;
}

AuctionsTab::AuctionsTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("realty.auctions"));
  start();
}

QWidget* AuctionsTab::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    if (!state || showsLocked(column, theme, texts, *state, "realEstate")) return;
    const MoneyFormat& fmt = ctx.moneyFormat().get();
    const HousingDef& housing = ctx.catalog().housing;

    auto* intro = cardText(theme,
                           qs(texts.auctionBody(fmt.format(housing.auctionEntryFee, false),
                                                std::to_string(housing.minDownPaymentPct),
                                                shortPct(housing.forfeitPct, false))),
                           TextStyle::bodyMedium);
    intro->setObjectName(QStringLiteral("auctionBody"));
    column.addWidget(
        panelCard(theme, qs(texts.tabAuctions()), new InfoButton(ctx, "auction"), intro));

    std::vector<const Listing*> auctions;
    for (const Listing& listing : state->world.listings)
      if (listing.auction) auctions.push_back(&listing);
    std::sort(auctions.begin(), auctions.end(),
              [](const Listing* a, const Listing* b) { return a->id < b->id; });
    if (auctions.empty()) {
      if (const auto next = Realty::nextAuctionMonth(housing, state->month)) {
        auto* none =
            cardText(theme, qs(texts.auctionNone(std::to_string(*next))), TextStyle::bodyMedium);
        none->setObjectName(QStringLiteral("auctionNone"));
        column.addWidget(panelCard(theme, {}, nullptr, none));
      }
    }
    for (const Listing* auction : auctions)
      column.addWidget(auctionCard(ctx, theme, *state, *auction, fmt));
  });
}

void openBidDialog(AppContext& context, QWidget* origin, std::int64_t listingId) {
  const std::shared_ptr<const GameState> state = currentState(context);
  const Listing* listing = state ? findListing(*state, listingId) : nullptr;
  if (!listing) return;
  const MoneyFormat fmt = fmtOf(context);
  const Money minimum = listing->price;
  const QString start = displayAmountText(playerBid(*listing).value_or(minimum), fmt);
  const auto preview = [&context, state, fmt, listingId](FormBody& body) {
    return bidPreview(context.engine(), *state, listingId,
                      body.kept<MoneyField>(QStringLiteral("amount"))->amountText(), fmt);
  };

  showFormDialog(
      context, origin, qs(context.texts().placeBidButton()),
      [&context, fmt, minimum, start, preview](FormBody& body) {
        const Theme& theme = body.theme();
        const AppLocalizations& texts = context.texts();
        auto* field = body.keep(QStringLiteral("amount"), [&] {
          auto* made =
              new MoneyField(context, QStringLiteral("amount"), qs(texts.auctionYourBid()));
          made->setAmountText(start);
          QObject::connect(made, &MoneyField::changed, &body, &FormBody::rebuild);
          return made;
        });
        const BidPreview p = preview(body);
        body.add(new KeyValueRow(theme, qs(texts.auctionMinBid()), qs(fmt.format(minimum, false))));
        body.add(field);
        body.addSpacing(6);
        body.add(new KeyValueRow(theme, qs(texts.bidCashIfWon()),
                                 qs(fmt.format(p.cashIfWon, false)), std::nullopt, true));
        for (const Violation& violation : p.violations)
          body.add(new PreviewLine(theme, qs(violationText(texts, violation, fmt)),
                                   theme.status.negative));
      },
      [&context, preview, listingId](FormBody& body) {
        return runCommand(context, &body, preview(body).command(listingId));
      });
}

}  // namespace morvane
