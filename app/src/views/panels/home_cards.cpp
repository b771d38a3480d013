/*
 * Builds the home cards for wellbeing, the fun budget, insurance and courses, and the dialog that
 * finances a course by loan. Each card is a GameView that splits its work: shapeOf sums up what
 * decides the widgets, build makes them, and the functions given to keepUpdated write the figures
 * that move while the shape stays the same. A figure that adds or removes a widget therefore
 * belongs in the shape, one that only changes text in an updater. A build without a game returns
 * null. Presses don't touch the state; they go out as commands through runCommand.
 */
#include "panels/home_cards.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/credit.h"
#include "engine/lending.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/breaking_label.h"
#include "widgets/dialogs.h"
#include "widgets/fill_bar.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"
#include "widgets/status_colors.h"
#include "widgets/step_slider.h"
#include "widgets/wrapped_label.h"

namespace morvane {

namespace {

// A policy's or a course's name, which breaks inside a long word ("Buchhaltungszertifikat") in a
// narrow card rather than holding the panel wider than its pane.
QLabel* nameLabel(const Theme& theme, const QString& text) {
  auto* label = new BreakingLabel(text);
  label->setFont(theme.font(TextStyle::bodyLarge, 700));
  colourLabel(label, theme.onSurface);
  alignToSide(label, Qt::AlignLeading);
  return label;
}

// One step of the fun budget: 25.00.
constexpr Money kBudgetStep(2500);

// The education loan's term on the form: 12 to 60 months in steps of 3, from 24.
constexpr std::int64_t kTermLow = 12;
constexpr std::int64_t kTermHigh = 60;
constexpr std::int64_t kTermStep = 3;
constexpr std::int64_t kTermStart = 24;

// Null means not held. The pointer looks into the player's own list, so it is good only as long as
// the state it came from.
const InsurancePolicy* heldPolicy(const PlayerState& player, const std::string& id) {
  for (const InsurancePolicy& policy : player.policies)
    if (policy.policyId == id) return &policy;
  return nullptr;
}

// Searches the expenses of every category, and afresh on each call, since a pointer from an
// earlier state can't be kept. Null when the id is gone, which the budget's step and its updater
// both take as nothing to do.
const Expense* expenseOf(const GameState& state, const std::string& id) {
  for (const Expense& expense : state.player().expenses)
    if (expense.id == id) return &expense;
  return nullptr;
}

// A shield, ticked when the policy is held.
QPixmap shieldPixmap(int side, double dpr, const QColor& colour, bool held) {
  // Sized in device pixels but painted in logical ones: a side of 28 at a ratio of 2 gives a
  // pixmap of 56 pixels that still counts as 28 wide in the label.
  QPixmap pm(QSize(side, side) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The points below lie on a grid of 24 by 24, and the scale applies to the pen too: at a side of
  // 36 the 2.0 stroke comes out 3 wide.
  p.scale(side / 24.0, side / 24.0);
  QPainterPath shield;
  shield.moveTo(12, 3);
  shield.lineTo(19.5, 6);
  // The two curves mirror each other about x = 12, the right edge running down to the tip at (12,
  // 21) and the left one back up; a change to one needs its twin at 24 - x.
  shield.cubicTo(19.5, 13, 16.5, 18.5, 12, 21);
  shield.cubicTo(7.5, 18.5, 4.5, 13, 4.5, 6);
  shield.closeSubpath();
  if (held) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shield);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
  } else {
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield);
  }
  return pm;
}

// The sign follows the number without a space in every language, and a plus for a raise is left to
// the caller.
QString percentText(double pct) {
  return qs(wholeNumber(pct)) + u'%';
}

// The loan form's term slider: 12 to 60 months in steps of 3, inside the product's own term
// range, so it never offers a term the product refuses. A product whose range leaves no step
// gives a slider fixed at its one term.
struct TermRange {
  // Both ends are in months. The upper one is the last whole step from the lower, so it can fall
  // short of the product's longest term.
  double low;
  double high;
  // Steps between the ends, one fewer than the terms on offer; 0 leaves the low end alone.
  int divisions;
};
// Without a product the range is the form's own, 12 to 60 in 16 steps. A product of 18 to 40
// months gives (40 - 18) / 3 = 7 steps, the remainder dropped, and so ends at 18 + 21 = 39.
TermRange termRange(const LoanProductDef* product) {
  std::int64_t low = kTermLow, high = kTermHigh;
  if (product) {
    low = std::clamp(product->minTenure, kTermLow, kTermHigh);
    // Clamped from low rather than from 12, so the range can't turn round: a product of 12 to 6
    // months gives 12 to 12 with no steps, not a negative count.
    high = std::clamp(product->maxTenure, low, kTermHigh);
  }
  const auto divisions = static_cast<int>((high - low) / kTermStep);
  return {static_cast<double>(low), static_cast<double>(low + divisions * kTermStep), divisions};
}

}  // namespace

// Sets no ceiling; whether the player may spend that much is not decided here.
Money budgetRaised(Money amount) {
  return amount + kBudgetStep;
}

// Empty when there is nothing left to take away, which is what disables the minus button and holds
// back its command. The last step may be a short one: 60.00 goes to 35.00, then 10.00, then 0
// rather than -15.00.
std::optional<Money> budgetLowered(Money amount) {
  if (amount < Money(1)) return std::nullopt;
  return std::max(Money(0), amount - kBudgetStep);
}

// --- WellbeingCard --------------------------------------------------------------------------

WellbeingCard::WellbeingCard(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("wellbeingCard"));
  // Called from this constructor and not from GameView's, where virtual calls would not yet reach
  // this class's shapeOf and build. The other cards do the same.
  start();
}

// One shape for every state: the card has the same widgets throughout play, and its updater
// rewrites the face, the figure and the bar.
std::optional<QString> WellbeingCard::shapeOf(const GameState&) const {
  return QString();
}

QWidget* WellbeingCard::build(const GameState* game, const Theme& theme) {
  if (!game) return nullptr;
  const AppLocalizations& texts = context().texts();
  QVBoxLayout* body = nullptr;
  // columnWidget returns the box and sets body to the layout inside it; rows go into body, and the
  // section card at the end is given the box.
  QWidget* box = columnWidget(body, theme.px(10));
  auto* row = new QHBoxLayout;
  row->setSpacing(theme.px(12));
  auto* face = new QLabel;
  face->setObjectName(QStringLiteral("wellbeing.face"));
  const int side = theme.px(36);
  face->setFixedSize(side, side);
  row->addWidget(face, 0, Qt::AlignVCenter);
  auto* value = tintedLabel(theme, {}, TextStyle::titleMedium, 700);
  value->setObjectName(QStringLiteral("wellbeing.value"));
  row->addWidget(value, 1, Qt::AlignVCenter);
  body->addLayout(row);
  // Starts at 0 in the track's own colour, as the value label starts without text; both get their
  // content from the updater below.
  auto* bar = new FillBar(theme, 0, theme.track);
  bar->setObjectName(QStringLiteral("wellbeing.bar"));
  body->addWidget(bar);
  body->addWidget(wrappedLabel(theme, qs(texts.wellbeingBody()), TextStyle::bodySmall, std::nullopt,
                               theme.onSurfaceVariant));

  // The last colour drawn lives in the closure, hence mutable. It starts as an invalid QColor,
  // which equals no valid one, so the first run draws the face. Theme and texts are read anew on
  // each run rather than captured from the build.
  keepUpdated([this, face, value, bar, side, shown = QColor()](const GameState& state) mutable {
    const Theme& now = *context().theme().get();
    const AppLocalizations& t = context().texts();
    const std::int64_t wellbeing = state.player().wellbeing;
    const WellbeingBand band = wellbeingBand(wellbeing);
    const QColor colour = wellbeingColor(now, wellbeing);
    // The band decides the colour, so the face is drawn again only when the colour turns.
    if (colour != shown) {
      shown = colour;
      face->setPixmap(wellbeingFaceIcon(band, colour).pixmap(QSize(side, side)));
      tint(value, colour);
    }
    const std::string word = band == WellbeingBand::good ? t.wellbeingGood()
                             : band == WellbeingBand::ok ? t.wellbeingOk()
                                                         : t.wellbeingLow();
    value->setText(QString::number(wellbeing) + QStringLiteral(" · ") + qs(word));
    // Wellbeing counts to 100 and the bar takes a share: 65 fills 0.65 of it.
    bar->set(static_cast<double>(wellbeing) / 100.0, colour);
  });
  return new SectionCard(theme, qs(texts.wellbeingTitle()), nullptr, box);
}

// --- BudgetCard -----------------------------------------------------------------------------

BudgetCard::BudgetCard(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("budgetCard"));
  start();
}

// The id and the label of each fun expense, in the player's order, because these are what the rows
// are built from. Amounts stay out, so a press on plus or minus leaves the row and its buttons in
// place.
std::optional<QString> BudgetCard::shapeOf(const GameState& state) const {
  QString shape;
  for (const Expense& expense : state.player().expenses)
    if (expense.category == "fun")
      shape += qs(expense.id) + u'\n' + qs(context().resolve(expense.label)) + u'\n';
  return shape;
}

QWidget* BudgetCard::build(const GameState* game, const Theme& theme) {
  if (!game) return nullptr;
  const GameState& state = *game;
  // These point into the state passed in and serve only during this call. The handlers and
  // updaters, which run later, keep the expense's id instead.
  std::vector<const Expense*> fun;
  for (const Expense& expense : state.player().expenses)
    if (expense.category == "fun") fun.push_back(&expense);
  // Without a fun expense there is no card at all, rather than a title over an empty box.
  if (fun.empty()) return nullptr;
  const AppLocalizations& texts = context().texts();

  QVBoxLayout* body = nullptr;
  QWidget* box = columnWidget(body, theme.px(8));
  body->addWidget(wrappedLabel(theme, qs(texts.budgetBody()), TextStyle::bodySmall, std::nullopt,
                               theme.onSurfaceVariant));
  // One list for the whole card, which each row's layout joins. It is shared because the layouts
  // live on after this function returns.
  const auto rows = std::make_shared<std::vector<const BesideLayout*>>();
  for (const Expense* expense : fun) {
    const QString id = qs(expense->id);
    const QString label = qs(context().resolve(expense->label));
    auto* row = new QWidget;
    auto* line = new BesideLayout(row, theme.px(6));
    line->setSideCentred(true);
    line->joinGroup(rows);
    line->addWidget(
        wrappedLabel(theme, label, TextStyle::bodyMedium, std::nullopt, theme.onSurface));
    auto* stepper = new QWidget;
    auto* steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(theme.px(6));
    line->addWidget(stepper);

    auto* minus = new QToolButton;
    minus->setObjectName(QStringLiteral("budgetMinus:") + id);
    minus->setIcon(paintedIcon(IconKind::minus, theme.primary));
    // The button shows only an icon, so a screen reader gets the expense's label with the sign;
    // U+2212 is the true minus, not a hyphen.
    minus->setAccessibleName(label + QStringLiteral(" \u2212"));
    auto* amount = new QLabel;
    amount->setObjectName(QStringLiteral("budgetAmount:") + id);
    amount->setFont(theme.font(TextStyle::bodyLarge, 700));
    amount->setAlignment(Qt::AlignCenter);
    // At least as wide as the longest amount: a large Indian amount at 150 % is wider than the
    // stepper's usual box.
    amount->setMinimumWidth(theme.px(90));
    // Minimum makes the label's size hint its floor, so the row's layout can't squeeze a long
    // amount below its text.
    amount->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    colourLabel(amount, theme.onSurface);
    auto* plus = new QToolButton;
    plus->setObjectName(QStringLiteral("budgetPlus:") + id);
    plus->setIcon(paintedIcon(IconKind::plus, theme.primary));
    plus->setAccessibleName(label + QStringLiteral(" +"));

    // The step is taken from the amount of the moment, which the updates keep changing.
    const std::string expenseId = expense->id;
    // Both buttons keep a copy, so the id is captured by value. It sends the new amount, not a
    // difference: at 60.00 plus sends 85.00 and minus 35.00.
    const auto step = [this, expenseId](bool up) {
      // Holds the state for the length of the press; current points into it.
      const auto now = currentState(context());
      const Expense* current = now ? expenseOf(*now, expenseId) : nullptr;
      if (!current) return;
      const std::optional<Money> to =
          up ? std::optional<Money>(budgetRaised(current->amount)) : budgetLowered(current->amount);
      // Empty when the amount is already at zero: a click that arrives then sends nothing.
      if (to) runCommand(context(), this, Command(kPlayerId, SetExpense{expenseId, *to}));
    };
    connect(plus, &QToolButton::clicked, this, [step] { step(true); });
    connect(minus, &QToolButton::clicked, this, [step] { step(false); });
    keepUpdated([this, expenseId, minus, amount](const GameState& now) {
      const Expense* current = expenseOf(now, expenseId);
      // An expense missing from this state leaves the row with its last figures.
      if (!current) return;
      // The same test the press makes, so minus is enabled just when it would send a command.
      setEnabledInPlace(minus, budgetLowered(current->amount).has_value());
      amount->setText(qs(context().moneyFormat().get().format(current->amount, false)));
    });
    steps->addWidget(minus, 0, Qt::AlignVCenter);
    steps->addWidget(amount, 0, Qt::AlignVCenter);
    steps->addWidget(plus, 0, Qt::AlignVCenter);
    body->addWidget(row);
  }
  return new SectionCard(theme, qs(texts.budgetTitle()), nullptr, box);
}

// --- InsuranceCard --------------------------------------------------------------------------

InsuranceCard::InsuranceCard(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("insuranceCard"));
  start();
}

std::optional<QString> InsuranceCard::shapeOf(const GameState& state) const {
  // Which policies are held, which decides each row's shield and button; the premiums, which
  // follow the salary and are priced anew every year, and the months are written in place.
  if (!state.isUnlocked("insurance")) return QStringLiteral("locked");
  // A mark after each id in the catalog's order: with policies a and b and only b held the shape
  // is "a-b+", and buying a makes it "a+b+".
  QString shape;
  for (const std::string& id : context().catalog().insuranceIds())
    shape += qs(id) + (heldPolicy(state.player(), id) ? u'+' : u'-');
  return shape;
}

QWidget* InsuranceCard::build(const GameState* game, const Theme& theme) {
  if (!game) return nullptr;
  const GameState& state = *game;
  const AppLocalizations& texts = context().texts();
  const MoneyFormat& money = context().moneyFormat().get();
  const Catalog& catalog = context().catalog();
  const PlayerState& player = state.player();

  QVBoxLayout* body = nullptr;
  QWidget* box = columnWidget(body, theme.px(12));
  body->addWidget(wrappedLabel(theme, qs(texts.insuranceBody()), TextStyle::bodySmall, std::nullopt,
                               theme.onSurfaceVariant));
  // While locked, the card keeps its title and introduction and shows a notice in place of the
  // policies; CoursesCard, by contrast, gives no card.
  if (!state.isUnlocked("insurance")) {
    auto* locked =
        wrappedLabel(theme, qs(texts.lockedFeature()), TextStyle::bodyMedium, 700, theme.onSurface);
    locked->setObjectName(QStringLiteral("insurance.locked"));
    body->addWidget(locked);
    return new SectionCard(theme, qs(texts.insuranceTitle()), nullptr, box);
  }
  const auto rows = std::make_shared<std::vector<const BesideLayout*>>();
  for (const std::string& id : catalog.insuranceIds()) {
    // The updater below keeps this reference, so the catalog has to outlive the row.
    const InsuranceDef& def = catalog.insurance.at(id);
    // Fixed for the life of the row, as shield and button are chosen from it; shapeOf marks the
    // same fact, so a purchase or a cancellation changes the shape.
    const bool isHeld = heldPolicy(player, id) != nullptr;

    auto* row = new QWidget;
    auto* line = new BesideLayout(row, theme.px(12));
    line->joinGroup(rows);
    line->setMainAtLeast(theme.px(160));
    auto* policy = new QWidget;
    auto* named = new QHBoxLayout(policy);
    named->setContentsMargins(0, 0, 0, 0);
    named->setSpacing(theme.px(12));
    line->addWidget(policy);
    auto* icon = new QLabel;
    const int side = theme.px(28);
    icon->setFixedSize(side, side);
    // Drawn once, at the pixel ratio the card has now; the updater does not touch it.
    icon->setPixmap(shieldPixmap(side, devicePixelRatioF(),
                                 isHeld ? theme.status.positive : theme.onSurfaceVariant, isHeld));
    named->addWidget(icon, 0, Qt::AlignTop);

    QVBoxLayout* lines = nullptr;
    QWidget* text = columnWidget(lines, theme.px(2));
    lines->addWidget(nameLabel(theme, qs(context().resolve(def.name))));
    const QString percent = percentText(def.coverPct);
    // A layoff policy replaces income, so its line gives the percentage alone; the others also
    // name the deductible.
    const std::string cover =
        def.covers == "layoff"
            ? texts.insuranceCoverIncome(percent.toStdString())
            : texts.insuranceCover(percent.toStdString(), money.format(def.deductible, false));
    lines->addWidget(
        wrappedLabel(theme, qs(cover), TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    auto* waiting =
        wrappedLabel(theme, QString(), TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
    lines->addWidget(waiting);
    named->addWidget(text, 1);

    QVBoxLayout* end = nullptr;
    QWidget* trailing = columnWidget(end, theme.px(2));
    auto* price = textLabel(theme, QString(), TextStyle::bodyMedium, 700, theme.onSurface);
    price->setWordWrap(false);
    price->setObjectName(QStringLiteral("premium:") + qs(id));
    alignToSide(price, Qt::AlignTrailing);
    end->addWidget(price);
    // Fills both labels, created without text above, and looks the policy up again on each run,
    // since the one seen during the build belonged to an earlier state.
    keepUpdated([this, id, &def, waiting, price](const GameState& now) {
      const AppLocalizations& t = context().texts();
      const PlayerState& p = now.player();
      const InsurancePolicy* held = heldPolicy(p, id);
      // A policy started in month 5 with a wait of 3 reads as active from month 8, and goes on
      // doing so once that month has passed. Without a policy the line gives the length of the
      // wait.
      setTextIfChanged(
          waiting,
          qs(held ? t.insuranceActiveFrom(std::to_string(held->startMonth + def.waitingMonths))
                  : t.insuranceWaiting(static_cast<int>(def.waitingMonths))));
      // A held policy shows the premium stored with it; one on offer is priced from the salary of
      // the moment.
      const Money premium = held ? held->premium : def.premiumFor(p.salary);
      setTextIfChanged(
          price, qs(t.insurancePremium(context().moneyFormat().get().format(premium, false))));
    });
    QPushButton* action = nullptr;
    if (isHeld) {
      action = lookButton(qs(texts.insuranceCancel()), ButtonLook::text,
                          QStringLiteral("cancelInsurance:") + qs(id));
      connect(action, &QPushButton::clicked, this,
              [this, id] { runCommand(context(), this, Command(kPlayerId, CancelInsurance{id})); });
    } else {
      action = lookButton(qs(texts.insuranceBuy()), ButtonLook::text,
                          QStringLiteral("insure:") + qs(id));
      connect(action, &QPushButton::clicked, this,
              [this, id] { runCommand(context(), this, Command(kPlayerId, BuyInsurance{id})); });
    }
    end->addWidget(action, 0, Qt::AlignTrailing);
    line->addWidget(trailing);
    body->addWidget(row);
  }
  return new SectionCard(theme, qs(texts.insuranceTitle()), nullptr, box);
}

// --- CoursesCard ----------------------------------------------------------------------------

CoursesCard::CoursesCard(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("coursesCard"));
  start();
}

std::optional<QString> CoursesCard::shapeOf(const GameState& state) const {
  // Which rows and lines the card holds; the months left and the paybacks are written in place.
  if (!state.isUnlocked("education")) return QStringLiteral("locked");
  const PlayerState& player = state.player();
  // First the running course, then each finished one, then a digit per catalog course. With a
  // running, b finished and a payback for c alone, the shape is "a +b001".
  QString shape = player.course ? qs(player.course->courseId) : QString();
  for (const std::string& done : player.completedCourses)
    shape += QStringLiteral(" +") + qs(done);
  // Only whether there is a payback, not its months: going from 14 to 13 keeps the shape, while
  // gaining or losing the line changes it.
  for (const std::string& id : context().catalog().courseIds())
    shape += Credit::coursePaybackMonths(player, context().catalog().courses.at(id)) ? u'1' : u'0';
  return shape;
}

QWidget* CoursesCard::build(const GameState* game, const Theme& theme) {
  if (!game) return nullptr;
  const GameState& state = *game;
  if (!state.isUnlocked("education")) return nullptr;
  const AppLocalizations& texts = context().texts();
  const MoneyFormat& money = context().moneyFormat().get();
  const Catalog& catalog = context().catalog();
  const PlayerState& player = state.player();

  QVBoxLayout* body = nullptr;
  QWidget* box = columnWidget(body, theme.px(12));
  body->addWidget(wrappedLabel(theme, qs(texts.coursesBody()), TextStyle::bodySmall, std::nullopt,
                               theme.onSurfaceVariant));
  if (player.course) {
    const CourseDef* running = catalog.courses.find(player.course->courseId);
    // A running course that the catalog lacks is shown by its id.
    const std::string name = running ? context().resolve(running->name) : player.course->courseId;
    auto* line = new PreviewLine(theme, {});
    line->setObjectName(QStringLiteral("course.inProgress"));
    body->addWidget(line);
    keepUpdated([this, line, name](const GameState& now) {
      const auto& course = now.player().course;
      // The course may have ended in this state. The line is left as it is; the shape, which
      // begins with the running course, has changed as well.
      if (!course) return;
      setTextIfChanged(
          line, qs(context().texts().courseInProgress(name, static_cast<int>(course->monthsLeft))));
    });
  }
  for (const std::string& id : catalog.courseIds()) {
    const CourseDef& course = catalog.courses.at(id);
    QVBoxLayout* entry = nullptr;
    QWidget* item = columnWidget(entry, theme.px(3));
    item->setObjectName(QStringLiteral("course:") + qs(id));
    entry->addWidget(nameLabel(theme, qs(context().resolve(course.name))));
    entry->addWidget(wrappedLabel(theme, qs(context().resolve(course.description)),
                                  TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    // A course raises the salary once: one finished before says so in place of its raise.
    if (Credit::courseCompleted(player, id)) {
      auto* done = wrappedLabel(
          theme,
          qs(texts.courseDone(money.format(course.cost, false), static_cast<int>(course.months))),
          TextStyle::bodySmall, 600, theme.onSurfaceVariant);
      done->setObjectName(QStringLiteral("courseDone:") + qs(id));
      entry->addWidget(done);
    } else {
      // The plus is put on here, as percentText adds none: a boost of 5 reads "+5%".
      entry->addWidget(wrappedLabel(
          theme,
          qs(texts.courseDetail(money.format(course.cost, false), static_cast<int>(course.months),
                                ltrRun("+" + percentText(course.salaryBoostPct).toStdString(),
                                       context().language().get()))),
          TextStyle::bodySmall, std::nullopt, theme.onSurface));
    }
    // Decides only whether the line exists, by the same test as the digit in shapeOf; the updater
    // writes the months and skips a state that has no payback.
    if (Credit::coursePaybackMonths(player, course)) {
      auto* line = wrappedLabel(theme, {}, TextStyle::bodySmall, 600, theme.status.positive);
      line->setObjectName(QStringLiteral("payback:") + qs(id));
      entry->addWidget(line);
      // Capturing the reference binds to the catalog's entry, not to this pass of the loop, so it
      // stays good after the loop ends.
      keepUpdated([this, line, &course](const GameState& now) {
        if (const auto payback = Credit::coursePaybackMonths(now.player(), course))
          setTextIfChanged(line, qs(context().texts().coursePayback(static_cast<int>(*payback))));
      });
    }
    // One course at a time: the buttons go from every entry while one is running. A finished
    // course keeps them, since only the running one is checked.
    if (!player.course) {
      auto* choices = new QWidget;
      auto* buttons = new FlowLayout(choices, theme.px(8));
      auto* cash = wrapButton(qs(texts.courseEnrollCash()), ButtonLook::outlined,
                              QStringLiteral("enrollCash:") + qs(id));
      // Paid in cash, as the false says; the command has a term all the same and gets the form's
      // starting one.
      connect(cash, &QPushButton::clicked, this, [this, id] {
        runCommand(context(), this, Command(kPlayerId, EnrollCourse{id, false, kTermStart}));
      });
      auto* loan = wrapButton(qs(texts.courseEnrollLoan()), ButtonLook::outlined,
                              QStringLiteral("enrollLoan:") + qs(id));
      connect(loan, &QPushButton::clicked, this,
              [this, id] { financeCourse(context(), this, id); });
      buttons->addWidget(cash);
      buttons->addWidget(loan);
      entry->addSpacing(theme.px(4));
      entry->addWidget(choices);
    }
    body->addWidget(item);
  }
  return new SectionCard(theme, qs(texts.coursesTitle()), nullptr, box);
}

// --- The education-loan form ----------------------------------------------------------------

QFuture<void> financeCourse(AppContext& context, QWidget* origin, const std::string& courseId) {
  const CourseDef* course = context.catalog().courses.find(courseId);
  // An id the catalog lacks opens no dialog, and the caller gets a future that is already
  // finished.
  if (!course) return QtFuture::makeReadyFuture();
  const AppLocalizations& texts = context.texts();
  const QString title =
      qs(texts.courseEnrollLoan()) + QStringLiteral(" · ") + qs(context.resolve(course->name));
  const TermRange range = termRange(context.catalog().loanProducts.find("education"));
  // Used by the form and by its confirmation, so the term quoted is the term sent. The slider
  // works in doubles, and rounding keeps a 26.999 from becoming 26; without a slider it is 24.
  const auto termOf = [](FormBody& body) {
    const auto* slider = body.kept<StepSlider>(QStringLiteral("tenure"));
    return static_cast<std::int64_t>(std::lround(slider ? slider->current() : kTermStart));
  };

  // Runs again whenever the slider moves, so it must hold nothing from an earlier pass. It
  // captures the context by reference and the course by pointer, and both have to last as long as
  // the dialog.
  auto build = [&context, course, range, termOf](FormBody& body) {
    const Theme& theme = body.theme();
    const AppLocalizations& texts = context.texts();
    const MoneyFormat money = fmtOf(context);
    // Kept under its key across rebuilds, unlike the rows around it: a new slider on each move
    // would lose the position, and the drag that caused the rebuild.
    auto* slider = body.keep(QStringLiteral("tenure"), [&] {
      auto* made = new StepSlider(theme, range.low, range.high, range.divisions,
                                  static_cast<double>(kTermStart));
      made->setObjectName(QStringLiteral("tenure"));
      QObject::connect(made, &StepSlider::moved, &body, &FormBody::rebuild);
      return made;
    });
    // Read after the slider is in place, so the first pass already shows the slider's own term.
    const std::int64_t months = termOf(body);
    auto* term = new QLabel(
        qs(texts.labelValue(texts.tenureLabel(), texts.depositTenure(static_cast<int>(months)))));
    term->setObjectName(QStringLiteral("tenure.label"));
    term->setFont(theme.font(TextStyle::bodyMedium, 600));
    body.add(term);
    body.add(slider);

    const std::shared_ptr<const GameState> state = currentState(context);
    // Without a game there is nothing to quote, and the form stays at the term and its slider.
    if (!state) return;
    // The loan is for the full cost of the course, priced anew for each term the slider stops at.
    const LoanQuote quote =
        Lending::loanQuote(context.catalog(), *state, "education", course->cost, months, true);
    if (quote.rate)
      body.add(new KeyValueRow(theme, qs(texts.borrowRate()),
                               qs(rateText(*quote.rate, context.language().get()))));
    auto* emi = new KeyValueRow(theme, qs(context.terms().get().emi()), qs(money.format(quote.emi)),
                                std::nullopt, true);
    emi->setObjectName(QStringLiteral("quote.emi"));
    body.add(emi);
    body.add(new KeyValueRow(theme, qs(texts.borrowTotalInterest()),
                             qs(money.format(quote.totalInterest)), theme.status.negative));
    // Reasons against the loan are listed under its figures, not in place of them. Confirming does
    // not consult them: the command is sent and its own result counts.
    for (const Violation& violation : quote.violations) {
      auto* line =
          new PreviewLine(theme, qs(violationText(texts, context.terms().get(), violation, money)),
                          theme.status.negative);
      line->setObjectName(QStringLiteral("quote.violation"));
      body.add(line);
    }
  };
  // The id is captured by copy, because the parameter is a reference and the dialog can outlast
  // the call that passed it.
  auto confirm = [&context, courseId, termOf](FormBody& body) {
    return runCommand(context, &body,
                      Command(kPlayerId, EnrollCourse{courseId, true, termOf(body)}));
  };
  return showFormDialog(context, origin, title, std::move(build), std::move(confirm));
}

}  // namespace morvane
