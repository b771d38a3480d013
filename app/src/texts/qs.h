#pragma once

#include <QString>
#include <string>

namespace morvane {

// The catalogue and the core speak UTF-8; widgets want QString.
inline QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace morvane
