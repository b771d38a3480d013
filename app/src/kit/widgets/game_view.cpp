#include "widgets/game_view.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "state/session.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/page_scroll.h"

namespace morvane {

namespace {

// The focused control inside `content`, or null.
QWidget* focusedIn(const QWidget* content) {
  QWidget* focus = QApplication::focusWidget();
  return content && focus && content->isAncestorOf(focus) ? focus : nullptr;
}

// Focuses the control of the key in `content`, or the content itself when it is that control;
// false when it has none that takes the focus.
bool refocus(QWidget* content, const QString& key) {
  if (key.isEmpty()) return false;
  QList<QWidget*> candidates = content->findChildren<QWidget*>(key);
  if (content->objectName() == key) candidates.prepend(content);
  for (QWidget* candidate : candidates) {
    if (candidate->focusPolicy() != Qt::NoFocus && candidate->isEnabled()) {
      candidate->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return false;
}

// A scroll area fits its content again when the content itself changes size, not when a part
// inside it grows or comes later; this asks it to after every new layout of the content.
class RefitOnLayout final : public QObject {
 public:
  RefitOnLayout(QScrollArea* scroll, QWidget* content) : QObject(content), scroll_(scroll) {
    content->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && scroll_)
      QCoreApplication::postEvent(scroll_, new QEvent(QEvent::LayoutRequest));
    return false;
  }

 private:
  QPointer<QScrollArea> scroll_;
};

}  // namespace

GameView::GameView(AppContext& context, Scrolling scrolling, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (scrolling == Scrolling::vertical) {
    scroll_ = new PageScroll;
    column->addWidget(scroll_);
  }

  watches_.push_back(context.session().state().watch([this](const auto&) {
    gameStale_ = true;
    if (onScreen()) refresh();
  }));
  const auto changed = [this](const auto&) {
    stale_ = true;
    if (onScreen()) rebuild();
  };
  watches_.push_back(context.moneyFormat().watch(changed));
  watches_.push_back(context.terms().watch(changed));
  watches_.push_back(context.l10n().watch(changed));
  watches_.push_back(context.theme().watch(changed));
}

GameView::~GameView() = default;

void GameView::start() {
  rebuild();
}

std::optional<QString> GameView::shapeOf(const GameState&) const {
  return std::nullopt;
}

void GameView::fallBackFocusTo(QWidget* control) {
  focusFallback_ = control;
}

void GameView::keepUpdated(StateUpdate update) {
  updaters_.push_back(std::move(update));
}

void GameView::keepUpdated(std::vector<StateUpdate>& updates) {
  for (StateUpdate& update : updates)
    updaters_.push_back(std::move(update));
  updates.clear();
}

bool GameView::onScreen() {
  if (isVisible()) return true;
  if (!empty_ || !parentWidget()) return false;
  // Hidden for want of content, its own show event will not come: the parent's tells it when
  // it would be seen.
  if (watchedParent_ != parentWidget()) {
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    watchedParent_->installEventFilter(this);
  }
  return parentWidget()->isVisible();
}

bool GameView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedParent_ && event->type() == QEvent::Show && empty_ &&
      (stale_ || gameStale_))
    rebuild();
  return QWidget::eventFilter(watched, event);
}

void GameView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  catchUp();
}

void GameView::catchUp() {
  if (stale_)
    rebuild();
  else if (gameStale_)
    refresh();
}

void GameView::refresh() {
  if (stale_) return rebuild();
  const auto state = currentState(context_);
  if (!state || !shape_ || shapeOf(*state) != shape_) return rebuild();
  gameStale_ = false;
  ++updates_;
  for (const auto& update : updaters_)
    update(*state);
}

void GameView::rebuild() {
  stale_ = false;
  gameStale_ = false;
  ++builds_;
  // Read before the content leaves the window, which takes the focus away from it.
  const QWidget* focused = focusedIn(content_);
  const QString focusKey = focused ? focused->objectName() : QString();
  const QRect focusWasAt =
      focused ? QRect(focused->mapTo(focused->window(), QPoint()), focused->size()) : QRect();
  const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  if (content_) {
    if (scroll_) scroll_->takeWidget();
    // Out of the tree at once, so a search by key finds only the new content.
    content_->hide();
    content_->setParent(nullptr);
    content_->deleteLater();
    content_ = nullptr;
  }
  updaters_.clear();
  focusFallback_ = nullptr;
  const auto state = currentState(context_);
  shape_ = state ? shapeOf(*state) : std::nullopt;
  theme_ = context_.theme().get();
  content_ = build(state.get(), *theme_);
  if (state)
    for (const auto& update : updaters_)
      update(*state);
  place(content_);
  if (!content_) return;
  const bool refocused = focused && refocus(content_, focusKey);
  if (focused && !refocused && focusFallback_ && content_->isAncestorOf(focusFallback_))
    focusFallback_->setFocus(Qt::OtherFocusReason);
  // The new content has its height only once laid out; the old position then still fits. At
  // the top, the layout can wait for the first paint.
  if (scroll_ && scrolled > 0) {
    content_->adjustSize();
    scroll_->verticalScrollBar()->setValue(scrolled);
  }
  // The control went with what changed (a deposit broken, a loan paid off): its neighbour in
  // the new content takes the focus, not the window's first control.
  if (focused && !refocused && !focusFallback_) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QWidget* standIn = nearestStandIn(content_, focusWasAt, focusKey)) {
      standIn->setFocus(Qt::OtherFocusReason);
      revealInScrollAreas(standIn);
    }
  }
}

void GameView::place(QWidget* content) {
  const bool wasEmpty = empty_;
  empty_ = content == nullptr;
  if (empty_) {
    hide();
    return;
  }
  if (scroll_) {
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("page.content")
                                                           : content->objectName());
    scroll_->setWidget(content);
    new RefitOnLayout(scroll_, content);
  } else {
    layout()->addWidget(content);
    // Shown now, as a scroll area shows its content, rather than a turn later: a control
    // focused in hidden content only takes the focus once shown, and a second rebuild before
    // then would not find it.
    content->show();
  }
  if (wasEmpty) show();
}

}  // namespace morvane
