#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "platform/desktop_portal.h"
#include "ui/clock.h"
#include "ui/theme.h"

namespace morvane {

class AppContext;
class SdlPadSource;
class TvSafeArea;

// The root of the interface: the routed pages with the theme, the language and its reading
// direction, and the layers every page sits in (the interface scale and the television safe
// area so far; input, audio, achievement toasts and the tutorial join them as they are built).
class MorvaneApp : public QWidget {
  Q_OBJECT

 public:
  // The size the root has until the host places it.
  static constexpr QSize kInitialSize{1280, 800};

  explicit MorvaneApp(AppContext& context, QWidget* parent = nullptr);
  ~MorvaneApp() override;

  // The platform's preferred languages changed.
  void didChangeLocales(const QStringList& locales);
  // Light or dark when the settings follow the system; read from the platform otherwise.
  void setPlatformBrightness(std::optional<Brightness> brightness);
  // The desktop's high contrast and reduced motion; reduced motion adds to the setting's.
  void setDesktopPreferences(const DesktopPreferences& preferences);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme();
  void applyLanguage();
  void applyMotion();
  Brightness platformBrightness() const;

  AppContext& context_;
  TvSafeArea* safeArea_ = nullptr;
  std::optional<Brightness> platformOverride_;
  DesktopPreferences desktop_;
  std::unique_ptr<Clock::Timer> signIn_;
  QObject* inputFilter_ = nullptr;
  SdlPadSource* padSource_ = nullptr;
  bool themed_ = false;
  double appliedScale_ = 0;
  QPalette platformPalette_;
  Qt::LayoutDirection directionBefore_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
