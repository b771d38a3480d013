#include "widgets/tutorial_overlay.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/pad.h"
#include "input/spatial_focus.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/controller_hints.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

const QColor kScrim = QColor::fromRgba(0xFF1B2430);
constexpr double kScrimOpacity = 0.55;
const QColor kOutline = QColor::fromRgba(0xFFE9C46A);
constexpr double kOutlineWidth = 3;
constexpr int kCentredMargin = 24;
constexpr int kBandMargin = 16;

QPainterPath roundedHole(const QRectF& hole) {
  QPainterPath path;
  path.addRoundedRect(hole, TutorialOverlay::kHoleRadius, TutorialOverlay::kHoleRadius);
  return path;
}

QRegion regionOf(const QPainterPath& path) {
  return QRegion(path.toFillPolygon().toPolygon());
}

int between(int a, int b, double t) {
  return static_cast<int>(std::lround(a + (b - a) * t));
}

QColor between(const QColor& a, const QColor& b, double t) {
  return QColor(between(a.red(), b.red(), t), between(a.green(), b.green(), t),
                between(a.blue(), b.blue(), t), between(a.alpha(), b.alpha(), t));
}

}  // namespace

TutorialOverlay::TutorialOverlay(AppContext& context, QWidget* window)
    : QWidget(window), context_(context), window_(window), clock_(context.clock()) {
  setObjectName(QStringLiteral("tutorialOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(window->rect());
  window->installEventFilter(this);

  watches_.push_back(
      context_.tutorial().state().watch([this](const std::optional<int>&) { rebuild(); }));
  watches_.push_back(context_.tutorialRouteObserver().depth().watch([this](int) { rebuild(); }));
  watches_.push_back(context_.theme().watch([this](const std::shared_ptr<const Theme>&) {
    builtFor_.reset();
    rebuild();
  }));
  watches_.push_back(context_.l10n().watch([this](const auto&) {
    builtFor_.reset();
    rebuild();
  }));
  hide();
  rebuild();
}

TutorialOverlay::~TutorialOverlay() = default;

void TutorialOverlay::buildBubble() {
  if (bubble_) return;
  // Its own surface, so that its colour can move between themes.
  bubble_ = new RoundedSurface(QColor(), 18, this);
  bubble_->setObjectName(QStringLiteral("tutorialBubble"));
  auto* shadow = new QGraphicsDropShadowEffect(bubble_);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 70));
  bubble_->setGraphicsEffect(shadow);
  auto* column = new QVBoxLayout(bubble_);
  message_ = new QLabel;
  message_->setObjectName(QStringLiteral("tutorialMessage"));
  message_->setWordWrap(true);
  column->addWidget(message_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // A label too long for the bubble takes a second line rather than being cut.
  skip_ = new WrapButton(QString());
  skip_->setObjectName(QStringLiteral("tutorialSkip"));
  skip_->setProperty("variant", "text");
  next_ = new WrapButton(QString());
  next_->setObjectName(QStringLiteral("tutorialNext"));
  next_->setProperty("variant", "filled");
  skipHint_ = new QWidget(bubble_);
  skipHint_->setObjectName(QStringLiteral("tutorialSkip.hint"));
  auto* hintLine = new QHBoxLayout(skipHint_);
  hintLine->setContentsMargins(0, 0, 0, 0);
  // Made inside its holder: shown at once in pad play, it would open as a window of its own.
  hintLine->addWidget(new ControllerHints(
      {{{PadButton::b}, QString()}}, context_.inputMode().state(), context_.isTv(),
      context_.padFamily().state(), context_.theme(), skipHint_));
  row->addWidget(skipHint_, 0, Qt::AlignVCenter);
  row->addWidget(skip_);
  row->addWidget(next_);
  column->addLayout(row);
  // Keys and the D-pad stay among the bubble's buttons; a stray focus comes back to Next.
  bubble_->setProperty(kFocusScopeProperty, true);
  bubble_->setFocusProxy(next_);
  connect(skip_, &QPushButton::clicked, this, [this] { context_.tutorial().finish(); });
  connect(next_, &QPushButton::clicked, this, [this] { context_.tutorial().next(); });
}

std::optional<QRect> TutorialOverlay::targetRect(const TutorialStep& step) const {
  if (!step.target) return std::nullopt;
  return context_.tutorialTargets().rectOf(*step.target);
}

void TutorialOverlay::scheduleTicks(bool running) {
  if (!running) {
    ticks_.reset();
    return;
  }
  if (!ticks_) ticks_ = clock_.repeating(kFrameMs, this, [this] { tick(); });
}

void TutorialOverlay::rebuild() {
  const std::optional<int> index = context_.tutorial().index();
  if (!index) {
    context_.gameActionDispatcher().holdInputIn(nullptr);
    context_.gameActionDispatcher().offerBackTo(nullptr);
    hide();
    target_.reset();
    hole_.reset();
    builtFor_.reset();
    seenGone_.reset();
    revealedFor_.reset();
    scheduleTicks(false);
    keepSheetsBelow({});
    if (focusPlacedFor_ || focusBefore_)
      restore_ = clock_.singleShot(0, this, [this] { restoreFocus(); });
    Q_EMIT bubbleMoved();
    return;
  }
  scheduleTicks(true);
  const TutorialStep& step = tutorialSteps()[static_cast<std::size_t>(*index)];
  const bool last = static_cast<std::size_t>(*index) + 1 == tutorialSteps().size();

  if (builtFor_ != index) {
    // A fresh spotlight for every step.
    builtFor_ = index;
    buildBubble();
    target_ = targetRect(step);
    const Theme& theme = *context_.theme().get();
    const AppLocalizations& texts = context_.texts();
    bubble_->setRadius(theme.px(18));
    bubble_->layout()->setContentsMargins(theme.px(18), theme.px(16), theme.px(12), theme.px(8));
    bubble_->layout()->setSpacing(theme.px(8));
    if (layoutDirection() == Qt::RightToLeft)
      bubble_->layout()->setContentsMargins(theme.px(12), theme.px(16), theme.px(18), theme.px(8));
    const QFont font = theme.font(TextStyle::bodyLarge);
    message_->setFont(font);
    // A widget with a sheet of its own takes its parent's font, unless the sheet names a size.
    message_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                .arg(theme.onSurface.name(QColor::HexArgb))
                                .arg(font.pixelSize()));
    message_->setText(
        qs(tutorialText(texts, step.id, context_.moneyFormat().get(), context_.terms().get())));
    message_->setAccessibleName(message_->text());
    skip_->setText(qs(texts.tutorialSkip()));
    skip_->setVisible(!last);
    next_->setText(qs(last ? texts.tutorialGotIt() : texts.tutorialNext()));
    next_->setVisible(step.isButtonStep());
    skipHint_->setVisible(!last && !step.isButtonStep());
  }
  blocking_ = step.isButtonStep();
  // A dimmed screen takes no key: while the spotlight shows, the bubble holds them all.
  context_.gameActionDispatcher().holdInputIn(blocking_ ? bubble_ : nullptr);
  // While the player acts on the page, back is the pad's way to "Skip tutorial".
  context_.gameActionDispatcher().offerBackTo(blocking_ ? nullptr : bubble_);

  const bool dialogOpen = context_.tutorialRouteObserver().depth().get() > 0;
  // A target that is not on screen yet shows nothing at all, and blocks nothing.
  if (dialogOpen || (step.target && !target_)) {
    keepSheetsBelow({});
    hide();
    Q_EMIT bubbleMoved();
    return;
  }
  // A bubble already on screen moves to its new place; one that appears is there at once.
  layoutSpotlight(isVisible());
  show();
  raise();
  Q_EMIT bubbleMoved();
}

QFrame* TutorialOverlay::bubble() const {
  return bubble_;
}

QColor TutorialOverlay::bubbleColour() const {
  return surfaceTo_.colour;
}

QRect TutorialOverlay::bubbleOnScreen() const {
  if (!bubble_ || !bubble_->isVisible()) return {};
  return {bubble_->mapToGlobal(QPoint(0, 0)), bubble_->size()};
}

void TutorialOverlay::layoutSpotlight(bool animate) {
  const Theme& theme = *context_.theme().get();
  setGeometry(window_->rect());
  const QRect area = rect();
  hole_.reset();
  if (target_) {
    const QRect local(mapFromGlobal(target_->topLeft()), target_->size());
    const int grow = theme.px(kHoleGrowth);
    // A control near the window's edge keeps its whole outline on screen: the hole stops
    // short of the edge by the outline's width.
    const int edge = static_cast<int>(std::ceil(kOutlineWidth));
    const QRect grown = local.adjusted(-grow, -grow, grow, grow);
    const QRect within = grown & area.adjusted(edge, edge, -edge, -edge);
    hole_ = within.isEmpty() ? grown : within;
  }

  QRect roomAbove;
  const int margin = theme.px(hole_ ? kBandMargin : kCentredMargin);
  const int width = std::min(theme.px(kBubbleMaxWidth), std::max(0, area.width() - 2 * margin));
  const int height = bubble_->layout()->hasHeightForWidth()
                         ? bubble_->layout()->totalHeightForWidth(width)
                         : bubble_->sizeHint().height();
  const int x = (area.width() - width) / 2;
  int y = (area.height() - height) / 2;
  if (hole_) {
    const int gap = theme.px(kBubbleGap);
    y = hole_->center().y() < area.height() / 2 ? hole_->bottom() + 1 + gap
                                                : hole_->top() - gap - height;
    // A control at the foot of a sheet (the report's Done) would have the bubble over the
    // very lines the step asks the player to read, the totals: it goes above the sheet. With
    // no room there, the sheet makes room: it starts below the bubble, and nothing of it is
    // covered.
    if (const QRect sheet = sheetAround(*hole_); !sheet.isNull() && y < hole_->top()) {
      y = std::max(0, sheet.top() - gap - height);
      // The sheet's top rests where the bubble and its gap end, so the bubble stays put.
      roomAbove = QRect(x, y, width, height + gap);
    }
    y = std::clamp(y, 0, std::max(0, area.height() - height));
  }
  QRect place(x, y, width, height);
  // Beside a column the player reads (the pane's panel), over the city: below its control it
  // would cover the very figures and headings the step speaks of.
  if (const std::optional<int> index = context_.tutorial().index(); index && hole_) {
    const QRect column = columnAround(tutorialSteps()[static_cast<std::size_t>(*index)]);
    const int before = column.left() - 2 * margin;
    const int after = area.right() - column.right() - 2 * margin;
    const int room = std::max(before, after);
    if (!column.isNull() && room >= std::min(width, theme.px(kBubbleMaxWidth))) {
      const int beside = std::min(width, room);
      const int besideHeight = bubble_->layout()->hasHeightForWidth()
                                   ? bubble_->layout()->totalHeightForWidth(beside)
                                   : height;
      const int left = before >= after ? margin + (before - beside) / 2
                                       : column.right() + 1 + margin + (after - beside) / 2;
      const int top = std::clamp(hole_->top(), 0, std::max(0, area.height() - besideHeight));
      place = QRect(left, top, beside, besideHeight);
      roomAbove = QRect();
    }
  }
  // Under a banner the message cannot be read: the bubble waits below it, unless there it
  // would cover the step's control or leave the window.
  const QRect clear(mapFrom(window_, keepClear_.topLeft()), keepClear_.size());
  if (!keepClear_.isEmpty() && place.intersects(clear)) {
    const QRect below = place.translated(0, clear.bottom() + 1 + theme.px(kBubbleGap) - y);
    if (below.bottom() <= area.bottom() && !(hole_ && below.intersects(*hole_))) place = below;
  }
  keepSheetsBelow(roomAbove);
  moveSurface({place, theme.surface}, animate);
}

void TutorialOverlay::keepSheetsBelow(const QRect& room) {
  OverlayHost* overlays = OverlayHost::of(window_);
  if (!overlays) return;
  const QRect inWindow =
      room.isEmpty() ? QRect() : QRect(mapTo(window_, room.topLeft()), room.size());
  overlays->keepClearOf(QStringLiteral("tutorial"), inWindow);
}

void TutorialOverlay::keepClearOf(const QRect& area) {
  if (area == keepClear_) return;
  keepClear_ = area;
  if (bubble_ && isVisible()) layoutSpotlight(true);
}

QRect TutorialOverlay::columnAround(const TutorialStep& step) const {
  QWidget* control = step.target ? context_.tutorialTargets().controlOf(*step.target) : nullptr;
  for (QWidget* w = control; w && w != window_; w = w->parentWidget())
    if (w->property(kReadBesideProperty).toBool() && w->isVisible())
      return {mapFrom(window_, w->mapTo(window_, QPoint(0, 0))), w->size()};
  return {};
}

QRect TutorialOverlay::sheetAround(const QRect& hole) const {
  const OverlayHost* overlays = OverlayHost::of(window_);
  const Overlay* top = overlays ? overlays->top() : nullptr;
  if (!top || top->kind() != Overlay::Kind::sheet || !top->isVisible()) return {};
  const QRect sheet(mapFrom(window_, top->frame()->mapTo(window_, QPoint(0, 0))),
                    top->frame()->size());
  return sheet.intersects(hole) ? sheet : QRect();
}

void TutorialOverlay::moveSurface(const Surface& to, bool animate) {
  surfaceTo_ = to;
  const Surface now{bubble_->geometry(), bubble_->colour()};
  if (!animate || context_.animationsOff().get() || !now.colour.isValid()) {
    surfaceFrames_.reset();
    surfaceFrom_ = to;
    surfaceStep();
    return;
  }
  // The hole and the scrim are in their new places at once; the bubble follows.
  if (now.place != to.place || now.colour != to.colour) {
    surfaceFrom_ = now;
    surfaceStartMs_ = clock_.nowMs();
    if (!surfaceFrames_)
      surfaceFrames_ = clock_.repeating(kFrameMs, this, [this] { surfaceStep(); });
  }
  updateMask();
}

void TutorialOverlay::surfaceStep() {
  const double t =
      surfaceFrames_
          ? std::clamp(static_cast<double>(clock_.nowMs() - surfaceStartMs_) / kSurfaceMs, 0.0, 1.0)
          : 1.0;
  const QRect& a = surfaceFrom_.place;
  const QRect& b = surfaceTo_.place;
  const QRect place(between(a.x(), b.x(), t), between(a.y(), b.y(), t),
                    between(a.width(), b.width(), t), between(a.height(), b.height(), t));
  bubble_->setFixedSize(place.size());
  bubble_->move(place.topLeft());
  bubble_->setColour(between(surfaceFrom_.colour, surfaceTo_.colour, t));
  // Only the bubble moved: Qt repaints where it was and where it is, and no more, so each of
  // its frames is drawn in time (a whole-window repaint a frame left the move unseen).
  updateMask(false);
  if (t >= 1) surfaceFrames_.reset();
  Q_EMIT bubbleMoved();
}

void TutorialOverlay::updateMask(bool repaint) {
  const QRect area = rect();
  // Where the pointer is ours: the bubble, the outline, and a blocking scrim but for its hole.
  // The bubble's own shape, a pixel wider for its smoothed edge: its rectangle would show the
  // shadow cut square in the corners it rounds off.
  const QRect box = bubble_->geometry();
  const int radius = bubble_->radius() + 1;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), radius, radius);
  QRegion mask = regionOf(shape) & QRegion(box);
  if (hole_) {
    const QRectF outer =
        QRectF(*hole_).adjusted(-kOutlineWidth, -kOutlineWidth, kOutlineWidth, kOutlineWidth);
    const QRegion holeRegion = regionOf(roundedHole(*hole_));
    mask += regionOf(roundedHole(outer)) - holeRegion;
    if (blocking_) mask += QRegion(area) - holeRegion;
  } else if (blocking_) {
    mask = QRegion(area);
  }
  const QRegion before = isVisible() && !this->mask().isEmpty() ? this->mask() : QRegion(area);
  setMask(mask);
  if (isVisible()) exposeBeneath(before - mask);
  if (isVisible() && !(mask - before).isEmpty()) passPointerOn();
  if (repaint) update();
}

void TutorialOverlay::exposeBeneath(const QRegion& uncovered) {
  if (uncovered.isEmpty() || !parentWidget()) return;
  // Where the layer stops covering, what lies beneath must paint again. Qt repaints the parent
  // there, but leaves out the children that paint all of their own pixels (the city): a scrim,
  // ring or bubble left on them would stay until they next painted there themselves.
  parentWidget()->update(uncovered.translated(pos()));
  const QPoint at = mapTo(window_, QPoint(0, 0));
  for (QWidget* beneath : window_->findChildren<QWidget*>()) {
    const bool opaque =
        beneath->testAttribute(Qt::WA_OpaquePaintEvent) || beneath->autoFillBackground();
    if (!opaque || beneath == this || isAncestorOf(beneath) || !beneath->isVisible()) continue;
    const QRegion there =
        uncovered.translated(beneath->mapFrom(window_, at)).intersected(beneath->rect());
    if (!there.isEmpty()) beneath->update(there);
  }
}

void TutorialOverlay::passPointerOn() {
  // A control the pointer rests on keeps its hover under a scrim that comes over it until the
  // pointer moves: a move where it rests has the window find what lies under it now.
  QWindow* handle = window()->windowHandle();
  if (!handle) return;
  const QPoint global = QCursor::pos();
  if (!mask().contains(mapFromGlobal(global))) return;
  QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(QPointF(global)), QPointF(global),
                   Qt::NoButton, QGuiApplication::mouseButtons(),
                   QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(handle, &move);
}

void TutorialOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (blocking_) {
    QColor scrim = kScrim;
    scrim.setAlphaF(kScrimOpacity);
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    if (hole_) dim.addPath(roundedHole(*hole_));
    p.fillPath(dim, scrim);
  }
  if (hole_) {
    // Drawn just outside the hole, so the control inside stays whole and clickable.
    const double half = kOutlineWidth / 2;
    p.setPen(QPen(kOutline, kOutlineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedHole(QRectF(*hole_).adjusted(-half, -half, half, half)));
  }
}

bool TutorialOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
    if (isVisible()) layoutSpotlight(false);
    setGeometry(window_->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void TutorialOverlay::tick() {
  const std::optional<int> index = context_.tutorial().index();
  if (!index) {
    scheduleTicks(false);
    return;
  }
  const TutorialStep& step = tutorialSteps()[static_cast<std::size_t>(*index)];
  const TutorialTargets& targets = context_.tutorialTargets();
  if (step.advanceWhenShown && targets.rectOf(*step.advanceWhenShown)) {
    context_.tutorial().next();
    return;
  }
  if (step.advanceWhenGone) {
    if (targets.rectOf(*step.advanceWhenGone)) {
      seenGone_ = index;
    } else if (seenGone_ == index) {
      context_.tutorial().next();
      return;
    }
  }
  revealTarget(*index, step);
  const std::optional<QRect> found = targetRect(step);
  if (found != target_) {
    target_ = found;
    rebuild();
  }
  placeFocus(*index);
}

void TutorialOverlay::revealTarget(int index, const TutorialStep& step) {
  if (!step.target || revealedFor_ == index) return;
  if (context_.tutorialRouteObserver().depth().get() > 0) return;
  QWidget* control = context_.tutorialTargets().controlOf(*step.target);
  if (!control || !control->isVisible() || control->size().isEmpty()) return;
  revealedFor_ = index;
  // Once only: a player who then scrolls the pane away is not pulled back to it.
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (const auto* scroll = qobject_cast<QScrollArea*>(w)) {
      const QRect inView(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
      if (!scroll->viewport()->rect().contains(inView)) {
        // Below a short window's fold the spotlight would ring nothing the player can see.
        revealInScrollAreas(control);
        return;
      }
    }
}

void TutorialOverlay::placeFocus(int index) {
  if (focusPlacedFor_ == index) return;
  if (!focusEmphasis(context_.inputMode().get(), context_.isTv())) return;
  // The spotlight rests while a dialog is open, and so does the focus: the player's keys stay
  // in the dialog. The step takes the focus once the dialog has closed.
  if (context_.tutorialRouteObserver().depth().get() > 0) return;
  const OverlayHost* overlays = OverlayHost::of(window_);
  const auto admits = [overlays](const QWidget* w) {
    return !overlays || overlays->admitsFocus(w);
  };

  const TutorialStep& step = tutorialSteps()[static_cast<std::size_t>(index)];
  QWidget* chosen = nullptr;
  if (step.isButtonStep()) {
    if (next_->isVisible()) chosen = next_;
  } else if (const std::optional<QRect> target = targetRect(step)) {
    // Only a control the player can reach now: none under the top dialog or sheet.
    for (QWidget* candidate : window_->findChildren<QWidget*>()) {
      if (candidate == this || isAncestorOf(candidate)) continue;
      // A tab not chosen yet is no Tab stop of its row, and still the control the step means.
      const bool tab = candidate->parentWidget() &&
                       candidate->parentWidget()->property(kTabRowProperty).toBool();
      if (!(candidate->focusPolicy() & (tab ? Qt::ClickFocus : Qt::TabFocus)) ||
          !candidate->isVisible() || !candidate->isEnabled() || !admits(candidate))
        continue;
      const QPoint centre = candidate->mapToGlobal(candidate->rect().center());
      if (!target->contains(centre)) continue;
      chosen = candidate;
      break;
    }
  }
  if (!chosen) return;
  QWidget* current = QApplication::focusWidget();
  if (!focusBefore_ && current != next_) focusBefore_ = current;
  chosen->setFocus(Qt::OtherFocusReason);
  focusPlacedFor_ = index;
}

void TutorialOverlay::restoreFocus() {
  QPointer<QWidget> before = focusBefore_;
  focusBefore_ = nullptr;
  focusPlacedFor_.reset();
  if (before && before->isVisible() && before->isEnabled() && before->focusPolicy() != Qt::NoFocus)
    offerFocus(before);
}

}  // namespace morvane
