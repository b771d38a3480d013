#include "app/month_end_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#if defined(Q_OS_UNIX)
#include <time.h>
#endif

#include "context/app_context.h"
#include "state/session.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

// An input older than this did not ask for the month end.
constexpr double kWindowMs = 1000;
// The same event offered again this soon is the same input going up to a parent.
constexpr double kSameInputMs = 50;
// What a click's line names instead of a key.
constexpr char kClick[] = "click";

bool isInput(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonRelease;
}

// A repaint of a whole window: Qt sends the request to a top-level widget, or to its window
// when the platform paces the frames.
bool isWindowRepaint(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::UpdateRequest) return false;
  if (watched->isWindowType()) return true;
  const auto* widget = qobject_cast<QWidget*>(watched);
  return widget && widget->isWindow();
}

// Posted as an input comes, ahead of the work waiting: it comes back once the input has been
// handled through.
class InputHandled final : public QEvent {
 public:
  explicit InputHandled(int serial) : QEvent(type()), serial(serial) {}
  static Type type() {
    static const Type registered = static_cast<Type>(registerEventType());
    return registered;
  }
  const int serial;
};

bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_AltGr || key == Qt::Key_Meta;
}

// The widget of the window being repainted. Found through its handle: a walk through the top
// levels visits every widget of the game, and this runs with each key and each repaint that is
// timed.
QWidget* windowOf(QObject* repainted) {
  if (auto* window = qobject_cast<QWindow*>(repainted)) return QWidget::find(window->winId());
  return qobject_cast<QWidget*>(repainted);
}

// The dialogs open over the window being repainted.
int dialogsOver(QObject* repainted) {
  QWidget* widget = windowOf(repainted);
  const OverlayHost* host = widget ? OverlayHost::of(widget) : nullptr;
  return host ? host->dialogCount() : 0;
}

// The layers that dim the window (dialogs, the help) shown over it.
int layersOver(QObject* repainted) {
  QWidget* window = windowOf(repainted);
  if (!window) return 0;
  int shown = 0;
  for (QObject* child : window->children())
    if (auto* layer = qobject_cast<ScrimLayer*>(child); layer && layer->isVisible()) ++shown;
  return shown;
}

// Where, in the window repainted, the widget an input went to lies: a repaint there alone is the
// control showing itself pressed or let go. Nothing where it lies in another window.
QRegion ownArea(const QWidget* target, QObject* repainted) {
  QWidget* window = windowOf(repainted);
  if (!target || target->window() != window) return {};
  return QRect(target->mapTo(window, QPoint()), target->size());
}

// Whether a widget showing or hiding is what an input does: not one that takes no input (a focus
// ring, a hint, a message, the picture a layer puts back), nor one beneath a layer, where nothing
// of it shows.
bool showsInput(const QWidget* widget) {
  if (widget->isWindow() || widget->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
  const QWidget* window = widget->window();
  const QWidget* page = widget;
  while (page->parentWidget() != window)
    page = page->parentWidget();
  const QObjectList& children = window->children();
  for (qsizetype i = children.indexOf(page) + 1; i < children.size(); ++i)
    if (auto* layer = qobject_cast<const ScrimLayer*>(children.at(i)); layer && layer->isVisible())
      return false;
  return true;
}

}  // namespace

MonthEndProbe::MonthEndProbe(AppContext& context, Sink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
  clock_.start();
  steps_ = context.session().steps().listen([this](const SessionStep& step) {
    if (!step.command || step.refused || !step.command->is<EndTurn>()) return;
    flush();
    const double at = now();
    MonthEndTiming timing;
    timing.month = step.after.month;
    const bool asked = lastInput_ >= 0 && at - lastInput_ < kWindowMs;
    openedAt_ = asked ? lastInput_ : at;
    openedAtCpu_ = asked ? lastInputCpu_ : threadCpu();
    stepAt_ = at;
    timing.stepMs = at - openedAt_;
    open_ = timing;
  });
  QCoreApplication::instance()->installEventFilter(this);
}

MonthEndProbe::~MonthEndProbe() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  flush();
  // An input that showed no page nor dialog waits for one until the next input or a second.
  if (key_ && key_->firstPaintMs > 0 && keySink_) keySink_(*key_);
}

MonthEndProbe* MonthEndProbe::fromEnvironment(AppContext& context, QObject* parent) {
  const QString where = qEnvironmentVariable("MORVANE_MONTH_END_PROBE");
  if (where.isEmpty()) return nullptr;
  if (where == QLatin1String("-")) {
    auto* probe = new MonthEndProbe(
        context, [](const MonthEndTiming& t) { std::fprintf(stderr, "%s\n", qPrintable(line(t))); },
        parent);
    probe->setKeySink(
        [](const KeyTiming& t) { std::fprintf(stderr, "%s\n", qPrintable(line(t))); });
    return probe;
  }
  auto file = std::make_shared<QFile>(where);
  if (!file->open(QIODevice::Append | QIODevice::Text)) {
    std::fprintf(stderr, "month-end probe: cannot write %s\n", qPrintable(where));
    return nullptr;
  }
  const auto write = [file](const QString& text) {
    file->write((text + u'\n').toUtf8());
    file->flush();
  };
  auto* probe = new MonthEndProbe(
      context, [write](const MonthEndTiming& t) { write(line(t)); }, parent);
  probe->setKeySink([write](const KeyTiming& t) { write(line(t)); });
  return probe;
}

QString MonthEndProbe::line(const MonthEndTiming& t) {
  return QStringLiteral(
             "month-end month=%1 step_ms=%2 first_paint_ms=%3 first_paint_cpu_ms=%4 "
             "paint_ms=%5 later_paints=%6 later_worst_ms=%7 dialog_shown_ms=%8 dialogs=%9")
      .arg(t.month)
      .arg(t.stepMs, 0, 'f', 2)
      .arg(t.firstPaintMs, 0, 'f', 2)
      .arg(t.firstPaintCpuMs, 0, 'f', 2)
      .arg(t.paintMs, 0, 'f', 2)
      .arg(t.laterPaints)
      .arg(t.laterWorstMs, 0, 'f', 2)
      .arg(t.dialogShownMs, 0, 'f', 2)
      .arg(t.dialogs);
}

QString MonthEndProbe::line(const KeyTiming& t) {
  return QStringLiteral("key key=%1 first_paint_ms=%2 first_paint_cpu_ms=%3 paint_ms=%4")
      .arg(t.key)
      .arg(t.firstPaintMs, 0, 'f', 2)
      .arg(t.firstPaintCpuMs, 0, 'f', 2)
      .arg(t.paintMs, 0, 'f', 2);
}

void MonthEndProbe::flush() {
  if (!open_) return;
  const MonthEndTiming timing = *open_;
  open_.reset();
  sink_(timing);
}

void MonthEndProbe::customEvent(QEvent* event) {
  if (event->type() != InputHandled::type() ||
      static_cast<const InputHandled*>(event)->serial != keySerial_)
    return;
  keyHandled_ = true;
  disconnect(std::exchange(keyReleased_, {}));
  if (!key_ || !keyShownIn_) return;
  if (layersOver(keyShownIn_) != keyShownLayers_ || (!keyChange_.isEmpty() && !keyChangeShown_)) {
    // A layer or a page showed after that repaint, which painted only what waited beside it.
    key_->firstPaintMs = 0;
    keyShownIn_ = nullptr;
    return;
  }
  // A dialog leaves the count of those open once it has closed, after its last repaint: whether
  // the input opened or closed one is known only now.
  if (keyChangeShown_ || dialogsOver(keyShownIn_) != keyDialogs_) {
    keySink_(*key_);
    key_.reset();
  }
}

double MonthEndProbe::now() const {
  return double(clock_.nsecsElapsed()) / 1e6;
}

double MonthEndProbe::threadCpu() {
#if defined(Q_OS_UNIX)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#endif
  return -1;
}

bool MonthEndProbe::eventFilter(QObject* watched, QEvent* event) {
  if (isInput(event->type()) && event->spontaneous()) {
    // One input is offered to a widget and then to its parents; it starts at its first offer.
    const double at = now();
    // A button's press and release, or a Shift and the key it shifts, are two inputs, wherever
    // their events lie.
    const int key =
        event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event)->key() : 0;
    if (event != lastInputEvent_ || event->type() != lastInputType_ || key != lastInputKey_ ||
        at - lastInput_ > kSameInputMs) {
      lastInputEvent_ = event;
      lastInputType_ = event->type();
      lastInputKey_ = key;
      lastInput_ = at;
      lastInputCpu_ = threadCpu();
      if (open_ && lastInput_ - stepAt_ > kWindowMs) flush();
      // A modifier alone does nothing: the key it goes with is timed.
      const bool press = event->type() == QEvent::KeyPress && !isModifier(key);
      // A button, and the tabs of a strip, act when let go: the click is timed from there.
      const bool click = event->type() == QEvent::MouseButtonRelease;
      if (keySink_ && (press || click)) {
        // A click still waiting for its dialog goes out with the repaint it had.
        if (key_ && key_->firstPaintMs > 0) keySink_(*key_);
        QString name = QString::fromLatin1(kClick);
        if (press) {
          // A key that types nothing readable (Escape types a control character) goes by its code.
          const QString typed = static_cast<const QKeyEvent*>(event)->text();
          const bool readable =
              !typed.trimmed().isEmpty() &&
              std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
          name = readable ? typed : QString::number(key);
        }
        key_ = KeyTiming{name};
        keyHandled_ = false;
        keyTarget_ = nullptr;
        keyShownIn_ = nullptr;
        keyChange_ = QRegion();
        keyChangeWindow_ = nullptr;
        keyChangeShown_ = false;
        keyActing_ = true;
        disconnect(std::exchange(keyReleased_, {}));
        QCoreApplication::postEvent(this, new InputHandled(++keySerial_), Qt::HighEventPriority);
        keyAt_ = lastInput_;
        keyAtCpu_ = lastInputCpu_;
        keyDialogs_ = dialogsOver(watched);
      }
    }
    // The event goes on from the window to the widget it is for, and then up to its parents.
    if (key_ && !keyHandled_ && !keyTarget_ && watched->isWidgetType()) {
      keyTarget_ = static_cast<QWidget*>(watched);
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (button && event->type() == QEvent::MouseButtonRelease) {
        keyActing_ = false;
        keyReleased_ =
            connect(button, &QAbstractButton::released, this, [this] { keyActing_ = true; });
      }
    }
    return false;
  }
  // A click's button, or the control a key went to, repaints as it acts, and what the input
  // shows may paint a repaint later.
  if (key_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
      !event->spontaneous() && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint()), widget->size());
    if ((!keyChangeWindow_ || keyChangeWindow_ == window) && !keyChange_.contains(area) &&
        showsInput(widget)) {
      // Only where it can be seen: a toast still sliding in from beyond the edge shows nothing.
      const QWidget* parent = widget->parentWidget();
      const QRegion seen = event->type() == QEvent::Show
                               ? widget->visibleRegion().translated(area.topLeft())
                               : (parent->visibleRegion() & widget->geometry())
                                     .translated(parent->mapTo(window, QPoint()));
      if (!seen.isEmpty()) {
        keyChangeWindow_ = window;
        keyChange_ += seen;
      }
    }
    return false;
  }
  if (trackPaints_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
    const auto* widget = static_cast<const QWidget*>(watched);
    painted_ += static_cast<const QPaintEvent*>(event)->region().translated(
        widget->mapTo(widget->window(), QPoint()));
    return false;
  }
  const bool keyTimed = key_ && keyHandled_;
  const bool keyHandling = key_ && !keyHandled_;
  if (!(open_ || key_) || inRepaint_ || !isWindowRepaint(watched, event)) return false;
  const double start = now();
  if (open_ && open_->firstPaintMs > 0 && start - stepAt_ > laterMs_) {
    flush();
    if (!key_) return false;
  }
  // The repaint runs here, inside the filter, so that its end can be timed.
  inRepaint_ = true;
  trackPaints_ = key_.has_value();
  painted_ = QRegion();
  QCoreApplication::sendEvent(watched, event);
  trackPaints_ = false;
  inRepaint_ = false;
  const double end = now();
  const auto timeKey = [&] {
    key_->firstPaintMs = end - keyAt_;
    key_->paintMs = end - start;
    if (const double cpu = threadCpu(); cpu >= 0 && keyAtCpu_ >= 0)
      key_->firstPaintCpuMs = cpu - keyAtCpu_;
  };
  // Whether this repaint painted where what the input showed or hid lies.
  const bool showsChange = key_ && !keyChangeShown_ && !keyChange_.isEmpty() &&
                           windowOf(watched) == keyChangeWindow_ && painted_.intersects(keyChange_);
  if (keyHandling && keyActing_ && !(painted_ - ownArea(keyTarget_, watched)).isEmpty() &&
      (keyChange_.isEmpty() || showsChange)) {
    timeKey();
    keyShownIn_ = watched;
    keyShownLayers_ = layersOver(watched);
    keyChangeShown_ = showsChange;
  }
  if (keyTimed) {
    const bool dialogChanged = dialogsOver(watched) != keyDialogs_;
    // A page the input showed is painted in a later repaint than the control's own.
    const bool changeWaits = !keyChange_.isEmpty() && !keyChangeShown_;
    if (showsChange || (!changeWaits && dialogChanged) || key_->firstPaintMs <= 0) timeKey();
    keyChangeShown_ = keyChangeShown_ || showsChange;
    // The button's own repaint may come before the dialog its click opens or closes: a click
    // is timed to the repaint that shows the dialog, if one comes within the window.
    const bool shown = showsChange || (!changeWaits && dialogChanged);
    if (shown || end - keyAt_ >= kWindowMs) {
      keySink_(*key_);
      key_.reset();
    }
  }
  if (!open_) return true;
  const int dialogs = dialogsOver(watched);
  open_->dialogs = std::max(open_->dialogs, dialogs);
  if (dialogs > 0 && open_->dialogShownMs <= 0) open_->dialogShownMs = end - openedAt_;
  if (open_->firstPaintMs > 0) {
    ++open_->laterPaints;
    open_->laterWorstMs = std::max(open_->laterWorstMs, end - start);
  } else {
    open_->firstPaintMs = end - openedAt_;
    open_->paintMs = end - start;
    if (const double cpu = threadCpu(); cpu >= 0 && openedAtCpu_ >= 0)
      open_->firstPaintCpuMs = cpu - openedAtCpu_;
  }
  return true;
}

}  // namespace morvane
