#include "panels/panel_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/breaking_label.h"
#include "widgets/game_view.h"
#include "widgets/icons.h"
#include "widgets/lesson_card.h"

#include "panels/bank_panel.h"
#include "panels/market_panel.h"
#include "panels/news_panel.h"
#include "panels/realty_panel.h"
#include "panels/report_panel.h"
#include "panels/work_panel.h"
#include "widgets/shapes.h"
#include "widgets/tab_strip.h"
#include "widgets/wrapped_label.h"

namespace morvane {

namespace {

// Sends each part the move and resize it has waiting, as its first showing would: parts that
// fit their texts to their width (cut with an ellipsis, say) do it then, and their layouts
// follow. Returns whether any had one.
bool sendPendingGeometry(QWidget* widget) {
  bool sent = false;
  if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
    widget->setAttribute(Qt::WA_PendingMoveEvent, false);
    QMoveEvent move(widget->pos(), widget->pos());
    QCoreApplication::sendEvent(widget, &move);
    sent = true;
  }
  if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resize);
    sent = true;
  }
  for (QObject* child : widget->children())
    if (auto* part = qobject_cast<QWidget*>(child); part && !part->isWindow())
      sent = sendPendingGeometry(part) || sent;
  return sent;
}

}  // namespace

QWidget* panelBody(AppContext& context, Panel panel) {
  switch (panel) {
    case Panel::bank:
      return new BankPanel(context);
    case Panel::market:
      return new MarketPanel(context);
    case Panel::news:
      return new NewsPanel(context);
    case Panel::realty:
      return new RealtyPanel(context);
    case Panel::home:
      return new LessonGate(context, {"insurance"}, new ReportPanel(context, false));
    case Panel::work:
      return new LessonGate(context, {"education"}, new WorkPanel(context));
  }
  return new QWidget;  // every panel has its body above; only a value outside the enum lands here
}

PanelView::PanelView(AppContext& context, Panel panel, std::function<void()> onClose,
                     QWidget* parent)
    : QWidget(parent), context_(context), panel_(panel) {
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  setObjectName(QStringLiteral("panelView"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("panel.header"));
  auto* row = new QHBoxLayout(header);
  // The inset is larger at the start, where the icon leads the title.
  row->setContentsMargins(theme.px(20), theme.px(4), theme.px(8), theme.px(4));
  row->setSpacing(0);
  auto* icon = new QLabel;
  const int side = theme.px(24);
  icon->setPixmap(
      paintedIcon(panelIcon(panel), theme.primary).pixmap(QSize(side, side), devicePixelRatioF()));
  row->addWidget(icon);
  row->addSpacing(theme.px(10));
  // A long title at a large interface scale goes on to a second line rather than being cut, and
  // a word wider than the pane ("Недвижимость" at 150 %) breaks inside it.
  title_ = new BreakingLabel(panelTitle(panel, texts));
  title_->setObjectName(QStringLiteral("panel.title"));
  title_->setFont(theme.font(TextStyle::titleLarge, 800));
  title_->setMinimumHeight(theme.px(40));
  row->addWidget(title_, 1);
  header_ = row;
  setOnClose(std::move(onClose));
  column->addWidget(header);

  body_ = panelBody(context, panel);
  body_->setObjectName(body_->objectName().isEmpty() ? QStringLiteral("panel.body")
                                                     : body_->objectName());
  column->addWidget(body_, 1);
  for (auto* tabs : body_->findChildren<TabbedPages*>())
    connect(tabs, &TabbedPages::currentChanged, this, &PanelView::tabChosen);
  for (QStackedWidget* stack : body_->findChildren<QStackedWidget*>())
    stack->installEventFilter(this);
}

void PanelView::setOnClose(std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  if (!onClose_) {
    delete close_;
    close_ = nullptr;
    return;
  }
  if (close_) return;
  const Theme& theme = *context_.theme().get();
  const int side = theme.px(24);
  close_ = new QToolButton;
  close_->setObjectName(QStringLiteral("panel.close"));
  close_->setIcon(paintedIcon(IconKind::close, theme.onSurfaceVariant));
  close_->setIconSize(QSize(side, side));
  close_->setToolTip(qs(context_.texts().close()));
  close_->setAccessibleName(close_->toolTip());
  close_->setCursor(Qt::PointingHandCursor);
  connect(close_, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  header_->addWidget(close_);
}

bool PanelView::prepareStep(QSize size) {
  // The body may be a piece itself (the news): it comes first, and its parts with its content.
  QList<GameView*> pieces = body_->findChildren<GameView*>();
  if (auto* whole = qobject_cast<GameView*>(body_)) pieces.prepend(whole);
  for (GameView* piece : pieces) {
    if (piece->behind()) {
      piece->catchUp();
      return true;
    }
  }
  if (!laidOut_) {
    laidOut_ = true;
    ensurePolished();
    if (!size.isEmpty() && !isVisible()) {
      resize(size);
      layout()->activate();
      // A first paint matches the style's rules to every part and lays out its texts; done
      // here, out of sight, the first showing costs what any later one does.
      paintAside(this);
    }
    return true;
  }
  // Also in sight, where the view has its room: a hidden one without a room to be laid out at
  // keeps its tabs for later.
  if (!isVisible() && size.isEmpty()) return false;
  // Then each tab not chosen, one a step, at the size the tab's stack gives it: again when the
  // stack's size is no longer the one it was painted at, since a stack resizes only its chosen
  // page and the others would be laid out anew as they show.
  for (QStackedWidget* stack : body_->findChildren<QStackedWidget*>()) {
    for (int i = 0; i < stack->count(); ++i) {
      QWidget* page = stack->widget(i);
      if (page == stack->currentWidget() || stack->size().isEmpty()) continue;
      auto painted = std::find_if(pagesPainted_.begin(), pagesPainted_.end(),
                                  [page](const Painted& p) { return p.page == page; });
      if (painted != pagesPainted_.end() && painted->size == stack->size()) continue;
      if (painted == pagesPainted_.end()) painted = pagesPainted_.insert(painted, {page, {}});
      painted->size = stack->size();
      page->resize(stack->size());
      if (page->layout()) page->layout()->activate();
      paintAside(page);
      return true;
    }
  }
  return false;
}

bool PanelView::pagesOutgrown() const {
  for (const Painted& painted : pagesPainted_) {
    const QWidget* stack = painted.page ? painted.page->parentWidget() : nullptr;
    if (stack && painted.size != stack->size()) return true;
  }
  return false;
}

bool PanelView::eventFilter(QObject* watched, QEvent* event) {
  // Out of sight, the view is laid out at whatever room it is made ready at; it tells once it
  // shows.
  if (event->type() == QEvent::Resize && isVisible() && pagesOutgrown()) Q_EMIT roomChanged();
  return QWidget::eventFilter(watched, event);
}

bool PanelView::focusNextPrevChild(bool next) {
  // In a sheet the panel is all there is: Tab goes round it in reading order, as in the pane
  // (whose screen orders it), not in the order its pages and tabs were made.
  const QWidget* focus = QApplication::focusWidget();
  if (Overlay::of(this) && focus && focus->isVisible() && isAncestorOf(focus))
    return cycleFocusWithin(this, next);
  return QWidget::focusNextPrevChild(next);
}

void PanelView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (pagesOutgrown()) Q_EMIT roomChanged();
}

void PanelView::paintAside(QWidget* widget) {
  // To paint one out of sight, Qt shows its hidden ancestors to the layouts around them for the
  // while: a side pane not open would take its room beside the city and give it back, resizing
  // the city twice. Those layouts sit the painting out.
  std::vector<QPointer<QLayout>> held;
  for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    QLayout* around = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
    if (!w->isHidden() || !around || !around->isEnabled()) continue;
    around->setEnabled(false);
    held.emplace_back(around);
  }
  const qreal ratio = devicePixelRatioF();
  QImage scratch((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(ratio);
  widget->render(&scratch);
  // Laid out by the painting, the parts are told their places only as they show: told now, what
  // they change is laid out and painted again here rather than on their first showing.
  if (!widget->isVisible() && sendPendingGeometry(widget)) widget->render(&scratch);
  for (const QPointer<QLayout>& layout : held)
    if (layout) layout->setEnabled(true);
}

void PanelView::startAfresh() {
  for (auto* tabs : body_->findChildren<TabbedPages*>())
    tabs->setCurrentIndex(0);
  for (auto* area : body_->findChildren<QScrollArea*>()) {
    area->verticalScrollBar()->setValue(0);
    // Qt mirrors the position for a right-to-left area: 0 is its start either way.
    area->horizontalScrollBar()->setValue(0);
  }
}

}  // namespace morvane
