#pragma once

// Errors are checked by their exact message, so every test file captures them the same way.

#include <exception>
#include <string>

namespace morvane::testing_support {

// The message of the error of type E that f raises, or a marker that names what happened
// instead, so a failed expectation shows the surprise.
template <typename E, typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
  return "<no error>";
}

template <typename E, typename F>
bool raises(F&& f) {
  try {
    f();
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

}  // namespace morvane::testing_support
