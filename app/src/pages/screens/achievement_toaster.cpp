/*
 * Draws round achievement badges and runs the banner that announces unlocked achievements one at a
 * time. A change in the toast queue leads to rebuild(), which announces the front id through
 * schedule() and hands a new banner, or null, to startSwitch(). From there frame() slides and
 * fades the entries in moving_, re-arming itself until that list is empty, while place() sizes the
 * banners and updateArea() reports where the surface comes to rest. When the display timer fires
 * it dismisses the front id, and the resulting queue change starts the next round. All steps share
 * current_, moving_ and the injected clock.
 */
#include "screens/achievement_toaster.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "art/art_index.h"
#include "audio/game_audio.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "screens/menu_screen.h"
#include "stores/achievement_toasts.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/art_images.h"

namespace morvane {

// With no default case, compilers that check enum switches can flag a tier added without a colour.
QColor tierColour(AchievementTier tier) {
  switch (tier) {
    case AchievementTier::bronze:
      return QColor::fromRgba(0xFFC07A45);
    case AchievementTier::silver:
      return QColor::fromRgba(0xFF9AA4AE);
    case AchievementTier::gold:
      return QColor::fromRgba(0xFFE0A526);
    case AchievementTier::platinum:
      return QColor::fromRgba(0xFF5FA8C9);
  }
  // Reached only by a value the switch does not name, which then looks like bronze.
  return QColor::fromRgba(0xFFC07A45);
}

// Matches the whole name, case included: "debt" gives the gauge, "Debt" falls through to the
// ribbon.
IconKind categoryIcon(std::string_view category) {
  static const std::pair<std::string_view, IconKind> table[] = {
      {"start", IconKind::flag},           {"saving", IconKind::piggyBank},
      {"debt", IconKind::gauge},           {"investing", IconKind::trendUp},
      {"markets", IconKind::candlestick},  {"property", IconKind::realty},
      {"business", IconKind::storefront},  {"protection", IconKind::shield},
      {"choices", IconKind::thinkingHead}, {"wealth", IconKind::diamond},
      {"career", IconKind::trophy},
  };
  for (const auto& [name, kind] : table)
    if (name == category) return kind;
  return IconKind::ribbon;
}

namespace {

// The circle, its ring and the icon, at a fixed logical size.
class DrawnBadge final : public QWidget {
 public:
  DrawnBadge(QColor colour, IconKind icon, bool unlocked, int side)
      : colour_(std::move(colour)), icon_(icon), unlocked_(unlocked) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // A pen is centred on the outline it draws, so the circle is inset by half the ring to keep
    // its outer edge inside the widget. At side 44 the ring is about 3.14 wide and the circle
    // starts at 1.57 and spans 40.86.
    const double ring = side / 14.0;
    QColor fill = colour_;
    fill.setAlphaF(unlocked_ ? 0.18f : 0.12f);
    p.setPen(QPen(colour_, ring));
    p.setBrush(fill);
    const QRectF circle(ring / 2, ring / 2, side - ring, side - ring);
    p.drawEllipse(circle);
    const int glyph = static_cast<int>(std::round(side / 2));
    // The icon takes half the side, centred: at side 44 it is 22 wide and starts at 11. The source
    // is the pixmap's full rectangle, so a pixmap with more pixels than the glyph is scaled into
    // the same square.
    const QPixmap pixmap = paintedIcon(icon_, colour_).pixmap(QSize(glyph, glyph));
    p.drawPixmap(QRectF((side - glyph) / 2, (side - glyph) / 2, glyph, glyph), pixmap,
                 QRectF(pixmap.rect()));
  }

 private:
  QColor colour_;
  IconKind icon_;
  bool unlocked_;
};

}  // namespace

// Colour and size are read from the theme once, here, so a badge whose achievement unlocks later
// has to be built anew.
AchievementBadge::AchievementBadge(AppContext& context, const AchievementDef& achievement,
                                   bool unlocked, double size, QWidget* parent)
    : QWidget(parent), unlocked_(unlocked) {
  const Theme& theme = *context.theme().get();
  colour_ = unlocked ? tierColour(achievement.tier) : theme.outlineVariant;
  const int side = theme.px(size);
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* drawn = new DrawnBadge(
      colour_, unlocked ? categoryIcon(achievement.category) : IconKind::lock, unlocked, side);
  // A hidden achievement still locked asks for no art, and this is the one case that leaves
  // artKey_ empty.
  if (achievement.hidden && !unlocked) {
    layout->addWidget(drawn);
    return;
  }
  // The key is set whether or not the index holds such art. For an id "saver" it is "badges/saver"
  // when unlocked and "badges/saver_locked" otherwise.
  artKey_ = QStringLiteral("badges/") + qs(achievement.id) +
            (unlocked ? QString() : QStringLiteral("_locked"));
  layout->addWidget(new ArtImage(context.artIndexPtr(), context.bundle(), artKey_, drawn, side,
                                 side, ArtFit::contain));
}

AchievementToaster::AchievementToaster(AppContext& context, QWidget* window)
    : QWidget(window), context_(context), window_(window) {
  setObjectName(QStringLiteral("achievementToaster"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  window_->installEventFilter(this);
  // An explicit hide keeps the toaster from appearing along with its window; from here on frame()
  // decides its visibility.
  hide();
  watches_.push_back(context_.achievementToasts().state().watch(
      [this](const std::vector<std::string>&) { rebuild(); }));
  // Picks up an achievement that was queued before the toaster existed.
  rebuild();
}

AchievementToaster::~AchievementToaster() {
  if (window_) window_->removeEventFilter(this);
}

// Only reacts to the resize and passes the event on, so the window still handles it itself.
bool AchievementToaster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    place();
    updateArea();
  }
  return QWidget::eventFilter(watched, event);
}

void AchievementToaster::rebuild() {
  const std::vector<std::string>& queue = context_.achievementToasts().queue();
  const std::string id = queue.empty() ? std::string() : queue.front();
  const AchievementDef* def = nullptr;
  if (!id.empty())
    for (const AchievementDef& a : context_.catalog().achievements)
      if (a.id == id) {
        def = &a;
        break;
      }
  // Runs even when the catalog has no such id. No banner shows then, but the timer still dismisses
  // the id, so it cannot block those queued behind it.
  if (!id.empty()) schedule(id);

  // The switch is keyed by the id: the same id keeps its banner.
  const std::string key = def ? id : std::string();
  // shownKey_ starts out empty, just like the key of an empty queue, so hasShown_ is what lets the
  // first call through.
  if (hasShown_ && key == shownKey_) return;
  hasShown_ = true;
  shownKey_ = key;
  startSwitch(def ? buildBanner(*def) : nullptr);
}

void AchievementToaster::schedule(const std::string& id) {
  // rebuild() runs on each queue change, also when another id joins behind the front one. This
  // check keeps that from replaying the sound and restarting the display time.
  if (id == announced_) return;
  announced_ = id;
  context_.audio().play(Sfx::achievement, 0, Haptic::medium);
  timer_.reset();
  timer_ = context_.clock().singleShot(kShownMs, this, [this] {
    // A timer must not be destroyed while it runs this: keep it until the next one fires.
    spentTimer_ = std::move(timer_);
    // Cleared before the dismissal, because that may lead straight back into schedule(), where a
    // front id equal to the old one would otherwise be taken as already announced.
    announced_.clear();
    context_.achievementToasts().dismiss();
  });
}

// Builds the banner as a child of the toaster, as wide as the window, with the visible surface
// centred in it by a stretch on either side. Texts, amount and colours are fixed at this point.
QWidget* AchievementToaster::buildBanner(const AchievementDef& achievement) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const QColor tier = tierColour(achievement.tier);

  auto* outer = new QWidget(this);
  outer->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* margin = new QHBoxLayout(outer);
  margin->setContentsMargins(theme.px(12), theme.px(12), theme.px(12), theme.px(12));

  auto* surface = new QFrame;
  // The style sheet below and updateArea() both look the surface up by this name, so all three
  // must agree. Selecting by name also keeps the border off the labels inside, since QLabel is
  // itself a QFrame.
  surface->setObjectName(QStringLiteral("achievementToast"));
  surface->setAttribute(Qt::WA_StyledBackground);
  // The fade already takes the one graphics effect Qt renders reliably, so the raised look is
  // an edge rather than a blurred shadow.
  surface->setStyleSheet(QStringLiteral("QFrame#achievementToast { background: %1; "
                                        "border: %3px solid %4; border-radius: %2px; }")
                             .arg(theme.surface.name(QColor::HexArgb))
                             .arg(theme.px(16))
                             .arg(std::max(1, theme.px(1.5)))
                             .arg(theme.cardBorder.name(QColor::HexArgb)));
  surface->setMaximumWidth(theme.px(420));

  auto* row = new QHBoxLayout(surface);
  row->setContentsMargins(theme.px(14), theme.px(12), theme.px(16), theme.px(12));
  row->setSpacing(0);
  row->addWidget(new AchievementBadge(context_, achievement, true, 44), 0, Qt::AlignVCenter);
  row->addSpacing(theme.px(12));
  auto* lines = columnBox(theme.px(2));
  auto* head = inkedLabel(qs(texts.achievementUnlocked()), theme.font(TextStyle::labelSmall, 800),
                          tier, false);
  head->setObjectName(QStringLiteral("achievementToast.header"));
  auto* title = inkedLabel(qs(context_.resolve(achievement.title)),
                           theme.font(TextStyle::titleMedium, 900), theme.onSurface);
  title->setObjectName(QStringLiteral("achievementToast.title"));
  auto* body = inkedLabel(qs(withAchievementAmount(context_.resolve(achievement.description),
                                                   achievement, context_.moneyFormat().get())),
                          theme.font(TextStyle::bodySmall), theme.onSurfaceVariant);
  body->setObjectName(QStringLiteral("achievementToast.description"));
  for (QLabel* label : {head, title, body})
    lines->layout()->addWidget(label);
  row->addWidget(lines, 1);
  row->addSpacing(theme.px(8));
  // The function needs its namespace here: inside this initialiser, plain "points" already means
  // the label being declared.
  auto* points =
      inkedLabel(QStringLiteral("+") + QString::number(morvane::points(achievement.tier)),
                 theme.font(TextStyle::titleMedium, 900), theme.status.positive, false);
  points->setObjectName(QStringLiteral("achievementToast.points"));
  row->addWidget(points, 0, Qt::AlignVCenter);

  margin->addStretch(1);
  margin->addWidget(surface);
  margin->addStretch(1);
  // frame() finds this effect through graphicsEffect() and sets its opacity. The widget owns the
  // effect, so both go together.
  auto* fade = new QGraphicsOpacityEffect(outer);
  fade->setOpacity(1.0);
  outer->setGraphicsEffect(fade);
  return outer;
}

void AchievementToaster::startSwitch(QWidget* incoming) {
  const std::int64_t now = context_.clock().nowMs();
  // The old banner stays alive in moving_ while it leaves, so two banners can be on screen during
  // a switch.
  if (current_) moving_.push_back({current_, false, now});
  current_ = incoming;
  if (incoming) {
    moving_.push_back({incoming, true, now});
    // A child created under a parent already on screen stays hidden until it is shown itself.
    incoming->show();
  }
  if (context_.animationsOff().get()) {
    // Without animations the switch is done at once.
    for (Moving& m : moving_)
      m.startMs = now - kSwitchMs;
  }
  // frame() goes first because it gives the new banner its size, which updateArea() then measures.
  // With the start times set back by kSwitchMs, this one call also finishes the whole switch.
  frame();
  updateArea();
}

void AchievementToaster::frame() {
  const std::int64_t now = context_.clock().nowMs();
  // The banners need their current height before the loop, which derives the slide offset from it.
  place();
  for (auto it = moving_.begin(); it != moving_.end();) {
    QWidget* banner = it->banner.data();
    const double t = std::clamp(static_cast<double>(now - it->startMs) / kSwitchMs, 0.0, 1.0);
    // Eased in and out; an outgoing banner runs the incoming path backwards.
    const double eased = 0.5 - 0.5 * std::cos(M_PI * t);
    // Shown runs from 0, fully above the top edge, to 1, in place. For a banner 80 high, 125 of
    // the 250 ms give t = 0.5 and shown = 0.5, so it sits at -40 with half opacity.
    const double shown = it->incoming ? eased : 1.0 - eased;
    if (banner) {
      banner->move(0, static_cast<int>(std::round(-(1.0 - shown) * banner->height())));
      if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(banner->graphicsEffect()))
        fade->setOpacity(shown);
    }
    // An entry also ends when its banner was destroyed elsewhere, which the QPointer reports as
    // null.
    if (t >= 1.0 || !banner) {
      if (banner && !it->incoming) {
        // deleteLater() waits for the event loop, so the banner is hidden now.
        banner->hide();
        banner->deleteLater();
      }
      it = moving_.erase(it);
    } else {
      ++it;
    }
  }
  // One frame pending at a time; a timer is never destroyed while it runs, so the one that
  // called this waits in spentFrames_ until the next frame.
  if (!moving_.empty() && !framePending_) {
    framePending_ = true;
    spentFrames_ = std::move(frames_);
    frames_ = context_.clock().singleShot(kFrameMs, this, [this] {
      framePending_ = false;
      frame();
    });
  }
  // With the queue empty, the toaster stays visible until the last banner has slid out. Raising it
  // on each frame puts it back above siblings added or raised since.
  setVisible(current_ || !moving_.empty());
  if (isVisible()) raise();
}

void AchievementToaster::updateArea() {
  QRect area;
  if (current_ && window_) {
    // Activating the layout settles pending geometry, so the surface's position and size are
    // current when read.
    if (QLayout* layout = current_->layout()) layout->activate();
    // Where the surface rests at the toaster's top, already while the banner slides in.
    if (auto* surface = current_->findChild<QWidget*>(QStringLiteral("achievementToast")))
      area = QRect(mapTo(window_, surface->mapTo(current_, QPoint(0, 0))), surface->size());
  }
  // Listeners hear only of real changes, although this runs on each switch and window resize.
  if (area == area_) return;
  area_ = area;
  Q_EMIT bannerAreaChanged(area_);
}

// Gives each banner the window's width, and the toaster the height of the tallest, so neither
// banner is cut off during a switch. Without banners the height is 0.
void AchievementToaster::place() {
  if (!window_) return;
  int height = 0;
  const int width = window_->width();
  // Direct children only: they are the banners, and the widgets inside them are left to their
  // layouts.
  for (QWidget* banner : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // heightForWidth() is not positive when nothing in the banner wraps, and the size hint's
    // height serves instead.
    const int h = banner->heightForWidth(width) > 0 ? banner->heightForWidth(width)
                                                    : banner->sizeHint().height();
    banner->resize(width, h);
    height = std::max(height, h);
  }
  setGeometry(0, 0, width, height);
}

}  // namespace morvane
