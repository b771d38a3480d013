#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <memory>

#include "context/app_context.h"
#include "ui/theme.h"

namespace morvane::testing_support {

// The interface at a scale, as the application's root applies it: the setting, a theme built at
// that scale and installed for the whole application, and the context's scale. Views take their
// fonts and lengths from the theme, so without the root the setting alone lays out at scale 1.
// Puts back the application's style, font and palette and the context's theme and scale at the
// end of its scope.
class InterfaceScale {
 public:
  InterfaceScale(AppContext& context, double scale);
  ~InterfaceScale();
  InterfaceScale(const InterfaceScale&) = delete;
  InterfaceScale& operator=(const InterfaceScale&) = delete;

  void set(double scale);

 private:
  AppContext& context_;
  double settingBefore_;
  double scaleBefore_;
  std::shared_ptr<const Theme> themeBefore_;
  QString sheetBefore_;
  QFont fontBefore_;
  QPalette paletteBefore_;
};

}  // namespace morvane::testing_support
