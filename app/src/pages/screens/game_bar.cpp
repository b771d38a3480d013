#include "screens/game_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
#include "input/focus_emphasis.h"
#include "input/focus_ring.h"
#include "screens/game_hud.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/shaped_text.h"
#include "ui/theme.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// The end-month button's own fill, whatever the theme.
constexpr QRgb kEndMonthFill = 0xFFD1411D;

QFont stripFont(const Theme& theme, double logical) {
  QFont font = theme.font(TextStyle::labelLarge, 700);
  font.setPixelSize(stripTextPx(theme, logical));
  return font;
}

// A skip-to-next mark on a 24 grid: a triangle and a bar.
void paintSkipNext(QPainter& p, const QRectF& box, const QColor& colour) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath triangle;
  triangle.moveTo(6, 6);
  triangle.lineTo(15, 12);
  triangle.lineTo(6, 18);
  triangle.closeSubpath();
  p.drawPath(triangle);
  p.drawRoundedRect(QRectF(16, 6, 2.5, 12), 1, 1);
  p.restore();
}

// Up to maxLines lines of text in width, the last one ending in an ellipsis when more is left.
QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const QFontMetrics metrics(font);
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart()).simplified();
      lines << (metrics.horizontalAdvance(rest) <= width
                    ? rest
                    : metrics.elidedText(rest, Qt::ElideRight, width));
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

}  // namespace

QFont compactLabelFont(const Theme& theme, const QString& text, int room) {
  // A long word ("Завершить") takes a slightly smaller size rather than being cut in two; a
  // word exactly as wide as the room may still wrap, its advance being rounded.
  QFont font = stripFont(theme, 12);
  for (double size = 11; size >= 10 && longestUnbroken(QFontMetrics(font), text) >= room; size -= 1)
    font = stripFont(theme, size);
  return font;
}

EndMonthModel endMonthModelOf(const GameEngine& engine, const GameState* state, bool saving,
                              const AppLocalizations& texts) {
  EndMonthModel view;
  view.text = qs(texts.endMonth());
  if (!state || state->status != GameStatus::playing) return view;
  const std::vector<Violation> blockers = engine.endTurnBlockers(*state);
  if (blockers.empty()) {
    view.enabled = true;
    if (saving) {
      view.saving = true;
      view.text = qs(texts.endMonthSaving());
      view.tooltip = view.text;
    }
    return view;
  }
  view.text = qs(blockers.front().code() == "decisionPending" ? texts.endMonthBlockedDecision()
                                                              : texts.endMonthBlockedCash());
  view.tooltip = view.text;
  return view;
}

// --- EndMonthButton -------------------------------------------------------------------------

EndMonthButton::EndMonthButton(AppContext& context, bool compact, QWidget* parent)
    : QAbstractButton(parent), context_(context), compact_(compact) {
  setObjectName(QStringLiteral("endMonth"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty(kOwnFocusProperty, true);  // painted with the button
  // The control that holds it decides how wide it may be.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The rail's narrow form fits its text in two lines of smaller letters and ends it in "…":
  // for the tools that look for cut texts.
  setProperty("elidesByDesign", compact_);
  new TutorialTarget(context_.tutorialTargetsPtr(), "endMonth", this);
  connect(this, &QAbstractButton::clicked, this, [this] { send(); });
}

void EndMonthButton::setView(EndMonthModel view) {
  const bool newText = view.text != view_.text || text().isEmpty();
  const bool same = !newText && view.tooltip == view_.tooltip && view.enabled == view_.enabled &&
                    view.saving == view_.saving;
  view_ = std::move(view);
  if (same) return;
  setText(view_.text);
  setAccessibleName(view_.text);
  setToolTip(view_.tooltip);
  setEnabled(view_.enabled);
  setCursor(view_.saving ? Qt::BusyCursor : Qt::PointingHandCursor);
  if (newText) updateGeometry();
  update();
}

void EndMonthButton::send() {
  // A press that slips in before the button follows the session changes nothing, and none is
  // kept for later while the last month is being saved.
  if (!view_.takesPress()) return;
  runCommand(context_, this, Command(kPlayerId, EndTurn{}));
}

QSize EndMonthButton::sizeHint() const {
  const Theme& theme = *context_.theme().get();
  if (compact_) return minimumSizeHint();
  const QFontMetrics metrics(stripFont(theme, 15));
  // Wide enough for "Saving…" too, so that the bar keeps its shape while a month is saved.
  const int text = std::max(
      metrics.horizontalAdvance(view_.text),
      view_.enabled ? metrics.horizontalAdvance(qs(context_.texts().endMonthSaving())) : 0);
  const int width = theme.px(20) + theme.px(22) + theme.px(8) + text + theme.px(20);
  return {std::max(width, theme.px(160)), theme.px(52)};
}

QSize EndMonthButton::minimumSizeHint() const {
  const Theme& theme = *context_.theme().get();
  if (!compact_) return {theme.px(160), theme.px(52)};
  const QFontMetrics metrics(stripFont(theme, 12));
  const int height = theme.px(4) + theme.px(22) + theme.px(2) + 2 * metrics.height() + theme.px(4);
  return {theme.px(80), std::max(theme.px(56), height)};
}

void EndMonthButton::paintEvent(QPaintEvent*) {
  const Theme& theme = *context_.theme().get();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isEnabled();
  QColor fill = QColor::fromRgba(kEndMonthFill);
  // Saving: the fill faded towards the surface, as it does not answer presses.
  if (view_.saving)
    fill = withAlpha(fill, 0.55);
  else if (on && isDown())
    fill = fill.darker(110);
  else if (on && underMouse())
    fill = fill.lighter(108);
  const QColor ink = on ? QColor(Qt::white) : theme.onSurfaceVariant;
  const double radius = theme.px(14);
  p.setPen(Qt::NoPen);
  p.setBrush(on ? fill : withAlpha(theme.onSurface, 0.12));
  p.drawRoundedRect(QRectF(rect()), radius, radius);
  if (theme.focusVisible && showsFocusEmphasis(this)) {
    const double w = theme.px(3);
    p.setPen(QPen(theme.accent, w));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
  }

  const int icon = theme.px(22);
  p.setPen(ink);
  if (compact_) {
    const int inner = width() - 2 * theme.px(4);
    const QFont font = compactLabelFont(theme, view_.text, inner);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const QStringList lines = wrapLines(view_.text, font, inner, 2);
    const int block = icon + theme.px(2) + static_cast<int>(lines.size()) * metrics.height();
    int y = (height() - block) / 2;
    paintSkipNext(p, QRectF((width() - icon) / 2.0, y, icon, icon), ink);
    y += icon + theme.px(2);
    p.setPen(ink);
    for (const QString& line : lines) {
      drawShapedText(p, QRect(theme.px(4), y, inner, metrics.height()), Qt::AlignCenter, line);
      y += metrics.height();
    }
    return;
  }
  const QFont font = stripFont(theme, 15);
  p.setFont(font);
  const QFontMetrics metrics(font);
  const int gap = theme.px(8);
  const int room = width() - 2 * theme.px(12) - icon - gap;
  const int natural = metrics.horizontalAdvance(view_.text);
  // Elided only when it really does not fit: the advance is rounded, the glyphs are not.
  const QString shown =
      natural <= room ? view_.text : metrics.elidedText(view_.text, Qt::ElideRight, room);
  const int textWidth = std::min(natural, room);
  const int total = icon + gap + textWidth;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int start = (width() - total) / 2;
  const int iconX = rtl ? start + total - icon : start;
  const int textX = rtl ? start - theme.px(4) : start + icon + gap;
  paintSkipNext(p, QRectF(iconX, (height() - icon) / 2.0, icon, icon), ink);
  p.setPen(ink);
  drawShapedText(p, QRect(textX, 0, textWidth + theme.px(4), height()),
                 Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                 shown);
}

// --- EndMonthControl ------------------------------------------------------------------------

EndMonthControl::EndMonthControl(AppContext& context, bool compact, QWidget* parent)
    : GameView(context, Scrolling::none, parent), compact_(compact) {
  setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Made at once: the bars measure and reach the button before they show.
  start();
  saving_ = context.session().monthSaving().watch([this](bool) {
    const auto& session = this->context().session().get();
    present(session ? session->state.get() : nullptr);
  });
}

std::optional<QString> EndMonthControl::shapeOf(const GameState&) const {
  // The same button for every game; only what it says and allows changes.
  return QString();
}

QWidget* EndMonthControl::build(const GameState* state, const Theme&) {
  button_ = new EndMonthButton(context(), compact_);
  setFocusProxy(button_);
  // Without a game, what it shows is written now, as no update follows.
  if (!state) present(nullptr);
  keepUpdated([this](const GameState& game) { present(&game); });
  return button_;
}

void EndMonthControl::present(const GameState* state) {
  AppContext& ctx = context();
  button_->setView(
      endMonthModelOf(ctx.engine(), state, ctx.session().monthSaving().get(), ctx.texts()));
}

// --- PanelButton ----------------------------------------------------------------------------

PanelButton::PanelButton(AppContext& context, Panel panel, bool compact, QWidget* parent)
    : QAbstractButton(parent), context_(context), panel_(panel), compact_(compact) {
  const QString name = panelName(panel).section(u'.', 1);
  setObjectName(QStringLiteral("panel:") + name);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  if (compact_) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  new TutorialTarget(context_.tutorialTargetsPtr(), "bar." + name.toStdString(), this);
  const auto again = [this](const auto&...) {
    relabel();
    updateGeometry();
    update();
  };
  watches_.push_back(context_.l10n().watch(again));
  watches_.push_back(context_.theme().watch(again));
  relabel();
}

void PanelButton::setSelected(bool selected) {
  if (selected == isChecked()) return;
  setChecked(selected);
  update();
}

void PanelButton::setBadge(bool badge) {
  if (badge == badge_) return;
  badge_ = badge;
  relabel();
  update();
}

void PanelButton::relabel() {
  const AppLocalizations& texts = context_.texts();
  const QString label = panelLabel(panel_, texts);
  setText(label);
  setAccessibleName(badge_ ? label + QStringLiteral(", ") + qs(texts.newsBadgeLabel()) : label);
}

QSize PanelButton::sizeHint() const {
  const Theme& theme = *context_.theme().get();
  const QFontMetrics metrics(stripFont(theme, 12));
  const int pad = theme.px(compact_ ? 3 : 6);
  const int width = std::max(metrics.horizontalAdvance(text()), theme.px(24)) + theme.px(12);
  return {width, pad + theme.px(24) + theme.px(2) + metrics.height() + pad};
}

QSize PanelButton::minimumSizeHint() const {
  const Theme& theme = *context_.theme().get();
  if (!compact_) return {theme.px(40), sizeHint().height()};
  // A short rail gives up the space around the icon and the label's line, down to what its
  // letters cover, before it has to scroll.
  const QFontMetrics metrics(stripFont(theme, 12));
  const int letters = static_cast<int>(std::ceil(metrics.capHeight())) + metrics.descent();
  return {theme.px(40), theme.px(24) + theme.px(2) + letters + theme.px(2)};
}

void PanelButton::paintEvent(QPaintEvent*) {
  const Theme& theme = *context_.theme().get();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = isChecked() ? theme.primary : theme.onSurfaceVariant;
  const double radius = theme.px(12);
  if (isDown() || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colour, isDown() ? 0.12 : 0.08));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
  const QFont font = stripFont(theme, 12);
  const QFontMetrics metrics(font);
  const int icon = theme.px(24);
  const int block = icon + theme.px(2) + metrics.height();
  const int top = std::max(0, (height() - block) / 2);
  const QRect iconBox((width() - icon) / 2, top, icon, icon);
  paintedIcon(panelIcon(panel_), colour).paint(&p, iconBox);
  if (badge_) {
    const double dot = theme.px(8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? iconBox.left() - dot / 4 : iconBox.right() - dot * 3 / 4;
    p.setPen(Qt::NoPen);
    p.setBrush(theme.status.negative);
    p.drawEllipse(QRectF(x, iconBox.top() - dot / 4, dot, dot));
  }
  // One line, shrunk to fit the button rather than cut.
  QFont fitted = font;
  const int room = width() - theme.px(4);
  const int natural = metrics.horizontalAdvance(text());
  if (natural > room && room > 0)
    fitted.setPixelSize(std::max(1, fitted.pixelSize() * room / natural));
  p.setFont(fitted);
  p.setPen(colour);
  // Below its full height the label's line takes what the icon leaves.
  const int labelTop = iconBox.bottom() + 1 + theme.px(2);
  drawShapedText(p, QRect(0, labelTop, width(), std::min(metrics.height(), height() - labelTop)),
                 Qt::AlignHCenter | Qt::AlignVCenter, text());
}

// --- PanelButtonStrip -----------------------------------------------------------------------

PanelButtonStrip::PanelButtonStrip(AppContext& context, bool compact, QWidget* parent)
    : QWidget(parent), context_(context) {
  for (std::size_t i = 0; i < kPanels.size(); ++i) {
    const Panel panel = kPanels[i];
    auto* button = new PanelButton(context_, panel, compact);
    connect(button, &QAbstractButton::clicked, this, [this, panel] {
      if (onOpen_) onOpen_(panel);
    });
    buttons_[i] = button;
    framed_[i] = new FocusRing(button, 12, context_.inputMode().state(), context_.theme());
  }
  endMonth_ = new EndMonthControl(context_, compact);
}

void PanelButtonStrip::setSelected(std::optional<Panel> selected) {
  selected_ = selected;
  for (PanelButton* button : buttons_)
    button->setSelected(selected && button->panel() == *selected);
  // A panel opened by its digit key while the focus is on another panel's button takes the focus
  // along, so that the ring marks what is open; focus anywhere else stays where it is.
  if (!selected) return;
  PanelButton* chosen = button(*selected);
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != chosen &&
      std::find(buttons_.begin(), buttons_.end(), focus) != buttons_.end())
    offerFocus(chosen, Qt::OtherFocusReason);
}

void PanelButtonStrip::setNewsBadge(bool badge) {
  button(Panel::news)->setBadge(badge);
}

PanelButton* PanelButtonStrip::button(Panel panel) const {
  return buttons_[static_cast<std::size_t>(panel)];
}

// --- GameBottomBar --------------------------------------------------------------------------

GameBottomBar::GameBottomBar(AppContext& context, QWidget* parent)
    : PanelButtonStrip(context, false, parent) {
  setObjectName(QStringLiteral("bottomBar"));
  setProperty(kKeepsMessageAboveProperty, true);
  outer_ = new QHBoxLayout(this);
  outer_->setSpacing(0);
  // The one-row arrangement is wider than the two-row one it gives way to, so its minimum
  // must not hold the window wide: the bar takes whatever width it is given.
  outer_->setSizeConstraint(QLayout::SetNoConstraint);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("bottomBar.content"));
  outer_->addWidget(content_);
  for (QWidget* framed : framed_)
    framed->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  watches_.push_back(context_.theme().watch([this](const auto&) {
    arrange();
    update();
  }));
  arrange();
}

void GameBottomBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void GameBottomBar::arrange() {
  const Theme& theme = *context_.theme().get();
  // The content is centred and at most 960 wide: what is left goes to the sides.
  const int available = std::min(width() - theme.px(16), theme.px(960));
  const int side = std::max(theme.px(8), (width() - available) / 2);
  outer_->setContentsMargins(side, theme.px(6), width() - available - side, theme.px(8));
  const bool twoRows = available < theme.px(640);
  if (content_->layout() && twoRows == twoRows_) return;
  twoRows_ = twoRows;
  delete content_->layout();

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (QWidget* framed : framed_)
    row->addWidget(framed, 1);
  QBoxLayout* layout = nullptr;
  if (twoRows) {
    layout = new QVBoxLayout(content_);
    layout->setSpacing(theme.px(6));
    layout->addLayout(row);
    endMonth_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(endMonth_);
  } else {
    layout = new QHBoxLayout(content_);
    layout->setSpacing(theme.px(8));
    layout->addLayout(row, 1);
    endMonth_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(endMonth_, 0, Qt::AlignVCenter);
  }
  layout->setContentsMargins(0, 0, 0, 0);
}

void GameBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), context_.theme().get()->surface);
}

// --- GameRail -------------------------------------------------------------------------------

GameRail::GameRail(AppContext& context, QWidget* parent) : PanelButtonStrip(context, true, parent) {
  setObjectName(QStringLiteral("rail"));
  const Theme& theme = *context_.theme().get();
  setFixedWidth(theme.px(kWidth));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("rail.buttons"));
  list->setAttribute(Qt::WA_TranslucentBackground);
  auto* buttons = new QVBoxLayout(list);
  buttons->setContentsMargins(theme.px(4), theme.px(2), theme.px(4), theme.px(2));
  buttons->setSpacing(0);
  for (QWidget* framed : framed_)
    buttons->addWidget(framed);
  buttons->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("rail.scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rail is too narrow to give a scroll bar its width; the wheel and the focus still
  // scroll it.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  auto* foot = new QVBoxLayout;
  foot->setContentsMargins(theme.px(6), theme.px(2), theme.px(6), theme.px(6));
  foot->addWidget(endMonth_);
  column->addLayout(foot);
  watches_.push_back(context_.theme().watch([this](const auto&) { update(); }));
}

void GameRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), context_.theme().get()->surface);
}

}  // namespace morvane
