/*
 * Lists the player's loans as cards and runs the two forms that take a new loan or pay one down
 * early. The page is laid out once for each set of loans, and the updates registered along the way
 * write the balances, rates and button states from each later state. Each form is a builder and a
 * submit step that share the player's choices through one pointer. A changed choice is stored
 * there first and the body then rebuilt, so the builder quotes afresh from it. The submit step
 * reads the same choices and the kept amount field, and sends them as a command.
 */
#include "panels/bank_loans.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/money_field.h"
#include "widgets/shapes.h"
#include "widgets/step_slider.h"

namespace morvane {

namespace {

// A round mark in the theme's colours, so the choice reads on a dark card too.
QString radioSheet(const Theme& theme) {
  // The name includes the alpha, so a translucent theme colour keeps its transparency in the
  // sheet.
  const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
  const int side = theme.px(18);
  // Each arg call replaces the lowest-numbered marker still left, so the calls must follow the
  // order of the numbers; %4 serves both width and height. The checked gradient holds the primary
  // colour to 0.45 of the radius and is transparent from 0.5 on, which leaves a soft-edged dot
  // inside the ring.
  return QStringLiteral(
             "QRadioButton { color: %1; spacing: %2px; padding: %3px 0px; }"
             "QRadioButton::indicator { width: %4px; height: %4px; border-radius: %5px;"
             " border: %6px solid %7; background: transparent; }"
             "QRadioButton::indicator:checked { border-color: %8; background: qradialgradient("
             "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %8, stop:0.45 %8, stop:0.5 "
             "transparent); }")
      .arg(css(theme.onSurface))
      .arg(theme.px(10))
      .arg(theme.px(6))
      .arg(side)
      .arg(side / 2)
      .arg(theme.px(2))
      .arg(css(theme.onSurfaceVariant), css(theme.primary));
}

}  // namespace

// With a range of 12 to 60 months, 72 becomes 60 and 6 becomes 12. The upper bound is raised to
// the lower one first because std::clamp is undefined when its bounds are reversed. NaN is caught
// separately since it compares false with both bounds and would pass through the clamp, so it
// gives the shortest term.
double clampTerm(double months, const LoanProductDef& product) {
  const double low = static_cast<double>(product.minTenure);
  const double high = std::max(low, static_cast<double>(product.maxTenure));
  return std::isnan(months) ? low : std::clamp(months, low, high);
}

// Adding a half before the floor turns 13.5 into 14 and 13.4 into 13. The term has to be finite,
// as clampTerm leaves it, because casting NaN to an integer is undefined.
std::int64_t wholeMonths(double months) {
  return static_cast<std::int64_t>(std::floor(months + 0.5));
}

// The integer division drops the remainder: 12 to 60 months gives 48 / 3 = 16, 12 to 37 gives 8,
// and 12 to 14 gives 0. A maximum below the minimum also ends at 0 instead of a negative count.
int termDivisions(const LoanProductDef& product) {
  return static_cast<int>(std::max<std::int64_t>(0, (product.maxTenure - product.minTenure) / 3));
}

// A principal of 100000 with 75000 outstanding gives 1 - 0.75 = 0.25. The floor of 1 on the
// principal avoids a division by zero, and the clamp keeps the bar empty when more is owed than
// was borrowed, as 120000 on 100000 would give -0.2.
double repaidShare(const Loan& loan) {
  const double principal = static_cast<double>(std::max<std::int64_t>(loan.principal.value(), 1));
  return std::clamp(1.0 - static_cast<double>(loan.outstanding.value()) / principal, 0.0, 1.0);
}

LoansTab::LoansTab(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("loansTab"));
}

// The ids in list order are the whole shape, so a loan taken or closed changes it while a falling
// balance does not. The space after each id keeps loans 1 and 12 ("1 12 ") apart from 11 and 2
// ("11 2 "). Without loans the result is an empty string, which is still a value and not nullopt.
std::optional<QString> LoansTab::shapeOf(const GameState& state) const {
  QString shape;
  for (const Loan& loan : state.player().loans)
    shape += QStringLiteral("%1 ").arg(loan.id);
  return shape;
}

// Labels whose values change are created empty and get their text from the updates. Whatever
// decides which widgets exist must also show in shapeOf, or the layout would stay behind the
// state; for the loan cards that is the list of ids.
void LoansTab::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  const Catalog& catalog = ctx.catalog();
  const PlayerState& player = state.player();

  if (player.loans.empty()) {
    auto* none = new SectionCard(
        theme, {}, nullptr, textLabel(theme, qs(texts.loansNone()), TextStyle::bodyMedium, 700));
    none->setObjectName(QStringLiteral("loans.none"));
    column.addWidget(none);
    column.addSpacing(theme.px(12));
  }
  for (const Loan& loan : player.loans) {
    // The update and the prepay button hold the id and not the loan, since a later state may have
    // moved or dropped that entry.
    const std::int64_t id = loan.id;
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto* outstanding = textLabel(theme, {}, TextStyle::titleLarge, 800, theme.status.negative);
    outstanding->setObjectName(QStringLiteral("outstanding:%1").arg(id));
    bodyColumn->addWidget(outstanding);
    auto* detail =
        textLabel(theme, {}, TextStyle::bodyMedium, std::nullopt, theme.onSurfaceVariant);
    bodyColumn->addWidget(detail);
    bodyColumn->addSpacing(theme.px(4));
    auto* bar = new FillBar(theme, 0, theme.status.positive, 6, 4);
    bar->setObjectName(QStringLiteral("repaid:%1").arg(id));
    bodyColumn->addWidget(bar);
    // The update looks the loan up again in the state it is given. It holds bare pointers to this
    // card's labels and bar, so it must not outlive them.
    keepUpdated([this, id, outstanding, detail, bar](const GameState& now) {
      const auto& loans = now.player().loans;
      const auto found =
          std::find_if(loans.begin(), loans.end(), [id](const Loan& l) { return l.id == id; });
      // A loan that has gone leaves the last values standing; the card itself goes with the
      // rebuild that the changed shape calls for.
      if (found == loans.end()) return;
      const MoneyFormat& fmt = context().moneyFormat().get();
      setTextIfChanged(outstanding, qs(fmt.format(found->outstanding)));
      setTextIfChanged(detail, qs(context().texts().loanDetail(
                                   rateText(found->rate, context().language().get()),
                                   context().terms().get().emi(), fmt.format(found->emi),
                                   static_cast<int>(found->monthsLeft))));
      // Only the fill moves here, so the bar is handed its own colour back.
      bar->set(repaidShare(*found), bar->colour());
    });
    bodyColumn->addSpacing(theme.px(8));
    auto* prepay = iconButton(theme, qs(texts.prepay()), ButtonLook::tonal,
                              QStringLiteral("prepay:%1").arg(id), IconKind::piggyBank);
    // The form is made when the lambda runs, not when the card is laid out, so it starts from the
    // balance of that moment and gives nothing if the loan has been closed.
    opensForm(context(), prepay, [this, id] { return prepayForm(id); });
    bodyColumn->addWidget(prepay, 0, Qt::AlignTrailing);
    column.addWidget(
        new SectionCard(theme, qs(ctx.resolve(loan.label)), new InfoButton(ctx, "emi"), body));
    column.addSpacing(theme.px(12));
  }

  // Without a personal loan in the content there is nothing to offer.
  if (!catalog.loanProducts.find("personal")) return;
  // The card takes its description and its limit from the personal product alone, while the form
  // behind the button can list further products.
  auto* borrow = new QWidget;
  auto* borrowColumn = new QVBoxLayout(borrow);
  borrowColumn->setContentsMargins(0, 0, 0, 0);
  borrowColumn->setSpacing(0);
  borrowColumn->addWidget(
      textLabel(theme, qs(ctx.resolve(catalog.loanProducts.find("personal")->description)),
                TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
  borrowColumn->addSpacing(theme.px(6));
  auto* dti = textLabel(theme, {}, TextStyle::bodyMedium, 600);
  dti->setObjectName(QStringLiteral("loans.dti"));
  borrowColumn->addWidget(dti);
  borrowColumn->addSpacing(theme.px(8));
  auto* button =
      iconButton(theme, {}, ButtonLook::filled, QStringLiteral("borrow"), IconKind::plus);
  opensForm(context(), button, [this] { return borrowForm(); });
  // The product is looked up again on each update, so no pointer into the catalog is carried from
  // one state to the next.
  keepUpdated([this, dti, button](const GameState& now) {
    const LoanProductDef* personal = context().catalog().loanProducts.find("personal");
    if (!personal) return;
    const AppLocalizations& t = context().texts();
    const MoneyFormat& fmt = context().moneyFormat().get();
    const PlayerState& p = now.player();
    const Money allowed = Lending::dtiLimit(*personal, p);
    setTextIfChanged(dti, qs(t.dtiLabel(fmt.format(Valuation::monthlyEmis(p), false),
                                        fmt.format(allowed, false))));
    // A locked button stays in view, disabled and with the locked text. Since the update sets
    // both, unlocking "loans" needs no rebuild of the page and no change of shape.
    const bool unlocked = now.isUnlocked("loans");
    const QString label = unlocked ? qs(t.borrow()) : qs(t.lockedFeature());
    if (button->text() != label) button->setText(label);
    button->setEnabled(unlocked);
  });
  borrowColumn->addWidget(button, 0, Qt::AlignLeading);
  column.addWidget(
      new SectionCard(theme, qs(texts.borrowTitle()), new InfoButton(ctx, "dti"), borrow));
}

// Gives nothing without a running game. The offered products are read once, on opening, while the
// quote and its violations are worked out again on each rebuild from the state of that moment.
std::optional<FormSpec> LoansTab::borrowForm() {
  AppContext& ctx = context();
  const auto state = currentState(ctx);
  if (!state) return std::nullopt;
  const Catalog& catalog = ctx.catalog();
  // The choices that have to survive a rebuild of the body. The builder, its handlers and the
  // submit step all hold the same instance, so the product and term last quoted are the ones sent.
  struct Form {
    std::vector<std::string> offered;
    std::string product;
    double term = 12;
    int generation = 0;  // a new term slider for each product, placed at the term of the moment
  };
  auto form = std::make_shared<Form>();
  // The last product offered starts out chosen.
  form->offered = Lending::offeredLoanProducts(catalog, state->player());
  form->product = form->offered.back();

  return FormSpec{
      this, qs(ctx.texts().borrowTitle()),
      [&ctx, &catalog, form](FormBody& body) {
        const AppLocalizations& t = ctx.texts();
        const MoneyFormat& fmt = fmtOf(ctx);
        const Theme& theme = body.theme();
        const auto now = currentState(ctx);
        if (!now) return;
        const LoanProductDef* product = catalog.loanProducts.find(form->product);
        // The clamp comes before the slider and the quote, so both see a term the product allows.
        // Changing from a product of up to 60 months to one of up to 36 turns a term of 60 into
        // 36, and going back leaves it at 36 because the result is stored.
        if (product) form->term = clampTerm(form->term, *product);

        // With a single product there is nothing to choose, so the chips are left out.
        if (form->offered.size() > 1) {
          body.add(textLabel(theme, qs(t.loanProduct()), TextStyle::bodyMedium, 700));
          body.addSpacing(6);
          auto* chips = new QWidget;
          auto* flow = new FlowLayout(chips, theme.px(6));
          for (const std::string& id : form->offered) {
            const LoanProductDef* offered = catalog.loanProducts.find(id);
            const QString name = offered ? qs(ctx.resolve(offered->name)) : qs(id);
            auto* chip = chipButton(theme, name, QStringLiteral("product:") + qs(id), true,
                                    id == form->product);
            // The id is captured by copy because the handler runs long after the loop. Only a
            // change of product raises the generation, so pressing the chosen chip again keeps the
            // slider in place.
            QObject::connect(chip, &QPushButton::clicked, &body, [&body, form, id] {
              if (form->product != id) {
                form->product = id;
                ++form->generation;
              }
              body.rebuild();
            });
            flow->addWidget(chip);
          }
          body.add(chips);
          body.addSpacing(6);
        }
        if (product) {
          body.add(textLabel(theme, qs(ctx.resolve(product->description)), TextStyle::bodySmall,
                             std::nullopt, theme.onSurfaceVariant));
          // The capacity comes from the state of this rebuild, so it follows the player's holdings
          // while the form is open.
          if (product->securedBy == "fd") {
            const Money capacityAmount = Lending::fdLoanCapacity(catalog, now->player());
            auto* capacity = new PreviewLine(
                theme,
                qs(ctx.terms().get().fill(t.fdLoanCapacity(fmt.format(capacityAmount), "{fd}"))));
            capacity->setObjectName(QStringLiteral("preview.capacity"));
            body.add(capacity);
          }
        }
        body.addSpacing(8);
        // The field is kept under the key "amount", so what was typed survives the rebuilds, and
        // the submit step finds it by that same key.
        auto* amount = keptAmountField(body, QStringLiteral("amount"), qs(t.amountLabel()));
        body.add(amount);
        body.addSpacing(8);

        // The slider's value can be fractional. The term line and the quote share this rounded
        // figure, and the submit step rounds the same stored term with the same function, so the
        // months sent match the months shown.
        const std::int64_t months = wholeMonths(form->term);
        auto* termLine = textLabel(
            theme, qs(t.labelValue(t.tenureLabel(), t.depositTenure(static_cast<int>(months)))),
            TextStyle::bodyMedium, 600);
        termLine->setObjectName(QStringLiteral("termLine"));
        body.add(termLine);
        if (product) {
          // The slider is kept under a key with the generation, since each move rebuilds the body
          // and a fresh slider would break off the drag. A new product changes the key, say from
          // "term:0" to "term:1", and so gets a slider with its own range.
          auto* slider = body.keep(QStringLiteral("term:%1").arg(form->generation), [&] {
            auto* made = new StepSlider(theme, static_cast<double>(product->minTenure),
                                        static_cast<double>(product->maxTenure),
                                        termDivisions(*product), form->term);
            made->setObjectName(QStringLiteral("term"));
            // The term is stored before the rebuild, because the rebuild reads it for the term
            // line and the quote.
            QObject::connect(made, &StepSlider::moved, &body, [&body, form](double value) {
              form->term = value;
              body.rebuild();
            });
            return made;
          });
          body.add(slider);
        }

        const Money typed = amount->amount(fmt);
        // The quote is asked for even while the amount is empty, so the rate can already show; the
        // figures that depend on an amount wait for a positive one.
        const LoanQuote quote = Lending::loanQuote(catalog, *now, form->product, typed, months);
        if (quote.rate) {
          auto* rate = new KeyValueRow(theme, qs(t.borrowRate()),
                                       qs(rateText(*quote.rate, ctx.language().get())));
          rate->setObjectName(QStringLiteral("quote.rate"));
          body.add(rate);
        }
        if (typed.isPositive()) {
          auto* emi = new KeyValueRow(theme, qs(ctx.terms().get().emi()), qs(fmt.format(quote.emi)),
                                      std::nullopt, true);
          emi->setObjectName(QStringLiteral("quote.emi"));
          body.add(emi);
          auto* interest =
              new KeyValueRow(theme, qs(t.borrowTotalInterest()),
                              qs(fmt.format(quote.totalInterest)), theme.status.negative);
          interest->setObjectName(QStringLiteral("quote.interest"));
          body.add(interest);
          auto* fee = new KeyValueRow(theme, qs(t.borrowFee()), qs(fmt.format(quote.fee)));
          fee->setObjectName(QStringLiteral("quote.fee"));
          body.add(fee);
        }
        // While less than Money(1) is typed only "belowMinimum" is held back; any other violation
        // shows at once, before an amount is entered.
        for (const Violation& violation : quote.violations) {
          // Nothing typed yet is not a mistake to point out.
          if (violation.code() == "belowMinimum" && typed < Money(1)) continue;
          auto* line =
              new PreviewLine(theme, qs(violationText(t, ctx.terms().get(), violation, fmt)),
                              theme.status.negative);
          line->setObjectName(QStringLiteral("violation:") + qs(violation.code()));
          body.add(line);
        }
      },
      [&ctx, form](FormBody& body) {
        // The amount is read from the field at the moment of sending, together with the shared
        // product and term, and not from the last quote. Violations listed in the body are not
        // consulted here.
        const Money typed = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
        return runCommand(
            ctx, &body,
            Command(kPlayerId, TakeLoan{form->product, typed, wholeMonths(form->term)}));
      }};
}

// Gives nothing without a running game or when no loan has this id, so the caller has to be ready
// for an empty result.
std::optional<FormSpec> LoansTab::prepayForm(std::int64_t loanId) {
  AppContext& ctx = context();
  const auto state = currentState(ctx);
  if (!state) return std::nullopt;
  const auto& loans = state->player().loans;
  const auto found =
      std::find_if(loans.begin(), loans.end(), [loanId](const Loan& l) { return l.id == loanId; });
  if (found == loans.end()) return std::nullopt;
  // A copy, because the builder runs again after this function has returned and must not refer
  // into the list of loans. The previews therefore reckon from the loan as it stood on opening,
  // while the command carries only its id.
  const Loan loan = *found;
  // Shared by the radio buttons, the preview and the submit step, so the mode previewed is the
  // mode sent.
  auto mode = std::make_shared<PrepayMode>(PrepayMode::reduceTenure);

  return FormSpec{
      this, qs(ctx.texts().prepayTitle(ctx.resolve(loan.label))),
      [&ctx, loan, mode](FormBody& body) {
        const AppLocalizations& t = ctx.texts();
        const MoneyFormat& fmt = fmtOf(ctx);
        const Terms& terms = ctx.terms().get();
        const Theme& theme = body.theme();
        const Catalog& catalog = ctx.catalog();

        body.add(textLabel(theme,
                           qs(fmt.format(loan.outstanding)) + QStringLiteral(" · ") +
                               qs(rateText(loan.rate, ctx.language().get())),
                           TextStyle::bodyMedium, 600));
        body.addSpacing(8);
        auto* amount = keptAmountField(body, QStringLiteral("amount"), qs(t.amountLabel()));
        body.add(amount);
        body.addSpacing(6);
        // The limit is the smaller of the debt and the cash, with negative cash counted as none:
        // 800 owed and 500 in hand gives 500, and an overdrawn player gets nothing to pick.
        body.add(new QuickAmounts(
            theme, t, loan.outstanding.min(cashOf(ctx).max(Money())),
            [amount, &ctx](Money m) { amount->setAmountText(displayAmountText(m, fmtOf(ctx))); }));
        body.addSpacing(8);
        const std::string emiInText = terms.inText(terms.emi());
        const struct {
          PrepayMode value;
          const char* key;
          std::string text;
        } choices[] = {
            {PrepayMode::reduceTenure, "mode:reduceTenure",
             Terms::capitalized(t.prepayReduceTenure(emiInText))},
            {PrepayMode::reduceEmi, "mode:reduceEmi",
             Terms::capitalized(t.prepayReduceEmi(emiInText))},
        };
        // The radio buttons are made anew on each rebuild, and the shared mode decides which one
        // is checked.
        for (const auto& choice : choices) {
          auto* radio = new QRadioButton(qs(choice.text));
          radio->setObjectName(QString::fromLatin1(choice.key));
          radio->setFont(theme.font(TextStyle::bodyMedium));
          radio->setChecked(*mode == choice.value);
          radio->setCursor(Qt::PointingHandCursor);
          radio->setStyleSheet(radioSheet(theme));
          const PrepayMode value = choice.value;
          // The clicked signal comes from a press and not from setChecked, so setting the initial
          // mark cannot set off another rebuild. The value is copied since the table of choices
          // ends with this call.
          QObject::connect(radio, &QRadioButton::clicked, &body, [&body, mode, value] {
            *mode = value;
            body.rebuild();
          });
          body.add(radio);
        }

        const Money paid = amount->amount(fmt);
        const Money rest = loan.outstanding - paid;
        // With 500 owed, 200 typed leaves 300 and previews the remaining loan, while 500 or more
        // leaves under Money(1) and shows the closing note. An empty amount shows neither.
        if (paid.isPositive() && rest >= Money(1)) {
          QString preview;
          // One mode holds the instalment and works out the months, the other holds the months and
          // works out the instalment. If monthsToRepay has no answer, the preview falls back to
          // the months left now.
          if (*mode == PrepayMode::reduceTenure) {
            const auto months = Finance::monthsToRepay(rest, loan.rate, loan.emi);
            preview = qs(t.prepayPreviewTenure(static_cast<int>(months.value_or(loan.monthsLeft)),
                                               std::to_string(loan.monthsLeft)));
          } else {
            // A loan booked with no months left still repays over one.
            const Money emi =
                Finance::emi(rest, loan.rate, std::max<std::int64_t>(loan.monthsLeft, 1));
            preview = qs(Terms::capitalized(
                t.prepayPreviewEmi(emiInText, fmt.format(emi), fmt.format(loan.emi))));
          }
          auto* line = new PreviewLine(theme, preview, theme.status.positive);
          line->setObjectName(QStringLiteral("preview.prepay"));
          body.add(line);
        } else if (paid.isPositive()) {
          auto* line = new PreviewLine(theme, qs(t.noteLoanClosed()), theme.status.positive);
          line->setObjectName(QStringLiteral("preview.closed"));
          body.add(line);
        }
        // The penalty is worked out apart from the previews, so it can appear under either of
        // them, and a penalty of zero adds no line.
        const Money penalty = Lending::prepayPenalty(catalog, loan, paid);
        if (penalty.isPositive()) {
          auto* line = new PreviewLine(theme, qs(t.prepayPenalty(fmt.format(penalty))),
                                       theme.status.negative);
          line->setObjectName(QStringLiteral("preview.penalty"));
          body.add(line);
        }
      },
      [&ctx, loanId, mode](FormBody& body) {
        // The amount and the mode are both read when the form is submitted, so the last choice
        // counts.
        const Money typed = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
        return runCommand(ctx, &body, Command(kPlayerId, PrepayLoan{loanId, typed, *mode}));
      }};
}

}  // namespace morvane
