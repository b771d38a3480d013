/*
 * Stands in for both ends of the pad input: one type emits the signals of a pad source on a test's
 * command, the other logs the actions and pans it receives and accepts each by returning true.
 */
#pragma once

#include <QPointF>
#include <string>
#include <vector>

#include "input/game_action_dispatcher.h"
#include "input/pad.h"

namespace morvane::testing_support {

// Pads that a test plugs in and moves by hand.
class FakePadSource final : public PadSource {
 public:
  std::vector<PadInfo> pads;

  std::vector<PadInfo> list() override { return pads; }
  void plug(const PadInfo& pad) {
    // The list changes before the signal goes out, so a listener that calls list() in response
    // already finds the new pad.
    pads.push_back(pad);
    Q_EMIT connected(pad);
  }
  void unplug(const PadInfo& pad) {
    // Removes every equal entry, and the signal follows even if there was none.
    std::erase(pads, pad);
    Q_EMIT disconnected(pad);
  }
  void button(const QString& pad, PadButton b, double value) {
    Q_EMIT input(PadEvent{b, std::nullopt, value, pad});
  }
  void axis(const QString& pad, PadAxis a, double value) {
    Q_EMIT input(PadEvent::ofAxis(pad, a, value));
  }
};

// What the pad side sent, with the time on the test's clock.
struct RecordingSink final : GameActionSink {
  struct Sent {
    std::string kind;  // "pad" (a press), "run" (a repeat) or "pan"
    std::string action;
    std::int64_t atMs;
    QPointF offset;
    bool operator==(const Sent&) const = default;
  };
  // Not owned, so it must outlive its use here; without a clock each entry is stamped 0.
  const Clock* clock = nullptr;
  std::vector<Sent> sent;

  bool fromPad(GameAction action) override {
    sent.push_back({"pad", std::string(nameOf(action)), now(), {}});
    return true;
  }
  bool run(GameAction action) override {
    sent.push_back({"run", std::string(nameOf(action)), now(), {}});
    return true;
  }
  bool pan(QPointF offset) override {
    sent.push_back({"pan", {}, now(), offset});
    return true;
  }
  // Leaves pans out and keeps the order of arrival, joining kind and name with a colon.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const Sent& s : sent)
      if (s.kind != "pan") out.push_back(s.kind + ":" + s.action);
    return out;
  }
  std::int64_t now() const { return clock ? clock->nowMs() : 0; }
};

}  // namespace morvane::testing_support
