#include "panels/news_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "panels/headline_text.h"
#include "panels/stock_sheet.h"
#include "state/app_context.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/common.h"
#include "widgets/icons.h"

namespace morvane {

namespace {

// An arrow rising or falling to the end side, for a headline's sentiment.
// The sentiment's arrow, rising or falling, in the sentiment's colour.
QLabel* trendMark(const Theme& theme, bool rising, const QColor& colour) {
  auto* mark = new QLabel;
  const int side = theme.px(20);
  mark->setFixedSize(side, side);
  mark->setPixmap(
      paintedIcon(rising ? IconKind::trendUp : IconKind::trendDown, colour).pixmap(side, side));
  mark->setObjectName(rising ? QStringLiteral("trend:up") : QStringLiteral("trend:down"));
  return mark;
}

// A news card: tappable (and reachable by keys) only when it leads somewhere.
class NewsCard final : public QFrame {
 public:
  NewsCard(const Theme& theme, std::function<void()> open) : open_(std::move(open)) {
    setProperty("role", "card");
    if (open_) {
      setFocusPolicy(Qt::StrongFocus);
      setCursor(Qt::PointingHandCursor);
    }
    const int inset = theme.px(14);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
  }

  bool tappable() const { return static_cast<bool>(open_); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (open_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      open_();
    QFrame::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (open_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
      open_();
      event->accept();
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  std::function<void()> open_;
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
  const Catalog& catalog = ctx.catalog();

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

  // The headlines by their item's place in the month's list, for the updates.
  std::vector<std::pair<std::size_t, QLabel*>> headlines;
  State<InputMode>& mode = ctx.inputMode().state();
  for (std::size_t i = 0; i < state.news.size(); ++i) {
    const NewsItem& item = state.news[i];
    if (item.kind == "tip") continue;
    std::function<void()> open;
    if (opensStockSheet(catalog, state, item))
      open = [this, id = *item.target] { showStockSheet(context(), this, id); };
    auto* card = new NewsCard(theme, open);
    card->setObjectName(QStringLiteral("news:%1").arg(i));
    auto* top = new QHBoxLayout;
    top->setSpacing(theme.px(8));
    top->addWidget(new Tag(theme, qs(newsKindLabel(texts, item.kind)), newsKindColour(item.kind)),
                   0, Qt::AlignVCenter);
    top->addStretch(1);
    if (item.sentiment != 0)
      top->addWidget(trendMark(theme, item.sentiment > 0,
                               gainColor(theme, static_cast<double>(item.sentiment))));
    auto* cardColumn = static_cast<QVBoxLayout*>(card->layout());
    cardColumn->addLayout(top);
    cardColumn->addSpacing(theme.px(8));
    auto* headline = tintedLabel(theme, QString(), TextStyle::titleMedium);
    headline->setFont(headlineFont(theme, item.kind == "rumor"));
    headline->setObjectName(QStringLiteral("headline"));
    cardColumn->addWidget(headline);
    headlines.emplace_back(i, headline);
    column.addWidget(new FocusRing(card, 18, mode, ctx.theme()));
    column.addSpacing(theme.px(10));
  }

  for (std::size_t i = 0; i < state.news.size(); ++i) {
    const NewsItem& item = state.news[i];
    if (item.kind != "tip") continue;
    auto* tip = new TipBox(theme);
    tip->setObjectName(QStringLiteral("tip:%1").arg(i));
    auto* row = new QHBoxLayout(tip);
    const int inset = theme.px(14);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(theme.px(10));
    auto* bulb = new QLabel;
    bulb->setPixmap(paintedIcon(IconKind::lightbulb, QColor::fromRgba(0xFFB8860B))
                        .pixmap(theme.px(22), theme.px(22)));
    row->addWidget(bulb, 0, Qt::AlignTop);
    auto* text = tintedLabel(theme, QString(), TextStyle::bodyMedium);
    text->setObjectName(QStringLiteral("headline"));
    headlines.emplace_back(i, text);
    row->addWidget(text, 1);
    column.addWidget(tip);
    column.addSpacing(theme.px(10));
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
  StateUpdate update = [c, month, economy, headlines](const GameState& now) {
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
    for (const auto& [index, label] : headlines)
      if (index < now.news.size()) setTextIfChanged(label, headlineText(*c, now.news[index]));
  };
  keepUpdated(std::move(update));
}

std::optional<QString> NewsPanel::shapeOf(const GameState& state) const {
  // Which cards there are, what they are about, which way they point and which open a sheet.
  const Catalog& catalog = context().catalog();
  QString shape;
  for (const NewsItem& item : state.news) {
    shape += u'|' + qs(item.kind) + u':' + qs(item.target.value_or(std::string())) + u':' +
             QString::number((item.sentiment > 0) - (item.sentiment < 0)) + u':' +
             (opensStockSheet(catalog, state, item) ? u'1' : u'0');
  }
  return shape;
}

}  // namespace morvane
