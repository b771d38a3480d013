/*
 * Shows the homes for sale as cards sorted by price and runs the form that buys one. ListingsTab
 * builds a heading card with the housing index, then a card for each place in the list from
 * forSale, and gathers updaters that rewrite those widgets as the game state moves on. shapeOf
 * condenses what the updaters can't change in place, so it must be kept in step with build. A
 * card's button opens purchaseForm, whose two sliders feed purchasePreview; the figures on the
 * form and the BuyProperty command it sends both come from that preview.
 */
#include "panels/realty_listings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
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
#include "widgets/step_slider.h"

namespace morvane {

namespace {

constexpr std::string_view kHomeLoan = "home";

// Rounds a slider's position to the whole number the command carries, halves away from zero, so
// 24.6 becomes 25. llround has no useful result for NaN or infinity, so those become 0.
std::int64_t wholeOf(double x) {
  return std::isfinite(x) ? std::llround(x) : 0;
}

QString typeName(AppContext& context, const std::string& typeId) {
  if (const PropertyTypeDef* type = context.catalog().propertyTypes.find(typeId))
    return qs(context.resolve(type->name));
  return qs(typeId);
}

// The listings for sale, cheapest first.
std::vector<const Listing*> forSale(const GameState& state) {
  // Listings up for auction are left out. The pointers lead into the state's own listings, so they
  // are good only while that state lives; the callers here use them at once.
  std::vector<const Listing*> listings;
  for (const Listing& listing : state.world.listings)
    if (!listing.auction) listings.push_back(&listing);
  // Listings of equal price keep the state's order, so a tie alone does not swap the contents of
  // two cards.
  std::stable_sort(listings.begin(), listings.end(),
                   [](const Listing* a, const Listing* b) { return a->price < b->price; });
  return listings;
}

// A listing's figures, which follow the housing index from month to month.
struct ListingFigures {
  QString price;
  QString rent;
  QString upkeep;
};

ListingFigures listingFigures(AppContext& context, const Listing& listing) {
  const AppLocalizations& texts = context.texts();
  const MoneyFormat& fmt = context.moneyFormat().get();
  // Gross yearly yield as a fraction: twelve rents over the price, so a rent of 1,000 on a price
  // of 200,000 gives 0.06. A price of zero or less gives 0 instead of a division by zero.
  const double yield = listing.price.isPositive() ? static_cast<double>(listing.rent.value()) * 12 /
                                                        static_cast<double>(listing.price.value())
                                                  : 0;
  const Money upkeep = yearlyCostsMonthly(context.catalog(), listing.typeId, listing.price);
  return {qs(fmt.format(listing.price, false)),
          qs(texts.listingRent(fmt.format(listing.rent, false),
                               ltrRun(pct(yield, 1), context.language().get()))),
          qs(texts.listingUpkeep(fmt.format(upkeep, false)))};
}

// A listing's card; its figures are kept up to date by what it adds to `updates`.
QString artKey(const std::string& typeId) {
  return QStringLiteral("buildings/property_") + qs(typeId);
}

QString typeDescription(AppContext& context, const std::string& typeId) {
  const PropertyTypeDef* type = context.catalog().propertyTypes.find(typeId);
  return type ? qs(context.resolve(type->description)) : QString();
}

// The card of the listing at this place in the list. A new listing in its place, as every few
// months brings, is written into the same card: its kind, picture, figures and keys.
QWidget* listingCard(AppContext& context, const Theme& theme, const Listing& listing,
                     std::size_t place, std::vector<StateUpdate>& updates) {
  const ListingFigures figures = listingFigures(context, listing);

  std::vector<QWidget*> facts;
  QLabel* about = textLabel(theme, typeDescription(context, listing.typeId), TextStyle::bodySmall,
                            std::nullopt, theme.onSurfaceVariant);
  about->setVisible(!about->text().isEmpty());
  QLabel* price = textLabel(theme, figures.price, TextStyle::titleLarge, 800);
  QLabel* rent = textLabel(theme, figures.rent, TextStyle::bodyMedium);
  QLabel* upkeep =
      textLabel(theme, figures.upkeep, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
  facts.insert(facts.end(), {about, price, rent, upkeep});
  auto* art = new WithArt(context.artIndexPtr(), context.bundle(), artKey(listing.typeId),
                          theme.px(72), stack(facts, theme.px(4)));

  auto* buy = iconButton(theme, qs(context.texts().buyPropertyButton()), ButtonLook::filled,
                         QString(), IconKind::key);
  // The form opens for the id the button carries at the click, not the one it had when built,
  // since write may have put another listing in this card by then.
  opensForm(context, buy, [&context, buy] {
    return purchaseForm(context, buy, buy->property("listingId").toLongLong());
  });
  auto* card = new SectionCard(theme, typeName(context, listing.typeId), nullptr,
                               stack({art, atEnd(buy)}, theme.px(10)));
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QLabel* title = card->titleLabel();

  // Brings the card to a listing by one of two paths. If the button already carries this id, the
  // three figures alone are refreshed. Otherwise the id, object names, title, description and
  // picture key are written as well. The widgets are captured as bare pointers, so this function
  // must not be called once the card is gone.
  const auto write = [&context, card, title, about, art, price, rent, upkeep,
                      buy](const Listing& now) {
    const std::int64_t id = now.id;
    // A property that was never set reads as 0, so on a new card a listing with id 0 would look
    // already written. The empty object name marks a card that has not been filled yet.
    if (buy->property("listingId").toLongLong() == id && !buy->objectName().isEmpty()) {
      const ListingFigures next = listingFigures(context, now);
      setTextIfChanged(price, next.price);
      setTextIfChanged(rent, next.rent);
      setTextIfChanged(upkeep, next.upkeep);
      return;
    }
    buy->setProperty("listingId", QVariant::fromValue<qlonglong>(id));
    buy->setObjectName(QStringLiteral("buyListing:%1").arg(id));
    price->setObjectName(QStringLiteral("listingPrice:%1").arg(id));
    if (title) setTextIfChanged(title, typeName(context, now.typeId));
    setTextIfChanged(about, typeDescription(context, now.typeId));
    about->setVisible(!about->text().isEmpty());
    // A picture can be exchanged here but not added, as image() may be null. That is why shapeOf
    // records which listings have one.
    if (art->image()) art->image()->setKey(artKey(now.typeId));
    const ListingFigures next = listingFigures(context, now);
    setTextIfChanged(price, next.price);
    setTextIfChanged(rent, next.rent);
    setTextIfChanged(upkeep, next.upkeep);
  };
  write(listing);
  // The updater keeps the place, not the listing, and looks the listing up in the state it is
  // given, as pointers into an older state may be gone. The bounds test covers a list that has
  // become shorter than the column of cards.
  updates.push_back([write, place](const GameState& state) {
    const std::vector<const Listing*> listings = forSale(state);
    if (place < listings.size()) write(*listings[place]);
  });
  return card;
}

// The label above a slider with the glossary's note beside it.
QWidget* labelWithInfo(AppContext& context, const Theme& theme, const QString& text,
                       const std::string& glossaryId) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme.px(6));
  layout->addWidget(textLabel(theme, text, TextStyle::bodyMedium, 700), 1);
  layout->addWidget(new InfoButton(context, glossaryId));
  return row;
}

}  // namespace

Command PurchasePreview::command(std::int64_t listingId) const {
  return Command(kPlayerId, BuyProperty{listingId, downPct, tenure});
}

// Works the figures out in the order they depend on one another: whole percent and tenure, then
// the loan with its quote and instalment, then the cash flow, and last the violations, which are
// asked for the finished command.
PurchasePreview purchasePreview(const GameEngine& engine, const GameState& state,
                                const Listing& listing, double downPct, double tenure) {
  const Catalog& catalog = engine.catalog();
  PurchasePreview p;
  p.downPct = wholeOf(downPct);
  p.tenure = wholeOf(tenure);
  p.price = listing.price;
  p.closingCosts = Realty::buyCosts(catalog, listing.price);
  p.cashNeeded = cashToBuy(catalog, listing.price, p.downPct);
  // The loan is what the down payment leaves open: with 40,000 down on a price of 200,000 it is
  // 160,000. When nothing is left open, quote stays empty and the instalment stays zero.
  p.loan = listing.price - Realty::downPayment(listing.price, p.downPct);
  if (p.loan.isPositive()) {
    p.quote = Lending::loanQuote(catalog, state, kHomeLoan, p.loan, p.tenure, false, true);
    p.instalment = p.quote->emi;
  }
  p.upkeep = yearlyCostsMonthly(catalog, listing.typeId, listing.price);
  // A rent of 900 with an upkeep of 250 and an instalment of 700 gives -50, and the form then adds
  // its caution line. Without a loan it is rent less upkeep.
  p.cashFlow = listing.rent - p.upkeep - p.instalment;
  p.violations = engine.validate(state, p.command(listing.id));
  return p;
}

// A minimum of 20 gives (100 - 20) / 5 = 16 steps; 97 gives 3 / 5 = 0, and a minimum above 100 is
// held at 0 too.
int downPaymentDivisions(std::int64_t minDownPaymentPct) {
  // Integer division keeps steps of 5 from a minimum that is a multiple of 5; a minimum of
  // 96 % or more leaves no step, and the slider then stands still at that minimum.
  return static_cast<int>(std::max<std::int64_t>(0, (100 - minDownPaymentPct) / 5));
}

ListingsTab::ListingsTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("realty.listings"));
}

// With the feature unlocked, the index rising and three listings of which the first two have a
// picture, the shape is "1|1|110". One listing fewer makes the text shorter, and so a different
// shape.
std::optional<QString> ListingsTab::shapeOf(const GameState& state) const {
  // The lock, how many listings stand and which of them have a picture, and the index's
  // direction, which gives its line its colour. Which listing stands where changes in place:
  // every few months all of them are new.
  const std::int64_t tenths = housingChange(state.world.housingIndex).tenths;
  QString shape = QString::number(state.isUnlocked("realEstate")) + u'|' +
                  QString::number((tenths > 0) - (tenths < 0)) + u'|';
  const std::shared_ptr<const ArtIndex> art = context().artIndexPtr();
  for (const Listing* listing : forSale(state))
    shape += art && art->has(artKey(listing->typeId)) ? u'1' : u'0';
  return shape;
}

QWidget* ListingsTab::build(const GameState* state, const Theme& theme) {
  return cardColumn(theme, [&](QVBoxLayout& column) {
    AppContext& ctx = context();
    const AppLocalizations& texts = ctx.texts();
    if (!state || showsLocked(column, theme, texts, *state, "realEstate")) return;
    const HousingDef& housing = ctx.catalog().housing;

    const HousingChange change = housingChange(state->world.housingIndex);
    auto* index =
        textLabel(theme, qs(texts.housingIndexLine(ltrRun(change.text, ctx.language().get()))),
                  TextStyle::bodyMedium, 700, gainColor(theme, static_cast<double>(change.tenths)));
    index->setObjectName(QStringLiteral("housingIndex"));
    auto* intro = textLabel(
        theme, qs(texts.realtyIntro(shortPct(housing.buyCostsPct), shortPct(housing.sellCostsPct))),
        TextStyle::bodyMedium);
    column.addWidget(panelCard(theme, qs(texts.tabListings()), new InfoButton(ctx, "rental_yield"),
                               stack({intro, index}, theme.px(8))));
    std::vector<StateUpdate> updates;
    // This updater changes the words but not the colour: the colour follows the sign of the
    // change, and a new sign gives a new shape.
    updates.push_back([this, index](const GameState& game) {
      setTextIfChanged(
          index, qs(context().texts().housingIndexLine(ltrRun(
                     housingChange(game.world.housingIndex).text, context().language().get()))));
    });

    const std::vector<const Listing*> listings = forSale(*state);
    if (listings.empty()) {
      auto* none = textLabel(theme, qs(texts.listingsNone()), TextStyle::bodyMedium);
      none->setObjectName(QStringLiteral("listingsNone"));
      column.addWidget(panelCard(theme, {}, nullptr, none));
    }
    for (std::size_t place = 0; place < listings.size(); ++place)
      column.addWidget(listingCard(ctx, theme, *listings[place], place, updates));
    keepUpdated(updates);
  });
}

std::optional<FormSpec> purchaseForm(AppContext& context, QWidget* origin, std::int64_t listingId) {
  const std::shared_ptr<const GameState> state = currentState(context);
  if (!state) return std::nullopt;
  const Listing* found = findListing(*state, listingId);
  if (!found) return std::nullopt;
  // Copied, because the functions below run after this one has returned. The state is captured as
  // a shared pointer for the same reason, so the form goes on reckoning with the game as it stood
  // when the form opened.
  const Listing listing = *found;
  const MoneyFormat fmt = fmtOf(context);
  const Terms terms = context.terms().get();
  const double minimum = static_cast<double>(context.catalog().housing.minDownPaymentPct);
  const QString title =
      qs(context.texts().buyPropertyTitle(typeName(context, listing.typeId).toStdString()));

  // Reads both sliders by their keys, so they must have been made in this body first. Confirming
  // calls it again and so sends what the sliders say at that moment.
  const auto preview = [&context, state, listing](FormBody& body) {
    return purchasePreview(context.engine(), *state, listing,
                           body.kept<StepSlider>(QStringLiteral("downPayment"))->current(),
                           body.kept<StepSlider>(QStringLiteral("tenure"))->current());
  };

  return FormSpec{
      origin, title,
      [&context, fmt, terms, minimum, preview](FormBody& body) {
        const Theme& theme = body.theme();
        const AppLocalizations& texts = context.texts();
        const StatusColors& status = theme.status;
        // Makes a slider through keep, under a key by which preview finds it again. Moving the
        // slider rebuilds the form, and a fresh slider each time would lose its position, so start
        // matters only when the slider is first made.
        const auto slider = [&body, &theme](const QString& key, double min, double max,
                                            int divisions, double start) {
          return body.keep(key, [&] {
            auto* made = new StepSlider(theme, min, max, divisions, start);
            made->setObjectName(key);
            QObject::connect(made, &StepSlider::moved, &body, &FormBody::rebuild);
            return made;
          });
        };
        auto* down = slider(QStringLiteral("downPayment"), minimum, 100,
                            downPaymentDivisions(static_cast<std::int64_t>(minimum)), minimum);
        // Made even when no loan is needed, since preview reads it regardless. Its 20 divisions
        // from 60 to 300 are steps of 12 months.
        auto* tenure = slider(QStringLiteral("tenure"), kTenureMin, kTenureMax, kTenureDivisions,
                              static_cast<double>(kPurchaseTenure));
        const PurchasePreview p = preview(body);
        const auto row = [&body, &theme](const std::string& label, const std::string& value,
                                         std::optional<QColor> colour = std::nullopt,
                                         bool bold = false) {
          body.add(new KeyValueRow(theme, qs(label), qs(value), colour, bold));
        };

        body.add(textLabel(theme, qs(fmt.format(p.price, false)), TextStyle::titleLarge, 800));
        body.addSpacing(8);
        body.add(labelWithInfo(context, theme,
                               qs(texts.downPaymentLabel(std::to_string(p.downPct) + "%")),
                               "leverage"));
        body.add(down);
        const bool financed = p.loan.isPositive();
        if (financed) {
          body.add(textLabel(theme,
                             qs(texts.labelValue(texts.tenureLabel(),
                                                 texts.depositTenure(static_cast<int>(p.tenure)))),
                             TextStyle::bodyMedium, 700));
          body.add(tenure);
        }
        body.addSpacing(6);
        row(texts.cashNeededLabel(), fmt.format(p.cashNeeded, false), std::nullopt, true);
        row(texts.closingCostsLabel(), fmt.format(p.closingCosts, false));
        if (financed) {
          row(texts.homeLoanLabel(), fmt.format(p.loan, false));
          if (p.quote && p.quote->rate)
            row(texts.borrowRate(), rateText(*p.quote->rate, context.language().get()));
          row(terms.emi(), fmt.format(p.instalment), std::nullopt, true);
          row(texts.borrowTotalInterest(),
              fmt.format(p.quote ? p.quote->totalInterest : Money(), false), status.negative);
        }
        row(texts.cashFlowLabel(), fmt.format(p.cashFlow, false, true),
            gainColor(theme, static_cast<double>(p.cashFlow.value())), true);
        if (p.cashFlow.isNegative())
          body.add(new PreviewLine(
              theme, qs(Terms::capitalized(texts.cashFlowNegative(terms.inText(terms.emi())))),
              status.caution));
        for (const Violation& violation : p.violations)
          body.add(new PreviewLine(theme, qs(violationText(texts, terms, violation, fmt)),
                                   status.negative));
      },
      [&context, preview, id = listing.id](FormBody& body) {
        return runCommand(context, &body, preview(body).command(id));
      }};
}

}  // namespace morvane
