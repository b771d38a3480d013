#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/observable.h"

class QWidget;

namespace morvane {

class AppContext;

// One month end as the player lived it, in milliseconds from the input (key or click) that
// asked for it.
struct MonthEndTiming {
  std::int64_t month = 0;   // the month that began
  double stepMs = 0;        // until the session held the new month and its watchers had run
  double firstPaintMs = 0;  // until the first repaint of a window after that had finished
  // The time the window's thread ran in that span; the rest it waited for the next frame or
  // for the processor. Negative where the system does not tell.
  double firstPaintCpuMs = -1;
  double paintMs = 0;       // that repaint alone
  int laterPaints = 0;      // repaints of a window in the half second after it
  double laterWorstMs = 0;  // the longest of those
  int dialogs = 0;          // the most dialogs open over the window in those repaints
  // Until the end of the first repaint in that span with a dialog over the window (a decision
  // the month brought may come a frame after its changes); 0 where none showed one.
  double dialogShownMs = 0;
};

// One key press or click, from the input to the end of the first repaint of a window after it;
// for one that opens or closes a dialog, to the repaint that shows that. A click counts from the
// release of the button, where buttons and tabs act. A repaint
// made while the input is still being handled shows what it does when it paints beyond the
// control the input went to (a dialog closing puts the window back at once): the timing goes to
// the last such repaint, unless a dialog or the help showed after it. A button's repaint of itself
// alone (as it is let go, before its click acts) shows only part of it: the timing waits for the
// repaint after the input. Where a key or a click shows or hides a page (a tab's), a form or a
// dialog, only a repaint that paints where that lies shows it: one that paints elsewhere alone (a
// focus ring or a hint following the input) does not count.
struct KeyTiming {
  QString key;              // the key's text, its code where it has none, or "click"
  double firstPaintMs = 0;  // until that repaint had finished
  double firstPaintCpuMs = -1;
  double paintMs = 0;  // that repaint alone
};

// Times every month end in the running program: an event filter over the application and a
// listener of the session's steps. A month end's line goes out with the first repaint half a
// second after it, else with the next input or month end. Off unless the environment's
// MORVANE_MONTH_END_PROBE names where its lines go (a file, or "-" for the standard error), so the
// game pays nothing for it.
class MonthEndProbe final : public QObject {
 public:
  using Sink = std::function<void(const MonthEndTiming&)>;
  using KeySink = std::function<void(const KeyTiming&)>;

  MonthEndProbe(AppContext& context, Sink sink, QObject* parent = nullptr);
  ~MonthEndProbe() override;
  MonthEndProbe(const MonthEndProbe&) = delete;
  MonthEndProbe& operator=(const MonthEndProbe&) = delete;

  // The probe the environment asks for, owned by `parent`; none when it asks for none.
  static MonthEndProbe* fromEnvironment(AppContext& context, QObject* parent);
  // "month-end month=… step_ms=… first_paint_ms=… first_paint_cpu_ms=… paint_ms=… later_paints=…
  // later_worst_ms=… dialog_shown_ms=… dialogs=…"
  static QString line(const MonthEndTiming& timing);
  // "key key=… first_paint_ms=… first_paint_cpu_ms=… paint_ms=…"
  static QString line(const KeyTiming& timing);

  // Also times every key press and click to the repaint after it: what opening a panel or a
  // dialog costs.
  void setKeySink(KeySink sink) { keySink_ = std::move(sink); }

  // Reports the month end still open, if any. The input timed last goes out when the probe ends.
  void flush();

  // Repaints this long after a month end still belong to it: work it put off to a later frame.
  void setLaterMs(double ms) { laterMs_ = ms; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  double now() const;
  // The processor time of the calling thread; negative where the system does not tell.
  static double threadCpu();

  Sink sink_;
  KeySink keySink_;
  double laterMs_ = 500;
  // The key press waiting for its repaint, with when it came and the thread's time then.
  std::optional<KeyTiming> key_;
  double keyAt_ = 0;
  double keyAtCpu_ = -1;
  int keyDialogs_ = 0;
  // Which input the key's line is for, and whether that input has been handled through.
  int keySerial_ = 0;
  bool keyHandled_ = true;
  // The widget the input went to first, and the window a repaint made while handling it showed
  // more than that widget in, if one did.
  QPointer<QWidget> keyTarget_;
  // A button let go repaints itself, and whatever else waits to be painted, before it acts: what
  // it does is shown only by repaints after it says it was released.
  bool keyActing_ = true;
  QMetaObject::Connection keyReleased_;
  QPointer<QObject> keyShownIn_;
  // Where, in its window, what a click showed or hid lies (pages, layers; not a ring or a hint
  // that follows the input wherever it goes): the repaint that paints there shows what it did.
  QRegion keyChange_;
  QPointer<QWidget> keyChangeWindow_;
  bool keyChangeShown_ = false;
  // The layers shown over the window in that repaint: one that showed after it, as the input
  // was handled, shows in a later one.
  int keyShownLayers_ = 0;
  // Where the widgets painted in the repaint being run, in its window; tracked only then.
  QRegion painted_;
  bool trackPaints_ = false;
  Subscription steps_;
  QElapsedTimer clock_;
  double lastInput_ = -1;
  double lastInputCpu_ = -1;
  const void* lastInputEvent_ = nullptr;
  int lastInputType_ = 0;
  int lastInputKey_ = 0;
  // The month end being timed, from its input; its step.
  std::optional<MonthEndTiming> open_;
  double openedAt_ = 0;
  double openedAtCpu_ = -1;
  double stepAt_ = 0;
  bool inRepaint_ = false;
};

}  // namespace morvane
