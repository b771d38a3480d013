#pragma once

#include <QObject>
#include <cstdint>

class QWidget;

namespace morvane {

class Clock;

// When the player last pressed a key or a button, turned the wheel or moved the focus (the pad
// moves the focus and sends no keys), on the window's clock. Work done ahead of the player waits
// until they rest: an input that comes while it runs waits for it.
class InputRest final : public QObject {
 public:
  // The window's, made at the first ask.
  static InputRest& of(QWidget* window, Clock& clock);

  // How long until the player has rested long enough; 0 once they have.
  int waitMs() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kRestMs = 300;

  InputRest(QWidget* window, Clock& clock);
  ~InputRest() override;

  Clock& clock_;
  std::int64_t lastInput_ = 0;
};

}  // namespace morvane
