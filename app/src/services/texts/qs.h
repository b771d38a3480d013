#pragma once

#include <QString>
#include <string>

namespace morvane {

// The catalogue and the core speak UTF-8; widgets want QString.
inline QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// For a tab or button, which would take "&" for a shortcut mark: the text exactly as written.
inline QString qsLabel(const std::string& text) {
  return qs(text).replace(u'&', QStringLiteral("&&"));
}

}  // namespace morvane
