/*
 * Shows the open property auctions and lets the player place or change a bid. The tab's shapeOf
 * describes what decides the card layout, build creates the cards for it, and the update closures
 * collected from auctionCard write the figures into the existing rows. A card's button opens
 * bidForm, where bidPreview turns the typed text into an amount, the cash needed and the engine's
 * objections. Preview and submission both build their command through BidPreview::command, so the
 * bid that is checked has the same form as the bid that is sent.
 */
#include "panels/auction_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
#include "engine/property.h"
#include "panels/realty_list.h"
#include "state/game_state.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// The open auctions, by listing id.
std::vector<const Listing*> auctionsOf(const GameState& state) {
  // The pointers refer into the given state's listings and are valid only as long as that state
  // is.
  std::vector<const Listing*> auctions;
  for (const Listing& listing : state.world.listings)
    if (listing.auction) auctions.push_back(&listing);
  std::sort(auctions.begin(), auctions.end(),
            [](const Listing* a, const Listing* b) { return a->id < b->id; });
  return auctions;
}

// Creates the rows with empty values and appends one closure to updates that fills them in; the
// caller must register it, or the amounts stay blank. Whether the player has bid is decided here,
// for the extra row and the button's wording, and shapeOf includes the same fact so that a first
// bid changes the shape. A listing whose type is not in the catalog gets no description or market
// value, and its type id serves as the title.
QWidget* auctionCard(AppContext& context, const Theme& theme, const Listing& listing,
                     std::vector<StateUpdate>& updates) {
  const AppLocalizations& texts = context.texts();
  const PropertyTypeDef* type = context.catalog().propertyTypes.find(listing.typeId);
  const bool bid = playerBid(listing).has_value();

  std::vector<QWidget*> rows;
  if (type)
    rows.push_back(textLabel(theme, qs(context.resolve(type->description)), TextStyle::bodySmall,
                             std::nullopt, theme.onSurfaceVariant));
  auto* minimum = new KeyValueRow(theme, qs(texts.auctionMinBid()), {}, std::nullopt, true);
  rows.push_back(minimum);
  KeyValueRow* value = nullptr;
  if (type) {
    value = new KeyValueRow(theme, qs(texts.auctionMarketValue()), {});
    value->setObjectName(QStringLiteral("marketValue:%1").arg(listing.id));
    rows.push_back(value);
  }
  auto* rent = new KeyValueRow(theme, qs(texts.propertyRentLabel()), {});
  rows.push_back(rent);
  KeyValueRow* yours = nullptr;
  if (bid) {
    yours = new KeyValueRow(theme, qs(texts.auctionYourBid()), {}, theme.primary, true);
    yours->setObjectName(QStringLiteral("yourBid:%1").arg(listing.id));
    rows.push_back(yours);
  }
  auto* closes = textLabel(theme, {}, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
  rows.push_back(closes);
  // The closures keep the id and look the listing up in the state they are given, since the
  // listing reference belongs to the state the card was built from.
  const std::int64_t id = listing.id;
  updates.push_back([&context, id, type, minimum, value, rent, yours,
                     closes](const GameState& now) {
    const Listing* shown = findListing(now, id);
    // A listing that has gone leaves the rows as they were last written.
    if (!shown) return;
    const MoneyFormat& fmt = context.moneyFormat().get();
    setRowValue(minimum, qs(fmt.format(shown->price, false)));
    if (value) setRowValue(value, qs(fmt.format(Realty::marketValue(*type, now.world), false)));
    setRowValue(rent, qs(fmt.format(shown->rent, false)));
    // Both tests are needed: the row exists only if there was a bid at build time, and the newer
    // state may no longer hold one.
    if (const auto amount = playerBid(*shown); yours && amount)
      setRowValue(yours, qs(fmt.format(*amount, false)));
    setTextIfChanged(closes, qs(context.texts().auctionCloses(std::to_string(shown->closesMonth))));
  });

  auto* button =
      iconButton(theme, qs(bid ? texts.changeBidButton() : texts.placeBidButton()),
                 ButtonLook::filled, QStringLiteral("bid:%1").arg(listing.id), IconKind::gavel);
  opensForm(context, button, [&context, button, id] { return bidForm(context, button, id); });
  rows.push_back(atEnd(button));

  const QString title = type ? qs(context.resolve(type->name)) : qs(listing.typeId);
  return panelCard(theme, title, nullptr, stack(rows, theme.px(4)));
}

}  // namespace

// Bids are keyed by bidder, so there is at most one per player and listing, and its absence is
// reported as nullopt rather than as a zero amount.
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
  // The amount has to be set before this point: the cash is worked out from it, and p.command
  // below puts it into the bid that the engine validates.
  p.cashIfWon = cashToBuy(engine.catalog(), p.amount, engine.catalog().housing.minDownPaymentPct);
  p.violations = engine.validate(state, p.command(listingId));
  return p;
}

AuctionsTab::AuctionsTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("realty.auctions"));
}

std::optional<QString> AuctionsTab::shapeOf(const GameState& state) const {
  // The lock, which auctions stand and where the player bids, and, with none, when the next
  // one comes; the amounts change in place.
  QString shape = QString::number(state.isUnlocked("realEstate"));
  const std::vector<const Listing*> auctions = auctionsOf(state);
  // The id is followed by a star where the player has bid and by a space where not. Unlocked, with
  // a bid on listing 7 and none on 9, the shape is "1|7*|9 ".
  for (const Listing* auction : auctions)
    shape += QStringLiteral("|%1%2").arg(auction->id).arg(playerBid(*auction) ? u'*' : u' ');
  // The month is part of the shape because build writes it straight into the label, with no update
  // closure to change it later. With no auctions and the next one in month 14, the shape is
  // "1|next 14".
  if (auctions.empty())
    if (const auto next = Realty::nextAuctionMonth(context().catalog().housing, state.month))
      shape += QStringLiteral("|next %1").arg(*next);
  return shape;
}

QWidget* AuctionsTab::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    // The null test must come first, as showsLocked is handed the dereferenced state. In either
    // case nothing further is added to the column.
    if (!state || showsLocked(column, theme, texts, *state, "realEstate")) return;
    const MoneyFormat& fmt = ctx.moneyFormat().get();
    const HousingDef& housing = ctx.catalog().housing;

    auto* intro = textLabel(theme,
                            qs(texts.auctionBody(fmt.format(housing.auctionEntryFee, false),
                                                 std::to_string(housing.minDownPaymentPct),
                                                 shortPct(housing.forfeitPct, false))),
                            TextStyle::bodyMedium);
    intro->setObjectName(QStringLiteral("auctionBody"));
    column.addWidget(
        panelCard(theme, qs(texts.tabAuctions()), new InfoButton(ctx, "auction"), intro));

    const std::vector<const Listing*> auctions = auctionsOf(*state);
    if (auctions.empty()) {
      // With no auction open and no next month known, the introduction stands alone.
      if (const auto next = Realty::nextAuctionMonth(housing, state->month)) {
        auto* none =
            textLabel(theme, qs(texts.auctionNone(std::to_string(*next))), TextStyle::bodyMedium);
        none->setObjectName(QStringLiteral("auctionNone"));
        column.addWidget(panelCard(theme, {}, nullptr, none));
      }
    }
    std::vector<StateUpdate> updates;
    for (const Listing* auction : auctions)
      column.addWidget(auctionCard(ctx, theme, *auction, updates));
    keepUpdated(updates);
  });
}

// Returns nullopt when there is no game state or the listing is no longer in it, so no form is
// described for a vanished auction.
std::optional<FormSpec> bidForm(AppContext& context, QWidget* origin, std::int64_t listingId) {
  const std::shared_ptr<const GameState> state = currentState(context);
  const Listing* listing = state ? findListing(*state, listingId) : nullptr;
  if (!listing) return std::nullopt;
  // The format and the minimum are copied because the form's callbacks run after this function has
  // returned.
  const MoneyFormat fmt = fmtOf(context);
  const Money minimum = listing->price;
  // The field starts from the player's standing bid, or from the minimum when there is none.
  const QString start = displayAmountText(playerBid(*listing).value_or(minimum), fmt);
  // Shared by the form's body and its submission. It holds the state pointer, so the snapshot
  // taken at opening stays alive and the preview is judged against it.
  const auto preview = [&context, state, fmt, listingId](FormBody& body) {
    return bidPreview(context.engine(), *state, listingId,
                      body.kept<MoneyField>(QStringLiteral("amount"))->amountText(), fmt);
  };

  return FormSpec{
      origin, qs(context.texts().placeBidButton()),
      [&context, fmt, minimum, start, preview](FormBody& body) {
        const Theme& theme = body.theme();
        const AppLocalizations& texts = context.texts();
        // Each change in the field rebuilds the body and runs this builder again. Keeping the
        // field under its key preserves the typed text, which a newly made field would reset to
        // start.
        auto* field = body.keep(QStringLiteral("amount"), [&] {
          auto* made =
              new MoneyField(context, QStringLiteral("amount"), qs(texts.auctionYourBid()));
          made->setAmountText(start);
          QObject::connect(made, &MoneyField::changed, &body, &FormBody::rebuild);
          return made;
        });
        // Must follow the keep call, since the preview finds the field by the key "amount".
        const BidPreview p = preview(body);
        body.add(new KeyValueRow(theme, qs(texts.auctionMinBid()), qs(fmt.format(minimum, false))));
        body.add(field);
        body.addSpacing(6);
        body.add(new KeyValueRow(theme, qs(texts.bidCashIfWon()),
                                 qs(fmt.format(p.cashIfWon, false)), std::nullopt, true));
        for (const Violation& violation : p.violations)
          body.add(new PreviewLine(theme,
                                   qs(violationText(texts, context.terms().get(), violation, fmt)),
                                   theme.status.negative));
      },
      [&context, preview, listingId](FormBody& body) {
        // Parses the field again at the moment of sending, so the command carries the text as it
        // stands then.
        return runCommand(context, &body, preview(body).command(listingId));
      }};
}

}  // namespace morvane
