#include "widgets/tab_strip.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

namespace {

// The row's own scroller: it follows a sideways wheel or swipe, and leaves the upright wheel to
// the strip, which hands it to the panel.
class RowArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.x()) > std::abs(delta.y()))
      QScrollArea::wheelEvent(event);
    else
      event->ignore();
  }
  // Qt's own reveal on Tab counts the scroll position from the left even in a right-to-left
  // row; the strip reveals its tabs itself.
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A tab never wider than the room it is given: a label longer than the strip ends in an
// ellipsis rather than being cut at the strip's edge.
class TabButton final : public QPushButton {
 public:
  // Marked for the tools that look for cut texts: the tab is drawn only where it shows whole.
  explicit TabButton(const QString& label) : QPushButton(label) {
    setProperty("drawnOnlyWhole", true);
  }

  void setRoom(int room) {
    if (room == room_) return;
    room_ = room;
    updateGeometry();
  }
  // The width the whole label takes.
  int fullWidth() const { return QPushButton::sizeHint().width(); }

  QSize sizeHint() const override {
    const QSize hint = QPushButton::sizeHint();
    return {std::min(hint.width(), room_), hint.height()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A tab the row's view cuts at either end leaves no sliver beside the arrows: it shows once
    // it is wholly in view.
    if (const QWidget* view = parentWidget() ? parentWidget()->parentWidget() : nullptr) {
      const int left = mapTo(view, QPoint(0, 0)).x();
      if (left < 0 || left + width() > view->width()) return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (width() < fullWidth()) {
      // Drawn bolder once chosen, by the strip's sheet.
      QFont drawn = font();
      if (isChecked()) drawn.setWeight(QFont::Bold);
      const QFontMetrics metrics(drawn);
      const int chrome = fullWidth() - metrics.horizontalAdvance(shown());
      const QString elided = metrics.elidedText(shown(), Qt::ElideRight, width() - chrome);
      option.text = QString(elided).replace(u'&', QStringLiteral("&&"));
    }
    painter.drawControl(QStyle::CE_PushButton, option);
  }

 private:
  // The label as drawn: the tabs' labels carry no mnemonic, only escaped ampersands.
  QString shown() const {
    return QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
  }

  int room_ = QWIDGETSIZE_MAX;
};

}  // namespace

// ---- TabStrip ------------------------------------------------------------------------------

TabStrip::TabStrip(AppContext& context, int spreadFrom, QWidget* parent)
    : QWidget(parent), context_(context), spreadFrom_(spreadFrom) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  const auto arrow = [this](const char* key) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(key));
    // The keys and the pad move along the tabs themselves; the arrows are for the pointer.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->hide();
    return button;
  };
  back_ = arrow("tabs.back");
  forward_ = arrow("tabs.forward");
  area_ = new RowArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidgetResizable(true);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setFocusPolicy(Qt::NoFocus);
  area_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row_ = new QWidget;
  row_->setProperty(kTabRowProperty, true);
  auto* rowLayout = new QHBoxLayout(row_);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  rowLayout->addStretch(1);
  area_->setWidget(row_);
  area_->viewport()->installEventFilter(this);
  line->addWidget(back_);
  line->addWidget(area_, 1);
  line->addWidget(forward_);
  connect(back_, &QToolButton::clicked, this, [this] { step(false); });
  connect(forward_, &QToolButton::clicked, this, [this] { step(true); });
  QScrollBar* bar = area_->horizontalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &TabStrip::updateArrows);
  connect(bar, &QScrollBar::rangeChanged, this, &TabStrip::updateArrows);
  watches_.push_back(context.theme().watch([this](const auto&) { restyle(); }));
  restyle();
}

int TabStrip::addTab(const QString& key, const QString& label) {
  auto* tab = new TabButton(label);
  tab->setObjectName(key);
  tab->setCheckable(true);
  // One of the row checked at a time: a choice, which the arrows move along.
  tab->setAutoExclusive(true);
  tab->setCursor(Qt::PointingHandCursor);
  tab->setFocusPolicy(Qt::ClickFocus);
  tab->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  const int index = count();
  connect(tab, &QPushButton::clicked, this, [this, index] { choose(index); });
  tab->installEventFilter(this);
  auto* layout = static_cast<QHBoxLayout*>(row_->layout());
  layout->insertWidget(index, tab);
  tabs_.push_back(tab);
  restyle();
  if (chosen_ < 0) choose(0);
  return index;
}

QPushButton* TabStrip::tab(int index) const {
  return index >= 0 && index < count() ? tabs_[static_cast<std::size_t>(index)] : nullptr;
}

void TabStrip::setLabel(int index, const QString& label) {
  if (QPushButton* t = tab(index); t && t->text() != label) {
    t->setText(label);
    arrange();
  }
}

void TabStrip::setLabels(const std::vector<QString>& labels) {
  for (std::size_t i = 0; i < tabs_.size() && i < labels.size(); ++i)
    tabs_[i]->setText(labels[i]);
  arrange();
}

void TabStrip::choose(int index) {
  QPushButton* t = tab(index);
  if (!t) return;
  t->setChecked(true);
  // The row is one Tab stop, on the chosen tab; a click still focuses any.
  for (QPushButton* other : tabs_)
    other->setFocusPolicy(other == t ? Qt::StrongFocus : Qt::ClickFocus);
  const bool changed = chosen_ != index;
  chosen_ = index;
  reveal(t);
  if (changed) Q_EMIT chosenChanged(index);
}

bool TabStrip::wholeInView(int index) const {
  const QPushButton* t = tab(index);
  if (!t || !area_->isVisible()) return false;
  const QRect shown = area_->viewport()->rect();
  const QRect box(t->mapTo(area_->viewport(), QPoint(0, 0)), t->size());
  return shown.contains(box);
}

void TabStrip::restyle() {
  const Theme& theme = *context_.theme().get();
  const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
  // The chosen tab carries the primary colour and a bar under its label.
  const QString sheet =
      QStringLiteral(
          "QPushButton { background: transparent; color: %1; border: none;"
          " border-bottom: %2px solid transparent; padding: %3px %4px %5px %4px; font-weight: 600; "
          "}"
          "QPushButton:hover { color: %6; }"
          "QPushButton:checked { color: %7; font-weight: 700; border-bottom-color: %7; }"
          "QPushButton[focusEmphasis=\"true\"]:focus { background: %8; }")
          .arg(css(theme.onSurfaceVariant))
          .arg(theme.px(3))
          .arg(theme.px(12))
          .arg(theme.px(14))
          .arg(theme.px(9))
          .arg(css(theme.onSurface), css(theme.primary),
               css(theme.focusVisible ? theme.focusColour : QColor(Qt::transparent)));
  for (QPushButton* t : tabs_) {
    t->setStyleSheet(sheet);
    t->setFont(theme.font(TextStyle::titleSmall));
  }
  // Wide enough to find with a finger or a pointer at every scale.
  const int reach = theme.px(36);
  for (QToolButton* arrow : {back_, forward_}) {
    arrow->setFixedWidth(reach);
    arrow->setIconSize(QSize(theme.px(22), theme.px(22)));
  }
  // Each arrow points the way it scrolls, to the start or to the end of the row.
  const bool rtl = isRightToLeft();
  back_->setIcon(paintedIcon(rtl ? IconKind::forward : IconKind::back, theme.onSurface));
  forward_->setIcon(paintedIcon(rtl ? IconKind::back : IconKind::forward, theme.onSurface));
  arrange();
}

void TabStrip::arrange() {
  const Theme& theme = *context_.theme().get();
  auto* layout = static_cast<QHBoxLayout*>(row_->layout());
  int natural = 0;
  int height = 0;
  for (QPushButton* t : tabs_) {
    natural += static_cast<TabButton*>(t)->fullWidth();
    height = std::max(height, t->sizeHint().height());
  }
  const bool fits = natural <= width();
  // No tab wider than the row's view between the arrows.
  const int arrows = back_->minimumWidth() + forward_->minimumWidth();
  const int view = std::max(1, width() - (fits ? 0 : arrows));
  for (QPushButton* t : tabs_)
    static_cast<TabButton*>(t)->setRoom(view);
  spread_ = fits && spreadFrom_ > 0 && width() >= theme.px(spreadFrom_);
  for (int i = 0; i < count(); ++i)
    layout->setStretch(i, spread_ ? 1 : 0);
  layout->setStretch(count(), spread_ ? 0 : 1);
  setFixedHeight(height);
  area_->setFixedHeight(height);
  // The arrows show exactly when the row is wider than the strip, so showing them never decides
  // whether they are needed.
  back_->setVisible(!fits);
  forward_->setVisible(!fits);
  if (chosen_ >= 0) reveal(tabs_[static_cast<std::size_t>(chosen_)]);
  updateArrows();
}

void TabStrip::updateArrows() {
  const QScrollBar* bar = area_->horizontalScrollBar();
  back_->setEnabled(bar->value() > bar->minimum());
  forward_->setEnabled(bar->value() < bar->maximum());
}

void TabStrip::step(bool towardEnd) {
  // The nearest tab beyond the view in that direction comes wholly into it.
  const int viewWidth = area_->viewport()->width();
  const bool rtl = isRightToLeft();
  for (int k = 0; k < count(); ++k) {
    const int i = towardEnd ? k : count() - 1 - k;
    QPushButton* t = tabs_[static_cast<std::size_t>(i)];
    const int left = t->mapTo(area_->viewport(), QPoint(0, 0)).x();
    const int right = left + t->width();
    const bool beyond = (towardEnd != rtl) ? right > viewWidth : left < 0;
    if (beyond) {
      reveal(t);
      if (towardEnd) hideCutStart(t);
      return;
    }
  }
}

void TabStrip::hideCutStart(const QWidget* revealed) {
  // A tab the step left half gone at the start goes wholly, so no sliver of it (or of the
  // chosen tab's bar) stays beside the back arrow, as long as the tab just revealed stays whole.
  const QWidget* view = area_->viewport();
  const bool rtl = isRightToLeft();
  const int viewWidth = view->width();
  for (QPushButton* t : tabs_) {
    const int left = t->mapTo(view, QPoint(0, 0)).x();
    const int right = left + t->width();
    const bool cut = rtl ? left < viewWidth && right > viewWidth : left < 0 && right > 0;
    if (!cut) continue;
    const int shift = rtl ? viewWidth - left : -right;  // how far the row moves to the right
    const int revealedLeft = revealed->mapTo(view, QPoint(0, 0)).x() + shift;
    if (revealedLeft < 0 || revealedLeft + revealed->width() > viewWidth) return;
    QScrollBar* bar = area_->horizontalScrollBar();
    bar->setValue(bar->value() + (rtl ? shift : -shift));
    return;
  }
}

void TabStrip::reveal(QWidget* tab) {
  // QScrollArea::ensureWidgetVisible takes a right-to-left row's position as a left-to-right
  // one; here the row moves by what the tab lacks of being in view, either way round.
  const QWidget* view = area_->viewport();
  const int left = tab->mapTo(view, QPoint(0, 0)).x();
  const int right = left + tab->width();
  const bool rtl = isRightToLeft();
  int shift = 0;  // how far the row moves to the right
  if (tab->width() > view->width())
    shift = rtl ? view->width() - right : -left;  // its start in view
  else if (left < 0)
    shift = -left;
  else if (right > view->width())
    shift = view->width() - right;
  if (shift == 0) return;
  QScrollBar* bar = area_->horizontalScrollBar();
  bar->setValue(bar->value() + (rtl ? shift : -shift));
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* t = qobject_cast<QPushButton*>(watched)) reveal(t);
  // Laid out while hidden, the strip reveals against a view and tabs not yet placed, which in a
  // right-to-left row scrolls the chosen tab out of sight; once they are placed, it shows again.
  const QEvent::Type type = event->type();
  if ((type == QEvent::Resize || type == QEvent::Move) && chosen_ >= 0) {
    QPushButton* chosen = tabs_[static_cast<std::size_t>(chosen_)];
    if (watched == area_->viewport() || watched == chosen) reveal(chosen);
  }
  return QWidget::eventFilter(watched, event);
}

void TabStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void TabStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) restyle();
}

void TabStrip::wheelEvent(QWheelEvent* event) {
  // Never a change of tab: the panel beneath scrolls.
  event->ignore();
}

// ---- TabbedPages ---------------------------------------------------------------------------

TabbedPages::TabbedPages(AppContext& context, int spreadFrom, QWidget* parent)
    : QWidget(parent), strip_(new TabStrip(context, spreadFrom)), stack_(new QStackedWidget) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(strip_);
  column->addWidget(stack_, 1);
  strip_->row()->setProperty(kTabPagesProperty, QVariant::fromValue<QObject*>(stack_));
  connect(strip_, &TabStrip::chosenChanged, this, [this](int index) {
    stack_->setCurrentIndex(index);
    Q_EMIT currentChanged(index);
  });
}

int TabbedPages::addTab(QWidget* page, const QString& key, const QString& label) {
  stack_->addWidget(page);
  return strip_->addTab(key, label);
}

int TabbedPages::count() const {
  return strip_->count();
}

int TabbedPages::currentIndex() const {
  return stack_->currentIndex();
}

void TabbedPages::setCurrentIndex(int index) {
  strip_->choose(index);
}

QWidget* TabbedPages::currentWidget() const {
  return stack_->currentWidget();
}

QWidget* TabbedPages::widget(int index) const {
  return stack_->widget(index);
}

QString TabbedPages::tabText(int index) const {
  const QPushButton* t = strip_->tab(index);
  return t ? t->text() : QString();
}

void TabbedPages::setTabText(int index, const QString& label) {
  strip_->setLabel(index, label);
}

void TabbedPages::wheelEvent(QWheelEvent* event) {
  event->ignore();
  if (forwarding_ || !strip_->geometry().contains(event->position().toPoint())) return;
  // The chosen page's tallest scroller that can move takes the wheel.
  QAbstractScrollArea* target = nullptr;
  if (QWidget* page = stack_->currentWidget())
    for (auto* area : page->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisible() || area->verticalScrollBar()->maximum() <= 0) continue;
      if (!target || area->height() > target->height()) target = area;
    }
  if (!target) return;
  forwarding_ = true;
  QCoreApplication::sendEvent(target->verticalScrollBar(), event);
  forwarding_ = false;
  event->accept();
}

}  // namespace morvane
