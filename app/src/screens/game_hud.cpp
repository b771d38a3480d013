/*
 * Draws the strip of status chips with its back and goals buttons, and the warning banner that
 * offers ways out when the player's cash is below zero. hudViewOf turns a game state into plain
 * texts and colours without touching a widget; GameHud::rebuild then makes fresh widgets from that
 * view. Both widgets watch the session state, money format, language and theme, and answer a
 * change by dropping their content and building it again, so no chip or label is updated in place.
 * The strip also follows its window's width to choose between full and short chip texts. The
 * banner's buttons send commands to the session, whose new state comes back through the same
 * watch.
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
#include "art/art_widgets.h"
#include "art/mood.h"
#include "content/catalog.h"
#include "engine/engine.h"
#include "engine/shortfall.h"
#include "finance/valuation.h"
#include "goals/goals.h"
#include "screens/command.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"
#include "widgets/common.h"

namespace morvane {

namespace {

// The HUD keeps its text at most this much larger than designed, however large the interface.
constexpr double kMaxTextScale = 1.3;

// Replaces the colour's alpha instead of multiplying it; alpha runs from 0 (clear) to 1 (opaque).
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// Rounds to whole pixels after capping the scale: 13 at scale 1.0 gives 13, while at scale 1.6 the
// cap of 1.3 applies and 16.9 becomes 17.
int textPx(const Theme& theme, double logical) {
  return static_cast<int>(std::lround(logical * std::min(theme.scale, kMaxTextScale)));
}

// Takes the theme's font for the style and weight, then overwrites its size, so the size passed
// here, with its cap, wins over the theme's own.
QFont hudFont(const Theme& theme, TextStyle style, int weight, double logical) {
  QFont font = theme.font(style, weight);
  font.setPixelSize(textPx(theme, logical));
  return font;
}

// Sets the label's whole style sheet, so any sheet it had before is lost. The colour is written
// with its alpha, which a plain #RRGGBB name would drop.
void colourLabel(QLabel* label, const QColor& colour) {
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

// A face on a 24 grid: a circle, two eyes and a mouth that smiles, stays level or turns down.
void paintFace(QPainter& p, WellbeingBand band, const QColor& colour) {
  // The coordinates below assume that the caller has already scaled the painter so that 24 units
  // span the icon.
  p.setRenderHint(QPainter::Antialiasing);
  const QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(12, 12), 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(9, 10), 1.3, 1.3);
  p.drawEllipse(QPointF(15, 10), 1.3, 1.3);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (band) {
    case WellbeingBand::good:
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
      // runs from 200 to 340 degrees, through the bottom of its box, which makes the smile.
      p.drawArc(QRectF(7.5, 9.5, 9, 7), 200 * 16, 140 * 16);
      break;
    case WellbeingBand::ok:
      p.drawLine(QPointF(9, 15.5), QPointF(15, 15.5));
      break;
    case WellbeingBand::low:
      // From 30 to 150 degrees, through the top of the box, so the corners of the mouth point
      // down.
      p.drawArc(QRectF(8, 14.5, 8, 6), 30 * 16, 120 * 16);
      break;
  }
}

// A tonal filled button: a wash of the primary colour under primary text.
QString tonalStyle(const Theme& theme) {
  const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
  // Each arg call fills the lowest placeholders still open, so the calls must keep the order of
  // the numbers: two colours for %1 and %2, three sizes for %3 to %5, then the hover, pressed and
  // two disabled colours for %6 to %9.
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
  // The base rule removes both border and outline, so this ring is the only sign of keyboard
  // focus. It sets nothing but the border, and the hover and pressed backgrounds still apply under
  // it.
  if (theme.focusVisible)
    sheet += QStringLiteral("QPushButton:focus { border: %1px solid %2; }")
                 .arg(theme.px(3))
                 .arg(css(theme.accent));
  return sheet;
}

// One chip: a rounded box on the surface colour, bordered in its colour.
class HudChip final : public QWidget {
 public:
  // Takes over `leading`, the icon or portrait in front of the text: adding it to the row makes it
  // a child of the chip.
  HudChip(const Theme& theme, const HudChipView& view, QWidget* leading)
      : fill_(theme.surface), border_(withAlpha(view.colour, 0.35)), radius_(theme.px(12)) {
    setObjectName(view.key);
    setToolTip(view.tooltip);
    setAccessibleName(view.spoken);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.px(8), theme.px(6), theme.px(8), theme.px(6));
    row->setSpacing(theme.px(6));
    row->addWidget(leading, 0, Qt::AlignVCenter);
    text_ = new QLabel(view.text);
    text_->setObjectName(view.key + QStringLiteral(".text"));
    text_->setFont(hudFont(theme, TextStyle::labelLarge, 700, 13));
    colourLabel(text_, view.colour);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    // Screen readers read the chip's label alone, not its parts.
    leading->setAccessibleName(QString());
    text_->setAccessibleName(view.spoken);
    // A chip keeps its natural size. When the chips need more than the available width the row
    // overflows and scrolls; they are not squeezed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(fill_);
    // Half a pixel in on each side puts the centre of the one-pixel border inside the widget: at a
    // width of 100 the line is centred on 0.5 and 99.5, and nothing is cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  QColor fill_;
  QColor border_;
  int radius_;
  QLabel* text_ = nullptr;
};

// Asks the icon for a pixmap at the label's device pixel ratio, so it stays sharp on dense
// screens. The label has no parent yet; the caller must place it in a layout or hand it on.
QLabel* iconLabel(const QIcon& icon, int side) {
  auto* label = new QLabel;
  label->setFixedSize(side, side);
  label->setPixmap(icon.pixmap(QSize(side, side), label->devicePixelRatioF()));
  return label;
}

// Scrolls the chip row sideways with an ordinary wheel.
class SidewaysWheel final : public QObject {
 public:
  // The filter goes on the viewport, since that is the widget a scroll area receives wheel events
  // through. Being a child of the area, this object is deleted together with it.
  explicit SidewaysWheel(QScrollArea* area) : QObject(area), area_(area) {
    area->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    // The axis that moved further counts, so a touchpad's sideways swipe works as well as a plain
    // wheel; on a tie the vertical one is used.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = area_->horizontalScrollBar();
    // Half the angle delta in pixels: a usual notch of 120 away from the user moves the row 60
    // back towards its start. The bar clamps the value at both ends.
    bar->setValue(bar->value() - step / 2);
    // The event stops here even when the row is already at its end, so the area does not handle
    // the wheel a second time.
    return true;
  }

 private:
  QScrollArea* area_;
};

QString text(const std::string& s) {
  return qs(s);
}

}  // namespace

// The lower limits belong to the better band: 65 is good, 64 and 40 are ok, 39 is low. Chip colour
// and face both go through here, so they cannot disagree.
WellbeingBand wellbeingBand(std::int64_t wellbeing) {
  if (wellbeing >= 65) return WellbeingBand::good;
  if (wellbeing >= 40) return WellbeingBand::ok;
  return WellbeingBand::low;
}

QColor wellbeingColor(const Theme& theme, std::int64_t wellbeing) {
  switch (wellbeingBand(wellbeing)) {
    case WellbeingBand::good:
      return theme.status.positive;
    case WellbeingBand::ok:
      return theme.status.caution;
    case WellbeingBand::low:
      // The low band leaves the switch for the return below, which also gives the function a
      // result on every path.
      break;
  }
  return theme.status.negative;
}

// Draws the face anew at each size instead of stretching one bitmap. At 48 pixels the painter's
// scale is 2, so the circle of radius 9 is drawn with radius 18.
QIcon wellbeingFaceIcon(WellbeingBand band, const QColor& colour) {
  QIcon icon;
  for (const int side : {16, 24, 36, 48, 72, 108}) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(side / 24.0, side / 24.0);
    paintFace(p, band, colour);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// Limits count upwards as for wellbeing: 750 is positive, 749 and 650 are caution, 649 is
// negative.
QColor creditScoreColor(const Theme& theme, std::int64_t score) {
  if (score >= 750) return theme.status.positive;
  if (score >= 650) return theme.status.caution;
  return theme.status.negative;
}

// Builds the chips in the order they appear. `narrow` changes only the visible text: the spoken
// text stays the full one, so a screen reader hears the same at any width.
HudView hudViewOf(const GameState& state, const Catalog& catalog, const AppLocalizations& texts,
                  const MoneyFormat& money, const Theme& theme, bool narrow) {
  HudView view;
  const PlayerState& player = state.player();
  const LevelDef& level = LevelOfState::levelOf(catalog, state);
  const QString month = QString::number(state.month);

  // Each chip sets either an icon or a face and leaves the other empty. buildChip relies on it:
  // without a face it reads the icon unchecked.
  HudChipView monthChip{QStringLiteral("hud.month"),
                        IconKind::calendar,
                        std::nullopt,
                        {},
                        theme.onSurfaceVariant,
                        text(texts.monthTitle(month.toStdString())),
                        {}};
  QString monthWide = monthChip.tooltip;
  QString monthNarrow = month;
  // In month 7 of a level limited to 24 the short text is "7/24"; without a limit it is "7" and
  // the wide text is the plain month title. The tooltip keeps that title in both cases.
  if (level.monthLimit) {
    const QString limit = QString::number(*level.monthLimit);
    monthWide = text(texts.hudMonthOf(month.toStdString(), limit.toStdString()));
    monthNarrow = month + u'/' + limit;
  }
  monthChip.text = narrow ? monthNarrow : monthWide;
  monthChip.spoken = monthWide;
  view.chips.push_back(monthChip);

  // Cash of exactly zero still has the normal colour; only a negative amount turns the chip to the
  // warning one.
  const QString cashWide = text(texts.hudCash()) + u' ' + text(money.format(player.cash, false));
  view.chips.push_back({QStringLiteral("hud.cash"), IconKind::wallet, std::nullopt,
                        narrow ? text(money.compact(player.cash)) : cashWide,
                        player.cash < Money(0) ? theme.status.negative : theme.primary,
                        text(texts.hudCash()), cashWide});

  const Money worth = Valuation::netWorth(state, player);
  const auto& history = state.netWorthHistory;
  // Compares with the entry before the last one, passing over the last itself. With a history of
  // 900 and 1000 and a worth of 1050 the change is 150. With fewer than two entries the worth is
  // compared with itself, so the change is zero.
  const Money previous = history.size() >= 2 ? history[history.size() - 2] : worth;
  const Money change = worth - previous;
  // The size of the change without its sign; the arrow, or the wording of the spoken text, tells
  // the direction.
  const Money rise = change < Money(0) ? Money(0) - change : change;
  QString worthWide = text(texts.hudNetWorth()) + u' ' + text(money.compact(worth));
  QString worthSpoken = text(texts.hudNetWorth()) + u' ' + text(money.format(worth, false));
  // An unchanged worth gets neither arrow nor spoken change.
  if (change != Money(0)) {
    const bool up = change > Money(0);
    worthWide +=
        (up ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC")) + text(money.compact(rise));
    const std::string amount = money.format(rise, false);
    worthSpoken +=
        QStringLiteral(", ") + text(up ? texts.hudChangeUp(amount) : texts.hudChangeDown(amount));
  }
  // The colour follows the change, not the worth: a player deep in debt whose worth is rising is
  // coloured as gaining.
  view.chips.push_back({QStringLiteral("hud.netWorth"), IconKind::chart, std::nullopt,
                        narrow ? text(money.compact(worth)) : worthWide,
                        gainColor(theme, static_cast<double>(change.value())),
                        text(texts.hudNetWorth()), worthSpoken});

  const QString wellbeing = QString::number(player.wellbeing);
  const QString wellbeingWide = text(texts.wellbeingTitle()) + u' ' + wellbeing;
  // The one chip with a face instead of an icon; its band also decides the colour.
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
  // A level without goals leaves the pair unset, and rebuild then makes no goals button. One goal
  // met out of three gives the pair 1 and 3, shown as "1/3".
  if (!goals.empty()) {
    const auto met =
        std::count_if(goals.begin(), goals.end(), [](const GoalStatus& goal) { return goal.met; });
    view.goals = std::pair{static_cast<int>(met), static_cast<int>(goals.size())};
  }
  return view;
}

// --- GameHud --------------------------------------------------------------------------------

GameHud::GameHud(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("hud"));
  auto* row = new QHBoxLayout(this);
  row->setSpacing(0);
  // Accepts whatever value a watch passes and ignores it, because rebuild reads everything afresh
  // from the context.
  const auto again = [this](const auto&...) { rebuild(); };
  watches_.push_back(context_.session().state().watch(again));
  watches_.push_back(context_.moneyFormat().watch(again));
  watches_.push_back(context_.l10n().watch(again));
  watches_.push_back(context_.theme().watch(again));
  // A new scale changes the logical width, which can cross the narrow limit even though the window
  // keeps its size in pixels.
  watches_.push_back(context_.uiScale().watch([this](double) { followWindowWidth(); }));
  // Comes before the rebuild so that the first row already has the right texts. It builds only
  // when narrow_ flips, so the call after it is still needed.
  followWindowWidth();
  rebuild();
}

GameHud::~GameHud() {
  // The window can outlive the HUD, so the filter is taken off it here.
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

// By the time it is shown the HUD may have been placed in another window than the one found at
// construction.
void GameHud::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followWindowWidth();
}

void GameHud::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  followWindowWidth();
}

// Only listens: the window's resize goes on to the window as usual.
bool GameHud::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) followWindowWidth();
  return QWidget::eventFilter(watched, event);
}

// Keeps the filter on the window the HUD currently sits in, moving it when the HUD changes
// windows, and then checks the width against the limit.
void GameHud::followWindowWidth() {
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    // Without a parent the HUD is its own window; resizeEvent covers that case, so no filter is
    // installed.
    watchedWindow_ = top != this ? top : nullptr;
    if (watchedWindow_) watchedWindow_->installEventFilter(this);
  }
  const double scale = context_.uiScale().get();
  // The limit is in unscaled units: 900 pixels at scale 1.5 count as 600. A scale of zero or less
  // is read as 1 to avoid dividing by it.
  const double width = top->width() / (scale > 0 ? scale : 1.0);
  const bool narrow = width < kHudNarrowWidth;
  // Rebuilds only when the limit is crossed, not at each step while the window's edge is dragged.
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuild();
  }
}

QWidget* GameHud::buildChip(const HudChipView& chip, const GameState& state) {
  const Theme& theme = *context_.theme().get();
  QWidget* leading = nullptr;
  if (chip.face) {
    // The player's portrait stands for the face when there is art for it.
    const PlayerState& player = state.player();
    const LevelDef& level = LevelOfState::levelOf(context_.catalog(), state);
    std::optional<QString> character;
    if (level.start.character) character = qs(*level.start.character);
    auto* face = iconLabel(wellbeingFaceIcon(*chip.face, chip.colour), theme.px(16));
    leading = new CharacterPortrait(context_.artIndexPtr(), context_.bundle(), character,
                                    qs(context_.resolve(player.name)), moodFor(state), theme.px(22),
                                    face);
  } else {
    leading = iconLabel(paintedIcon(*chip.icon, chip.colour), theme.px(16));
  }
  auto* box = new HudChip(theme, chip, leading);
  // Every rebuild makes a new chip, so the tutorial's target has to be attached again each time.
  if (chip.key == QStringLiteral("hud.cash"))
    new TutorialTarget(context_.tutorialTargetsPtr(), "hud.cash", box);
  return box;
}

// Notes the focus, drops the old row, computes the view, builds the new widgets in order from back
// button to goals, then puts the focus back. Without a running session it stops after dropping the
// row, leaving the HUD empty.
void GameHud::rebuild() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  // The cast holds because the constructor installs a QHBoxLayout; the layout itself survives each
  // rebuild, only its widgets are replaced.
  auto* row = static_cast<QHBoxLayout*>(layout());
  row->setContentsMargins(theme.px(8), theme.px(6), theme.px(8), theme.px(2));
  row->setSpacing(theme.px(6));

  const auto& session = context_.session().get();
  // Must be read before the old widgets are hidden, since hiding a widget takes its focus away.
  const bool focusedGoals = goals_ && goals_->hasFocus();
  const bool focusedBack = back_ && back_->hasFocus();
  for (QWidget* old : {static_cast<QWidget*>(back_), static_cast<QWidget*>(scroll_),
                       static_cast<QWidget*>(goals_)}) {
    if (!old) continue;
    // Out of the tree at once, so a search by key finds only the new row.
    old->hide();
    old->setParent(nullptr);
    // Deleted later, not at once: if a click on one of these buttons leads to this rebuild, the
    // button is still in use further up the call stack.
    old->deleteLater();
  }
  // Cleared before the early return below, so no member points at a widget that is about to be
  // deleted. The chips need no removal of their own, as they sit inside the scroll area.
  back_ = nullptr;
  scroll_ = nullptr;
  chips_ = nullptr;
  goals_ = nullptr;
  view_ = {};
  if (!session || !session->state) return;
  const GameState& state = *session->state;
  view_ = hudViewOf(state, context_.catalog(), texts, context_.moneyFormat().get(), theme, narrow_);

  back_ = new QToolButton;
  back_->setObjectName(QStringLiteral("hud.back"));
  const QString backText = text(texts.back());
  back_->setToolTip(backText);
  back_->setAccessibleName(backText);
  const QIcon arrow = paintedIcon(IconKind::back, theme.onSurface);
  // In right-to-left languages back points the other way, so the arrow is flipped left to right,
  // on an image taken at the screen's pixel ratio.
  if (layoutDirection() == Qt::RightToLeft) {
    const int side = theme.px(24);
    QImage image = arrow.pixmap(QSize(side, side), devicePixelRatioF()).toImage();
    back_->setIcon(QPixmap::fromImage(image.mirrored(true, false)));
  } else {
    back_->setIcon(arrow);
  }
  back_->setIconSize(QSize(theme.px(22), theme.px(22)));
  // The callback is looked up at the time of the click, so it may be set after the row was built;
  // while unset the button does nothing.
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onExit_) onExit_();
  });
  row->addWidget(back_, 0, Qt::AlignVCenter);

  chips_ = new QWidget;
  chips_->setObjectName(QStringLiteral("hud.chips"));
  auto* chipRow = new QHBoxLayout(chips_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(theme.px(6));
  for (const HudChipView& chip : view_.chips)
    chipRow->addWidget(buildChip(chip, state), 0, Qt::AlignVCenter);
  // Takes up spare width, so the chips stay together at the leading side instead of spreading out.
  chipRow->addStretch(1);
  chips_->setAttribute(Qt::WA_TranslucentBackground);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("hud.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Hiding the bar does not disable it: it keeps its range and value, which SidewaysWheel moves.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidget(chips_);
  // The height comes from the chips, so this has to follow the loop that adds them.
  scroll_->setFixedHeight(chips_->sizeHint().height());
  scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  new SidewaysWheel(scroll_);
  // The only stretching item in the row: it takes the width the two buttons leave over, which
  // keeps the goals button at the far end.
  row->addWidget(scroll_, 1, Qt::AlignVCenter);

  if (view_.goals) {
    const auto [met, total] = *view_.goals;
    goals_ = new QPushButton(QStringLiteral("%1/%2").arg(met).arg(total));
    goals_->setObjectName(QStringLiteral("hud.goals"));
    goals_->setIcon(paintedIcon(IconKind::flag, theme.primary));
    goals_->setIconSize(QSize(theme.px(18), theme.px(18)));
    goals_->setFont(hudFont(theme, TextStyle::labelLarge, 700, 14));
    goals_->setStyleSheet(tonalStyle(theme));
    goals_->setCursor(Qt::PointingHandCursor);
    goals_->setAccessibleName(
        text(texts.hudGoalsLabel(std::to_string(met), std::to_string(total))));
    connect(goals_, &QPushButton::clicked, this, [this] {
      if (onGoals_) onGoals_();
    });
    new TutorialTarget(context_.tutorialTargetsPtr(), "hud.goals", goals_);
    row->addWidget(goals_, 0, Qt::AlignVCenter);
  }
  // A keyboard user keeps their place across rebuilds. If the goals button had the focus and the
  // new row has none, the back button takes it.
  if (focusedGoals && goals_)
    goals_->setFocus(Qt::OtherFocusReason);
  else if ((focusedBack || focusedGoals) && back_)
    back_->setFocus(Qt::OtherFocusReason);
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

// Tries each way of covering the gap with the engine's own validation, which returns no violations
// for an accepted command. The order here is the order of the buttons. The default payment is not
// tried, since the banner offers it regardless.
std::vector<ShortfallMethod> acceptedShortfallCovers(const GameEngine& engine,
                                                     const GameState& state) {
  std::vector<ShortfallMethod> methods;
  for (const ShortfallMethod method :
       {ShortfallMethod::liquidate, ShortfallMethod::loan, ShortfallMethod::card}) {
    if (engine.validate(state, Command("p1", CoverShortfall{method})).empty())
      methods.push_back(method);
  }
  return methods;
}

// Accepts null, meaning no session. The players are checked before player() is called, and cash of
// exactly zero is no shortfall.
bool ShortfallBanner::appliesTo(const GameState* state) {
  return state && state->status == GameStatus::playing && !state->players.empty() &&
         state->player().cash < Money(0);
}

ShortfallBanner::ShortfallBanner(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("shortfall"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  const auto again = [this](const auto&...) { rebuild(); };
  watches_.push_back(context_.session().state().watch(again));
  watches_.push_back(context_.moneyFormat().watch(again));
  watches_.push_back(context_.l10n().watch(again));
  watches_.push_back(context_.theme().watch(again));
  // Shows the state of the moment; the watches above take care of later changes.
  rebuild();
}

void ShortfallBanner::rebuild() {
  if (content_) {
    content_->hide();
    content_->setParent(nullptr);
    // A button's command can change the state and so lead here while its click is still being
    // handled, hence the delayed deletion.
    content_->deleteLater();
    content_ = nullptr;
  }
  const auto& session = context_.session().get();
  const GameState* state = session ? session->state.get() : nullptr;
  // Covers a game that has ended as well as one whose cash has recovered. content_ is already null
  // here, so the hidden banner holds no old card.
  if (!appliesTo(state)) {
    hide();
    return;
  }
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const MoneyFormat& money = context_.moneyFormat().get();
  const PlayerState& player = state->player();

  layout()->setContentsMargins(theme.px(12), theme.px(6), theme.px(12), 0);
  auto* card = new BannerCard(theme.px(16));
  card->setObjectName(QStringLiteral("shortfall.card"));
  auto* column = new QVBoxLayout(card);
  const int pad = theme.px(14);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);

  // appliesTo has made sure that the cash is negative, so the difference is a positive amount:
  // cash of -250 is shown as 250.
  auto* title = new QLabel(text(texts.shortfallTitle(money.format(Money(0) - player.cash, true))));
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
  // Captures by reference because it is only used within this call. The click handler inside
  // outlives it and therefore copies the method.
  const auto add = [&](ShortfallMethod method, const std::string& label, const QString& tooltip) {
    auto* button = new QPushButton(text(label));
    button->setObjectName(QStringLiteral("shortfall:") + qs(std::string(nameOf(method))));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    if (method == ShortfallMethod::defaultPayment)
      button->setProperty("variant", "outlined");
    else
      button->setStyleSheet(tonalStyle(theme));
    // If the engine refuses after all, runCommand shows why and the state does not change, so the
    // banner stays with its buttons.
    connect(button, &QPushButton::clicked, this,
            [this, method] { runCommand(context_, this, Command("p1", CoverShortfall{method})); });
    flow->addWidget(button);
  };
  for (const ShortfallMethod method : acceptedShortfallCovers(context_.engine(), *state)) {
    switch (method) {
      case ShortfallMethod::liquidate:
        add(method, texts.shortfallLiquidate(), {});
        break;
      case ShortfallMethod::loan:
        add(method, texts.shortfallLoan(),
            text(texts.shortfallLoanDetail(
                money.format(Shortfall::emergencyLoanAmount(context_.catalog(), player), false))));
        break;
      case ShortfallMethod::card:
        add(method, texts.shortfallCard(), text(texts.shortfallCardDetail()));
        break;
      // Not among the methods the list can hold; its button is added once, after the loop.
      case ShortfallMethod::defaultPayment:
        break;
    }
  }
  // Added without asking the engine, so there is a button even when no other cover is accepted,
  // and it comes last.
  add(ShortfallMethod::defaultPayment, texts.shortfallDefault(),
      text(texts.shortfallDefaultDetail()));
  column->addWidget(buttons);

  content_ = card;
  layout()->addWidget(card);
  // An earlier pass without a shortfall may have hidden the banner.
  show();
}

}  // namespace morvane
