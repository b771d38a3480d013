/*
 * Shows the running game's figures in a strip of chips and warns in a banner when cash falls below
 * zero. hudModelOf turns a state into plain texts and colours; GameHud::build makes the widgets
 * once, and its update callback picks long or short texts for the room there is and writes them
 * into the same chips. A change of width, of scale or of the save mark can tip that choice, and
 * then the strip refreshes. The banner is built on the same base: its buttons are made together,
 * then shown or hidden by what the engine would accept for each new state.
 */
#include "screens/game_hud.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app_localizations.h"
#include "art/mood.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
#include "engine/shortfall.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "input/spatial_focus.h"
#include "state/session.h"
#include "texts/qs.h"
#include "texts/save_texts.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"

namespace morvane {

// Text in the strip grows with the theme's scale only up to 1.3, since the row has a single line
// to fit in. 13 at scale 1.0 gives 13 pixels; at scale 2.0 it gives 13 * 1.3 = 16.9, rounded to
// 17.
int stripTextPx(const Theme& theme, double logical) {
  constexpr double kMaxTextScale = 1.3;
  return static_cast<int>(std::lround(logical * std::min(theme.scale, kMaxTextScale)));
}

namespace {

QFont hudFont(const Theme& theme, TextStyle style, int weight, double logical) {
  QFont font = theme.font(style, weight);
  // Replaces the size the style brought with it. chipsWidth measures with this same function, so
  // what it counts is what the chips draw.
  font.setPixelSize(stripTextPx(theme, logical));
  return font;
}

// A face on a 24 grid: a circle, two eyes and a mouth that smiles, stays level or turns down.
// A tonal filled button: a wash of the primary colour under primary text.
QString tonalStyle(const Theme& theme) {
  // HexArgb writes the alpha first, as #AARRGGBB, the order in which Qt style sheets read eight
  // digits.
  const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
  // The places are filled lowest number first: the first arg call takes %1 and %2, the three
  // single ones %3 to %5, the last %6 to %9. Moving a call therefore shifts each value after it.
  QString sheet =
      QStringLiteral(
          "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
          " padding: %4px %5px; font-weight: 700; outline: none; }"
          "QPushButton:hover { background-color: %6; }"
          "QPushButton:pressed { background-color: %7; }"
          "QPushButton:disabled { background-color: %8; color: %9; }")
          .arg(css(withAlpha(theme.primary, 0.14)), css(theme.primary))
          .arg(theme.px(14))
          .arg(theme.px(8))
          .arg(theme.px(14))
          .arg(css(withAlpha(theme.primary, 0.20)), css(withAlpha(theme.primary, 0.26)),
               css(withAlpha(theme.onSurface, 0.12)), css(withAlpha(theme.onSurface, 0.38)));
  // The base rule removes the outline, so this border is the sheet's only sign of focus, and only
  // for a button that also carries the focusEmphasis property.
  if (theme.focusVisible)
    sheet += QStringLiteral("QPushButton[focusEmphasis=\"true\"]:focus { border: %1px solid %2; }")
                 .arg(theme.px(3))
                 .arg(css(theme.accent));
  return sheet;
}

// Scrolls the chip row sideways with an ordinary wheel.
class SidewaysWheel final : public QObject {
 public:
  // The area is the parent and deletes the filter with itself. Wheel events arrive at the
  // viewport, not at the area, so that is what gets watched.
  explicit SidewaysWheel(QScrollArea* area) : QObject(area), area_(area) {
    area->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    // The stronger axis wins, so a wheel and a sideways swipe both work: (0, 120) gives 120 and
    // moves the bar by -60, (-120, 10) gives -120 and moves it by +60. The bar keeps its value
    // within its range by itself.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = area_->horizontalScrollBar();
    bar->setValue(bar->value() - step / 2);
    // Taking the event keeps the scroll area from handling it a second time.
    return true;
  }

 private:
  QScrollArea* area_;
};

QString text(const std::string& s) {
  return qs(s);
}

// The lasting mark while saves fail: what it says, and why in its tooltip.
HudChipModel notSavedView(const SaveFailure& failure, const AppLocalizations& texts,
                          const Theme& theme) {
  const QString why = text(saveFailureText(texts, failure.problem));
  // The fields go by position: key, icon, face, text, colour, tooltip, spoken. The reason fills
  // the last two, so a screen reader hears why and not just the short text.
  return {QStringLiteral("hud.notSaved"),
          IconKind::warning,
          std::nullopt,
          text(texts.hudNotSaved()),
          theme.status.negative,
          why,
          why};
}

}  // namespace

// One chip: a rounded box on the surface colour, bordered in its colour. Made once for its key;
// every later state is written into it.
class HudChip final : public QWidget {
 public:
  // The key names the chip and, with \".text\" added, its label. The margins, the spacing and the
  // font here are counted again in chipsWidth; change them in both places or the choice between
  // long and short texts goes wrong.
  HudChip(const Theme& theme, const QString& key) : fill_(theme.surface), radius_(theme.px(12)) {
    setObjectName(key);
    setFocusPolicy(Qt::NoFocus);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(theme.px(8), theme.px(6), theme.px(8), theme.px(6));
    row_->setSpacing(theme.px(6));
    text_ = new QLabel;
    text_->setObjectName(key + QStringLiteral(".text"));
    text_->setFont(hudFont(theme, TextStyle::labelLarge, 700, 13));
    row_->addWidget(text_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // Puts the icon or the portrait before the text, in place of the one shown before.
  void setLeading(QWidget* leading, const QString& key) {
    if (leading_) {
      // deleteLater waits for the event loop, and until then the old widget would still take its
      // place in the row beside the new one.
      leading_->hide();
      leading_->deleteLater();
    }
    leading_ = leading;
    // Remembers what the leading widget was made from, so GameHud::write can tell whether it still
    // serves.
    leadingKey_ = key;
    // Screen readers read the chip's label alone, not its parts.
    leading->setAccessibleName(QString());
    row_->insertWidget(0, leading, 0, Qt::AlignVCenter);
  }
  const QString& leadingKey() const { return leadingKey_; }

  // Hides QWidget::show() by name: it writes the model into the chip and leaves visibility alone,
  // which markSaves sets apart.
  void show(const HudChipModel& view) {
    setToolTip(view.tooltip);
    if (accessibleName() != view.spoken) {
      setAccessibleName(view.spoken);
      text_->setAccessibleName(view.spoken);
    }
    text_->setText(view.text);
    // What follows depends on the colour alone, so anything else must be written above this
    // return. A new chip's colour_ is invalid and differs from any real colour, so the first call
    // goes all the way.
    if (view.colour == colour_) return;
    colour_ = view.colour;
    border_ = withAlpha(view.colour, 0.35);
    tint(text_, view.colour);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(fill_);
    // Half a pixel inwards puts the middle of the one pixel pen on a pixel's centre, so the border
    // stays sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  QColor fill_;
  QColor colour_;
  QColor border_;
  int radius_;
  QHBoxLayout* row_ = nullptr;
  QWidget* leading_ = nullptr;
  QString leadingKey_;
  QLabel* text_ = nullptr;
};

// Touches no widget and pushes the same five chips in the same order whatever the state, which
// GameHud::write relies on when it pairs chips and widgets by index. narrow shortens only the
// visible text; the spoken one stays long.
HudModel hudModelOf(const GameState& state, const Catalog& catalog, const AppLocalizations& texts,
                    const MoneyFormat& money, const Theme& theme, bool narrow) {
  HudModel view;
  const PlayerState& player = state.player();
  const LevelDef& level = LevelOfState::levelOf(catalog, state);
  const QString month = QString::number(state.month);

  HudChipModel monthChip{QStringLiteral("hud.month"),
                         IconKind::calendar,
                         std::nullopt,
                         {},
                         theme.onSurfaceVariant,
                         text(texts.monthTitle(month.toStdString())),
                         {}};
  QString monthWide = monthChip.tooltip;
  QString monthNarrow = month;
  // In month 3 of 24 the narrow text is 3/24 and the wide one comes from hudMonthOf. The tooltip
  // keeps the month's plain title either way.
  if (level.monthLimit) {
    const QString limit = QString::number(*level.monthLimit);
    monthWide = text(texts.hudMonthOf(month.toStdString(), limit.toStdString()));
    monthNarrow = month + u'/' + limit;
  }
  monthChip.text = narrow ? monthNarrow : monthWide;
  monthChip.spoken = monthWide;
  view.chips.push_back(monthChip);

  const QString cashWide = text(texts.hudCash()) + u' ' + text(money.format(player.cash, false));
  view.chips.push_back({QStringLiteral("hud.cash"), IconKind::wallet, std::nullopt,
                        narrow ? text(money.compact(player.cash)) : cashWide,
                        player.cash < Money(0) ? theme.status.negative : theme.primary,
                        text(texts.hudCash()), cashWide});

  const Money worth = Valuation::netWorth(state, player);
  const auto& history = state.netWorthHistory;
  // Compares with the entry before the last. With a history of 900 and 1000 and a worth of 1050
  // the change is 1050 - 900 = 150. With fewer than two entries it is zero, and no arrow is shown.
  const Money previous = history.size() >= 2 ? history[history.size() - 2] : worth;
  const Money change = worth - previous;
  // The size of the change without its sign, because the arrow or the spoken phrase already tells
  // the direction.
  const Money rise = change < Money(0) ? Money(0) - change : change;
  QString worthWide = text(texts.hudNetWorth()) + u' ' + text(money.compact(worth));
  QString worthSpoken = text(texts.hudNetWorth()) + u' ' + text(money.format(worth, false));
  if (change != Money(0)) {
    const bool up = change > Money(0);
    worthWide +=
        (up ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC")) + text(money.compact(rise));
    const std::string amount = money.format(rise, false);
    worthSpoken +=
        QStringLiteral(", ") + text(up ? texts.hudChangeUp(amount) : texts.hudChangeDown(amount));
  }
  view.chips.push_back({QStringLiteral("hud.netWorth"), IconKind::chart, std::nullopt,
                        narrow ? text(money.compact(worth)) : worthWide,
                        gainColor(theme, static_cast<double>(change.value())),
                        text(texts.hudNetWorth()), worthSpoken});

  const QString wellbeing = QString::number(player.wellbeing);
  const QString wellbeingWide = text(texts.wellbeingTitle()) + u' ' + wellbeing;
  // The one chip with a face instead of an icon; leadingKeyOf, leadingOf and chipsWidth all branch
  // on that.
  view.chips.push_back({QStringLiteral("hud.wellbeing"), std::nullopt,
                        wellbeingBand(player.wellbeing), narrow ? wellbeing : wellbeingWide,
                        wellbeingColor(theme, player.wellbeing), text(texts.wellbeingTitle()),
                        wellbeingWide});

  const QString score = QString::number(player.creditScore);
  const QString scoreWide = text(texts.hudCredit()) + u' ' + score;
  view.chips.push_back({QStringLiteral("hud.credit"), IconKind::gauge, std::nullopt,
                        narrow ? score : scoreWide, creditScoreColor(theme, player.creditScore),
                        text(texts.hudCredit()), scoreWide});

  const std::vector<GoalStatus> goals = Goals::evaluate(state, catalog, level);
  if (!goals.empty()) {
    const auto met =
        std::count_if(goals.begin(), goals.end(), [](const GoalStatus& goal) { return goal.met; });
    // Left unset for a level without goals, and then build makes no goals button.
    view.goals = std::pair{static_cast<int>(met), static_cast<int>(goals.size())};
  }
  return view;
}

// --- GameHud --------------------------------------------------------------------------------

GameHud::GameHud(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("hud"));
  // scroll_ is null while no game is shown, and then there are no chips to fit.
  watches_.push_back(context.session().saveFailure().watch([this](const auto&) {
    markSaves();
    // The mark takes room from the chips, or gives it back.
    if (scroll_ && fitChanges()) refresh();
  }));
  // The narrow limit is in unscaled units, so a new scale can cross it without the window changing
  // size.
  watches_.push_back(context.uiScale().watch([this](double) { followWindowWidth(); }));
  followWindowWidth();
  // Built at once, in the form the window's width asks for.
  catchUp();
}

GameHud::~GameHud() {
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void GameHud::showEvent(QShowEvent* event) {
  GameView::showEvent(event);
  // The strip may have been put into another window since it was made, so the watched window is
  // looked up again.
  followWindowWidth();
}

void GameHud::resizeEvent(QResizeEvent* event) {
  GameView::resizeEvent(event);
  followWindowWidth();
  // Another width may take or give the room the wide chips need.
  if (scroll_ && fitChanges()) refresh();
}

bool GameHud::eventFilter(QObject* watched, QEvent* event) {
  // The window's width, not the strip's own, decides on the narrow form. The event is only
  // observed and goes on to the base class.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) followWindowWidth();
  return GameView::eventFilter(watched, event);
}

void GameHud::followWindowWidth() {
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    // window() returns the widget itself when it stands alone. It needs no filter then, as its own
    // resizeEvent does the work.
    watchedWindow_ = top != this ? top : nullptr;
    if (watchedWindow_) watchedWindow_->installEventFilter(this);
  }
  const double scale = context().uiScale().get();
  // Back to unscaled units: 900 pixels at scale 1.5 count as 600. A scale of zero or less is taken
  // as 1.
  const double width = top->width() / (scale > 0 ? scale : 1.0);
  const bool narrow = width < kHudNarrowWidth;
  // Refreshes only when the limit is crossed, not at each pixel while the window is being dragged.
  if (narrow != narrow_) {
    narrow_ = narrow;
    refresh();
  }
}

// Names all that the leading widget is drawn from: the colour for an icon, and for the portrait
// also the face, the mood and the player's name. A wellbeing that changes by a point without
// moving any of these keeps its portrait.
QString GameHud::leadingKeyOf(const HudChipModel& chip, const GameState& state) const {
  const QString colour = chip.colour.name(QColor::HexArgb);
  if (!chip.face) return colour;
  // The name goes in last, so a percent sign and digit inside it cannot be taken for a place still
  // to be filled.
  return QStringLiteral("%1 %2 %3 %4")
      .arg(colour)
      .arg(static_cast<int>(*chip.face))
      .arg(static_cast<int>(moodFor(state)))
      .arg(qs(context().resolve(state.player().name)));
}

QWidget* GameHud::leadingOf(const HudChipModel& chip, const GameState& state) const {
  const Theme& theme = *context().theme().get();
  // A chip without a face must bring an icon, which is read here unchecked.
  if (!chip.face) return iconLabel(paintedIcon(*chip.icon, chip.colour), theme.px(16));
  // The player's portrait stands for the face when there is art for it.
  const PlayerState& player = state.player();
  const LevelDef& level = LevelOfState::levelOf(context().catalog(), state);
  std::optional<QString> character;
  // The character comes from the level's start, not from the player's state, and stays empty when
  // the level names none.
  if (level.start.character) character = qs(*level.start.character);
  auto* face = iconLabel(wellbeingFaceIcon(*chip.face, chip.colour), theme.px(16));
  return new CharacterPortrait(context().artIndexPtr(), context().bundle(), character,
                               qs(context().resolve(player.name)), moodFor(state), theme.px(22),
                               face);
}

// Writes view_ into the widgets that are there, so view_ has to be set for this same state first.
// Both counts bound the loop, so a mismatch could never read past either list.
void GameHud::write(const GameState& state) {
  for (std::size_t i = 0; i < chipWidgets_.size() && i < view_.chips.size(); ++i) {
    HudChip* chip = chipWidgets_[i];
    const HudChipModel& view = view_.chips[i];
    // The icon is drawn in the chip's colour and the portrait shows the mood: made again only
    // when those change.
    if (const QString key = leadingKeyOf(view, state); key != chip->leadingKey())
      chip->setLeading(leadingOf(view, state), key);
    chip->show(view);
  }
  if (goals_ && view_.goals) {
    const auto [met, total] = *view_.goals;
    // One goal met of three shows as 1/3, while a screen reader gets the whole phrase.
    goals_->setText(QStringLiteral("%1/%2").arg(met).arg(total));
    goals_->setAccessibleName(
        text(context().texts().hudGoalsLabel(std::to_string(met), std::to_string(total))));
  }
}

// Works the width out from the texts instead of asking the widgets, which still hold the former
// ones when viewFor decides.
int GameHud::chipsWidth(const HudModel& view) const {
  const Theme& theme = *context().theme().get();
  const QFontMetrics metrics(hudFont(theme, TextStyle::labelLarge, 700, 13));
  int width = 0;
  for (const HudChipModel& chip : view.chips) {
    const int leading = theme.px(chip.face ? 22 : 16);
    // A pixel more a chip: the advance is rounded, the glyphs are not.
    width += 2 * theme.px(8) + leading + theme.px(6) + metrics.horizontalAdvance(chip.text) + 1;
  }
  // The size is unsigned, so an empty list must not reach the subtraction.
  if (!view.chips.empty()) width += theme.px(6) * static_cast<int>(view.chips.size() - 1);
  return width;
}

// What is left for the chips once the margins and the widgets beside them have had their share.
// For a strip of 800 with margins of 8, a back button of 40, a goals button of 70 and gaps of 6
// that is 800 - 16 - 46 - 76 = 662.
int GameHud::chipRoom() const {
  const QLayout* row = row_;
  if (!row) return width();
  const QMargins margins = row->contentsMargins();
  int room = width() - margins.left() - margins.right();
  for (const QWidget* beside :
       {static_cast<const QWidget*>(back_), static_cast<const QWidget*>(notSaved_),
        static_cast<const QWidget*>(goals_)})
    if (beside && !beside->isHidden()) room -= beside->sizeHint().width() + row->spacing();
  return room;
}

// A narrow window gets the short texts outright. A wide one gets the long texts if they fit and
// else the short ones, with squeezed_ noting that it was for want of room. The width found is
// kept, so fitChanges can compare it without making the model again.
HudModel GameHud::viewFor(const GameState& state) {
  const auto viewOf = [&](bool narrow) {
    return hudModelOf(state, context().catalog(), context().texts(), context().moneyFormat().get(),
                      *context().theme().get(), narrow);
  };
  squeezed_ = false;
  HudModel view = viewOf(narrow_);
  if (narrow_) return view;
  wideWidth_ = chipsWidth(view);
  if (wideWidth_ <= chipRoom()) return view;
  squeezed_ = true;
  return viewOf(true);
}

bool GameHud::fitChanges() const {
  // True when the last choice no longer holds. With long texts of 700 in a room of 662 the strip
  // is squeezed; at 720 they fit while squeezed_ is still true, so the two sides agree and a
  // refresh is due. A narrow window has no such choice.
  return !narrow_ && (wideWidth_ <= chipRoom()) == squeezed_;
}

std::optional<QString> GameHud::shapeOf(const GameState& state) const {
  // The chips are the same five in every game; only the goals button comes and goes.
  return LevelOfState::levelOf(context().catalog(), state).goals.empty() ? QStringLiteral("bare")
                                                                         : QStringLiteral("goals");
}

QWidget* GameHud::build(const GameState* state, const Theme& theme) {
  const AppLocalizations& texts = context().texts();
  auto* content = new QWidget;
  row_ = new QHBoxLayout(content);
  auto* row = row_;
  row->setContentsMargins(theme.px(8), theme.px(6), theme.px(8), theme.px(2));
  row->setSpacing(theme.px(6));

  // Cleared before the return below, because markSaves, chipRoom and the resize test these
  // pointers for null and must not meet widgets of an earlier build.
  back_ = nullptr;
  scroll_ = nullptr;
  chips_ = nullptr;
  chipWidgets_.clear();
  notSaved_ = nullptr;
  goals_ = nullptr;
  view_ = {};
  // Without a game the strip keeps its margins and shows nothing.
  if (!state) return content;
  // Serves here for the chips' keys and for whether there are goals; the texts come with the
  // update callback, once the room can be measured.
  view_ =
      hudModelOf(*state, context().catalog(), texts, context().moneyFormat().get(), theme, narrow_);

  back_ = new QToolButton;
  back_->setObjectName(QStringLiteral("hud.back"));
  // A move up from a panel's top would land on it, and the next press would leave the game.
  back_->setProperty(kNotByDirectionProperty, true);
  // The goals button goes with a level without goals; its focus stays in the strip.
  fallBackFocusTo(back_);
  const QString backText = text(texts.back());
  back_->setToolTip(backText);
  back_->setAccessibleName(backText);
  const QIcon arrow = paintedIcon(IconKind::back, theme.onSurface);
  // Flipped left to right, so that the arrow points back in the reading direction. The picture is
  // taken at the screen's pixel ratio to stay sharp.
  if (layoutDirection() == Qt::RightToLeft) {
    const int side = theme.px(24);
    QImage image = arrow.pixmap(QSize(side, side), devicePixelRatioF()).toImage();
    back_->setIcon(QPixmap::fromImage(image.mirrored(true, false)));
  } else {
    back_->setIcon(arrow);
  }
  back_->setIconSize(QSize(theme.px(22), theme.px(22)));
  connect(back_, &QToolButton::clicked, this, [this] {
    // Tested at the click and not when built, so the handler may be set or replaced later. The
    // goals button does the same.
    if (onExit_) onExit_();
  });
  row->addWidget(back_, 0, Qt::AlignVCenter);

  chips_ = new QWidget;
  chips_->setObjectName(QStringLiteral("hud.chips"));
  auto* chipRow = new QHBoxLayout(chips_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(theme.px(6));
  for (const HudChipModel& view : view_.chips) {
    auto* chip = new HudChip(theme, view.key);
    if (view.key == QStringLiteral("hud.cash"))
      new TutorialTarget(context().tutorialTargetsPtr(), "hud.cash", chip);
    // Kept in the order of view_.chips, as write goes by index.
    chipWidgets_.push_back(chip);
    chipRow->addWidget(chip, 0, Qt::AlignVCenter);
  }
  // Takes up the spare width, so the chips stay together at the leading edge.
  chipRow->addStretch(1);
  chips_->setAttribute(Qt::WA_TranslucentBackground);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("hud.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // The bar is never drawn but still holds the row's position, and SidewaysWheel moves it.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the keys move the row: a chip at its edge comes into sight, for the tools
  // that look for cut texts.
  scroll_->setProperty("scrollsSideways", true);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidget(chips_);
  scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  new SidewaysWheel(scroll_);
  row->addWidget(scroll_, 1, Qt::AlignVCenter);

  // Outside the scrolling row, so it stays in sight however many chips there are.
  notSaved_ = new HudChip(theme, QStringLiteral("hud.notSaved"));
  // The key may stay empty: this chip is not among chipWidgets_, and its icon and colour are the
  // same for each failure.
  notSaved_->setLeading(
      iconLabel(paintedIcon(IconKind::warning, theme.status.negative), theme.px(16)), {});
  row->addWidget(notSaved_, 0, Qt::AlignVCenter);
  // A save may have failed before this build. Settling the mark here also means that chipRoom
  // counts it properly when the callback below first measures.
  markSaves();

  // Made only for a level with goals; otherwise goals_ stays null, which write and chipRoom allow
  // for.
  if (view_.goals) {
    goals_ = new QPushButton;
    goals_->setObjectName(QStringLiteral("hud.goals"));
    goals_->setIcon(paintedIcon(IconKind::flag, theme.primary));
    goals_->setIconSize(QSize(theme.px(18), theme.px(18)));
    goals_->setFont(hudFont(theme, TextStyle::labelLarge, 700, 14));
    goals_->setStyleSheet(tonalStyle(theme));
    goals_->setCursor(Qt::PointingHandCursor);
    connect(goals_, &QPushButton::clicked, this, [this] {
      if (onGoals_) onGoals_();
    });
    new TutorialTarget(context().tutorialTargetsPtr(), "hud.goals", goals_);
    row->addWidget(goals_, 0, Qt::AlignVCenter);
  }
  // The same chips either way; which texts they show depends on the room the buttons leave.
  keepUpdated([this, sized = false](const GameState& game) mutable {
    // Order matters: write reads view_, and the height below is taken from chips that already have
    // their texts and leading widgets.
    view_ = viewFor(game);
    write(game);
    // The flag lives in the callback itself, so the height is fixed once for each build and
    // measured afresh by the next.
    if (sized) return;
    sized = true;
    // The chips' height no longer changes with what they say.
    scroll_->setFixedHeight(chips_->sizeHint().height());
  });
  return content;
}

void GameHud::markSaves() {
  // Null while no game is shown; the next build calls this again.
  if (!notSaved_) return;
  const auto& failure = context().session().saveFailure().get();
  // Written only while there is a failure. Once a save succeeds the chip is just hidden, and its
  // old text is replaced before it shows again.
  if (failure) notSaved_->show(notSavedView(*failure, context().texts(), *context().theme().get()));
  notSaved_->setVisible(failure.has_value());
}

// --- ShortfallBanner ------------------------------------------------------------------------

namespace {

// The alarm red of the banner's wash and border.
constexpr QRgb kAlarmRed = 0xFFD64545;

class BannerCard final : public QFrame {
 public:
  explicit BannerCard(int radius) : radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(QColor::fromRgba(kAlarmRed), 0.5), 1));
    p.setBrush(withAlpha(QColor::fromRgba(kAlarmRed), 0.12));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  int radius_;
};

}  // namespace

std::vector<ShortfallMethod> acceptedShortfallCovers(const GameEngine& engine,
                                                     const GameState& state) {
  std::vector<ShortfallMethod> methods;
  // Asks the engine whether it would take each command, without running it: an empty list of
  // violations means yes. Paying late is not asked about here, since the banner offers it
  // regardless.
  for (const ShortfallMethod method :
       {ShortfallMethod::liquidate, ShortfallMethod::loan, ShortfallMethod::card}) {
    if (engine.validate(state, Command(kPlayerId, CoverShortfall{method})).empty())
      methods.push_back(method);
  }
  return methods;
}

bool ShortfallBanner::appliesTo(const GameState* state) {
  // The test for players comes before player() is read. Cash of exactly zero is not short. build
  // and shapeOf share this rule, so the card and its shape cannot disagree.
  return state && state->status == GameStatus::playing && !state->players.empty() &&
         state->player().cash < Money(0);
}

ShortfallBanner::ShortfallBanner(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::none, parent) {
  setObjectName(QStringLiteral("shortfall"));
  // Hidden at once when nothing is short, rather than when first shown.
  start();
}

std::optional<QString> ShortfallBanner::shapeOf(const GameState& state) const {
  // The card stays while cash stays short; later shortfalls only change what it offers.
  return appliesTo(&state) ? QStringLiteral("short") : QString();
}

QWidget* ShortfallBanner::build(const GameState* state, const Theme& theme) {
  if (!appliesTo(state)) return nullptr;
  const AppLocalizations& texts = context().texts();
  // Set only when there is a card, with nothing at the bottom.
  layout()->setContentsMargins(theme.px(12), theme.px(6), theme.px(12), 0);
  auto* card = new BannerCard(theme.px(16));
  card->setObjectName(QStringLiteral("shortfall.card"));
  auto* column = new QVBoxLayout(card);
  const int pad = theme.px(14);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);

  // Left without text, because it names the missing amount; the update callback fills it in.
  auto* title = new QLabel;
  title->setObjectName(QStringLiteral("shortfall.title"));
  title->setFont(theme.font(TextStyle::titleMedium, 700));
  title->setWordWrap(true);
  colourLabel(title, theme.status.negative);
  alignToSide(title, Qt::AlignLeading);
  column->addWidget(title);
  column->addSpacing(theme.px(4));
  auto* body = new QLabel(text(texts.shortfallBody()));
  body->setWordWrap(true);
  body->setFont(theme.font(TextStyle::bodyMedium));
  colourLabel(body, theme.onSurface);
  alignToSide(body, Qt::AlignLeading);
  column->addWidget(body);
  column->addSpacing(theme.px(10));

  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, theme.px(8));
  // One row for each way out, in the order shown. Tooltips that never change are given here, while
  // the loan's needs the current state.
  const struct {
    ShortfallMethod method;
    std::string label;
    QString tooltip;
  } covers[] = {
      {ShortfallMethod::liquidate, texts.shortfallLiquidate(), {}},
      {ShortfallMethod::loan, texts.shortfallLoan(), {}},  // the amount follows the game
      {ShortfallMethod::card, texts.shortfallCard(), text(texts.shortfallCardDetail())},
      {ShortfallMethod::defaultPayment, texts.shortfallDefault(),
       text(texts.shortfallDefaultDetail())},
  };
  std::vector<std::pair<ShortfallMethod, QPushButton*>> made;
  for (const auto& cover : covers) {
    auto* button = new QPushButton(text(cover.label));
    // Copied out of the row, since the click handler outlives this local array.
    const ShortfallMethod method = cover.method;
    button->setObjectName(QStringLiteral("shortfall:") + qs(std::string(nameOf(method))));
    button->setToolTip(cover.tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // The theme's own tonal and outlined looks, which are of one height.
    button->setProperty("variant",
                        method == ShortfallMethod::defaultPayment ? "outlined" : "filled");
    if (method != ShortfallMethod::defaultPayment) button->setProperty("tone", "tonal");
    connect(button, &QPushButton::clicked, this, [this, method] {
      runCommand(context(), this, Command(kPlayerId, CoverShortfall{method}));
    });
    flow->addWidget(button);
    made.emplace_back(method, button);
  }
  column->addWidget(buttons);

  // Holds plain pointers to the title and the buttons, all of them children of this card, and only
  // changes what they show, so a later shortfall needs no new card.
  keepUpdated([this, title, made](const GameState& game) {
    AppContext& ctx = context();
    const AppLocalizations& t = ctx.texts();
    const MoneyFormat& money = ctx.moneyFormat().get();
    const PlayerState& player = game.player();
    // Cash of -250 is shown as 250, the sum that is missing.
    title->setText(text(t.shortfallTitle(money.format(Money(0) - player.cash, true))));
    // Asked again for each state, because a cover accepted before may be refused once the game has
    // moved on.
    const std::vector<ShortfallMethod> accepted = acceptedShortfallCovers(ctx.engine(), game);
    for (const auto& [method, button] : made) {
      // Paying late is always offered.
      const bool offered = method == ShortfallMethod::defaultPayment ||
                           std::find(accepted.begin(), accepted.end(), method) != accepted.end();
      // Refused ways are hidden rather than removed, so they can come back with a later state.
      button->setVisible(offered);
      // The loan follows the player's present need, so its amount is worked out anew each time the
      // button is offered.
      if (offered && method == ShortfallMethod::loan)
        button->setToolTip(text(t.shortfallLoanDetail(
            money.format(Shortfall::emergencyLoanAmount(ctx.catalog(), player), false))));
    }
  });
  return card;
}

}  // namespace morvane
