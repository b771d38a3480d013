/*
 * Builds the page shown before a level is played: cards for the character, the starting money, the
 * goals, the lesson and the tools, with the action buttons at the foot. The free functions derive
 * texts and sums from the level's data, and rebuild() puts the cards together, leaving out those
 * with nothing to show. The level is kept only as an id and looked up in the catalog again when
 * needed. Whether resumableSlot() finds a game decides between one button and two, and primary_
 * remembers the one that should get the focus. rebuild() therefore sets primary_ before it calls
 * focusPrimary().
 */
#include "screens/briefing_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "goals/goals.h"
#include "input/intents.h"
#include "platform/futures.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "texts/terms.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_place.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/notices_dialog.h"
#include "widgets/shapes.h"
#include "widgets/star_count.h"
#include "widgets/tag.h"

namespace morvane {

// goalText() formats a goal together with its progress, so this fills in a status for a game not
// yet begun: value 0 and not met. The target comes from Goals::targetOf(), the kind from the
// metric.
std::string goalTargetText(const GoalDef& goal, const MoneyFormat& money) {
  const MetricDef* metric = Metrics::find(goal.metric);
  GoalStatus status;
  status.goal = goal;
  status.kind = metric ? metric->kind : MetricKind::count;
  status.value = 0;
  status.target = Goals::targetOf(goal);
  status.met = false;
  return goalText(status, money);
}

// Expenses of 300, 120 and 80 give 500.
Money monthlyBills(const StartProfile& start) {
  std::vector<Money> amounts;
  for (const StartExpense& expense : start.expenses)
    amounts.push_back(expense.amount);
  return Money::sum(amounts);
}

// Adds up the principals alone, without interest or instalments. positionCard() compares the
// result with zero to decide whether a debt row appears.
Money startingDebt(const StartProfile& start) {
  std::vector<Money> principals;
  for (const StartLoan& loan : start.loans)
    principals.push_back(loan.principal);
  return Money::sum(principals);
}

// Walks its own table and not level.unlocks, which fixes the order and names a tool once even if
// its unlock is listed twice. Unlocks of "loans", "bank.fd" and some feature outside the table
// give the text for "bank.fd", then the one for "loans", and nothing for the third.
std::vector<std::string> briefingTools(const LevelDef& level, const Terms& terms,
                                       const AppLocalizations& texts) {
  // Built on each call, because it holds finished texts that depend on the terms and the language
  // passed in.
  const std::pair<const char*, std::string> table[] = {
      {"bank.fd", terms.fd()},    {"bank.rd", terms.rd()},       {"funds", texts.tabFunds()},
      {"funds.sip", terms.sip()}, {"stocks", texts.tabStocks()}, {"loans", texts.borrow()},
  };
  std::vector<std::string> tools;
  for (const auto& [feature, text] : table)
    if (std::find(level.unlocks.begin(), level.unlocks.end(), feature) != level.unlocks.end())
      tools.push_back(text);
  return tools;
}

// Each watched value feeds part of the page: the slots decide the buttons, the money format the
// amounts, the terms the goal labels and tool names. id_ must be set before rebuild() runs, as the
// level is found by it.
BriefingScreen::BriefingScreen(AppContext& context, std::string levelId, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.briefing"), parent), id_(std::move(levelId)) {
  rebuildWhen(context_.slots());
  rebuildWhen(context_.moneyFormat());
  rebuildWhen(context_.terms());
  rebuild();
}

// The constructor's rebuild() runs before the page is visible and offers no focus, so it is
// offered here whenever the page is shown.
void BriefingScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  focusPrimary();
}

// The offer waits for the event loop. By then another rebuild may have replaced the button; the
// copied QPointer turns null if its widget is deleted, and the offer is dropped, as it is for a
// button no longer visible.
void BriefingScreen::focusPrimary() {
  QPointer<QWidget> target = primary_;
  QTimer::singleShot(0, this, [target] {
    if (target && target->isVisible()) offerFocus(target);
  });
}

// An id the catalog lacks gives a null level, which leads to the campaign list like any level that
// is not free play.
void BriefingScreen::leave() {
  if (context_.router().canPop()) {
    MenuScreen::leave();
    return;
  }
  // Reached by a jump (the next level from a result): back leads to the level's list.
  const LevelDef* level = context_.catalog().levels.find(id_);
  context_.router().go(level && level->freePlay ? QStringLiteral("/free")
                                                : QStringLiteral("/campaign"));
}

// Start and Restart both end here. The session's start is passed as a callable and not called
// directly, so that startInSlot() can ask the player first.
void BriefingScreen::startNew() {
  startInSlot(id_, [this] { return context_.session().start(id_); });
}

void BriefingScreen::rebuild() {
  // Must be read before setContent() replaces the page, since the focused widget would no longer
  // be found inside the new content. With no content yet, or nothing focused, it is false.
  const bool hadFocus = content() && content()->isAncestorOf(QApplication::focusWidget());
  // Cleared first, so the early return for an unknown level leaves no button to focus.
  primary_ = nullptr;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const LevelDef* level = context_.catalog().levels.find(id_);
  if (!level) {
    // Nothing to brief: an empty page, left with Escape or the window's back.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("briefing.empty"));
    setContent(empty);
    return;
  }

  PageFrame frame = this->frame(qs(context_.resolve(level->title)), QStringLiteral("briefing.back"),
                                640, nullptr, true);

  // The month limit, the bonus goals and the deadlines are part of the goals card, so a level
  // without basic goals shows none of them.
  std::vector<QWidget*> cards{characterCard(*level), positionCard(*level)};
  if (!level->goals.empty()) cards.push_back(goalsCard(*level));
  if (!level->lesson.isEmpty()) {
    auto* lesson = inkedLabel(qs(context_.resolve(level->lesson)), theme.font(TextStyle::bodyLarge),
                              theme.onSurface);
    lesson->setObjectName(QStringLiteral("briefing.lessonText"));
    auto* card = new SectionCard(theme, qs(texts.briefingLesson()), nullptr, lesson);
    card->setObjectName(QStringLiteral("briefing.lesson"));
    cards.push_back(card);
  }
  const std::vector<std::string> tools = briefingTools(*level, context_.terms().get(), texts);
  if (!tools.empty()) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, theme.px(8));
    flow->setContentsMargins(0, 0, 0, 0);
    for (const std::string& tool : tools)
      flow->addWidget(new Tag(theme, qs(tool)));
    auto* card = new SectionCard(theme, qs(texts.briefingUnlocks()), nullptr, chips);
    card->setObjectName(QStringLiteral("briefing.tools"));
    cards.push_back(card);
  }
  // The cards are collected first and placed here, so that gaps fall only between them whichever
  // optional ones exist: three cards get two gaps.
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (i > 0) frame.body->addSpacing(theme.px(12));
    fitsWrappedText(cards[i]);
    frame.body->addWidget(cards[i]);
  }

  const std::optional<SlotMeta> slot = resumableSlot(context_.slots().get(), id_);
  // Adds the button to the foot at once, so the order of the calls is the order on the page. It
  // captures by reference and may be used only while rebuild() runs.
  const auto actionButton = [&](const QString& key, const QString& text, bool filled) {
    QPushButton* button = filled ? iconButton(theme, text, ButtonLook::filled, key, IconKind::play)
                                 : lookButton(text, ButtonLook::outlined, key);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (filled) button->setIconSize(QSize(theme.px(20), theme.px(20)));
    frame.foot->addWidget(button);
    return button;
  };
  if (!slot) {
    auto* start = actionButton(QStringLiteral("briefing.start"), qs(texts.briefingStart()), true);
    connect(start, &QPushButton::clicked, this, [this] { startNew(); });
    primary_ = start;
  } else {
    auto* resumeButton = actionButton(QStringLiteral("briefing.resume"),
                                      qs(texts.briefingResume(std::to_string(slot->month))), true);
    // A copy for the click handler, which runs long after the local slot is gone.
    const std::string slotId = slot->slotId;
    connect(resumeButton, &QPushButton::clicked, this, [this, slotId] {
      playWhenResumed([this, slotId] { return context_.session().resume(slotId); });
    });
    frame.foot->addSpacing(theme.px(10));
    auto* restart =
        actionButton(QStringLiteral("briefing.restart"), qs(texts.briefingRestart()), false);
    connect(restart, &QPushButton::clicked, this, [this] { startNew(); });
    primary_ = resumeButton;
  }

  // The focus is offered only when setContent() returns false, and then only if the old content
  // held it or the page is on show. In the constructor neither is true, which leaves the first
  // offer to showEvent().
  if (!setContent(frame.root) && (hadFocus || isVisible())) focusPrimary();
}

QWidget* BriefingScreen::characterCard(const LevelDef& level) {
  const Theme& theme = *context_.theme().get();
  const StartProfile& start = level.start;
  const std::string name = context_.resolve(start.name);
  auto* inside = new QWidget;
  auto* row = new QHBoxLayout(inside);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(theme.px(14));
  // A start profile without a character leaves this empty, and the portrait is still made, with
  // the name passed along.
  std::optional<QString> character;
  if (start.character) character = qs(*start.character);
  auto* portrait = new CharacterPortrait(context_.artIndexPtr(), context_.bundle(), character,
                                         qs(name), Mood::neutral, theme.px(72));
  portrait->setObjectName(QStringLiteral("briefing.portrait"));
  row->addWidget(portrait, 0, Qt::AlignTop);
  auto* lines = columnBox(theme.px(6));
  auto* who = inkedLabel(qs(name + " \u00B7 " + context_.resolve(start.job)),
                         theme.font(TextStyle::titleMedium, 700), theme.onSurface);
  who->setObjectName(QStringLiteral("briefing.who"));
  lines->layout()->addWidget(who);
  auto* story = inkedLabel(qs(context_.resolve(level.story)), theme.font(TextStyle::bodyLarge),
                           theme.onSurface);
  story->setObjectName(QStringLiteral("briefing.story"));
  lines->layout()->addWidget(story);
  row->addWidget(lines, 1);
  auto* card = new SectionCard(theme, {}, nullptr, inside);
  card->setObjectName(QStringLiteral("briefing.character"));
  return card;
}

// Salary, cash and bills have a row even when they are zero; a debt row, in the negative colour,
// appears only for an amount above zero. Amounts are shown without decimals.
QWidget* BriefingScreen::positionCard(const LevelDef& level) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const MoneyFormat& money = context_.moneyFormat().get();
  const auto amount = [&](Money m) { return qs(money.format(m, /*showDecimals=*/false)); };
  auto* rows = columnBox(0);
  // The key becomes the row's object name, and rows appear in the order of the calls below.
  const auto add = [&](const char* key, const std::string& label, Money value,
                       std::optional<QColor> colour = std::nullopt) {
    auto* row = new KeyValueRow(theme, qs(label), amount(value), colour);
    row->setObjectName(QString::fromLatin1(key));
    rows->layout()->addWidget(row);
  };
  add("briefing.salary", texts.briefingSalary(), level.start.salary);
  add("briefing.cash", texts.briefingCash(), level.start.cash);
  add("briefing.bills", texts.briefingBills(), monthlyBills(level.start));
  const Money debt = startingDebt(level.start);
  if (debt > Money(0)) add("briefing.debt", texts.briefingDebt(), debt, theme.status.negative);
  auto* card = new SectionCard(theme, {}, nullptr, rows);
  card->setObjectName(QStringLiteral("briefing.position"));
  return card;
}

// Basic and bonus goals share this line and differ only in the icon, a flag or a gold star, and in
// the object name.
QWidget* BriefingScreen::goalLine(const GoalDef& goal, bool bonus) {
  const Theme& theme = *context_.theme().get();
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, theme.px(4), 0, theme.px(4));
  row->setSpacing(theme.px(8));
  row->addWidget(
      bonus ? iconLabel(paintedIcon(IconKind::star, theme.gold), theme.px(20))
            : iconLabel(paintedIcon(IconKind::flag, QColor::fromRgba(0xFFE76F51)), theme.px(20)),
      0, Qt::AlignVCenter);
  auto* label = inkedLabel(qs(goalLabel(context_.texts(), context_.terms().get(), goal)),
                           theme.font(TextStyle::bodyMedium), theme.onSurface);
  label->setObjectName(QStringLiteral("goal.label"));
  // The target beside its goal, or below it at the end side where the two do not fit: an amount
  // is never cut.
  auto* texts = new QWidget;
  auto* beside = new BesideLayout(texts, theme.px(8));
  beside->setSideCentred(true);
  beside->addWidget(label);
  // Wrapping is off so that the amount stays in one piece; BesideLayout moves it below the label
  // when the width runs out.
  auto* target =
      inkedLabel(qs(goalTargetText(goal, context_.moneyFormat().get())),
                 theme.font(TextStyle::bodyMedium, 800), theme.onSurface, /*wrap=*/false);
  target->setObjectName(QStringLiteral("goal.target"));
  alignToSide(target, Qt::AlignTrailing);
  beside->addWidget(target);
  row->addWidget(texts, 1);
  line->setObjectName(bonus ? QStringLiteral("briefing.bonusGoal")
                            : QStringLiteral("briefing.goal"));
  return line;
}

// The order is fixed: basic goals, bonus goals for two and then three stars, the month limit, and
// the star deadlines.
QWidget* BriefingScreen::goalsCard(const LevelDef& level) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* inside = columnBox(0);
  // addSpacing() and addLayout-style alignment belong to the box layout and not to QLayout, so the
  // cast is needed. It holds only as long as columnBox() makes a QVBoxLayout.
  auto* lines = static_cast<QVBoxLayout*>(inside->layout());
  for (const GoalDef& goal : level.goals)
    lines->addWidget(goalLine(goal, false));
  // Points at the level's own lists to avoid copying them. An empty list is skipped together with
  // its star heading.
  const std::pair<int, const std::vector<GoalDef>*> groups[] = {{2, &level.twoStarGoals},
                                                                {3, &level.threeStarGoals}};
  for (const auto& [stars, goals] : groups) {
    if (goals->empty()) continue;
    lines->addSpacing(theme.px(8));
    auto* count = new StarCount(theme, stars, 18, qs(texts.bonusStarsLabel(stars)));
    count->setObjectName(QStringLiteral("briefing.bonus:%1").arg(stars));
    lines->addWidget(count, 0, Qt::AlignLeading);
    for (const GoalDef& goal : *goals)
      lines->addWidget(goalLine(goal, true));
  }

  lines->addSpacing(theme.px(8));
  std::string limit;
  // fullLength matters only when there is a limit. A limit of 60 gives the full-length text with
  // 60 if it is set and the month-limit text with 60 if not; without a limit the flag is not
  // looked at.
  if (!level.monthLimit)
    limit = texts.briefingNoLimit();
  else if (level.fullLength)
    limit = texts.briefingFullLength(static_cast<int>(*level.monthLimit));
  else
    limit = texts.briefingMonthLimit(static_cast<int>(*level.monthLimit));
  auto* monthLine = inkedLabel(qs(limit), theme.font(TextStyle::bodyMedium, 700), theme.onSurface);
  monthLine->setObjectName(QStringLiteral("briefing.monthLine"));
  lines->addWidget(monthLine);

  // Both deadlines must be present, as the loop below reads the two optionals without a further
  // check.
  if (level.twoStarMonths && level.threeStarMonths) {
    auto* deadlines = new QWidget;
    deadlines->setObjectName(QStringLiteral("briefing.deadlines"));
    auto* flow = new FlowLayout(deadlines, theme.px(6));
    flow->setContentsMargins(0, theme.px(6), 0, 0);
    // The stars are drawn, not written, so the whole row gets one accessible name in words.
    // Deadlines of 24 and 18 months give the text for 2 stars within 24, a dot, then the text for
    // 3 stars within 18; the dot is added only once something precedes it.
    std::string spoken;
    for (const auto& [stars, months] :
         {std::pair{2, *level.twoStarMonths}, std::pair{3, *level.threeStarMonths}}) {
      auto* item = new QWidget;
      auto* row = new QHBoxLayout(item);
      row->setContentsMargins(0, 0, theme.px(6), 0);
      row->setSpacing(theme.px(4));
      row->addWidget(new StarCount(theme, stars, 14));
      row->addWidget(inkedLabel(qs(texts.withinMonths(static_cast<int>(months))),
                                theme.font(TextStyle::bodySmall), theme.onSurfaceVariant, false));
      flow->addWidget(item);
      if (!spoken.empty()) spoken += " \u00B7 ";
      spoken += texts.starsWithinMonths(stars, static_cast<int>(months));
    }
    deadlines->setAccessibleName(qs(spoken));
    lines->addWidget(deadlines);
  }
  auto* card = new SectionCard(theme, qs(texts.briefingGoals()), nullptr, inside);
  card->setObjectName(QStringLiteral("briefing.goals"));
  return card;
}

}  // namespace morvane
