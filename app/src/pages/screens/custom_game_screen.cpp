/*
 * Lets the player make up a life from sliders, a job title and rows of chips, and turns it into a
 * level to play. The choices live in setup_: the widgets write to it as they change, and rebuild()
 * sets new widgets from it, so replacing the page loses nothing. customSliders() ties each slider
 * to a field of CustomSetup, and sliderRow() and refresh() reach the values through that table. A
 * moved slider calls refresh(), which rewrites the amounts and the money left over. start() passes
 * the finished choices through customLevel(), which writes them as a JSON level for the session.
 */
#include "screens/custom_game_screen.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "finance/formulas.h"
#include "platform/futures.h"
#include "screens/menu_screen.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"
#include "widgets/step_slider.h"

namespace morvane {

namespace {

// Rounds to the nearest unit, so a slider value such as 1999.9999 becomes 2000; a plain cast would
// cut it to 1999.
std::int64_t whole(double units) {
  return static_cast<std::int64_t>(std::llround(units));
}

// Calls the given message on the texts of each language and packs the results together, so the
// level carries its labels in all of them and not just in the one shown when it was made.
Json everyLanguage(std::string (AppLocalizations::*message)() const) {
  return LocalizedText(
             inEveryLanguage([message](const AppLocalizations& l10n) { return (l10n.*message)(); }))
      .toJson();
}

// Goes through QString so that Unicode spaces are stripped too. A title made of spaces alone
// becomes empty and counts as none.
std::string trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

// The order must follow the values of StartingDebt, because the code casts between the enum and an
// index here in both directions: index 1 stands for carLoan. The entries are literals, so their
// data() can be read as zero-terminated strings.
constexpr std::array<std::string_view, 3> kDebtKeys{"none", "carLoan", "heavy"};

// Every custom life is a level of this id, and so shares its one save slot.
constexpr const char* kCustomId = "custom";

}  // namespace

int CustomSlider::divisions() const {
  // The number of steps between the ends: (15000 - 1000) / 100 = 140 for the salary. Rounding
  // guards against a quotient that falls just short of a whole number. max - min should be a
  // multiple of step.
  return static_cast<int>(std::lround((max - min) / step));
}

// The order matters: incomeCard() takes the first two entries and billsCard() the rest. The table
// is static, so the pointers and references that the slider rows keep to its entries stay valid.
const std::array<CustomSlider, 6>& customSliders() {
  static const std::array<CustomSlider, 6> sliders{{
      {"customSalary", &AppLocalizations::customSalary, 1000, 15000, 100, &CustomSetup::salary},
      {"customSavings", &AppLocalizations::customSavings, 0, 100000, 500, &CustomSetup::savings},
      {"customRent", &AppLocalizations::customRent, 200, 5000, 50, &CustomSetup::rent},
      {"customFood", &AppLocalizations::customFood, 100, 2000, 50, &CustomSetup::groceries},
      {"customTransport", &AppLocalizations::customTransport, 0, 1000, 50, &CustomSetup::transport},
      {"customFun", &AppLocalizations::customFun, 0, 2000, 50, &CustomSetup::goingOut},
  }};
  return sliders;
}

// Takes the tax and the four bills from the salary. Payments on the chosen debt are not part of
// it. The result may be negative, which refresh() shows as overspending: a salary of 3000 with 400
// tax and 2800 of bills gives -200.
Money monthlyLeftover(const CustomSetup& setup, const std::vector<TaxSlab>& slabs) {
  const Money salary = Money::units(whole(setup.salary));
  const Money bills =
      Money::units(whole(setup.rent + setup.groceries + setup.transport + setup.goingOut));
  return salary - Finance::monthlyTax(salary, slabs) - bills;
}

// Writes the choices as a level in JSON, with amounts in whole units. It does not check ranges;
// the sliders' limits keep the values within theirs.
Json customLevel(const CustomSetup& setup) {
  const std::int64_t salary = whole(setup.salary);
  Json start = Json::object();
  start["character"] = "you";
  start["name"] = everyLanguage(&AppLocalizations::customYou);
  // A title the player typed is theirs, in whatever language; the stand-in for none follows
  // the language the game is shown in, as the other texts of the level do.
  const std::string job = trimmed(setup.job);
  start["job"] = job.empty() ? everyLanguage(&AppLocalizations::customJobDefault) : Json(job);
  start["cash"] = whole(setup.savings);
  start["salary"] = salary;
  start["creditScore"] = setup.debt == StartingDebt::none      ? 700
                         : setup.debt == StartingDebt::carLoan ? 680
                                                               : 610;
  const auto expense = [](const char* id, std::string (AppLocalizations::*label)() const,
                          double amount) {
    Json e = Json::object();
    e["id"] = id;
    e["label"] = everyLanguage(label);
    e["amount"] = whole(amount);
    return e;
  };
  Json expenses = Json::array();
  expenses.push_back(expense("rent", &AppLocalizations::customRent, setup.rent));
  expenses.push_back(expense("food", &AppLocalizations::customFood, setup.groceries));
  expenses.push_back(expense("transport", &AppLocalizations::customTransport, setup.transport));
  // Held in a variable because this expense alone gets a category before it joins the list.
  Json fun = expense("fun", &AppLocalizations::customFun, setup.goingOut);
  fun["category"] = "fun";
  expenses.push_back(fun);
  start["expenses"] = expenses;
  if (setup.debt != StartingDebt::none) {
    const bool car = setup.debt == StartingDebt::carLoan;
    Json loan = Json::object();
    loan["kind"] = "personal";
    loan["label"] = everyLanguage(car ? &AppLocalizations::customCarLoan
                                      : &AppLocalizations::customPersonalLoan);
    // The loan grows with the salary. At 3000, a car loan is 12000 at 9 percent over 60 months,
    // and the heavy debt is 9000 at 18 percent over 48. Both start with 6 months elapsed. With no
    // debt the "loans" key is left out.
    loan["principal"] = salary * (car ? 4 : 3);
    loan["ratePct"] = car ? 9 : 18;
    loan["tenureMonths"] = car ? 60 : 48;
    loan["monthsElapsed"] = 6;
    start["loans"] = Json::array({loan});
  }
  // Autopay in full would settle the whole balance as the first month begins, and the card
  // debt the player chose would be gone before they could see it.
  if (setup.debt == StartingDebt::heavy)
    start["card"] = Json{{"balance", salary}, {"autopay", "minimum"}};

  Json level = Json::object();
  level["id"] = kCustomId;
  // The same chapter id that campaignModelOf leaves off the campaign map.
  level["chapter"] = "free";
  level["order"] = 0;
  level["freePlay"] = true;
  level["title"] = everyLanguage(&AppLocalizations::customGameTitle);
  level["story"] = "";
  level["lesson"] = "";
  level["difficulty"] = setup.difficulty;
  // Without a chosen regime the key is left out altogether, which is how "as usual" is expressed.
  if (setup.regime) level["startRegime"] = *setup.regime;
  level["start"] = start;
  return level;
}

CustomGameScreen::CustomGameScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.custom"), parent) {
  // The choices live in the screen, so a rebuild for a new language or look keeps them.
  rebuildWhen(context_.moneyFormat());
  rebuild();
  // Listed now, the slots are known by the time Start asks whether a game would be replaced.
  context_.slots();
}

void CustomGameScreen::leave() {
  // When no screen lies beneath this one there is nothing to go back to, so the player is taken to
  // the free play page instead.
  if (context_.router().canPop())
    MenuScreen::leave();
  else
    context_.router().go(QStringLiteral("/free"));
}

void CustomGameScreen::start() {
  // The level is built inside the function passed on, so it reflects the choices at the moment
  // startInSlot calls it, not when it was handed over.
  startInSlot(
      kCustomId, [this] { return context_.session().startCustom(customLevel(setup_)); }, true);
}

void CustomGameScreen::rebuild() {
  // The entries refer to the widgets of the page about to be replaced. sliderRow() fills the list
  // again as the new cards are built.
  sliders_.clear();
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  PageFrame frame =
      this->frame(qs(texts.customGameTitle()), QStringLiteral("customBack"), 640, nullptr, true);

  std::vector<std::pair<QString, QString>> debts{
      {QString::fromLatin1(kDebtKeys[0].data()), qs(texts.customDebtNone())},
      {QString::fromLatin1(kDebtKeys[1].data()), qs(texts.customDebtCar())},
      {QString::fromLatin1(kDebtKeys[2].data()), qs(texts.customDebtHeavy())}};
  // The ids are stored in setup_.difficulty as they are and copied from there into the level, so
  // they are data and must not be translated; the second text of a pair is for display.
  std::vector<std::pair<QString, QString>> difficulties{
      {QStringLiteral("easy"), qs(texts.difficultyEasy())},
      {QStringLiteral("normal"), qs(texts.difficultyNormal())},
      {QStringLiteral("hard"), qs(texts.difficultyHard())},
      {QStringLiteral("brutal"), qs(texts.difficultyBrutal())}};
  // "As usual" stands for no regime: the empty id.
  std::vector<std::pair<QString, QString>> regimes{{QString(), qs(texts.customEconomyUsual())}};
  for (const RegimeDef& regime : context_.catalog().economy.regimes)
    regimes.emplace_back(qs(regime.id), qs(context_.resolve(regime.name)));

  // The order here is the order on the page. A braced list is evaluated from left to right, so
  // sliders_ receives the income rows before the bills.
  QWidget* cards[] = {
      incomeCard(),
      billsCard(),
      chipCard(qs(texts.customDebtTitle()), QStringLiteral("debt:"), debts,
               QString::fromLatin1(kDebtKeys[static_cast<std::size_t>(setup_.debt)].data()),
               [this](const QString& key) {
                 // Turns the chip's id back into the enum by its position in kDebtKeys. No
                 // refresh() is needed, since the money left over does not count the debt.
                 for (std::size_t i = 0; i < kDebtKeys.size(); ++i)
                   if (key == QLatin1String(kDebtKeys[i].data()))
                     setup_.debt = static_cast<StartingDebt>(i);
               }),
      chipCard(qs(texts.customDifficultyTitle()), QStringLiteral("difficulty:"), difficulties,
               qs(setup_.difficulty),
               [this](const QString& key) { setup_.difficulty = key.toStdString(); }),
      chipCard(qs(texts.customEconomyTitle()), QStringLiteral("regime:"), regimes,
               setup_.regime ? qs(*setup_.regime) : QString(),
               [this](const QString& key) {
                 if (key.isEmpty())
                   setup_.regime.reset();
                 else
                   setup_.regime = key.toStdString();
               }),
  };
  // Puts the gap between cards, so there is none above the first.
  bool first = true;
  for (QWidget* card : cards) {
    if (!first) frame.body->addSpacing(theme.px(12));
    first = false;
    fitsWrappedText(card);
    frame.body->addWidget(card);
  }

  auto* startButton = new QPushButton(qs(texts.briefingStart()));
  startButton->setObjectName(QStringLiteral("customStart"));
  startButton->setProperty("variant", "filled");
  startButton->setCursor(Qt::PointingHandCursor);
  startButton->setIcon(paintedIcon(IconKind::play, theme.onPrimary));
  startButton->setIconSize(QSize(theme.px(20), theme.px(20)));
  startButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(startButton, &QPushButton::clicked, this, [this] { start(); });
  frame.foot->addWidget(startButton);

  setContent(frame.root);
  // The amount labels start out empty and the leftover row does not exist yet. refresh() fills
  // them in, so it has to follow the building of both cards.
  refresh();
}

QWidget* CustomGameScreen::sliderRow(const CustomSlider& slider) {
  const Theme& theme = *context_.theme().get();
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme.px(2));
  auto* head = new QHBoxLayout;
  head->setSpacing(theme.px(8));
  head->addWidget(inkedLabel(qs((context_.texts().*slider.label)()),
                             theme.font(TextStyle::bodyMedium), theme.onSurface),
                  1);
  auto* value = inkedLabel({}, theme.font(TextStyle::bodyMedium, 800), theme.onSurface, false);
  value->setObjectName(QString::fromLatin1(slider.key) + QStringLiteral(".value"));
  alignToSide(value, Qt::AlignTrailing);
  head->addWidget(value);
  column->addLayout(head);
  auto* control =
      new StepSlider(theme, slider.min, slider.max, slider.divisions(), setup_.*slider.value);
  control->setObjectName(QString::fromLatin1(slider.key));
  // Capturing the slider by reference is sound because it is an entry of the static table and
  // outlives the control. The value is stored before refresh() runs, which reads it back from
  // setup_.
  connect(control, &StepSlider::moved, this, [this, &slider](double chosen) {
    setup_.*slider.value = chosen;
    refresh();
  });
  column->addWidget(control);
  sliders_.push_back({&slider, value, control});
  return box;
}

QWidget* CustomGameScreen::incomeCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  QWidget* inside = columnBox(theme.px(4));
  // The cast relies on columnBox() giving its widget a QVBoxLayout; with another layout it would
  // be wrong without any error.
  auto* column = static_cast<QVBoxLayout*>(inside->layout());
  column->addWidget(
      inkedLabel(qs(texts.customJob()), theme.font(TextStyle::labelLarge), theme.onSurfaceVariant));
  auto* job = new QLineEdit(qs(setup_.job));
  job->setObjectName(QStringLiteral("customJob"));
  job->setPlaceholderText(qs(texts.customJobDefault()));
  job->setAccessibleName(qs(texts.customJob()));
  // textEdited is sent for the player's typing but not for text set by code. The title is stored
  // as typed, and customLevel() trims it, so spaces do not vanish while the player writes.
  connect(job, &QLineEdit::textEdited, this,
          [this](const QString& text) { setup_.job = text.toStdString(); });
  job_ = job;
  column->addWidget(job);
  column->addSpacing(theme.px(12));
  const auto& sliders = customSliders();
  column->addWidget(sliderRow(sliders[0]));
  column->addWidget(sliderRow(sliders[1]));
  auto* card = new SectionCard(theme, qs(texts.customIncomeTitle()), nullptr, inside);
  card->setObjectName(QStringLiteral("customIncome"));
  return card;
}

QWidget* CustomGameScreen::billsCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  QWidget* inside = columnBox(theme.px(4));
  auto* column = static_cast<QVBoxLayout*>(inside->layout());
  const auto& sliders = customSliders();
  // Index 2 onward is rent, food, transport and fun, the same four that monthlyLeftover() adds up.
  // A new bill needs an entry in the table and a place in that sum and in customLevel().
  for (std::size_t i = 2; i < sliders.size(); ++i)
    column->addWidget(sliderRow(sliders[i]));
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(theme.px(20));
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.outlineVariant.name()));
  column->addWidget(divider);
  // An empty layout that holds the place between the divider and the warning. refresh() puts the
  // leftover row in it and replaces that row on each change.
  leftoverBox_ = new QVBoxLayout;
  leftoverBox_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(leftoverBox_);
  overspending_ = inkedLabel(qs(texts.customOverspending()), theme.font(TextStyle::bodySmall),
                             theme.status.negative);
  overspending_->setObjectName(QStringLiteral("customOverspending"));
  column->addWidget(overspending_);
  auto* card = new SectionCard(theme, qs(texts.customBillsTitle()), nullptr, inside);
  card->setObjectName(QStringLiteral("customBills"));
  return card;
}

// Builds a card of chips of which one can be chosen at a time. Each chip's handler keeps its own
// copy of its id and of choose, because the list passed in is gone by the time a chip is pressed.
QWidget* CustomGameScreen::chipCard(const QString& title, const QString& key,
                                    const std::vector<std::pair<QString, QString>>& chips,
                                    const QString& chosen,
                                    std::function<void(const QString&)> choose) {
  const Theme& theme = *context_.theme().get();
  auto* inside = new QWidget;
  auto* flow = new FlowLayout(inside, theme.px(8));
  flow->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(inside);
  group->setExclusive(true);
  for (const auto& [id, label] : chips) {
    // A choice longer than the card takes a second line rather than being cut.
    auto* chip = new WrapButton(label);
    // Gives names such as "debt:carLoan"; the empty id becomes "regime:usual".
    chip->setObjectName(key + (id.isEmpty() ? QStringLiteral("usual") : id));
    chip->setProperty("role", "chip");
    chip->setCheckable(true);
    // If no id equals the chosen one, the row starts with no chip checked.
    chip->setChecked(id == chosen);
    chip->setCursor(Qt::PointingHandCursor);
    group->addButton(chip);
    // An exclusive group keeps the chosen chip checked when it is pressed again.
    connect(chip, &QPushButton::clicked, this, [choose, id = id] { choose(id); });
    flow->addWidget(chip);
  }
  return new SectionCard(theme, title, nullptr, inside);
}

void CustomGameScreen::refresh() {
  const Theme& theme = *context_.theme().get();
  const MoneyFormat& money = context_.moneyFormat().get();
  for (const SliderParts& parts : sliders_) {
    if (!parts.value || !parts.control) continue;
    // Rounded by the same function that customLevel() uses, so the amount shown is the one the
    // game starts with.
    const QString text = qs(money.format(Money::units(whole(setup_.*parts.spec->value)), false));
    parts.value->setText(text);
    parts.control->setToolTip(text);
  }
  // Before billsCard() has run there is no place for the leftover row, so the rest is skipped.
  if (!leftoverBox_) return;
  const Money left = monthlyLeftover(setup_, context_.catalog().economy.incomeTaxSlabs);
  // takeAt() hands over the layout item but deleting it leaves its widget alive, so the two are
  // disposed of separately. The old row is hidden at once because deleteLater() waits for the
  // event loop, and both rows could otherwise show for a moment.
  while (QLayoutItem* item = leftoverBox_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  // The row is made anew because its colour depends on the amount as well as its text.
  auto* row =
      new KeyValueRow(theme, qs(context_.texts().jobLeft()), qs(money.format(left, false, true)),
                      gainColor(theme, static_cast<double>(left.value())), true);
  row->setObjectName(QStringLiteral("customLeftover"));
  leftoverBox_->addWidget(row);
  // Spending exactly the whole income leaves 0 and shows no warning; it appears from the first
  // amount below zero.
  if (overspending_) overspending_->setVisible(left < Money(0));
}

}  // namespace morvane
