#include "screens/title_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app_localizations.h"
#include "art/art_index.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "platform/futures.h"
#include "state/session.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_place.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/icons.h"
#include "widgets/notices_dialog.h"
#include "widgets/shapes.h"
#include "widgets/wrapped_label.h"

namespace morvane {

// One entry of the menu: what it shows, and where it leads or which game it continues.
struct TitleEntry {
  IconKind icon = IconKind::play;
  QString label{};
  QString key{};
  QString subtitle{};
  bool primary = false;
  QString location{};  // none for the entry that continues a game
  std::string slotId{};
};

namespace {

// The game's mark: a wheel of fortune with a gold coin and a rising arrow.
// The mark is drawn for a box `size - 20` high but reaches a little past it (the halo and the
// coin), so the widget keeps 10 px of room above and below instead of clipping them.
class LogoMark final : public QWidget {
 public:
  LogoMark(int size, int margin, QWidget* parent = nullptr) : QWidget(parent), margin_(margin) {
    setFixedHeight(size);
    setMinimumWidth(size);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Morvane"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height() - 2 * margin_;
    const QPointF c(w / 2, margin_ + h / 2 + 6);
    const double r = 0.38 * h;
    QColor halo(0xE9, 0xC4, 0x6A);
    halo.setAlphaF(0.25f);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r + 8, r + 8);

    const QColor teal(0x2A, 0x9D, 0x8F);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(teal, 8));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(teal, 4));
    for (int k = 0; k < 6; ++k) {
      const double theta = k * std::numbers::pi / 3;
      p.drawLine(c, c + QPointF(0.9 * r * std::cos(theta), 0.9 * r * std::sin(theta)));
    }

    const QPointF c2 = c + QPointF(0.8 * r, -0.9 * r);
    const double rc = 0.42 * r;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE9, 0xC4, 0x6A));
    p.drawEllipse(c2, rc, rc);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xC9, 0x9A, 0x2E), 3));
    p.drawEllipse(c2, rc, rc);

    QPainterPath arrow;
    arrow.moveTo(c2 + QPointF(-6, 6));
    arrow.lineTo(c2 + QPointF(6, -6));
    arrow.moveTo(c2 + QPointF(-1, -6));
    arrow.lineTo(c2 + QPointF(6, -6));
    arrow.lineTo(c2 + QPointF(6, 1));
    p.setPen(QPen(QColor(0x26, 0x46, 0x53), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
  }

 private:
  int margin_;
};

// Blurs an alpha mask in place: three box passes each way come close to a Gaussian.
void boxBlur(QImage& mask, int radius) {
  if (radius < 1) return;
  const int w = mask.width(), h = mask.height();
  std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
  const auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int k = 0; k < length; ++k)
        line[k] = *at(i, k);
      int sum = 0;
      for (int k = -radius; k <= radius; ++k)
        sum += line[std::clamp(k, 0, length - 1)];
      const int width = 2 * radius + 1;
      for (int k = 0; k < length; ++k) {
        *at(i, k) = static_cast<uchar>(sum / width);
        sum += line[std::min(k + radius + 1, length - 1)] - line[std::max(k - radius, 0)];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(h, w, [&](int y, int x) { return mask.scanLine(y) + x; });
    pass(w, h, [&](int x, int y) { return mask.scanLine(y) + x; });
  }
}

// The page behind the panel paints the panel's soft shadow (0x33000000, 8 down, blur 24).
// Qt's drop-shadow effect repaints the panel's children through an off-screen copy, which
// smudges them; a shadow drawn underneath leaves them alone.
class ShadowedPage final : public QWidget {
 public:
  void setShadowed(RoundedSurface* panel) { panel_ = panel; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!panel_) return;
    const QRect box = panel_->geometry();
    const int spread = 24;
    if (shadow_.isNull() || shadowFor_ != box.size()) {
      QImage mask(box.size() + QSize(2 * spread, 2 * spread), QImage::Format_Alpha8);
      mask.fill(0);
      {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(QColor(0, 0, 0, 0x33));
        m.drawRoundedRect(QRectF(spread, spread, box.width(), box.height()), panel_->radius(),
                          panel_->radius());
      }
      boxBlur(mask, 4);
      shadow_ = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
      shadow_.fill(Qt::transparent);
      QPainter s(&shadow_);
      s.drawImage(0, 0, mask);
      shadowFor_ = box.size();
    }
    QPainter p(this);
    p.drawImage(box.topLeft() + QPoint(-spread, 8 - spread), shadow_);
  }

 private:
  QPointer<RoundedSurface> panel_;
  QImage shadow_;
  QSize shadowFor_;
};

// The title's scroll area takes its page's own hint. Qt bounds the hint by a multiple of the
// font's height, which would load a font that nothing on the title shows; no window takes its
// size from the title, so the bound changes nothing on screen.
class TitleScroll final : public QScrollArea {
 public:
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
  }
};

}  // namespace

// The place of an entry's icon in its row, held as a label of the icon's size would hold it:
// centred down the row, and never empty, so that the row's spacing stays on both sides.
class IconPlace final : public QLayoutItem {
 public:
  explicit IconPlace(QSize size) : QLayoutItem(Qt::AlignVCenter), size_(size) {}
  QSize sizeHint() const override { return size_; }
  QSize minimumSize() const override { return size_; }
  QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX}; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  QRect geometry() const override { return place_; }
  void setGeometry(const QRect& cell) override {
    const int height = std::min(cell.height(), size_.height());
    place_ = QRect(cell.x(), cell.y() + (cell.height() - height) / 2, cell.width(), height);
  }

 private:
  QSize size_;
  QRect place_;
};

// A menu entry's own hint is the style's box around one line of its label, measured in the
// label's font: the entry shows no text of its own, and the weight the style sheet gives it
// would load a font only to be measured.
class MenuEntry final : public QPushButton {
 public:
  void setLabelFont(const QFont& font) { labelFont_ = font; }
  void setIconPlace(IconPlace* place) { iconPlace_ = place; }
  void setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    update();
  }

  // Its labels wrap in a narrow window: the entry grows to their height at its width.
  bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
  int heightForWidth(int width) const override {
    return std::max(minimumHeight(), layout()->totalHeightForWidth(width));
  }

  QSize sizeHint() const override {
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize text = QFontMetrics(labelFont_).size(Qt::TextShowMnemonic, QStringLiteral("XXXX"));
    option.rect.setSize(text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
  }

 protected:
  // The icon is drawn with the entry rather than by a label of its own: one widget fewer to
  // style and measure for each entry.
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (glyph_.isNull() || !iconPlace_) return;
    QPainter painter(this);
    style()->drawItemPixmap(&painter, iconPlace_->geometry(), Qt::AlignLeft | Qt::AlignVCenter,
                            glyph_);
  }

 private:
  QFont labelFont_;
  IconPlace* iconPlace_ = nullptr;  // owned by the entry's row
  QPixmap glyph_;
};

namespace {

struct IconOrder {
  IconKind kind;
  QColor ink;
  QSize size;
};

QColor entryInk(const Theme& theme, const TitleEntry& entry) {
  return entry.primary ? theme.onPrimary : theme.primary;
}

QSize entryIconSize(const Theme& theme, const TitleEntry& entry) {
  const int side = theme.px(entry.subtitle.isEmpty() ? 20 : 22);
  return {side, side};
}

// A menu entry: the icon and one or two lines of label, centred as a group. The content is
// laid out by us rather than by the style, so it mirrors correctly in right-to-left languages.
// It is put in `column` before it is filled, so that it is styled in its place; it is measured
// once the page is whole, and its icon is given to it once painted.
MenuEntry* menuButton(QBoxLayout* column, const Theme& theme, const TitleEntry& entry) {
  const QString& label = entry.label;
  const QString& subtitle = entry.subtitle;
  const QString& key = entry.key;
  const bool primary = entry.primary;
  auto* button = new MenuEntry;
  column->addWidget(button);
  button->setObjectName(key);
  button->setAccessibleName(subtitle.isEmpty() ? label : label + u'\n' + subtitle);
  button->setProperty("variant", primary ? "filled" : "outlined");
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  button->setSizePolicy(policy);
  button->setCursor(Qt::PointingHandCursor);
  const QColor ink = entryInk(theme, entry);

  auto* row = new QHBoxLayout(button);
  const int vertical = theme.px(subtitle.isEmpty() ? (primary ? 14 : 12) : 10);
  row->setContentsMargins(theme.px(18), vertical, theme.px(18), vertical);
  row->setSpacing(theme.px(8));
  auto* place = new IconPlace(entryIconSize(theme, entry));
  button->setIconPlace(place);
  row->addStretch(1);
  row->addItem(place);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(0);
  auto* main = new QLabel(label);
  main->setObjectName(key + QStringLiteral(".label"));
  main->setFont(theme.font(TextStyle::labelLarge, QFont::Bold));
  QFont mainFont = main->font();
  mainFont.setPixelSize(theme.px(15));
  main->setFont(mainFont);
  button->setLabelFont(mainFont);
  // A label longer than the entry ("Финансовый справочник" at 150 %) takes a second line.
  main->setWordWrap(true);
  lines->addWidget(main);
  QList<QLabel*> labels{main};
  if (!subtitle.isEmpty()) {
    auto* sub = new QLabel(subtitle);
    sub->setObjectName(key + QStringLiteral("Subtitle"));
    QFont subFont = theme.font(TextStyle::bodySmall, QFont::Normal);
    subFont.setPixelSize(theme.px(12));
    sub->setFont(subFont);
    sub->setWordWrap(true);
    lines->addWidget(sub);
    labels << sub;
  }
  row->addLayout(lines);
  row->addStretch(1);
  for (QLabel* part : labels) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The theme's style sheet colours the button, not the labels inside it. A palette rather
    // than a sheet of their own: a label with a sheet is styled again each time an ancestor
    // moves to a new parent, several times while the title is put together.
    QPalette pal = part->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      pal.setColor(role, ink);
    part->setPalette(pal);
  }
  return button;
}

// Width-capped column or row, centred in whatever space it is given.
QWidget* capped(QWidget* inner, int maxWidth) {
  inner->setMaximumWidth(maxWidth);
  return inner;
}

}  // namespace

TitleLayout titleLayoutFor(QSizeF size, const ArtIndex& art) {
  TitleLayout layout;
  const double w = size.width(), h = size.height();
  layout.compact = h < 500 && w > h;
  layout.wide = w >= h;
  layout.keyArtKey =
      layout.wide ? QStringLiteral("brand/key_art_wide") : QStringLiteral("brand/key_art_tall");
  layout.useKeyArt = art.has(layout.keyArtKey) && (layout.wide || w >= 600);
  layout.logoSize = layout.compact ? 88 : 140;
  layout.panelAlignment = (layout.useKeyArt && layout.wide && !layout.compact) ? -0.8 : 0.0;
  return layout;
}

std::optional<SlotMeta> continueSlot(const SlotList& slots) {
  // Only the whole list: a slot still being read may hold a newer game than any read so far.
  if (slots.status != SlotList::Status::ready) return std::nullopt;
  for (const SlotMeta& slot : slots.slots)
    if (slot.status == "playing") return slot;
  return std::nullopt;
}

TitleScreen::TitleScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("screen.title"));
  setProperty("role", "screen");
  setAttribute(Qt::WA_StyledBackground);
  new QGridLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  const auto later = [this] {
    rebuildDue_ = true;
    QTimer::singleShot(0, this, [this] {
      if (rebuildDue_) rebuild();
    });
  };
  watches_.push_back(context_.slots().watch([later](const SlotList&) { later(); }));
  watches_.push_back(context_.l10n().watch([later](const auto&) { later(); }));
  watches_.push_back(context_.theme().watch([later](const auto&) { later(); }));
  watches_.push_back(context_.uiScale().watch([later](double) { later(); }));
  // Start-up's notices, and any that come while the title is up, are read here first.
  watches_.push_back(context_.notices().state().watch([this](const std::vector<Notice>&) {
    QTimer::singleShot(0, this, [this] { tellNotices(); });
  }));
  layout_ = titleLayoutFor(logicalSize(), context_.artIndex());
  rebuild();
}

QSizeF TitleScreen::logicalSize() const {
  const double scale = context_.uiScale().get();
  // Until a layout places it, the screen is to fill the window that the router shows in; built
  // for the size it has then, it would be built again as soon as it shows.
  const QWidget* window = context_.router().view()->window();
  const bool placed = testAttribute(Qt::WA_Resized) || !window->testAttribute(Qt::WA_Resized);
  const QSizeF real = placed ? size() : window->size();
  return scale > 0 ? real / scale : real;
}

void TitleScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const TitleLayout next = titleLayoutFor(logicalSize(), context_.artIndex());
  if (!(next == layout_)) {
    layout_ = next;
    rebuild();
  }
}

void TitleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  focusPrimary();
  QTimer::singleShot(0, this, [this] { tellNotices(); });
}

void TitleScreen::tellNotices() {
  if (!isVisible() || context_.notices().pending().empty()) return;
  // The notice keeps a picture of the title beneath it, and the change that brought the notice
  // (a slot list read) would otherwise be built only after the picture was taken.
  if (rebuildDue_) rebuild();
  showNotices(context_, this);
}

void TitleScreen::focusPrimary() {
  QPointer<QWidget> target = primary_;
  QTimer::singleShot(0, this, [target] {
    if (target && target->isVisible()) offerFocus(target);
  });
}

void TitleScreen::rebuild() {
  rebuildDue_ = false;
  const Theme& theme = *context_.theme().get();
  const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
  const ScreenPlace place = ScreenPlace::of(content_);
  // The focus rests on the entry to take; when a new one comes (Continue, once the saves are
  // read) it moves there with the role.
  const QString wasPrimary = primary_ ? primary_->objectName() : QString();
  const bool onPrimary = primary_ && primary_->hasFocus();
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  primary_ = nullptr;
  // The menu's icons are painted on a worker while the page is put together around them.
  const std::vector<TitleEntry> entries = menuEntries();
  std::vector<IconOrder> orders;
  for (const TitleEntry& entry : entries)
    orders.push_back({entry.icon, entryInk(theme, entry), entryIconSize(theme, entry)});
  QFuture<std::vector<QImage>> icons =
      QtConcurrent::run([orders = std::move(orders), ratio = devicePixelRatioF()] {
        std::vector<QImage> painted;
        for (const IconOrder& order : orders)
          painted.push_back(paintedIconImage(order.kind, order.ink, order.size, ratio));
        return painted;
      });
  content_ = new QWidget(this);
  auto* grid = new QGridLayout(content_);
  grid->setContentsMargins(0, 0, 0, 0);

  if (layout_.useKeyArt) {
    auto* art = new ArtImage(context_.artIndexPtr(), context_.bundle(), layout_.keyArtKey, nullptr,
                             std::nullopt, std::nullopt, ArtFit::cover);
    art->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(art, 0, 0);
  }

  // Built from the outside in, each part put in its place before it is filled: a widget that
  // has measured itself is styled again whenever an ancestor changes parent.
  // Scrolls when the window is too short for it; centred, or toward the start side. The
  // theme's sheet leaves the scroll area and its page transparent.
  auto* scroll = new TitleScroll;
  scroll->setObjectName(QStringLiteral("title.scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->addWidget(scroll, 0, 0);
  auto* page = new ShadowedPage;
  auto* vertical = new QVBoxLayout(page);
  const int padding = theme.px(layout_.compact ? 16 : 24);
  const int margin = layout_.useKeyArt ? theme.px(layout_.compact ? 12 : 24) : padding;
  vertical->setContentsMargins(margin, margin, margin, margin);
  vertical->addStretch(1);
  auto* across = new QHBoxLayout;
  vertical->addLayout(across);
  vertical->addStretch(1);
  scroll->setWidget(page);

  // The arrangement of logo, menu and disclaimer, on a panel over the key art.
  auto* arrangement = new QWidget;
  capped(arrangement, theme.px(layout_.compact ? 820 : 420));
  QWidget* framed = arrangement;
  QVBoxLayout* inside = nullptr;
  if (layout_.useKeyArt) {
    // A panel of the surface colour with rounded corners, over the key art.
    QColor surface = theme.surface;
    surface.setAlphaF(0.92f);
    auto* panel = new RoundedSurface(surface, theme.px(28));
    panel->setObjectName(QStringLiteral("title.panel"));
    inside = new QVBoxLayout(panel);
    inside->setContentsMargins(padding, padding, padding, padding);
    panel->setMaximumWidth(arrangement->maximumWidth() + 2 * padding);
    framed = panel;
    page->setShadowed(panel);
  }
  // The arrangement takes the width it may have, up to its cap; what is left goes to the
  // sides, evenly, or 1 : 9 toward the start side for the alignment -0.8.
  const bool towardStart = layout_.panelAlignment < 0;
  across->addStretch(1);
  across->addWidget(framed, 1000);
  across->addStretch(towardStart ? 9 : 1);
  // No width of its own below which it stops: in a window narrower than the panel at a large
  // scale, the page would run past the window's edge, since it scrolls only down.
  framed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  if (inside) inside->addWidget(arrangement);

  QList<MenuEntry*> entryButtons;
  if (layout_.compact) {
    auto* row = new QHBoxLayout(arrangement);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.px(24));
    // The disclaimer goes under the logo, where a short window has room to spare: under the
    // menu, a Continue entry would push it out of sight.
    auto* start = new QWidget;
    row->addWidget(start, 1, Qt::AlignVCenter);
    auto* hero = new QVBoxLayout(start);
    hero->setContentsMargins(0, 0, 0, 0);
    hero->setSpacing(0);
    hero->addWidget(buildLogoBlock());
    hero->addSpacing(theme.px(16));
    hero->addWidget(buildDisclaimer());
    auto* end = new QWidget;
    row->addWidget(end, 1, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(end);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    entryButtons = buildMenu(column, entries);
  } else {
    auto* column = new QVBoxLayout(arrangement);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildLogoBlock());
    column->addSpacing(theme.px(32));
    entryButtons = buildMenu(column, entries);
    column->addSpacing(theme.px(24));
    column->addWidget(buildDisclaimer());
  }

  // Measured once the whole page is built: until then this thread needs no font, while the
  // font fallbacks' worker holds the font lock that every measure waits for.
  for (MenuEntry* button : entryButtons)
    button->setMinimumHeight(button->layout()->sizeHint().height());
  const std::vector<QImage> painted = icons.result();
  for (qsizetype i = 0; i < entryButtons.size(); ++i)
    entryButtons[i]->setGlyph(QPixmap::fromImage(painted[static_cast<std::size_t>(i)]));
  static_cast<QGridLayout*>(layout())->addWidget(content_, 0, 0);
  content_->show();
  const bool newPrimary = onPrimary && primary_ && primary_->objectName() != wasPrimary;
  if ((!place.restore(content_) || newPrimary) && (hadFocus || isVisible())) focusPrimary();
}

QWidget* TitleScreen::buildLogoBlock() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const int size = theme.px(layout_.logoSize);
  auto* fallback = new LogoMark(size, theme.px(10));
  auto* logo =
      new ArtImage(context_.artIndexPtr(), context_.bundle(), QStringLiteral("brand/logo_mark"),
                   fallback, std::nullopt, size, ArtFit::contain, QStringLiteral("Morvane"));
  logo->setObjectName(QStringLiteral("title.logo"));
  column->addWidget(logo);
  column->addSpacing(theme.px(16));

  auto* title = new QLabel(qs(texts.appTitle()));
  title->setObjectName(QStringLiteral("title.name"));
  title->setAlignment(Qt::AlignCenter);
  title->setFont(theme.font(TextStyle::displaySmall, QFont::Black));
  QPalette pal = title->palette();
  pal.setColor(QPalette::WindowText,
               theme.brightness == Brightness::dark ? QColor(Qt::white) : QColor(0x26, 0x46, 0x53));
  title->setPalette(pal);
  column->addWidget(title);
  column->addSpacing(theme.px(6));

  auto* tagline = new WrappedLabel(qs(texts.tagline()));
  tagline->setObjectName(QStringLiteral("title.tagline"));
  tagline->setAlignment(Qt::AlignCenter);
  tagline->setFont(theme.font(TextStyle::titleMedium));
  pal = tagline->palette();
  pal.setColor(QPalette::WindowText, theme.onSurfaceVariant);
  tagline->setPalette(pal);
  column->addWidget(tagline);
  return block;
}

std::vector<TitleEntry> TitleScreen::menuEntries() const {
  const AppLocalizations& texts = context_.texts();
  std::vector<TitleEntry> entries;
  const std::optional<SlotMeta> slot = continueSlot(context_.slots().get());
  if (slot) {
    const LevelDef* level = context_.catalog().levels.find(slot->levelId);
    const std::string levelTitle = level ? context_.resolve(level->title) : texts.customGameTitle();
    entries.push_back(
        {.icon = IconKind::play,
         .label = qs(texts.menuContinue()),
         .key = QStringLiteral("title.continue"),
         .subtitle = qs(texts.continueSubtitle(levelTitle, std::to_string(slot->month))),
         .primary = true,
         .slotId = slot->slotId});
  }
  const struct {
    IconKind icon;
    std::string label;
    const char* key;
    const char* location;
  } places[] = {
      {IconKind::map, texts.menuCampaign(), "title.campaign", "/campaign"},
      {IconKind::infinity, texts.menuFreePlay(), "title.free", "/free"},
      {IconKind::trophy, texts.menuAchievements(), "title.achievements", "/achievements"},
      {IconKind::book, texts.menuGuide(), "title.guide", "/guide"},
      {IconKind::gear, texts.menuSettings(), "title.settings", "/settings"},
  };
  for (const auto& place : places) {
    // Without a game to continue, the campaign is the entry to take.
    const bool primary = !slot && place.location == places[0].location;
    entries.push_back({.icon = place.icon,
                       .label = qs(place.label),
                       .key = QString::fromLatin1(place.key),
                       .primary = primary,
                       .location = QString::fromLatin1(place.location)});
  }
  return entries;
}

QList<MenuEntry*> TitleScreen::buildMenu(QBoxLayout* into, const std::vector<TitleEntry>& entries) {
  const Theme& theme = *context_.theme().get();
  auto* menu = new QWidget;
  into->addWidget(menu);
  auto* column = new QVBoxLayout(menu);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QList<MenuEntry*> buttons;
  for (const TitleEntry& entry : entries) {
    MenuEntry* button = menuButton(column, theme, entry);
    buttons << button;
    if (entry.location.isEmpty()) {
      const std::string slotId = entry.slotId;
      connect(button, &QPushButton::clicked, this, [this, slotId] {
        whenReady(context_.session().resume(slotId), this, [this](bool resumed) {
          // What the resume found out is told before the game shows.
          QPointer<TitleScreen> self(this);
          showNotices(context_, this, [self, resumed] {
            if (self && resumed) self->context_.router().go(QStringLiteral("/play"));
          });
        });
      });
      column->addSpacing(theme.px(12));
    } else {
      const QString location = entry.location;
      connect(button, &QPushButton::clicked, this,
              [this, location] { context_.router().push(location); });
      column->addSpacing(theme.px(10));
    }
    if (entry.primary) primary_ = button;
  }
  return buttons;
}

QWidget* TitleScreen::buildDisclaimer() {
  const Theme& theme = *context_.theme().get();
  auto* label = new WrappedLabel(qs(context_.texts().disclaimer()));
  label->setObjectName(QStringLiteral("title.disclaimer"));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme.font(TextStyle::bodySmall));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, theme.onSurfaceVariant);
  label->setPalette(pal);
  return label;
}

}  // namespace morvane
