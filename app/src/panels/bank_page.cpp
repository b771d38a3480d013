#include "panels/bank_page.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "state/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "widgets/common.h"

namespace morvane {

namespace {

void paintLabel(QLabel* label, const QColor& colour) {
  // A label's own sheet keeps its colour whatever the app's sheet says of its parents.
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

}  // namespace

// ---- BankPage ------------------------------------------------------------------------------

BankPage::BankPage(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_);

  const auto changed = [this] {
    stale_ = true;
    if (isVisible()) rebuild();
  };
  watches_.push_back(context.session().state().watch([changed](const auto&) { changed(); }));
  watches_.push_back(context.moneyFormat().watch([changed](const auto&) { changed(); }));
  watches_.push_back(context.terms().watch([changed](const auto&) { changed(); }));
  watches_.push_back(context.l10n().watch([changed](const auto&) { changed(); }));
  watches_.push_back(context.theme().watch([changed](const auto&) { changed(); }));
}

void BankPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) rebuild();
}

void BankPage::rebuild() {
  stale_ = false;
  ++builds_;
  const int scrolled = scroll_->verticalScrollBar()->value();
  QString focusKey;
  if (QWidget* previous = scroll_->takeWidget()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && previous->isAncestorOf(focus)) focusKey = focus->objectName();
    previous->hide();
    previous->deleteLater();
  }
  const auto theme = context_.theme().get();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("page.content"));
  auto* column = new QVBoxLayout(content);
  const int inset = theme->px(16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  if (const auto& session = context_.session().get(); session && session->state)
    build(*column, *theme, *session->state);
  column->addStretch(1);
  // A card capped at its size hint is one line short wherever a row's text wraps (the hint does
  // not know the width); the stretch below already keeps the cards at their height.
  for (SectionCard* card : content->findChildren<SectionCard*>())
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  scroll_->setWidget(content);
  if (!focusKey.isEmpty()) {
    for (QWidget* candidate : content->findChildren<QWidget*>(focusKey)) {
      if (candidate->focusPolicy() != Qt::NoFocus && candidate->isEnabled()) {
        candidate->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
  // The old position fits only once the new content has its height.
  content->adjustSize();
  scroll_->verticalScrollBar()->setValue(scrolled);
}

// ---- Shapes --------------------------------------------------------------------------------

QLabel* styledLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight, std::optional<QColor> colour) {
  auto* label = new QLabel(text);
  label->setFont(theme.font(style, weight));
  label->setWordWrap(true);
  alignToSide(label, Qt::AlignLeading);
  paintLabel(label, colour.value_or(theme.onSurface));
  return label;
}

QPushButton* bankButton(const Theme& theme, const QString& text, const char* look,
                        const QString& key, std::optional<IconKind> icon) {
  auto* button = new QPushButton(text);
  button->setObjectName(key);
  button->setCursor(Qt::PointingHandCursor);
  const bool tonal = qstrcmp(look, "tonal") == 0;
  const bool filled = qstrcmp(look, "filled") == 0;
  button->setProperty("variant", tonal ? "filled" : look);
  QColor ink = filled ? theme.onPrimary : theme.primary;
  if (tonal) {
    // The sheet has no tonal look; this one keeps the filled shape with its own colours.
    QColor wash = theme.primary;
    wash.setAlphaF(0.14f);
    QColor hover = theme.primary;
    hover.setAlphaF(0.22f);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }"
                                         "QPushButton:hover { background-color: %3; }")
                              .arg(wash.name(QColor::HexArgb), theme.primary.name(QColor::HexArgb),
                                   hover.name(QColor::HexArgb)));
  }
  if (icon) {
    button->setIcon(paintedIcon(*icon, ink));
    button->setIconSize(QSize(theme.px(18), theme.px(18)));
  }
  return button;
}

QPushButton* choiceChip(const Theme& theme, const QString& text, const QString& key, bool checked) {
  auto* chip = new QPushButton(text);
  chip->setObjectName(key);
  chip->setProperty("role", "chip");
  chip->setFont(theme.font(TextStyle::labelLarge));
  chip->setCheckable(true);
  chip->setChecked(checked);
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

FillBar::FillBar(const Theme& theme, double fraction, const QColor& colour, double height,
                 double radius, QWidget* parent)
    : QWidget(parent),
      fraction_(std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0)),
      colour_(colour),
      track_(theme.track),
      radius_(theme.px(radius)) {
  setFixedHeight(theme.px(height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF whole(rect());
  const double r = std::min<double>(radius_, whole.height() / 2);
  p.setBrush(track_);
  p.drawRoundedRect(whole, r, r);
  if (fraction_ <= 0) return;
  QRectF filled(whole.topLeft(), QSizeF(whole.width() * fraction_, whole.height()));
  if (layoutDirection() == Qt::RightToLeft) filled.moveRight(whole.right());
  // The fill keeps the track's rounded ends, however short it is.
  QPainterPath clip;
  clip.addRoundedRect(whole, r, r);
  p.setClipPath(clip);
  p.setBrush(colour_);
  p.drawRoundedRect(filled, r, r);
}

QString percentText(double percent, int decimals) {
  return QString::fromStdString(fixedDecimals(percent, decimals)) + QLatin1Char('%');
}

}  // namespace morvane
