/*
 * Builds a page of tappable cards, each of which pushes a router location when clicked. The page's
 * rebuild creates one card per level of the "free" chapter, adds a last card leading to the custom
 * game, and hands the finished frame to the base screen. A card takes its texts, sizes and colours
 * from the theme and catalog once, at construction, and afterwards only paints from its own
 * copies.
 */
#include "screens/free_play_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "input/focus_ring.h"
#include "input/intents.h"
#include "screens/menu_screen.h"
#include "texts/qs.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

// Keeps copies of the colours and sizes rather than the theme itself, so a card already built does
// not follow a theme change; a new one has to be made.
ListCard::ListCard(const Theme& theme, const QIcon& leading, const QString& title,
                   const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent),
      fill_(theme.surface),
      border_(theme.cardBorder),
      hover_(theme.primary),
      radius_(theme.px(18)),
      borderWidth_(1.5 * theme.scale) {
  // Six percent opacity, as this colour is painted over the fill and must let it show through.
  hover_.setAlphaF(0.06f);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The window's focus halo outlines the card along its own corners.
  setProperty(kFocusRadiusProperty, 18.0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The button's own text is never set, the labels carry it, so assistive tools get the title and
  // subtitle from here.
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(theme.px(16), theme.px(8) + theme.px(8), theme.px(16),
                          theme.px(8) + theme.px(8));
  row->setSpacing(theme.px(16));
  if (!leading.isNull()) {
    auto* icon = new QLabel;
    icon->setPixmap(leading.pixmap(QSize(theme.px(24), theme.px(24))));
    // Mouse events pass through the label to the card, which is the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
  }
  auto* lines = new QVBoxLayout;
  lines->setSpacing(theme.px(4));
  auto* head = inkedLabel(title, theme.font(TextStyle::titleMedium, 800), theme.onSurface);
  head->setObjectName(QStringLiteral("card.title"));
  auto* sub = inkedLabel(subtitle, theme.font(TextStyle::bodyMedium), theme.onSurfaceVariant);
  sub->setObjectName(QStringLiteral("card.subtitle"));
  for (QLabel* label : {head, sub}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(label);
  }
  // The lines take all spare width, which pushes the chevron to the end edge.
  row->addLayout(lines, 1);
  auto* chevron = directedIconLabel(IconKind::forward, theme.onSurfaceVariant, theme.px(20));
  row->addWidget(chevron, 0, Qt::AlignVCenter);
}

void ListCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half the border would fall outside the widget and be clipped:
  // a width of 1.5 needs an inset of 0.75.
  const double inset = borderWidth_ / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(border_, borderWidth_));
  p.setBrush(fill_);
  p.drawRoundedRect(box, radius_, radius_);
  // A press from the keyboard tints the card too, wherever the pointer is.
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(hover_);
    p.drawRoundedRect(box, radius_, radius_);
  }
}

FreePlayScreen::FreePlayScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.free"), parent) {
  // Called from this constructor because a virtual call made in the base class's would not reach
  // this override.
  rebuild();
}

void FreePlayScreen::rebuild() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  PageFrame frame =
      this->frame(qs(texts.freePlayTitle()), QStringLiteral("freeBack"), 640, nullptr, false);

  const auto add = [&](ListCard* card, const QString& location) {
    // The gap precedes a card only when the body already holds something, so none trails the last
    // one.
    if (frame.body->count() > 0) frame.body->addSpacing(theme.px(12));
    // The location is captured by value, as the click comes long after this function's locals are
    // gone.
    connect(card, &QAbstractButton::clicked, this,
            [this, location] { context_.router().push(location); });
    frame.body->addWidget(card);
  };
  for (const LevelDef* level : context_.catalog().levelsInChapter("free")) {
    // A null icon makes the card leave out its leading label.
    auto* card = new ListCard(theme, QIcon(), qs(context_.resolve(level->title)),
                              qs(context_.resolve(level->story)));
    card->setObjectName(QStringLiteral("freeLevel:") + qs(level->id));
    add(card, QStringLiteral("/level/") + qs(level->id));
  }
  auto* custom = new ListCard(theme, paintedIcon(IconKind::tune, QColor::fromRgba(0xFF2A9D8F)),
                              qs(texts.customGameTitle()), qs(texts.customGameSubtitle()));
  custom->setObjectName(QStringLiteral("customGame"));
  add(custom, QStringLiteral("/free/custom"));

  setContent(frame.root);
}

}  // namespace morvane
