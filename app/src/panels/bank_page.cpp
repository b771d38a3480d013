/*
 * Fills the bank page's column from the current game state, sends commands once a confirmation
 * comes back, and supplies an icon button, a fill bar and a percentage text. The page reads the
 * session anew on each build, so without a session or state the column holds just its insets and
 * the closing stretch. FillBar brings its fraction into 0 to 1 both at construction and in set(),
 * and paintEvent relies on that range.
 */
#include "panels/bank_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/command.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "widgets/dialogs.h"

namespace morvane {

// ---- BankPage ------------------------------------------------------------------------------

BankPage::BankPage(AppContext& context, QWidget* parent) : RebuildingPage(context, parent) {}

void BankPage::build(QWidget* content, const Theme& theme) {
  auto* column = columnOf(content, theme);
  const int inset = theme.px(16);
  column->setContentsMargins(inset, inset, inset, inset);
  if (const auto& session = context().session().get(); session && session->state)
    fill(*column, theme, *session->state);
  column->addStretch(1);
}

void BankPage::confirmThenSend(const QString& message, Command command) {
  // The callback holds the page through a QPointer, which turns null when the page is deleted, so
  // a confirmation that arrives later sends nothing.
  QPointer<BankPage> self(this);
  showConfirm(context(), this, message, [self, command] {
    if (self) runCommand(self->context(), self, command);
  });
}

// ---- Shapes --------------------------------------------------------------------------------

QPushButton* iconButton(const Theme& theme, const QString& text, ButtonLook look,
                        const QString& key, IconKind icon) {
  QPushButton* button = lookButton(theme, text, look, key);
  button->setIcon(paintedIcon(icon, look == ButtonLook::filled ? theme.onPrimary : theme.primary));
  button->setIconSize(QSize(theme.px(18), theme.px(18)));
  return button;
}

namespace {

double heldFraction(double fraction) {
  // std::clamp hands a NaN straight back because its comparisons fail, so NaN is turned into 0
  // first. 1.3 becomes 1 and -0.2 becomes 0.
  return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

FillBar::FillBar(const Theme& theme, double fraction, const QColor& colour, double height,
                 double radius, QWidget* parent)
    : QWidget(parent),
      fraction_(heldFraction(fraction)),
      colour_(colour),
      track_(theme.track),
      radius_(theme.px(radius)) {
  setFixedHeight(theme.px(height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::set(double fraction, const QColor& colour) {
  fraction = heldFraction(fraction);
  // Compared after clamping, so a move from 1.2 to 1.5 counts as no change and asks for no
  // repaint.
  if (fraction == fraction_ && colour == colour_) return;
  fraction_ = fraction;
  colour_ = colour;
  update();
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
  // In a right-to-left layout the start side is the right edge, so the fill keeps its width and
  // moves there.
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
