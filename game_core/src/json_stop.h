#pragma once

#include <atomic>
#include <cstdint>

namespace morvane {

// While one lives on a thread, parseJson there gives up with a FormatError as soon as `stop`
// is set: a reader of a large file need not be waited for once what it reads goes nowhere.
class JsonParseStop {
 public:
  explicit JsonParseStop(const std::atomic<bool>& stop);
  ~JsonParseStop();
  JsonParseStop(const JsonParseStop&) = delete;
  JsonParseStop& operator=(const JsonParseStop&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Whether the reading on this thread was asked to stop; readers of a large file look between
// their big steps, so that giving up costs no more than one of them.
bool jsonReadingStopped();
// FormatError("The reading was stopped") when it was.
void stopIfJsonReadingStopped();
// How many times the reading on this thread has looked whether it was asked to stop, while a
// JsonParseStop lived: tests see that a reader looks often enough.
std::uint64_t jsonStopLooks();

}  // namespace morvane
