/*
 * Turns pad events into game actions and pan steps for a sink. Buttons, triggers and the left
 * stick all end in hold(), which acts only when an input changes between up and down and keeps
 * each input that is down, with its repeat timers, in held_. The right stick goes through pan()
 * into sticks_, and one shared timer sends the pan steps while some pad is past the dead zone.
 * Losing the application's activity or the focus window empties both stores, so input starts
 * afresh afterwards.
 */
#include "input/game_input.h"

#include <QGuiApplication>
#include <QWindow>
#include <cmath>

#include "input/game_action_dispatcher.h"

namespace morvane {

namespace {

bool repeats(GameAction action) {
  switch (action) {
    case GameAction::up:
    case GameAction::down:
    case GameAction::left:
    case GameAction::right:
    case GameAction::zoomIn:
    case GameAction::zoomOut:
      return true;
    default:
      return false;
  }
}

double length(QPointF v) {
  return std::hypot(v.x(), v.y());
}

}  // namespace

GameInput::GameInput(PadSource& source, GameActionSink& sink, InputModeNotifier& mode,
                     PadFamilyNotifier& family, Clock& clock, QObject* parent)
    : QObject(parent),
      source_(source),
      sink_(sink),
      mode_(mode),
      family_(family),
      clock_(clock),
      active_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  connect(
      qGuiApp, &QGuiApplication::applicationStateChanged, this,
      [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
  // A window of ours, popups included, holding the focus is what counts: a combo box's list
  // must not cut the pad off.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
          [this](QWindow* window) { setWindowFocused(window != nullptr); });
  connect(&source_, &PadSource::input, this, &GameInput::handle);
  connect(&source_, &PadSource::connected, this, &GameInput::padConnected);
  connect(&source_, &PadSource::disconnected, this,
          [this](const PadInfo& pad) { release(pad.id); });
  // The connected signal tells only of pads that arrive from now on, so the first pad already
  // listed sets the family here.
  const std::vector<PadInfo> pads = source_.list();
  if (!pads.empty()) padConnected(pads.front());
}

GameInput::~GameInput() {
  held_.clear();
  panTimer_.reset();
}

void GameInput::setApplicationActive(bool active) {
  active_ = active;
  if (!active) release();
}

void GameInput::setWindowFocused(bool focused) {
  focused_ = focused;
  if (!focused) release();
}

void GameInput::padConnected(const PadInfo& pad) {
  family_.set(padFamilyOf(pad));
}

// Releases are dropped too while input is not live, which is why losing the focus must itself let
// go of everything.
void GameInput::handle(const PadEvent& event) {
  if (!live()) return;
  const QString& pad = event.padId;
  const double v = event.value;
  if (event.button) {
    hold(buttonKey(pad, *event.button), padAction(*event.button), v > kPressThreshold);
    return;
  }
  if (!event.axis) return;
  switch (*event.axis) {
    // Each direction gets the axis with its own sign: at -0.7, right sees -0.7 and lets go while
    // left sees 0.7 and presses.
    case PadAxis::leftStickX:
      stick(pad, StickDirection::right, v);
      stick(pad, StickDirection::left, -v);
      break;
    case PadAxis::leftStickY:
      stick(pad, StickDirection::up, v);
      stick(pad, StickDirection::down, -v);
      break;
    case PadAxis::rightStickX:
      // An event carries one axis, so the other comes from the stored vector, or is 0 before the
      // pad's first right-stick event.
      pan(pad, QPointF(v, stickOf(pad).value_or(QPointF()).y()));
      break;
    case PadAxis::rightStickY:
      pan(pad, QPointF(stickOf(pad).value_or(QPointF()).x(), v));
      break;
    // A trigger may come as an axis and as a button; both use the button's key, so one pull
    // never counts twice.
    case PadAxis::leftTrigger:
      hold(buttonKey(pad, PadButton::leftTrigger), GameAction::zoomOut, v > kPressThreshold);
      break;
    case PadAxis::rightTrigger:
      hold(buttonKey(pad, PadButton::rightTrigger), GameAction::zoomIn, v > kPressThreshold);
      break;
  }
}

void GameInput::stick(const QString& pad, StickDirection direction, double value) {
  const HeldKey key = stickKey(pad, direction);
  const bool held = held_.contains(key);
  // Between the two thresholds nothing changes, so a stick resting near one does not chatter.
  const bool pressed = held ? !(value < kStickRelease) : value > kStickPress;
  // This sum needs GameAction to list up, down, left and right in a row, in the order of
  // StickDirection.
  hold(key, static_cast<GameAction>(static_cast<int>(GameAction::up) + static_cast<int>(direction)),
       pressed);
}

// A key's presence in held_ is its pressed state, so repeated reports of the same state do
// nothing. Erasing the entry destroys its timers; the repeat callback checks only live(), so that
// is what ends a repeat.
void GameInput::hold(const HeldKey& key, std::optional<GameAction> action, bool pressed) {
  if (pressed == held_.contains(key)) return;
  if (!pressed) {
    held_.erase(key);
    return;
  }
  mode_.set(InputMode::pad);
  // Stored before the action is sent, so that a release the action causes can find and remove it.
  held_.emplace(key, Held{});
  if (!action) return;
  sink_.fromPad(*action);
  // What the action did may have let go of everything (a window that took the focus).
  const auto it = held_.find(key);
  if (it == held_.end() || !repeats(*action)) return;
  const GameAction repeated = *action;
  // A direction held from 0 ms is sent again at 400, 510 and 620 ms, through run(), which skips
  // the duplicate check.
  it->second.delay = clock_.singleShot(kRepeatDelayMs, this, [this, key, repeated] {
    const auto entry = held_.find(key);
    if (entry == held_.end()) return;
    // The first repeat comes with the delay itself, the others at the interval after it.
    entry->second.repeat = clock_.repeating(kRepeatIntervalMs, this, [this, repeated] {
      if (live()) sink_.run(repeated);
    });
    if (live()) sink_.run(repeated);
  });
}

std::optional<QPointF> GameInput::stickOf(const QString& pad) const {
  for (const auto& [id, vector] : sticks_)
    if (id == pad) return vector;
  return std::nullopt;
}

void GameInput::pan(const QString& pad, QPointF vector) {
  bool stored = false;
  for (auto& [id, v] : sticks_) {
    if (id == pad) {
      v = vector;
      stored = true;
    }
  }
  if (!stored) sticks_.emplace_back(pad, vector);
  // The radius counts both axes together: (0.15, 0.15) has length 0.21 and pans, though neither
  // axis passes 0.2 alone. The pad that last moved past it takes over the pan.
  if (length(vector) > kPanDeadZone)
    panningPad_ = pad;
  else if (panningPad_ == pad)
    panningPad_.reset();
  refreshPan();
}

// Keeps the timer running exactly while a pad is panning. When the panning pad drops out, another
// still tilted takes its place, searched from the newest entry in sticks_ back.
void GameInput::refreshPan() {
  if (!panningPad_) {
    for (auto it = sticks_.rbegin(); it != sticks_.rend(); ++it) {
      if (length(it->second) > kPanDeadZone) {
        panningPad_ = it->first;
        break;
      }
    }
  }
  if (panningPad_ && !panTimer_) {
    mode_.set(InputMode::pad);
    panTimer_ = clock_.repeating(kPanTickMs, this, [this] { panTick(); });
  } else if (!panningPad_) {
    panTimer_.reset();
  }
}

void GameInput::panTick() {
  if (!live() || !panningPad_) return;
  // The vector is read afresh each tick, so a steady tilt keeps panning without new events: (0.5,
  // 1) sends (7, -14) every 16 ms.
  const QPointF v = stickOf(*panningPad_).value_or(QPointF());
  // Screen y runs downward, the stick's upward.
  sink_.pan(QPointF(v.x() * kPanSpeed, -v.y() * kPanSpeed));
}

void GameInput::release(const std::optional<QString>& padId) {
  if (!padId) {
    held_.clear();
    sticks_.clear();
    panningPad_.reset();
  } else {
    std::erase_if(held_, [&](const auto& entry) { return entry.first.pad == *padId; });
    std::erase_if(sticks_, [&](const auto& entry) { return entry.first == *padId; });
    if (panningPad_ == *padId) panningPad_.reset();
  }
  // After one pad is released, this hands the pan to another tilted pad or stops the timer.
  refreshPan();
}

}  // namespace morvane
