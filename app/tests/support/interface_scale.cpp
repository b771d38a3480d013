/*
 * Applies an interface scale to the context and the whole application, and undoes it on
 * destruction. The constructor's initialisers record the present state before set changes any of
 * it, so nested scopes must end in reverse order.
 */
#include "support/interface_scale.h"

#include <QApplication>

#include "state/settings.h"

namespace morvane::testing_support {

InterfaceScale::InterfaceScale(AppContext& context, double scale)
    : context_(context),
      settingBefore_(context.settings().get().uiScale),
      scaleBefore_(context.uiScale().get()),
      themeBefore_(context.theme().get()),
      sheetBefore_(qApp->styleSheet()),
      fontBefore_(QApplication::font()),
      paletteBefore_(QApplication::palette()) {
  set(scale);
}

InterfaceScale::~InterfaceScale() {
  context_.settings().setUiScale(settingBefore_);
  context_.uiScale().set(scaleBefore_);
  context_.setTheme(themeBefore_);
  qApp->setStyleSheet(sheetBefore_);
  QApplication::setFont(fontBefore_);
  QApplication::setPalette(paletteBefore_);
}

void InterfaceScale::set(double scale) {
  context_.settings().setUiScale(scale);
  // The root's theme: its colours kept, the focus outline always built in.
  const Theme& now = *context_.theme().get();
  // The scale is absolute, not multiplied onto the last one: set(1.5) after set(2.0) builds at
  // 1.5.
  auto theme =
      std::make_shared<const Theme>(buildTheme(now.brightness, true, now.highContrast, scale));
  applyTheme(*theme);
  context_.uiScale().set(scale);
  context_.setTheme(std::move(theme));
}

}  // namespace morvane::testing_support
