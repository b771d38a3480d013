#include "panels/news_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "panels/headline_text.h"
#include "panels/stock_sheet.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/icons.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"
#include "widgets/tag.h"

namespace morvane {

namespace {

// A news card: tappable (and reachable by keys) only while it is about a company whose sheet
// can open.
class NewsCard final : public QFrame {
 public:
  NewsCard(const Theme& theme, std::function<void(const std::string&)> open)
      : open_(std::move(open)) {
    setProperty("role", "card");
    const int inset = theme.px(14);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
  }

  void setTarget(std::optional<std::string> target) {
    if (target == target_) return;
    target_ = std::move(target);
    setFocusPolicy(target_ ? Qt::StrongFocus : Qt::NoFocus);
    if (target_)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
    if (!target_ && hasFocus()) clearFocus();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (target_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
      open_(*target_);
    QFrame::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (target_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
      open_(*target_);
      event->accept();
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  std::function<void(const std::string&)> open_;
  std::optional<std::string> target_;
};

// A money tip's box: a pale wash of gold with rounded corners.
class TipBox final : public QWidget {
 public:
  explicit TipBox(const Theme& theme) : radius_(theme.px(16)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor wash = QColor::fromRgba(0xFFE9C46A);
    wash.setAlphaF(0.18f);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  int radius_;
};

QFont headlineFont(const Theme& theme, bool italic) {
  QFont font = theme.font(TextStyle::titleMedium, 800);
  // A newspaper's serif first; the theme's own families stay behind it for other scripts.
  QStringList families{QStringLiteral("Noto Serif"), QStringLiteral("Georgia"),
                       QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif")};
  families.append(font.families());
  font.setFamilies(families);
  font.setStyleHint(QFont::Serif);
  font.setItalic(italic);
  return font;
}

// The parts of a news card that a month writes.
struct NewsSlot {
  QWidget* place = nullptr;
  NewsCard* card = nullptr;
  Tag* tag = nullptr;
  QLabel* trend = nullptr;
  QLabel* headline = nullptr;
};

struct TipSlot {
  QWidget* place = nullptr;
  TipBox* box = nullptr;
  QLabel* text = nullptr;
};

// A card's place in the column, with the gap below it that goes when the card is not needed.
QWidget* spacedPlace(const Theme& theme) {
  auto* place = new QWidget;
  auto* layout = new QVBoxLayout(place);
  layout->setContentsMargins(0, 0, 0, theme.px(10));
  layout->setSpacing(0);
  return place;
}

void setNameIfChanged(QObject* object, const QString& name) {
  if (object->objectName() != name) object->setObjectName(name);
}

// The sentiment's arrow, rising or falling, in the sentiment's colour; none for a neutral item.
void showTrend(const Theme& theme, QLabel* mark, std::int64_t sentiment) {
  const QString name = sentiment > 0   ? QStringLiteral("trend:up")
                       : sentiment < 0 ? QStringLiteral("trend:down")
                                       : QStringLiteral("trend");
  if (mark->objectName() == name) return;
  mark->setObjectName(name);
  mark->setVisible(sentiment != 0);
  if (sentiment == 0) return;
  const int side = mark->width();
  mark->setPixmap(paintedIcon(sentiment > 0 ? IconKind::trendUp : IconKind::trendDown,
                              gainColor(theme, static_cast<double>(sentiment)))
                      .pixmap(side, side));
}

}  // namespace

std::string newsKindLabel(const AppLocalizations& texts, std::string_view kind) {
  if (kind == "macro") return texts.newsKindMacro();
  if (kind == "company") return texts.newsKindCompany();
  if (kind == "sector") return texts.newsKindSector();
  if (kind == "rumor") return texts.newsKindRumor();
  return texts.newsKindTip();
}

QColor newsKindColour(std::string_view kind) {
  if (kind == "macro") return QColor::fromRgba(0xFF264653);
  if (kind == "company") return QColor::fromRgba(0xFF2A9D8F);
  if (kind == "sector") return QColor::fromRgba(0xFF1F7A70);
  if (kind == "rumor") return QColor::fromRgba(0xFFE76F51);
  return QColor::fromRgba(0xFFB8860B);
}

bool opensStockSheet(const Catalog& catalog, const GameState& state, const NewsItem& item) {
  return state.isUnlocked("stocks") && item.target && catalog.companies.contains(*item.target);
}

NewsPanel::NewsPanel(AppContext& context, QWidget* parent) : BankPage(context, parent) {
  setObjectName(QStringLiteral("newsPanel"));
}

void NewsPanel::fill(QVBoxLayout& column, const Theme& theme, const GameState& state) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();

  auto* month =
      tintedLabel(theme, QString(), TextStyle::labelLarge, std::nullopt, theme.onSurfaceVariant);
  month->setObjectName(QStringLiteral("news.month"));
  column.addWidget(month);
  column.addSpacing(theme.px(4));
  auto* economy = tintedLabel(theme, QString(), TextStyle::bodyMedium, 700);
  economy->setObjectName(QStringLiteral("news.economy"));
  column.addWidget(economy);
  auto* divider = new QFrame;
  divider->setFixedHeight(theme.px(24));
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(
      QStringLiteral("color: %1;").arg(theme.outlineVariant.name(QColor::HexArgb)));
  column.addWidget(divider);

  // Room for a month's news is built once; each month writes its items into the cards already
  // there and hides the ones it leaves over.
  room_ = roomFor(state);
  const Room room = room_;
  std::vector<NewsSlot> cards;
  State<InputMode>& mode = ctx.inputMode().state();
  const auto open = [this](const std::string& id) { showStockSheet(context(), this, id); };
  for (int k = 0; k < room.cards; ++k) {
    NewsSlot slot;
    slot.place = spacedPlace(theme);
    slot.card = new NewsCard(theme, open);
    auto* top = new QHBoxLayout;
    top->setSpacing(theme.px(8));
    slot.tag = new Tag(theme, QString());
    top->addWidget(slot.tag, 0, Qt::AlignVCenter);
    top->addStretch(1);
    slot.trend = new QLabel;
    const int side = theme.px(20);
    slot.trend->setFixedSize(side, side);
    slot.trend->setObjectName(QStringLiteral("trend"));
    slot.trend->hide();
    top->addWidget(slot.trend);
    auto* cardColumn = static_cast<QVBoxLayout*>(slot.card->layout());
    cardColumn->addLayout(top);
    cardColumn->addSpacing(theme.px(8));
    slot.headline = tintedLabel(theme, QString(), TextStyle::titleMedium);
    slot.headline->setFont(headlineFont(theme, false));
    slot.headline->setObjectName(QStringLiteral("headline"));
    cardColumn->addWidget(slot.headline);
    slot.place->layout()->addWidget(new FocusRing(slot.card, 18, mode, ctx.theme()));
    column.addWidget(slot.place);
    cards.push_back(slot);
  }

  std::vector<TipSlot> tips;
  for (int k = 0; k < room.tips; ++k) {
    TipSlot slot;
    slot.place = spacedPlace(theme);
    slot.box = new TipBox(theme);
    auto* row = new QHBoxLayout(slot.box);
    const int inset = theme.px(14);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(theme.px(10));
    auto* bulb = new QLabel;
    bulb->setPixmap(paintedIcon(IconKind::lightbulb, QColor::fromRgba(0xFFB8860B))
                        .pixmap(theme.px(22), theme.px(22)));
    row->addWidget(bulb, 0, Qt::AlignTop);
    slot.text = tintedLabel(theme, QString(), TextStyle::bodyMedium);
    slot.text->setObjectName(QStringLiteral("headline"));
    row->addWidget(slot.text, 1);
    slot.place->layout()->addWidget(slot.box);
    column.addWidget(slot.place);
    tips.push_back(slot);
  }

  column.addSpacing(theme.px(12));
  auto* footer = new QHBoxLayout;
  footer->setSpacing(theme.px(8));
  footer->addWidget(new InfoButton(ctx, "priced_in"), 0, Qt::AlignTop);
  auto* disclaimer = tintedLabel(theme, qs(texts.newsDisclaimer()), TextStyle::bodySmall,
                                 std::nullopt, theme.onSurfaceVariant);
  disclaimer->setObjectName(QStringLiteral("news.disclaimer"));
  footer->addWidget(disclaimer, 1);
  column.addLayout(footer);

  AppContext* c = &ctx;
  const Theme* look = &theme;
  const QPointer<QLayout> laidOut = &column;
  StateUpdate update = [c, look, month, economy, cards, tips, laidOut](const GameState& now) {
    // Each card shown lays out the whole column there and then: the column waits until every
    // card has its month, and is laid out once.
    if (laidOut) laidOut->setEnabled(false);
    const AppLocalizations& t = c->texts();
    const WorldState& world = now.world;
    const std::string& language = c->language().get();
    setTextIfChanged(month, qs(t.monthTitle(std::to_string(now.month))));
    std::string regime = world.regimeId;
    for (const RegimeDef& def : c->catalog().economy.regimes)
      if (def.id == world.regimeId) regime = c->resolve(def.name);
    setTextIfChanged(
        economy, qs(t.newsEconomy(
                     regime, ltrRun(percentText(world.policyRatePct, 2).toStdString(), language),
                     ltrRun(percentText(world.inflationPct, 1).toStdString(), language))));

    std::size_t card = 0, tip = 0;
    for (std::size_t i = 0; i < now.news.size(); ++i) {
      const NewsItem& item = now.news[i];
      if (item.kind == "tip") {
        if (tip == tips.size()) continue;
        const TipSlot& slot = tips[tip++];
        setNameIfChanged(slot.box, QStringLiteral("tip:%1").arg(i));
        setTextIfChanged(slot.text, headlineText(*c, item));
        slot.place->setVisible(true);
        continue;
      }
      if (card == cards.size()) continue;
      const NewsSlot& slot = cards[card++];
      setNameIfChanged(slot.card, QStringLiteral("news:%1").arg(i));
      slot.tag->setText(qs(newsKindLabel(t, item.kind)));
      slot.tag->setColour(*look, newsKindColour(item.kind));
      showTrend(*look, slot.trend, item.sentiment);
      const bool rumour = item.kind == "rumor";
      if (slot.headline->font().italic() != rumour)
        slot.headline->setFont(headlineFont(*look, rumour));
      setTextIfChanged(slot.headline, headlineText(*c, item));
      slot.card->setTarget(opensStockSheet(c->catalog(), now, item) ? item.target : std::nullopt);
      slot.place->setVisible(true);
    }
    for (; card < cards.size(); ++card)
      cards[card].place->setVisible(false);
    for (; tip < tips.size(); ++tip)
      tips[tip].place->setVisible(false);
    if (laidOut) {
      // A card that grew tells the column only through a chain of posted requests, one level a
      // pass, and a frame painted between them shows it squeezed (a dialog opening now would
      // keep that picture beneath it): the cards are laid out first, the innermost first, then
      // the column.
      const QList<QWidget*> parts = laidOut->parentWidget()->findChildren<QWidget*>();
      for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (QLayout* inner = (*it)->layout(); inner && (*it)->isVisible()) inner->activate();
      laidOut->setEnabled(true);
      laidOut->activate();
    }
  };
  keepUpdated(std::move(update));
}

NewsPanel::Room NewsPanel::roomFor(const GameState& state) const {
  Room needed;
  for (const NewsItem& item : state.news)
    ++(item.kind == "tip" ? needed.tips : needed.cards);
  // Fewer items than before leave cards over, to be hidden: only more items need more cards.
  if (needed.cards <= room_.cards && needed.tips <= room_.tips) return room_;
  // A month brings at most an item on the economy, two on companies and one on a sector, then
  // a tip: room for that many never has to be built again.
  return {std::max(needed.cards, 4), std::max(needed.tips, 1)};
}

std::optional<QString> NewsPanel::shapeOf(const GameState& state) const {
  const Room room = roomFor(state);
  return QStringLiteral("%1:%2").arg(room.cards).arg(room.tips);
}

}  // namespace morvane
