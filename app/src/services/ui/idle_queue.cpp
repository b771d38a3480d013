#include "ui/idle_queue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <utility>

#include "ui/overlay_host.h"

namespace morvane {

namespace {

// How long the player must have left the input alone: a frame, so that the input's own frame
// comes first, for keeping up; the whole rest for the rest.
constexpr int restFor(IdleQueue::Kind kind) {
  return kind == IdleQueue::Kind::keepUp ? IdleQueue::kStepMs : IdleQueue::kRestMs;
}

}  // namespace

IdleQueue& IdleQueue::of(QWidget* window, Clock& clock) {
  if (IdleQueue* queue = find(window)) return *queue;
  return *new IdleQueue(window, clock);
}

IdleQueue* IdleQueue::find(const QWidget* window) {
  for (QObject* child : window->children())
    if (auto* queue = dynamic_cast<IdleQueue*>(child)) return queue;
  return nullptr;
}

IdleQueue::IdleQueue(QWidget* window, Clock& clock)
    : QObject(window), window_(window), clock_(clock) {
  qApp->installEventFilter(this);
  define(Kind::discard, this, [this] { return discardOne(); });
  joinHost();
}

void IdleQueue::joinHost() {
  if (host_) return;
  host_ = OverlayHost::of(window_);
  if (!host_) return;
  OverlayHost* host = host_;
  define(Kind::overWindow, host, [host] { return host->prepareOverWindow(); });
  // A layer took the picture made ready, or one that closed put its own back.
  connect(host, &OverlayHost::depthChanged, this, [this] { wake(Kind::overWindow); });
  wake(Kind::overWindow);
}

IdleQueue::~IdleQueue() {
  qApp->removeEventFilter(this);
}

void IdleQueue::define(Kind kind, QObject* owner, std::function<bool()> step,
                       std::function<void()> drop) {
  Source& source = sources_[static_cast<std::size_t>(kind)];
  source.owner = owner;
  source.step = std::move(step);
  source.drop = std::move(drop);
}

void IdleQueue::wake(Kind kind) {
  sources_[static_cast<std::size_t>(kind)].pending = true;
  schedule();
}

bool IdleQueue::pending(Kind kind) const {
  const Source& source = sources_[static_cast<std::size_t>(kind)];
  return source.pending && source.owner;
}

void IdleQueue::poke() {
  schedule();
}

void IdleQueue::discard(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  discarded_.emplace_back(widget);
  wake(Kind::discard);
}

void IdleQueue::dropMade() {
  for (Source& source : sources_) {
    if (!source.owner || !source.drop) continue;
    try {
      source.drop();
    } catch (const std::exception& e) {
      qWarning("Letting go of work done ahead failed: %s", e.what());
    }
  }
  for (const QPointer<QWidget>& widget : std::exchange(discarded_, {}))
    // Shown again meanwhile: someone took it back.
    if (widget && !widget->isVisible()) delete widget;
}

int IdleQueue::restWaitMs(Kind kind) const {
  const std::int64_t rested = clock_.nowMs() - lastInput_;
  const int needed = restFor(kind);
  return static_cast<int>(std::clamp<std::int64_t>(needed - rested, 0, needed));
}

bool IdleQueue::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
      lastInput_ = clock_.nowMs();
      break;
    case QEvent::Show:
    case QEvent::Resize:
      // The picture of a window of another size, or of one just shown, needs memory of its own.
      if (watched == window_) {
        joinHost();
        if (host_) wake(Kind::overWindow);
        schedule();
      }
      break;
    default:
      break;
  }
  return false;
}

bool IdleQueue::mayRun() const {
  return window_->isVisible() && (!host_ || host_->dialogCount() == 0);
}

void IdleQueue::schedule() {
  const auto first = std::find_if(sources_.begin(), sources_.end(),
                                  [](const Source& s) { return s.pending && s.owner; });
  if (first == sources_.end()) return;
  const auto kind = static_cast<Kind>(first - sources_.begin());
  // A frame apart from the last step, or from the change that woke it, which paints first.
  const int delay = std::max(kStepMs, restWaitMs(kind));
  const std::int64_t when = clock_.nowMs() + delay;
  if (due_ >= 0 && due_ <= when) return;
  due_ = when;
  if (!timer_)
    timer_ = clock_.singleShot(delay, this, [this] { run(); });
  else
    timer_->restart(delay);
}

void IdleQueue::run() {
  due_ = -1;
  joinHost();
  // Closing the dialog or showing the window looks again.
  if (!mayRun()) return;
  const auto first = std::find_if(sources_.begin(), sources_.end(),
                                  [](const Source& s) { return s.pending && s.owner; });
  if (first == sources_.end()) return;
  const auto kind = static_cast<Kind>(first - sources_.begin());
  if (restWaitMs(kind) > 0) return schedule();
  Source& source = *first;
  source.pending = false;
  bool more = false;
  // What a step runs must not escape into the event loop.
  try {
    more = source.step();
  } catch (const std::exception& e) {
    qWarning("Work done ahead failed: %s", e.what());
  }
  if (more) source.pending = true;
  schedule();
}

bool IdleQueue::discardOne() {
  while (!discarded_.empty()) {
    QPointer<QWidget> widget = discarded_.back();
    discarded_.pop_back();
    // Shown again meanwhile: someone took it back.
    if (widget && !widget->isVisible()) {
      delete widget;
      break;
    }
  }
  return !discarded_.empty();
}

}  // namespace morvane
